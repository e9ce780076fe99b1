#include "TransportTimers.h"

#include "object/KYRGuiObject.h"

#include "fileutil/Log.h"
#include "tonehub/mixer/CPCMMixer.h"

#include <algorithm>

namespace transport
{
TransportTimers::TransportTimers(KYRGuiObject& owner, ITransportTimersHost* host) : m_owner(owner), m_host(host) {}

TransportTimers::~TransportTimers() { Stop(); }

void TransportTimers::SetDeviceWatchHost(IDeviceWatchHost* host)
{
    m_watch.reset();
    if (host)
        m_watch = std::make_unique<DeviceWatch>(*host);
}

void TransportTimers::Start()
{
    if (m_watch)
        m_owner.StartTimerSafe(kDeviceWatchTimer, DeviceWatch::kIntervalMs);
    m_owner.StartTimerSafe(kHousekeepingTimer, kHousekeepingMs);
}

void TransportTimers::Stop()
{
    m_owner.stopTimer(kDeviceWatchTimer);
    m_owner.stopTimer(kHousekeepingTimer);
    m_owner.stopTimer(kPlayMarkTimer);
}

void TransportTimers::PlaybackStarted() { m_owner.StartTimerSafe(kPlayMarkTimer, kPlayMarkMs); }

void TransportTimers::AddAnimated(IPlayMarkAnimated* object)
{
    if (!object)
        return;
    for (const Animated& a : m_animated)
        if (a.object == object)
            return;
    m_animated.push_back({object, -1});
}

void TransportTimers::RemoveAnimated(IPlayMarkAnimated* object)
{
    m_animated.erase(std::remove_if(m_animated.begin(), m_animated.end(),
                                    [object](const Animated& a) { return a.object == object; }),
                     m_animated.end());
}

void TransportTimers::AnimatePlayMarks(bool playing)
{
    if (!playing)
    {
        m_owner.stopTimer(kPlayMarkTimer);
        for (Animated& a : m_animated)
        {
            a.object->ResetPlayMark();
            a.lastX = -1;
        }
        return;
    }
    for (Animated& a : m_animated)
    {
        if (!a.object->WantsPlayMark())
            continue;
        const int width = a.object->GetPlayMarkWidth();
        if (width <= 0)
            continue;
        const double fraction = a.object->GetPlayFraction();
        int x = static_cast<int>(width * fraction) % width;
        if (x < 0)
            x += width;
        if (x == a.lastX)
            continue;
        a.object->MovePlayMark(a.lastX, x);
        a.lastX = x;
    }
}

bool TransportTimers::OnTimer(int id, bool playing)
{
    switch (id)
    {
    case kDeviceWatchTimer:
        // The watch never throws; the timer is re-armed whatever it found.
        m_owner.stopTimer(kDeviceWatchTimer);
        if (!m_resourceNoteLogged)
        {
            // The count of window-system objects a process holds is not available here.
            Log("TransportTimers: the resource count check is not available on this system.");
            m_resourceNoteLogged = true;
        }
        if (m_watch)
        {
            m_watch->Check();
            m_owner.StartTimerSafe(kDeviceWatchTimer, DeviceWatch::kIntervalMs);
        }
        return true;
    case kHousekeepingTimer:
        if (m_host)
            m_host->Housekeeping();
        return true;
    case kPlayMarkTimer:
        AnimatePlayMarks(playing);
        return true;
    default:
        return false;
    }
}

DeviceCounts MixerDeviceWatchHost::QueryDeviceCounts()
{
    DeviceCounts counts;
    counts.recording = m_mixer.QueryNumRecordingDevices(kMixerDriverMME);
    counts.playback = m_mixer.QueryNumPlaybackDevices(kMixerDriverMME);
    counts.midiIn = m_mixer.QueryNumMidiInDevices();
    counts.midiOut = m_mixer.QueryNumMidiOutDevices();
    return counts;
}

void MixerDeviceWatchHost::ReopenArmedInputs()
{
    _tInitMixer* setup = m_mixer.GetMixerInit();
    WAVEFORMATEX format = setup->format;
    if (m_mixer.GetMixerDriverType() == kMixerDriverMME)
    {
        // The default format: 16-bit stereo at the mixer's rate.
        const DWORD rate = format.nSamplesPerSec ? format.nSamplesPerSec : 44100;
        format = WAVEFORMATEX{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 2;
        format.nSamplesPerSec = rate;
        format.wBitsPerSample = 16;
        format.nBlockAlign = 4;
        format.nAvgBytesPerSec = rate * 4;
    }
    m_mixer.OpenArmedTracks(&format, static_cast<int>(setup->bufferCount), setup->bufferSize);
}

void MixerDeviceWatchHost::RefindSavedAudioDevices()
{
    const MixerDriverType type = m_mixer.GetMixerDriverType();
    if (type != kMixerDriverMME && type != kMixerDriverWaveRT)
        return;
    auto find = [&](const std::string& saved, bool recording) {
        if (saved.empty())
            return -1;
        std::string name = saved;
        return recording ? m_mixer.FindRecordingDevice(type, name.data(), -1, false)
                         : m_mixer.FindPlaybackDevice(type, name.data(), -1, false);
    };
    const int recording = find(m_program.SavedRecordingDevice(), true);
    const int playback = find(m_program.SavedPlaybackDevice(), false);
    if (recording >= 0 || playback >= 0)
        m_program.SetSavedDeviceIndices(recording, playback);
}

bool MixerDeviceWatchHost::SavedMidiInputPresent()
{
    std::string name = m_program.SavedMidiInput();
    return name.empty() || m_mixer.FindMidiInDevice(name.data(), -1) >= 0;
}

void MixerDeviceWatchHost::ReopenMidiDevices()
{
    m_mixer.CloseMidiDevices();
    m_mixer.OpenMidiDevice(-1);
}

std::vector<std::string> MixerDeviceWatchHost::PlaybackDeviceNames()
{
    std::vector<std::string> names;
    const MixerDriverType type = m_mixer.GetMixerDriverType();
    const int count = m_mixer.QueryNumPlaybackDevices(type);
    for (int i = 0; i < count; ++i)
    {
        char name[256] = {};
        if (m_mixer.QueryPlaybackDeviceInfo(type, i, name, sizeof name))
            names.emplace_back(name);
    }
    return names;
}

bool OpenAudioDevices(CPCMMixer& mixer, int mixDeviceType, _tInitMixer& settings, ITransportTimersHost* host)
{
    bool ok = false;
    if (mixDeviceType >= kMixerDriverMME && mixDeviceType <= kMixerDriverWaveRT)
    {
        LogFmtA("OpenAudioDevices - driver type %d", mixDeviceType);
        mixer.InitPlayback(&settings);
        mixer.InitRecording(&settings);
        ok = mixer.Open() != 0 && mixer.IsOpen() != 0;
        mixer.OpenMidiDevice(-1);
    }
    else
        LogFmtA("OpenAudioDevices - unknown driver type %d", mixDeviceType);
    if (!ok && host)
        host->ShowError("Err_NoOpenPlaybackDevice", "Err_NoOpenPlaybackDeviceTitle");
    return ok;
}

void CloseAudioDevices(CPCMMixer& mixer, const std::function<void()>& endRecording)
{
    if (mixer.Recording() && endRecording)
        endRecording();
    mixer.Close();
    mixer.CloseMidiDevices();
}
} // namespace transport
