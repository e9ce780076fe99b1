#include "tonehub/mixer/ASIOHost.h"

#include "fileutil/Log.h"
#include "platform/winsync.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace ASIOHost
{
namespace
{
State gState = [] {
    State s{};
    s.stopped = 1;
    s.latencyBuffers = 2;
    return s;
}();
std::atomic<bool> gLogOnce{false};

std::int64_t Join(const ASIOSamples& s)
{
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(s.hi) << 32) | s.lo);
}

// Reverses the bytes of every sample of a block in place.
void SwapSamples(char* data, size_t bytes, int sampleBytes)
{
    if (sampleBytes <= 1)
        return;
    for (size_t at = 0; at + static_cast<size_t>(sampleBytes) <= bytes; at += static_cast<size_t>(sampleBytes))
        std::reverse(data + at, data + at + sampleBytes);
}

void CallbackBufferSwitch(std::int32_t index, ASIOBool direct)
{
    bufferSwitch(index, direct);
}
void CallbackRateChanged(ASIOSampleRate rate)
{
    sampleRateChanged(rate);
}
std::int32_t CallbackMessage(std::int32_t selector, std::int32_t value, void* message, double* opt)
{
    return asioMessages(selector, value, message, opt);
}
ASIOTime* CallbackTimeInfo(ASIOTime* time, std::int32_t index, ASIOBool direct)
{
    return bufferSwitchTimeInfo(time, index, direct);
}
} // namespace

State& GetState()
{
    return gState;
}

bool FormatForSampleType(ASIOSampleType type, std::uint16_t& tag, std::uint16_t& bits, bool& bigEndian)
{
    struct Entry
    {
        ASIOSampleType type;
        std::uint16_t tag;
        std::uint16_t bits;
        bool bigEndian;
    };
    static const Entry kTable[] = {
        {ASIOSTInt16MSB, 1, 16, true},    {ASIOSTInt24MSB, 1, 24, true},    {ASIOSTInt32MSB, 1, 32, true},
        {ASIOSTInt32MSB16, 1, 32, true},  {ASIOSTInt32MSB18, 1, 32, true},  {ASIOSTInt32MSB20, 1, 32, true},
        {ASIOSTInt32MSB24, 1, 32, true},  {ASIOSTFloat32MSB, 3, 32, true},  {ASIOSTFloat64MSB, 3, 64, true},
        {ASIOSTInt16LSB, 1, 16, false},   {ASIOSTInt24LSB, 1, 24, false},   {ASIOSTInt32LSB, 1, 32, false},
        {ASIOSTInt32LSB16, 1, 32, false}, {ASIOSTInt32LSB18, 1, 32, false}, {ASIOSTInt32LSB20, 1, 32, false},
        {ASIOSTInt32LSB24, 1, 32, false}, {ASIOSTFloat32LSB, 3, 32, false}, {ASIOSTFloat64LSB, 3, 64, false},
    };
    for (const Entry& e : kTable)
        if (e.type == type)
        {
            tag = e.tag;
            bits = e.bits;
            bigEndian = e.bigEndian;
            return true;
        }
    return false;
}

void SetLogOnce(bool once)
{
    gLogOnce = once;
}

int InitStaticData()
{
    State& s = gState;
    if (ASIOGetChannels(&s.inputChannels, &s.outputChannels) != ASE_OK)
        return -1;
    LogFmtA("ASIOGetChannels (inputs: %d, outputs: %d);\n", static_cast<int>(s.inputChannels),
            static_cast<int>(s.outputChannels));
    std::memset(s.inputInfos, 0, sizeof(s.inputInfos));
    for (int c = 0; c < std::min<int>(s.inputChannels, 256); ++c)
    {
        ASIOChannelInfo& info = s.inputInfos[c];
        info.channel = c;
        info.isInput = ASIOTrue;
        const ASIOError error = ASIOGetChannelInfo(&info);
        if (error != ASE_OK)
        {
            LogFmtA("Failed to get Input channel %i: with error %i", c, static_cast<int>(error));
            std::memset(info.name, 0, sizeof(info.name));
        }
        else if (!gLogOnce)
            LogFmtA("Input channel %i: %.32s Group %i", c, info.name, static_cast<int>(info.channelGroup));
    }
    std::memset(s.outputInfos, 0, sizeof(s.outputInfos));
    for (int c = 0; c < std::min<int>(s.outputChannels, 256); ++c)
    {
        ASIOChannelInfo& info = s.outputInfos[c];
        info.channel = c;
        info.isInput = ASIOFalse;
        const ASIOError error = ASIOGetChannelInfo(&info);
        if (error != ASE_OK)
        {
            LogFmtA("Failed to get Output channel %i: with error %i", c, static_cast<int>(error));
            std::memset(info.name, 0, sizeof(info.name));
        }
        else
            LogFmtA("Output channel %i: %.32s Group %i", c, info.name, static_cast<int>(info.channelGroup));
    }
    if (ASIOGetBufferSize(&s.minSize, &s.maxSize, &s.preferredSize, &s.granularity) != ASE_OK)
        return -2;
    LogFmtA("ASIOGetBufferSize (min: %d, max: %d, preferred: %d, granularity: %d);\n", static_cast<int>(s.minSize),
            static_cast<int>(s.maxSize), static_cast<int>(s.preferredSize), static_cast<int>(s.granularity));
    if (ASIOGetSampleRate(&s.sampleRate) != ASE_OK)
        return -3;
    LogFmtA("ASIOGetSampleRate (sampleRate: %f);\n", s.sampleRate);
    if (s.sampleRate <= 0.0 || s.sampleRate > 192000.0)
    {
        if (ASIOSetSampleRate(44100.0) != ASE_OK)
            return -5;
        if (ASIOGetSampleRate(&s.sampleRate) != ASE_OK)
            return -6;
        LogFmtA("ASIOGetSampleRate (sampleRate: %f);\n", s.sampleRate);
    }
    s.postOutput = ASIOOutputReady() == ASE_OK;
    LogFmtA("ASIOOutputReady(); - %s\n", s.postOutput ? "Supported" : "Not supported");
    return 0;
}

void CopyInfoToCache(AsioDriverCache* cache)
{
    if (cache == nullptr)
        return;
    const State& s = gState;
    cache->driverInfo = s.driverInfo;
    cache->recordingChannels = s.inputChannels;
    cache->inputChannels = s.inputChannels;
    cache->outputChannels = s.outputChannels;
    std::memcpy(cache->inputInfos, s.inputInfos, sizeof(cache->inputInfos));
    std::memcpy(cache->outputInfos, s.outputInfos, sizeof(cache->outputInfos));
    if (s.inputChannels == 1)
    {
        cache->recordingChannels = 2;
        Log("ASIOHost::CopyInfoToCache() Num REC channels is 1 - forcing to 2");
    }
    else if (s.inputChannels % 2 != 0)
        LogFmtA("ASIOHost::CopyInfoToCache() Num REC channels is %d! Please report to our support",
                static_cast<int>(s.inputChannels));
}

int GetPreferredBufferSize()
{
    std::int32_t lo = 0;
    std::int32_t hi = 0;
    std::int32_t preferred = 0;
    std::int32_t step = 0;
    return ASIOGetBufferSize(&lo, &hi, &preferred, &step) == ASE_OK ? preferred : 0;
}

int CreateAsioBuffers(int frames)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
        return -1000;
    State& s = gState;
    s.callbacks.bufferSwitch = &CallbackBufferSwitch;
    s.callbacks.sampleRateDidChange = &CallbackRateChanged;
    s.callbacks.asioMessage = &CallbackMessage;
    s.callbacks.bufferSwitchTimeInfo = &CallbackTimeInfo;
    s.bufferCount = 0;
    if (frames == -1)
    {
        ASIOGetBufferSize(&s.minSize, &s.maxSize, &s.preferredSize, &s.granularity);
        frames = s.preferredSize;
    }
    const int mainPair = static_cast<int>(mixer->GetMixerInit()->device) < 0
                             ? 0
                             : static_cast<int>(mixer->GetMixerInit()->device);
    LogFmtA("ASIOHost::CreateAsioBuffers device=%.32s", s.driverInfo.name);
    LogFmtA("ASIOHost::CreateAsioBuffers mAsioDriverInfo.outputChannels=%d", static_cast<int>(s.outputChannels));
    LogFmtA("ASIOHost::CreateAsioBuffers defaultOutputDevice=%d", mainPair);
    LogFmtA("ASIOHost::CreateAsioBuffers numOutputBusses=%d", mixer->GetNumberOfOutputBusses());
    auto add = [&](bool input, int channel) {
        if (s.bufferCount >= 512)
            return;
        ASIOBufferInfo& entry = s.bufferInfos[s.bufferCount++];
        entry = ASIOBufferInfo{};
        entry.isInput = input ? ASIOTrue : ASIOFalse;
        entry.channelNum = channel;
    };
    for (int p = 0; p < s.outputChannels / 2; ++p)
    {
        bool used = p == mainPair;
        for (int b = 0; b < mixer->GetNumberOfOutputBusses() && !used; ++b)
            if (CPCMTrack* bus = mixer->GetOutputBus(b))
                used = bus->GetOutputPair() == p;
        if (used)
        {
            add(false, 2 * p);
            add(false, 2 * p + 1);
        }
    }
    auto hasInput = [&](int channel) {
        for (int i = 0; i < s.bufferCount; ++i)
            if (s.bufferInfos[i].isInput && s.bufferInfos[i].channelNum == channel)
                return true;
        return false;
    };
    if (mixer->MonitoringAllInputs())
        for (int c = 0; c < s.inputChannels; ++c)
            add(true, c);
    else
        for (int t = 0; t < mixer->GetNumberOfTracks(); ++t)
        {
            CPCMTrack* track = mixer->GetTrack(t);
            if (track == nullptr || track->IsMidiTrack() || !track->NeedsAudioData())
                continue;
            const int device = track->GetInputDevice();
            if ((device & 0x40000000) != 0 || device < 0)
                continue;
            const int c = 2 * device;
            if (c >= s.inputChannels || hasInput(c))
                continue;
            add(true, c);
            if (c + 1 < s.inputChannels)
                add(true, c + 1);
        }
    if (s.bufferCount == 0)
    {
        Log("ASIOHost::CreateAsioBuffers: ERROR: NumDevices=0, no matching ASIO inputs or outputs found for this device. "
            "Aborting.");
        return -998;
    }
    ASIOError result = ASIOCreateBuffers(s.bufferInfos, s.bufferCount, frames, &s.callbacks);
    if (result != ASE_OK)
    {
        LogFmtA("ASIOHost::CreateAsioBuffers: ASIOCreateBuffers failed with result = %d", static_cast<int>(result));
        LogFmtA("*** NumDevices=%d, bufferSize=%d, callbacks = %p", static_cast<int>(s.bufferCount), frames,
                static_cast<void*>(&s.callbacks));
        for (int i = 0; i < s.bufferCount; ++i)
            LogFmtA("*** %i: input:%d chanNum=%d, buffer[0]=%p buffer[1]=%p", i, static_cast<int>(s.bufferInfos[i].isInput),
                    static_cast<int>(s.bufferInfos[i].channelNum), s.bufferInfos[i].buffers[0], s.bufferInfos[i].buffers[1]);
        return result;
    }
    for (int i = 0; i < s.bufferCount; ++i)
    {
        ASIOChannelInfo& info = s.bufferChannelInfos[i];
        info = ASIOChannelInfo{};
        info.channel = s.bufferInfos[i].channelNum;
        info.isInput = s.bufferInfos[i].isInput;
        result = ASIOGetChannelInfo(&info);
        if (result != ASE_OK)
        {
            LogFmtA("ASIOHost::CreateAsioBuffers: ASIOGetChannelInfo failed for %d out of %d devices. channe = %d, "
                    "isInput = %d",
                    i, static_cast<int>(s.bufferCount), static_cast<int>(info.channel), static_cast<int>(info.isInput));
            return result;
        }
    }
    result = ASIOGetLatencies(&s.inputLatency, &s.outputLatency);
    if (result != ASE_OK)
    {
        LogFmtA("ASIOHost::CreateAsioBuffers: ASIOGetLatencies failed with result = %d", static_cast<int>(result));
        return result;
    }
    LogFmtA("ASIOGetLatencies (input: %d, output: %d);\n", static_cast<int>(s.inputLatency),
            static_cast<int>(s.outputLatency));
    __atomic_store_n(&s.stopRequested, 0, __ATOMIC_RELEASE);
    __atomic_store_n(&s.samplePositionValid, false, __ATOMIC_RELEASE);
    s.bufferSize = frames;
    s.latencyBuffers = frames > 0 ? (s.inputLatency + s.outputLatency) / frames : 0;
    s.latencyRemainder = frames > 0 ? (s.inputLatency + s.outputLatency) % frames : 0;
    return 0;
}

void ResetRecordingLatency()
{
    gState.latencyCountdown = gState.latencyBuffers;
    gState.latencySkip = gState.latencyRemainder;
    gState.recordingLatencyPassed = false;
}

bool IsStopped()
{
    return __atomic_load_n(&gState.stopped, __ATOMIC_ACQUIRE) != 0;
}

void SetStopped(bool stopped)
{
    __atomic_store_n(&gState.stopped, stopped ? 1 : 0, __ATOMIC_RELEASE);
}

void RequestStop()
{
    __atomic_store_n(&gState.stopRequested, 1, __ATOMIC_RELEASE);
}

std::int64_t GetSamplePosition()
{
    return IsStopped() ? 0 : GetDriverSamplePosition();
}

std::int64_t GetDriverSamplePosition()
{
    State& s = gState;
    if (__atomic_load_n(&s.samplePositionValid, __ATOMIC_ACQUIRE))
        return __atomic_load_n(&s.samplePosition, __ATOMIC_RELAXED);
    ASIOSamples position{};
    ASIOTimeStamp stamp{};
    if (ASIOGetSamplePosition(&position, &stamp) != ASE_OK)
        return 0;
    return Join(position);
}

void bufferSwitch(std::int32_t index, ASIOBool directProcess)
{
    ASIOTime time{};
    if (ASIOGetSamplePosition(&time.timeInfo.samplePosition, &time.timeInfo.systemTime) == ASE_OK)
        time.timeInfo.flags = kSystemTimeValid | kSamplePositionValid;
    bufferSwitchTimeInfo(&time, index, directProcess);
}

// The driver's real-time thread, once per buffer.
ASIOTime* bufferSwitchTimeInfo(ASIOTime* time, std::int32_t index, ASIOBool)
{
    State& s = gState;
    if (time)
    {
        s.timeInfo = *time;
        s.nanoSeconds = (time->timeInfo.flags & kSystemTimeValid) ? static_cast<double>(Join(time->timeInfo.systemTime)) : 0.0;
        if (time->timeInfo.flags & kSamplePositionValid)
        {
            s.samples = static_cast<double>(Join(time->timeInfo.samplePosition));
            __atomic_store_n(&s.samplePosition, Join(time->timeInfo.samplePosition), __ATOMIC_RELAXED);
            __atomic_store_n(&s.samplePositionValid, true, __ATOMIC_RELEASE);
        }
        else
            s.samples = 0.0;
        s.timeCodeSamples =
            (time->timeCode.flags & kTcValid) ? static_cast<double>(Join(time->timeCode.timeCodeSamples)) : 0.0;
    }
    s.systemReferenceTime = GetTickCount();
    const int frames = s.bufferSize > 0 ? s.bufferSize : s.preferredSize;
    const int half = index & 1;
    CPCMMixer* mixer = GetCurrentMixer();
    const bool stopRequested = __atomic_load_n(&s.stopRequested, __ATOMIC_ACQUIRE) != 0;
    if (mixer && mixer->IsOpen() && !stopRequested && !IsStopped())
    {
        mixer->Lock();
        const bool recording = mixer->Recording() != 0;
        const bool useInput = (mixer->Armed() && !recording) || (recording && s.recordingLatencyPassed) ||
                              mixer->MonitoringAllInputs();
        if (useInput)
        {
            WAVEFORMATEX* format = &mixer->GetFormat();
            const int frameBytes = format->nBlockAlign;
            const int sampleBytes = frameBytes / 2;
            const int needed = frames * frameBytes;
            if (needed > s.inputBlockBytes)
            {
                // Grows only when a larger buffer size is used.
                std::free(s.inputBlock);
                s.inputBlock = static_cast<char*>(std::malloc(static_cast<size_t>(needed)));
                s.inputBlockBytes = s.inputBlock ? needed : 0;
            }
            for (int i = 0; s.inputBlock && sampleBytes > 0 && i < s.bufferCount; ++i)
            {
                const ASIOBufferInfo& left = s.bufferInfos[i];
                if (!left.isInput || (left.channelNum & 1) != 0 || left.buffers[half] == nullptr)
                    continue;
                const ASIOBufferInfo* right = &left;
                for (int j = 0; j < s.bufferCount; ++j)
                    if (s.bufferInfos[j].isInput && s.bufferInfos[j].channelNum == left.channelNum + 1 &&
                        s.bufferInfos[j].buffers[half])
                        right = &s.bufferInfos[j];
                const auto* l = static_cast<const char*>(left.buffers[half]);
                const auto* r = static_cast<const char*>(right->buffers[half]);
                for (int f = 0; f < frames; ++f)
                {
                    char* out = s.inputBlock + static_cast<size_t>(f) * frameBytes;
                    std::memcpy(out, l + static_cast<size_t>(f) * sampleBytes, static_cast<size_t>(sampleBytes));
                    std::memcpy(out + sampleBytes, r + static_cast<size_t>(f) * sampleBytes, static_cast<size_t>(sampleBytes));
                }
                if (mixer->GetAsioBigEndian())
                    SwapSamples(s.inputBlock, static_cast<size_t>(needed), sampleBytes);
                const int skip = std::min(std::max(0, s.latencySkip), frames);
                bufferType buffer{};
                buffer.format = format;
                buffer.byteLength = static_cast<DWORD>((frames - skip) * frameBytes);
                buffer.frameCount = static_cast<DWORD>(frames - skip);
                buffer.data = s.inputBlock + static_cast<size_t>(skip) * frameBytes;
                mixer->WriteIncomingBuffer(&buffer, left.channelNum / 2, ArmedSourceInputDevice);
            }
            s.latencySkip = 0;
        }
        for (int i = 0; i + 1 < s.bufferCount; ++i)
        {
            const ASIOBufferInfo& left = s.bufferInfos[i];
            const ASIOBufferInfo& right = s.bufferInfos[i + 1];
            if (left.isInput || right.isInput || (left.channelNum & 1) != 0 || right.channelNum != left.channelNum + 1)
                continue;
            if (left.buffers[half] == nullptr || right.buffers[half] == nullptr)
                continue;
            MixRequest request{};
            request.kind = 1;
            request.device = left.channelNum / 2;
            request.left = static_cast<BYTE*>(left.buffers[half]);
            request.right = static_cast<BYTE*>(right.buffers[half]);
            mixer->Mix(&request, false);
            ++i;
        }
        if (!s.recordingLatencyPassed && recording)
        {
            if (--s.latencyCountdown < 1)
                s.recordingLatencyPassed = true;
        }
        else if (s.recordingLatencyPassed && !recording)
        {
            s.recordingLatencyPassed = false;
            s.latencyCountdown = s.latencyBuffers;
            s.latencySkip = s.latencyRemainder;
        }
        mixer->Unlock();
    }
    else if (stopRequested)
    {
        __atomic_store_n(&s.stopRequested, 0, __ATOMIC_RELAXED);
        __atomic_store_n(&s.samplePositionValid, false, __ATOMIC_RELAXED);
        SetStopped(true);
    }
    if (s.postOutput)
        ASIOOutputReady();
    s.totalFrames += frames;
    if (mixer)
        mixer->SendNotification(3, nullptr);
    return nullptr;
}

std::int32_t asioMessages(std::int32_t selector, std::int32_t value, void*, double*)
{
    switch (selector)
    {
    case kAsioSelectorSupported:
        return (value >= 2 && value <= 8) || value == 10 ? 1 : 0;
    case kAsioEngineVersion:
        return 2;
    case kAsioResetRequest:
    case kAsioBufferSizeChange:
    case kAsioResyncRequest:
        Log(selector == kAsioResetRequest      ? "ASIOHost::asioMessages, received kAsioResetRequest"
            : selector == kAsioBufferSizeChange ? "ASIOHost::asioMessages, received kAsioBufferSizeChange"
                                                : "ASIOHost::asioMessages, received kAsioResyncRequest");
        if (CPCMMixer* mixer = GetCurrentMixer())
            mixer->ASIOResetRequest();
        return 1;
    case kAsioLatenciesChanged:
        Log("ASIOHost::asioMessages, received kAsioLatenciesChanged");
        return 1;
    case kAsioSupportsTimeInfo:
        return 1;
    default:
        return 0;
    }
}

void sampleRateChanged(ASIOSampleRate rate)
{
    LogFmtA("ASIOHost::sampleRateChanged (sampleRate: %f)", rate);
}
} // namespace ASIOHost
