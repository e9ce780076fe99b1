// Client of an online sound collection service: a text search is sent as one
// request, the JSON reply downloads into a private temporary file on the
// download engine's thread, and GetState (polled by the caller) reads it into
// an array of sound items.
//
// The service's address and access token are settings, never built in:
// registry values under HKEY_CURRENT_USER
// "Software\Orvendale\Palaveen10\OnlineServices":
//   "SoundSearchHost"   scheme and host of the service, e.g. "https://sounds.example";
//                       empty (the default) means no service: searches do not start;
//   "SoundSearchToken"  the access token (never logged; masked in logged addresses);
//   "LicenceHost"       scheme and host of the licence publisher's addresses that
//                       replies name; empty: licences are told apart by path alone.
// Only http and https hosts are used.
#pragma once

#include <memory>
#include <vector>

class CFileObj;
class MyInternetAccess;
namespace Json
{
class Value;
}

enum _tFS_Q_State
{
    fsqIdle = 0,
    fsqRequesting = 1,
    fsqResultsReady = 2,
    fsqFailed = 3,
};

enum _licType
{
    licCreativeCommons0 = 0,
    licAttribution = 1,
    licAttributionNoncommercial = 2,
    licSamplingPlus = 3,
    licOther = 6,
};

// Sort order of a search (sent as the service's sort value).
enum _sbos_type
{
    sbosScore = 0,      // the service's default order
    sbosDuration = 1,
    sbosCreated = 2,
    sbosDownloads = 3,
    sbosRating = 4,
};

// Direction of a sort other than sbosScore ("_desc" or "_asc" after its name).
enum _sbosdescasc_t
{
    sbosDescending = 0,
    sbosAscending = 1,
};

// One search result. Texts are cut to their field and always terminated.
struct _osrSndItem
{
    unsigned int soundID;          // "id"
    char webPageURL[2084];         // "url"
    char contentCreatorName[256];  // "username"
    char soundName[256];           // "name"
    char description[2048];        // "description"
    char date[128];                // "created"
    char tags[256];                // "tags", joined with ','
    char downloadURL[2084];        // "previews" / "preview-hq-ogg"
    _licType licenseType;          // from "license"
    char licenseURL[2084];         // "license"
    int numChannels;               // "channels"
    int bitDepth;                  // "bitdepth"
    int sampleRate;                // "samplerate"
    float lengthInSeconds;         // "duration"
    float tempo;                   // "analysis" / "rhythm" / "bpm"
    char key[128];                 // "analysis" / "tonal" / "key_key"
    char detectedScale[128];       // "analysis" / "tonal" / "key_scale"
    int numDownloads;              // "num_downloads"
    int numRatings;                // "num_ratings"
    float avgRating;               // "avg_rating"
};

class COnlineSoundRepo
{
public:
    COnlineSoundRepo(bool filterBadWords, MyInternetAccess* access);
    virtual ~COnlineSoundRepo();
    COnlineSoundRepo(const COnlineSoundRepo&) = delete;
    COnlineSoundRepo& operator=(const COnlineSoundRepo&) = delete;

    // Starts the request for one page (from 0) of results; false when it could not start.
    virtual bool DoSearch(char* query, _sbos_type sort, _sbosdescasc_t direction, int page, int pageSize,
                          _licType licence) = 0;

    // Reads the reply once its download has ended (state 2, or 3 when the
    // download failed or the reply is not valid JSON).
    _tFS_Q_State GetState();
    bool GetItem(int index, _osrSndItem& item) const;
    int NumReturnedResults() const { return m_returnedResults; }
    int NumTotalResults() const { return m_totalResults; }
    // Total results over the page size, rounded up: the last page counts.
    int NumTotalPages() const;
    int LastPageSize() const { return m_pageSize; }
    bool FilterBadWords() const { return m_filterBadWords; }
    const char* APIKey() const { return m_apiKey; }

protected:
    bool StartOnlineRequest(char* address);
    void ClearLastDownload();
    virtual bool LoadDataFromJSONResult() = 0;

    _tFS_Q_State m_state = fsqIdle;
    bool m_filterBadWords = false;
    bool m_resultsProcessed = false;
    MyInternetAccess* m_access = nullptr;
    CFileObj* m_replyFile = nullptr;
    int m_pageSize = 0;
    char m_apiKey[256] = {};
    int m_totalResults = 0;
    int m_returnedResults = 0;
    std::vector<_osrSndItem> m_items;
    std::unique_ptr<Json::Value> m_reply;

private:
    void ProcessResultsToJSON();
};

// True when the text (lower-cased) holds a word of the offensive-word list.
bool HasBadWord(char* text);
bool OSRSoundIDToString(unsigned long id, char* target, int size);
// strtoul in base 0 (0x: hexadecimal, 0: octal); 0 for null.
unsigned long StringToOSRSoundID(const char* text);
