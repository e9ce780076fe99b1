// The thumbnail disk cache of an image list control: stores each made
// thumbnail in the cache files (see ThumbnailCacheFormat.h) keyed by the image
// file's directory and name, and reads it back. Every operation takes the
// cache's recursive lock; the loader thread and the GUI thread share one cache.
#pragma once

#include "imagebrowser/ThumbnailCacheFormat.h"
#include "platform/wintypes.h"

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CThumbnail;

class CThumbnailCache
{
public:
    using TThumbHeader = thumbcache::TThumbHeader;

    CThumbnailCache();
    ~CThumbnailCache();
    CThumbnailCache(const CThumbnailCache&) = delete;
    CThumbnailCache& operator=(const CThumbnailCache&) = delete;

    // The per-user folder for thumbnail caches (inside the cache folder of the
    // platform layer); empty when it cannot be made.
    static std::string DefaultFolder();

    bool SetFolder(const char* path);
    bool Open(int maxWidth, int maxHeight, const char* prefix);

    void Lock(bool openFiles);
    void Unlock();

    bool IsCached(const char* imagePath);
    bool GetEntryInfo(const char* imagePath, TThumbHeader& header);
    bool ReadThumbnail(CThumbnail& thumbnail);
    bool AddThumbnail(CThumbnail* thumbnail, int sourceWidth, int sourceHeight);
    void RemoveThumbnail(const char* imagePath);
    bool DeleteEntry(int entryIndex, int directoryId);
    int AddDirectory(const char* directoryPath);
    int FindDirectory(const char* directoryPath);
    int GetDirectoryId(const char* directoryPath);
    int FindEntry(const char* fileName, int directoryId);
    bool TakeFreeBlock(int neededSize, std::uint32_t kind, int pair, int& offset, int& size);
    void AddFreeBlock(int offset, int size, std::uint32_t kind, int pair);
    void Reset();

    void SetBackgroundColour(COLORREF colour) { m_backgroundColour = colour; }
    COLORREF GetBackgroundColour() const { return m_backgroundColour; }

    // File names of this cache.
    const std::string& DirectoryTablePath() const { return m_tablePath; }
    std::string EntryFilePath(int pair) const;
    std::string PixelFilePath(int pair) const;
    std::string FreeLogPath() const;

    int PairCount();
    int EntryCount(int pair);
    int PairOfDirectory(int directoryId);
    int FreeBlockCount(std::uint32_t kind);
    bool IsTableLoaded();

private:
    struct TDirectory
    {
        std::int32_t id = -1;
        std::int32_t pair = -1;
        std::string path;
        std::int32_t recordOffset = -1;
        std::int32_t firstEntry = -1;
        std::int32_t lastEntry = -1;
        bool loaded = false;
    };
    struct TEntry
    {
        TThumbHeader header;
        std::int32_t offset = -1;
        std::string name;
    };
    struct TFreeBlock
    {
        std::int32_t offset = 0;
        std::int32_t size = 0;
        std::int32_t logOffset = -1;
        std::int32_t pair = 0;
    };

    enum class TFileState
    {
        missing,
        damaged, // the cache was reset
        unreadable,
        ok,
    };
    // Reads a directory table or entry file whole.
    TFileState ReadCacheFile(const std::string& path, std::vector<unsigned char>& bytes);
    std::vector<TDirectory>::iterator DirectoryPosition(const std::string& path);
    bool LoadDirectoryTable();
    bool LoadPairEntries(int directoryId);
    bool ReadChain(const std::vector<unsigned char>& file, std::int64_t pixelLength, const TDirectory& directory,
                   std::vector<TEntry>& entries, std::int32_t& last) const;
    TDirectory* DirectoryById(int directoryId);
    int PairFor(int directoryId);
    std::vector<TEntry>& PairEntries(int pair);
    int InsertEntry(int pair, TEntry entry);
    std::int64_t PixelFileLength(int pair);
    FILE* PixelFile(int pair, bool& opened, bool create);
    void ClearTables();
    void CloseHeldFiles();
    void DeleteCacheFiles(int pairs);
    bool PatchFirstEntry(const TDirectory& directory);
    bool PatchLink(FILE* entryFile, int pair, std::int32_t recordOffset, bool setNext, std::int32_t value);
    bool DecodePixels(FILE* pixelFile, const TThumbHeader& header, CThumbnail& thumbnail);
    bool IsCachedLocked(const std::string& directory, const std::string& name);
    int FindEntryLocked(const std::string& name, int directoryId);
    void StartOpener();
    void ReleaseOneLevel();
    void RetakeLevel();

    std::string m_folder;
    std::string m_tablePath;
    std::string m_prefix;
    int m_maxWidth = 100;
    int m_maxHeight = 100;

    std::vector<TDirectory> m_directories; // sorted by path
    std::vector<std::int32_t> m_idToPair;
    std::int32_t m_nextId = 0;
    std::vector<std::vector<TEntry>> m_pairs; // each sorted by name
    std::vector<FILE*> m_heldPixelFiles;
    std::vector<TFreeBlock> m_freeEntryBlocks;
    std::vector<TFreeBlock> m_freePixelBlocks;
    std::vector<unsigned char> m_scratch;
    COLORREF m_backgroundColour = 0x00FFFFFF;
    bool m_tableLoaded = false;

    std::recursive_mutex m_lock;
    std::thread::id m_owner;

    // The opener: a short thread started by Open that only passes through the lock.
    std::mutex m_openerMutex;
    std::condition_variable m_openerDone;
    bool m_openerBusy = false;
    std::thread m_opener;
};
