// The data region of disk and memory streams: bounds, virtual start and
// looping reads behave the same on both.
#include "fileutil/CFileObj.h"
#include "fileutil/CMemObj.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <string>

// Own namespace: the test sources may be compiled as one unit.
namespace dataregion_tests
{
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

// Both streams show bytes 100..999 of the pattern at stream positions 0..899.
struct DiskStream
{
    static constexpr std::int64_t kFileBase = 100; // data offsets are file positions
    static CRefObj* make(const pvtest::TempDir& dir)
    {
        pvtest::writeFile(dir.file("region.bin"), pattern(1000));
        auto* f = new CFileObj();
        EXPECT_EQ(1, f->Open(dir.file("region.bin").c_str(), 100, 0));
        return f;
    }
};

struct MemoryStream
{
    static constexpr std::int64_t kFileBase = 0; // data offsets are stream positions
    static CRefObj* make(const pvtest::TempDir&)
    {
        auto* m = new CMemObj();
        const std::string bytes = pattern(1000).substr(100);
        EXPECT_EQ(1, m->Open(bytes.data(), static_cast<DWORD>(bytes.size())));
        return m;
    }
};

template <class Kind>
class DataRegion : public ::testing::Test
{
protected:
    void SetUp() override { stream = Kind::make(dir); }
    void TearDown() override { DeleteRefObject(&stream); }

    // The bytes at stream positions `positions`.
    static std::string at(std::initializer_list<std::pair<int, int>> ranges)
    {
        std::string s;
        for (auto [from, to] : ranges)
            for (int p = from; p < to; ++p)
                s += patternByte(p + 100);
        return s;
    }
    std::string readData(int count)
    {
        std::string s(static_cast<size_t>(count), '\0');
        const int got = stream->ReadData(s.data(), count);
        s.resize(static_cast<size_t>(std::max(got, 0)));
        return s;
    }

    pvtest::TempDir dir;
    CRefObj* stream = nullptr;
};

using Kinds = ::testing::Types<DiskStream, MemoryStream>;
class KindNames
{
public:
    template <class T>
    static std::string GetName(int)
    {
        return std::is_same_v<T, DiskStream> ? "Disk" : "Memory";
    }
};
TYPED_TEST_SUITE(DataRegion, Kinds, KindNames);

TYPED_TEST(DataRegion, BoundsAndVirtualStart)
{
    CRefObj& s = *this->stream;
    EXPECT_EQ(-1, s.DataSize());
    EXPECT_EQ(0, s.SeekToData(0)); // no region yet: nothing to divide by

    ASSERT_EQ(1, s.SetDataOffsets(20, 30));
    EXPECT_EQ(TypeParam::kFileBase + 20, s.GetDataStart());
    EXPECT_EQ(TypeParam::kFileBase + 30, s.GetDataEnd());
    EXPECT_EQ(10, s.DataSize());

    struct
    {
        std::int64_t offset;
        int result;
    } cases[] = {{0, 1}, {10, 1}, {11, 0}, {-1, 0}, {4, 1}};
    for (auto c : cases)
        EXPECT_EQ(c.result, s.SetVirtualStart(c.offset)) << c.offset;
    EXPECT_EQ(4, s.GetVirtualStart());
    ASSERT_EQ(1, s.SetDataOffsets(20, 30));
    EXPECT_EQ(0, s.GetVirtualStart());
}

TYPED_TEST(DataRegion, LoopingReadRepeatsTheRegion)
{
    CRefObj& s = *this->stream;
    ASSERT_EQ(1, s.SetDataOffsets(20, 30));
    s.SetDataMode(1);
    EXPECT_EQ(1, s.DataMode());
    ASSERT_EQ(1, s.SeekToData(0));
    EXPECT_EQ(20, s.Tell());
    EXPECT_EQ(this->at({{20, 30}, {20, 30}, {20, 25}}), this->readData(25));
    EXPECT_EQ(25, s.Tell());
}

TYPED_TEST(DataRegion, VirtualStartShiftsWhereTheLoopBegins)
{
    CRefObj& s = *this->stream;
    ASSERT_EQ(1, s.SetDataOffsets(20, 30));
    ASSERT_EQ(1, s.SetVirtualStart(3));
    s.SetDataMode(1);

    struct
    {
        std::int64_t offset;
        std::int64_t tell;
    } cases[] = {{0, 23}, {7, 20}, {6, 29}, {-1, 22}, {17, 20}};
    for (auto c : cases)
    {
        ASSERT_EQ(1, s.SeekToData(c.offset)) << c.offset;
        EXPECT_EQ(c.tell, s.Tell()) << c.offset;
    }

    ASSERT_EQ(1, s.SeekToData(0));
    EXPECT_EQ(this->at({{23, 30}, {20, 30}, {20, 28}}), this->readData(25));
}

TYPED_TEST(DataRegion, NormalReadsStopAtTheDataEnd)
{
    CRefObj& s = *this->stream;
    ASSERT_EQ(1, s.SetDataOffsets(20, 30));
    ASSERT_EQ(1, s.SeekToData(0));
    EXPECT_EQ(this->at({{20, 30}}), this->readData(25));
    EXPECT_EQ("", this->readData(5));
    EXPECT_EQ("", this->readData(0));
    // Plain reads are bounded by the stream, not the region.
    char c = 0;
    EXPECT_EQ(1, s.Read(&c, 1));
    EXPECT_EQ(patternByte(130), c);
}
} // namespace dataregion_tests
