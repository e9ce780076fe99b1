// Audio tracks over a real engine with no device: the tracks tests' world
// (mixer, project, undo manager) and a table of recording inputs whose arming,
// reopening and volumes the tests control.
#pragma once

#include "../tracks/AudioTrackTestSupport.h"

#include "AudioArmInputs.h"
#include "CAudioTrack.h"

#include <map>
#include <string>
#include <vector>

namespace kindstest
{
struct Input
{
    std::string name;
    int channels = 2;
    bool readable = true;
    double left = 0.5;
    double right = 0.25;
};

class TableInputs : public IAudioArmInputs
{
public:
    int GetDriverType() override { return driver; }
    int GetDeviceCount() override { return static_cast<int>(devices.size()); }
    int QueryDeviceCount(int type) override { return type == driver ? GetDeviceCount() : 0; }
    bool GetDeviceInfo(int device, std::string& name, int& channels) override
    {
        if (device < 0 || device >= GetDeviceCount() || !devices[device].readable)
            return false;
        name = devices[device].name;
        channels = devices[device].channels;
        return true;
    }
    int FindDevice(int type, const std::string& name, int hint) override
    {
        if (type != driver)
            return -1;
        if (hint >= 0 && hint < GetDeviceCount() && devices[hint].name == name)
            return hint;
        for (int i = 0; i < GetDeviceCount(); ++i)
            if (devices[i].name == name)
                return i;
        return -1;
    }
    bool ArmEngineTrack(CPCMTrack* track, int device, int channel) override
    {
        armCalls.push_back({device, channel});
        if (failArm)
            return false;
        track->SetArmed(1, device, channel);
        return true;
    }
    bool DisarmEngineTrack(CPCMTrack* track) override
    {
        track->SetArmed(0, track->GetInputDevice(), track->GetInputChannels());
        return true;
    }
    bool OpenArmedTracks(const RecordingPreferences&) override
    {
        ++reopens;
        return !failReopen;
    }
    bool GetInputVolume(int device, double& left, double& right) override
    {
        if (device < 0 || device >= GetDeviceCount() || !volumesReadable)
            return false;
        left = devices[device].left;
        right = devices[device].right;
        return true;
    }
    bool SetInputVolume(int device, double left, double right) override
    {
        if (device < 0 || device >= GetDeviceCount() || !volumesReadable)
            return false;
        devices[device].left = left;
        devices[device].right = right;
        return true;
    }
    bool IsRecording() override { return false; }

    int driver = 0;
    std::vector<Input> devices{{"Line In 1/2", 2}, {"Mic 3", 1}, {"Line In 5/6", 2}};
    bool failArm = false;
    bool failReopen = false;
    bool volumesReadable = true;
    int reopens = 0;
    std::vector<std::pair<int, int>> armCalls;
};

class Messages : public IAudioArmMessages
{
public:
    void ShowMessage(const char* body, const char*, int) override { shown.push_back(body); }
    bool ShowLatencyWarning(int ms) override
    {
        warnings.push_back(ms);
        return dontShowAgain;
    }
    std::vector<std::string> shown;
    std::vector<int> warnings;
    bool dontShowAgain = false;
};

// The tracks' world with audio tracks and the input table registered.
struct KindsWorld : audiotest::World
{
    KindsWorld()
    {
        AudioArm().inputs = &inputs;
        AudioArm().messages = &messages;
        AudioArm().preferences = RecordingPreferences{};
    }
    ~KindsWorld()
    {
        audioTracks.clear();
        AudioArm() = AudioArmEnvironment{};
    }
    CAudioTrack& AddAudio()
    {
        audioTracks.push_back(std::make_unique<CAudioTrack>());
        CAudioTrack& track = *audioTracks.back();
        track.SetMixerTrack(std::make_unique<audiotest::EngineStrip>(track));
        project.list.AddTrack(&track, false);
        return track;
    }

    TableInputs inputs;
    Messages messages;
    std::vector<std::unique_ptr<CAudioTrack>> audioTracks;
};

// An engine effect that processes (the engine's own effects start switched off).
template <typename Effect> Effect* Running()
{
    auto* effect = new Effect();
    effect->setActive(true);
    return effect;
}


// The bytes of a track saved into a "TEST" form (empty when the save failed;
// budget >= 0: writes past that many bytes fail).
std::vector<BYTE> SavedTrack(CAudioTrack& track, bool asTemplate = false, std::int64_t budget = -1);
} // namespace kindstest
