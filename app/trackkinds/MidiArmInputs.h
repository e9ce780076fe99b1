// What the MIDI track's input choice and arming reach beyond the track: the
// engine's catalogue of MIDI input devices, the effects whose MIDI output can
// be recorded, arming on either, the disabled-devices preference and the
// instrument chooser window. The program registers the mixer-backed inputs
// (MixerMidiArmInputs); tests register tables of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CMIDITrack;
class CPCMTrack;

// An effect whose MIDI output a track can record.
struct MidiRecordableEffect
{
    std::int32_t effectID = 0;
    std::string name;
    // The number text of the track holding it (empty for the master track).
    std::string ownerLabel;
    bool onMaster = false;
};

// The mixer's recordable effects of every track except `exclude`, with their holders.
std::vector<MidiRecordableEffect> ListRecordableEffects(CPCMTrack* exclude);

class IMidiArmInputs
{
public:
    virtual ~IMidiArmInputs() = default;
    virtual int GetDeviceCount() = 0;
    // False when the device's name cannot be read.
    virtual bool GetDeviceName(int device, std::string& name) = 0;
    // A device by exact name (hint: the index it had); -1 when none matches.
    virtual int FindDevice(const std::string& name, int hint) = 0;
    virtual bool ArmEngineTrack(CPCMTrack* track, int device, int channel) = 0;
    virtual bool ArmEngineTrackForEffect(CPCMTrack* track, std::int32_t effectID, int channel) = 0;
    virtual bool DisarmEngineTrack(CPCMTrack* track) = 0;
    // The recordable effects of every track except `exclude`, in the engine's order.
    virtual std::vector<MidiRecordableEffect> GetRecordableEffects(CPCMTrack* exclude) = 0;
    virtual bool IsRecording() = 0;
};

// The instrument chooser window (the plug-in management views build it).
class IInstrumentChooser
{
public:
    virtual ~IInstrumentChooser() = default;
    // Opens the chooser for the track at a screen rectangle; false when it cannot.
    virtual bool Open(CMIDITrack& track, int viewMode, int left, int top, int right, int bottom, double split,
                      const std::string& category, const std::string& search, bool newlyPlaced) = 0;
    // Closes it and hands back its placement and state.
    virtual void Close(CMIDITrack& track, int& left, int& top, int& right, int& bottom, double& split, int& viewMode,
                       std::string& search, std::string& category) = 0;
    // Shows a preset as chosen (custom locations: the chooser's own lists).
    virtual void ShowPreset(CMIDITrack& track, const std::string& category, const std::string& name,
                            const std::string& icon, int locationKind) = 0;
    // The display area the chooser must lie on wholly.
    virtual bool IsOnOneDisplay(int left, int top, int right, int bottom) = 0;
};

// What choosing instruments reaches beyond the track: the preset store and the
// project's instrument output tracks.
class IInstrumentServices
{
public:
    virtual ~IInstrumentServices() = default;
    // Loads a preset of the store into the two chains; false when it cannot.
    virtual bool LoadPreset(const std::string& category, const std::string& name, CMIDITrack& track,
                            std::string& iconOut) = 0;
    // The instrument's output tracks (all channels, or the first pair).
    virtual void CreateInstrumentOutputTracks(CMIDITrack& track, int instrumentIndex, bool allChannels) = 0;
    // "bAddAllChannelsForVSTis".
    virtual bool AddAllChannelsForInstruments() = 0;
};

struct MidiArmEnvironment
{
    IInstrumentServices* instruments = nullptr;
    IMidiArmInputs* inputs = nullptr;
    IInstrumentChooser* chooser = nullptr;
    // "mixMidiInDevice": the default input device of new tracks (-1 all).
    std::int32_t defaultDevice = -1;
    // "midiTrackRecordModeDefault".
    std::int32_t recordModeDefault = 0;
    // Names of the MIDI input devices the user switched off.
    std::vector<std::string> disabledDevices;
    // "bCreatePerformanceSlotsForAllTrackLanes" as stored (0: every lane gets a column).
    std::int32_t performanceSlotsForAllLanes = 1;
    // "instDlgWidth", "instDlgHeight", "instDlgShowDetails", "instDlgSplit".
    std::int32_t chooserWidth = 0;
    std::int32_t chooserHeight = 0;
    std::int32_t chooserShowDetails = 0;
    double chooserSplit = 0.0;
    // Opens a help page at an anchor (the automation menu's help item).
    std::function<void(const char* topic, const char* anchor)> openHelp;
    // The display the main window is on (the chooser keeps 16 pixels inside it).
    std::int32_t displayLeft = 0, displayTop = 0, displayRight = 1920, displayBottom = 1080;

    bool IsDeviceDisabled(const std::string& name) const;
};
MidiArmEnvironment& MidiArm();

// The MIDI inputs of the running mixer (ALSA sequencer ports through the
// platform's MIDI layer) and its recordable effects.
class MixerMidiArmInputs : public IMidiArmInputs
{
public:
    int GetDeviceCount() override;
    bool GetDeviceName(int device, std::string& name) override;
    int FindDevice(const std::string& name, int hint) override;
    bool ArmEngineTrack(CPCMTrack* track, int device, int channel) override;
    bool ArmEngineTrackForEffect(CPCMTrack* track, std::int32_t effectID, int channel) override;
    bool DisarmEngineTrack(CPCMTrack* track) override;
    std::vector<MidiRecordableEffect> GetRecordableEffects(CPCMTrack* exclude) override;
    bool IsRecording() override;
};
