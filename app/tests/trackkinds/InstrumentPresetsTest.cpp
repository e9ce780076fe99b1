// Choosing an instrument preset: the undo set's name, the renaming rules
// (a user's name and source kind 5 are kept), a preset that fails to load
// leaves the identity as it was, undo restores the identity without
// loading, output tracks for each loaded instrument, and where a new chooser
// opens.
#include "MidiTrackTestSupport.h"

#include "utilities/CUndoMgr.h"
#include "utilities/KeyText.h"

#include <gtest/gtest.h>

using miditest::MidiWorld;

namespace
{

class FakeChooser : public IInstrumentChooser
{
public:
    bool Open(CMIDITrack&, int viewMode, int left, int top, int right, int bottom, double split,
              const std::string& category, const std::string& search, bool newlyPlaced) override
    {
        opened = {left, top, right, bottom};
        openedViewMode = viewMode;
        openedSplit = split;
        openedCategory = category;
        openedSearch = search;
        openedNew = newlyPlaced;
        return true;
    }
    void Close(CMIDITrack&, int& left, int& top, int& right, int& bottom, double& split, int& viewMode,
               std::string& search, std::string& category) override
    {
        left = movedTo.left;
        top = movedTo.top;
        right = movedTo.right;
        bottom = movedTo.bottom;
        split = 0.3;
        viewMode = 1;
        search = "brass";
        category = "Brass";
    }
    void ShowPreset(CMIDITrack&, const std::string&, const std::string& name, const std::string&, int) override
    {
        shown.push_back(name);
    }
    bool IsOnOneDisplay(int, int, int, int) override { return true; }

    TTrackRect opened{};
    TTrackRect movedTo{100, 120, 900, 500};
    int openedViewMode = -1;
    double openedSplit = 0.0;
    std::string openedCategory, openedSearch;
    bool openedNew = false;
    std::vector<std::string> shown;
};
} // namespace

TEST(InstrumentPresets, ChoosingAPresetLoadsRenamesAndIsOneUndoStep)
{
    MidiWorld w;
    CMIDITrack& t = w.AddMidi();
    t.GetInstrumentChain()->Insert(new CGain());
    ASSERT_TRUE(t.ChangeSynthPreset("Pianos", "Grand", 0, 0, "", "", true, true, false));
    EXPECT_STREQ("Grand", t.GetName());
    EXPECT_STREQ("Pianos", t.presetCategory);
    EXPECT_STREQ("piano.png", t.imageName);
    ASSERT_EQ(1u, w.instruments.loads.size());
    EXPECT_EQ("Pianos:Grand", w.instruments.loads[0]);
    // The old instrument was recorded before it went; the new one is there.
    ASSERT_EQ(1u, w.instruments.removals.size());
    EXPECT_EQ(3, w.instruments.removals[0].first);
    EXPECT_EQ(1, t.GetInstrumentChain()->NumEffects());
    ASSERT_EQ(1u, w.instruments.outputs.size());
    EXPECT_NE(nullptr, std::strstr(w.undo.GetUndoSetName(), "Grand"));

    // Undo gives back the identity without loading anything.
    w.undo.Undo();
    EXPECT_STREQ("", t.presetName);
    EXPECT_EQ(LoadKeyText("DEF_MIDI_Name"), t.GetName());
    EXPECT_EQ(1u, w.instruments.loads.size());
    w.undo.Redo();
    EXPECT_STREQ("Grand", t.presetName);
    EXPECT_EQ(2u, w.instruments.loads.size());
}

TEST(InstrumentPresets, NamingRules)
{
    struct Case
    {
        const char* what;
        const char* preset;
        int source;
        const char* newName;
        bool userNamed;
        std::string expected;
        std::string undoKey;
    };
    const Case cases[] = {
        {"empty preset", "", 0, "", false, LoadKeyText("DEF_MIDI_Name"), LoadKeyText("UNDO_ClearInstTrackPreset")},
        {"a given track name", "Grand", 0, "Keys L", false, "Keys L", ""},
        {"source kind 5 keeps the name", "Pad", 5, "", false, "My Track", ""},
        {"a user's name is kept", "Pad", 0, "", true, "My Track", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MidiWorld w;
        CMIDITrack& t = w.AddMidi();
        t.SetName("My Track", false);
        t.nameSetByUser = c.userNamed;
        t.ChangeSynthPreset("Cat", c.preset, 0, c.source, "", c.newName, true, true, false);
        EXPECT_EQ(c.expected, t.GetName());
        if (!c.undoKey.empty())
            EXPECT_EQ(c.undoKey, w.undo.GetUndoSetName());
    }
}

TEST(InstrumentPresets, APresetThatFailsToLoadKeepsTheIdentity)
{
    MidiWorld w;
    CMIDITrack& t = w.AddMidi();
    ASSERT_TRUE(t.ChangeSynthPreset("Pianos", "Grand", 0, 0, "", "", true, true, false));
    w.instruments.loadSucceeds = false;
    EXPECT_FALSE(t.ChangeSynthPreset("Synths", "Broken", 0, 0, "", "", true, true, false));
    EXPECT_STREQ("Pianos", t.presetCategory);
    EXPECT_STREQ("Grand", t.presetName);
    EXPECT_STREQ("Grand", t.GetName());
    EXPECT_EQ(1u, w.instruments.outputs.size());
}

TEST(InstrumentPresets, ChooserPlacementAndItsStateKeptAcrossOpenings)
{
    MidiWorld w;
    FakeChooser chooser;
    MidiArm().chooser = &chooser;
    CMIDITrack& t = w.AddMidi();
    bool newlyPlaced = false;
    const TTrackRect r = t.PlaceChooser(10, 200, 300, newlyPlaced);
    EXPECT_TRUE(newlyPlaced);
    EXPECT_EQ(314, r.left);
    EXPECT_EQ(200, r.top);
    EXPECT_EQ(750, r.right - r.left);
    EXPECT_EQ(340, r.bottom - r.top);

    // Stored chooser sizes win and keep 16 pixels inside the display.
    MidiArm().chooserWidth = 900;
    MidiArm().chooserHeight = 500;
    MidiArm().chooserSplit = 0.7;
    MidiArm().chooserShowDetails = 1;
    const TTrackRect s = t.PlaceChooser(1500, 900, 300, newlyPlaced);
    EXPECT_FALSE(newlyPlaced);
    EXPECT_EQ(1920 - 16, s.right);
    EXPECT_EQ(1080 - 16, s.bottom);
    EXPECT_DOUBLE_EQ(0.7, t.chooserSplit);
    MidiArm().chooserHeight = 0;

    t.ShowChangeInstrumentDialog(false, 0);
    ASSERT_TRUE(t.IsChooserOpen());
    EXPECT_EQ(LoadKeyText("CSLVSP_AllPresetsCat"), chooser.openedCategory);
    t.ShowChangeInstrumentDialog(false, 0);
    EXPECT_FALSE(t.IsChooserOpen());
    // Reopened where it was closed, with its split, view, search and category.
    t.ShowChangeInstrumentDialog(false, 0);
    EXPECT_EQ(100, chooser.opened.left);
    EXPECT_EQ(500, chooser.opened.bottom);
    EXPECT_DOUBLE_EQ(0.3, chooser.openedSplit);
    EXPECT_EQ(1, chooser.openedViewMode);
    EXPECT_EQ("brass", chooser.openedSearch);
    EXPECT_EQ("Brass", chooser.openedCategory);
    EXPECT_FALSE(chooser.openedNew);
    t.ShowChangeInstrumentDialog(false, 0);
}
