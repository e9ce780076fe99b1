// The MIDI track's three chains: indices and kinds, the flat order, look-ups
// across chains, parameter envelopes of instruments (made only when asked),
// writing a parameter with the hold point, and deleting an instrument whose
// parameter the only lane shows.
#include "MidiTrackTestSupport.h"
#include "../tracks/AutomationTestSupport.h"

#include "IAutomationLane.h"

#include "tonehub/effects/CChannels.h"
#include "tonehub/effects/CCompressor.h"
#include "tonehub/effects/CGain.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/CTrackEnvelope.h"

#include <gtest/gtest.h>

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

TEST(InstrumentChains, DropdownCommands)
{
    automationtest::LaneFactoryScope lanes;
    MidiWorld w;
    CMIDITrack& t = w.AddMidi();
    for (int i = 0; i < 10; ++i)
        t.GetInstrumentEffectsChain()->Insert(new CGain());
    auto* instrument = new CGain();
    t.GetInstrumentChain()->Insert(instrument);

    // A parameter of the tenth instrument effect: the lane takes it; not the help item.
    EXPECT_TRUE(t.HandleAutomationCommand(4, 9, 0, 0));
    EXPECT_EQ(4, t.GetAutomationLane(0)->GetTarget().type);
    EXPECT_EQ(9, t.GetAutomationLane(0)->GetTarget().effectIndex);
    // The mapped-parameter section names chains by 120000 + index.
    EXPECT_TRUE(t.HandleAutomationCommand(120001, 0, 0, 0));
    EXPECT_EQ(3, t.GetAutomationLane(0)->GetTarget().type);

    // Record-all of an instrument switches its flag, in one named undo set.
    ASSERT_FALSE(instrument->InRecordAllAutomationMode());
    EXPECT_FALSE(t.HandleAutomationCommand(60005, 0, 0, 0));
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
