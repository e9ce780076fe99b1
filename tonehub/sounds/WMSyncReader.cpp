#include "tonehub/sounds/WMSyncReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace
{
// Largest sample handed out: longer decoded frames are delivered in parts.
constexpr DWORD kMaxSampleFrames = 8192;

std::string ToUtf8(const char16_t* text)
{
    std::string out;
    for (const char16_t* p = text; *p != 0; ++p)
    {
        char32_t c = *p;
        if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        }
        if (c < 0x80)
        {
            out += static_cast<char>(c);
        }
        else if (c < 0x800)
        {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string ToUtf16(const char* text)
{
    std::u16string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0)
    {
        char32_t c = *p;
        int extra = 0;
        if (c >= 0xF0)
        {
            c &= 0x07;
            extra = 3;
        }
        else if (c >= 0xE0)
        {
            c &= 0x0F;
            extra = 2;
        }
        else if (c >= 0xC0)
        {
            c &= 0x1F;
            extra = 1;
        }
        else if (c >= 0x80)
        {
            c = u'.';
        }
        ++p;
        for (int i = 0; i < extra; ++i)
        {
            if ((*p & 0xC0) != 0x80)
            {
                c = u'.';
                break;
            }
            c = (c << 6) | (*p & 0x3F);
            ++p;
        }
        if (c >= 0x10000)
        {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
        else
        {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

bool IsWmaCodec(AVCodecID id)
{
    return id == AV_CODEC_ID_WMAV1 || id == AV_CODEC_ID_WMAV2 || id == AV_CODEC_ID_WMAPRO ||
           id == AV_CODEC_ID_WMALOSSLESS || id == AV_CODEC_ID_WMAVOICE;
}

class SampleBuffer final : public INSSBuffer
{
public:
    explicit SampleBuffer(std::vector<BYTE>&& bytes) : mBytes(std::move(bytes)) {}
    ULONG Release() override
    {
        delete this;
        return 0;
    }
    HRESULT GetBufferAndLength(BYTE** buffer, DWORD* length) override
    {
        if (buffer == nullptr || length == nullptr)
            return E_POINTER;
        *buffer = mBytes.data();
        *length = static_cast<DWORD>(mBytes.size());
        return S_OK;
    }

private:
    std::vector<BYTE> mBytes;
};

struct Attribute
{
    std::u16string name;
    WMT_ATTR_DATATYPE type;
    std::vector<BYTE> value;
};

class FFmpegSyncReader final : public IWMSyncReader, public IWMHeaderInfo
{
public:
    ULONG AddRef() override { return ++mRefs; }
    ULONG Release() override
    {
        const ULONG left = --mRefs;
        if (left == 0)
        {
            CloseDecoder();
            delete this;
        }
        return left;
    }
    HRESULT QueryHeaderInfo(IWMHeaderInfo** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        AddRef();
        *out = this;
        return S_OK;
    }

    HRESULT Open(const char16_t* path) override
    {
        if (path == nullptr || path[0] == 0)
            return E_INVALIDARG;
        CloseDecoder();
        mPath = ToUtf8(path);
        const HRESULT hr = OpenDecoder();
        if (FAILED(hr))
        {
            CloseDecoder();
            return hr;
        }
        ReadAttributes();
        return S_OK;
    }

    HRESULT Close() override
    {
        CloseDecoder();
        mAttributes.clear();
        return S_OK;
    }

    HRESULT GetOutputCount(DWORD* count) override
    {
        if (count == nullptr)
            return E_POINTER;
        if (mFormat == nullptr)
            return E_FAIL;
        *count = 1;
        return S_OK;
    }

    HRESULT GetOutputMediaType(DWORD output, WMOutputMediaType* type) override
    {
        if (type == nullptr)
            return E_POINTER;
        if (mFormat == nullptr || output != 0)
            return E_INVALIDARG;
        type->audio = true;
        type->waveFormatEx = true;
        WAVEFORMATEX& f = type->format;
        f = {};
        f.wFormatTag = 1;
        f.nChannels = static_cast<WORD>(mChannels);
        f.nSamplesPerSec = static_cast<DWORD>(mRate);
        f.wBitsPerSample = 16;
        f.nBlockAlign = static_cast<WORD>(2 * mChannels);
        f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
        return S_OK;
    }

    HRESULT GetMaxOutputSampleSize(DWORD output, DWORD* bytes) override
    {
        if (bytes == nullptr)
            return E_POINTER;
        if (mFormat == nullptr || output != 0)
            return E_INVALIDARG;
        *bytes = kMaxSampleFrames * 2 * static_cast<DWORD>(mChannels);
        return S_OK;
    }

    HRESULT GetNextSample(WORD, INSSBuffer** sample, QWORD* time, QWORD* duration) override
    {
        if (sample == nullptr)
            return E_POINTER;
        *sample = nullptr;
        if (mFormat == nullptr)
            return E_FAIL;
        const size_t frameBytes = 2 * static_cast<size_t>(mChannels);
        for (;;)
        {
            if (mPendingOffset < mPending.size())
            {
                const size_t left = mPending.size() - mPendingOffset;
                const size_t take = std::min(left, kMaxSampleFrames * frameBytes);
                std::vector<BYTE> bytes(mPending.begin() + static_cast<std::ptrdiff_t>(mPendingOffset),
                                        mPending.begin() + static_cast<std::ptrdiff_t>(mPendingOffset + take));
                mPendingOffset += take;
                const std::uint64_t frames = take / frameBytes;
                if (time != nullptr)
                    *time = mPosition * 10000000ull / static_cast<std::uint64_t>(mRate);
                if (duration != nullptr)
                    *duration = frames * 10000000ull / static_cast<std::uint64_t>(mRate);
                mPosition += frames;
                *sample = new (std::nothrow) SampleBuffer(std::move(bytes));
                return *sample != nullptr ? S_OK : E_OUTOFMEMORY;
            }
            const HRESULT hr = DecodeNext();
            if (hr != S_OK)
                return hr;
        }
    }

    HRESULT SetRange(QWORD start, std::int64_t) override
    {
        if (mFormat == nullptr)
            return E_FAIL;
        const std::uint64_t target =
            static_cast<std::uint64_t>((static_cast<unsigned __int128>(start) * static_cast<unsigned>(mRate)) / 10000000u);
        // Decoding restarts from the top for a target behind the position, so
        // every sample equals the one a full decode gives.
        if (target < mPosition)
        {
            CloseDecoder();
            const HRESULT hr = OpenDecoder();
            if (FAILED(hr))
            {
                CloseDecoder();
                return hr;
            }
        }
        const size_t frameBytes = 2 * static_cast<size_t>(mChannels);
        while (mPosition < target)
        {
            if (mPendingOffset >= mPending.size())
            {
                const HRESULT hr = DecodeNext();
                if (hr == NS_E_NO_MORE_SAMPLES)
                    return S_OK;
                if (hr != S_OK)
                    return hr;
                continue;
            }
            const std::uint64_t pendingFrames = (mPending.size() - mPendingOffset) / frameBytes;
            const std::uint64_t skip = std::min(pendingFrames, target - mPosition);
            mPendingOffset += static_cast<size_t>(skip) * frameBytes;
            mPosition += skip;
        }
        return S_OK;
    }

    HRESULT GetAttributeCount(WORD stream, WORD* count) override
    {
        if (count == nullptr)
            return E_POINTER;
        if (mFormat == nullptr)
            return E_FAIL;
        *count = stream == 0 ? static_cast<WORD>(mAttributes.size()) : 0;
        return S_OK;
    }

    HRESULT GetAttributeByIndex(WORD index, WORD* stream, char16_t* name, WORD* nameLength, WMT_ATTR_DATATYPE* type,
                                BYTE* value, WORD* length) override
    {
        if (nameLength == nullptr || length == nullptr || type == nullptr)
            return E_POINTER;
        if (index >= mAttributes.size())
            return E_INVALIDARG;
        const Attribute& a = mAttributes[index];
        const size_t needName = a.name.size() + 1;
        const size_t needValue = a.value.size();
        if (needName > 0xFFFF || needValue > 0xFFFF)
            return ASF_E_BUFFERTOOSMALL;
        const bool fits = name != nullptr && value != nullptr && *nameLength >= needName && *length >= needValue;
        const WORD givenName = *nameLength;
        const WORD givenValue = *length;
        *nameLength = static_cast<WORD>(needName);
        *length = static_cast<WORD>(needValue);
        *type = a.type;
        if (stream != nullptr)
            *stream = 0;
        if (name == nullptr && value == nullptr)
            return S_OK;
        if (!fits || givenName < needName || givenValue < needValue)
            return ASF_E_BUFFERTOOSMALL;
        std::memcpy(name, a.name.c_str(), needName * sizeof(char16_t));
        if (needValue > 0)
            std::memcpy(value, a.value.data(), needValue);
        return S_OK;
    }

private:
    HRESULT OpenDecoder()
    {
        if (avformat_open_input(&mFormat, mPath.c_str(), nullptr, nullptr) < 0)
        {
            mFormat = nullptr;
            return E_FAIL;
        }
        if (mFormat->iformat == nullptr || std::strcmp(mFormat->iformat->name, "asf") != 0 ||
            avformat_find_stream_info(mFormat, nullptr) < 0)
            return NS_E_INVALID_INPUT_FORMAT;
        const AVCodec* codec = nullptr;
        mStream = av_find_best_stream(mFormat, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (mStream < 0 || codec == nullptr || !IsWmaCodec(codec->id))
            return NS_E_INVALID_INPUT_FORMAT;
        AVCodecParameters* par = mFormat->streams[mStream]->codecpar;
        if (par->sample_rate <= 0 || par->sample_rate > 384000 || par->ch_layout.nb_channels <= 0)
            return NS_E_INVALID_INPUT_FORMAT;
        mDecoder = avcodec_alloc_context3(codec);
        if (mDecoder == nullptr || avcodec_parameters_to_context(mDecoder, par) < 0 ||
            avcodec_open2(mDecoder, codec, nullptr) < 0)
            return NS_E_INVALID_INPUT_FORMAT;
        mRate = par->sample_rate;
        mChannels = par->ch_layout.nb_channels >= 2 ? 2 : 1;
        mPacket = av_packet_alloc();
        mFrame = av_frame_alloc();
        if (mPacket == nullptr || mFrame == nullptr)
            return E_OUTOFMEMORY;
        mPosition = 0;
        mPending.clear();
        mPendingOffset = 0;
        mDemuxDone = false;
        mDrained = false;
        return S_OK;
    }

    void CloseDecoder()
    {
        swr_free(&mResampler);
        av_frame_free(&mFrame);
        av_packet_free(&mPacket);
        avcodec_free_context(&mDecoder);
        if (mFormat != nullptr)
            avformat_close_input(&mFormat);
        mFormat = nullptr;
        mStream = -1;
        mPending.clear();
        mPendingOffset = 0;
    }

    // Converts one decoded frame into the pending bytes.
    HRESULT ConvertFrame()
    {
        AVChannelLayout outLayout;
        av_channel_layout_default(&outLayout, mChannels);
        if (mResampler == nullptr)
        {
            if (swr_alloc_set_opts2(&mResampler, &outLayout, AV_SAMPLE_FMT_S16, mRate, &mFrame->ch_layout,
                                    static_cast<AVSampleFormat>(mFrame->format), mFrame->sample_rate, 0,
                                    nullptr) < 0 ||
                swr_init(mResampler) < 0)
                return E_FAIL;
        }
        const int room = swr_get_out_samples(mResampler, mFrame->nb_samples);
        if (room < 0)
            return E_FAIL;
        mPending.resize(static_cast<size_t>(room) * 2 * static_cast<size_t>(mChannels));
        mPendingOffset = 0;
        uint8_t* out = mPending.data();
        const int got = swr_convert(mResampler, &out, room, const_cast<const uint8_t**>(mFrame->extended_data),
                                    mFrame->nb_samples);
        if (got < 0)
            return E_FAIL;
        mPending.resize(static_cast<size_t>(got) * 2 * static_cast<size_t>(mChannels));
        return S_OK;
    }

    // Decodes until new pending bytes exist; NS_E_NO_MORE_SAMPLES at the end.
    HRESULT DecodeNext()
    {
        for (;;)
        {
            const int received = avcodec_receive_frame(mDecoder, mFrame);
            if (received == 0)
            {
                const HRESULT hr = ConvertFrame();
                av_frame_unref(mFrame);
                if (FAILED(hr))
                    return hr;
                if (!mPending.empty())
                    return S_OK;
                continue;
            }
            if (received == AVERROR_EOF)
                return NS_E_NO_MORE_SAMPLES;
            if (received != AVERROR(EAGAIN))
                return NS_E_NO_MORE_SAMPLES;
            if (mDemuxDone)
            {
                if (mDrained)
                    return NS_E_NO_MORE_SAMPLES;
                mDrained = true;
                avcodec_send_packet(mDecoder, nullptr);
                continue;
            }
            const int read = av_read_frame(mFormat, mPacket);
            if (read < 0)
            {
                mDemuxDone = true;
                continue;
            }
            if (mPacket->stream_index == mStream)
            {
                // A damaged packet is dropped, as a player would.
                avcodec_send_packet(mDecoder, mPacket);
            }
            av_packet_unref(mPacket);
        }
    }

    void AddString(const char* name, const char* value)
    {
        Attribute a{ToUtf16(name), WMT_TYPE_STRING, {}};
        const std::u16string text = ToUtf16(value);
        a.value.resize((text.size() + 1) * 2);
        for (size_t i = 0; i <= text.size(); ++i)
        {
            const char16_t c = i < text.size() ? text[i] : 0;
            a.value[2 * i] = static_cast<BYTE>(c & 0xFF);
            a.value[2 * i + 1] = static_cast<BYTE>(c >> 8);
        }
        mAttributes.push_back(std::move(a));
    }

    void AddNumber(const char* name, WMT_ATTR_DATATYPE type, std::uint64_t v)
    {
        Attribute a{ToUtf16(name), type, {}};
        const size_t size = type == WMT_TYPE_QWORD ? 8 : 4;
        for (size_t i = 0; i < size; ++i)
            a.value.push_back(static_cast<BYTE>(v >> (8 * i)));
        mAttributes.push_back(std::move(a));
    }

    void ReadAttributes()
    {
        mAttributes.clear();
        if (mFormat->duration > 0)
            AddNumber("Duration", WMT_TYPE_QWORD, static_cast<std::uint64_t>(mFormat->duration) * 10u);
        std::int64_t bitRate = mFormat->streams[mStream]->codecpar->bit_rate;
        if (bitRate <= 0)
            bitRate = mFormat->bit_rate;
        if (bitRate > 0 && bitRate < 0x7FFFFFFF)
            AddNumber("Bitrate", WMT_TYPE_DWORD, static_cast<std::uint64_t>(bitRate));
        // The demuxer's generic keys back under their attribute names.
        static const struct
        {
            const char* key;
            const char* name;
        } kNames[] = {{"title", "Title"},          {"artist", "Author"},       {"album", "WM/AlbumTitle"},
                      {"comment", "Description"}, {"copyright", "Copyright"}, {"genre", "WM/Genre"},
                      {"date", "WM/Year"},         {"encoder", "WM/EncodingSettings"}};
        const AVDictionaryEntry* e = nullptr;
        while ((e = av_dict_get(mFormat->metadata, "", e, AV_DICT_IGNORE_SUFFIX)) != nullptr)
        {
            if (std::strcmp(e->key, "track") == 0)
            {
                AddNumber("WM/TrackNumber", WMT_TYPE_DWORD, static_cast<std::uint64_t>(std::strtoul(e->value, nullptr, 10)));
                continue;
            }
            const char* name = e->key;
            for (const auto& n : kNames)
                if (std::strcmp(e->key, n.key) == 0)
                    name = n.name;
            AddString(name, e->value);
        }
    }

    std::atomic<ULONG> mRefs{1};
    std::string mPath;
    AVFormatContext* mFormat = nullptr;
    AVCodecContext* mDecoder = nullptr;
    SwrContext* mResampler = nullptr;
    AVPacket* mPacket = nullptr;
    AVFrame* mFrame = nullptr;
    int mStream = -1;
    int mRate = 0;
    int mChannels = 0;
    std::uint64_t mPosition = 0; // frames handed out or skipped
    std::vector<BYTE> mPending;
    size_t mPendingOffset = 0;
    bool mDemuxDone = false;
    bool mDrained = false;
    std::vector<Attribute> mAttributes;
};
} // namespace

HRESULT WMCreateSyncReader(void*, DWORD, IWMSyncReader** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = new (std::nothrow) FFmpegSyncReader();
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}
