#include "utilities/CStringDynArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> Strings(const CStringDynArray& a)
{
    std::vector<std::string> v;
    for (unsigned i = 0; i < a.NumStrings(); ++i)
        v.emplace_back(a.GetString(i));
    return v;
}
}

TEST(CStringDynArray, MaintainSortedInsertsInCaseInsensitiveOrder)
{
    CStringDynArray a;
    a.SetMaintainSorted(true);
    for (const char* s : {"b", "A", "c"})
        EXPECT_TRUE(a.AddString(s));
    EXPECT_EQ(Strings(a), (std::vector<std::string>{"A", "b", "c"}));
    EXPECT_TRUE(a.AddString("B"));
    EXPECT_EQ(Strings(a), (std::vector<std::string>{"A", "B", "b", "c"})) << "lands before the equal string found";
    EXPECT_EQ(a.FindString("B"), 2) << "the first probe meets \"b\"";
    EXPECT_EQ(a.FindString("C"), 3);
    EXPECT_EQ(a.FindString("d"), -1);
}

TEST(CStringDynArray, SortedPlaceMatchesOrderForManyStrings)
{
    CStringDynArray a;
    a.SetMaintainSorted(true);
    for (int i = 0; i < 200; ++i)
        a.AddString(std::to_string((i * 73) % 101).c_str());
    ASSERT_EQ(a.NumStrings(), 200u);
    for (unsigned i = 1; i < a.NumStrings(); ++i)
        EXPECT_LE(std::string(a.GetString(i - 1)), std::string(a.GetString(i)));
    for (int v = 0; v < 101; ++v)
    {
        const int found = a.FindString(std::to_string(v).c_str());
        ASSERT_GE(found, 0);
        EXPECT_EQ(std::string(a.GetString(static_cast<unsigned>(found))), std::to_string(v));
    }
}

TEST(CStringDynArray, UnsortedInsertionAndSearches)
{
    CStringDynArray a;
    EXPECT_FALSE(a.AddString(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(a.AddString(""));
    a.AddString("mix");
    a.AddString("drums", true);
    a.AddString(L"bass");
    EXPECT_EQ(Strings(a), (std::vector<std::string>{"drums", "mix", "bass"}));
    EXPECT_EQ(a.FindString("MIX"), 1);
    EXPECT_EQ(a.FindString(L"mix"), -1) << "wide form on a narrow array";
    EXPECT_EQ(a.FindSubString("dr"), 0);
    EXPECT_EQ(a.FindSubString("Dr"), -1) << "prefixes are case-sensitive";
    EXPECT_EQ(a.GetString(3), nullptr);
    EXPECT_EQ(a.GetWCString(0), nullptr);
    EXPECT_TRUE(a.RemoveString(1));
    EXPECT_FALSE(a.RemoveString(2));
    EXPECT_EQ(Strings(a), (std::vector<std::string>{"drums", "bass"}));
    a.Sort();
    EXPECT_EQ(Strings(a), (std::vector<std::string>{"bass", "drums"}));
    a.Clear();
    EXPECT_EQ(a.NumStrings(), 0u);
}

TEST(CStringDynArray, SortReversesEqualStrings)
{
    CStringDynArray a;
    for (const char* s : {"b", "A", "a"})
        a.AddString(s);
    a.Sort();
    EXPECT_EQ(Strings(a), (std::vector<std::string>{"a", "A", "b"}));
    EXPECT_EQ(a.FindString("B"), 2) << "searched by bisection once sorted";
}

TEST(CStringDynArray, WideArrayHoldsWideStrings)
{
    CStringDynArray a(true);
    EXPECT_TRUE(a.AddString("caf\xC3\xA9"));   // ANSI text is converted
    EXPECT_TRUE(a.AddString(L"Zed"));
    EXPECT_TRUE(a.AddString("abc", true)) << "atFront is not used in wide mode";
    EXPECT_EQ(a.NumStrings(), 3u);
    EXPECT_EQ(a.GetString(0), nullptr);
    EXPECT_EQ(std::wstring(a.GetWCString(0)), L"caf\u00e9");
    EXPECT_EQ(std::wstring(a.GetWCString(2)), L"abc");
    EXPECT_EQ(a.FindString(L"ZED"), 1);
    EXPECT_EQ(a.FindString("Zed"), -1);
    EXPECT_EQ(a.FindSubString("Z"), -1);
    a.SetMaintainSorted(true);
    EXPECT_EQ(std::wstring(a.GetWCString(0)), L"abc");
    EXPECT_EQ(std::wstring(a.GetWCString(2)), L"Zed");
}
