// The views' notices in the real arrangement window reach the project's view
// observer: a press and release on a track body selects the track (Ctrl adds
// or takes it away) and places the caret at the time under it, a header
// resize snaps near 50 pixels and moves the selected tracks with Shift, a
// double click on a MIDI track's body adds a clip as one undo set, the press
// flags are kept, and a track added later is heard as well.
// Screenshots go to test-output/projectwindow/.
#include "ProgramWindowFixture.h"

#include "ArrangementZoom.h"
#include "CAllTracks.h"
#include "CProject.h"
#include "CTrack.h"
#include "ProgramEditing.h"
#include "ProgramWindowNotices.h"
#include "ProjectEditor.h"
#include "ProjectLayout.h"
#include "ProjectObserver.h"
#include "ProjectWindowInstall.h"
#include "ResizeMoveHelper.h"
#include "TrackBody.h"

#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace
{
class ViewNotices : public windowtest::ProgramWindowFixture
{
protected:
    void SetUp() override
    {
        if (!ctltest::HaveDisplay())
            GTEST_SKIP() << "no display";
        ProgramWindowFixture::SetUp();
    }

    void Open()
    {
        MakeProject();
        OpenWindow(false);
        panes = project->GetWindowPanes();
        ASSERT_NE(nullptr, panes);
        editing = GetProgramEditing(*panes);
        ASSERT_NE(nullptr, editing);
    }

    CTrack* Track(int index) { return model->AllTracks().GetTrackAtIndex(index); }

    static CTrackBody* BodyOf(CTrack& track)
    {
        std::function<CTrackBody*(juce::Component*)> find = [&](juce::Component* c) -> CTrackBody* {
            if (c == nullptr)
                return nullptr;
            if (auto* body = dynamic_cast<CTrackBody*>(c))
                return body;
            for (juce::Component* child : c->getChildren())
                if (CTrackBody* body = find(child))
                    return body;
            return nullptr;
        };
        return find(track.GetBodyFrame());
    }

    // A press and release at x on a track's body with keys held.
    void ClickBody(int index, int x, int keyFlags)
    {
        CTrack* track = Track(index);
        ASSERT_NE(nullptr, track);
        CTrackBody* body = BodyOf(*track);
        ASSERT_NE(nullptr, body) << index;
        const POINT at{x, 10};
        body->OnMouse(kGuiMouseLeftDown, at, keyFlags, ctltest::MouseAt(*body, x, 10));
        body->OnMouse(kGuiMouseLeftUp, at, keyFlags, ctltest::MouseAt(*body, x, 10));
    }

    std::set<int> Selected()
    {
        std::set<int> out;
        for (int i = 0; i < model->AllTracks().GetTrackCount(); ++i)
            if (Track(i)->IsSelected())
                out.insert(i);
        return out;
    }

    IProjectWindowPanes* panes = nullptr;
    CProgramEditing* editing = nullptr;
};
} // namespace

TEST_F(ViewNotices, BodyClicksSelectTracksAndPlaceTheCaret)
{
    Open();
    struct Case
    {
        int track;
        int keys;
        std::set<int> selected;
    };
    const Case cases[] = {
        {2, 0, {2}},
        {0, kGuiKeyCtrl, {0, 2}},
        {2, kGuiKeyCtrl, {0}}, // Ctrl on a selected track takes it away
        {1, 0, {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.track << " keys " << c.keys);
        ClickBody(c.track, 150, c.keys);
        EXPECT_EQ(c.selected, Selected());
    }
    // The caret went to the clicked track at the time under the pointer.
    const double msPerPixel = pvlayout::MsPerPixel(project->GetZoomLevel());
    ClickBody(3, 400, 0);
    EXPECT_EQ(3, model->Editor().Caret().trackIndex);
    EXPECT_NEAR(400 * msPerPixel, model->Editor().Caret().realTime, msPerPixel);
    Screenshot("notices-track-clicked.png");
}

TEST_F(ViewNotices, HeaderResizesSnapNearFiftyAndShiftTakesTheSelection)
{
    Open();
    CAllTracks& list = model->AllTracks();
    auto resize = [&](int index, int distance, bool first, bool final, bool shift) {
        TrackResizeNotice notice;
        notice.distance = distance;
        notice.heightAtPress = list.GetTrackHeightAt(index);
        notice.trackNumber = Track(index)->GetTrackNumber();
        notice.firstMove = first;
        notice.final = final;
        notice.shift = shift;
        // As the header's press helper sends it through its track.
        Track(index)->SendNotification(1014, &notice);
    };
    const int start = list.GetTrackHeightAt(0);
    // Dragged to within 3 pixels of 50 the track takes 50; 4 away it keeps the drag.
    resize(0, 50 - start + 3, true, false, false);
    EXPECT_EQ(50, list.GetTrackHeightAt(0));
    resize(0, 50 - start + 4, false, true, false);
    EXPECT_EQ(54, list.GetTrackHeightAt(0));
    char text[256] = {};
    MyLoadString("UNDO_ResizeTrack", text, sizeof text);
    EXPECT_STREQ(text, undo.GetUndoSetName());

    // Shift on a selected track: the selected tracks follow, the others stay.
    ClickBody(1, 10, 0);
    ClickBody(2, 10, kGuiKeyCtrl);
    ASSERT_EQ((std::set<int>{1, 2}), Selected());
    const int other = list.GetTrackHeightAt(3);
    const int h1 = list.GetTrackHeightAt(1);
    const int h2 = list.GetTrackHeightAt(2);
    resize(1, 20, true, true, true);
    EXPECT_EQ(h1 + 20, list.GetTrackHeightAt(1));
    EXPECT_EQ(h2 + 20, list.GetTrackHeightAt(2));
    EXPECT_EQ(other, list.GetTrackHeightAt(3));
    Screenshot("notices-tracks-resized.png");
}

TEST_F(ViewNotices, DoubleClickAddsAClipFlagsAreKeptAndNewTracksAreHeard)
{
    Open();
    // The MIDI track (index 3): a double click on its body adds an empty clip, one undo set.
    ClickBody(3, 10, 0);
    CTrack* midi = Track(3);
    const std::size_t before = midi->GetClipsInRange(0.0, CProjectEditor::kWholeTimeLine).size();
    CTrackBody* body = BodyOf(*midi);
    ASSERT_NE(nullptr, body);
    body->OnMouse(kGuiMouseLeftDoubleClick, POINT{10, 10}, 0, ctltest::MouseAt(*body, 10, 10));
    EXPECT_EQ(before + 1, midi->GetClipsInRange(0.0, CProjectEditor::kWholeTimeLine).size());
    char text[256] = {};
    MyLoadString("UNDO_AddClip", text, sizeof text);
    EXPECT_STREQ(text, undo.GetUndoSetName());
    undo.Undo();
    EXPECT_EQ(before, midi->GetClipsInRange(0.0, CProjectEditor::kWholeTimeLine).size());

    // The press flags: low and high halves of the value.
    CProjectObserver& observer = editing->ViewObserver();
    struct Flags
    {
        std::uintptr_t value;
        bool low, high;
    };
    for (const Flags& f : {Flags{0x10001, true, true}, Flags{0x10000, false, true}, Flags{1, true, false},
                           Flags{0, false, false}})
    {
        Track(0)->SendNotification(1023, reinterpret_cast<void*>(f.value));
        EXPECT_EQ(f.low, observer.GetEventFlagLow()) << f.value;
        EXPECT_EQ(f.high, observer.GetEventFlagHigh()) << f.value;
    }

    // A track added now is heard once the list has announced it.
    CTrack* added = model->Editor().AddAudioTrack(4, false);
    ASSERT_NE(nullptr, added);
    const int index = model->AllTracks().GetFlatIndex(added);
    ASSERT_GE(index, 0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    ClickBody(index, 20, 0);
    EXPECT_EQ((std::set<int>{index}), Selected());
}

TEST(ViewNoticeRecords, TheViewsRecordsBecomeTheObserversRecords)
{
    struct ResizeCase
    {
        bool first, final, shift, selected;
        int phase, scope;
    };
    const ResizeCase resizes[] = {
        {true, false, false, false, TTrackResizeEvent::kStart, TTrackResizeEvent::kDraggedTrack},
        {false, false, true, true, TTrackResizeEvent::kDrag, TTrackResizeEvent::kSelectedTracks},
        {false, true, true, false, TTrackResizeEvent::kDrag, TTrackResizeEvent::kDraggedTrack},
    };
    for (const ResizeCase& c : resizes)
    {
        TrackResizeNotice notice;
        notice.distance = -12;
        notice.firstMove = c.first;
        notice.final = c.final;
        notice.shift = c.shift;
        const TTrackResizeEvent event = pvnotices::ResizeEventOf(notice, 5, c.selected);
        EXPECT_EQ(c.phase, event.phase);
        EXPECT_EQ(c.scope, event.scope);
        EXPECT_EQ(5, event.trackIndex);
        EXPECT_EQ(-12, event.distance);
        EXPECT_EQ(c.final, event.scrollIntoView);
        EXPECT_TRUE(event.withUndo);
    }
    TrackCaretNotice caret;
    caret.x = -4;
    caret.lane = 2;
    caret.flags = 1;
    const TCaretEvent event = pvnotices::CaretEventOf(caret, 7);
    EXPECT_EQ(0, event.x) << "never left of the start";
    EXPECT_EQ(2, event.lane);
    EXPECT_EQ(7, event.track);
    EXPECT_LT(event.realTime, 0.0) << "the time comes from x and the zoom";
    EXPECT_TRUE(event.noPlayMove);
    EXPECT_FALSE(pvnotices::HasSelectionModifier(0));
    EXPECT_TRUE(pvnotices::HasSelectionModifier(kGuiKeyShift));
    EXPECT_TRUE(pvnotices::HasSelectionModifier(kGuiKeyCtrl));
    EXPECT_FALSE(pvnotices::HasSelectionModifier(16));
}
