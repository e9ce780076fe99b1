#include "utilities/CLastDirList.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> Paths(const CLastDirList& list)
{
    std::vector<std::string> v;
    for (int i = 0; i < list.Count(); ++i)
        v.emplace_back(list.Index(i)->path);
    return v;
}
}

TEST(CLastDirList, KeepsTheMostRecentFirst)
{
    CLastDirList list;
    list.Add("/b", 200, 1, 0);
    list.Add("/a", 300, 2, 0);
    list.Add("/c", 100, 3, 0);
    list.Add("/d", 200, 4, 0);   // after the entry of equal time
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/a", "/b", "/d", "/c"}));

    EXPECT_EQ(list.UpdateOrAdd("/C", 400, 9, 1), 1) << "paths compare without case";
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/c", "/a", "/b", "/d"}));
    EXPECT_EQ(list.Index(0)->value, 9);
    EXPECT_EQ(list.UpdateOrAdd("/b", 50, 0, 0), 1);
    EXPECT_EQ(Paths(list)[2], "/b") << "not resorted";
    list.Sort();
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/c", "/a", "/d", "/b"}));
}

TEST(CLastDirList, MoveOrAddToTopKeepsTheValueAndNeverDuplicates)
{
    CLastDirList list;
    list.Add("/old", 10, 7, 0);
    list.Add("/older", 5, 8, 0);
    const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
    EXPECT_EQ(list.MoveOrAddToTop("/OLDER"), 1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Index(0)->value, 8);
    EXPECT_GE(list.Index(0)->time, before);
    EXPECT_EQ(list.MoveOrAddToTop("/new"), 1);
    EXPECT_EQ(list.Index(0)->value, 1000);
    EXPECT_EQ(list.Count(), 3);
}

TEST(CLastDirList, LookupAndDeletion)
{
    CLastDirList list;
    list.Add("/x", 1, 0, 0);
    auto* entry = new _lastDirList{};
    std::snprintf(entry->path, sizeof(entry->path), "%s", "/y");
    entry->time = 5;
    EXPECT_EQ(list.AddPtr(entry, 1), 1);
    EXPECT_EQ(list.AddPtr(nullptr, 0), 0);
    EXPECT_EQ(list.ContainsDir("/Y"), entry);
    EXPECT_EQ(list.ContainsDir("/z"), nullptr);
    list.DeletePath("/X");
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/y"}));
    list.DeleteIndex(3);
    list.DeleteIndex(0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Index(0), nullptr);
}

TEST(CLastDirList, OverlongPathsAreCutToTheField)
{
    CLastDirList list;
    const std::string path(400, 'p');
    list.Add(path.c_str(), 1, 0, 0);
    EXPECT_EQ(std::string(list.Index(0)->path).size(), 263u);
}
