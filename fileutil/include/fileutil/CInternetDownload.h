// One HTTP(S) download into a stream, on a thread of its own; the owner polls
// the counters and flags. Transfers run over libcurl.
#pragma once

#include "platform/wintypes.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class CFileObj;

class CInternetDownload
{
public:
    CInternetDownload();
    // As the default constructor, then StartDownload(root, address, destination).
    CInternetDownload(void* root, const char* address, CFileObj* destination);
    // Terminates the download (the thread is joined), releases the destination.
    ~CInternetDownload();
    CInternetDownload(const CInternetDownload&) = delete;
    CInternetDownload& operator=(const CInternetDownload&) = delete;

    // Takes a reference on destination, makes it flush each write, copies the
    // address and starts the download thread. Returns whether the thread started.
    // Only http and https addresses are fetched (redirects included).
    int StartDownload(void* root, const char* address, CFileObj* destination);
    // Creates the local file and downloads into it; 0 when it cannot be created.
    int StartDownload(void* root, const char* address, const char* localPath, int unused);

    // Run by the download thread: opens the request and waits for the response
    // headers. 0 when the address cannot be opened (the download then ends).
    int StartDownloadFromThread();
    // Reads the response's Content-Length into the file size; whether there was one.
    int DetermineSize();
    // One polling step of the download thread.
    void Idle();
    void DownloadStatusCallback(void* handle, DWORD status, void* info, DWORD infoLength);
    // Ends the download; waits for the thread unless called on it (so never call it
    // while holding Lock()). Safe to call again.
    void TerminateDownload();

    DWORD FileSize() const { return mFileSize.load(); }
    bool GotFileSize() const { return mFileSize.load() != 0; }
    DWORD BytesDownload() const { return mBytesDownloaded.load(); }
    int MoreToRead() const { return mMoreToRead.load(); }
    int WholeFileDownloaded() const { return mWholeFileDownloaded.load(); }
    bool DownloadingNow() const { return mDownloadingNow.load(); }
    void SetThreadAlive(bool alive) { mDownloadingNow = alive; }
    // The server address seen while resolving the name (read it under Lock()).
    char* LastIPAddressAccessed() { return mLastIPAddress; }
    // The destination file's stored path, or null without a destination.
    char* DestFilePath();
    void Lock() { mLock.lock(); }
    void Unlock() { mLock.unlock(); }

private:
    struct Transfer;
    friend int GetInternetFile(const char* address, const char* localPath, int flags);
    friend void WaitForDownloadThread(CInternetDownload& download);

    void ThreadMain();
    // Ends the download from its own thread (the thread is not waited for).
    void EndDownload(bool wholeFile);
    // Waits for the download thread to finish (never from the thread itself).
    void JoinThread();
    void Report(DWORD status, void* info, DWORD infoLength);
    // Drives the transfer without blocking; follows redirects; notes its end.
    void Perform();
    bool OpenRequest();
    void WaitForActivity();
    void ReleaseTransfer();
    bool Redirect();

    char mAddress[2048] = {};
    bool mAddressTooLong = false;
    std::atomic<DWORD> mFileSize{0};
    std::atomic<DWORD> mBytesDownloaded{0};
    CFileObj* mDestination = nullptr;
    std::recursive_mutex mLock;
    std::unique_ptr<Transfer> mTransfer;  // the request (libcurl handles) while open
    std::thread mThread;
    std::mutex mJoinLock;
    bool mStarted = false;
    std::atomic<int> mMoreToRead{1};
    std::atomic<int> mConnected{0};
    std::atomic<int> mTerminated{0};
    std::atomic<int> mWholeFileDownloaded{0};
    void* mRootHandle = nullptr;
    std::atomic<bool> mDownloadingNow{false};
    char mLastIPAddress[128] = {};
};

// Downloads address into localPath with a root handle of its own (agent
// "Orvendale", the system's settings) and waits for the end. Returns 1 when
// the whole file arrived, else 0.
int GetInternetFile(const char* address, const char* localPath, int flags);
