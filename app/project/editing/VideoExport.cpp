#include "VideoExport.h"

#include "CProject.h"
#include "FfmpegHandles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace
{
using namespace pvffmpeg;
struct SwsFreer
{
    void operator()(SwsContext* c) const { sws_freeContext(c); }
};
using SwsPtr = std::unique_ptr<SwsContext, SwsFreer>;

std::string AvText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The mix as planar stereo floats.
struct Mix
{
    int rate = 48000;
    std::vector<float> left, right;
    double Seconds() const { return rate > 0 ? static_cast<double>(left.size()) / rate : 0.0; }
};

int UsableRate(int rate)
{
    for (int r : {48000, 44100, 32000, 22050})
        if (r == rate)
            return rate;
    return 48000;
}

bool ReadMix(const std::string& path, Mix& mix, std::string& error)
{
    AVFormatContext* raw = nullptr;
    if (int rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr); rc < 0)
    {
        error = "cannot open the mix " + path + ": " + AvText(rc);
        return false;
    }
    InputPtr input(raw);
    if (int rc = avformat_find_stream_info(input.get(), nullptr); rc < 0)
    {
        error = "cannot read the mix: " + AvText(rc);
        return false;
    }
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0 || codec == nullptr)
    {
        error = "the mix holds no sound";
        return false;
    }
    CodecPtr decoder(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(decoder.get(), input->streams[stream]->codecpar);
    if (int rc = avcodec_open2(decoder.get(), codec, nullptr); rc < 0)
    {
        error = "cannot decode the mix: " + AvText(rc);
        return false;
    }
    mix.rate = UsableRate(decoder->sample_rate);
    AVChannelLayout stereo;
    av_channel_layout_default(&stereo, 2);
    SwrContext* rawSwr = nullptr;
    if (swr_alloc_set_opts2(&rawSwr, &stereo, AV_SAMPLE_FMT_FLTP, mix.rate, &decoder->ch_layout, decoder->sample_fmt,
                            decoder->sample_rate, 0, nullptr) < 0 ||
        swr_init(rawSwr) < 0)
    {
        swr_free(&rawSwr);
        error = "cannot convert the mix";
        return false;
    }
    SwrPtr swr(rawSwr);
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    auto convert = [&](const std::uint8_t** in, int count) {
        const int room = swr_get_out_samples(swr.get(), count);
        if (room <= 0)
            return;
        std::vector<float> l(static_cast<size_t>(room)), r(static_cast<size_t>(room));
        std::uint8_t* out[2] = {reinterpret_cast<std::uint8_t*>(l.data()), reinterpret_cast<std::uint8_t*>(r.data())};
        const int got = swr_convert(swr.get(), out, room, in, count);
        if (got > 0)
        {
            mix.left.insert(mix.left.end(), l.begin(), l.begin() + got);
            mix.right.insert(mix.right.end(), r.begin(), r.begin() + got);
        }
    };
    auto drain = [&]() {
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0)
        {
            convert(const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(input.get(), packet.get()) >= 0)
    {
        if (packet->stream_index == stream && avcodec_send_packet(decoder.get(), packet.get()) >= 0)
            drain();
        av_packet_unref(packet.get());
    }
    avcodec_send_packet(decoder.get(), nullptr);
    drain();
    convert(nullptr, 0);
    return true;
}

struct OutputStream
{
    AVStream* stream = nullptr;
    CodecPtr codec;
    FramePtr frame;
    std::int64_t next = 0; // in the codec's time base
    bool done = false;
};

// Sends a frame (null: flush) and writes what the encoder gives back.
bool EncodeAndWrite(AVFormatContext* out, OutputStream& os, AVFrame* frame, std::string& error)
{
    if (int rc = avcodec_send_frame(os.codec.get(), frame); rc < 0)
    {
        error = "encoding failed: " + AvText(rc);
        return false;
    }
    PacketPtr packet(av_packet_alloc());
    for (;;)
    {
        const int rc = avcodec_receive_packet(os.codec.get(), packet.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
        {
            error = "encoding failed: " + AvText(rc);
            return false;
        }
        av_packet_rescale_ts(packet.get(), os.codec->time_base, os.stream->time_base);
        packet->stream_index = os.stream->index;
        if (int wrc = av_interleaved_write_frame(out, packet.get()); wrc < 0)
        {
            error = "writing the video failed: " + AvText(wrc);
            return false;
        }
    }
}

struct OutputCloser
{
    void operator()(AVFormatContext* c) const
    {
        if (c->pb != nullptr && !(c->oformat->flags & AVFMT_NOFILE))
            avio_closep(&c->pb);
        avformat_free_context(c);
    }
};

TVideoExportResult Encode(const VideoExportJob& job, const std::string& tempPath, IVideoFrameSource& source,
                          const std::function<bool(double)>& keepGoing, std::string& error)
{
    const VideoExportCodecs names = CodecsOf(job.format);
    Mix mix;
    const bool withSound = !job.audioWav.empty();
    if (withSound && !ReadMix(job.audioWav, mix, error))
        return TVideoExportResult::Failed;
    const int fps = std::clamp(job.framesPerSecond, 1, 120);
    const double total = std::max(withSound ? mix.Seconds() : 0.0, source.LengthSeconds());
    if (!(total > 0.0))
    {
        error = "there is nothing to export";
        return TVideoExportResult::Failed;
    }
    const int width = EvenVideoSize(source.Width());
    const int height = EvenVideoSize(source.Height());

    AVFormatContext* rawOut = nullptr;
    if (int rc = avformat_alloc_output_context2(&rawOut, nullptr, names.container, tempPath.c_str()); rc < 0 || !rawOut)
    {
        error = std::string("no writer for ") + names.container;
        return TVideoExportResult::Failed;
    }
    std::unique_ptr<AVFormatContext, OutputCloser> out(rawOut);

    // Picture stream.
    OutputStream video;
    const AVCodec* videoCodec = avcodec_find_encoder_by_name(names.videoEncoder);
    if (videoCodec == nullptr)
    {
        error = std::string("no encoder ") + names.videoEncoder;
        return TVideoExportResult::Failed;
    }
    video.stream = avformat_new_stream(out.get(), nullptr);
    video.codec.reset(avcodec_alloc_context3(videoCodec));
    video.codec->width = width;
    video.codec->height = height;
    video.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    video.codec->time_base = AVRational{1, fps};
    video.codec->framerate = AVRational{fps, 1};
    video.codec->bit_rate = job.videoBitRate;
    video.codec->gop_size = fps;
    if (std::string(names.videoEncoder) == "libx264")
        av_opt_set(video.codec->priv_data, "preset", "veryfast", 0);
    if (out->oformat->flags & AVFMT_GLOBALHEADER)
        video.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (int rc = avcodec_open2(video.codec.get(), videoCodec, nullptr); rc < 0)
    {
        error = "cannot open the picture encoder: " + AvText(rc);
        return TVideoExportResult::Failed;
    }
    avcodec_parameters_from_context(video.stream->codecpar, video.codec.get());
    video.stream->time_base = video.codec->time_base;
    video.frame.reset(av_frame_alloc());
    video.frame->format = AV_PIX_FMT_YUV420P;
    video.frame->width = width;
    video.frame->height = height;
    if (av_frame_get_buffer(video.frame.get(), 0) < 0)
    {
        error = "out of memory";
        return TVideoExportResult::Failed;
    }
    SwsPtr sws(sws_getContext(source.Width(), source.Height(), AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV420P,
                              SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!sws)
    {
        error = "cannot convert the pictures";
        return TVideoExportResult::Failed;
    }

    // Sound stream.
    OutputStream audio;
    SwrPtr swr;
    if (withSound)
    {
        const AVCodec* audioCodec = avcodec_find_encoder_by_name(names.audioEncoder);
        if (audioCodec == nullptr)
        {
            error = std::string("no encoder ") + names.audioEncoder;
            return TVideoExportResult::Failed;
        }
        audio.stream = avformat_new_stream(out.get(), nullptr);
        audio.codec.reset(avcodec_alloc_context3(audioCodec));
        audio.codec->sample_rate = mix.rate;
        av_channel_layout_default(&audio.codec->ch_layout, 2);
        audio.codec->sample_fmt = audioCodec->sample_fmts != nullptr ? audioCodec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
        for (const AVSampleFormat* f = audioCodec->sample_fmts; f != nullptr && *f != AV_SAMPLE_FMT_NONE; ++f)
            if (*f == AV_SAMPLE_FMT_FLTP)
                audio.codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        audio.codec->bit_rate = job.audioBitRate;
        audio.codec->time_base = AVRational{1, mix.rate};
        if (out->oformat->flags & AVFMT_GLOBALHEADER)
            audio.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (int rc = avcodec_open2(audio.codec.get(), audioCodec, nullptr); rc < 0)
        {
            error = "cannot open the sound encoder: " + AvText(rc);
            return TVideoExportResult::Failed;
        }
        avcodec_parameters_from_context(audio.stream->codecpar, audio.codec.get());
        audio.stream->time_base = audio.codec->time_base;
        audio.frame.reset(av_frame_alloc());
        audio.frame->format = audio.codec->sample_fmt;
        av_channel_layout_copy(&audio.frame->ch_layout, &audio.codec->ch_layout);
        audio.frame->sample_rate = mix.rate;
        audio.frame->nb_samples = audio.codec->frame_size > 0 ? audio.codec->frame_size : 1024;
        if (av_frame_get_buffer(audio.frame.get(), 0) < 0)
        {
            error = "out of memory";
            return TVideoExportResult::Failed;
        }
        SwrContext* rawSwr = nullptr;
        if (swr_alloc_set_opts2(&rawSwr, &audio.codec->ch_layout, audio.codec->sample_fmt, mix.rate,
                                &audio.codec->ch_layout, AV_SAMPLE_FMT_FLTP, mix.rate, 0, nullptr) < 0 ||
            swr_init(rawSwr) < 0)
        {
            swr_free(&rawSwr);
            error = "cannot convert the sound";
            return TVideoExportResult::Failed;
        }
        swr.reset(rawSwr);
        // The sound lasts as long as the export: silence after the mix.
        const size_t samples = static_cast<size_t>(std::ceil(total * mix.rate));
        if (mix.left.size() < samples)
        {
            mix.left.resize(samples, 0.0f);
            mix.right.resize(samples, 0.0f);
        }
    }
    else
        audio.done = true;

    if (!(out->oformat->flags & AVFMT_NOFILE))
        if (int rc = avio_open(&out->pb, tempPath.c_str(), AVIO_FLAG_WRITE); rc < 0)
        {
            error = "cannot write " + tempPath + ": " + AvText(rc);
            return TVideoExportResult::Failed;
        }
    if (int rc = avformat_write_header(out.get(), nullptr); rc < 0)
    {
        error = "cannot write the header: " + AvText(rc);
        return TVideoExportResult::Failed;
    }

    const std::int64_t videoFrames = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(total * fps)));
    const std::int64_t audioSamples = static_cast<std::int64_t>(mix.left.size());
    std::vector<std::uint8_t> rgb(static_cast<size_t>(source.Width()) * static_cast<size_t>(source.Height()) * 3);
    while (!video.done || !audio.done)
    {
        const double videoTime = static_cast<double>(video.next) / fps;
        const double audioTime = withSound ? static_cast<double>(audio.next) / mix.rate : total;
        if (!keepGoing(std::min(1.0, std::min(video.done ? total : videoTime, audio.done ? total : audioTime) / total)))
            return TVideoExportResult::Cancelled;
        const bool doVideo = !video.done && (audio.done || videoTime <= audioTime);
        if (doVideo)
        {
            if (video.next >= videoFrames)
            {
                if (!EncodeAndWrite(out.get(), video, nullptr, error))
                    return TVideoExportResult::Failed;
                video.done = true;
                continue;
            }
            if (!source.FrameAt(videoTime, rgb.data()))
            {
                error = "the picture at " + std::to_string(videoTime) + " s cannot be made";
                return TVideoExportResult::Failed;
            }
            if (av_frame_make_writable(video.frame.get()) < 0)
            {
                error = "out of memory";
                return TVideoExportResult::Failed;
            }
            const std::uint8_t* src[1] = {rgb.data()};
            const int srcStride[1] = {source.Width() * 3};
            sws_scale(sws.get(), src, srcStride, 0, source.Height(), video.frame->data, video.frame->linesize);
            video.frame->pts = video.next++;
            if (!EncodeAndWrite(out.get(), video, video.frame.get(), error))
                return TVideoExportResult::Failed;
        }
        else
        {
            if (audio.next >= audioSamples)
            {
                if (!EncodeAndWrite(out.get(), audio, nullptr, error))
                    return TVideoExportResult::Failed;
                audio.done = true;
                continue;
            }
            const int count = static_cast<int>(std::min<std::int64_t>(audio.frame->nb_samples, audioSamples - audio.next));
            if (av_frame_make_writable(audio.frame.get()) < 0)
            {
                error = "out of memory";
                return TVideoExportResult::Failed;
            }
            const std::uint8_t* in[2] = {reinterpret_cast<const std::uint8_t*>(mix.left.data() + audio.next),
                                         reinterpret_cast<const std::uint8_t*>(mix.right.data() + audio.next)};
            const int got = swr_convert(swr.get(), audio.frame->data, count, in, count);
            if (got < 0)
            {
                error = "cannot convert the sound";
                return TVideoExportResult::Failed;
            }
            audio.frame->nb_samples = got;
            audio.frame->pts = audio.next;
            audio.next += count;
            if (got > 0 && !EncodeAndWrite(out.get(), audio, audio.frame.get(), error))
                return TVideoExportResult::Failed;
            audio.frame->nb_samples = audio.codec->frame_size > 0 ? audio.codec->frame_size : 1024;
        }
    }
    if (int rc = av_write_trailer(out.get()); rc < 0)
    {
        error = "cannot finish the file: " + AvText(rc);
        return TVideoExportResult::Failed;
    }
    if (out->pb != nullptr)
    {
        avio_flush(out->pb);
        if (out->pb->error < 0)
        {
            error = "writing the video failed: " + AvText(out->pb->error);
            return TVideoExportResult::Failed;
        }
    }
    keepGoing(1.0);
    return TVideoExportResult::Done;
}
} // namespace

VideoExportCodecs CodecsOf(TVideoExportFormat format)
{
    switch (format)
    {
    case TVideoExportFormat::WMV:
        return {"asf", "wmv2", "wmav2", ".wmv"};
    case TVideoExportFormat::AVI:
        return {"avi", "mpeg4", "libmp3lame", ".avi"};
    case TVideoExportFormat::MP4:
        break;
    }
    return {"mp4", "libx264", "aac", ".mp4"};
}

bool VideoExportFormatOf(int number, TVideoExportFormat& format)
{
    if (number < 0 || number > 2)
        return false;
    format = static_cast<TVideoExportFormat>(number);
    return true;
}

int EvenVideoSize(int size) { return std::max(2, size & ~1); }

TVideoExportResult ExportVideo(const VideoExportJob& job, IVideoFrameSource& source,
                               const std::function<bool(double progress)>& keepGoing, std::string& error)
{
    namespace fs = std::filesystem;
    if (job.target.empty() || source.Width() < 1 || source.Height() < 1)
    {
        error = "no target or no picture size";
        return TVideoExportResult::Failed;
    }
    const fs::path target(job.target);
    const fs::path temp = target.parent_path() / ("." + target.filename().string() + ".part" + std::to_string(getpid()));
    TVideoExportResult result = Encode(job, temp.string(), source, keepGoing ? keepGoing : [](double) { return true; },
                                       error);
    std::error_code ec;
    if (result == TVideoExportResult::Done)
    {
        fs::rename(temp, target, ec);
        if (ec)
        {
            error = "cannot rename the finished video to " + job.target + ": " + ec.message();
            result = TVideoExportResult::Failed;
        }
    }
    // A cancelled or failed export leaves nothing.
    if (result != TVideoExportResult::Done)
        fs::remove(temp, ec);
    return result;
}

// ---- pictures from video files ----

class CVideoClipFrames::Decoder
{
public:
    bool Open(const std::string& path, int width, int height, std::string& error)
    {
        AVFormatContext* raw = nullptr;
        if (int rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr); rc < 0)
        {
            error = "cannot open " + path + ": " + AvText(rc);
            return false;
        }
        m_input.reset(raw);
        if (avformat_find_stream_info(m_input.get(), nullptr) < 0)
        {
            error = "cannot read " + path;
            return false;
        }
        const AVCodec* codec = nullptr;
        m_stream = av_find_best_stream(m_input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (m_stream < 0 || codec == nullptr)
        {
            error = path + " holds no pictures";
            return false;
        }
        m_codec.reset(avcodec_alloc_context3(codec));
        avcodec_parameters_to_context(m_codec.get(), m_input->streams[m_stream]->codecpar);
        if (int rc = avcodec_open2(m_codec.get(), codec, nullptr); rc < 0)
        {
            error = "cannot decode " + path + ": " + AvText(rc);
            return false;
        }
        m_width = width;
        m_height = height;
        m_picture.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
        m_frame.reset(av_frame_alloc());
        m_packet.reset(av_packet_alloc());
        const AVStream* stream = m_input->streams[m_stream];
        if (stream->duration > 0)
            m_length = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
        else if (m_input->duration > 0)
            m_length = static_cast<double>(m_input->duration) / AV_TIME_BASE;
        return true;
    }

    double Length() const { return m_length; }

    // The picture shown at seconds of the file (the last frame that began by then).
    bool FrameAt(double seconds, std::uint8_t* rgb)
    {
        if (seconds < m_shownTime || seconds > m_shownTime + 2.0)
            Seek(seconds);
        for (;;)
        {
            if (m_pending)
            {
                if (m_pendingTime > seconds && m_haveShown)
                    break;
                Show(m_pendingTime);
                m_pending = false;
                if (m_pendingTime > seconds)
                    break;
            }
            if (!DecodeNext())
                break;
        }
        if (!m_haveShown)
            return false;
        std::copy(m_picture.begin(), m_picture.end(), rgb);
        return true;
    }

private:
    void Seek(double seconds)
    {
        const AVStream* stream = m_input->streams[m_stream];
        const std::int64_t ts = static_cast<std::int64_t>(std::max(0.0, seconds) / av_q2d(stream->time_base));
        av_seek_frame(m_input.get(), m_stream, ts, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(m_codec.get());
        m_pending = false;
        m_ended = false;
        m_shownTime = -1.0;
    }

    // Decodes the next frame into m_frame (pending); false at the end.
    bool DecodeNext()
    {
        for (;;)
        {
            const int rc = avcodec_receive_frame(m_codec.get(), m_frame.get());
            if (rc == 0)
            {
                const AVStream* stream = m_input->streams[m_stream];
                const std::int64_t pts = m_frame->best_effort_timestamp != AV_NOPTS_VALUE ? m_frame->best_effort_timestamp
                                                                                         : m_frame->pts;
                m_pendingTime = pts != AV_NOPTS_VALUE ? static_cast<double>(pts) * av_q2d(stream->time_base)
                                                      : m_shownTime + 1.0 / 30.0;
                m_pending = true;
                return true;
            }
            if (rc == AVERROR_EOF || m_ended)
                return false;
            if (av_read_frame(m_input.get(), m_packet.get()) < 0)
            {
                avcodec_send_packet(m_codec.get(), nullptr);
                m_ended = true;
                continue;
            }
            if (m_packet->stream_index == m_stream)
                avcodec_send_packet(m_codec.get(), m_packet.get());
            av_packet_unref(m_packet.get());
        }
    }

    void Show(double time)
    {
        m_sws.reset(sws_getCachedContext(m_sws.release(), m_frame->width, m_frame->height,
                                         static_cast<AVPixelFormat>(m_frame->format), m_width, m_height,
                                         AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (m_sws)
        {
            std::uint8_t* dst[1] = {m_picture.data()};
            const int dstStride[1] = {m_width * 3};
            sws_scale(m_sws.get(), m_frame->data, m_frame->linesize, 0, m_frame->height, dst, dstStride);
            m_haveShown = true;
        }
        m_shownTime = time;
        av_frame_unref(m_frame.get());
    }

    InputPtr m_input;
    CodecPtr m_codec;
    SwsPtr m_sws;
    FramePtr m_frame;
    PacketPtr m_packet;
    int m_stream = -1;
    int m_width = 0, m_height = 0;
    double m_length = 0.0;
    std::vector<std::uint8_t> m_picture;
    bool m_pending = false;
    double m_pendingTime = 0.0;
    double m_shownTime = -1.0;
    bool m_haveShown = false;
    bool m_ended = false;
};

CVideoClipFrames::CVideoClipFrames(int width, int height, std::uint32_t backgroundRGB)
    : m_width(std::max(2, width)), m_height(std::max(2, height)), m_background(backgroundRGB)
{
}

CVideoClipFrames::~CVideoClipFrames() = default;

bool CVideoClipFrames::AddClip(Placement placement, std::string& error)
{
    auto decoder = std::make_unique<Decoder>();
    if (!decoder->Open(placement.path, m_width, m_height, error))
        return false;
    if (placement.endSeconds <= placement.startSeconds)
        placement.endSeconds = placement.startSeconds + std::max(0.0, decoder->Length() - placement.offsetSeconds);
    m_clips.push_back({std::move(placement), std::move(decoder)});
    return true;
}

double CVideoClipFrames::LengthSeconds() const
{
    double end = 0.0;
    for (const Clip& clip : m_clips)
        end = std::max(end, clip.placement.endSeconds);
    return end;
}

bool CVideoClipFrames::FrameAt(double seconds, std::uint8_t* rgb)
{
    // The last clip placed over the time is on top.
    for (auto it = m_clips.rbegin(); it != m_clips.rend(); ++it)
    {
        const Placement& p = it->placement;
        if (seconds >= p.startSeconds && seconds < p.endSeconds &&
            it->decoder->FrameAt(seconds - p.startSeconds + p.offsetSeconds, rgb))
            return true;
    }
    const std::uint8_t r = static_cast<std::uint8_t>(m_background >> 16), g = static_cast<std::uint8_t>(m_background >> 8),
                       b = static_cast<std::uint8_t>(m_background);
    const size_t pixels = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    for (size_t i = 0; i < pixels; ++i)
    {
        rgb[3 * i] = r;
        rgb[3 * i + 1] = g;
        rgb[3 * i + 2] = b;
    }
    return true;
}

// ---- the worker ----

CVideoExportWorker::CVideoExportWorker(VideoExportJob job, std::unique_ptr<IVideoFrameSource> source)
    : juce::Thread("video export"), m_job(std::move(job)), m_source(std::move(source))
{
}

CVideoExportWorker::~CVideoExportWorker()
{
    Cancel();
    stopThread(-1);
}

void CVideoExportWorker::run()
{
    m_result = ExportVideo(m_job, *m_source,
                           [this](double progress) {
                               m_progress.store(progress);
                               return !m_cancel.load() && !threadShouldExit();
                           },
                           m_error);
    m_finished.store(true);
}

bool CreateTempAudioFileForRendering(CProject& project, const std::string& wavPath, std::function<std::string()> status,
                                     bool& cancelled)
{
    project.SetRenderStatusCallback(std::move(status));
    const bool rendered = project.RenderProject(wavPath, true);
    project.SetRenderStatusCallback({});
    cancelled = project.IsRenderCancelled();
    return rendered && !cancelled;
}
