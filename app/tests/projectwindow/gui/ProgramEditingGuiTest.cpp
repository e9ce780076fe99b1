// The editing classes in the real arrangement window, built as the program
// builds it over a project made in the test (three audio tracks with sox-made
// clips, a MIDI track, markers at 4 and 8 s, a loop): zoom keeping its anchor,
// the rubber band selecting the clips it covers, the locate commands moving
// the play position and the caret to markers, the add-track menu adding real
// tracks with undo, snapping to the nearest line, live MIDI following the
// selection, and a load showing the file's markers and loop. Screenshots go
// to test-output/projectwindow/.
#include "ProgramWindowFixture.h"

#include "AddTrackMenu.h"
#include "AllTracksEditList.h"
#include "CClip.h"
#include "CommandStates.h"
#include "CMainGroup.h"
#include "CMixMasterBar.h"
#include "CPCMAudTrack.h"
#include "ProgramEditing.h"
#include "ProjectLayout.h"
#include "ProjectWindowInstall.h"
#include "ProjectWindowLayout.h"
#include "ProjectWindowTransport.h"
#include "TimeRuler.h"
#include "TrackListHost.h"
#include "TrackViewServices.h"
#include "RulerMarkerWidget.h"
#include "SnapSettings.h"
#include "TrackEffectViews.h"
#include "TrackTypes.h"
#include "TrackViews.h"

#include "controls/GuiButton.h"
#include "controls/ToolkitControlFactory.h"
#include "menus/VyoPopupMenu.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/LanguageStrings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class ProgramEditingWindow : public windowtest::ProgramWindowFixture
{
protected:
    // The window over the model, as the start-up makes it, and its editing.
    void OpenWindow(bool withRanges)
    {
        ProgramWindowFixture::OpenWindow(withRanges);
        panes = project->GetWindowPanes();
        ASSERT_NE(nullptr, panes);
        rulerHost = dynamic_cast<ITimeRulerHost*>(panes);
        ASSERT_NE(nullptr, rulerHost);
        editing = GetProgramEditing(*panes);
        ASSERT_NE(nullptr, editing) << "a window with an editor has its editing";
    }

    bool Run(int id)
    {
        bool handled = false;
        const bool result = editing->RunCommand(id, handled);
        EXPECT_TRUE(handled) << id;
        return result;
    }

    // A track's vertical middle in content pixels.
    int MiddleOf(int index)
    {
        return model->AllTracks().GetTrackTopAt(index) + model->AllTracks().GetTrackHeightAt(index) / 2;
    }

    int PixelOf(double ms) { return static_cast<int>(ms / pvlayout::MsPerPixel(project->GetZoomLevel())); }

    IProjectWindowPanes* panes = nullptr;
    ITimeRulerHost* rulerHost = nullptr;
    CProgramEditing* editing = nullptr;
};

std::vector<int> SelectedTrackIndexes(CProgramModel& model)
{
    std::vector<int> indexes;
    for (CClip* clip : model.Editor().GetSelectedClips())
        indexes.push_back(model.AllTracks().GetFlatIndex(clip->GetTrack()));
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}
} // namespace

TEST_F(ProgramEditingWindow, ZoomKeepsItsAnchorInViewAndTheProjectFollowsTheLevel)
{
    MakeProject();
    OpenWindow(false);
    const int width = project->GetVisibleTimeWidth();
    ASSERT_GT(width, 200);
    struct Case
    {
        double anchorMs;
        int scroll;
        int command;
    };
    const Case cases[] = {
        {3000.0, 0, 17029},    // zoom in on a time left of the centre
        {500.0, 0, 17029},     // zoom in near the start
        {3000.0, 0, 17030},    // zoom out: the start of the arrangement holds it
        {9000.0, 200, 17029},  // scrolled, the anchor right of the centre
        {14600.0, 300, 17030}, // scrolled, the anchor at the centre stays there
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.anchorMs);
        editing->Zoom().SetZoomLevel(pvlayout::kDefaultZoomLevel);
        editing->Zoom().Preferences().zoomMode = 0;
        editing->Zoom().SetLastClickedTime(c.anchorMs);
        panes->SetHorizontalScroll(c.scroll);
        const int levelBefore = project->GetZoomLevel();
        ASSERT_EQ(levelBefore, editing->Zoom().GetZoomLevel());
        const int xBefore = PixelOf(c.anchorMs) - panes->GetHorizontalScroll();
        ASSERT_TRUE(Run(c.command));
        const int levelAfter = project->GetZoomLevel();
        EXPECT_EQ(levelBefore + (c.command == 17029 ? -1 : 1), levelAfter);
        EXPECT_EQ(levelAfter, editing->Zoom().GetZoomLevel()) << "the window and the zoom agree on the level";
        EXPECT_EQ(levelAfter, model->Editor().GetZoomLevel());
        const int xAfter = PixelOf(c.anchorMs) - panes->GetHorizontalScroll();
        EXPECT_GE(xAfter, 0);
        EXPECT_LE(xAfter, width);
        // The anchor is pulled toward the centre by at most an eighth of the view;
        // only the start of the arrangement (scroll 0) stops it short of that.
        const int pulled = xBefore + std::clamp(width / 2 - xBefore, -width / 8, width / 8);
        if (panes->GetHorizontalScroll() > 0)
            EXPECT_NEAR(pulled, xAfter, 2);
        else
            EXPECT_LE(xAfter, pulled + 2);
    }

    // Zoom to the project: the whole project fits the view, from the start.
    panes->SetHorizontalScroll(300);
    ASSERT_TRUE(Run(17031));
    EXPECT_EQ(0, panes->GetHorizontalScroll());
    const double length = project->MainGroup().Length(0, 0.0, 0);
    EXPECT_EQ(CArrangementZoom::LevelToFit(length, width), project->GetZoomLevel());
    EXPECT_LE(PixelOf(length), width);
    Screenshot("editing-zoomed-to-project.png");
}

TEST_F(ProgramEditingWindow, RubberBandSelectsTheClipsItCovers)
{
    MakeProject();
    OpenWindow(false);
    ITrackViewHost* host = TrackViewHost();
    ASSERT_NE(nullptr, host);
    // Clips: track 0 at 1-3 s, track 1 at 2-4 s, track 2 at 3-5 s; track 3 (MIDI) is empty.
    struct Case
    {
        const char* band;
        double fromMs, toMs;
        int fromTrack, toTrack;
        std::vector<int> selected;
    };
    const Case cases[] = {
        {"1.5-2.5 s over tracks 0 and 1", 1500.0, 2500.0, 0, 1, {0, 1}},
        {"3.2-3.8 s over tracks 0 to 2", 3200.0, 3800.0, 0, 2, {1, 2}},
        {"dragged right to left and bottom to top", 4500.0, 2500.0, 2, 1, {1, 2}},
        {"over the empty MIDI track", 500.0, 6000.0, 3, 3, {}},
        {"before every clip", 100.0, 800.0, 0, 2, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.band);
        panes->DeselectAll();
        ASSERT_TRUE(model->Editor().GetSelectedClips().empty());
        const juce::Point<int> press(PixelOf(c.fromMs), MiddleOf(c.fromTrack));
        const juce::Point<int> now(PixelOf(c.toMs), MiddleOf(c.toTrack));
        // As the body sends it: the press, the growing rectangle, the release.
        host->SelectInRect(1, press.x, press.y, 0, 0, 0, false);
        for (const float f : {0.3f, 0.7f, 1.0f})
        {
            const juce::Point<int> at = press + ((now - press).toFloat() * f).toInt();
            host->SelectInRect(2, std::min(press.x, at.x), std::min(press.y, at.y), std::abs(at.x - press.x),
                               std::abs(at.y - press.y), 0, f == 0.3f);
        }
        const bool selected = host->SelectInRect(3, 0, 0, 0, 0, 0, false);
        EXPECT_EQ(c.selected, SelectedTrackIndexes(*model));
        EXPECT_TRUE(selected) << "the band stays as the range";
        double start = 0.0, end = 0.0;
        ASSERT_TRUE(rulerHost->GetTimeSelection(start, end));
        // Its edges are the dragged times on the grid.
        const double reach = pvlayout::MsPerPixel(project->GetZoomLevel()) * 2 + panes->GetSnapLength() + 1.0;
        EXPECT_NEAR(std::min(c.fromMs, c.toMs), start, reach);
        EXPECT_NEAR(std::max(c.fromMs, c.toMs), end, reach);
        EXPECT_DOUBLE_EQ(start, panes->SnapTime(start)) << "on a grid line";
        EXPECT_DOUBLE_EQ(end, panes->SnapTime(end)) << "on a grid line";
        if (c.selected.size() == 2 && c.fromTrack == 0)
            Screenshot("editing-rubber-band.png");
    }
    EXPECT_FALSE(undo.CanUndo()) << "a selection is not an edit";
}

TEST_F(ProgramEditingWindow, LocateCommandsGoToTheMarkers)
{
    MakeProject();
    OpenWindow(false);
    ASSERT_EQ(3, model->RulerMarkers()->GetMarkerCount()) << "the start marker, Verse at 4 s, Chorus at 8 s";
    // The project ends at 5 s: markers in it move the play position, one after it the caret too.
    struct Case
    {
        const char* what;
        double from;
        int command;
        double to;
        bool caretMoves;
    };
    const Case cases[] = {
        {"next from 0.1 s", 100.0, 13002, 4000.0, false},
        {"previous within 300 ms of Verse", 4100.0, 13001, 0.0, false},
        {"previous 500 ms after Verse", 4500.0, 13001, 4000.0, false},
        {"next exactly at Verse", 4000.0, 13002, 4000.0, false},
        {"next after the end of the project", 4500.0, 13002, 8000.0, true},
        {"marker 1 by its menu entry", 0.0, 20501, 4000.0, false},
        {"marker 2 by its menu entry", 0.0, 20502, 8000.0, true},
        {"to the start", 7000.0, 13003, 0.0, true},
        {"to the end", 100.0, 13004, 5000.0, true},
    };
    model->Editor().SelectTrack(1, true, -1, true, false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        panes->SetPlayPosition(c.from);
        rulerHost->SetCaretTime(model->Editor().MusicalTime(1234.0));
        ASSERT_NEAR(c.from, panes->GetPlayPosition(), 1.0);
        ASSERT_TRUE(Run(c.command));
        EXPECT_NEAR(c.to, panes->GetPlayPosition(), 1.0);
        const double caret = model->Editor().RealTime(panes->GetCaretTime());
        if (c.caretMoves)
        {
            EXPECT_NEAR(c.to, caret, 1.0);
            EXPECT_EQ(1, model->Editor().Caret().trackIndex) << "on the selected track";
        }
        else
        {
            EXPECT_NEAR(1234.0, caret, 1.0);
        }
    }
    Screenshot("editing-located.png");
}

TEST_F(ProgramEditingWindow, AddTrackMenuAddsTracksOfTheChosenKindWithUndo)
{
    MakeProject();
    OpenWindow(false);
    // The menu holds a button for every kind.
    const std::unique_ptr<VyoPopupMenu> menu = editing->AddTrackMenu().BuildMenu();
    ASSERT_NE(nullptr, menu);
    struct Case
    {
        int command;
        int kind;
    };
    const Case cases[] = {
        {14000, kTrackAudio}, {14001, kTrackMIDI}, {14004, kTrackSend}, {14005, kTrackSubmix}, {14006, kTrackOutput},
    };
    CAllTracks& tracks = model->AllTracks();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        const int before = tracks.GetTrackCount();
        // A choice from the menu runs as the window's command.
        editing->AddTrackMenu().HandleMenuResult(c.command);
        ASSERT_EQ(before + 1, tracks.GetTrackCount());
        CTrack* added = tracks.GetTrackAtIndex(before);
        ASSERT_NE(nullptr, added);
        EXPECT_EQ(c.kind, added->GetKind());
        EXPECT_TRUE(added->IsSelected());
        ASSERT_TRUE(undo.CanUndo());
        undo.Undo();
        EXPECT_EQ(before, tracks.GetTrackCount()) << "one undo step takes the track away";
        undo.Redo();
        ASSERT_EQ(before + 1, tracks.GetTrackCount());
        EXPECT_EQ(c.kind, tracks.GetTrackAtIndex(before)->GetKind());
    }
    // Insert puts the track at the current track.
    model->Editor().SelectTrack(1, true, -1, true, false);
    ASSERT_TRUE(Run(14008));
    EXPECT_EQ(kTrackMIDI, tracks.GetTrackAtIndex(1)->GetKind());
    // The video track goes at the end of the list.
    const int count = tracks.GetTrackCount();
    ASSERT_TRUE(Run(14003));
    ASSERT_EQ(count + 1, tracks.GetTrackCount());
    EXPECT_EQ(kTrackVideo, tracks.GetTrackAtIndex(count)->GetKind());
    Screenshot("editing-tracks-added.png");
}

TEST_F(ProgramEditingWindow, SnapGoesToTheNearestLineAndTheTimeLineModeFollowsItsCommands)
{
    MakeProject();
    OpenWindow(false);
    // Quarter notes at 120 BPM: lines every 500 ms.
    ASSERT_TRUE(Run(17016));
    CTimeGrid* ruler = editing->Ruler();
    ASSERT_NE(nullptr, ruler);
    EXPECT_EQ(snap::SettingForCommand(17016), ruler->GetSnapSetting());
    EXPECT_EQ(snap::SettingForCommand(17016), editing->Snap().GetSnapLevel());
    char caption[256] = {};
    MyLoadString(snap::NameKey(snap::SettingForCommand(17016)).c_str(), caption, sizeof caption);
    EXPECT_EQ(std::string(caption), editing->GetSnapCaption());
    struct Case
    {
        double time, snapped;
    };
    const Case cases[] = {
        {740.0, 500.0}, {760.0, 1000.0}, {1000.0, 1000.0}, {0.0, 0.0}, {1249.0, 1000.0}, {1251.0, 1500.0},
        {2500.0, 2500.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.snapped, panes->SnapTime(c.time)) << c.time;
    // Snap off and back on keeps the level.
    ASSERT_TRUE(Run(17007));
    EXPECT_EQ(0, ruler->GetSnapSetting());
    ASSERT_TRUE(Run(17007));
    EXPECT_EQ(snap::SettingForCommand(17016), ruler->GetSnapSetting());

    // The menu ticks the mode the ruler shows.
    auto ticked = [this](int id) {
        pvcmd::CommandStateFacts facts;
        facts.hasProject = facts.projectReady = true;
        editing->FillCommandFacts(facts);
        return pvcmd::IsCommandTicked(id, facts);
    };
    ASSERT_TRUE(Run(17005));
    EXPECT_EQ(ruler::kModeClock, ruler->GetDisplayMode());
    EXPECT_TRUE(ticked(17005));
    EXPECT_FALSE(ticked(17004));
    ASSERT_TRUE(Run(17004));
    EXPECT_EQ(ruler::kModeMeasures, ruler->GetDisplayMode());
    EXPECT_TRUE(ticked(17004));
    EXPECT_FALSE(ticked(17005));
    const bool timeMode = project->GetTimeMode();
    ASSERT_TRUE(Run(17006));
    EXPECT_NE(timeMode, project->GetTimeMode());
    ASSERT_TRUE(undo.CanUndo());
    undo.Undo();
    EXPECT_EQ(timeMode, project->GetTimeMode()) << "the project's time mode is one undo step";
}

TEST_F(ProgramEditingWindow, LiveMidiFollowsTheSelectedTrack)
{
    MakeProject();
    OpenWindow(false);
    ASSERT_NE(nullptr, model->Editor().AddMIDITrack(4, false));
    CTrack* first = model->AllTracks().GetTrackAtIndex(3);
    CTrack* second = model->AllTracks().GetTrackAtIndex(4);
    ASSERT_EQ(kTrackMIDI, first->GetKind());
    ASSERT_EQ(kTrackMIDI, second->GetKind());
    // A click on a track body selects the track (the arrangement's host).
    struct Case
    {
        int clicked;
        bool firstHears, secondHears;
    };
    const Case cases[] = {{4, false, true}, {3, true, false}, {0, true, false}, {4, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.clicked);
        ITrackListHost* listHost = model->AllTracks().GetHost();
        ASSERT_NE(nullptr, listHost);
        listHost->SelectTrack(c.clicked);
        EXPECT_EQ(c.firstHears, first->IsMonitoring());
        EXPECT_EQ(c.secondHears, second->IsMonitoring());
    }
}

TEST_F(ProgramEditingWindow, LoadShowsTheMarkersAndLoopOfTheFile)
{
    MakeProject();
    OpenWindow(true);
    const std::string made = Save("Made.plv10");
    model->NewProject();
    ASSERT_NE(nullptr, editing->MarkerWidgets());
    EXPECT_EQ(model->RulerMarkers()->GetMarkerCount(), editing->MarkerWidgets()->GetCount());
    Load(made);
    CRulerMarkers* markers = model->RulerMarkers();
    ASSERT_EQ(3, markers->GetMarkerCount());
    EXPECT_EQ(3, editing->MarkerWidgets()->GetCount()) << "the ruler shows the file's markers";
    for (int i = 0; i < markers->GetMarkerCount(); ++i)
    {
        TRulerMarkerRecord record;
        ASSERT_TRUE(markers->GetMarkerAtIndex(i, record));
        EXPECT_NE(nullptr, editing->MarkerWidgets()->FindWidget(record.event.ID)) << i;
    }
    ProjectWindowTransport* transport = editing->Transport();
    ASSERT_NE(nullptr, transport);
    const transport::SectionRange& loop = transport->GetMixMasterBar().GetLoopSection();
    EXPECT_TRUE(loop.IsShown());
    EXPECT_NEAR(2000.0, loop.GetStart(), 0.5);
    EXPECT_NEAR(6000.0, loop.GetEnd(), 0.5);
    Screenshot("editing-loaded.png");
}

TEST_F(ProgramEditingWindow, HeaderButtonsShowTheMasterTrackAndThePerformancePanel)
{
    MakeProject();
    OpenWindow(false);
    auto* add = dynamic_cast<GuiButton*>(panes->FindPane("add track button"));
    auto* master = dynamic_cast<GuiButton*>(panes->FindPane("show master track button"));
    auto* performance = dynamic_cast<GuiButton*>(panes->FindPane("toggle performance panel button"));
    ASSERT_NE(nullptr, add);
    ASSERT_NE(nullptr, master);
    ASSERT_NE(nullptr, performance);
    // Left to right above the track headers: add track at 3, the master button 3 after it, the panel's at the end.
    EXPECT_EQ(3, add->getX());
    EXPECT_EQ(add->getRight() + 3, master->getX());
    ASSERT_NE(nullptr, performance->getParentComponent());
    EXPECT_EQ(performance->getParentComponent()->getWidth(), performance->getRight());

    // Without a master track the button does nothing, and records nothing.
    CProjectEditor& editor = model->Editor();
    master->SendClick();
    EXPECT_FALSE(editor.IsMasterTrackShown());
    EXPECT_FALSE(undo.CanUndo());
    // A master track kept out of view, as a loaded project has it.
    CTrack* masterTrack = CArrangementTrackFactory().CreateTrack(kTrackMaster);
    ASSERT_NE(nullptr, masterTrack);
    ASSERT_GE(model->AllTracks().InsertTrack(masterTrack, 0, false), 0);
    editor.ShowMasterTrack(false);
    ASSERT_FALSE(editor.IsMasterTrackShown());
    const int tracks = model->AllTracks().GetTrackCount();
    // The master button shows and hides the master track, each press one undo set.
    master->SendClick();
    EXPECT_TRUE(editor.IsMasterTrackShown());
    EXPECT_EQ(tracks + 1, model->AllTracks().GetTrackCount());
    Screenshot("editing-master-shown.png");
    char text[256] = {};
    MyLoadString("UNDO_ShowMasterTrack", text, sizeof text);
    EXPECT_STREQ(text, undo.GetUndoSetName());
    master->SendClick();
    EXPECT_FALSE(editor.IsMasterTrackShown());
    MyLoadString("UNDO_HideMasterTrack", text, sizeof text);
    EXPECT_STREQ(text, undo.GetUndoSetName());
    undo.Undo();
    EXPECT_TRUE(editor.IsMasterTrackShown()) << "undo shows it again";
    undo.Undo();
    EXPECT_FALSE(editor.IsMasterTrackShown());
    EXPECT_EQ(tracks, model->AllTracks().GetTrackCount());

    // The panel's button shows and hides the performance panel's place.
    const bool visible = project->IsPerformancePanelVisible();
    performance->SendClick();
    EXPECT_NE(visible, project->IsPerformancePanelVisible());
    performance->SendClick();
    EXPECT_EQ(visible, project->IsPerformancePanelVisible());
}

TEST_F(ProgramEditingWindow, MarkerCommandsAddAndDeleteWithOneUndoStepEach)
{
    MakeProject();
    OpenWindow(false);
    CRulerMarkers& markers = *model->RulerMarkers();
    ASSERT_EQ(3, markers.GetMarkerCount());
    // Stopped, a marker goes at the play position.
    panes->SetPlayPosition(2500.0);
    ASSERT_TRUE(Run(13022));
    ASSERT_EQ(4, markers.GetMarkerCount());
    TRulerMarkerRecord record;
    ASSERT_TRUE(markers.GetMarkerAtIndex(1, record));
    EXPECT_NEAR(2500.0, record.event.Time, 0.5);
    EXPECT_EQ(4, editing->MarkerWidgets()->GetCount()) << "the ruler shows it";
    ASSERT_TRUE(undo.CanUndo());
    undo.Undo();
    EXPECT_EQ(3, markers.GetMarkerCount());
    // Delete all keeps the start marker.
    ASSERT_TRUE(Run(13024));
    EXPECT_EQ(1, markers.GetMarkerCount());
    EXPECT_EQ(1, editing->MarkerWidgets()->GetCount());
    undo.Undo();
    EXPECT_EQ(3, markers.GetMarkerCount()) << "the markers come back in one step";
}
