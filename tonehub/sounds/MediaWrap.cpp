#include "MediaWrap.h"

#include "EntryPointTable.h"
#include "WriterFileHelpers.h"

#include "fileutil/Log.h"
#include "platform/lasterror.h"
#include "platform/text.h"
#include "tonehub/sounds/WMWriterInterfaces.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace
{
constexpr WORD kWmaTag = 0x0161;
constexpr DWORD kRates[] = {48000, 44100, 32000, 22050, 16000, 11025, 8000};
constexpr DWORD kBitRates[] = {5, 6, 8, 10, 12, 16, 20, 22, 32, 36, 40, 48, 64, 80, 96, 128, 160, 192};

std::mutex gLock;
int gReferences = 0;
bool gListMade = false;
std::vector<WAVEFORMATEX> gFormats;

const AVCodec* wmaEncoder()
{
    return avcodec_find_encoder(AV_CODEC_ID_WMAV2);
}

bool decodersPresent()
{
    return avcodec_find_decoder(AV_CODEC_ID_WMAV1) != nullptr && avcodec_find_decoder(AV_CODEC_ID_WMAV2) != nullptr;
}

// Opens a WMA encoder for the format; null when the codec refuses it.
AVCodecContext* openEncoder(DWORD rate, DWORD channels, DWORD bitsPerSecond)
{
    const AVCodec* codec = wmaEncoder();
    if (codec == nullptr)
        return nullptr;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (c == nullptr)
        return nullptr;
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = static_cast<int>(rate);
    av_channel_layout_default(&c->ch_layout, static_cast<int>(channels));
    c->bit_rate = bitsPerSecond;
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(c, codec, nullptr) < 0)
        avcodec_free_context(&c);
    return c;
}

// Every format the encoder accepts among the WMA rates and bit rates (lock held).
void makeFormatList()
{
    if (gListMade)
        return;
    gListMade = true;
    gFormats.clear();
    if (wmaEncoder() == nullptr)
        return;
    const int previous = av_log_get_level();
    av_log_set_level(AV_LOG_QUIET);
    for (DWORD rate : kRates)
        for (DWORD channels = 1; channels <= 2; ++channels)
            for (DWORD kbits : kBitRates)
            {
                AVCodecContext* c = openEncoder(rate, channels, kbits * 1000);
                if (c == nullptr)
                    continue;
                WAVEFORMATEX f{};
                f.wFormatTag = kWmaTag;
                f.nChannels = static_cast<WORD>(channels);
                f.nSamplesPerSec = rate;
                f.nAvgBytesPerSec = kbits * 125;
                f.nBlockAlign = static_cast<WORD>(c->block_align);
                f.wBitsPerSample = 16;
                gFormats.push_back(f);
                avcodec_free_context(&c);
            }
    av_log_set_level(previous);
}

class Profile : public IWMProfile
{
public:
    Profile(DWORD bitsPerSecond, const WAVEFORMATEX& format) : m_bits(bitsPerSecond), m_format(format) {}
    ULONG Release() override
    {
        delete this;
        return 0;
    }
    DWORD BitsPerSecond() const override { return m_bits; }
    const WAVEFORMATEX& Format() const override { return m_format; }

private:
    DWORD m_bits;
    WAVEFORMATEX m_format;
};

class Sample : public INSSBufferWritable
{
public:
    explicit Sample(DWORD bytes) : m_data(bytes), m_length(bytes) {}
    ULONG Release() override
    {
        delete this;
        return 0;
    }
    HRESULT GetBufferAndLength(BYTE** buffer, DWORD* length) override
    {
        if (buffer != nullptr)
            *buffer = m_data.data();
        if (length != nullptr)
            *length = m_length;
        return S_OK;
    }
    HRESULT SetLength(DWORD length) override
    {
        if (length > m_data.size())
            return WM_E_INVALIDARG;
        m_length = length;
        return S_OK;
    }

private:
    std::vector<BYTE> m_data;
    DWORD m_length;
};

// A local file for FFmpeg: the explicit protocol keeps a name with a ':' from
// being taken for another protocol (a network address, say).
std::string localFile(const std::string& path)
{
    return "file:" + path;
}

// The FFmpeg sample format of a PCM layout; 24-bit samples are widened first.
AVSampleFormat pcmFormat(const WAVEFORMATEX& f)
{
    if (f.wFormatTag == 3 && f.wBitsPerSample == 32)
        return AV_SAMPLE_FMT_FLT;
    switch (f.wBitsPerSample)
    {
    case 8: return AV_SAMPLE_FMT_U8;
    case 16: return AV_SAMPLE_FMT_S16;
    case 24:
    case 32: return AV_SAMPLE_FMT_S32;
    default: return AV_SAMPLE_FMT_NONE;
    }
}

class Writer : public IWMWriter
{
public:
    explicit Writer(std::string path) : m_path(std::move(path)) {}
    ULONG Release() override
    {
        delete this;
        return 0;
    }

    HRESULT SetProfile(IWMProfile* profile) override
    {
        if (profile == nullptr || m_started)
            return WM_E_INVALIDARG;
        m_out = profile->Format();
        m_bits = profile->BitsPerSecond();
        m_haveProfile = true;
        return S_OK;
    }

    HRESULT SetInputProps(DWORD input, const WAVEFORMATEX* format) override
    {
        if (input != 0 || format == nullptr || m_started || format->nChannels < 1 || format->nChannels > 2 ||
            format->nSamplesPerSec == 0 || pcmFormat(*format) == AV_SAMPLE_FMT_NONE)
            return WM_E_INVALIDARG;
        m_in = *format;
        m_haveInput = true;
        return S_OK;
    }

    HRESULT BeginWriting() override
    {
        if (!m_haveProfile || !m_haveInput || m_started)
            return WM_E_INVALIDARG;
        m_enc = openEncoder(m_out.nSamplesPerSec, m_out.nChannels, m_bits);
        if (m_enc == nullptr)
            return WM_E_FAIL;
        if (avformat_alloc_output_context2(&m_fmt, nullptr, "asf", localFile(m_path).c_str()) < 0 || m_fmt == nullptr)
            return fail(WM_E_FAIL);
        AVStream* st = avformat_new_stream(m_fmt, nullptr);
        if (st == nullptr || avcodec_parameters_from_context(st->codecpar, m_enc) < 0)
            return fail(WM_E_OUTOFMEMORY);
        st->time_base = AVRational{1, static_cast<int>(m_out.nSamplesPerSec)};
        if (avio_open(&m_fmt->pb, localFile(m_path).c_str(), AVIO_FLAG_WRITE) < 0)
            return fail(WM_E_FAIL);
        if (avformat_write_header(m_fmt, nullptr) < 0)
            return fail(WM_E_FAIL);
        m_stream = st;
        AVChannelLayout inLayout{}, outLayout{};
        av_channel_layout_default(&inLayout, m_in.nChannels);
        av_channel_layout_default(&outLayout, m_out.nChannels);
        const int made = swr_alloc_set_opts2(&m_swr, &outLayout, AV_SAMPLE_FMT_FLTP,
                                             static_cast<int>(m_out.nSamplesPerSec), &inLayout, pcmFormat(m_in),
                                             static_cast<int>(m_in.nSamplesPerSec), 0, nullptr);
        if (made < 0 || m_swr == nullptr || swr_init(m_swr) < 0)
            return fail(WM_E_OUTOFMEMORY);
        m_fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, m_out.nChannels, m_enc->frame_size > 0 ? m_enc->frame_size : 2048);
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        if (m_fifo == nullptr || m_frame == nullptr || m_packet == nullptr)
            return fail(WM_E_OUTOFMEMORY);
        m_started = true;
        return S_OK;
    }

    HRESULT AllocateSample(DWORD bytes, INSSBufferWritable** sample) override
    {
        if (sample == nullptr)
            return WM_E_INVALIDARG;
        *sample = new (std::nothrow) Sample(bytes);
        return *sample != nullptr ? S_OK : WM_E_OUTOFMEMORY;
    }

    HRESULT WriteSample(DWORD input, QWORD, DWORD, INSSBufferWritable* sample) override
    {
        if (!m_started || input != 0 || sample == nullptr)
            return WM_E_INVALIDARG;
        BYTE* data = nullptr;
        DWORD length = 0;
        sample->GetBufferAndLength(&data, &length);
        const int frames = static_cast<int>(length / m_in.nBlockAlign);
        if (frames <= 0)
            return S_OK;
        const BYTE* in = data;
        if (m_in.wBitsPerSample == 24)
        {
            // Widen 24-bit samples to 32 bits for the converter.
            const size_t count = static_cast<size_t>(frames) * m_in.nChannels;
            m_wide.resize(count);
            for (size_t i = 0; i < count; ++i)
            {
                const BYTE* p = data + i * 3;
                m_wide[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 |
                                                      static_cast<std::uint32_t>(p[1]) << 16 |
                                                      static_cast<std::uint32_t>(p[2]) << 24);
            }
            in = reinterpret_cast<const BYTE*>(m_wide.data());
        }
        return convertAndEncode(&in, frames) ? S_OK : WM_E_FAIL;
    }

    HRESULT EndWriting() override
    {
        if (!m_started)
            return WM_E_INVALIDARG;
        m_started = false;
        bool ok = convertAndEncode(nullptr, 0);
        // The last frame is filled up with silence.
        const int left = av_audio_fifo_size(m_fifo);
        if (ok && left > 0)
            ok = encodeFrame(left, true);
        ok = ok && send(nullptr);
        ok = av_write_trailer(m_fmt) >= 0 && ok;
        ok = avio_closep(&m_fmt->pb) >= 0 && ok;
        release();
        return ok ? S_OK : WM_E_FAIL;
    }

    HRESULT Flush() override { return S_OK; }

    ~Writer() override
    {
        if (m_fmt != nullptr && m_fmt->pb != nullptr)
            avio_closep(&m_fmt->pb);
        release();
    }

private:
    HRESULT fail(HRESULT code)
    {
        if (m_fmt != nullptr && m_fmt->pb != nullptr)
            avio_closep(&m_fmt->pb);
        release();
        return code;
    }

    void release()
    {
        if (m_fmt != nullptr)
            avformat_free_context(m_fmt);
        m_fmt = nullptr;
        m_stream = nullptr;
        avcodec_free_context(&m_enc);
        swr_free(&m_swr);
        if (m_fifo != nullptr)
            av_audio_fifo_free(m_fifo);
        m_fifo = nullptr;
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
    }

    // Converts frames of input (null: drains the converter) into the queue and
    // encodes every whole codec frame in it.
    bool convertAndEncode(const BYTE** in, int frames)
    {
        const int room = swr_get_out_samples(m_swr, frames);
        if (room < 0)
            return false;
        if (room > 0)
        {
            std::vector<float*> planes(m_out.nChannels);
            m_planar.resize(static_cast<size_t>(room) * m_out.nChannels);
            for (int c = 0; c < m_out.nChannels; ++c)
                planes[c] = m_planar.data() + static_cast<size_t>(c) * room;
            const int got = swr_convert(m_swr, reinterpret_cast<uint8_t**>(planes.data()), room,
                                        const_cast<const uint8_t**>(in), frames);
            if (got < 0)
                return false;
            if (got > 0 && av_audio_fifo_write(m_fifo, reinterpret_cast<void**>(planes.data()), got) < got)
                return false;
        }
        const int size = m_enc->frame_size > 0 ? m_enc->frame_size : 2048;
        while (av_audio_fifo_size(m_fifo) >= size)
            if (!encodeFrame(size, false))
                return false;
        return true;
    }

    bool encodeFrame(int samples, bool pad)
    {
        const int size = m_enc->frame_size > 0 ? m_enc->frame_size : samples;
        av_frame_unref(m_frame);
        m_frame->nb_samples = size;
        m_frame->format = AV_SAMPLE_FMT_FLTP;
        m_frame->sample_rate = m_enc->sample_rate;
        if (av_channel_layout_copy(&m_frame->ch_layout, &m_enc->ch_layout) < 0 || av_frame_get_buffer(m_frame, 0) < 0)
            return false;
        if (pad)
            av_samples_set_silence(m_frame->extended_data, 0, size, m_out.nChannels, AV_SAMPLE_FMT_FLTP);
        if (av_audio_fifo_read(m_fifo, reinterpret_cast<void**>(m_frame->extended_data), samples) < samples)
            return false;
        m_frame->pts = m_pts;
        m_pts += size;
        return send(m_frame);
    }

    bool send(AVFrame* frame)
    {
        if (avcodec_send_frame(m_enc, frame) < 0)
            return false;
        for (;;)
        {
            const int r = avcodec_receive_packet(m_enc, m_packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
                return false;
            m_packet->stream_index = m_stream->index;
            av_packet_rescale_ts(m_packet, m_enc->time_base, m_stream->time_base);
            if (av_interleaved_write_frame(m_fmt, m_packet) < 0)
                return false;
        }
    }

    std::string m_path;
    WAVEFORMATEX m_out{};
    WAVEFORMATEX m_in{};
    DWORD m_bits = 0;
    bool m_haveProfile = false;
    bool m_haveInput = false;
    bool m_started = false;
    AVFormatContext* m_fmt = nullptr;
    AVStream* m_stream = nullptr;
    AVCodecContext* m_enc = nullptr;
    SwrContext* m_swr = nullptr;
    AVAudioFifo* m_fifo = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    std::int64_t m_pts = 0;
    std::vector<float> m_planar;
    std::vector<std::int32_t> m_wide;
};

// The FFmpeg metadata name of an attribute: the generic name where the ASF
// container maps one, else the attribute's own name.
std::string metadataKey(const std::string& name)
{
    static const std::map<std::string, std::string> names = {
        {"Title", "title"},         {"Author", "artist"},      {"WM/AlbumTitle", "album"},
        {"Description", "comment"}, {"Copyright", "copyright"}, {"WM/Genre", "genre"},
        {"WM/TrackNumber", "track"},
    };
    auto it = names.find(name);
    return it != names.end() ? it->second : name;
}

class Editor : public IWMMetadataEditor, public IWMHeaderInfoEdit
{
public:
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT Open(const char16_t* path) override
    {
        if (path == nullptr)
            return WM_E_INVALIDARG;
        const std::string file = pv::Utf16ToUtf8(path);
        AVFormatContext* probe = nullptr;
        if (avformat_open_input(&probe, localFile(file).c_str(), av_find_input_format("asf"), nullptr) < 0)
            return WM_E_FAIL;
        avformat_close_input(&probe);
        m_path = file;
        m_attributes.clear();
        return S_OK;
    }

    HRESULT QueryHeaderInfo(IWMHeaderInfoEdit** out) override
    {
        if (out == nullptr || m_path.empty())
            return WM_E_INVALIDARG;
        AddRef();
        *out = this;
        return S_OK;
    }

    HRESULT GetAttributeCount(WORD, WORD* count) override
    {
        if (count == nullptr)
            return WM_E_INVALIDARG;
        *count = static_cast<WORD>(m_attributes.size());
        return S_OK;
    }

    HRESULT GetAttributeByIndex(WORD index, WORD* stream, char16_t* name, WORD* nameLength, WMT_ATTR_DATATYPE* type,
                                BYTE* value, WORD* length) override
    {
        if (index >= m_attributes.size() || nameLength == nullptr || length == nullptr)
            return WM_E_INVALIDARG;
        const auto& a = m_attributes[index];
        const std::u16string wideName = pv::Utf8ToUtf16(a.first);
        const std::string bytes = pv::Utf16ToLEBytes(pv::Utf8ToUtf16(a.second), true);
        const bool fits = name != nullptr && value != nullptr && *nameLength > wideName.size() &&
                          *length >= bytes.size();
        *nameLength = static_cast<WORD>(wideName.size() + 1);
        *length = static_cast<WORD>(bytes.size());
        if (!fits)
            return ASF_E_BUFFERTOOSMALL;
        if (stream != nullptr)
            *stream = 0;
        if (type != nullptr)
            *type = WMT_TYPE_STRING;
        std::memcpy(name, wideName.c_str(), (wideName.size() + 1) * sizeof(char16_t));
        std::memcpy(value, bytes.data(), bytes.size());
        return S_OK;
    }

    HRESULT SetAttribute(WORD stream, const char16_t* name, WMT_ATTR_DATATYPE type, const BYTE* value,
                         WORD length) override
    {
        if (m_path.empty() || name == nullptr || (value == nullptr && length != 0))
            return WM_E_INVALIDARG;
        if (stream != 0)
            return WM_E_NOTIMPL;
        std::string text;
        switch (type)
        {
        case WMT_TYPE_STRING:
        {
            std::u16string wide = pv::Utf16FromLEBytes(value, length);
            const auto end = wide.find(u'\0');
            if (end != std::u16string::npos)
                wide.resize(end);
            text = pv::Utf16ToUtf8(wide);
            break;
        }
        case WMT_TYPE_DWORD:
        case WMT_TYPE_BOOL:
            if (length < 4)
                return WM_E_INVALIDARG;
            text = std::to_string(static_cast<std::uint32_t>(value[0] | value[1] << 8 | value[2] << 16) |
                                  static_cast<std::uint32_t>(value[3]) << 24);
            break;
        default:
            // The container's metadata holds texts only.
            return WM_E_NOTIMPL;
        }
        const std::string key = pv::Utf16ToUtf8(name);
        for (auto& a : m_attributes)
            if (a.first == key)
            {
                a.second = text;
                return S_OK;
            }
        m_attributes.emplace_back(key, text);
        return S_OK;
    }

    HRESULT Flush() override
    {
        if (m_path.empty())
            return WM_E_INVALIDARG;
        if (m_attributes.empty())
            return S_OK;
        const HRESULT result = rewrite();
        if (result == S_OK)
            m_attributes.clear();
        return result;
    }

    HRESULT Close() override
    {
        m_path.clear();
        m_attributes.clear();
        return S_OK;
    }

private:
    ~Editor() override = default;

    // Copies the file's packets into a new file with the attributes, then
    // replaces the original with one rename.
    HRESULT rewrite()
    {
        const std::string temp = writerfiles::TemporaryPath(m_path);
        AVFormatContext* in = nullptr;
        AVFormatContext* out = nullptr;
        AVPacket* packet = av_packet_alloc();
        bool ok = packet != nullptr;
        ok = ok && avformat_open_input(&in, localFile(m_path).c_str(), av_find_input_format("asf"), nullptr) >= 0;
        ok = ok && avformat_find_stream_info(in, nullptr) >= 0;
        ok = ok && avformat_alloc_output_context2(&out, nullptr, "asf", localFile(temp).c_str()) >= 0 && out != nullptr;
        if (ok)
        {
            for (unsigned i = 0; ok && i < in->nb_streams; ++i)
            {
                AVStream* s = avformat_new_stream(out, nullptr);
                ok = s != nullptr && avcodec_parameters_copy(s->codecpar, in->streams[i]->codecpar) >= 0;
                if (ok)
                {
                    s->codecpar->codec_tag = 0;
                    s->time_base = in->streams[i]->time_base;
                    av_dict_copy(&s->metadata, in->streams[i]->metadata, 0);
                }
            }
            av_dict_copy(&out->metadata, in->metadata, 0);
            for (const auto& a : m_attributes)
                av_dict_set(&out->metadata, metadataKey(a.first).c_str(), a.second.c_str(), 0);
        }
        ok = ok && avio_open(&out->pb, localFile(temp).c_str(), AVIO_FLAG_WRITE) >= 0;
        ok = ok && avformat_write_header(out, nullptr) >= 0;
        while (ok)
        {
            const int r = av_read_frame(in, packet);
            if (r == AVERROR_EOF)
                break;
            if (r < 0)
            {
                ok = false;
                break;
            }
            AVStream* from = in->streams[packet->stream_index];
            AVStream* to = out->streams[packet->stream_index];
            av_packet_rescale_ts(packet, from->time_base, to->time_base);
            packet->pos = -1;
            ok = av_interleaved_write_frame(out, packet) >= 0;
            av_packet_unref(packet);
        }
        ok = ok && av_write_trailer(out) >= 0;
        if (out != nullptr && out->pb != nullptr)
            ok = avio_closep(&out->pb) >= 0 && ok;
        if (out != nullptr)
            avformat_free_context(out);
        avformat_close_input(&in);
        av_packet_free(&packet);
        if (!ok || std::rename(temp.c_str(), m_path.c_str()) != 0)
        {
            std::remove(temp.c_str());
            return WM_E_FAIL;
        }
        return S_OK;
    }

    std::atomic<ULONG> m_references{1};
    std::string m_path;
    std::vector<std::pair<std::string, std::string>> m_attributes;
};

HRESULT createWriter(void*, IWMWriter** writer, const char16_t* path)
{
    if (writer == nullptr || path == nullptr)
        return WM_E_INVALIDARG;
    *writer = nullptr;
    if (!mediawrap::EncoderPresent())
        return WM_E_FAIL;
    *writer = new (std::nothrow) Writer(pv::Utf16ToUtf8(path));
    return *writer != nullptr ? S_OK : WM_E_OUTOFMEMORY;
}

HRESULT createEditor(IWMMetadataEditor** editor)
{
    if (editor == nullptr)
        return WM_E_INVALIDARG;
    *editor = new (std::nothrow) Editor();
    return *editor != nullptr ? S_OK : WM_E_OUTOFMEMORY;
}

HRESULT generateProfile(const WMProfileRequest* request, IWMProfile** profile)
{
    if (request == nullptr || profile == nullptr)
        return WM_E_INVALIDARG;
    *profile = nullptr;
    if (!mediawrap::EncoderPresent())
    {
        SetLastError(WMA_ERR_PROFILE_CODEC);
        return WM_E_FAIL;
    }
    std::lock_guard<std::mutex> guard(gLock);
    makeFormatList();
    bool shape = false;
    for (const WAVEFORMATEX& f : gFormats)
    {
        if (f.nSamplesPerSec != request->sampleRate || f.nChannels != request->channels)
            continue;
        shape = true;
        const long long diff = static_cast<long long>(request->bitsPerSecond) - f.nAvgBytesPerSec * 8LL;
        if (diff > -249 && diff < 249)
        {
            *profile = new (std::nothrow) Profile(request->bitsPerSecond, f);
            return *profile != nullptr ? S_OK : WM_E_OUTOFMEMORY;
        }
    }
    SetLastError(shape ? WMA_ERR_PROFILE_BITRATE : WMA_ERR_PROFILE_FORMAT);
    return WM_E_FAIL;
}

void releaseProfile(IWMProfile** profile)
{
    if (profile != nullptr && *profile != nullptr)
    {
        (*profile)->Release();
        *profile = nullptr;
    }
}

HRESULT generateCodecList(WAVEFORMATEX** list, DWORD* count)
{
    if (count == nullptr)
        return WM_E_INVALIDARG;
    std::lock_guard<std::mutex> guard(gLock);
    makeFormatList();
    if (list == nullptr)
    {
        *count = static_cast<DWORD>(gFormats.size());
        return S_OK;
    }
    if (*list == nullptr)
        return WM_E_INVALIDARG;
    const DWORD n = std::min<DWORD>(*count, static_cast<DWORD>(gFormats.size()));
    std::memcpy(*list, gFormats.data(), n * sizeof(WAVEFORMATEX));
    *count = n;
    return S_OK;
}
} // namespace

namespace mediawrap
{
bool EncoderPresent()
{
    return wmaEncoder() != nullptr && av_guess_format("asf", nullptr, nullptr) != nullptr;
}

bool Load()
{
    if (!EncoderPresent() && !decodersPresent())
        return false;
    std::lock_guard<std::mutex> guard(gLock);
    ++gReferences;
    return true;
}

void Unload()
{
    std::lock_guard<std::mutex> guard(gLock);
    if (gReferences > 0)
        --gReferences;
}

void* EntryPoint(const char* name)
{
    const entrypoints::NamedEntryPoint table[] = {
        {"Orvendale_WMCreateWriter", reinterpret_cast<void*>(&createWriter)},
        {"Orvendale_WMCreateEditor", reinterpret_cast<void*>(&createEditor)},
        {"Orvendale_GenerateProfile", reinterpret_cast<void*>(&generateProfile)},
        {"Orvendale_ReleaseProfile", reinterpret_cast<void*>(&releaseProfile)},
        {"Orvendale_GenerateCodecList", reinterpret_cast<void*>(&generateCodecList)},
    };
    return entrypoints::Find(table, name);
}
} // namespace mediawrap
