// Stand-ins for the track kinds and the project as a recording sees them:
// armed tracks that keep the clips and takes they are given.
#pragma once

#include "RecordingSession.h"

#include "tonehub/midi/CMidiSound.h"
#include "tonehub/sounds/CPCMSound.h"
#include "utilities/CUndoAtom.h"
#include "utilities/CUndoMgr.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace recordingfakes
{
using namespace transport;

struct Take
{
    CPCMSound* sound;
    double length;
    bool muted;
    int lane;
    bool placed = true; // undo takes the clip off the track, redo puts it back
};

struct FakeRecordingTrack;

// The undo record a track makes when a recording clip becomes a normal clip.
struct PlacedTakeUndo : CUndoAtom
{
    PlacedTakeUndo(FakeRecordingTrack* t, size_t i) : track(t), take(i) {}
    CUndoAtom* Clone() override { return new PlacedTakeUndo(track, take); }
    void Apply(bool redo) override;
    FakeRecordingTrack* track;
    size_t take;
};

struct FakeRecordingTrack : IRecordingTrack
{
    int index = 0;
    std::string name = "Vox";
    int mode = 0;
    CPCMTrack* engine = nullptr;
    int lane = 0;
    int laneCount = 1;
    std::vector<Take> takes;
    std::vector<std::pair<CPCMSound*, int>> recordingClips; // sound, lane
    int removed = 0;
    CUndoMgr* undo = nullptr; // when set, each placed take is recorded there

    ~FakeRecordingTrack() override
    {
        for (Take& t : takes)
        {
            CAudioAtom* atom = t.sound;
            DeleteAtom(&atom);
        }
    }
    int GetTrackIndex() override { return index; }
    std::string GetTrackName() override { return name; }
    bool IsArmedForArrangement() override { return engine != nullptr; }
    int GetRecordMode() override { return mode; }
    CPCMTrack* GetEngineTrack() override { return engine; }
    // Arming by a recording start: the engine track it then records from.
    bool frozen = false;
    CPCMTrack* armable = nullptr;
    int arms = 0, disarms = 0;
    bool IsFrozen() override { return frozen; }
    bool ArmForRecording() override
    {
        if (!armable)
            return false;
        engine = armable;
        ++arms;
        return true;
    }
    void DisarmAfterRecording() override
    {
        engine = nullptr;
        ++disarms;
    }
    int GetRecordedEffectID() override { return 0; }
    int GetRecordingLane() override { return lane; }
    void SetRecordingLane(int l) override { lane = l; }
    int GetLaneCount() override { return laneCount; }
    bool AddRecordingClip(CPCMSound* sound, double, int l) override
    {
        laneCount = std::max(laneCount, l + 1);
        recordingClips.emplace_back(sound, l);
        return true;
    }
    bool FinishRecordingClip(CPCMSound* sound, double length, bool mute) override
    {
        int l = -1;
        for (auto& c : recordingClips)
            if (c.first == sound)
                l = c.second;
        takes.push_back({sound, length, mute, l});
        if (undo)
            undo->AddUndoNode(new PlacedTakeUndo(this, takes.size() - 1));
        return true;
    }
    void RemoveRecordingClip(CPCMSound*) override { ++removed; }
    double grownTo = 0.0;
    void ResizeRecordingClip(CPCMSound*, double length) override { grownTo = length; }
    size_t PlacedTakes() const
    {
        return static_cast<size_t>(std::count_if(takes.begin(), takes.end(), [](const Take& t) { return t.placed; }));
    }
};

inline void PlacedTakeUndo::Apply(bool redo)
{
    if (take < track->takes.size())
        track->takes[take].placed = redo;
}

struct FakeMidiTrack : IRecordingMidiTrack
{
    CPCMTrack* engine = nullptr;
    int mode = 0;
    int lane = 0;
    int laneCount = 1;
    std::vector<std::pair<CMidiSound*, int>> recordingClips;
    std::vector<std::pair<CMidiSound*, bool>> takes; // sound, muted
    int removed = 0;
    ~FakeMidiTrack() override
    {
        for (auto& t : takes)
        {
            CAudioAtom* atom = t.first;
            DeleteAtom(&atom);
        }
    }
    int GetTrackIndex() override { return 0; }
    std::string GetTrackName() override { return "Keys"; }
    bool IsArmedForArrangement() override { return engine != nullptr; }
    bool IsFrozen() override { return false; }
    bool ArmForRecording() override { return false; }
    void DisarmAfterRecording() override {}
    int GetRecordMode() override { return mode; }
    CPCMTrack* GetEngineTrack() override { return engine; }
    int GetRecordingLane() override { return lane; }
    void SetRecordingLane(int l) override { lane = l; }
    int GetLaneCount() override { return laneCount; }
    bool AddRecordingClip(CMidiSound* sound, double, int l) override
    {
        laneCount = std::max(laneCount, l + 1);
        recordingClips.emplace_back(sound, l);
        return true;
    }
    bool FinishRecordingClip(CMidiSound* sound, double, bool mute) override
    {
        takes.emplace_back(sound, mute);
        return true;
    }
    void RemoveRecordingClip(CMidiSound*) override { ++removed; }
};

// A cell of the performance panel: the clip it shows while recording and the
// clip it keeps.
struct FakeRecordingSlot : IRecordingSlot
{
    IRecordingTrackBase* track = nullptr;
    bool panelArmed = false;
    CAudioAtom* recordingSound = nullptr;
    std::string clipName;
    CAudioAtom* kept = nullptr;
    double keptLength = 0.0;
    int removed = 0;
    ~FakeRecordingSlot() override { DeleteAtom(&kept); }
    IRecordingTrackBase* GetSlotTrack() override { return track; }
    bool PanelArmedForRecording() override { return panelArmed; }
    bool SetRecordingClip(CPCMSound* sound, const std::string& name) override { return Show(sound, name); }
    bool SetRecordingClip(CMidiSound* sound, const std::string& name) override { return Show(sound, name); }
    bool FinishRecordingClip(CPCMSound* sound, double length) override { return Keep(sound, length); }
    bool FinishRecordingClip(CMidiSound* sound, double length) override { return Keep(sound, length); }
    void RemoveRecordingClip() override
    {
        recordingSound = nullptr;
        ++removed;
    }

private:
    bool Show(CAudioAtom* sound, const std::string& name)
    {
        recordingSound = sound;
        clipName = name;
        return true;
    }
    bool Keep(CAudioAtom* sound, double length)
    {
        if (sound != recordingSound)
            return false;
        DeleteAtom(&kept);
        kept = sound;
        keptLength = length;
        recordingSound = nullptr;
        return true;
    }
};

struct FakeRecordingProject : IRecordingProject
{
    std::string folder;
    std::vector<IRecordingTrack*> tracks;
    std::vector<IRecordingMidiTrack*> midiTracks;
    std::vector<IRecordingMidiTrack*> GetMidiTracks() override { return midiTracks; }
    std::vector<std::string> messages;
    std::vector<std::string> recorded;
    std::vector<IRecordingTrack*> GetAudioTracks() override { return tracks; }
    std::string GetRecordingFolder() override { return folder; }
    IRecordingTrackBase* current = nullptr;
    bool HasTracks() override { return !tracks.empty() || !midiTracks.empty(); }
    IRecordingTrackBase* GetCurrentRecordingTrack() override { return current; }
    void ShowMessage(const char* body, const char*, const std::string&) override { messages.push_back(body); }
    void AddRecordedFile(const std::string& path) override { recorded.push_back(path); }
};
} // namespace recordingfakes
