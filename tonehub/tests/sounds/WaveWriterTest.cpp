#include "TestEnv.h"
#include "sounds/SoundTestSupport.h"
#include "tonehub/sounds/CConv2FileObj.h"
#include "tonehub/sounds/CConv2WaveFile.h"
#include "tonehub/sounds/TMusicInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
std::vector<short> Sine(int frames, int channels, int rate)
{
    std::vector<short> pcm(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            pcm[static_cast<size_t>(i) * channels + c] =
                static_cast<short>(8000 * std::sin(2 * M_PI * (440.0 + 110 * c) * i / rate));
    return pcm;
}

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t Le32(const std::string& s, size_t at)
{
    return static_cast<std::uint8_t>(s[at]) | (static_cast<std::uint8_t>(s[at + 1]) << 8) |
           (static_cast<std::uint8_t>(s[at + 2]) << 16) | (static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 3])) << 24);
}

// Every chunk of a RIFF file in order, lists entered: "LIST/INFO/IART" and the like.
struct Chunk
{
    std::string path;
    std::string payload;
};

void Walk(const std::string& s, size_t from, size_t end, const std::string& prefix, std::vector<Chunk>& out)
{
    while (from + 8 <= end)
    {
        const std::string id = s.substr(from, 4);
        const std::uint32_t size = Le32(s, from + 4);
        if (id == "LIST")
        {
            const std::string type = s.substr(from + 8, 4);
            out.push_back({prefix + "LIST/" + type, {}});
            Walk(s, from + 12, from + 8 + size, prefix + "LIST/" + type + "/", out);
        }
        else
            out.push_back({prefix + id, s.substr(from + 8, size)});
        from += 8 + size + (size & 1);
    }
}

std::vector<Chunk> Chunks(const std::string& path)
{
    const std::string s = Slurp(path);
    std::vector<Chunk> out;
    if (s.size() >= 12 && s.compare(0, 4, "RIFF") == 0)
    {
        EXPECT_EQ(Le32(s, 4) + 8, s.size()) << "RIFF size of " << path;
        Walk(s, 12, s.size(), "", out);
    }
    return out;
}

const Chunk* Find(const std::vector<Chunk>& chunks, const std::string& path)
{
    for (const auto& c : chunks)
        if (c.path == path)
            return &c;
    return nullptr;
}

std::string Text(const Chunk* c)
{
    return c == nullptr ? std::string("<none>") : std::string(c->payload.c_str());
}

class WaveWriter : public ::testing::Test
{
protected:
    // Writes the PCM through a new writer in blocks of the writer's buffer size.
    bool Write(const std::string& path, const WAVEFORMATEX& source, CConv2FileFormat& target,
               const std::vector<short>& pcm, TMusicInfo* info, const char* software = "Test Suite")
    {
        CConv2FileObj* writer = NewCConv2FileObj(kConvWav, -1);
        if (writer == nullptr)
            return false;
        WAVEFORMATEX src = source;
        bool ok = writer->Create(path.c_str(), &target, &src, info) != 0;
        const char* bytes = reinterpret_cast<const char*>(pcm.data());
        const DWORD total = static_cast<DWORD>(pcm.size() * sizeof(short));
        const DWORD block = static_cast<DWORD>(writer->GetDesiredBufferSize());
        for (DWORD at = 0; ok && at < total; at += block)
        {
            DWORD consumed = 0;
            const DWORD count = std::min(block, total - at);
            ok = writer->WriteStreamData(const_cast<char*>(bytes + at), count, &consumed) >= 0;
        }
        ok = ok && writer->EndWriteStream() == 0;
        int done = 0;
        ok = ok && writer->FinalData(path.c_str(), software, &done, info) > 0 && done != 0;
        writer->Close();
        DeleteRefObject(&writer);
        return ok;
    }

    pvtest::TempDir dir;
    const WAVEFORMATEX cd = {1, 2, 44100, 176400, 4, 16, 0};
};

TEST_F(WaveWriter, PcmReadsBackInSoxWithItsTags)
{
    const auto pcm = Sine(44100 + 17, 2, 44100);
    TMusicInfo info;
    info.tagType = kTagRiffInfo;
    std::strcpy(info.artist, "abc");
    std::strcpy(info.title, "Song");
    info.year = 2021;
    info.genreIndex = 17;
    info.track = 3;
    info.totalTracks = 12;
    CConv2FileFormat target(1);
    const std::string path = dir.file("out.wav");
    ASSERT_TRUE(Write(path, cd, target, pcm, &info));

    EXPECT_EQ(pvtest::capture("soxi -r '" + path + "'"), "44100\n");
    EXPECT_EQ(pvtest::capture("soxi -c '" + path + "'"), "2\n");
    EXPECT_EQ(pvtest::capture("soxi -s '" + path + "'"), "44117\n");
    const std::string raw = dir.file("out.raw");
    soundtest::MustRun("sox '" + path + "' -t raw -e signed -b 16 -L '" + raw + "'");
    const std::string decoded = Slurp(raw);
    ASSERT_EQ(decoded.size(), pcm.size() * 2);
    EXPECT_EQ(std::memcmp(decoded.data(), pcm.data(), decoded.size()), 0);

    const auto chunks = Chunks(path);
    ASSERT_GE(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].path, "fmt ");
    EXPECT_EQ(chunks[0].payload.size(), 16u);
    EXPECT_EQ(chunks[1].path, "data");
    const Chunk* artist = Find(chunks, "LIST/INFO/IART");
    ASSERT_NE(artist, nullptr);
    EXPECT_EQ(artist->payload, std::string("abc\0\0\0", 6));
    const Chunk* title = Find(chunks, "LIST/INFO/INAM");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->payload, std::string("Song\0\0", 6));
    EXPECT_EQ(Text(Find(chunks, "LIST/INFO/ICRD")), "2021-01-01");
    EXPECT_EQ(Text(Find(chunks, "LIST/INFO/IGNR")), "(17)");
    EXPECT_EQ(Text(Find(chunks, "LIST/INFO/ITRK")), "3/12");
    EXPECT_EQ(Text(Find(chunks, "LIST/INFO/ISFT")), "Test Suite");
    EXPECT_EQ(Find(chunks, "LIST/INFO/IALB"), nullptr);
    EXPECT_EQ(chunks.back().path, "LIST/INFO/ISFT");
}

TEST_F(WaveWriter, InfoTextsFollowTheirRules)
{
    struct Case
    {
        int genreIndex;
        const char* genreText;
        int track, total;
        const char* software;
        const char* ignr;
        const char* itrk;
        size_t isftSize;
    };
    const Case cases[] = {
        {255, "Jazz", 3, 0, "", "Jazz", "3", 2},
        {255, "", 100, 12, "abcd", "<none>", "<none>", 6},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        TMusicInfo info;
        info.tagType = kTagRiffInfo;
        info.genreIndex = c.genreIndex;
        std::strcpy(info.genreText, c.genreText);
        info.track = c.track;
        info.totalTracks = c.total;
        CConv2FileFormat target(1);
        const std::string path = dir.file("case" + std::to_string(n++) + ".wav");
        ASSERT_TRUE(Write(path, cd, target, Sine(100, 2, 44100), &info, c.software));
        const auto chunks = Chunks(path);
        EXPECT_EQ(Text(Find(chunks, "LIST/INFO/IGNR")), c.ignr);
        EXPECT_EQ(Text(Find(chunks, "LIST/INFO/ITRK")), c.itrk);
        const Chunk* isft = Find(chunks, "LIST/INFO/ISFT");
        ASSERT_NE(isft, nullptr);
        EXPECT_EQ(isft->payload.size(), c.isftSize);
    }
}

TEST_F(WaveWriter, ConvertsToTheTargetRate)
{
    CConv2FileObj* writer = NewCConv2FileObj(kConvWav, -1);
    ASSERT_NE(writer, nullptr);
    CConv2FileFormat target(1);
    target.usePreset = 0;
    target.wfx.nSamplesPerSec = 22050;
    target.CalcBlockAlignNAvgBytesPerSec();
    const std::string path = dir.file("half.wav");
    WAVEFORMATEX src = cd;
    ASSERT_NE(writer->Create(path.c_str(), &target, &src, nullptr), 0);
    EXPECT_NE(writer->NeedToResample(), 0);
    auto pcm = Sine(44100, 2, 44100);
    DWORD consumed = 0;
    // 1002 source bytes: 501 target bytes, lowered to the 4-byte block; each
    // block keeps its exact share of the length.
    EXPECT_EQ(writer->WriteStreamData(pcm.data(), 1002, &consumed), 500);
    EXPECT_EQ(consumed, 500u);
    EXPECT_EQ(writer->WriteStreamData(pcm.data(), 17640, &consumed), 8820);
    EXPECT_EQ(writer->WriteStreamData(pcm.data(), 17640, &consumed), 8820);
    writer->EndWriteStream();
    int done = 0;
    writer->FinalData(path.c_str(), "", &done, nullptr);
    writer->Close();
    DeleteRefObject(&writer);
    EXPECT_EQ(pvtest::capture("soxi -r '" + path + "'"), "22050\n");
    EXPECT_EQ(pvtest::capture("soxi -s '" + path + "'"), std::to_string((500 + 2 * 8820) / 4) + "\n");
}

TEST_F(WaveWriter, PresetsGiveTheirFormats)
{
    CConv2WaveFile writer;
    const std::pair<int, std::array<unsigned, 3>> cases[] = {
        {1, {22050, 16, 2}}, {3, {96000, 16, 2}}, {4, {192000, 24, 2}}, {7, {44100, 16, 2}}};
    for (const auto& [preset, expected] : cases)
    {
        CConv2FileFormat f(1);
        writer.GetFormatFromPreset(&f, preset, kTagKeep, kQualityKeep);
        EXPECT_EQ(f.preset, preset);
        EXPECT_EQ(f.wfx.nSamplesPerSec, expected[0]);
        EXPECT_EQ(f.wfx.wBitsPerSample, expected[1]);
        EXPECT_EQ(f.wfx.nChannels, expected[2]);
        EXPECT_EQ(f.wfx.nAvgBytesPerSec, expected[0] * expected[1] / 8 * expected[2]);
        EXPECT_EQ(f.bitRate, expected[0] * expected[1] * expected[2] / 1000);
    }

}

TEST_F(WaveWriter, RetaggingKeepsTheAudioAndListLayout)
{
    // A file with an INFO list holding an unknown item, a title and a list of another type.
    const std::string pcm(4000, '\x11');
    std::string info = "INAM" + std::string("\x04\0\0\0old\0", 8) + "IXYZ" + std::string("\x02\0\0\0z\0", 6);
    std::string other = "adtl" + std::string("labl\x04\0\0\0abc\0", 12);
    const std::string withInfo = dir.file("tagged.wav");
    {
        std::ofstream out(withInfo, std::ios::binary);
        out << soundtest::WaveFile(soundtest::PcmFmt(1, 2, 44100, 16),
                                   {{"data", pcm}, {"LIST", "INFO" + info}, {"LIST", other}});
    }
    const std::string plain = dir.file("plain.wav");
    {
        std::ofstream out(plain, std::ios::binary);
        out << soundtest::WaveFile(soundtest::PcmFmt(1, 2, 44100, 16), {{"data", pcm}});
    }
    const std::string before = pvtest::capture("sox '" + withInfo + "' -t raw - | md5sum");

    TMusicInfo music;
    music.tagType = kTagRiffInfo;
    std::strcpy(music.title, "New");
    std::strcpy(music.artist, "Band");
    music.genreIndex = 255;
    std::strcpy(music.genreText, "Jazz");
    CConv2FileObj* writer = NewCConv2FileObj(kConvWav, -1);
    ASSERT_NE(writer, nullptr);
    EXPECT_GT(writer->WriteTag(withInfo.c_str(), "", &music, nullptr), 0);
    EXPECT_GT(writer->WriteTag(plain.c_str(), "", &music, nullptr), 0);

    EXPECT_EQ(pvtest::capture("sox '" + withInfo + "' -t raw - | md5sum"), before);
    std::vector<std::string> paths;
    for (const auto& c : Chunks(withInfo))
        paths.push_back(c.path);
    const std::vector<std::string> expected = {"fmt ", "data", "LIST/INFO", "LIST/INFO/INAM", "LIST/INFO/IXYZ",
                                               "LIST/INFO/IART", "LIST/INFO/ICRD", "LIST/adtl",
                                               "LIST/adtl/labl"};
    EXPECT_EQ(paths, expected);
    EXPECT_EQ(Text(Find(Chunks(withInfo), "LIST/INFO/INAM")), "New");

    const auto added = Chunks(plain);
    ASSERT_GE(added.size(), 3u);
    EXPECT_EQ(added[2].path, "LIST/INFO");
    EXPECT_EQ(Text(Find(added, "LIST/INFO/IART")), "Band");
    EXPECT_EQ(Find(added, "LIST/INFO/IGNR"), nullptr);
    EXPECT_EQ(pvtest::capture("soxi -s '" + plain + "'"), "1000\n");

    // A file that is not RIFF stays as it was, and no temporary file is left.
    const std::string bad = dir.file("bad.wav");
    {
        std::ofstream out(bad, std::ios::binary);
        out << "not a wave file";
    }
    EXPECT_EQ(writer->WriteTag(bad.c_str(), "", &music, nullptr), 0);
    EXPECT_EQ(Slurp(bad), "not a wave file");
    EXPECT_FALSE(std::ifstream(dir.file("bad.$$$")).good());
    DeleteRefObject(&writer);
}
} // namespace
