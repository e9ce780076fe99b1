#include "VideoSound.h"

#include "FfmpegHandles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace
{
using namespace pvffmpeg;

void PutLE(std::vector<char>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::vector<char> WaveHeader(int rate, int channels, std::uint32_t dataBytes)
{
    std::vector<char> h;
    h.insert(h.end(), {'R', 'I', 'F', 'F'});
    PutLE(h, 36 + dataBytes, 4);
    h.insert(h.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLE(h, 16, 4);
    PutLE(h, 1, 2);
    PutLE(h, static_cast<std::uint32_t>(channels), 2);
    PutLE(h, static_cast<std::uint32_t>(rate), 4);
    PutLE(h, static_cast<std::uint32_t>(rate * channels * 2), 4);
    PutLE(h, static_cast<std::uint32_t>(channels * 2), 2);
    PutLE(h, 16, 2);
    h.insert(h.end(), {'d', 'a', 't', 'a'});
    PutLE(h, dataBytes, 4);
    return h;
}
} // namespace

bool IsNoSoundStream(int code) { return code == AVERROR_STREAM_NOT_FOUND; }

std::string VideoSoundErrorText(int code)
{
    if (code == kVideoSoundCancelled)
        return {};
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(code, text, sizeof text) != 0)
        return {};
    return text;
}

int RenderVideoSoundToWav(const std::string& videoPath, const std::string& wavPath,
                          const std::function<bool(int percent)>& progress)
{
    AVFormatContext* rawFormat = nullptr;
    if (int rc = avformat_open_input(&rawFormat, videoPath.c_str(), nullptr, nullptr); rc < 0)
        return rc;
    InputPtr format(rawFormat);
    if (int rc = avformat_find_stream_info(format.get(), nullptr); rc < 0)
        return rc;
    const AVCodec* decoder = nullptr;
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream < 0)
        return stream;
    CodecPtr codec(avcodec_alloc_context3(decoder));
    if (!codec)
        return AVERROR(ENOMEM);
    AVStream* audio = format->streams[stream];
    if (int rc = avcodec_parameters_to_context(codec.get(), audio->codecpar); rc < 0)
        return rc;
    if (int rc = avcodec_open2(codec.get(), decoder, nullptr); rc < 0)
        return rc;

    // Rates beyond any sound card's are damaged headers: refused before the
    // resampler or the WAV header is sized by them.
    constexpr int kMaxSampleRate = 768000;
    if (codec->sample_rate > kMaxSampleRate)
        return AVERROR_INVALIDDATA;
    const int rate = codec->sample_rate > 0 ? codec->sample_rate : 44100;
    const int channels = codec->ch_layout.nb_channels >= 2 ? 2 : 1;
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, channels);
    SwrContext* rawSwr = nullptr;
    if (int rc = swr_alloc_set_opts2(&rawSwr, &outLayout, AV_SAMPLE_FMT_S16, rate, &codec->ch_layout,
                                     codec->sample_fmt, codec->sample_rate, 0, nullptr);
        rc < 0)
        return rc;
    SwrPtr swr(rawSwr);
    if (int rc = swr_init(swr.get()); rc < 0)
        return rc;

    // A temporary file beside the target, renamed at the end.
    const std::string temporary = wavPath + ".part" + std::to_string(::getpid());
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out)
        return AVERROR(EACCES);
    const std::vector<char> placeholder = WaveHeader(rate, channels, 0);
    out.write(placeholder.data(), static_cast<std::streamsize>(placeholder.size()));

    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    std::uint64_t dataBytes = 0;
    const double duration = format->duration > 0 ? static_cast<double>(format->duration) / AV_TIME_BASE : 0.0;
    int result = 0;
    int lastPercent = -1;
    std::vector<std::uint8_t> buffer;
    auto drain = [&]() -> int {
        for (;;)
        {
            int rc = avcodec_receive_frame(codec.get(), frame.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return 0;
            if (rc < 0)
                return rc;
            const int capacity = swr_get_out_samples(swr.get(), frame->nb_samples);
            buffer.resize(static_cast<std::size_t>(std::max(capacity, 0)) * static_cast<std::size_t>(channels) * 2);
            std::uint8_t* planes[1] = {buffer.data()};
            const int made = swr_convert(swr.get(), planes, capacity, const_cast<const std::uint8_t**>(frame->extended_data),
                                         frame->nb_samples);
            if (made < 0)
                return made;
            const std::size_t bytes = static_cast<std::size_t>(made) * static_cast<std::size_t>(channels) * 2;
            out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(bytes));
            dataBytes += bytes;
            if (duration > 0.0 && frame->pts != AV_NOPTS_VALUE && progress)
            {
                const double at = static_cast<double>(frame->pts) * av_q2d(audio->time_base);
                const int percent = std::clamp(static_cast<int>(at * 100.0 / duration), 0, 100);
                if (percent != lastPercent)
                {
                    lastPercent = percent;
                    if (!progress(percent))
                        return kVideoSoundCancelled;
                }
            }
            av_frame_unref(frame.get());
        }
    };
    while (result == 0)
    {
        int rc = av_read_frame(format.get(), packet.get());
        if (rc == AVERROR_EOF)
            break;
        if (rc < 0)
        {
            result = rc;
            break;
        }
        if (packet->stream_index == stream)
        {
            rc = avcodec_send_packet(codec.get(), packet.get());
            if (rc < 0 && rc != AVERROR(EAGAIN))
                result = rc;
            else
                result = drain();
        }
        av_packet_unref(packet.get());
    }
    if (result == 0)
    {
        avcodec_send_packet(codec.get(), nullptr);
        result = drain();
    }
    if (result == 0)
    {
        // What the resampler still holds.
        const int capacity = std::max(swr_get_out_samples(swr.get(), 0), 0);
        buffer.resize(static_cast<std::size_t>(capacity) * static_cast<std::size_t>(channels) * 2);
        std::uint8_t* planes[1] = {buffer.data()};
        const int made = capacity > 0 ? swr_convert(swr.get(), planes, capacity, nullptr, 0) : 0;
        if (made > 0)
        {
            const std::size_t bytes = static_cast<std::size_t>(made) * static_cast<std::size_t>(channels) * 2;
            out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(bytes));
            dataBytes += bytes;
        }
    }
    if (result == 0 && dataBytes > 0xFFFFFFFFull - 44)
        result = AVERROR(EFBIG); // a WAV file cannot hold it
    if (result == 0)
    {
        const std::vector<char> header = WaveHeader(rate, channels, static_cast<std::uint32_t>(dataBytes));
        out.seekp(0);
        out.write(header.data(), static_cast<std::streamsize>(header.size()));
        out.flush();
        if (!out)
            result = AVERROR(EIO);
    }
    out.close();
    std::error_code error;
    if (result == 0)
    {
        std::filesystem::rename(temporary, wavPath, error);
        if (error)
            result = AVERROR(EIO);
    }
    if (result != 0)
        std::filesystem::remove(temporary, error);
    else if (progress)
        progress(100);
    return result;
}
