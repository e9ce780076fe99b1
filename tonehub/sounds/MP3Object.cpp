#include "tonehub/sounds/MP3Object.h"

#include "ReaderScan.h"
#include "fileutil/CRefObj.h"
#include "platform/lasterror.h"
#include "tonehub/sounds/SampleFormat.h"

#include <mpg123.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace
{
std::mutex gLibraryLock;
int gInstances = 0;

void libraryAcquire()
{
    std::lock_guard<std::mutex> lock(gLibraryLock);
    if (gInstances++ == 0)
        mpg123_init();
}

void libraryRelease()
{
    std::lock_guard<std::mutex> lock(gLibraryLock);
    if (--gInstances == 0)
        mpg123_exit();
}

// Input functions over the reader's own file field (the handle is the address
// of that field, so a file reopened after sleep is picked up).
ssize_t readInput(void* handle, void* buffer, size_t count)
{
    std::FILE* file = *static_cast<std::FILE**>(handle);
    if (file == nullptr)
        return 0;
    return static_cast<ssize_t>(std::fread(buffer, 1, count, file));
}

off_t seekInput(void* handle, off_t offset, int whence)
{
    std::FILE* file = *static_cast<std::FILE**>(handle);
    if (file == nullptr)
        return 0;
    if (fseeko(file, offset, whence) != 0)
        return -1;
    return ftello(file);
}

void pcm16Dest(WAVEFORMATEX& dest, WORD channels, DWORD rate)
{
    std::memset(&dest, 0, sizeof(dest));
    dest.wFormatTag = WAVE_FORMAT_PCM;
    dest.nChannels = channels;
    dest.nSamplesPerSec = rate;
    dest.wBitsPerSample = 16;
    dest.nBlockAlign = static_cast<WORD>(2 * channels);
    dest.nAvgBytesPerSec = rate * dest.nBlockAlign;
}

void copyPath16(char16_t* out, const char* path)
{
    // The path as UTF-16 (only kept for reopening; the file is opened by bytes).
    size_t i = 0;
    for (; path[i] != 0 && i < 259; ++i)
        out[i] = static_cast<unsigned char>(path[i]);
    out[i] = 0;
}
}

MP3Object::MP3Object(const WAVEFORMATEX* format, DWORD callerValue) : ACMObject(format, callerValue)
{
    libraryAcquire();
    WAVEFORMATEX dest;
    pcm16Dest(dest, format != nullptr ? format->nChannels : 2, format != nullptr ? format->nSamplesPerSec : 44100);
    SetDestFormat(&dest);
    mHandle = mpg123_new(nullptr, nullptr);
}

MP3Object::MP3Object(const MP3Object& other) : ACMObject(other)
{
    libraryAcquire();
    if (other.mDestFormat != nullptr)
        SetDestFormat(other.mDestFormat);
    mHandle = mpg123_new(nullptr, nullptr);
    char path[260];
    std::memcpy(path, other.mPath, sizeof(path));
    Open(path, const_cast<MP3Object*>(&other));
}

MP3Object::~MP3Object()
{
    Close();
    if (mHandle != nullptr)
        mpg123_delete(mHandle);
    mHandle = nullptr;
    libraryRelease();
}

ACMObject* MP3Object::Copy()
{
    auto* copy = new (std::nothrow) MP3Object(*this);
    if (copy != nullptr && !copy->IsOpen())
    {
        delete copy;
        return nullptr;
    }
    return copy;
}

int MP3Object::SetDestFormat(const WAVEFORMATEX* format)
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

bool MP3Object::Open(const char* path, MP3Object* other)
{
    if (mHandle == nullptr || path == nullptr)
        return false;
    if (path != mPath)
    {
        std::strncpy(mPath, path, sizeof(mPath) - 1);
        mPath[sizeof(mPath) - 1] = 0;
    }
    if (mFile != nullptr)
    {
        mpg123_close(mHandle);
        std::fclose(mFile);
        mFile = nullptr;
    }
    bool wide = false;
    mFile = readers::OpenForReading(mPath, &wide);
    if (mFile == nullptr)
        return false;
    if (wide)
    {
        copyPath16(mWidePath, mPath);
        mWidePathUsed = 1;
    }
    mpg123_replace_reader_handle(mHandle, readInput, seekInput, nullptr);
    if (mpg123_open_handle(mHandle, &mFile) != MPG123_OK)
        return false;
    if (other != nullptr && other->mHandle != nullptr)
    {
        off_t* offsets = nullptr;
        off_t step = 0;
        size_t fill = 0;
        if (mpg123_index(other->mHandle, &offsets, &step, &fill) == MPG123_ERR ||
            mpg123_set_index(mHandle, offsets, step, fill) == MPG123_ERR)
        {
            mpg123_close(mHandle);
            return false;
        }
        mpg123_getformat(mHandle, nullptr, nullptr, nullptr);
    }
    else if (mpg123_scan(mHandle) != MPG123_OK)
        return false;
    mOpen = 1;
    mEndOfStream = 0;
    return true;
}

bool MP3Object::Open(CRefObj* stream)
{
    if (mOpen != 0)
        return true;
    return Open(readers::StreamPath(stream), nullptr);
}

bool MP3Object::LoadInfo(CRefObj* stream)
{
    bool ok = true;
    if (mOpen == 0 && !Open(readers::StreamPath(stream), nullptr))
        ok = false;
    if (ok && mAsleep != 0)
        Sleep(false);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    int bytesPerSample = 0;
    if (ok && mpg123_getformat(mHandle, &rate, &channels, &encoding) != MPG123_OK)
        ok = false;
    if (ok)
    {
        bytesPerSample = mpg123_encsize(encoding);
        ok = bytesPerSample != 0 && rate > 0 && channels > 0;
    }
    if (!ok)
    {
        if (mHandle != nullptr)
            mpg123_close(mHandle);
        if (mFile != nullptr)
            std::fclose(mFile);
        mFile = nullptr;
        mOpen = 0;
        SetLastError(0x20000109);
        return false;
    }
    mDestFormat->nSamplesPerSec = static_cast<DWORD>(rate);
    mDestFormat->nChannels = static_cast<WORD>(channels);
    mDestFormat->nBlockAlign = static_cast<WORD>(channels * bytesPerSample);
    mDestFormat->nAvgBytesPerSec = mDestFormat->nBlockAlign * static_cast<DWORD>(rate);
    if (mSourceFormat != nullptr)
        mSourceFormat->nAvgBytesPerSec = static_cast<DWORD>(GetBitRate() * 125);
    return stream != nullptr && stream->SetDataOffsets(0, stream->Size()) != 0;
}

int MP3Object::Read(BYTE* destination, DWORD bytes)
{
    if (mAsleep != 0)
        Sleep(false);
    if (mOpen == 0 || destination == nullptr)
        return 0;
    size_t done = 0;
    const int result = mpg123_read(mHandle, destination, bytes, &done);
    if (result == MPG123_DONE)
        mEndOfStream = 1;
    return static_cast<int>(done);
}

int MP3Object::Seek(std::uint64_t pcmBytePosition)
{
    if (mAsleep != 0)
        Sleep(false);
    if (mOpen == 0 || mDestFormat == nullptr || mDestFormat->nBlockAlign == 0)
        return 0;
    const off_t result =
        mpg123_seek(mHandle, static_cast<off_t>(pcmBytePosition / mDestFormat->nBlockAlign), SEEK_SET);
    mEndOfStream = 0;
    return result >= 0 ? 1 : 0;
}

bool MP3Object::Close()
{
    if (mHandle != nullptr)
        mpg123_close(mHandle);
    if (mFile != nullptr)
        std::fclose(mFile);
    mFile = nullptr;
    mOpen = 0;
    return true;
}

std::int32_t MP3Object::GetBitRate()
{
    mpg123_frameinfo info{};
    if (mHandle == nullptr || mpg123_info(mHandle, &info) != MPG123_OK)
        return 0;
    return info.bitrate;
}

std::int64_t MP3Object::GetByteOffset()
{
    if (mHandle == nullptr)
        return 0;
    return static_cast<std::int32_t>(mpg123_tell_stream(mHandle));
}

void MP3Object::Sleep(bool asleep)
{
    if (!readers::SleepFile(mFile, mSleepPosition, mAsleep, mPath, asleep))
        mOpen = 0;
}

bool MP3Object::MoveFilePath(const char* newPath)
{
    if (newPath == nullptr)
        return false;
    std::strncpy(mPath, newPath, sizeof(mPath) - 1);
    mPath[sizeof(mPath) - 1] = 0;
    copyPath16(mWidePath, mPath);
    return true;
}

CACMBuffer* MP3Object::NewBuffer(CACMBuffer& other)
{
    return new (std::nothrow) MP3Buffer(static_cast<MP3Buffer&>(other));
}

CACMBuffer* MP3Object::NewBuffer(CSeekMap* seekMap)
{
    return new (std::nothrow) MP3Buffer(seekMap);
}

int MP3Object::GetSrcFormatStr(char* text, LONG maxLength)
{
    if (text == nullptr || maxLength <= 0)
        return 1;
    mpg123_frameinfo info{};
    if (mHandle != nullptr)
        mpg123_info(mHandle, &info);
    const char* modeKey = "FS_STEREO";
    switch (info.mode)
    {
        case MPG123_M_JOINT:
            modeKey = "FS_JSTEREO";
            break;
        case MPG123_M_DUAL:
            modeKey = "FS_DUAL_CHANNEL";
            break;
        case MPG123_M_MONO:
            modeKey = "FS_MONO";
            break;
        default:
            break;
    }
    const char* rateKey = info.vbr == MPG123_ABR ? "FS_ABR" : info.vbr == MPG123_VBR ? "FS_VBR" : "FS_CBR";
    const char* versionKey =
        info.version == MPG123_2_0 ? "IDS_MPEG2" : info.version == MPG123_2_5 ? "IDS_MPEG2_5" : "IDS_MPEG1";
    char mode[32], rate[32], version[16], format[32];
    readers::EngineText(modeKey, mode, sizeof(mode));
    readers::EngineText(rateKey, rate, sizeof(rate));
    readers::EngineText(versionKey, version, sizeof(version));
    readers::EngineText("FS_MP3_FORMAT", format, sizeof(format));
    // The format text comes from a file: only its numbers and texts in the expected order are used.
    std::snprintf(text, static_cast<size_t>(maxLength), "%s %d kbit/s, %s layer %d, %s, %s", format, info.bitrate,
                  version, info.layer, mode, rate);
    return 1;
}

void MP3Object::ParseScanAndBuild(CRefObj* stream, CSeekMap*&, NewPeaks*& peaks, double* length, LONG* processed,
                                  LONG dataStart, LONG dataEnd, int cancelled, int, int makePeaks, int, LONG,
                                  int makeBeatMap, IBeatMap*& beatMap, int, int, int, TScanCallback callback,
                                  void* user)
{
    if (makePeaks == 0 && makeBeatMap == 0)
    {
        if (length != nullptr && *length == 0.0 && mHandle != nullptr && mDestFormat->nSamplesPerSec > 0)
        {
            const off_t n = mpg123_length(mHandle);
            if (n != MPG123_ERR)
                *length = static_cast<double>(n) * 1000.0 / mDestFormat->nSamplesPerSec;
        }
        return;
    }
    if (cancelled != 0 || dataStart < 0 || dataEnd <= dataStart || mOpen == 0)
        return;
    if (mAsleep != 0)
        Sleep(false);
    readers::ScanTargets targets(stream, *mDestFormat, makePeaks, makeBeatMap, peaks, beatMap);
    std::int64_t total = 0;
    std::int64_t previous = mpg123_tell_stream(mHandle);
    for (;;)
    {
        size_t done = 0;
        const int result = mpg123_read(mHandle, mScanBuffer, sizeof(mScanBuffer), &done);
        if (done > 0)
        {
            total += static_cast<std::int64_t>(done);
            targets.Write(mScanBuffer, static_cast<std::uint32_t>(done));
            const std::int64_t now = mpg123_tell_stream(mHandle);
            const std::int64_t advance = now - previous;
            previous = now;
            if (processed != nullptr)
                *processed += static_cast<LONG>(done);
            if (callback != nullptr && callback(static_cast<DWORD>(advance > 0 ? advance : 0), user) == 0)
            {
                targets.Cancel();
                return;
            }
        }
        // Any error without output ends the scan (a truncated last frame included).
        else if (result == MPG123_DONE || result == MPG123_ERR || result != MPG123_NEW_FORMAT)
            break;
    }
    if (length != nullptr && mDestFormat->nAvgBytesPerSec > 0)
        *length = static_cast<double>(total) * 1000.0 / mDestFormat->nAvgBytesPerSec;
    targets.Finish();
}
