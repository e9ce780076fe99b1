// Memory streams: blocks that grow with the writes, seeking, the data region
// rules of memory, copies, and sounds loaded from module resources.
#include "fileutil/CMemObj.h"
#include "fileutil/CRIFF.h"
#include "platform/resources.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <string>

// Own namespace: the test sources may be compiled as one unit.
namespace memobj_tests
{
std::string readAll(CMemObj& m, int count)
{
    std::string s(static_cast<size_t>(count), '\0');
    m.Seek(0, 0);
    s.resize(static_cast<size_t>(std::max(0, m.Read(s.data(), count))));
    return s;
}

struct Released
{
    CMemObj* p;
    ~Released() { DeleteRefObject(&p); }
};

TEST(MemObj, WritesGrowTheStreamBlockByBlock)
{
    CMemObj* m = new CMemObj();
    Released r{m};
    EXPECT_EQ(0, m->IsOpen());
    EXPECT_EQ(0, m->Type());
    ASSERT_EQ(1, m->Create());
    EXPECT_EQ(2, m->Type());
    EXPECT_EQ(1, m->WriteMode());

    EXPECT_EQ(10, m->Write("0123456789", 10));
    EXPECT_EQ(5, m->Write("abcde", 5));
    EXPECT_EQ(15, m->Size());
    EXPECT_EQ("0123456789abcde", readAll(*m, 20));

    // Over the end of the second block and on into a new one.
    ASSERT_EQ(1, m->Seek(12, 0));
    EXPECT_EQ(6, m->Write("XYZUVW", 6));
    EXPECT_EQ(18, m->Tell());
    EXPECT_EQ(18, m->Size());
    EXPECT_EQ("0123456789abXYZUVW", readAll(*m, 100));

    // Across block boundaries from the middle.
    ASSERT_EQ(1, m->Seek(8, 0));
    char buffer[6];
    EXPECT_EQ(6, m->Read(buffer, 6));
    EXPECT_EQ("89abXY", std::string(buffer, 6));
}

TEST(MemObj, SeekKeepsPositionsOutsideButNothingIsReadOrWrittenThere)
{
    CMemObj* m = new CMemObj();
    Released r{m};
    m->Create();
    m->Write("0123456789abcde", 15);

    struct
    {
        std::int64_t offset;
        int origin;
        int result;
        std::int64_t tell;
    } cases[] = {
        {20, 0, 0, 20}, {-1, 0, 0, -1}, {0, 2, 1, 15}, {-15, 2, 1, 0},
        {5, 1, 1, 5},   {3, 7, 1, 5},   {11, 1, 0, 16}, {-16, 1, 1, 0},
    };
    for (auto c : cases)
    {
        EXPECT_EQ(c.result, m->Seek(c.offset, c.origin)) << c.offset << "," << c.origin;
        EXPECT_EQ(c.tell, m->Tell()) << c.offset << "," << c.origin;
    }

    char buffer[4];
    for (std::int64_t outside : {std::int64_t(-3), std::int64_t(16), std::int64_t(40)})
    {
        m->Seek(outside, 0);
        EXPECT_EQ(0, m->Read(buffer, 4)) << outside;
        EXPECT_EQ(0, m->Write("oops", 4)) << outside;
        EXPECT_EQ(15, m->Size()) << outside;
    }
    EXPECT_EQ("0123456789abcde", readAll(*m, 100));
}

TEST(MemObj, DataOffsetsMustLieInsideTheData)
{
    CMemObj* fresh = new CMemObj();
    Released rf{fresh};
    EXPECT_EQ(0, fresh->DataSize());

    const std::string bytes(100, 'd');
    CMemObj* m = new CMemObj();
    Released r{m};
    ASSERT_EQ(1, m->Open(bytes.data(), 100));
    EXPECT_EQ(2, m->Type());
    EXPECT_EQ(0, m->GetDataStart());
    EXPECT_EQ(-1, m->DataSize());
    ASSERT_EQ(1, m->SetDataOffsets(0, 100));
    EXPECT_EQ(100, m->DataSize());

    struct
    {
        std::uint32_t start;
        std::int64_t end;
        int result;
        int dataStart;
        std::int64_t dataEnd;
    } cases[] = {
        {0, 0, 0, 0, 100},      // equal offsets change nothing
        {4, 200, 0, 4, 100},    // the start is taken, the end refused
        {150, 60, 0, 4, 60},    // the start refused, the end taken
        {10, 90, 1, 10, 90},
        {10, 0, 0, 10, 90},     // an end below 1 is refused
    };
    for (auto c : cases)
    {
        m->SetVirtualStart(5);
        EXPECT_EQ(c.result, m->SetDataOffsets(c.start, c.end)) << c.start << "," << c.end;
        EXPECT_EQ(c.dataStart, m->GetDataStart()) << c.start << "," << c.end;
        EXPECT_EQ(c.dataEnd, m->GetDataEnd()) << c.start << "," << c.end;
        EXPECT_EQ(0, m->GetVirtualStart()) << c.start << "," << c.end;
    }
}

TEST(MemObj, WriteDataNeedsWriteModeAndStaysInsideTheRegion)
{
    CMemObj* opened = new CMemObj();
    Released ro{opened};
    opened->Open("0123456789", 10);
    opened->SetDataOffsets(0, 10);
    EXPECT_EQ(-1, opened->WriteData("ab", 2, 0));
    EXPECT_EQ("0123456789", readAll(*opened, 10));

    CMemObj* m = new CMemObj();
    Released r{m};
    m->Create();
    m->Write("0123456789", 10);
    ASSERT_EQ(1, m->SetDataOffsets(2, 8));
    ASSERT_EQ(1, m->Seek(6, 0));
    EXPECT_EQ(2, m->WriteData("abcd", 4, 0));
    EXPECT_EQ(3, m->WriteData("XYZ", 3, 1));
    EXPECT_EQ(11, m->GetDataEnd());
    EXPECT_EQ(9, m->DataSize());
    EXPECT_EQ("012345abXYZ", readAll(*m, 20));
}

TEST(MemObj, CopyGathersAllBlocks)
{
    CMemObj* m = new CMemObj();
    Released r{m};
    m->Create();
    m->Write("0123", 4);
    m->Write("4567", 4);
    m->Write("89", 2);
    m->SetDataOffsets(2, 9);
    m->SetVirtualStart(3);
    m->SetDataMode(1);

    CMemObj* copy = dynamic_cast<CMemObj*>(m->Copy());
    Released rc{copy};
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(1, copy->References());
    EXPECT_EQ(0, copy->Tell());
    EXPECT_EQ(10, copy->Size());
    EXPECT_EQ(2, copy->Type());
    EXPECT_EQ(2, copy->GetDataStart());
    EXPECT_EQ(9, copy->GetDataEnd());
    EXPECT_EQ(3, copy->GetVirtualStart());
    EXPECT_EQ(0, copy->DataMode());
    EXPECT_EQ(0, copy->WriteMode());
    EXPECT_EQ("0123456789", readAll(*copy, 20));
    EXPECT_EQ(0, copy->Copy(m)); // copying from a source is for disk files

    CMemObj* empty = new CMemObj();
    Released re{empty};
    CMemObj* emptyCopy = dynamic_cast<CMemObj*>(empty->Copy());
    Released rec{emptyCopy};
    ASSERT_NE(nullptr, emptyCopy);
    EXPECT_EQ(0, emptyCopy->IsOpen());
}

TEST(MemObj, CloseLeavesAStreamThatHoldsNothing)
{
    CMemObj* m = new CMemObj();
    Released r{m};
    m->Create();
    m->Write("0123456789", 10);
    m->Close();
    EXPECT_EQ(0, m->IsOpen());
    EXPECT_EQ(0, m->Size());
    EXPECT_EQ(0, m->Tell());
    char buffer[4];
    m->Seek(2, 0);
    EXPECT_EQ(0, m->Read(buffer, 4));
    m->Close();
}

TEST(MemObj, OpenResourceCopiesAWaveResource)
{
    const HMODULE self = pv::ThisModule();
    CMemObj* m = new CMemObj();
    Released r{m};
    for (const char* name : {static_cast<const char*>("NoSuchSound"), static_cast<const char*>("NotAWave"),
                             static_cast<const char*>(nullptr)})
    {
        EXPECT_EQ(0, m->OpenResource(self, name)) << (name ? name : "null");
        EXPECT_EQ(0, m->Type());
        EXPECT_EQ(0, m->Size());
    }

    ASSERT_EQ(1, m->OpenResource(self, "Beep"));
    EXPECT_EQ(3, m->Type());
    EXPECT_EQ(1, m->IsOpen());
    EXPECT_EQ(52, m->Size());
    EXPECT_EQ(0, m->GetDataStart());
    EXPECT_EQ(0, m->Tell());

    // The bytes are the sound: a RIFF tree with 8 samples, and sox agrees.
    CRIFF riff;
    _chunkInfo info;
    ASSERT_EQ(1, riff.Open(m, &info));
    EXPECT_EQ(MakeChunkID('W', 'A', 'V', 'E'), info.formType);
    ASSERT_EQ(1, riff.SeekToChunk(FOURCC_DATA, 1, 1));
    _subChunk data;
    riff.GetCurrentChunkInfo(nullptr, &data);
    EXPECT_EQ(8u, data.chunkSize);
    riff.Close();

    pvtest::TempDir dir;
    pvtest::writeFile(dir.file("beep.wav"), readAll(*m, 100));
    EXPECT_EQ("8\n", pvtest::capture("soxi -s '" + dir.file("beep.wav") + "' 2>/dev/null"));
}
} // namespace memobj_tests
