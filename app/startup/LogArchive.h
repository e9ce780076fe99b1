// Packing the log folder into "Logfiles-zip.zip": texts, screenshots and
// recovery projects first (exact, case-sensitive extensions), then crash dumps
// while the uncompressed total stays below 200 MB.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pvcrash
{
constexpr std::uint64_t kLogArchiveLimit = 209715200; // 200 MB

struct LogFileInfo
{
    std::string relativePath;
    std::uint64_t size = 0;
};

struct LogArchivePlan
{
    std::vector<std::string> added;   // in the order they go into the archive
    std::vector<std::string> skipped; // dumps that did not fit
    std::vector<std::string> lines;   // the log lines of the packing
    std::uint64_t totalBytes = 0;
};

// The rules alone, over a listing of the log folder in list order.
LogArchivePlan PlanLogArchive(const std::vector<LogFileInfo>& files);

// The archive beside the log file ("Logfiles-zip.zip" in its folder).
std::string GetLogArchivePath(const std::string& logFilePath);
// Packs the log file's folder; returns the number of files added, -1 when the
// archive could not be written (a partial archive is deleted).
int ZipUpLogs(const std::string& logFilePath, const std::function<void(const std::string&)>& log);
// The files ZipUpLogs would pack, for the consent dialog.
std::vector<std::string> ListFilesToUpload(const std::string& logFilePath);
// An upload host from the settings is used only when it is a plain host name
// (sent to over TLS); empty means no upload.
bool IsUsableUploadHost(const std::string& host);
}
