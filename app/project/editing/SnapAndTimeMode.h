// The arrangement's snap level, its time-line mode (real time or measures and
// beats), the per-project time-mode and scale-snap flags, the note-length
// setting of the piano roll and the formatting of project times for displays.
// When the details panel's sound page has the focus the snap goes to the clip
// editors instead; the views are reached through ISnapViews.
#pragma once

#include <cstddef>
#include <string>

class CClip;
class CUndoMgr;
class IProjectUndoTarget;
class TempoMap;

// What snapping and the time-line mode ask of the views (the program's
// arrangement window and details panel implement it).
class ISnapViews
{
public:
    // The details panel has the keyboard focus and shows its sound page.
    virtual bool IsSoundPageFocused() const = 0;
    virtual bool IsPianoRollShown() const = 0;
    virtual bool IsScoreEditorShown() const = 0;
    virtual bool IsAudioEditorShown() const = 0;
    // The clip the sound page shows (null for none).
    virtual CClip* GetSoundPageClip() const = 0;
    // The piano roll keeps its snap per clip (its snap mode 1).
    virtual bool PianoRollSnapsPerClip() const = 0;
    virtual void SetPianoRollSnap(int level) = 0;
    virtual void SetScoreEditorSnap(int level) = 0;
    virtual void SetAudioEditorSnap(int level) = 0;
    virtual void ToggleSoundPageSnap() = 0;
    // The time grid's snap level, its grid lines rebuilt.
    virtual void SetGridSnapLevel(int level) = 0;
    virtual void SetSnapButtonCaption(const std::string& text) = 0;
    // The time grid's mode, updated with its grid lines.
    virtual void SetGridMode(int mode) = 0;
    virtual void RefreshToolbar() = 0;
    // Notification 1134 to the observers of the project window.
    virtual void NotifyTimeLineMode(int mode) = 0;
    // The transport bar shows the play position again.
    virtual void ShowTransportPosition() = 0;
    // Details page refresh (later unless forced).
    virtual void RefreshDetailsPage(int page, bool forced) = 0;
    virtual void Invalidate() = 0;
    // The piano roll's body: whether it shows a clip, and its current note length.
    virtual bool PianoRollHasClip() const = 0;
    virtual void SetPianoRollNoteLength(int setting) = 0;
    virtual void RefreshPianoRollToolbar() = 0;
    virtual void RefreshScoreToolbar() = 0;

protected:
    ~ISnapViews() = default;
};

// The note-length setting shared by the MIDI editors.
struct NoteLengthSetting
{
    int length = 4;
    bool dotted = false;
    bool triplet = false;
};
NoteLengthSetting& CurrentNoteLengthSetting();

// The last time-line mode set (process-wide; 1 real time).
int CurrentTimeLineMode();

// "%02d:%02d:%02d.%03d" (mode 1) or "%02d:%02d.%03d" measures and beats, with a
// leading '-' for negative times; truncated to the buffer. Without a tempo
// map the time is taken as it is and measures and beats are 0.
void FormatProjectTime(double timeMs, char* buffer, std::size_t size, int mode, TempoMap* tempo);
// The same with the current time-line mode and tempo map.
void FormatProjectTime(double timeMs, char* buffer, std::size_t size);
void SetProjectTimeTempoMap(TempoMap* tempo);

class CSnapAndTimeMode
{
public:
    // The project keeps the time-mode flag that its undo record restores.
    CSnapAndTimeMode(ISnapViews& views, CUndoMgr& undo, IProjectUndoTarget& project);

    int GetSnapLevel() const { return m_nSnapLevel; }
    int GetLastSnapLevel() const { return m_nLastSnapLevel; }
    // The preference "lastSnapSetting" as the project starts.
    void RestoreSnapLevel(int level, int lastNonZero);
    void SetSnapLevel(int level, bool applyToEditors);
    void ToggleSnap();
    int GetTimeLineMode() const { return m_nTimeLineMode; }
    void SetTimeLineMode(int mode);
    bool GetProjectTimeMode() const;
    void SetProjectTimeMode(bool on, bool undoable);
    bool GetScaleSnap() const { return m_bScaleSnap; }
    void SetScaleSnap(bool on);
    void ApplyNoteLengthSetting();

private:
    ISnapViews& m_views;
    CUndoMgr& m_undo;
    IProjectUndoTarget& m_project;
    int m_nSnapLevel = 0;
    int m_nLastSnapLevel = 0;
    int m_nTimeLineMode = 0;
    bool m_bScaleSnap = false;
};
