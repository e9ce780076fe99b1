#include "AudioArmInputs.h"

#include "fileutil/Log.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/RecordMixerControl.h"

#include <cstring>
#include <vector>

AudioArmEnvironment& AudioArm()
{
    static AudioArmEnvironment environment;
    return environment;
}

MixerAudioArmInputs::~MixerAudioArmInputs()
{
    delete m_control;
}

int MixerAudioArmInputs::GetDriverType()
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr ? static_cast<int>(mixer->GetMixerDriverType()) : 0;
}

int MixerAudioArmInputs::GetDeviceCount()
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr ? mixer->GetNumRecordingDevices() : 0;
}

int MixerAudioArmInputs::QueryDeviceCount(int driverType)
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr ? mixer->QueryNumRecordingDevices(static_cast<MixerDriverType>(driverType)) : 0;
}

bool MixerAudioArmInputs::GetDeviceInfo(int device, std::string& name, int& channels)
{
    CPCMMixer* mixer = GetCurrentMixer();
    char text[513] = {};
    channels = 0;
    if (mixer == nullptr || device < 0 ||
        !mixer->GetRecordingDeviceInfo(device, text, sizeof text - 1, &channels, static_cast<MixerDriverType>(3)))
        return false;
    name = text;
    return true;
}

int MixerAudioArmInputs::FindDevice(int driverType, const std::string& name, int hint)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr || name.empty())
        return -1;
    std::vector<char> text(name.begin(), name.end());
    text.push_back('\0');
    return mixer->FindRecordingDevice(static_cast<MixerDriverType>(driverType), text.data(), hint, false);
}

bool MixerAudioArmInputs::ArmEngineTrack(CPCMTrack* track, int device, int channel)
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr && track != nullptr && mixer->ArmTrack(track->GetTrackNumber(), device, channel);
}

bool MixerAudioArmInputs::DisarmEngineTrack(CPCMTrack* track)
{
    CPCMMixer* mixer = GetCurrentMixer();
    delete m_control;
    m_control = nullptr;
    m_controlDevice = -1;
    return mixer != nullptr && track != nullptr && mixer->DisarmTrack(track->GetTrackNumber());
}

bool MixerAudioArmInputs::OpenArmedTracks(const RecordingPreferences& preferences)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
        return false;
    WAVEFORMATEX format = preferences.recordingFormat;
    return mixer->OpenArmedTracks(&format, preferences.mmeBufferCount, preferences.mmeBufferSize);
}

RecordMixerControl* MixerAudioArmInputs::ControlFor(int device)
{
    // A new control per reading: the card's lines may have changed.
    delete m_control;
    m_control = new RecordMixerControl(device, nullptr);
    m_controlDevice = device;
    return m_control;
}

bool MixerAudioArmInputs::GetInputVolume(int device, double& left, double& right)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr || device < 0)
        return false;
    switch (GetDriverType())
    {
    case 0:
    {
        RecordMixerControl* control = ControlFor(device);
        const int id = control->GetActiveInput();
        LogFmtA("ControlID = %i", id);
        if (id < 0)
            return false;
        LogFmtA("Getting volumes for controlID %i", id);
        int l = 0;
        int r = 0;
        if (!control->GetVolumes(id, &l, &r))
            return false;
        left = l / 65535.0;
        right = r / 65535.0;
        return true;
    }
    case 2:
        return mixer->GetWaveRTInputVolume(device, left, right);
    default:
        return false;
    }
}

bool MixerAudioArmInputs::SetInputVolume(int device, double left, double right)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr || device < 0)
        return false;
    switch (GetDriverType())
    {
    case 0:
    {
        RecordMixerControl* control = m_control != nullptr && m_controlDevice == device ? m_control : ControlFor(device);
        const int id = control->GetActiveInput();
        return id >= 0 && control->SetVolumes(id, static_cast<int>(left * 65535.0 + 0.5),
                                              static_cast<int>(right * 65535.0 + 0.5));
    }
    case 2:
        mixer->SetWaveRTInputVolume(device, left, right);
        return true;
    default:
        return false;
    }
}

bool MixerAudioArmInputs::IsRecording()
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr && mixer->Recording() != 0;
}
