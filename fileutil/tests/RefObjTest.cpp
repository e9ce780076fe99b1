// The stream base class: reference counting, copies and text lines.
#include "fileutil/CMemObj.h"
#include "fileutil/CRefObj.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Own namespace: the test sources may be compiled as one unit.
namespace refobj_tests
{
TEST(RefObj, BaseClassIsAnEmptyStream)
{
    CRefObj base;
    char buffer[4] = {};
    EXPECT_EQ(1, base.References());
    EXPECT_EQ(0, base.IsOpen());
    EXPECT_EQ(0, base.Read(buffer, 4));
    EXPECT_EQ(0, base.Write(buffer, 4));
    EXPECT_EQ(0, base.Seek(0, 0));
    EXPECT_EQ(0, base.Size());
    EXPECT_EQ(0, base.Type());
    EXPECT_EQ(0, base.DataSize());
    EXPECT_EQ(0, base.SetDataOffsets(0, 4));
    EXPECT_EQ(0, base.SetVirtualStart(0));
    EXPECT_EQ(0, base.ReadData(buffer, 4));
    EXPECT_EQ(0, base.WriteData(buffer, 4, 1));
    EXPECT_EQ(0, base.Copy(&base));
}

TEST(RefObj, CopiesStartWithTheirOwnCount)
{
    CRefObj* original = new CRefObj();
    original->SetWriteMode(1);
    original->SetDataMode(1);
    original->AddReference();

    CRefObj* copy = original->Copy();
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(1, copy->References());
    EXPECT_EQ(1, copy->WriteMode());
    EXPECT_EQ(1, copy->DataMode());

    // Assignment takes the modes; the count stays the object's own.
    CRefObj other;
    other = *original;
    EXPECT_EQ(1, other.References());
    EXPECT_EQ(1, other.WriteMode());

    DeleteRefObject(&copy);
    EXPECT_EQ(nullptr, copy);
    DeleteRefObject(&original);
    ASSERT_NE(nullptr, original);
    EXPECT_EQ(1, original->References());
    DeleteRefObject(&original);
    EXPECT_EQ(nullptr, original);
    DeleteRefObject(&original); // a null holder is left alone
    DeleteRefObject(static_cast<CRefObj**>(nullptr));
}

TEST(RefObj, DeleteRefObjectWorksOnDerivedHolders)
{
    CMemObj* m = new CMemObj();
    m->AddReference();
    DeleteRefObject(&m);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(1, m->References());
    DeleteRefObject(&m);
    EXPECT_EQ(nullptr, m);
}

std::vector<std::string> lines(const std::string& text, int maxLength)
{
    CMemObj m;
    m.Open(text.data(), static_cast<DWORD>(text.size()));
    std::vector<std::string> out;
    std::vector<char> buffer(static_cast<size_t>(std::max(maxLength, 0)) + 1 + 16, '#');
    for (int guard = 0; guard < 100; ++guard)
    {
        const int length = m.ReadNextString(buffer.data(), maxLength);
        // Nothing is written past maxLength + 1 bytes.
        for (size_t i = static_cast<size_t>(std::max(maxLength, 0)) + 1; i < buffer.size(); ++i)
            EXPECT_EQ('#', buffer[i]);
        EXPECT_EQ(static_cast<size_t>(length), std::string(buffer.data()).size());
        if (length == 0)
            break;
        out.emplace_back(buffer.data(), static_cast<size_t>(length));
    }
    m.Close();
    return out;
}

TEST(RefObj, ReadNextStringReadsOneLineAtATime)
{
    using V = std::vector<std::string>;
    EXPECT_EQ((V{"first", "second", "third"}), lines("first\r\nsecond\n\nthird", 100));
    // A leading run of line breaks belongs to the line that follows it.
    EXPECT_EQ((V{"\r\n\r\nfirst", "x"}), lines("\r\n\r\nfirst\r\nx\r\n", 100));

    const std::string longLine(3000, 'x');
    EXPECT_EQ((V{longLine, "next"}), lines(longLine + "\nnext", 5000));
    // A line longer than the buffer is cut; the next call starts at the next line.
    EXPECT_EQ((V{std::string(10, 'x'), "next"}), lines(longLine + "\r\nnext", 10));
    EXPECT_EQ(V{}, lines("anything", 0));
    EXPECT_EQ(V{}, lines("", 10));
}
} // namespace refobj_tests
