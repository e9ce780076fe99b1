#include "DeviceWatch.h"

#include "fileutil/Log.h"

#include <algorithm>
#include <exception>

namespace transport
{
DeviceChange CompareDeviceCounts(const DeviceCounts& before, const DeviceCounts& now)
{
    DeviceChange change;
    change.playback = before.playback != now.playback;
    change.audio = change.playback || before.recording != now.recording;
    change.midiIn = before.midiIn != now.midiIn;
    change.midiOut = before.midiOut != now.midiOut;
    const bool midi = change.midiIn || change.midiOut;
    if (change.audio && midi)
        change.messageKey = "CHANGED_NUM_AUDIOMIDI_DEVICES";
    else if (change.audio)
        change.messageKey = "CHANGED_NUM_AUDIO_DEVICES";
    else if (midi)
        change.messageKey = "CHANGED_NUM_MIDI_DEVICES";
    return change;
}

DeviceWatch::DeviceWatch(IDeviceWatchHost& host) : m_host(host) { m_counts = m_host.QueryDeviceCounts(); }

DeviceWatch::~DeviceWatch() { stopTimer(); }

void DeviceWatch::Check()
{
    // Run by its own timer, or by a timer of the transport bar that re-arms itself.
    const bool ownTimer = isTimerRunning();
    stopTimer();
    try
    {
        const DeviceCounts now = m_host.QueryDeviceCounts();
        const DeviceChange change = CompareDeviceCounts(m_counts, now);
        if (change.messageKey && m_host.WarnOnDeviceChange())
            m_host.ShowDeviceWarning(change.messageKey, "CHANGED_DEVICES_TITLE");
        m_counts = now;
        Act(change);
    }
    catch (const std::exception&)
    {
        Log("*** Fatal Exception caught while checking for new devices.");
    }
    if (ownTimer)
        startTimer(kIntervalMs);
}

void DeviceWatch::Act(const DeviceChange& change)
{
    if (change.audio)
    {
        if (m_host.IsRecording())
            m_host.EndRecording();
        else if (m_host.CloseArmedInputs())
            m_host.ReopenArmedInputs();
        m_host.RefindSavedAudioDevices();
    }
    if (change.midiIn)
    {
        if (!m_host.SavedMidiInputPresent())
            m_host.ReopenMidiDevices();
        m_host.RefreshControlSurfaces();
    }
    if (change.playback)
    {
        // Only busses whose device went away lose it; their pan stays.
        const std::vector<std::string> present = m_host.PlaybackDeviceNames();
        const std::vector<std::string> busses = m_host.OutputBusDevices();
        for (int bus = 0; bus < static_cast<int>(busses.size()); ++bus)
            if (!busses[bus].empty() && std::find(present.begin(), present.end(), busses[bus]) == present.end())
                m_host.ResetOutputBusDevice(bus);
    }
}
} // namespace transport
