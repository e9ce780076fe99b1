// MIDI tracks over a real engine with no device: the track kinds' world with
// a table of MIDI input devices and recordable effects whose arming the tests
// control, and a record of what the instrument services were asked.
#pragma once

#include "AudioTrackTestSupport.h"
#include "MixTrackTestSupport.h"

#include "CMIDITrack.h"
#include "MidiArmInputs.h"

#include "imagetools/CImageManager.h"
#include "skin/DataPaths.h"
#include "skin/ToolkitSettings.h"
#include "tonehub/effects/CEffectChain.h"
#include "utilities/KeyText.h"
#include "utilities/LanguageStrings.h"
#include "tonehub/effects/CGain.h"
#include "tonehub/mixer/CPCMTrack.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace miditest
{
// The program's skin, loaded once: menus find their buttons' images in it.
inline bool LoadProgramSkin()
{
    static CImageManager images;
    static const bool loaded =
        InitGuiToolkitFromSkinFile(juce::File(GetProgramFolder()).getChildFile("palrez/skins/dark/palskin.ini"), &images, nullptr, nullptr);
    return loaded;
}

class TableMidiInputs : public IMidiArmInputs
{
public:
    int GetDeviceCount() override { return static_cast<int>(devices.size()); }
    bool GetDeviceName(int device, std::string& name) override
    {
        if (device < 0 || device >= GetDeviceCount())
            return false;
        name = devices[static_cast<std::size_t>(device)];
        return true;
    }
    int FindDevice(const std::string& name, int hint) override
    {
        if (hint >= 0 && hint < GetDeviceCount() && devices[static_cast<std::size_t>(hint)] == name)
            return hint;
        for (int i = 0; i < GetDeviceCount(); ++i)
            if (devices[static_cast<std::size_t>(i)] == name)
                return i;
        return -1;
    }
    bool ArmEngineTrack(CPCMTrack* track, int device, int channel) override
    {
        armCalls.push_back({device, channel});
        if (failArms > 0)
        {
            --failArms;
            return false;
        }
        track->SetArmed(1, device, channel);
        return true;
    }
    bool ArmEngineTrackForEffect(CPCMTrack* track, std::int32_t effectID, int channel) override
    {
        effectArmCalls.push_back({effectID, channel});
        track->SetArmed(1, effectID, channel);
        return true;
    }
    bool DisarmEngineTrack(CPCMTrack* track) override
    {
        ++disarms;
        track->SetArmed(0, track->GetInputDevice(), track->GetInputChannels());
        return true;
    }
    std::vector<MidiRecordableEffect> GetRecordableEffects(CPCMTrack*) override { return effects; }
    bool IsRecording() override { return false; }

    std::vector<std::string> devices{"Keystation 49", "Drum Pads", "Wind Controller"};
    std::vector<MidiRecordableEffect> effects;
    int failArms = 0;
    int disarms = 0;
    std::vector<std::pair<int, int>> armCalls;
    std::vector<std::pair<int, int>> effectArmCalls;
};

class RecordingInstrumentServices : public IInstrumentServices
{
public:
    bool LoadPreset(const std::string& category, const std::string& name, CMIDITrack& track, std::string& icon) override
    {
        loads.push_back(category + ":" + name);
        if (!loadSucceeds)
            return false;
        for (int i = 0; i < instrumentsPerPreset; ++i)
            track.GetInstrumentChain()->Insert(new CGain());
        icon = presetIcon;
        return true;
    }
    void CreateInstrumentOutputTracks(CMIDITrack&, int index, bool all) override { outputs.push_back({index, all}); }
    bool AddAllChannelsForInstruments() override { return allChannels; }

    bool loadSucceeds = true;
    int instrumentsPerPreset = 1;
    std::string presetIcon = "piano.png";
    bool allChannels = false;
    std::vector<std::string> loads;
    std::vector<std::pair<int, bool>> outputs;
};

struct MidiWorld : kindstest::KindsWorld
{
    MidiWorld()
    {
        MidiArm() = MidiArmEnvironment{};
        MidiArm().inputs = &midiInputs;
        MidiArm().instruments = &instruments;
    }
    ~MidiWorld()
    {
        // Undo records hold clips: they go while the engine still exists.
        undo.ClearUndoHistory();
        midiTracks.clear();
        MidiArm() = MidiArmEnvironment{};
    }
    CMIDITrack& AddMidi()
    {
        midiTracks.push_back(std::make_unique<CMIDITrack>());
        CMIDITrack& track = *midiTracks.back();
        track.SetMixerTrack(std::make_unique<audiotest::EngineStrip>(track));
        project.list.AddTrack(&track, false);
        return track;
    }

    TableMidiInputs midiInputs;
    RecordingInstrumentServices instruments;
    std::vector<std::unique_ptr<CMIDITrack>> midiTracks;
};

// The independent writer and reader of "TrkM" chunks, beside the audio track's.
inline std::string MidiFixtureScript()
{
    return (std::filesystem::path(PV_TRACKKINDS_FIXTURES).parent_path() / "midi_track_fixtures.py").string();
}

// Runs the MIDI chunk writer or reader with an argument vector (no shell); its output.
inline std::string RunMidiScript(const juce::StringArray& arguments, int& exitCode)
{
    juce::ChildProcess child;
    juce::StringArray args{"python3", juce::String(MidiFixtureScript())};
    args.addArray(arguments);
    exitCode = -1;
    if (!child.start(args))
        return {};
    const juce::String out = child.readAllProcessOutput();
    child.waitForProcessToFinish(30000);
    exitCode = static_cast<int>(child.getExitCode());
    return out.toStdString();
}

// The bytes the writer makes of a JSON description (a "TEST" form with one track).
inline std::vector<std::uint8_t> MidiFixture(const std::string& json)
{
    const auto path = std::filesystem::temp_directory_path() / ("trkm-" + std::to_string(::getpid()) + ".riff");
    int code = -1;
    RunMidiScript({"write", juce::String(path.string()), juce::String(json)}, code);
    std::vector<std::uint8_t> bytes = code == 0 ? mixkinds::ReadFile(path) : std::vector<std::uint8_t>{};
    std::filesystem::remove(path);
    return bytes;
}

// What the reader sees in bytes: {"chunks": [...], "fields": {...}, "lanes": [...]}.
inline juce::var DumpMidi(const std::vector<std::uint8_t>& bytes)
{
    const auto path = std::filesystem::temp_directory_path() / ("trkm-dump-" + std::to_string(::getpid()) + ".riff");
    mixkinds::WriteFile(path, bytes);
    int code = -1;
    const std::string json = RunMidiScript({"dump", juce::String(path.string())}, code);
    std::filesystem::remove(path);
    return juce::JSON::parse(juce::String(json));
}
} // namespace miditest
