// The online sound search against recorded replies served on 127.0.0.1:
// the request address, reply parsing, paging, the word filter, and replies
// or downloads that fail.
#include "utilities/CFreeSoundOrg.h"

#include "fileutil/CFileObj.h"
#include "fileutil/CInternetDownload.h"
#include "fileutil/CRegKey.h"
#include "fileutil/Log.h"
#include "fileutil/MyInternetAccess.h"

#include "../../fileutil/src/DownloadWait.h"
#include "../../fileutil/tests/LoopbackHttpServer.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>

namespace
{
const char* const kToken = "0123456789abcdef0123456789abcdef01234567";

// Two pages' worth of matches (count 25), three results on this page; the
// second has an offensive tag.
const char* const kReply = R"({
  "count": 25,
  "next": null,
  "results": [
    {"id": 4711, "name": "Kick & Snare.wav", "username": "beatmaker", "url": "https://sounds.example/s/4711/",
     "created": "2020-01-02T03:04:05", "tags": ["drum", "kick", "snare"], "license": "http://licences.example/licenses/by-nc/3.0/",
     "duration": 1.5, "bitdepth": 24, "samplerate": 48000, "channels": 2, "num_downloads": 99, "avg_rating": 4.5,
     "num_ratings": 12, "description": "A \"tight\" kick",
     "previews": {"preview-hq-ogg": "https://cdn.example/4711-hq.ogg", "preview-lq-mp3": "x"},
     "analysis": {"rhythm": {"bpm": 128.0}, "tonal": {"key_key": "A", "key_scale": "minor"}}},
    {"id": 4712, "name": "Bad one", "tags": ["ok", "SHITTY"], "license": "http://licences.example/publicdomain/zero/1.0/"},
    {"id": 4713, "name": "Pad", "tags": [], "license": "http://licences.example/licenses/sampling+/1.0/",
     "analysis": {}, "previews": {}}
  ]
})";

class TestSearch : public CFreeSoundOrg
{
public:
    using CFreeSoundOrg::CFreeSoundOrg;
    // Waits for the reply's download to end (the caller would poll GetState).
    _tFS_Q_State WaitForState()
    {
        if (m_replyFile && m_replyFile->InternetDownload())
            WaitForDownloadThread(*m_replyFile->InternetDownload());
        return GetState();
    }
};

class OnlineSoundSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(1, access.Open("search-test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr));
        SetSetting("SoundSearchHost", server.url("").c_str());
        SetSetting("SoundSearchToken", kToken);
        SetSetting("LicenceHost", "http://licences.example/");
    }

    static void SetSetting(const char* name, const char* value)
    {
        CRegKey user(HKEY_CURRENT_USER);
        std::unique_ptr<CRegKey> key(user.CreateSubKey("Software\\Orvendale\\Palaveen10\\OnlineServices"));
        ASSERT_NE(nullptr, key);
        key->SetKeyString(name, value);
    }

    // Serves body with status code for the search path and remembers the request.
    void Serve(const std::string& body, int code = 200)
    {
        server.route("/apiv2/search/text/", [this, body, code](int fd, const pvtest::LoopbackHttpServer::Request& r) {
            {
                std::lock_guard<std::mutex> g(lock);
                lastPath = r.path;
            }
            pvtest::LoopbackHttpServer::sendAll(fd, pvtest::LoopbackHttpServer::response(code, body));
        });
    }

    std::string LastPath()
    {
        std::lock_guard<std::mutex> g(lock);
        return lastPath;
    }

    pvtest::IsolatedHome home;
    pvtest::LoopbackHttpServer server;
    MyInternetAccess access;
    std::mutex lock;
    std::string lastPath;
};
}

TEST_F(OnlineSoundSearch, RequestAddressIsEncoded)
{
    Serve(kReply);
    TestSearch search(false, &access);
    EXPECT_STREQ(kToken, search.APIKey());
    char query[] = "drum & bass/loop=1";
    ASSERT_TRUE(search.DoSearch(query, sbosScore, sbosDescending, 0, 10, licAttribution));
    EXPECT_EQ(fsqResultsReady, search.WaitForState());
    const std::string path = LastPath();
    EXPECT_EQ(0u, path.find("/apiv2/search/text/?query=drum%20%26%20bass%2Floop%3D1&token=" + std::string(kToken) +
                            "&fields=id,name,username,url,created,tags,license,duration,bitdepth,bitrate,samplerate,"
                            "filesize,channels,num_downloads,avg_rating,num_ratings,previews,analysis,description,"
                            "&descriptors=rhythm.bpm,tonal.key_key,tonal.key_scale&page=1&page_size=10&sort="
                            "&filter=license%3A%22Attribution%22"))
        << path;

    ASSERT_TRUE(search.DoSearch(query, sbosDownloads, sbosAscending, 2, 5, licOther));
    search.WaitForState();
    EXPECT_NE(std::string::npos, LastPath().find("&page=3&page_size=5&sort=downloads_asc"));
    EXPECT_EQ(std::string::npos, LastPath().find("filter="));
}

TEST_F(OnlineSoundSearch, ReplyFillsItemsAndPages)
{
    if (pvtest::haveTool("jq"))
    {
        pvtest::TempDir dir;
        pvtest::writeFile(dir.file("reply.json"), kReply);
        EXPECT_EQ("25 3\n", pvtest::capture("jq -r '\"\\(.count) \\(.results | length)\"' '" + dir.file("reply.json") + "'"));
    }
    Serve(kReply);
    TestSearch search(false, &access);
    char query[] = "kick";
    ASSERT_TRUE(search.DoSearch(query, sbosScore, sbosDescending, 0, 10, licOther));
    ASSERT_EQ(fsqResultsReady, search.WaitForState());
    EXPECT_EQ(25, search.NumTotalResults());
    EXPECT_EQ(3, search.NumTotalPages());  // 25 at 10 a page: the third page holds the last 5
    EXPECT_EQ(10, search.LastPageSize());
    ASSERT_EQ(3, search.NumReturnedResults());

    _osrSndItem item{};
    ASSERT_TRUE(search.GetItem(0, item));
    EXPECT_EQ(4711u, item.soundID);
    EXPECT_STREQ("Kick & Snare.wav", item.soundName);
    EXPECT_STREQ("beatmaker", item.contentCreatorName);
    EXPECT_STREQ("https://sounds.example/s/4711/", item.webPageURL);
    EXPECT_STREQ("2020-01-02T03:04:05", item.date);
    EXPECT_STREQ("drum,kick,snare", item.tags);
    EXPECT_STREQ("https://cdn.example/4711-hq.ogg", item.downloadURL);
    EXPECT_EQ(licAttributionNoncommercial, item.licenseType);
    EXPECT_STREQ("A \"tight\" kick", item.description);
    EXPECT_EQ(2, item.numChannels);
    EXPECT_EQ(24, item.bitDepth);
    EXPECT_EQ(48000, item.sampleRate);
    EXPECT_FLOAT_EQ(1.5f, item.lengthInSeconds);
    EXPECT_FLOAT_EQ(128.0f, item.tempo);
    EXPECT_STREQ("A", item.key);
    EXPECT_STREQ("minor", item.detectedScale);
    EXPECT_EQ(99, item.numDownloads);
    EXPECT_EQ(12, item.numRatings);
    EXPECT_FLOAT_EQ(4.5f, item.avgRating);

    ASSERT_TRUE(search.GetItem(1, item));
    EXPECT_EQ(licCreativeCommons0, item.licenseType);
    EXPECT_STREQ("", item.contentCreatorName);  // missing keys give empty texts and zeros
    EXPECT_EQ(0, item.sampleRate);
    ASSERT_TRUE(search.GetItem(2, item));
    EXPECT_EQ(licSamplingPlus, item.licenseType);
    EXPECT_STREQ("", item.tags);
    EXPECT_STREQ("", item.key);
    EXPECT_FALSE(search.GetItem(3, item));
    EXPECT_FALSE(search.GetItem(-1, item));
}

TEST_F(OnlineSoundSearch, RepliesGoToPrivateTemporaryFilesThatAreRemoved)
{
    Serve(kReply);
    const std::string folder = home.path() + "/palaveen/tmp";
    {
        TestSearch search(false, &access);
        char query[] = "kick";
        ASSERT_TRUE(search.DoSearch(query, sbosScore, sbosDescending, 0, 10, licOther));
        ASSERT_EQ(fsqResultsReady, search.WaitForState());
        EXPECT_EQ("700", pvtest::capture("stat -c %a '" + folder + "'").substr(0, 3));
        EXPECT_EQ("1", pvtest::capture("ls '" + folder + "' | grep -c '^tmp-'").substr(0, 1));
        ASSERT_TRUE(search.DoSearch(query, sbosScore, sbosDescending, 1, 10, licOther));
        search.WaitForState();
        EXPECT_EQ("1", pvtest::capture("ls '" + folder + "' | grep -c '^tmp-'").substr(0, 1));  // the old reply went
    }
    EXPECT_EQ("", pvtest::capture("ls -A '" + folder + "'"));
}

TEST_F(OnlineSoundSearch, OffensiveWordsAreFilteredOut)
{
    Serve(kReply);
    TestSearch search(true, &access);
    char query[] = "kick";
    ASSERT_TRUE(search.DoSearch(query, sbosScore, sbosDescending, 0, 10, licOther));
    ASSERT_EQ(fsqResultsReady, search.WaitForState());
    ASSERT_EQ(2, search.NumReturnedResults());
    _osrSndItem item{};
    ASSERT_TRUE(search.GetItem(1, item));
    EXPECT_EQ(4713u, item.soundID);  // the next result takes the dropped one's place
    EXPECT_TRUE(search.FilterBadWords());

    char clean[] = "Bass class at the cocktail bar";
    char dirty[] = "some BULLSHIT here";
    EXPECT_FALSE(HasBadWord(clean));
    EXPECT_TRUE(HasBadWord(dirty));
    EXPECT_FALSE(HasBadWord(nullptr));
}

TEST_F(OnlineSoundSearch, MalformedAndOddReplies)
{
    const std::string deep = "{\"results\": [" + std::string(200, '[') + std::string(200, ']') + "]}";
    const std::string tooDeep = "{\"results\": [" + std::string(5000, '[') + std::string(5000, ']') + "]}";
    struct Case
    {
        const char* body;
        _tFS_Q_State state;
        int items;
    } cases[] = {
        {tooDeep.c_str(), fsqFailed, 0},  // nesting beyond the reader's limit is refused, not a crash
        {"{\"count\": 3, \"results\": [", fsqFailed, 0},          // not valid JSON
        {"", fsqFailed, 0},                                          // nothing at all
        {"{\"count\": 0}", fsqResultsReady, 0},                      // no "results"
        {"[1, 2, 3]", fsqResultsReady, 0},                           // not an object
        {"{\"count\": \"many\", \"results\": {\"a\": 1}}", fsqResultsReady, 0},
        // Values of the wrong type read as neutral values, never as a crash.
        {"{\"count\": 1e30, \"results\": [{\"id\": \"x\", \"name\": 5, \"tags\": \"t\", \"analysis\": [1],"
         " \"previews\": 3, \"duration\": \"long\", \"license\": {}}, 7]}",
         fsqResultsReady, 2},
        {deep.c_str(), fsqResultsReady, 1},  // nesting within the reader's limit
    };
    for (const Case& c : cases)
    {
        Serve(c.body);
        TestSearch search(false, &access);
        char query[] = "x";
        ASSERT_TRUE(search.DoSearch(query, sbosScore, sbosDescending, 0, 10, licOther)) << c.body;
        EXPECT_EQ(c.state, search.WaitForState()) << c.body;
        EXPECT_EQ(c.items, search.NumReturnedResults()) << c.body;
    }
}

TEST_F(OnlineSoundSearch, FailedDownloadsEndInTheFailedState)
{
    for (int code : {404, 500})
    {
        Serve("{\"count\": 1, \"results\": []}", code);
        TestSearch search(false, &access);
        char query[] = "x";
        ASSERT_TRUE(search.DoSearch(query, sbosScore, sbosDescending, 0, 10, licOther));
        EXPECT_EQ(fsqFailed, search.WaitForState()) << code;
    }
    // A body cut short of its length.
    server.route("/apiv2/search/text/", [](int fd, const pvtest::LoopbackHttpServer::Request&) {
        pvtest::LoopbackHttpServer::sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n{\"count\": 1");
    });
    TestSearch search(false, &access);
    char query[] = "x";
    ASSERT_TRUE(search.DoSearch(query, sbosScore, sbosDescending, 0, 10, licOther));
    EXPECT_EQ(fsqFailed, search.WaitForState());
}

TEST_F(OnlineSoundSearch, UnstartableRequestsAndTheTokenInTheLog)
{
    const std::string log = home.path() + "/search.log";
    LogInit(log.c_str(), false);
    MyInternetAccess closed;
    TestSearch search(false, &closed);
    char query[] = "secret query";
    EXPECT_FALSE(search.DoSearch(query, sbosScore, sbosDescending, 0, 10, licOther));
    EXPECT_EQ(fsqFailed, search.GetState());

    SetSetting("SoundSearchHost", "");
    TestSearch unset(false, &access);
    EXPECT_FALSE(unset.DoSearch(query, sbosScore, sbosDescending, 0, 10, licOther));
    SetSetting("SoundSearchHost", "file:///etc");
    EXPECT_FALSE(unset.DoSearch(query, sbosScore, sbosDescending, 0, 10, licOther));
    EXPECT_EQ(fsqIdle, unset.GetState());
    LogDeinit();

    const std::string text = pvtest::readFile(log);
    EXPECT_NE(std::string::npos, text.find("Failed to start online request"));
    EXPECT_EQ(std::string::npos, text.find(kToken));
    EXPECT_EQ(std::string::npos, text.find("secret"));
}

TEST(OnlineSoundIds, TextAndBack)
{
    EXPECT_EQ(16u, StringToOSRSoundID("0x10"));
    EXPECT_EQ(8u, StringToOSRSoundID("010"));
    EXPECT_EQ(4711u, StringToOSRSoundID("4711"));
    EXPECT_EQ(0u, StringToOSRSoundID(nullptr));
    char text[4];
    EXPECT_TRUE(OSRSoundIDToString(4711, text, sizeof(text)));
    EXPECT_STREQ("471", text);
    EXPECT_FALSE(OSRSoundIDToString(1, nullptr, 4));
}
