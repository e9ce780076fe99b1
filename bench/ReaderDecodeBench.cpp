// Decoding a 10-minute 44.1 kHz stereo MP3 (192 kbit/s), FLAC and Ogg Vorbis
// (quality 4) file whole through our readers, against decoding the same file
// with the library's own API (mpg123, libFLAC++, vorbisfile) into the same
// 64 KB buffer. The files are made once with ffmpeg.
#include "fileutil/CFileObj.h"
#include "tonehub/sounds/FLACObject.h"
#include "tonehub/sounds/MP3Object.h"
#include "tonehub/sounds/OGGObject.h"
#include "tonehub/sounds/TMusicInfo.h"

#include <FLAC++/decoder.h>
#include <benchmark/benchmark.h>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr DWORD kChunk = 65536;

struct Files
{
    std::string dir, mp3, flac, ogg;
    Files()
    {
        dir = (std::filesystem::temp_directory_path() / ("readers-bench-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(dir);
        mp3 = dir + "/ten.mp3";
        flac = dir + "/ten.flac";
        ogg = dir + "/ten.ogg";
        const std::string src = "-f lavfi -i 'sine=frequency=440:duration=600' -f lavfi -i "
                                "'sine=frequency=660:duration=600' -filter_complex '[0][1]amerge=inputs=2' -ar 44100 ";
        const std::string cmd = "ffmpeg -v error -y " + src + "-c:a libmp3lame -b:a 192k '" + mp3 + "' && ffmpeg -v error -y " +
                                src + "-c:a flac '" + flac + "' && ffmpeg -v error -y " + src +
                                "-c:a libvorbis -q:a 4 '" + ogg + "'";
        if (std::system(cmd.c_str()) != 0)
            std::fprintf(stderr, "could not make the benchmark files\n");
    }
    ~Files() { std::filesystem::remove_all(dir); }
};

const Files& files()
{
    static Files f;
    return f;
}

WAVEFORMATEX provisional(WORD tag)
{
    WAVEFORMATEX f{};
    f.wFormatTag = tag;
    f.nChannels = 2;
    f.nSamplesPerSec = 44100;
    f.wBitsPerSample = 16;
    f.nBlockAlign = 4;
    f.nAvgBytesPerSec = 16000;
    return f;
}

template <class Reader, class Load>
void decodeOurs(benchmark::State& state, const std::string& path, WORD tag, Load load)
{
    std::vector<BYTE> buffer(kChunk);
    for (auto _ : state)
    {
        CFileObj* file = new CFileObj();
        file->Open(path.c_str(), 0, 0);
        WAVEFORMATEX f = provisional(tag);
        Reader reader(&f, 1);
        if (!load(reader, file))
            state.SkipWithError("the reader could not open the file");
        std::int64_t total = 0;
        for (int got; (got = reader.Read(buffer.data(), kChunk)) > 0;)
            total += got;
        benchmark::DoNotOptimize(total);
        DeleteRefObject(&file);
    }
}

void Mp3_Ours(benchmark::State& state)
{
    decodeOurs<MP3Object>(state, files().mp3, 0x55, [](MP3Object& r, CFileObj* f) { return r.LoadInfo(f); });
}

void Mp3_Baseline(benchmark::State& state)
{
    std::vector<unsigned char> buffer(kChunk);
    mpg123_init();
    for (auto _ : state)
    {
        mpg123_handle* h = mpg123_new(nullptr, nullptr);
        mpg123_open(h, files().mp3.c_str());
        std::int64_t total = 0;
        for (;;)
        {
            size_t done = 0;
            const int result = mpg123_read(h, buffer.data(), buffer.size(), &done);
            total += static_cast<std::int64_t>(done);
            if (done == 0 && result != MPG123_NEW_FORMAT)
                break;
        }
        benchmark::DoNotOptimize(total);
        mpg123_close(h);
        mpg123_delete(h);
    }
}

void Flac_Ours(benchmark::State& state)
{
    decodeOurs<FLACObject>(state, files().flac, 61868, [](FLACObject& r, CFileObj* f) { return r.LoadInfo(f); });
}

// The library's own file decoder, interleaving into a byte buffer as any caller must.
class PlainFlac : public FLAC::Decoder::File
{
public:
    std::vector<unsigned char> out;
    std::int64_t total = 0;

protected:
    FLAC__StreamDecoderWriteStatus write_callback(const FLAC__Frame* frame, const FLAC__int32* const buffer[]) override
    {
        out.resize(static_cast<size_t>(frame->header.blocksize) * frame->header.channels * 2);
        unsigned char* p = out.data();
        for (unsigned i = 0; i < frame->header.blocksize; ++i)
            for (unsigned c = 0; c < frame->header.channels; ++c)
            {
                *p++ = static_cast<unsigned char>(buffer[c][i]);
                *p++ = static_cast<unsigned char>(buffer[c][i] >> 8);
            }
        total += static_cast<std::int64_t>(out.size());
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }
    void error_callback(FLAC__StreamDecoderErrorStatus) override {}
};

void Flac_Baseline(benchmark::State& state)
{
    for (auto _ : state)
    {
        PlainFlac decoder;
        decoder.init(files().flac.c_str());
        decoder.process_until_end_of_stream();
        benchmark::DoNotOptimize(decoder.total);
        decoder.finish();
    }
}

void Ogg_Ours(benchmark::State& state)
{
    decodeOurs<OGGObject>(state, files().ogg, 354, [](OGGObject& r, CFileObj* f) {
        TMusicInfo music;
        return r.LoadInfo(f, &music);
    });
}

void Ogg_Baseline(benchmark::State& state)
{
    std::vector<char> buffer(kChunk);
    for (auto _ : state)
    {
        OggVorbis_File vf;
        ov_fopen(files().ogg.c_str(), &vf);
        std::int64_t total = 0;
        int section = 0;
        for (long got; (got = ov_read(&vf, buffer.data(), static_cast<int>(buffer.size()), 0, 2, 1, &section)) != 0;)
            if (got > 0)
                total += got;
        benchmark::DoNotOptimize(total);
        ov_clear(&vf);
    }
}
}

BENCHMARK(Mp3_Ours)->Name("Decode10MinStereoMp3/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Mp3_Baseline)->Name("Decode10MinStereoMp3/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(Flac_Ours)->Name("Decode10MinStereoFlac/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Flac_Baseline)->Name("Decode10MinStereoFlac/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(Ogg_Ours)->Name("Decode10MinStereoOgg/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Ogg_Baseline)->Name("Decode10MinStereoOgg/baseline")->Unit(benchmark::kMillisecond);
