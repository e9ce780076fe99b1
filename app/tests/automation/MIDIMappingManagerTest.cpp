// The MIDI-learn manager: matching on the input thread, acting on the message
// thread, learning, keys, the bounded queue, and the "MLSH"/"MLSD" chunks
// against the independent Python writer.
#include "AutomationTestSupport.h"

#include "../tracks/AutomationTestSupport.h"

#include "MIDIMappingManager.h"

#include "tonehub/effects/CGain.h"

#include "UndoSets.h"
#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace
{
constexpr DWORD kDataChunk = MakeChunkID('M', 'A', 'P', 'D');

std::int32_t IntOfChunk(CRIFF* riff, int at)
{
    BYTE data[8] = {};
    riff->ReadCurrentSubChunk(data, 8);
    std::int32_t v = 0;
    std::memcpy(&v, data + at, 4);
    return v;
}

// A mapping that matches one channel and number and writes one 'MAPD' chunk.
class FakeMapping : public IMappedMIDIControl
{
public:
    FakeMapping(int kind_, int data = 0) : kind(kind_), savedValue(data) {}

    int GetMappingKind() const override { return kind; }
    bool MatchesMIDIMessage(int k, int, int channel, int data1, int) override
    {
        return k == messageKind && channel == matchChannel && data1 == matchNumber;
    }
    bool ProcessMIDIMessage(int k, int device, int channel, int data1, int data2) override
    {
        processed.push_back({k, device, channel, data1, data2});
        return MatchesMIDIMessage(k, device, channel, data1, data2);
    }
    void LearnMIDIMessage(int k, int device, int channel, int number, double, bool, int) override
    {
        learned.push_back({k, device, channel, number, 0});
    }
    double GetCurrentValue() const override { return 0.5; }
    bool MatchesKey(int key, bool down, bool) override { return down && key == matchKey; }
    bool AcceptsKeyMapping() const override { return acceptsKeys; }
    void LearnKey(int key, bool) override { learnedKey = key; }
    void MarkChanged() override { ++changes; }
    bool Save(CRIFF* riff) override
    {
        const std::int32_t data[2] = {kind, savedValue};
        return riff->WriteSubChunk(kDataChunk, data, sizeof data) != 0;
    }
    bool Load(CRIFF* riff) override
    {
        _chunkInfo m{};
        _subChunk sub{};
        riff->GetCurrentChunkInfo(&m, &sub);
        if (sub.chunkID != kDataChunk)
            return false;
        savedValue = IntOfChunk(riff, 4);
        riff->SeekToNextChunk();
        return true;
    }
    void ResolveMIDIInputDevice() override { ++resolves; }
    bool IsSameMapping(const IMappedMIDIControl& other) const override
    {
        auto* o = dynamic_cast<const FakeMapping*>(&other);
        return o != nullptr && o->kind == kind && o->effect == effect && o->track == track;
    }
    bool IsControlSurface() const override { return kind == kMappingSurface; }
    CAudioEffect* GetMappedEffect() const override { return effect; }
    CTrack* GetMappedTrack() const override { return track; }
    int CountParameterMappings() const override
    {
        return params.empty() ? parameterMappings : static_cast<int>(params.size());
    }
    bool GetParamMapping(int index, TEffectMappingState& state, juce::Uuid& id) const override
    {
        if (index < 0 || index >= static_cast<int>(params.size()))
            return false;
        state = params[static_cast<size_t>(index)].first;
        id = params[static_cast<size_t>(index)].second;
        return true;
    }
    void RemoveControlWithID(const juce::Uuid& id) override
    {
        params.erase(std::remove_if(params.begin(), params.end(), [&](const auto& p) { return p.second == id; }),
                     params.end());
    }
    std::vector<std::pair<TEffectMappingState, juce::Uuid>> params;
    void RemoveParamControl(int parameterIndex) override { removedParameters.push_back(parameterIndex); }
    void* AddParamControl(const TEffectMappingState& state, const juce::Uuid&) override
    {
        addedParameters.push_back(state.parameterIndex);
        return this;
    }
    std::vector<int> removedParameters;
    std::vector<int> addedParameters;

    struct Message
    {
        int kind, device, channel, data1, data2;
        bool operator==(const Message&) const = default;
    };
    int kind;
    int savedValue;
    int messageKind = kMidiController;
    int matchChannel = 0;
    int matchNumber = 7;
    int matchKey = 'A';
    bool acceptsKeys = true;
    int learnedKey = 0;
    int changes = 0;
    int resolves = 0;
    int parameterMappings = 1;
    CAudioEffect* effect = nullptr;
    CTrack* track = nullptr;
    std::vector<Message> processed;
    std::vector<Message> learned;
};

class FakeProvider : public IMidiMappingProvider
{
public:
    IMappedMIDIControl* CreateEffectMapping(CAudioEffect* effect, CTrack* track) override
    {
        auto* m = new FakeMapping(kMappingEffect);
        m->effect = effect;
        m->track = track;
        return m;
    }
    IMappedMIDIControl* CreateMIDILearnSurface() override { return new FakeMapping(kMappingSurface); }
    bool LoadPerformancePanelMappings(CRIFF* riff) override
    {
        panelValue = IntOfChunk(riff, 4);
        riff->SeekToNextChunk();
        return true;
    }
    void SkipMappingData(CRIFF* riff, int kind) override
    {
        skipped.push_back(kind);
        riff->SeekToNextChunk();
    }
    IMappedMIDIControl* FindMappingForControl(MidiLearnControl*, bool) override { return controlMapping; }
    void ShowUnlearnMenu(MidiLearnControl*) override {}
    void PaintMappingOverlay(MidiLearnControl*, juce::Graphics&, const juce::Rectangle<int>&) override {}
    void RefreshLearnButton() override { ++buttonRefreshes; }

    int panelValue = 0;
    std::vector<int> skipped;
    IMappedMIDIControl* controlMapping = nullptr;
    int buttonRefreshes = 0;
};

class CountingControl : public MidiLearnControl
{
public:
    CountingControl() : MidiLearnControl(nullptr) {}
    void RepaintForLearn() override { ++repaints; }
    int repaints = 0;
};

std::uint32_t Msg(int status, int data1, int data2)
{
    return static_cast<std::uint32_t>(status) | (static_cast<std::uint32_t>(data1) << 8) |
           (static_cast<std::uint32_t>(data2) << 16);
}

class MidiMapping : public ::testing::Test
{
protected:
    FakeMapping* AddMapping(int kind)
    {
        auto* m = new FakeMapping(kind);
        manager.AddControl(m);
        return m;
    }
    FakeProvider provider;
    MIDIMappingManager manager{&provider};
};
} // namespace

TEST_F(MidiMapping, OnlyMatchedMessagesAreTakenAndActOnTheMessageThread)
{
    FakeMapping* cc = AddMapping(kMappingSurface);
    EXPECT_FALSE(manager.OnMIDIInput(Msg(0x90, 60, 100), 0)) << "unmatched note on";
    EXPECT_FALSE(manager.OnMIDIInput(Msg(0xC0, 7, 0), 0)) << "program change";
    EXPECT_EQ(manager.GetQueuedCount(), 0u);
    EXPECT_TRUE(manager.OnMIDIInput(Msg(0xB0, 7, 90), 3));
    EXPECT_TRUE(cc->processed.empty()) << "nothing acts on the input thread";
    manager.ProcessPendingMessages();
    EXPECT_EQ(cc->processed, (std::vector<FakeMapping::Message>{{kMidiController, 3, 0, 7, 90}}));

    cc->messageKind = kMidiNoteOff;
    cc->matchChannel = 1;
    cc->matchNumber = 64;
    EXPECT_TRUE(manager.OnMIDIInput(Msg(0x91, 64, 0), 1)) << "note on with velocity 0 is a note off";
    EXPECT_FALSE(manager.OnMIDIInput(Msg(0x81, 65, 0), 1));
    manager.ProcessPendingMessages();
    EXPECT_EQ(cc->processed.back(), (FakeMapping::Message{kMidiNoteOff, 1, 1, 64, 0}));
}

TEST_F(MidiMapping, LearnModeQueuesEverythingAndLearnsNotesAndControllers)
{
    FakeMapping target(kMappingSurface);
    CountingControl control;
    manager.RegisterControl(&control, 0, 1);
    manager.SetLearnMode(true, false);
    EXPECT_EQ(control.GetLearnHighlight(), 1);
    EXPECT_EQ(provider.buttonRefreshes, 1);

    // Without a target every message is queued, then dropped.
    EXPECT_TRUE(manager.OnMIDIInput(Msg(0xC0, 5, 0), 0));
    EXPECT_TRUE(manager.OnMIDIInput(Msg(0x90, 60, 100), 0));
    manager.ProcessPendingMessages();
    EXPECT_TRUE(target.learned.empty());

    manager.SetLearnTarget(&target);
    EXPECT_EQ(control.repaints, 2) << "highlight, then the target moved";
    struct Case
    {
        std::uint32_t message;
        bool learns;
        FakeMapping::Message expected;
    } cases[] = {
        {Msg(0x92, 61, 90), true, {kMidiNoteOn, 4, 2, 61, 0}},
        {Msg(0xB1, 10, 30), true, {kMidiController, 4, 1, 10, 0}},
        {Msg(0x82, 61, 0), false, {}},
        {Msg(0x92, 61, 0), false, {}},
    };
    for (const Case& c : cases)
    {
        target.learned.clear();
        EXPECT_TRUE(manager.OnMIDIInput(c.message, 4));
        manager.ProcessPendingMessages();
        if (c.learns)
        {
            EXPECT_EQ(target.learned, (std::vector<FakeMapping::Message>{c.expected})) << std::hex << c.message;
        }
        else
        {
            EXPECT_TRUE(target.learned.empty()) << std::hex << c.message;
        }
    }
    EXPECT_EQ(target.changes, 2);
    EXPECT_FALSE(manager.ProcessQueuedMessage(Msg(0xE0, 0, 64), 0)) << "pitch bend is not learned";

    manager.SetLearnMode(false, false);
    EXPECT_EQ(manager.GetLearnTarget(), nullptr);
    EXPECT_EQ(control.GetLearnHighlight(), 0);
    manager.UnregisterControl(&control);
    EXPECT_EQ(manager.GetRegisteredControlCount(), 0);
}

TEST_F(MidiMapping, KeysWithModifiersAreNeverTakenOrLearned)
{
    FakeMapping* mapped = AddMapping(kMappingSurface);
    EXPECT_TRUE(manager.MatchesKey('A', true, false, 0));
    for (int modifier : {4, 8, 16})
        EXPECT_FALSE(manager.MatchesKey('A', true, false, modifier)) << modifier;
    EXPECT_FALSE(manager.MatchesKey('B', true, false, 0));

    FakeMapping target(kMappingSurface);
    manager.SetLearnMode(true, true);
    EXPECT_FALSE(manager.MatchesKey('K', true, false, 0)) << "no target";
    manager.SetLearnTarget(&target);
    EXPECT_FALSE(manager.MatchesKey('K', true, false, 8));
    EXPECT_FALSE(manager.MatchesKey('K', false, false, 0)) << "a release learns nothing";
    EXPECT_TRUE(manager.MatchesKey('K', true, false, 0));
    EXPECT_EQ(target.learnedKey, 'K');
    target.acceptsKeys = false;
    target.learnedKey = 0;
    EXPECT_FALSE(manager.MatchesKey('L', true, false, 0));
    EXPECT_EQ(target.learnedKey, 0);
    EXPECT_EQ(mapped->learnedKey, 0);
}

TEST_F(MidiMapping, LearnQueueIsBoundedAndKeepsTheLatestControllerValue)
{
    manager.SetLearnMode(true, true);
    for (int value = 0; value < 128; ++value)
        manager.OnMIDIInput(Msg(0xB0, 20, value), 2);
    EXPECT_EQ(manager.GetQueuedCount(), 1u);
    for (std::size_t i = 0; i < kMappingQueueLimit + 100; ++i)
        manager.OnMIDIInput(Msg(0x90, static_cast<int>(i % 128), 1 + static_cast<int>(i % 127)), 0);
    EXPECT_EQ(manager.GetQueuedCount(), kMappingQueueLimit);

    FakeMapping target(kMappingSurface);
    manager.SetLearnTarget(&target);
    manager.ProcessPendingMessages();
    ASSERT_FALSE(target.learned.empty());
    EXPECT_EQ(target.learned.front(), (FakeMapping::Message{kMidiController, 2, 0, 20, 0}));
    EXPECT_EQ(manager.GetQueuedCount(), 0u);
}

TEST_F(MidiMapping, InputThreadAndMessageThreadShareTheQueue)
{
    FakeMapping* cc = AddMapping(kMappingSurface);
    constexpr int kMessages = 2000;
    std::thread input([&] {
        for (int i = 0; i < kMessages; ++i)
            manager.OnMIDIInput(Msg(0xB0, 7, i % 128), 0);
    });
    const juce::uint32 deadline = juce::Time::getMillisecondCounter() + 10000;
    while (cc->processed.size() < static_cast<size_t>(kMessages) && juce::Time::getMillisecondCounter() < deadline)
    {
        manager.ProcessPendingMessages();
        std::this_thread::yield();
    }
    input.join();
    manager.ProcessPendingMessages();
    EXPECT_EQ(cc->processed.size(), static_cast<size_t>(kMessages));
}

TEST_F(MidiMapping, FindOrCreateEffectMappingKeepsOneMappingPerEffectAndTrack)
{
    auto mixer = automationtest::MakeMixer();
    automationtest::AudioTrack track(*mixer, kTrackAudio, false);
    CGain gain;
    EXPECT_EQ(manager.FindOrCreateEffectMapping(&gain, &track, false), nullptr);
    IMappedMIDIControl* made = manager.FindOrCreateEffectMapping(&gain, &track, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(manager.FindOrCreateEffectMapping(&gain, &track, true), made);
    EXPECT_EQ(manager.GetControlCount(), 1);
    manager.RemoveAllControls();
}

TEST_F(MidiMapping, SavedChunksReadByTheIndependentReader)
{
    automationtest::Fixtures fixtures;
    ASSERT_TRUE(fixtures.ok);
    auto mixer = automationtest::MakeMixer();
    automationtest::AudioTrack track(*mixer, kTrackAudio, false);
    CGain gain;
    CGain unmapped;
    manager.AddControl(new FakeMapping(kMappingSurface, 11));
    auto* effect = static_cast<FakeMapping*>(manager.FindOrCreateEffectMapping(&gain, &track, true));
    effect->savedValue = 33;
    auto* empty = static_cast<FakeMapping*>(manager.FindOrCreateEffectMapping(&unmapped, &track, true));
    empty->parameterMappings = 0;
    manager.AddControl(new FakeMapping(kMappingPerformancePanel, 55));
    manager.AddControl(new FakeMapping(kMappingNotSaved, 99));

    const juce::MemoryBlock bytes = automationtest::WriteRiff([&](CRIFF& w) { ASSERT_TRUE(manager.Save(&w)); });
    const juce::var chunks = fixtures.Read(bytes);
    ASSERT_TRUE(chunks.isArray());
    ASSERT_EQ(chunks.size(), 7);
    EXPECT_EQ(chunks[0]["id"].toString(), "MLSH");
    EXPECT_EQ(static_cast<double>(chunks[0]["version"]), 1.1);
    EXPECT_EQ(static_cast<int>(chunks[0]["count"]), 4) << "five mappings, minus one";
    EXPECT_EQ(static_cast<int>(chunks[0]["size"]), 16);
    const int kinds[] = {1, 3, 5};
    for (int i = 0; i < 3; ++i)
    {
        const juce::var record = chunks[1 + 2 * i];
        EXPECT_EQ(record["id"].toString(), "MLSD");
        EXPECT_EQ(static_cast<int>(record["size"]), 24);
        EXPECT_EQ(static_cast<double>(record["version"]), 1.1);
        EXPECT_EQ(static_cast<int>(record["kind"]), kinds[i]);
        EXPECT_EQ(static_cast<int>(record["zero"]), 0);
        EXPECT_EQ(chunks[2 + 2 * i]["id"].toString(), "MAPD");
    }
    EXPECT_EQ(static_cast<int>(chunks[3]["effect"]), gain.ID());
    EXPECT_EQ(static_cast<int>(chunks[3]["track"]), static_cast<int>(track.GetTrackID()));
    EXPECT_EQ(static_cast<int>(chunks[1]["effect"]), 0);
    manager.RemoveAllControls();
}

TEST_F(MidiMapping, LoadReadsEveryMappingAndStopsBeforeTheNextChunk)
{
    automationtest::Fixtures fixtures;
    ASSERT_TRUE(fixtures.ok);
    {
        automationtest::RiffReader riff(fixtures.Load("mlsh.riff"));
        ASSERT_TRUE(riff.opened);
        EXPECT_TRUE(manager.Load(&riff.reader));
        // The count field says two; the third mapping is read all the same.
        EXPECT_EQ(provider.panelValue, 55);
        ASSERT_EQ(manager.GetControlCount(), 1) << "the surface; the effect 4242 does not exist";
        auto* surface = static_cast<FakeMapping*>(manager.GetControl(0));
        EXPECT_EQ(surface->savedValue, 11);
        EXPECT_EQ(surface->resolves, 1);
        EXPECT_EQ(provider.skipped, (std::vector<int>{kMappingEffect}));
        _chunkInfo m{};
        _subChunk sub{};
        riff.reader.GetCurrentChunkInfo(&m, &sub);
        EXPECT_EQ(sub.chunkID, MakeChunkID('P', 'E', 'R', 'F'));
    }
    manager.RemoveAllControls();
    provider.skipped.clear();
    provider.panelValue = 0;
    {
        automationtest::RiffReader riff(fixtures.Load("mlsh_bad_version.riff"));
        EXPECT_TRUE(manager.Load(&riff.reader));
        EXPECT_EQ(manager.GetControlCount(), 0);
        EXPECT_EQ(provider.skipped, (std::vector<int>{kMappingSurface}));
        EXPECT_EQ(provider.panelValue, 56);
    }

    // Save, load, save is byte-identical.
    manager.AddControl(new FakeMapping(kMappingPerformancePanel, 0));
    manager.AddControl(new FakeMapping(kMappingSurface, 12));
    const juce::MemoryBlock first = automationtest::WriteRiff([&](CRIFF& w) { manager.Save(&w); });
    MIDIMappingManager other(&provider);
    other.AddControl(new FakeMapping(kMappingPerformancePanel, 0));
    automationtest::RiffReader riff(first);
    EXPECT_TRUE(other.Load(&riff.reader));
    const juce::MemoryBlock second = automationtest::WriteRiff([&](CRIFF& w) { other.Save(&w); });
    EXPECT_EQ(other.GetControlCount(), 2);
    EXPECT_EQ(static_cast<FakeMapping*>(other.GetControl(1))->savedValue, 12);
    EXPECT_EQ(first, second);
}

TEST_F(MidiMapping, EffectMappingEditsReachTheEffectsMappingOnItsTrack)
{
    auto mixer = automationtest::MakeMixer();
    automationtest::AudioTrack track(*mixer, kTrackAudio, false);
    CGain gain;
    TEffectMappingState state;
    state.parameterIndex = 4;
    const int trackId = static_cast<int>(track.GetTrackID());
    manager.RemoveParamControl(&gain, trackId, 4);
    EXPECT_EQ(manager.GetControlCount(), 0) << "removing makes no mapping";
    void* added = manager.AddParamControl(&gain, trackId, state, juce::Uuid());
    ASSERT_NE(added, nullptr);
    auto* mapping = static_cast<FakeMapping*>(manager.FindOrCreateEffectMapping(&gain, &track, false));
    ASSERT_EQ(mapping, added);
    EXPECT_EQ(mapping->addedParameters, (std::vector<int>{4}));
    manager.RemoveParamControl(&gain, trackId, 4);
    EXPECT_EQ(mapping->removedParameters, (std::vector<int>{4}));
    EXPECT_EQ(manager.FindEffect(987654), nullptr);
    manager.RemoveAllControls();
}

TEST_F(MidiMapping, TheTracksRemoveParameterMappingsByIndexWithUndo)
{
    auto mixer = automationtest::MakeMixer();
    automationtest::AudioTrack track(*mixer, kTrackAudio, false);
    CGain gain;
    IEffectMidiMappings& mappings = manager;
    EXPECT_EQ(mappings.CountEffectParameterMappings(nullptr, &track), -1);
    auto* mapping = static_cast<FakeMapping*>(manager.FindOrCreateEffectMapping(&gain, &track, true));
    ASSERT_NE(mapping, nullptr);
    TEffectMappingState first, second;
    first.parameterIndex = 2;
    second.parameterIndex = 5;
    const juce::Uuid firstID, secondID;
    mapping->params = {{first, firstID}, {second, secondID}};
    EXPECT_EQ(mappings.CountEffectParameterMappings(&gain, &track), 2);

    CUndoMgr& undo = GetGlobalUndoManager();
    undo.NextUndoSet();
    const void* before = undo.LastUndoNode();
    mappings.RemoveEffectParameterMapping(&gain, &track, 1, true);
    ASSERT_EQ(mapping->params.size(), 1u);
    EXPECT_EQ(mapping->params[0].second, firstID) << "the index-th mapping went";
    EXPECT_NE(undo.LastUndoNode(), before) << "with its undo record";
    const void* afterFirst = undo.LastUndoNode();
    mappings.RemoveEffectParameterMapping(&gain, &track, 5, true);
    EXPECT_EQ(mapping->params.size(), 1u) << "an index out of range removes nothing";
    mappings.RemoveEffectParameterMapping(&gain, &track, 0, false);
    EXPECT_TRUE(mapping->params.empty());
    EXPECT_EQ(undo.LastUndoNode(), afterFirst) << "no record without undo";

    mappings.RemoveEffectMapping(&gain, &track);
    EXPECT_EQ(manager.GetControlCount(), 0);
    EXPECT_EQ(manager.FindOrCreateEffectMapping(&gain, &track, false), nullptr);
}
