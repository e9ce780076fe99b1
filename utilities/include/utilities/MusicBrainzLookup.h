// The music metadata service's XML web interface ("/ws/1/artist/",
// "/ws/1/release/"): each search builds one request, a worker thread of the
// object downloads the reply into a private temporary file and parses it.
//
// The service's address is a setting: the registry value "AlbumLookupHost"
// under HKEY_CURRENT_USER "Software\Orvendale\Palaveen10\OnlineServices"
// (scheme and host, e.g. "https://metadata.example"; empty, the default, means
// no service: searches return false). Texts sent are percent-encoded.
#pragma once

#include "utilities/CDLookup.h"
#include "utilities/CLock.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class MyInternetAccess;
class CInternetDownload;

class MusicBrainzLookup : public CDLookup, public CLock
{
public:
    // The temporary folder is kept for reference; reply files are always made
    // in the user's private temporary folder.
    MusicBrainzLookup(MyInternetAccess* access, char* temporaryFolder);
    // Cancels the current search and waits for the worker to end.
    ~MusicBrainzLookup() override;

    bool SearchArtists(char* name, int offset) override;
    bool SearchAlbums(char* artist, char* title, int offset) override;
    bool GetAlbums(char* artistId, int offset) override;
    bool GetSongs(char* albumId) override;
    // 100 when no request is under way or the search has ended; 0 while the
    // reply's size is not yet known.
    int GetPercentageComplete() override;
    void GetSearchResults(bool& failed, int& count, CMyList*& list) override;
    void CancelCurrentSearch() override;

private:
    struct Request
    {
        char path[260];
        char address[516];
        CInternetDownload* download;
    };

    bool BeginSearch(int type, const char* address, CMyList* list);
    void WorkerMain();
    void ParseReply(const Request& request);
    // Waits up to ms, less when asked to stop (or, with forRequest, when a request arrives).
    void Pause(unsigned ms, bool forRequest);

    MyInternetAccess* m_access;
    char m_temporaryFolder[260] = {};
    std::thread m_worker;
    std::atomic<int> m_stop{0};
    Request* m_currentRequest = nullptr;  // handed over, not yet taken (under the lock)
    Request* m_activeRequest = nullptr;   // the one the worker runs (under the lock)
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
};
