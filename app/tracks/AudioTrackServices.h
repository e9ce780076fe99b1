// What a track with an audio path reaches beyond the track base: the
// project's selection, groups, send tracks, rendered files and preferences,
// the status bar's progress and cancel while a track renders, and the effect
// editor windows. The project, main window and effect views implement these
// and register them; while one is missing the operations that need it do
// nothing (or report "none").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CAudioEffect;
class CEffectChain;
class CPCMTrack;
class CSoundGroup;
class CTrack;
class ITrackClip;

class IAudioTrackProject
{
public:
    // The selected tracks' ids in selection order.
    virtual std::vector<std::uint32_t> GetSelectedTrackIDs() const = 0;
    // The members of a track group, in the group's order (empty for 0).
    virtual std::vector<CTrack*> GetGroupMembers(std::uint64_t groupID) const = 0;
    // The counter of user gestures (a mouse press starts a new one).
    virtual std::uint64_t GetGestureStamp() const = 0;
    // "Solo parent tracks when soloing a child track" (on by default).
    virtual bool SoloParentTracks() const = 0;
    // Whether the effects of a track are shown on its header.
    virtual bool ShowEffectsOnHeaders() const = 0;

    // Send tracks, in the project's order, and by the engine's send number.
    virtual std::vector<CTrack*> GetSendTracks() const = 0;
    virtual CTrack* FindSendTrack(int sendNumber) const = 0;
    // The track that owns an engine track (also master and preview).
    virtual CTrack* FindTrackByEngineTrack(const CPCMTrack* engineTrack) const = 0;
    // The tracks that receive output: send, sub-mix and output tracks.
    virtual std::vector<CTrack*> GetReceivingTracks() const = 0;
    // The track's folder in the track tree (none: top level).
    virtual void SetParentTrack(CTrack* track, CTrack* parent) = 0;
    virtual void SelectTrack(int trackNumber, bool clearOthers) = 0;
    virtual void DeselectTrack(int trackNumber) = 0;
    // The project's commands on many tracks (one undo set each).
    virtual void SetTracksSoloed(bool solo, std::uint64_t groupID) = 0;
    virtual void SetTracksMuted(bool mute, std::uint64_t groupID) = 0;
    virtual void SetSelectedTracksArmed(bool armed) = 0;
    virtual void UngroupSelectedTracks() = 0;

    // The project file's folder (ends with '/'), the root sound group (its
    // cached length made stale first) and the list of files the project rendered.
    virtual std::string GetProjectFolder() const = 0;
    virtual CSoundGroup* GetRootGroup(bool invalidateLength) = 0;
    virtual void AddRenderedFile(const std::string& path) = 0;
    virtual void RemoveRenderedFile(const std::string& path) = 0;
    virtual bool IsRenderedFile(const std::string& path) const = 0;
    // Deselects every clip of every track.
    virtual void DeselectAllClips() = 0;
    // A new audio track after the given position (-1: at the end), or none.
    virtual CTrack* AddAudioTrack(int position, bool withUndo) = 0;
    // A new audio clip of a file on a track at a time (ms), named (undo as
    // withUndo); none when the file does not load.
    virtual ITrackClip* AddClipFromFile(CTrack* track, const std::string& path, double timeMs, const char* name,
                                        bool withUndo) = 0;
    // The project's tempo and key at a time (ms); whether a tempo event lies
    // in [from, to); the time of the first key event after a time (infinity
    // when none).
    virtual double GetTempoAt(double timeMs) const = 0;
    virtual std::int32_t GetKeyAt(double timeMs) const = 0;
    virtual bool HasTempoEventBetween(double fromMs, double toMs) const = 0;
    virtual double GetNextKeyEventTime(double timeMs) const = 0;
    // The automatic crossfades of a track's clips over a range (ms).
    virtual void UpdateAutoCrossfades(CTrack* track, double fromMs, double toMs) = 0;
    // The MIDI-learn mapping of an effect on a track (made when missing and asked).
    virtual void* FindOrCreateEffectMapping(CAudioEffect* effect, CTrack* track, bool create) = 0;
    // Copies the MIDI-learn mappings of one effect on a track to another; true when all were copied.
    virtual bool CopyEffectMappings(CTrack* source, CAudioEffect* sourceEffect, CTrack* destination,
                                    CAudioEffect* destinationEffect) = 0;
    // Clears an effect's side-chain input with undo.
    virtual void ClearEffectSidechain(CAudioEffect* effect, CTrack* track, CEffectChain* chain, int chainNumber) = 0;
    // Ends a recording under way (the transport).
    virtual void StopRecording() = 0;
    // The mixer page of the details panel (and the project's pending refresh).
    virtual void RefreshMixerPage() = 0;
    // The transport bar's master-effects button follows the master track's chain.
    virtual void RefreshMasterEffectsButton() {}
    // The performance panel's rows of the track's take lanes show its arming
    // (a disarmed row that plays or has a queued slot stops).
    virtual void UpdatePerformanceRows(CTrack* track, bool armed) = 0;
    virtual bool IsPerformancePanelBusy() const = 0;
    // The index of the control surface whose fader bank shows the track (-1 none).
    virtual int FindControlSurfaceShowing(CTrack* track, int surface) const = 0;

    // Long work on the message thread: wait cursor and file activity,
    // progress in percent on the status bar (mode 3 bounce, 4 freeze) and
    // whether the user asked to cancel there.
    virtual void BeginFileActivity() = 0;
    virtual void EndFileActivity() = 0;
    virtual void ShowProgress(int mode, double percent) = 0;
    virtual bool CancelRequested() = 0;
    virtual void EndProgress() = 0;
    // An error box with a title key and a body text already filled in.
    virtual void ShowError(const char* titleKey, const std::string& body) = 0;

protected:
    ~IAudioTrackProject() = default;
};

// The editor windows of effects (the effect views build them).
class IEffectEditorWindows
{
public:
    // Opens, or raises when already open, the editor of an effect of a track's chain.
    virtual void OpenEditor(CAudioEffect* effect, CTrack* track, CEffectChain* chain) = 0;
    // Asks the editor of an effect to close (or hide).
    virtual void CloseEditor(CAudioEffect* effect) = 0;

protected:
    ~IEffectEditorWindows() = default;
};

struct AudioTrackEnvironment
{
    IAudioTrackProject* project = nullptr;
    IEffectEditorWindows* editors = nullptr;
};

AudioTrackEnvironment& AudioTracks();
