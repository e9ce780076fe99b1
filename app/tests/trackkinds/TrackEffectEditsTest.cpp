// Edits of a track's effects chain: each is one undo step whose undo gives
// back exactly the track's saved chunk, and whose redo gives the edited one;
// refused edits change nothing and leave no step.
#include "AudioTrackTestSupport.h"

#include "TrackEffectEdits.h"

#include "../tracks/AutomationTestSupport.h"
#include "IAutomationLane.h"

#include "tonehub/effects/CChannels.h"
#include "tonehub/effects/CCompressor.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/effects/CGain.h"
#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using kindstest::KindsWorld;

namespace
{
// An effect that processes (these engine effects start switched off).

// A track with gain, compressor and channels effects, in that order, all running.
CAudioTrack& TrackWithThreeEffects(KindsWorld& w)
{
    CAudioTrack& t = w.AddAudio();
    CEffectChain* chain = t.GetEffectChain();
    chain->Insert(kindstest::Running<CGain>());
    chain->Insert(kindstest::Running<CCompressor>());
    chain->Insert(kindstest::Running<CChannels>());
    return t;
}

std::vector<std::string> Names(CAudioTrack& t)
{
    std::vector<std::string> out;
    CEffectChain* chain = t.GetEffectChain();
    for (int i = 0; i < chain->NumEffects(); ++i)
        out.push_back(chain->GetEffect(i)->GetEffectName() + std::string(chain->GetEffect(i)->isActive() ? "" : " (off)"));
    return out;
}

std::string Gain()
{
    CGain g;
    return g.GetEffectName();
}
std::string Compressor()
{
    CCompressor c;
    return c.GetEffectName();
}
std::string Channels()
{
    CChannels c;
    return c.GetEffectName();
}
} // namespace

TEST(TrackEffectEdits, EachEditIsOneUndoStepThatRestoresTheSavedChunkExactly)
{
    struct Case
    {
        const char* name;
        std::function<bool(CAudioTrack&)> edit;
        std::vector<std::string> after;
    };
    const std::vector<Case> cases = {
        {"add at the front", [](CAudioTrack& t) { return InsertTrackEffect(t, kindstest::Running<CGain>(), 0); },
         {Gain(), Gain(), Compressor(), Channels()}},
        {"add past the end appends", [](CAudioTrack& t) { return InsertTrackEffect(t, kindstest::Running<CCompressor>(), 99); },
         {Gain(), Compressor(), Channels(), Compressor()}},
        {"remove the middle", [](CAudioTrack& t) { return RemoveTrackEffect(t, 1); }, {Gain(), Channels()}},
        {"remove the last", [](CAudioTrack& t) { return RemoveTrackEffect(t, 2); }, {Gain(), Compressor()}},
        {"move first to last", [](CAudioTrack& t) { return MoveTrackEffect(t, 0, 2); },
         {Compressor(), Channels(), Gain()}},
        {"move last to first", [](CAudioTrack& t) { return MoveTrackEffect(t, 2, 0); },
         {Channels(), Gain(), Compressor()}},
        {"move one down", [](CAudioTrack& t) { return MoveTrackEffect(t, 0, 1); },
         {Compressor(), Gain(), Channels()}},
        {"bypass", [](CAudioTrack& t) { return SetTrackEffectBypass(t, 1, true); },
         {Gain(), Compressor() + " (off)", Channels()}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        KindsWorld w;
        CAudioTrack& t = TrackWithThreeEffects(w);
        const std::vector<BYTE> before = kindstest::SavedTrack(t);
        ASSERT_FALSE(before.empty());
        ASSERT_EQ(0, w.undo.CanUndo());

        ASSERT_TRUE(c.edit(t));
        EXPECT_EQ(c.after, Names(t));
        const std::vector<BYTE> edited = kindstest::SavedTrack(t);
        EXPECT_NE(before, edited);

        w.undo.Undo();
        EXPECT_EQ(before, kindstest::SavedTrack(t));
        EXPECT_EQ(0, w.undo.CanUndo()) << "more than one step";
        w.undo.Redo();
        EXPECT_EQ(c.after, Names(t));
        EXPECT_EQ(edited, kindstest::SavedTrack(t));
        w.undo.Undo();
        EXPECT_EQ(before, kindstest::SavedTrack(t));
    }
}

TEST(TrackEffectEdits, UndoPutsBackTheSameEffectWithItsIdAndSettings)
{
    KindsWorld w;
    CAudioTrack& t = TrackWithThreeEffects(w);
    CAudioEffect* compressor = t.GetEffectChain()->GetEffect(1);
    const int id = compressor->ID();
    ASSERT_TRUE(SetTrackEffectBypass(t, 1, true));
    ASSERT_TRUE(RemoveTrackEffect(t, 1));
    EXPECT_EQ(nullptr, t.GetEffectChain()->GetEffectByID(id));
    w.undo.Undo();
    EXPECT_EQ(compressor, t.GetEffectChain()->GetEffect(1));
    EXPECT_EQ(id, t.GetEffectChain()->GetEffect(1)->ID());
    EXPECT_TRUE(IsTrackEffectBypassed(t, 1));
    w.undo.Undo();
    EXPECT_FALSE(IsTrackEffectBypassed(t, 1));
}

TEST(TrackEffectEdits, RefusedEditsChangeNothingAndLeaveNoStep)
{
    struct Case
    {
        const char* name;
        std::function<bool(CAudioTrack&)> edit;
    };
    const std::vector<Case> cases = {
        {"remove below 0", [](CAudioTrack& t) { return RemoveTrackEffect(t, -1); }},
        {"remove past the end", [](CAudioTrack& t) { return RemoveTrackEffect(t, 3); }},
        {"move onto itself", [](CAudioTrack& t) { return MoveTrackEffect(t, 1, 1); }},
        {"move past the end", [](CAudioTrack& t) { return MoveTrackEffect(t, 0, 3); }},
        {"move from below 0", [](CAudioTrack& t) { return MoveTrackEffect(t, -1, 0); }},
        {"bypass what runs: off twice", [](CAudioTrack& t) { return SetTrackEffectBypass(t, 0, false); }},
        {"bypass past the end", [](CAudioTrack& t) { return SetTrackEffectBypass(t, 3, true); }},
        {"insert nothing", [](CAudioTrack& t) { return InsertTrackEffect(t, nullptr, 0); }},
        {"add an effect the engine does not know", [](CAudioTrack& t) {
             const GUID unknown{0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
             return AddTrackEffect(t, unknown, 0);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        KindsWorld w;
        CAudioTrack& t = TrackWithThreeEffects(w);
        const std::vector<BYTE> before = kindstest::SavedTrack(t);
        EXPECT_FALSE(c.edit(t));
        EXPECT_EQ(before, kindstest::SavedTrack(t));
        EXPECT_EQ(0, w.undo.CanUndo());
    }
}

TEST(TrackEffectEdits, AFrozenTrackRefusesEveryEdit)
{
    KindsWorld w;
    CAudioTrack& t = TrackWithThreeEffects(w);
    t.frozen = true;
    auto* gain = new CGain();
    EXPECT_FALSE(InsertTrackEffect(t, gain, 0));
    delete gain;
    EXPECT_FALSE(RemoveTrackEffect(t, 0));
    EXPECT_FALSE(MoveTrackEffect(t, 0, 1));
    EXPECT_FALSE(SetTrackEffectBypass(t, 0, true));
    EXPECT_EQ((std::vector<std::string>{Gain(), Compressor(), Channels()}), Names(t));
    EXPECT_EQ(0, w.undo.CanUndo());
    t.frozen = false;
}

TEST(TrackEffectEdits, AutomationLanesFollowTheirEffectsThroughEveryEdit)
{
    automationtest::LaneFactoryScope lanes;
    KindsWorld w;
    CAudioTrack& t = TrackWithThreeEffects(w);
    IAutomationLane* lane = t.CreateAutomationLane(-1, false, false, false);
    ASSERT_NE(nullptr, lane);
    // The lane automates the channels effect (index 2).
    lane->SetTarget(TAutomationTarget{kAutoEffect, 2, 0});
    struct Step
    {
        const char* name;
        std::function<bool()> edit;
        int index;
    };
    const std::vector<Step> steps = {
        {"channels moved to the front", [&]() { return MoveTrackEffect(t, 2, 0); }, 0},
        {"an effect added before it", [&]() { return InsertTrackEffect(t, kindstest::Running<CGain>(), 0); }, 1},
        {"moved past others", [&]() { return MoveTrackEffect(t, 1, 3); }, 3},
        {"an effect before it removed", [&]() { return RemoveTrackEffect(t, 0); }, 2},
        {"an effect after it added", [&]() { return InsertTrackEffect(t, kindstest::Running<CGain>(), 3); }, 2},
    };
    std::vector<int> expected{2};
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(s.edit());
        EXPECT_EQ(s.index, lane->GetTarget().effectIndex);
        EXPECT_STREQ(Channels().c_str(), t.GetEffectChain()->GetEffect(s.index)->GetEffectName());
        expected.push_back(s.index);
    }
    // Undo walks the lane back through every place.
    for (std::size_t i = expected.size() - 1; i > 0; --i)
    {
        w.undo.Undo();
        EXPECT_EQ(expected[i - 1], lane->GetTarget().effectIndex) << "after undoing step " << i;
    }
}
