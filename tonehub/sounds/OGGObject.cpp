#include "tonehub/sounds/OGGObject.h"

#include "ReaderScan.h"
#include "fileutil/CRefObj.h"
#include "fileutil/Log.h"
#include "platform/lasterror.h"
#include "tonehub/sounds/CId3Tag.h"
#include "tonehub/sounds/SampleFormat.h"
#include "tonehub/sounds/TMusicInfo.h"
#include "utilities/TextHelpers.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// vorbisfile input over the reader's file handle; the data source is the
// address of that handle so that sleep can take the file away and give it back.
size_t readInput(void* buffer, size_t size, size_t count, void* source)
{
    std::FILE* file = *static_cast<std::FILE**>(source);
    return file != nullptr ? std::fread(buffer, size, count, file) : 0;
}

int seekInput(void* source, ogg_int64_t offset, int whence)
{
    std::FILE* file = *static_cast<std::FILE**>(source);
    return file != nullptr ? fseeko(file, static_cast<off_t>(offset), whence) : -1;
}

int closeInput(void* source)
{
    auto** file = static_cast<std::FILE**>(source);
    if (*file != nullptr)
        std::fclose(*file);
    *file = nullptr;
    return 0;
}

long tellInput(void* source)
{
    std::FILE* file = *static_cast<std::FILE**>(source);
    return file != nullptr ? static_cast<long>(ftello(file)) : -1;
}

const ov_callbacks kCallbacks = {readInput, seekInput, closeInput, tellInput};

// The file handle lives beside the decoder state; vorbisfile keeps the
// address it was given as its data source.
std::FILE** fileSlot(OggVorbis_File& state)
{
    return static_cast<std::FILE**>(state.datasource);
}

void copyComment(vorbis_comment* comments, const char* name, char* out, unsigned size)
{
    if (const char* value = vorbis_comment_query(comments, name, 0))
        CopyCharToTChar(value, out, size);
}

int commentNumber(vorbis_comment* comments, const char* name)
{
    const char* value = vorbis_comment_query(comments, name, 0);
    return value != nullptr ? std::atoi(value) : 0;
}

// "(N)" with at most three digits; -1 for any other text.
int bracketedGenre(const char* text)
{
    if (text[0] != '(')
        return -1;
    int n = 0;
    int digits = 0;
    const char* p = text + 1;
    while (std::isdigit(static_cast<unsigned char>(*p)) && digits < 4)
    {
        n = n * 10 + (*p - '0');
        ++p;
        ++digits;
    }
    if (digits > 3 || *p != ')' || p[1] != 0)
        return -1;
    return n;
}
}

OGGObject::OGGObject(const WAVEFORMATEX* format, DWORD callerValue) : ACMObject(format, callerValue)
{
    WAVEFORMATEX dest{};
    dest.wFormatTag = WAVE_FORMAT_PCM;
    dest.nChannels = format != nullptr ? format->nChannels : 2;
    dest.nSamplesPerSec = format != nullptr ? format->nSamplesPerSec : 44100;
    dest.wBitsPerSample = 16;
    SetDestFormat(&dest);
}

OGGObject::OGGObject(const OGGObject& other) : ACMObject(other), mLoopData(other.mLoopData)
{
    if (other.mDestFormat != nullptr)
        SetDestFormat(other.mDestFormat);
    char path[260];
    std::memcpy(path, other.mPath, sizeof(path));
    Open(path);
}

OGGObject::~OGGObject()
{
    Close();
}

ACMObject* OGGObject::Copy()
{
    auto* copy = new (std::nothrow) OGGObject(*this);
    if (copy != nullptr && !copy->IsOpen())
    {
        delete copy;
        return nullptr;
    }
    return copy;
}

int OGGObject::SetDestFormat(const WAVEFORMATEX* format)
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

bool OGGObject::Open(const char* path)
{
    if (mOpen != 0)
        return true;
    if (path == nullptr)
        return false;
    std::FILE* file = readers::OpenForReading(path, nullptr);
    if (file == nullptr)
        return false;
    // The handle's slot must stay where vorbisfile can find it: keep it on the heap.
    auto** slot = new (std::nothrow) std::FILE*(file);
    if (slot == nullptr)
    {
        std::fclose(file);
        return false;
    }
    if (ov_open_callbacks(slot, &mState, nullptr, 0, kCallbacks) < 0)
    {
        // A failed open leaves the file to the caller.
        closeInput(slot);
        delete slot;
        mState = OggVorbis_File{};
        return false;
    }
    if (path != mPath)
    {
        std::strncpy(mPath, path, sizeof(mPath) - 1);
        mPath[sizeof(mPath) - 1] = 0;
    }
    mOpen = 1;
    mEndOfStream = 0;
    return true;
}

bool OGGObject::Open(CRefObj* stream)
{
    if (mOpen != 0)
        return true;
    return Open(readers::StreamPath(stream));
}

bool OGGObject::LoadInfo(CRefObj* stream, TMusicInfo* music)
{
    if (!Open(stream))
    {
        Close();
        SetLastError(0x2000011B);
        return false;
    }
    if (mAsleep != 0)
        Sleep(false);
    vorbis_info* info = ov_info(&mState, -1);
    if (info == nullptr || info->channels <= 0 || info->rate <= 0)
    {
        Close();
        SetLastError(0x2000011B);
        return false;
    }
    mDestFormat->nSamplesPerSec = static_cast<DWORD>(info->rate);
    mDestFormat->nChannels = static_cast<WORD>(info->channels);
    mDestFormat->wBitsPerSample = 16;
    mDestFormat->nBlockAlign = static_cast<WORD>(2 * info->channels);
    mDestFormat->nAvgBytesPerSec = mDestFormat->nBlockAlign * mDestFormat->nSamplesPerSec;
    if (mSourceFormat != nullptr)
        mSourceFormat->nAvgBytesPerSec = static_cast<DWORD>(ov_bitrate(&mState, -1) / 8);
    if (stream == nullptr || stream->SetDataOffsets(0, stream->Size()) == 0)
        return false;
    GetComments(music);
    return true;
}

void OGGObject::GetComments(TMusicInfo* music)
{
    vorbis_comment* comments = mOpen != 0 ? ov_comment(&mState, -1) : nullptr;
    if (comments == nullptr)
        return;
    for (int i = 0; i < comments->comments; ++i)
        LogFmtA("%s\n", comments->user_comments[i]);
    LogFmtA("Encoded by: %s\n\n", comments->vendor != nullptr ? comments->vendor : "");
    if (music != nullptr)
    {
        copyComment(comments, "TITLE", music->title, sizeof(music->title));
        copyComment(comments, "ARTIST", music->artist, sizeof(music->artist));
        copyComment(comments, "ALBUM", music->album, sizeof(music->album));
        copyComment(comments, "DESCRIPTION", music->comment, sizeof(music->comment));
        copyComment(comments, "ENCODER", music->encoder, sizeof(music->encoder));
        copyComment(comments, "COPYRIGHT", music->copyright, sizeof(music->copyright));
        char genre[1024] = {};
        copyComment(comments, "GENRE", genre, sizeof(genre));
        if (genre[0] != 0)
        {
            const int n = bracketedGenre(genre);
            if (n >= 0 && n <= 254)
            {
                music->genreIndex = n;
                std::snprintf(music->genreText, sizeof(music->genreText), "(%d)", n);
            }
            else
            {
                std::strcpy(music->genreText, genre);
                CId3Tag tag;
                tag.genreString(genre, 0);
                if (tag.getGenreIndex() != 255)
                {
                    music->genreIndex = tag.getGenreIndex();
                    std::snprintf(music->genreText, sizeof(music->genreText), "(%d)", music->genreIndex);
                }
            }
        }
        if (vorbis_comment_query(comments, "DATE", 0) != nullptr)
            music->year = commentNumber(comments, "DATE");
        if (vorbis_comment_query(comments, "TRACKNUMBER", 0) != nullptr)
            music->track = commentNumber(comments, "TRACKNUMBER");
    }
    mLoopData.loop = commentNumber(comments, "LOOP") != 0 ? 1 : 0;
    if (mLoopData.loop == 0)
        return;
    mLoopData.beats = commentNumber(comments, "LOOPBEATS");
    mLoopData.hasKey = commentNumber(comments, "LOOPHASKEY") != 0 ? 1 : 0;
    mLoopData.key = commentNumber(comments, "LOOPKEY");
    mLoopData.isMajor = commentNumber(comments, "LOOPISMAJOR") != 0 ? 1 : 0;
    mLoopData.timeSigNumerator = commentNumber(comments, "LOOPTIMESIGNATURENUMERATOR");
    mLoopData.timeSigDenominator = commentNumber(comments, "LOOPTIMESIGNATUREDENOMINATOR");
    copyComment(comments, "LOOPGENRE", mLoopData.genre, sizeof(mLoopData.genre));
    copyComment(comments, "LOOPINSTRUMENT", mLoopData.instrument, sizeof(mLoopData.instrument));
    copyComment(comments, "LOOPMOOD1", mLoopData.mood1, sizeof(mLoopData.mood1));
    copyComment(comments, "LOOPMOOD2", mLoopData.mood2, sizeof(mLoopData.mood2));
    mLoopData.loopId = commentNumber(comments, "LOOPID");
    copyComment(comments, "URL", mLoopData.url, sizeof(mLoopData.url));
    const int samples = commentNumber(comments, "LOOPSAMPLES");
    if (samples != 0 && mLoopData.beats > 0 && mDestFormat->nSamplesPerSec > 0)
        mLoopData.tempo =
            60000.0 / ((static_cast<double>(samples) / mDestFormat->nSamplesPerSec * 1000.0) / mLoopData.beats);
}

int OGGObject::Read(BYTE* destination, DWORD bytes)
{
    if (mAsleep != 0)
        Sleep(false);
    if (mOpen == 0 || destination == nullptr)
        return 0;
    DWORD delivered = 0;
    int failures = 0;
    while (delivered < bytes)
    {
        int section = 0;
        const long got = ov_read(&mState, reinterpret_cast<char*>(destination) + delivered,
                                 static_cast<int>(bytes - delivered), 0, 2, 1, &section);
        if (got == 0)
        {
            mEndOfStream = 1;
            break;
        }
        if (got > 0)
        {
            delivered += static_cast<DWORD>(got);
            failures = 0;
        }
        // Holes are skipped; a stream that only fails ends the read.
        else if (++failures > 64)
        {
            mEndOfStream = 1;
            break;
        }
    }
    return static_cast<int>(delivered);
}

int OGGObject::Seek(std::uint64_t pcmBytePosition)
{
    if (mAsleep != 0)
        Sleep(false);
    if (mOpen == 0 || mDestFormat->nBlockAlign == 0)
        return 0;
    if (ov_pcm_seek(&mState, static_cast<ogg_int64_t>(pcmBytePosition / mDestFormat->nBlockAlign)) != 0)
        return 0;
    mEndOfStream = 0;
    return 1;
}

bool OGGObject::Close()
{
    if (mOpen != 0)
    {
        std::FILE** slot = fileSlot(mState);
        ov_clear(&mState);
        if (slot != nullptr)
        {
            closeInput(slot);
            delete slot;
        }
        mState = OggVorbis_File{};
    }
    mOpen = 0;
    return true;
}

std::int32_t OGGObject::GetBitRate()
{
    return mOpen != 0 ? static_cast<std::int32_t>(ov_bitrate(&mState, -1)) : 0;
}

std::int64_t OGGObject::GetByteOffset()
{
    return mOpen != 0 ? static_cast<std::int32_t>(ov_raw_tell(&mState)) : 0;
}

void OGGObject::Sleep(bool asleep)
{
    if (mOpen == 0)
        return;
    std::FILE** slot = fileSlot(mState);
    if (slot == nullptr)
        return;
    if (!readers::SleepFile(*slot, mSleepPosition, mAsleep, mPath, asleep))
        Close();
}

bool OGGObject::MoveFilePath(const char* newPath)
{
    if (newPath == nullptr)
        return false;
    std::strncpy(mPath, newPath, sizeof(mPath) - 1);
    mPath[sizeof(mPath) - 1] = 0;
    return true;
}

CACMBuffer* OGGObject::NewBuffer(CACMBuffer& other)
{
    return new (std::nothrow) OGGBuffer(static_cast<OGGBuffer&>(other));
}

CACMBuffer* OGGObject::NewBuffer(CSeekMap* seekMap)
{
    return new (std::nothrow) OGGBuffer(seekMap);
}

int OGGObject::GetSrcFormatStr(char* text, LONG maxLength)
{
    if (text == nullptr || maxLength <= 0)
        return 1;
    vorbis_info* info = mOpen != 0 ? ov_info(&mState, -1) : nullptr;
    long nominal = info != nullptr ? info->bitrate_nominal : -1;
    const long upper = info != nullptr ? info->bitrate_upper : -1;
    const long lower = info != nullptr ? info->bitrate_lower : -1;
    const long kbits = (nominal > 0 ? nominal : (mOpen != 0 ? ov_bitrate(&mState, -1) : 0)) / 1000;
    const char* modeKey = (upper == nominal && lower == nominal) ? "FS_CBR"
                          : (upper == -1 && lower == -1)        ? "FS_ABR"
                                                                : "FS_VBR";
    char mode[32], channels[32], format[32];
    readers::EngineText(modeKey, mode, sizeof(mode));
    readers::EngineText(mDestFormat->nChannels == 2 ? "FS_STEREO" : "FS_MONO", channels, sizeof(channels));
    readers::EngineText("FS_OGG_FORMAT", format, sizeof(format));
    std::snprintf(text, static_cast<size_t>(maxLength), "%s %ld kbit/s, %s, %s", format, kbits, mode, channels);
    return 1;
}

void OGGObject::ParseScanAndBuild(CRefObj* stream, CSeekMap*&, NewPeaks*& peaks, double* length, LONG* processed,
                                  LONG dataStart, LONG dataEnd, int cancelled, int, int makePeaks, int, LONG,
                                  int makeBeatMap, IBeatMap*& beatMap, int, int, int, TScanCallback callback,
                                  void* user)
{
    if (makePeaks == 0 && makeBeatMap == 0)
    {
        if (length != nullptr && *length == 0.0 && mOpen != 0)
        {
            const double t = ov_time_total(&mState, -1);
            if (t != OV_EINVAL)
                *length = t * 1000.0;
        }
        return;
    }
    if (cancelled != 0 || dataStart < 0 || dataEnd <= dataStart || mOpen == 0)
        return;
    if (mAsleep != 0)
        Sleep(false);
    readers::ScanTargets targets(stream, *mDestFormat, makePeaks, makeBeatMap, peaks, beatMap);
    std::int64_t total = 0;
    std::int64_t previous = ov_raw_tell(&mState);
    std::int64_t advance = 0;
    int failures = 0;
    for (;;)
    {
        int section = 0;
        const long got = ov_read(&mState, mScanBuffer, sizeof(mScanBuffer), 0, 2, 1, &section);
        if (got == 0)
            break;
        if (got > 0)
        {
            failures = 0;
            total += got;
            targets.Write(mScanBuffer, static_cast<std::uint32_t>(got));
            const std::int64_t now = ov_raw_tell(&mState);
            advance = now - previous;
            previous = now;
            if (processed != nullptr)
                *processed += static_cast<LONG>(advance);
        }
        else if (++failures > 64)
            break;
        if (callback != nullptr && advance != 0 && callback(static_cast<DWORD>(advance), user) == 0)
        {
            targets.Cancel();
            return;
        }
    }
    if (length != nullptr && mDestFormat->nAvgBytesPerSec > 0)
        *length = static_cast<double>(total) * 1000.0 / mDestFormat->nAvgBytesPerSec;
    targets.Finish();
}
