#include "utilities/CHashTable.h"
#include "utilities/CMyArrayList.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(CHashTable, BucketIsTheSumOfSignedBytesModuloTheCount)
{
    CHashTable table;
    ASSERT_EQ(table.GetNumTables(), 25u);
    char abc[] = "abc";   // 97 + 98 + 99 = 294, 294 % 25 = 19
    char empty[] = "";
    char accented[] = "a\xE9";   // 97 - 23 = 74 -> 24 (unsigned bytes would give 330 -> 5)
    table.AddEntry(abc, 1);
    table.AddEntry(empty, 2);
    table.AddEntry(accented, 3);
    EXPECT_EQ(table.GetTable(19)->NumNodes(), 1);
    EXPECT_EQ(table.GetTable(19)->FastIndex(0), abc);
    EXPECT_EQ(table.GetTable(0)->NumNodes(), 1);
    EXPECT_EQ(table.GetTable(24)->NumNodes(), 1);
    EXPECT_EQ(table.GetTable(25), nullptr);
}

TEST(CHashTable, FindIsCaseSensitiveAndReturnsTheEarliestEntry)
{
    CHashTable table(7);
    char key1[] = "Track";
    char key2[] = "Track";
    table.AddEntry(key1, 10);
    table.AddEntry(key2, 20);
    std::int64_t value = -1;
    EXPECT_TRUE(table.Find("Track", value));
    EXPECT_EQ(value, 10);
    value = -1;
    EXPECT_FALSE(table.Find("track", value));
    EXPECT_EQ(value, -1) << "unchanged when not found";

    EXPECT_FALSE(table.Remove(key1, 30));
    EXPECT_TRUE(table.Remove(key2, 20));
    EXPECT_TRUE(table.Find("Track", value));
    EXPECT_EQ(value, 10);
    table.RemoveAll();
    EXPECT_FALSE(table.Find("Track", value));
}

TEST(CHashTable, KeysAreNotCopied)
{
    CHashTable table;
    char key[] = "abc";
    table.AddEntry(key, 5);
    key[0] = 'x';   // the table sees the change: the owner keeps keys alive and unchanged
    std::int64_t value = 0;
    EXPECT_FALSE(table.Find("abc", value));
}
