// Downloads against a server on 127.0.0.1 that the tests start themselves.
#include "fileutil/CFileObj.h"
#include "fileutil/CInternetDownload.h"
#include "fileutil/Log.h"
#include "fileutil/MyInternetAccess.h"

#include "../src/DownloadWait.h"
#include "LoopbackHttpServer.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <random>

namespace
{
using pvtest::LoopbackHttpServer;

std::string RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(generator() & 0xFF);
    return s;
}

// A port on which nothing listens (bound once, then closed).
int ClosedPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

// Keeps a proxy set in the environment away from loopback addresses while it lives.
class NoProxyForLoopback
{
public:
    NoProxyForLoopback()
    {
        for (const char* name : {"no_proxy", "NO_PROXY"})
        {
            const char* old = std::getenv(name);
            mSaved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            setenv(name, "127.0.0.1,localhost", 1);
        }
    }
    ~NoProxyForLoopback()
    {
        for (auto& [name, value] : mSaved)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
};

class InternetDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(1, mAccess.Open("PalaveenTest", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr));
        mBig = RandomBytes(700000, 1);  // several pieces of at most 256,000 bytes
        mSmall = RandomBytes(500, 2);
        mServer.route("/big", [this](int fd, auto&) { LoopbackHttpServer::sendAll(fd, LoopbackHttpServer::response(200, mBig)); });
        mServer.route("/small", [this](int fd, auto&) {
            LoopbackHttpServer::sendAll(fd, LoopbackHttpServer::response(200, mSmall));
        });
        mServer.route("/nolength", [this](int fd, auto&) {
            LoopbackHttpServer::sendAll(fd, LoopbackHttpServer::response(200, mBig.substr(0, 3000), false));
        });
        mServer.route("/missing", [](int fd, auto&) {
            LoopbackHttpServer::sendAll(fd, LoopbackHttpServer::response(404, "<html>not here</html>"));
        });
        mServer.route("/broken", [](int fd, auto&) {
            LoopbackHttpServer::sendAll(fd, LoopbackHttpServer::response(500, "<html>server error</html>"));
        });
        mServer.route("/short", [this](int fd, auto&) {
            // Announces 1000 bytes, sends 400 and closes.
            std::string r = LoopbackHttpServer::response(200, mBig.substr(0, 1000));
            LoopbackHttpServer::sendAll(fd, r.substr(0, r.size() - 600));
        });
        mServer.route("/redirect", [](int fd, auto&) {
            LoopbackHttpServer::sendAll(fd, LoopbackHttpServer::response(302, "moved", true, "Location: /small\r\n"));
        });
        mServer.route("/toftp", [this](int fd, auto&) {
            std::string to = "Location: ftp://127.0.0.1:" + std::to_string(mServer.port()) + "/small\r\n";
            LoopbackHttpServer::sendAll(fd, LoopbackHttpServer::response(302, "moved", true, to));
        });
        mServer.route("/tofile", [this](int fd, auto&) {
            std::string to = "Location: file://" + mSecret + "\r\n";
            LoopbackHttpServer::sendAll(fd, LoopbackHttpServer::response(301, "moved", true, to));
        });
        mServer.route("/slow", [this](int fd, auto&) {
            // Announces a long body, sends a first part and then nothing more.
            std::string r = LoopbackHttpServer::response(200, mBig);
            LoopbackHttpServer::sendAll(fd, r.substr(0, 20000));
            mFirstPartSent.set_value();
            mClientLeft.set_value(LoopbackHttpServer::waitForPeerClose(fd, 20000));
        });
        mSecret = mHome.path() + "/secret.txt";
        pvtest::writeFile(mSecret, "not for the network");
    }

    std::string Dest(const std::string& name) const { return mHome.path() + "/" + name; }

    // Starts a download into a new local file and waits for its thread to end.
    std::unique_ptr<CInternetDownload> Fetch(const std::string& url, const std::string& dest)
    {
        auto d = std::make_unique<CInternetDownload>();
        EXPECT_EQ(1, d->StartDownload(mAccess.InternetHandle(), url.c_str(), dest.c_str(), 0));
        WaitForDownloadThread(*d);
        return d;
    }

    pvtest::IsolatedHome mHome;
    LoopbackHttpServer mServer;
    MyInternetAccess mAccess;
    std::string mBig, mSmall, mSecret;
    std::promise<void> mFirstPartSent;
    std::promise<bool> mClientLeft;
};

TEST_F(InternetDownloadTest, WholeFileArrivesIntactInSeveralPieces)
{
    const std::string dest = Dest("big.bin"), expected = Dest("expected.bin");
    auto d = Fetch(mServer.url("/big"), dest);
    EXPECT_EQ(1, d->WholeFileDownloaded());
    EXPECT_EQ(0, d->MoreToRead());
    EXPECT_FALSE(d->DownloadingNow());
    EXPECT_EQ(700000u, d->FileSize());
    EXPECT_TRUE(d->GotFileSize());
    EXPECT_EQ(700000u, d->BytesDownload());
    EXPECT_STREQ("127.0.0.1", d->LastIPAddressAccessed());
    ASSERT_NE(nullptr, d->DestFilePath());
    EXPECT_EQ(dest, d->DestFilePath());
    pvtest::writeFile(expected, mBig);
    EXPECT_EQ(0, pvtest::run("cmp -s '" + dest + "' '" + expected + "'"));
}

// Each address: whether it counts as a whole download, what the local file
// holds afterwards, the size announced and how many connections reached the server.
TEST_F(InternetDownloadTest, OutcomeOfEachKindOfResponse)
{
    struct Case
    {
        const char* path;
        int whole;
        std::string content;
        DWORD fileSize;
        int connections;
    };
    const Case cases[] = {
        {"/small", 1, mSmall, 500, 1},
        {"/nolength", 1, mBig.substr(0, 3000), 0, 1},  // no Content-Length: size 0, still complete
        {"/missing", 0, "", 0, 1},                     // 404: the error page is not the file
        {"/broken", 0, "", 0, 1},                      // 500 likewise
        {"/short", 0, mBig.substr(0, 400), 1000, 1},   // body cut short of its length
        {"/redirect", 1, mSmall, 500, 2},              // relative redirect followed
        {"/toftp", 0, "", 0, 1},                       // redirect to ftp: refused, never contacted
        {"/tofile", 0, "", 0, 1},                      // redirect to a local file: refused
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        const std::string dest = Dest("out.bin");
        const int before = mServer.connections();
        auto d = Fetch(mServer.url(c.path), dest);
        EXPECT_EQ(c.whole, d->WholeFileDownloaded());
        EXPECT_EQ(0, d->MoreToRead());
        EXPECT_FALSE(d->DownloadingNow());
        EXPECT_EQ(c.content, pvtest::readFile(dest));
        EXPECT_EQ(c.fileSize, d->FileSize());
        EXPECT_EQ(c.fileSize != 0, d->GotFileSize());
        EXPECT_EQ(c.connections, mServer.connections() - before);
    }
}

TEST_F(InternetDownloadTest, OnlyHttpAddressesAreOpened)
{
    const std::string addresses[] = {
        "file://" + mSecret,
        "ftp://127.0.0.1:" + std::to_string(mServer.port()) + "/small",
        "127.0.0.1:" + std::to_string(mServer.port()) + "/small",  // no scheme
        "",
    };
    for (const std::string& address : addresses)
    {
        SCOPED_TRACE(address);
        const std::string dest = Dest("refused.bin");
        auto d = Fetch(address, dest);
        EXPECT_EQ(0, d->WholeFileDownloaded());
        EXPECT_EQ(0, d->MoreToRead());
        EXPECT_FALSE(d->DownloadingNow());
        EXPECT_EQ("", pvtest::readFile(dest));
    }
    EXPECT_EQ(0, mServer.connections());
}

TEST_F(InternetDownloadTest, AddressThatCannotBeOpenedEndsTheDownload)
{
    const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x";
    auto d = Fetch(refused, Dest("a.bin"));
    EXPECT_EQ(0, d->WholeFileDownloaded());
    EXPECT_EQ(0, d->MoreToRead());
    EXPECT_FALSE(d->DownloadingNow());

    // No root handle, or one that was closed, opens nothing either.
    for (void* root : {static_cast<void*>(nullptr), static_cast<void*>(&mAccess)})
    {
        CInternetDownload e;
        ASSERT_EQ(1, e.StartDownload(root, mServer.url("/small").c_str(), Dest("b.bin").c_str(), 0));
        WaitForDownloadThread(e);
        EXPECT_EQ(0, e.WholeFileDownloaded());
        EXPECT_EQ(0, e.MoreToRead());
    }
    EXPECT_EQ(0, mServer.connections());
}

TEST_F(InternetDownloadTest, LocalFileThatCannotBeCreatedStartsNothing)
{
    CInternetDownload d;
    EXPECT_EQ(0, d.StartDownload(mAccess.InternetHandle(), mServer.url("/small").c_str(),
                                 Dest("no/such/folder/x.bin").c_str(), 0));
    EXPECT_EQ(nullptr, d.DestFilePath());
    EXPECT_EQ(0, mServer.connections());
}

TEST_F(InternetDownloadTest, TerminateStopsASlowBodyAndWaitsForTheThread)
{
    auto firstPart = mFirstPartSent.get_future();
    auto clientLeft = mClientLeft.get_future();
    CInternetDownload d;
    ASSERT_EQ(1, d.StartDownload(mAccess.InternetHandle(), mServer.url("/slow").c_str(), Dest("slow.bin").c_str(), 0));
    firstPart.wait();
    d.TerminateDownload();
    EXPECT_FALSE(d.DownloadingNow());  // the thread has ended
    EXPECT_EQ(0, d.MoreToRead());
    EXPECT_EQ(0, d.WholeFileDownloaded());
    EXPECT_TRUE(clientLeft.get()) << "the connection stayed open after TerminateDownload";
    d.TerminateDownload();  // again: nothing left to do
    EXPECT_EQ(0, d.MoreToRead());
    EXPECT_LE(pvtest::readFile(Dest("slow.bin")).size(), 20000u);
}

TEST_F(InternetDownloadTest, DestroyingARunningDownloadStopsItFirst)
{
    auto firstPart = mFirstPartSent.get_future();
    auto clientLeft = mClientLeft.get_future();
    auto d = std::make_unique<CInternetDownload>();
    ASSERT_EQ(1, d->StartDownload(mAccess.InternetHandle(), mServer.url("/slow").c_str(), Dest("slow.bin").c_str(), 0));
    firstPart.wait();
    d.reset();
    EXPECT_TRUE(clientLeft.get());
}

TEST_F(InternetDownloadTest, ClosingTheRootHandleEndsItsDownloads)
{
    auto firstPart = mFirstPartSent.get_future();
    auto clientLeft = mClientLeft.get_future();
    CInternetDownload d;
    ASSERT_EQ(1, d.StartDownload(mAccess.InternetHandle(), mServer.url("/slow").c_str(), Dest("slow.bin").c_str(), 0));
    firstPart.wait();
    mAccess.Close();
    WaitForDownloadThread(d);
    EXPECT_EQ(0, d.WholeFileDownloaded());
    EXPECT_EQ(0, d.MoreToRead());
    EXPECT_TRUE(clientLeft.get());
}

TEST_F(InternetDownloadTest, FileObjectFilledFromTheInternet)
{
    CFileObj* file = new CFileObj();
    ASSERT_EQ(1, file->OpenFromInternet(&mAccess, mServer.url("/big").c_str(), Dest("f.bin").c_str()));
    ASSERT_NE(nullptr, file->InternetDownload());
    WaitForDownloadThread(*file->InternetDownload());
    EXPECT_EQ(0, file->FileDownloading());
    EXPECT_EQ(1, file->DownloadWasSuccessful());
    DWORD received = 7, total = 7;
    EXPECT_EQ(0, file->GetDownloadAmounts(received, total));  // over: amounts untouched
    EXPECT_EQ(7u, received);
    ASSERT_EQ(1, file->CompleteDownload(0));  // reopened for reading
    std::string back(mBig.size(), '\0');
    EXPECT_EQ(static_cast<int>(mBig.size()), file->Read(back.data(), static_cast<int>(back.size())));
    EXPECT_EQ(mBig, back);
    file->Close();
    DeleteRefObject(&file);
}

TEST_F(InternetDownloadTest, FileObjectReportsAFailedDownload)
{
    CFileObj* file = new CFileObj();
    ASSERT_EQ(1, file->OpenFromInternet(&mAccess, mServer.url("/missing").c_str(), Dest("f.bin").c_str()));
    WaitForDownloadThread(*file->InternetDownload());
    EXPECT_EQ(0, file->DownloadWasSuccessful());
    EXPECT_EQ(1, file->CompleteDownload(1));  // discarded
    EXPECT_EQ(0, DoesFileExist(Dest("f.bin").c_str()));
    DeleteRefObject(&file);
}

TEST_F(InternetDownloadTest, GetInternetFileWaitsAndReportsSuccess)
{
    NoProxyForLoopback noProxy;  // GetInternetFile takes the system's proxy settings
    const std::string dest = Dest("g.bin");
    EXPECT_EQ(1, GetInternetFile(mServer.url("/big").c_str(), dest.c_str(), 0));
    EXPECT_EQ(mBig, pvtest::readFile(dest));
    EXPECT_EQ(0, GetInternetFile(mServer.url("/missing").c_str(), dest.c_str(), 0));
    EXPECT_EQ(0, GetInternetFile(mServer.url("/short").c_str(), dest.c_str(), 0));
}

TEST_F(InternetDownloadTest, StatusLinesAreLoggedWithQueriesMasked)
{
    const std::string logPath = Dest("log.txt");
    LogInit(logPath.c_str(), false);
    mServer.route("/withtoken", [](int fd, auto&) {
        LoopbackHttpServer::sendAll(
            fd, LoopbackHttpServer::response(302, "", true, "Location: /small?query=drums&token=s3cr3t\r\n"));
    });
    auto d = Fetch(mServer.url("/withtoken?token=s3cr3t"), Dest("t.bin"));
    EXPECT_EQ(1, d->WholeFileDownloaded());
    LogDeinit();
    const std::string log = pvtest::readFile(logPath);
    EXPECT_NE(std::string::npos, log.find("Internet File Status [")) << log;
    EXPECT_NE(std::string::npos, log.find("Successfully connected to Server 127.0.0.1")) << log;
    EXPECT_NE(std::string::npos, log.find("An HTTP request is about to automatically redirect to 'http://127.0.0.1:" +
                                          std::to_string(mServer.port()) + "/small?query=***&token=***'"))
        << log;
    EXPECT_EQ(std::string::npos, log.find("s3cr3t")) << log;
}

// A TLS server whose certificate nobody vouches for: the download must not trust it.
TEST_F(InternetDownloadTest, UntrustedCertificateIsRefused)
{
    if (!pvtest::haveTool("openssl") || !pvtest::haveTool("python3"))
        GTEST_SKIP() << "openssl or python3 is not installed";
    const std::string key = Dest("key.pem"), cert = Dest("cert.pem"), script = Dest("tls_server.py");
    ASSERT_EQ(0, pvtest::run("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" + key +
                             "' -out '" + cert + "' >/dev/null 2>&1"));
    // The server reports whether the client completed the TLS handshake.
    pvtest::writeFile(script, R"(import http.server, ssl, sys
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b"should never arrive"
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
class Server(http.server.HTTPServer):
    def get_request(self):
        conn, addr = self.socket.accept()
        try:
            tls = context.wrap_socket(conn, server_side=True)
        except ssl.SSLError as e:
            print("refused", e.reason, flush=True)
            conn.close()
            raise
        print("accepted", flush=True)
        return tls, addr
server = Server(("127.0.0.1", 0), Handler)
server.timeout = 20
print(server.server_address[1], flush=True)
server.handle_request()
)");
    FILE* p = popen(("python3 '" + script + "' '" + cert + "' '" + key + "' 2>/dev/null").c_str(), "r");
    ASSERT_NE(nullptr, p);
    char line[256] = {};
    ASSERT_NE(nullptr, std::fgets(line, sizeof(line), p));
    const std::string url = "https://127.0.0.1:" + std::to_string(std::atoi(line)) + "/file";

    auto d = Fetch(url, Dest("tls.bin"));
    std::string verdict = std::fgets(line, sizeof(line), p) ? line : "";
    pclose(p);
    EXPECT_EQ(0, d->WholeFileDownloaded());
    EXPECT_EQ("", pvtest::readFile(Dest("tls.bin")));
    EXPECT_EQ(0u, verdict.rfind("refused", 0)) << verdict;  // the client broke off the handshake
}

TEST(InternetAccess, OpenAndClose)
{
    MyInternetAccess access;
    EXPECT_FALSE(access.IsOpen());
    EXPECT_EQ(1, access.Open("agent", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr));
    EXPECT_TRUE(access.IsOpen());
    access.Close();
    EXPECT_EQ(nullptr, access.InternetHandle());
    EXPECT_EQ(0, access.Open("agent", INTERNET_OPEN_TYPE_PROXY, nullptr, nullptr));  // a proxy type needs a proxy
    EXPECT_EQ(0, access.Open("agent", 77, nullptr, nullptr));
    EXPECT_FALSE(access.IsOpen());
    EXPECT_EQ(1, access.Open("agent", INTERNET_OPEN_TYPE_PROXY, "127.0.0.1:3128", "<local>;*.example"));
    // "Closing connection" for a handle without context: the receiver forgets its handle.
    InternetStatusDispatch(nullptr, 0, INTERNET_STATUS_CLOSING_CONNECTION, nullptr, 0);
    EXPECT_FALSE(access.IsOpen());
}

TEST(InternetAccess, VersionNumbers)
{
    MyInternetAccess access;
    EXPECT_EQ(IEVersion_Unknown, access.GetIEVersion());  // nothing here answers the query
    EXPECT_EQ(IEVersion_1_0, MyInternetAccess::IEVersionFromNumbers(1, 0));
    EXPECT_EQ(IEVersion_1_1, MyInternetAccess::IEVersionFromNumbers(1, 1));
    EXPECT_EQ(IEVersion_1_2, MyInternetAccess::IEVersionFromNumbers(1, 2));
    EXPECT_EQ(IEVersion_Unknown, MyInternetAccess::IEVersionFromNumbers(2, 0));
    EXPECT_EQ(IEVersion_Unknown, MyInternetAccess::IEVersionFromNumbers(1, 3));
}

TEST(InternetAccess, MaskedAddresses)
{
    const std::pair<const char*, const char*> cases[] = {
        {"https://h.example/apiv2/search/text/?query=drum%20loop&token=abc123",
         "https://h.example/apiv2/search/text/?query=***&token=***"},
        {"http://user:pw@h.example:8080/a/b?x", "http://h.example:8080/a/b?***"},
        {"http://h.example/a#frag", "http://h.example/a"},
        {"http://h.example/plain", "http://h.example/plain"},
        {"/small?token=t&&k=", "/small?token=***&&k=***"},
    };
    for (auto& [in, out] : cases)
        EXPECT_EQ(out, MaskUrlForLog(in)) << in;
    EXPECT_EQ("", MaskUrlForLog(nullptr));
}
}
