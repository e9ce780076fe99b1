// The device watch: every five seconds the audio and MIDI device counts are
// compared with the last ones seen, and what changed is acted on.
#pragma once

#include <juce_events/juce_events.h>

#include <string>
#include <vector>

namespace transport
{
struct DeviceCounts
{
    int recording = 0;
    int playback = 0;
    int midiIn = 0;
    int midiOut = 0;
    bool operator==(const DeviceCounts&) const = default;
};

// What changed between two looks, and what the watch does about it.
struct DeviceChange
{
    bool audio = false;      // recording or playback count
    bool midiIn = false;
    bool midiOut = false;
    bool playback = false;
    // The warning's string-table key; null when nothing is shown.
    const char* messageKey = nullptr;
};
DeviceChange CompareDeviceCounts(const DeviceCounts& before, const DeviceCounts& now);

// What the watch asks of the engine and the program.
class IDeviceWatchHost
{
public:
    virtual ~IDeviceWatchHost() = default;
    virtual DeviceCounts QueryDeviceCounts() = 0;
    virtual bool WarnOnDeviceChange() = 0;
    // The warning with its "do not show again" box; true when it was ticked.
    virtual bool ShowDeviceWarning(const char* bodyKey, const char* titleKey) = 0;
    virtual bool IsRecording() = 0;
    virtual void EndRecording() = 0;
    // Closes the open recording inputs of armed tracks; true when any was open.
    virtual bool CloseArmedInputs() = 0;
    virtual void ReopenArmedInputs() = 0;
    // The saved devices looked up again by name after a count change.
    virtual void RefindSavedAudioDevices() = 0;
    // True when the saved MIDI input is still there.
    virtual bool SavedMidiInputPresent() = 0;
    virtual void ReopenMidiDevices() = 0;
    virtual void RefreshControlSurfaces() = 0;
    // Output busses (by index) with the playback device they are set to.
    virtual std::vector<std::string> OutputBusDevices() = 0;
    virtual std::vector<std::string> PlaybackDeviceNames() = 0;
    virtual void ResetOutputBusDevice(int bus) = 0;
};

class DeviceWatch : private juce::Timer
{
public:
    static constexpr int kIntervalMs = 5000;

    explicit DeviceWatch(IDeviceWatchHost& host);
    ~DeviceWatch() override;
    void Start() { startTimer(kIntervalMs); }
    void Stop() { stopTimer(); }
    // One look (the timer calls it); never throws, re-arms the timer.
    void Check();
    const DeviceCounts& LastCounts() const { return m_counts; }

private:
    void timerCallback() override { Check(); }
    void Act(const DeviceChange& change);

    IDeviceWatchHost& m_host;
    DeviceCounts m_counts;
};
} // namespace transport
