#include "tonehub/sounds/CConv2MP3.h"

#include "WriterFileHelpers.h"

#include "fileutil/Log.h"
#include "platform/lasterror.h"
#include "tonehub/sounds/CId3Tag.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/Mp3BitRates.h"
#include "tonehub/sounds/ACMObject.h"
#include "tonehub/sounds/SNDENG_CMusicInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace
{
constexpr DWORD kErrEncoder = 0x2000010F;
constexpr std::uint32_t kReservedTag = 2048;
constexpr int kCopyBlock = 102400;

bool copyRange(CFileObj& from, CFileObj& to, std::int64_t start, std::int64_t count)
{
    if (count <= 0)
        return true;
    if (!from.Seek(start, SEEK_SET))
        return false;
    std::vector<BYTE> block(kCopyBlock);
    while (count > 0)
    {
        const int want = static_cast<int>(std::min<std::int64_t>(count, kCopyBlock));
        const int got = from.Read(block.data(), want);
        if (got <= 0 || to.Write(block.data(), got) != got)
            return false;
        count -= got;
    }
    return true;
}

// Widens one sample of another PCM layout to 16 bits.
short toSixteen(const BYTE* p, int width, bool isFloat)
{
    if (isFloat && width == 4)
    {
        float f;
        std::memcpy(&f, p, 4);
        return static_cast<short>(std::clamp(f, -1.0f, 1.0f) * 32767.0f);
    }
    if (width == 1)
        return static_cast<short>((static_cast<int>(p[0]) - 128) << 8);
    return static_cast<short>(static_cast<std::uint16_t>(p[width - 2] | (p[width - 1] << 8)));
}
} // namespace

CConv2MP3::CConv2MP3()
{
    m_conversionType = kConvMp3;
    m_formatTag = kFormatTagMp3;
    m_defaultExt = "mp3";
    m_tagType = kTagID3v2;
}

CConv2MP3::~CConv2MP3()
{
    if (m_streamOpen && m_beCloseStream != nullptr)
        m_beCloseStream(m_stream);
    m_streamOpen = false;
}

void CConv2MP3::FreeBuffers()
{
    m_config.clear();
    m_config.shrink_to_fit();
    m_output.clear();
    m_output.shrink_to_fit();
    m_input.clear();
    m_input.shrink_to_fit();
    m_widened.clear();
}

bool CConv2MP3::GetEncoderDll()
{
    return LoadLibraryMP3Encoder(m_encoder) != nullptr;
}

bool CConv2MP3::BindEntryPoints()
{
    HENCODERLIB library = LoadLibraryMP3Encoder(m_encoder);
    m_beInitStream = reinterpret_cast<BEINITSTREAM>(GetEncoderProcAddress(library, "beInitStream"));
    m_beEncodeChunk = reinterpret_cast<BEENCODECHUNK>(GetEncoderProcAddress(library, "beEncodeChunk"));
    m_beDeinitStream = reinterpret_cast<BEDEINITSTREAM>(GetEncoderProcAddress(library, "beDeinitStream"));
    m_beCloseStream = reinterpret_cast<BECLOSESTREAM>(GetEncoderProcAddress(library, "beCloseStream"));
    return m_beInitStream != nullptr && m_beEncodeChunk != nullptr && m_beDeinitStream != nullptr &&
           m_beCloseStream != nullptr;
}

void CConv2MP3::SetupConfig(CConv2FileFormat*, tWAVEFORMATEX*) {}

int CConv2MP3::Create(const char* path, CConv2FileFormat* target, tWAVEFORMATEX* source, TMusicInfo*)
{
    if (target == nullptr)
        return 0;
    if (!GetEncoderDll())
        return 0;
    if (!BindEntryPoints())
    {
        SetLastError(kErrEncoder);
        return 0;
    }
    if (CFileObj::Create(path) == 0)
        return 0;
    try
    {
        m_config.assign(beconfig::kSize, 0);
    }
    catch (const std::bad_alloc&)
    {
        CFileObj::Close();
        SetLastError(SND_ERR_NO_MEM);
        return 0;
    }
    SetupConfig(target, source);
    m_source = source != nullptr ? *source : target->wfx;
    m_source.cbSize = 0;
    m_mode = target->channelMode;
    DWORD samples = 0;
    DWORD outputSize = 0;
    if (m_beInitStream(m_config.data(), &samples, &outputSize, &m_stream) != BE_ERR_SUCCESSFUL || samples == 0)
    {
        CFileObj::Close();
        FreeBuffers();
        SetLastError(kErrEncoder);
        return 0;
    }
    m_streamOpen = true;
    m_samplesPerChunk = samples;
    m_inputSize = 8 * samples;
    m_outputSize = outputSize;
    try
    {
        m_input.assign(m_inputSize, 0);
        m_output.assign(m_outputSize, 0);
    }
    catch (const std::bad_alloc&)
    {
        m_beCloseStream(m_stream);
        m_streamOpen = false;
        CFileObj::Close();
        FreeBuffers();
        SetLastError(SND_ERR_NO_MEM);
        return 0;
    }
    return 1;
}

LONG CConv2MP3::GetDesiredBufferSize()
{
    // Blocks of the source's own layout that fill the input buffer once widened.
    const int width = m_source.wBitsPerSample / 8;
    if (width <= 0 || width == 2)
        return static_cast<LONG>(m_inputSize);
    return static_cast<LONG>(m_inputSize / 2 * static_cast<DWORD>(width));
}

LONG CConv2MP3::WriteStreamData(void* data, DWORD bytes, DWORD* consumed)
{
    if (consumed != nullptr)
        *consumed = 0;
    if (m_config.empty() || data == nullptr || m_input.empty() || !m_streamOpen)
        return -1;
    // A block larger than the input buffer is encoded in pieces of its size.
    const DWORD align = std::max<DWORD>(m_source.nBlockAlign, 1);
    DWORD piece = static_cast<DWORD>(GetDesiredBufferSize());
    piece -= piece % align;
    if (piece == 0)
        return -1;
    const auto* in = static_cast<const BYTE*>(data);
    LONG written = 0;
    for (DWORD at = 0; at < bytes; at += piece)
    {
        const LONG made = EncodeBlock(in + at, std::min(piece, bytes - at));
        if (made < 0)
            return -1;
        written += made;
    }
    if (consumed != nullptr)
        *consumed = bytes;
    return written;
}

LONG CConv2MP3::EncodeBlock(const BYTE* data, DWORD bytes)
{
    const BYTE* in = data;
    DWORD inBytes = bytes;
    const int width = m_source.wBitsPerSample / 8;
    const bool isFloat = m_source.wFormatTag == WAVE_FORMAT_IEEE_FLOAT;
    if (width <= 0 || width > 4)
        return -1;
    if (width != 2 || isFloat)
    {
        const DWORD count = bytes / static_cast<DWORD>(width);
        if (count * 2 > m_inputSize)
            return -1;
        m_widened.resize(count);
        for (DWORD i = 0; i < count; ++i)
            m_widened[i] = toSixteen(in + static_cast<size_t>(i) * width, width, isFloat);
        in = reinterpret_cast<const BYTE*>(m_widened.data());
        inBytes = count * 2;
    }
    if (inBytes > m_inputSize)
        return -1;
    if (inBytes != m_inputSize)
        std::memset(m_input.data(), width == 2 && !isFloat ? static_cast<int>(m_silence) : 0, m_inputSize);

    const int channels = m_source.nChannels;
    auto* samples = reinterpret_cast<short*>(m_input.data());
    DWORD count = 0;
    if (m_mode == kMp3ModeMono && channels == 1)
    {
        std::memcpy(samples, in, inBytes);
        count = inBytes / 2;
    }
    else if (m_mode == kMp3ModeMono && channels == 2)
    {
        // The two sides are averaged: a plain sum would clip every loud mix.
        count = inBytes / 4;
        for (DWORD i = 0; i < count; ++i)
        {
            short l, r;
            std::memcpy(&l, in + i * 4, 2);
            std::memcpy(&r, in + i * 4 + 2, 2);
            samples[i] = static_cast<short>(std::clamp((static_cast<int>(l) + r) / 2, -32768, 32767));
        }
    }
    else if (m_mode != kMp3ModeMono && channels == 2)
    {
        std::memcpy(samples, in, inBytes);
        count = inBytes / 2;
    }
    else
        return -1;

    LONG written = 0;
    DWORD done = 0;
    while (done < count)
    {
        const DWORD n = std::min(count - done, m_samplesPerChunk);
        DWORD produced = 0;
        if (m_beEncodeChunk(m_stream, n, samples + done, m_output.data(), &produced) != BE_ERR_SUCCESSFUL ||
            produced > m_outputSize)
        {
            m_beCloseStream(m_stream);
            m_streamOpen = false;
            return -1;
        }
        if (produced > 0 && Write(m_output.data(), static_cast<int>(produced)) != static_cast<int>(produced))
        {
            m_beCloseStream(m_stream);
            m_streamOpen = false;
            return -1;
        }
        written += static_cast<LONG>(produced);
        done += n;
    }
    return written;
}

LONG CConv2MP3::EndWriteStream()
{
    return 0;
}

LONG CConv2MP3::FinalData(const char*, const char*, int* done, TMusicInfo*)
{
    if (done != nullptr)
        *done = 0;
    if (!m_streamOpen || m_output.empty())
        return -1;
    DWORD produced = 0;
    if (m_beDeinitStream(m_stream, m_output.data(), &produced) != BE_ERR_SUCCESSFUL || produced > m_outputSize)
    {
        m_beCloseStream(m_stream);
        m_streamOpen = false;
        return -1;
    }
    const bool written = produced == 0 || Write(m_output.data(), static_cast<int>(produced)) == static_cast<int>(produced);
    m_beCloseStream(m_stream);
    m_streamOpen = false;
    FreeBuffers();
    if (!written)
        return -1;
    if (done != nullptr)
        *done = 1;
    return static_cast<LONG>(produced);
}

LONG CConv2MP3::ReserveTagSpace()
{
    if (m_tagType != kTagID3v2)
        return 0;
    if (!IsOpen() || !m_id3v2.NewTag(kReservedTag, " "))
        return -1;
    const std::uint32_t size = m_id3v2.tagSize();
    std::uint8_t* data = m_id3v2.GetData();
    if (data == nullptr || Write(data, static_cast<int>(size)) != static_cast<int>(size))
        return -1;
    m_id3v2.setTagOffset(0);
    if (!m_id3v2.WriteHeader(this) || !Seek(size, SEEK_SET))
        return -1;
    return static_cast<LONG>(size);
}

void CConv2MP3::GetTargetFormat(CConv2FileFormat* target, CConv2FileFormat* user, CPCMSound* sound)
{
    writerfiles::TargetFormatFromStoredSource(*this, target, user, sound);
}

void CConv2MP3::GetTargetFormat(CConv2FileFormat* target, CConv2FileFormat* user, tWAVEFORMATEX* source,
                                TMusicInfo* musicInfo, ACMObject* decoder)
{
    const bool userSettings = user != nullptr && user->soundQuality == kQualityUserSettings;
    if (userSettings && source != nullptr)
    {
        user->wfx.nSamplesPerSec = source->nSamplesPerSec;
        UpdateSettingsAfterEncoderChange(user);
    }
    CConv2FileObj::GetTargetFormat(target, user, source, musicInfo, decoder);
    if (userSettings && target != nullptr)
    {
        user->wfx.nSamplesPerSec = target->wfx.nSamplesPerSec;
        user->ValidateEx(this);
    }
    if (target != nullptr)
    {
        if (target->tagType < kTagNone || target->tagType > kTagID3v2)
            target->tagType = kTagID3v2;
        m_tagType = static_cast<_tTagTypedef>(target->tagType);
        if (musicInfo != nullptr)
            m_tagBytes = musicInfo->tagSize;
        else
            m_tagBytes = m_tagType == kTagNone ? 0 : m_tagType == kTagID3v1 ? 128 : 2048;
    }
    if (source != nullptr)
        m_silence = source->wBitsPerSample == 16 ? 0 : 128;
}

DWORD CConv2MP3::GetBitrateForBytesToWrite(CConv2FileFormat* format)
{
    if (format == nullptr)
        return 0;
    if (format->variableBitRate == 0 || !SupportsVBR())
        return format->bitRate;
    if (format->averageBitRate != 0 && SupportsABR())
        return format->abrBitRate;
    const std::int64_t span = static_cast<std::int64_t>(format->maxBitRate) - format->minBitRate;
    return static_cast<DWORD>(format->minBitRate + (95 - 10 * format->vbrQuality) * span / 100);
}

double CConv2MP3::GetBytesToWrite(CConv2FileFormat* format, tWAVEFORMATEX* source, double lengthMs)
{
    if (format == nullptr)
        return 0;
    CConv2FileFormat target(WAVE_FORMAT_PCM);
    CPCMSound* sound = nullptr;
    if (lengthMs >= 0 && source != nullptr && format->soundQuality == kQualityUserSettings)
        GetTargetFormat(&target, format, source, nullptr, nullptr);
    else
    {
        if (!IsOpen())
            return 0;
        Seek(0, SEEK_SET);
        sound = new (std::nothrow) CPCMSound();
        if (sound == nullptr)
            return 0;
        if (sound->InitialLoad(this, 2000, 0, 0, 0, 0, 1, nullptr, nullptr, 0, 0, 0) == 0)
        {
            CAudioAtom* atom = sound;
            DeleteAtom(&atom);
            return 0;
        }
        GetTargetFormat(&target, format, sound);
        if (lengthMs < 0)
            lengthMs = sound->Length(0, 0, 0);
    }
    double tagBytes = m_tagBytes;
    if (format->tagType == kTagID3v2)
    {
        CID3v2 tag;
        tagBytes = IsOpen() && tag.Read(this) ? static_cast<double>(tag.tagSize()) : 0.0;
    }
    const double result = GetBitrateForBytesToWrite(&target) * 0.125 * lengthMs + tagBytes;
    if (sound != nullptr)
    {
        CAudioAtom* atom = sound;
        DeleteAtom(&atom);
    }
    return result;
}

LONG CConv2MP3::WriteTag(const char* path, const char* software, TMusicInfo* musicInfo, CFileObj*)
{
    if (path == nullptr || path[0] == 0)
        return -1;
    if (IsOpen())
        Close();
    // The tagged file is written anew beside the original and replaces it
    // with one rename: a failure leaves the original as it was.
    CFileObj source;
    if (source.Open(path, 0, 0) == 0)
        return -1;
    CID3v2& tag = m_id3v2;
    tag.setTagOffset(-1);
    std::int64_t oldSize = 0;
    std::int64_t audioStart = 0;
    std::int64_t audioEnd = source.Size();
    if (tag.Read(&source))
    {
        tag.Parse();
        oldSize = tag.tagSize();
        if (tag.TagOffset() == 0)
            audioStart = tag.Space();
        else
            audioEnd = tag.TagOffset();
    }
    else if (!tag.NewTag(kReservedTag))
        return -1;

    TMusicInfo blank;
    TMusicInfo* info = musicInfo != nullptr ? musicInfo : &blank;
    SNDENG_CMusicInfo record;
    record = *info;
    if (record.title[0] == 0)
    {
        std::string title;
        CreateDefaultTagTitleString(path, title);
        std::snprintf(record.title, sizeof(record.title), "%s", title.c_str());
    }
    if (record.encoder[0] == 0 && software != nullptr)
        std::snprintf(record.encoder, sizeof(record.encoder), "%.255s", software);
    tag.PutMusicInfo(&record);

    const bool withV1 = m_tagType == kTagID3v1 || m_tagType == kTagID3v2;
    // An ID3 version 1 tag the file ends with is replaced, not repeated.
    if (withV1 && audioEnd - audioStart >= 128)
    {
        char marker[3] = {};
        if (source.Seek(audioEnd - 128, SEEK_SET) && source.Read(marker, 3) == 3 && std::memcmp(marker, "TAG", 3) == 0)
            audioEnd -= 128;
    }

    const std::string temp = writerfiles::TemporaryPath(path);
    std::remove(temp.c_str());
    CFileObj out;
    const auto fail = [&]() -> LONG {
        out.Close();
        source.Close();
        std::remove(temp.c_str());
        return -1;
    };
    if (out.Create(temp.c_str()) == 0)
        return fail();
    if (!tag.WriteTo(&out))
        return fail();
    const std::int64_t newSize = out.Tell();
    if (!copyRange(source, out, audioStart, audioEnd - audioStart))
        return fail();
    LONG result = static_cast<LONG>(newSize - oldSize);
    if (withV1)
    {
        if (info->title[0] == 0)
            std::snprintf(info->title, sizeof(info->title), " ");
        CId3Tag v1;
        v1.setTrackNumber(info->track);
        v1.setTitle(info->title);
        v1.setArtist(info->artist);
        v1.setAlbum(info->album);
        v1.setComment(info->comment);
        v1.setGenreIndex(info->genreIndex);
        v1.setYear(info->year);
        v1.setTrackNumber(info->track);
        unsigned char block[128] = {};
        v1.saveTag(block);
        if (out.Write(block, 128) != 128)
            return fail();
        m_tagBytes = 128;
        result += 128;
    }
    out.Close();
    source.Close();
    if (std::rename(temp.c_str(), path) != 0)
    {
        std::remove(temp.c_str());
        return -1;
    }
    return result;
}
