#include "tonehub/sounds/CLameConv2MP3.h"

#include "platform/lasterror.h"
#include "tonehub/sounds/Mp3BitRates.h"

#include <algorithm>
#include <cstdio>

namespace
{
constexpr DWORD kErrEncoder = 0x2000010F;

bool inTable(DWORD value, std::int32_t version)
{
    if (version == kMpegVersion1)
        return std::find(std::begin(kMpeg1BitRates), std::end(kMpeg1BitRates), value) != std::end(kMpeg1BitRates);
    if (version == kMpegVersion2 || version == kMpegVersion25)
        return std::find(std::begin(kMpeg2XBitRates), std::end(kMpeg2XBitRates), value) != std::end(kMpeg2XBitRates);
    return false;
}

DWORD nearestFor(std::int32_t version, DWORD value)
{
    return version == kMpegVersion1 ? FindMostNaturalMPEG1BitRate(value) : FindMostNaturalMPEG2XBitRate(value);
}

void clampAbr(CConv2FileFormat* f)
{
    if (f->abrBitRate > f->maxBitRate)
        f->abrBitRate = f->maxBitRate - 1;
    if (f->abrBitRate < f->minBitRate)
        f->abrBitRate = f->minBitRate + 1;
}
} // namespace

CLameConv2MP3::CLameConv2MP3()
{
    m_encoder = kMP3EncoderLame;
    m_caps = kCanVBR | kCanVBRHeader | kCanVBRQuality | kCanABR | kCanMPEG1 | kCanMPEG2 | kCanMPEG2_5 | kCanJStereo;
    m_caps2 = kCanDualChannel;
}

int CLameConv2MP3::Create(const char* path, CConv2FileFormat* target, tWAVEFORMATEX* source, TMusicInfo* musicInfo)
{
    if (!GetEncoderDll())
        return 0;
    m_beWriteVBRHeader = reinterpret_cast<BEWRITEVBRHEADER>(
        GetEncoderProcAddress(LoadLibraryMP3Encoder(m_encoder), "beWriteVBRHeader"));
    if (m_beWriteVBRHeader == nullptr)
    {
        SetLastError(kErrEncoder);
        return 0;
    }
    return CConv2MP3::Create(path, target, source, musicInfo);
}

LONG CLameConv2MP3::FinalData(const char* path, const char* software, int* done, TMusicInfo* musicInfo)
{
    const LONG result = CConv2MP3::FinalData(path, software, done, musicInfo);
    if (m_beWriteVBRHeader != nullptr)
    {
        // The header goes into the file on disk: our buffered bytes first.
        if (GetFilePointer() != nullptr)
            std::fflush(GetFilePointer());
        m_beWriteVBRHeader(path != nullptr && path[0] != 0 ? path : FilePath());
    }
    return result;
}

void CLameConv2MP3::SetupConfig(CConv2FileFormat* f, tWAVEFORMATEX* source)
{
    if (f == nullptr || m_config.size() < static_cast<size_t>(beconfig::kSize))
        return;
    BYTE* c = m_config.data();
    const DWORD sourceRate = source != nullptr ? source->nSamplesPerSec : f->wfx.nSamplesPerSec;
    // A source at another rate than the record's is resampled to the record's.
    DWORD targetRate = f->resampleRate;
    if (targetRate == 0 && sourceRate != f->wfx.nSamplesPerSec)
        targetRate = f->wfx.nSamplesPerSec;
    const bool vbr = f->variableBitRate != 0;
    using namespace beconfig;
    Put32(c, kKind, kKindLame);
    Put32(c, kStructVersion, kLameVersion);
    Put32(c, kStructSize, kSize);
    Put32(c, kSampleRate, sourceRate);
    Put32(c, kReSampleRate, targetRate);
    Put32(c, kMode, static_cast<std::uint32_t>(f->channelMode));
    Put32(c, kBitRate, vbr ? f->minBitRate : f->bitRate);
    Put32(c, kMaxBitRate, vbr ? f->maxBitRate : 0);
    Put32(c, kPreset, static_cast<std::uint32_t>(-1));
    Put32(c, kMpegVersion, static_cast<std::uint32_t>(f->mpegVersion));
    Put32(c, kPsyModel, f->psyModel);
    Put32(c, kEmphasis, f->emphasis);
    Put32(c, kPrivate, static_cast<std::uint32_t>(f->privateBit));
    Put32(c, kCrc, static_cast<std::uint32_t>(f->crc));
    Put32(c, kCopyright, static_cast<std::uint32_t>(f->copyright));
    Put32(c, kOriginal, static_cast<std::uint32_t>(f->original));
    Put32(c, kWriteVbrHeader, vbr ? static_cast<std::uint32_t>(f->writeVbrHeader) : 0);
    Put32(c, kEnableVbr, static_cast<std::uint32_t>(f->variableBitRate));
    Put32(c, kVbrQuality, static_cast<std::uint32_t>(f->vbrQuality));
    Put32(c, kVbrAbrBps, vbr && f->averageBitRate != 0 ? f->abrBitRate * 1000 : 0);
    Put32(c, kVbrMethod,
          static_cast<std::uint32_t>(!vbr ? kVbrMethodNone : f->averageBitRate != 0 ? kVbrMethodAbr : kVbrMethodMtrh));
    Put32(c, kNoRes, static_cast<std::uint32_t>(f->noBitReservoir));
}

void CLameConv2MP3::MakeMostNaturalFormatCallback(CConv2FileFormat* f, tWAVEFORMATEX* source, ACMObject* decoder)
{
    if (f == nullptr)
        return;
    CConv2MP3::MakeMostNaturalFormatCallback(f, source, decoder);
    f->resampleRate = 0;
    f->emphasis = 0;
    f->psyModel = 0;
    f->variableBitRate = 0;
    f->averageBitRate = 0;
    const DWORD r = f->wfx.nSamplesPerSec;
    const bool mono = f->wfx.nChannels == 1;
    if (r < 32000)
    {
        if (f->bitRate != 0)
            FindMostNaturalMPEG2XBitRates(f->maxBitRate, f->minBitRate, f->abrBitRate, f->bitRate);
        f->mpegVersion = r < 16000 ? kMpegVersion25 : kMpegVersion2;
        if (f->bitRate == 0)
        {
            if (f->mpegVersion == kMpegVersion25)
                f->bitRate = r == 8000 ? 16 : 32;
            else
                f->bitRate = r == 16000 ? 64 : 96;
            if (mono)
                f->bitRate /= 2;
        }
    }
    else
    {
        f->mpegVersion = kMpegVersion1;
        if (f->bitRate != 0)
            FindMostNaturalMPEG1BitRates(f->maxBitRate, f->minBitRate, f->abrBitRate, f->bitRate);
        else
            f->bitRate = (r == 32000 ? 128 : 192) / (mono ? 2 : 1);
    }
    // A range left from another version would make the record invalid: take
    // the range around the bit rate instead.
    if (!inTable(f->minBitRate, f->mpegVersion) || !inTable(f->maxBitRate, f->mpegVersion) ||
        f->abrBitRate < f->minBitRate || f->abrBitRate > f->maxBitRate)
    {
        if (f->mpegVersion == kMpegVersion1)
            FindMostNaturalMPEG1BitRates(f->maxBitRate, f->minBitRate, f->abrBitRate, f->bitRate);
        else
            FindMostNaturalMPEG2XBitRates(f->maxBitRate, f->minBitRate, f->abrBitRate, f->bitRate);
    }
}

void CLameConv2MP3::UpdateSettingsAfterEncoderChange(CConv2FileFormat* f)
{
    if (f == nullptr)
        return;
    if (f->mpegVersion == kMpegVersion1)
    {
        f->maxBitRate = std::max<DWORD>(f->maxBitRate, 40);
        f->minBitRate = std::max<DWORD>(f->minBitRate, 32);
        f->bitRate = FindMostNaturalMPEG1BitRate(f->bitRate);
    }
    else
    {
        f->maxBitRate = std::min<DWORD>(f->maxBitRate, 160);
        f->minBitRate = std::min<DWORD>(f->minBitRate, 128);
        f->bitRate = FindMostNaturalMPEG2XBitRate(f->bitRate);
    }
    clampAbr(f);
    CConv2MP3::UpdateSettingsAfterEncoderChange(f);
}

void CLameConv2MP3::UserMaximumsCallback(CConv2FileFormat* f, CConv2FileFormat* m)
{
    if (f == nullptr || m == nullptr)
        return;
    if (f->mpegVersion != m->mpegVersion)
    {
        const std::int32_t had = f->mpegVersion;
        if (had == kMpegVersion1)
        {
            f->bitRate = std::min<DWORD>(f->bitRate, 160);
            f->maxBitRate = std::min<DWORD>(f->maxBitRate, 160);
            f->minBitRate = std::min<DWORD>(f->minBitRate, 128);
        }
        if (m->mpegVersion == kMpegVersion25)
            f->mpegVersion = kMpegVersion25;
        else if (m->mpegVersion == kMpegVersion2 && had == kMpegVersion1)
            f->mpegVersion = kMpegVersion2;
    }
    const DWORD ceiling = m->variableBitRate != 0 ? m->maxBitRate : m->bitRate;
    if (f->variableBitRate != 0)
    {
        if (m->variableBitRate != 0)
        {
            f->maxBitRate = std::min(f->maxBitRate, m->maxBitRate);
            f->minBitRate = std::min(f->minBitRate, m->minBitRate);
            if (m->averageBitRate != 0)
                f->abrBitRate = std::min(f->abrBitRate, m->abrBitRate);
            else
                f->vbrQuality = std::max(f->vbrQuality, m->vbrQuality);
        }
        else
        {
            f->maxBitRate = std::min(f->maxBitRate, m->bitRate);
            f->minBitRate = std::min(f->minBitRate, m->bitRate);
            f->abrBitRate = std::min(f->abrBitRate, m->bitRate);
        }
        if (f->minBitRate >= f->maxBitRate)
        {
            f->minBitRate = 96;
            f->maxBitRate = 160;
            f->variableBitRate = 0;
            f->averageBitRate = 0;
            f->bitRate = std::min(f->bitRate, ceiling);
        }
    }
    else
        f->bitRate = std::min(f->bitRate, ceiling);
    f->bitRate = nearestFor(f->mpegVersion, f->bitRate);
    f->maxBitRate = nearestFor(f->mpegVersion, f->maxBitRate);
    f->minBitRate = nearestFor(f->mpegVersion, f->minBitRate);
    DWORD& rate = f->wfx.nSamplesPerSec;
    if (f->mpegVersion == kMpegVersion2 && rate >= 32000)
        rate /= 2;
    else if (f->mpegVersion == kMpegVersion25)
    {
        if (rate >= 32000)
            rate /= 4;
        else if (rate >= 16000)
            rate /= 2;
    }
    clampAbr(f);
    CConv2MP3::UserMaximumsCallback(f, m);
}

bool CLameConv2MP3::ValidateFormat(CConv2FileFormat* f)
{
    if (f == nullptr || !inTable(f->bitRate, f->mpegVersion) || !inTable(f->minBitRate, f->mpegVersion) ||
        !inTable(f->maxBitRate, f->mpegVersion))
        return false;
    if (!CConv2MP3::ValidateFormat(f))
        return false;
    return f->vbrQuality >= 0 && f->vbrQuality <= 9 && f->abrBitRate >= f->minBitRate &&
           f->abrBitRate <= f->maxBitRate;
}
