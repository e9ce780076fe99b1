// Opening and running the output device: the driver type, Open and Close with
// their open count, the MME buffer cycle, latencies and the tracks' meter peaks.
#include "tonehub/mixer/CPCMMixer.h"

#include "DeviceFormats.h"
#include "MixKernels.h"
#include "MixerDeviceState.h"
#include "fileutil/Log.h"
#include "tonehub/mixer/CAuxTrackAudioBuffer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"
#include "tonehub/mixer/WaveRTInput.h"
#include "tonehub/mixer/WaveRTOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace
{
constexpr int kNotifyBufferDone = 3;
constexpr int kNotifyClosing = 4;
constexpr int kNotifyOpened = 6;
constexpr int kNotifyOpenFinished = 49;
constexpr int kNotifyClosed = 50;
constexpr int kNotifyOpenFailed = 51;
constexpr int kTrackMeterPeaks = 2;
constexpr int kTrackArmedMeterPeaks = 35;

std::mutex& DeviceStateLock()
{
    static std::mutex lock;
    return lock;
}

// The wave-out completion: a finished buffer is announced with its header and
// wakes the mixing thread.
void WaveOutDone(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR header, DWORD_PTR)
{
    if (message != WOM_DONE || instance == 0)
        return;
    auto* mixer = reinterpret_cast<CPCMMixer*>(instance);
    mixer->SendNotification(kNotifyBufferDone, reinterpret_cast<WAVEHDR*>(header));
    mixer->SignalMixingThread();
}

// The bus's audio buffer (the busses are aux tracks).
void SetBusDisabled(CPCMTrack* bus, bool disabled)
{
    if (bus && bus->GetTrackBuffer())
        bus->GetTrackBuffer()->SetDisabled(disabled);
}
} // namespace

void CPCMMixer::DeviceStateDeleter::operator()(DeviceState* state) const
{
    if (state == nullptr)
        return;
    for (WaveRTInput* input : state->inputs)
        if (input)
            input->Destroy();
    for (WaveRTOutput* output : state->outputs)
        if (output)
            output->Destroy();
    for (MidiInBufferRecord* record : state->midiBuffers)
        delete record;
    for (int i = 0; i < state->midiOut.NumNodes(); ++i)
        delete static_cast<MidiOutRecord*>(state->midiOut.Index(i, nullptr));
    delete state;
}

CPCMMixer::DeviceState& CPCMMixer::Devices()
{
    if (!mDeviceStateMade.load(std::memory_order_acquire))
    {
        std::lock_guard<std::mutex> guard(DeviceStateLock());
        if (!mDeviceState)
            mDeviceState.reset(new DeviceState(this));
        mDeviceStateMade.store(true, std::memory_order_release);
    }
    return *mDeviceState;
}

// --- Driver type ----------------------------------------------------------------------

bool CPCMMixer::SetMixerDriverType(MixerDriverType type, int device, double latencyMs, bool exclusive,
                                   int periodFrames, bool open)
{
    DeviceState& d = Devices();
    if (type != mDriverType)
    {
        d.formatCache.clear();
        d.formatCacheMade = false;
    }
    switch (type)
    {
    case kMixerDriverASIO:
        if (device == -1)
            return false;
        if (IsOpen())
        {
            Stop(0);
            Close();
        }
        mDriverType = kMixerDriverASIO;
        d.asioDevice = device;
        break;
    case kMixerDriverWaveRT:
        if (device == -1)
            return false;
        if (IsOpen())
        {
            Stop(0);
            Close();
        }
        d.waveRTExclusive = exclusive;
        d.waveRTPeriod = periodFrames;
        d.waveRTLatency = latencyMs;
        mDriverType = kMixerDriverWaveRT;
        break;
    case kMixerDriverMME:
        if (IsOpen())
        {
            Stop(0);
            Close();
        }
        mDriverType = kMixerDriverMME;
        break;
    default:
        LogFmtA("CPCMMixer::SetMixerDriverType() invalid driver type %d", static_cast<int>(type));
        return false;
    }
    return open && Open() != 0;
}

double CPCMMixer::GetWaveRTLatency() const
{
    return mDeviceState ? mDeviceState->waveRTLatency : 0.0;
}

bool CPCMMixer::GetWaveRTExclusive() const
{
    return mDeviceState && mDeviceState->waveRTExclusive;
}

int CPCMMixer::GetWaveRTPeriod() const
{
    return mDeviceState ? mDeviceState->waveRTPeriod : 0;
}

bool CPCMMixer::IsWindows10Mode() const
{
    return mDeviceState && mDeviceState->windows10;
}

int CPCMMixer::GetOpenCount() const
{
    return mDeviceState ? mDeviceState->openCount : 0;
}

int CPCMMixer::GetAsioDeviceNumber() const
{
    return mDeviceState ? mDeviceState->asioDevice : 0;
}

// --- Open and Close -----------------------------------------------------------------------

int CPCMMixer::Open()
{
    DeviceState& d = Devices();
    Lock();
    Log("CPCMMixer::Open() - enter");
    if (IsOpen())
    {
        ++d.openCount;
        ResetTrackTimes(0, 0);
        Unlock();
        return 1;
    }
    bool ok = false;
    if (mRenderingToFile)
    {
        d.renderOpen = 1;
        ++d.openCount;
        ok = true;
    }
    else
    {
        if (mDriverType != kMixerDriverASIO && mDriverType != kMixerDriverWaveRT)
        {
            // The device's best format caps the bits; the engine plays integer PCM on it.
            _tInitMixer main = mOutputSetup;
            const int probeDevice = static_cast<int>(main.device) < 0 ? 0 : static_cast<int>(main.device);
            const WAVEFORMATEX best = GetMaxPlaybackFormat(probeDevice);
            WAVEFORMATEX& f = main.format;
            if (f.wBitsPerSample > best.wBitsPerSample)
            {
                f.wBitsPerSample = best.wBitsPerSample;
                f.nBlockAlign = static_cast<WORD>(f.nChannels * f.wBitsPerSample / 8);
                f.nAvgBytesPerSec = f.nBlockAlign * f.nSamplesPerSec;
            }
            f.wFormatTag = WAVE_FORMAT_PCM;
            if (f.nBlockAlign > 0)
                main.bufferSize -= main.bufferSize % f.nBlockAlign;
            InitPlayback(&main);
        }
        if (mDriverType == kMixerDriverASIO)
        {
            const _tInitMixer saved = mSetup;
            mSetup = mOutputSetup;
            try
            {
                ok = AsioMixingOpen();
            }
            catch (...)
            {
                Log("Exception caught in CPCMMixer::Open() with AsioMixingOpen() - returning FALSE");
                ok = false;
            }
            if (!ok)
                mSetup = saved;
        }
        else if (mDriverType == kMixerDriverWaveRT)
        {
            const int n = QueryNumPlaybackDevices(kMixerDriverWaveRT);
            if (n <= 0)
            {
                // No endpoint: nothing to open (never a slot of an empty table).
                Log("No WaveRT endpoints found.\n");
            }
            else
            {
                d.outputs.assign(static_cast<size_t>(n), nullptr);
                d.outputTable = true;
                int main = static_cast<int>(mSetup.device);
                if (static_cast<unsigned>(main) >= static_cast<unsigned>(n))
                    main = 0;
                WaveRTOutput* output = d.windows10 ? new WaveRT10Output : new WaveRTOutput;
                d.outputs[static_cast<size_t>(main)] = output;
                d.mainOutput = main;
                bool started = false;
                const bool deviceOpened = output->OpenDevice(main);
                if (deviceOpened)
                {
                    WAVEFORMATEX format = mOutputSetup.format;
                    if (output->OpenPlayback(&format, d.waveRTExclusive, d.waveRTLatency, d.waveRTPeriod, false, 0))
                        started = output->Start();
                    else
                    {
                        output->Destroy();
                        d.outputs[static_cast<size_t>(main)] = nullptr;
                    }
                    WAVEFORMATEX& out = mOutputSetup.format;
                    if (out.nSamplesPerSec > 0 && out.nSamplesPerSec < 44100 && out.nBlockAlign > 0)
                    {
                        const double frames = std::trunc(44100.0 / out.nSamplesPerSec *
                                                         (mOutputSetup.bufferSize / out.nBlockAlign));
                        mSetup.bufferSize = static_cast<DWORD>(out.nBlockAlign * frames);
                        mSetup.format.nSamplesPerSec = 44100;
                        mSetup.format.nAvgBytesPerSec = mSetup.format.nBlockAlign * 44100u;
                    }
                    SetFormat(&mSetup.format);
                }
                for (int b = 0; b < mOutputBusses.NumNodes(); ++b)
                {
                    CPCMTrack* bus = TrackIn(mOutputBusses, b);
                    if (bus && (bus->GetOutputPair() == main || bus->GetOutputPair() == -1))
                        SetBusDisabled(bus, !started);
                }
                if (started)
                {
                    const int frames = mOutputSetup.format.nBlockAlign
                                           ? static_cast<int>(mOutputSetup.bufferSize / mOutputSetup.format.nBlockAlign)
                                           : 0;
                    for (int j = 0; j < n; ++j)
                    {
                        if (j == main)
                            continue;
                        bool used = false;
                        for (int b = 0; b < mOutputBusses.NumNodes() && !used; ++b)
                            used = TrackIn(mOutputBusses, b) && TrackIn(mOutputBusses, b)->GetOutputPair() == j;
                        if (!used)
                            continue;
                        WaveRTOutput* extra = d.windows10 ? new WaveRT10Output : new WaveRTOutput;
                        d.outputs[static_cast<size_t>(j)] = extra;
                        if (!extra->OpenDevice(j))
                            continue; // stays unopened; its busses keep their flag
                        WAVEFORMATEX format = mOutputSetup.format;
                        const _tInitMixer savedMain = mSetup;
                        const _tInitMixer savedOutput = mOutputSetup;
                        const bool opened = extra->OpenPlayback(&format, d.waveRTExclusive, d.waveRTLatency,
                                                                d.waveRTPeriod, true, frames);
                        // The main endpoint's settings stand; an extra endpoint only matches them.
                        mSetup = savedMain;
                        mOutputSetup = savedOutput;
                        for (int b = 0; b < mOutputBusses.NumNodes(); ++b)
                            if (CPCMTrack* bus = TrackIn(mOutputBusses, b); bus && bus->GetOutputPair() == j)
                                SetBusDisabled(bus, !opened);
                        if (!opened || !extra->Start())
                        {
                            // A failed extra endpoint is destroyed, never kept to be stopped later.
                            extra->Destroy();
                            d.outputs[static_cast<size_t>(j)] = nullptr;
                        }
                    }
                    ++d.openCount;
                    ok = true;
                }
                else
                {
                    for (WaveRTOutput*& o : d.outputs)
                        if (o)
                        {
                            o->Destroy();
                            o = nullptr;
                        }
                    d.outputs.clear();
                    d.outputTable = false;
                    d.mainOutput = -1;
                }
            }
        }
        else
        {
            const UINT n = waveOutGetNumDevs();
            d.waveOut.assign(n, nullptr);
            d.blocks.assign(n, {});
            d.waveTable = true;
            WAVEFORMATEX plain = mOutputSetup.format;
            WAVEFORMATEXTENSIBLE extensible{};
            const WAVEFORMATEX* deviceFormat = &plain;
            if (mSetup.format.wBitsPerSample == 24)
            {
                extensible.Format = plain;
                extensible.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
                extensible.Format.cbSize = 22;
                extensible.Format.wBitsPerSample = 24;
                extensible.Format.nBlockAlign = static_cast<WORD>(plain.nChannels * 3);
                extensible.Format.nAvgBytesPerSec = plain.nSamplesPerSec * extensible.Format.nBlockAlign;
                extensible.Samples.wValidBitsPerSample = 24;
                extensible.dwChannelMask = 3;
                extensible.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
                deviceFormat = &extensible.Format;
            }
            int main = static_cast<int>(mSetup.device);
            if (main < 0 || static_cast<UINT>(main) >= n)
                main = 0;
            auto buildBlock = [&](int device) {
                std::vector<WaveBufferRecord>& block = d.blocks[static_cast<size_t>(device)];
                const DWORD bytes = std::max(mSetup.bufferSize, mOutputSetup.bufferSize);
                block.resize(std::max<DWORD>(1, mSetup.bufferCount));
                for (WaveBufferRecord& r : block)
                {
                    r.header = WAVEHDR{};
                    r.data = new char[bytes]();
                    r.free = 1;
                    r.header.lpData = r.data;
                    r.header.dwBufferLength = mOutputSetup.bufferSize;
                    r.header.dwFlags = 0;
                    waveOutPrepareHeader(d.waveOut[static_cast<size_t>(device)], &r.header, sizeof(WAVEHDR));
                }
            };
            HWAVEOUT handle = nullptr;
            const MMRESULT result = n == 0 ? MMSYSERR_BADDEVICEID
                                           : waveOutOpen(&handle, static_cast<UINT>(main), deviceFormat,
                                                         reinterpret_cast<DWORD_PTR>(&WaveOutDone),
                                                         reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
            if (result != MMSYSERR_NOERROR)
            {
                LogFmtA("CPCMMixer::Open() waveOutOpen failed on device %d with result %d", main,
                        static_cast<int>(result));
                d.waveOut.clear();
                d.mainOutput = -1;
                d.blocks.clear();
                d.waveTable = false;
            }
            else
            {
                d.waveOut[static_cast<size_t>(main)] = handle;
                d.mainOutput = main;
                buildBlock(main);
                d.waveBufferCount = static_cast<int>(std::max<DWORD>(1, mSetup.bufferCount));
                ++d.openCount;
                for (UINT j = 0; j < n; ++j)
                {
                    if (static_cast<int>(j) == main)
                        continue;
                    bool used = false;
                    for (int b = 0; b < mOutputBusses.NumNodes() && !used; ++b)
                        used = TrackIn(mOutputBusses, b) &&
                               TrackIn(mOutputBusses, b)->GetOutputPair() == static_cast<int>(j);
                    HWAVEOUT extra = nullptr;
                    if (used && waveOutOpen(&extra, j, deviceFormat, 0, 0, CALLBACK_NULL) == MMSYSERR_NOERROR)
                    {
                        d.waveOut[j] = extra;
                        buildBlock(static_cast<int>(j));
                    }
                }
                ok = true;
            }
        }
    }
    SendNotification(kNotifyOpened, nullptr);
    SendNotification(kNotifyOpenFinished, nullptr);
    ResetTrackTimes(0, 0);
    Unlock();
    if (!ok)
        SendNotification(kNotifyOpenFailed, nullptr);
    Log("CPCMMixer::Open() - exit");
    return ok ? 1 : 0;
}

void CPCMMixer::Close()
{
    DeviceState& d = Devices();
    Lock();
    SendNotification(kNotifyClosing, nullptr);
    if (d.openCount == 1)
    {
        Stop(0);
        SetPlayMode(0);
        if (mRenderingToFile)
        {
            --d.openCount;
            mRenderingToFile = 0;
            d.renderOpen = 0;
        }
        else if (mAsioOpen)
        {
            Unlock();
            AsioMixingClose();
            SendNotification(kNotifyClosed, nullptr);
            return;
        }
        else if (d.outputTable)
        {
            for (WaveRTOutput* o : d.outputs)
                if (o)
                    o->Stop();
            --d.openCount;
            std::vector<WaveRTOutput*> outputs;
            outputs.swap(d.outputs);
            d.outputTable = false;
            d.mainOutput = -1;
            Unlock();
            for (WaveRTOutput* o : outputs)
                if (o)
                    o->Destroy();
            SendNotification(kNotifyClosed, nullptr);
            return;
        }
        else
        {
            if (d.waveTable)
            {
                for (size_t j = 0; j < d.waveOut.size(); ++j)
                {
                    HWAVEOUT handle = d.waveOut[j];
                    if (handle == nullptr)
                        continue;
                    waveOutReset(handle);
                    for (WaveBufferRecord& r : d.blocks[j])
                    {
                        waveOutUnprepareHeader(handle, &r.header, sizeof(WAVEHDR));
                        r.free = 1;
                    }
                    waveOutClose(handle);
                    for (WaveBufferRecord& r : d.blocks[j])
                        delete[] r.data;
                    d.blocks[j].clear();
                    d.waveOut[j] = nullptr;
                }
                d.waveOut.clear();
                d.mainOutput = -1;
                d.blocks.clear();
                d.waveTable = false;
            }
            --d.openCount;
        }
    }
    else
        --d.openCount;
    if (d.openCount < 0)
        d.openCount = 0;
    SendNotification(kNotifyClosed, nullptr);
    Unlock();
}

int CPCMMixer::IsOpen()
{
    if (mRenderingToFile)
        return mDeviceState ? mDeviceState->renderOpen : 0;
    if (mDriverType == kMixerDriverASIO)
        return mAsioOpen;
    if (mDriverType == kMixerDriverWaveRT)
        return mDeviceState && mDeviceState->outputTable ? 1 : 0;
    return mDeviceState && mDeviceState->waveTable ? 1 : 0;
}

void CPCMMixer::ShutDownDevices()
{
    if (!mDeviceState)
        return;
    for (int guard = 0; guard < 1000 && IsOpen(); ++guard)
        Close();
    for (WaveRTInput*& input : mDeviceState->inputs)
        if (input)
        {
            input->Destroy();
            input = nullptr;
        }
    CloseMidiDevices();
}

bool CPCMMixer::GetDevicePlayPosition(std::int64_t* frames)
{
    if (frames == nullptr || !IsOpen() || mRenderingToFile)
        return false;
    if (mDriverType == kMixerDriverASIO)
    {
        *frames = ASIOHost::GetSamplePosition();
        return true;
    }
    if (mDriverType == kMixerDriverWaveRT && mDeviceState)
    {
        const DeviceState& d = *mDeviceState;
        int main = static_cast<int>(mSetup.device);
        if (main < 0 || static_cast<size_t>(main) >= d.outputs.size())
            main = 0;
        if (d.outputs.empty() || d.outputs[static_cast<size_t>(main)] == nullptr)
            return false;
        *frames = static_cast<std::int64_t>(d.outputs[static_cast<size_t>(main)]->GetFramesWritten());
        return true;
    }
    return false;
}

// --- Latency --------------------------------------------------------------------------------

LONG CPCMMixer::Latency()
{
    if (mSetup.format.nAvgBytesPerSec == 0)
        return 0;
    return static_cast<LONG>(mSetup.bufferSize * static_cast<double>(mSetup.bufferCount) * 1000.0 /
                             mSetup.format.nAvgBytesPerSec);
}

double CPCMMixer::SoundDeviceLatency()
{
    const WAVEFORMATEX& f = mSetup.format; // main and engine format are one record here
    if (mDriverType == kMixerDriverASIO)
        return f.nSamplesPerSec == 0 || f.nAvgBytesPerSec == 0 ? 0.0 : mSetup.bufferSize * 1000.0 / f.nAvgBytesPerSec;
    if (mDriverType == kMixerDriverWaveRT)
        return GetWaveRTLatency();
    if (f.nAvgBytesPerSec == 0)
        return 0.0;
    return mSetup.bufferSize * static_cast<double>(mSetup.bufferCount) * 1000.0 / f.nAvgBytesPerSec;
}

// --- MME buffer cycle (the engine's mixing thread, under the engine lock) -----------------

void CPCMMixer::MixWaveBuffers()
{
    if (!mDeviceState || !mDeviceState->waveTable)
        return;
    DeviceState& d = *mDeviceState;
    for (int i = 0; i < d.waveBufferCount; ++i)
        for (size_t j = 0; j < d.waveOut.size(); ++j)
        {
            if (d.waveOut[j] == nullptr || static_cast<size_t>(i) >= d.blocks[j].size())
                continue;
            WaveBufferRecord& r = d.blocks[j][static_cast<size_t>(i)];
            if (r.free != 1 && !WaveHeaderDone(r.header))
                continue;
            waveOutUnprepareHeader(d.waveOut[j], &r.header, sizeof(WAVEHDR));
            MixRequest request{};
            request.kind = 0;
            request.device = static_cast<std::int32_t>(j);
            request.buffer = reinterpret_cast<BYTE*>(r.data);
            Mix(&request, false);
            r.header.dwFlags = 0;
            waveOutPrepareHeader(d.waveOut[j], &r.header, sizeof(WAVEHDR));
            waveOutWrite(d.waveOut[j], &r.header, sizeof(WAVEHDR));
            r.free = 0;
        }
}

HWAVEOUT__* CPCMMixer::GetWaveOutHandle(int device) const
{
    if (!mDeviceState || device < 0 || static_cast<size_t>(device) >= mDeviceState->waveOut.size())
        return nullptr;
    return mDeviceState->waveOut[static_cast<size_t>(device)];
}

HWAVEIN__* CPCMMixer::GetWaveInHandle(int device) const
{
    if (!mDeviceState || device < 0 || static_cast<size_t>(device) >= mDeviceState->waveIn.size())
        return nullptr;
    return mDeviceState->waveIn[static_cast<size_t>(device)];
}

void CPCMMixer::SetWaveInHandle(int device, HWAVEIN__* handle)
{
    if (device < 0)
        return;
    DeviceState& d = Devices();
    if (static_cast<size_t>(device) >= d.waveIn.size())
        d.waveIn.resize(static_cast<size_t>(device) + 1, nullptr);
    d.waveIn[static_cast<size_t>(device)] = handle;
}

// --- WaveRT inputs ----------------------------------------------------------------------------

int CPCMMixer::GetWaveRTInputCount() const
{
    return mDeviceState ? static_cast<int>(mDeviceState->inputs.size()) : 0;
}

WaveRTInput* CPCMMixer::GetWaveRTInput(int input) const
{
    if (!mDeviceState || input < 0 || static_cast<size_t>(input) >= mDeviceState->inputs.size())
        return nullptr;
    return mDeviceState->inputs[static_cast<size_t>(input)];
}

void CPCMMixer::SetWaveRTInput(int input, WaveRTInput* object)
{
    if (input < 0)
        return;
    DeviceState& d = Devices();
    if (static_cast<size_t>(input) >= d.inputs.size())
        d.inputs.resize(static_cast<size_t>(input) + 1, nullptr);
    WaveRTInput*& slot = d.inputs[static_cast<size_t>(input)];
    if (slot && slot != object)
        slot->Destroy();
    slot = object;
}

bool CPCMMixer::GetCurrentWaveRTInputFormat(int input, WAVEFORMATEX& format)
{
    WaveRTInput* in = GetWaveRTInput(input);
    if (in == nullptr)
        return false;
    format = in->GetFormat();
    return true;
}

bool CPCMMixer::GetWaveRTInputVolume(int input, double& left, double& right)
{
    WaveRTInput* in = GetWaveRTInput(input);
    return in != nullptr && in->GetVolume(left, right);
}

void CPCMMixer::SetWaveRTInputVolume(int input, double left, double right)
{
    if (WaveRTInput* in = GetWaveRTInput(input))
        in->SetVolume(left, right);
}

// --- Meter peaks (whichever thread mixes the track; one thread per track a pass) ---------

namespace
{
TrackMeterState* MeterSlot(TrackMeterState* table, int slots, const CPCMTrack* track)
{
    const auto key = reinterpret_cast<std::uintptr_t>(track);
    const int start = static_cast<int>((key >> 4) % static_cast<std::uintptr_t>(slots));
    for (int probe = 0; probe < slots; ++probe)
    {
        TrackMeterState& s = table[(start + probe) % slots];
        if (s.track == track)
            return &s;
        if (s.track == nullptr)
        {
            s.track = track;
            return &s;
        }
    }
    return nullptr;
}

// Audio thread: counts frames toward the meter interval in runs that end at
// each interval, sending the peaks of every full interval; null stereo is
// silence (the peaks stay as they are).
void meterFrames(CPCMTrack* track, TrackMeterState* s, int interval, int code, const float* stereo, int frames)
{
    float left = s->left;
    float right = s->right;
    int counted = s->frames;
    for (int f = 0; f < frames;)
    {
        const int run = std::min(frames - f, std::max(1, interval - counted));
        if (stereo != nullptr)
            mixkernels::peakPairs(stereo + 2 * f, run, left, right);
        f += run;
        counted += run;
        if (counted >= interval)
        {
            float peaks[2] = {left, right};
            track->SendNotification(code, peaks);
            counted = 0;
            left = right = 0.0f;
        }
    }
    s->left = left;
    s->right = right;
    s->frames = counted;
}
} // namespace

CAudioBufferMixCallback* CPCMMixer::GetMeterCallback()
{
    return &Devices().meterCallback;
}

void CPCMMixer::MixCallback(float* stereo, int frames, void* user)
{
    if (stereo != nullptr)
        MeterTrackFrames(static_cast<CPCMTrack*>(user), stereo, frames);
}

void CPCMMixer::MixCallback(TAudioBufferSet* set, void* user)
{
    if (set == nullptr)
        return;
    for (int b = 0; b < set->count && b < 2; ++b)
        if (set->buffers[b])
            MixCallback(set->buffers[b]->data, set->buffers[b]->frames, user);
}

void CPCMMixer::MixCallbackSilence(int frames, CPCMTrack* track)
{
    MeterTrackFrames(track, nullptr, frames);
}

void CPCMMixer::MeterTrackFrames(CPCMTrack* track, const float* stereo, int frames)
{
    if (mRenderingToFile || track == nullptr || frames < 1)
        return;
    Devices();
    const int interval = mSetup.format.nBlockAlign ? static_cast<int>(mSetup.bufferSize / mSetup.format.nBlockAlign) : 0;
    TrackMeterState* s = MeterSlot(mDeviceState->meters, DeviceState::kMeterSlots, track);
    if (s == nullptr || interval <= 0)
        return;
    const int code = track->IsArmed() && !track->IsMidiTrack() ? kTrackArmedMeterPeaks : kTrackMeterPeaks;
    meterFrames(track, s, interval, code, stereo, frames);
}
