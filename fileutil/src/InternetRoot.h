// Root handles behind MyInternetAccess and GetInternetFile (private to vyofutls).
// A root handle is the address of an InternetRoot kept in a process-wide table;
// requests look it up, so a stale or made-up handle is refused rather than used.
#pragma once

#include "fileutil/MyInternetAccess.h"

#include <atomic>
#include <memory>
#include <string>

namespace pvnet
{
struct InternetRoot
{
    std::string agent;
    DWORD accessType = INTERNET_OPEN_TYPE_PRECONFIG;
    std::string proxy;        // for INTERNET_OPEN_TYPE_PROXY
    std::string noProxy;      // bypass list in libcurl's comma-separated form
    std::atomic<INTERNET_STATUS_CALLBACK> callback{nullptr};
    // Set when the handle is closed: requests still running under it stop.
    std::atomic<bool> closed{false};
};

// Null when the settings are not usable (unknown access type, proxy type without a proxy)
// or libcurl cannot be initialised.
void* OpenRoot(const char* agent, DWORD accessType, const char* proxy, const char* proxyBypass);
// The root for a live handle, else null.
std::shared_ptr<InternetRoot> FindRoot(void* handle);
// Installs the status callback; false for a handle that is not live.
bool SetRootCallback(void* handle, INTERNET_STATUS_CALLBACK callback);
// Closes a live handle (reporting INTERNET_STATUS_HANDLE_CLOSING without context first).
bool CloseRoot(void* handle);

// Starts libcurl once per process.
bool EnsureCurl();
}
