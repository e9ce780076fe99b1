// The project's media files when a save moves the project, copies its media
// beside it or packs it into an archive; and the clearing of the program's
// own log files.
#pragma once

#include <memory>
#include <string>
#include <vector>

// The archive a project is packed into (a zip file).
class IArchiveWriter
{
public:
    virtual ~IArchiveWriter() = default;
    // Adds a file under entryName (a single safe name) with the given level.
    virtual bool AddFile(const std::string& sourcePath, const std::string& entryName, int compressionLevel) = 0;
};
// A zip archive written to path (safely) when Finish is called.
class CZipArchiveWriter : public IArchiveWriter
{
public:
    explicit CZipArchiveWriter(std::string path);
    ~CZipArchiveWriter() override;
    bool AddFile(const std::string& sourcePath, const std::string& entryName, int compressionLevel) override;
    bool Finish(std::string& error);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// A file name made into one safe path component: no separators, no "..",
// no control characters, never empty.
std::string SafeFileNameComponent(const std::string& name);
// Whether path lies inside folder (whole components, after resolving "." and ".."
// and symbolic links of the parts that exist).
bool IsPathInsideFolder(const std::string& path, const std::string& folder);

// Collects the media files of one save (archive or copy mode).
class CMediaCollector
{
public:
    // Archive mode: files are added to archive under unique names.
    CMediaCollector(std::string targetFolder, IArchiveWriter* archive);
    // Copy mode: files outside targetFolder are copied into it.
    explicit CMediaCollector(std::string targetFolder);

    // The path the caller stores instead of source (archiveName in archive
    // mode); false when the save must stop.
    bool ArchiveFileUsedByProject(const std::string& source, std::string& newPath, std::string* archiveName);

private:
    struct Handled
    {
        std::string source, newPath, archiveName;
    };
    std::string m_target;
    IArchiveWriter* m_archive = nullptr;
    bool m_archiving = false;
    std::vector<Handled> m_handled;
};

enum TChangeClipPathType
{
    kChangeClipPathMove = 1,
    kChangeClipPathCopy = 2
};
// Moves or copies one media file of the old project folder to the same place
// under the new folder. Files outside the old folder are left alone; an
// existing different file is never overwritten (a unique name is taken).
// Returns the path the object should now use: the old path when the file
// could neither be moved nor copied.
std::string RelocateProjectMediaFile(const std::string& path, const std::string& oldFolder, const std::string& newFolder,
                                     TChangeClipPathType kind, bool* failed = nullptr);

// Deletes the program's old log files (".txt", ".jpg", ".plv10", ".dmp") in
// logsFolder and its subfolders, but never the running log and only when
// logsFolder is the program's own logs folder. Returns the number deleted.
int ClearLogs(const std::string& logsFolder, const std::string& programLogsFolder);
