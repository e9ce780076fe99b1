#include "tonehub/sounds/SampleFormat.h"

#include "platform/text.h"
#include "tonehub/sounds/ACMObject.h"
#include "tonehub/sounds/EngineTextFormat.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

namespace
{
struct FormatLabels
{
    std::string stereo = "Stereo";
    std::string mono = "Mono";
    std::string wavePattern = "%s %d.%03d kHz, %d Bit, %s";
    std::string waveFloatPattern = "%s %d.%03d kHz, %d Bit Float, %s";
    std::string pcmLabel = "PCM";
};

std::mutex gLabelsMutex;
FormatLabels gLabels;

// True when the printf pattern takes exactly: text, number, number, number, text.
bool patternIsSafe(const char* pattern)
{
    return EnginePatternMatches(pattern, "sddds");
}

std::int16_t get16(const unsigned char* p)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

void put16(unsigned char* p, int v)
{
    const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
    p[0] = static_cast<unsigned char>(u);
    p[1] = static_cast<unsigned char>(u >> 8);
}

int clampInt(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// A sample's value on a 16-bit scale (GetMaxSample).
LONG sample16(const unsigned char* p, const tWAVEFORMATEX* f)
{
    switch (f->wBitsPerSample)
    {
    case 8:
        return (static_cast<LONG>(p[0]) - 128) * 256;
    case 16:
        return get16(p);
    case 24:
        return 256 * static_cast<LONG>(static_cast<std::int8_t>(p[2])) + p[1];
    case 32:
        if (f->wFormatTag == WAVE_FORMAT_PCM)
            return get16(p + 2);
        if (f->wFormatTag == WAVE_FORMAT_IEEE_FLOAT)
        {
            float v;
            std::memcpy(&v, p, 4);
            const double scaled = static_cast<double>(v) * 32767.0;
            if (!(scaled > -2147483648.0 && scaled < 2147483647.0))
                return scaled > 0 ? 2147483647 : -2147483647;
            return static_cast<LONG>(scaled);
        }
        return 0;
    case 64:
        if (f->wFormatTag == WAVE_FORMAT_PCM)
            return get16(p + 6);
        if (f->wFormatTag == WAVE_FORMAT_IEEE_FLOAT)
        {
            double v;
            std::memcpy(&v, p, 8);
            const double scaled = v * 32767.0;
            if (!(scaled > -2147483648.0 && scaled < 2147483647.0))
                return scaled > 0 ? 2147483647 : -2147483647;
            return static_cast<LONG>(scaled);
        }
        return 0;
    default:
        return 0;
    }
}

LONG absValue(LONG v)
{
    return v < 0 ? -v : v;
}

// One interleaved 8- or 16-bit sample as a signed 16-bit value.
int sourceSample(const unsigned char* p, int bits)
{
    return bits == 8 ? (static_cast<int>(p[0]) - 128) * 256 : get16(p);
}

int planeSampleSize(TPrecisionType precision)
{
    switch (precision)
    {
    case kPrecisionInt16Planes:
        return 2;
    case kPrecisionInt32Planes:
    case kPrecisionFloatPlanes:
        return 4;
    default:
        return 8;
    }
}

void storePlaneSample(void* plane, DWORD index, TPrecisionType precision, int value)
{
    switch (precision)
    {
    case kPrecisionInt16Planes:
        static_cast<std::int16_t*>(plane)[index] = static_cast<std::int16_t>(value);
        break;
    case kPrecisionInt32Planes:
        static_cast<std::int32_t*>(plane)[index] = value;
        break;
    case kPrecisionFloatPlanes:
        static_cast<float*>(plane)[index] = static_cast<float>(value);
        break;
    default:
        static_cast<double*>(plane)[index] = static_cast<double>(value);
        break;
    }
}

// The record and its own 18-byte format in one allocation.
struct BufferHolder
{
    _bufferType record;
    WAVEFORMATEX format;
};

BufferHolder* newHolder()
{
    auto* holder = new (std::nothrow) BufferHolder();
    if (holder != nullptr)
        holder->record.format = &holder->format;
    return holder;
}

void freePlanes(_bufferType* block)
{
    std::free(block->data);
    std::free(block->secondData);
    block->data = nullptr;
    block->secondData = nullptr;
}
}

LONG BlockSize(tWAVEFORMATEX* format, ACMObject* decoder)
{
    if (decoder != nullptr)
        return decoder->BlockSize(format);
    return format != nullptr ? format->nBlockAlign : 0;
}

int IsPCMOrACM(ACMObject* decoder)
{
    if (decoder == nullptr)
        return 1;
    return decoder->IsACM() != 0 ? 1 : 0;
}

void SoundFormatToString(tWAVEFORMATEX* format, char* out, LONG outLength, const char* label)
{
    if (out == nullptr || outLength <= 0)
        return;
    out[0] = 0;
    if (format == nullptr)
        return;
    FormatLabels labels;
    {
        std::lock_guard<std::mutex> guard(gLabelsMutex);
        labels = gLabels;
    }
    std::string labelText = label != nullptr ? std::string(label, strnlen(label, 128)) : labels.pcmLabel;
    const std::string& channels = format->nChannels == 2 ? labels.stereo : labels.mono;
    const std::string& pattern =
        format->wFormatTag == WAVE_FORMAT_IEEE_FLOAT ? labels.waveFloatPattern : labels.wavePattern;
    const int kilohertz = static_cast<int>(format->nSamplesPerSec / 1000);
    const int remainder = static_cast<int>(format->nSamplesPerSec - 1000u * static_cast<DWORD>(kilohertz));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(out, static_cast<size_t>(outLength), pattern.c_str(), labelText.c_str(), kilohertz, remainder,
                  static_cast<int>(format->wBitsPerSample), channels.c_str());
#pragma GCC diagnostic pop
}

bool SetSoundFormatLabels(const char* stereo, const char* mono, const char* wavePattern,
                          const char* waveFloatPattern, const char* pcmLabel)
{
    std::lock_guard<std::mutex> guard(gLabelsMutex);
    bool accepted = true;
    if (stereo != nullptr)
        gLabels.stereo.assign(stereo, strnlen(stereo, 63));
    if (mono != nullptr)
        gLabels.mono.assign(mono, strnlen(mono, 63));
    if (pcmLabel != nullptr)
        gLabels.pcmLabel.assign(pcmLabel, strnlen(pcmLabel, 127));
    if (wavePattern != nullptr)
    {
        if (patternIsSafe(wavePattern))
            gLabels.wavePattern.assign(wavePattern, strnlen(wavePattern, 63));
        else
            accepted = false;
    }
    if (waveFloatPattern != nullptr)
    {
        if (patternIsSafe(waveFloatPattern))
            gLabels.waveFloatPattern.assign(waveFloatPattern, strnlen(waveFloatPattern, 63));
        else
            accepted = false;
    }
    return accepted;
}

int ValidateFormat(tWAVEFORMATEX* format, unsigned short tag)
{
    if (format == nullptr)
        return 0;
    if (format->wFormatTag != tag && !(format->wFormatTag == WAVE_FORMAT_IEEE_FLOAT && tag == WAVE_FORMAT_PCM))
        return 0;
    const WORD bits = format->wBitsPerSample;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return 0;
    if (format->nChannels != 1 && format->nChannels != 2)
        return 0;
    if (format->nSamplesPerSec == 0)
        return 0;
    format->nBlockAlign = static_cast<WORD>(format->nChannels * bits / 8);
    format->cbSize = 0;
    format->nAvgBytesPerSec = format->nSamplesPerSec * format->nBlockAlign;
    return 1;
}

void GetMaxSample(char* start, char* end, tWAVEFORMATEX* format, LONG& maxLeft, LONG& maxRight)
{
    if (format == nullptr || start == nullptr || end == nullptr || format->nBlockAlign == 0)
        return;
    const WORD block = format->nBlockAlign;
    const bool stereo = format->nChannels == 2;
    const int sampleBytes = format->wBitsPerSample / 8;
    const auto* p = reinterpret_cast<const unsigned char*>(start);
    const auto* stop = reinterpret_cast<const unsigned char*>(end);
    for (; p + block <= stop; p += block)
    {
        if (sampleBytes == 0)
            break;
        const LONG left = absValue(sample16(p, format));
        if (left > maxLeft)
            maxLeft = left;
        if (stereo && block / 2 + sampleBytes <= block)
        {
            const LONG right = absValue(sample16(p + block / 2, format));
            if (right > maxRight)
                maxRight = right;
        }
    }
    if (!stereo)
        maxRight = maxLeft;
}

void CopyBufferData(_bufferType* source, _bufferType* target)
{
    if (source == nullptr || target == nullptr || source->format == nullptr)
        return;
    const tWAVEFORMATEX* sf = source->format;
    const DWORD frames = source->frameCount;
    const bool stereo = sf->nChannels == 2;
    const int bits = sf->wBitsPerSample == 8 ? 8 : 16;
    const int sampleBytes = bits / 8;
    const auto* in = static_cast<const unsigned char*>(source->data);

    if (target->precision == kPrecisionInterleaved)
    {
        if (target->format == nullptr || target->data == nullptr)
            return;
        const int targetBits = target->format->wBitsPerSample == 8 ? 8 : 16;
        auto* out = static_cast<unsigned char*>(target->data);
        const DWORD samples = frames * sf->nChannels;
        for (DWORD i = 0; i < samples; ++i)
        {
            const int value = in != nullptr ? sourceSample(in + i * sampleBytes, bits) : 0;
            if (targetBits == 8)
            {
                if (in != nullptr && bits == 8)
                    out[i] = in[i];
                else
                    out[i] = static_cast<unsigned char>((value >> 8) + 128);
            }
            else
            {
                put16(out + 2 * i, value);
            }
        }
        return;
    }

    const int size = planeSampleSize(target->precision);
    if (in == nullptr)
    {
        if (target->data != nullptr)
            std::memset(target->data, 0, static_cast<size_t>(frames) * size);
        if (stereo && target->secondData != nullptr)
            std::memset(target->secondData, 0, static_cast<size_t>(frames) * size);
        target->planeByteLength = 0;
        return;
    }
    if (target->data == nullptr || (stereo && target->secondData == nullptr))
        return;
    const int block = sampleBytes * sf->nChannels;
    for (DWORD i = 0; i < frames; ++i)
    {
        const unsigned char* frame = in + static_cast<size_t>(i) * block;
        storePlaneSample(target->data, i, target->precision, sourceSample(frame, bits));
        if (stereo)
            storePlaneSample(target->secondData, i, target->precision, sourceSample(frame + sampleBytes, bits));
    }
    target->planeByteLength = static_cast<LONG>(frames * static_cast<DWORD>(size));
}

_bufferType* CopyToNewBuffer(tWAVEFORMATEX* format, char* data, LONG bytes, TPrecisionType precision)
{
    if (format == nullptr || format->nBlockAlign == 0 || bytes < 0)
        return nullptr;
    BufferHolder* holder = newHolder();
    if (holder == nullptr)
        return nullptr;
    _bufferType* block = &holder->record;
    WAVEFORMATEX& f = holder->format;
    f = *format;
    f.cbSize = 0;
    switch (precision)
    {
    case kPrecisionInt16Planes:
        f.wBitsPerSample = 16;
        f.nBlockAlign = 2;
        break;
    case kPrecisionInt32Planes:
    case kPrecisionFloatPlanes:
        f.wBitsPerSample = 32;
        f.nBlockAlign = 4;
        break;
    default:
        f.wBitsPerSample = 64;
        f.nBlockAlign = 8;
        break;
    }
    f.nAvgBytesPerSec = static_cast<DWORD>(static_cast<std::uint64_t>(f.wBitsPerSample) * f.nChannels *
                                           f.nSamplesPerSec / 8);

    const DWORD frames = static_cast<DWORD>(bytes) / format->nBlockAlign;
    const size_t planeBytes = static_cast<size_t>(frames) * planeSampleSize(precision);
    block->precision = precision;
    block->frameCount = frames;
    block->byteLength = static_cast<DWORD>(planeBytes);
    block->data = std::malloc(planeBytes > 0 ? planeBytes : 1);
    if (format->nChannels == 2)
        block->secondData = std::malloc(planeBytes > 0 ? planeBytes : 1);
    if (block->data == nullptr || (format->nChannels == 2 && block->secondData == nullptr))
    {
        freePlanes(block);
        delete holder;
        return nullptr;
    }

    _bufferType source;
    source.precision = kPrecisionInterleaved;
    source.format = format;
    source.byteLength = static_cast<DWORD>(bytes);
    source.frameCount = frames;
    source.data = data;
    CopyBufferData(&source, block);
    return block;
}

_bufferType* CopyToNewBuffer(_bufferType* source, TPrecisionType precision)
{
    if (source == nullptr)
        return nullptr;
    return CopyToNewBuffer(source->format, static_cast<char*>(source->data), static_cast<LONG>(source->byteLength),
                           precision);
}

_bufferType* CopyToNewBuffer(_bufferType* source)
{
    if (source == nullptr)
        return nullptr;
    BufferHolder* holder = newHolder();
    if (holder == nullptr)
        return nullptr;
    _bufferType* block = &holder->record;
    *block = *source;
    block->data = nullptr;
    block->secondData = nullptr;
    const size_t bytes = source->byteLength;
    if (source->data != nullptr)
    {
        block->data = std::malloc(bytes > 0 ? bytes : 1);
        if (block->data != nullptr && bytes > 0)
            std::memcpy(block->data, source->data, bytes);
    }
    if (source->secondData != nullptr)
    {
        block->secondData = std::malloc(bytes > 0 ? bytes : 1);
        if (block->secondData != nullptr && bytes > 0)
            std::memcpy(block->secondData, source->secondData, bytes);
    }
    if ((source->data != nullptr && block->data == nullptr) ||
        (source->secondData != nullptr && block->secondData == nullptr))
    {
        freePlanes(block);
        delete holder;
        return nullptr;
    }
    return block;
}

void DeleteBufferPtr(_bufferType*& block)
{
    if (block == nullptr)
        return;
    freePlanes(block);
    delete reinterpret_cast<BufferHolder*>(block);
    block = nullptr;
}

void DeleteStaticBuffer(_bufferType* block)
{
    if (block != nullptr)
        freePlanes(block);
}

int ConvertAndMixPCM(unsigned char* source, DWORD sourceBytes, tWAVEFORMATEX* sourceFormat, short* target,
                     DWORD targetBytes, tWAVEFORMATEX* targetFormat)
{
    if (source == nullptr || target == nullptr || sourceFormat == nullptr || targetFormat == nullptr)
        return 0;
    const DWORD sBlock = sourceFormat->nBlockAlign;
    const DWORD tBlock = targetFormat->nBlockAlign;
    if (sBlock == 0 || tBlock == 0 || targetFormat->nSamplesPerSec == 0)
        return 0;
    const int sBits = sourceFormat->wBitsPerSample == 8 ? 8 : 16;
    const int tBits = targetFormat->wBitsPerSample == 8 ? 8 : 16;
    const bool sStereo = sourceFormat->nChannels == 2;
    const bool tStereo = targetFormat->nChannels == 2;
    const int sSample = sBits / 8;

    constexpr std::int64_t kOne = std::int64_t{1} << 27;
    const auto step = static_cast<std::int64_t>(static_cast<double>(kOne) /
                                                targetFormat->nSamplesPerSec * sourceFormat->nSamplesPerSec);
    std::int64_t position = kOne;
    int prevLeft = 0;
    int prevRight = 0;
    const unsigned char* src = source;
    const unsigned char* srcEnd = source + sourceBytes;
    auto* out = reinterpret_cast<unsigned char*>(target);

    DWORD done = 0;
    while (done + tBlock <= targetBytes && src < srcEnd)
    {
        position += step;
        if (position > kOne)
        {
            const std::int64_t n = ((position - kOne - 1) >> 27) + 1;
            position -= n * kOne;
            for (std::int64_t i = 0; i < n; ++i)
            {
                if (src + sBlock <= srcEnd)
                {
                    prevLeft = sourceSample(src, sBits);
                    prevRight = sStereo ? sourceSample(src + sSample, sBits) : prevLeft;
                }
                src += sBlock;
                if (src >= srcEnd)
                    break;
            }
        }
        if (src + sBlock > srcEnd)
            break;
        const int nextLeft = sourceSample(src, sBits);
        const int nextRight = sStereo ? sourceSample(src + sSample, sBits) : nextLeft;
        const int left = prevLeft + static_cast<int>(static_cast<std::int64_t>(nextLeft - prevLeft) * position / kOne);
        const int right =
            sStereo ? prevRight + static_cast<int>(static_cast<std::int64_t>(nextRight - prevRight) * position / kOne)
                    : left;

        unsigned char* t = out + done;
        if (tBits == 8)
        {
            auto addByte = [](unsigned char* b, int value) {
                const int existing = static_cast<int>(*b) * 256 - 32768;
                *b = static_cast<unsigned char>(clampInt((existing + value + 32768) >> 8, 0, 255));
            };
            if (tStereo)
            {
                addByte(t, left);
                addByte(t + 1, right);
            }
            else
            {
                addByte(t, sStereo ? left / 2 + right / 2 : left);
            }
        }
        else
        {
            auto addShort = [](unsigned char* p, int value) { put16(p, clampInt(get16(p) + value, -32768, 32767)); };
            if (tStereo)
            {
                addShort(t, left);
                addShort(t + 2, right);
            }
            else
            {
                addShort(t, sStereo ? left / 2 + right / 2 : left);
            }
        }
        done += tBlock;
    }
    return static_cast<int>(done);
}
