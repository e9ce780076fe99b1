// The add-track menu's choices and the vocoder and instrument-output
// constructions on real tracks, each one undo set that undoes to the saved bytes.
#include "AddTrackMenu.h"
#include "EditTestSupport.h"

#include "tonehub/effects/CAudioEffectV3.h"
#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

#include <map>

using edittest::EditWorld;

namespace
{
struct Prefs
{
    std::map<std::string, std::string> values;
    AddTrackHooks Hooks()
    {
        AddTrackHooks hooks;
        hooks.getPreference = [this](const char* key) { return values[key]; };
        hooks.setPreference = [this](const char* key, const std::string& value) { values[key] = value; };
        return hooks;
    }
};
} // namespace

TEST(AddTrackMenu, HelpItemsOpenTheirTopicsAndAddNothing)
{
    struct Case
    {
        int result;
        const char* topic;
    };
    const Case cases[] = {{40018, "adding-a-new-track"}, {40022, "send-tracks"}, {40025, "vocoder-track"},
                          {40500, "adding-a-new-track"}, {40999, "adding-a-new-track"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.result);
        EditWorld w;
        CAddTrackMenu menu(w.editor);
        std::vector<std::string> topics;
        std::vector<int> commands;
        AddTrackHooks hooks;
        hooks.openHelpTopic = [&](const char* topic) { topics.emplace_back(topic); };
        hooks.executeCommand = [&](int command) { commands.push_back(command); };
        menu.SetHooks(hooks);
        menu.HandleMenuResult(c.result);
        EXPECT_EQ((std::vector<std::string>{c.topic}), topics);
        EXPECT_TRUE(commands.empty());
        EXPECT_EQ(0, w.editList.GetTrackCount());
    }
    EXPECT_EQ(nullptr, HelpTopicForMenuResult(39999));
    EXPECT_EQ(nullptr, HelpTopicForMenuResult(41000));
    EditWorld w;
    CAddTrackMenu menu(w.editor);
    std::vector<int> commands;
    AddTrackHooks hooks;
    hooks.executeCommand = [&](int command) { commands.push_back(command); };
    menu.SetHooks(hooks);
    menu.HandleMenuResult(14005);
    menu.HandleMenuResult(0);
    menu.HandleMenuResult(-1);
    EXPECT_EQ((std::vector<int>{14005}), commands) << "commands run as menu commands; no choice does nothing";
}

TEST(AddTrackMenu, EveryTrackKindHasAButtonInItsRow)
{
    const std::vector<std::vector<int>> rows = {{14000, 14001, 14003}, {14004, 14005, 14006}, {14002}};
    ASSERT_EQ(static_cast<int>(rows.size()), AddTrackMenuRowCount());
    for (int r = 0; r < AddTrackMenuRowCount(); ++r)
    {
        ASSERT_EQ(static_cast<int>(rows[static_cast<std::size_t>(r)].size()), AddTrackMenuRowSize(r));
        for (int b = 0; b < AddTrackMenuRowSize(r); ++b)
            EXPECT_EQ(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(b)], AddTrackMenuButton(r, b).command);
    }
    EXPECT_STREQ("menu button: med", AddTrackMenuButton(0, 1).style);
    EXPECT_EQ(8, AddTrackHelpCount());
}

TEST(AddTrackMenu, TheVocoderIsOneUndoSetOfThreeTracks)
{
    EditWorld w;
    w.Append(kTrackAudio);
    const auto before = w.SavedTracks();
    const auto names = w.Names();
    CAddTrackMenu menu(w.editor);
    Prefs prefs;
    std::vector<std::pair<std::string, std::string>> tried;
    AddTrackHooks hooks = prefs.Hooks();
    hooks.loadInstrumentPreset = [&](CTrack*, const std::string& category, const std::string& name) {
        tried.emplace_back(category, name);
        return category == "Synth - Brass";
    };
    menu.SetHooks(hooks);
    CTrack* submix = menu.InsertVocoderTrack(0, true);
    ASSERT_NE(nullptr, submix);
    ASSERT_EQ(4, w.editList.GetTrackCount());
    EXPECT_EQ(submix, w.editList.GetTrack(0));
    CTrack* modulator = w.editList.GetTrack(1);
    CTrack* carrier = w.editList.GetTrack(2);
    EXPECT_EQ(kTrackAudio, modulator->GetKind());
    EXPECT_EQ(kTrackMIDI, carrier->GetKind());
    EXPECT_EQ(submix, w.editList.GetParentTrack(modulator)) << "the modulator first";
    EXPECT_EQ(submix, w.editList.GetParentTrack(carrier));
    EXPECT_STREQ("Vocoder_Submix", submix->GetName());
    EXPECT_STREQ("Vocoder_Carrier", carrier->GetName());
    EXPECT_STREQ("Vocoder_Modulator", modulator->GetName());
    EXPECT_EQ(0.0, modulator->GetVolume());
    EXPECT_EQ((std::vector<std::uint32_t>{submix->GetTrackID()}), w.editor.GetSelectedTrackIDs());
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"Synth - Brass", "Vocoder Saw"}}), tried)
        << "empty preset preferences: the forced preset";
    EXPECT_EQ("Synth - Brass", prefs.values["defaultVocoderPreset-Category"]);
    EXPECT_EQ("Vocoder Saw", prefs.values["defaultVocoderPreset-Name"]);
    EXPECT_STREQ("UNDO_InsertVocoderTrack", w.undo.GetUndoSetName());

    const auto after = w.SavedTracks();
    w.undo.Undo();
    EXPECT_EQ(names, w.Names()) << "one undo removes all three";
    EXPECT_TRUE(before == w.SavedTracks()) << edittest::EditWorld::FirstDifference(before, w.SavedTracks());
    EXPECT_EQ(0, w.undo.CanUndo()) << "it was one undo set";
    w.undo.Redo();
    EXPECT_TRUE(after == w.SavedTracks()) << edittest::EditWorld::FirstDifference(after, w.SavedTracks());
}

TEST(AddTrackMenu, AStoredVocoderPresetIsTriedFirst)
{
    EditWorld w;
    CAddTrackMenu menu(w.editor);
    Prefs prefs;
    prefs.values["defaultVocoderPreset-Category"] = "Pads";
    prefs.values["defaultVocoderPreset-Name"] = "Choir";
    std::vector<std::string> tried;
    AddTrackHooks hooks = prefs.Hooks();
    hooks.loadInstrumentPreset = [&](CTrack*, const std::string&, const std::string& name) {
        tried.push_back(name);
        return true;
    };
    menu.SetHooks(hooks);
    menu.InsertVocoderTrack(-1, true);
    EXPECT_EQ((std::vector<std::string>{"Choir"}), tried);
    EXPECT_EQ("Pads", prefs.values["defaultVocoderPreset-Category"]);
}

TEST(AddTrackMenu, WithoutASubMixTheOtherTwoTracksAreStillAdded)
{
    struct NoSubmix : EditWorld
    {
        CTrack* CreateTrack(int kind) override { return kind == kTrackSubmix ? nullptr : EditWorld::CreateTrack(kind); }
    };
    NoSubmix w;
    CAddTrackMenu menu(w.editor);
    EXPECT_EQ(nullptr, menu.InsertVocoderTrack(0, true));
    ASSERT_EQ(2, w.editList.GetTrackCount());
    EXPECT_STREQ("Vocoder_Carrier", w.editList.GetTrack(0)->GetName());
    EXPECT_EQ(nullptr, w.editList.GetParentTrack(w.editList.GetTrack(0)));
    w.undo.Undo();
    EXPECT_EQ(0, w.editList.GetTrackCount());
}

namespace
{
// An instrument with output buses; bus names by index, absent buses empty.
struct Instrument : CAudioEffectV3
{
    GUID GetEffectGUID() override { return {0x7A1E5001, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}}; }
    const char* GetEffectName() override { return "Multi"; }
    const char* GetEffectTipName() override { return "Multi"; }
    const char* GetEffectDescription() override { return "Multi"; }
    const char* GetEffectManufacturer() override { return "Tests"; }
    int GetEffectMajorVersion() override { return 1; }
    int GetEffectMinorVersion() override { return 0; }
    PresetDescription* GetPresetList(int& count) override
    {
        count = 0;
        return nullptr;
    }
    void DeletePresetList(PresetDescription*) override {}
    void ProcessV2(InterlacedAudioBuffer*) override {}
    int GetNumOutputBussesAvailable() override { return static_cast<int>(buses.size()); }
    bool QueryOutputBus(int index, char* name, bool& stereo, bool& inUse) override
    {
        stereo = true;
        inUse = false;
        const std::string& bus = buses[static_cast<std::size_t>(index)];
        if (bus.empty() || bus == "?")
            return false;
        std::snprintf(name, 256, "%s", bus.c_str());
        return true;
    }
    bool DeleteOutputBus(int index, bool) override
    {
        deleted.push_back(index);
        buses.erase(buses.begin() + index);
        return true;
    }
    // Buses 0..n-1 enabled unless listed as disabled.
    void Enable(int count, std::initializer_list<int> disabled)
    {
        for (int i = 0; i < count; ++i)
            ClearDisabledOutput(i);
        for (int i : disabled)
            SetDisabledOutput(i);
    }
    std::vector<std::string> buses;
    std::vector<int> deleted;
};
} // namespace

TEST(AddTrackMenu, InstrumentOutputTracksForTheBusesThatExist)
{
    EditWorld w;
    CTrack* folder = w.Append(kTrackSubmix);
    Instrument instrument;
    instrument.buses = {"Kick", "", "Snare"};
    CAddTrackMenu menu(w.editor);
    AddTrackHooks hooks;
    std::vector<int> asked;
    hooks.addInstrumentOutputTrack = [&](CTrack*, CAudioEffectV3*, int bus) {
        asked.push_back(bus);
        return w.editor.AddAudioTrack(-1, true);
    };
    menu.SetHooks(hooks);
    menu.CreateInstrumentOutputTracks(folder, &instrument, true, true);
    EXPECT_EQ((std::vector<int>{0, 2}), asked) << "the missing bus gets no track";
    ASSERT_EQ(3, w.editList.GetTrackCount());
    EXPECT_STREQ("Kick", w.editList.GetTrack(1)->GetName());
    EXPECT_STREQ("Snare", w.editList.GetTrack(2)->GetName());
    EXPECT_EQ(folder, w.editList.GetParentTrack(w.editList.GetTrack(1)));
    EXPECT_EQ(folder, w.editList.GetParentTrack(w.editList.GetTrack(2)));

    Instrument none;
    menu.CreateInstrumentOutputTracks(folder, &none, true, true);
    EXPECT_EQ(3, w.editList.GetTrackCount()) << "no buses: nothing";
}

TEST(AddTrackMenu, RemovingOutputsDeletesEveryEnabledBus)
{
    EditWorld w;
    CTrack* folder = w.Append(kTrackSubmix);
    Instrument instrument;
    instrument.buses = {"A", "B", "C", "D"};
    instrument.Enable(4, {1});
    CAddTrackMenu menu(w.editor);
    menu.CreateInstrumentOutputTracks(folder, &instrument, false, true);
    EXPECT_EQ((std::vector<std::string>{"B"}), instrument.buses) << "no enabled bus skipped as the others move down";
    EXPECT_EQ((std::vector<int>{3, 2, 0}), instrument.deleted);
}
