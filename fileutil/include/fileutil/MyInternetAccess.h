// The process's internet root handle and the status receiver for handles
// that carry no context of their own. Transfers run over libcurl; the root
// handle holds the agent text and proxy settings that every request under it uses.
#pragma once

#include "platform/wintypes.h"

#include <atomic>
#include <mutex>
#include <string>

// Access types for MyInternetAccess::Open.
constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;   // the system's settings (proxy variables)
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;      // no proxy
constexpr DWORD INTERNET_OPEN_TYPE_PROXY = 3;       // the proxy given, with its bypass list
constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY = 4;

// Status codes reported to the status callbacks.
constexpr DWORD INTERNET_STATUS_RESOLVING_NAME = 10;
constexpr DWORD INTERNET_STATUS_NAME_RESOLVED = 11;
constexpr DWORD INTERNET_STATUS_CONNECTING_TO_SERVER = 20;
constexpr DWORD INTERNET_STATUS_CONNECTED_TO_SERVER = 21;
constexpr DWORD INTERNET_STATUS_SENDING_REQUEST = 30;
constexpr DWORD INTERNET_STATUS_REQUEST_SENT = 31;
constexpr DWORD INTERNET_STATUS_RECEIVING_RESPONSE = 40;
constexpr DWORD INTERNET_STATUS_RESPONSE_RECEIVED = 41;
constexpr DWORD INTERNET_STATUS_CTL_RESPONSE_RECEIVED = 42;
constexpr DWORD INTERNET_STATUS_PREFETCH = 43;
constexpr DWORD INTERNET_STATUS_CLOSING_CONNECTION = 50;
constexpr DWORD INTERNET_STATUS_CONNECTION_CLOSED = 51;
constexpr DWORD INTERNET_STATUS_HANDLE_CREATED = 60;
constexpr DWORD INTERNET_STATUS_HANDLE_CLOSING = 70;
constexpr DWORD INTERNET_STATUS_REQUEST_COMPLETE = 100;
constexpr DWORD INTERNET_STATUS_REDIRECT = 110;
constexpr DWORD INTERNET_STATUS_INTERMEDIATE_RESPONSE = 120;
constexpr DWORD INTERNET_STATUS_STATE_CHANGE = 200;

// Signature of the function installed on every root handle.
using INTERNET_STATUS_CALLBACK = void (*)(void* handle, DWORD_PTR context, DWORD status, void* info,
                                          DWORD infoLength);

enum TIEVersion
{
    IEVersion_1_0 = 0,
    IEVersion_1_1 = 1,
    IEVersion_1_2 = 2,
    IEVersion_Unknown = 3,
};

class MyInternetAccess
{
public:
    // The new object becomes the status receiver.
    MyInternetAccess();
    // Closes the root handle and stops being the status receiver.
    ~MyInternetAccess();
    MyInternetAccess(const MyInternetAccess&) = delete;
    MyInternetAccess& operator=(const MyInternetAccess&) = delete;

    // Opens the root handle (closing one this object had open) and installs the
    // status callback on it. 1 on success, 0 on failure (handle stays null).
    int Open(const char* agent, DWORD accessType, const char* proxy, const char* proxyBypass);
    void Close();
    void* InternetHandle() const { return mRoot.load(); }
    bool IsOpen() const { return mRoot.load() != nullptr; }
    void Lock() { mLock.lock(); }
    void Unlock() { mLock.unlock(); }

    // Logs the status of a handle without context; status 50 forgets the root handle.
    void InternetStatusCallback(void* handle, DWORD_PTR context, DWORD status, void* info, DWORD infoLength);

    // There is no WinINet here: the version query is never answered (IEVersion_Unknown).
    TIEVersion GetIEVersion();
    // The mapping of a reported version (major.minor) onto TIEVersion.
    static TIEVersion IEVersionFromNumbers(DWORD major, DWORD minor);

private:
    std::atomic<void*> mRoot{nullptr};  // first member: the open handle, null while closed
    std::recursive_mutex mLock;
};

// The function installed on every root handle: a handle with a context (a
// CInternetDownload) goes to that download, one without to the status receiver.
void InternetStatusDispatch(void* handle, DWORD_PTR context, DWORD status, void* info, DWORD infoLength);

// An address as it may be written to the log: user name and password dropped
// and every query value replaced by "***" (tokens travel in queries).
// The fragment is dropped too.
// Example: "https://h/p?query=a&token=x" -> "https://h/p?query=***&token=***".
std::string MaskUrlForLog(const char* url);
