#include "CommandTable.h"

#include <gtest/gtest.h>

#include <set>

using namespace pvcmd;

namespace
{
std::string EchoKey(const char* key) { return key; }
}

TEST(CommandTable, RegistersEachOf431NumbersOnceInTheFixedOrder)
{
    std::vector<int> ids;
    CommandNameMaps maps;
    RegisterAllCommands(ids, maps);
    ASSERT_EQ(ids.size(), 431u);
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), 431u);
    // The first and last numbers and a few turns of the order.
    EXPECT_EQ(ids.front(), 11000);
    EXPECT_EQ(ids[8], 11010);
    EXPECT_EQ(ids[9], 11009);
    EXPECT_EQ(ids.back(), 10033);
    for (int id : ids)
        EXPECT_NE(FindCommand(id), nullptr) << id;

    // Calling again changes nothing.
    std::vector<int> again;
    RegisterAllCommands(again, maps);
    EXPECT_EQ(again, ids);
    EXPECT_EQ(maps.hexToName.size(), 431u);
    EXPECT_EQ(maps.nameToHex.size(), 431u);
}

TEST(CommandTable, BlocksHoldTheirCounts)
{
    struct Block
    {
        int base;
        int count;
    };
    const Block blocks[] = {{10000, 32}, {11000, 25}, {12000, 16}, {13000, 39}, {14000, 93}, {15000, 50},
                            {16000, 20}, {17000, 53}, {18000, 9},  {19000, 68}, {25000, 1},  {27000, 25}};
    for (const Block& b : blocks)
    {
        int n = 0;
        for (int id = b.base; id < b.base + 1000; ++id)
            n += FindCommand(id) != nullptr;
        EXPECT_EQ(n, b.count) << b.base;
    }
    for (int id : {10031, 10032, 14080, 19034, 16020, 18003, 30000})
        EXPECT_EQ(FindCommand(id), nullptr) << id;
}

TEST(CommandTable, NameMapsGoBothWaysAndKeepStoredNames)
{
    std::vector<int> ids;
    CommandNameMaps maps;
    RegisterAllCommands(ids, maps);
    EXPECT_EQ(maps.hexToName.at(CommandHex(13000)), "Play");
    EXPECT_EQ(CommandHex(13000), "32c8");
    EXPECT_EQ(CommandIdFromKeyString(maps, "ToggleChildTracksVisiblity"), 14067);
    EXPECT_EQ(CommandIdFromKeyString(maps, "PPREcordingLength_64_bars"), 19030);
    EXPECT_EQ(CommandIdFromKeyString(maps, "hotkey:locateContainingFolder"), 15025);
    EXPECT_EQ(CommandIdFromKeyString(maps, "MoveDown"), 10011);
    EXPECT_EQ(CommandIdFromKeyString(maps, "NoSuchCommand"), 0);
}

TEST(CommandTable, CategoriesAndFixedFlags)
{
    struct Case
    {
        int id;
        const char* category;
        int fixedFlags;
    };
    const Case cases[] = {
        {10000, "", kFlagReadOnlyInKeyEditor},      {10007, "", kFlagHiddenFromKeyEditor},
        {10008, "EditMenu", 0},                     {10025, "ViewMenu", 0},
        {10027, "MixMenu", 0},                      {10030, "SoundMenu", 0},
        {10033, "EditMenu", 0},                     {11023, "FileMenu", 0},
        {13000, "MixMenu", kFlagReadOnlyInKeyEditor}, {13002, "MixMenu", kFlagReadOnlyInKeyEditor},
        {13007, "MixMenu", kFlagHiddenFromKeyEditor}, {13023, "ViewMenu", 0},
        {14026, "TrackMenu", kFlagHiddenFromKeyEditor}, {14085, "hotkey:cat:pp", 0},
        {14064, "ViewMenu", 0},                     {15027, "Category:MIDI_Editor", 0},
        {15037, "Category:Env", 0},                 {15045, "SoundMenu", 0},
        {16007, "VideoMenu", kFlagHiddenFromKeyEditor}, {17007, "Category:Snap", 0},
        {17039, "ViewMenu", kFlagHiddenFromKeyEditor}, {18000, "HelpMenu", kFlagHiddenFromKeyEditor},
        {19000, "hotkey:cat:pp", 0},                {19068, "Category:MIDI_Editor", 0},
        {25000, "MixMenu", kFlagHiddenFromKeyEditor}, {27002, "Category:Lane", kFlagHiddenFromKeyEditor},
        {27024, "Category:Lane", kFlagHiddenFromKeyEditor},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(GetCommandCategoryKey(c.id), nullptr) << c.id;
        EXPECT_STREQ(GetCommandCategoryKey(c.id), c.category) << c.id;
        EXPECT_EQ(GetFixedCommandFlags(c.id), c.fixedFlags) << c.id;
    }
    // Every registered command has a category entry.
    for (int i = 0; i < kNumCommandEntries; ++i)
        EXPECT_NE(GetCommandCategoryKey(kCommandEntries[i].id), nullptr);
    EXPECT_EQ(GetCommandCategoryKey(10031), nullptr);
    // The two preview sizes never report a tick.
    EXPECT_EQ(ComposeCommandFlags(16009, false, true), kFlagHiddenFromKeyEditor | kFlagDisabled);
    EXPECT_EQ(ComposeCommandFlags(16010, true, true), kFlagHiddenFromKeyEditor | kFlagTicked);
    EXPECT_EQ(ComposeCommandFlags(12000, false, false), kFlagDisabled);
}

TEST(CommandTable, MnemonicMarkers)
{
    EXPECT_EQ(StripMnemonics("&Save"), "Save");
    EXPECT_EQ(StripMnemonics("Rock && &Roll"), "Rock & Roll");
    EXPECT_EQ(StripMnemonics("Save &As"), "Save As");
    EXPECT_EQ(StripMnemonics("A&&B"), "A&B");
}

TEST(CommandTable, ShortNamesFollowTablesUndoNamesAndSelections)
{
    CommandTexts texts;
    texts.LoadCommandTexts([](const char* key) { return "<" + std::string(key) + ">"; });
    auto loader = [](const char* key) { return "<" + std::string(key) + ">"; };
    ShortNameContext context;
    EXPECT_EQ(GetCommandShortName(12000, texts, context, loader), "<EditMenu:Undo>");
    context.undoSetName = "Split clips";
    context.redoSetName = "Move clips";
    EXPECT_EQ(GetCommandShortName(12000, texts, context, loader), "<EditMenu:Undo> Split clips");
    EXPECT_EQ(GetCommandShortName(12001, texts, context, loader), "<EditMenu:Redo> Move clips");
    context.hotKeyPageFilling = true;
    EXPECT_EQ(GetCommandShortName(12000, texts, context, loader), "<EditMenu:Undo>");
    context = ShortNameContext();

    EXPECT_EQ(GetCommandShortName(27018, texts, context, loader), "<hotkey:Channel> 10");
    EXPECT_EQ(GetCommandShortName(27008, texts, context, loader),
              "<hotkey:Channel> <MENUC_TrackBody_Lane_MIDI_Chan_ANY>");
    EXPECT_EQ(GetCommandShortName(19051, texts, context, loader), "<hotkey:pianoRoll:quantize_last>");
    EXPECT_EQ(GetCommandShortName(19048, texts, context, loader), "<hotkey:pianoRoll:noteprops>");
    context.soundPageHasSelectedNotes = true;
    EXPECT_EQ(GetCommandShortName(19051, texts, context, loader),
              "<hotkey:pianoRoll:quantize_last> <hotkey:pianoRoll:selection>");
    EXPECT_EQ(GetCommandShortName(19048, texts, context, loader), "<hotkey:pianoRoll:noteprops>");
    EXPECT_EQ(GetCommandShortName(10011, texts, context, loader), "<hotkey:MoveDown>");
    EXPECT_EQ(GetCommandShortName(30000, texts, context, loader), "");

    EXPECT_EQ(texts.MixCaption(13030), "<MasterBarMenuItem8>");
    EXPECT_EQ(texts.MixCaption(13003), "");
    EXPECT_EQ(*texts.TableText(16020), "<KYRM_VideoProps>");
    EXPECT_EQ(*texts.TableText(10031), "");
    EXPECT_EQ(texts.CategoryTextOf(14085), "<hotkey:cat:pp>");
    EXPECT_EQ(GetCommandDescription(15027, EchoKey), "hotkey:descr:QuantizeDlg");
    EXPECT_EQ(GetCommandDescription(15028, EchoKey), "");
}

TEST(CommandTable, TextsLoseTheirMnemonicMarkersOnce)
{
    CommandTexts texts;
    texts.LoadCommandTexts([](const char* key) { return std::string(key) == "FileMenu:Save" ? "&Save" : "x"; });
    EXPECT_EQ(*texts.TableText(11002), "Save");
}
