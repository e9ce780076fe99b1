#include "fileutil/CFileObj.h"

#include "fileutil/CInternetDownload.h"
#include "fileutil/Log.h"
#include "fileutil/MyInternetAccess.h"
#include "platform/lasterror.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>

namespace
{
// The code page narrow file names are given in; set when the language changes.
std::atomic<UINT> g_fileNameCodePage{0};

// Converts a narrow path with the file-name code page into a buffer of
// MAX_PATH UTF-16 units. False (and an empty buffer) when it does not fit.
bool toWidePath(const char* path, char16_t (&wide)[MAX_PATH])
{
    wide[0] = 0;
    if (path == nullptr)
        return false;
    const std::u16string converted = pv::ToUtf16(path, g_fileNameCodePage.load(std::memory_order_relaxed));
    if (converted.size() >= MAX_PATH)
        return false;
    std::memcpy(wide, converted.data(), converted.size() * sizeof(char16_t));
    wide[converted.size()] = 0;
    return true;
}

// The file-system name of a wide path.
std::string nativeName(const char16_t* wide)
{
    return pv::ToNativePath(pv::Utf16ToUtf8(wide));
}

// Sounds are streamed in small blocks per clip: a larger stream buffer for
// reading saves most of the read calls.
constexpr size_t kReadBufferBytes = 64 * 1024;

FILE* openWide(const char16_t* wide, const char* mode)
{
    if (wide[0] == 0)
    {
        errno = ENOENT;
        return nullptr;
    }
    return std::fopen(nativeName(wide).c_str(), mode);
}

bool statPath(const char* path, struct stat& info)
{
    char16_t wide[MAX_PATH];
    if (!toWidePath(path, wide))
        return false;
    if (wide[0] == 0)
        return false;
    return ::stat(nativeName(wide).c_str(), &info) == 0;
}

void deleteNarrowPath(const char* path)
{
    char16_t wide[MAX_PATH];
    if (path != nullptr && path[0] != 0 && toWidePath(path, wide))
        std::remove(nativeName(wide).c_str());
}
}

CFileObj::CFileObj() = default;

CFileObj::CFileObj(const CFileObj& other)
    : CRefObj()
{
    Copy(const_cast<CFileObj*>(&other));
}

CFileObj::~CFileObj()
{
    // The download writes into this file from its own thread: stop it first.
    DestroyDownload(true);
    if (m_file != nullptr)
    {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (m_deleteWhenClosed)
        deleteNarrowPath(m_path);
}

void CFileObj::DestroyDownload(bool destroying)
{
    if (m_download == nullptr)
        return;
    CInternetDownload* download = m_download;
    m_download = nullptr;
    // The download's reference on this file was handed back when it was made
    // (this file owns the download); give it one again for the download to
    // release. While this object is being destroyed, that release must not
    // reach 0 and destroy it a second time.
    if (destroying)
        m_references = 2;
    else
        AddReference();
    delete download;
}

int CFileObj::Copy(CRefObj* source)
{
    auto* file = dynamic_cast<CFileObj*>(source);
    if (file == nullptr || file == this)
        return 0;

    DestroyDownload(false);
    const int result = Open(file->m_path, file->m_startOffset, 0);
    if (result == 0)
        SetLastError(FILEOBJ_ERROR_COPY_OPEN);

    m_startOffset = file->m_startOffset;
    m_position = file->m_position;
    m_fileEnd = file->m_fileEnd;
    m_dataStart = file->m_dataStart;
    m_dataEnd = file->m_dataEnd;
    m_virtualStart = file->m_virtualStart;
    m_flushWriting = file->m_flushWriting;
    if (m_file != nullptr)
        SeekToFilePosition(m_position);
    return result;
}

CRefObj* CFileObj::Copy()
{
    auto* copy = new (std::nothrow) CFileObj(*this);
    if (copy == nullptr)
        return nullptr;
    if (copy->m_file == nullptr)
    {
        DeleteRefObject(&copy);
        return nullptr;
    }
    return copy;
}

int CFileObj::IsOpen()
{
    return (m_file != nullptr || m_sleeping) ? 1 : 0;
}

void CFileObj::Close()
{
    if (m_file != nullptr)
    {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_startOffset = -1;
    m_position = -1;
    m_fileEnd = -1;
    m_lastIo = LastIo::None;
}

void CFileObj::UseReadBuffer(FILE* file)
{
    if (file == nullptr)
        return;
    if (!m_readBuffer)
        m_readBuffer.reset(new (std::nothrow) char[kReadBufferBytes]);
    // Without a buffer of our own the C library's default one stays.
    if (m_readBuffer)
        std::setvbuf(file, m_readBuffer.get(), _IOFBF, kReadBufferBytes);
}

void CFileObj::PrepareFor(bool writing)
{
    const LastIo wanted = writing ? LastIo::Write : LastIo::Read;
    if (m_lastIo != LastIo::None && m_lastIo != wanted)
        fseeko(m_file, 0, SEEK_CUR);
    m_lastIo = wanted;
}

int CFileObj::Read(void* buffer, int count)
{
    if (m_sleeping)
        Sleep(false);
    if (count < 1 || m_file == nullptr || buffer == nullptr)
        return 0;
    if (m_position + count > m_fileEnd)
    {
        const std::int64_t left = m_fileEnd - m_position;
        if (left < 1)
            return 0;
        count = static_cast<int>(left);
    }
    PrepareFor(false);
    const size_t got = std::fread(buffer, 1, static_cast<size_t>(count), m_file);
    m_position += static_cast<std::int64_t>(got);
    return static_cast<int>(got);
}

int CFileObj::Write(const void* buffer, int count)
{
    if (count < 0 || m_file == nullptr || (buffer == nullptr && count > 0))
        return 0;
    PrepareFor(true);
    const size_t written = std::fwrite(buffer, 1, static_cast<size_t>(count), m_file);
    m_position += static_cast<std::int64_t>(written);
    if (m_position > m_fileEnd)
        m_fileEnd = m_position;
    if (m_flushWriting)
        std::fflush(m_file);
    return static_cast<int>(written);
}

int CFileObj::Seek(std::int64_t offset, int origin)
{
    if (m_sleeping)
        Sleep(false);
    if (m_file == nullptr)
        return 0;

    std::int64_t target = offset;
    if (origin == 0)
        target = offset + m_startOffset;
    else if (origin == 2 && m_startOffset != 0)
        return 0;

    if (target > m_fileEnd)
    {
        if (m_dataMode == 1 && origin == 1)
        {
            target -= m_fileEnd;
            origin = 0;
        }
        else
        {
            SetLastError(FILEOBJ_ERROR_SEEK);
            return 0;
        }
    }
    if (target < 0 && m_position + target < 0)
    {
        if (m_dataMode == 1 && origin == 1)
        {
            target += m_position;
            origin = 2;
        }
        else if (origin != 2)
        {
            SetLastError(FILEOBJ_ERROR_SEEK);
            return 0;
        }
    }

    int whence = -1;
    switch (origin)
    {
    case 0: whence = SEEK_SET; break;
    case 1: whence = SEEK_CUR; break;
    case 2: whence = SEEK_END; break;
    default: break;
    }
    const bool ok = whence >= 0 && fseeko(m_file, static_cast<off_t>(target), whence) == 0;
    m_lastIo = LastIo::None;
    m_position = static_cast<std::int64_t>(ftello(m_file));
    if (!ok)
    {
        SetLastError(FILEOBJ_ERROR_SEEK);
        return 0;
    }
    SetLastError(0);
    return 1;
}

int CFileObj::SeekToFilePosition(std::int64_t filePosition)
{
    return Seek(filePosition - m_startOffset, 0);
}

std::int64_t CFileObj::Tell()
{
    return m_position - m_startOffset;
}

std::int64_t CFileObj::Size()
{
    return m_fileEnd - m_startOffset;
}

int CFileObj::Type()
{
    return REFOBJ_TYPE_FILE;
}

int CFileObj::SetDataOffsets(std::uint32_t start, std::int64_t end)
{
    m_dataStart = static_cast<int>(static_cast<std::uint32_t>(m_startOffset) + start);
    m_dataEnd = m_startOffset + end;
    m_virtualStart = 0;
    SetLastError(0);
    return 1;
}

int CFileObj::GetDataStart()
{
    return m_dataStart;
}

std::int64_t CFileObj::GetDataEnd()
{
    return m_dataEnd;
}

int CFileObj::GetVirtualStart()
{
    return static_cast<int>(static_cast<std::uint32_t>(m_virtualStart & 0xFFFFFFFF));
}

int CFileObj::SetVirtualStart(std::int64_t offset)
{
    if (offset < 0 || offset > DataSize())
        return 0;
    m_virtualStart = offset;
    return 1;
}

std::int64_t CFileObj::DataSize()
{
    if (m_dataStart == -1)
        return -1;
    return m_dataEnd - m_dataStart;
}

int CFileObj::SeekToData(std::int64_t offset)
{
    const std::int64_t regionSize = m_dataEnd - m_dataStart;
    if (regionSize <= 0)
        return 0;
    const std::int64_t r = (m_virtualStart + offset) % regionSize;
    return SeekToFilePosition(m_dataStart + r);
}

int CFileObj::ReadData(void* buffer, int count)
{
    if (m_dataMode != 1)
    {
        std::int64_t n = count;
        if (m_position + count > m_dataEnd)
            n = static_cast<int>(m_dataEnd - m_position);
        if (n < 1)
            return 0;
        return Read(buffer, static_cast<int>(n));
    }

    // Looping: reads that reach the data end go on from the data start.
    if (count < 1)
        return 0;
    int done = 0;
    auto* bytes = static_cast<char*>(buffer);
    while (done < count)
    {
        if (m_position >= m_dataEnd && !SeekToFilePosition(m_dataStart))
            break;
        const std::int64_t n = std::min<std::int64_t>(count - done, m_dataEnd - m_position);
        const int got = n > 0 ? Read(bytes + done, static_cast<int>(n)) : 0;
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

int CFileObj::WriteData(const void* buffer, int count, int append)
{
    if (m_writeMode == 0)
        return -1;
    if (append != 0)
    {
        if (!SeekToFilePosition(m_dataEnd))
            return -1;
        const int n = Write(buffer, count);
        m_dataEnd += n;
        return n;
    }
    std::int64_t n = count;
    if (m_position + count > m_dataEnd)
        n = static_cast<int>(m_dataEnd - m_position);
    if (n < 0)
        return 0;
    return Write(buffer, static_cast<int>(n));
}

FILE* CFileObj::OpenWidePath(const char* mode)
{
    return openWide(m_widePath, mode);
}

int CFileObj::Open(const char* path, int startOffset, int write)
{
    if (path == nullptr)
        path = "";
    // A second Open on the same object must not leak the stream it holds.
    if (m_file != nullptr)
        CFileObj::Close();

    char resolved[MAX_PATH] = {};
    std::string full;
    if (pv::FullPath(path, full, MAX_PATH))
    {
        pv::CopyBounded(resolved, sizeof(resolved), full);
    }
    else
    {
        LogFmtA("Warning: CFileObj::Open() GetFullPathName failed for %s.  Just copying it instead. ", path);
        pv::CopyBounded(resolved, sizeof(resolved), path);
    }

    errno = 0;
    FILE* file = nullptr;
    if (toWidePath(path, m_widePath))
        file = OpenWidePath(write != 0 ? "r+b" : "rb");
    else
        errno = ENAMETOOLONG;
    if (file == nullptr)
        LogFmtA("CFileObj::Open() _wfopen failed for %s . Errno=%d", path, errno);

    m_writeMode = write != 0 ? 1 : 0;
    if (file == nullptr)
        return 0;

    if (write == 0)
        UseReadBuffer(file);
    m_file = file;
    m_lastIo = LastIo::None;
    m_sleeping = false;
    m_openedForWriting = write;
    fseeko(m_file, 0, SEEK_END);
    m_fileEnd = static_cast<std::int64_t>(ftello(m_file));
    fseeko(m_file, static_cast<off_t>(startOffset), SEEK_SET);
    m_startOffset = startOffset;
    m_position = startOffset;

    std::memcpy(m_path, resolved, sizeof(m_path));
    return 1;
}

int CFileObj::ReOpen(int write)
{
    if (IsOpen() == 0)
        return 0;
    Close();
    char path[MAX_PATH];
    std::memcpy(path, m_path, sizeof(path));
    return Open(path, 0, write);
}

int CFileObj::Create(const char* path)
{
    if (path == nullptr)
        return 0;
    if (m_file != nullptr)
        CFileObj::Close();

    FILE* file = toWidePath(path, m_widePath) ? OpenWidePath("w+b") : nullptr;
    if (file == nullptr)
        return 0;

    m_file = file;
    m_lastIo = LastIo::None;
    m_sleeping = false;
    m_fileEnd = 0;
    m_startOffset = 0;
    m_position = 0;
    m_writeMode = 1;
    pv::CopyBounded(m_path, sizeof(m_path), path);
    return 1;
}

void CFileObj::GetFilePath(char* buffer) const
{
    if (buffer != nullptr)
        pv::CopyBounded(buffer, MAX_PATH, m_path);
}

void CFileObj::Sleep(bool sleep)
{
    if (m_openedForWriting != 0)
        return;
    if (sleep)
    {
        if (m_file == nullptr)
            return;
        m_sleepPosition = m_position;
        std::fclose(m_file);
        m_file = nullptr;
        m_lastIo = LastIo::None;
        m_sleeping = true;
        return;
    }
    if (m_path[0] == 0 || m_file != nullptr)
        return;
    m_file = OpenWidePath("rb");
    UseReadBuffer(m_file);
    if (m_file != nullptr)
    {
        m_lastIo = LastIo::None;
        fseeko(m_file, static_cast<off_t>(m_sleepPosition), SEEK_SET);
        m_position = static_cast<std::int64_t>(ftello(m_file));
    }
    m_sleeping = false;
}

int CFileObj::OpenFromInternet(MyInternetAccess* access, const char* url, const char* destPath)
{
    if (IsOpen())
    {
        SetLastError(FILEOBJ_ERROR_ALREADY_OPEN);
        return 0;
    }
    if (access == nullptr || access->InternetHandle() == nullptr)
    {
        SetLastError(FILEOBJ_ERROR_NO_INTERNET);
        return 0;
    }
    if (url == nullptr || !Create(destPath))
        return 0;
    DestroyDownload(false);
    m_download = new (std::nothrow) CInternetDownload(access->InternetHandle(), url, this);
    if (m_download == nullptr)
        return 0;
    // The download holds a reference on its destination; as this file owns the
    // download, that reference must not keep the file alive.
    DecReference();
    return 1;
}

int CFileObj::CompleteDownload(int discard)
{
    if (m_download == nullptr)
    {
        SetLastError(FILEOBJ_ERROR_NO_DOWNLOAD);
        return 0;
    }
    m_download->TerminateDownload();
    if (discard != 0)
    {
        if (IsOpen())
            Close();
        deleteNarrowPath(m_path);
        m_path[0] = 0;
        return 1;
    }
    Close();
    char path[MAX_PATH];
    std::memcpy(path, m_path, sizeof(path));
    return Open(path, 0, 0);
}

int CFileObj::FileDownloading()
{
    return (m_download != nullptr && m_download->MoreToRead()) ? 1 : 0;
}

int CFileObj::DownloadWasSuccessful()
{
    if (m_download == nullptr)
    {
        SetLastError(FILEOBJ_ERROR_NO_DOWNLOAD);
        return 0;
    }
    return m_download->WholeFileDownloaded() ? 1 : 0;
}

int CFileObj::GetDownloadAmounts(DWORD& received, DWORD& total)
{
    if (m_download == nullptr)
        return 0;
    int result = 0;
    m_download->Lock();
    if (m_download->MoreToRead())
    {
        received = static_cast<DWORD>(Size());
        total = static_cast<DWORD>(m_download->FileSize());
        result = 1;
    }
    m_download->Unlock();
    return result;
}

int DoesFileExist(const char* path)
{
    struct stat info;
    return statPath(path, info) ? 1 : 0;
}

std::uint64_t GetFileSize(const char* path)
{
    struct stat info;
    if (!statPath(path, info))
        return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

void SetCodePageForFiles(int codePage)
{
    g_fileNameCodePage.store(static_cast<UINT>(codePage), std::memory_order_relaxed);
}
