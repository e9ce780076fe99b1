#include "imagebrowser/CThumbnailCache.h"

#include "display/DisplayHelpers.h"
#include "imagebrowser/CThumbnail.h"
#include "imagetools/CImage.h"
#include "platform/folders.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

using namespace thumbcache;

namespace
{
std::int64_t ThumbFileLength(FILE* file)
{
    if (file == nullptr || std::fflush(file) != 0)
        return -1;
    struct stat info {};
    if (::fstat(::fileno(file), &info) != 0)
        return -1;
    return static_cast<std::int64_t>(info.st_size);
}

std::int64_t ThumbPathLength(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return static_cast<std::int64_t>(info.st_size);
}

bool ThumbReadAt(FILE* file, std::int64_t offset, void* data, std::size_t length)
{
    return offset >= 0 && ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 &&
           std::fread(data, 1, length, file) == length;
}

bool ThumbWriteAt(FILE* file, std::int64_t offset, const void* data, std::size_t length)
{
    return offset >= 0 && ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 &&
           std::fwrite(data, 1, length, file) == length && std::fflush(file) == 0;
}

FILE* ThumbOpenForUpdate(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "r+b");
    if (file == nullptr)
        file = std::fopen(path.c_str(), "w+b");
    return file;
}

bool ThumbReadWhole(const std::string& path, std::vector<unsigned char>& bytes, bool& exists)
{
    bytes.clear();
    FILE* file = std::fopen(path.c_str(), "rb");
    exists = file != nullptr;
    if (file == nullptr)
        return false;
    const std::int64_t length = ThumbFileLength(file);
    bool ok = length >= 0;
    if (ok && length > 0)
    {
        bytes.resize(static_cast<std::size_t>(length));
        ok = ThumbReadAt(file, 0, bytes.data(), bytes.size());
    }
    std::fclose(file);
    return ok;
}

// Directory and file name of an image path; one trailing separator of the
// directory is dropped.
bool ThumbSplitPath(const char* path, std::string& directory, std::string& name)
{
    if (path == nullptr || *path == '\0')
        return false;
    const std::string full(path);
    const std::size_t cut = full.find_last_of("/\\");
    if (cut == std::string::npos)
        return false;
    name = full.substr(cut + 1);
    directory = full.substr(0, cut);
    if (directory.empty())
        directory = full.substr(0, 1);
    else if (directory.size() > 1 && (directory.back() == '/' || directory.back() == '\\'))
        directory.pop_back();
    return !name.empty() && static_cast<int>(directory.size()) < kMaxPathBytes;
}

// The thumbnail's pixels as 24-bit raw rows, bottom-up, 4-aligned.
std::vector<unsigned char> ThumbRawRows(const juce::Image& image)
{
    const int width = image.getWidth();
    const int height = image.getHeight();
    const std::uint32_t stride = RowStride(width, 24);
    std::vector<unsigned char> rows(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0);
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
    {
        unsigned char* out = rows.data() + static_cast<std::size_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x)
        {
            const juce::Colour c = data.getPixelColour(x, y);
            out[x * 3] = c.getBlue();
            out[x * 3 + 1] = c.getGreen();
            out[x * 3 + 2] = c.getRed();
        }
    }
    return rows;
}
}

CThumbnailCache::CThumbnailCache() = default;

CThumbnailCache::~CThumbnailCache()
{
    {
        std::unique_lock<std::mutex> wait(m_openerMutex);
        m_openerDone.wait(wait, [this] { return !m_openerBusy; });
    }
    if (m_opener.joinable())
        m_opener.join();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    ClearTables();
    CloseHeldFiles();
}

void CThumbnailCache::ClearTables()
{
    m_directories.clear();
    m_idToPair.clear();
    m_nextId = 0;
    m_pairs.clear();
    m_freeEntryBlocks.clear();
    m_freePixelBlocks.clear();
}

std::string CThumbnailCache::DefaultFolder()
{
    const std::string cache = pv::UserCacheFolder();
    if (cache.empty())
        return {};
    const std::string folder = cache + "/thumbnails";
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return folder;
}

bool CThumbnailCache::SetFolder(const char* path)
{
    if (path == nullptr || *path == '\0')
        return false;
    std::string folder(path);
    if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    if (folder.size() > 259)
        folder.resize(259);
    if (!juce::File(juce::String::fromUTF8(folder.c_str())).createDirectory().wasOk())
        return false;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_folder = folder;
    return true;
}

std::string CThumbnailCache::EntryFilePath(int pair) const
{
    return m_folder + "/" + m_prefix + kVersionTag + std::to_string(pair) + "ix" + std::to_string(m_maxWidth) + "w" +
           std::to_string(m_maxHeight) + "h.idx";
}

std::string CThumbnailCache::PixelFilePath(int pair) const
{
    return m_folder + "/" + m_prefix + kVersionTag + std::to_string(pair) + "ix" + std::to_string(m_maxWidth) + "w" +
           std::to_string(m_maxHeight) + "h.dat";
}

std::string CThumbnailCache::FreeLogPath() const
{
    return m_folder + "/" + m_prefix + kVersionTag + std::to_string(m_maxWidth) + "w" + std::to_string(m_maxHeight) +
           "h.vac";
}

bool CThumbnailCache::Open(int maxWidth, int maxHeight, const char* prefix)
{
    if (maxWidth <= 0 || maxHeight <= 0 || maxWidth > 0xFFFF || maxHeight > 0xFFFF)
        return false;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        ClearTables();
        CloseHeldFiles();
        m_tableLoaded = false;
        if (m_folder.empty() || !juce::File(juce::String::fromUTF8(m_folder.c_str())).createDirectory().wasOk())
            return false;
        m_prefix = prefix != nullptr ? std::string(prefix).substr(0, 127) : std::string();
        // The prefix becomes part of file names: no separators.
        std::replace(m_prefix.begin(), m_prefix.end(), '/', '_');
        std::replace(m_prefix.begin(), m_prefix.end(), '\\', '_');
        m_maxWidth = maxWidth;
        m_maxHeight = maxHeight;
        m_tablePath = m_folder + "/" + m_prefix + kVersionTag + std::to_string(maxWidth) + "w" +
                      std::to_string(maxHeight) + "hdirs.idx";
        for (int n = 0; ThumbPathLength(EntryFilePath(n)) >= 0; ++n)
            m_pairs.emplace_back();
        if (!LoadDirectoryTable())
            return false;
    }
    StartOpener();
    return true;
}

void CThumbnailCache::StartOpener()
{
    if (m_opener.joinable())
        m_opener.join();
    {
        std::lock_guard<std::mutex> guard(m_openerMutex);
        m_openerBusy = true;
    }
    m_opener = std::thread([this] {
        Lock(false);
        Unlock();
        std::lock_guard<std::mutex> guard(m_openerMutex);
        m_openerBusy = false;
        m_openerDone.notify_all();
    });
}

void CThumbnailCache::Lock(bool openFiles)
{
    m_lock.lock();
    m_owner = std::this_thread::get_id();
    if (!openFiles)
        return;
    m_heldPixelFiles.resize(m_pairs.size(), nullptr);
    for (std::size_t n = 0; n < m_heldPixelFiles.size(); ++n)
        if (m_heldPixelFiles[n] == nullptr)
            m_heldPixelFiles[n] = std::fopen(PixelFilePath(static_cast<int>(n)).c_str(), "r+b");
}

void CThumbnailCache::Unlock()
{
    m_lock.unlock();
}

void CThumbnailCache::ReleaseOneLevel()
{
    m_lock.unlock();
}

void CThumbnailCache::RetakeLevel()
{
    m_lock.lock();
    m_owner = std::this_thread::get_id();
}

void CThumbnailCache::CloseHeldFiles()
{
    for (FILE*& file : m_heldPixelFiles)
        if (file != nullptr)
        {
            std::fclose(file);
            file = nullptr;
        }
    m_heldPixelFiles.clear();
}

void CThumbnailCache::DeleteCacheFiles(int pairs)
{
    if (m_tablePath.empty())
        return;
    CloseHeldFiles();
    ::unlink(m_tablePath.c_str());
    // Pairs on disk beyond those known are stale too: probe until the first gap.
    for (int n = 0; n < pairs || ThumbPathLength(EntryFilePath(n)) >= 0 || ThumbPathLength(PixelFilePath(n)) >= 0; ++n)
    {
        ::unlink(EntryFilePath(n).c_str());
        ::unlink(PixelFilePath(n).c_str());
    }
    ::unlink(FreeLogPath().c_str());
}

void CThumbnailCache::Reset()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const int pairs = static_cast<int>(m_pairs.size());
    ClearTables();
    DeleteCacheFiles(pairs);
    // What is left is an empty, consistent cache.
    m_tableLoaded = !m_tablePath.empty();
}

bool CThumbnailCache::LoadDirectoryTable()
{
    std::vector<unsigned char> bytes;
    const TFileState state = ReadCacheFile(m_tablePath, bytes);
    if (state == TFileState::missing)
    {
        Reset();
        m_tableLoaded = true;
        return true;
    }
    if (state != TFileState::ok)
        return false;
    std::size_t at = 0;
    while (at < bytes.size())
    {
        const std::size_t left = bytes.size() - at;
        if (left < static_cast<std::size_t>(kDirectoryFixedSize) || GetU32(&bytes[at]) != kDirectoryMagic)
            break;
        const std::int32_t id = GetI32(&bytes[at + 4]);
        const std::int32_t pair = GetI32(&bytes[at + 8]);
        const std::int32_t first = GetI32(&bytes[at + 12]);
        const std::uint32_t length = GetU32(&bytes[at + 16]);
        if (length < 2 || length > static_cast<std::uint32_t>(kMaxPathBytes) || left - kDirectoryFixedSize < length ||
            bytes[at + kDirectoryFixedSize + length - 1] != 0 || id < 0 || pair < 0 || pair > 0xFFFF)
            break;
        TDirectory directory;
        directory.id = id;
        directory.pair = pair;
        directory.path.assign(reinterpret_cast<const char*>(&bytes[at + kDirectoryFixedSize]));
        directory.recordOffset = static_cast<std::int32_t>(at);
        directory.firstEntry = first;
        directory.lastEntry = first;
        // A duplicate id or path means the table was damaged.
        if (DirectoryById(id) != nullptr || FindDirectory(directory.path.c_str()) >= 0)
            break;
        if (static_cast<std::size_t>(id) >= m_idToPair.size())
            m_idToPair.resize(static_cast<std::size_t>(id) + 1, -1);
        m_idToPair[static_cast<std::size_t>(id)] = pair;
        const auto where = DirectoryPosition(directory.path);
        m_directories.insert(where, std::move(directory));
        m_nextId = std::max(m_nextId, id + 1);
        at += Align4(kDirectoryFixedSize + length);
    }
    if (at != bytes.size())
    {
        Reset();
        return false;
    }
    m_tableLoaded = true;
    return true;
}

CThumbnailCache::TFileState CThumbnailCache::ReadCacheFile(const std::string& path, std::vector<unsigned char>& bytes)
{
    bool exists = false;
    const bool read = ThumbReadWhole(path, bytes, exists);
    if (!exists)
        return TFileState::missing;
    // A length that is not a multiple of 4 cannot come from this cache.
    if (bytes.size() % 4 != 0)
    {
        Reset();
        return TFileState::damaged;
    }
    return read && !bytes.empty() ? TFileState::ok : TFileState::unreadable;
}

std::vector<CThumbnailCache::TDirectory>::iterator CThumbnailCache::DirectoryPosition(const std::string& path)
{
    return std::lower_bound(m_directories.begin(), m_directories.end(), path,
                            [](const TDirectory& d, const std::string& p) { return CompareKeys(d.path, p) < 0; });
}

CThumbnailCache::TDirectory* CThumbnailCache::DirectoryById(int directoryId)
{
    for (TDirectory& directory : m_directories)
        if (directory.id == directoryId)
            return &directory;
    return nullptr;
}

int CThumbnailCache::FindDirectory(const char* directoryPath)
{
    if (directoryPath == nullptr || std::strlen(directoryPath) >= static_cast<std::size_t>(kMaxPathBytes))
        return -1;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const std::string key(directoryPath);
    const auto where = DirectoryPosition(key);
    if (where == m_directories.end() || CompareKeys(where->path, key) != 0)
        return -1;
    return static_cast<int>(where - m_directories.begin());
}

int CThumbnailCache::GetDirectoryId(const char* directoryPath)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const int index = FindDirectory(directoryPath);
    return index < 0 ? -1 : m_directories[static_cast<std::size_t>(index)].id;
}

std::vector<CThumbnailCache::TEntry>& CThumbnailCache::PairEntries(int pair)
{
    if (pair >= static_cast<int>(m_pairs.size()))
        m_pairs.resize(static_cast<std::size_t>(pair) + 1);
    return m_pairs[static_cast<std::size_t>(pair)];
}

int CThumbnailCache::PairFor(int directoryId)
{
    if (directoryId >= 0 && directoryId < static_cast<int>(m_idToPair.size()) &&
        m_idToPair[static_cast<std::size_t>(directoryId)] >= 0)
        return m_idToPair[static_cast<std::size_t>(directoryId)];
    if (const TDirectory* directory = DirectoryById(directoryId); directory != nullptr && directory->pair >= 0)
        return directory->pair;
    for (std::size_t n = 0; n < m_pairs.size(); ++n)
        if (m_pairs[n].size() < static_cast<std::size_t>(kEntriesPerPair))
            return static_cast<int>(n);
    return static_cast<int>(m_pairs.size());
}

int CThumbnailCache::InsertEntry(int pair, TEntry entry)
{
    std::vector<TEntry>& entries = PairEntries(pair);
    const auto where = std::lower_bound(entries.begin(), entries.end(), entry.name,
                                        [](const TEntry& e, const std::string& n) { return CompareKeys(e.name, n) < 0; });
    const auto at = entries.insert(where, std::move(entry));
    return static_cast<int>(at - entries.begin());
}

FILE* CThumbnailCache::PixelFile(int pair, bool& opened, bool create)
{
    opened = false;
    if (pair >= 0 && pair < static_cast<int>(m_heldPixelFiles.size()) && m_heldPixelFiles[static_cast<std::size_t>(pair)] != nullptr)
        return m_heldPixelFiles[static_cast<std::size_t>(pair)];
    FILE* file = create ? ThumbOpenForUpdate(PixelFilePath(pair)) : std::fopen(PixelFilePath(pair).c_str(), "rb");
    opened = file != nullptr;
    return file;
}

std::int64_t CThumbnailCache::PixelFileLength(int pair)
{
    if (pair >= 0 && pair < static_cast<int>(m_heldPixelFiles.size()) && m_heldPixelFiles[static_cast<std::size_t>(pair)] != nullptr)
        return ThumbFileLength(m_heldPixelFiles[static_cast<std::size_t>(pair)]);
    return ThumbPathLength(PixelFilePath(pair));
}

bool CThumbnailCache::ReadChain(const std::vector<unsigned char>& file, std::int64_t pixelLength,
                                const TDirectory& directory, std::vector<TEntry>& entries, std::int32_t& last) const
{
    const auto length = static_cast<std::int64_t>(file.size());
    std::int64_t at = directory.firstEntry;
    last = -1;
    if (at < 0)
        return true;
    std::int64_t accepted = 0;
    std::unordered_set<std::int64_t> visited;
    while (true)
    {
        // A chain that comes back to a record it has read is damaged.
        if (!visited.insert(at).second)
            return false;
        if (at < 0 || at % 4 != 0 || at + kEntryFixedSize >= length || GetU32(&file[static_cast<std::size_t>(at)]) != kEntryMagic)
            return false;
        const unsigned char* record = &file[static_cast<std::size_t>(at)];
        const TThumbHeader header = ReadHeader(record + 4);
        if (header.deleted != 0)
            return false;
        if (static_cast<std::int64_t>(header.dataSize) + header.pixelOffset + 4 >= pixelLength)
            return false;
        if (header.storageType == kStorageRaw &&
            header.dataSize < static_cast<std::uint64_t>(header.width) * header.height * (header.bitsPerPixel / 8))
            return false;
        if (header.bitsPerPixel < 8 || header.bitsPerPixel > 32 || header.width < 1 || header.width > m_maxWidth ||
            header.height < 1 || header.height > m_maxHeight || header.directoryId != directory.id)
            return false;
        const std::uint32_t nameLength = GetU32(record + 60);
        if (nameLength < 1 || nameLength > static_cast<std::uint32_t>(kMaxPathBytes) ||
            at + kEntryFixedSize + nameLength > length || record[kEntryFixedSize + nameLength - 1] != 0)
            return false;
        TEntry entry;
        entry.header = header;
        entry.offset = static_cast<std::int32_t>(at);
        entry.name.assign(reinterpret_cast<const char*>(record + kEntryFixedSize));
        entries.push_back(std::move(entry));
        ++accepted;
        if (header.next == -1 || header.next >= length)
        {
            last = static_cast<std::int32_t>(at);
            return true;
        }
        if (accepted > length / 65)
            return false;
        at = header.next;
    }
}

bool CThumbnailCache::LoadPairEntries(int directoryId)
{
    const int pair = PairFor(directoryId);
    const std::string entryPath = EntryFilePath(pair);
    std::vector<unsigned char> bytes;
    const TFileState state = ReadCacheFile(entryPath, bytes);
    if (state == TFileState::missing)
    {
        // No entry file: this pair's directories have no entries yet.
        for (TDirectory& directory : m_directories)
            if (directory.pair == pair && !directory.loaded)
            {
                directory.loaded = true;
                directory.firstEntry = directory.lastEntry = -1;
            }
        return true;
    }
    if (state != TFileState::ok)
        return false;
    const std::int64_t pixelLength = PixelFileLength(pair);
    if (GetU32(bytes.data()) != kEntryMagic || pixelLength <= 0)
    {
        Reset();
        return false;
    }
    std::vector<TDirectory> pending;
    for (const TDirectory& directory : m_directories)
        if (directory.pair == pair && !directory.loaded)
            pending.push_back(directory);
    if (bytes.size() / 84 > 7)
        PairEntries(pair).reserve(std::max(PairEntries(pair).capacity(), bytes.size() / 84));

    // The chains are walked without the lock; another thread may load the same
    // pair meanwhile, so each directory is taken only if it is still not loaded.
    ReleaseOneLevel();
    std::vector<std::vector<TEntry>> chains(pending.size());
    std::vector<std::int32_t> lasts(pending.size(), -1);
    std::vector<bool> walked(pending.size(), false);
    for (std::size_t i = 0; i < pending.size(); ++i)
        walked[i] = ReadChain(bytes, pixelLength, pending[i], chains[i], lasts[i]);
    RetakeLevel();

    for (std::size_t i = 0; i < pending.size(); ++i)
    {
        TDirectory* directory = DirectoryById(pending[i].id);
        if (directory == nullptr || directory->loaded || directory->pair != pair ||
            directory->firstEntry != pending[i].firstEntry)
            continue;
        for (TEntry& entry : chains[i])
            InsertEntry(pair, std::move(entry));
        directory->loaded = true;
        directory->lastEntry = walked[i] ? lasts[i] : -1;
        if (!walked[i])
            directory->firstEntry = -1;
    }
    return true;
}

int CThumbnailCache::FindEntryLocked(const std::string& name, int directoryId)
{
    const int pair = PairFor(directoryId);
    if (TDirectory* directory = DirectoryById(directoryId); directory != nullptr && !directory->loaded)
    {
        if (!LoadPairEntries(directoryId))
        {
            if (TDirectory* again = DirectoryById(directoryId))
                again->loaded = true;
            return -1;
        }
    }
    if (pair >= static_cast<int>(m_pairs.size()))
        return -1;
    const std::vector<TEntry>& entries = m_pairs[static_cast<std::size_t>(pair)];
    const auto range = std::equal_range(entries.begin(), entries.end(), name, [](const auto& a, const auto& b) {
        if constexpr (std::is_same_v<std::decay_t<decltype(a)>, TEntry>)
            return CompareKeys(a.name, b) < 0;
        else
            return CompareKeys(a, b.name) < 0;
    });
    for (auto it = range.first; it != range.second; ++it)
        if (it->header.directoryId == directoryId)
            return static_cast<int>(it - entries.begin());
    return -1;
}

int CThumbnailCache::FindEntry(const char* fileName, int directoryId)
{
    if (fileName == nullptr || directoryId < 0)
        return -1;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return FindEntryLocked(fileName, directoryId);
}

bool CThumbnailCache::IsCachedLocked(const std::string& directoryPath, const std::string& name)
{
    const int directoryId = GetDirectoryId(directoryPath.c_str());
    if (directoryId < 0)
        return false;
    const int index = FindEntryLocked(name, directoryId);
    if (index < 0)
        return false;
    const int pair = PairFor(directoryId);
    const TThumbHeader header = m_pairs[static_cast<std::size_t>(pair)][static_cast<std::size_t>(index)].header;
    const std::int64_t pixelLength = PixelFileLength(pair);
    if (pixelLength < 0 || pixelLength % 4 != 0)
        return false;
    std::uint64_t written = 0;
    if (FileWriteTime(directoryPath + "/" + name, written) && written > header.Time())
    {
        DeleteEntry(index, directoryId);
        return false;
    }
    return pixelLength >= static_cast<std::int64_t>(header.pixelOffset) + header.dataSize + kPixelFixedSize;
}

bool CThumbnailCache::IsCached(const char* imagePath)
{
    std::string directory, name;
    if (!ThumbSplitPath(imagePath, directory, name))
        return false;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return IsCachedLocked(directory, name);
}

bool CThumbnailCache::GetEntryInfo(const char* imagePath, TThumbHeader& header)
{
    std::string directory, name;
    if (!ThumbSplitPath(imagePath, directory, name))
        return false;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const int directoryId = GetDirectoryId(directory.c_str());
    const int index = directoryId < 0 ? -1 : FindEntryLocked(name, directoryId);
    if (index < 0)
        return false;
    header = m_pairs[static_cast<std::size_t>(PairFor(directoryId))][static_cast<std::size_t>(index)].header;
    return true;
}

bool CThumbnailCache::DecodePixels(FILE* file, const TThumbHeader& header, CThumbnail& thumbnail)
{
    const std::int64_t length = ThumbFileLength(file);
    const std::int64_t at = header.pixelOffset;
    if (length < at + kPixelFixedSize)
        return false;
    unsigned char head[kPixelFixedSize];
    if (!ThumbReadAt(file, at, head, sizeof(head)) || GetU32(head) != kPixelMagic)
        return false;
    unsigned char expected[kHeaderSize];
    WriteHeader(expected, header);
    if (std::memcmp(head + 4 + 8, expected + 8, kHeaderSize - 8) != 0)
        return false;
    if (length < at + kPixelFixedSize + header.dataSize)
        return false;

    const int width = header.width;
    const int height = header.height;
    int depth = header.bitsPerPixel;
    if (header.storageType == kStorageRunLength || header.storageType == kStoragePalette)
        depth = 24;
    CImage buffer;
    if (!buffer.SetSize(width, height, depth, false) || buffer.Buffer() == nullptr)
        return false;
    const std::uint32_t stride = buffer.WidthBytes();
    const std::uint64_t bufferSize = static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(height);
    unsigned char* pixels = buffer.Buffer();
    const std::int64_t dataAt = at + kPixelFixedSize;
    switch (header.storageType)
    {
    case kStorageRaw:
        if (header.dataSize != bufferSize || !ThumbReadAt(file, dataAt, pixels, header.dataSize))
            return false;
        break;
    case kStorageJpeg:
    case kStorageRunLength:
    case kStoragePalette:
    {
        if (m_scratch.size() < header.dataSize)
            m_scratch.resize(header.dataSize);
        if (!ThumbReadAt(file, dataAt, m_scratch.data(), header.dataSize))
            return false;
        if (header.storageType == kStorageRunLength)
        {
            if (!UnpackRunLength(m_scratch.data(), header.dataSize, pixels, static_cast<std::uint32_t>(bufferSize),
                                 height, width, stride))
                return false;
        }
        else if (header.storageType == kStoragePalette)
        {
            const std::uint32_t indexStride = RowStride(width, 8);
            if (header.dataSize < 1024u + static_cast<std::uint64_t>(indexStride) * height)
                return false;
            const unsigned char* palette = m_scratch.data();
            for (int row = 0; row < height; ++row)
            {
                const unsigned char* in = m_scratch.data() + 1024 + static_cast<std::size_t>(row) * indexStride;
                unsigned char* out = pixels + static_cast<std::size_t>(row) * stride;
                for (int x = 0; x < width; ++x)
                    std::memcpy(out + x * 3, palette + in[x] * 4, 3);
            }
        }
        else
        {
            CImage decoded;
            if (!decoded.LoadJpegFromMemoryBuffer(m_scratch.data(), static_cast<int>(header.dataSize), nullptr) ||
                decoded.Width() != width || decoded.Height() != height)
                return false;
            const juce::Image image = ImageFromCImage(decoded);
            if (!image.isValid())
                return false;
            thumbnail.SetImage(image);
            return true;
        }
        break;
    }
    default:
        if (!ThumbReadAt(file, dataAt, pixels, std::min<std::uint64_t>(header.dataSize, bufferSize)))
            return false;
        break;
    }
    if (depth != 24 && depth != 32)
        return false;
    const juce::Image image = ImageFromCImage(buffer);
    if (!image.isValid())
        return false;
    thumbnail.SetImage(image);
    return true;
}

bool CThumbnailCache::ReadThumbnail(CThumbnail& thumbnail)
{
    std::string directory, name;
    if (!ThumbSplitPath(thumbnail.GetPath().c_str(), directory, name))
        return false;
    // The whole read stays under the lock: held files share one file position
    // and the decode scratch buffer is the cache's own.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const int directoryId = GetDirectoryId(directory.c_str());
    const int index = directoryId < 0 ? -1 : FindEntryLocked(name, directoryId);
    if (index < 0)
        return false;
    const int pair = PairFor(directoryId);
    const TThumbHeader header = m_pairs[static_cast<std::size_t>(pair)][static_cast<std::size_t>(index)].header;
    bool opened = false;
    FILE* file = PixelFile(pair, opened, false);
    if (file == nullptr)
        return false;
    const bool ok = DecodePixels(file, header, thumbnail);
    if (opened)
        std::fclose(file);
    return ok;
}

int CThumbnailCache::AddDirectory(const char* directoryPath)
{
    if (directoryPath == nullptr || *directoryPath == '\0' ||
        std::strlen(directoryPath) >= static_cast<std::size_t>(kMaxPathBytes))
        return -1;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (const int existing = GetDirectoryId(directoryPath); existing >= 0)
        return existing;
    TDirectory directory;
    directory.id = m_nextId;
    directory.pair = PairFor(-1);
    directory.path = directoryPath;
    directory.loaded = true;
    const std::vector<unsigned char> record = MakeDirectoryRecord(directory.id, directory.pair, -1, directory.path);
    FILE* table = ThumbOpenForUpdate(m_tablePath);
    if (table == nullptr)
        return -1;
    const std::int64_t end = ThumbFileLength(table);
    const bool written = end >= 0 && end % 4 == 0 && end < 0x7FFFFFFF && ThumbWriteAt(table, end, record.data(), record.size());
    std::fclose(table);
    if (!written)
        return -1;
    directory.recordOffset = static_cast<std::int32_t>(end);
    if (static_cast<std::size_t>(directory.id) >= m_idToPair.size())
        m_idToPair.resize(static_cast<std::size_t>(directory.id) + 1, -1);
    m_idToPair[static_cast<std::size_t>(directory.id)] = directory.pair;
    PairEntries(directory.pair);
    const auto where = DirectoryPosition(directory.path);
    m_directories.insert(where, directory);
    ++m_nextId;
    return directory.id;
}

bool CThumbnailCache::PatchFirstEntry(const TDirectory& directory)
{
    FILE* table = std::fopen(m_tablePath.c_str(), "r+b");
    if (table == nullptr)
        return false;
    unsigned char head[8];
    bool ok = ThumbReadAt(table, directory.recordOffset, head, sizeof(head)) && GetU32(head) == kDirectoryMagic &&
              GetI32(head + 4) == directory.id;
    if (ok)
    {
        unsigned char value[4];
        PutU32(value, static_cast<std::uint32_t>(directory.firstEntry));
        ok = ThumbWriteAt(table, directory.recordOffset + 12, value, sizeof(value));
    }
    std::fclose(table);
    return ok;
}

bool CThumbnailCache::PatchLink(FILE* entryFile, int pair, std::int32_t recordOffset, bool setNext, std::int32_t value)
{
    unsigned char record[4 + kHeaderSize];
    if (!ThumbReadAt(entryFile, recordOffset, record, sizeof(record)) || GetU32(record) != kEntryMagic)
        return false;
    TThumbHeader header = ReadHeader(record + 4);
    (setNext ? header.next : header.previous) = value;
    WriteHeader(record + 4, header);
    if (!ThumbWriteAt(entryFile, recordOffset + 4, record + 4, kHeaderSize))
        return false;
    for (TEntry& entry : PairEntries(pair))
        if (entry.offset == recordOffset)
            (setNext ? entry.header.next : entry.header.previous) = value;
    return true;
}

bool CThumbnailCache::AddThumbnail(CThumbnail* thumbnail, int sourceWidth, int sourceHeight)
{
    if (thumbnail == nullptr || !thumbnail->HasValidImage() || thumbnail->GetPath().empty() ||
        thumbnail->GetPath().size() > static_cast<std::size_t>(kMaxPathBytes))
        return false;
    std::string directoryPath, name;
    if (!ThumbSplitPath(thumbnail->GetPath().c_str(), directoryPath, name) ||
        name.size() >= static_cast<std::size_t>(kMaxPathBytes))
        return false;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (IsCachedLocked(directoryPath, name))
        return true;
    if (thumbnail->GetWidth() > m_maxWidth || thumbnail->GetHeight() > m_maxHeight)
        return false;
    int directoryId = GetDirectoryId(directoryPath.c_str());
    if (directoryId < 0)
        directoryId = AddDirectory(directoryPath.c_str());
    if (directoryId < 0)
        return false;
    TDirectory* directory = DirectoryById(directoryId);
    const int pair = PairFor(directoryId);

    // Stored pixels are 24-bit: transparency is blended onto the background.
    if (thumbnail->GetBitsPerPixel() > 24)
        thumbnail->FlattenOnto(m_backgroundColour);
    const std::vector<unsigned char> rows = ThumbRawRows(*thumbnail->GetImage());
    const auto dataSize = static_cast<std::uint32_t>(rows.size());

    bool pixelOpened = false;
    FILE* pixelFile = PixelFile(pair, pixelOpened, true);
    FILE* entryFile = ThumbOpenForUpdate(EntryFilePath(pair));
    const auto closeFiles = [&] {
        if (pixelOpened && pixelFile != nullptr)
            std::fclose(pixelFile);
        if (entryFile != nullptr)
            std::fclose(entryFile);
    };
    if (pixelFile == nullptr || entryFile == nullptr)
    {
        closeFiles();
        return false;
    }
    const std::int64_t pixelEnd = ThumbFileLength(pixelFile);
    const std::int64_t entryEnd = ThumbFileLength(entryFile);
    if (pixelEnd < 0 || entryEnd < 0 || pixelEnd % 4 != 0 || entryEnd % 4 != 0 ||
        pixelEnd + kPixelFixedSize + dataSize + 4 >= 0x7FFFFFFF || entryEnd + kEntryFixedSize + kMaxPathBytes >= 0x7FFFFFFF)
    {
        closeFiles();
        return false;
    }
    std::int64_t pixelOffset = pixelEnd;
    std::uint32_t capacity = dataSize;
    int blockOffset = 0, blockSize = 0;
    if (TakeFreeBlock(static_cast<int>(dataSize), kFreePixelBlock, pair, blockOffset, blockSize))
    {
        pixelOffset = blockOffset;
        capacity = static_cast<std::uint32_t>(blockSize);
    }
    std::int64_t entryOffset = entryEnd;
    if (TakeFreeBlock(static_cast<int>(name.size() + 1), kFreeEntryBlock, pair, blockOffset, blockSize))
        entryOffset = blockOffset;

    std::uint64_t written = 0;
    if (!FileWriteTime(thumbnail->GetPath(), written))
        written = CurrentFileTime();

    TThumbHeader header;
    header.previous = directory->lastEntry;
    header.next = -1;
    header.capacity = capacity;
    header.directoryId = directoryId;
    header.pixelOffset = static_cast<std::uint32_t>(pixelOffset);
    header.SetTime(written);
    header.dataSize = dataSize;
    header.width = static_cast<std::uint16_t>(thumbnail->GetWidth());
    header.height = static_cast<std::uint16_t>(thumbnail->GetHeight());
    header.bitsPerPixel = 24;
    header.sourceWidth = static_cast<std::uint16_t>(std::clamp(sourceWidth, 0, 0xFFFF));
    header.sourceHeight = static_cast<std::uint16_t>(std::clamp(sourceHeight, 0, 0xFFFF));
    header.colourDepth = 24;
    header.storageType = kStorageRaw;

    std::vector<unsigned char> pixelRecord = MakePixelRecordHead(header);
    pixelRecord.insert(pixelRecord.end(), rows.begin(), rows.end());
    if (pixelOffset == pixelEnd)
        pixelRecord.resize(Align4(static_cast<std::uint32_t>(pixelRecord.size())), 0);
    const std::vector<unsigned char> entryRecord = MakeEntryRecord(header, name);
    if (!ThumbWriteAt(pixelFile, pixelOffset, pixelRecord.data(), pixelRecord.size()) ||
        !ThumbWriteAt(entryFile, entryOffset, entryRecord.data(), entryRecord.size()))
    {
        closeFiles();
        return false;
    }
    TEntry entry;
    entry.header = header;
    entry.offset = static_cast<std::int32_t>(entryOffset);
    entry.name = name;
    InsertEntry(pair, std::move(entry));
    if (header.previous >= 0)
        PatchLink(entryFile, pair, header.previous, true, static_cast<std::int32_t>(entryOffset));
    closeFiles();
    directory = DirectoryById(directoryId);
    directory->lastEntry = static_cast<std::int32_t>(entryOffset);
    if (directory->firstEntry < 0)
    {
        directory->firstEntry = static_cast<std::int32_t>(entryOffset);
        PatchFirstEntry(*directory);
    }
    return true;
}

bool CThumbnailCache::DeleteEntry(int entryIndex, int directoryId)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    TDirectory* directory = DirectoryById(directoryId);
    if (directory == nullptr)
        return false;
    const int pair = PairFor(directoryId);
    std::vector<TEntry>& entries = PairEntries(pair);
    if (entryIndex < 0 || entryIndex >= static_cast<int>(entries.size()) ||
        entries[static_cast<std::size_t>(entryIndex)].header.directoryId != directoryId)
        return false;
    const TEntry doomed = entries[static_cast<std::size_t>(entryIndex)];
    FILE* entryFile = std::fopen(EntryFilePath(pair).c_str(), "r+b");
    if (entryFile != nullptr)
    {
        if (doomed.header.previous >= 0)
            PatchLink(entryFile, pair, doomed.header.previous, true, doomed.header.next);
        if (doomed.header.next >= 0)
            PatchLink(entryFile, pair, doomed.header.next, false, doomed.header.previous);
        unsigned char record[4 + kHeaderSize];
        if (ThumbReadAt(entryFile, doomed.offset, record, sizeof(record)) && GetU32(record) == kEntryMagic)
        {
            TThumbHeader header = ReadHeader(record + 4);
            header.previous = header.next = -1;
            header.deleted = 1;
            WriteHeader(record + 4, header);
            ThumbWriteAt(entryFile, doomed.offset + 4, record + 4, kHeaderSize);
        }
        std::fclose(entryFile);
    }
    bool opened = false;
    if (FILE* pixelFile = PixelFile(pair, opened, true))
    {
        unsigned char head[4 + kHeaderSize];
        if (ThumbReadAt(pixelFile, doomed.header.pixelOffset, head, sizeof(head)) && GetU32(head) == kPixelMagic)
        {
            PutU16(head + 4 + 8, 1);
            ThumbWriteAt(pixelFile, static_cast<std::int64_t>(doomed.header.pixelOffset) + 4 + 8, head + 4 + 8, 2);
        }
        if (opened)
            std::fclose(pixelFile);
    }
    directory = DirectoryById(directoryId);
    if (directory->lastEntry == doomed.offset)
        directory->lastEntry = doomed.header.next == -1 ? doomed.header.previous : doomed.header.next;
    if (directory->firstEntry == doomed.offset)
    {
        directory->firstEntry = doomed.header.next;
        PatchFirstEntry(*directory);
    }
    AddFreeBlock(doomed.offset, static_cast<int>(doomed.name.size() + 1), kFreeEntryBlock, pair);
    AddFreeBlock(static_cast<int>(doomed.header.pixelOffset), static_cast<int>(doomed.header.capacity), kFreePixelBlock, pair);
    const auto at = std::find_if(entries.begin(), entries.end(), [&](const TEntry& e) { return e.offset == doomed.offset; });
    if (at != entries.end())
        entries.erase(at);
    return true;
}

void CThumbnailCache::RemoveThumbnail(const char* imagePath)
{
    if (imagePath == nullptr || std::strlen(imagePath) >= static_cast<std::size_t>(kMaxPathBytes))
        return;
    std::string directory, name;
    if (!ThumbSplitPath(imagePath, directory, name))
        return;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const int directoryId = GetDirectoryId(directory.c_str());
    if (directoryId < 0)
        return;
    DeleteEntry(FindEntryLocked(name, directoryId), directoryId);
}

void CThumbnailCache::AddFreeBlock(int offset, int size, std::uint32_t kind, int pair)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    TFreeBlock block;
    block.offset = offset;
    block.size = size;
    block.pair = pair;
    if (FILE* log = ThumbOpenForUpdate(FreeLogPath()))
    {
        const std::int64_t end = ThumbFileLength(log);
        unsigned char record[kFreeRecordSize];
        PutU32(record, kind);
        PutU32(record + 4, kFreeStateFree);
        PutU32(record + 8, static_cast<std::uint32_t>(offset));
        PutU32(record + 12, static_cast<std::uint32_t>(size));
        if (end >= 0 && end < 0x7FFFFFFF && ThumbWriteAt(log, end, record, sizeof(record)))
            block.logOffset = static_cast<std::int32_t>(end);
        std::fclose(log);
    }
    (kind == kFreeEntryBlock ? m_freeEntryBlocks : m_freePixelBlocks).push_back(block);
}

bool CThumbnailCache::TakeFreeBlock(int neededSize, std::uint32_t kind, int pair, int& offset, int& size)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    std::vector<TFreeBlock>& blocks = kind == kFreeEntryBlock ? m_freeEntryBlocks : m_freePixelBlocks;
    auto best = blocks.end();
    for (auto it = blocks.begin(); it != blocks.end(); ++it)
        if (it->pair == pair && it->size >= neededSize && (best == blocks.end() || it->size < best->size))
            best = it;
    if (best == blocks.end() || best->logOffset < 0)
        return false;
    FILE* log = std::fopen(FreeLogPath().c_str(), "r+b");
    if (log == nullptr)
        return false;
    unsigned char word[4];
    bool taken = ThumbReadAt(log, best->logOffset, word, sizeof(word)) && GetU32(word) == kind;
    if (taken)
    {
        PutU32(word, kFreeStateTaken);
        taken = ThumbWriteAt(log, best->logOffset + 4, word, sizeof(word));
    }
    std::fclose(log);
    if (!taken)
        return false;
    offset = best->offset;
    size = best->size;
    blocks.erase(best);
    return true;
}

int CThumbnailCache::PairCount()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return static_cast<int>(m_pairs.size());
}

int CThumbnailCache::EntryCount(int pair)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return pair >= 0 && pair < static_cast<int>(m_pairs.size()) ? static_cast<int>(m_pairs[static_cast<std::size_t>(pair)].size()) : 0;
}

int CThumbnailCache::PairOfDirectory(int directoryId)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return DirectoryById(directoryId) != nullptr ? PairFor(directoryId) : -1;
}

int CThumbnailCache::FreeBlockCount(std::uint32_t kind)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return static_cast<int>((kind == kFreeEntryBlock ? m_freeEntryBlocks : m_freePixelBlocks).size());
}

bool CThumbnailCache::IsTableLoaded()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_tableLoaded;
}
