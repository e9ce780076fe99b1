#include "LogArchive.h"

#include <juce_core/juce_core.h>

#include <cstdio>

namespace pvcrash
{
namespace
{
bool EndsWith(const std::string& text, const char* suffix)
{
    const std::string s(suffix);
    return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

double Megabytes(std::uint64_t bytes) { return static_cast<double>(bytes) / 1048576.0; }

std::vector<LogFileInfo> ListLogFolder(const juce::File& folder)
{
    std::vector<LogFileInfo> files;
    if (!folder.isDirectory())
        return files;
    for (const juce::File& file : folder.findChildFiles(juce::File::findFiles, true, "*"))
        files.push_back({file.getRelativePathFrom(folder).toStdString(),
                         static_cast<std::uint64_t>(file.getSize())});
    return files;
}
}

LogArchivePlan PlanLogArchive(const std::vector<LogFileInfo>& files)
{
    LogArchivePlan plan;
    char line[1400];
    for (const LogFileInfo& file : files)
    {
        const std::string& name = file.relativePath;
        if (!EndsWith(name, ".txt") && !EndsWith(name, ".jpg") && !EndsWith(name, ".plv10"))
            continue;
        plan.added.push_back(name);
        plan.totalBytes += file.size;
        std::snprintf(line, sizeof line, "ZipUpLogs : added file %s to zip.  Current uncompressed zip size = %g MB",
                      name.c_str(), Megabytes(plan.totalBytes));
        plan.lines.push_back(line);
    }
    for (const LogFileInfo& file : files)
    {
        if (!EndsWith(file.relativePath, ".dmp"))
            continue;
        if (plan.totalBytes + file.size < kLogArchiveLimit)
        {
            plan.added.push_back(file.relativePath);
            plan.totalBytes += file.size;
            std::snprintf(line, sizeof line, "ZipUpLogs : added file %s to zip - uncompressed zip size = %g MB",
                          file.relativePath.c_str(), Megabytes(plan.totalBytes));
        }
        else
        {
            plan.skipped.push_back(file.relativePath);
            std::snprintf(line, sizeof line,
                          "ZipLogs: Skipping big dmp file %s, as we cannot fit it in less than %g.  It's size was %g "
                          "MB and current usedSizeInZip=%g MB",
                          file.relativePath.c_str(), 200.0, Megabytes(file.size), Megabytes(plan.totalBytes));
        }
        plan.lines.push_back(line);
    }
    return plan;
}

std::string GetLogArchivePath(const std::string& logFilePath)
{
    return juce::File(logFilePath).getParentDirectory().getChildFile("Logfiles-zip.zip").getFullPathName().toStdString();
}

std::vector<std::string> ListFilesToUpload(const std::string& logFilePath)
{
    const juce::File folder = juce::File(logFilePath).getParentDirectory();
    std::vector<LogFileInfo> files = ListLogFolder(folder);
    const std::string archiveName = "Logfiles-zip.zip";
    std::erase_if(files, [&](const LogFileInfo& f) { return f.relativePath == archiveName; });
    return PlanLogArchive(files).added;
}

int ZipUpLogs(const std::string& logFilePath, const std::function<void(const std::string&)>& log)
{
    log("ZipUpLogs enter");
    const juce::File folder = juce::File(logFilePath).getParentDirectory();
    const juce::File archive(GetLogArchivePath(logFilePath));
    archive.deleteFile();
    const LogArchivePlan plan = PlanLogArchive(ListLogFolder(folder));
    juce::ZipFile::Builder builder;
    for (const std::string& name : plan.added)
        builder.addFile(folder.getChildFile(juce::String(name)), 4, juce::String(name));
    for (const std::string& line : plan.lines)
        log(line);

    bool written = false;
    {
        juce::FileOutputStream out(archive, 16384);
        if (out.openedOk())
        {
            written = builder.writeToStream(out, nullptr);
            out.flush();
            written = written && out.getStatus().wasOk();
        }
    }
    if (!written)
    {
        archive.deleteFile();
        log("ZipUpLogs : unable to write the zip file " + archive.getFullPathName().toStdString());
        log("ZipUpLogs exit");
        return -1;
    }
    char line[1200];
    std::snprintf(line, sizeof line, "ZipUpLogs : finished creating zip file %s with size %g",
                  archive.getFullPathName().toRawUTF8(), Megabytes(static_cast<std::uint64_t>(archive.getSize())));
    log(line);
    log("ZipUpLogs exit");
    return static_cast<int>(plan.added.size());
}

bool IsUsableUploadHost(const std::string& host)
{
    if (host.empty() || host.size() > 253)
        return false;
    for (char c : host)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-'))
            return false;
    return host.front() != '.' && host.front() != '-';
}
}
