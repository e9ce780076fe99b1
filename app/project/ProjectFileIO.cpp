#include "ProjectFileIO.h"

#include "ByteStreams.h"

#include "fileutil/CRefObj.h"
#include "fileutil/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::function<bool(SafeWriteStep)> g_safeWriteFault;

bool Injected(SafeWriteStep step) { return g_safeWriteFault && g_safeWriteFault(step); }

std::string ExtensionOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

bool ExtensionIn(const std::string& path, std::initializer_list<const char*> list)
{
    const std::string ext = ExtensionOf(path);
    return std::any_of(list.begin(), list.end(), [&ext](const char* e) { return strcasecmp(ext.c_str(), e) == 0; });
}

std::string Errno(const char* what, const std::string& path)
{
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}
} // namespace

std::string FolderOfPath(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
}

std::string FileNameOfPath(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void SetSafeWriteFaultHook(std::function<bool(SafeWriteStep)> hook) { g_safeWriteFault = std::move(hook); }

bool WriteFileSafely(const std::string& path, const void* data, std::size_t size, std::string& error)
{
    const std::string folder = FolderOfPath(path);
    std::string temp = path + ".saving-XXXXXX";
    int fd = -1;
    if (!Injected(SafeWriteStep::Open))
        fd = mkstemp(temp.data());
    if (fd < 0)
    {
        error = Errno("Cannot create a temporary file beside", path);
        return false;
    }
    fchmod(fd, 0644);
    auto abandon = [&](const std::string& why) {
        error = why;
        if (fd >= 0)
            close(fd);
        unlink(temp.c_str());
        return false;
    };
    const BYTE* p = static_cast<const BYTE*>(data);
    std::size_t left = size;
    while (left > 0)
    {
        if (Injected(SafeWriteStep::Write))
        {
            errno = ENOSPC;
            return abandon(Errno("Cannot write", temp));
        }
        const ssize_t n = ::write(fd, p, std::min<std::size_t>(left, 1 << 20));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return abandon(Errno("Cannot write", temp));
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (Injected(SafeWriteStep::Flush) || fsync(fd) != 0)
    {
        errno = errno == 0 ? EIO : errno;
        return abandon(Errno("Cannot flush", temp));
    }
    if (close(fd) != 0)
    {
        fd = -1;
        return abandon(Errno("Cannot close", temp));
    }
    fd = -1;
    if (Injected(SafeWriteStep::Rename) || rename(temp.c_str(), path.c_str()) != 0)
        return abandon(Errno("Cannot replace", path));
    // Make the rename itself durable.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0)
    {
        fsync(dir);
        close(dir);
    }
    return true;
}

namespace
{
bool ReadWholeFile(const std::string& path, std::vector<BYTE>& bytes, std::string& error)
{
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
    {
        error = Errno("Cannot open", path);
        return false;
    }
    struct stat st = {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        close(fd);
        error = "Not a file: " + path;
        return false;
    }
    // RIFF sizes are 32-bit: a project file is never larger.
    if (st.st_size > static_cast<off_t>(0xFFFFFFFFll) + 8)
    {
        close(fd);
        error = "The file is too large to be a project: " + path;
        return false;
    }
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size())
    {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    close(fd);
    bytes.resize(got);
    return true;
}
} // namespace

bool CopyFileSafely(const std::string& from, const std::string& to, std::string& error)
{
    std::vector<BYTE> bytes;
    if (!ReadWholeFile(from, bytes, error))
        return false;
    if (!WriteFileSafely(to, bytes.data(), bytes.size(), error))
        return false;
    struct stat st = {};
    if (stat(from.c_str(), &st) == 0)
    {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        utimensat(AT_FDCWD, to.c_str(), times, 0);
    }
    return true;
}

bool IsProjectFile(const std::string& path)
{
    return ExtensionIn(path, {"plv10", "plv10template", "plv10lt", "plv9", "plv9template", "plv9lt", "plv8",
                              "plv8template", "plv8lt", "plv7", "plv7template", "plv7lt", "plv6", "plv6template",
                              "plv6lt", "plv5", "plv5template", "plv4", "plv4template", "plv3", "plv3template", "plvc"});
}

bool IsProjectTemplateFile(const std::string& path)
{
    return ExtensionIn(path, {"plv10lttemplate", "plv9lttemplate", "plv8lttemplate", "plv7lttemplate", "plv6lttemplate",
                              "plv10template", "plv9template", "plv8template", "plv7template", "plv6template",
                              "plv5template", "plv4template", "plv3template"});
}

std::string SafetyCopyPath(const std::string& projectPath)
{
    const std::string ext = ExtensionOf(projectPath);
    const std::string stem = ext.empty() ? projectPath : projectPath.substr(0, projectPath.size() - ext.size() - 1);
    return stem + "backup.plv10";
}

bool SerializeProject(CProjectFileData& project, std::vector<BYTE>& bytes, std::string& error)
{
    auto* stream = new CByteVectorStream();
    stream->SetWriteMode(1);
    bool ok = false;
    {
        CRIFF riff;
        if (riff.Create(stream, FOURCC_PLC3) == 0)
            error = "Cannot start the project's RIFF form.";
        else
            ok = project.Save(&riff, error);
        riff.Close();
    }
    if (ok)
        bytes.swap(stream->bytes);
    DeleteRefObject(&stream);
    return ok;
}

namespace
{
// Temporary files that a save killed half-way left beside the target (one
// instance of the program runs at a time, so none of them is being written).
void RemoveStaleTemporaryFiles(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".saving-";
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (dirent* e = readdir(dir))
    {
        const std::string name = e->d_name;
        struct stat st = {};
        const std::string full = folder + "/" + name;
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
            lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            unlink(full.c_str());
    }
    closedir(dir);
}
} // namespace

bool SaveProjectFile(const std::string& path, CProjectFileData& project, std::string& error)
{
    LogFmtA("CProject::SaveProject() - Enter %s", path.c_str());
    RemoveStaleTemporaryFiles(path);
    RemoveStaleTemporaryFiles(SafetyCopyPath(path));
    std::vector<BYTE> bytes;
    if (!SerializeProject(project, bytes, error))
        return false;
    struct stat st = {};
    const bool existed = stat(path.c_str(), &st) == 0;
    const std::string safety = SafetyCopyPath(path);
    if (existed)
    {
        std::string why;
        if (!CopyFileSafely(path, safety, why))
            LogFmtA("Could not keep a safety copy of %s: %s", path.c_str(), why.c_str());
    }
    if (!WriteFileSafely(path, bytes.data(), bytes.size(), error))
    {
        LogFmtA("Save of %s failed: %s", path.c_str(), error.c_str());
        return false;
    }
    if (existed)
        unlink(safety.c_str());
    return true;
}

bool LoadProjectBytes(const BYTE* data, std::size_t size, IProjectTrackFactory* factory, CProjectFileData& out,
                      std::string& error)
{
    if (size < 12)
    {
        error = "The file is too short to be a project file.";
        return false;
    }
    if (std::memcmp(data, "MThd", 4) == 0)
    {
        error = "This is a Standard MIDI File; it can be imported once MIDI files can be read.";
        return false;
    }
    auto* stream = new CByteViewStream(data, size);
    bool ok = false;
    {
        CRIFF riff;
        _chunkInfo info = {};
        if (riff.Open(stream, &info) == 0)
            error = "The file is not a project file (no RIFF structure).";
        else if (info.formType == FOURCC_PLC3 || info.formType == FOURCC_PLLE)
            ok = out.Load(&riff, static_cast<std::int64_t>(size), factory, error);
        else if (info.formType == FOURCC_SESS)
            ok = out.LegacyLoad(&riff, static_cast<std::int64_t>(size), error);
        else
            error = "The file is not a project file (unknown form type).";
        riff.Close();
    }
    DeleteRefObject(&stream);
    return ok;
}

bool LoadProjectFile(const std::string& path, IProjectTrackFactory* factory, CProjectFileData& out, std::string& error)
{
    LogFmtA("CProject::LoadProject() - Enter, loading %s", path.c_str());
    std::vector<BYTE> bytes;
    if (!ReadWholeFile(path, bytes, error))
    {
        LogFmtA("CProject::LoadProject() - File %s not there.", path.c_str());
        return false;
    }
    if (!LoadProjectBytes(bytes.data(), bytes.size(), factory, out, error))
    {
        LogFmtA("CProject::LoadProject() - Problem with file structure in %s: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}
