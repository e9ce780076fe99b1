#include "tonehub/sounds/ACMObject.h"

#include "AcmCodec.h"
#include "fileutil/CFileObj.h"
#include "fileutil/CRefObj.h"
#include "tonehub/sounds/CACMBuffer.h"
#include "tonehub/sounds/IBeatMap.h"
#include "tonehub/sounds/NewPeaks.h"
#include "tonehub/sounds/SampleFormat.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

WAVEFORMATEX* ACMObject::CopyFormat(const WAVEFORMATEX* format)
{
    if (format == nullptr)
        return nullptr;
    const size_t bytes = sizeof(WAVEFORMATEX) + format->cbSize;
    auto* copy = static_cast<WAVEFORMATEX*>(std::calloc(1, bytes));
    if (copy != nullptr)
        std::memcpy(copy, format, bytes);
    return copy;
}

void ACMObject::FreeFormat(WAVEFORMATEX*& format)
{
    std::free(format);
    format = nullptr;
}

ACMObject::ACMObject(const WAVEFORMATEX* format, DWORD callerValue) : mCallerValue(callerValue)
{
    mSourceFormat = CopyFormat(format);
    if (mSourceFormat != nullptr)
        mFrequency = static_cast<std::int32_t>(mSourceFormat->nSamplesPerSec);
}

ACMObject::ACMObject(const ACMObject& other)
    : mCallerValue(other.mCallerValue),
      mBitRate(other.mBitRate),
      mFrequency(other.mFrequency),
      mBestBitRate(other.mBestBitRate),
      mVBR(other.mVBR)
{
    mSourceFormat = CopyFormat(other.mSourceFormat);
    mDestFormat = CopyFormat(other.mDestFormat);
}

ACMObject::~ACMObject()
{
    mStream.reset();
    FreeFormat(mSourceFormat);
    FreeFormat(mDestFormat);
}

ACMObject* ACMObject::Copy()
{
    return new (std::nothrow) ACMObject(*this);
}

int ACMObject::IsACM()
{
    return 1;
}

int ACMObject::ACMDriverInstalled()
{
    return mDriverInstalled;
}

int ACMObject::ActivateDriver(int)
{
    return 1;
}

int ACMObject::SuggestPCMFormat()
{
    if (mStream != nullptr)
        return 0;
    FreeFormat(mDestFormat);
    mDestFormat = static_cast<WAVEFORMATEX*>(std::calloc(1, sizeof(WAVEFORMATEX)));
    if (mDestFormat == nullptr)
        return 0;
    mDestFormat->wFormatTag = WAVE_FORMAT_PCM;
    if (!acm::FormatSuggest(mSourceFormat, mDestFormat))
    {
        FreeFormat(mDestFormat);
        return 0;
    }
    return 1;
}

int ACMObject::SetDestFormat(const WAVEFORMATEX* format)
{
    if (mStream != nullptr || format == nullptr)
        return 0;
    WAVEFORMATEX* copy = CopyFormat(format);
    if (copy == nullptr)
        return 0;
    FreeFormat(mDestFormat);
    mDestFormat = copy;
    return 1;
}

int ACMObject::GetSrcFormatStr(char* text, LONG maxLength)
{
    if (mStream == nullptr || mSourceFormat == nullptr || text == nullptr)
        return 0;
    std::string name;
    if (!acm::FormatTagName(mSourceFormat->wFormatTag, name))
        return 0;
    if (name.size() > 128)
        name.resize(128);
    SoundFormatToString(mSourceFormat, text, maxLength, name.c_str());
    return 1;
}

int ACMObject::EnableStream(int on)
{
    if (on != 0)
    {
        if (mStream != nullptr)
            return 1;
        mStream = acm::Stream::Open(mSourceFormat, mDestFormat);
        if (mStream == nullptr)
            return 0;
        mDriverId = mStream->DriverId();
        return 1;
    }
    mStream.reset();
    mDriverId = 0;
    return 1;
}

double ACMObject::GetConvertedBufferSize(LONG sourceBytes)
{
    if (sourceBytes == 0)
        return 0.0;
    if (sourceBytes < 0)
        return 0.0;
    const DWORD scale = sourceBytes < 1024 ? 1024 : 1;
    const bool opened = mStream == nullptr;
    if (opened && EnableStream(1) == 0)
        return 0.0;
    const DWORD out = mStream->SizeFromSource(static_cast<DWORD>(sourceBytes) * scale);
    if (opened)
        EnableStream(0);
    return static_cast<double>(out) / scale;
}

LONG ACMObject::GetSourceBufferSize(DWORD destinationBytes)
{
    if (destinationBytes == 0)
        return 0;
    const DWORD scale = destinationBytes < 8192 ? 8192 : 1;
    const bool opened = mStream == nullptr;
    if (opened && EnableStream(1) == 0)
        return 0;
    const DWORD out = mStream->SizeFromDestination(destinationBytes * scale);
    if (opened)
        EnableStream(0);
    return static_cast<LONG>(out / scale);
}

LONG ACMObject::BlockSize(const WAVEFORMATEX* format)
{
    return format != nullptr ? format->nBlockAlign : 0;
}

LONG ACMObject::Convert(BYTE* source, LONG& sourceCount, BYTE*& destination, LONG capacity, TConversionFlag flag)
{
    if (mStream == nullptr || destination == nullptr || sourceCount < 0 || capacity < 0)
        return 0;
    DWORD used = 0;
    const DWORD produced =
        mStream->Convert(source, static_cast<DWORD>(sourceCount), &used, destination, static_cast<DWORD>(capacity),
                         (flag & kConversionFirst) != 0, (flag & kConversionLast) != 0);
    sourceCount = static_cast<LONG>(used);
    return static_cast<LONG>(produced);
}

int ACMObject::FirstFrameDecodesToCDQuality()
{
    return (mDestFormat != nullptr && mDestFormat->nSamplesPerSec == 44100 && mDestFormat->nChannels == 2) ? 1 : 0;
}

void ACMObject::CheckMinimumSrcSize(DWORD&)
{
}

int ACMObject::GetInitialNumOffsetsInRev()
{
    return 0;
}

void ACMObject::AdjustSrcOffset(DWORD&)
{
}

bool ACMObject::Resume()
{
    return true;
}

bool ACMObject::Pause()
{
    return true;
}

void ACMObject::Sleep(bool)
{
}

bool ACMObject::MoveFilePath(const char*)
{
    return false;
}

CACMBuffer* ACMObject::NewBuffer(CACMBuffer& other)
{
    return new (std::nothrow) CACMBuffer(other);
}

CACMBuffer* ACMObject::NewBuffer(CSeekMap* seekMap)
{
    return new (std::nothrow) CACMBuffer(seekMap);
}

void ACMObject::ParseScanAndBuild(CRefObj* stream, CSeekMap*&, NewPeaks*& peaks, double* length, LONG* processed,
                                  LONG dataStart, LONG dataEnd, int cancelled, int, int makePeaks, int, LONG,
                                  int makeBeatMap, IBeatMap*& beatMap, int, int, int, TScanCallback callback,
                                  void* user)
{
    if (makePeaks == 0 && makeBeatMap == 0)
    {
        if (length != nullptr && *length == 0.0 && mSourceFormat != nullptr && mSourceFormat->nAvgBytesPerSec > 0)
            *length = static_cast<double>(dataEnd - dataStart) / mSourceFormat->nAvgBytesPerSec * 1000.0;
        return;
    }
    if (cancelled != 0 || stream == nullptr || dataStart < 0 || dataEnd <= dataStart || EnableStream(1) == 0 ||
        mDestFormat == nullptr)
        return;

    bool peaksOn = false;
    bool beatOn = false;
    if (makePeaks != 0)
    {
        peaks = new (std::nothrow) NewPeaks();
        if (peaks != nullptr)
        {
            char path[MAX_PATH];
            NewPeaks::GeneratePeakFileName(dynamic_cast<CFileObj*>(stream), path);
            peaksOn = peaks->CreatePeakFile(path, *mDestFormat);
        }
    }
    if (makeBeatMap != 0)
    {
        beatMap = NewBeatMap();
        if (beatMap != nullptr)
            beatOn = beatMap->StartBeatMapGeneration(stream, *mDestFormat);
    }

    const LONG block = std::max<LONG>(1, BlockSize(mSourceFormat));
    LONG chunk = block * 10;
    if (chunk < 200)
        chunk = block * (2000 / block);
    if (chunk <= 0)
        chunk = block;
    std::vector<BYTE> source;
    std::vector<BYTE> destination;
    try
    {
        source.resize(static_cast<size_t>(chunk));
    }
    catch (const std::bad_alloc&)
    {
        return;
    }
    if (stream->Seek(dataStart, 0) == 0)
        return;
    LONG capacity = static_cast<LONG>(GetConvertedBufferSize(chunk));
    if (capacity <= 0)
        capacity = chunk;
    try
    {
        destination.resize(static_cast<size_t>(capacity));
    }
    catch (const std::bad_alloc&)
    {
        return;
    }

    stream->Seek(dataStart, 0);
    std::int64_t position = stream->Tell();
    const int mode = stream->DataMode();
    stream->SetDataMode(0);

    const WORD destBlock = mDestFormat->nBlockAlign;
    std::int64_t total = 0;
    bool first = true;
    bool paused = false;
    while (position < dataEnd)
    {
        LONG consumed = 0;
        if (!paused)
        {
            const LONG want = static_cast<LONG>(std::min<std::int64_t>(chunk, dataEnd - position));
            const int got = stream->Read(source.data(), want);
            if (got <= 0)
                break;
            LONG used = got;
            BYTE* out = destination.data();
            const LONG produced =
                Convert(source.data(), used, out, capacity, first ? kConversionFirst : kConversionNext);
            first = false;
            // A decoding error, or data that converts into nothing (a partial last block).
            if (produced < 0 || (used == 0 && produced == 0))
                break;
            if (used < got)
                stream->Seek(-(got - used), 1);
            if (produced > 0)
            {
                if (peaksOn)
                    peaks->WritePeakData(out, static_cast<DWORD>(produced));
                if (beatOn && destBlock > 0)
                    beatMap->AddBeatMapAudio(out, produced / destBlock);
                total += produced;
            }
            position = stream->Tell();
            if (processed != nullptr)
                *processed += used;
            consumed = used;
        }
        if (callback != nullptr && (consumed != 0 || paused))
        {
            const int answer = callback(static_cast<DWORD>(paused ? 0 : consumed), user);
            if (answer == 0)
            {
                stream->SetDataMode(mode);
                delete peaks;
                peaks = nullptr;
                return;
            }
            paused = answer == -1;
        }
    }
    stream->SetDataMode(mode);
    if (length != nullptr && mDestFormat->nAvgBytesPerSec > 0)
        *length = static_cast<double>(total) * 1000.0 / mDestFormat->nAvgBytesPerSec;
    if (peaksOn)
        peaks->FinishPeakFile();
    if (beatOn)
        beatMap->EndBeatMapGeneration();
}
