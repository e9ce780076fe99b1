#include "MixerTransportEngine.h"

#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/sounds/CSoundGroup.h"
#include "tonehub/tempo/TempoMap.h"

namespace transport
{
MixerTransportEngine::MixerTransportEngine(CPCMMixer& mixer, CSoundGroup* projectGroup)
    : m_mixer(mixer), m_group(projectGroup)
{
}

bool MixerTransportEngine::IsPlaying() { return m_mixer.Playing() != 0; }

bool MixerTransportEngine::IsRecording() { return m_mixer.Recording() != 0; }

bool MixerTransportEngine::IsPrimed() { return m_mixer.Primed() != 0; }

bool MixerTransportEngine::IsPlayingGroup() { return m_mixer.IsPlayingGroup() != 0; }

bool MixerTransportEngine::HasPlaybackDevice()
{
    const MixerDriverType type = m_mixer.GetMixerDriverType();
    if (m_mixer.QueryNumPlaybackDevices(type) <= 0)
        return false;
    // An ASIO-style driver plays only while the mixer is open.
    return type != kMixerDriverASIO || m_mixer.IsOpen() != 0;
}

bool MixerTransportEngine::PlayProject(double timeAdj, bool liveClipsActive)
{
    if (!m_group)
        return false;
    return m_mixer.Play(m_group, timeAdj, 0, 0, liveClipsActive ? 1 : 0) != 0;
}

void MixerTransportEngine::Stop() { m_mixer.Stop(0); }

bool MixerTransportEngine::SetLoopPlaybackMode(double startAdj, double endAdj)
{
    return m_mixer.SetLoopPlaybackMode(startAdj, endAdj);
}

void MixerTransportEngine::EndLoopPlaybackMode() { m_mixer.EndLoopPlaybackMode(); }

void MixerTransportEngine::SetOutputVolume(double volume) { m_mixer.SetOutputVolume(volume); }

bool MixerTransportEngine::GetOutputVolume(double& volume)
{
    CPCMTrack* output = m_mixer.GetOutputPCMTrack();
    if (!output)
        return false;
    volume = output->GetVolume();
    return true;
}

void MixerTransportEngine::SetAutomationOnAllTracks(double timeAdj)
{
    m_mixer.SetAutomationOnAllTracks(m_mixer.GetTempoMap()->GetRealTime(timeAdj));
}

void MixerTransportEngine::ReopenDevices()
{
    m_mixer.Close();
    m_mixer.Open();
}

TempoMap& MixerTransportEngine::GetTempoMap() { return *m_mixer.GetTempoMap(); }
} // namespace transport
