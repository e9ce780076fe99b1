#include "fileutil/MyInternetAccess.h"

#include "fileutil/CInternetDownload.h"
#include "fileutil/Log.h"
#include "InternetRoot.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace pvnet
{
namespace
{
std::mutex gRootsLock;
std::unordered_map<void*, std::shared_ptr<InternetRoot>>& Roots()
{
    static auto* roots = new std::unordered_map<void*, std::shared_ptr<InternetRoot>>();
    return *roots;
}

// WinINet separates bypass entries with ';' or blanks; libcurl wants commas.
// "<local>" (names without dots) has no libcurl form and is left out.
std::string BypassListForCurl(const char* bypass)
{
    std::string out;
    if (!bypass)
        return out;
    std::string entry;
    auto flush = [&] {
        if (!entry.empty() && entry != "<local>")
        {
            if (!out.empty())
                out += ',';
            out += entry;
        }
        entry.clear();
    };
    for (const char* p = bypass; *p; ++p)
    {
        if (*p == ';' || *p == ' ' || *p == '\t' || *p == ',')
            flush();
        else
            entry += *p;
    }
    flush();
    return out;
}
}

bool EnsureCurl()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ok;
}

void* OpenRoot(const char* agent, DWORD accessType, const char* proxy, const char* proxyBypass)
{
    if (!EnsureCurl())
        return nullptr;
    auto root = std::make_shared<InternetRoot>();
    root->agent = agent ? agent : "";
    root->accessType = accessType;
    switch (accessType)
    {
    case INTERNET_OPEN_TYPE_PRECONFIG:
    case INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY:
    case INTERNET_OPEN_TYPE_DIRECT:
        break;
    case INTERNET_OPEN_TYPE_PROXY:
        if (!proxy || !*proxy)
            return nullptr;
        root->proxy = proxy;
        root->noProxy = BypassListForCurl(proxyBypass);
        break;
    default:
        return nullptr;
    }
    void* handle = root.get();
    std::lock_guard<std::mutex> g(gRootsLock);
    Roots().emplace(handle, std::move(root));
    return handle;
}

std::shared_ptr<InternetRoot> FindRoot(void* handle)
{
    if (!handle)
        return nullptr;
    std::lock_guard<std::mutex> g(gRootsLock);
    auto it = Roots().find(handle);
    return it == Roots().end() ? nullptr : it->second;
}

bool SetRootCallback(void* handle, INTERNET_STATUS_CALLBACK callback)
{
    auto root = FindRoot(handle);
    if (!root)
        return false;
    root->callback = callback;
    return true;
}

bool CloseRoot(void* handle)
{
    std::shared_ptr<InternetRoot> root;
    {
        std::lock_guard<std::mutex> g(gRootsLock);
        auto it = Roots().find(handle);
        if (it == Roots().end())
            return false;
        root = std::move(it->second);
        Roots().erase(it);
    }
    if (auto cb = root->callback.load())
        cb(handle, 0, INTERNET_STATUS_HANDLE_CLOSING, nullptr, 0);
    // Requests still running under this root see the flag and stop.
    root->closed = true;
    return true;
}
}

namespace
{
// The most recently constructed MyInternetAccess; guarded so that a status
// cannot reach an object while it is being destroyed.
std::mutex gReceiverLock;
MyInternetAccess* gReceiver = nullptr;

const char* Text(void* info) { return info ? static_cast<const char*>(info) : ""; }
int Number(void* info) { return info ? static_cast<int>(*static_cast<const DWORD*>(info)) : 0; }
}

void InternetStatusDispatch(void* handle, DWORD_PTR context, DWORD status, void* info, DWORD infoLength)
{
    if (context)
    {
        reinterpret_cast<CInternetDownload*>(context)->DownloadStatusCallback(handle, status, info, infoLength);
        return;
    }
    std::lock_guard<std::mutex> g(gReceiverLock);
    if (gReceiver)
        gReceiver->InternetStatusCallback(handle, context, status, info, infoLength);
}

MyInternetAccess::MyInternetAccess()
{
    std::lock_guard<std::mutex> g(gReceiverLock);
    gReceiver = this;
}

MyInternetAccess::~MyInternetAccess()
{
    Close();
    std::lock_guard<std::mutex> g(gReceiverLock);
    if (gReceiver == this)
        gReceiver = nullptr;
}

int MyInternetAccess::Open(const char* agent, DWORD accessType, const char* proxy, const char* proxyBypass)
{
    Close();
    void* handle = pvnet::OpenRoot(agent, accessType, proxy, proxyBypass);
    if (!handle)
        return 0;
    pvnet::SetRootCallback(handle, &InternetStatusDispatch);
    std::lock_guard<std::recursive_mutex> g(mLock);
    mRoot = handle;
    return 1;
}

void MyInternetAccess::Close()
{
    std::lock_guard<std::recursive_mutex> g(mLock);
    if (!mRoot)
        return;
    void* handle = mRoot;
    mRoot = nullptr;
    pvnet::CloseRoot(handle);
}

void MyInternetAccess::InternetStatusCallback(void* handle, DWORD_PTR context, DWORD status, void* info,
                                              DWORD infoLength)
{
    switch (status)
    {
    case INTERNET_STATUS_RESOLVING_NAME:
        LogFmtA("Internet Status: Looking up the IP address of '%s'\r\n", Text(info));
        break;
    case INTERNET_STATUS_NAME_RESOLVED:
        LogFmtA("Internet Status: Successfully found the IP address of the name '%s'\r\n", Text(info));
        break;
    case INTERNET_STATUS_CONNECTING_TO_SERVER:
        LogFmtA("Internet Status: Connecting to Server %s \r\n", Text(info));
        break;
    case INTERNET_STATUS_CONNECTED_TO_SERVER:
        LogFmtA("Internet Status: Successfully connected to Server %s \r\n", Text(info));
        break;
    case INTERNET_STATUS_SENDING_REQUEST:
        Log("Internet Status: INTERNET_STATUS_SENDING_REQUEST :  Sending the information request to the server.\r\n");
        break;
    case INTERNET_STATUS_REQUEST_SENT:
        LogFmtA("Internet Status: Successfully sent the information request of %d bytes\r\n", Number(info));
        break;
    case INTERNET_STATUS_RECEIVING_RESPONSE:
        Log("Internet Status: INTERNET_STATUS_RECEIVING_RESPONSE :  Waiting for the server to respond to a "
            "request.\r\n");
        break;
    case INTERNET_STATUS_RESPONSE_RECEIVED:
        LogFmtA("Internet Status: Successfully received a response of %d from the server\r\n", Number(info));
        break;
    case INTERNET_STATUS_CTL_RESPONSE_RECEIVED:
        Log("Internet Status: INTERNET_STATUS_CTL_RESPONSE_RECEIVED : Not currently implemented!\r\n");
        break;
    case INTERNET_STATUS_PREFETCH:
        Log("Internet Status: INTERNET_STATUS_PREFETCH : Not currently implemented!\r\n");
        break;
    case INTERNET_STATUS_CLOSING_CONNECTION:
        Log("Internet Status:Closing Connection\r\n");
        mRoot = nullptr;  // forgotten, not closed
        break;
    case INTERNET_STATUS_CONNECTION_CLOSED:
        Log("Internet Status:Closed Connection\r\n");
        break;
    case INTERNET_STATUS_HANDLE_CREATED:
        Log("Internet Status: INTERNET_STATUS_HANDLE_CREATED : This handle is now created !\r\n");
        break;
    case INTERNET_STATUS_HANDLE_CLOSING:
        Log("Internet Status: INTERNET_STATUS_HANDLE_CLOSING : This handle value is now terminated!\r\n");
        break;
    case INTERNET_STATUS_REQUEST_COMPLETE:
        Log("Internet Status: INTERNET_STATUS_REQUEST_COMPLETE :  Waiting for the server to respond to a "
            "request.\r\n");
        break;
    case INTERNET_STATUS_REDIRECT:
        LogFmtA("Internet Status: An HTTP request is about to automatically redirect to '%s'\r\n",
                MaskUrlForLog(Text(info)).c_str());
        break;
    case INTERNET_STATUS_INTERMEDIATE_RESPONSE:
        Log("Internet Status: INTERNET_STATUS_INTERMEDIATE_RESPONSE : Received an intermediate (100 level) status "
            "code message from the server!\r\n");
        break;
    case INTERNET_STATUS_STATE_CHANGE:
        Log("Internet Status: INTERNET_STATUS_STATE_CHANGE :  Moved between a secure (HTTPS) and a nonsecure "
            "(HTTP) site.\r\n");
        break;
    default:
        break;
    }
}

TIEVersion MyInternetAccess::GetIEVersion()
{
    return IEVersion_Unknown;
}

TIEVersion MyInternetAccess::IEVersionFromNumbers(DWORD major, DWORD minor)
{
    if (major != 1 || minor > 2)
        return IEVersion_Unknown;
    return static_cast<TIEVersion>(minor);
}

std::string MaskUrlForLog(const char* url)
{
    if (!url)
        return {};
    std::string s(url);
    std::string out;
    size_t pos = 0;
    size_t scheme = s.find("://");
    size_t firstDelim = s.find_first_of("/?#");
    if (scheme != std::string::npos && (firstDelim == std::string::npos || scheme < firstDelim))
    {
        out = s.substr(0, scheme + 3);
        pos = scheme + 3;
        size_t end = s.find_first_of("/?#", pos);
        std::string authority = s.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        size_t at = authority.rfind('@');
        out += at == std::string::npos ? authority : authority.substr(at + 1);
        pos = end == std::string::npos ? s.size() : end;
    }
    size_t pathEnd = s.find_first_of("?#", pos);
    out += s.substr(pos, pathEnd == std::string::npos ? std::string::npos : pathEnd - pos);
    if (pathEnd == std::string::npos || s[pathEnd] == '#')
        return out;
    size_t queryEnd = s.find('#', pathEnd);
    std::string query = s.substr(pathEnd + 1, queryEnd == std::string::npos ? std::string::npos
                                                                             : queryEnd - pathEnd - 1);
    out += '?';
    size_t start = 0;
    bool first = true;
    while (start <= query.size())
    {
        size_t amp = query.find('&', start);
        std::string item = query.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        if (!first)
            out += '&';
        first = false;
        size_t eq = item.find('=');
        if (eq != std::string::npos)
            out += item.substr(0, eq + 1) + "***";
        else if (!item.empty())
            out += "***";
        if (amp == std::string::npos)
            break;
        start = amp + 1;
    }
    return out;
}
