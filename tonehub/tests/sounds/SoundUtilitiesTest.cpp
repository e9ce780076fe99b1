// The loaded-sound registry, the small sound utilities, the temporary-folder
// mirror of derived files, seek-map files, CD track files and AIFF helpers.
#include "sounds/SoundTestSupport.h"

#include "fileutil/CFileObj.h"
#include "platform/lasterror.h"
#include "tonehub/sounds/AiffTools.h"
#include "tonehub/sounds/CCDAParser.h"
#include "tonehub/sounds/CInitialLoad.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/CSeekMap.h"
#include "tonehub/sounds/CSoundLoaded.h"
#include "tonehub/sounds/EngineTempFolder.h"
#include "tonehub/sounds/SoundItemUtils.h"
#include "utilities/CMyArrayList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace soundtest;

namespace
{
class SoundUtilities : public ::testing::Test
{
protected:
    SoundEngineFixture engine;

    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = engine.file(name);
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
};
}

TEST_F(SoundUtilities, RegistryFindsSoundsOfOneFile)
{
    const std::string path = engine.file("r.wav");
    MustRun("sox -n -r 8000 -b 16 -c 1 '" + path + "' synth 0.3 sine 440");
    CSoundLoaded* registry = GetSoundRegistry();
    const int before = registry->GetNumSounds();
    {
        CPCMSound one(path.c_str(), 1);
        ASSERT_TRUE(one.IsValid());
        EXPECT_EQ(GetDuplicateList(&one), nullptr);
        CPCMSound two(path.c_str(), 1);
        EXPECT_EQ(registry->GetNumSounds(), before + 2);
        CMyArrayList* duplicates = GetDuplicateList(&one);
        ASSERT_NE(duplicates, nullptr);
        ASSERT_EQ(duplicates->NumNodes(), 1);
        EXPECT_EQ(duplicates->Index(0), &two);
        delete duplicates;
        EXPECT_NE(SoundExists(path.c_str()), nullptr);
        std::string upper = path;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        EXPECT_EQ(SoundExists(upper.c_str()), nullptr);
    }
    EXPECT_EQ(registry->GetNumSounds(), before);
    EXPECT_EQ(SoundExists(path.c_str()), nullptr);
}

TEST_F(SoundUtilities, NamesAndTimes)
{
    SetNewNamePrefix("Clip");
    char name[64];
    GenerateUniqueName(name, sizeof(name));
    const int first = std::atoi(name + 4);
    EXPECT_EQ(std::strncmp(name, "Clip", 4), 0);
    GenerateUniqueName(name, sizeof(name));
    EXPECT_EQ(std::atoi(name + 4), first + 1);
    char small[6];
    GenerateUniqueName(small, sizeof(small));
    EXPECT_EQ(std::strlen(small), 5u);
    SetNewNamePrefix("");

    char stamp[19];
    GetCurrentTimeString(stamp);
    EXPECT_EQ(std::strlen(stamp), 18u);
    EXPECT_EQ(stamp[2], '/');
    EXPECT_EQ(stamp[8], ' ');
    EXPECT_EQ(stamp[9], ' ');
    EXPECT_EQ(stamp[12], ':');

    char out[64] = "unchanged";
    GetFileName("C:\\audio\\take1.wav", out);
    EXPECT_STREQ(out, "take1.wav");
    std::strcpy(out, "unchanged");
    GetFileName("take1.wav", out);
    EXPECT_STREQ(out, "unchanged");
    GetFileName("/music/take2.wav", out);
    EXPECT_STREQ(out, "take2.wav");
}

TEST_F(SoundUtilities, FileFormatSupported)
{
    EXPECT_EQ(FileFormatSupported("/nowhere/song.MP3", nullptr), 1);
    EXPECT_EQ(FileFormatSupported("/nowhere/song.txt", nullptr), 0);
    EXPECT_EQ(FileFormatSupported("/nowhere/missing.wav", nullptr), 0);

    const std::string pcm = engine.file("p.wav");
    MustRun("sox -n -r 8000 -b 16 -c 1 '" + pcm + "' synth 0.1 sine 440");
    _formatSupportedInfo info{};
    EXPECT_EQ(FileFormatSupported(pcm.c_str(), &info), 1);
    EXPECT_EQ(info.verdict, 1);
    EXPECT_EQ(info.format.wFormatTag, 1);
    EXPECT_EQ(info.riffHeader.formType, MakeChunkID('W', 'A', 'V', 'E'));

    std::string fmt = PcmFmt(0x7777, 1, 8000, 16);
    Put16(fmt, 0);
    const std::string unknown = write("u.wav", WaveFile(fmt, {{"data", std::string(100, 'x')}}));
    _formatSupportedInfo refused{};
    EXPECT_EQ(FileFormatSupported(unknown.c_str(), &refused), 1);
    EXPECT_EQ(refused.verdict, 0);
    EXPECT_EQ(refused.compressed, 1);
    EXPECT_EQ(refused.decodable, 0);

    const std::string adpcm = engine.file("a.wav");
    MustRun("ffmpeg -nostdin -loglevel error -i '" + pcm + "' -c:a adpcm_ms '" + adpcm + "'");
    _formatSupportedInfo decodable{};
    EXPECT_EQ(FileFormatSupported(adpcm.c_str(), &decodable), 1);
    EXPECT_EQ(decodable.verdict, 1);
    EXPECT_EQ(decodable.decodable, 1);
}

TEST_F(SoundUtilities, DerivedFilesStayInsideTheTemporaryFolder)
{
    const std::string folder = engine.tempFolder() + "/";
    char out[MAX_PATH];
    MakeTempPath2("C:\\Music\\a.wav", out, MAX_PATH, 0);
    EXPECT_EQ(std::string(out), folder + "C/Music/a.wav");
    MakeTempPath2("\\\\server\\share\\x.wav", out, MAX_PATH, 0);
    EXPECT_EQ(std::string(out), folder + "server/share/x.wav");
    MakeTempPath2("C:\\a\\\\b.wav", out, MAX_PATH, 0);
    EXPECT_EQ(std::string(out), folder + "C/a/b.wav");
    MakeTempPath2("/home/u/../../etc/passwd.mpk", out, MAX_PATH, 1);
    EXPECT_EQ(std::string(out), folder + "home/u/etc/passwd.mpk");
    EXPECT_TRUE(std::filesystem::is_directory(folder + "home/u/etc"));
    MakeTempPath2("/a/b*?<>|c.wav", out, MAX_PATH, 0);
    EXPECT_EQ(std::string(out), folder + "a/bc.wav");
    // Too long: the folder and the end of the file name.
    const std::string longPath = "/x/" + std::string(300, 'd') + "/name.wav";
    MakeTempPath2(longPath.c_str(), out, MAX_PATH, 0);
    EXPECT_EQ(std::string(out).rfind(folder, 0), 0u);
    EXPECT_LT(std::strlen(out), static_cast<size_t>(MAX_PATH));
    EXPECT_NE(std::string(out).find("name.wav"), std::string::npos);
    // Without a folder set, the per-user temporary folder holds them.
    SetTempSndPath(nullptr);
    EXPECT_EQ(TempSndPathExists(), 0);
    MakeTempPath2("/music/a.wav", out, MAX_PATH, 0);
    EXPECT_NE(std::string(out), "/music/a.wav");
    EXPECT_EQ(std::string(out).rfind(engine.home().path(), 0), 0u) << out;
}

TEST_F(SoundUtilities, FileDates)
{
    const std::string older = write("old.txt", "a");
    const std::string newer = write("new.txt", "b");
    const auto now = std::filesystem::last_write_time(newer);
    std::filesystem::last_write_time(older, now - std::chrono::hours(30));
    EXPECT_EQ(IsRightFileOlder(newer.c_str(), older.c_str()), 1);
    EXPECT_EQ(IsRightFileOlder(older.c_str(), newer.c_str()), 0);
    EXPECT_EQ(IsRightFileOlder(newer.c_str(), newer.c_str()), 1);
    EXPECT_EQ(IsRightFileOlder(engine.file("none").c_str(), engine.file("none2").c_str()), 1);
    EXPECT_EQ(IsRightFileOlder(newer.c_str(), engine.file("none").c_str()), 0);

    // Within one second the finer part of the time decides.
    const std::string made = write("made.pk", "c");
    const std::string rewritten = write("rewritten.wav", "d");
    const auto second = std::chrono::time_point_cast<std::chrono::seconds>(std::filesystem::last_write_time(made));
    std::filesystem::last_write_time(made, second + std::chrono::milliseconds(100));
    std::filesystem::last_write_time(rewritten, second + std::chrono::milliseconds(600));
    EXPECT_EQ(IsRightFileOlder(made.c_str(), rewritten.c_str()), 0);
    EXPECT_EQ(IsRightFileOlder(rewritten.c_str(), made.c_str()), 1);
}

TEST_F(SoundUtilities, SeekMapFiles)
{
    const std::string path = engine.file("map.isk");
    std::string records;
    auto record = [&](std::uint32_t source, std::uint32_t position) {
        Put32(records, source);
        Put32(records, position);
    };
    record(0, 0);
    record(100, 4000);
    record(300, 12000);
    record(200, 8000); // falls back
    write("map.isk", records);
    CSeekMap* map = new CSeekMap();
    ASSERT_TRUE(map->LoadMapFile(path.c_str()));
    EXPECT_EQ(map->OutOfOrder(), 1);
    ASSERT_EQ(map->NumEntries(), 4);
    EXPECT_EQ(map->PositionAt(2), 8000u);
    EXPECT_EQ(map->PositionAt(99), 12000u);
    DWORD source = 0;
    int index = -1;
    EXPECT_EQ(map->FindEntry(9000, &source, &index, 0), 8000u);
    EXPECT_EQ(source, 200u);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(map->FindEntry(9000, &source, &index, -5), 0u);
    EXPECT_EQ(map->FindEntry(9000, &source, &index, 5), 12000u);

    const std::string saved = engine.file("saved.isk");
    ASSERT_TRUE(map->SaveMapFile(saved.c_str()));
    EXPECT_STREQ(map->FilePath(), saved.c_str());
    EXPECT_EQ(ReadBytes(saved).size(), 32u);
    map->DeleteMapFile();
    EXPECT_FALSE(std::filesystem::exists(saved));

    write("short.isk", records.substr(0, 12));
    CSeekMap* partial = new CSeekMap();
    EXPECT_FALSE(partial->LoadMapFile(engine.file("short.isk").c_str()));
    EXPECT_FALSE(partial->LoadMapFile(engine.file("missing.isk").c_str()));
    CSeekMap::Release(partial);
    EXPECT_EQ(partial, nullptr);
    map->AddReference();
    CSeekMap* holder = map;
    CSeekMap::Release(holder);
    EXPECT_EQ(map->References(), 1);
    CSeekMap::Release(map);
}

TEST_F(SoundUtilities, CdTrackFiles)
{
    auto cda = [](int length) {
        std::string fmt;
        Put16(fmt, 1);
        Put16(fmt, 7); // track
        Put32(fmt, 0xABCD1234u);
        Put32(fmt, 0);
        Put32(fmt, 0);
        fmt += std::string("\x05\x02\x01\x00", 4);
        fmt += std::string(1, static_cast<char>(74));
        fmt += std::string(1, static_cast<char>(59));
        fmt += std::string(1, static_cast<char>(length));
        fmt += '\0';
        std::string body = "CDDAfmt ";
        Put32(body, static_cast<std::uint32_t>(fmt.size()));
        body += fmt;
        std::string file = "RIFF";
        Put32(file, static_cast<std::uint32_t>(body.size()));
        return file + body;
    };
    const std::string path = write("Track07.cda", cda(3));
    CCDAParser parser;
    ASSERT_EQ(parser.Parse(path.c_str()), 1);
    EXPECT_EQ(parser.TrackNum(), 7);
    EXPECT_EQ(parser.SerialNumber(), 0xABCD1234u);
    EXPECT_EQ(parser.TrackLength(), 239986);
    EXPECT_EQ(parser.TrackOffset(), 60000 + 2000 + 66);

    // A WAVE file is not a track file; a short "fmt " makes the data invalid.
    const std::string wave = write("w.wav", WaveFile(PcmFmt(1, 1, 8000, 16), {{"data", "ab"}}));
    EXPECT_EQ(parser.Parse(wave.c_str()), 0);
    EXPECT_EQ(parser.ValidData(), 1);
    std::string shortFmt = "RIFF";
    Put32(shortFmt, 28);
    shortFmt += "CDDAfmt ";
    Put32(shortFmt, 16);
    shortFmt += std::string(16, '\0');
    EXPECT_EQ(parser.Parse(write("s.cda", shortFmt).c_str()), 0);
    EXPECT_EQ(parser.ValidData(), 0);

    CFileObj* file = new CFileObj();
    ASSERT_EQ(file->Open(path.c_str(), 0, 0), 1);
    {
        CInitialLoad loader;
        ASSERT_EQ(loader.DoInitialLoad(file, 0, 0, 0, 0, 0, nullptr, nullptr, 0, 0), 1);
        EXPECT_EQ(loader.DataStart(), 0);
        EXPECT_EQ(loader.DataEnd(), 239 * 176400);
    }
    DeleteRefObject(&file);

    // As a sound: no buffer, the CD's format, data end from the length.
    CPCMSound track;
    EXPECT_EQ(track.EasyLoad(path.c_str(), 1, 0), 1);
    EXPECT_FALSE(track.IsValid());
    ASSERT_NE(track.ActualFormat(), nullptr);
    EXPECT_EQ(track.ActualFormat()->nAvgBytesPerSec, 176400u);
}

TEST_F(SoundUtilities, AiffHelpers)
{
    const BYTE rate44100[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    const BYTE rate22050[10] = {0x40, 0x0D, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    const BYTE negative[10] = {0xC0, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    const BYTE half[10] = {0x3F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(AiffTools::TenByteFloatToInt(rate44100), 44100);
    EXPECT_EQ(AiffTools::TenByteFloatToInt(rate22050), 22050);
    EXPECT_EQ(AiffTools::TenByteFloatToInt(negative), 0);
    EXPECT_EQ(AiffTools::TenByteFloatToInt(half), 1);
    BYTE bytes[] = {0x00, 0xFF, 0x80};
    AiffTools::SwapBuffer(bytes, 3, 1);
    EXPECT_EQ(bytes[0], 0x80);
    EXPECT_EQ(bytes[1], 0x7F);
    EXPECT_EQ(bytes[2], 0x00);
    BYTE wide[] = {1, 2, 3, 4, 5, 6};
    AiffTools::SwapBuffer(wide, 2, 3);
    EXPECT_EQ(wide[0], 3);
    EXPECT_EQ(wide[2], 1);
    EXPECT_EQ(wide[3], 6);

    // A loop chunk with 8 beats over 176400 frames at 44100 Hz: 120 beats per minute.
    auto be32 = [](std::string& s, std::uint32_t v) {
        for (int i = 3; i >= 0; --i)
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    std::string body = "AIFFCOMM";
    be32(body, 18);
    body += std::string("\0\x01", 2);
    be32(body, 176400);
    body += std::string("\0\x10", 2);
    body += std::string(reinterpret_cast<const char*>(rate44100), 10);
    body += "odd ";
    be32(body, 3);
    body += std::string("abc\0", 4); // odd size and its pad byte
    body += "basc";
    be32(body, 84);
    std::string basc;
    be32(basc, 1);
    be32(basc, 8);
    basc += std::string("\0\x3c\0\x01\0\x03\0\x04\0\x01", 10);
    basc.resize(84, '\0');
    body += basc;
    body += "SSND";
    be32(body, 8 + 4 + 352800);
    be32(body, 4);
    be32(body, 0);
    body += std::string(4 + 352800, '\0');
    std::string file = "FORM";
    be32(file, static_cast<std::uint32_t>(body.size()));
    const std::string path = write("loop.aiff", file + body);
    CFileObj* stream = new CFileObj();
    ASSERT_EQ(stream->Open(path.c_str(), 0, 0), 1);
    AiffTools aiff;
    ASSERT_TRUE(aiff.OpenAiffFile(stream));
    EXPECT_EQ(aiff.GetNumSamples(), 176400);
    EXPECT_DOUBLE_EQ(aiff.GetLoopData()->tempo, 120.0);
    EXPECT_EQ(aiff.GetLoopData()->beats, 8);
    EXPECT_EQ(aiff.GetLoopData()->meterNumerator, 3);
    EXPECT_EQ(aiff.GetLoopData()->loopPresent, 1);
    // The data begins 4 bytes after the SSND header's offset and block size.
    const std::int64_t ssnd = static_cast<std::int64_t>((file + body).find("SSND"));
    EXPECT_EQ(stream->GetDataStart(), ssnd + 8 + 8 + 4);
    EXPECT_EQ(stream->DataSize(), 352800);
    DeleteRefObject(&stream);
}
