#include "utilities/CStringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> Strings(const CStringList& list)
{
    std::vector<std::string> v;
    for (int i = 0; i < list.Count(); ++i)
        v.emplace_back(list.Index(i));
    return v;
}
}

TEST(CStringList, FrontBackAndSortedInsertion)
{
    CStringList list;
    list.PushBackList("a");
    list.AddLatestString("b");
    EXPECT_EQ(Strings(list), (std::vector<std::string>{"b", "a"}));

    CStringList sorted;
    for (const char* s : {"a", "b", "c"})
        sorted.PushBackList(s);
    sorted.AddSortedString("B");
    EXPECT_EQ(Strings(sorted), (std::vector<std::string>{"a", "b", "B", "c"})) << "after equal strings";
    sorted.AddSortedString("z");
    sorted.AddSortedString("0");
    EXPECT_EQ(sorted.Index(0), std::string("0"));
    EXPECT_EQ(sorted.Index(5), std::string("z"));
    EXPECT_EQ(sorted.Index(6), nullptr);
}

TEST(CStringList, LookupsIgnoreCase)
{
    CStringList list;
    for (const char* s : {"Drums", "Bass", "drums"})
        list.PushBackList(s);
    EXPECT_EQ(list.StringIndex("DRUMS"), 0);
    EXPECT_EQ(list.ContainsString("bass"), 1);
    EXPECT_EQ(list.ContainsString("keys"), 0);
    EXPECT_EQ(list.DeleteString("drums"), 1);
    EXPECT_EQ(Strings(list), (std::vector<std::string>{"Bass", "drums"}));
    EXPECT_EQ(list.DeleteString("keys"), 0);
    EXPECT_EQ(list.UpdateString(1, "Keys"), 1);
    EXPECT_EQ(list.UpdateString(2, "x"), 0);
    list.DeleteIndex(5);
    list.DeleteIndex(0);
    EXPECT_EQ(Strings(list), (std::vector<std::string>{"Keys"}));
}

TEST(CStringList, CopiesAreDeep)
{
    CStringList list;
    char text[] = "one";
    list.PushBackList(text);
    text[0] = 'X';   // the list holds its own copy
    CStringList copy(list);
    CStringList assigned;
    assigned.PushBackList("old");
    assigned = list;
    list.UpdateString(0, "changed");
    EXPECT_EQ(Strings(copy), (std::vector<std::string>{"one"}));
    EXPECT_EQ(Strings(assigned), (std::vector<std::string>{"one"}));
    EXPECT_EQ(copy.CopyFrom(copy), 1);
    EXPECT_EQ(Strings(copy), (std::vector<std::string>{"one", "one"}));
    copy.DeleteStringList();
    EXPECT_EQ(copy.Count(), 0);
}
