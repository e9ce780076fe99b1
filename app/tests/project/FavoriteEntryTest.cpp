// Favourite entries: setters, release and the order the favourites store sorts by.
#include "FavoriteEntry.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
TFavoriteEntry Entry(const char* name, const char* category, std::uint32_t mode = 0, BYTE guid = 0)
{
    TFavoriteEntry e;
    e.SetName(name);
    e.SetCategory(category);
    e.compareMode = mode;
    e.vstGUID[0] = guid;
    return e;
}
int Sign(int v) { return (v > 0) - (v < 0); }
} // namespace

TEST(FavoriteEntry, SettersAndRelease)
{
    TFavoriteEntry e;
    e.SetName("Pad");
    ASSERT_NE(e.name, nullptr);
    EXPECT_STREQ(e.name, "Pad");
    e.SetName("");
    EXPECT_EQ(e.name, nullptr);
    e.SetName("Pad");
    e.SetName(nullptr);
    EXPECT_EQ(e.name, nullptr);

    char borrowed[] = "Key";
    TFavoriteEntry key;
    key.ownsStrings = 0;
    key.name = borrowed;
    key.FreeStrings();
    EXPECT_EQ(key.name, borrowed);

    e.SetName("Lead");
    e.SetCategory("Synth");
    e.FreeStrings();
    e.FreeStrings();
    EXPECT_EQ(e.name, nullptr);
    EXPECT_EQ(e.category, nullptr);

    TPendingPatchCapture capture;
    capture.SetPresetName("Init");
    EXPECT_STREQ(capture.presetName, "Init");
    capture.SetPresetName(nullptr);
    EXPECT_EQ(capture.presetName, nullptr);
}

TEST(FavoriteEntry, CompareByModes)
{
    struct Case
    {
        TFavoriteEntry a, b;
        bool namesOnly;
        int sign;
    };
    Case cases[] = {
        {Entry("Piano", nullptr), Entry("piano", "Keys"), false, -1},
        {Entry(nullptr, "Keys"), Entry(nullptr, "Bass"), false, 0},
        {Entry("Strings", nullptr), Entry(nullptr, "Keys"), false, 1},
        {Entry("A", nullptr, 1, 5), Entry("B", nullptr, 1, 5), false, 0},
        {Entry("A", nullptr, 1, 9), Entry("A", nullptr, 1, 5), false, 1},
        {Entry("Same", nullptr, 2, 1), Entry("Same", nullptr, 2, 2), false, -1},
        {Entry("Alpha", nullptr, 2, 3), Entry("Beta", nullptr, 2, 3), false, -1},
        {Entry("Piano", "Keys"), Entry("piano", "Bass"), true, 0},
        // Only the first entry's mode counts.
        {Entry("X", "C", 0, 1), Entry("X", "C", 1, 2), false, 0},
        {Entry("X", "C", 1, 2), Entry("X", "C", 0, 1), false, 1},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_EQ(Sign(cases[i].a.Compare(cases[i].b, cases[i].namesOnly)), cases[i].sign) << "case " << i;
        cases[i].a.FreeStrings();
        cases[i].b.FreeStrings();
    }
}

TEST(FavoriteEntry, CloseFileSlotClosesOnce)
{
    FILE* slot = std::tmpfile();
    ASSERT_NE(slot, nullptr);
    CloseFileSlot(&slot);
    EXPECT_EQ(slot, nullptr);
    CloseFileSlot(&slot);
    CloseFileSlot(nullptr);
}
