#include "tonehub/sounds/CPlaylist.h"

#include "fileutil/CFileObj.h"
#include "fileutil/CRIFF.h"
#include "fileutil/CSmartFileObj.h"
#include "fileutil/Log.h"
#include "fileutil/PathHelpers.h"
#include "tonehub/sounds/ACMObject.h"
#include "tonehub/sounds/CId3Tag.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/SNDENG_CMusicInfo.h"
#include "tonehub/sounds/TMusicInfo.h"
#include "utilities/CDelimitedTextFile.h"
#include "utilities/CIniFileReader.h"
#include "utilities/CXMLFile.h"
#include "utilities/CXMLNode.h"
#include "utilities/TextHelpers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <strings.h>

namespace
{
constexpr DWORD kFormCDSS = MakeChunkID('c', 'd', 's', 's');
constexpr DWORD kChunkCDHD = MakeChunkID('c', 'd', 'h', 'd');
constexpr DWORD kChunkCDTR = MakeChunkID('c', 'd', 't', 'r');
constexpr int kPathField = 260;

const char* const kPlaylistTypes[20] = {"asx", "cbs", "cl3", "cl4", "cl5", "dtb", "emp", "m3u", "nra", "pl",
                                        "pls", "pya", "rcl", "rmp", "rxp", "wax", "wpl", "wvx", "xml", "txt"};
const char* const kSoundExtensions[14] = {".wav", ".mp3", ".mp2", ".mp1", ".mpg", ".wma", ".asf",
                                          ".ogg", ".cda", ".ra",  ".m4p", ".m4a", ".mp4", ".ma4"};

void CopyText(char* dest, int size, const char* text)
{
    if (!text)
        text = "";
    std::snprintf(dest, static_cast<size_t>(size), "%s", text);
}

bool SameNoCase(const char* a, const char* b)
{
    return a && b && strcasecmp(a, b) == 0;
}

bool HasExtension(const char* path, const char* ext)
{
    return path && HasFileExtension(path, ext) != 0;
}

std::string Posix(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string FolderOf(const char* path)
{
    const std::string p = Posix(path);
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string(".") : p.substr(0, slash == 0 ? 1 : slash);
}

// folder + relative with "." and ".." folded; empty when the result would
// leave the folder.
std::string ResolveInside(const std::string& folder, const std::string& relative)
{
    std::vector<std::string> parts;
    size_t start = 0;
    const std::string rel = Posix(relative);
    while (start <= rel.size())
    {
        size_t end = rel.find('/', start);
        if (end == std::string::npos)
            end = rel.size();
        const std::string part = rel.substr(start, end - start);
        if (part == "..")
        {
            if (parts.empty())
                return {};
            parts.pop_back();
        }
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    if (parts.empty())
        return {};
    std::string out = folder;
    for (const std::string& part : parts)
    {
        if (out.empty() || out.back() != '/')
            out += '/';
        out += part;
    }
    return out;
}

bool Exists(const std::string& path)
{
    return !path.empty() && DoesFileExist(path.c_str()) != 0;
}

bool CanOpen(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return in.good();
}

std::string FileNameWithoutExtension(const char* path)
{
    std::string p = Posix(path);
    const size_t slash = p.rfind('/');
    if (slash != std::string::npos)
        p = p.substr(slash + 1);
    return p.size() > 4 ? p.substr(0, p.size() - 4) : std::string();
}

// Reads a whole file of at most maxSize bytes; false when larger, empty or unreadable.
bool ReadWhole(const char* path, size_t maxSize, std::vector<char>& out, std::uint64_t* size = nullptr)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff length = in.tellg();
    if (size)
        *size = static_cast<std::uint64_t>(std::max<std::streamoff>(length, 0));
    if (length < 1 || static_cast<std::uint64_t>(length) > maxSize)
        return false;
    out.resize(static_cast<size_t>(length));
    in.seekg(0);
    return static_cast<bool>(in.read(out.data(), length));
}

// A path from a playlist's XML (WPL, ASX, RMP): rooted as written, else under
// the playlist's folder.
std::string ResolveXmlPath(const char* playlist, const char* value)
{
    if (!value || !*value || std::strlen(value) >= kPathField)
        return {};
    const std::string v = Posix(value);
    if (v[0] == '/' || (v.size() > 2 && v[1] == ':' && v[2] == '/'))
        return v;
    return ResolveInside(FolderOf(playlist), v);
}

// "h:m:s.fff" → milliseconds.
int ParseDuration(const char* text)
{
    std::vector<int> groups;
    const char* p = text;
    int value = 0;
    bool inGroup = false;
    for (; *p && *p != '.'; ++p)
    {
        if (std::isdigit(static_cast<unsigned char>(*p)))
        {
            value = value * 10 + (*p - '0');
            inGroup = true;
        }
        else if (inGroup)
        {
            if (groups.size() < 9)
                groups.push_back(value);
            value = 0;
            inGroup = false;
        }
    }
    if (inGroup && groups.size() < 9)
        groups.push_back(value);
    int ms = 0;
    const int scale[3] = {1000, 60000, 3600000};
    for (size_t i = 0; i < 3 && i < groups.size(); ++i)
        ms += groups[groups.size() - 1 - i] * scale[i];
    if (*p == '.')
        ms += std::atoi(p + 1);
    return ms;
}

const char* ValueOf(const CXMLNode* node, const char* name)
{
    const char* v = node ? node->GetValue(name, false, 0) : nullptr;
    return v;
}

void FillTextIfEmpty(char* field, int size, const char* value)
{
    if (field[0] == 0 && value && std::strlen(value) > 1)
        CopyText(field, size, value);
}

// The sound's information into the record (its path kept).
bool LoadSoundInfo(const char* path, SNDENG_CMusicInfo& info)
{
    CSmartFileObj holder;
    CFileObj* file = holder.Open(path);
    if (!file || file->Size() < 1)
        return false;
    auto* sound = new (std::nothrow) CPCMSound();
    if (!sound)
        return false;
    bool ok = false;
    if (sound->InitialLoad(file, 10, 1, 1, 1, 1, 1, nullptr, nullptr, 0, 0, 0) != 0)
    {
        char keepPath[kPathField];
        CopyText(keepPath, kPathField, info.path);
        if (sound->GetMusicInfo())
            info = *sound->GetMusicInfo();
        CopyText(info.path, kPathField, keepPath);
        info.length = static_cast<std::int32_t>(sound->Length(0, 0.0, 0));
        info.fileSize = static_cast<std::int32_t>(file->Size());
        sound->GetSrcFormatString(info.formatText, 128);
        info.formatText[127] = 0;
        if (const tWAVEFORMATEX* format = sound->ActualFormat())
        {
            info.sourceFormat = *format;
            info.cdQuality = format->nSamplesPerSec == 44100 && format->wBitsPerSample == 16 && format->nChannels == 2;
        }
        if (!info.cdQuality && sound->GetACMObj())
            info.cdQuality = sound->GetACMObj()->FirstFrameDecodesToCDQuality() != 0;
        if (info.title[0] == 0)
            CopyText(info.title, sizeof(info.title), FileNameWithoutExtension(path).c_str());
        ok = true;
    }
    CAudioAtom* atom = sound;
    DeleteAtom(&atom);
    return ok;
}
} // namespace

CPlaylistBase::~CPlaylistBase()
{
    DeleteAll();
}

bool CPlaylistBase::_addMusicInfo(SNDENG_CMusicInfo*, bool)
{
    return false;
}

bool CPlaylist::_addMusicInfo(SNDENG_CMusicInfo* info, bool existingOnly)
{
    if (!info)
        return false;
    bool loaded = false;
    if (info->path[0] && !info->keepInfoA && !info->keepInfoB)
        loaded = LoadSoundInfo(info->path, *info);
    if (!loaded && existingOnly && !info->keepInfoA && !info->keepInfoB)
    {
        LogFmtA("CPlaylist::_addMusicInfo: missing entry <%s> skipped", info->path);
        return true;
    }
    m_entries.push_back(info);
    return true;
}

bool CPlaylistBase::AddPath(const std::string& path, bool existingOnly)
{
    if (m_countingOnly)
    {
        ++m_counted;
        return true;
    }
    auto* info = new (std::nothrow) SNDENG_CMusicInfo();
    if (!info)
    {
        m_error = kPlaylistOutOfMemory;
        return false;
    }
    CopyText(info->path, kPathField, path.c_str());
    const size_t before = m_entries.size();
    if (!_addMusicInfo(info, existingOnly) || m_entries.size() == before)
    {
        delete info;
        return false;
    }
    return true;
}

SNDENG_CMusicInfo* CPlaylistBase::GetTrackInfo(int index) const
{
    return index < 0 || index >= NumTracks() ? nullptr : m_entries[static_cast<size_t>(index)];
}

const char* CPlaylistBase::GetTrackFilePath(int index) const
{
    const SNDENG_CMusicInfo* info = GetTrackInfo(index);
    return info ? info->path : nullptr;
}

const char* CPlaylistBase::GetTrackTitle(int index) const
{
    const SNDENG_CMusicInfo* info = GetTrackInfo(index);
    return info ? info->title : nullptr;
}

int CPlaylistBase::TotalLength() const
{
    int total = 0;
    for (const SNDENG_CMusicInfo* info : m_entries)
        total += info->length;
    return total;
}

void CPlaylistBase::DeleteAll()
{
    for (SNDENG_CMusicInfo* info : m_entries)
        delete info;
    m_entries.clear();
    m_entries.shrink_to_fit();
    m_title.clear();
    m_artist.clear();
}

const char* CPlaylistBase::GetPlaylistType(int index)
{
    return kPlaylistTypes[index];
}

bool CPlaylistBase::IsValidPlaylist(const char* path)
{
    for (const char* ext : kPlaylistTypes)
        if (HasExtension(path, ext))
            return true;
    return false;
}

bool CPlaylistBase::LoadFromFile(const char* path, bool existingOnly)
{
    if (!path)
    {
        m_error = kPlaylistCannotOpen;
        return false;
    }
    LogFmtA("CPlaylistBase::LoadFromFile: file <%s>", path);
    m_countingOnly = 0;
    const size_t before = m_entries.size();
    bool ok;
    auto is = [path](std::initializer_list<const char*> exts) {
        for (const char* e : exts)
            if (HasExtension(path, e))
                return true;
        return false;
    };
    if (is({"cbs", "dtb"}))
        ok = ReadTrackList(path, existingOnly);
    else if (is({"m3u"}))
        ok = ReadM3U(path, existingOnly);
    else if (is({"pls"}))
        ok = ReadPLS(path, existingOnly);
    else if (is({"pl"}))
        ok = ReadPL(path, existingOnly);
    else if (is({"wpl"}))
        ok = ReadWPL(path, existingOnly);
    else if (is({"mp3", "mp2", "mp1", "mpg", "wma", "ogg", "wav"}))
        ok = AddPath(Posix(path), existingOnly);
    else if (is({"asx", "wax", "wvx"}))
        ok = ReadASX(path, existingOnly);
    else if (is({"rmp", "emp"}))
        ok = ReadRMP(path, existingOnly);
    else if (is({"xml"}))
        ok = ReadITunesXML(path, existingOnly);
    else if (is({"txt"}))
        ok = ReadITunesTXT(path, existingOnly);
    else
        ok = ReadGeneric(path, existingOnly);

    if (m_entries.empty())
    {
        m_error = kPlaylistNoEntries;
        return false;
    }
    if (!ok && m_entries.size() > before)
        return true;
    if (m_title.empty())
    {
        std::string name = Posix(path);
        const size_t slash = name.rfind('/');
        if (slash != std::string::npos)
            name = name.substr(slash + 1);
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos)
            name = name.substr(0, dot);
        m_title = name;
    }
    if (m_artist.empty())
    {
        const char* common = nullptr;
        bool same = true;
        for (const SNDENG_CMusicInfo* info : m_entries)
        {
            if (info->artist[0] == 0)
                continue;
            if (!common)
                common = info->artist;
            else if (!SameNoCase(common, info->artist))
                same = false;
        }
        if (common && same)
            m_artist = common;
    }
    return true;
}

int CPlaylistBase::GetSongCount(const char* path)
{
    m_countingOnly = 1;
    m_counted = 0;
    bool ok;
    if (HasExtension(path, "cbs"))
        ok = ReadTrackList(path, false);
    else if (HasExtension(path, "m3u"))
        ok = ReadM3U(path, false);
    else if (HasExtension(path, "pls"))
        ok = ReadPLS(path, false);
    else if (HasExtension(path, "pl"))
        ok = ReadPL(path, false);
    else
    {
        m_error = kPlaylistUnsupported;
        return 0;
    }
    if (!ok)
        return 0;
    if (m_counted == 0)
        m_error = kPlaylistNoEntries;
    return m_counted;
}

bool CPlaylistBase::SaveToFile(const char* path)
{
    if (m_entries.empty())
    {
        m_error = kPlaylistNoEntries;
        return false;
    }
    if (HasExtension(path, "cbs"))
        return WriteTrackList(path);
    if (HasExtension(path, "m3u") || HasExtension(path, "pls") || HasExtension(path, "pl"))
        return false;
    m_error = kPlaylistUnsupported;
    return false;
}

bool CPlaylistBase::WriteTrackList(const char* path)
{
    auto* file = new (std::nothrow) CFileObj();
    if (!file)
        return false;
    bool ok = file->Create(path) != 0;
    if (ok)
    {
        CRIFF writer;
        ok = writer.Create(file, kFormCDSS) != 0;
        if (ok)
        {
            const std::int32_t header[2] = {TCBSVersion(8), static_cast<std::int32_t>(m_entries.size())};
            ok = writer.WriteSubChunk(kChunkCDHD, header, sizeof(header)) != 0 &&
                 writer.StartWriteStream(kChunkCDTR) != 0;
            for (SNDENG_CMusicInfo* info : m_entries)
                ok = ok && info->Write(&writer, TCBSVersion(8));
            ok = writer.EndWriteStream() != 0 && ok;
        }
        writer.Close();
    }
    file->Close();
    DeleteRefObject(&file);
    return ok;
}

bool CPlaylistBase::ReadTrackList(const char* path, bool existingOnly)
{
    auto* file = new (std::nothrow) CFileObj();
    if (!file)
        return false;
    bool ok = false;
    if (file->Open(path, 0, 0))
    {
        CRIFF reader;
        _chunkInfo header{};
        if (reader.Open(file, &header) && header.formType == kFormCDSS)
        {
            ok = true;
            if (reader.SeekToChunk(kChunkCDHD, 0, 1))
            {
                _subChunk current{};
                reader.GetCurrentChunkInfo(&header, &current);
                std::int32_t cd[2] = {0, 0};
                if (current.chunkSize < 8 || reader.ReadCurrentSubChunk(cd, 8) != 8)
                    ok = false;
                else if (reader.SeekToChunk(kChunkCDTR, 1, 1))
                {
                    reader.SeekWithinCurrentChunk(0);
                    for (std::int32_t i = 0; i < cd[1]; ++i)
                    {
                        auto info = std::make_unique<SNDENG_CMusicInfo>();
                        if (!info->Read(&reader, static_cast<TCBSVersion>(cd[0])))
                            break;
                        if (m_countingOnly)
                        {
                            ++m_counted;
                            continue;
                        }
                        const size_t before = m_entries.size();
                        SNDENG_CMusicInfo* raw = info.release();
                        if (!_addMusicInfo(raw, existingOnly) || m_entries.size() == before)
                            delete raw;
                    }
                }
            }
        }
        reader.Close();
    }
    DeleteRefObject(&file);
    return ok;
}

bool CPlaylistBase::ReadM3U(const char* path, bool existingOnly)
{
    std::vector<char> data;
    std::uint64_t size = 0;
    std::ifstream probe(path, std::ios::binary);
    if (!probe)
    {
        m_error = kPlaylistCannotOpen;
        return false;
    }
    probe.close();
    if (!ReadWhole(path, 200000, data, &size))
    {
        m_error = size < 1 || size > 200000 ? kPlaylistCannotOpen : kPlaylistNoEntries;
        return false;
    }
    const std::string folder = FolderOf(path);
    std::string extTitle;
    std::string extArtist;
    int extLength = 0;
    size_t pos = 0;
    while (pos < data.size())
    {
        size_t end = pos;
        while (end < data.size() && data[end] != '\r' && data[end] != '\n')
            ++end;
        std::string line(data.begin() + static_cast<std::ptrdiff_t>(pos), data.begin() + static_cast<std::ptrdiff_t>(end));
        pos = end + 1;
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos)
            continue;
        line = line.substr(first);
        if (line.size() > 8 && strncasecmp(line.c_str(), "#EXTINF:", 8) == 0)
        {
            size_t i = 8;
            std::string digits;
            while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) && digits.size() < 31)
                digits += line[i++];
            extLength = digits.empty() ? 0 : std::atoi(digits.c_str()) * 1000;
            const std::string text = i + 1 <= line.size() ? line.substr(std::min(i + 1, line.size()), 511) : "";
            const size_t dash = text.size() > 1 ? text.find(" - ", 1) : std::string::npos;
            if (dash != std::string::npos)
            {
                extArtist = text.substr(0, dash);
                extTitle = text.substr(dash + 3);
            }
            else
            {
                extArtist.clear();
                extTitle = text;
            }
            continue;
        }
        if (std::strchr("#$*,;?^", line[0]))
            continue;
        std::string entry;
        const std::string posix = Posix(line);
        if (line.find(':') != std::string::npos)
            entry = posix;
        else if (posix.size() > 1 && posix[0] == '/' && posix[1] == '/')
            entry = posix;
        else if (posix[0] == '/')
        {
            // Rooted: inside the playlist's folder first, then from the root.
            const std::string inside = ResolveInside(folder, posix.substr(1));
            entry = Exists(inside) ? inside : posix;
        }
        else
        {
            entry = ResolveInside(folder, posix);
            if (entry.empty())
            {
                LogFmtA("CPlaylistBase::_readM3U: entry <%s> leaves the playlist's folder, skipped", line.c_str());
                continue;
            }
        }
        if (existingOnly && !CanOpen(entry))
        {
            LogFmtA("CPlaylistBase::_readM3U: missing entry <%s> skipped", entry.c_str());
            continue;
        }
        if (AddPath(entry, existingOnly) && !m_countingOnly)
        {
            SNDENG_CMusicInfo* info = m_entries.back();
            if (info->title[0] == 0 && !extTitle.empty())
                CopyText(info->title, 256, extTitle.c_str());
            if (info->artist[0] == 0 && !extArtist.empty())
                CopyText(info->artist, 256, extArtist.c_str());
            if (info->length == 0)
                info->length = extLength;
        }
        extTitle.clear();
        extArtist.clear();
        extLength = 0;
    }
    return true;
}

bool CPlaylistBase::ReadPLS(const char* path, bool existingOnly)
{
    CIniFileReader ini;
    if (!ini.Init(path, false))
    {
        m_error = kPlaylistCannotOpen;
        return false;
    }
    char value[1024];
    ini.GetString("playlist", "NumberOfEntries", "0", value, sizeof(value));
    const int count = std::atoi(value);
    if (count <= 0)
    {
        m_error = kPlaylistNoEntries;
        return false;
    }
    const std::string folder = FolderOf(path);
    for (int i = 1; i <= count; ++i)
    {
        char key[32];
        std::snprintf(key, sizeof(key), "File%d", i);
        value[0] = 0;
        ini.GetString("playlist", key, "", value, sizeof(value));
        if (value[0] == 0)
            continue;
        const std::string v = Posix(value);
        std::string entry;
        if (v.size() > 1 && v[1] == ':')
            entry = v;
        else if (v[0] == '/')
            entry = v;
        else
            entry = ResolveInside(folder, v);
        if (entry.empty())
        {
            LogFmtA("CPlaylistBase::_readPLS: entry <%s> leaves the playlist's folder, skipped", value);
            continue;
        }
        if (existingOnly && !CanOpen(entry))
        {
            LogFmtA("CPlaylistBase::_readPLS: missing entry <%s> skipped", entry.c_str());
            continue;
        }
        AddPath(entry, existingOnly);
    }
    return true;
}

bool CPlaylistBase::ReadPL(const char* path, bool existingOnly)
{
    CIniFileReader ini;
    char value[1024] = {};
    if (!ini.Init(path, false) || !ini.GetString("Files", "File0", "", value, sizeof(value)) || value[0] == 0)
    {
        m_error = kPlaylistNoEntries;
        return false;
    }
    for (int i = 0;; ++i)
    {
        char key[32];
        std::snprintf(key, sizeof(key), "File%d", i);
        value[0] = 0;
        ini.GetString("Files", key, "", value, sizeof(value));
        if (value[0] == 0)
            break;
        const std::string entry = Posix(value);
        if (i > 0 && existingOnly && !CanOpen(entry))
        {
            LogFmtA("CPlaylistBase::_readPL: missing entry <%s> skipped", entry.c_str());
            continue;
        }
        // The first entry is kept whatever happens to its file.
        AddPath(entry, i == 0 ? false : existingOnly);
    }
    return true;
}

bool CPlaylistBase::ReadWPL(const char* path, bool existingOnly)
{
    CXMLFile xml;
    xml.SetShouldDeHTMLify(true);
    if (!xml.Open(path))
        return false;
    CXMLNode* seq = xml.FindNode("seq");
    if (!seq)
        return false;
    for (unsigned i = 0; i < seq->NumChildren(); ++i)
    {
        CXMLNode* media = seq->GetChild(i);
        if (!media || !SameNoCase(media->Name(), "media"))
            continue;
        const std::string entry = ResolveXmlPath(path, ValueOf(media, "src"));
        if (entry.empty() || (existingOnly && !Exists(entry)))
        {
            LogFmtA("CPlaylistBase::_readWPL: entry <%s> missing or outside the playlist's folder, skipped",
                    ValueOf(media, "src") ? ValueOf(media, "src") : "");
            continue;
        }
        AddPath(entry, existingOnly);
    }
    return true;
}

bool CPlaylistBase::ReadASX(const char* path, bool existingOnly)
{
    const size_t before = m_entries.size();
    CXMLFile xml;
    xml.SetShouldDeHTMLify(true);
    CXMLNode* asx = xml.Open(path) ? xml.FindNode("ASX") : nullptr;
    if (!asx)
        asx = xml.FindNode("asx");
    if (asx)
    {
        for (unsigned i = 0; i < asx->NumChildren(); ++i)
        {
            CXMLNode* item = asx->GetChild(i);
            if (!item || !SameNoCase(item->Name(), "Entry"))
                continue;
            CXMLNode* ref = nullptr;
            for (unsigned c = 0; c < item->NumChildren() && !ref; ++c)
                if (SameNoCase(item->GetChild(c)->Name(), "Ref"))
                    ref = item->GetChild(c);
            const char* href = ref ? ValueOf(ref, "href") : nullptr;
            const std::string entry = ResolveXmlPath(path, href);
            if (entry.empty() || (existingOnly && !Exists(entry)))
                continue;
            LogFmtA("CPlaylistBase::_readASX, saving sound file <%s>, original file <%s>", entry.c_str(), href);
            if (!AddPath(entry, existingOnly) || m_countingOnly)
                continue;
            SNDENG_CMusicInfo* info = m_entries.back();
            FillTextIfEmpty(info->title, 256, ValueOf(item, "Title"));
            FillTextIfEmpty(info->artist, 256, ValueOf(item, "Author"));
            if (info->length < 1)
            {
                CXMLNode* duration = nullptr;
                for (unsigned c = 0; c < item->NumChildren() && !duration; ++c)
                    if (SameNoCase(item->GetChild(c)->Name(), "Duration"))
                        duration = item->GetChild(c);
                const char* value = ValueOf(duration, "value");
                if (value && std::strlen(value) > 1)
                    info->length = ParseDuration(value);
            }
        }
    }
    if (m_entries.size() == before)
        return ReadGeneric(path, existingOnly);
    return true;
}

bool CPlaylistBase::ReadRMP(const char* path, bool existingOnly)
{
    CXMLFile xml;
    xml.SetShouldDeHTMLify(true);
    if (!xml.Open(path))
        return false;
    const size_t before = m_entries.size();
    if (CXMLNode* list = xml.FindNode("TRACKLIST"))
    {
        for (unsigned i = 0; i < list->NumChildren(); ++i)
        {
            CXMLNode* track = list->GetChild(i);
            if (!track || !SameNoCase(track->Name(), "TRACK"))
                continue;
            const std::string entry = ResolveXmlPath(path, ValueOf(track, "FILENAME"));
            if (entry.empty() || (existingOnly && !Exists(entry)))
                continue;
            if (!AddPath(entry, existingOnly) || m_countingOnly)
                continue;
            SNDENG_CMusicInfo* info = m_entries.back();
            FillTextIfEmpty(info->title, 256, ValueOf(track, "TITLE"));
            FillTextIfEmpty(info->artist, 256, ValueOf(track, "ARTIST"));
            if (info->length < 1)
                if (const char* d = ValueOf(track, "DURATION"))
                    info->length = std::atoi(d) * 1000;
        }
    }
    if (m_entries.size() == before)
        return ReadGeneric(path, existingOnly);
    return true;
}

bool CPlaylistBase::ReadITunesXML(const char* path, bool existingOnly)
{
    CXMLFile xml;
    xml.SetShouldDeHTMLify(true);
    if (!xml.Open(path))
        return ReadGeneric(path, existingOnly);
    CXMLNode* plist = xml.FindNode("plist");
    if (!plist)
        return ReadGeneric(path, existingOnly);
    CXMLNode* dict = plist->GetChildByName("dict");
    if (!dict)
        return false;
    CXMLNode* tracks = dict->GetChildFollowingValue("Tracks");
    CXMLNode* playlists = dict->GetChildFollowingValue("Playlists");
    CXMLNode* first = playlists && playlists->NumChildren() ? playlists->GetChild(0) : nullptr;
    CXMLNode* items = first ? first->GetChildByName("array") : nullptr;
    if (!tracks || !SameNoCase(tracks->Name(), "dict") || !playlists || !SameNoCase(playlists->Name(), "array") ||
        !items)
        return ReadGeneric(path, existingOnly);
    for (unsigned i = 0; i < items->NumChildren(); ++i)
    {
        const char* id = items->GetChild(i)->GetValueFollowingValue("Track ID");
        CXMLNode* track = id ? tracks->GetChildFollowingValue(id) : nullptr;
        if (!track)
            continue;
        auto field = [track](const char* key) { return track->GetValueFollowingValue(key); };
        const char* name = field("Name");
        const char* artist = field("Artist");
        const char* time = field("Total Time");
        const char* album = field("Album");
        if (!name && !artist && !time && !album)
            continue;
        std::string location = field("Location") ? field("Location") : "";
        std::string entry;
        if (strncasecmp(location.c_str(), "file://localhost/", 17) == 0)
        {
            // Our paths keep '/'; "%20" is a blank.
            std::string rest = location.substr(16);
            for (size_t at; (at = rest.find("%20")) != std::string::npos;)
                rest.replace(at, 3, " ");
            while (rest.size() > 1 && rest.back() == '/')
                rest.pop_back();
            if (rest.size() < kPathField)
                entry = rest;
        }
        if (entry.empty() && location.size() >= kPathField)
            continue;
        if (existingOnly && !Exists(entry))
            continue;
        if (!AddPath(entry, existingOnly) || m_countingOnly)
            continue;
        SNDENG_CMusicInfo* info = m_entries.back();
        if (name)
            CopyText(info->title, 256, name);
        if (artist)
            CopyText(info->artist, 256, artist);
        if (album)
            CopyText(info->album, 256, album);
        if (const char* genre = field("Genre"))
            CopyText(info->genreText, 256, genre);
        if (const char* composer = field("Composer"))
            CopyText(info->composer, 256, composer);
        if (time)
            info->length = std::atoi(time);
        if (const char* year = field("Year"))
        {
            const char* d = year[0] == '-' ? year + 1 : year;
            if (*d && std::all_of(d, d + std::strlen(d), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
                info->year = std::atoi(year);
        }
        if (const char* comment = field("Comments"))
            CopyText(info->comment, 2048, comment);
    }
    return true;
}

bool CPlaylistBase::ReadITunesTXT(const char* path, bool existingOnly)
{
    CDelimitedTextFile table;
    if (!table.Open(path, '\t', true, '"'))
    {
        Log("CPlaylistBase::_readiTunesTXT: txt file parse failed, using generic parse");
        return ReadGeneric(path, existingOnly);
    }
    const size_t before = m_entries.size();
    const int counted = m_counted;
    auto get = [&table](unsigned r, const char* column) {
        const char* v = table.GetFieldIndex(column) >= 0 ? table.GetField(r, column) : nullptr;
        return v && *v ? v : nullptr;
    };
    for (unsigned r = 0; r < table.NumRecords(); ++r)
    {
        const char* name = get(r, "Name");
        const char* artist = get(r, "Artist");
        const char* time = get(r, "Time");
        const char* album = get(r, "Album");
        if (!name && !artist && !time && !album)
            continue;
        const char* location = get(r, "Location");
        std::string entry = location && std::strlen(location) < kPathField ? Posix(location) : std::string();
        if (existingOnly && !Exists(entry))
            continue;
        if (!AddPath(entry, existingOnly) || m_countingOnly)
            continue;
        SNDENG_CMusicInfo* info = m_entries.back();
        if (name)
            CopyText(info->title, 256, name);
        if (artist)
            CopyText(info->artist, 256, artist);
        if (album)
            CopyText(info->album, 256, album);
        if (const char* genre = get(r, "Genre"))
            CopyText(info->genreText, 256, genre);
        if (const char* composer = get(r, "Composer"))
            CopyText(info->composer, 256, composer);
        if (const char* year = get(r, "Year"))
            if (std::all_of(year, year + std::strlen(year), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
                info->year = std::atoi(year);
        if (const char* comment = get(r, "Comments"))
            CopyText(info->comment, 2048, comment);
        if (time)
            info->length = std::atoi(time) * 1000;
    }
    if (m_entries.size() == before && m_counted == counted)
    {
        Log("CPlaylistBase::_readiTunesTXT: parsed no tracks, using generic parse");
        return ReadGeneric(path, existingOnly);
    }
    return true;
}

bool CPlaylistBase::ReadGeneric(const char* path, bool existingOnly)
{
    constexpr std::uint64_t kMaxSize = 1000000;
    LogFmtA("Entered CPlaylistBase::_readGenericPlaylist, file <%s>", path);
    std::vector<char> data;
    std::uint64_t size = 0;
    if (!ReadWhole(path, kMaxSize, data, &size))
    {
        if (size > kMaxSize)
            LogFmtA("Exiting CPlaylistBase::_readGenericPlaylist, file size too big %u > %u",
                    static_cast<unsigned>(size), static_cast<unsigned>(kMaxSize));
        return false;
    }
    const bool everySecond = HasExtension(path, "cl3") || HasExtension(path, "cl4");

    // unit 1: bytes; 2: the low byte of 16-bit units; swapped: the other byte.
    auto scan = [&](int unit, bool swapped) {
        std::string text;
        if (unit == 1)
            text.assign(data.begin(), data.end());
        else
            for (size_t i = 0; i + 1 < data.size(); i += 2)
                text += data[swapped ? i + 1 : i];
        int found = 0;
        size_t s = 0;
        while (s + 3 <= text.size())
        {
            const bool posixRoot = text[s] == '/';
            const bool driveRoot = std::isalpha(static_cast<unsigned char>(text[s])) && text[s + 1] == ':' &&
                                   (text[s + 2] == '\\' || text[s + 2] == '/');
            if (!posixRoot && !driveRoot)
            {
                ++s;
                continue;
            }
            size_t e = s;
            size_t nameEnd = 0;
            while (e < text.size() && e - s < 259)
            {
                bool ext = false;
                if (e + 4 <= text.size())
                    for (const char* x : kSoundExtensions)
                        if (std::strlen(x) == 4 && strncasecmp(text.c_str() + e, x, 4) == 0)
                            ext = true;
                if (ext)
                {
                    nameEnd = e + 4;
                    break;
                }
                if (!IsValidFileNameChar(text[e], true))
                    break;
                ++e;
            }
            if (!nameEnd)
            {
                // An invalid character ends the try: go on from it.
                s = e < text.size() && e - s < 259 && e > s ? e : s + 1;
                continue;
            }
            const std::string name = Posix(text.substr(s, nameEnd - s));
            if (existingOnly && !Exists(name))
            {
                ++s;
                continue;
            }
            ++found;
            if (!everySecond || (found % 2) == 1)
                AddPath(name, existingOnly);
            s = nameEnd;
        }
        return found;
    };
    const bool wideFirst = HasExtension(path, "cl5") || HasExtension(path, "rcl");
    if (wideFirst)
    {
        if (scan(2, false) == 0)
            scan(1, false);
    }
    else if (scan(1, false) == 0 && scan(2, false) == 0)
        scan(2, true);
    return true;
}

bool GetMusicInfo(const char* path, SNDENG_CMusicInfo* info)
{
    if (!info)
        return false;
    info->Initialize();
    if (!path || !DoesFileExist(path))
        return false;
    CopyText(info->path, kPathField, path);
    if (!LoadSoundInfo(path, *info))
        return false;
    // "(17)" → the name of ID3 genre 17.
    const char* g = info->genreText;
    if (g[0] == '(')
    {
        char* end = nullptr;
        const long n = std::strtol(g + 1, &end, 10);
        if (end != g + 1 && *end == ')' && n >= 0 && n <= 125)
        {
            CId3Tag tag;
            tag.setGenreIndex(static_cast<int>(n));
            char name[256] = {};
            tag.genreString(name, 1);
            if (name[0] == 0)
            {
                // No string file: the English name inside the key ("ID3_Classic_Rock").
                std::string english = CId3Tag::genreKey(static_cast<int>(n)) + 4;
                std::replace(english.begin(), english.end(), '_', ' ');
                CopyText(name, sizeof(name), english.c_str());
            }
            CopyText(info->genreText, 256, name);
        }
    }
    return true;
}

bool IsAudioFile(const char* path)
{
    if (!path)
        return false;
    const char* dot = std::strrchr(path, '.');
    if (!dot)
        return false;
    for (const char* ext : kSoundExtensions)
        if (strcasecmp(dot, ext) == 0)
            return true;
    return false;
}
