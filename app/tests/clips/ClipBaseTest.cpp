// The clip base: registry ids, ownership sequences, placement, copies and
// the time helpers.
#include "ClipTestSupport.h"

#include "CGroupManager.h"
#include "CLane.h"

#include <gtest/gtest.h>

#include <memory>

using namespace clipstest;

TEST(ClipRegistry, IdsGrowFromTheCounterAndAStaleIdGivesNull)
{
    ScopedClipEnvironment env;
    const std::int32_t first = CClip::PeekNextClipID();
    std::vector<std::unique_ptr<PlainClip>> clips;
    for (int i = 0; i < 6; ++i)
        clips.push_back(std::make_unique<PlainClip>());
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(clips[static_cast<std::size_t>(i)]->GetClipID(), first + i);
        EXPECT_EQ(CClip::FindByID(first + i), clips[static_cast<std::size_t>(i)].get());
    }
    // A copy of the fifth clip made as the seventh gets the seventh id.
    std::unique_ptr<CClip> copy(clips[4]->Copy(-1, -1));
    EXPECT_EQ(copy->GetClipID(), first + 6);
    EXPECT_EQ(CClip::FindByID(first + 6), copy.get());

    const std::int32_t fifth = clips[4]->GetClipID();
    clips[4].reset();
    EXPECT_EQ(CClip::FindByID(fifth), nullptr);
    clips.clear();
    copy.reset();
    EXPECT_EQ(CClip::LiveClipCount(), 0);
    for (std::int32_t id = first; id <= first + 6; ++id)
        EXPECT_EQ(CClip::FindByID(id), nullptr);
    EXPECT_EQ(CClip::FindByID(0), nullptr);
    // Ids are never reused.
    PlainClip next;
    EXPECT_EQ(next.GetClipID(), first + 7);
}

TEST(ClipOwnership, EachHolderTakesOneReferenceAndTheLastFreesTheClip)
{
    ScopedClipEnvironment env;
    int destroyed = 0;

    // New clip: count 0.
    auto* clip = new PlainClip(&destroyed);
    EXPECT_EQ(clip->GetRefCount(), 0);

    // On a track: the track holds one; an undo record holds another.
    auto track = std::make_unique<PlainTrack>();
    ASSERT_TRUE(track->AddClip(clip, 0.0, false, 0));
    EXPECT_EQ(clip->GetRefCount(), 1);
    EXPECT_EQ(track->FindClipById(clip->GetClipID()), clip);
    clip->IncrementRefCount();   // undo record
    EXPECT_EQ(clip->GetRefCount(), 2);

    // Removed from the track (cut): the track's reference goes, the clip lives.
    track->RemoveClip(clip, false);
    EXPECT_EQ(clip->GetRefCount(), 1);
    EXPECT_EQ(clip->GetTrack(), nullptr);
    EXPECT_EQ(destroyed, 0);

    // Pasted back (redo of the cut's undo): the track holds again.
    ASSERT_TRUE(track->AddClip(clip, 0.0, false, 0));
    EXPECT_EQ(clip->GetRefCount(), 2);

    // The track closes: its release keeps the clip for the undo record.
    track.reset();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(clip->GetRefCount(), 1);
    EXPECT_EQ(clip->GetTrack(), nullptr);

    // The undo record goes: freed once.
    DeleteMyObject(clip);
    EXPECT_EQ(destroyed, 1);
}

TEST(ClipOwnership, ATrackAloneFreesItsClipsWhenItCloses)
{
    ScopedClipEnvironment env;
    int destroyed = 0;
    auto track = std::make_unique<PlainTrack>();
    for (int i = 0; i < 3; ++i)
    {
        auto* clip = new PlainClip(&destroyed);
        clip->start = 1000.0 * i;
        track->AddClip(clip, clip->start, false, 0);
    }
    EXPECT_EQ(track->GetClipCount(), 3);
    track.reset();
    EXPECT_EQ(destroyed, 3);
}

TEST(ClipOwnership, MovingBetweenTracksKeepsOneTrackReference)
{
    ScopedClipEnvironment env;
    int destroyed = 0;
    auto a = std::make_unique<PlainTrack>();
    auto b = std::make_unique<PlainTrack>();
    auto* clip = new PlainClip(&destroyed);
    a->AddClip(clip, 0.0, false, 0);
    b->AddClip(clip, 0.0, false, 0);
    EXPECT_EQ(clip->GetRefCount(), 1);
    EXPECT_EQ(a->GetClipCount(), 0);
    EXPECT_EQ(b->GetClipCount(), 1);
    a.reset();
    EXPECT_EQ(destroyed, 0);
    b.reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(ClipOwnership, SlotHoldsOneReferenceAndLeavingItNeverFreesTheClip)
{
    ScopedClipEnvironment env;
    int destroyed = 0;
    auto track = std::make_unique<PlainTrack>();
    PlainSlot slot;
    slot.laneTrack = track.get();
    auto* clip = new PlainClip(&destroyed);
    clip->SetSelected(true);
    track->AddClip(clip, 0.0, false, 0);

    clip->SetSlot(&slot, true);
    EXPECT_EQ(clip->GetPlacement(), kClipInPanelSlot);
    EXPECT_EQ(slot.GetClip(), clip);
    EXPECT_EQ(clip->GetRefCount(), 1);   // the slot's
    EXPECT_EQ(track->GetClipCount(), 0);
    EXPECT_EQ(clip->GetTrack(), track.get());
    EXPECT_EQ(clip->GetSlotNumber(), 3);
    EXPECT_EQ(clip->GetWidth(), 100);
    EXPECT_EQ(clip->playButtonImage, "pp-play");

    // Out of the slot: placement 0, count 0, still alive for its new owner.
    clip->SetSlot(nullptr, true);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(slot.GetClip(), nullptr);
    EXPECT_EQ(clip->GetPlacement(), kClipPlacedNowhere);
    EXPECT_EQ(clip->GetRefCount(), 0);
    EXPECT_EQ(clip->GetSlotNumber(), 0);

    // Back in, then the slot goes: freed once.
    clip->SetSlot(&slot, false);
    slot.SetClip(nullptr);
    EXPECT_EQ(destroyed, 1);
}

TEST(ClipOwnership, DestroyingAClipInASlotLeavesTheSlotEmpty)
{
    ScopedClipEnvironment env;
    PlainSlot slot;
    auto* clip = new PlainClip();
    clip->SetSlot(&slot, false);
    clip->IncrementRefCount();
    delete clip;   // its owner deletes it at once
    EXPECT_EQ(slot.GetClip(), nullptr);
}

TEST(ClipPlacement, LaneIndexOutsideTheTrackGivesMinusOne)
{
    ScopedClipEnvironment env;
    auto track = std::make_unique<PlainTrack>();
    auto* clip = new PlainClip();
    ASSERT_EQ(track->GetLaneCount(), 1);
    clip->SetLaneIndex(0, false);
    EXPECT_EQ(clip->GetLaneID(), -1);
    track->AddClip(clip, 0.0, false, 0);
    EXPECT_EQ(clip->GetLaneID(), track->GetLane(0)->laneID);
    clip->SetLaneIndex(5, false);
    EXPECT_EQ(clip->GetLaneID(), -1);
    clip->SetLaneIndex(0, true);
    EXPECT_EQ(clip->GetLaneID(), track->GetLane(0)->laneID);
    EXPECT_EQ(clip->undoKeys.size(), 1u);
}

TEST(ClipPlacement, SelectedClipsLieAboveEveryUnselectedClip)
{
    ScopedClipEnvironment env;
    PlainClip left, right;
    left.SetPosition(10, 0);
    right.SetPosition(5000, 0);
    left.SetSelected(true);
    right.SetSelected(false);
    right.SetSelected(true);
    right.SetSelected(false);
    EXPECT_GT(left.GetLayer(), right.GetLayer());
    EXPECT_EQ(left.GetLayer(), 10 + 10000000);
    EXPECT_EQ(right.GetLayer(), 5000 + 250);
}

TEST(ClipCopy, ACopyIsOnePixelWiderUnplacedAndInTheSourceGroup)
{
    ScopedClipEnvironment env;
    CClipGroupManager groups;
    Clips().clipGroups = &groups;
    auto track = std::make_unique<PlainTrack>();
    auto* source = new PlainClip();
    source->SetName("Drums", false);
    source->colourIndex = 4;
    source->tempo = 96.0;
    source->SetSnapOffset(250.0, false, true);
    track->AddClip(source, 0.0, false, 0);
    source->SetClipSize(120, 40, true);
    source->SetSelected(true);
    source->SetGroup(7);

    std::unique_ptr<CClip> copy(source->Copy(-1, -1));
    EXPECT_EQ(copy->GetWidth(), 121);
    EXPECT_EQ(copy->GetHeight(), 40);
    EXPECT_FALSE(copy->IsSelected());
    EXPECT_EQ(copy->GetTrack(), nullptr);
    EXPECT_EQ(copy->GetSlot(), nullptr);
    EXPECT_EQ(copy->GetLaneID(), -1);
    EXPECT_EQ(copy->GetPlacement(), kClipPlacedNowhere);
    EXPECT_EQ(copy->GetGroup(), 7u);
    EXPECT_TRUE(copy->unlinkButtonShown);
    EXPECT_STREQ(copy->GetClipName(), "Drums");
    // The caption is the source's: the name and the grouped word.
    EXPECT_EQ(copy->GetCaptionText(), source->GetCaptionText());
    EXPECT_TRUE(copy->GetCaptionText().startsWith("Drums "));
    EXPECT_EQ(copy->colourIndex, 4);
    EXPECT_EQ(copy->tempo, 96.0);
    EXPECT_EQ(copy->GetSnapOffset(), 250.0);
    EXPECT_EQ(copy->GetRefCount(), 0);
    EXPECT_EQ(groups.GetMembers(7).size(), 2u);
    copy.reset();
    EXPECT_EQ(groups.GetMembers(7).size(), 1u);
    track.reset();
    EXPECT_EQ(groups.GetMembers(7).size(), 0u);
}

TEST(ClipTimes, BarsBeatsToMsFollowsTheTimeSignatureAndTempo)
{
    ScopedClipEnvironment env;
    PlainClip clip;
    struct Case
    {
        int numerator, denominator;
        double tempo, bar, beat, fraction, ms;
    };
    const Case cases[] = {
        {4, 4, 120.0, 1, 1, 0.0, 0.0},     {4, 4, 120.0, 2, 1, 0.0, 2000.0}, {4, 4, 120.0, 1, 3, 0.5, 1250.0},
        {3, 4, 120.0, 2, 1, 0.0, 1500.0},  {6, 8, 120.0, 2, 1, 0.0, 1500.0}, {4, 4, 60.0, 2, 1, 0.0, 4000.0},
        {4, 0, 120.0, 2, 1, 0.0, 2000.0},  // denominator 0 counts as 4
        {4, 4, 0.0, 2, 1, 0.0, 2000.0},    // tempo 0 counts as 120
    };
    for (const Case& c : cases)
    {
        clip.numerator = c.numerator;
        clip.denominator = c.denominator;
        clip.tempo = c.tempo;
        EXPECT_DOUBLE_EQ(clip.BarsBeatsToMs(c.bar, c.beat, c.fraction), c.ms)
            << c.numerator << "/" << c.denominator << " at " << c.tempo;
    }
}

TEST(ClipTimes, TimePerPixelOnTheArrangementAndInASlot)
{
    ScopedClipEnvironment env;
    Tracks().zoomLevel = 10;
    PlainClip clip;
    EXPECT_EQ(clip.GetTimePerPixel(), ZoomMsPerPixel(10));
    EXPECT_EQ(clip.GetTimeForPixels(10), 0.0);   // no track

    PlainSlot slot;
    clip.SetSlot(&slot, false);
    clip.length = 2000.0;
    clip.rate = 2.0;
    EXPECT_DOUBLE_EQ(clip.GetTimePerPixel(), 2000.0 * 0.5 / 100.0);
    clip.followTempo = true;
    clip.tempo = 60.0;
    EXPECT_DOUBLE_EQ(clip.GetTimePerPixel(), 2000.0 * 2.0 / 100.0);
    slot.width = 3;   // never a division by zero or a negative width
    EXPECT_DOUBLE_EQ(clip.GetTimePerPixel(), 2000.0 * 2.0 / 1.0);
    clip.IncrementRefCount();
    clip.SetSlot(nullptr, false);
}

TEST(ClipTimes, ZoomChangeSizesTheClipFromItsPixelSpan)
{
    ScopedClipEnvironment env;
    Tracks().zoomLevel = 10;
    const double perPixel = ZoomMsPerPixel(10);
    auto track = std::make_unique<PlainTrack>();
    auto* clip = new PlainClip();
    track->AddClip(clip, 0.0, false, 0);
    clip->start = 10.6 * perPixel;
    clip->length = 5.6 * perPixel;
    clip->Notify(kClipNotifyZoomChanged, nullptr, nullptr);
    EXPECT_EQ(clip->GetWidth(), 6);
    EXPECT_EQ(clip->GetX(), 10);
    clip->length = 1.0 * perPixel;
    clip->start = 0.0;
    clip->Notify(kClipNotifyZoomChanged, nullptr, nullptr);
    EXPECT_EQ(clip->GetWidth(), 3);
}

namespace
{
class GridProject : public IClipProjectServices
{
public:
    std::int32_t GetCurrentEnvelopeType() const override { return 2; }
    bool IsInBulkUpdate() const override { return false; }
    void DeselectClip(CClip*) override {}
    void SelectClipUnderTrack(CClip*, CTrack*) override {}
    std::int32_t GetDetailsClipID() const override { return 0; }
    bool ShowsMediaStart() const override { return true; }
    // A 500 ms grid.
    double SnapTime(double t) override { return std::round(t / 500.0) * 500.0; }
    void RefreshClipLockView(CTrack&) override {}
    void RefreshClipViews(CTrack&) override {}
    Observer* GetClipObserver() override { return nullptr; }
};
}

TEST(ClipTimes, SnapToGridWithSnapPointAndTheProjectEnvelopeType)
{
    ScopedClipEnvironment env;
    GridProject project;
    Clips().project = &project;
    PlainClip clip;
    EXPECT_EQ(clip.shownEnvelopeType, 2);
    EXPECT_EQ(clip.SnapToGridWithSnapPoint(0.0), 0.0);
    EXPECT_EQ(clip.SnapToGridWithSnapPoint(1260.0), 1500.0);
    clip.SetSnapOffset(100.0, false, true);
    // 1260 + 100 = 1360 lies 140 ms before its grid line.
    EXPECT_EQ(clip.SnapToGridWithSnapPoint(1260.0), 1500.0);
    EXPECT_EQ(clip.SnapToGridWithSnapPoint(1410.0), 1410.0 + 100.0 - 10.0);
}
