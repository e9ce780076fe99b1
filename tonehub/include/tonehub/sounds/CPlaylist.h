// Lists of sound files read from playlist files of many kinds; the engine's
// own track-list files ("cbs") can also be written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SNDENG_CMusicInfo;
class CXMLNode;

enum TPlaylistErrorCode : std::int32_t
{
    kPlaylistNoError = 0,
    kPlaylistCannotOpen = 1,
    kPlaylistOutOfMemory = 2,
    kPlaylistNoEntries = 3,
    kPlaylistUnsupported = 4
};

class CPlaylistBase
{
public:
    CPlaylistBase() = default;
    CPlaylistBase(const CPlaylistBase&) = delete;
    CPlaylistBase& operator=(const CPlaylistBase&) = delete;
    virtual ~CPlaylistBase();
    // Takes ownership of info when it returns true and the entry was added.
    virtual bool _addMusicInfo(SNDENG_CMusicInfo* info, bool existingOnly);

    bool LoadFromFile(const char* path, bool existingOnly);
    bool SaveToFile(const char* path);
    int GetSongCount(const char* path);

    int NumTracks() const { return static_cast<int>(m_entries.size()); }
    SNDENG_CMusicInfo* GetTrackInfo(int index) const;
    const char* GetTrackFilePath(int index) const;
    const char* GetTrackTitle(int index) const;
    int TotalLength() const;
    const char* Title() const { return m_title.empty() ? nullptr : m_title.c_str(); }
    const char* Artist() const { return m_artist.empty() ? nullptr : m_artist.c_str(); }
    void SetTitle(const char* text) { m_title = text ? text : ""; }
    void SetArtist(const char* text) { m_artist = text ? text : ""; }
    TPlaylistErrorCode ErrorCode() const { return m_error; }
    void DeleteAll();
    void Randomize() {}

    static const char* GetPlaylistType(int index);
    static bool IsValidPlaylist(const char* path);

protected:
    std::vector<SNDENG_CMusicInfo*> m_entries;

private:
    // Hands one path to _addMusicInfo (or counts it); returns whether it was taken.
    bool AddPath(const std::string& path, bool existingOnly);
    bool ReadTrackList(const char* path, bool existingOnly);
    bool ReadM3U(const char* path, bool existingOnly);
    bool ReadPLS(const char* path, bool existingOnly);
    bool ReadPL(const char* path, bool existingOnly);
    bool ReadWPL(const char* path, bool existingOnly);
    bool ReadASX(const char* path, bool existingOnly);
    bool ReadRMP(const char* path, bool existingOnly);
    bool ReadITunesXML(const char* path, bool existingOnly);
    bool ReadITunesTXT(const char* path, bool existingOnly);
    bool ReadGeneric(const char* path, bool existingOnly);
    bool WriteTrackList(const char* path);

    TPlaylistErrorCode m_error = kPlaylistNoError;
    int m_countingOnly = 0;
    int m_counted = 0;
    std::string m_title;
    std::string m_artist;
};

class CPlaylist : public CPlaylistBase
{
public:
    bool _addMusicInfo(SNDENG_CMusicInfo* info, bool existingOnly) override;
};

// Fills info from one sound file; false when it does not exist or cannot be loaded.
bool GetMusicInfo(const char* path, SNDENG_CMusicInfo* info);
bool IsAudioFile(const char* path);
