#include "fileutil/CInternetDownload.h"

#include "fileutil/CFileObj.h"
#include "fileutil/Log.h"
#include "fileutil/MyInternetAccess.h"
#include "DownloadWait.h"
#include "InternetRoot.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace
{
constexpr long kPieceMax = 256000;   // the largest piece handed to the destination
constexpr int kMaxRedirects = 30;
constexpr int kPollMs = 10;

unsigned HandleText(void* handle)
{
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(handle));
}

bool IsHttpScheme(const std::string& scheme)
{
    return scheme == "http" || scheme == "https";
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Resolves target against base (empty: target must be absolute). Scheme comes back in lower case.
bool ResolveUrl(const std::string& base, const std::string& target, std::string& url, std::string& scheme,
                std::string& host)
{
    CURLU* h = curl_url();
    if (!h)
        return false;
    bool ok = true;
    if (!base.empty())
        ok = curl_url_set(h, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK;
    ok = ok && curl_url_set(h, CURLUPART_URL, target.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
    char* part = nullptr;
    if (ok && curl_url_get(h, CURLUPART_SCHEME, &part, 0) == CURLUE_OK)
    {
        scheme = part;
        std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        curl_free(part);
    }
    else
        ok = false;
    if (ok && curl_url_get(h, CURLUPART_URL, &part, 0) == CURLUE_OK)
    {
        url = part;
        curl_free(part);
    }
    else
        ok = false;
    host.clear();
    if (ok && curl_url_get(h, CURLUPART_HOST, &part, 0) == CURLUE_OK)
    {
        host = part;
        curl_free(part);
    }
    curl_url_cleanup(h);
    return ok;
}
}

// The request while it is open: libcurl handles and the state of the response
// in progress. Created and released on the download thread only.
struct CInternetDownload::Transfer
{
    std::shared_ptr<pvnet::InternetRoot> root;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    std::string url;       // the address being fetched (after redirects)
    std::string scheme;
    int redirects = 0;

    long status = 0;        // of the response in progress
    std::string location;
    DWORD headerBytes = 0;
    bool headersDone = false;      // a final 2xx response's headers are complete
    bool redirectPending = false;  // a 3xx with a Location: its body is skipped
    bool badStatus = false;
    bool writeFailed = false;
    bool done = false;
    CURLcode result = CURLE_OK;
    std::uint64_t received = 0;

    void ResetResponse()
    {
        status = 0;
        location.clear();
        headerBytes = 0;
        headersDone = redirectPending = badStatus = false;
    }

    // libcurl callbacks; all run on the download thread inside Perform (under the lock).
    static size_t OnHeader(char* data, size_t size, size_t count, void* user)
    {
        auto* d = static_cast<CInternetDownload*>(user);
        Transfer& t = *d->mTransfer;
        const size_t length = size * count;
        std::string_view line = Trim(std::string_view(data, length));
        if (StartsWithNoCase(line, "HTTP/"))
        {
            t.ResetResponse();
            size_t space = line.find(' ');
            if (space != std::string_view::npos)
                t.status = std::strtol(std::string(line.substr(space + 1, 3)).c_str(), nullptr, 10);
        }
        t.headerBytes += static_cast<DWORD>(length);
        if (!line.empty())
        {
            if (StartsWithNoCase(line, "location:"))
                t.location = std::string(Trim(line.substr(9)));
            return length;
        }
        // The blank line that ends a header block.
        if (t.status >= 100 && t.status < 200)
        {
            d->Report(INTERNET_STATUS_INTERMEDIATE_RESPONSE, nullptr, 0);
            return length;
        }
        DWORD bytes = t.headerBytes;
        d->Report(INTERNET_STATUS_RESPONSE_RECEIVED, &bytes, sizeof(bytes));
        d->mConnected = 1;
        if (t.status >= 300 && t.status < 400 && !t.location.empty())
        {
            t.redirectPending = true;
            return 0;  // stops this response; Perform follows the redirect
        }
        if (t.status < 200 || t.status >= 300)
        {
            t.badStatus = true;
            LogFmtA("Internet File Status [%x]: The server answered with status %ld\r\n", HandleText(t.easy),
                    t.status);
            return 0;  // an error page is not the file
        }
        t.headersDone = true;
        return length;
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user)
    {
        auto* d = static_cast<CInternetDownload*>(user);
        Transfer& t = *d->mTransfer;
        const size_t length = size * count;
        std::lock_guard<std::recursive_mutex> g(d->mLock);
        if (d->mTerminated || !t.headersDone)
            return 0;
        d->mBytesDownloaded += static_cast<DWORD>(length);
        t.received += length;
        int written = 0;
        if (d->mDestination && d->mDestination->IsOpen())
            written = d->mDestination->Write(data, static_cast<int>(length));
        if (written < 0 || static_cast<size_t>(written) != length)
        {
            t.writeFailed = true;
            return 0;
        }
        return length;
    }

    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        auto* d = static_cast<CInternetDownload*>(user);
        return (d->mTerminated || d->mTransfer->root->closed) ? 1 : 0;
    }

    static curl_socket_t OnOpenSocket(void* user, curlsocktype, struct curl_sockaddr* address)
    {
        auto* d = static_cast<CInternetDownload*>(user);
        char ip[INET6_ADDRSTRLEN] = {};
        if (address->family == AF_INET)
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&address->addr)->sin_addr, ip, sizeof(ip));
        else if (address->family == AF_INET6)
            inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&address->addr)->sin6_addr, ip, sizeof(ip));
        d->Report(INTERNET_STATUS_NAME_RESOLVED, ip, static_cast<DWORD>(std::strlen(ip) + 1));
        d->Report(INTERNET_STATUS_CONNECTING_TO_SERVER, ip, static_cast<DWORD>(std::strlen(ip) + 1));
        return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    }

    static int OnCloseSocket(void* user, curl_socket_t socket)
    {
        auto* d = static_cast<CInternetDownload*>(user);
        d->Report(INTERNET_STATUS_CLOSING_CONNECTION, nullptr, 0);
        int result = close(socket);
        d->Report(INTERNET_STATUS_CONNECTION_CLOSED, nullptr, 0);
        return result;
    }

    // Connected, the request is about to be sent.
    static int OnPrereq(void* user, char* primaryIp, char*, int, int)
    {
        auto* d = static_cast<CInternetDownload*>(user);
        d->Report(INTERNET_STATUS_CONNECTED_TO_SERVER, primaryIp,
                  static_cast<DWORD>(std::strlen(primaryIp) + 1));
        d->Report(INTERNET_STATUS_SENDING_REQUEST, nullptr, 0);
        return d->mTerminated ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
    }

    static int OnDebug(CURL*, curl_infotype type, char*, size_t size, void* user)
    {
        if (type == CURLINFO_HEADER_OUT)
        {
            auto* d = static_cast<CInternetDownload*>(user);
            DWORD bytes = static_cast<DWORD>(size);
            d->Report(INTERNET_STATUS_REQUEST_SENT, &bytes, sizeof(bytes));
            d->Report(INTERNET_STATUS_RECEIVING_RESPONSE, nullptr, 0);
        }
        return 0;
    }
};

CInternetDownload::CInternetDownload() = default;

CInternetDownload::CInternetDownload(void* root, const char* address, CFileObj* destination)
{
    StartDownload(root, address, destination);
}

CInternetDownload::~CInternetDownload()
{
    TerminateDownload();
    JoinThread();
    if (mDestination)
    {
        CFileObj* destination = mDestination;
        mDestination = nullptr;
        DeleteRefObject(&destination);
    }
}

int CInternetDownload::StartDownload(void* root, const char* address, CFileObj* destination)
{
    std::lock_guard<std::recursive_mutex> g(mLock);
    if (mStarted)
        return 0;  // one download per object
    mRootHandle = root;
    if (destination)
    {
        destination->AddReference();
        destination->SetFlushWriting();
    }
    mDestination = destination;
    const char* text = address ? address : "";
    const size_t length = std::strlen(text);
    mAddressTooLong = length >= sizeof(mAddress);
    std::memcpy(mAddress, text, std::min(length, sizeof(mAddress) - 1));
    mAddress[std::min(length, sizeof(mAddress) - 1)] = 0;
    mLastIPAddress[0] = 0;
    try
    {
        mThread = std::thread(&CInternetDownload::ThreadMain, this);
    }
    catch (...)
    {
        mMoreToRead = 0;
        return 0;
    }
    mStarted = true;
    return 1;
}

int CInternetDownload::StartDownload(void* root, const char* address, const char* localPath, int)
{
    if (mStarted)
        return 0;
    mFileSize = 0;
    CFileObj* file = new (std::nothrow) CFileObj();
    if (!file)
        return 0;
    if (!localPath || !file->Create(localPath))
    {
        DeleteRefObject(&file);
        return 0;
    }
    file->SetFlushWriting();
    const int result = StartDownload(root, address, file);
    DeleteRefObject(&file);  // the download keeps its own reference
    return result;
}

void CInternetDownload::ThreadMain()
{
    SetThreadAlive(true);
    if (StartDownloadFromThread())
    {
        DetermineSize();
        while (MoreToRead())
        {
            Idle();
            if (MoreToRead())
                WaitForActivity();
        }
    }
    {
        std::lock_guard<std::recursive_mutex> g(mLock);
        ReleaseTransfer();
    }
    SetThreadAlive(false);
}

bool CInternetDownload::OpenRequest()
{
    auto root = pvnet::FindRoot(mRootHandle);
    if (!root || root->closed || mAddressTooLong)
        return false;
    std::string url, scheme, host;
    if (!ResolveUrl(std::string(), mAddress, url, scheme, host) || !IsHttpScheme(scheme))
    {
        LogFmtA("Internet File Status: Refused to open '%s': only http and https addresses are fetched\r\n",
                MaskUrlForLog(mAddress).c_str());
        return false;
    }
    auto t = std::make_unique<Transfer>();
    t->root = root;
    t->url = url;
    t->scheme = scheme;
    t->multi = curl_multi_init();
    t->easy = curl_easy_init();
    if (!t->multi || !t->easy)
    {
        if (t->easy)
            curl_easy_cleanup(t->easy);
        if (t->multi)
            curl_multi_cleanup(t->multi);
        return false;
    }
    mTransfer = std::move(t);
    CURL* e = mTransfer->easy;
    Report(INTERNET_STATUS_HANDLE_CREATED, nullptr, 0);

    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);  // followed by Redirect, which checks the scheme
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
#ifdef CURLOPT_QUICK_EXIT
    // Termination must not wait for a name lookup that hangs.
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
#endif
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kPieceMax);
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    if (!root->agent.empty())
        curl_easy_setopt(e, CURLOPT_USERAGENT, root->agent.c_str());
    if (root->accessType == INTERNET_OPEN_TYPE_DIRECT)
        curl_easy_setopt(e, CURLOPT_PROXY, "");
    else if (root->accessType == INTERNET_OPEN_TYPE_PROXY)
    {
        curl_easy_setopt(e, CURLOPT_PROXY, root->proxy.c_str());
        curl_easy_setopt(e, CURLOPT_NOPROXY, root->noProxy.c_str());
    }
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &Transfer::OnOpenSocket);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, &Transfer::OnCloseSocket);
    curl_easy_setopt(e, CURLOPT_CLOSESOCKETDATA, this);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &Transfer::OnPrereq);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, this);
    curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &Transfer::OnDebug);
    curl_easy_setopt(e, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);  // feeds OnDebug only

    Report(INTERNET_STATUS_RESOLVING_NAME, host.data(), static_cast<DWORD>(host.size() + 1));
    return curl_multi_add_handle(mTransfer->multi, e) == CURLM_OK;
}

int CInternetDownload::StartDownloadFromThread()
{
    bool opened = false;
    {
        std::lock_guard<std::recursive_mutex> g(mLock);
        ReleaseTransfer();
        mBytesDownloaded = 0;
        mDownloadingNow = true;
        opened = !mTerminated && OpenRequest();
    }
    // Wait for the headers of the final response; the lock is free while waiting.
    while (opened)
    {
        {
            std::lock_guard<std::recursive_mutex> g(mLock);
            if (mTerminated)
                break;
            Perform();
            if (mTransfer->headersDone)
                return 1;
            if (mTransfer->done)
                break;
        }
        WaitForActivity();
    }
    std::lock_guard<std::recursive_mutex> g(mLock);
    mDownloadingNow = false;
    EndDownload(false);
    return 0;
}

int CInternetDownload::DetermineSize()
{
    std::lock_guard<std::recursive_mutex> g(mLock);
    if (!mTransfer || !mTransfer->easy)
        return 0;
    curl_off_t length = -1;
    if (curl_easy_getinfo(mTransfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0)
        return 0;
    mFileSize = static_cast<DWORD>(std::min<curl_off_t>(length, 0xFFFFFFFF));
    return 1;
}

void CInternetDownload::Perform()
{
    Transfer& t = *mTransfer;
    int running = 0;
    curl_multi_perform(t.multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(t.multi, &left))
    {
        if (message->msg != CURLMSG_DONE)
            continue;
        if (t.redirectPending && !mTerminated && Redirect())
            continue;
        t.done = true;
        t.result = message->data.result;
    }
}

bool CInternetDownload::Redirect()
{
    Transfer& t = *mTransfer;
    t.redirectPending = false;
    if (++t.redirects > kMaxRedirects)
        return false;
    std::string url, scheme, host;
    if (!ResolveUrl(t.url, t.location, url, scheme, host) || !IsHttpScheme(scheme))
    {
        LogFmtA("Internet File Status [%x]: Refused to redirect to '%s': only http and https addresses are "
                "fetched\r\n",
                HandleText(t.easy), MaskUrlForLog(t.location.c_str()).c_str());
        return false;
    }
    std::string masked = MaskUrlForLog(url.c_str());
    Report(INTERNET_STATUS_REDIRECT, masked.data(), static_cast<DWORD>(masked.size() + 1));
    if (scheme != t.scheme)
        Report(INTERNET_STATUS_STATE_CHANGE, nullptr, 0);
    curl_multi_remove_handle(t.multi, t.easy);
    curl_easy_setopt(t.easy, CURLOPT_URL, url.c_str());
    t.url = url;
    t.scheme = scheme;
    t.ResetResponse();
    Report(INTERNET_STATUS_RESOLVING_NAME, host.data(), static_cast<DWORD>(host.size() + 1));
    return curl_multi_add_handle(t.multi, t.easy) == CURLM_OK;
}

void CInternetDownload::Idle()
{
    std::lock_guard<std::recursive_mutex> g(mLock);
    if (!mTransfer || !mTransfer->easy || !mConnected || !mMoreToRead)
        return;
    Perform();
    Transfer& t = *mTransfer;
    if (!t.done)
        return;
    bool complete = t.result == CURLE_OK && t.headersDone && !t.writeFailed;
    if (complete)
    {
        // A body cut short of its Content-Length is not the file.
        curl_off_t length = -1;
        curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        complete = length < 0 || static_cast<std::uint64_t>(length) == t.received;
    }
    if (!complete && !t.writeFailed && !mTerminated)
        LogFmtA("[%d] - Failed on InternetQueryDataAvailable in CFileDownload::Idle()!\r\n",
                static_cast<int>(t.result));
    EndDownload(complete);
}

void CInternetDownload::EndDownload(bool wholeFile)
{
    if (wholeFile)
        mWholeFileDownloaded = 1;
    TerminateDownload();  // on the download thread: does not wait for itself
}

void CInternetDownload::TerminateDownload()
{
    {
        std::lock_guard<std::recursive_mutex> g(mLock);
        if (!mTerminated.exchange(1))
        {
            // The thread closes the request itself; wake it from its wait.
            if (mTransfer && mTransfer->multi)
                curl_multi_wakeup(mTransfer->multi);
        }
        if (mDestination && mDestination->IsOpen())
            mDestination->Close();
        mMoreToRead = 0;
    }
    if (std::this_thread::get_id() != mThread.get_id())
        JoinThread();
}

void CInternetDownload::JoinThread()
{
    std::lock_guard<std::mutex> g(mJoinLock);
    if (mThread.joinable() && std::this_thread::get_id() != mThread.get_id())
        mThread.join();
}

void CInternetDownload::WaitForActivity()
{
    // Only this thread creates and releases the transfer, so no lock is needed to read it.
    CURLM* multi = mTransfer ? mTransfer->multi : nullptr;
    if (multi)
        curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
}

void CInternetDownload::ReleaseTransfer()
{
    if (!mTransfer)
        return;
    Transfer& t = *mTransfer;
    if (t.multi && t.easy)
        curl_multi_remove_handle(t.multi, t.easy);
    if (t.multi)
        curl_multi_cleanup(t.multi);
    t.multi = nullptr;
    if (t.easy)
    {
        Report(INTERNET_STATUS_HANDLE_CLOSING, nullptr, 0);
        curl_easy_cleanup(t.easy);
    }
    mTransfer.reset();
}

void CInternetDownload::Report(DWORD status, void* info, DWORD infoLength)
{
    if (!mTransfer || !mTransfer->root)
        return;
    if (auto callback = mTransfer->root->callback.load())
        callback(mTransfer->easy, reinterpret_cast<DWORD_PTR>(this), status, info, infoLength);
}

char* CInternetDownload::DestFilePath()
{
    return mDestination ? mDestination->FilePath() : nullptr;
}

void CInternetDownload::DownloadStatusCallback(void* handle, DWORD status, void* info, DWORD infoLength)
{
    const unsigned h = HandleText(handle);
    const char* text = info ? static_cast<const char*>(info) : "";
    const int number = info ? static_cast<int>(*static_cast<const DWORD*>(info)) : 0;
    switch (status)
    {
    case INTERNET_STATUS_RESOLVING_NAME:
        LogFmtA("Internet File Status [%x]: Looking up the IP address of '%s'\r\n", h, text);
        break;
    case INTERNET_STATUS_NAME_RESOLVED:
    {
        LogFmtA("Internet File Status [%x]: Successfully found the IP address of the name '%s'\r\n", h, text);
        std::lock_guard<std::recursive_mutex> g(mLock);
        const size_t n = std::min<size_t>(std::strlen(text), 64);
        std::memcpy(mLastIPAddress, text, n);
        mLastIPAddress[n] = 0;
        break;
    }
    case INTERNET_STATUS_CONNECTING_TO_SERVER:
        LogFmtA("Internet File Status [%x]: Connecting to Server %s \r\n", h, text);
        break;
    case INTERNET_STATUS_CONNECTED_TO_SERVER:
        LogFmtA("Internet File Status [%x]: Successfully connected to Server %s \r\n", h, text);
        mConnected = 1;
        break;
    case INTERNET_STATUS_SENDING_REQUEST:
        LogFmtA("Internet File Status [%x]: INTERNET_STATUS_SENDING_REQUEST :  Sending the information request to "
                "the server.\r\n",
                h);
        mConnected = 1;
        break;
    case INTERNET_STATUS_REQUEST_SENT:
        LogFmtA("Internet File Status: Successfully sent the information request of %d bytes\r\n", number);
        break;
    case INTERNET_STATUS_RECEIVING_RESPONSE:
        LogFmtA("Internet File Status [%x]: INTERNET_STATUS_RECEIVING_RESPONSE :  Waiting for the server to respond "
                "to a request.\r\n",
                h);
        break;
    case INTERNET_STATUS_RESPONSE_RECEIVED:
        LogFmtA("Internet File Status: Successfully received a response of %d from the server\r\n", number);
        break;
    case INTERNET_STATUS_CLOSING_CONNECTION:
        LogFmtA("Internet File Status [%x]:Closing Connection.\r\n", h);
        break;
    case INTERNET_STATUS_CONNECTION_CLOSED:
        LogFmtA("Internet File Status [%x]: INTERNET_STATUS_CONNECTION_CLOSED Closed Connection.\r\n", h);
        break;
    case INTERNET_STATUS_HANDLE_CREATED:
        LogFmtA("Internet File Status [%x]: INTERNET_STATUS_HANDLE_CREATED : This handle is now created!\r\n", h);
        break;
    case INTERNET_STATUS_HANDLE_CLOSING:
        LogFmtA("Internet File Status [%x]: INTERNET_STATUS_HANDLE_CLOSING : This handle value is now "
                "terminated!\r\n",
                h);
        break;
    case INTERNET_STATUS_REQUEST_COMPLETE:
        Log("Internet File Status: INTERNET_STATUS_REQUEST_COMPLETE :  An asynchronous operation has been "
            "completed.\r\n");
        break;
    case INTERNET_STATUS_REDIRECT:
        LogFmtA("Internet File Status [%x]: An HTTP request is about to automatically redirect to '%s'\r\n", h,
                MaskUrlForLog(text).c_str());
        break;
    case INTERNET_STATUS_INTERMEDIATE_RESPONSE:
        Log("Internet File Status: INTERNET_STATUS_INTERMEDIATE_RESPONSE : Received an intermediate (100 level) "
            "status code message from the server!\r\n");
        break;
    case INTERNET_STATUS_STATE_CHANGE:
        Log("Internet File Status: INTERNET_STATUS_STATE_CHANGE :  Moved between a secure (HTTPS) and a nonsecure "
            "(HTTP) site.\r\n");
        break;
    default:
        break;
    }
}

void WaitForDownloadThread(CInternetDownload& download)
{
    download.JoinThread();
}

int GetInternetFile(const char* address, const char* localPath, int flags)
{
    void* root = pvnet::OpenRoot("Orvendale", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr);
    if (!root)
        return 0;
    pvnet::SetRootCallback(root, &InternetStatusDispatch);
    int result = 0;
    {
        CInternetDownload download;
        if (download.StartDownload(root, address, localPath, flags))
        {
            download.JoinThread();  // wait for the end, then tell whether it succeeded
            result = download.WholeFileDownloaded();
        }
    }
    pvnet::CloseRoot(root);
    return result;
}
