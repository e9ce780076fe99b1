// The transport's engine over the program's CPCMMixer: playback of the
// project's sound group, loop playback, the output volume and the devices.
#pragma once

#include "TransportServices.h"

class CPCMMixer;
class CSoundGroup;

namespace transport
{
class MixerTransportEngine : public ITransportEngine
{
public:
    // projectGroup: the sound group project playback plays (the project's main group).
    MixerTransportEngine(CPCMMixer& mixer, CSoundGroup* projectGroup);

    bool IsPlaying() override;
    bool IsRecording() override;
    bool IsPrimed() override;
    bool IsPlayingGroup() override;
    bool HasPlaybackDevice() override;
    bool PlayProject(double timeAdj, bool liveClipsActive) override;
    void Stop() override;
    bool SetLoopPlaybackMode(double startAdj, double endAdj) override;
    void EndLoopPlaybackMode() override;
    void SetOutputVolume(double volume) override;
    bool GetOutputVolume(double& volume) override;
    void SetAutomationOnAllTracks(double timeAdj) override;
    void ReopenDevices() override;
    TempoMap& GetTempoMap() override;

private:
    CPCMMixer& m_mixer;
    CSoundGroup* m_group;
};
} // namespace transport
