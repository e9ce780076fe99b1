#include "tonehub/sounds/CBladeConv2MP3.h"

#include "tonehub/sounds/Mp3BitRates.h"

#include <algorithm>

namespace
{
// MPEG-1 rates only: lower rates are raised by 4 or 2.
void raiseRate(CConv2FileFormat* f)
{
    DWORD& rate = f->wfx.nSamplesPerSec;
    if (rate < 16000)
        rate *= 4;
    else if (rate < 32000)
        rate *= 2;
}
} // namespace

CBladeConv2MP3::CBladeConv2MP3()
{
    m_encoder = kMP3EncoderBlade;
    m_caps = kCanMPEG1;
    m_caps2 = kCanDualChannel;
}

void CBladeConv2MP3::SetupConfig(CConv2FileFormat* f, tWAVEFORMATEX*)
{
    if (f == nullptr || m_config.size() < static_cast<size_t>(beconfig::kSize))
        return;
    BYTE* c = m_config.data();
    using namespace beconfig;
    Put32(c, kKind, kKindMp3);
    Put32(c, kMp3SampleRate, f->wfx.nSamplesPerSec);
    c[kMp3Mode] = static_cast<BYTE>(f->channelMode);
    Put16(c, kMp3BitRate, static_cast<std::uint16_t>(f->bitRate));
    Put32(c, kMp3Private, static_cast<std::uint32_t>(f->privateBit));
    Put32(c, kMp3Crc, static_cast<std::uint32_t>(f->crc));
    Put32(c, kMp3Copyright, static_cast<std::uint32_t>(f->copyright));
    Put32(c, kMp3Original, static_cast<std::uint32_t>(f->original));
}

void CBladeConv2MP3::MakeMostNaturalFormatCallback(CConv2FileFormat* f, tWAVEFORMATEX* source, ACMObject* decoder)
{
    if (f == nullptr)
        return;
    CConv2MP3::MakeMostNaturalFormatCallback(f, source, decoder);
    const DWORD r = f->wfx.nSamplesPerSec;
    const bool mono = f->wfx.nChannels == 1;
    DWORD fallback = 0;
    if (r <= 15999)
        fallback = 32;
    else if (r <= 31999)
        fallback = mono ? (r == 16000 ? 32 : 48) : (r == 16000 ? 64 : 96);
    else
        fallback = mono ? (r == 32000 ? 64 : 96) : (r == 32000 ? 128 : 192);
    raiseRate(f);
    f->bitRate = f->bitRate != 0 ? FindMostNaturalMPEG1BitRate(f->bitRate) : fallback;
}

void CBladeConv2MP3::UpdateSettingsAfterEncoderChange(CConv2FileFormat* f)
{
    if (f == nullptr)
        return;
    f->mpegVersion = kMpegVersion1;
    f->bitRate = FindMostNaturalMPEG1BitRate(f->bitRate);
    raiseRate(f);
    CConv2MP3::UpdateSettingsAfterEncoderChange(f);
}

void CBladeConv2MP3::UserMaximumsCallback(CConv2FileFormat* f, CConv2FileFormat* m)
{
    if (f == nullptr || m == nullptr)
        return;
    CConv2MP3::UserMaximumsCallback(f, m);
    f->mpegVersion = kMpegVersion1;
    f->bitRate = FindMostNaturalMPEG1BitRate(std::min(f->bitRate, m->bitRate));
    raiseRate(f);
}

bool CBladeConv2MP3::ValidateFormat(CConv2FileFormat* f)
{
    if (f == nullptr ||
        std::find(std::begin(kMpeg1BitRates), std::end(kMpeg1BitRates), f->bitRate) == std::end(kMpeg1BitRates))
        return false;
    return CConv2MP3::ValidateFormat(f);
}
