#include "tonehub/mixer/FormatConversion.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
// Layout of the WAVEFORMATEXTENSIBLE tail that follows the 18-byte header.
constexpr WORD kExtensibleExtraSize = 22;
constexpr std::uint8_t kSubFormatBaseTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                                  0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Clamps to [-1, 1]; NaN becomes -1.
inline double clampUnit(double v)
{
    if (!(v >= -1.0))
        return -1.0;
    return v > 1.0 ? 1.0 : v;
}

inline std::int32_t scaleToInt32(double v)
{
    v = clampUnit(v);
    return static_cast<std::int32_t>(v >= 0.0 ? v * 2147483647.0 : v * 2147483648.0);
}

inline std::int64_t scaleToInt64(double v)
{
    v = clampUnit(v);
    // 2^63 - 1 is not representable as a double: full scale saturates.
    const double scaled = v >= 0.0 ? v * 9223372036854775807.0 : v * 9223372036854775808.0;
    if (scaled >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(scaled);
}

inline void put16(unsigned char* p, std::int16_t s)
{
    const auto u = static_cast<std::uint16_t>(s);
    p[0] = static_cast<unsigned char>(u & 0xFF);
    p[1] = static_cast<unsigned char>(u >> 8);
}

inline void put32(unsigned char* p, std::uint32_t u)
{
    p[0] = static_cast<unsigned char>(u);
    p[1] = static_cast<unsigned char>(u >> 8);
    p[2] = static_cast<unsigned char>(u >> 16);
    p[3] = static_cast<unsigned char>(u >> 24);
}

inline std::int16_t get16(const unsigned char* p)
{
    std::int16_t s; // the stored layout is little-endian, as this machine
    std::memcpy(&s, p, sizeof(s));
    return s;
}

inline std::uint32_t get32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// One output sample of each supported kind, written at p.
struct Out8
{
    static constexpr int kBytes = 1;
    static void put(unsigned char* p, double v)
    {
        v = clampUnit(v);
        const double s = (v >= 0.0 ? v * 127.0 : v * 128.0) + 128.0;
        *p = static_cast<unsigned char>(static_cast<int>(s));
    }
};
struct Out16
{
    static constexpr int kBytes = 2;
    static void put(unsigned char* p, double v)
    {
        v = clampUnit(v);
        put16(p, static_cast<std::int16_t>(v >= 0.0 ? v * 32767.0 : v * 32768.0));
    }
};
struct Out24
{
    static constexpr int kBytes = 3;
    static void put(unsigned char* p, double v)
    {
        const auto u = static_cast<std::uint32_t>(scaleToInt32(v));
        p[0] = static_cast<unsigned char>(u >> 8);
        p[1] = static_cast<unsigned char>(u >> 16);
        p[2] = static_cast<unsigned char>(u >> 24);
    }
};
struct Out32
{
    static constexpr int kBytes = 4;
    static void put(unsigned char* p, double v) { put32(p, static_cast<std::uint32_t>(scaleToInt32(v))); }
};
struct Out64
{
    static constexpr int kBytes = 8;
    static void put(unsigned char* p, double v)
    {
        const auto u = static_cast<std::uint64_t>(scaleToInt64(v));
        put32(p, static_cast<std::uint32_t>(u));
        put32(p + 4, static_cast<std::uint32_t>(u >> 32));
    }
};
struct OutFloat
{
    static constexpr int kBytes = 4;
    static void put(unsigned char* p, double v)
    {
        const float f = static_cast<float>(v);
        std::memcpy(p, &f, 4);
    }
};
struct OutDouble
{
    static constexpr int kBytes = 8;
    static void put(unsigned char* p, double v) { std::memcpy(p, &v, 8); }
};

template <typename Out>
void writeFrames(const float* in, int frames, int channels, unsigned char* out)
{
    if (channels == 2)
    {
        for (int i = 0; i < frames * 2; ++i)
            Out::put(out + i * Out::kBytes, in[i]);
    }
    else
    {
        for (int i = 0; i < frames; ++i)
            Out::put(out + i * Out::kBytes, (static_cast<double>(in[2 * i]) + in[2 * i + 1]) * 0.5);
    }
}

// One input sample of each supported kind, read at p.
struct In8
{
    static constexpr int kBytes = 1;
    static float get(const unsigned char* p)
    {
        const int b = *p;
        return static_cast<float>((b - 128) * (b >= 128 ? 1.0 / 127.0 : 1.0 / 128.0));
    }
};
struct In16
{
    static constexpr int kBytes = 2;
    static float get(const unsigned char* p)
    {
        const double s = get16(p);
        return static_cast<float>(s * (s < 0.0 ? 1.0 / 32768.0 : 1.0 / 32767.0));
    }
};
struct In24
{
    static constexpr int kBytes = 3;
    static float get(const unsigned char* p)
    {
        const auto s = static_cast<std::int32_t>((static_cast<std::uint32_t>(p[0]) << 8) |
                                                 (static_cast<std::uint32_t>(p[1]) << 16) |
                                                 (static_cast<std::uint32_t>(p[2]) << 24));
        return static_cast<float>(s * (s < 0 ? 1.0 / 2147483648.0 : 1.0 / 2147483647.0));
    }
};
struct In32
{
    static constexpr int kBytes = 4;
    static float get(const unsigned char* p)
    {
        const auto s = static_cast<std::int32_t>(get32(p));
        return static_cast<float>(s * (s < 0 ? 1.0 / 2147483648.0 : 1.0 / 2147483647.0));
    }
};
struct In64
{
    static constexpr int kBytes = 8;
    static float get(const unsigned char* p)
    {
        const auto s = static_cast<std::int64_t>(static_cast<std::uint64_t>(get32(p)) |
                                                 (static_cast<std::uint64_t>(get32(p + 4)) << 32));
        return static_cast<float>(static_cast<double>(s) *
                                  (s < 0 ? 1.0 / 9223372036854775808.0 : 1.0 / 9223372036854775807.0));
    }
};
struct InFloat
{
    static constexpr int kBytes = 4;
    static float get(const unsigned char* p)
    {
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
};
struct InDouble
{
    static constexpr int kBytes = 8;
    static float get(const unsigned char* p)
    {
        double d;
        std::memcpy(&d, p, 8);
        return static_cast<float>(d);
    }
};

template <typename In>
void readFrames(const unsigned char* in, int frames, int channels, float* out)
{
    if (channels == 2)
    {
        for (int i = 0; i < frames * 2; ++i)
            out[i] = In::get(in + i * In::kBytes);
    }
    else
    {
        for (int i = 0; i < frames; ++i)
        {
            const float v = In::get(in + i * In::kBytes);
            out[2 * i] = v;
            out[2 * i + 1] = v;
        }
    }
}
} // namespace

WORD EffectiveFormatTag(const WAVEFORMATEX* format)
{
    if (format == nullptr)
        return 0;
    if (format->wFormatTag != WAVE_FORMAT_EXTENSIBLE)
        return format->wFormatTag;
    if (format->cbSize < kExtensibleExtraSize)
        return 0;
    // SubFormat sits 6 bytes into the extension: valid bits (2), channel mask (4).
    const auto* sub = reinterpret_cast<const unsigned char*>(format) + sizeof(WAVEFORMATEX) + 6;
    if (std::memcmp(sub + 4, kSubFormatBaseTail, sizeof(kSubFormatBaseTail)) != 0)
        return 0;
    const DWORD tag = get32(sub);
    return (tag == WAVE_FORMAT_PCM || tag == WAVE_FORMAT_IEEE_FLOAT) ? static_cast<WORD>(tag) : 0;
}

bool CanConvertFormat(const WAVEFORMATEX* format)
{
    if (format == nullptr || (format->nChannels != 1 && format->nChannels != 2))
        return false;
    const WORD tag = EffectiveFormatTag(format);
    switch (format->wBitsPerSample)
    {
    case 8:
    case 16:
    case 24:
        return tag == WAVE_FORMAT_PCM;
    case 32:
    case 64:
        return tag == WAVE_FORMAT_PCM || tag == WAVE_FORMAT_IEEE_FLOAT;
    default:
        return false;
    }
}

WAVEFORMATEX ResolvedWaveFormat(const WAVEFORMATEX* format)
{
    WAVEFORMATEX copy{};
    if (format == nullptr)
        return copy;
    copy = *format;
    if (format->wFormatTag == WAVE_FORMAT_EXTENSIBLE)
    {
        copy.wFormatTag = EffectiveFormatTag(format);
        copy.cbSize = 0;
    }
    return copy;
}

void ConvertFloatsToFormat(const float* in, int frames, const WAVEFORMATEX* format, void* output)
{
    if (in == nullptr || format == nullptr || output == nullptr || frames <= 0)
        return;
    const int channels = format->nChannels;
    if (channels != 1 && channels != 2)
        return;
    auto* out = static_cast<unsigned char*>(output);
    const WORD tag = EffectiveFormatTag(format);
    switch (format->wBitsPerSample)
    {
    case 8:
        writeFrames<Out8>(in, frames, channels, out);
        break;
    case 16:
        writeFrames<Out16>(in, frames, channels, out);
        break;
    case 24:
        writeFrames<Out24>(in, frames, channels, out);
        break;
    case 32:
        if (tag == WAVE_FORMAT_IEEE_FLOAT)
        {
            if (channels == 2)
                std::memcpy(out, in, static_cast<size_t>(frames) * 2 * sizeof(float));
            else
                writeFrames<OutFloat>(in, frames, channels, out);
        }
        else if (tag == WAVE_FORMAT_PCM)
            writeFrames<Out32>(in, frames, channels, out);
        break;
    case 64:
        if (tag == WAVE_FORMAT_IEEE_FLOAT)
            writeFrames<OutDouble>(in, frames, channels, out);
        else if (tag == WAVE_FORMAT_PCM)
            writeFrames<Out64>(in, frames, channels, out);
        break;
    default:
        break;
    }
}

void ConvertFormatToFloats(const void* input, int frames, const WAVEFORMATEX* format, float* out)
{
    if (input == nullptr || format == nullptr || out == nullptr || frames <= 0)
        return;
    const int channels = format->nChannels;
    if (channels != 1 && channels != 2)
        return;
    const auto* in = static_cast<const unsigned char*>(input);
    const WORD tag = EffectiveFormatTag(format);
    switch (format->wBitsPerSample)
    {
    case 8:
        readFrames<In8>(in, frames, channels, out);
        break;
    case 16:
        readFrames<In16>(in, frames, channels, out);
        break;
    case 24:
        readFrames<In24>(in, frames, channels, out);
        break;
    case 32:
        if (tag == WAVE_FORMAT_IEEE_FLOAT)
        {
            if (channels == 2)
                std::memcpy(out, in, static_cast<size_t>(frames) * 2 * sizeof(float));
            else
                readFrames<InFloat>(in, frames, channels, out);
        }
        else if (tag == WAVE_FORMAT_PCM)
            readFrames<In32>(in, frames, channels, out);
        break;
    case 64:
        if (tag == WAVE_FORMAT_IEEE_FLOAT)
            readFrames<InDouble>(in, frames, channels, out);
        else if (tag == WAVE_FORMAT_PCM)
            readFrames<In64>(in, frames, channels, out);
        break;
    default:
        break;
    }
}
