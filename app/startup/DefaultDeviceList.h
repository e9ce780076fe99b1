// The default audio devices of a first run (or "/resetaudio"): the first entry
// of "palaveen-defdev.ini" whose playback device is present decides the driver
// type and the devices; without a usable list the system's default device.
#pragma once

#include <functional>
#include <string>

namespace pvstart
{
// The audio preferences the list writes.
struct DevicePreferences
{
    int mixDeviceType = 0; // 0 buffered wave, 1 ASIO, 2 WaveRT
    int mixASIODevice = -1;
    int mixWaveInput = -1;
    int mixWaveOutput = -1;
    int mixWaveRTInput = -1;
    int mixWaveRTOutput = -1;
    double mixWaveRTLatency = 50.0;
    std::string lastPlaybackDevice;
    std::string lastRecordingDevice;
    // mixerInit
    int buffers = 8;
    int bufferSize = 16384;
    int sampleRate = 44100;
    int bitsPerSample = 16;
    int formatTag = 1;
    int blockAlign = 4;
    int bytesPerSecond = 176400;
    int channels = 2;
    // mixWaveRTInit's format
    int waveRTSampleRate = 48000;
    int waveRTBitsPerSample = 16;
    int waveRTChannels = 2;
};

// The mixer's device searches (driver type 0 buffered, 2 WaveRT).
class IDeviceFinder
{
public:
    virtual ~IDeviceFinder() = default;
    virtual int FindASIODevice(const std::string& name, int index, bool matchSubString) = 0;
    virtual int FindPlaybackDevice(int type, const std::string& name, int index, bool matchSubString) = 0;
    virtual int FindRecordingDevice(int type, const std::string& name, int index, bool matchSubString) = 0;
    virtual int QueryNumPlaybackDevices(int type) = 0;
    virtual int GetDefaultWaveRTPlaybackDevice() = 0;
    // Replaces the WaveRT format with the closest one the output offers.
    virtual void GetClosestWaveRTFormat(int output, DevicePreferences& prefs) = 0;
};

// The list's text of a key; the key itself when the list lacks it.
using DeviceListReader = std::function<std::string(const std::string& key)>;

void ReadDefaultDeviceList(const DeviceListReader& read, IDeviceFinder& finder, int cpuSpeedMHz,
                           DevicePreferences& prefs, const std::function<void(const std::string&)>& log);
}
