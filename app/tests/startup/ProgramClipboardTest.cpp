// The program's Edit commands over the project's clipboard: clips and
// automation ranges copied or cut, pasted at the caret and undone in one step.
#include "ProgramModelTestSupport.h"

#include "CClipboard.h"
#include "CAutomationLane.h"
#include "IAutomationLane.h"
#include "ProgramClipboard.h"
#include "TAutomationSelection.h"

#include "tonehub/tempo/CTrackEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int kCut = 12002;
constexpr int kCopy = 12003;
constexpr int kPaste = 12004;
constexpr int kDelete = 12006;
const TAutomationTarget kVolume{kAutoVolume, 0, 0};

// Time -> value of an envelope's points.
std::map<double, double> Points(const CTrackEnvelope* envelope)
{
    std::map<double, double> points;
    for (int i = 0; envelope != nullptr && i < envelope->GetNumPoints(); ++i)
        points[envelope->GetPointAtIndex(i)->Time] = envelope->GetPointAtIndex(i)->Value;
    return points;
}

class ProgramClipboard : public modeltest::ModelFixture
{
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        MakeProject();
        pvclipboard::ProjectClipboard().Clear();
        pvclipboard::ProjectClipboard().GetAutomation().Clear();
        AutomationSelection().Clear();
        for (int i = 0; i < 3; ++i)
            tracks.push_back(model->AllTracks().GetTrackAtIndex(i));
        // Track 0's volume: 0.8 from 1200 ms, 0.2 from 1800 ms, 0.5 at 3000 ms.
        source = tracks[0]->GetAutomationEnvelope(kVolume, true);
        ASSERT_NE(nullptr, source);
        for (auto [time, value] : {std::pair{1200.0, 0.8}, {1800.0, 0.2}, {3000.0, 0.5}})
        {
            CTrackEnvelopePoint point;
            point.Time = time;
            point.Value = value;
            tracks[0]->AddOrEditEnvelopePoint(point, kVolume);
        }
        undo.ClearUndoHistory();
        sourcePoints = Points(source);
    }

    void TearDown() override
    {
        AutomationSelection().Clear();
        pvclipboard::ProjectClipboard().Clear();
        pvclipboard::ProjectClipboard().GetAutomation().Clear();
        ModelFixture::TearDown();
    }

    // A track's volume lane, shown: the track takes pasted automation.
    IAutomationLane* ShowVolumeLane(CTrack& track)
    {
        IAutomationLane* lane = track.FindAutomationLane(kVolume);
        if (lane == nullptr)
        {
            if (track.CreateAutomationLane(-1, false, false, false) == nullptr)
                return nullptr;
            track.SetAutomationLaneTarget(track.GetAutomationLaneCount() - 1, kVolume, false, true);
            lane = track.FindAutomationLane(kVolume);
        }
        track.automationShown = true;
        return lane;
    }

    // The volume range [from, to] of track 0 selected.
    void SelectVolumeRange(double from, double to)
    {
        IAutomationLane* lane = ShowVolumeLane(*tracks[0]);
        ASSERT_NE(nullptr, lane);
        AutomationSelection().AddOrRemoveSpan(*tracks[0], *lane, from, to, false);
        ASSERT_EQ(1, AutomationSelection().GetRangeCount());
    }

    bool Run(int command)
    {
        bool handled = false;
        const bool result = pvclipboard::RunEditCommand(model->Editor(), command, handled);
        EXPECT_TRUE(handled) << command;
        return result;
    }

    void CaretAt(int trackIndex, double time)
    {
        TEditCaret& caret = model->Editor().Caret();
        caret.trackIndex = trackIndex;
        caret.time = time;
        caret.realTime = time;
    }

    std::vector<CTrack*> tracks;
    CTrackEnvelope* source = nullptr;
    std::map<double, double> sourcePoints;
};
} // namespace

struct RangeCase
{
    const char* name;
    int take;               // copy or cut
    int target;             // the caret's track
    double caret;           // paste time (ms)
    bool sourceKeepsPoints; // after the take
};

class ProgramClipboardRanges : public ProgramClipboard, public ::testing::WithParamInterface<RangeCase>
{
};

TEST_P(ProgramClipboardRanges, AreTakenPastedAtTheCaretAndUndoneInOneStep)
{
    const RangeCase& c = GetParam();
    SelectVolumeRange(1000.0, 2000.0);
    EXPECT_TRUE(Run(c.take));
    const TClipboardAutomation& held = pvclipboard::ProjectClipboard().GetAutomation();
    ASSERT_EQ(1u, held.ranges.size());
    EXPECT_DOUBLE_EQ(1000.0, held.earliest);
    EXPECT_DOUBLE_EQ(2000.0, held.latest);
    if (c.sourceKeepsPoints)
    {
        EXPECT_EQ(sourcePoints, Points(source)) << "a copy leaves the envelope alone";
    }
    else
    {
        EXPECT_EQ(0u, Points(source).count(1200.0)) << "a cut takes the points";
        EXPECT_EQ(0u, Points(source).count(1800.0));
        EXPECT_EQ(1u, Points(source).count(3000.0)) << "outside the range stays";
        undo.Undo();
        EXPECT_EQ(sourcePoints, Points(source)) << "undoing the cut brings them back";
        undo.Redo();
    }

    CTrack* target = tracks[static_cast<std::size_t>(c.target)];
    ASSERT_NE(nullptr, ShowVolumeLane(*target));
    CTrackEnvelope* envelope = target->GetAutomationEnvelope(kVolume, true);
    ASSERT_NE(nullptr, envelope);
    const std::map<double, double> before = Points(envelope);
    const double valueBefore = envelope->GetValueAtRealTimeOffset(c.caret - 2.0);
    const double valueAfter = envelope->GetValueAtRealTimeOffset(c.caret + 1002.0);
    CaretAt(c.target, c.caret);
    EXPECT_TRUE(Run(kPaste));
    const std::map<double, double> pasted = Points(envelope);
    // The points land at caret + (time - range start), with their values.
    ASSERT_EQ(1u, pasted.count(c.caret + 200.0));
    ASSERT_EQ(1u, pasted.count(c.caret + 800.0));
    EXPECT_NEAR(0.8, pasted.at(c.caret + 200.0), 1e-6);
    EXPECT_NEAR(0.2, pasted.at(c.caret + 800.0), 1e-6);
    // Around the pasted range the envelope keeps its values.
    EXPECT_NEAR(valueBefore, envelope->GetValueAtRealTimeOffset(c.caret - 2.0), 1e-6);
    EXPECT_NEAR(valueAfter, envelope->GetValueAtRealTimeOffset(c.caret + 1002.0), 1e-6);
    EXPECT_NEAR(c.caret + 1000.0, model->Editor().Caret().time, 1.0) << "the caret stands at the end of the paste";

    undo.Undo();
    EXPECT_EQ(before, Points(envelope)) << "one undo takes the whole paste back";
    undo.Redo();
    EXPECT_EQ(pasted, Points(envelope));

    // Pasting again gives a second copy and keeps the first.
    CaretAt(c.target, c.caret + 10000.0);
    EXPECT_TRUE(Run(kPaste));
    EXPECT_EQ(1u, Points(envelope).count(c.caret + 10200.0));
    EXPECT_EQ(1u, Points(envelope).count(c.caret + 200.0));
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramClipboardRanges,
                         ::testing::Values(RangeCase{"copy_to_another_track", kCopy, 1, 5000.0, true},
                                           RangeCase{"copy_later_on_its_own_track", kCopy, 0, 6000.0, true},
                                           RangeCase{"cut_to_another_track", kCut, 2, 4000.0, false}),
                         [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST_F(ProgramClipboard, PasteFromTheEditCommandCopiesClipsAtTheCaretAndUndoesThem)
{
    CAudioClip* clip = FirstClipOf(1);
    ASSERT_NE(nullptr, clip);
    model->Editor().SelectClip(clip, false);
    EXPECT_TRUE(Run(kCopy));
    ASSERT_EQ(1, pvclipboard::ProjectClipboard().GetCount());
    EXPECT_TRUE(model->Editor().CanPaste()) << "the editor knows the clipboard holds something";

    CaretAt(2, 7000.0);
    const int before = tracks[2]->GetClipCount();
    EXPECT_TRUE(Run(kPaste));
    ASSERT_EQ(before + 1, tracks[2]->GetClipCount());
    bool landed = false;
    for (int i = 0; i < tracks[2]->GetClipCount(); ++i)
        landed = landed || std::abs(tracks[2]->GetClip(i)->GetStartTime(false) - 7000.0) < 1.0;
    EXPECT_TRUE(landed) << "the earliest copied clip starts at the caret";
    EXPECT_EQ(1u, model->Editor().GetSelectedClips().size()) << "the pasted clip is the selection";

    undo.Undo();
    EXPECT_EQ(before, tracks[2]->GetClipCount());

    // Cut removes the clip with undo; Delete of an empty selection changes nothing.
    model->Editor().DeselectClips();
    model->Editor().SelectClip(FirstClipOf(0), false);
    EXPECT_TRUE(Run(kCut));
    EXPECT_EQ(0, tracks[0]->GetClipCount());
    undo.Undo();
    EXPECT_EQ(1, tracks[0]->GetClipCount());
    model->Editor().DeselectClips();
    EXPECT_FALSE(Run(kDelete));
    EXPECT_EQ(1, tracks[0]->GetClipCount());

    // Commands other than the five are not the clipboard's.
    bool handled = true;
    pvclipboard::RunEditCommand(model->Editor(), 12007, handled);
    EXPECT_FALSE(handled);
}
