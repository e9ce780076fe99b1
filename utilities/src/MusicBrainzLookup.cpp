#include "utilities/MusicBrainzLookup.h"

#include "utilities/CMyList.h"
#include "utilities/CSmartLock.h"
#include "utilities/CXMLFile.h"
#include "utilities/CXMLNode.h"
#include "utilities/TextHelpers.h"

#include "FileAccess.h"
#include "OnlineServices.h"

#include "fileutil/CInternetDownload.h"
#include "fileutil/Log.h"
#include "fileutil/MyInternetAccess.h"
#include "platform/text.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr size_t kMaxAddress = 515;

// Decoded HTML references, then cut to the field.
void CopyDecoded(char* field, size_t size, const char* text)
{
    std::string decoded(text ? text : "");
    decoded.push_back('\0');
    DeHTMLifyString(decoded.data(), static_cast<unsigned>(decoded.size()));
    pv::CopyBounded(field, size, decoded.c_str());
}

int Number(const char* text) { return text ? static_cast<int>(std::strtol(text, nullptr, 10)) : 0; }
}

MusicBrainzLookup::MusicBrainzLookup(MyInternetAccess* access, char* temporaryFolder) : m_access(access)
{
    if (temporaryFolder)
        pv::CopyBounded(m_temporaryFolder, sizeof(m_temporaryFolder), temporaryFolder);
    m_worker = std::thread([this] { WorkerMain(); });
}

MusicBrainzLookup::~MusicBrainzLookup()
{
    m_stop = 1;
    CancelCurrentSearch();
    {
        std::lock_guard<std::mutex> guard(m_wakeLock);
        m_wake.notify_all();
    }
    // The transfer is ended above, so the worker finishes at once; it must
    // never outlive the object it works for.
    if (m_worker.joinable())
        m_worker.join();
    Lock();
    if (m_currentRequest)
    {
        delete m_currentRequest->download;
        std::remove(ut::detail::NativePath(m_currentRequest->path).c_str());
        delete m_currentRequest;
        m_currentRequest = nullptr;
    }
    Unlock();
}

void MusicBrainzLookup::Pause(unsigned ms, bool forRequest)
{
    std::unique_lock<std::mutex> guard(m_wakeLock);
    m_wake.wait_for(guard, std::chrono::milliseconds(ms), [&] {
        if (m_stop.load())
            return true;
        if (!forRequest)
            return false;
        CSmartLock lock(static_cast<CLock*>(this));
        return m_currentRequest != nullptr;
    });
}

bool MusicBrainzLookup::BeginSearch(int type, const char* address, CMyList* list)
{
    if (std::strlen(address) > kMaxAddress)
        return false;
    auto* request = new (std::nothrow) Request{};
    if (!request)
        return false;
    std::string path;
    request->download = new (std::nothrow) CInternetDownload;
    if (!request->download || !ut::detail::MakePrivateTempFile("TEMPFILENAME", path) || path.size() >= 260)
    {
        if (!path.empty())
            std::remove(ut::detail::NativePath(path.c_str()).c_str());
        delete request->download;
        delete request;
        return false;
    }
    std::strcpy(request->path, path.c_str());
    std::strcpy(request->address, address);

    m_searchType = type;
    m_failed = false;
    m_searchComplete.store(false, std::memory_order_release);
    m_results = nullptr;
    m_resultCount = 0;
    FreeRecords(list);

    Lock();
    if (m_currentRequest)
    {
        // A request the worker never took is replaced.
        delete m_currentRequest->download;
        std::remove(ut::detail::NativePath(m_currentRequest->path).c_str());
        delete m_currentRequest;
    }
    m_currentRequest = request;
    Unlock();
    std::lock_guard<std::mutex> guard(m_wakeLock);
    m_wake.notify_all();
    return true;
}

bool MusicBrainzLookup::SearchArtists(char* name, int offset)
{
    const std::string host = ut::detail::ServiceBase("AlbumLookupHost");
    if (!m_access || host.empty())
        return false;
    const std::string address = host + "/ws/1/artist/?type=xml&offset=" + std::to_string(offset) +
                                "&limit=100&name=" + ut::detail::PercentEncode(name ? name : "");
    return BeginSearch(kCDSearchArtists, address.c_str(), m_artists);
}

bool MusicBrainzLookup::SearchAlbums(char* artist, char* title, int offset)
{
    const std::string host = ut::detail::ServiceBase("AlbumLookupHost");
    if (!m_access || host.empty())
        return false;
    const std::string address = host + "/ws/1/release/?type=xml&offset=" + std::to_string(offset) +
                                "&releasetypes=Official&limit=100&artist=" +
                                ut::detail::PercentEncode(artist ? artist : "") +
                                "&title=" + ut::detail::PercentEncode(title ? title : "");
    return BeginSearch(kCDSearchAlbums, address.c_str(), m_albums);
}

bool MusicBrainzLookup::GetAlbums(char* artistId, int offset)
{
    const std::string host = ut::detail::ServiceBase("AlbumLookupHost");
    if (!m_access || host.empty())
        return false;
    const std::string address = host + "/ws/1/release/?type=xml&offset=" + std::to_string(offset) +
                                "&releasetypes=Official&limit=100&artistid=" +
                                ut::detail::PercentEncode(artistId ? artistId : "");
    return BeginSearch(kCDSearchArtistAlbums, address.c_str(), m_albums);
}

bool MusicBrainzLookup::GetSongs(char* albumId)
{
    const std::string host = ut::detail::ServiceBase("AlbumLookupHost");
    if (!m_access || host.empty())
        return false;
    const std::string address =
        host + "/ws/1/release/" + ut::detail::PercentEncode(albumId ? albumId : "") + "?type=xml&inc=tracks";
    return BeginSearch(kCDSearchSongs, address.c_str(), m_songs);
}

int MusicBrainzLookup::GetPercentageComplete()
{
    CSmartLock lock(static_cast<CLock*>(this));
    const Request* request = m_activeRequest ? m_activeRequest : m_currentRequest;
    if (!request || m_failed.load() || m_searchComplete.load(std::memory_order_acquire))
        return 100;
    const DWORD size = request->download->FileSize();
    if (size == 0)
        return 0;
    const unsigned long long percent = static_cast<unsigned long long>(request->download->BytesDownload()) * 100 / size;
    return percent > 100 ? 100 : static_cast<int>(percent);
}

void MusicBrainzLookup::GetSearchResults(bool& failed, int& count, CMyList*& list)
{
    failed = m_failed.load();
    if (failed)
    {
        count = 0;
        list = nullptr;
        return;
    }
    count = m_resultCount;
    list = m_results;
}

void MusicBrainzLookup::CancelCurrentSearch()
{
    CSmartLock lock(static_cast<CLock*>(this));
    if (m_activeRequest)
        m_activeRequest->download->TerminateDownload();
}

void MusicBrainzLookup::WorkerMain()
{
    while (!m_stop.load())
    {
        Lock();
        Request* request = m_currentRequest;
        m_currentRequest = nullptr;
        m_activeRequest = request;
        Unlock();
        if (request)
        {
            if (m_access && request->download->StartDownload(m_access->InternetHandle(), request->address,
                                                             request->path, 0))
            {
                while (request->download->MoreToRead() && !m_stop.load())
                    Pause(50, false);
                if (!m_stop.load())
                    ParseReply(*request);
            }
            else
            {
                m_failed = true;
                m_results = nullptr;
                m_resultCount = 0;
                m_searchComplete.store(true, std::memory_order_release);
            }
            Lock();
            m_activeRequest = nullptr;
            Unlock();
            delete request->download;
            std::remove(ut::detail::NativePath(request->path).c_str());
            delete request;
            if (!m_stop.load())
                Pause(1000, true);
        }
        Pause(50, true);
    }
}

void MusicBrainzLookup::ParseReply(const Request& request)
{
    auto fail = [this] {
        m_failed = true;
        m_results = nullptr;
        m_resultCount = 0;
        m_searchComplete.store(true, std::memory_order_release);
    };
    CXMLFile xml;
    const bool loaded = request.download->WholeFileDownloaded() && xml.Open(request.path);
    // The reply is in memory now; its file goes before the results are published.
    std::remove(ut::detail::NativePath(request.path).c_str());
    if (!loaded)
    {
        fail();
        return;
    }
    CMyList* list = nullptr;
    int count = 0;
    switch (m_searchType)
    {
    case kCDSearchArtists:
    {
        CXMLNode* node = xml.FindNode("artist-list");
        if (!node)
            break;
        list = m_artists;
        count = Number(node->GetValue("count", false, 0));
        for (unsigned i = 0; i < node->NumChildren(); ++i)
        {
            const CXMLNode* child = node->GetChild(i);
            const char* id = child->GetValue("id", false, 0);
            const char* name = child->GetValue("name", false, 0);
            if (!id || !name)
                continue;
            auto* record = new (std::nothrow) CDArtistRecord{};
            if (!record)
                continue;
            CopyDecoded(record->id, sizeof(record->id), id);
            CopyDecoded(record->name, sizeof(record->name), name);
            if (const char* disambiguation = child->GetValue("disambiguation", false, 0))
            {
                char extra[256];
                CopyDecoded(extra, sizeof(extra), disambiguation);
                const size_t suffix = std::strlen(extra) + 3;
                const size_t room = suffix < sizeof(record->name) - 1 ? sizeof(record->name) - 1 - suffix : 0;
                std::string shown = std::string(record->name).substr(0, room) + " (" + extra + ")";
                pv::CopyBounded(record->name, sizeof(record->name), shown);
            }
            list->AppendToTail(record, 0);
        }
        break;
    }
    case kCDSearchAlbums:
    case kCDSearchArtistAlbums:
    {
        CXMLNode* node = xml.FindNode("release-list");
        if (!node)
            break;
        list = m_albums;
        count = Number(node->GetValue("count", false, 0));
        for (unsigned i = 0; i < node->NumChildren(); ++i)
        {
            const CXMLNode* child = node->GetChild(i);
            const char* id = child->GetValue("id", false, 0);
            const char* title = child->GetValue("title", false, 0);
            if (!id || !title)
                continue;
            auto* record = new (std::nothrow) CDAlbumRecord{};
            if (!record)
                continue;
            CopyDecoded(record->id, sizeof(record->id), id);
            CopyDecoded(record->title, sizeof(record->title), title);
            CopyDecoded(record->artist, sizeof(record->artist), child->GetValue("name", true, 0));
            CopyDecoded(record->date, sizeof(record->date), child->GetValue("date", true, 0));
            CopyDecoded(record->type, sizeof(record->type), child->GetValue("type", false, 0));
            if (const CXMLNode* tracks = child->GetChildByName("track-list"))
                record->numTracks = Number(tracks->GetValue("count", false, 0));
            list->AppendToTail(record, 0);
        }
        break;
    }
    case kCDSearchSongs:
    {
        CXMLNode* node = xml.FindNode("track-list");
        if (!node)
            break;
        list = m_songs;
        count = static_cast<int>(node->NumChildren());
        for (unsigned i = 0; i < node->NumChildren(); ++i)
        {
            const CXMLNode* child = node->GetChild(i);
            const char* title = child->GetValue("title", false, 0);
            if (!title)
                continue;
            auto* record = new (std::nothrow) CDSongRecord{};
            if (!record)
                continue;
            CopyDecoded(record->title, sizeof(record->title), title);
            record->duration = Number(child->GetValue("duration", false, 0));
            list->AppendToTail(record, 0);
        }
        break;
    }
    default:
        break;
    }
    if (!list)
    {
        fail();
        return;
    }
    m_resultCount = count;
    m_results = list;
    m_failed = false;
    m_searchComplete.store(true, std::memory_order_release);
}
