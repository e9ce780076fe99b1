// The rubber band over real tracks and clips: incremental selection while the
// band grows and shrinks, the less-than-a-millisecond rule, clicks with and
// without Shift and Ctrl, the edges of the track area, and cancelling.
#include "SelectionTestSupport.h"

#include <gtest/gtest.h>

using edittest::RangeWorld;

namespace
{
constexpr int kShift = 4;
constexpr int kCtrl = 8;
} // namespace

TEST(RangeSelection, ClipsEnterAndLeaveWithTheBandWhileEarlierSelectionsStay)
{
    RangeWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* a = w.Append(kTrackAudio);
    CTrack* b = w.Append(kTrackAudio);
    CClip* entering = w.Clip(a, 1000);  // 1000..1500
    CClip* before = w.Clip(b, 300);     // selected before the gesture
    CClip* untouched = w.Clip(b, 4000); // never under the band
    w.editor.SelectClip(before, false);

    // Shift keeps what was selected; the band starts at 0 over both tracks.
    EXPECT_TRUE(w.Band(1, 0, 0, 0, 0, kShift));
    struct Step
    {
        int width;
        bool entering;
    } steps[] = {{900, false}, {1200, true}, {1600, true}, {800, false}, {1300, true}};
    for (const Step& step : steps)
    {
        EXPECT_TRUE(w.Band(2, 0, 0, step.width, 150, kShift));
        EXPECT_EQ(step.entering, entering->IsSelected()) << "band " << step.width << " ms wide";
        EXPECT_TRUE(before->IsSelected()) << "a clip selected before the drag stays (" << step.width << ")";
        EXPECT_FALSE(untouched->IsSelected());
    }
    EXPECT_TRUE(w.Band(3, 0, 0, 1300, 150, kShift));
    EXPECT_TRUE(entering->IsSelected());
    EXPECT_TRUE(w.editor.GetRegionSelectedClips().empty()) << "the band's list lives for one gesture";
}

TEST(RangeSelection, AClipMustOverlapTheBandByAtLeastOneMillisecond)
{
    struct Case
    {
        int width;
        bool selected;
    } cases[] = {{999, false}, {1000, false}, {1001, true}, {1400, true}};
    for (const Case& c : cases)
    {
        RangeWorld w;
        ASSERT_TRUE(w.ok);
        CTrack* a = w.Append(kTrackAudio);
        CClip* clip = w.Clip(a, 1000);
        w.Band(1, 0, 0, 0, 0);
        w.Band(2, 0, 0, c.width, 40);
        EXPECT_EQ(c.selected, clip->IsSelected()) << "band ending at " << c.width << " ms";
    }
}

TEST(RangeSelection, APlainDragStartsAFreshClipSelection)
{
    RangeWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* a = w.Append(kTrackAudio);
    CClip* elsewhere = w.Clip(a, 5000);
    CClip* under = w.Clip(a, 100);
    w.editor.SelectClip(elsewhere, false);
    w.Band(1, 0, 0, 0, 0);
    w.Band(2, 0, 0, 700, 40);
    EXPECT_FALSE(elsewhere->IsSelected());
    EXPECT_TRUE(under->IsSelected());
}

TEST(RangeSelection, ClicksWithoutADrag)
{
    RangeWorld w;
    ASSERT_TRUE(w.ok);
    w.Append(kTrackAudio);
    w.Append(kTrackAudio);
    w.snap = 1;

    // A plain click removes the range and reports nothing selected.
    w.Band(1, 1000, 0, 0, 0);
    w.Band(2, 1000, 0, 1000, 100);
    w.Band(3, 1000, 0, 1000, 100);
    ASSERT_TRUE(w.editor.HasRangeSelection());
    EXPECT_EQ(1000.0, w.rect->GetStart());
    EXPECT_EQ(2000.0, w.rect->GetEnd());
    w.Band(1, 1500, 10, 0, 0);
    EXPECT_FALSE(w.Band(3, 1500, 10, 0, 0));
    EXPECT_FALSE(w.editor.HasRangeSelection());

    struct Case
    {
        const char* what;
        int keys;
        int clickX;
        double start;
        double end;
    } cases[] = {
        {"Shift right of the range moves its end, snapped", kShift, 2740, 1000.0, 2700.0},
        {"Shift left of the range moves its start, snapped", kShift, 430, 400.0, 2000.0},
        {"Ctrl spans from the anchor to the click, unsnapped", kCtrl, 2740, 1000.0, 2740.0},
        {"Ctrl before the anchor spans back to it", kCtrl, 333, 333.0, 1000.0},
    };
    for (const Case& c : cases)
    {
        // The range 1000..2000 over both tracks, made by a drag.
        w.Band(1, 1000, 0, 0, 0);
        w.Band(2, 1000, 0, 1000, 150);
        w.Band(3, 1000, 0, 1000, 150);
        ASSERT_TRUE(w.editor.HasRangeSelection()) << c.what;
        w.Band(1, c.clickX, 20, 0, 0, c.keys);
        EXPECT_TRUE(w.Band(3, c.clickX, 20, 0, 0, c.keys)) << c.what;
        EXPECT_EQ(c.start, w.rect->GetStart()) << c.what;
        EXPECT_EQ(c.end, w.rect->GetEnd()) << c.what;
    }
}

TEST(RangeSelection, TheBandStaysInsideTheTimeLineAndTheTracks)
{
    RangeWorld w;
    ASSERT_TRUE(w.ok);
    w.Append(kTrackAudio);
    w.Append(kTrackAudio);
    w.editor.SetViewport(0, 100, 0, 800); // 160 pixels of tracks, 100 visible
    w.Band(1, -300, 0, 0, 0);
    w.Band(2, -300, 0, 800, 900);
    EXPECT_EQ(0.0, w.rect->GetStart()) << "left of the origin starts at 0";
    EXPECT_EQ(500.0, w.rect->GetEnd());
    EXPECT_EQ(1, w.rect->lastTrackIndex) << "below the last track ends on it";
    EXPECT_LE(w.rect->GetSelBottom(), 160) << "not the 900 pixels dragged";
}

TEST(RangeSelection, CancellingHidesTheBandAndKeepsWhatTheDragHadNotCleared)
{
    RangeWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* a = w.Append(kTrackAudio);
    CClip* clip = w.Clip(a, 100);
    CClip* kept = w.Clip(a, 3000);
    w.editor.SelectClip(kept, false);
    w.Band(1, 0, 0, 0, 0, kShift);
    w.Band(2, 0, 0, 400, 40, kShift);
    EXPECT_TRUE(clip->IsSelected());
    EXPECT_FALSE(w.Band(4, 0, 0, 400, 40, kShift));
    EXPECT_FALSE(w.editor.HasRangeSelection());
    EXPECT_TRUE(kept->IsSelected());
    EXPECT_FALSE(w.rect->IsExtending());
}

TEST(RangeSelection, WithoutTracksNothingHappens)
{
    RangeWorld w;
    EXPECT_FALSE(w.Band(1, 0, 0, 0, 0));
    EXPECT_FALSE(w.Band(2, 0, 0, 100, 100));
    EXPECT_FALSE(w.editor.HasRangeSelection());
}

TEST(RangeSelection, ClearingEverySelection)
{
    RangeWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* a = w.Append(kTrackAudio);
    CClip* clip = w.Clip(a, 100);
    w.Band(1, 0, 0, 0, 0);
    w.Band(2, 0, 0, 400, 40);
    w.Band(3, 0, 0, 400, 40);
    ASSERT_TRUE(clip->IsSelected());
    ASSERT_TRUE(w.editor.HasRangeSelection());
    const int changes = w.editor.GetClipSelectionChanges();
    w.editor.ClearAllSelections();
    EXPECT_FALSE(clip->IsSelected());
    EXPECT_FALSE(w.editor.HasRangeSelection());
    EXPECT_GT(w.editor.GetClipSelectionChanges(), changes);
}
