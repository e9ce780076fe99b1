#include "tonehub/sounds/FLACObject.h"

#include "ReaderScan.h"
#include "fileutil/CRefObj.h"
#include "fileutil/Log.h"
#include "platform/lasterror.h"
#include "tonehub/sounds/SampleFormat.h"

#include <sys/stat.h>

#include <cstring>

FLACObject::FLACObject(const WAVEFORMATEX* format, DWORD callerValue) : ACMObject(format, callerValue)
{
    WAVEFORMATEX dest{};
    dest.wFormatTag = WAVE_FORMAT_PCM;
    dest.nChannels = format != nullptr ? format->nChannels : 2;
    dest.nSamplesPerSec = format != nullptr ? format->nSamplesPerSec : 44100;
    dest.wBitsPerSample = 16;
    SetDestFormat(&dest);
    mStaging.reserve(4096);
}

FLACObject::FLACObject(const FLACObject& other) : ACMObject(other), FLAC::Decoder::Stream()
{
    if (other.mDestFormat != nullptr)
        SetDestFormat(other.mDestFormat);
    mStaging.reserve(4096);
    char path[260];
    std::memcpy(path, other.mPath, sizeof(path));
    Open(path, nullptr);
}

FLACObject::~FLACObject()
{
    if (mOpen != 0)
        Close();
    else
    {
        finish();
        if (mFile != nullptr)
            std::fclose(mFile);
        mFile = nullptr;
    }
}

ACMObject* FLACObject::Copy()
{
    auto* copy = new (std::nothrow) FLACObject(*this);
    if (copy != nullptr && !copy->IsOpen())
    {
        delete copy;
        return nullptr;
    }
    return copy;
}

int FLACObject::SetDestFormat(const WAVEFORMATEX* format)
{
    if (format == nullptr)
        return 0;
    auto* copy = static_cast<WAVEFORMATEX*>(std::calloc(1, sizeof(WAVEFORMATEX)));
    if (copy == nullptr)
        return 0;
    std::memcpy(copy, format, sizeof(WAVEFORMATEX));
    FreeFormat(mDestFormat);
    mDestFormat = copy;
    ValidateFormat(mDestFormat, WAVE_FORMAT_PCM);
    return 1;
}

// Decoder input over the reader's own handle.
FLAC__StreamDecoderReadStatus FLACObject::read_callback(FLAC__byte buffer[], size_t* bytes)
{
    if (mFile == nullptr || *bytes == 0)
    {
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }
    *bytes = std::fread(buffer, 1, *bytes, mFile);
    if (*bytes == 0)
        return std::ferror(mFile) ? FLAC__STREAM_DECODER_READ_STATUS_ABORT
                                  : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderSeekStatus FLACObject::seek_callback(FLAC__uint64 offset)
{
    if (mFile == nullptr || fseeko(mFile, static_cast<off_t>(offset), SEEK_SET) != 0)
        return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
}

FLAC__StreamDecoderTellStatus FLACObject::tell_callback(FLAC__uint64* offset)
{
    if (mFile == nullptr)
        return FLAC__STREAM_DECODER_TELL_STATUS_ERROR;
    const off_t at = ftello(mFile);
    if (at < 0)
        return FLAC__STREAM_DECODER_TELL_STATUS_ERROR;
    *offset = static_cast<FLAC__uint64>(at);
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderLengthStatus FLACObject::length_callback(FLAC__uint64* length)
{
    struct stat info;
    if (mFile == nullptr || fstat(fileno(mFile), &info) != 0)
        return FLAC__STREAM_DECODER_LENGTH_STATUS_ERROR;
    *length = static_cast<FLAC__uint64>(info.st_size);
    return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
}

bool FLACObject::eof_callback()
{
    return mFile == nullptr || std::feof(mFile) != 0;
}

FLAC__StreamDecoderWriteStatus FLACObject::write_callback(const FLAC__Frame* frame,
                                                          const FLAC__int32* const buffer[])
{
    const unsigned bits = frame->header.bits_per_sample;
    const unsigned bytes = bits == 8 ? 1 : bits == 16 ? 2 : bits == 24 ? 3 : bits == 32 ? 4 : 0;
    if (bytes == 0)
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    const unsigned channels = frame->header.channels;
    const unsigned block = frame->header.blocksize;
    const size_t at = mStaging.size();
    mStaging.resize(at + static_cast<size_t>(block) * channels * bytes);
    BYTE* out = mStaging.data() + at;
    for (unsigned i = 0; i < block; ++i)
        for (unsigned c = 0; c < channels; ++c)
        {
            const std::uint32_t v = static_cast<std::uint32_t>(buffer[c][i]);
            if (bytes == 1)
            {
                *out++ = static_cast<BYTE>((v & 0xFF) + 128);
                continue;
            }
            for (unsigned b = 0; b < bytes; ++b)
                *out++ = static_cast<BYTE>(v >> (8 * b));
        }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void FLACObject::metadata_callback(const FLAC__StreamMetadata* metadata)
{
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
        return;
    mSampleRate = metadata->data.stream_info.sample_rate;
    mBitsPerSample = static_cast<std::int32_t>(metadata->data.stream_info.bits_per_sample);
    mChannels = static_cast<std::int32_t>(metadata->data.stream_info.channels);
}

void FLACObject::error_callback(FLAC__StreamDecoderErrorStatus status)
{
    LogFmtA("FLAC Error Code %i", static_cast<int>(status));
}

bool FLACObject::Open(const char* path, FLACObject*)
{
    if (path == nullptr)
        return false;
    if (path != mPath)
    {
        std::strncpy(mPath, path, sizeof(mPath) - 1);
        mPath[sizeof(mPath) - 1] = 0;
    }
    if (mFile != nullptr)
        std::fclose(mFile);
    mFile = readers::OpenForReading(mPath, nullptr);
    if (mFile == nullptr)
        return false;
    if (!is_valid())
        return false;
    const FLAC__StreamDecoderInitStatus status = init();
    if (status != FLAC__STREAM_DECODER_INIT_STATUS_OK)
    {
        LogFmtA("FLAC init failed with return code %i", static_cast<int>(status));
        return false;
    }
    if (!process_until_end_of_metadata())
    {
        finish();
        return false;
    }
    mOpen = 1;
    mEndOfStream = 0;
    return true;
}

bool FLACObject::Open(CRefObj* stream)
{
    if (mOpen != 0)
        return true;
    return Open(readers::StreamPath(stream), nullptr);
}

bool FLACObject::LoadInfo(CRefObj* stream)
{
    bool ok = mOpen != 0 || Open(readers::StreamPath(stream), nullptr);
    if (ok && mAsleep != 0)
        Sleep(false);
    if (ok && mSampleRate != 0 && mBitsPerSample != 0)
    {
        mDestFormat->nSamplesPerSec = mSampleRate;
        mDestFormat->nChannels = static_cast<WORD>(mChannels);
        mDestFormat->wBitsPerSample = static_cast<WORD>(mBitsPerSample);
        mDestFormat->nBlockAlign = static_cast<WORD>(mBitsPerSample * mChannels / 8);
        mDestFormat->nAvgBytesPerSec = mDestFormat->nBlockAlign * mSampleRate;
        if (mSourceFormat != nullptr)
            mSourceFormat->nAvgBytesPerSec = mDestFormat->nAvgBytesPerSec;
        return stream != nullptr && stream->SetDataOffsets(0, stream->Size()) != 0;
    }
    Close();
    SetLastError(0x20000109);
    return false;
}

bool FLACObject::Finished()
{
    const FLAC__StreamDecoderState state = get_state();
    return state == FLAC__STREAM_DECODER_END_OF_STREAM || state == FLAC__STREAM_DECODER_ABORTED ||
           state == FLAC__STREAM_DECODER_MEMORY_ALLOCATION_ERROR || state == FLAC__STREAM_DECODER_SEEK_ERROR ||
           state == FLAC__STREAM_DECODER_UNINITIALIZED;
}

void FLACObject::Unstage(size_t bytes)
{
    mStagingStart += bytes;
    if (mStagingStart >= mStaging.size())
    {
        mStaging.clear();
        mStagingStart = 0;
    }
    else if (mStagingStart > 65536 && mStagingStart * 2 > mStaging.size())
    {
        mStaging.erase(mStaging.begin(), mStaging.begin() + static_cast<std::ptrdiff_t>(mStagingStart));
        mStagingStart = 0;
    }
}

int FLACObject::Read(BYTE* destination, DWORD bytes)
{
    if (mAsleep != 0)
        Sleep(false);
    if (destination == nullptr || mOpen == 0)
        return 0;
    while (StagedBytes() < bytes)
    {
        const bool progressed = process_single();
        if (Finished() || !progressed)
        {
            mEndOfStream = 1;
            break;
        }
    }
    const size_t n = std::min<size_t>(bytes, StagedBytes());
    if (n > 0)
        std::memcpy(destination, mStaging.data() + mStagingStart, n);
    Unstage(n);
    return static_cast<int>(n);
}

int FLACObject::Seek(std::uint64_t pcmBytePosition)
{
    if (mAsleep != 0)
        Sleep(false);
    mStaging.clear();
    mStagingStart = 0;
    if (mOpen == 0 || mDestFormat->nBlockAlign == 0)
        return 0;
    // A failed seek leaves the decoder in its seek-error state: flush makes it usable again.
    const bool ok = seek_absolute(pcmBytePosition / mDestFormat->nBlockAlign);
    if (!ok && get_state() == FLAC__STREAM_DECODER_SEEK_ERROR)
        flush();
    mEndOfStream = 0;
    return ok ? 1 : 0;
}

bool FLACObject::Close()
{
    reset();
    if (mFile != nullptr)
        std::fclose(mFile);
    mFile = nullptr;
    finish();
    mOpen = 0;
    return true;
}

std::int64_t FLACObject::GetByteOffset()
{
    FLAC__uint64 position = 0;
    if (mOpen == 0 || mFile == nullptr || !get_decode_position(&position))
        return 0;
    return static_cast<std::int32_t>(position);
}

void FLACObject::Sleep(bool asleep)
{
    if (!readers::SleepFile(mFile, mSleepPosition, mAsleep, mPath, asleep))
        mOpen = 0;
}

bool FLACObject::MoveFilePath(const char* newPath)
{
    if (newPath == nullptr)
        return false;
    std::strncpy(mPath, newPath, sizeof(mPath) - 1);
    mPath[sizeof(mPath) - 1] = 0;
    return true;
}

CACMBuffer* FLACObject::NewBuffer(CACMBuffer& other)
{
    return new (std::nothrow) FLACBuffer(static_cast<FLACBuffer&>(other));
}

CACMBuffer* FLACObject::NewBuffer(CSeekMap* seekMap)
{
    return new (std::nothrow) FLACBuffer(seekMap);
}

int FLACObject::GetSrcFormatStr(char* text, LONG maxLength)
{
    SoundFormatToString(mDestFormat, text, maxLength, "FLAC");
    return 1;
}

void FLACObject::ParseScanAndBuild(CRefObj* stream, CSeekMap*&, NewPeaks*& peaks, double* length,
                                   LONG* processed, LONG dataStart, LONG dataEnd, int cancelled, int, int makePeaks,
                                   int, LONG, int makeBeatMap, IBeatMap*& beatMap, int, int, int,
                                   TScanCallback callback, void* user)
{
    if (makePeaks == 0 && makeBeatMap == 0)
    {
        if (length != nullptr && *length == 0.0 && mDestFormat->nSamplesPerSec > 0)
            *length = static_cast<double>(get_total_samples()) * 1000.0 / mDestFormat->nSamplesPerSec;
        return;
    }
    if (cancelled != 0 || dataStart < 0 || dataEnd <= dataStart || mOpen == 0)
        return;
    if (mAsleep != 0)
        Sleep(false);
    readers::ScanTargets targets(stream, *mDestFormat, makePeaks, makeBeatMap, peaks, beatMap);
    std::int64_t total = 0;
    FLAC__uint64 previous = 0;
    get_decode_position(&previous);
    for (;;)
    {
        const bool progressed = process_single();
        const std::uint32_t staged = StagedBytes();
        if (staged > 0)
        {
            total += staged;
            targets.Write(mStaging.data() + mStagingStart, staged);
            FLAC__uint64 now = previous;
            get_decode_position(&now);
            const std::int64_t advance = static_cast<std::int64_t>(now) - static_cast<std::int64_t>(previous);
            previous = now;
            if (processed != nullptr)
                *processed += static_cast<LONG>(staged);
            mStaging.clear();
            mStagingStart = 0;
            if (callback != nullptr && callback(static_cast<DWORD>(advance > 0 ? advance : 0), user) == 0)
            {
                targets.Cancel();
                return;
            }
        }
        else if (Finished() || !progressed)
            break;
    }
    if (length != nullptr && mDestFormat->nAvgBytesPerSec > 0)
        *length = static_cast<double>(total) * 1000.0 / mDestFormat->nAvgBytesPerSec;
    targets.Finish();
}
