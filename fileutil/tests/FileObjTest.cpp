// Disk files: the start-offset view, seeking, sleeping handles, copies,
// writing, paths in the file-name code page, and the smart holder.
#include "fileutil/CFileObj.h"
#include "fileutil/CSmartFileObj.h"
#include "fileutil/Log.h"
#include "platform/lasterror.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <filesystem>
#include <string>
#include <unistd.h>

// Own namespace: the test sources may be compiled as one unit.
namespace fileobj_tests
{
constexpr DWORD kSentinel = 0x12345678;

char patternByte(std::int64_t filePosition)
{
    return static_cast<char>(filePosition % 251);
}

std::string pattern(size_t size)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = patternByte(static_cast<std::int64_t>(i));
    return s;
}

int openDescriptors()
{
    int count = 0;
    if (DIR* d = opendir("/proc/self/fd"))
    {
        while (readdir(d) != nullptr)
            ++count;
        closedir(d);
    }
    return count;
}

struct Released
{
    CFileObj* p;
    ~Released() { DeleteRefObject(&p); }
};

class FileObj : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.file("data.bin");
        pvtest::writeFile(path, pattern(1000));
    }
    std::string readBytes(CFileObj& f, int count)
    {
        std::string s(static_cast<size_t>(count), '\0');
        s.resize(static_cast<size_t>(std::max(0, f.Read(s.data(), count))));
        return s;
    }
    pvtest::TempDir dir;
    std::string path;
};

TEST_F(FileObj, StartOffsetViewShowsTheRestOfTheFile)
{
    CFileObj* f = new CFileObj();
    Released r{f};
    ASSERT_EQ(1, f->Open(path.c_str(), 100, 0));
    EXPECT_EQ(1, f->IsOpen());
    EXPECT_EQ(1, f->Type());
    EXPECT_EQ(0, f->WriteMode());
    EXPECT_EQ(900, f->Size());
    EXPECT_EQ(0, f->Tell());
    EXPECT_EQ(std::string(1, patternByte(100)), readBytes(*f, 1));

    SetLastError(kSentinel);
    EXPECT_EQ(0, f->Seek(0, 2)); // from the end only without a start offset
    EXPECT_EQ(kSentinel, GetLastError());

    ASSERT_EQ(1, f->Seek(0, 0));
    EXPECT_EQ(0u, GetLastError());
    EXPECT_EQ(pattern(1000).substr(100, 5), readBytes(*f, 5));
    ASSERT_EQ(1, f->Seek(895, 0));
    EXPECT_EQ(pattern(1000).substr(995), readBytes(*f, 20)); // only what is left
    EXPECT_EQ("", readBytes(*f, 20));
    EXPECT_EQ(900, f->Tell());
    EXPECT_EQ("", readBytes(*f, 0));
}

TEST_F(FileObj, SeekFollowsTheOriginRules)
{
    struct Case
    {
        const char* what;
        int dataMode;
        std::int64_t from; // stream position before
        std::int64_t offset;
        int origin;
        int result;
        std::int64_t tell;
        DWORD error;
    } cases[] = {
        {"to the end", 0, 0, 0, 2, 1, 1000, 0},
        {"back from the end", 0, 0, -10, 2, 1, 990, 0},
        {"forward", 0, 990, 10, 1, 1, 1000, 0},
        {"past the end", 0, 0, 1001, 0, 0, 0, FILEOBJ_ERROR_SEEK},
        {"before the start", 0, 5, -6, 1, 0, 5, FILEOBJ_ERROR_SEEK},
        {"far before the end", 0, 5, -2000, 2, 0, 5, FILEOBJ_ERROR_SEEK},
        {"unknown origin", 0, 5, 1, 9, 0, 5, FILEOBJ_ERROR_SEEK},
        // Looping streams wrap relative moves that leave the file.
        {"looping past the end", 1, 100, 1500, 1, 1, 500, 0},
        {"looping before the start", 1, 100, -300, 1, 1, 800, 0},
    };
    for (const Case& c : cases)
    {
        CFileObj* f = new CFileObj();
        Released r{f};
        ASSERT_EQ(1, f->Open(path.c_str(), 0, 0));
        f->SetDataMode(c.dataMode);
        ASSERT_EQ(1, f->Seek(c.from, 0));
        SetLastError(kSentinel);
        EXPECT_EQ(c.result, f->Seek(c.offset, c.origin)) << c.what;
        EXPECT_EQ(c.tell, f->Tell()) << c.what;
        EXPECT_EQ(c.error, GetLastError()) << c.what;
        if (c.tell < 1000)
        {
            EXPECT_EQ(std::string(1, patternByte(c.tell)), readBytes(*f, 1)) << c.what;
        }
    }
}

TEST_F(FileObj, MissingFileIsLoggedWithErrno)
{
    pvtest::IsolatedHome home;
    const std::string logPath = home.path() + "/test.log";
    LogInit(logPath.c_str(), false);
    CFileObj* f = new CFileObj();
    Released r{f};
    const std::string missing = dir.file("missing.bin");
    EXPECT_EQ(0, f->Open(missing.c_str(), 0, 0));
    EXPECT_EQ(0, f->IsOpen());
    EXPECT_EQ(nullptr, f->GetFilePointer());
    LogDeinit();
    const std::string log = pvtest::readFile(logPath);
    EXPECT_NE(std::string::npos, log.find("CFileObj::Open() _wfopen failed for " + missing + " . Errno=2")) << log;
}

TEST_F(FileObj, OpeningAgainReplacesTheHandle)
{
    CFileObj* f = new CFileObj();
    Released r{f};
    ASSERT_EQ(1, f->Open(path.c_str(), 0, 0));
    const int before = openDescriptors();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(1, f->Open(path.c_str(), 10 * i, i % 2));
    EXPECT_EQ(before, openDescriptors());
    EXPECT_EQ(0, f->Tell());
    EXPECT_EQ(980, f->Size());
    ASSERT_EQ(1, f->Create(dir.file("new.bin").c_str()));
    ASSERT_EQ(1, f->Create(dir.file("new.bin").c_str()));
    EXPECT_EQ(before, openDescriptors());
    f->Close();
    f->Close();
    EXPECT_EQ(before - 1, openDescriptors());
}

TEST_F(FileObj, CreateWritesAndReOpenReadsBack)
{
    CFileObj* f = new CFileObj();
    Released r{f};
    ASSERT_EQ(1, f->Create(path.c_str()));
    EXPECT_EQ(0, f->Size()); // emptied
    EXPECT_EQ(1, f->WriteMode());
    EXPECT_EQ(path, std::string(f->FilePath()));
    EXPECT_EQ(0, f->Write("x", -1));
    EXPECT_EQ(10, f->Write("0123456789", 10));
    EXPECT_EQ(10, f->Size());
    EXPECT_EQ(10, f->Tell());
    ASSERT_EQ(1, f->Seek(2, 0));
    EXPECT_EQ("23", readBytes(*f, 2));
    EXPECT_EQ(2, f->Write("ab", 2)); // a write right after a read
    EXPECT_EQ("6", readBytes(*f, 1));

    ASSERT_EQ(1, f->ReOpen(0));
    EXPECT_EQ(0, f->WriteMode());
    EXPECT_EQ(0, f->Tell());
    EXPECT_EQ("0123ab6789", readBytes(*f, 20));
    f->Close();
    EXPECT_EQ(0, f->IsOpen());
    EXPECT_EQ(0, f->ReOpen(0));

    // Open stores the full path of a relative one.
    const std::string full = std::filesystem::canonical(path).string();
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const int opened = f->Open("./data.bin", 0, 0);
    std::filesystem::current_path(cwd);
    ASSERT_EQ(1, opened);
    EXPECT_EQ(full, std::string(f->FilePath()));
    char copied[MAX_PATH];
    f->GetFilePath(copied);
    EXPECT_EQ(full, std::string(copied));
}

TEST_F(FileObj, WriteDataNeedsWriteModeAndStaysInsideTheRegion)
{
    CFileObj* reader = new CFileObj();
    Released rr{reader};
    ASSERT_EQ(1, reader->Open(path.c_str(), 0, 0));
    reader->SetDataOffsets(0, 100);
    EXPECT_EQ(-1, reader->WriteData("ab", 2, 0));
    EXPECT_EQ(-1, reader->WriteData("ab", 2, 1));

    CFileObj* f = new CFileObj();
    Released r{f};
    ASSERT_EQ(1, f->Open(path.c_str(), 100, 1));
    EXPECT_EQ(1, f->WriteMode());
    ASSERT_EQ(1, f->SetDataOffsets(10, 20));
    ASSERT_EQ(1, f->Seek(15, 0));
    EXPECT_EQ(5, f->WriteData("abcdefgh", 8, 0));
    EXPECT_EQ(3, f->WriteData("XYZ", 3, 1));
    EXPECT_EQ(123, f->GetDataEnd());
    EXPECT_EQ(13, f->DataSize());
    f->Close();

    std::string expected = pattern(1000);
    expected.replace(115, 8, "abcdeXYZ");
    EXPECT_EQ(expected, pvtest::readFile(path));
}

TEST_F(FileObj, SleepingFileHoldsNoHandleAndResumesWhereItWas)
{
    CFileObj* f = new CFileObj();
    Released r{f};
    ASSERT_EQ(1, f->Open(path.c_str(), 100, 0));
    EXPECT_EQ(pattern(1000).substr(100, 10), readBytes(*f, 10));
    const int before = openDescriptors();
    f->Sleep(true);
    EXPECT_EQ(nullptr, f->GetFilePointer());
    EXPECT_EQ(1, f->IsOpen());
    EXPECT_EQ(before - 1, openDescriptors());
    EXPECT_EQ(pattern(1000).substr(110, 5), readBytes(*f, 5));
    EXPECT_NE(nullptr, f->GetFilePointer());

    f->Sleep(true);
    ASSERT_EQ(1, f->Seek(0, 0)); // a seek wakes it too
    EXPECT_EQ(pattern(1000).substr(100, 3), readBytes(*f, 3));

    // A file open for writing is never put to sleep.
    CFileObj* w = new CFileObj();
    Released rw{w};
    ASSERT_EQ(1, w->Open(path.c_str(), 0, 1));
    w->Sleep(true);
    EXPECT_NE(nullptr, w->GetFilePointer());
}

TEST_F(FileObj, CopyReopensTheFileReadOnlyAtTheSamePlace)
{
    CFileObj* f = new CFileObj();
    Released r{f};
    ASSERT_EQ(1, f->Open(path.c_str(), 100, 1));
    f->SetDataOffsets(10, 60);
    f->SetVirtualStart(7);
    f->SetDataMode(1);
    ASSERT_EQ(1, f->Seek(50, 0));

    CFileObj* copy = dynamic_cast<CFileObj*>(f->Copy());
    Released rc{copy};
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(1, copy->References());
    EXPECT_EQ(0, copy->WriteMode());
    EXPECT_EQ(0, copy->DataMode());
    EXPECT_EQ(50, copy->Tell());
    EXPECT_EQ(900, copy->Size());
    EXPECT_EQ(110, copy->GetDataStart());
    EXPECT_EQ(160, copy->GetDataEnd());
    EXPECT_EQ(7, copy->GetVirtualStart());
    EXPECT_EQ(std::string(f->FilePath()), std::string(copy->FilePath()));
    EXPECT_EQ(readBytes(*f, 30), readBytes(*copy, 30));

    // A file that has gone cannot be copied.
    CFileObj* doomed = new CFileObj();
    Released rd{doomed};
    const std::string gone = dir.file("gone.bin");
    pvtest::writeFile(gone, "abc");
    ASSERT_EQ(1, doomed->Open(gone.c_str(), 0, 0));
    ::unlink(gone.c_str());
    SetLastError(kSentinel);
    EXPECT_EQ(nullptr, doomed->Copy());
    EXPECT_EQ(FILEOBJ_ERROR_COPY_OPEN, GetLastError());
}

TEST_F(FileObj, DeleteWhenClosedRemovesTheFileWithTheObject)
{
    CFileObj* f = new CFileObj();
    ASSERT_EQ(1, f->Create(dir.file("temp.bin").c_str()));
    f->Write("abc", 3);
    f->DeleteWhenClosed(true);
    f->Close();
    EXPECT_EQ(1, DoesFileExist(dir.file("temp.bin").c_str()));
    DeleteRefObject(&f);
    EXPECT_EQ(nullptr, f);
    EXPECT_EQ(0, DoesFileExist(dir.file("temp.bin").c_str()));
}

TEST_F(FileObj, PathsAreTakenInTheFileNameCodePage)
{
    EXPECT_EQ(1, DoesFileExist(path.c_str()));
    EXPECT_EQ(1, DoesFileExist(dir.path().c_str())); // folders count
    EXPECT_EQ(0, DoesFileExist(dir.file("missing").c_str()));
    EXPECT_EQ(0, DoesFileExist(nullptr));
    EXPECT_EQ(1000u, GetFileSize(path.c_str()));
    EXPECT_EQ(0u, GetFileSize(dir.file("missing").c_str()));

    // "café.txt" on disk (UTF-8), named in code page 1252 (é = 0xE9).
    const std::string onDisk = dir.file("caf\xC3\xA9.txt");
    pvtest::writeFile(onDisk, "12345");
    const std::string cp1252 = dir.path() + "/caf\xE9.txt";
    EXPECT_EQ(0, DoesFileExist(cp1252.c_str()));
    SetCodePageForFiles(1252);
    EXPECT_EQ(1, DoesFileExist(cp1252.c_str()));
    EXPECT_EQ(5u, GetFileSize(cp1252.c_str()));
    CFileObj* f = new CFileObj();
    Released r{f};
    EXPECT_EQ(1, f->Open(cp1252.c_str(), 0, 0));
    EXPECT_EQ("12345", readBytes(*f, 10));
    SetCodePageForFiles(0);
    EXPECT_EQ(0, DoesFileExist(cp1252.c_str()));

    // Names of 260 units or more do not fit the wide path: a clean failure.
    const std::string tooLong = dir.path() + "/" + std::string(300, 'n');
    EXPECT_EQ(0, f->Open(tooLong.c_str(), 0, 0));
    EXPECT_EQ(0, f->Create(tooLong.c_str()));
    EXPECT_EQ(0, DoesFileExist(tooLong.c_str()));
    EXPECT_EQ(0, f->IsOpen());
}

TEST_F(FileObj, ClosedFileReadsAndWritesNothing)
{
    CFileObj* f = new CFileObj();
    Released r{f};
    char buffer[4];
    EXPECT_EQ(0, f->IsOpen());
    EXPECT_EQ(0, f->Read(buffer, 4));
    EXPECT_EQ(0, f->Write("ab", 2));
    EXPECT_EQ(0, f->Seek(0, 0));
    EXPECT_EQ(-1, f->DataSize());
    EXPECT_EQ(0, f->SeekToData(0));
    EXPECT_EQ(0, f->ReadData(buffer, 4));
    f->SetDataMode(1);
    EXPECT_EQ(0, f->ReadData(buffer, 4));
}

TEST_F(FileObj, SmartHolderOpensAndReleases)
{
    CSmartFileObj smart;
    CFileObj* first = smart.Open(path.c_str());
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1, first->IsOpen());
    EXPECT_EQ(0, first->Tell());
    EXPECT_EQ(nullptr, smart.Open(dir.file("missing").c_str()));

    CFileObj* kept = smart.Open(path.c_str());
    ASSERT_NE(nullptr, kept);
    kept->AddReference();
    smart.DeleteFileObject(); // closes it although it is still counted
    EXPECT_EQ(1, kept->References());
    EXPECT_EQ(0, kept->IsOpen());
    DeleteRefObject(&kept);
    EXPECT_EQ(nullptr, kept);
}
} // namespace fileobj_tests
