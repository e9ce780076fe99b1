// Playlists: each reader on a small fixture next to real sox-made sounds, the
// track-list file's save-load round trip, and paths that try to leave the
// playlist's folder.
#include "sounds/SoundTestSupport.h"

#include "tonehub/sounds/CPlaylist.h"
#include "tonehub/sounds/SNDENG_CMusicInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace soundtest;

namespace
{
class Playlist : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!pvtest::haveTool("sox"))
            GTEST_SKIP() << "sox is not installed";
        dir = engine.file("lists");
        std::filesystem::create_directories(dir + "/sub");
        std::filesystem::create_directories(engine.file("outside"));
        a = dir + "/a.wav";
        b = dir + "/sub/b.wav";
        outside = engine.file("outside/c.wav");
        MustRun("sox -n -r 44100 -c 2 -b 16 '" + a + "' synth 1 sine 440");
        MustRun("sox -n -r 22050 -c 1 -b 16 '" + b + "' synth 2 sine 220");
        MustRun("sox -n -r 22050 -c 1 -b 16 '" + outside + "' synth 1 sine 220");
    }

    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    static std::vector<std::string> paths(const CPlaylist& list)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list.NumTracks(); ++i)
            out.push_back(list.GetTrackFilePath(i));
        return out;
    }

    SoundEngineFixture engine;
    std::string dir, a, b, outside;
};

std::string Utf16(const std::string& text, bool bigEndian)
{
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : text)
    {
        if (bigEndian)
            out += '\0';
        out += c;
        if (!bigEndian)
            out += '\0';
    }
    return out;
}
} // namespace

TEST_F(Playlist, M3uWithExtinfRelativeAndEscapingEntries)
{
    const std::string m3u = write("list.m3u", "#EXTM3U\r\n"
                                              "#EXTINF:215,Singer - Song\r\n"
                                              "  sub/b.wav\r\n"
                                              "\r\n"
                                              "; comment\n" +
                                                  a + "\n"
                                                      "../outside/c.wav\n"
                                                      "missing.wav\n");
    CPlaylist list;
    ASSERT_TRUE(list.LoadFromFile(m3u.c_str(), true));
    EXPECT_EQ(paths(list), (std::vector<std::string>{b, a}));
    // A loaded sound keeps its own length and takes its file name as title.
    EXPECT_EQ(list.GetTrackInfo(0)->length, 2000);
    EXPECT_STREQ(list.GetTrackTitle(0), "b");
    EXPECT_STREQ(list.GetTrackInfo(0)->artist, "Singer");
    EXPECT_EQ(list.GetTrackInfo(1)->sourceFormat.nSamplesPerSec, 44100u);
    EXPECT_EQ(list.GetTrackInfo(1)->cdQuality, 1);
    EXPECT_EQ(list.TotalLength(), 3000);
    EXPECT_STREQ(list.Title(), "list");
    EXPECT_STREQ(list.Artist(), "Singer");
    EXPECT_EQ(list.GetTrackInfo(2), nullptr);
    EXPECT_EQ(list.GetTrackInfo(-1), nullptr);

    // Entries that are not there are kept with the playlist's own information.
    const std::string tagged = write("tags.m3u", "#EXTINF:215,Singer - Song\nnothere1.mp3\n"
                                                 "#EXTINF:10,SINGER - Other\nnothere2.mp3\n");
    CPlaylist loose;
    ASSERT_TRUE(loose.LoadFromFile(tagged.c_str(), false));
    ASSERT_EQ(loose.NumTracks(), 2);
    EXPECT_EQ(loose.GetTrackInfo(0)->length, 215000);
    EXPECT_STREQ(loose.GetTrackTitle(0), "Song");
    EXPECT_STREQ(loose.GetTrackInfo(0)->artist, "Singer");
    EXPECT_EQ(loose.GetTrackFilePath(0), dir + "/nothere1.mp3");
    EXPECT_STREQ(loose.Artist(), "Singer");
    EXPECT_EQ(loose.GetSongCount(tagged.c_str()), 2);

    CPlaylist none;
    const std::string empty = write("empty.m3u", "");
    EXPECT_FALSE(none.LoadFromFile(empty.c_str(), true));
    EXPECT_EQ(none.ErrorCode(), kPlaylistNoEntries);
}

TEST_F(Playlist, IniPlaylists)
{
    const std::string pls = write("list.pls", "[playlist]\r\nNumberOfEntries=4\r\nFile1=a.wav\r\n"
                                              "File2=./sub/b.wav\r\nFile3=..\\outside\\c.wav\r\nFile4=\r\n");
    CPlaylist list;
    ASSERT_TRUE(list.LoadFromFile(pls.c_str(), true));
    EXPECT_EQ(paths(list), (std::vector<std::string>{a, b}));
    EXPECT_EQ(list.GetSongCount(pls.c_str()), 2);

    const std::string zero = write("zero.pls", "[playlist]\nNumberOfEntries=0\nFile1=a.wav\n");
    CPlaylist none;
    EXPECT_FALSE(none.LoadFromFile(zero.c_str(), true));
    EXPECT_EQ(none.ErrorCode(), kPlaylistNoEntries);

    // The first entry stays even when its file is missing.
    const std::string pl = write("list.pl", "[Files]\nFile0=/no/such/file.wav\nFile1=" + a +
                                                "\nFile2=/no/such/other.wav\nFile3=" + b + "\n");
    CPlaylist old;
    ASSERT_TRUE(old.LoadFromFile(pl.c_str(), true));
    EXPECT_EQ(paths(old), (std::vector<std::string>{"/no/such/file.wav", a, b}));
}

TEST_F(Playlist, XmlPlaylists)
{
    const std::string wpl = write("list.wpl", "<?wpl version=\"1.0\"?><smil><head><title>T</title></head><body><seq>"
                                              "<media src=\"sub\\b.wav\"/><media src=\"" + a +
                                                  "\"/><media src=\"..\\outside\\c.wav\"/>"
                                                  "<media src=\"gone.wav\"/></seq></body></smil>");
    CPlaylist list;
    ASSERT_TRUE(list.LoadFromFile(wpl.c_str(), true));
    EXPECT_EQ(paths(list), (std::vector<std::string>{b, a}));

    const std::string asx = write("list.asx", "<ASX version=\"3.0\"><Title>Mix</Title>"
                                              "<entry><ref href=\"nothere.wma\"/><Title>Night</Title>"
                                              "<Author>Band</Author><Duration value=\"01:02:03.5\"/></entry>"
                                              "<Entry><Ref href=\"sub/b.wav\"/></Entry></ASX>");
    CPlaylist mix;
    ASSERT_TRUE(mix.LoadFromFile(asx.c_str(), false));
    ASSERT_EQ(mix.NumTracks(), 2);
    EXPECT_STREQ(mix.GetTrackTitle(0), "Night");
    EXPECT_STREQ(mix.GetTrackInfo(0)->artist, "Band");
    EXPECT_EQ(mix.GetTrackInfo(0)->length, 3600000 + 2 * 60000 + 3000 + 5);
    EXPECT_EQ(mix.GetTrackFilePath(1), b);
}

TEST_F(Playlist, GenericScanFindsPathsInAnyText)
{
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const std::string text = "junk\x01" + a + "\x02more " + b + "|end";
    const Case cases[] = {
        {"single-byte", text},
        {"UTF-16LE", Utf16(text, false)},
        {"UTF-16BE", Utf16(text, true)},
    };
    for (const Case& c : cases)
    {
        const std::string path = write("scan.dat", c.bytes);
        CPlaylist list;
        ASSERT_TRUE(list.LoadFromFile(path.c_str(), true)) << c.name;
        EXPECT_EQ(paths(list), (std::vector<std::string>{a, b})) << c.name;
    }
    // Every second name of the "cl3" lists.
    const std::string cl3 = write("list.cl3", text);
    CPlaylist every;
    ASSERT_TRUE(every.LoadFromFile(cl3.c_str(), true));
    EXPECT_EQ(paths(every), (std::vector<std::string>{a}));
}

TEST_F(Playlist, TrackListRoundTrip)
{
    CPlaylist list;
    ASSERT_TRUE(list.LoadFromFile(a.c_str(), true));
    ASSERT_TRUE(list.LoadFromFile(b.c_str(), true));
    ASSERT_EQ(list.NumTracks(), 2);
    const std::string cbs = dir + "/saved.cbs";
    ASSERT_TRUE(list.SaveToFile(cbs.c_str()));

    CPlaylist loaded;
    ASSERT_TRUE(loaded.LoadFromFile(cbs.c_str(), true));
    EXPECT_EQ(paths(loaded), paths(list));
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_STREQ(loaded.GetTrackTitle(i), list.GetTrackTitle(i));
        EXPECT_EQ(loaded.GetTrackInfo(i)->length, list.GetTrackInfo(i)->length);
    }
    EXPECT_EQ(loaded.GetSongCount(cbs.c_str()), 2);

    // Only track-list files are written.
    const std::string pls = dir + "/saved.pls";
    EXPECT_FALSE(list.SaveToFile(pls.c_str()));
    EXPECT_FALSE(std::filesystem::exists(pls));
    EXPECT_FALSE(list.SaveToFile((dir + "/saved.xyz").c_str()));
    EXPECT_EQ(list.ErrorCode(), kPlaylistUnsupported);
    CPlaylist empty;
    EXPECT_FALSE(empty.SaveToFile(cbs.c_str()));
    EXPECT_EQ(empty.ErrorCode(), kPlaylistNoEntries);

    // A damaged header is refused.
    const std::string bad = write("bad.cbs", std::string("RIFF\x10\0\0\0cdsscdhd\x04\0\0\0\x08\0\0\0", 24));
    CPlaylist broken;
    EXPECT_FALSE(broken.LoadFromFile(bad.c_str(), true));
}

TEST_F(Playlist, FileKindsAndSingleFiles)
{
    EXPECT_TRUE(CPlaylist::IsValidPlaylist("x/y.M3U"));
    EXPECT_FALSE(CPlaylist::IsValidPlaylist("x/y.wav"));
    EXPECT_STREQ(CPlaylist::GetPlaylistType(19), "txt");
    EXPECT_TRUE(IsAudioFile("song.MP3"));
    EXPECT_FALSE(IsAudioFile("song.flac"));
    EXPECT_FALSE(IsAudioFile("song"));

    SNDENG_CMusicInfo info;
    ASSERT_TRUE(GetMusicInfo(b.c_str(), &info));
    EXPECT_EQ(info.length, 2000);
    EXPECT_STREQ(info.title, "b");
    EXPECT_EQ(info.cdQuality, 0);
    EXPECT_FALSE(GetMusicInfo((dir + "/none.wav").c_str(), &info));

    // A numbered genre in parentheses becomes its name.
    const std::string ogg = dir + "/genre.ogg";
    MustRun("sox -n --comment 'GENRE=(17)' '" + ogg + "' synth 1 sine 440");
    ASSERT_TRUE(GetMusicInfo(ogg.c_str(), &info));
    EXPECT_STRNE(info.genreText, "(17)");
    EXPECT_NE(std::string(info.genreText).find("Rock"), std::string::npos) << "[" << info.genreText << "]";
}
