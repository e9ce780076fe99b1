// The clipboard: copies of whole clips and of their parts in the time
// selection, Cut and Delete with the pieces left and right, Crop, the
// not-really-selected rule, group remapping and the references it holds.
#include "CClipboard.h"
#include "ClipTestSupport.h"
#include "ClipViewTestSupport.h"

#include "editorcontrols/CTrackSelRect.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>

using namespace clipstest;

namespace
{
// A clip whose copies hold the part between the two offsets.
struct RangeClip : PlainClip
{
    RangeClip(double s, double l, int* destroyed) : PlainClip(destroyed)
    {
        start = s;
        length = l;
    }
    RangeClip(const RangeClip& source) : PlainClip(source) {}
    CClip* Copy(double from, double to) override
    {
        auto* copy = new RangeClip(*this);
        if (from >= 0.0 && to >= 0.0)
        {
            copy->start = start + from;
            copy->length = to - from;
        }
        return copy;
    }
    double GetTempoAdjustedEnd() const override { return start + length; }
};

struct Selection : CTrackSelRect
{
    void Set(double from, double to, int top = 0, int height = 10000)
    {
        m_start = from;
        m_end = to;
        startRealTime = from;
        endRealTime = to;
        SetActive(true, false);
        SetPosition(0, top);
        SetSize(100, height);
    }
};

class ClipboardTest : public ::testing::Test
{
protected:
    RangeClip* Place(double start, double length)
    {
        auto* clip = new RangeClip(start, length, &destroyed);
        EXPECT_TRUE(track->AddClip(clip, start, false, 0));
        selected.push_back({clip, track->GetTrackID()});
        clip->SetSelected(true);
        return clip;
    }
    // The pieces the project was asked to add, as (start, length).
    std::vector<std::pair<double, double>> Pieces() const
    {
        std::vector<std::pair<double, double>> out;
        for (const auto& a : views.project.added)
            out.emplace_back(a.start, static_cast<RangeClip*>(a.clip)->length);
        return out;
    }

    ScopedClipEnvironment clips;
    ScopedViewEnvironment views;
    std::unique_ptr<PlainTrack> track = std::make_unique<PlainTrack>();
    std::vector<TSelectedClip> selected;
    int destroyed = 0;
};
}

TEST_F(ClipboardTest, CopyWithoutSelectionTakesWholeClipsFromTheEarliest)
{
    Place(1000.0, 500.0);
    Place(3000.0, 800.0);
    CClipboard board;
    ASSERT_TRUE(board.Copy(selected, nullptr, nullptr));
    ASSERT_EQ(board.GetCount(), 2);
    EXPECT_DOUBLE_EQ(board.GetEntry(0).pasteOffset, 0.0);
    EXPECT_DOUBLE_EQ(board.GetEntry(1).pasteOffset, 2000.0);
    EXPECT_DOUBLE_EQ(static_cast<RangeClip*>(board.GetEntry(1).clip)->length, 800.0);
    EXPECT_EQ(board.GetEntry(0).clip->GetRefCount(), 1);  // the entry's reference
    EXPECT_EQ(board.GetEntry(0).sourceTrack, track->GetTrackID());
    const int before = destroyed;
    board.Clear();
    EXPECT_EQ(destroyed, before + 2);  // the copies go with the entries
    EXPECT_EQ(board.GetTopmostRow(), INT_MAX);

    // Copy with nothing selected: false, and the previous clips are gone.
    ASSERT_TRUE(board.Copy(selected, nullptr, nullptr));
    std::vector<TSelectedClip> none;
    EXPECT_FALSE(board.Copy(none, nullptr, nullptr));
    EXPECT_EQ(board.GetCount(), 0);
}

TEST_F(ClipboardTest, CopyTakesThePartInsideTheSelection)
{
    Place(0.0, 4000.0);       // partly covered
    Place(1500.0, 500.0);     // inside: whole
    Place(2999.5, 2000.0);    // 0.5 ms inside: not really selected
    Selection selection;
    selection.Set(1000.0, 3000.0);
    CClipboard board;
    ASSERT_TRUE(board.Copy(selected, &selection, nullptr));
    ASSERT_EQ(board.GetCount(), 2);
    auto* part = static_cast<RangeClip*>(board.GetEntry(0).clip);
    EXPECT_DOUBLE_EQ(part->start, 1000.0);
    EXPECT_DOUBLE_EQ(part->length, 2000.0);
    EXPECT_DOUBLE_EQ(board.GetEntry(0).pasteOffset, 0.0);
    EXPECT_DOUBLE_EQ(static_cast<RangeClip*>(board.GetEntry(1).clip)->length, 500.0);
    EXPECT_DOUBLE_EQ(board.GetEntry(1).pasteOffset, 500.0);
    ASSERT_EQ(selected.size(), 2u);  // the third was dropped from the selection
    EXPECT_FALSE(track->GetClipCount() == 0);
}

TEST_F(ClipboardTest, CopySkipsPartlyCoveredClipsOutsideTheSelectionRows)
{
    // The clip and the selection in one view: the selection's rows lie below the clip.
    KYRGuiObject view(1000, 1000);
    RangeClip* clip = Place(0.0, 4000.0);
    view.AddChild(clip, 0, 20);
    Selection selection;
    view.AddChild(&selection, 0, 0);
    selection.Set(1000.0, 3000.0, 200, 100);
    ASSERT_EQ(clip->GetAbsY(), 20);
    ASSERT_EQ(selection.GetAbsY(), 200);
    CClipboard board;
    EXPECT_FALSE(board.Copy(selected, &selection, nullptr));
    EXPECT_EQ(selected.size(), 1u);  // stays selected
    EXPECT_TRUE(clip->IsSelected());
    // A clip wholly inside the range is copied whatever its row.
    Place(1500.0, 500.0);
    EXPECT_TRUE(board.Copy(selected, &selection, nullptr));
    EXPECT_EQ(board.GetCount(), 1);
    view.RemoveChild(&selection, false);
    view.RemoveChild(clip, false);
}

TEST_F(ClipboardTest, CutLeavesPiecesFromTwentyMillisecondsInANewGroup)
{
    struct Case
    {
        double from, to;
        std::vector<std::pair<double, double>> pieces;
    };
    const Case cases[] = {
        {1000.0, 3000.0, {{0.0, 1000.0}, {3000.0, 1000.0}}},
        {19.0, 3980.5, {}},                  // 19 ms and 19.5 ms would remain: no pieces
        {20.0, 3980.0, {{0.0, 20.0}, {3980.0, 20.0}}},
    };
    for (const Case& c : cases)
    {
        views.project.added.clear();
        views.project.removed.clear();
        selected.clear();
        RangeClip* clip = Place(0.0, 4000.0);
        clip->SetGroup(7);
        Selection selection;
        selection.Set(c.from, c.to);
        CClipboard board;
        ASSERT_TRUE(board.Cut(selected, &selection, nullptr)) << c.from;
        EXPECT_EQ(Pieces(), c.pieces) << c.from;
        ASSERT_EQ(views.project.removed.size(), 1u);
        EXPECT_EQ(views.project.removed[0], clip);
        ASSERT_EQ(board.GetCount(), 1);
        EXPECT_DOUBLE_EQ(static_cast<RangeClip*>(board.GetEntry(0).clip)->length, c.to - c.from);
        if (c.pieces.size() == 2)
        {
            const std::uint64_t group = views.project.added[0].clip->GetGroup();
            EXPECT_NE(group, 7u);
            EXPECT_EQ(views.project.added[1].clip->GetGroup(), group);
        }
        EXPECT_TRUE(views.project.Called("HideTimeSelections"));
    }
}

TEST_F(ClipboardTest, LockedAndFrozenClipsUnderCutAndDelete)
{
    RangeClip* locked = Place(0.0, 1000.0);
    locked->SetLocked(true, false);
    RangeClip* frozen = Place(2000.0, 1000.0);
    frozen->SetFrozen();
    CClipboard board;
    ASSERT_TRUE(board.Cut(selected, nullptr, nullptr));
    EXPECT_EQ(board.GetCount(), 1);  // the frozen clip's copy; the locked clip is skipped
    EXPECT_TRUE(views.project.removed.empty());

    EXPECT_FALSE(CClipboard::Delete(selected, nullptr, false));
    EXPECT_TRUE(CClipboard::Delete(selected, nullptr, true));
    EXPECT_EQ(views.project.removed.size(), 2u);
}

TEST_F(ClipboardTest, DeleteAndCropInsideTheSelection)
{
    Place(0.0, 4000.0);
    Selection selection;
    selection.Set(1000.0, 3000.0);
    EXPECT_TRUE(CClipboard::Delete(selected, &selection, false));
    EXPECT_EQ(Pieces(), (std::vector<std::pair<double, double>>{{0.0, 1000.0}, {3000.0, 1000.0}}));

    views.project.added.clear();
    selected.clear();
    Place(5000.0, 4000.0);
    selection.Set(6000.0, 7000.0);
    EXPECT_TRUE(CClipboard::Crop(selected, &selection));
    EXPECT_EQ(Pieces(), (std::vector<std::pair<double, double>>{{6000.0, 1000.0}}));
}

TEST_F(ClipboardTest, CopyWholeMeasuresOffsetsFromTheEarliestClip)
{
    Place(500.0, 1000.0);
    Place(3000.0, 1000.0);
    Selection selection;
    selection.Set(2000.0, 4500.0);
    views.project.commandID = kCommandCopyWhole;
    CClipboard board;
    ASSERT_TRUE(board.Copy(selected, &selection, nullptr));
    // The earliest clip lies before the selection: its gap (1500 ms) keeps the
    // later clip where it was relative to it.
    ASSERT_EQ(board.GetCount(), 1);  // the first clip lies outside the selection
    EXPECT_DOUBLE_EQ(board.GetEntry(0).pasteOffset, 1000.0 + 1500.0);
}

TEST_F(ClipboardTest, EveryClipIsFreedOnceThroughCopyCutPasteAndClear)
{
    int made = 0;
    struct Counted : RangeClip
    {
        Counted(double s, double l, int* destroyed, int* made) : RangeClip(s, l, destroyed), made(made) { ++*made; }
        Counted(const Counted& source) : RangeClip(source), made(source.made) { ++*made; }
        CClip* Copy(double from, double to) override
        {
            auto* copy = new Counted(*this);
            if (from >= 0.0 && to >= 0.0)
            {
                copy->start = start + from;
                copy->length = to - from;
            }
            return copy;
        }
        int* made;
    };
    views.project.removeFromTracks = true;
    views.project.tracksByKind = {{0, track.get()}};  // pastes land on the same track
    for (double start : {0.0, 5000.0})
    {
        auto* clip = new Counted(start, 4000.0, &destroyed, &made);
        ASSERT_TRUE(track->AddClip(clip, start, false, 0));
        selected.push_back({clip, track->GetTrackID()});
    }
    {
        CClipboard board;
        ASSERT_TRUE(board.Copy(selected, nullptr, nullptr));
        Selection selection;
        selection.Set(1000.0, 6000.0);
        ASSERT_TRUE(board.Cut(selected, &selection, nullptr));
        ASSERT_TRUE(board.Paste(20000.0, 20000.0, 0));
        ASSERT_TRUE(board.Paste(30000.0, 30000.0, 0));
        // The cut clips are off their track and owned by whoever took them off
        // (an undo record in the program): here the test.
        for (CClip* removed : views.project.removed)
            DeleteMyObject(removed);
    }  // the clipboard's copies go with it
    const int pasted = static_cast<int>(views.project.added.size());
    EXPECT_GE(pasted, 2 + 2 + 2);  // two pieces of the cut, two clips per paste
    views.project.tracksByKind.clear();
    views.project.added.clear();
    track.reset();  // the pieces and pasted copies go with their track
    EXPECT_GT(made, 6);
    EXPECT_EQ(destroyed, made);  // each clip freed once: none leaked, none twice
}

TEST_F(ClipboardTest, WholeClipRangesWidenTheSelectionToEachClipAndCopyWholeMeasuresFromTheEarliest)
{
    Place(500.0, 1000.0);
    Place(3000.0, 1000.0);
    Selection selection;
    selection.Set(2000.0, 3500.0);
    selection.firstTrackIndex = 3;
    selection.lastTrackIndex = 5;
    std::vector<std::unique_ptr<CTrackSelRect>> ranges;
    CClipboard::MakeWholeClipRanges(ranges, selected, selection);
    ASSERT_EQ(ranges.size(), 2u);
    const double expected[2][2] = {{500.0, 3500.0}, {2000.0, 4000.0}};
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_DOUBLE_EQ(ranges[i]->GetStart(), expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(ranges[i]->GetEnd(), expected[i][1]) << i;
        EXPECT_DOUBLE_EQ(ranges[i]->startRealTime, expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(ranges[i]->endRealTime, expected[i][1]) << i;
        EXPECT_TRUE(ranges[i]->IsActive());
        EXPECT_EQ(ranges[i]->firstTrackIndex, 3);
        EXPECT_EQ(ranges[i]->lastTrackIndex, 5);
    }

    std::vector<CTrackSelRect*> whole;
    for (const auto& r : ranges)
        whole.push_back(r.get());
    views.project.commandID = kCommandCopyWhole;
    CClipboard board;
    ASSERT_TRUE(board.Copy(selected, &selection, &whole));
    ASSERT_EQ(board.GetCount(), 2) << "both clips are taken whole";
    EXPECT_DOUBLE_EQ(static_cast<RangeClip*>(board.GetEntry(0).clip)->length, 1000.0);
    EXPECT_DOUBLE_EQ(static_cast<RangeClip*>(board.GetEntry(1).clip)->length, 1000.0);
    EXPECT_DOUBLE_EQ(board.GetEntry(0).pasteOffset, 0.0);
    EXPECT_DOUBLE_EQ(board.GetEntry(1).pasteOffset, 2500.0) << "the later clip keeps its distance";
}

TEST_F(ClipboardTest, AutomationRangesWidenOverTheSelectedClipsOfTheirTrack)
{
    Place(1000.0, 1000.0);
    Place(5000.0, 1000.0);
    const auto id = static_cast<std::int32_t>(track->GetTrackID());
    struct Case
    {
        std::int32_t track;
        double start, end;
        double widenedStart, widenedEnd, offset;
        bool keepsPoints;
    };
    const Case cases[] = {
        {id, 1500.0, 1800.0, 1000.0, 2000.0, 0.0, false},    // inside the earliest clip
        {id, 5500.0, 7000.0, 5000.0, 7000.0, 4000.0, false}, // begins inside a later clip
        {id, 3000.0, 4000.0, 3000.0, 4000.0, 0.0, true},     // meets no clip
        {id + 1, 1500.0, 1800.0, 1500.0, 1800.0, 0.0, true}, // another track's
    };
    TClipboardAutomation ranges;
    for (const Case& c : cases)
    {
        TClipboardAutomationRange r;
        r.sourceTrack = c.track;
        r.start = c.start;
        r.end = c.end;
        r.points.resize(2);
        r.endValue = 0.7;
        ranges.ranges.push_back(r);
    }
    TClipboardAutomation out;
    CClipboard::ExtendAutomationToClips(out, selected, ranges);
    ASSERT_EQ(out.ranges.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        const TClipboardAutomationRange& r = out.ranges[i];
        EXPECT_DOUBLE_EQ(r.start, c.widenedStart) << i;
        EXPECT_DOUBLE_EQ(r.end, c.widenedEnd) << i;
        EXPECT_DOUBLE_EQ(r.pasteOffset, c.offset) << i;
        EXPECT_EQ(r.points.size(), c.keepsPoints ? 2u : 0u) << i;
    }
    EXPECT_DOUBLE_EQ(out.earliest, 1000.0);
    EXPECT_DOUBLE_EQ(out.latest, 7000.0);
}
