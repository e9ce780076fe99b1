// Disk files filled by a download from a server on the loopback interface.
#include "fileutil/CFileObj.h"
#include "fileutil/CInternetDownload.h"
#include "fileutil/MyInternetAccess.h"
#include "platform/lasterror.h"

#include "../src/DownloadWait.h"
#include "LoopbackHttpServer.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

// Own namespace: the test sources may be compiled as one unit.
namespace fileobj_download_tests
{
constexpr DWORD kSentinel = 0x12345678;

std::string body(size_t size)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>((i * 131) >> 3);
    return s;
}

class FileObjDownload : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(1, access.Open("streams-test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr)); }

    std::string readAll(CFileObj& f)
    {
        std::string s(static_cast<size_t>(f.Size()), '\0');
        f.Seek(0, 0);
        s.resize(static_cast<size_t>(std::max(0, f.Read(s.data(), static_cast<int>(s.size())))));
        return s;
    }

    pvtest::TempDir dir;
    pvtest::LoopbackHttpServer server;
    MyInternetAccess access;
};

TEST_F(FileObjDownload, WithoutADownloadTheCallsReportIt)
{
    CFileObj* f = new CFileObj();
    DWORD received = 7, total = 7;
    SetLastError(kSentinel);
    EXPECT_EQ(0, f->CompleteDownload(0));
    EXPECT_EQ(FILEOBJ_ERROR_NO_DOWNLOAD, GetLastError());
    SetLastError(kSentinel);
    EXPECT_EQ(0, f->DownloadWasSuccessful());
    EXPECT_EQ(FILEOBJ_ERROR_NO_DOWNLOAD, GetLastError());
    EXPECT_EQ(0, f->FileDownloading());
    EXPECT_EQ(0, f->GetDownloadAmounts(received, total));
    EXPECT_EQ(7u, received);
    EXPECT_EQ(nullptr, f->InternetDownload());

    MyInternetAccess closed;
    SetLastError(kSentinel);
    EXPECT_EQ(0, f->OpenFromInternet(&closed, server.url("/x").c_str(), dir.file("x").c_str()));
    EXPECT_EQ(FILEOBJ_ERROR_NO_INTERNET, GetLastError());
    EXPECT_EQ(0, DoesFileExist(dir.file("x").c_str()));

    pvtest::writeFile(dir.file("open.bin"), "abc");
    ASSERT_EQ(1, f->Open(dir.file("open.bin").c_str(), 0, 0));
    SetLastError(kSentinel);
    EXPECT_EQ(0, f->OpenFromInternet(&access, server.url("/x").c_str(), dir.file("x").c_str()));
    EXPECT_EQ(FILEOBJ_ERROR_ALREADY_OPEN, GetLastError());
    DeleteRefObject(&f);
}

TEST_F(FileObjDownload, FinishedDownloadIsReadyForReading)
{
    const std::string payload = body(300000); // more than one read of the download
    server.route("/sound.wav", [&](int fd, const pvtest::LoopbackHttpServer::Request&) {
        pvtest::LoopbackHttpServer::sendAll(fd, pvtest::LoopbackHttpServer::response(200, payload));
    });
    const std::string local = dir.file("sound.wav");

    CFileObj* f = new CFileObj();
    ASSERT_EQ(1, f->OpenFromInternet(&access, server.url("/sound.wav").c_str(), local.c_str()));
    EXPECT_EQ(1, f->References()); // the download does not keep its owner alive
    ASSERT_NE(nullptr, f->InternetDownload());
    WaitForDownloadThread(*f->InternetDownload());

    EXPECT_EQ(0, f->FileDownloading());
    EXPECT_EQ(1, f->DownloadWasSuccessful());
    DWORD received = 0, total = 0;
    EXPECT_EQ(0, f->GetDownloadAmounts(received, total)); // only while downloading
    ASSERT_EQ(1, f->CompleteDownload(0));
    EXPECT_EQ(1, f->IsOpen());
    EXPECT_EQ(0, f->WriteMode());
    EXPECT_EQ(static_cast<std::int64_t>(payload.size()), f->Size());
    EXPECT_EQ(payload, readAll(*f));
    EXPECT_NE(nullptr, f->InternetDownload()); // kept until the file object goes

    // The last release destroys the object with its download: the flag to
    // delete the file shows that the destructor ran.
    f->DeleteWhenClosed(true);
    DeleteRefObject(&f);
    EXPECT_EQ(nullptr, f);
    EXPECT_EQ(0, DoesFileExist(local.c_str()));
}

TEST_F(FileObjDownload, AmountsAreReportedWhileTheBodyArrives)
{
    const std::string payload = body(5000);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    server.route("/slow", [&, released](int fd, const pvtest::LoopbackHttpServer::Request&) {
        const std::string whole = pvtest::LoopbackHttpServer::response(200, payload);
        const size_t head = whole.size() - payload.size();
        pvtest::LoopbackHttpServer::sendAll(fd, whole.substr(0, head + 2000));
        released.wait();
        pvtest::LoopbackHttpServer::sendAll(fd, whole.substr(head + 2000));
    });

    CFileObj* f = new CFileObj();
    ASSERT_EQ(1, f->OpenFromInternet(&access, server.url("/slow").c_str(), dir.file("slow.bin").c_str()));
    // Wait for the first part; the deadline only ends a broken test.
    DWORD received = 0, total = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(f->GetDownloadAmounts(received, total) && received == 2000) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(2000u, received);
    EXPECT_EQ(5000u, total);
    EXPECT_EQ(1, f->FileDownloading());
    EXPECT_EQ(0, f->DownloadWasSuccessful());

    release.set_value();
    WaitForDownloadThread(*f->InternetDownload());
    EXPECT_EQ(1, f->DownloadWasSuccessful());
    ASSERT_EQ(1, f->CompleteDownload(0));
    EXPECT_EQ(payload, readAll(*f));
    DeleteRefObject(&f);
}

TEST_F(FileObjDownload, DiscardedDownloadLeavesNoFile)
{
    server.route("/gone", [&](int fd, const pvtest::LoopbackHttpServer::Request&) {
        pvtest::LoopbackHttpServer::sendAll(fd, pvtest::LoopbackHttpServer::response(200, body(100)));
    });
    const std::string local = dir.file("gone.bin");
    CFileObj* f = new CFileObj();
    ASSERT_EQ(1, f->OpenFromInternet(&access, server.url("/gone").c_str(), local.c_str()));
    WaitForDownloadThread(*f->InternetDownload());
    ASSERT_EQ(1, f->CompleteDownload(1));
    EXPECT_EQ(0, f->IsOpen());
    EXPECT_EQ(0, DoesFileExist(local.c_str()));
    EXPECT_EQ("", std::string(f->FilePath()));
    DeleteRefObject(&f);
    EXPECT_EQ(nullptr, f);
}
} // namespace fileobj_download_tests
