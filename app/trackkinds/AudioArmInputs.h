// What the audio track's input choice, arming and monitoring reach beyond
// the track: the engine's recording inputs of the current driver (catalogue,
// arming, reopening the armed inputs, input volumes), the recording
// preferences, and the message boxes the arming shows. The program
// registers the mixer-backed inputs (MixerAudioArmInputs) and its message
// boxes; tests register tables of their own.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>
#include <string>

class CPCMTrack;
class CPCMMixer;
class RecordMixerControl;

struct RecordingPreferences
{
    // Default recording device of each driver type (0 MME, 1 ASIO, 2 WaveRT).
    std::int32_t defaultDevice[3] = {0, 0, 0};
    // "prefs recording: replace inputs": arming a track disarms the others on its input.
    bool exclusiveInputArming = true;
    bool monitorLatencyWarning = true;
    std::int32_t mmeBufferCount = 4;
    std::uint32_t mmeBufferSize = 4096;
    WAVEFORMATEX recordingFormat{1, 2, 44100, 44100 * 4, 4, 16, 0};
    bool inputMetersInArmMenu = true;
};

class IAudioArmInputs
{
public:
    virtual ~IAudioArmInputs() = default;
    // The mixer's driver type (0 MME, 1 ASIO, 2 WaveRT).
    virtual int GetDriverType() = 0;
    // Recording devices of the current driver / of a driver type.
    virtual int GetDeviceCount() = 0;
    virtual int QueryDeviceCount(int driverType) = 0;
    // Name and channel count of a device of the current driver; false when unreadable.
    virtual bool GetDeviceInfo(int device, std::string& name, int& channels) = 0;
    // A device of a driver type by name (hint: the index it had); -1 when none matches.
    virtual int FindDevice(int driverType, const std::string& name, int hint) = 0;
    // The engine arms (or disarms) an engine track on a device channel.
    virtual bool ArmEngineTrack(CPCMTrack* track, int device, int channel) = 0;
    virtual bool DisarmEngineTrack(CPCMTrack* track) = 0;
    // Opens the inputs of the armed and monitoring tracks in the recording format.
    virtual bool OpenArmedTracks(const RecordingPreferences& preferences) = 0;
    // The input volume of a device, 0..1 per side; false when it cannot be read or set.
    virtual bool GetInputVolume(int device, double& left, double& right) = 0;
    virtual bool SetInputVolume(int device, double left, double right) = 0;
    // Whether the engine is recording.
    virtual bool IsRecording() = 0;
};

// Message boxes of the arming (the main window implements them).
class IAudioArmMessages
{
public:
    virtual ~IAudioArmMessages() = default;
    // icon: 0 error, 1 warning.
    virtual void ShowMessage(const char* bodyKey, const char* titleKey, int icon) = 0;
    // The monitoring latency warning; true when "do not show again" was ticked.
    virtual bool ShowLatencyWarning(int milliseconds) = 0;
};

struct AudioArmEnvironment
{
    IAudioArmInputs* inputs = nullptr;
    IAudioArmMessages* messages = nullptr;
    RecordingPreferences preferences;
};
AudioArmEnvironment& AudioArm();

// The recording inputs of the running mixer. Under MME the input level is the
// card's record fader (a RecordMixerControl made per reading), under WaveRT
// the engine's input volume; ASIO levels cannot be read.
class MixerAudioArmInputs : public IAudioArmInputs
{
public:
    ~MixerAudioArmInputs() override;
    int GetDriverType() override;
    int GetDeviceCount() override;
    int QueryDeviceCount(int driverType) override;
    bool GetDeviceInfo(int device, std::string& name, int& channels) override;
    int FindDevice(int driverType, const std::string& name, int hint) override;
    bool ArmEngineTrack(CPCMTrack* track, int device, int channel) override;
    bool DisarmEngineTrack(CPCMTrack* track) override;
    bool OpenArmedTracks(const RecordingPreferences& preferences) override;
    bool GetInputVolume(int device, double& left, double& right) override;
    bool SetInputVolume(int device, double left, double right) override;
    bool IsRecording() override;

private:
    RecordMixerControl* ControlFor(int device);
    RecordMixerControl* m_control = nullptr;
    int m_controlDevice = -1;
};

// The monitoring latency of MME buffers in milliseconds (0 when the format has no rate).
double MonitoringLatencyMs(int bufferCount, std::uint32_t bufferSize, std::uint32_t bytesPerSecond);
