// Input metering: one meter per recording input while the main program
// shows the levels of every input, armed or not.
#include "tonehub/mixer/CPCMMixer.h"

#include "tonehub/mixer/AudioMetering.h"
#include "tonehub/mixer/CPCMTrack.h"

#include <algorithm>
#include <vector>

bool CPCMMixer::StartInputMetering()
{
    if (mMonitoringAllInputs)
        return true;
    Lock();
    std::vector<int> devices;
    for (int i = 0; i < mTracks.NumNodes(); ++i)
    {
        auto* track = static_cast<CPCMTrack*>(mTracks.Index(i));
        if (track == nullptr || !track->IsAudioTrack() || track->IsSubmixTrack() || !track->IsArmed())
            continue;
        auto* record = new _AudioInputMetering;
        record->device = track->GetInputDevice();
        record->channels = track->GetInputChannels();
        record->armedTrack = true;
        record->meter = new AudioMetering;
        mInputMeters.AppendToTail(record, 0);
        devices.push_back(record->device);
    }
    const int count = RecordingInputCount();
    for (int device = 0; device < count; ++device)
    {
        if (std::find(devices.begin(), devices.end(), device) != devices.end())
            continue;
        const int channels = RecordingInputChannels(device);
        if (channels <= 0)
            continue;
        auto* record = new _AudioInputMetering;
        record->device = device;
        record->channels = channels;
        record->armedTrack = false;
        record->meter = new AudioMetering;
        mInputMeters.AppendToTail(record, 0);
    }
    Unlock();
    CloseArmedTracks();
    mMonitoringAllInputs = true;
    return OpenArmedTracks(&mSetup.format, 0, 0);
}

bool CPCMMixer::EndInputMetering()
{
    if (!mMonitoringAllInputs)
        return true;
    CloseArmedTracks();
    Lock();
    for (int i = 0; i < mInputMeters.NumNodes(); ++i)
        if (auto* record = static_cast<_AudioInputMetering*>(mInputMeters.Index(i)))
        {
            delete record->meter;
            delete record;
        }
    mInputMeters.RemoveAll();
    mMonitoringAllInputs = false;
    Unlock();
    OpenArmedTracks(&mSetup.format, 0, 0);
    return true;
}

_AudioInputMetering* CPCMMixer::GetInputMeterInfoDevice(int device)
{
    Lock();
    _AudioInputMetering* found = nullptr;
    for (int i = 0; i < mInputMeters.NumNodes() && found == nullptr; ++i)
        if (auto* record = static_cast<_AudioInputMetering*>(mInputMeters.Index(i)); record && record->device == device)
            found = record;
    Unlock();
    return found;
}

AudioMetering* CPCMMixer::GetMeteringObjectForInput(int device)
{
    _AudioInputMetering* record = GetInputMeterInfoDevice(device);
    return record ? record->meter : nullptr;
}

AudioMetering* CPCMMixer::AddMeteringClientForInputDevice(AudioMeteringCallback* callback, int device)
{
    Lock();
    AudioMetering* meter = GetMeteringObjectForInput(device);
    if (meter && callback)
        meter->AddMeteringSubscriber(callback);
    Unlock();
    return meter;
}

void CPCMMixer::RemoveMeteringClient(AudioMeteringCallback* callback)
{
    Lock();
    for (int i = 0; i < mInputMeters.NumNodes(); ++i)
        if (auto* record = static_cast<_AudioInputMetering*>(mInputMeters.Index(i));
            record && record->meter && record->meter->RemoveMeteringSubscriber(callback))
            break;
    Unlock();
}

void CPCMMixer::ProcessForInputMetering(float left, float right, int frames, int sampleRate, int device)
{
    for (int i = 0; i < mInputMeters.NumNodes(); ++i)
        if (auto* record = static_cast<_AudioInputMetering*>(mInputMeters.FastIndex(i));
            record && record->device == device)
        {
            if (record->meter)
                record->meter->ProcessMeteringValues(left, right, frames, sampleRate);
            return;
        }
}
