// The arrangement window over a real project: an audio track with a clip of a
// sox-made sound, a MIDI track and ruler markers. Its panes exist with their
// names and places, the tracks' frames live in its header column and track
// bodies, zooming keeps the anchor time, scrolling moves headers and bodies
// together, the transport docks at the top, and files dropped on a track
// become clips; a screenshot is saved under test-output/projectwindow/.
#include "../../tracks/AudioTrackTestSupport.h"
#include "../../toolkit/controls/ControlsTestSupport.h"
#include "../../transport/gui/TransportGuiSupport.h"

#include "AllTracksEditList.h"
#include "CAllTracks.h"
#include "CProject.h"
#include "ProjectEditor.h"
#include "ProjectLayout.h"
#include "ProjectWindowInstall.h"
#include "RulerMarkerWidget.h"
#include "RulerMarkers.h"
#include "SoundClipSupport.h"
#include "TrackViewServices.h"
#include "TrackViews.h"

#include "utilities/LanguageStrings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
struct WindowWorld : audiotest::World
{
    WindowWorld()
        : edits(list.AsEditList()), editor(edits, undo, &factory, mixer->GetTempoMap()),
          markers(*mixer->GetTempoMap())
    {
        ctltest::UseDefaultSkin();
        std::string texts = PV_ENGLISH_TEXTS;
        SetStringFile(texts.data());
        InstallTrackViews();
        Tracks().trackList = &list.AsTrackList();
        Tracks().project = &project;
        list.SetNotifier(&project);
        markers.AddStartMarker();

        dir = std::filesystem::temp_directory_path() / ("pv-window-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        wav = (dir / "Take.wav").string();
        soxOk = std::system(("sox -n -r 44100 -c 2 -b 16 '" + wav + "' synth 4 sine 440 >/dev/null 2>&1").c_str()) == 0;
    }
    ~WindowWorld()
    {
        editor.DeselectClips();
        // The window lets go of the list's frames before the tracks go.
        project.SetWindowPanes(nullptr);
        list.SetNotifier(nullptr);
        // A MIDI track owns its instrument buttons and the track base deletes
        // them again: the base is kept from the second deletion here.
        for (int i = 0; i < list.GetTrackCount(); ++i)
            if (CTrack* track = list.GetTrackAtIndex(i); track != nullptr && track->GetKind() == kTrackMIDI)
                track->instrumentButton = track->instrumentArrowButton = nullptr;
        Tracks().project = nullptr;
        std::filesystem::remove_all(dir);
    }

    // A plain marker at a real time.
    void AddMarker(double timeMs, const char* name)
    {
        TRulerMarkerRecord record;
        ASSERT_TRUE(markers.GetMarkerAtIndex(0, record));
        record.event.ID = 0;
        record.event.Time = timeMs;
        record.event.IsTempoChange = record.event.IsKeyChange = record.event.IsTimeSigChange = false;
        record.data.time = timeMs;
        std::snprintf(record.data.name, sizeof record.data.name, "%s", name);
        markers.AddTempoMarker(record, false, false, false, true, false);
    }

    CTrack* Append(int kind, const char* name)
    {
        CTrack* track = factory.CreateTrack(kind);
        track->SetName(name, false);
        track->CreateTrackGui();
        edits.InsertTrack(track, -1);
        return track;
    }

    IProjectWindowPanes& Build(int width, int height)
    {
        ProjectWindowServices services;
        services.mixer = mixer.get();
        services.editor = &editor;
        services.markers = &markers;
        services.undo = &undo;
        IProjectWindowPanes& panes = InstallProjectWindowPanes(project, list, services);
        EXPECT_TRUE(project.Initialize(width, height));
        return panes;
    }

    CProject project;
    CAllTracks list;
    IEditTrackList& edits;
    CArrangementTrackFactory factory;
    CProjectEditor editor;
    CRulerMarkers markers;
    std::filesystem::path dir;
    std::string wav;
    bool soxOk = false;
};

// A project of an audio track with a clip at 1 s and a MIDI track.
struct SongWorld : WindowWorld
{
    SongWorld()
    {
        audio = Append(kTrackAudio, "Guitar");
        midi = Append(kTrackMIDI, "Keys");
        if (soxOk)
            EXPECT_TRUE(windowtest::AddSoundClip(*audio, wav, 1000.0));
    }
    CTrack* audio = nullptr;
    CTrack* midi = nullptr;
};

juce::Rectangle<int> BoundsInWindow(CProject& project, juce::Component* pane)
{
    return pane != nullptr ? project.getLocalArea(pane, pane->getLocalBounds()) : juce::Rectangle<int>();
}
} // namespace

TEST(ProjectWindowGui, ThePanesExistWithTheirNamesAndPlaces)
{
    SongWorld w;
    ASSERT_TRUE(w.soxOk) << "sox makes the clip's sound";
    IProjectWindowPanes& panes = w.Build(1280, 700);
    EXPECT_EQ(w.project.getName(), "PalaveenCustomWindow");
    for (const char* name : {"toolbar", "top container", "trackHeaderHeaderLovelyPanel", "track header header container",
                             "trackHeadersLovelyPanel", "track headers", "timeGridHorizontalLovelyPanel",
                             "timeGridBodyHorizontalContainer", "timeGridContainer", "trackBodiesContainer",
                             "trackBodyVerticalScrollbar", "timeGridHorizontalScrollbar", "performanceLovelyPanel",
                             "infoPanel"})
        EXPECT_NE(panes.FindPane(name), nullptr) << name;
    EXPECT_EQ(panes.FindPane("no such pane"), nullptr);

    const int header = w.list.GetHeaderColumnWidth();
    EXPECT_EQ(BoundsInWindow(w.project, panes.FindPane("toolbar")), juce::Rectangle<int>(0, 0, 1280, 34));
    EXPECT_EQ(BoundsInWindow(w.project, panes.FindPane("top container")), juce::Rectangle<int>(0, 34, 1280, 606));
    const juce::Rectangle<int> grid = BoundsInWindow(w.project, panes.FindPane("timeGridHorizontalLovelyPanel"));
    EXPECT_EQ(grid, juce::Rectangle<int>(header, 34, 1280 - header, 606));
    EXPECT_EQ(BoundsInWindow(w.project, panes.FindPane("timeGridContainer")).getTopLeft(),
              juce::Point<int>(header, 34)) << "the ruler on top of the grid";
    EXPECT_FALSE(panes.FindPane("performanceLovelyPanel")->isVisible());
    EXPECT_FALSE(panes.FindPane("infoPanel")->getParentComponent()->isVisible()) << "the marker pane starts hidden";

    // The tracks' frames are in the window's header column and track bodies, row by row.
    EXPECT_EQ(w.audio->GetHeaderFrame()->getParentComponent(), panes.FindPane("track headers"));
    EXPECT_EQ(w.midi->GetBodyFrame()->getParentComponent(), panes.FindPane("trackBodiesContainer"));
    const juce::Rectangle<int> audioHeader = BoundsInWindow(w.project, w.audio->GetHeaderFrame());
    const juce::Rectangle<int> midiHeader = BoundsInWindow(w.project, w.midi->GetHeaderFrame());
    const juce::Rectangle<int> midiBody = BoundsInWindow(w.project, w.midi->GetBodyFrame());
    EXPECT_EQ(audioHeader.getY(), 34 + 60);
    EXPECT_EQ(midiHeader.getY(), audioHeader.getBottom());
    EXPECT_EQ(midiBody.getY(), 34 + 50 + audioHeader.getHeight()) << "bodies below the ruler";
    EXPECT_EQ(audioHeader.getWidth(), header);

    // The marker pane and the performance panel take their room from the grid.
    w.project.SetMarkerListVisible(true);
    EXPECT_TRUE(panes.FindPane("infoPanel")->getParentComponent()->isVisible());
    EXPECT_EQ(BoundsInWindow(w.project, panes.FindPane("timeGridHorizontalLovelyPanel")).getWidth(),
              1280 - header - 270);
    w.project.SetPerformancePanelVisible(true);
    EXPECT_TRUE(panes.FindPane("performanceLovelyPanel")->isVisible());
    EXPECT_EQ(BoundsInWindow(w.project, panes.FindPane("performanceLovelyPanel")).getX(), header);
}

TEST(ProjectWindowGui, ScreenshotShowsTheClipAndTheMarkers)
{
    SongWorld w;
    ASSERT_TRUE(w.soxOk);
    w.AddMarker(4000.0, "Chorus");
    IProjectWindowPanes& panes = w.Build(1280, 700);
    // The ruler shows a widget for each marker, at its time.
    const double z = pvlayout::MsPerPixel(w.project.GetZoomLevel());
    std::vector<int> widgetXs;
    for (juce::Component* child : panes.FindPane("timeGridContainer")->getChildren())
        if (auto* marker = dynamic_cast<CTrackMarker*>(child))
            widgetXs.push_back(marker->GetX());
    std::sort(widgetXs.begin(), widgetXs.end());
    EXPECT_EQ(widgetXs, (std::vector<int>{0, static_cast<int>(4000.0 / z)}));

    juce::Component window;
    window.setSize(1280, 700);
    window.addAndMakeVisible(w.project);
    const juce::Image image = window.createComponentSnapshot(window.getLocalBounds(), true, 1.0f);
    transportgui::SavePng(image, "project-window.png");
    EXPECT_TRUE(ctltest::OutputFolder().getChildFile("project-window.png").existsAsFile());
    // The clip's body (1 s to 5 s of the first row) is drawn over the empty track area.
    const int header = w.list.GetHeaderColumnWidth();
    const int y = 34 + 50 + w.audio->GetHeaderFrame()->getHeight() / 2;
    const int inClip = header + static_cast<int>(3000.0 / z);
    const int beforeClip = header + static_cast<int>(500.0 / z);
    EXPECT_NE(image.getPixelAt(inClip, y), image.getPixelAt(beforeClip, y));
    window.removeChildComponent(&w.project);
}

TEST(ProjectWindowGui, ZoomKeysKeepTheAnchorTimeInPlace)
{
    SongWorld w;
    IProjectWindowPanes& panes = w.Build(1280, 700);
    ASSERT_EQ(w.project.GetZoomLevel(), 10);
    const double z = pvlayout::MsPerPixel(10);
    w.project.SetContentWidthForLength(600000.0);
    EXPECT_EQ(w.project.GetContentWidth(), static_cast<int>(600000.0 / z));
    w.project.SetHorizontalScroll(500);
    EXPECT_EQ(panes.GetHorizontalScroll(), 500);
    // The anchor at 15 s: pixel 750 of the content, 250 in the view.
    w.project.SetZoomAnchorTime(15000.0);
    ASSERT_TRUE(w.project.HandleKeyCommand("ZoomOut"));
    EXPECT_EQ(w.project.GetZoomLevel(), 11);
    const double z11 = pvlayout::MsPerPixel(11);
    EXPECT_EQ(panes.GetHorizontalScroll(), static_cast<int>(15000.0 / z11) - 250);
    EXPECT_NEAR(panes.FindPane("timeGridContainer")->getWidth(), 600000.0 / z11, 2.0) << "the content follows the zoom";
    ASSERT_TRUE(w.project.HandleKeyCommand("ZoomIn"));
    ASSERT_TRUE(w.project.HandleKeyCommand("ZoomIn"));
    EXPECT_EQ(w.project.GetZoomLevel(), 9);
    EXPECT_EQ(panes.GetHorizontalScroll(), static_cast<int>(15000.0 / pvlayout::MsPerPixel(9)) - 250);

    // At the end of the table the key does nothing.
    for (int i = 0; i < 40; ++i)
        w.project.HandleKeyCommand("ZoomIn");
    EXPECT_EQ(w.project.GetZoomLevel(), 0);
    EXPECT_FALSE(w.project.HandleKeyCommand("NoSuchCommand"));
}

TEST(ProjectWindowGui, ScrollingMovesHeadersAndBodiesTogether)
{
    WindowWorld w;
    for (int i = 0; i < 12; ++i)
        w.Append(i % 2 == 0 ? kTrackAudio : kTrackMIDI, ("Track " + std::to_string(i + 1)).c_str());
    IProjectWindowPanes& panes = w.Build(1280, 500);
    w.project.LayoutArrangement(w.list.GetHeaderColumnWidth());
    ASSERT_GT(w.list.GetTotalHeight(), w.project.GetTrackAreaHeight());
    juce::Component* bar = panes.FindPane("trackBodyVerticalScrollbar");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible()) << "taller content shows the vertical bar";
    CTrack* third = w.list.GetTrackAtIndex(2);
    const int headerBefore = BoundsInWindow(w.project, third->GetHeaderFrame()).getY();
    const int bodyBefore = BoundsInWindow(w.project, third->GetBodyFrame()).getY();

    ASSERT_TRUE(w.project.HandleKeyCommand("ScrollDown"));
    const int step = w.project.GetTrackAreaHeight() / 10;
    EXPECT_EQ(panes.GetVerticalScroll(), step);
    EXPECT_EQ(BoundsInWindow(w.project, third->GetHeaderFrame()).getY(), headerBefore - step);
    EXPECT_EQ(BoundsInWindow(w.project, third->GetBodyFrame()).getY(), bodyBefore - step);

    for (int i = 0; i < 50; ++i)
        w.project.HandleKeyCommand("ScrollDown");
    const int bottom = w.list.GetTotalHeight() - w.project.GetTrackAreaHeight();
    EXPECT_LE(panes.GetVerticalScroll(), bottom) << "not beyond the content";
    for (int i = 0; i < 60; ++i)
        w.project.HandleKeyCommand("ScrollUp");
    EXPECT_EQ(panes.GetVerticalScroll(), 0);

    // A window tall enough for every track hides the bar and scrolls back to the top.
    w.project.SetVerticalScroll(40);
    w.project.Resize(1280, 1400, true);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(panes.GetVerticalScroll(), 0);
}

TEST(ProjectWindowGui, TransportDocksAndTheWindowKeepsItsMinimum)
{
    SongWorld w;
    IProjectWindowPanes& panes = w.Build(1280, 700);
    juce::Component* top = panes.FindPane("top container");
    EXPECT_EQ(top->getY(), 34);
    const auto rects = w.project.AddDockRects("transport");
    ASSERT_EQ(rects.size(), 2u);
    w.project.OnPaneDocked("transport", rects[0]);
    EXPECT_EQ(w.project.GetTransportPlace(), pvwin::TransportPlace::Top);
    EXPECT_EQ(top->getY(), 94);
    EXPECT_EQ(BoundsInWindow(w.project, w.audio->GetHeaderFrame()).getY(), 154) << "the track area starts at 154";
    w.project.OnPaneDocked("transport", rects[1]);
    EXPECT_EQ(top->getY(), 34);

    w.project.Resize(100, 100);
    EXPECT_EQ(w.project.getWidth(), 330);
    EXPECT_EQ(w.project.getHeight(), 214);
    EXPECT_EQ(panes.FindPane("timeGridHorizontalLovelyPanel")->getWidth(), 150);
}

TEST(ProjectWindowGui, CaretKeysMoveTheEditCaret)
{
    SongWorld w;
    w.Build(1280, 700);
    w.editor.SelectTrack(0, true, -1, true, false);
    const double start = w.editor.Caret().time;
    ASSERT_TRUE(w.project.HandleKeyCommand("MoveRightSmall"));
    EXPECT_DOUBLE_EQ(w.editor.Caret().time, start + 20.0);
    ASSERT_TRUE(w.project.HandleKeyCommand("MoveRightSuperSmall"));
    EXPECT_DOUBLE_EQ(w.editor.Caret().time, start + 21.0) << "1 ms, without snapping";
    ASSERT_TRUE(w.project.HandleKeyCommand("MoveLeftSmall"));
    EXPECT_DOUBLE_EQ(w.editor.Caret().time, start + 1.0);
    ASSERT_TRUE(w.project.HandleKeyCommand("RewindToStart"));
    EXPECT_DOUBLE_EQ(w.editor.Caret().time, 0.0);
}

TEST(ProjectWindowGui, FilesDroppedOnATrackBecomeClips)
{
    SongWorld w;
    ASSERT_TRUE(w.soxOk);
    w.Build(1280, 700);
    juce::Component window;
    window.setSize(1280, 700);
    window.addAndMakeVisible(w.project);
    EXPECT_TRUE(w.project.isInterestedInFileDrag({"anything.xyz"}));
    const int clipsBefore = w.audio->GetClipCount();
    const int header = w.list.GetHeaderColumnWidth();
    const double z = pvlayout::MsPerPixel(w.project.GetZoomLevel());
    // On the audio track's row at 8 s, after the first clip.
    const int x = header + static_cast<int>(8000.0 / z);
    const int y = 34 + 50 + 10;
    w.project.filesDropped(juce::StringArray(juce::String(w.wav)), x, y);
    EXPECT_EQ(w.audio->GetClipCount(), clipsBefore + 1);
    window.removeChildComponent(&w.project);
}

TEST(ProjectWindowGui, TrackViewsReachTheWindowAndTheEditor)
{
    SongWorld w;
    std::vector<int> commands;
    ProjectWindowServices services;
    services.mixer = w.mixer.get();
    services.editor = &w.editor;
    services.markers = &w.markers;
    services.undo = &w.undo;
    services.handleCommand = [&](int id) {
        commands.push_back(id);
        return true;
    };
    IProjectWindowPanes& panes = InstallProjectWindowPanes(w.project, w.list, services);
    ASSERT_TRUE(w.project.Initialize(1280, 700));
    ITrackViewHost* host = TrackViewHost();
    ASSERT_NE(host, nullptr) << "the window is the track views' host";

    // A track inserted from a header menu lands in the list and the window, as one undo step.
    const int before = w.list.GetTrackCount();
    host->InsertTrack(kTrackAudio, 1);
    ASSERT_EQ(w.list.GetTrackCount(), before + 1);
    CTrack* added = w.list.GetTrackAtIndex(1);
    ASSERT_NE(added, nullptr);
    if (added->GetHeaderFrame() != nullptr)
    {
        EXPECT_EQ(added->GetHeaderFrame()->getParentComponent(), panes.FindPane("track headers"));
    }
    EXPECT_TRUE(host->CanUndo(false));
    host->UndoOrRedo(false);
    EXPECT_EQ(w.list.GetTrackCount(), before);

    // Menu commands go to the main window's handler; scrolling is the window's.
    EXPECT_TRUE(host->HandleCommand(12006, nullptr));
    EXPECT_EQ(commands, std::vector<int>{12006});
    w.project.SetContentWidthForLength(600000.0);
    w.project.SetHorizontalScroll(320);
    EXPECT_EQ(host->GetHorizontalScroll(), 320);
    EXPECT_EQ(host->IsWideHeader(), w.project.IsTrackHeaderEffectAreaShown());

    // A rubber band over the bodies, as the body sends it (press, drag, release), leaves its time span.
    EXPECT_TRUE(host->SelectInRect(1, 100, 10, 0, 0, 0, false));
    EXPECT_TRUE(host->SelectInRect(2, 100, 10, 50, 30, 0, true));
    EXPECT_TRUE(host->SelectInRect(3, 0, 0, 0, 0, 0, false));
    EXPECT_TRUE(host->HasSelectedClipsOrRange());
    EXPECT_TRUE(host->SelectInRect(1, 100, 10, 0, 0, 0, false));
    EXPECT_FALSE(host->SelectInRect(3, 0, 0, 0, 0, 0, false)) << "a press and release without a drag selects nothing";
    auto* listHost = dynamic_cast<ITrackListHost*>(host);
    ASSERT_NE(nullptr, listHost);
    EXPECT_FALSE(listHost->IsSelectionRectShown()) << "the range went";
}
