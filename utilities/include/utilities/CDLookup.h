// Looking up artists, albums and their track lists in a music metadata
// service, for naming the tracks of an audio CD. This interface keeps the
// three result lists (each record owned by its list's holder).
#pragma once

#include <atomic>

class CMyList;

struct CDArtistRecord
{
    char id[128];
    char name[256];   // the name, and " (disambiguation)" when the service gives one
};

struct CDAlbumRecord
{
    char id[128];
    char title[256];
    char artist[256];
    char date[64];
    char type[64];
    int numTracks;
};

struct CDSongRecord
{
    char title[256];
    int duration;     // as the service gives it
};

// Search types.
enum
{
    kCDSearchArtists = 0,
    kCDSearchAlbums = 1,
    kCDSearchArtistAlbums = 2,
    kCDSearchSongs = 3,
};

class CDLookup
{
public:
    CDLookup();
    virtual ~CDLookup();
    CDLookup(const CDLookup&) = delete;
    CDLookup& operator=(const CDLookup&) = delete;

    virtual bool SearchArtists(char* name, int offset) = 0;
    virtual bool SearchAlbums(char* artist, char* title, int offset) = 0;
    virtual bool GetAlbums(char* artistId, int offset) = 0;
    virtual bool GetSongs(char* albumId) = 0;
    virtual bool IsSearchComplete() { return m_searchComplete.load(std::memory_order_acquire); }
    virtual int GetPercentageComplete() = 0;
    // When the search failed: count 0 and a null list; else the service's
    // count and the list of the search's records (owned by this object).
    virtual void GetSearchResults(bool& failed, int& count, CMyList*& list) = 0;
    virtual void CancelCurrentSearch() = 0;

protected:
    // Deletes the records of one of the three lists and empties it.
    void FreeRecords(CMyList* list);

    CMyList* m_artists;
    CMyList* m_albums;
    CMyList* m_songs;
    int m_searchType = kCDSearchArtists;
    std::atomic<bool> m_failed{false};
    // Set (with release order) once the worker has filled the results.
    std::atomic<bool> m_searchComplete{false};
    CMyList* m_results = nullptr;
    int m_resultCount = 0;
};
