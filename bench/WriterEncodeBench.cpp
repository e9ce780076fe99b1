// Encoding 10 minutes of 44.1 kHz stereo 16-bit audio to FLAC (level 5), Ogg
// Vorbis (quality 0.5) and MP3 (192 kbit/s stereo) through our writers in
// 17640-byte blocks, against the library's own API (libFLAC++, vorbisenc,
// libmp3lame) on the same samples.
#include "tonehub/sounds/CConv2FileObj.h"

#include <FLAC++/encoder.h>
#include <benchmark/benchmark.h>
#include <lame/lame.h>
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kRate = 44100;
constexpr int kFrames = kRate * 600;
constexpr DWORD kBlock = 17640;

const std::vector<short>& samples()
{
    static const std::vector<short> pcm = [] {
        std::vector<short> v(static_cast<size_t>(kFrames) * 2);
        for (int i = 0; i < kFrames; ++i)
        {
            v[2 * static_cast<size_t>(i)] = static_cast<short>(9000 * std::sin(i * 2 * M_PI * 440 / kRate));
            v[2 * static_cast<size_t>(i) + 1] = static_cast<short>(9000 * std::sin(i * 2 * M_PI * 660 / kRate));
        }
        return v;
    }();
    return pcm;
}

std::string outPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / (std::string("writers-bench-") + std::to_string(getpid()) + name))
        .string();
}

void ours(benchmark::State& state, _tFileConversionTypedef type, WORD tag)
{
    const auto& pcm = samples();
    const std::string path = outPath(tag == kFormatTagFlac ? ".flac" : tag == kFormatTagMp3 ? ".mp3" : ".ogg");
    for (auto _ : state)
    {
        // The MP3 writer is named by its encoder (0: the Lame library).
        CConv2FileObj* writer = NewCConv2FileObj(type, type == kConvMp3 ? 0 : -1);
        CConv2FileFormat target(tag);
        WAVEFORMATEX src = target.wfx;
        writer->Create(path.c_str(), &target, &src, nullptr);
        const char* bytes = reinterpret_cast<const char*>(pcm.data());
        const DWORD total = static_cast<DWORD>(pcm.size() * 2);
        for (DWORD at = 0; at < total; at += kBlock)
        {
            DWORD consumed = 0;
            writer->WriteStreamData(const_cast<char*>(bytes + at), std::min(kBlock, total - at), &consumed);
        }
        writer->EndWriteStream();
        int done = 0;
        writer->FinalData(path.c_str(), "", &done, nullptr);
        writer->Close();
        DeleteRefObject(&writer);
    }
    std::filesystem::remove(path);
}

void Flac_Ours(benchmark::State& state)
{
    ours(state, kConvFlac, kFormatTagFlac);
}

void Ogg_Ours(benchmark::State& state)
{
    ours(state, kConvOgg, kFormatTagOgg);
}

void Mp3_Ours(benchmark::State& state)
{
    ours(state, kConvMp3, kFormatTagMp3);
}

void Mp3_Baseline(benchmark::State& state)
{
    const auto& pcm = samples();
    const std::string path = outPath("-base.mp3");
    const int frameBlock = static_cast<int>(kBlock / 4);
    std::vector<unsigned char> out(static_cast<size_t>(frameBlock + frameBlock / 4 + 7200));
    for (auto _ : state)
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        lame_t gf = lame_init();
        lame_set_in_samplerate(gf, kRate);
        lame_set_out_samplerate(gf, kRate);
        lame_set_num_channels(gf, 2);
        lame_set_mode(gf, STEREO);
        lame_set_brate(gf, 192);
        lame_set_VBR(gf, vbr_off);
        lame_set_bWriteVbrTag(gf, 0);
        lame_init_params(gf);
        for (int at = 0; at < kFrames; at += frameBlock)
        {
            const int n = std::min(frameBlock, kFrames - at);
            const int made = lame_encode_buffer_interleaved(gf, const_cast<short*>(pcm.data()) + 2 * static_cast<size_t>(at), n,
                                                            out.data(), static_cast<int>(out.size()));
            if (made > 0)
                std::fwrite(out.data(), 1, static_cast<size_t>(made), file);
        }
        const int last = lame_encode_flush(gf, out.data(), static_cast<int>(out.size()));
        if (last > 0)
            std::fwrite(out.data(), 1, static_cast<size_t>(last), file);
        lame_close(gf);
        std::fclose(file);
    }
    std::filesystem::remove(path);
}

void Flac_Baseline(benchmark::State& state)
{
    const auto& pcm = samples();
    const std::string path = outPath("-base.flac");
    std::vector<FLAC__int32> block(kBlock / 2);
    for (auto _ : state)
    {
        FLAC::Encoder::File enc;
        enc.set_compression_level(5);
        enc.set_sample_rate(kRate);
        enc.set_bits_per_sample(16);
        enc.set_channels(2);
        enc.init(path.c_str());
        for (size_t at = 0; at < pcm.size(); at += block.size())
        {
            const size_t n = std::min(block.size(), pcm.size() - at);
            for (size_t i = 0; i < n; ++i)
                block[i] = pcm[at + i];
            enc.process_interleaved(block.data(), static_cast<uint32_t>(n / 2));
        }
        enc.finish();
    }
    std::filesystem::remove(path);
}

void Ogg_Baseline(benchmark::State& state)
{
    const auto& pcm = samples();
    const std::string path = outPath("-base.ogg");
    for (auto _ : state)
    {
        FILE* out = std::fopen(path.c_str(), "wb");
        vorbis_info vi;
        vorbis_info_init(&vi);
        vorbis_encode_init_vbr(&vi, 2, kRate, 0.5f);
        vorbis_comment vc;
        vorbis_comment_init(&vc);
        vorbis_dsp_state vd;
        vorbis_block vb;
        vorbis_analysis_init(&vd, &vi);
        vorbis_block_init(&vd, &vb);
        ogg_stream_state os;
        ogg_stream_init(&os, 1);
        ogg_packet h0, h1, h2, op;
        ogg_page og;
        vorbis_analysis_headerout(&vd, &vc, &h0, &h1, &h2);
        ogg_stream_packetin(&os, &h0);
        ogg_stream_packetin(&os, &h1);
        ogg_stream_packetin(&os, &h2);
        while (ogg_stream_flush(&os, &og) != 0)
        {
            std::fwrite(og.header, 1, og.header_len, out);
            std::fwrite(og.body, 1, og.body_len, out);
        }
        const size_t frameBlock = kBlock / 4;
        for (size_t at = 0;; at += frameBlock)
        {
            const size_t n = at < kFrames ? std::min(frameBlock, kFrames - at) : 0;
            if (n > 0)
            {
                float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
                for (size_t i = 0; i < n; ++i)
                {
                    buf[0][i] = pcm[2 * (at + i)] / 32768.0f;
                    buf[1][i] = pcm[2 * (at + i) + 1] / 32768.0f;
                }
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            while (vorbis_analysis_blockout(&vd, &vb) == 1)
            {
                vorbis_analysis(&vb, nullptr);
                vorbis_bitrate_addblock(&vb);
                while (vorbis_bitrate_flushpacket(&vd, &op) == 1)
                {
                    ogg_stream_packetin(&os, &op);
                    while (ogg_stream_pageout(&os, &og) != 0)
                    {
                        std::fwrite(og.header, 1, og.header_len, out);
                        std::fwrite(og.body, 1, og.body_len, out);
                    }
                }
            }
            if (n == 0)
                break;
        }
        ogg_stream_clear(&os);
        vorbis_block_clear(&vb);
        vorbis_dsp_clear(&vd);
        vorbis_comment_clear(&vc);
        vorbis_info_clear(&vi);
        std::fclose(out);
    }
    std::filesystem::remove(path);
}
} // namespace

BENCHMARK(Flac_Ours)->Name("Encode10MinStereoFlac/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Flac_Baseline)->Name("Encode10MinStereoFlac/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(Ogg_Ours)->Name("Encode10MinStereoOgg/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Ogg_Baseline)->Name("Encode10MinStereoOgg/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(Mp3_Ours)->Name("Encode10MinStereoMp3/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Mp3_Baseline)->Name("Encode10MinStereoMp3/baseline")->Unit(benchmark::kMillisecond);
