#include "ProjectMedia.h"

#include "ProjectBackups.h"
#include "ProjectFileIO.h"

#include "fileutil/Log.h"
#include "tonehub/sounds/EngineTempFolder.h"

#include <juce_core/juce_core.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// "/a/./b/../c" -> "/a/c"; the existing part resolved through realpath.
std::string CanonicalPath(const std::string& path)
{
    std::string existing = path;
    std::string rest;
    char resolved[PATH_MAX];
    while (!existing.empty())
    {
        if (realpath(existing.c_str(), resolved) != nullptr)
        {
            std::string out = resolved;
            if (rest.empty())
                return out;
            // Normalise the part that does not exist yet.
            std::vector<std::string> parts;
            size_t start = 0;
            while (start <= rest.size())
            {
                const size_t slash = rest.find('/', start);
                const std::string part = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
                if (part == "..")
                {
                    if (!parts.empty())
                        parts.pop_back();
                    else
                    {
                        const auto up = out.find_last_of('/');
                        out = up == 0 || up == std::string::npos ? std::string("/") : out.substr(0, up);
                    }
                }
                else if (!part.empty() && part != ".")
                    parts.push_back(part);
                if (slash == std::string::npos)
                    break;
                start = slash + 1;
            }
            for (const std::string& p : parts)
                out += (out.back() == '/' ? "" : "/") + p;
            return out;
        }
        const auto slash = existing.find_last_of('/');
        if (slash == std::string::npos)
            return {};
        rest = existing.substr(slash + 1) + (rest.empty() ? "" : "/" + rest);
        existing = slash == 0 ? std::string("/") : existing.substr(0, slash);
        if (existing == "/" && realpath("/", resolved) == nullptr)
            return {};
    }
    return {};
}

bool Exists(const std::string& path)
{
    struct stat st = {};
    return lstat(path.c_str(), &st) == 0;
}

void SplitName(const std::string& name, std::string& stem, std::string& ext)
{
    const auto dot = name.find_last_of('.');
    stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    ext = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

bool MakeFolders(const std::string& folder)
{
    std::string path;
    size_t start = 0;
    while (start < folder.size())
    {
        const size_t slash = folder.find('/', start + 1);
        path = folder.substr(0, slash);
        if (!path.empty())
            mkdir(path.c_str(), 0755);
        if (slash == std::string::npos)
            break;
        start = slash;
    }
    struct stat st = {};
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

std::string SafeFileNameComponent(const std::string& name)
{
    std::string out;
    for (char c : name)
    {
        const auto u = static_cast<unsigned char>(c);
        out += (c == '/' || c == '\\' || c == ':' || u < 32) ? '_' : c;
    }
    // No name made only of dots.
    if (out.find_first_not_of('.') == std::string::npos)
        out = "_" + out;
    return out;
}

bool IsPathInsideFolder(const std::string& path, const std::string& folder)
{
    const std::string p = CanonicalPath(path);
    std::string f = CanonicalPath(folder);
    if (p.empty() || f.empty())
        return false;
    if (f.back() != '/')
        f += '/';
    return p.size() > f.size() && p.compare(0, f.size(), f) == 0;
}

// ---- archive ----

struct CZipArchiveWriter::Impl
{
    std::string path;
    juce::ZipFile::Builder builder;
};

CZipArchiveWriter::CZipArchiveWriter(std::string path) : m_impl(std::make_unique<Impl>())
{
    m_impl->path = std::move(path);
}
CZipArchiveWriter::~CZipArchiveWriter() = default;

bool CZipArchiveWriter::AddFile(const std::string& sourcePath, const std::string& entryName, int compressionLevel)
{
    const juce::File file(juce::String::fromUTF8(sourcePath.c_str()));
    if (!file.existsAsFile())
        return false;
    m_impl->builder.addFile(file, compressionLevel, juce::String::fromUTF8(SafeFileNameComponent(entryName).c_str()));
    return true;
}

bool CZipArchiveWriter::Finish(std::string& error)
{
    juce::MemoryOutputStream out;
    double progress = 0.0;
    if (!m_impl->builder.writeToStream(out, &progress))
    {
        error = "The archive could not be written.";
        return false;
    }
    return WriteFileSafely(m_impl->path, out.getData(), out.getDataSize(), error);
}

CMediaCollector::CMediaCollector(std::string targetFolder, IArchiveWriter* archive)
    : m_target(std::move(targetFolder)), m_archive(archive), m_archiving(true)
{
    if (!m_target.empty() && m_target.back() != '/')
        m_target += '/';
}

CMediaCollector::CMediaCollector(std::string targetFolder) : m_target(std::move(targetFolder))
{
    if (!m_target.empty() && m_target.back() != '/')
        m_target += '/';
}

bool CMediaCollector::ArchiveFileUsedByProject(const std::string& source, std::string& newPath, std::string* archiveName)
{
    for (const Handled& h : m_handled)
        if (strcasecmp(h.source.c_str(), source.c_str()) == 0)
        {
            LogFmtA("Not archiving %s because it's already in archive", source.c_str());
            newPath = h.newPath;
            if (archiveName != nullptr)
                *archiveName = h.archiveName;
            return true;
        }
    const std::string name = SafeFileNameComponent(FileNameOfPath(source));
    if (FileNameOfPath(source).empty())
        return false;
    std::string stem, ext;
    SplitName(name, stem, ext);
    if (m_archiving)
    {
        std::string chosen = name;
        for (int n = 1;; ++n)
        {
            const std::string candidate = m_target + chosen;
            const bool taken = std::any_of(m_handled.begin(), m_handled.end(), [&candidate](const Handled& h) {
                return strcasecmp(h.newPath.c_str(), candidate.c_str()) == 0;
            });
            if (!taken)
                break;
            chosen = stem + "~" + std::to_string(n) + ext;
        }
        if (m_archive == nullptr || !m_archive->AddFile(source, chosen, 4))
        {
            LogFmtA("Failed to archive %s - aborting", source.c_str());
            return false;
        }
        m_handled.push_back({source, m_target + chosen, "\\" + chosen});
        newPath = m_target + chosen;
        if (archiveName != nullptr)
            *archiveName = "\\" + chosen;
        return true;
    }
    if (strcasecmp((FolderOfPath(source) + "/").c_str(), m_target.c_str()) == 0)
    {
        LogFmtA("Not copying %s because it's already in folder %s", source.c_str(), m_target.c_str());
        newPath = source;
        return true;
    }
    const std::string destination = UniqueFileName(m_target + name, "~");
    std::string error;
    if (destination.empty() || !CopyFileSafely(source, destination, error))
    {
        LogFmtA("Archive failed to copy %s to %s - aborting", source.c_str(), destination.c_str());
        return false;
    }
    // The peaks and beat map go along; a failed side-file copy is no failure.
    char sourceBase[1024] = {}, destinationBase[1024] = {};
    MakeTempPath2(source.c_str(), sourceBase, sizeof sourceBase, 1);
    MakeTempPath2(destination.c_str(), destinationBase, sizeof destinationBase, 1);
    for (const char* side : {".mpk", ".mbt"})
    {
        std::string ignored;
        const std::string from = std::string(sourceBase) + side;
        if (Exists(from))
            CopyFileSafely(from, std::string(destinationBase) + side, ignored);
    }
    m_handled.push_back({source, destination, {}});
    newPath = destination;
    return true;
}

// ---- relocation ----

std::string RelocateProjectMediaFile(const std::string& path, const std::string& oldFolder, const std::string& newFolder,
                                     TChangeClipPathType kind, bool* failed)
{
    if (failed != nullptr)
        *failed = false;
    if (!IsPathInsideFolder(path, oldFolder))
        return path;
    const std::string from = CanonicalPath(path);
    std::string base = CanonicalPath(oldFolder);
    if (base.back() != '/')
        base += '/';
    std::string target = CanonicalPath(newFolder);
    if (target.empty())
        target = newFolder;
    if (target.back() != '/')
        target += '/';
    std::string to = target + from.substr(base.size());
    // Never outside the new folder, never over another file.
    if (!IsPathInsideFolder(to, target) || !MakeFolders(FolderOfPath(to)))
    {
        LogFmtA("ChangePathsForFilesUsedByProject error: unable to copy %s to %s", from.c_str(), to.c_str());
        if (failed != nullptr)
            *failed = true;
        return path;
    }
    if (Exists(to))
        to = UniqueFileName(to, "~");
    bool done = false;
    if (kind == kChangeClipPathMove)
    {
        LogFmtA("ChangePathsForFilesUsedByProject: New path: %s", to.c_str());
        // rename() would replace a file that appeared meanwhile: link + unlink never does.
        if (link(from.c_str(), to.c_str()) == 0)
        {
            unlink(from.c_str());
            done = true;
        }
    }
    else
        LogFmtA("ChangePathsForFilesUsedByProject: Copied %s to path: %s", from.c_str(), to.c_str());
    if (!done)
    {
        std::string error;
        done = CopyFileSafely(from, to, error);
        if (done && kind == kChangeClipPathMove)
            unlink(from.c_str());
    }
    if (!done)
    {
        LogFmtA("ChangePathsForFilesUsedByProject error: unable to copy %s to %s", from.c_str(), to.c_str());
        if (failed != nullptr)
            *failed = true;
        return path;
    }
    return to;
}

// ---- logs ----

namespace
{
int ClearLogsIn(const std::string& folder, int depth)
{
    if (depth > 16)
        return 0;
    int deleted = 0;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    while (dirent* e = readdir(dir))
    {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string full = folder + "/" + name;
        struct stat st = {};
        if (lstat(full.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
        {
            deleted += ClearLogsIn(full, depth + 1);
            continue;
        }
        if (!S_ISREG(st.st_mode) || strcasecmp(name.c_str(), "Palaveen10-Log.txt") == 0)
            continue;
        const auto dot = name.find_last_of('.');
        const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
        if ((ext == ".txt" || ext == ".jpg" || ext == ".plv10" || ext == ".dmp") && unlink(full.c_str()) == 0)
            ++deleted;
    }
    closedir(dir);
    return deleted;
}
} // namespace

int ClearLogs(const std::string& logsFolder, const std::string& programLogsFolder)
{
    const std::string folder = CanonicalPath(logsFolder);
    const std::string own = CanonicalPath(programLogsFolder);
    const char* home = std::getenv("HOME");
    if (folder.empty() || own.empty() || folder != own || folder == "/" ||
        (home != nullptr && folder == CanonicalPath(home)))
    {
        LogFmtA("ClearLogs: %s is not the program's logs folder; nothing deleted", logsFolder.c_str());
        return 0;
    }
    return ClearLogsIn(folder, 0);
}
