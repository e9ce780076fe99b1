// Audio-path tracks over a real engine for the tests: a mixer that mixes
// without a device, a track kind that makes its engine track, a strip that
// writes the engine's strip chain, clips that play WAV files written by the
// test, and a project with selection, groups, send tracks, folders and a
// root sound group.
#pragma once

#include "AudioTrackServices.h"
#include "CPCMAudTrack.h"
#include "TrackEngineStrip.h"
#include "ITrackClip.h"
#include "TrackServices.h"
#include "TrackTestSupport.h"

#include "../../../tonehub/tests/mixer/MixPassSupport.h"

#include "tonehub/effects/CAudioEffectV2.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/CSoundGroup.h"
#include "utilities/CUndoMgr.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace audiotest
{
// A track kind of the audio path: its engine track is made by the mixer for its kind.
class AudioTrack : public CPCMAudTrack
{
public:
    explicit AudioTrack(int trackKind) : CPCMAudTrack(trackKind, true)
    {
        CPCMMixer* mixer = GetCurrentMixer();
        CPCMTrack* engine = nullptr;
        switch (trackKind)
        {
        case kTrackSend:
            engine = mixer->AddFXSend();
            break;
        case kTrackSubmix:
            engine = mixer->AddSubMixTrack();
            break;
        case kTrackOutput:
            engine = mixer->AddOutputBus();
            break;
        case kTrackMaster:
            engine = mixer->GetOutputPCMTrack();
            break;
        case kTrackMIDI:
            engine = mixer->AddMidiTrack();
            break;
        default:
            engine = mixer->AddTrack();
            break;
        }
        AttachEngineTrack(engine);
    }
    AudioTrack(const AudioTrack& source) : CPCMAudTrack(source)
    {
        AttachEngineTrack(GetCurrentMixer()->AddTrack());
        CopyEngineStateFrom(source, true);
    }
    CTrack* Clone() const override { return new AudioTrack(*this); }
    bool CanHaveChildren() const override { return kind == kTrackSubmix; }
};

// The mixer view's strip as far as the track drives it: the track's engine
// strip, with what the view shows recorded for the tests.
class EngineStrip : public TrackEngineStrip
{
public:
    explicit EngineStrip(CPCMAudTrack& owner) : TrackEngineStrip(owner) {}

    void Refresh() override { ++refreshes; }
    void ShowFrozen(bool f) override { frozenShown = f; }
    void ShowPan(double p) override { pan = p; }
    void ShowVolume(double v) override { volume = v; }
    void ShowMute(bool m) override { muted = m; }
    void ShowSolo(bool s) override { soloed = s; }
    void ShowArmed(bool a) override { armed = a; }
    void ShowSendLevel(double level, CTrack*) override { sendLevel = level; }
    void ShowChannels(const ChannelsState& s) override { channels = s; }
    bool IsInMixerView() const override { return inView; }
    void RemoveFromMixerView() override { inView = false; }

    int refreshes = 0;
    bool frozenShown = false;
    double pan = 0.0;
    double volume = 1.0;
    bool muted = false;
    bool soloed = false;
    bool armed = false;
    double sendLevel = 0.0;
    ChannelsState channels;
    bool inView = true;
};

// A clip playing a WAV file from the project's root group.
class SoundClip : public trackstest::TestClip, public IFrozenClipSound
{
public:
    SoundClip(std::int32_t id, double start, double length, CPCMSound* engineSound)
        : TestClip(id, start, length), sound(engineSound)
    {
    }
    CAudioAtom* GetEngineSound() override { return sound; }
    void SetFrozenLook(bool frozen) override { frozenLook = frozen; }
    CPCMSound* sound;
    bool frozenLook = false;
};

// The project as the audio-path tracks see it.
class TestProject : public IAudioTrackProject, public ITrackProjectServices
{
public:
    TestProject() : group(new CSoundGroup()) {}
    ~TestProject()
    {
        CAudioAtom* atom = group;
        DeleteAtom(&atom);
    }

    // IAudioTrackProject
    std::vector<std::uint32_t> GetSelectedTrackIDs() const override { return selectedIDs; }
    std::vector<CTrack*> GetGroupMembers(std::uint64_t id) const override
    {
        std::vector<CTrack*> members;
        for (CTrack* t : list.tracks)
            if (id != 0 && t->GetGroupID() == id)
                members.push_back(t);
        return members;
    }
    std::uint64_t GetGestureStamp() const override { return gesture; }
    bool SoloParentTracks() const override { return soloParents; }
    bool ShowEffectsOnHeaders() const override { return effectsOnHeaders; }
    std::vector<CTrack*> GetSendTracks() const override
    {
        std::vector<CTrack*> sends;
        for (CTrack* t : list.tracks)
            if (t->GetKind() == kTrackSend)
                sends.push_back(t);
        return sends;
    }
    CTrack* FindSendTrack(int number) const override
    {
        for (CTrack* t : list.tracks)
            if (auto* a = dynamic_cast<CPCMAudTrack*>(t); a != nullptr && a->GetSendNumber() == number)
                return t;
        return nullptr;
    }
    CTrack* FindTrackByEngineTrack(const CPCMTrack* engine) const override
    {
        for (CTrack* t : list.tracks)
            if (auto* a = dynamic_cast<CPCMAudTrack*>(t); a != nullptr && a->GetEngineTrack() == engine)
                return t;
        return nullptr;
    }
    std::vector<CTrack*> GetReceivingTracks() const override
    {
        std::vector<CTrack*> out;
        for (CTrack* t : list.tracks)
            if (t->GetKind() == kTrackSubmix || t->GetKind() == kTrackOutput)
                out.push_back(t);
        return out;
    }
    void SetParentTrack(CTrack* track, CTrack* parent) override { list.parents[track] = parent; }
    void SelectTrack(int n) override { SelectTrack(n, false); }
    void SelectTrack(int n, bool) override
    {
        if (CTrack* t = list.GetTrack(n))
        {
            t->selected = true;
            selectedIDs.push_back(t->GetTrackID());
        }
    }
    void DeselectTrack(int n) override
    {
        if (CTrack* t = list.GetTrack(n))
        {
            t->selected = false;
            selectedIDs.erase(std::remove(selectedIDs.begin(), selectedIDs.end(), t->GetTrackID()), selectedIDs.end());
        }
    }
    void SetTracksSoloed(bool, std::uint64_t) override {}
    void SetTracksMuted(bool, std::uint64_t) override {}
    void SetSelectedTracksArmed(bool) override {}
    void UngroupSelectedTracks() override {}
    std::string GetProjectFolder() const override { return folder; }
    CSoundGroup* GetRootGroup(bool) override { return group; }
    void AddRenderedFile(const std::string& path) override { rendered.push_back(path); }
    void RemoveRenderedFile(const std::string& path) override
    {
        rendered.erase(std::remove(rendered.begin(), rendered.end(), path), rendered.end());
    }
    bool IsRenderedFile(const std::string& path) const override
    {
        return std::find(rendered.begin(), rendered.end(), path) != rendered.end();
    }
    void DeselectAllClips() override {}
    CTrack* AddAudioTrack(int position, bool) override { return addTrack ? addTrack(position) : nullptr; }
    ITrackClip* AddClipFromFile(CTrack* track, const std::string& path, double timeMs, const char*, bool) override
    {
        return addClip ? addClip(track, path, timeMs) : nullptr;
    }
    double GetTempoAt(double) const override { return tempo; }
    std::int32_t GetKeyAt(double) const override { return key; }
    bool HasTempoEventBetween(double from, double to) const override
    {
        return std::any_of(tempoEvents.begin(), tempoEvents.end(), [=](double t) { return t >= from && t < to; });
    }
    double GetNextKeyEventTime(double timeMs) const override
    {
        double next = std::numeric_limits<double>::infinity();
        for (double t : keyEvents)
            if (t > timeMs)
                next = std::min(next, t);
        return next;
    }
    void UpdateAutoCrossfades(CTrack* track, double from, double to) override
    {
        crossfades.push_back({track, from, to});
    }
    void StopRecording() override {}
    void RefreshMixerPage() override { ++mixerRefreshes; }
    void UpdatePerformanceRows(CTrack*, bool) override {}
    bool IsPerformancePanelBusy() const override { return false; }
    int FindControlSurfaceShowing(CTrack*, int) const override { return -1; }
    void* FindOrCreateEffectMapping(CAudioEffect*, CTrack*, bool) override { return nullptr; }
    bool CopyEffectMappings(CTrack*, CAudioEffect*, CTrack*, CAudioEffect*) override { return true; }
    void ClearEffectSidechain(CAudioEffect*, CTrack*, CEffectChain*, int) override {}
    void BeginFileActivity() override { ++fileActivity; }
    void EndFileActivity() override { --fileActivity; }
    void ShowProgress(int mode, double percent) override
    {
        progressMode = mode;
        progress.push_back(percent);
    }
    bool CancelRequested() override { return cancelAfterPolls >= 0 && static_cast<int>(progress.size()) > cancelAfterPolls; }
    void EndProgress() override {}
    void ShowError(const char* titleKey, const std::string& body) override { errors.push_back(std::string(titleKey) + ": " + body); }

    // ITrackProjectServices
    bool IsLoading() const override { return loading; }
    bool IsClipDragInProgress() const override { return false; }
    void SelectClip(ITrackClip* clip) override { selectedClips.push_back(clip); }
    void DeselectClip(ITrackClip*) override {}
    std::int32_t GetEditorClipID() const override { return editorClip; }
    void SetEditorClipID(std::int32_t id) override { editorClip = id; }
    bool ClipExists(std::int32_t) const override { return false; }
    std::int32_t GetSoundPageClipID() const override { return 0; }
    void ClearSoundPage() override {}
    ITrackClip* SplitClipAt(ITrackClip*, double) override { return nullptr; }
    void RemoveClip(ITrackClip*) override {}
    bool IsPanelSoloOn() const override { return false; }
    CTrack* GetCaretTrack() const override { return nullptr; }
    int GetCaretLane() const override { return -1; }
    void ReplaceCaret() override { ++caretPlacements; }
    bool GetPunchRegion(double&, double&) const override { return false; }
    bool GetLoopRecording(double&, double&) const override { return false; }
    bool CreatesPerformanceColumns() const override { return false; }
    void AddLaneToSelectedTracks() override {}
    void DeleteUnusedLanes() override {}
    bool IsPerformancePanelFocused() const override { return false; }
    void MutePanelColumn(std::int32_t, bool) override {}
    void SelectPanelColumn(std::int32_t) override {}
    void SelectRange(CTrack*, double, double, int, int) override {}
    void SetLastSelectedClip(ITrackClip*) override {}

    trackstest::TestTrackList list;
    // What a bounce asks: a new track at a position, a clip of the file.
    std::function<CTrack*(int)> addTrack;
    std::function<ITrackClip*(CTrack*, const std::string&, double)> addClip;
    double tempo = 120.0;
    std::int32_t key = 0;
    std::vector<double> tempoEvents;
    std::vector<double> keyEvents;
    struct Crossfade
    {
        CTrack* track;
        double from;
        double to;
    };
    std::vector<Crossfade> crossfades;
    std::vector<ITrackClip*> selectedClips;
    int caretPlacements = 0;
    CSoundGroup* group;
    std::vector<std::uint32_t> selectedIDs;
    std::uint64_t gesture = 1;
    bool soloParents = true;
    bool loading = false;
    std::string folder;
    std::vector<std::string> rendered;
    std::vector<std::string> errors;
    std::vector<double> progress;
    int progressMode = 0;
    int cancelAfterPolls = -1;
    int fileActivity = 0;
    int mixerRefreshes = 0;
    bool effectsOnHeaders = false;
    std::int32_t editorClip = 0;
};

// One test's world: a mixer, the project and an undo manager, all registered.
struct World
{
    World()
    {
        setenv("PALAVEEN_AUDIO", "null", 1);
        setup = mixpass::setup16(44100, 441);
        mixer = std::make_unique<mixpass::OfflineMixer>(&setup, true);
        Tracks().trackList = &project.list;
        Tracks().projectServices = &project;
        Tracks().undo = &undo;
        AudioTracks().project = &project;
    }
    ~World()
    {
        tracks.clear();
        AudioTracks() = AudioTrackEnvironment();
        Tracks() = TrackEnvironment();
        mixer.reset();
    }
    // A new track of a kind, listed at the end of the track list.
    AudioTrack& Add(int kind, bool withStrip = true)
    {
        tracks.push_back(std::make_unique<AudioTrack>(kind));
        AudioTrack& track = *tracks.back();
        if (withStrip)
            track.SetMixerTrack(std::make_unique<EngineStrip>(track));
        project.list.AddTrack(&track, false);
        return track;
    }
    void Select(AudioTrack& track)
    {
        track.selected = true;
        project.selectedIDs.push_back(track.GetTrackID());
    }

    _tInitMixer setup{};
    std::unique_ptr<mixpass::OfflineMixer> mixer;
    TestProject project;
    CUndoMgr undo{1000};
    std::vector<std::unique_ptr<AudioTrack>> tracks;
};
}
