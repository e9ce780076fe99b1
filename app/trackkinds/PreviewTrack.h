// The preview track: the document side of the engine's preview track, through
// which sounds are auditioned outside the arrangement. One per project, not
// in the track list (index -1), never saved; shown in the mixer with its own
// strip. Its volume has its own undo record. It cannot be armed.
#pragma once

#include "CPCMAudTrack.h"

#include "utilities/CUndoAtom.h"

#include <string>

// What the preview track's undo records hold.
struct TPreviewState
{
    char name[256] = {};
    char imageName[260] = {};
    double volume = 0.0;
    std::uint32_t colour = 0; // 0x00BBGGRR
    bool shownInMixer = false;
    bool volumeLocked = false;
    bool operator==(const TPreviewState&) const = default;
};

class CPreviewTrack : public CPCMAudTrack
{
public:
    CPreviewTrack();
    // A copy has no engine track: the engine keeps one preview track.
    CPreviewTrack(const CPreviewTrack& source);
    ~CPreviewTrack() override;

    CTrack* Clone() const override { return new CPreviewTrack(*this); }
    void Notify(int message, void* data, Observable* from) override;
    bool IsCommandAvailable(int commandID) override;
    bool HasClipBody() const override { return false; }
    bool AutomationInBody() const override { return false; }
    int GetBodyHeight() const override { return GetAutomationLanesHeight(); }
    // Not clamped: the header keeps its width, the body spans any time range.
    void SetHeight(int height, bool force) override;
    // Hides the controls a preview has no use for: automation, arming, pan, mute and solo.
    void ArrangeHeader();
    void SnapshotState() override;
    bool AddStateUndo(bool newSet, const char* undoKey, int force) override;
    void SetVolume(double volume, bool withUndo) override;
    double GetVolume() const override;
    bool ArmTrack(int, int) override { return false; }
    bool ArmTrackFromEffect(std::int32_t, int, bool) override { return false; }
    bool DisarmTrack() override { return false; }
    void OnUnDelete() override;
    // Not part of the project file.
    bool Save(CRIFF* riff) override { return !SaveLoad::Save(riff); }

    static bool SupportsCommand(bool baseAnswer, int commandID);
    void CapturePreviewState(TPreviewState& state) const;
    void ApplyPreviewState(const TPreviewState& state);
    void SetShownInMixer(bool shown, bool withUndo);
    bool IsShownInMixer() const { return !hiddenInMixer; }

    static constexpr int kBodyWidth = 67108864;

private:
    TPreviewState saved;
    double dragStartVolume = 1.0;
};

class CPreviewTrackUndo : public CUndoAtom
{
public:
    CPreviewTrackUndo(std::uint32_t trackID, const TPreviewState& before, const TPreviewState& after)
        : m_trackID(trackID), m_before(before), m_after(after)
    {
    }
    CUndoAtom* Clone() override { return new CPreviewTrackUndo(*this); }
    void Apply(bool redo) override;

private:
    std::uint32_t m_trackID;
    TPreviewState m_before;
    TPreviewState m_after;
};

// A preview volume change: the old and the new volume of the track with that id.
class CPreviewVolUndo : public CUndoAtom
{
public:
    CPreviewVolUndo(std::uint32_t trackID, double oldVolume, double newVolume)
        : m_trackID(trackID), m_old(oldVolume), m_new(newVolume)
    {
    }
    CUndoAtom* Clone() override { return new CPreviewVolUndo(*this); }
    void Apply(bool redo) override;

private:
    std::uint32_t m_trackID;
    double m_old;
    double m_new;
};
