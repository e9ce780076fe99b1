// Choosing an instrument preset: the undo set's name, the renaming rules
// (a user's name and source kind 5 are kept), a preset that fails to load
// leaves the identity as it was, undo restores the identity without
// loading, output tracks for each loaded instrument, and where a new chooser
// opens.
#include "MidiTrackTestSupport.h"
#include "PresetInstrumentServices.h"

#include "tonehub/effects/CCompressor.h"
#include "tonehub/effects/CGain.h"
#include "tonehub/effects/EffectsFactory.h"

#include "utilities/CUndoMgr.h"
#include "utilities/KeyText.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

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
    auto* oldInstrument = new CGain();
    auto* oldEffect = new CGain();
    t.GetInstrumentChain()->Insert(oldInstrument);
    t.GetInstrumentEffectsChain()->Insert(oldEffect);
    w.undo.NextUndoSet();
    const int steps = w.undo.CanUndo();
    ASSERT_TRUE(t.ChangeSynthPreset("Pianos", "Grand", 0, 0, "", "", true, true, false));
    EXPECT_EQ(steps + 1, w.undo.CanUndo());
    EXPECT_STREQ("Grand", t.GetName());
    EXPECT_STREQ("Pianos", t.presetCategory);
    EXPECT_STREQ("piano.png", t.imageName);
    ASSERT_EQ(1u, w.instruments.loads.size());
    EXPECT_EQ("Pianos:Grand", w.instruments.loads[0]);
    ASSERT_EQ(1, t.GetInstrumentChain()->NumEffects());
    EXPECT_NE(oldInstrument, t.GetInstrumentChain()->GetEffect(0));
    EXPECT_EQ(0, t.GetInstrumentEffectsChain()->NumEffects());
    ASSERT_EQ(1u, w.instruments.outputs.size());
    EXPECT_NE(nullptr, std::strstr(w.undo.GetUndoSetName(), "Grand"));

    // Undo gives back the identity without loading anything, and the very
    // instrument and instrument effect that were there; redo loads again.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        w.undo.Undo();
        EXPECT_STREQ("", t.presetName);
        EXPECT_EQ(LoadKeyText("DEF_MIDI_Name"), t.GetName());
        EXPECT_EQ(static_cast<std::size_t>(round + 1), w.instruments.loads.size());
        ASSERT_EQ(1, t.GetInstrumentChain()->NumEffects());
        EXPECT_EQ(oldInstrument, t.GetInstrumentChain()->GetEffect(0));
        ASSERT_EQ(1, t.GetInstrumentEffectsChain()->NumEffects());
        EXPECT_EQ(oldEffect, t.GetInstrumentEffectsChain()->GetEffect(0));
        w.undo.Redo();
        EXPECT_STREQ("Grand", t.presetName);
        EXPECT_EQ(static_cast<std::size_t>(round + 2), w.instruments.loads.size());
        ASSERT_EQ(1, t.GetInstrumentChain()->NumEffects());
        EXPECT_NE(oldInstrument, t.GetInstrumentChain()->GetEffect(0));
        EXPECT_EQ(0, t.GetInstrumentEffectsChain()->NumEffects());
    }
}

TEST(InstrumentPresets, RemovingAnInstrumentWithUndoKeepsTheVeryInstrument)
{
    MidiWorld w;
    CMIDITrack& t = w.AddMidi();
    auto* first = new CGain();
    auto* second = new CGain();
    t.GetInstrumentChain()->Insert(first);
    t.GetInstrumentChain()->Insert(second);
    EXPECT_FALSE(t.RemoveInstrumentWithUndo(2));
    w.undo.NextUndoSet();
    ASSERT_TRUE(t.RemoveInstrumentWithUndo(0));
    ASSERT_EQ(1, t.GetInstrumentChain()->NumEffects());
    EXPECT_EQ(second, t.GetInstrumentChain()->GetEffect(0));
    w.undo.Undo();
    ASSERT_EQ(2, t.GetInstrumentChain()->NumEffects());
    EXPECT_EQ(first, t.GetInstrumentChain()->GetEffect(0));
    EXPECT_EQ(second, t.GetInstrumentChain()->GetEffect(1));
    w.undo.Redo();
    ASSERT_EQ(1, t.GetInstrumentChain()->NumEffects());
    EXPECT_EQ(second, t.GetInstrumentChain()->GetEffect(0));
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

namespace
{
// An instrument preset store in a folder of its own.
struct PresetStoreFolders
{
    PresetStoreFolders()
    {
        root = std::filesystem::temp_directory_path() / ("inst-presets-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "common");
        std::filesystem::create_directories(root / "icons");
    }
    ~PresetStoreFolders() { std::filesystem::remove_all(root); }
    std::string Folder(const char* name) const { return (root / name).string(); }
    std::filesystem::path root;
};

// The engine makes a preset's effects by GUID: a gain (as an instrument and
// as an effect) and a compressor, provided as the program's own.
class OwnEffects : public InternalEffectPlugInInterface
{
public:
    OwnEffects()
    {
        EffectsFactory* factory = EffectsFactory::GetInstance();
        factory->SetInternalEffectInterface(this);
        factory->AddInternalVST("Gain Instrument", gainGUID, true);
        factory->AddInternalVST("Gain", gainGUID, false);
        factory->AddInternalVST("Compressor", compressorGUID, false);
    }
    ~OwnEffects()
    {
        EffectsFactory::GetInstance()->SetInternalEffectInterface(nullptr);
        EffectsFactory::DestroyInstance();
    }
    CAudioEffect* CreateInternalEffect(GUID guid) override
    {
        if (guid == gainGUID)
            return new CGain();
        if (guid == compressorGUID)
            return new CCompressor();
        return nullptr;
    }
    void RegisterInternalEffects() override {}

    const GUID gainGUID = CGain().GetEffectGUID();
    const GUID compressorGUID = CCompressor().GetEffectGUID();
};
} // namespace

// The program's services load a preset saved in the store into the track's
// two chains through the preset change, with its icon; a preset that is not
// in the store fails and leaves the track as it was.
TEST(InstrumentPresets, ThePresetStoreFillsBothChainsOfTheTrack)
{
    OwnEffects own;
    PresetStoreFolders folders;
    bool allChannels = true;
    PresetInstrumentServices::Hooks hooks;
    hooks.addAllChannels = [&allChannels] { return allChannels; };
    PresetInstrumentServices services(hooks);
    ASSERT_TRUE(services.Init(folders.Folder("common"), folders.Folder("user"), folders.Folder("icons")));
    EXPECT_TRUE(std::filesystem::is_directory(folders.root / "user" / "InstPresets"));
    {
        CEffectChain instruments(1), effects(2);
        instruments.Insert(new CGain());
        effects.Insert(new CCompressor());
        effects.Insert(new CGain());
        ASSERT_TRUE(services.Store().SavePreset("Keys", "Soft Pad", "Soft Pad", &instruments, &effects, "pad.png",
                                                false, nullptr));
    }
    EXPECT_TRUE(services.AddAllChannelsForInstruments());
    allChannels = false;
    EXPECT_FALSE(services.AddAllChannelsForInstruments());

    MidiWorld w;
    MidiArm().instruments = &services;
    CMIDITrack& t = w.AddMidi();
    ASSERT_TRUE(t.ChangeSynthPreset("Keys", "Soft Pad", 0, 0, "", "", true, true, false));
    EXPECT_STREQ("Soft Pad", t.GetName());
    EXPECT_STREQ("pad.png", t.imageName);
    ASSERT_EQ(1, t.GetInstrumentChain()->NumEffects());
    EXPECT_NE(nullptr, dynamic_cast<CGain*>(t.GetInstrumentChain()->GetEffect(0)));
    ASSERT_EQ(2, t.GetInstrumentEffectsChain()->NumEffects());
    EXPECT_NE(nullptr, dynamic_cast<CCompressor*>(t.GetInstrumentEffectsChain()->GetEffect(0)));
    EXPECT_NE(nullptr, dynamic_cast<CGain*>(t.GetInstrumentEffectsChain()->GetEffect(1)));

    CAudioEffect* loaded = t.GetInstrumentChain()->GetEffect(0);
    EXPECT_FALSE(t.ChangeSynthPreset("Keys", "Not There", 0, 0, "", "", true, true, false));
    EXPECT_STREQ("Soft Pad", t.presetName);
    EXPECT_STREQ("Soft Pad", t.GetName());
    // The failed change emptied the chains with undo: undo brings the loaded ones back.
    w.undo.Undo();
    ASSERT_EQ(1, t.GetInstrumentChain()->NumEffects());
    EXPECT_EQ(loaded, t.GetInstrumentChain()->GetEffect(0));
    EXPECT_EQ(2, t.GetInstrumentEffectsChain()->NumEffects());
}

TEST(InstrumentPresets, AStoreWhoseUserFolderCannotBeMadeLoadsNothing)
{
    PresetStoreFolders folders;
    std::ofstream(folders.root / "user-file") << "x";
    PresetInstrumentServices services;
    EXPECT_FALSE(services.Init(folders.Folder("common"), folders.Folder("user-file"), folders.Folder("icons")));
    MidiWorld w;
    CMIDITrack& t = w.AddMidi();
    std::string icon;
    EXPECT_FALSE(services.LoadPreset("Keys", "Soft Pad", t, icon));
    EXPECT_EQ(0, t.GetInstrumentChain()->NumEffects());
}
