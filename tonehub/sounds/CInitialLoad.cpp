#include "tonehub/sounds/CInitialLoad.h"

#include "fileutil/CFileObj.h"
#include "fileutil/CRIFF.h"
#include "fileutil/Log.h"
#include "fileutil/PathHelpers.h"
#include "ReaderScan.h"
#include "platform/lasterror.h"
#include "tonehub/sounds/ACMObject.h"
#include "tonehub/sounds/AiffTools.h"
#include "tonehub/sounds/CCDAParser.h"
#include "tonehub/sounds/CId3Tag.h"
#include "tonehub/sounds/CId3TagV2.h"
#include "tonehub/sounds/CMP3Info.h"
#include "tonehub/sounds/CSeekMap.h"
#include "tonehub/sounds/IBeatMap.h"
#include "tonehub/sounds/NewPeaks.h"
#include "tonehub/sounds/SoundMixerLinks.h"
#include "tonehub/sounds/TMusicInfo.h"
#include "utilities/TextHelpers.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace
{
constexpr DWORD kWAVE = MakeChunkID('W', 'A', 'V', 'E');
constexpr DWORD kRMP3 = MakeChunkID('R', 'M', 'P', '3');
constexpr DWORD kCDDA = MakeChunkID('C', 'D', 'D', 'A');
constexpr DWORD kFmt = MakeChunkID('f', 'm', 't', ' ');
constexpr DWORD kDs64 = MakeChunkID('d', 's', '6', '4');
constexpr DWORD kAcid = MakeChunkID('a', 'c', 'i', 'd');
constexpr DWORD kInfo = MakeChunkID('I', 'N', 'F', 'O');
// A "fmt " chunk is a few dozen bytes; anything this large is not a format.
constexpr DWORD kMaxFmtChunk = 65536;
// INFO texts are short; larger sub-chunks are read only this far.
constexpr DWORD kMaxInfoChunk = 1 << 20;
constexpr std::int64_t kFourGiB = 0x100000000ll;

std::atomic<SoundReaderMaker> gMakers[4];

// Hands the reads of a tag reader that wants a disk file to any stream.
class StreamReadAdapter : public CFileObj
{
public:
    explicit StreamReadAdapter(CRefObj* stream) : mStream(stream) {}
    int Read(void* buffer, int count) override { return mStream->Read(buffer, count); }

private:
    CRefObj* mStream;
};

// Reads the ID3v2 tag of size bytes at offset into music; the stream position is kept.
void readId3v2(CRefObj* stream, std::int64_t offset, std::uint32_t size, TMusicInfo& music)
{
    const std::int64_t position = stream->Tell();
    if (stream->Seek(offset, 0) != 0)
    {
        CId3TagV2 tag(size);
        auto* file = dynamic_cast<CFileObj*>(stream);
        StreamReadAdapter adapter(stream);
        if (tag.Read(file != nullptr ? file : &adapter, size))
            tag.GetMusicInfo(&music);
        else
            Log("CInitialLoad: the ID3v2 tag could not be read");
    }
    stream->Seek(position, 0);
}

int makerIndex(SoundReaderKind kind)
{
    return static_cast<int>(kind);
}

std::uint32_t le32(const BYTE* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t le16(const BYTE* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

const char* pathOf(CRefObj* stream)
{
    if (stream != nullptr && stream->Type() == REFOBJ_TYPE_FILE)
        if (auto* file = dynamic_cast<CFileObj*>(stream))
            return file->FilePath();
    return "";
}

bool hasMp3Extension(const char* path)
{
    return HasFileExtension(path, "mp3") != 0 || HasFileExtension(path, "mp2") != 0 ||
           HasFileExtension(path, "mp1") != 0;
}

WAVEFORMATEX* newFormatBlock(size_t bytes)
{
    return static_cast<WAVEFORMATEX*>(std::calloc(1, bytes < sizeof(WAVEFORMATEX) ? sizeof(WAVEFORMATEX) : bytes));
}

// "n" or "n/m" (within its first 16 characters): numbers outside 1..99 become -1.
void parseTrack(const char* text, std::int32_t& track, std::int32_t& total)
{
    char head[17] = {};
    std::strncpy(head, text, 16);
    char* slash = std::strchr(head, '/');
    const int n = std::atoi(head);
    track = (n >= 1 && n <= 99) ? n : -1;
    if (slash != nullptr && slash[1] != 0)
    {
        const int m = std::atoi(slash + 1);
        total = (m >= 1 && m <= 99) ? m : -1;
    }
}
}

void SetSoundReaderMaker(SoundReaderKind kind, SoundReaderMaker maker)
{
    gMakers[makerIndex(kind)] = maker;
}

CInitialLoad::CInitialLoad() = default;

CInitialLoad::~CInitialLoad()
{
    std::free(mFormat);
    mFormat = nullptr;
    delete mDecoder;
    mDecoder = nullptr;
    CSeekMap::Release(mSeekMap);
    delete mPeaks;
    mPeaks = nullptr;
    delete mBeatMap;
    mBeatMap = nullptr;
    delete mMusicInfo;
    mMusicInfo = nullptr;
}

WAVEFORMATEX* CInitialLoad::StealWaveFomatEx()
{
    WAVEFORMATEX* format = mFormat;
    mFormat = nullptr;
    return format;
}

ACMObject* CInitialLoad::StealACMObject()
{
    ACMObject* decoder = mDecoder;
    mDecoder = nullptr;
    return decoder;
}

TMusicInfo* CInitialLoad::StealMusicInfo()
{
    TMusicInfo* info = mMusicInfo;
    mMusicInfo = nullptr;
    return info;
}

IBeatMap* CInitialLoad::StealBeatMap()
{
    IBeatMap* map = mBeatMap;
    mBeatMap = nullptr;
    return map;
}

int CInitialLoad::DoInitialLoad(CRefObj* stream, int, int decoderOption, int peaksForDecoded, int peaksForPCM,
                                LONG value, TScanCallback callback, void* user, int beatMap, int)
{
    SetLastError(0);
    mBigEndian = false;
    if (stream == nullptr)
        return 0;
    const std::int64_t remembered = stream->Tell();
    const char* path = pathOf(stream);

    CRIFF riff;
    _chunkInfo header;
    if (riff.Open(stream, &header) == 0)
    {
        if (hasMp3Extension(path))
        {
            return ReadAsMP3(stream, remembered, decoderOption, peaksForDecoded, peaksForPCM, value, callback, user,
                             beatMap);
        }
        SoundReaderKind kind = SoundReaderKind::FLAC;
        bool library = true;
        if (HasFileExtension(path, "flac") != 0)
            kind = SoundReaderKind::FLAC;
        else if (HasFileExtension(path, "wma") != 0)
            kind = SoundReaderKind::WMA;
        else if (HasFileExtension(path, "ogg") != 0)
            kind = SoundReaderKind::Ogg;
        else
            library = false;
        if (library)
        {
            stream->Seek(remembered, 0);
            int parsed = 0;
            switch (kind)
            {
            case SoundReaderKind::FLAC:
                parsed = ParseFLAC(stream);
                break;
            case SoundReaderKind::WMA:
                parsed = ParseWMA(stream);
                break;
            default:
                parsed = ParseOGG(stream);
                break;
            }
            if (parsed == 0)
                return 0;
            ParseScanAndBuildForCompressed(stream, decoderOption, peaksForDecoded, peaksForPCM, value, callback, user,
                                           beatMap);
            return 1;
        }
        if (HasFileExtension(path, "aif") == 0 && HasFileExtension(path, "aiff") == 0)
            return 0;

        auto* file = dynamic_cast<CFileObj*>(stream);
        AiffTools aiff;
        if (file == nullptr || !aiff.OpenAiffFile(file))
            return 0;
        const WAVEFORMATEX* f = aiff.GetWaveFormat();
        // The same layouts as WAV data: the sample buffer reads nothing else.
        if (f->nChannels < 1 || f->nChannels > 2 || f->wBitsPerSample < 8 || f->wBitsPerSample > 32 ||
            f->nSamplesPerSec == 0)
        {
            SetLastError(SND_ERR_UNSUPPORTED_PCM);
            return 0;
        }
        mFormat = newFormatBlock(sizeof(WAVEFORMATEX));
        if (mFormat == nullptr)
        {
            SetLastError(SND_ERR_NO_MEM);
            return 0;
        }
        *mFormat = *f;
        mDataStart = stream->GetDataStart();
        mDataEnd = stream->GetDataEnd();
        mBigEndian = true;
        mLoaded = 1;
        const AiffLoopData* loop = aiff.GetLoopData();
        mTempo = static_cast<float>(loop->tempo);
        mOneShot = loop->loopPresent == 0;
        mBeatCount = loop->beats;
        mMeterNumerator = loop->meterNumerator;
        mMeterDenominator = loop->meterDenominator;
        if (loop->rootNote > 0)
        {
            mKey = (loop->rootNote + 3) % 12;
            mScale = loop->scaleType;
            mRootKnown = true;
        }
        else
        {
            mKey = 0;
            mScale = 0;
            mRootKnown = false;
        }
        ParsePeaksForUncompressed(stream, peaksForPCM, value, callback, user, beatMap);
        return 1;
    }

    if (header.formType == kWAVE)
        return LoadWave(stream, riff, path, remembered, decoderOption, peaksForDecoded, peaksForPCM, value, callback,
                        user, beatMap);

    if (header.formType == kRMP3)
    {
        if (riff.SeekToChunk(FOURCC_DATA, 0, 0) == 0)
        {
            SetLastError(SND_RIFF_NO_DATA_CHUNK);
            return 0;
        }
        _chunkInfo master;
        _subChunk data;
        riff.GetCurrentChunkInfo(&master, &data);
        riff.SeekWithinCurrentChunk(0);
        if (ParseMP3(stream) == 0)
        {
            SetLastError(SND_ERR_NOT_MP3);
            return 0;
        }
        ParseScanAndBuildForCompressed(stream, decoderOption, peaksForDecoded, peaksForPCM, value, callback, user,
                                       beatMap);
        const std::int64_t excess = (mDataEnd - mDataStart) - static_cast<std::int64_t>(data.chunkSize);
        if (excess > 0)
            mDataEnd -= excess;
        return 1;
    }

    if (header.formType == kCDDA && HasFileExtension(path, "cda") != 0)
    {
        mFormat = newFormatBlock(sizeof(WAVEFORMATEX));
        if (mFormat == nullptr)
        {
            SetLastError(SND_ERR_NO_MEM);
            return 0;
        }
        mFormat->wFormatTag = WAVE_FORMAT_PCM;
        mFormat->nChannels = 2;
        mFormat->wBitsPerSample = 16;
        mFormat->nSamplesPerSec = 44100;
        mFormat->nBlockAlign = 4;
        mFormat->nAvgBytesPerSec = 176400;
        mFormat->cbSize = 0;
        CCDAParser parser;
        parser.Parse(stream);
        mDataStart = 0;
        mDataEnd = static_cast<std::int64_t>(parser.TrackLength() / 1000) * 176400;
        mLoaded = 1;
        ParsePeaksForUncompressed(stream, peaksForPCM, value, callback, user, beatMap);
        return 1;
    }

    if (hasMp3Extension(path))
        return ReadAsMP3(stream, remembered, decoderOption, peaksForDecoded, peaksForPCM, value, callback, user,
                         beatMap);
    SetLastError(SND_RIFF_NOT_SUPPORTED_FORM);
    return 0;
}

int CInitialLoad::ReadAsMP3(CRefObj* stream, std::int64_t remembered, int decoderOption, int peaksForDecoded,
                            int peaksForPCM, LONG value, TScanCallback callback, void* user, int beatMap)
{
    stream->Seek(remembered, 0);
    if (ParseMP3(stream) == 0)
        return 0;
    ParseScanAndBuildForCompressed(stream, decoderOption, peaksForDecoded, peaksForPCM, value, callback, user,
                                   beatMap);
    return 1;
}

int CInitialLoad::LoadWave(CRefObj* stream, CRIFF& riff, const char* path, std::int64_t remembered,
                           int decoderOption, int peaksForDecoded, int peaksForPCM, LONG value, TScanCallback callback,
                           void* user, int beatMap)
{
    _chunkInfo master;
    _subChunk current;
    riff.GetCurrentChunkInfo(&master, &current);
    const bool rf64 = riff.GetMasterStartChunk()->chunkID == FOURCC_RF64;
    const bool is64 = rf64 || stream->Size() > kFourGiB;
    std::int64_t ds64DataSize = 0;
    if (rf64 && riff.SeekToChunk(kDs64, 0, 1) != 0)
    {
        riff.GetCurrentChunkInfo(&master, &current);
        if (current.chunkSize == 28)
        {
            BYTE ds64[28];
            if (riff.ReadCurrentSubChunk(ds64, 28) == 28)
                ds64DataSize = static_cast<std::int64_t>(le32(ds64 + 8)) |
                               (static_cast<std::int64_t>(le32(ds64 + 12)) << 32);
            if (ds64DataSize < 0)
                ds64DataSize = 0;
        }
    }

    riff.SeekToLevelBeginning();
    if (riff.SeekToChunk(kFmt, 0, 0) == 0)
    {
        SetLastError(SND_RIFF_NO_FMT_CHUNK);
        return 0;
    }
    riff.GetCurrentChunkInfo(&master, &current);
    if (current.chunkSize > kMaxFmtChunk)
    {
        SetLastError(SND_RIFF_FMT_SHORT);
        return 0;
    }
    const DWORD fmtSize = current.chunkSize < sizeof(WAVEFORMATEX) ? static_cast<DWORD>(sizeof(WAVEFORMATEX))
                                                                   : current.chunkSize;
    mFormat = newFormatBlock(fmtSize);
    if (mFormat == nullptr)
    {
        SetLastError(SND_ERR_NO_MEM);
        return 0;
    }
    const int got = riff.ReadCurrentSubChunk(mFormat, static_cast<int>(current.chunkSize));
    if (got < static_cast<int>(current.chunkSize) || current.chunkSize < 16)
    {
        SetLastError(SND_RIFF_FMT_SHORT);
        return 0;
    }
    if (current.chunkSize < sizeof(WAVEFORMATEX))
        mFormat->cbSize = 0;
    // The extra bytes a format claims must lie inside the chunk.
    if (sizeof(WAVEFORMATEX) + mFormat->cbSize > fmtSize)
        mFormat->cbSize = static_cast<WORD>(fmtSize - sizeof(WAVEFORMATEX));

    if (mFormat->wFormatTag == WAVE_FORMAT_EXTENSIBLE)
    {
        const BYTE* tail = reinterpret_cast<const BYTE*>(mFormat) + sizeof(WAVEFORMATEX);
        if (mFormat->cbSize < 22)
        {
            Log("Wave Extensible Format without its sub-format not supported.");
            return 0;
        }
        GUID guid;
        std::memcpy(&guid, tail + 6, sizeof(GUID));
        static const BYTE kBaseTail[8] = {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        const bool base = guid.Data2 == 0x0000 && guid.Data3 == 0x0010 && std::memcmp(guid.Data4, kBaseTail, 8) == 0;
        if (base && (guid.Data1 == WAVE_FORMAT_PCM || guid.Data1 == WAVE_FORMAT_IEEE_FLOAT ||
                     guid.Data1 == WAVE_FORMAT_MPEGLAYER3))
        {
            mFormat->wFormatTag = static_cast<WORD>(guid.Data1);
        }
        else
        {
            LogFmtA("Wave Extensible Format {%08X-%04hX-%04hX-%02hhX%02hhX-%02hhX%02hhX%02hhX%02hhX%02hhX%02hhX} not "
                    "supported.",
                    static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                    guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
            return 0;
        }
    }

    const WORD tag = mFormat->wFormatTag;
    if (tag == WAVE_FORMAT_PCM || tag == WAVE_FORMAT_IEEE_FLOAT)
    {
        const WORD bits = mFormat->wBitsPerSample;
        const std::uint64_t block = static_cast<std::uint64_t>(bits) * mFormat->nChannels / 8;
        const std::uint64_t perSecond = block * mFormat->nSamplesPerSec;
        if (mFormat->nChannels < 1 || mFormat->nChannels > 2 ||
            (bits != 8 && bits != 16 && bits != 24 && bits != 32 && bits != 64) || mFormat->nSamplesPerSec == 0 ||
            perSecond > 0xFFFFFFFFull)
        {
            SetLastError(SND_ERR_UNSUPPORTED_PCM);
            return 0;
        }
        mFormat->nBlockAlign = static_cast<WORD>(block);
        mFormat->nAvgBytesPerSec = static_cast<DWORD>(perSecond);
        mFormat->cbSize = 0;
    }
    else if (tag == WAVE_FORMAT_MPEGLAYER3)
    {
        std::free(mFormat);
        mFormat = nullptr;
        return ReadAsMP3(stream, remembered, decoderOption, peaksForDecoded, peaksForPCM, value, callback, user,
                         beatMap);
    }
    else if (tag == WAVE_FORMAT_WMAUDIO2 && SoundWindowsMediaAvailable())
    {
        return 0;
    }
    else
    {
        // Compressed data is never handed on as PCM: without a decoder it is refused.
        if (!SoundEngineStarted())
        {
            SetLastError(SND_ERR_UNSUPPORTED_PCM);
            return 0;
        }
        mDecoder = new (std::nothrow) ACMObject(mFormat, 1);
        if (mDecoder == nullptr)
        {
            SetLastError(SND_ERR_NO_MEM);
            return 0;
        }
        mDecoder->ActivateDriver(1);
        if (mDecoder->SuggestPCMFormat() == 0)
        {
            delete mDecoder;
            mDecoder = nullptr;
            if (hasMp3Extension(path))
            {
                std::free(mFormat);
                mFormat = nullptr;
                return ReadAsMP3(stream, remembered, decoderOption, peaksForDecoded, peaksForPCM, value, callback,
                                 user, beatMap);
            }
            SetLastError(SND_ERR_UNSUPPORTED_PCM);
            return 0;
        }
    }

    // A RIFF size that ends before the chunks read so far: the file's length holds.
    _chunkInfo* riffHeader = riff.GetMasterChunk();
    const std::int64_t length = stream->Size();
    const std::int64_t riffEnd = static_cast<std::int64_t>(riffHeader->chunkSize) + 8;
    if (riff.LevelsDown() == 0 && riffEnd <= stream->Tell() && length > riffEnd)
    {
        const std::int64_t repaired = length - 8 > 0xFFFFFFFFll ? 0xFFFFFFFFll : length - 8;
        riffHeader->chunkSize = static_cast<DWORD>(repaired);
        riff.GetMasterStartChunk()->chunkSize = static_cast<DWORD>(repaired);
    }

    riff.SeekToLevelBeginning();
    if (riff.SeekToChunk(FOURCC_DATA, 0, 0) == 0)
    {
        SetLastError(SND_RIFF_NO_DATA_CHUNK);
        return 0;
    }
    riff.GetCurrentChunkInfo(&master, &current);
    if (current.chunkSize == 0)
    {
        SetLastError(SND_ERR_EMPTY_DATA);
        return 0;
    }
    mDataStart = riff.GetCurrentSubChunkOffset() + 8;
    if (ds64DataSize > 0)
        mDataEnd = mDataStart + ds64DataSize;
    else if (is64)
        mDataEnd = length;
    else
        mDataEnd = mDataStart + static_cast<std::int64_t>(current.chunkSize);
    if (mDataEnd > length)
        mDataEnd = length;
    if (mDataEnd <= mDataStart)
    {
        SetLastError(SND_ERR_EMPTY_DATA);
        return 0;
    }
    if (mDataStart > 0xFFFFFFFFll || stream->SetDataOffsets(static_cast<std::uint32_t>(mDataStart), mDataEnd) == 0)
    {
        SetLastError(SND_ERR_DATA_RANGE);
        return 0;
    }

    if (mDecoder == nullptr || mDecoder->IsACM() != 0)
        SetMusInfoFromWaveInfo(stream, &riff);
    ReadAcidChunk(riff);

    mLoaded = 1;
    if (mDecoder != nullptr)
        ParseScanAndBuildForCompressed(stream, decoderOption, peaksForDecoded, peaksForPCM, value, callback, user,
                                       beatMap);
    else
        ParsePeaksForUncompressed(stream, peaksForPCM, value, callback, user, beatMap);
    return 1;
}

void CInitialLoad::ReadAcidChunk(CRIFF& riff)
{
    riff.SeekToLevelBeginning();
    if (riff.SeekToChunk(kAcid, 0, 1) == 0)
        return;
    _chunkInfo master;
    _subChunk current;
    riff.GetCurrentChunkInfo(&master, &current);
    if (current.chunkSize != 24)
        return;
    BYTE acid[24];
    if (riff.ReadCurrentSubChunk(acid, 24) != 24)
        return;
    const std::uint32_t flags = le32(acid);
    const int root = le16(acid + 4);
    mOneShot = (flags & 1) != 0;
    mRootKnown = (flags & 2) != 0;
    mKey = (root + 3) % 12;
    mScale = mRootKnown ? 3 : 0;
    mBeatCount = static_cast<std::int32_t>(le32(acid + 12));
    mMeterDenominator = le16(acid + 16);
    mMeterNumerator = le16(acid + 18);
    float stored;
    std::memcpy(&stored, acid + 20, 4);

    double computed = 0.0;
    if (mFormat != nullptr && mFormat->nBlockAlign > 0 && mFormat->nSamplesPerSec > 0 && mBeatCount > 0)
    {
        const double frames = std::trunc(static_cast<double>(mDataEnd - mDataStart) / mFormat->nBlockAlign);
        const double msPerBeat = frames / mFormat->nSamplesPerSec * 1000.0 / mBeatCount;
        if (msPerBeat > 0.0)
            computed = 60000.0 / msPerBeat;
    }
    const double ratio = stored != 0.0f ? computed / stored : -1.0;
    if (computed > 0.0 && ratio >= 0.8 && ratio <= 1.2)
        mTempo = static_cast<float>(computed);
    else if (stored >= 1.0f && stored <= 1000.0f)
        mTempo = stored;
    else
        mTempo = static_cast<float>(computed);
}

int CInitialLoad::ParseMP3(CRefObj* stream)
{
    CMP3Info info;
    if (info.loadInfo(stream) != 0)
    {
        SetLastError(SND_ERR_NOT_MP3);
        return 0;
    }
    mDataStart = info.DataStart();
    mDataEnd = info.DataEnd();

    // The MPEG layer 3 wave format: 30 bytes of layout in a block that holds 18 + cbSize.
    BYTE block[32] = {};
    auto* f = reinterpret_cast<WAVEFORMATEX*>(block);
    f->wFormatTag = WAVE_FORMAT_MPEGLAYER3;
    f->nChannels = static_cast<WORD>(info.BestNumChannels());
    f->nSamplesPerSec = static_cast<DWORD>(info.BestSamplingRate());
    f->nAvgBytesPerSec = static_cast<DWORD>(info.getBitrate()) * 125;
    f->nBlockAlign = info.getLayer() == 1 ? 4 : 1;
    f->wBitsPerSample = 16;
    f->cbSize = 14;
    BYTE* extra = block + sizeof(WAVEFORMATEX);
    const auto put16 = [](BYTE* p, unsigned v) {
        p[0] = static_cast<BYTE>(v);
        p[1] = static_cast<BYTE>(v >> 8);
    };
    put16(extra, 1);
    extra[2] = 2;
    put16(extra + 6, static_cast<unsigned>(info.GetAverageFrameSize()));
    put16(extra + 8, 1);
    put16(extra + 10, 1393);

    SetMusInfoFromMP3Info(stream, &info);
    if (!SoundEngineStarted())
        return 0;
    const SoundReaderMaker maker = gMakers[makerIndex(SoundReaderKind::MP3)];
    SoundReaderLoopInfo loop;
    ACMObject* decoder = maker != nullptr ? maker(f, stream, mMusicInfo, &loop) : nullptr;
    if (decoder == nullptr)
    {
        if (maker == nullptr)
            Log("CInitialLoad: no MP3 reader is installed");
        return 0;
    }
    delete mDecoder;
    mDecoder = decoder;
    mDecoder->ActivateDriver(1);
    if (mDecoder->SuggestPCMFormat() == 0)
    {
        SetLastError(SND_ERR_MP3_NO_PCM);
        return 0;
    }
    std::free(mFormat);
    mFormat = newFormatBlock(sizeof(block));
    if (mFormat == nullptr)
    {
        SetLastError(SND_ERR_NO_MEM);
        return 0;
    }
    std::memcpy(mFormat, block, sizeof(block));
    if (stream->SetDataOffsets(static_cast<std::uint32_t>(mDataStart), mDataEnd) == 0)
    {
        SetLastError(SND_ERR_DATA_RANGE);
        return 0;
    }
    mLoaded = 1;
    return 1;
}

int CInitialLoad::ParseLibraryReader(CRefObj* stream, SoundReaderKind kind, WORD provisionalTag)
{
    if (!SoundEngineStarted())
        return 0;
    std::free(mFormat);
    mFormat = newFormatBlock(sizeof(WAVEFORMATEX));
    if (mFormat == nullptr)
    {
        SetLastError(SND_ERR_NO_MEM);
        return 0;
    }
    mFormat->wFormatTag = provisionalTag;
    mFormat->nChannels = 2;
    mFormat->nSamplesPerSec = 44100;
    mFormat->wBitsPerSample = 16;
    mFormat->nBlockAlign = 4;
    mFormat->nAvgBytesPerSec = 16000;
    mFormat->cbSize = 0;

    if (kind != SoundReaderKind::FLAC)
    {
        delete mMusicInfo;
        mMusicInfo = new (std::nothrow) TMusicInfo();
        if (mMusicInfo == nullptr)
        {
            SetLastError(SND_ERR_NO_MEM);
            return 0;
        }
    }
    const SoundReaderMaker maker = gMakers[makerIndex(kind)];
    SoundReaderLoopInfo loop;
    ACMObject* decoder = maker != nullptr ? maker(mFormat, stream, mMusicInfo, &loop) : nullptr;
    if (decoder == nullptr)
    {
        if (maker == nullptr)
            Log("CInitialLoad: no reader is installed for this kind of file");
        return 0;
    }
    if (kind == SoundReaderKind::WMA)
    {
        ACMObject* kept = decoder->Copy();
        delete decoder;
        decoder = kept;
        if (decoder == nullptr)
            return 0;
    }
    mLoaded = 1;
    if (const WAVEFORMATEX* own = decoder->GetSrcFormat())
    {
        *mFormat = *own;
        mFormat->cbSize = 0;
    }
    delete mDecoder;
    mDecoder = decoder;
    if (mMusicInfo != nullptr && mMusicInfo->copyright[0] != 0)
        mMusicInfo->copyrighted = 1;
    if (kind == SoundReaderKind::Ogg || kind == SoundReaderKind::WMA)
    {
        mOneShot = true;
        if (loop.found)
        {
            mTempo = loop.tempo;
            mBeatCount = loop.beats;
            mMeterNumerator = loop.meterNumerator;
            mMeterDenominator = loop.meterDenominator;
            mRootKnown = loop.rootKnown;
            mKey = loop.key;
            mOneShot = false;
        }
    }
    if (kind == SoundReaderKind::WMA)
    {
        if (stream->DataSize() > 0)
            stream->SeekToData(0);
    }
    mDataStart = stream->Tell();
    const std::int64_t size = stream->DataSize() >= 0 ? stream->DataSize() : stream->Size() - mDataStart;
    mDataEnd = mDataStart + size;
    return 1;
}

int CInitialLoad::ParseFLAC(CRefObj* stream)
{
    return ParseLibraryReader(stream, SoundReaderKind::FLAC, WAVE_FORMAT_FLAC_TAG);
}

int CInitialLoad::ParseOGG(CRefObj* stream)
{
    return ParseLibraryReader(stream, SoundReaderKind::Ogg, WAVE_FORMAT_OGG_TAG);
}

int CInitialLoad::ParseWMA(CRefObj* stream)
{
    if (!SoundEngineStarted() || !SoundWindowsMediaAvailable())
        return 0;
    return ParseLibraryReader(stream, SoundReaderKind::WMA, 353);
}

int CInitialLoad::SetMusInfoFromMP3Info(CRefObj* stream, CMP3Info* info)
{
    if (info == nullptr)
        return 0;
    delete mMusicInfo;
    mMusicInfo = new (std::nothrow) TMusicInfo();
    if (mMusicInfo == nullptr)
        return 0;
    TMusicInfo& m = *mMusicInfo;
    if (stream != nullptr && info->GetTagType() == kTagID3v2)
        readId3v2(stream, info->GetID3V2TagOffset(), info->GetTagSize(), m);
    if (info->isTagged() != 0)
    {
        auto fill = [](char* field, const char* text) {
            if (field[0] == 0)
                CopyCharToTChar(text, field, 1024);
        };
        fill(m.title, info->TitleString());
        fill(m.artist, info->ArtistString());
        fill(m.album, info->AlbumString());
        char comment[31];
        info->getComment(comment);
        fill(m.comment, comment);
        if (m.genreIndex == 255)
            m.genreIndex = info->getGenreIndex();
        if (m.genreText[0] == 0 && m.genreIndex != 255)
        {
            char genre[32];
            info->getGenre(genre);
            CopyCharToTChar(genre, m.genreText, 1024);
        }
        if (m.track == -1)
            m.track = info->getTrackNumber();
        if (m.year == 0)
            m.year = info->getYear();
    }
    m.tagSize = static_cast<std::int32_t>(info->GetTagSize());
    m.tagType = info->GetTagType();
    m.privateBit = info->Private();
    m.original = info->Original();
    if (info->Copyrighted() != 0 || m.copyright[0] != 0)
        m.copyrighted = 1;
    return 1;
}

int CInitialLoad::SetMusInfoFromWaveInfo(CRefObj*, CRIFF* riff)
{
    if (riff == nullptr)
        return 0;
    riff->SeekToLevelBeginning();
    bool found = false;
    for (;;)
    {
        _chunkInfo master;
        _subChunk current;
        riff->GetCurrentChunkInfo(&master, &current);
        if (current.chunkID == FOURCC_LIST && riff->Descend() != 0)
        {
            riff->GetCurrentChunkInfo(&master, &current);
            if (master.formType == kInfo)
            {
                found = true;
                break;
            }
            riff->Ascend();
        }
        if (riff->SeekToNextChunk() == 0)
            break;
    }
    if (!found)
        return 0;

    delete mMusicInfo;
    mMusicInfo = new (std::nothrow) TMusicInfo();
    if (mMusicInfo == nullptr)
    {
        SetLastError(SND_ERR_NO_MEM);
        riff->Ascend();
        return 0;
    }
    TMusicInfo& m = *mMusicInfo;
    std::vector<BYTE> bytes;
    for (bool more = true; more; more = riff->SeekToNextChunk() != 0)
    {
        _chunkInfo master;
        _subChunk current;
        riff->GetCurrentChunkInfo(&master, &current);
        if (current.chunkID == 0)
            break;
        const DWORD size = current.chunkSize < kMaxInfoChunk ? current.chunkSize : kMaxInfoChunk;
        try
        {
            bytes.assign(static_cast<size_t>(size) + 1, 0);
        }
        catch (const std::bad_alloc&)
        {
            SetLastError(SND_ERR_NO_MEM);
            riff->Ascend();
            return 0;
        }
        const int got = riff->ReadCurrentSubChunk(bytes.data(), static_cast<int>(size));
        if (got < static_cast<int>(size))
            break;
        const char* text = reinterpret_cast<const char*>(bytes.data());
        auto copyText = [&](char* field) { CopyCharToTChar(text, size, field, 1024); };
        bool recognised = true;
        switch (current.chunkID)
        {
        case MakeChunkID('I', 'N', 'A', 'M'):
            copyText(m.title);
            break;
        case MakeChunkID('I', 'A', 'R', 'T'):
            copyText(m.artist);
            break;
        case MakeChunkID('I', 'A', 'L', 'B'):
        case MakeChunkID('I', 'P', 'R', 'D'):
            copyText(m.album);
            break;
        case MakeChunkID('I', 'C', 'M', 'T'):
            copyText(m.comment);
            break;
        case MakeChunkID('I', 'E', 'N', 'G'):
            copyText(m.encoder);
            break;
        case MakeChunkID('I', 'C', 'O', 'P'):
            copyText(m.copyright);
            break;
        case MakeChunkID('I', 'C', 'R', 'D'): {
            const int year = std::atoi(text);
            m.year = (year >= 1000 && year <= 3000) ? year : 0;
            break;
        }
        case MakeChunkID('I', 'T', 'R', 'K'):
            parseTrack(text, m.track, m.totalTracks);
            break;
        case MakeChunkID('I', 'G', 'N', 'R'): {
            const size_t length = strnlen(text, size);
            int n = -1;
            if (length >= 3 && length <= 5 && text[0] == '(' && text[length - 1] == ')')
            {
                bool digits = true;
                for (size_t i = 1; i + 1 < length; ++i)
                    digits = digits && text[i] >= '0' && text[i] <= '9';
                if (digits)
                    n = std::atoi(text + 1);
            }
            if (n >= 0 && n < 255)
            {
                m.genreIndex = n;
                std::snprintf(m.genreText, sizeof(m.genreText), "(%d)", n);
                char unsupported[256] = {};
                readers::EngineText(CId3Tag::genreKey(148), unsupported, sizeof(unsupported));
                if (unsupported[0] == 0)
                {
                    CId3Tag tag;
                    tag.setGenreIndex(n);
                    char name[256] = {};
                    tag.genreString(name, 1);
                    CopyCharToTChar(name, m.genreText, 1024);
                }
            }
            else
            {
                copyText(m.genreText);
                // An empty text would match a genre whose name is missing from the string file.
                CId3Tag tag;
                tag.setGenreIndex(255);
                if (m.genreText[0] != 0)
                    tag.genreString(m.genreText, 0);
                if (tag.getGenreIndex() != 255)
                {
                    m.genreIndex = tag.getGenreIndex();
                    std::snprintf(m.genreText, sizeof(m.genreText), "(%d)", m.genreIndex);
                }
            }
            break;
        }
        case MakeChunkID('I', 'M', 'C', 'D'):
            if (size >= 6)
            {
                m.cdIdentifierLength = static_cast<std::int32_t>(le32(bytes.data()));
                const size_t keep = std::min<size_t>(size - 6, sizeof(m.cdIdentifier));
                std::memcpy(m.cdIdentifier, bytes.data(), keep);
            }
            break;
        default:
            recognised = false;
            break;
        }
        if (recognised)
            m.tagType = kTagRiffInfo;
    }
    riff->Ascend();
    return m.tagType == kTagRiffInfo ? 1 : 0;
}
