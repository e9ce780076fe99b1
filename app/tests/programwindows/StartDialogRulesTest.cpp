// The start-project dialog's rules without a window: which drops it takes,
// which news entries name a picture or a page, and the news cache written and
// read back (also by Python's XML reader), an older cache dropped with its
// pictures, a damaged one ignored.
#include "StartProjectDialog.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace pvstartdlg;

namespace
{
TEST(StartDialogRules, DroppedFiles)
{
    struct Case
    {
        std::vector<const char*> files;
        bool interested;
        const char* opened;
    };
    const Case cases[] = {
        {{"/a/Song.plv10"}, true, "/a/Song.plv10"},
        {{"/a/notes.txt", "/a/Song.PLV9", "/a/Other.plv10"}, true, "/a/Song.PLV9"},
        {{"/a/Band.plv10template"}, true, "/a/Band.plv10template"},
        {{"/a/Band.plv10lt"}, true, "/a/Band.plv10lt"},
        {{"/a/Old.plvc"}, true, "/a/Old.plvc"},
        {{"/a/Lt.plv10lttemplate"}, false, ""}, // not among the drop extensions, nor a project file
        {{"/a/tune.mid", "/a/beat.wav"}, false, ""},
        {{"/a/plv10"}, false, ""},
        {{}, false, ""},
    };
    for (const Case& c : cases)
    {
        juce::StringArray files;
        for (const char* f : c.files)
            files.add(f);
        bool interested = false;
        for (const juce::String& f : files)
            interested = interested || HasProjectExtension(f);
        EXPECT_EQ(interested, c.interested) << files.joinIntoString(",");
        EXPECT_EQ(FirstProjectFile(files), c.opened) << files.joinIntoString(",");
    }
}

TEST(StartDialogRules, NewsPicturesAndLinks)
{
    const std::pair<const char*, bool> names[] = {
        {"news-42", true}, {"42.png", true}, {"", false}, {"..", false}, {"../x", false},
        {"a/b", false},    {"a\\b", false},  {"C:x", false}, {"x..y", false}, {".", false}};
    for (auto [id, plain] : names)
        EXPECT_EQ(IsPlainPictureName(id), plain) << id;
    const std::pair<const char*, bool> links[] = {
        {"https://example.org/news/1", true}, {"http://example.org", true}, {"HTTPS://EXAMPLE.ORG/A", true},
        {"javascript:alert(1)", false},       {"file:///etc/passwd", false}, {"https://", false},
        {"", false},                          {"https://a.org/x y", false}, {"/usr/bin/xterm", false}};
    for (auto [url, web] : links)
        EXPECT_EQ(IsWebLink(url), web) << url;
}

TEST(StartDialogRules, NewsCacheRoundTrip)
{
    pvtest::TempDir dir;
    const std::string folder = dir.file("News");
    NewsCache empty = ReadNewsCache(folder);
    EXPECT_TRUE(fs::is_directory(folder)) << "made when missing";
    EXPECT_TRUE(empty.items.empty());
    EXPECT_LT(std::abs((juce::Time::getCurrentTime() - empty.lastScan).inSeconds()), 60.0);

    NewsCache cache;
    cache.lastScan = juce::Time(2024, 2, 29, 13, 45, 10, 250, false);
    cache.items = {{"n1", "Spring sale <50%> & more", "https://example.org/img/1.png", "https://example.org/a", "Feb 29", 20240229},
                   {"n2", "Ünïcode \"quoted\"", "https://example.org/img/2.png", "https://example.org/b", "", 0}};
    std::string error;
    ASSERT_TRUE(WriteNewsCache(folder, cache, error)) << error;
    const fs::path file = fs::path(folder) / "news-items.db";
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), '\0') << "ends with one zero byte";

    // An independent reader sees the same tree.
    const std::string command = "python3 -c \"import sys,xml.etree.ElementTree as E; "
                                "r=E.fromstring(open(sys.argv[1],'rb').read().rstrip(b'\\\\0')); "
                                "print(r.tag, r.get('fixed_for_b564'), ','.join(c.tag+'='+c.get('id')+'/'+c.get('dateStamp') for c in r))\" '" +
                                file.string() + "'";
    std::string seen;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
            seen += buffer;
        pclose(pipe);
    }
    EXPECT_EQ(seen, "tree-of-news 1 n0=n1/20240229,n1=n2/0\n");

    const NewsCache back = ReadNewsCache(folder);
    ASSERT_EQ(back.items.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(back.items[i].id, cache.items[i].id);
        EXPECT_EQ(back.items[i].description, cache.items[i].description);
        EXPECT_EQ(back.items[i].imageURL, cache.items[i].imageURL);
        EXPECT_EQ(back.items[i].url, cache.items[i].url);
        EXPECT_EQ(back.items[i].dateStr, cache.items[i].dateStr);
        EXPECT_EQ(back.items[i].dateStamp, cache.items[i].dateStamp);
    }
    EXPECT_EQ(back.lastScan.toMilliseconds(), cache.lastScan.toMilliseconds());
}

TEST(StartDialogRules, OlderOrDamagedNewsCaches)
{
    pvtest::TempDir dir;
    const fs::path folder = dir.file("News");
    struct Case
    {
        const char* what;
        std::string content;
        bool picturesKept;
    };
    const Case cases[] = {
        {"older layout", "<?xml version=\"1.0\"?>\n<tree-of-news lastScanTime=\"20240101T000000.000Z\"><n0 id=\"a\"/></tree-of-news>", false},
        {"marked false", "<tree-of-news fixed_for_b564=\"0\"><n0 id=\"a\"/></tree-of-news>", false},
        {"not XML", "\x01\x02garbage", true},
        {"empty file", "", true},
        {"no items", "<tree-of-news fixed_for_b564=\"1\" lastScanTime=\"20200101T000000.000Z\"/>", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::create_directories(folder);
        std::ofstream(folder / "a") << "picture";
        std::ofstream(folder / "news-items.db", std::ios::binary) << c.content;
        const NewsCache cache = ReadNewsCache(folder.string());
        EXPECT_TRUE(cache.items.empty());
        EXPECT_LT(std::abs((juce::Time::getCurrentTime() - cache.lastScan).inSeconds()), 60.0)
            << "no items: checked again at once";
        EXPECT_EQ(fs::exists(folder / "a"), c.picturesKept);
        EXPECT_TRUE(fs::is_directory(folder));
        fs::remove_all(folder);
    }
}
} // namespace
