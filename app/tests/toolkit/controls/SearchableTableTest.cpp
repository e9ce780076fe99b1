#include "controls/CVyoSearchableTextTable.h"

#include <gtest/gtest.h>

namespace
{
TDropdownItem Item(const char* text, std::int64_t data = 0)
{
    TDropdownItem item;
    item.text = juce::String::fromUTF8(text);
    item.data = data;
    return item;
}

std::vector<std::string> Texts(const TSearchHits* hits)
{
    std::vector<std::string> out;
    if (hits)
        for (const auto& h : *hits)
            out.push_back(h.text ? h.text : "");
    return out;
}
}

TEST(SearchQuery, ParsingTable)
{
    struct Case
    {
        const char* query;
        std::vector<std::string> include, exclude;
    };
    const Case cases[] = {
        {"bass -synth", {"bass"}, {"synth"}},
        {"\"grand piano\" soft", {"grand piano", "soft"}, {}},
        {"ab c", {"ab", "c"}, {}},
        {"- lone", {}, {"lone"}},            // a lone "-" marks the next word
        {"semi-hollow", {"semi-hollow"}, {}}, // "-" inside a word stays
        {"-\"two words\" x", {"x"}, {"two words"}},
        {"  spaced\tout  ", {"spaced", "out"}, {}},
    };
    for (const auto& c : cases)
    {
        CVyoSearchableTextTable table;
        ASSERT_TRUE(table.SetQuery(c.query)) << c.query;
        EXPECT_EQ(table.GetIncludeWords(), c.include) << c.query;
        EXPECT_EQ(table.GetExcludeWords(), c.exclude) << c.query;
    }
}

TEST(SearchQuery, SameQueryInOtherCaseKeepsTheWords)
{
    CVyoSearchableTextTable table;
    EXPECT_FALSE(table.SetQuery(""));
    EXPECT_TRUE(table.SetQuery("Bass"));
    EXPECT_FALSE(table.SetQuery("bASS"));
    EXPECT_EQ(table.GetIncludeWords(), std::vector<std::string>{"Bass"});
    EXPECT_TRUE(table.SetQuery(nullptr));
    EXPECT_TRUE(table.GetIncludeWords().empty());
}

TEST(SearchableTable, MatchesAndSpans)
{
    CVyoSearchableTextTable table;
    table.Find(Item("Bass Guitar", 1));
    table.Find(Item("Synth", 2));
    table.Find(Item("Slap bass", 3));

    table.SetQuery("bass");
    auto hits = table.Search();
    ASSERT_TRUE(hits);
    EXPECT_EQ(Texts(hits.get()), (std::vector<std::string>{"Bass Guitar", "Slap bass"}));
    EXPECT_EQ((*hits)[0].spans, (std::vector<std::pair<int, int>>{{0, 3}}));
    EXPECT_EQ((*hits)[1].spans, (std::vector<std::pair<int, int>>{{5, 8}}));
    EXPECT_EQ((*hits)[1].index, 2);

    table.SetQuery("bass -slap");
    EXPECT_EQ(Texts(table.Search().get()), std::vector<std::string>{"Bass Guitar"});

    table.SetQuery("-slap");
    EXPECT_EQ(table.Search(), nullptr) << "only exclude words: no result";
}

TEST(SearchableTable, PhrasesAndAdjacentWords)
{
    struct Case
    {
        const char* query;
        const char* row;
        bool matches;
    };
    const Case cases[] = {
        {"\"grand piano\"", "Grand Piano Soft", true},
        {"\"grand piano\"", "Piano Grand", false},
        {"ab c", "abc", false}, // "c" begins right after the match of "ab"
        {"ab c", "ab c", true},
        {"\xC3\xA9t\xC3\xA9", "Un \xC3\xA9t\xC3\xA9", true},
    };
    for (const auto& c : cases)
    {
        CVyoSearchableTextTable table;
        table.Find(Item(c.row));
        table.SetQuery(c.query);
        auto hits = table.Search();
        EXPECT_EQ(hits && !hits->empty(), c.matches) << c.query << " / " << c.row;
    }
}

TEST(SearchableTable, TreeParentsChildrenAndGroups)
{
    CVyoSearchableTextTable table;
    TDropdownItem group = Item("Drums", 10);
    group.group = true;
    table.Find(group);
    TDropdownItem kit = Item("Rock Kit", 11);
    kit.parentData = 10;
    table.Find(kit);
    TDropdownItem snare = Item("Snare", 12);
    snare.parentText = "Rock Kit";
    table.Find(snare);
    TDropdownItem lost = Item("Orphan", 13);
    lost.parentText = "No such parent";
    table.Find(lost);
    EXPECT_EQ(table.GetRows().size(), 2u) << "an unknown parent puts the row at the top";
    EXPECT_EQ(table.GetTotalItemCount(), 3) << "top rows and their direct children";
    EXPECT_STREQ(table.FindTextByData(12), "Snare");

    table.SetQuery("rock");
    auto hits = table.Search();
    ASSERT_TRUE(hits);
    ASSERT_EQ(hits->size(), 1u); // the group, holding the matching kit and its child
    EXPECT_STREQ((*hits)[0].text, "Drums");
    EXPECT_TRUE((*hits)[0].spans.empty());
    ASSERT_TRUE((*hits)[0].nested);
    const auto& kitHit = (*(*hits)[0].nested)[0];
    EXPECT_STREQ(kitHit.text, "Rock Kit");
    ASSERT_TRUE(kitHit.nested);
    EXPECT_STREQ((*kitHit.nested)[0].text, "Snare") << "a matched parent brings its children";

    table.SetQuery("zzz");
    hits = table.Search();
    ASSERT_TRUE(hits);
    EXPECT_EQ(Texts(hits.get()), std::vector<std::string>{"Drums"}) << "groups stay as headings";
}

TEST(SearchableTable, PlacementAndSorting)
{
    CVyoSearchableTextTable table;
    table.Find(Item("b"));
    table.Find(Item("c"));
    table.Find(Item("e"));
    TDropdownItem late = Item("x");
    late.afterText = "nobody";
    int index = -2;
    table.FindNext(late, &index);
    EXPECT_EQ(index, 3) << "an after text no row has appends";
    TDropdownItem far = Item("y");
    far.index = 50;
    table.FindNext(far, &index);
    EXPECT_EQ(index, 4);
    TDropdownItem afterB = Item("bb");
    afterB.afterText = "b";
    table.FindNext(afterB, &index);
    EXPECT_EQ(index, 1);
    TDropdownItem beforeE = Item("d");
    beforeE.beforeText = "e";
    table.FindNext(beforeE, &index);
    EXPECT_EQ(index, 3); // b, bb, c, [d], e, x, y

    table.SuspendSorting(true);
    table.Find(Item("A"));
    table.SortItems(false);
    EXPECT_TRUE(table.IsSortPending());
    EXPECT_EQ(table.GetRows().back()->displayText, "A");
    table.SuspendSorting(false);
    EXPECT_FALSE(table.IsSortPending());
    EXPECT_EQ(table.GetRows().front()->displayText, "A");
    EXPECT_EQ(table.GetRows()[1]->displayText, "b");
}
