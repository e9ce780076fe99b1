#include "tonehub/sounds/CConv2WaveFile.h"

#include "WriterFileHelpers.h"

#include "tonehub/mixer/EngineGlobals.h"
#include "tonehub/sounds/ACMObject.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/SampleFormat.h"
#include "tonehub/sounds/TMusicInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace
{
constexpr DWORD kIdWave = MakeChunkID('W', 'A', 'V', 'E');
constexpr DWORD kIdFmt = MakeChunkID('f', 'm', 't', ' ');
constexpr DWORD kIdInfo = MakeChunkID('I', 'N', 'F', 'O');
constexpr DWORD kIdIart = MakeChunkID('I', 'A', 'R', 'T');
constexpr DWORD kIdIalb = MakeChunkID('I', 'A', 'L', 'B');
constexpr DWORD kIdIprd = MakeChunkID('I', 'P', 'R', 'D');
constexpr DWORD kIdIcmt = MakeChunkID('I', 'C', 'M', 'T');
constexpr DWORD kIdIcop = MakeChunkID('I', 'C', 'O', 'P');
constexpr DWORD kIdInam = MakeChunkID('I', 'N', 'A', 'M');
constexpr DWORD kIdIeng = MakeChunkID('I', 'E', 'N', 'G');
constexpr DWORD kIdIcrd = MakeChunkID('I', 'C', 'R', 'D');
constexpr DWORD kIdIgnr = MakeChunkID('I', 'G', 'N', 'R');
constexpr DWORD kIdItrk = MakeChunkID('I', 'T', 'R', 'K');
constexpr DWORD kIdIsft = MakeChunkID('I', 'S', 'F', 'T');
constexpr int kCopyPiece = 102400;

struct WavePreset
{
    DWORD rate;
    WORD bits;
    WORD channels;
};
constexpr WavePreset kWavePresets[] = {{22050, 16, 2}, {44100, 16, 2}, {96000, 16, 2}, {192000, 24, 2}};

std::string yearText(const TMusicInfo& info)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%04d-01-01", info.year);
    return text;
}

std::string genreIndexText(const TMusicInfo& info)
{
    if (info.genreIndex < 0 || info.genreIndex >= 255)
        return {};
    char text[16];
    std::snprintf(text, sizeof(text), "(%d)", info.genreIndex);
    return text;
}

std::string trackText(const TMusicInfo& info)
{
    if (info.track < 1 || info.track > 99)
        return {};
    char text[32];
    if (info.totalTracks >= 1 && info.totalTracks <= 99)
        std::snprintf(text, sizeof(text), "%d/%d", info.track, info.totalTracks);
    else
        std::snprintf(text, sizeof(text), "%d", info.track);
    return text;
}

// The music info's text for an INFO id that re-tagging replaces; null for others.
const char* infoText(const TMusicInfo& info, DWORD id)
{
    switch (id)
    {
    case kIdIart: return info.artist;
    case kIdIalb:
    case kIdIprd: return info.album;
    case kIdIcmt: return info.comment;
    case kIdIcop: return info.copyright;
    case kIdInam: return info.title;
    case kIdIeng: return info.encoder;
    default: return nullptr;
    }
}
} // namespace

CConv2WaveFile::CConv2WaveFile()
{
    m_conversionType = kConvWav;
    m_formatTag = WAVE_FORMAT_PCM;
    m_defaultExt = "wav";
    m_tagType = kTagNone;
}

CConv2WaveFile::~CConv2WaveFile()
{
    std::free(m_conversionBuffer);
    delete m_acm;
    m_riff.Close();
}

int CConv2WaveFile::Create(const char* path, CConv2FileFormat* target, tWAVEFORMATEX* source, TMusicInfo*)
{
    if (target == nullptr || source == nullptr)
        return 0;
    if (CFileObj::Create(path) == 0)
        return 0;
    m_acmCallFlag = 1;
    std::memcpy(&m_sourceFormat, source, sizeof(m_sourceFormat));
    if (m_riff.Create(this, kIdWave) == 0)
        return 0;
    target->MakeIntoWaveFormatEx(&m_targetFormat);
    if (m_sourceFormat.nSamplesPerSec != m_targetFormat.nSamplesPerSec ||
        m_sourceFormat.nChannels != m_targetFormat.nChannels ||
        m_sourceFormat.wBitsPerSample != m_targetFormat.wBitsPerSample)
        SetNeedToResample(1);
    if (NeedToResample() != 0)
    {
        delete m_acm;
        m_acm = new ACMObject(&m_sourceFormat, 2);
        if (!(m_acm->ACMDriverInstalled() != 0 && m_acm->ActivateDriver(1) != 0 &&
              m_acm->SetDestFormat(&m_targetFormat) != 0 && m_acm->EnableStream(1) != 0))
        {
            delete m_acm;
            m_acm = nullptr;
        }
    }
    const int fmt = m_riff.WriteSubChunk(kIdFmt, &m_targetFormat, 16);
    const int data = m_riff.StartWriteStream(FOURCC_DATA);
    return fmt != 0 && data != 0 ? 1 : 0;
}

LONG CConv2WaveFile::WriteStreamData(void* data, DWORD bytes, DWORD* consumed)
{
    if (consumed != nullptr)
        *consumed = 0;
    if (data == nullptr || bytes > 0x7FFFFFFFu)
        return -1;
    if (NeedToResample() == 0)
    {
        // CRIFF refuses data that would carry the file past 32-bit sizes.
        const int written = m_riff.WriteStreamData(data, static_cast<int>(bytes));
        if (written != static_cast<int>(bytes))
            return -1;
        if (consumed != nullptr)
            *consumed = static_cast<DWORD>(written);
        return written;
    }
    if (m_sourceFormat.nAvgBytesPerSec == 0 || m_targetFormat.nBlockAlign == 0)
        return -1;
    DWORD outSize = static_cast<DWORD>(static_cast<double>(m_targetFormat.nAvgBytesPerSec) * bytes /
                                       m_sourceFormat.nAvgBytesPerSec);
    outSize -= outSize % m_targetFormat.nBlockAlign;
    if (m_conversionBufferSize < outSize)
    {
        BYTE* grown = static_cast<BYTE*>(std::realloc(m_conversionBuffer, outSize));
        if (grown == nullptr)
            return -1;
        m_conversionBuffer = grown;
        m_conversionBufferSize = outSize;
    }
    if (m_conversionBuffer != nullptr)
        std::memset(m_conversionBuffer, 0, m_conversionBufferSize);
    LONG converted = 0;
    if (m_acm != nullptr)
    {
        LONG sourceCount = static_cast<LONG>(bytes);
        BYTE* destination = m_conversionBuffer;
        converted = m_acm->Convert(static_cast<BYTE*>(data), sourceCount, destination, static_cast<LONG>(outSize),
                                   static_cast<TConversionFlag>(m_acmCallFlag));
        m_acmCallFlag = kConversionNext;
    }
    else
    {
        // The shared converter adds into the cleared buffer.
        converted = ConvertAndMixPCM(static_cast<unsigned char*>(data), bytes, &m_sourceFormat,
                                     reinterpret_cast<short*>(m_conversionBuffer), outSize, &m_targetFormat);
        // The interpolating converter stops a frame short at a block's end (it
        // needs the next block's first frame): hold its last frame so every
        // block keeps its exact length instead of dropping a frame.
        const DWORD align = m_targetFormat.nBlockAlign;
        if (converted >= static_cast<LONG>(align) && static_cast<DWORD>(converted) < outSize)
        {
            for (DWORD at = static_cast<DWORD>(converted); at + align <= outSize; at += align)
                std::memcpy(m_conversionBuffer + at, m_conversionBuffer + converted - align, align);
            converted = static_cast<LONG>(outSize);
        }
    }
    if (converted < 0)
        return -1;
    const int written = converted > 0 ? m_riff.WriteStreamData(m_conversionBuffer, converted) : 0;
    if (written == converted && consumed != nullptr)
        *consumed = static_cast<DWORD>(written);
    return written == static_cast<int>(outSize) ? written : -1;
}

LONG CConv2WaveFile::EndWriteStream()
{
    PadToCDBlock();
    m_riff.EndWriteStream();
    return 0;
}

bool CConv2WaveFile::PadToCDBlock()
{
    const int align = GetWaveCDBlockAlign();
    if (align <= 0)
        return true;
    // A multiple of both the alignment and the frame size, so the data stays whole frames.
    const std::int64_t frame = std::max<WORD>(m_targetFormat.nBlockAlign, 1);
    const std::int64_t unit = std::lcm(static_cast<std::int64_t>(align), frame);
    const std::int64_t count = m_riff.CurrentStreamDataCount();
    std::int64_t pad = (unit - count % unit) % unit;
    if (pad == 0)
        return true;
    if (m_riff.SeekWithinWriteStream(count) == 0)
        return false;
    // Silence: unsigned 8-bit samples centre on 128.
    const char silence = m_targetFormat.wFormatTag == WAVE_FORMAT_PCM && m_targetFormat.wBitsPerSample == 8 ? '\x80' : 0;
    const std::vector<char> piece(static_cast<size_t>(std::min<std::int64_t>(pad, kCopyPiece)), silence);
    while (pad > 0)
    {
        const int step = static_cast<int>(std::min<std::int64_t>(pad, static_cast<std::int64_t>(piece.size())));
        if (m_riff.WriteStreamData(piece.data(), step) != step)
            return false;
        pad -= step;
    }
    return true;
}

int CConv2WaveFile::WriteTagInfoChunk(CRIFF* riff, DWORD id, const char* text)
{
    if (riff == nullptr || text == nullptr || text[0] == '\0')
        return 0;
    const DWORD length = static_cast<DWORD>(std::strlen(text));
    const DWORD even = (length + 1) & ~1u;
    std::vector<char> payload(even + 2, '\0');
    std::memcpy(payload.data(), text, length);
    if (riff->WriteSubChunk(id, payload.data(), static_cast<DWORD>(payload.size())) == 0)
        return 0;
    return static_cast<int>(even);
}

LONG CConv2WaveFile::FinalData(const char*, const char* software, int* done, TMusicInfo* musicInfo)
{
    const int header = m_riff.WriteListChunkHeader(kIdInfo);
    if (done != nullptr)
        *done = header;
    if (header == 0)
        return 0;
    m_riff.Descend();
    LONG sum = 0;
    if (musicInfo != nullptr && musicInfo->tagType != 0)
    {
        const TMusicInfo& info = *musicInfo;
        sum += WriteTagInfoChunk(&m_riff, kIdIart, info.artist);
        sum += WriteTagInfoChunk(&m_riff, kIdIalb, info.album);
        sum += WriteTagInfoChunk(&m_riff, kIdIprd, info.album);
        sum += WriteTagInfoChunk(&m_riff, kIdIcmt, info.comment);
        sum += WriteTagInfoChunk(&m_riff, kIdIcop, info.copyright);
        sum += WriteTagInfoChunk(&m_riff, kIdInam, info.title);
        sum += WriteTagInfoChunk(&m_riff, kIdIeng, info.encoder);
        sum += WriteTagInfoChunk(&m_riff, kIdIcrd, yearText(info).c_str());
        sum += WriteTagInfoChunk(&m_riff, kIdIgnr,
                                 info.genreIndex >= 0 && info.genreIndex < 255 ? genreIndexText(info).c_str()
                                                                               : info.genreText);
        sum += WriteTagInfoChunk(&m_riff, kIdItrk, trackText(info).c_str());
    }
    // "ISFT" closes the list even with an empty text.
    const char* sw = software != nullptr ? software : "";
    const DWORD length = static_cast<DWORD>(std::strlen(sw));
    std::vector<char> payload(((length + 1) & ~1u) + 2, '\0');
    std::memcpy(payload.data(), sw, length);
    m_riff.WriteSubChunk(kIdIsft, payload.data(), static_cast<DWORD>(payload.size()));
    m_riff.Ascend();
    return 4 + sum + static_cast<LONG>(length) + 10;
}

void CConv2WaveFile::Close()
{
    m_riff.Close();
    CFileObj::Close();
}

LONG CConv2WaveFile::WriteTag(const char* path, const char*, TMusicInfo* musicInfo, CFileObj*)
{
    if (path == nullptr || musicInfo == nullptr)
        return 0;
    if (IsOpen())
        Close();
    const TMusicInfo& info = *musicInfo;

    CFileObj* source = new CFileObj();
    CRIFF in;
    _chunkInfo form = {};
    if (source->Open(path, 0, 0) == 0 || in.Open(source, &form) == 0)
    {
        in.Close();
        source->Close();
        DeleteRefObject(&source);
        return 0;
    }
    const std::string target(path);
    const std::string temp = writerfiles::TemporaryPath(target);
    std::remove(temp.c_str());
    CFileObj* copy = new CFileObj();
    CRIFF out;
    auto abandon = [&]() {
        out.Close();
        copy->Close();
        DeleteRefObject(&copy);
        std::remove(temp.c_str());
        in.Close();
        source->Close();
        DeleteRefObject(&source);
        return 0;
    };
    if (copy->Create(temp.c_str()) == 0 || out.Create(copy, form.formType) == 0)
        return abandon();

    LONG sum = 0;
    bool insideInfo = false;
    bool sawInfo = false;
    // Items written in the current INFO list: artist, album, comment,
    // copyright, title, encoder, date, genre, track.
    bool written[9] = {};
    auto writeItem = [&](int item) {
        written[item] = true;
        switch (item)
        {
        case 0: sum += WriteTagInfoChunk(&out, kIdIart, info.artist); break;
        case 1:
            sum += WriteTagInfoChunk(&out, kIdIalb, info.album);
            sum += WriteTagInfoChunk(&out, kIdIprd, info.album);
            break;
        case 2: sum += WriteTagInfoChunk(&out, kIdIcmt, info.comment); break;
        case 3: sum += WriteTagInfoChunk(&out, kIdIcop, info.copyright); break;
        case 4: sum += WriteTagInfoChunk(&out, kIdInam, info.title); break;
        case 5: sum += WriteTagInfoChunk(&out, kIdIeng, info.encoder); break;
        case 6: sum += WriteTagInfoChunk(&out, kIdIcrd, yearText(info).c_str()); break;
        case 7: sum += WriteTagInfoChunk(&out, kIdIgnr, genreIndexText(info).c_str()); break;
        case 8: sum += WriteTagInfoChunk(&out, kIdItrk, trackText(info).c_str()); break;
        }
    };
    auto itemFor = [](DWORD id) {
        switch (id)
        {
        case kIdIart: return 0;
        case kIdIalb:
        case kIdIprd: return 1;
        case kIdIcmt: return 2;
        case kIdIcop: return 3;
        case kIdInam: return 4;
        case kIdIeng: return 5;
        case kIdIcrd: return 6;
        case kIdIgnr: return 7;
        case kIdItrk: return 8;
        default: return -1;
        }
    };

    std::vector<BYTE> piece;
    bool ok = true;
    bool atChunk = true; // the walk stands on a chunk of the current level
    std::vector<bool> infoLevels;
    while (ok)
    {
        _chunkInfo master = {};
        _subChunk current = {};
        in.GetCurrentChunkInfo(&master, &current);
        if (atChunk && current.chunkID != 0)
        {
            const int item = insideInfo ? itemFor(current.chunkID) : -1;
            if (current.chunkID == FOURCC_LIST)
            {
                DWORD listType = 0;
                if (current.chunkSize < 4 || in.ReadCurrentSubChunk(&listType, 4) != 4 ||
                    out.WriteListChunkHeader(listType) == 0 || out.Descend() == 0 || in.Descend() == 0)
                {
                    ok = false;
                    break;
                }
                infoLevels.push_back(insideInfo);
                insideInfo = listType == kIdInfo;
                if (insideInfo)
                {
                    sawInfo = true;
                    std::fill(std::begin(written), std::end(written), false);
                }
                in.GetCurrentChunkInfo(&master, &current);
                atChunk = current.chunkID != 0;
                continue;
            }
            if (item >= 0)
            {
                // The known item is replaced by the music info's text ("IALB" and
                // "IPRD" both carry the album and share one note).
                written[item] = true;
                if (const char* text = infoText(info, current.chunkID))
                    sum += WriteTagInfoChunk(&out, current.chunkID, text);
                else if (current.chunkID == kIdIcrd)
                    sum += WriteTagInfoChunk(&out, kIdIcrd, yearText(info).c_str());
                else if (current.chunkID == kIdIgnr)
                    sum += WriteTagInfoChunk(&out, kIdIgnr, genreIndexText(info).c_str());
                else
                    sum += WriteTagInfoChunk(&out, kIdItrk, trackText(info).c_str());
            }
            else
            {
                const DWORD size = current.chunkSize;
                if (size <= static_cast<DWORD>(kCopyPiece))
                {
                    piece.resize(size);
                    if ((size > 0 && in.ReadCurrentSubChunk(piece.data(), static_cast<int>(size)) !=
                                         static_cast<int>(size)) ||
                        out.WriteSubChunk(current.chunkID, piece.data(), size) == 0)
                    {
                        ok = false;
                        break;
                    }
                }
                else
                {
                    if (out.StartWriteStream(current.chunkID) == 0)
                    {
                        ok = false;
                        break;
                    }
                    piece.resize(kCopyPiece);
                    for (std::int64_t done = 0; done < size && ok;)
                    {
                        const int count = static_cast<int>(std::min<std::int64_t>(kCopyPiece, size - done));
                        ok = in.SeekWithinCurrentChunk(done) != 0 && in.Read(piece.data(), count) == count &&
                             out.WriteStreamData(piece.data(), count) == count;
                        done += count;
                    }
                    if (!ok || out.EndWriteStream() == 0)
                    {
                        ok = false;
                        break;
                    }
                }
            }
            atChunk = in.SeekToNextChunk() != 0;
            continue;
        }
        // No further chunk at this level.
        if (in.LevelsDown() > 0)
        {
            if (insideInfo)
                for (int i = 0; i < 9; ++i)
                    if (!written[i])
                        writeItem(i);
            if (out.Ascend() == 0 || in.Ascend() == 0)
            {
                ok = false;
                break;
            }
            insideInfo = infoLevels.empty() ? false : bool(infoLevels.back());
            if (!infoLevels.empty())
                infoLevels.pop_back();
            atChunk = in.SeekToNextChunk() != 0;
            continue;
        }
        if (!sawInfo)
        {
            if (out.WriteListChunkHeader(kIdInfo) == 0 || out.Descend() == 0)
            {
                ok = false;
                break;
            }
            std::fill(std::begin(written), std::end(written), false);
            for (int i = 0; i < 9; ++i)
                writeItem(i);
            out.Ascend();
            sawInfo = true;
        }
        break;
    }
    if (!ok)
        return abandon();

    out.Close();
    copy->Close();
    DeleteRefObject(&copy);
    in.Close();
    source->Close();
    DeleteRefObject(&source);
    // One rename replaces the original: it is never missing, and stays whole on failure.
    if (std::rename(temp.c_str(), target.c_str()) != 0)
    {
        std::remove(temp.c_str());
        return 0;
    }
    return sum;
}

void CConv2WaveFile::GetFormatFromPreset(CConv2FileFormat* target, std::int32_t preset, _tTagTypedef tagType,
                                         _tSoundQualityTypedef quality)
{
    if (target == nullptr)
        return;
    CConv2FileObj::GetFormatFromPreset(target, preset, tagType, quality);
    target->wfx.wFormatTag = WAVE_FORMAT_PCM;
    const std::int32_t chosen = target->preset;
    const WavePreset& values = chosen >= 1 && chosen <= 4 ? kWavePresets[chosen - 1] : kWavePresets[1];
    target->wfx.nSamplesPerSec = values.rate;
    target->wfx.wBitsPerSample = values.bits;
    target->wfx.nChannels = values.channels;
    target->CalcBlockAlignNAvgBytesPerSec();
    target->bitRate = static_cast<DWORD>(static_cast<std::uint64_t>(values.bits) * values.channels * values.rate / 1000);
}

void CConv2WaveFile::GetTargetFormatStr(char* text, int size, CConv2FileFormat* format)
{
    if (text == nullptr || size <= 0)
        return;
    text[0] = '\0';
    if (format == nullptr)
        return;
    format->bitRate = static_cast<DWORD>(static_cast<std::uint64_t>(format->wfx.wBitsPerSample) *
                                         format->wfx.nChannels * format->wfx.nSamplesPerSec / 1000);
    tWAVEFORMATEX wfx = {};
    format->MakeIntoWaveFormatEx(&wfx);
    SoundFormatToString(&wfx, text, size, nullptr);
}

double CConv2WaveFile::GetBytesToWrite(CConv2FileFormat* format, tWAVEFORMATEX*, double lengthMs)
{
    if (!IsOpen() || format == nullptr)
        return 0;
    Seek(0, SEEK_SET);
    CPCMSound* sound = new CPCMSound();
    double result = 0;
    if (sound->InitialLoad(this, 2000, 0, 0, 0, 0, 1, nullptr, nullptr, 0, 0, 0) != 0)
    {
        if (lengthMs < 0)
            lengthMs = sound->Length(0, 0, 0);
        CConv2FileFormat target(WAVE_FORMAT_PCM);
        GetTargetFormat(&target, format, sound);
        result = lengthMs * 0.001 * target.wfx.nAvgBytesPerSec;
    }
    CAudioAtom* atom = sound;
    DeleteAtom(&atom);
    return result;
}

void CConv2WaveFile::UserMaximumsCallback(CConv2FileFormat* format, CConv2FileFormat*)
{
    MakeMostNaturalFormatCallback(format, nullptr, nullptr);
}

bool CConv2WaveFile::ValidateFormat(CConv2FileFormat* format)
{
    if (format == nullptr)
        return false;
    if (format->wfx.wFormatTag != WAVE_FORMAT_PCM && format->wfx.wFormatTag != WAVE_FORMAT_IEEE_FLOAT)
        return false;
    if (format->wfx.nSamplesPerSec == 0)
        return false;
    if (!format->ValidateSoundQuality() || format->wfx.cbSize != kConv2FileFormatSettingsSize)
        return false;
    return format->Validate();
}
