// What the audio clip's processing and menu commands reach of the project,
// the details panel, the sound library, the dialogs and the preferences.
// Implemented by those subsystems and registered in AudioClips().commands;
// while it is missing the commands that need it do nothing.
#pragma once

#include <string>

class CClip;
class CAudioClip;

class IAudioClipCommandHost
{
public:
    // ---- the project's commands over the selected clips (the clip gives the value) ----
    virtual void QuickFadeInSelectedClips(bool on) = 0;
    virtual void QuickFadeOutSelectedClips(bool on) = 0;
    virtual void NormalizeSelectedClips(bool on) = 0;
    // Channel flags: bit 0 left, bit 1 right.
    virtual void SetSelectClipChannelFlags(int flags) = 0;
    // Phase invert flags: bit 0 left, bit 1 right.
    virtual void SetSelectClipPhase(int flags) = 0;
    virtual bool HasSelectedClips() const = 0;
    // ---- the project's operations on one clip ----
    // A reversed copy of the clip.
    virtual void ReverseClip(CAudioClip& clip) = 0;
    virtual void ConvertAudioClipToMIDI(CAudioClip& clip) = 0;
    // The engine offers the audio-to-MIDI conversion.
    virtual bool CanConvertAudioToMIDI() const = 0;
    // The clip the details panel's editors show (null none).
    virtual CClip* GetEditorClip() const = 0;
    // Schedules the details view's refresh.
    virtual void RefreshDetails() = 0;
    // ---- sound library ----
    virtual void ImportIntoSoundLibrary(CAudioClip& clip) = 0;
    virtual bool IsSoundLibraryBusy() const = 0;
    // ---- dialogs ----
    virtual void RunStemSeparation(CAudioClip& clip) = 0;
    // A MIDI track after the clip's track with the built-in polyphonic sampler
    // playing the clip, its instrument undo record in the open undo set and its
    // editor window open.
    virtual void MakeIntoSample(CAudioClip& clip) = 0;
    // ---- preferences ----
    // The external wave editor's program; empty when none is set.
    virtual std::string GetExternalEditorPath() const = 0;
    virtual void OpenPreferences(int page) = 0;
    // ---- the details panel's sound tab ----
    // Puts the warp view on hold; false when it already was (then the caller
    // does not release it).
    virtual bool HoldWarpView() = 0;
    virtual void ReleaseWarpView() = 0;
    // Refreshes the detail pages after a warp change.
    virtual void RefreshDetailPages() = 0;
    // Closes the pitch-editor view when the sound tab shows this clip in it.
    virtual void ClosePitchEditorView(CAudioClip& clip) = 0;
    // Pushes the sound tab's undo record of removing pitch-editor data.
    virtual void PushPitchEditorRemoveUndo(CAudioClip& clip) = 0;

protected:
    ~IAudioClipCommandHost() = default;
};
