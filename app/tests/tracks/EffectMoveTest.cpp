// Moving an effect to another track as the effects view does it: the saved
// envelopes and lanes come back on the target, and one undo step takes the
// whole move back.
#include "AutomationTestSupport.h"

#include "UndoSets.h"

#include "tonehub/effects/CThreeBandEQ.h"
#include "tonehub/tempo/CTrackEnvelope.h"
#include "utilities/CUndoAtom.h"
#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

#include <vector>

using namespace automationtest;

namespace
{
// The effects view's own record of the move between two chains.
class ChainMove : public CUndoAtom
{
public:
    ChainMove(CEffectChain& from, CEffectChain& to, CAudioEffect* effect) : m_from(from), m_to(to), m_effect(effect) {}
    CUndoAtom* Clone() override { return new ChainMove(*this); }
    void Apply(bool redo) override { Move(redo ? m_from : m_to, redo ? m_to : m_from); }
    void Move(CEffectChain& a, CEffectChain& b)
    {
        const int at = a.GetEffectsIndex(m_effect);
        if (at >= 0 && a.Detach(at) == m_effect)
            b.Insert(m_effect);
    }

private:
    CEffectChain& m_from;
    CEffectChain& m_to;
    CAudioEffect* m_effect;
};

std::vector<std::pair<double, double>> Points(CTrackEnvelope* envelope)
{
    std::vector<std::pair<double, double>> out;
    for (int i = 0; envelope != nullptr && i < envelope->GetNumPoints(); ++i)
        out.emplace_back(envelope->GetPointAtIndex(i)->Time, envelope->GetPointAtIndex(i)->Value);
    return out;
}

void Fill(CTrackEnvelope* envelope, const std::vector<std::pair<double, double>>& points)
{
    ASSERT_NE(envelope, nullptr);
    envelope->RemoveAll();
    for (const auto& [time, value] : points)
        envelope->Insert(time, value, TrackEnvLineLinear, 0.5, 0.5, -1);
}

class EffectMove : public EngineLanesTest
{
};
} // namespace

TEST_F(EffectMove, TwoAutomatedParametersOneWithALaneMoveAndComeBackAsOneStep)
{
    AudioTrack source(*mixer, kTrackAudio, true);
    AudioTrack target(*mixer, kTrackAudio, true);
    auto* eq = new CThreeBandEQ();
    source.chain.Insert(eq);
    source.ShowAutomation(true, false, false);
    source.SetAutomationLaneTarget(0, {kAutoEffect, 0, 0}, false, false, true);
    const std::vector<std::pair<double, double>> low = {{0.0, 0.2}, {500.0, 0.8}};
    const std::vector<std::pair<double, double>> mid = {{0.0, 0.5}, {250.0, 0.1}, {750.0, 0.9}};
    Fill(source.GetAutomationEnvelope({kAutoEffect, 0, 0}, false), low);
    Fill(source.GetAutomationEnvelope({kAutoEffect, 0, 1}, true), mid);
    const int targetLanes = target.GetAutomationLaneCount();

    NewUndoSet(undo, "UNDO_MoveEffect");
    auto saved = source.SaveEffectAutomation(eq->ID());
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->size(), 2u);
    EXPECT_TRUE((*saved)[0].hadLane);
    EXPECT_FALSE((*saved)[1].hadLane);
    EXPECT_TRUE(source.DeleteEffectAutomation(eq->ID(), true));
    auto* move = new ChainMove(source.chain, target.chain, eq);
    move->Move(source.chain, target.chain);
    undo.AddUndoNode(move);
    CPCMAudTrack::RestoreEffectAutomation(&target, eq->ID(), *saved);

    // Both envelopes and one lane on the target; nothing of the effect left on the source.
    EXPECT_EQ(Points(target.GetAutomationEnvelope({kAutoEffect, 0, 0}, false)), low);
    EXPECT_EQ(Points(target.GetAutomationEnvelope({kAutoEffect, 0, 1}, false)), mid);
    ASSERT_EQ(target.GetAutomationLaneCount(), targetLanes + 1);
    EXPECT_EQ(target.GetAutomationLane(targetLanes)->GetTarget(), (TAutomationTarget{kAutoEffect, 0, 0}));
    EXPECT_EQ(source.chain.NumEffects(), 0);

    undo.Undo();
    EXPECT_EQ(source.chain.GetEffectsIndex(eq), 0);
    EXPECT_EQ(target.chain.NumEffects(), 0);
    EXPECT_EQ(target.GetAutomationLaneCount(), targetLanes);
    EXPECT_EQ(Points(mixer->GetAutomation(target.GetEngineTrack(), eq, 0)), (std::vector<std::pair<double, double>>{}));
    EXPECT_EQ(Points(mixer->GetAutomation(target.GetEngineTrack(), eq, 1)), (std::vector<std::pair<double, double>>{}));
    EXPECT_EQ(Points(source.GetAutomationEnvelope({kAutoEffect, 0, 0}, false)), low);
    EXPECT_EQ(Points(source.GetAutomationEnvelope({kAutoEffect, 0, 1}, false)), mid);
}

TEST_F(EffectMove, ASavedEntryWithoutPointsStillGetsItsEnvelope)
{
    AudioTrack target(*mixer, kTrackAudio, true);
    auto* eq = new CThreeBandEQ();
    target.chain.Insert(eq);
    SavedEffectAutomation entry;
    entry.effectID = eq->ID();
    entry.parameter = 2;
    entry.defaultValue = 0.5f;
    NewUndoSet(undo, "UNDO_MoveEffect");
    CPCMAudTrack::RestoreEffectAutomation(&target, eq->ID(), {entry});
    CTrackEnvelope* envelope = mixer->GetAutomation(target.GetEngineTrack(), eq, 2);
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(envelope->GetNumPoints(), 0);
    undo.Undo();
    EXPECT_EQ(mixer->GetAutomation(target.GetEngineTrack(), eq, 2), nullptr);
}
