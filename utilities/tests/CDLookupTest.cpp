// Album look-up against recorded XML replies served on 127.0.0.1.
#include "utilities/CMyList.h"
#include "utilities/MusicBrainzLookup.h"

#include "fileutil/CRegKey.h"
#include "fileutil/MyInternetAccess.h"

#include "../../fileutil/tests/LoopbackHttpServer.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace
{
const char* const kArtists =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<metadata xmlns=\"http://example.invalid/ns/mmd-1.0#\">"
    "<artist-list offset=\"0\" count=\"3\">"
    "<artist type=\"Group\" id=\"a-1\"><name>The Band</name><sort-name>Band, The</sort-name></artist>"
    "<artist type=\"Person\" id=\"a-2\"><name>Jo &amp; Co</name><disambiguation>the folk singer</disambiguation></artist>"
    "<artist id=\"a-3\"><sort-name>No Name</sort-name></artist>"
    "</artist-list></metadata>";

const char* const kReleases =
    "<?xml version=\"1.0\"?><metadata><release-list count=\"40\">"
    "<release id=\"r-1\" type=\"Album Official\"><title>First</title><artist id=\"a-1\"><name>The Band</name></artist>"
    "<release-event-list><event date=\"1999-05-01\" country=\"GB\"/></release-event-list>"
    "<track-list count=\"11\"/></release>"
    "<release id=\"r-2\" type=\"Single Official\"><title>Second</title><track-list count=\"2\"/></release>"
    "<release id=\"r-3\"/>"
    "</release-list></metadata>";

const char* const kTracks =
    "<?xml version=\"1.0\"?><metadata><release id=\"r-1\"><title>First</title><track-list>"
    "<track id=\"t-1\"><title>Opening</title><duration>215000</duration></track>"
    "<track id=\"t-2\"><title>No Length</title></track>"
    "<track id=\"t-3\"><title>Closing &lt;live&gt;</title><duration>90500</duration></track>"
    "</track-list></release></metadata>";

class CDLookupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(1, access.Open("lookup-test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr));
        SetHost(server.url("/").c_str());
    }

    static void SetHost(const char* host)
    {
        CRegKey user(HKEY_CURRENT_USER);
        std::unique_ptr<CRegKey> key(user.CreateSubKey("Software\\Orvendale\\Palaveen10\\OnlineServices"));
        ASSERT_NE(nullptr, key);
        key->SetKeyString("AlbumLookupHost", host);
    }

    void Serve(const std::string& path, const std::string& body, int code = 200)
    {
        server.route(path, [this, body, code](int fd, const pvtest::LoopbackHttpServer::Request& r) {
            {
                std::lock_guard<std::mutex> g(lock);
                lastPath = r.path;
            }
            pvtest::LoopbackHttpServer::sendAll(fd, pvtest::LoopbackHttpServer::response(code, body));
        });
    }

    // Waits for the worker to finish the search (bounded only to end a broken run).
    static bool WaitForSearch(CDLookup& lookup)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!lookup.IsSearchComplete() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return lookup.IsSearchComplete();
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

TEST_F(CDLookupTest, ArtistsWithDisambiguation)
{
    if (pvtest::haveTool("xmllint"))
    {
        pvtest::TempDir dir;
        pvtest::writeFile(dir.file("a.xml"), kArtists);
        std::string count = pvtest::capture(
            "xmllint --nonet --xpath \"string(//*[local-name()='artist-list']/@count)\" '" + dir.file("a.xml") + "'");
        while (!count.empty() && count.back() == '\n')
            count.pop_back();
        EXPECT_EQ("3", count);
    }
    Serve("/ws/1/artist/", kArtists);
    MusicBrainzLookup lookup(&access, const_cast<char*>("/tmp/"));
    EXPECT_EQ(100, lookup.GetPercentageComplete());  // nothing under way
    char name[] = "The Band & Friends";
    ASSERT_TRUE(lookup.SearchArtists(name, 25));
    ASSERT_TRUE(WaitForSearch(lookup));
    EXPECT_EQ("/ws/1/artist/?type=xml&offset=25&limit=100&name=The%20Band%20%26%20Friends", LastPath());
    EXPECT_EQ(100, lookup.GetPercentageComplete());

    bool failed = true;
    int count = 0;
    CMyList* list = nullptr;
    lookup.GetSearchResults(failed, count, list);
    EXPECT_FALSE(failed);
    EXPECT_EQ(3, count);
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(2, list->NumNodes());  // the artist without a name is left out
    auto* first = static_cast<CDArtistRecord*>(list->Index(0));
    auto* second = static_cast<CDArtistRecord*>(list->Index(1));
    EXPECT_STREQ("a-1", first->id);
    EXPECT_STREQ("The Band", first->name);
    EXPECT_STREQ("Jo & Co (the folk singer)", second->name);
}

TEST_F(CDLookupTest, AlbumsAndSongs)
{
    Serve("/ws/1/release/", kReleases);
    Serve("/ws/1/release/r-1", kTracks);
    MusicBrainzLookup lookup(&access, nullptr);
    char artist[] = "The Band";
    char title[] = "First";
    ASSERT_TRUE(lookup.SearchAlbums(artist, title, 0));
    ASSERT_TRUE(WaitForSearch(lookup));
    EXPECT_EQ("/ws/1/release/?type=xml&offset=0&releasetypes=Official&limit=100&artist=The%20Band&title=First",
              LastPath());
    bool failed = true;
    int count = 0;
    CMyList* list = nullptr;
    lookup.GetSearchResults(failed, count, list);
    ASSERT_FALSE(failed);
    EXPECT_EQ(40, count);
    ASSERT_EQ(2, list->NumNodes());
    auto* album = static_cast<CDAlbumRecord*>(list->Index(0));
    EXPECT_STREQ("r-1", album->id);
    EXPECT_STREQ("First", album->title);
    EXPECT_STREQ("The Band", album->artist);
    EXPECT_STREQ("1999-05-01", album->date);
    EXPECT_STREQ("Album Official", album->type);
    EXPECT_EQ(11, album->numTracks);
    EXPECT_STREQ("", static_cast<CDAlbumRecord*>(list->Index(1))->artist);

    char id[] = "a-1";
    ASSERT_TRUE(lookup.GetAlbums(id, 100));
    ASSERT_TRUE(WaitForSearch(lookup));
    EXPECT_EQ("/ws/1/release/?type=xml&offset=100&releasetypes=Official&limit=100&artistid=a-1", LastPath());

    char release[] = "r-1";
    ASSERT_TRUE(lookup.GetSongs(release));
    ASSERT_TRUE(WaitForSearch(lookup));
    EXPECT_EQ("/ws/1/release/r-1?type=xml&inc=tracks", LastPath());
    lookup.GetSearchResults(failed, count, list);
    ASSERT_FALSE(failed);
    EXPECT_EQ(3, count);
    ASSERT_EQ(3, list->NumNodes());
    auto* song = static_cast<CDSongRecord*>(list->Index(0));
    EXPECT_STREQ("Opening", song->title);
    EXPECT_EQ(215000, song->duration);
    EXPECT_EQ(0, static_cast<CDSongRecord*>(list->Index(1))->duration);
    EXPECT_STREQ("Closing <live>", static_cast<CDSongRecord*>(list->Index(2))->title);
    // Each reply file is removed once it has been read.
    EXPECT_EQ("", pvtest::capture("ls -A '" + home.path() + "/palaveen/tmp'"));
}

TEST_F(CDLookupTest, FailedSearches)
{
    MusicBrainzLookup lookup(&access, nullptr);
    bool failed = false;
    int count = 7;
    CMyList* list = nullptr;

    Serve("/ws/1/artist/", "<metadata><release-list count=\"1\"/></metadata>");
    char name[] = "x";
    ASSERT_TRUE(lookup.SearchArtists(name, 0));
    ASSERT_TRUE(WaitForSearch(lookup));
    lookup.GetSearchResults(failed, count, list);
    EXPECT_TRUE(failed);  // no "artist-list"
    EXPECT_EQ(0, count);
    EXPECT_EQ(nullptr, list);

    Serve("/ws/1/artist/", kArtists, 404);
    ASSERT_TRUE(lookup.SearchArtists(name, 0));
    ASSERT_TRUE(WaitForSearch(lookup));
    lookup.GetSearchResults(failed, count, list);
    EXPECT_TRUE(failed);  // an error page is never read as a reply

    MusicBrainzLookup noAccess(nullptr, nullptr);
    EXPECT_FALSE(noAccess.SearchArtists(name, 0));
    EXPECT_FALSE(noAccess.IsSearchComplete());
    SetHost("");
    EXPECT_FALSE(lookup.SearchArtists(name, 0));
    char longName[600];
    std::memset(longName, 'n', sizeof(longName) - 1);
    longName[sizeof(longName) - 1] = 0;
    SetHost(server.url("/").c_str());
    EXPECT_FALSE(lookup.SearchArtists(longName, 0));  // the address would be too long
}

TEST_F(CDLookupTest, CancellingAStalledDownloadEndsTheSearch)
{
    server.route("/ws/1/artist/", [](int fd, const pvtest::LoopbackHttpServer::Request&) {
        pvtest::LoopbackHttpServer::sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n<metadata>");
        pvtest::LoopbackHttpServer::waitForPeerClose(fd, 30000);
    });
    MusicBrainzLookup lookup(&access, nullptr);
    char name[] = "slow";
    ASSERT_TRUE(lookup.SearchArtists(name, 0));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (server.connections() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_LT(lookup.GetPercentageComplete(), 100);
    lookup.CancelCurrentSearch();
    ASSERT_TRUE(WaitForSearch(lookup));
    bool failed = false;
    int count = 0;
    CMyList* list = nullptr;
    lookup.GetSearchResults(failed, count, list);
    EXPECT_TRUE(failed);
}

TEST_F(CDLookupTest, DestroyingDuringADownloadWaitsForTheWorker)
{
    server.route("/ws/1/artist/", [](int fd, const pvtest::LoopbackHttpServer::Request&) {
        pvtest::LoopbackHttpServer::sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n<metadata>");
        pvtest::LoopbackHttpServer::waitForPeerClose(fd, 30000);
    });
    auto lookup = std::make_unique<MusicBrainzLookup>(&access, nullptr);
    char name[] = "slow";
    ASSERT_TRUE(lookup->SearchArtists(name, 0));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (server.connections() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    lookup.reset();  // must neither hang nor leave the worker running
    SUCCEED();
}
