#include "DefaultDeviceList.h"

#include <cstdio>
#include <cstdlib>

namespace pvstart
{
namespace
{
std::string Key(const char* pattern, int entry)
{
    char key[64];
    std::snprintf(key, sizeof key, pattern, entry);
    return key;
}

std::string Cut256(std::string text)
{
    if (text.size() > 255)
        text.resize(255);
    return text;
}

void ValidateFormat(DevicePreferences& p)
{
    p.formatTag = 1;
    p.blockAlign = p.channels * (p.bitsPerSample / 8);
    p.bytesPerSecond = p.sampleRate * p.blockAlign;
}
}

void ReadDefaultDeviceList(const DeviceListReader& read, IDeviceFinder& finder, int cpuSpeedMHz,
                           DevicePreferences& prefs, const std::function<void(const std::string&)>& log)
{
    char line[1024];
    // A value is present only when its text differs from the key's name.
    auto text = [&](const std::string& key, bool& present) {
        std::string value = read(key);
        present = value != key;
        return present ? value : key;
    };
    auto number = [&](const std::string& key, bool& present) { return std::atoi(text(key, present).c_str()); };

    bool present = false;
    const int entries = number("NumEntries", present);
    if (entries > 0)
    {
        std::snprintf(line, sizeof line,
                      "Attempting to read default palaveen-defdev.ini file to set default device (%d entries)", entries);
        log(line);
        for (int i = 1; i <= entries; ++i)
        {
            const int driver = number(Key("AudDriver_%d", i), present);
            const std::string play = Cut256(text(Key("AudPlayDevice_%d", i), present));
            const std::string rec = Cut256(text(Key("AudRecDevice_%d", i), present));
            const bool sub = number(Key("AudMatchSubString_%d", i), present) != 0;
            std::snprintf(line, sizeof line,
                          "Scanning for play device:'%s' rec device:'%s' (Driver type %d) bMatchSubString=%d",
                          play.c_str(), rec.c_str(), driver, sub ? 1 : 0);
            log(line);
            if (driver == 1)
            {
                const int found = finder.FindASIODevice(play, 0, sub);
                if (found >= 0)
                {
                    std::snprintf(line, sizeof line, "Found ASIO device %d, setting to be default!", found);
                    log(line);
                    prefs.mixASIODevice = found;
                    prefs.mixDeviceType = 1;
                    prefs.lastPlaybackDevice = play;
                    return;
                }
                log("Failed to find ASIO device!!...going to next in list if it exists.");
            }
            else if (driver == 2)
            {
                const int output = number(Key("AudPlayOutput_%d", i), present);
                const int input = number(Key("AudRecInput_%d", i), present);
                const int found = finder.FindPlaybackDevice(2, play, output, sub);
                if (found >= 0)
                {
                    prefs.mixDeviceType = 2;
                    prefs.mixWaveRTOutput = found;
                    prefs.mixWaveRTInput = finder.FindRecordingDevice(2, rec, input, sub);
                    bool latencyPresent = false;
                    const std::string latency = text(Key("AudLatency_%d", i), latencyPresent);
                    prefs.mixWaveRTLatency = latencyPresent ? std::atof(latency.c_str()) : 50.0;
                    prefs.lastRecordingDevice = rec;
                    prefs.lastPlaybackDevice = play;
                    std::snprintf(line, sizeof line, "Found WAVERT device %d, setting to be default!", found);
                    log(line);
                    finder.GetClosestWaveRTFormat(found, prefs);
                    return;
                }
                log("Failed to find WAVERT device!!...going to next in list if it exists.");
            }
            else if (driver == 0)
            {
                const int found = finder.FindPlaybackDevice(0, play, 0, sub);
                if (found >= 0)
                {
                    std::snprintf(line, sizeof line, "Found WDM device %d, setting to be default!", found);
                    log(line);
                    prefs.mixDeviceType = 0;
                    prefs.mixWaveOutput = found;
                    const int input = finder.FindRecordingDevice(0, rec, 0, sub);
                    if (input >= 0)
                    {
                        prefs.mixWaveInput = input;
                        prefs.lastRecordingDevice = rec;
                    }
                    prefs.lastPlaybackDevice = play;
                    int value = number(Key("AudBuffers_%d", i), present);
                    if (present)
                        prefs.buffers = value;
                    value = number(Key("AudBufsize_%d", i), present);
                    if (present)
                        prefs.bufferSize = value;
                    value = number(Key("AudSampleRate_%d", i), present);
                    if (present)
                        prefs.sampleRate = value;
                    value = number(Key("AudBitsPerSample_%d", i), present);
                    if (present)
                        prefs.bitsPerSample = value;
                    ValidateFormat(prefs);
                    return;
                }
                log("Failed to find WAVE/WDM device!!...going to next in list if it exists.");
            }
        }
        return;
    }

    if (finder.QueryNumPlaybackDevices(2) < 1)
    {
        if (cpuSpeedMHz > 1500)
        {
            prefs.bufferSize = 2048;
            prefs.buffers = 8;
        }
        return;
    }
    prefs.mixDeviceType = 2;
    prefs.mixWaveRTOutput = finder.GetDefaultWaveRTPlaybackDevice();
    prefs.mixWaveRTInput = 0;
    prefs.mixWaveRTLatency = cpuSpeedMHz > 1500 ? 20.0 : 50.0;
    finder.GetClosestWaveRTFormat(prefs.mixWaveRTOutput, prefs);
}
}
