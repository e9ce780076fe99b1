#include "tonehub/sounds/CConv2FLAC.h"

#include "fileutil/Log.h"
#include "tonehub/sounds/SampleFormat.h"

#include <FLAC++/encoder.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

// The library's file encoder with the running totals it reports.
class MyFLACEncoder : public FLAC::Encoder::File
{
public:
    std::uint64_t samplesWritten = 0;
    std::uint64_t bytesWritten = 0;

protected:
    void progress_callback(FLAC__uint64 bytes, FLAC__uint64 samples, uint32_t, uint32_t) override
    {
        bytesWritten = bytes;
        samplesWritten = samples;
    }
};

namespace
{
struct FlacPreset
{
    DWORD rate;
    WORD bits;
    WORD channels;
};
constexpr FlacPreset kFlacPresets[] = {{22050, 16, 2}, {44100, 16, 2}, {96000, 16, 2}, {96000, 24, 2}};

DWORD bitRateOf(const CConv2FileFormat& f)
{
    return static_cast<DWORD>(static_cast<DWORD>(f.wfx.nChannels) * f.wfx.wBitsPerSample * f.wfx.nSamplesPerSec /
                              1000u);
}
} // namespace

CConv2FLAC::CConv2FLAC() : m_target(WAVE_FORMAT_PCM)
{
    m_conversionType = kConvFlac;
    m_formatTag = kFormatTagFlac;
    m_defaultExt = "flac";
}

CConv2FLAC::~CConv2FLAC()
{
    // Deleting the encoder finishes an unended stream and closes its file.
    delete m_encoder;
    m_encoder = nullptr;
    if (m_file != nullptr && !m_fileOwnedByEncoder)
        std::fclose(m_file);
    m_file = nullptr;
    delete[] m_samples;
}

int CConv2FLAC::IsOpen()
{
    return m_file != nullptr ? 1 : 0;
}

void CConv2FLAC::Close()
{
    if (m_file != nullptr && !m_fileOwnedByEncoder)
        std::fclose(m_file);
    m_file = nullptr;
    m_fileOwnedByEncoder = false;
}

int CConv2FLAC::Create(const char* path, CConv2FileFormat* target, tWAVEFORMATEX*, TMusicInfo*)
{
    if (path == nullptr || target == nullptr)
        return 0;
    Close();
    delete m_encoder;
    m_encoder = nullptr;
    m_file = std::fopen(path, "wb");
    if (m_file == nullptr)
        return 0;
    std::snprintf(m_path, sizeof(m_path), "%s", path);

    m_encoder = new MyFLACEncoder();
    m_encoder->set_compression_level(static_cast<uint32_t>(target->compressionQuality));
    m_sampleRate = target->wfx.nSamplesPerSec;
    m_encoder->set_sample_rate(m_sampleRate);
    m_bitsPerSample = target->wfx.wBitsPerSample;
    m_encoder->set_bits_per_sample(static_cast<uint32_t>(std::min(m_bitsPerSample, 24)));
    m_channels = target->wfx.nChannels;
    m_encoder->set_channels(static_cast<uint32_t>(m_channels));

    m_target = *target;
    m_blockAlign = m_channels * m_bitsPerSample / 8;

    const FLAC__StreamEncoderInitStatus status = m_encoder->init(m_file);
    // From here the library holds the stream, also when init fails: deleting
    // the encoder closes it, so the writer must not close it again.
    m_fileOwnedByEncoder = true;
    if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
    {
        LogFmtA("FLAC encoder init failed, code %i", static_cast<int>(status));
        delete m_encoder;
        m_encoder = nullptr;
        m_file = nullptr;
        m_fileOwnedByEncoder = false;
        return 0;
    }
    return 1;
}

LONG CConv2FLAC::WriteStreamData(void* data, DWORD bytes, DWORD* consumed)
{
    if (m_encoder == nullptr || data == nullptr || m_blockAlign <= 0 || m_channels <= 0)
        return -1;
    const std::int64_t frames = static_cast<std::int64_t>(bytes) / m_blockAlign;
    const std::int64_t samples = frames * m_channels;
    if (samples > m_sampleCapacity)
    {
        delete[] m_samples;
        m_samples = new std::int32_t[static_cast<size_t>(samples)];
        m_sampleCapacity = static_cast<std::int32_t>(samples);
    }
    const auto* in = static_cast<const unsigned char*>(data);
    const bool isFloat = m_target.wfx.wFormatTag == WAVE_FORMAT_IEEE_FLOAT;
    for (std::int64_t i = 0; i < samples; ++i)
    {
        std::int32_t value = 0;
        switch (m_bitsPerSample)
        {
        case 32:
            if (isFloat)
            {
                float f;
                std::memcpy(&f, in + i * 4, 4);
                double d = std::clamp(static_cast<double>(f), -1.0, 1.0);
                value = static_cast<std::int32_t>(d >= 0 ? d * 8388607.0 : d * 8388608.0);
            }
            else
            {
                std::int32_t s;
                std::memcpy(&s, in + i * 4, 4);
                value = s >> 8;
            }
            break;
        case 24:
        {
            const unsigned char* p = in + i * 3;
            value = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 |
                                              static_cast<std::uint32_t>(p[1]) << 16 |
                                              static_cast<std::uint32_t>(p[2]) << 24) >>
                    8;
            break;
        }
        case 16:
        {
            std::int16_t s;
            std::memcpy(&s, in + i * 2, 2);
            value = s;
            break;
        }
        case 8: value = static_cast<std::int32_t>(in[i]) - 128; break;
        default: value = 0; break;
        }
        m_samples[i] = value;
    }
    const std::uint64_t before = m_encoder->bytesWritten;
    m_encoder->process_interleaved(m_samples, static_cast<uint32_t>(frames));
    if (consumed != nullptr)
        *consumed = bytes;
    return static_cast<LONG>(m_encoder->bytesWritten - before);
}

LONG CConv2FLAC::EndWriteStream()
{
    if (m_encoder == nullptr)
        return -1;
    m_encoder->finish();
    return static_cast<LONG>(static_cast<std::uint32_t>(m_encoder->bytesWritten));
}

LONG CConv2FLAC::FinalData(const char*, const char*, int* done, TMusicInfo*)
{
    if (done != nullptr)
        *done = 1;
    return 0;
}

void CConv2FLAC::GetFormatFromPreset(CConv2FileFormat* target, std::int32_t preset, _tTagTypedef tagType,
                                     _tSoundQualityTypedef quality)
{
    if (target == nullptr)
        return;
    CConv2FileObj::GetFormatFromPreset(target, preset, tagType, quality);
    target->compressionQuality = 5;
    const std::int32_t chosen = target->preset;
    const FlacPreset& values = chosen >= 1 && chosen <= 4 ? kFlacPresets[chosen - 1] : kFlacPresets[1];
    target->wfx.nSamplesPerSec = values.rate;
    target->wfx.wBitsPerSample = values.bits;
    target->wfx.nChannels = values.channels;
    target->CalcBlockAlignNAvgBytesPerSec();
    target->bitRate = bitRateOf(*target);
}

void CConv2FLAC::GetTargetFormatStr(char* text, int size, CConv2FileFormat* format)
{
    if (text == nullptr || size <= 0)
        return;
    text[0] = '\0';
    if (format == nullptr)
        return;
    format->bitRate = bitRateOf(*format);
    tWAVEFORMATEX wfx = {};
    format->MakeIntoWaveFormatEx(&wfx);
    SoundFormatToString(&wfx, text, size, "FLAC");
    const size_t used = std::strlen(text);
    if (used + 1 < static_cast<size_t>(size))
        std::snprintf(text + used, static_cast<size_t>(size) - used, ", Compression %i", format->compressionQuality);
}

double CConv2FLAC::GetBytesToWrite(CConv2FileFormat* format, tWAVEFORMATEX*, double lengthMs)
{
    // An estimate: the PCM byte rate at the usual lossless ratio of about 60 %.
    if (format == nullptr || lengthMs <= 0)
        return 0;
    return lengthMs * 0.001 * format->wfx.nSamplesPerSec * format->wfx.nChannels *
           std::min<int>(format->wfx.wBitsPerSample, 24) / 8.0 * 0.6;
}

bool CConv2FLAC::ValidateFormat(CConv2FileFormat* format)
{
    return format != nullptr && format->Validate();
}
