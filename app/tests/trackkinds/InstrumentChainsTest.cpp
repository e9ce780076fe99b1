// The MIDI track's three chains: indices and kinds, the flat order, look-ups
// across chains, parameter envelopes of instruments (made only when asked),
// writing a parameter with the hold point, and deleting an instrument whose
// parameter the only lane shows.
#include "MidiTrackTestSupport.h"
#include "../tracks/AutomationTestSupport.h"

#include "AutomationTargetMenu.h"
#include "IAutomationLane.h"

#include "text/GuiTextHelpers.h"

#include "tonehub/effects/CChannels.h"
#include "tonehub/effects/CCompressor.h"
#include "tonehub/effects/CGain.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/CTrackEnvelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

using miditest::MidiWorld;

TEST(InstrumentChains, KindsIndicesAndFlatOrder)
{
    const std::pair<int, int> kinds[] = {{0, 2}, {1, 3}, {2, 4}, {3, 2}, {-1, 2}};
    for (const auto& [index, kind] : kinds)
        EXPECT_EQ(kind, CMIDITrack::GetChainKindForIndex(index)) << index;

    MidiWorld w;
    CMIDITrack& t = w.AddMidi();
    auto* instrument = new CGain();
    auto* instrumentEffect = new CGain();
    auto* trackEffect = new CGain();
    t.GetInstrumentChain()->Insert(instrument);
    t.GetInstrumentEffectsChain()->Insert(instrumentEffect);
    t.GetEffectChain()->Insert(trackEffect);
    EXPECT_EQ(t.GetChainByIndex(1), t.GetInstrumentChain());
    EXPECT_EQ(nullptr, t.GetChainByIndex(3));
    EXPECT_EQ(3, t.GetEffectCountAcrossChains());
    CEffectChain* chain = nullptr;
    EXPECT_EQ(instrument, t.GetEffectAtFlat(0, &chain));
    EXPECT_EQ(t.GetInstrumentChain(), chain);
    EXPECT_EQ(instrumentEffect, t.GetEffectAtFlat(1, &chain));
    EXPECT_EQ(trackEffect, t.GetEffectAtFlat(2, &chain));
    EXPECT_EQ(t.GetEffectChain(), chain);
    EXPECT_EQ(nullptr, t.GetEffectAtFlat(3, &chain));
    EXPECT_EQ(3, t.GetChainKindOfEffect(instrument));
    EXPECT_EQ(4, t.GetChainKindOfEffect(instrumentEffect));
    EXPECT_EQ(2, t.GetChainKindOfEffect(trackEffect));
    CGain loose;
    EXPECT_EQ(10, t.GetChainKindOfEffect(&loose));
    EXPECT_EQ(instrumentEffect, t.GetEffectByID(instrumentEffect->ID()));
    EXPECT_EQ(instrument->ID(), t.GetEffectIDAt(0, 3));
    EXPECT_EQ(-1, t.GetEffectIDAt(1, 3));
    EXPECT_EQ(nullptr, t.GetEffectOfKind(7, 0));
}

TEST(InstrumentChains, ParameterEnvelopesAndWritingAutomation)
{
    MidiWorld w;
    CMIDITrack& t = w.AddMidi();
    auto* instrument = new CGain();
    t.GetInstrumentChain()->Insert(instrument);
    ASSERT_GT(instrument->GetNumAutoParameters(), 0);
    EXPECT_EQ(nullptr, t.GetParamEnvelope(3, 0, 0, false));
    EXPECT_EQ(nullptr, t.GetParamEnvelope(3, 1, 0, true)); // no second instrument
    EXPECT_TRUE(t.GetAutomatedParams(false).empty());

    ASSERT_TRUE(t.WriteParamAutomation(instrument, 0, 1000.0, 0.8, false, false));
    ASSERT_TRUE(t.WriteParamAutomation(instrument, 0, 2000.0, 0.2, true, true));
    CTrackEnvelope* envelope = t.GetParamEnvelope(3, 0, 0, false);
    ASSERT_NE(nullptr, envelope);
    // The held value 1 ms before the new point.
    const CTrackEnvelopePoint* hold = envelope->GetEnvelopePointAtTime(1999.0);
    ASSERT_NE(nullptr, hold);
    EXPECT_DOUBLE_EQ(0.8, hold->Value);
    const auto params = t.GetAutomatedParams(false);
    ASSERT_EQ(1u, params.size());
    EXPECT_EQ(3, params[0].chainKind);
    EXPECT_EQ(envelope, params[0].envelope);
    CGain loose;
    EXPECT_FALSE(t.WriteParamAutomation(&loose, 0, 0.0, 0.5, false, false));
}

TEST(InstrumentChains, DeletingAnInstrumentShownOnTheOnlyLaneResetsTheLane)
{
    automationtest::LaneFactoryScope lanes;
    MidiWorld w;
    CMIDITrack& t = w.AddMidi();
    auto* instrument = new CGain();
    t.GetInstrumentChain()->Insert(instrument);
    ASSERT_TRUE(t.WriteParamAutomation(instrument, 0, 500.0, 0.7, false, false));
    ASSERT_GE(t.GetAutomationLaneCount(), 1);
    t.SetAutomationLaneTargetByEffect(instrument, 0, 0, false);
    ASSERT_EQ(3, t.GetAutomationLane(0)->GetTarget().type);
    EXPECT_EQ(0, t.FindLaneForParam(instrument, 0));

    EXPECT_TRUE(t.OnEffectDelete(instrument, false));
    EXPECT_EQ(1, t.GetAutomationLaneCount());
    EXPECT_EQ(t.GetDefaultAutomationTarget().type, t.GetAutomationLane(0)->GetTarget().type);
    EXPECT_EQ(nullptr, t.GetParamEnvelope(3, 0, 0, false));
}

namespace
{
bool Is(const TAutomationMenuItem& item, int kind, int effect, int parameter)
{
    return item.hasAttributes && item.attributes[0] == kind && item.attributes[1] == effect &&
           item.attributes[2] == parameter;
}

int CountOf(const std::vector<TAutomationMenuItem>& items, int kind, int effect, int parameter)
{
    return static_cast<int>(std::count_if(items.begin(), items.end(), [&](const TAutomationMenuItem& item) {
        return Is(item, kind, effect, parameter);
    }));
}

int IndexOfText(const std::vector<TAutomationMenuItem>& items, const char* key)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].text == LoadLocalString(key))
            return static_cast<int>(i);
    return -1;
}
} // namespace

// The lane's target menu of a MIDI track: a section for the instruments and
// one for the instrument effects, each effect's parameters with its record-all
// item, parameters with automation listed first, the help item last, every
// item with a value of its own; a choice reaches the lane (a parameter of the
// tenth instrument effect is never taken for the help item).
TEST(InstrumentChains, TheLaneMenuOffersBothChainsAndItsChoicesReachTheLane)
{
    automationtest::LaneFactoryScope lanes;
    MidiWorld w;
    std::vector<std::pair<std::string, std::string>> helpOpened;
    MidiArm().openHelp = [&helpOpened](const char* topic, const char* anchor) { helpOpened.push_back({topic, anchor}); };
    CMIDITrack& empty = w.AddMidi();
    CMIDITrack& t = w.AddMidi();
    for (int i = 0; i < 10; ++i)
        t.GetInstrumentEffectsChain()->Insert(new CGain());
    auto* instrument = new CCompressor();
    t.GetInstrumentChain()->Insert(instrument);
    ASSERT_GE(t.GetAutomationLaneCount(), 1);

    std::vector<TAutomationMenuItem> items = t.BuildInstrumentAutomationMenu(0);
    const int instruments = IndexOfText(items, "TLAMenuSection_Insts");
    const int instrumentEffects = IndexOfText(items, "TLAMenuSection_InstEffects");
    ASSERT_GE(instruments, 0);
    ASSERT_GT(instrumentEffects, instruments);
    EXPECT_EQ(1, CountOf(items, 3, 0, 1));
    EXPECT_EQ(1, CountOf(items, 4, 9, 0));
    EXPECT_EQ(1, CountOf(items, 60005, 0, 0));
    EXPECT_EQ(1, CountOf(items, 60004, 9, 0));
    EXPECT_EQ(0, CountOf(items, 3, 1, 0)) << "one instrument only";
    EXPECT_TRUE(Is(items.back(), static_cast<int>(kAutoMenuHelpItem), 9, 0));
    std::set<std::int64_t> values;
    for (const TAutomationMenuItem& item : items)
        EXPECT_TRUE(values.insert(item.data).second) << item.text << " " << item.data;
    // The instrument section's items lie between the two headings.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].hasAttributes && items[i].attributes[0] == 3)
        {
            EXPECT_GT(static_cast<int>(i), instruments);
            EXPECT_LT(static_cast<int>(i), instrumentEffects);
        }

    // An automated parameter is listed again at the head of its section.
    ASSERT_TRUE(t.WriteParamAutomation(instrument, 1, 500.0, 0.3, false, false));
    items = t.BuildInstrumentAutomationMenu(0);
    EXPECT_EQ(2, CountOf(items, 3, 0, 1));
    EXPECT_TRUE(Is(items[static_cast<std::size_t>(IndexOfText(items, "TLAMenuSection_Insts") + 1)], 3, 0, 1));

    // A track without instruments says so in both sections.
    const auto none = empty.BuildInstrumentAutomationMenu(0);
    for (const char* section : {"TLAMenuSection_Insts", "TLAMenuSection_InstEffects"})
    {
        const int at = IndexOfText(none, section);
        ASSERT_GE(at, 0) << section;
        ASSERT_LT(static_cast<std::size_t>(at + 1), none.size());
        EXPECT_EQ(LoadLocalString("TLAMenu_None"), none[static_cast<std::size_t>(at + 1)].text) << section;
        EXPECT_FALSE(none[static_cast<std::size_t>(at + 1)].enabled);
    }

    struct Choice
    {
        int kind, effect, parameter;
        TAutomationTarget lane; // {-1}: the lane keeps its target
        bool accepted;
        bool opensHelp;
    };
    const Choice choices[] = {
        {4, 9, 0, {4, 9, 0}, true, false},
        {120001, 0, 1, {3, 0, 1}, true, false},
        {3, 0, 0, {3, 0, 0}, true, false},
        {static_cast<int>(kAutoMenuHelpItem), 9, 0, {-1, 0, 0}, true, true},
    };
    for (const Choice& c : choices)
    {
        SCOPED_TRACE(c.kind);
        const TAutomationTarget before = t.GetAutomationLane(0)->GetTarget();
        helpOpened.clear();
        EXPECT_EQ(c.accepted, static_cast<CTrack&>(t).OnAutomationMenuChoice(c.kind, c.effect, c.parameter, 0));
        EXPECT_EQ(c.lane.type < 0 ? before : c.lane, t.GetAutomationLane(0)->GetTarget());
        EXPECT_EQ(c.opensHelp ? 1u : 0u, helpOpened.size());
        if (c.opensHelp && !helpOpened.empty())
        {
            EXPECT_EQ("automation-and-controller-mapping", helpOpened[0].first);
            EXPECT_EQ("TrackAutomation", helpOpened[0].second);
        }
    }

    // Record-all of an instrument switches its flag in a set of its own, and undo switches it back.
    ASSERT_FALSE(instrument->InRecordAllAutomationMode());
    EXPECT_FALSE(static_cast<CTrack&>(t).OnAutomationMenuChoice(60005, 0, 0, 0));
    EXPECT_TRUE(instrument->InRecordAllAutomationMode());
    EXPECT_NE(nullptr, std::strstr(w.undo.GetUndoSetName(), instrument->GetEffectName()));
    EXPECT_TRUE(Is(t.BuildInstrumentAutomationMenu(0)[static_cast<std::size_t>(
                       IndexOfText(t.BuildInstrumentAutomationMenu(0), "ATL_RecordAll"))],
                   60005, 0, 0));
    w.undo.Undo();
    EXPECT_FALSE(instrument->InRecordAllAutomationMode());
    w.undo.Redo();
    EXPECT_TRUE(instrument->InRecordAllAutomationMode());
}

namespace
{
std::vector<std::pair<double, double>> Points(CTrackEnvelope* envelope)
{
    std::vector<std::pair<double, double>> out;
    for (int i = 0; envelope != nullptr && i < envelope->GetNumPoints(); ++i)
        out.push_back({envelope->GetPointAtIndex(i)->Time, envelope->GetPointAtIndex(i)->Value});
    return out;
}

std::vector<CAudioEffect*> Effects(CEffectChain* chain)
{
    std::vector<CAudioEffect*> out;
    for (int i = 0; chain != nullptr && i < chain->NumEffects(); ++i)
        out.push_back(chain->GetEffect(i));
    return out;
}
} // namespace

// A new track's records (as a duplicate makes them): undo takes the instruments,
// instrument effects, track effects and every point of their envelopes away;
// redo gives the very same effects back in their chains and places, with the
// same points.
TEST(InstrumentChains, ANewTracksUndoRecordsCoverAllThreeChainsAndTheirAutomation)
{
    automationtest::LaneFactoryScope lanes;
    MidiWorld w;
    CMIDITrack& t = w.AddMidi();
    auto* first = new CGain();
    auto* second = new CCompressor();
    auto* instrumentEffect = new CChannels();
    auto* trackEffect = new CGain();
    t.GetInstrumentChain()->Insert(first);
    t.GetInstrumentChain()->Insert(second);
    t.GetInstrumentEffectsChain()->Insert(instrumentEffect);
    t.GetEffectChain()->Insert(trackEffect);
    ASSERT_TRUE(t.WriteParamAutomation(second, 1, 1000.0, 0.8, false, false));
    ASSERT_TRUE(t.WriteParamAutomation(second, 1, 3000.0, 0.1, true, false));
    ASSERT_TRUE(t.WriteParamAutomation(instrumentEffect, 4, 2000.0, 0.6, false, false));
    ASSERT_GE(t.GetAutomationLaneCount(), 1);

    struct Envelope
    {
        int kind, effect, parameter;
        std::vector<std::pair<double, double>> points;
    };
    std::vector<Envelope> automated;
    for (const TAutomatedParam& p : t.GetAutomatedParams(false))
        automated.push_back({p.chainKind, p.effectIndex, p.parameter, Points(p.envelope)});
    ASSERT_FALSE(automated.empty());
    const std::vector<std::vector<CAudioEffect*>> chains = {
        Effects(t.GetInstrumentChain()), Effects(t.GetInstrumentEffectsChain()), Effects(t.GetEffectChain())};

    w.undo.NextUndoSet();
    const int steps = w.undo.CanUndo();
    CTrack& asTrack = t;
    asTrack.AddEffectsUndo();
    asTrack.RecordAutomationForUndo();
    EXPECT_EQ(steps + 1, w.undo.CanUndo()) << "one step for the new track";

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        w.undo.Undo();
        EXPECT_TRUE(Effects(t.GetInstrumentChain()).empty());
        EXPECT_TRUE(Effects(t.GetInstrumentEffectsChain()).empty());
        EXPECT_TRUE(Effects(t.GetEffectChain()).empty());
        EXPECT_TRUE(Points(GetCurrentMixer()->GetAutomation(t.GetEngineTrack(), second, 1)).empty());
        w.undo.Redo();
        EXPECT_EQ(chains[0], Effects(t.GetInstrumentChain()));
        EXPECT_EQ(chains[1], Effects(t.GetInstrumentEffectsChain()));
        EXPECT_EQ(chains[2], Effects(t.GetEffectChain()));
        for (const Envelope& e : automated)
            EXPECT_EQ(e.points, Points(t.GetParamEnvelope(e.kind, e.effect, e.parameter, false)))
                << e.kind << "/" << e.effect << "/" << e.parameter;
    }
}

// Written points carry the ids the envelope gave them: undo takes exactly the
// written points (the held one too) and redo puts them back.
TEST(InstrumentChains, UndoingAWrittenParameterTakesExactlyItsPoints)
{
    MidiWorld w;
    CMIDITrack& t = w.AddMidi();
    auto* instrument = new CCompressor();
    t.GetInstrumentEffectsChain()->Insert(instrument);
    ASSERT_TRUE(t.WriteParamAutomation(instrument, 0, 1000.0, 0.9, false, false));
    const auto before = Points(t.GetParamEnvelope(4, 0, 0, false));
    w.undo.NextUndoSet();
    ASSERT_TRUE(t.WriteParamAutomation(instrument, 0, 2500.0, 0.3, true, true));
    const auto written = Points(t.GetParamEnvelope(4, 0, 0, false));
    ASSERT_EQ(before.size() + 2, written.size()) << "the held point and the written one";
    w.undo.Undo();
    EXPECT_EQ(before, Points(t.GetParamEnvelope(4, 0, 0, false)));
    w.undo.Redo();
    EXPECT_EQ(written, Points(t.GetParamEnvelope(4, 0, 0, false)));
}
