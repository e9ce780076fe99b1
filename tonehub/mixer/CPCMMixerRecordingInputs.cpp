// The capture devices of recording: MME inputs over the wave layer with their
// queued buffers, WaveRT inputs as capture objects, ASIO through its mixing.
#include "tonehub/mixer/CPCMMixer.h"

#include "fileutil/Log.h"
#include "platform/audio/waveapi.h"
#include "tonehub/mixer/WaveRTInput.h"
#include "tonehub/mixer/WaveRTRecordingFormat.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

struct CPCMMixer::RecordingInputState
{
    struct Buffer
    {
        std::vector<char> data;
        WAVEHDR header{};
    };
    struct Device
    {
        HWAVEIN handle = nullptr;
        WAVEFORMATEX format{}; // the format the buffers hold
        std::vector<std::unique_ptr<Buffer>> buffers;
        size_t next = 0;
    };
    std::map<int, Device> mme;
};

namespace
{
// A finished capture buffer only wakes the mixing thread, which collects it.
void WaveInDone(HWAVEIN, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR)
{
    if (message == WIM_DATA && instance != 0)
        reinterpret_cast<CPCMMixer*>(instance)->SignalMixingThread();
}

void FillSilence(std::vector<char>& data, const WAVEFORMATEX& format)
{
    std::memset(data.data(), format.wBitsPerSample <= 8 ? 128 : 0, data.size());
}

// The plain form of an extensible capture format (what the buffers are described with).
WAVEFORMATEX PlainFormat(const WAVEFORMATEX* format)
{
    WAVEFORMATEX plain = *format;
    if (plain.wFormatTag == WAVE_FORMAT_EXTENSIBLE)
    {
        const auto* extensible = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(format);
        plain.wFormatTag =
            std::memcmp(&extensible->SubFormat, &KSDATAFORMAT_SUBTYPE_IEEE_FLOAT, sizeof(GUID)) == 0 ? 3 : 1;
    }
    plain.cbSize = 0;
    return plain;
}
} // namespace

int CPCMMixer::RecordingInputCount()
{
    return GetNumRecordingDevices();
}

int CPCMMixer::RecordingInputChannels(int device)
{
    char name[256] = {};
    int channels = 0;
    return GetRecordingDeviceInfo(device, name, sizeof(name), &channels, mDriverType) ? channels : 0;
}

bool CPCMMixer::OpenRecordingInput(int device, WAVEFORMATEX* format, int bufferCount, unsigned bufferSize, bool start)
{
    if (format == nullptr || device < 0)
        return false;
    if (mDriverType == kMixerDriverWaveRT)
    {
        WaveRTInput* input = waverec::OpenRecordingObject(*this, device, format);
        if (input == nullptr)
            return false;
        SetWaveRTInput(device, input);
        if (start)
            input->Record();
        return true;
    }
    if (mDriverType != kMixerDriverMME)
        return false;
    if (mRecordingInputs == nullptr)
        mRecordingInputs = new RecordingInputState;
    if (mRecordingInputs->mme.count(device) != 0)
        return false;
    HWAVEIN handle = nullptr;
    if (waveInOpen(&handle, static_cast<UINT>(device), format, reinterpret_cast<DWORD_PTR>(&WaveInDone),
                   reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR)
        return false;
    RecordingInputState::Device& d = mRecordingInputs->mme[device];
    d.handle = handle;
    d.format = PlainFormat(format);
    const int count = std::max(bufferCount > 0 ? bufferCount : static_cast<int>(mRecordingSetup[0].bufferCount), 2);
    DWORD bytes = bufferSize > 0 ? bufferSize : mRecordingSetup[0].bufferSize;
    if (bytes < d.format.nBlockAlign)
        bytes = d.format.nAvgBytesPerSec / 10;
    bytes -= bytes % std::max<WORD>(d.format.nBlockAlign, 1);
    LogFmtA("Filling %i recording buffers.", count);
    for (int i = 0; i < count; ++i)
    {
        auto buffer = std::make_unique<RecordingInputState::Buffer>();
        buffer->data.resize(bytes);
        FillSilence(buffer->data, d.format);
        buffer->header.lpData = buffer->data.data();
        buffer->header.dwBufferLength = bytes;
        waveInPrepareHeader(handle, &buffer->header, sizeof(WAVEHDR));
        waveInAddBuffer(handle, &buffer->header, sizeof(WAVEHDR));
        d.buffers.push_back(std::move(buffer));
    }
    SetWaveInHandle(device, handle);
    if (start && waveInStart(handle) != MMSYSERR_NOERROR)
    {
        Log("waveInStart failed for a recording input");
        return false;
    }
    return true;
}

bool CPCMMixer::StartRecordingInput(int device)
{
    if (mDriverType == kMixerDriverWaveRT)
    {
        WaveRTInput* input = GetWaveRTInput(device);
        return input != nullptr && input->Record();
    }
    if (mRecordingInputs == nullptr)
        return false;
    auto it = mRecordingInputs->mme.find(device);
    if (it == mRecordingInputs->mme.end())
        return false;
    it->second.next = 0;
    const bool started = waveInStart(it->second.handle) == MMSYSERR_NOERROR;
    if (started)
        SignalMixingThread();
    return started;
}

void CPCMMixer::PauseRecordingInput(int device)
{
    if (mDriverType == kMixerDriverWaveRT)
        if (WaveRTInput* input = GetWaveRTInput(device); input && input->IsRecording())
            input->Pause();
}

bool CPCMMixer::GetRecordingInputFormat(int device, WAVEFORMATEX* format)
{
    if (format == nullptr)
        return false;
    if (mDriverType == kMixerDriverWaveRT)
    {
        WaveRTInput* input = GetWaveRTInput(device);
        if (input == nullptr)
            return false;
        *format = input->GetFormat();
        return true;
    }
    if (mRecordingInputs == nullptr || mRecordingInputs->mme.count(device) == 0)
        return false;
    *format = mRecordingInputs->mme[device].format;
    return true;
}

void CPCMMixer::CollectRecordingInputs()
{
    if (mRecordingInputs == nullptr)
        return;
    for (auto& [device, d] : mRecordingInputs->mme)
    {
        if (d.buffers.empty())
            continue;
        for (;;)
        {
            RecordingInputState::Buffer& buffer = *d.buffers[d.next];
            if (!WaveHeaderDone(buffer.header))
                break;
            waveInUnprepareHeader(d.handle, &buffer.header, sizeof(WAVEHDR));
            buffer.header.dwFlags &= ~WHDR_DONE;
            bufferType block;
            block.format = &d.format;
            const DWORD align = std::max<WORD>(d.format.nBlockAlign, 1);
            block.byteLength = buffer.header.dwBytesRecorded - buffer.header.dwBytesRecorded % align;
            block.data = buffer.data.data();
            ProcessIncomingAudio(&block);
            WriteIncomingBuffer(&block, device, ArmedSourceInputDevice);
            FillSilence(buffer.data, d.format);
            buffer.header.dwBytesRecorded = 0;
            waveInPrepareHeader(d.handle, &buffer.header, sizeof(WAVEHDR));
            waveInAddBuffer(d.handle, &buffer.header, sizeof(WAVEHDR));
            d.next = (d.next + 1) % d.buffers.size();
        }
    }
}

void CPCMMixer::CloseRecordingInputs()
{
    for (int i = 0; i < GetWaveRTInputCount(); ++i)
        if (WaveRTInput* input = GetWaveRTInput(i))
        {
            input->Stop();
            SetWaveRTInput(i, nullptr);
        }
    if (mRecordingInputs == nullptr)
        return;
    for (auto& [device, d] : mRecordingInputs->mme)
    {
        Log("Calling Wave In Stop");
        LogFmtA("Wave In Stop returned %i", static_cast<int>(waveInStop(d.handle)));
        // What was recorded before the stop still goes to the takes.
        for (size_t n = 0; n < d.buffers.size(); ++n)
        {
            RecordingInputState::Buffer& buffer = *d.buffers[(d.next + n) % d.buffers.size()];
            if (!WaveHeaderDone(buffer.header))
                continue;
            waveInUnprepareHeader(d.handle, &buffer.header, sizeof(WAVEHDR));
            buffer.header.dwFlags &= ~WHDR_DONE;
            if (buffer.header.dwBytesRecorded > 0)
            {
                bufferType block;
                block.format = &d.format;
                block.byteLength = buffer.header.dwBytesRecorded;
                block.data = buffer.data.data();
                WriteIncomingBuffer(&block, device, ArmedSourceInputDevice);
            }
        }
        LogFmtA("Wave In Reset returned %i", static_cast<int>(waveInReset(d.handle)));
        for (auto& buffer : d.buffers)
            waveInUnprepareHeader(d.handle, &buffer->header, sizeof(WAVEHDR));
        d.buffers.clear();
        Log("Calling Wave In Close");
        LogFmtA("Wave In Close returned %i", static_cast<int>(waveInClose(d.handle)));
        SetWaveInHandle(device, nullptr);
    }
    delete mRecordingInputs;
    mRecordingInputs = nullptr;
}

void CPCMMixer::RestartAsioForRecording()
{
    AsioMixingClose();
    AsioMixingOpen();
}

bool CPCMMixer::HasAsioDriverList()
{
    return AsioQueryNumDevices() > 0;
}

bool CPCMMixer::StartOpenRecordingInputs(bool waveRT, const char* beforeEach)
{
    for (size_t device = 0; device < mInputOpen.size(); ++device)
    {
        if (!mInputOpen[device])
            continue;
        if (beforeEach != nullptr)
            Log(beforeEach);
        const bool started = StartRecordingInput(static_cast<int>(device));
        LogFmtA(waveRT ? "WaveRT Record returned %i" : "Wave In Start returned %i", started ? 0 : 1);
        if (!started)
        {
            EndRecording();
            return false;
        }
        mRecording = 1;
        mRecordingStartTime = static_cast<int>(mTickCount);
    }
    return true;
}

void CPCMMixer::StartPrimedRecordingInputs()
{
    // ASIO inputs already run.
    if (mDriverType != kMixerDriverMME && mDriverType != kMixerDriverWaveRT)
        return;
    Lock();
    const bool waveRT = mDriverType == kMixerDriverWaveRT;
    if (waveRT)
        LogFmtA("Starting synchronized recording. NumWaveRTInputs=%d", static_cast<int>(mInputOpen.size()));
    else
        Log("Starting synchronized recording.");
    // A take that misses an input is not started at all; nothing is left waiting.
    if (mInputTableExists && !StartOpenRecordingInputs(waveRT, nullptr))
        mPrimedState = 0;
    Unlock();
}
