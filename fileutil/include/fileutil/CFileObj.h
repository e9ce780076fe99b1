// A stream over a disk file: presented from a start offset, with a data
// region that can be read in a loop, able to close its handle while idle
// (sleeping) and to be filled by an internet download.
#pragma once

#include "fileutil/CRefObj.h"

#include <cstdint>
#include <cstdio>
#include <memory>

class CInternetDownload;
class MyInternetAccess;

// Last-error codes of disk files and downloads.
constexpr DWORD FILEOBJ_ERROR_SEEK = 0x20000080;
constexpr DWORD FILEOBJ_ERROR_ALREADY_OPEN = 0x20000084;
constexpr DWORD FILEOBJ_ERROR_COPY_OPEN = 0x200000BF;
constexpr DWORD FILEOBJ_ERROR_NO_INTERNET = 0x20001000;
constexpr DWORD FILEOBJ_ERROR_NO_DOWNLOAD = 0x20001001;

class CFileObj : public CRefObj
{
public:
    CFileObj();
    // A fresh closed object that reopens other's file read-only at other's place.
    CFileObj(const CFileObj& other);
    // Two objects would own one C stream and one download.
    CFileObj& operator=(const CFileObj&) = delete;

    ~CFileObj() override;
    using CRefObj::Copy;
    int Copy(CRefObj* source) override;
    CRefObj* Copy() override;
    int IsOpen() override;
    void Close() override;
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    int Seek(std::int64_t offset, int origin) override;
    std::int64_t Tell() override;
    std::int64_t Size() override;
    int Type() override;
    int SetDataOffsets(std::uint32_t start, std::int64_t end) override;
    int GetDataStart() override;
    std::int64_t GetDataEnd() override;
    int GetVirtualStart() override;
    int SetVirtualStart(std::int64_t offset) override;
    std::int64_t DataSize() override;
    int SeekToData(std::int64_t offset) override;
    int ReadData(void* buffer, int count) override;
    int WriteData(const void* buffer, int count, int append) override;

    // Opens path for reading ("rb"), or reading and writing ("r+b") when write
    // is nonzero; stream position 0 stands for byte startOffset of the file.
    virtual int Open(const char* path, int startOffset, int write);
    // Closes an open (or sleeping) file and opens its stored path again.
    virtual int ReOpen(int write);
    // Creates or empties path ("w+b") for writing.
    virtual int Create(const char* path);

    void DeleteWhenClosed(bool on) { m_deleteWhenClosed = on; }
    // The stored path (260 bytes); subclasses that open their file by other
    // means may copy their path into it.
    char* FilePath() { return m_path; }
    // Copies the stored path into buffer, which holds MAX_PATH bytes.
    void GetFilePath(char* buffer) const;
    FILE* GetFilePointer() const { return m_file; }
    // Every later Write is followed by a flush of the C stream.
    void SetFlushWriting() { m_flushWriting = true; }
    // true: closes the handle of a file open for reading and remembers the
    // position; false: reopens it there.
    void Sleep(bool sleep);

    // Downloads: this file is created at destPath and filled from url.
    int OpenFromInternet(MyInternetAccess* access, const char* url, const char* destPath);
    int CompleteDownload(int discard);
    int FileDownloading();
    int DownloadWasSuccessful();
    int GetDownloadAmounts(DWORD& received, DWORD& total);
    CInternetDownload* InternetDownload() const { return m_download; }

protected:
    // Moves the C stream to a file position (not counted from the start offset).
    int SeekToFilePosition(std::int64_t filePosition);
    // Opens the wide path with a C stream mode.
    FILE* OpenWidePath(const char* mode);

    FILE* m_file = nullptr;
    char m_path[MAX_PATH] = {};
    int m_openedForWriting = 0;
    int m_startOffset = -1;
    std::int64_t m_position = -1;
    std::int64_t m_fileEnd = -1;
    int m_dataStart = -1;
    std::int64_t m_dataEnd = -1;
    std::int64_t m_virtualStart = 0;
    bool m_sleeping = false;
    std::int64_t m_sleepPosition = 0;
    bool m_deleteWhenClosed = false;
    CInternetDownload* m_download = nullptr;
    bool m_flushWriting = false;
    char16_t m_widePath[MAX_PATH] = {};

private:
    void DestroyDownload(bool destroying);
    // Switching between reading and writing on a C stream needs a seek between.
    void PrepareFor(bool writing);
    // Gives a stream opened for reading the larger buffer below.
    void UseReadBuffer(FILE* file);
    enum class LastIo { None, Read, Write };
    LastIo m_lastIo = LastIo::None;
    // The read stream's buffer; it outlives the stream (closed first).
    std::unique_ptr<char[]> m_readBuffer;
};

// 1 when the path names an existing file or folder.
int DoesFileExist(const char* path);
// The size of the file in bytes; 0 when it is missing.
std::uint64_t GetFileSize(const char* path);
// The code page in which narrow paths are given (0: the system's page, UTF-8 here).
void SetCodePageForFiles(int codePage);
