// Chunk trees: byte layout of what we write, walks of files made by sox and
// ffmpeg compared with a plain walk of the bytes, files we write checked by
// soxi and ffprobe, and damaged files.
#include "fileutil/CFileObj.h"
#include "fileutil/CMemObj.h"
#include "fileutil/CRIFF.h"
#include "platform/lasterror.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Own namespace: the test sources may be compiled as one unit.
namespace riff_tests
{
constexpr DWORD kSentinel = 0x12345678;
const DWORD WAVE = MakeChunkID('W', 'A', 'V', 'E');
const DWORD INFO = MakeChunkID('I', 'N', 'F', 'O');
const DWORD FMT = MakeChunkID('f', 'm', 't', ' ');
const DWORD DS64 = MakeChunkID('d', 's', '6', '4');

DWORD id(const char* s)
{
    return MakeChunkID(s[0], s[1], s[2], s[3]);
}

std::string idText(DWORD v)
{
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

DWORD le32(const std::string& b, size_t at)
{
    return static_cast<DWORD>(static_cast<BYTE>(b[at])) | (static_cast<DWORD>(static_cast<BYTE>(b[at + 1])) << 8) |
           (static_cast<DWORD>(static_cast<BYTE>(b[at + 2])) << 16) |
           (static_cast<DWORD>(static_cast<BYTE>(b[at + 3])) << 24);
}

void putLe32(std::string& b, size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint64_t le64(const std::string& b, size_t at)
{
    return le32(b, at) | (static_cast<std::uint64_t>(le32(b, at + 4)) << 32);
}

// The bytes a memory stream holds.
std::string contents(CRefObj& stream)
{
    const std::int64_t keep = stream.Tell();
    std::string bytes(static_cast<size_t>(stream.Size()), '\0');
    stream.Seek(0, 0);
    bytes.resize(static_cast<size_t>(std::max(0, stream.Read(bytes.data(), static_cast<int>(bytes.size())))));
    stream.Seek(keep, 0);
    return bytes;
}

// A plain walk of the bytes of a tree at `base`: one line per chunk
// ("depth offset id size [list type]"), lists entered. A RIFF size of 0 reaches
// the end of the data; the walk never passes the end of the data.
void plainWalk(const std::string& b, size_t base, size_t pos, size_t end, int depth, std::string& out)
{
    while (pos + 8 <= end)
    {
        const DWORD cid = le32(b, pos);
        const DWORD size = le32(b, pos + 4);
        out += std::to_string(depth) + " " + std::to_string(pos - base) + " " + idText(cid) + " " + std::to_string(size);
        if (cid == FOURCC_LIST && pos + 12 <= b.size())
        {
            out += " " + idText(le32(b, pos + 8)) + "\n";
            plainWalk(b, base, pos + 12, std::min<size_t>(pos + 8 + size, end), depth + 1, out);
        }
        else
            out += "\n";
        pos += 8 + static_cast<size_t>(size) + (size & 1);
    }
}

std::string plainWalk(const std::string& b, size_t base = 0)
{
    std::string out;
    const DWORD riffSize = le32(b, base + 4);
    const size_t end = riffSize == 0 ? b.size() : std::min<size_t>(base + 8 + static_cast<size_t>(riffSize), b.size());
    plainWalk(b, base, base + 12, end, 0, out);
    return out;
}

// The same walk through CRIFF, from where the reader stands.
void riffWalk(CRIFF& riff, int depth, std::string& out)
{
    do
    {
        _chunkInfo master;
        _subChunk current;
        riff.GetCurrentChunkInfo(&master, &current);
        if (current.chunkID == 0)
            return; // an empty list
        out += std::to_string(depth) + " " + std::to_string(riff.GetCurrentSubChunkOffset()) + " " +
               idText(current.chunkID) + " " + std::to_string(current.chunkSize);
        if (current.chunkID == FOURCC_LIST)
        {
            ASSERT_EQ(1, riff.Descend());
            out += " " + idText(riff.GetMasterChunk()->formType) + "\n";
            riffWalk(riff, depth + 1, out);
            ASSERT_EQ(1, riff.Ascend());
        }
        else
            out += "\n";
    } while (riff.SeekToNextChunk());
}

std::string riffWalk(CRefObj& stream)
{
    CRIFF riff;
    _chunkInfo info;
    if (!riff.Open(&stream, &info))
        return "open failed";
    std::string out;
    riffWalk(riff, 0, out);
    return out;
}

CMemObj* memoryStream(const std::string& bytes)
{
    auto* m = new CMemObj();
    m->Open(bytes.data(), static_cast<DWORD>(bytes.size()));
    return m;
}

struct Released
{
    CRefObj* p;
    ~Released() { DeleteRefObject(&p); }
};

std::string tool(const std::string& command)
{
    std::string out = pvtest::capture(command + " 2>/dev/null");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

class RiffFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pvtest::haveTool("sox") && pvtest::haveTool("ffmpeg") && pvtest::haveTool("ffprobe"));
    }
    pvtest::TempDir dir;
};

// ---- what the writer puts into the stream, byte for byte ----

TEST(RiffWrite, CreateWritesTheTwelveByteHeader)
{
    CMemObj* m = new CMemObj();
    Released r{m};
    m->Create();
    CRIFF riff;
    ASSERT_EQ(1, riff.Create(m, WAVE));
    EXPECT_EQ(std::string("RIFF\x04\0\0\0WAVE", 12), contents(*m));
    EXPECT_EQ(2, m->References());
    riff.Close();
    EXPECT_EQ(1, m->References());
}

TEST(RiffWrite, SubChunkOfOddSizeGetsAPadByteUnlessTheRuleIsOff)
{
    struct Case
    {
        int even;
        std::string expected;
    } cases[] = {
        {1, std::string("RIFF\x12\0\0\0WAVEdata\x05\0\0\0abcde\0", 26)},
        {0, std::string("RIFF\x11\0\0\0WAVEdata\x05\0\0\0abcde", 25)},
    };
    for (const Case& c : cases)
    {
        CMemObj* m = new CMemObj();
        Released r{m};
        m->Create();
        CRIFF riff;
        riff.SetRiffChunksMustBeEven(c.even);
        ASSERT_EQ(1, riff.Create(m, WAVE));
        EXPECT_EQ(1, riff.WriteSubChunk(FOURCC_DATA, "abcde", 5));
        EXPECT_EQ(c.expected, contents(*m)) << "rule " << c.even;
    }
}

TEST(RiffWrite, ListWithOneChunkUpdatesBothSizesAndAscendsToTheList)
{
    CMemObj* m = new CMemObj();
    Released r{m};
    m->Create();
    CRIFF riff;
    ASSERT_EQ(1, riff.Create(m, WAVE));
    ASSERT_EQ(1, riff.WriteListChunkHeader(INFO));
    ASSERT_EQ(1, riff.Descend());
    EXPECT_EQ(1, riff.LevelsDown());
    ASSERT_EQ(1, riff.WriteSubChunk(id("INAM"), "abcd", 4));
    ASSERT_EQ(1, riff.Ascend());
    EXPECT_EQ(std::string("RIFF\x1c\0\0\0WAVELIST\x10\0\0\0INFOINAM\x04\0\0\0abcd", 36), contents(*m));

    _chunkInfo master;
    _subChunk current;
    riff.GetCurrentChunkInfo(&master, &current);
    EXPECT_EQ(FOURCC_LIST, current.chunkID);
    EXPECT_EQ(16u, current.chunkSize);
    EXPECT_EQ(12, riff.GetCurrentSubChunkOffset());
    EXPECT_EQ(FOURCC_RIFF, master.chunkID);
    EXPECT_EQ(28u, master.chunkSize);
    EXPECT_EQ(0, riff.LevelsDown());
}

TEST(RiffWrite, StreamChunkIsSizedAndPaddedAtItsEnd)
{
    CMemObj* m = new CMemObj();
    Released r{m};
    m->Create();
    CRIFF riff;
    ASSERT_EQ(1, riff.Create(m, WAVE));
    ASSERT_EQ(1, riff.StartWriteStream(FOURCC_DATA));
    EXPECT_EQ(3, riff.WriteStreamData("xyz", 3));
    EXPECT_EQ(3, riff.CurrentStreamDataCount());
    EXPECT_EQ(1, riff.EndWriteStream());
    EXPECT_EQ(std::string("RIFF\x10\0\0\0WAVEdata\x03\0\0\0xyz\0", 24), contents(*m));
    // No stream chunk is open any more: nothing changes.
    EXPECT_EQ(0, riff.EndWriteStream());
    EXPECT_EQ(24, m->Size());
}

TEST(RiffWrite, SeekWithinWriteStreamRewritesInsideTheChunk)
{
    CMemObj* m = new CMemObj();
    Released r{m};
    m->Create();
    CRIFF riff;
    ASSERT_EQ(1, riff.Create(m, WAVE));
    ASSERT_EQ(1, riff.WriteSubChunk(FMT, "0123", 4));
    ASSERT_EQ(1, riff.StartWriteStream(FOURCC_DATA));
    EXPECT_EQ(6, riff.WriteStreamData("abcdef", 6));
    ASSERT_EQ(1, riff.SeekWithinWriteStream(1));
    EXPECT_EQ(2, riff.WriteStreamData("XY", 2));
    EXPECT_EQ(6, riff.CurrentStreamDataCount());
    ASSERT_EQ(1, riff.EndWriteStream());
    EXPECT_EQ(std::string("RIFF\x1e\0\0\0WAVEfmt \x04\0\0\0" "0123data\x06\0\0\0aXYdef", 38), contents(*m));
}

TEST(RiffWrite, RefusesStreamsThatAreClosedOrReadOnly)
{
    CRIFF riff;
    SetLastError(kSentinel);
    EXPECT_EQ(0, riff.Create(nullptr, WAVE));
    EXPECT_EQ(RIFF_ERROR_NOT_OPEN, GetLastError());

    CMemObj* readOnly = memoryStream("0123456789");
    Released r{readOnly};
    SetLastError(kSentinel);
    EXPECT_EQ(0, riff.Create(readOnly, WAVE));
    EXPECT_EQ(RIFF_ERROR_NOT_OPEN, GetLastError());
    EXPECT_EQ(1, readOnly->References());
    EXPECT_EQ(0, riff.WriteSubChunk(FOURCC_DATA, "ab", 2));
}

TEST(RiffWrite, ASizeUpdateThatWouldPass32BitsFailsAndWritesNoSize)
{
    CMemObj* m = new CMemObj();
    Released r{m};
    m->Create();
    CRIFF riff;
    ASSERT_EQ(1, riff.Create(m, WAVE));
    // The RIFF header in the stream already claims nearly 4 GiB.
    m->Seek(4, 0);
    m->Write("\xF0\xFF\xFF\xFF", 4);
    EXPECT_EQ(0, riff.WriteSubChunk(FOURCC_DATA, "0123456789abcdef", 16));
    EXPECT_EQ(0xFFFFFFF0u, le32(contents(*m), 4));
}

TEST(RiffWrite, NestingStopsAtLevel49)
{
    CMemObj* m = new CMemObj();
    Released r{m};
    m->Create();
    CRIFF riff;
    ASSERT_EQ(1, riff.Create(m, WAVE));
    for (int level = 0; level < 49; ++level)
    {
        ASSERT_EQ(1, riff.WriteListChunkHeader(id("nest")));
        ASSERT_EQ(1, riff.Descend()) << level;
    }
    ASSERT_EQ(1, riff.WriteListChunkHeader(id("nest")));
    SetLastError(kSentinel);
    EXPECT_EQ(0, riff.Descend());
    EXPECT_EQ(RIFF_ERROR_TOO_DEEP, GetLastError());
    ASSERT_EQ(1, riff.WriteSubChunk(FOURCC_DATA, "ab", 2));
    riff.Close();

    // The tree reads back 49 levels deep; the innermost list cannot be entered.
    CRIFF reader;
    m->Seek(0, 0);
    ASSERT_EQ(1, reader.Open(m, nullptr));
    for (int level = 0; level < 49; ++level)
        ASSERT_EQ(1, reader.Descend()) << level;
    SetLastError(kSentinel);
    EXPECT_EQ(0, reader.Descend());
    EXPECT_EQ(RIFF_ERROR_TOO_DEEP, GetLastError());
}

// ---- reading ----

// RIFF "test": a(3 bytes) b(4) LIST "lst " { c(10) tiny(n) } last(n).
std::string smallTree(DWORD tail)
{
    CMemObj m;
    m.Create();
    CRIFF riff;
    riff.Create(&m, id("test"));
    riff.WriteSubChunk(id("a   "), "abc", 3);
    riff.WriteSubChunk(id("b   "), "bbbb", 4);
    riff.WriteListChunkHeader(id("lst "));
    riff.Descend();
    riff.WriteSubChunk(id("c   "), "cccccccccc", 10);
    riff.WriteSubChunk(id("tiny"), "12345", tail);
    riff.Ascend();
    riff.WriteSubChunk(id("last"), "12345", tail);
    riff.Close();
    std::string bytes = contents(m);
    m.Close();
    return bytes;
}

TEST(RiffRead, AFinalChunkOfFewBytesIsFoundByNameAndByStepping)
{
    for (DWORD tail : {0u, 1u, 3u, 4u, 5u})
    {
        SCOPED_TRACE("final chunk of " + std::to_string(tail) + " bytes");
        CMemObj* m = memoryStream(smallTree(tail));
        Released r{m};
        CRIFF riff;
        ASSERT_EQ(1, riff.Open(m, nullptr));
        EXPECT_EQ(1, riff.SeekToChunk(id("last"), 1, 1));
        _subChunk current;
        riff.GetCurrentChunkInfo(nullptr, &current);
        EXPECT_EQ(tail, current.chunkSize);
        SetLastError(kSentinel);
        EXPECT_EQ(0, riff.SeekToNextChunk());
        EXPECT_EQ(kSentinel, GetLastError());
        // A last chunk followed by a pad byte is not reported as the last.
        EXPECT_EQ(tail % 2 == 0 ? 1 : 0, riff.NoMoreChunks());

        ASSERT_EQ(1, riff.SeekToLevelBeginning());
        ASSERT_EQ(1, riff.SeekToChunk(FOURCC_LIST, 1, 1));
        ASSERT_EQ(1, riff.Descend());
        EXPECT_EQ(1, riff.SeekToChunk(id("tiny"), 1, 1));
        ASSERT_EQ(1, riff.SeekToLevelBeginning());
        EXPECT_EQ(1, riff.SeekToNextChunk());
        riff.GetCurrentChunkInfo(nullptr, &current);
        EXPECT_EQ(id("tiny"), current.chunkID);
        EXPECT_EQ(tail, current.chunkSize);
    }
}

TEST(RiffRead, SeekToChunkKeepsOrLeavesItsPlace)
{
    CMemObj* m = memoryStream(smallTree(5));
    Released r{m};
    CRIFF riff;
    ASSERT_EQ(1, riff.Open(m, nullptr));
    _subChunk current;

    // Standing on "a   ": found at once without moving.
    EXPECT_EQ(1, riff.SeekToChunk(id("a   "), 0, 1));
    EXPECT_EQ(12, riff.GetCurrentSubChunkOffset());

    const std::int64_t tell = m->Tell();
    SetLastError(kSentinel);
    EXPECT_EQ(0, riff.SeekToChunk(id("none"), 1, 1));
    EXPECT_EQ(RIFF_ERROR_NO_CHUNK, GetLastError());
    EXPECT_EQ(tell, m->Tell());
    riff.GetCurrentChunkInfo(nullptr, &current);
    EXPECT_EQ(id("a   "), current.chunkID);

    EXPECT_EQ(0, riff.SeekToChunk(id("none"), 1, 0));
    riff.GetCurrentChunkInfo(nullptr, &current);
    EXPECT_EQ(id("last"), current.chunkID);

    // A saved offset brings the reader back; offsets outside the level fail.
    ASSERT_EQ(1, riff.SeekToLevelBeginning());
    ASSERT_EQ(1, riff.SeekToChunk(id("b   "), 1, 1));
    const std::int64_t saved = riff.GetCurrentSubChunkOffset();
    ASSERT_EQ(1, riff.SeekToNextChunk());
    EXPECT_EQ(1, riff.SeekToChunkAtOffset(saved));
    riff.GetCurrentChunkInfo(nullptr, &current);
    EXPECT_EQ(id("b   "), current.chunkID);
    EXPECT_EQ(saved, riff.GetCurrentSubChunkOffset());
    SetLastError(kSentinel);
    EXPECT_EQ(0, riff.SeekToChunkAtOffset(m->Size() + 10));
    EXPECT_EQ(RIFF_ERROR_NO_CHUNK, GetLastError());

    // Reading a chunk's data: a count other than its size is reported.
    char buffer[16] = {};
    EXPECT_EQ(4, riff.ReadCurrentSubChunk(buffer, 4));
    EXPECT_EQ("bbbb", std::string(buffer, 4));
    SetLastError(kSentinel);
    EXPECT_EQ(2, riff.ReadCurrentSubChunk(buffer, 2));
    EXPECT_EQ(RIFF_ERROR_READ, GetLastError());
    ASSERT_EQ(1, riff.SeekWithinCurrentChunk(2));
    EXPECT_EQ(2, riff.Read(buffer, 2));
    EXPECT_EQ("bb", std::string(buffer, 2));
}

TEST(RiffRead, SeekToPreviousChunkStepsBackOverPadBytes)
{
    CMemObj* m = memoryStream(smallTree(5));
    Released r{m};
    CRIFF riff;
    ASSERT_EQ(1, riff.Open(m, nullptr));
    ASSERT_EQ(1, riff.SeekToChunk(id("last"), 1, 1));
    _subChunk current;
    for (const char* name : {"LIST", "b   ", "a   "})
    {
        ASSERT_EQ(1, riff.SeekToPreviousChunk()) << name;
        riff.GetCurrentChunkInfo(nullptr, &current);
        EXPECT_EQ(id(name), current.chunkID);
    }
    EXPECT_EQ(12, riff.GetCurrentSubChunkOffset());
    SetLastError(kSentinel);
    EXPECT_EQ(0, riff.SeekToPreviousChunk());
    EXPECT_EQ(RIFF_ERROR_NO_CHUNK, GetLastError());
    ASSERT_EQ(1, riff.SeekToNextChunk());
    riff.GetCurrentChunkInfo(nullptr, &current);
    EXPECT_EQ(id("b   "), current.chunkID);
}

TEST(RiffRead, AnEmptyListHasNoCurrentChunk)
{
    CMemObj m;
    m.Create();
    CRIFF writer;
    ASSERT_EQ(1, writer.Create(&m, WAVE));
    ASSERT_EQ(1, writer.WriteListChunkHeader(id("empt")));
    ASSERT_EQ(1, writer.WriteSubChunk(id("next"), "nx", 2));
    writer.Close();

    CRIFF riff;
    m.Seek(0, 0);
    ASSERT_EQ(1, riff.Open(&m, nullptr));
    ASSERT_EQ(1, riff.Descend());
    EXPECT_EQ(id("empt"), riff.GetMasterChunk()->formType);
    _subChunk current;
    riff.GetCurrentChunkInfo(nullptr, &current);
    EXPECT_EQ(0u, current.chunkID);
    EXPECT_EQ(1, riff.NoMoreChunks());
    EXPECT_EQ(0, riff.SeekToNextChunk());
    EXPECT_EQ(0, riff.SeekToChunk(id("next"), 1, 1));
    EXPECT_EQ(0, riff.SeekToChunk(id("next"), 0, 1));
    EXPECT_EQ(1, riff.SeekToLevelBeginning());
    riff.GetCurrentChunkInfo(nullptr, &current);
    EXPECT_EQ(0u, current.chunkID);

    ASSERT_EQ(1, riff.Ascend());
    ASSERT_EQ(1, riff.SeekToNextChunk());
    riff.GetCurrentChunkInfo(nullptr, &current);
    EXPECT_EQ(id("next"), current.chunkID);
    m.Close();
}

TEST(RiffRead, OpenAcceptsOnlyAReadableRiffHeader)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        int result;
        DWORD error;
    } cases[] = {
        {"empty stream", "", 0, kSentinel},
        {"short header", std::string("RIFF\x04\0", 6), 0, kSentinel},
        {"other id", std::string("RIFX\x10\0\0\0WAVEdata\x02\0\0\0ab", 22), 0, RIFF_ERROR_NOT_RIFF},
        {"no first chunk", std::string("RIFF\x04\0\0\0WAVE", 12), 0, RIFF_ERROR_READ},
        {"RF64", std::string("RF64\xff\xff\xff\xffWAVEdata\x02\0\0\0ab", 22), 1, 0},
    };
    for (const Case& c : cases)
    {
        CMemObj* m = memoryStream(c.bytes);
        Released r{m};
        CRIFF riff;
        _chunkInfo info = {};
        SetLastError(kSentinel);
        EXPECT_EQ(c.result, riff.Open(m, &info)) << c.what;
        EXPECT_EQ(c.error, GetLastError()) << c.what;
        EXPECT_EQ(c.result != 0 ? 2 : 1, m->References()) << c.what;
    }

    CMemObj closed;
    CRIFF riff;
    SetLastError(kSentinel);
    EXPECT_EQ(0, riff.Open(&closed, nullptr));
    EXPECT_EQ(RIFF_ERROR_NOT_OPEN, GetLastError());
    EXPECT_EQ(0, riff.Open(nullptr, nullptr));
    EXPECT_EQ(0, riff.SeekToNextChunk());
    EXPECT_EQ(-1, riff.ReadCurrentSubChunk(nullptr, 0));
}

TEST(RiffRead, ATreeInsideAStreamIsReadWhereItStands)
{
    const std::string tree = smallTree(3);
    const std::string bytes = std::string(100, 'j') + tree + "trailing";
    CMemObj* m = memoryStream(bytes);
    Released r{m};
    ASSERT_EQ(1, m->Seek(100, 0));
    CRIFF riff;
    _chunkInfo info;
    ASSERT_EQ(1, riff.Open(m, &info));
    EXPECT_EQ(100, m->Tell());
    EXPECT_EQ(id("test"), info.formType);
    EXPECT_EQ(tree.size() - 8, info.chunkSize);
    std::string walk;
    riffWalk(riff, 0, walk);
    std::string shifted;
    plainWalk(bytes, 0, 112, 100 + tree.size(), 0, shifted);
    EXPECT_EQ(shifted, walk);

    // A file seen from a start offset reads the same tree at stream position 0.
    pvtest::TempDir dir;
    pvtest::writeFile(dir.file("embedded.bin"), bytes);
    CFileObj* f = new CFileObj();
    Released rf{f};
    ASSERT_EQ(1, f->Open(dir.file("embedded.bin").c_str(), 100, 0));
    EXPECT_EQ(plainWalk(tree), riffWalk(*f));
}

TEST(RiffRead, CopiesHoldTheirOwnReference)
{
    CMemObj* m = memoryStream(smallTree(2));
    Released r{m};
    {
        CRIFF riff;
        ASSERT_EQ(1, riff.Open(m, nullptr));
        CRIFF copy(riff);
        EXPECT_EQ(3, m->References());
        CRIFF assigned;
        assigned = copy;
        EXPECT_EQ(4, m->References());
        ASSERT_EQ(1, assigned.SeekToNextChunk());
        riff.Close();
        EXPECT_EQ(3, m->References());
    }
    EXPECT_EQ(1, m->References());

    // Opening again on a stream the reader alone holds keeps it alive.
    CMemObj* only = memoryStream(smallTree(2));
    CRIFF riff;
    ASSERT_EQ(1, riff.Open(only, nullptr));
    DeleteRefObject(&only);
    ASSERT_NE(nullptr, riff.GetRefObj());
    ASSERT_EQ(1, riff.Open(riff.GetRefObj(), nullptr));
    EXPECT_EQ(1, riff.GetRefObj()->References());
    EXPECT_EQ(1, riff.SeekToNextChunk());
}

// ---- files made by other programs ----

TEST_F(RiffFiles, WalksOfSoxAndFfmpegFilesMatchAPlainWalk)
{
    const std::string plain = dir.file("plain.wav");
    ASSERT_EQ(0, pvtest::run("sox -n -r 44100 -c 2 -b 16 '" + plain + "' synth 0.1 sine 440"));
    const std::string odd = dir.file("odd.wav");
    ASSERT_EQ(0, pvtest::run("ffmpeg -v error -y -f lavfi -i sine=d=0.1 -metadata title=abcde '" + odd + "'"));
    const std::string rf64 = dir.file("rf64.wav");
    ASSERT_EQ(0, pvtest::run("ffmpeg -v error -y -f lavfi -i sine=d=0.1 -rf64 always '" + rf64 + "'"));

    for (const std::string& path : {plain, odd, rf64})
    {
        SCOPED_TRACE(path);
        const std::string bytes = pvtest::readFile(path);
        CFileObj* f = new CFileObj();
        Released rf{f};
        ASSERT_EQ(1, f->Open(path.c_str(), 0, 0));
        const std::string walk = riffWalk(*f);
        EXPECT_EQ(plainWalk(bytes), walk);
        EXPECT_NE(std::string::npos, walk.find(" data ")) << walk;
    }

    // The INFO list of the odd file: INAM "abcde\0" is 6 bytes, ISFT is odd and padded.
    CMemObj* m = memoryStream(pvtest::readFile(odd));
    Released rm{m};
    const std::string oddWalk = riffWalk(*m);
    EXPECT_NE(std::string::npos, oddWalk.find("1 48 INAM 6\n")) << oddWalk;
}

TEST_F(RiffFiles, OddInfoChunkIsReadWithItsPadByte)
{
    const std::string odd = dir.file("odd.wav");
    ASSERT_EQ(0, pvtest::run("ffmpeg -v error -y -f lavfi -i sine=d=0.1 -metadata title=abcd '" + odd + "'"));
    CFileObj* f = new CFileObj();
    Released rf{f};
    ASSERT_EQ(1, f->Open(odd.c_str(), 0, 0));
    CRIFF riff;
    ASSERT_EQ(1, riff.Open(f, nullptr));
    ASSERT_EQ(1, riff.SeekToChunk(FOURCC_LIST, 0, 1));
    ASSERT_EQ(1, riff.Descend());
    EXPECT_EQ(INFO, riff.GetMasterChunk()->formType);
    ASSERT_EQ(1, riff.SeekToChunk(id("INAM"), 0, 1));
    _subChunk current;
    riff.GetCurrentChunkInfo(nullptr, &current);
    ASSERT_EQ(5u, current.chunkSize);
    char title[5];
    EXPECT_EQ(5, riff.ReadCurrentSubChunk(title, 5));
    EXPECT_EQ(std::string("abcd\0", 5), std::string(title, 5));
    // The next chunk starts after the pad byte.
    ASSERT_EQ(1, riff.SeekToNextChunk());
    riff.GetCurrentChunkInfo(nullptr, &current);
    EXPECT_EQ(id("ISFT"), current.chunkID);
    ASSERT_EQ(1, riff.Ascend());
    ASSERT_EQ(1, riff.SeekToChunk(FOURCC_DATA, 1, 1));
    riff.GetCurrentChunkInfo(nullptr, &current);
    EXPECT_EQ(static_cast<DWORD>(std::stoul(tool("soxi -s '" + odd + "'"))) * 2, current.chunkSize);
}

TEST_F(RiffFiles, Rf64SizesComeFromTheDs64Chunk)
{
    const std::string path = dir.file("r.wav");
    ASSERT_EQ(0, pvtest::run("ffmpeg -v error -y -f lavfi -i sine=d=0.25 -rf64 always '" + path + "'"));
    const std::string bytes = pvtest::readFile(path);

    CFileObj* f = new CFileObj();
    Released rf{f};
    ASSERT_EQ(1, f->Open(path.c_str(), 0, 0));
    CRIFF riff;
    _chunkInfo info;
    ASSERT_EQ(1, riff.Open(f, &info));
    EXPECT_EQ(FOURCC_RF64, info.chunkID);
    EXPECT_EQ(0xFFFFFFFFu, info.chunkSize);

    // ds64: RIFF size, data size and sample count as 64-bit values.
    ASSERT_EQ(1, riff.SeekToChunk(DS64, 0, 1));
    _subChunk current;
    riff.GetCurrentChunkInfo(nullptr, &current);
    ASSERT_EQ(28u, current.chunkSize);
    std::string ds64(28, '\0');
    ASSERT_EQ(28, riff.ReadCurrentSubChunk(ds64.data(), 28));

    ASSERT_EQ(1, riff.SeekToChunk(FMT, 1, 1));
    ASSERT_EQ(1, riff.SeekToChunk(FOURCC_DATA, 1, 1));
    riff.GetCurrentChunkInfo(nullptr, &current);
    EXPECT_EQ(0xFFFFFFFFu, current.chunkSize); // the 32-bit field is not a size in RF64
    const std::uint64_t dataBytes = bytes.size() - static_cast<size_t>(riff.GetCurrentSubChunkOffset()) - 8;
    EXPECT_EQ(bytes.size() - 8, le64(ds64, 0));
    EXPECT_EQ(dataBytes, le64(ds64, 8));
    const std::string samples = tool("ffprobe -v error -show_entries stream=duration_ts -of csv=p=0 '" + path + "'");
    EXPECT_EQ(std::stoull(samples), le64(ds64, 16));
    EXPECT_EQ(std::stoull(samples) * 2, dataBytes);
}

TEST_F(RiffFiles, UnfinishedSizesReachTheEndOfTheFile)
{
    const std::string path = dir.file("odd.wav");
    ASSERT_EQ(0, pvtest::run("ffmpeg -v error -y -f lavfi -i sine=d=0.1 -metadata title=abcd '" + path + "'"));
    std::string bytes = pvtest::readFile(path);
    const size_t dataAt = bytes.find("data");
    ASSERT_NE(std::string::npos, dataAt);

    struct Case
    {
        const char* what;
        bool zeroRiff;
    } cases[] = {{"data size 0", false}, {"RIFF and data size 0", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string patched = bytes;
        putLe32(patched, dataAt + 4, 0);
        if (c.zeroRiff)
            putLe32(patched, 4, 0);
        pvtest::writeFile(dir.file("patched.wav"), patched);
        CFileObj* f = new CFileObj();
        Released rf{f};
        ASSERT_EQ(1, f->Open(dir.file("patched.wav").c_str(), 0, 0));
        CRIFF riff;
        _chunkInfo info;
        ASSERT_EQ(1, riff.Open(f, &info));
        EXPECT_EQ(c.zeroRiff ? 0u : bytes.size() - 8, info.chunkSize);
        EXPECT_EQ(bytes.size() - 8, riff.GetMasterStartChunk()->chunkSize);

        // Into the INFO list and out again: the top level still reaches the end.
        ASSERT_EQ(1, riff.SeekToChunk(FOURCC_LIST, 1, 1));
        ASSERT_EQ(1, riff.Descend());
        ASSERT_EQ(1, riff.Ascend());
        ASSERT_EQ(1, riff.SeekToChunk(FOURCC_DATA, 1, 1));
        _subChunk current;
        riff.GetCurrentChunkInfo(nullptr, &current);
        EXPECT_EQ(bytes.size() - dataAt - 8, current.chunkSize);
    }
}

TEST_F(RiffFiles, WaveFilesWeWriteAreReadBySoxAndFfmpeg)
{
    struct Case
    {
        const char* name;
        WORD channels;
        WORD bits;
        DWORD rate;
        DWORD frames;
        bool streamed;
    } cases[] = {
        {"stereo16.wav", 2, 16, 44100, 22050, true},   // 0.5 s written as a stream chunk
        {"mono8.wav", 1, 8, 8000, 8001, false},        // an odd data size, padded
        {"mono8s.wav", 1, 8, 8000, 4001, true},        // the same, streamed
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        CFileObj* f = new CFileObj();
        Released rf{f};
        ASSERT_EQ(1, f->Create(path.c_str()));
        CRIFF riff;
        ASSERT_EQ(1, riff.Create(f, WAVE));

        const WORD align = static_cast<WORD>(c.channels * c.bits / 8);
        std::string fmt(16, '\0');
        fmt[0] = 1;
        fmt[2] = static_cast<char>(c.channels);
        putLe32(fmt, 4, c.rate);
        putLe32(fmt, 8, c.rate * align);
        fmt[12] = static_cast<char>(align);
        fmt[14] = static_cast<char>(c.bits);
        ASSERT_EQ(1, riff.WriteSubChunk(FMT, fmt.data(), 16));

        ASSERT_EQ(1, riff.WriteListChunkHeader(INFO));
        ASSERT_EQ(1, riff.Descend());
        ASSERT_EQ(1, riff.WriteSubChunk(id("INAM"), "tone\0", 5));
        ASSERT_EQ(1, riff.WriteSubChunk(id("ISFT"), "ours\0", 5));
        ASSERT_EQ(1, riff.Ascend());

        std::string samples(static_cast<size_t>(c.frames) * align, '\0');
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<char>((i * 7) & 0x7F);
        if (c.streamed)
        {
            ASSERT_EQ(1, riff.StartWriteStream(FOURCC_DATA));
            for (size_t at = 0; at < samples.size(); at += 1000)
            {
                const int n = static_cast<int>(std::min<size_t>(1000, samples.size() - at));
                ASSERT_EQ(n, riff.WriteStreamData(samples.data() + at, n));
            }
            ASSERT_EQ(1, riff.EndWriteStream());
        }
        else
            ASSERT_EQ(1, riff.WriteSubChunk(FOURCC_DATA, samples.data(), static_cast<DWORD>(samples.size())));
        riff.Close();
        f->Close();

        const std::string bytes = pvtest::readFile(path);
        EXPECT_EQ(0u, bytes.size() % 2);
        EXPECT_EQ(bytes.size() - 8, le32(bytes, 4));
        EXPECT_EQ(std::to_string(c.frames), tool("soxi -s '" + path + "'"));
        EXPECT_EQ(std::to_string(c.channels), tool("soxi -c '" + path + "'"));
        EXPECT_EQ(std::to_string(c.rate), tool("soxi -r '" + path + "'"));
        const double seconds = static_cast<double>(c.frames) / c.rate;
        EXPECT_NEAR(seconds, std::stod(tool("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + path + "'")), 1e-4);
        EXPECT_EQ("tone", tool("ffprobe -v error -show_entries format_tags=title -of csv=p=0 '" + path + "'"));
        EXPECT_EQ(0, pvtest::run("sox -V1 '" + path + "' -n stat 2>/dev/null"));

        CFileObj* back = new CFileObj();
        Released rb{back};
        ASSERT_EQ(1, back->Open(path.c_str(), 0, 0));
        EXPECT_EQ(plainWalk(bytes), riffWalk(*back));
    }
}

// ---- damaged trees ----

// Walks the whole tree reading every chunk's data; true only when every
// step succeeded and every chunk was read in full.
bool walkAndRead(CRefObj& stream)
{
    CRIFF riff;
    if (!riff.Open(&stream, nullptr))
        return false;
    std::vector<char> buffer(4096);
    bool complete = true;
    int depth = 0;
    int steps = 0;
    for (;;)
    {
        if (++steps > 100000)
            return false;
        _subChunk current;
        riff.GetCurrentChunkInfo(nullptr, &current);
        if (current.chunkID != 0) // 0: an empty list, nothing to read
        {
            const int want = static_cast<int>(std::min<DWORD>(current.chunkSize, static_cast<DWORD>(buffer.size())));
            SetLastError(0);
            const int got = riff.ReadCurrentSubChunk(buffer.data(), want);
            if (got != want || (want == static_cast<int>(current.chunkSize) && GetLastError() != 0))
                complete = false;
        }
        if (current.chunkID == FOURCC_LIST)
        {
            if (riff.Descend())
            {
                ++depth;
                continue;
            }
            complete = false;
        }
        SetLastError(0);
        while (!riff.SeekToNextChunk())
        {
            if (GetLastError() != 0)
                complete = false;
            if (depth == 0 || !riff.Ascend())
                return complete && depth == 0;
            --depth;
            SetLastError(0);
        }
    }
}

TEST_F(RiffFiles, TruncatedFilesFailCleanly)
{
    const std::string path = dir.file("small.wav");
    ASSERT_EQ(0, pvtest::run("ffmpeg -v error -y -f lavfi -i sine=d=0.002 -metadata title=abcde '" + path + "'"));
    const std::string bytes = pvtest::readFile(path);
    ASSERT_GT(bytes.size(), 100u);

    for (size_t length = 0; length <= bytes.size(); ++length)
    {
        CMemObj* m = memoryStream(bytes.substr(0, length));
        Released r{m};
        EXPECT_EQ(length == bytes.size(), walkAndRead(*m)) << "length " << length;
    }
    // The same through a disk file for a few cut points.
    for (size_t length : {size_t(11), size_t(20), size_t(40), size_t(100), bytes.size() - 1})
    {
        pvtest::writeFile(dir.file("cut.wav"), bytes.substr(0, length));
        CFileObj* f = new CFileObj();
        Released r{f};
        ASSERT_EQ(1, f->Open(dir.file("cut.wav").c_str(), 0, 0));
        EXPECT_FALSE(walkAndRead(*f)) << "length " << length;
    }
}

TEST_F(RiffFiles, CorruptHeadersNeverCrashTheWalk)
{
    const std::string path = dir.file("small.wav");
    ASSERT_EQ(0, pvtest::run("ffmpeg -v error -y -f lavfi -i sine=d=0.002 -metadata title=abcde '" + path + "'"));
    const std::string bytes = pvtest::readFile(path);
    const size_t headerBytes = bytes.find("data") + 8;
    for (size_t at = 0; at < headerBytes; ++at)
        for (unsigned char value : {0x00, 0x01, 0x7F, 0x80, 0xFF})
        {
            std::string corrupt = bytes;
            corrupt[at] = static_cast<char>(value);
            CMemObj* m = memoryStream(corrupt);
            Released r{m};
            walkAndRead(*m); // must end, whatever it finds
        }
}

TEST(RiffDamage, SizesPastTheEndOfTheStreamAreReported)
{
    // A chunk claims 2 GiB inside a tree whose own size is honest, then one
    // whose RIFF size claims as much too.
    std::string honest = std::string("RIFF\x1c\0\0\0WAVEfmt \x04\0\0\0" "0123big \xf0\xff\xff\x7f" "abcd", 36);
    std::string lying = honest;
    putLe32(lying, 4, 0x7FFFFFFF);
    pvtest::TempDir dir;
    for (const std::string& bytes : {honest, lying})
    {
        pvtest::writeFile(dir.file("big.wav"), bytes);
        CFileObj* f = new CFileObj();
        Released rf{f};
        ASSERT_EQ(1, f->Open(dir.file("big.wav").c_str(), 0, 0));
        CMemObj* m = memoryStream(bytes);
        Released rm{m};
        for (CRefObj* stream : {static_cast<CRefObj*>(f), static_cast<CRefObj*>(m)})
        {
            CRIFF riff;
            ASSERT_EQ(1, riff.Open(stream, nullptr));
            ASSERT_EQ(1, riff.SeekToChunk(id("big "), 1, 1));
            char buffer[64];
            SetLastError(kSentinel);
            EXPECT_EQ(4, riff.ReadCurrentSubChunk(buffer, 64));
            EXPECT_EQ(RIFF_ERROR_READ, GetLastError());
            SetLastError(kSentinel);
            EXPECT_EQ(0, riff.SeekToNextChunk());
            EXPECT_TRUE(GetLastError() == RIFF_ERROR_NO_CHUNK || GetLastError() == RIFF_ERROR_READ);
            ASSERT_EQ(1, riff.SeekToLevelBeginning());
            SetLastError(kSentinel);
            EXPECT_EQ(0, riff.SeekToChunk(id("none"), 1, 1));
            EXPECT_EQ(RIFF_ERROR_NO_CHUNK, GetLastError());
            EXPECT_FALSE(walkAndRead(*stream));
        }
    }
}
} // namespace riff_tests
