// Incoming audio: every block that arrives from an input device or a
// recordable source feeds the input meters, the armed and monitoring tracks,
// and, while recording, is cut along the lead-in, length and lead-out
// counters and written to each queued sound of that source.
// Runs on the device threads under the engine lock.
#include "tonehub/mixer/CPCMMixer.h"

#include "RecordingNotifications.h"
#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffect.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/mixer/CClipAudioBuffer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CRecordableSource.h"
#include "tonehub/mixer/CharBufferPool.h"
#include "tonehub/mixer/RecordingList.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/SampleFormat.h"

#include <algorithm>
#include <cstring>

namespace
{

CharBufferPool& IncomingBufferPool()
{
    static CharBufferPool pool;
    return pool;
}

// What notification 11 carries to a track.
struct InputLevelRecord
{
    float left;
    float right;
    std::uint8_t zero[8];
    bufferType* buffer;
};

constexpr int kMaxTakers = 256;

CRecordableSource* FindRecordableSource(int effectID)
{
    EffectsFactory* factory = EffectsFactory::GetInstance();
    CAudioEffect* effect = factory ? factory->FindByID(effectID) : nullptr;
    return dynamic_cast<CRecordableSource*>(effect);
}
} // namespace

int CPCMMixer::WriteIncomingBuffer(bufferType* buffer, int device, ArmedSourceType sourceType)
{
    if (buffer == nullptr || buffer->format == nullptr || buffer->format->nBlockAlign == 0)
        return 0;
    if (mRenderingToFile)
        return 1;
    WAVEFORMATEX* format = buffer->format;

    CPCMTrack* takers[kMaxTakers];
    int takerCount = 0;
    bool wantLeft = false;
    bool wantRight = false;
    for (int i = 0; i < mTracks.NumNodes() && takerCount < kMaxTakers; ++i)
    {
        auto* track = static_cast<CPCMTrack*>(mTracks.FastIndex(i));
        if (track == nullptr || track->IsMidiTrack())
            continue;
        if (!(track->IsMonitoring() || track->IsPrimed() || track->IsArmed()))
            continue;
        if (track->GetInputDevice() != device || track->GetInputSourceType() != sourceType)
            continue;
        takers[takerCount++] = track;
        wantLeft |= track->GetInputChannels() == 0;
        wantRight |= track->GetInputChannels() == 1;
    }
    if (takerCount == 0 && !mMonitoringAllInputs)
        return 0;
    if (mStartNotification)
    {
        mStartNotification = false;
        SendNotification(recnotify::kFirstIncoming, nullptr);
    }

    char* data = static_cast<char*>(buffer->data);
    const DWORD length = buffer->byteLength - buffer->byteLength % format->nBlockAlign;
    LONG peakLeft = 0;
    LONG peakRight = 0;
    if (data && length > 0)
        GetMaxSample(data, data + length, format, peakLeft, peakRight);
    constexpr float kScale = 1.0f / 32767.0f;
    const float left = static_cast<float>(peakLeft) * kScale;
    const float right = static_cast<float>(peakRight) * kScale;
    const int frames = static_cast<int>(length / format->nBlockAlign);
    if (mMonitoringAllInputs && sourceType == ArmedSourceInputDevice)
        ProcessForInputMetering(left, right, frames, static_cast<int>(format->nSamplesPerSec), device);
    if (takerCount == 0)
        return 0;

    // Two-channel input: split into one-channel blocks for the tracks that record one side.
    const bool stereo = format->nChannels == 2;
    WAVEFORMATEX mono = *format;
    char* leftData = nullptr;
    char* rightData = nullptr;
    if (stereo && data)
    {
        mono.nChannels = 1;
        mono.nAvgBytesPerSec = format->nAvgBytesPerSec / 2;
        mono.nBlockAlign = static_cast<WORD>(format->nBlockAlign / 2);
        const int half = mono.nBlockAlign;
        if (wantLeft)
            leftData = IncomingBufferPool().GetBuffer(static_cast<int>(length / 2));
        if (wantRight)
            rightData = IncomingBufferPool().GetBuffer(static_cast<int>(length / 2));
        for (int f = 0; f < frames; ++f)
        {
            const char* frame = data + static_cast<size_t>(f) * format->nBlockAlign;
            if (leftData)
                std::memcpy(leftData + static_cast<size_t>(f) * half, frame, static_cast<size_t>(half));
            if (rightData)
                std::memcpy(rightData + static_cast<size_t>(f) * half, frame + half, static_cast<size_t>(half));
        }
    }

    for (int t = 0; t < takerCount; ++t)
    {
        CPCMTrack* track = takers[t];
        int channels = track->GetInputChannels();
        if (format->nChannels == 1 && (channels == 1 || channels == 2))
        {
            Log("WARNING: The device is armed for stereo input but the device is opened in mono.");
            track->SetArmed(track->IsArmed(), track->GetInputDevice(), 0);
            channels = 0;
        }
        bufferType view = *buffer;
        view.byteLength = length;
        float levelLeft = left;
        float levelRight = right;
        if (stereo && channels == 0)
        {
            view.format = &mono;
            view.data = leftData;
            view.byteLength = length / 2;
            levelRight = left;
        }
        else if (stereo && channels == 1)
        {
            view.format = &mono;
            view.data = rightData;
            view.byteLength = length / 2;
            levelLeft = right;
        }
        if (mRecording || track->IsArmed() || mMonitoringAllInputs)
        {
            InputLevelRecord record{levelLeft, levelRight, {}, &view};
            track->SendNotification(recnotify::kTrackInputLevels, &record);
        }
        CClipAudioBuffer* monitor = track->GetMonitorBuffer();
        if (monitor && track->IsMonitoring() && !track->IsMute() && !track->IsEffectivelyMuted() && view.data)
        {
            const int writable = monitor->GetNumWritableSamples();
            monitor->AddRawData(*view.format, static_cast<const char*>(view.data), std::min(frames, writable));
        }
    }

    if (mRecording)
    {
        CRecordableSource* source = nullptr;
        std::uint32_t leadIn = 0;
        std::uint32_t lengthCounter = 0;
        std::uint32_t leadOut = 0;
        auto loadCounters = [&]() {
            leadIn = lengthCounter = leadOut = 0;
            if (sourceType == ArmedSourceEffect)
            {
                source = FindRecordableSource(device);
                if (source)
                    source->GetAudioRecordingCounters(leadIn, lengthCounter, leadOut);
            }
            else
                GetDeviceRecordingCounters(device, leadIn, lengthCounter, leadOut);
        };
        loadCounters();
        std::uint32_t remaining = static_cast<std::uint32_t>(frames);
        std::uint32_t offset = 0;
        while (remaining > 0)
        {
            std::uint32_t skipped = 0;
            std::uint32_t recorded = 0;
            std::uint32_t trailing = 0;
            if (leadIn > 0)
            {
                skipped = std::min(remaining, leadIn);
                offset += skipped;
                remaining -= skipped;
            }
            if (remaining > 0 && lengthCounter > 0)
            {
                recorded = std::min(remaining, lengthCounter);
                // Each sound keeps its own skip and limit within the segment: they never move the
                // segment of the source or of the other sounds.
                for (int i = 0; i < mRecordingList->NumRecordingEvents(); ++i)
                {
                    RecordingEntry* entry = mRecordingList->GetRecordingEvent(i);
                    if (entry == nullptr || entry->sound == nullptr || entry->recordingDevice != device ||
                        entry->sourceType != sourceType)
                        continue;
                    auto* sound = dynamic_cast<CPCMSound*>(entry->sound);
                    if (sound == nullptr)
                        continue;
                    std::uint32_t at = offset;
                    std::uint32_t count = recorded;
                    const int skip = sound->GetSkipStartRecordingSamples();
                    if (skip > 0)
                    {
                        const std::uint32_t k = std::min(static_cast<std::uint32_t>(skip), count);
                        sound->SetSkipStartRecordingSamples(skip - static_cast<int>(k));
                        at += k;
                        count -= k;
                        if (count == 0)
                            continue;
                    }
                    const int toRecord = sound->GetTotalSamplesToRecord();
                    if (toRecord >= 0)
                    {
                        count = std::min(count, static_cast<std::uint32_t>(toRecord));
                        if (count == 0)
                            continue;
                        sound->SetTotalSamplesToRecord(toRecord - static_cast<int>(count));
                    }
                    bufferType view = *buffer;
                    if (stereo && (entry->channels == 0 || entry->channels == 1))
                    {
                        char* side = entry->channels == 0 ? leftData : rightData;
                        if (side == nullptr)
                            continue;
                        view.format = &mono;
                        view.data = side + static_cast<size_t>(at) * mono.nBlockAlign;
                        view.byteLength = count * mono.nBlockAlign;
                    }
                    else if (count == static_cast<std::uint32_t>(frames))
                        view.byteLength = length;
                    else
                    {
                        view.data = data + static_cast<size_t>(at) * format->nBlockAlign;
                        view.byteLength = count * format->nBlockAlign;
                    }
                    sound->WriteData(&view);
                }
                offset += recorded;
                remaining -= recorded;
            }
            if (remaining > 0 && leadOut > 0)
            {
                trailing = std::min(remaining, leadOut);
                offset += trailing;
                remaining -= trailing;
            }
            // The consumed frames come off the source's counters (a length of -1 stays unlimited).
            leadIn -= skipped;
            if (lengthCounter != 0xFFFFFFFFu)
                lengthCounter -= recorded;
            leadOut -= trailing;
            bool passEnded = false;
            if (sourceType == ArmedSourceEffect)
            {
                if (source)
                    source->SetAudioRecordingCounters(leadIn, lengthCounter, leadOut);
                if (mLoopPlaybackMode && leadIn == 0 && lengthCounter == 0 && leadOut == 0)
                {
                    SendNotification(recnotify::kSourceLoopPass, reinterpret_cast<void*>(static_cast<std::intptr_t>(device)));
                    passEnded = true;
                }
            }
            else
            {
                SetDeviceRecordingCounters(device, leadIn, lengthCounter, leadOut);
                if (mLoopPlaybackMode && leadIn == 0 && lengthCounter == 0 && leadOut == 0)
                {
                    SendNotification(recnotify::kDeviceLoopPass, reinterpret_cast<void*>(static_cast<std::intptr_t>(device)));
                    passEnded = true;
                }
            }
            if (!passEnded || remaining == 0)
                break;
            loadCounters();
            if (lengthCounter == 0)
                break;
        }
    }
    if (leftData)
        IncomingBufferPool().ReleaseBuffer(leftData);
    if (rightData)
        IncomingBufferPool().ReleaseBuffer(rightData);
    return 1;
}
