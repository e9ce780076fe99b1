#include "AcmCodec.h"

#include "fileutil/Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

namespace acm
{
namespace
{
// Upper bound of one packet handed to the decoder.
constexpr int kMaxPacketBytes = 16384;

AVCodecID codecForTag(WORD tag)
{
    if (tag == WAVE_FORMAT_PCM || tag == WAVE_FORMAT_IEEE_FLOAT || tag == WAVE_FORMAT_EXTENSIBLE)
        return AV_CODEC_ID_NONE;
    const AVCodecTag* tables[] = {avformat_get_riff_audio_tags(), nullptr};
    return av_codec_get_id(tables, tag);
}

// Codec parameters as a WAV file's "fmt " chunk gives them (the extra bytes
// follow the 18-byte header).
struct Parameters
{
    AVCodecParameters* par = nullptr;
    ~Parameters() { avcodec_parameters_free(&par); }
};

bool fillParameters(const WAVEFORMATEX* f, AVCodecID id, Parameters& out)
{
    out.par = avcodec_parameters_alloc();
    if (out.par == nullptr)
        return false;
    AVCodecParameters* p = out.par;
    p->codec_type = AVMEDIA_TYPE_AUDIO;
    p->codec_id = id;
    p->codec_tag = f->wFormatTag;
    p->sample_rate = static_cast<int>(f->nSamplesPerSec);
    av_channel_layout_default(&p->ch_layout, f->nChannels);
    p->block_align = f->nBlockAlign;
    p->bits_per_coded_sample = f->wBitsPerSample;
    p->bit_rate = static_cast<int64_t>(f->nAvgBytesPerSec) * 8;
    if (f->cbSize > 0)
    {
        p->extradata = static_cast<uint8_t*>(av_mallocz(f->cbSize + AV_INPUT_BUFFER_PADDING_SIZE));
        if (p->extradata == nullptr)
            return false;
        std::memcpy(p->extradata, reinterpret_cast<const BYTE*>(f) + sizeof(WAVEFORMATEX), f->cbSize);
        p->extradata_size = f->cbSize;
    }
    return true;
}

// Frames of one source block, 0 when the codec does not map blocks onto time.
int samplesPerBlock(const WAVEFORMATEX* f, AVCodecID id)
{
    if (f->nBlockAlign == 0 || f->nChannels == 0 || f->nSamplesPerSec == 0)
        return 0;
    Parameters params;
    if (!fillParameters(f, id, params))
        return 0;
    const int one = av_get_audio_frame_duration2(params.par, f->nBlockAlign);
    const int two = av_get_audio_frame_duration2(params.par, 2 * f->nBlockAlign);
    if (one <= 0 || two != 2 * one)
        return 0;
    return one;
}

bool sourceUsable(const WAVEFORMATEX* f, AVCodecID& id)
{
    if (f == nullptr || f->nChannels == 0 || f->nChannels > 2 || f->nSamplesPerSec == 0 || f->nBlockAlign == 0)
        return false;
    id = codecForTag(f->wFormatTag);
    if (id == AV_CODEC_ID_NONE || avcodec_find_decoder(id) == nullptr)
        return false;
    return samplesPerBlock(f, id) > 0;
}

// The output sample format for a PCM destination, and whether 32-bit samples
// are packed to 24 bits afterwards.
bool destinationSampleFormat(const WAVEFORMATEX* d, AVSampleFormat& format, bool& packTo24)
{
    packTo24 = false;
    if (d->nChannels < 1 || d->nChannels > 2 || d->nSamplesPerSec == 0)
        return false;
    if (d->wFormatTag == WAVE_FORMAT_IEEE_FLOAT)
    {
        if (d->wBitsPerSample == 32)
            format = AV_SAMPLE_FMT_FLT;
        else if (d->wBitsPerSample == 64)
            format = AV_SAMPLE_FMT_DBL;
        else
            return false;
        return true;
    }
    if (d->wFormatTag != WAVE_FORMAT_PCM)
        return false;
    switch (d->wBitsPerSample)
    {
    case 8:
        format = AV_SAMPLE_FMT_U8;
        return true;
    case 16:
        format = AV_SAMPLE_FMT_S16;
        return true;
    case 24:
        format = AV_SAMPLE_FMT_S32;
        packTo24 = true;
        return true;
    case 32:
        format = AV_SAMPLE_FMT_S32;
        return true;
    default:
        return false;
    }
}
}

bool FormatSuggest(const WAVEFORMATEX* source, WAVEFORMATEX* pcm)
{
    AVCodecID id = AV_CODEC_ID_NONE;
    if (pcm == nullptr || !sourceUsable(source, id))
        return false;
    const AVCodec* codec = avcodec_find_decoder(id);
    WORD bits = 16;
    if (codec->sample_fmts != nullptr)
    {
        switch (av_get_packed_sample_fmt(codec->sample_fmts[0]))
        {
        case AV_SAMPLE_FMT_U8:
            bits = 8;
            break;
        case AV_SAMPLE_FMT_S32:
            bits = 32;
            break;
        default:
            bits = 16;
            break;
        }
    }
    pcm->wFormatTag = WAVE_FORMAT_PCM;
    pcm->nChannels = source->nChannels;
    pcm->nSamplesPerSec = source->nSamplesPerSec;
    pcm->wBitsPerSample = bits;
    pcm->nBlockAlign = static_cast<WORD>(pcm->nChannels * bits / 8);
    pcm->nAvgBytesPerSec = pcm->nSamplesPerSec * pcm->nBlockAlign;
    pcm->cbSize = 0;
    return true;
}

bool FormatTagName(WORD tag, std::string& name)
{
    const AVCodecID id = codecForTag(tag);
    const AVCodec* codec = id != AV_CODEC_ID_NONE ? avcodec_find_decoder(id) : nullptr;
    if (codec == nullptr)
        return false;
    name = codec->long_name != nullptr ? codec->long_name : codec->name;
    return true;
}

struct Stream::Impl
{
    WAVEFORMATEX source{};
    std::vector<BYTE> sourceExtra;
    WAVEFORMATEX destination{};
    AVCodecID codecId = AV_CODEC_ID_NONE;
    int spb = 0;
    AVCodecContext* context = nullptr;
    SwrContext* swr = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    AVSampleFormat outFormat = AV_SAMPLE_FMT_S16;
    bool packTo24 = false;
    int outSampleBytes = 2;
    // Swr was set up for this input.
    int swrInRate = 0;
    AVSampleFormat swrInFormat = AV_SAMPLE_FMT_NONE;
    int swrInChannels = 0;
    std::vector<BYTE> pending;
    size_t pendingStart = 0;
    std::vector<BYTE> scratch;
    bool warnedError = false;

    ~Impl()
    {
        swr_free(&swr);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
    }

    bool openCodec()
    {
        avcodec_free_context(&context);
        const AVCodec* codec = avcodec_find_decoder(codecId);
        if (codec == nullptr)
            return false;
        context = avcodec_alloc_context3(codec);
        if (context == nullptr)
            return false;
        // Damaged blocks are reported once by this layer, not per block by the codec.
        context->log_level_offset = AV_LOG_DEBUG;
        Parameters params;
        std::vector<BYTE> whole(sizeof(WAVEFORMATEX) + sourceExtra.size());
        std::memcpy(whole.data(), &source, sizeof(WAVEFORMATEX));
        if (!sourceExtra.empty())
            std::memcpy(whole.data() + sizeof(WAVEFORMATEX), sourceExtra.data(), sourceExtra.size());
        if (!fillParameters(reinterpret_cast<const WAVEFORMATEX*>(whole.data()), codecId, params) ||
            avcodec_parameters_to_context(context, params.par) < 0)
            return false;
        return avcodec_open2(context, codec, nullptr) >= 0;
    }

    bool ensureSwr(const AVFrame* f)
    {
        const int channels = f->ch_layout.nb_channels;
        const auto format = static_cast<AVSampleFormat>(f->format);
        if (swr != nullptr && swrInRate == f->sample_rate && swrInFormat == format && swrInChannels == channels)
            return true;
        swr_free(&swr);
        AVChannelLayout outLayout;
        av_channel_layout_default(&outLayout, destination.nChannels);
        AVChannelLayout inLayout;
        if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&inLayout, channels);
        else if (av_channel_layout_copy(&inLayout, &f->ch_layout) < 0)
            return false;
        const int rc = swr_alloc_set_opts2(&swr, &outLayout, outFormat, static_cast<int>(destination.nSamplesPerSec),
                                           &inLayout, format, f->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_uninit(&outLayout);
        if (rc < 0 || swr == nullptr || swr_init(swr) < 0)
        {
            swr_free(&swr);
            return false;
        }
        swrInRate = f->sample_rate;
        swrInFormat = format;
        swrInChannels = channels;
        return true;
    }

    // Appends converted frames to the pending output.
    void appendConverted(const uint8_t** input, int inFrames)
    {
        const int room = swr_get_out_samples(swr, inFrames);
        if (room <= 0)
            return;
        const int frameBytes = outSampleBytes * destination.nChannels;
        scratch.resize(static_cast<size_t>(room) * frameBytes);
        uint8_t* out = scratch.data();
        const int got = swr_convert(swr, &out, room, input, inFrames);
        if (got <= 0)
            return;
        appendFrames(scratch.data(), got);
    }

    void appendFrames(const BYTE* data, int frames)
    {
        if (!packTo24)
        {
            pending.insert(pending.end(), data, data + static_cast<size_t>(frames) * outSampleBytes *
                                                           destination.nChannels);
            return;
        }
        const int samples = frames * destination.nChannels;
        for (int i = 0; i < samples; ++i)
        {
            const BYTE* s = data + 4 * static_cast<size_t>(i);
            pending.push_back(s[1]);
            pending.push_back(s[2]);
            pending.push_back(s[3]);
        }
    }

    void appendSilence(int frames)
    {
        const BYTE value = outFormat == AV_SAMPLE_FMT_U8 ? 0x80 : 0x00;
        pending.insert(pending.end(), static_cast<size_t>(frames) * destination.nBlockAlign, value);
    }

    void receiveFrames()
    {
        for (;;)
        {
            const int rc = avcodec_receive_frame(context, frame);
            if (rc < 0)
                return;
            if (ensureSwr(frame))
                appendConverted(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            av_frame_unref(frame);
        }
    }

    // Decodes whole blocks into the pending output.
    void decodeBlocks(const BYTE* data, int bytes)
    {
        if (av_new_packet(packet, bytes) < 0)
        {
            appendSilence(bytes / source.nBlockAlign * spb);
            return;
        }
        std::memcpy(packet->data, data, static_cast<size_t>(bytes));
        const size_t before = pending.size();
        int rc = avcodec_send_packet(context, packet);
        if (rc == AVERROR(EAGAIN))
        {
            receiveFrames();
            rc = avcodec_send_packet(context, packet);
        }
        av_packet_unref(packet);
        if (rc < 0)
        {
            // Damaged data: keep time running with silence.
            if (!warnedError)
                LogFmtA("ACM conversion: damaged block in a %s stream", avcodec_get_name(codecId));
            warnedError = true;
            avcodec_flush_buffers(context);
            appendSilence(bytes / source.nBlockAlign * spb);
            return;
        }
        receiveFrames();
        (void)before;
    }

    void drain()
    {
        if (avcodec_send_packet(context, nullptr) >= 0)
            receiveFrames();
        if (swr != nullptr)
            appendConverted(nullptr, 0);
        // The decoder stays usable for another stream of blocks.
        avcodec_flush_buffers(context);
    }

    void reset()
    {
        if (context != nullptr)
            avcodec_flush_buffers(context);
        swr_free(&swr);
        swrInRate = 0;
        swrInFormat = AV_SAMPLE_FMT_NONE;
        swrInChannels = 0;
        pending.clear();
        pendingStart = 0;
    }

    DWORD deliver(BYTE* out, DWORD capacity)
    {
        const size_t available = pending.size() - pendingStart;
        const size_t n = std::min<size_t>(available, capacity);
        if (n > 0)
            std::memcpy(out, pending.data() + pendingStart, n);
        pendingStart += n;
        if (pendingStart == pending.size())
        {
            pending.clear();
            pendingStart = 0;
        }
        return static_cast<DWORD>(n);
    }
};

Stream::Stream(std::unique_ptr<Impl> impl) : mImpl(std::move(impl))
{
}

Stream::~Stream() = default;

std::unique_ptr<Stream> Stream::Open(const WAVEFORMATEX* source, const WAVEFORMATEX* destination)
{
    AVCodecID id = AV_CODEC_ID_NONE;
    if (destination == nullptr || !sourceUsable(source, id))
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->source = *source;
    if (source->cbSize > 0)
    {
        const auto* extra = reinterpret_cast<const BYTE*>(source) + sizeof(WAVEFORMATEX);
        impl->sourceExtra.assign(extra, extra + source->cbSize);
    }
    impl->destination = *destination;
    impl->destination.cbSize = 0;
    impl->codecId = id;
    impl->spb = samplesPerBlock(source, id);
    if (!destinationSampleFormat(destination, impl->outFormat, impl->packTo24))
        return nullptr;
    impl->outSampleBytes = av_get_bytes_per_sample(impl->outFormat);
    const int expectedBlock = (impl->packTo24 ? 3 : impl->outSampleBytes) * destination->nChannels;
    if (destination->nBlockAlign != expectedBlock)
        return nullptr;
    impl->frame = av_frame_alloc();
    impl->packet = av_packet_alloc();
    if (impl->frame == nullptr || impl->packet == nullptr || !impl->openCodec())
        return nullptr;
    return std::unique_ptr<Stream>(new Stream(std::move(impl)));
}

DWORD Stream::SizeFromSource(DWORD sourceBytes) const
{
    const Impl& s = *mImpl;
    std::uint64_t frames = static_cast<std::uint64_t>(sourceBytes / s.source.nBlockAlign) * s.spb;
    if (s.destination.nSamplesPerSec != s.source.nSamplesPerSec)
        frames = frames * s.destination.nSamplesPerSec / s.source.nSamplesPerSec;
    const std::uint64_t bytes = frames * s.destination.nBlockAlign;
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(bytes);
}

DWORD Stream::SizeFromDestination(DWORD destinationBytes) const
{
    const Impl& s = *mImpl;
    std::uint64_t frames = destinationBytes / s.destination.nBlockAlign;
    if (s.destination.nSamplesPerSec != s.source.nSamplesPerSec)
        frames = frames * s.source.nSamplesPerSec / s.destination.nSamplesPerSec;
    const std::uint64_t bytes = frames / static_cast<std::uint64_t>(s.spb) * s.source.nBlockAlign;
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(bytes);
}

DWORD Stream::Convert(const BYTE* source, DWORD sourceBytes, DWORD* sourceUsed, BYTE* destination, DWORD capacity,
                      bool start, bool end)
{
    Impl& s = *mImpl;
    if (start)
        s.reset();
    DWORD produced = 0;
    if (destination != nullptr)
        produced += s.deliver(destination, capacity);

    const DWORD block = s.source.nBlockAlign;
    const DWORD blockOutput = static_cast<DWORD>(s.spb) * s.destination.nBlockAlign;
    DWORD blocks = source != nullptr ? sourceBytes / block : 0;
    DWORD used = 0;
    // Block codecs take one block per packet; sample codecs take many.
    const DWORD maxBlocksPerPacket = s.spb > 1 ? 1 : std::max<DWORD>(1, kMaxPacketBytes / block);
    while (blocks > 0 && destination != nullptr && produced < capacity)
    {
        DWORD k = (capacity - produced) / std::max<DWORD>(blockOutput, 1);
        k = std::clamp<DWORD>(k, 1, std::min(blocks, maxBlocksPerPacket));
        s.decodeBlocks(source + used, static_cast<int>(k * block));
        used += k * block;
        blocks -= k;
        produced += s.deliver(destination + produced, capacity - produced);
    }
    if (end && blocks == 0)
    {
        s.drain();
        if (destination != nullptr)
            produced += s.deliver(destination + produced, capacity - produced);
    }
    if (sourceUsed != nullptr)
        *sourceUsed = used;
    return produced;
}

std::uintptr_t Stream::DriverId() const
{
    return static_cast<std::uintptr_t>(mImpl->codecId);
}

WORD Stream::SourceTag() const
{
    return mImpl->source.wFormatTag;
}

int Stream::SamplesPerBlock() const
{
    return mImpl->spb;
}
}
