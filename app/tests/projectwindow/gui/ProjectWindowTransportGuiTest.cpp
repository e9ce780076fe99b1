// The arrangement window's transport over the program's model of a project on
// the null device: an audio track holding a clip of a sox-made file. The
// transport bar stands where the layout puts it (bottom, top, floating in its
// own window), Play advances the position and moves the indicator, Stop stops
// it, return-to-start brings caret and indicator to 0, a ruler click places
// the caret and a ruler drag shows the selection rectangles; a screenshot of
// the window with the bar is saved under test-output/projectwindow/.
#include "../../toolkit/controls/ControlsTestSupport.h"
#include "../../transport/gui/TransportGuiSupport.h"
#include "../../../../tonehub/tests/support/EngineTestSupport.h"

#include "AudioTrackServices.h"
#include "CAllTracks.h"
#include "CProject.h"
#include "ProgramModel.h"
#include "ProjectEditor.h"
#include "ProjectLayout.h"
#include "ProjectWindowInstall.h"
#include "ProjectWindowTransport.h"
#include "SnapSettings.h"
#include "TimeRuler.h"
#include "TrackViews.h"

#include "editorcontrols/CSelRect.h"
#include "editorcontrols/CTrackSelRect.h"
#include "platform/audio/pcm.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/SoundEngine.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Pumps the message loop until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    const juce::uint32 end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    return true;
}

bool EngineStarted()
{
    static const bool started = SoundEngineStartup(nullptr, false, nullptr, nullptr) == 1;
    return started;
}

// The program's pieces in the order the start-up makes them.
struct TransportWorld
{
    TransportWorld()
    {
        setenv("PALAVEEN_AUDIO", "null", 1);
        savedMode = pv::audio::GetNullDeviceMode();
        pv::audio::SetNullDeviceMode(pv::audio::NullDeviceMode::Always);
        toolkitReady = transportgui::PrepareToolkit();
        engineReady = EngineStarted();
        dir = fs::temp_directory_path() / ("pv-window-transport-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        wav = (dir / "Take.wav").string();
        soxOk = std::system(("sox -n -r 44100 -c 2 -b 16 '" + wav + "' synth 4 sine 440 >/dev/null 2>&1").c_str()) == 0;

        _tInitMixer setup = enginetest::mixerSetup16(44100, 1024);
        mixer = std::make_unique<CPCMMixer>(&setup);
        project = std::make_unique<CProject>();
        project->FilePreferences().bSaveProjectBackup = false;
        project->FilePreferences().defaultProjectFolder = dir.string();
        InstallTrackViews();
        model = std::make_unique<CProgramModel>(*project, mixer.get(), undo);
        track = model->Editor().AddAudioTrack(0, false);
        if (soxOk && track != nullptr)
            clip = AudioTracks().project->AddClipFromFile(track, wav, 0.0, "Take", false);

        ProjectWindowServices services;
        services.mixer = mixer.get();
        services.editor = &model->Editor();
        services.markers = model->RulerMarkers();
        services.undo = &undo;
        services.loopRange = &model->LoopRange();
        services.punchRange = &model->PunchRange();
        services.handleCommand = [this](int id) {
            commands.push_back(id);
            return true;
        };
        panes = &InstallProjectWindowPanes(*project, model->AllTracks(), services);
        initialized = project->Initialize(1280, 700);
        window.setSize(1280, 700);
        window.addAndMakeVisible(*project);
        deviceOpen = mixer->SetMixerDriverType(kMixerDriverWaveRT, 0, 40.0, false, 0, true) && mixer->IsOpen() != 0;
    }

    ~TransportWorld()
    {
        mixer->Stop(0);
        window.removeChildComponent(project.get());
        model->AllTracks().SetContainers(nullptr, nullptr);
        project->SetWindowPanes(nullptr);
        model.reset();
        project.reset();
        mixer->Close();
        mixer.reset();
        pv::audio::SetNullDeviceMode(savedMode);
        fs::remove_all(dir);
    }

    ProjectWindowTransport& Transport() { return *GetProjectWindowTransport(*panes); }
    CTimeGrid* Ruler() { return dynamic_cast<CTimeGrid*>(panes->FindPane("timeGridContainer")); }

    juce::Rectangle<int> BoundsInWindow(juce::Component* c)
    {
        return c != nullptr ? project->getLocalArea(c, c->getLocalBounds()) : juce::Rectangle<int>();
    }
    double MsPerPixel() const { return pvlayout::MsPerPixel(project->GetZoomLevel()); }
    void Click(int id)
    {
        Transport().GetBar()->Notify(transport::TransportBar::kButtonClicked,
                                     reinterpret_cast<void*>(static_cast<std::intptr_t>(id)), nullptr);
    }
    // A press and release of the left button on a pane (its own coordinates).
    void ClickOn(const char* pane, int downX, int upX, int y)
    {
        auto* target = dynamic_cast<KYRGuiObject*>(panes->FindPane(pane));
        ASSERT_NE(target, nullptr) << pane;
        target->OnMouse(kGuiMouseLeftDown, POINT{downX, y}, 0, ctltest::MouseAt(*target, downX, y));
        if (upX != downX)
            target->OnMouse(kGuiMouseMove, POINT{upX, y}, 0, ctltest::MouseAt(*target, upX, y));
        target->OnMouse(kGuiMouseLeftUp, POINT{upX, y}, 0, ctltest::MouseAt(*target, upX, y));
    }

    pv::audio::NullDeviceMode savedMode{};
    bool toolkitReady = false;
    bool engineReady = false;
    fs::path dir;
    std::string wav;
    bool soxOk = false;
    std::unique_ptr<CPCMMixer> mixer;
    CUndoMgr undo{1000};
    std::unique_ptr<CProject> project;
    std::unique_ptr<CProgramModel> model;
    CTrack* track = nullptr;
    ITrackClip* clip = nullptr;
    IProjectWindowPanes* panes = nullptr;
    std::vector<int> commands;
    bool initialized = false;
    bool deviceOpen = false;
    juce::Component window;
};
} // namespace

TEST(ProjectWindowTransportGui, TheWorldStands)
{
    TransportWorld w;
    ASSERT_TRUE(w.toolkitReady);
    ASSERT_TRUE(w.engineReady);
    ASSERT_TRUE(w.soxOk) << "sox makes the clip's sound";
    ASSERT_NE(w.clip, nullptr);
    ASSERT_TRUE(w.initialized);
    ASSERT_NE(GetProjectWindowTransport(*w.panes), nullptr) << "a window over an engine has a transport";
    for (const char* name : {"masterBarContainer", "play indicator main", "caret", "Timeline selection rect",
                             "Track selection rect"})
        EXPECT_NE(w.panes->FindPane(name), nullptr) << name;
}

TEST(ProjectWindowTransportGui, TheBarStandsWhereTheLayoutPutsIt)
{
    TransportWorld w;
    ASSERT_TRUE(w.initialized);
    transport::TransportBar* bar = w.Transport().GetBar();
    ASSERT_NE(bar, nullptr);
    juce::Component* top = w.panes->FindPane("top container");

    struct Case
    {
        pvwin::TransportPlace place;
        juce::Rectangle<int> bar; // empty: floating in its own window
        int topContainerY;
        int topContainerHeight;
    };
    const Case cases[] = {
        {pvwin::TransportPlace::Bottom, {0, 640, 1280, 60}, 34, 606},
        {pvwin::TransportPlace::Top, {0, 34, 1280, 60}, 94, 606},
        {pvwin::TransportPlace::Floating, {}, 34, 666},
        {pvwin::TransportPlace::Bottom, {0, 640, 1280, 60}, 34, 606},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.place));
        w.project->SetTransportPlace(c.place);
        EXPECT_EQ(top->getY(), c.topContainerY);
        EXPECT_EQ(top->getHeight(), c.topContainerHeight);
        if (c.bar.isEmpty())
        {
            EXPECT_TRUE(bar->IsUndocked());
            EXPECT_NE(bar->getParentComponent(), w.project.get()) << "a floating bar leaves the window";
            EXPECT_FALSE(w.Transport().IsBarDocked());
        }
        else
        {
            EXPECT_FALSE(bar->IsUndocked());
            EXPECT_EQ(bar->getParentComponent(), w.project.get());
            EXPECT_EQ(w.BoundsInWindow(bar), c.bar);
            EXPECT_TRUE(bar->isVisible());
            EXPECT_TRUE(w.Transport().IsBarDocked());
        }
    }

    // The bar's own undocking floats it and the window takes the room back;
    // dropped on the upper dock rectangle it stands at the top again.
    bar->Undock(false, nullptr, 0, false);
    EXPECT_EQ(w.project->GetTransportPlace(), pvwin::TransportPlace::Floating);
    EXPECT_EQ(top->getY(), 34);
    EXPECT_EQ(top->getHeight(), 666);
    w.project->OnPaneDocked("transport", w.project->AddDockRects("transport")[0]);
    EXPECT_FALSE(bar->IsUndocked());
    EXPECT_EQ(w.project->GetTransportPlace(), pvwin::TransportPlace::Top);
    EXPECT_EQ(w.BoundsInWindow(bar), juce::Rectangle<int>(0, 34, 1280, 60));

    // The alignment menu entries move the controls inside the docked bar.
    bar->DoTransportAction(32);
    const int left = bar->GetControlContainer()->GetX();
    bar->DoTransportAction(34);
    const int right = bar->GetControlContainer()->GetX();
    EXPECT_EQ(w.Transport().GetTransportAlignment(), 2);
    EXPECT_LT(left, right);
}

TEST(ProjectWindowTransportGui, PlayAdvancesTheIndicatorAndStopStopsIt)
{
    TransportWorld w;
    ASSERT_TRUE(w.initialized);
    ASSERT_NE(w.clip, nullptr);
    ASSERT_TRUE(w.deviceOpen) << "the null device opens";
    ProjectWindowTransport& t = w.Transport();
    ASSERT_GT(t.GetProjectLength(), 3000.0) << "the clip gives the project its length";
    CMainPlaybackIndicator* indicator = t.GetIndicator();
    const int startX = indicator->GetX();

    w.Click(transport::TransportBar::kPlayId);
    EXPECT_TRUE(WaitFor([&] { return w.mixer->Playing() != 0; }, 2000));
    EXPECT_TRUE(t.GetBar()->GetButton(transport::TransportBar::kStopId)->IsShown());
    EXPECT_FALSE(t.GetBar()->GetButton(transport::TransportBar::kPlayId)->IsShown());
    ASSERT_TRUE(WaitFor([&] { return indicator->GetCurrentTime() > 300.0; }, 5000))
        << "played " << indicator->GetCurrentTime();
    EXPECT_GT(indicator->GetX(), startX) << "the line moves with the position";
    EXPECT_EQ(indicator->GetX(), static_cast<int>(indicator->GetCurrentTime() / w.MsPerPixel()));
    EXPECT_NEAR(w.panes->GetPlayPosition(), indicator->GetRealTime(), 1e-6);
    EXPECT_NE(t.GetBar()->GetPlayerInfoBar()->GetPositionText(), "0:00.000") << "the display follows";

    w.Click(transport::TransportBar::kStopId);
    ASSERT_TRUE(WaitFor([&] { return w.mixer->Playing() == 0; }, 2000));
    EXPECT_TRUE(WaitFor([&] { return t.GetBar()->GetButton(transport::TransportBar::kPlayId)->IsShown(); }, 1000));
    const double stoppedAt = indicator->GetCurrentTime();
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(indicator->GetCurrentTime(), stoppedAt) << "stopped, the indicator rests";

    // Playing again starts where the indicator rests.
    w.Click(transport::TransportBar::kPlayId);
    ASSERT_TRUE(WaitFor([&] { return indicator->GetCurrentTime() > stoppedAt + 100.0; }, 5000));
    w.Click(transport::TransportBar::kStopId);
    EXPECT_TRUE(WaitFor([&] { return w.mixer->Playing() == 0; }, 2000));
}

TEST(ProjectWindowTransportGui, ReturnToStartAndGoToEndMoveCaretAndIndicator)
{
    TransportWorld w;
    ASSERT_TRUE(w.initialized);
    ASSERT_NE(w.clip, nullptr);
    ProjectWindowTransport& t = w.Transport();
    const double end = t.GetProjectLength();
    ASSERT_GT(end, 3000.0);

    w.Click(transport::TransportBar::kGoToEndId);
    EXPECT_NEAR(w.model->Editor().Caret().time, end, 1e-6);
    EXPECT_NEAR(t.GetCaret()->GetTime(), end, 1e-6);
    EXPECT_NEAR(t.GetIndicator()->GetCurrentTime(), end, 1e-6);
    EXPECT_EQ(t.GetCaret()->GetX(), static_cast<int>(end / w.MsPerPixel()));

    w.Click(transport::TransportBar::kRewindToStartId);
    EXPECT_EQ(w.model->Editor().Caret().time, 0.0);
    EXPECT_EQ(t.GetCaret()->GetTime(), 0.0);
    EXPECT_EQ(t.GetCaret()->GetX(), 0);
    EXPECT_EQ(t.GetIndicator()->GetCurrentTime(), 0.0);
    EXPECT_EQ(t.GetIndicator()->GetX(), 0);
    EXPECT_EQ(w.project->GetHorizontalScroll(), 0);
    EXPECT_EQ(w.panes->GetCaretTime(), 0.0);

    // The key of the window runs the same return.
    w.Click(transport::TransportBar::kGoToEndId);
    ASSERT_TRUE(w.project->HandleKeyCommand("RewindToStart"));
    EXPECT_EQ(t.GetCaret()->GetTime(), 0.0);
    EXPECT_EQ(t.GetIndicator()->GetCurrentTime(), 0.0);

    // Return to start while playing restarts playback at 0.
    if (w.deviceOpen)
    {
        t.GetIndicator()->SetTime(2000.0, false);
        w.Click(transport::TransportBar::kPlayId);
        ASSERT_TRUE(WaitFor([&] { return t.GetIndicator()->GetCurrentTime() > 2050.0; }, 5000));
        w.Click(transport::TransportBar::kRewindToStartId);
        EXPECT_TRUE(w.mixer->Playing() != 0);
        EXPECT_LT(t.GetIndicator()->GetCurrentTime(), 1000.0);
        w.Click(transport::TransportBar::kStopId);
    }
}

TEST(ProjectWindowTransportGui, ARulerClickPlacesTheCaretAndTheIndicator)
{
    TransportWorld w;
    ASSERT_TRUE(w.initialized);
    ProjectWindowTransport& t = w.Transport();
    CTimeGrid* ruler = w.Ruler();
    ASSERT_NE(ruler, nullptr);
    const double z = w.MsPerPixel();

    struct Case
    {
        int snapSetting;
        int x;
    };
    for (const Case& c : {Case{snap::kSnapOff, 237}, Case{snap::kSnapOff, 5}, Case{snap::kSnapOff, 612}})
    {
        SCOPED_TRACE(c.x);
        ruler->SetSnapSetting(c.snapSetting);
        w.ClickOn("timeGridContainer", c.x, c.x, 20);
        const double expected = c.x * z;
        EXPECT_NEAR(t.GetCaret()->GetTime(), expected, 1e-6);
        EXPECT_NEAR(w.model->Editor().Caret().time, expected, 1e-6) << "the editor's caret is the caret";
        EXPECT_EQ(t.GetCaret()->GetX(), c.x);
        EXPECT_EQ(t.GetCaret()->GetTrackIndex(), 0) << "on the audio track";
        EXPECT_NEAR(t.GetIndicator()->GetCurrentTime(), expected, 1e-6) << "stopped, the play position follows";
    }

    // With the preference off, a click moves the play position only.
    SetRulerClicksMoveCaret(*w.panes, false);
    w.ClickOn("timeGridContainer", 400, 400, 20);
    EXPECT_NEAR(t.GetIndicator()->GetCurrentTime(), 400 * z, 1e-6);
    EXPECT_NEAR(t.GetCaret()->GetTime(), 612 * z, 1e-6);

    // A click in the track area sends the caret record: caret and play position go there.
    w.ClickOn("trackBodiesContainer", 150, 150, 10);
    EXPECT_NEAR(t.GetCaret()->GetTime(), 150 * z, 1e-6);
    EXPECT_NEAR(t.GetIndicator()->GetCurrentTime(), 150 * z, 1e-6);

    // The caret follows the zoom.
    ASSERT_TRUE(w.project->HandleKeyCommand("ZoomOut"));
    EXPECT_EQ(t.GetCaret()->GetX(), static_cast<int>(150 * z / w.MsPerPixel()));
    EXPECT_EQ(t.GetIndicator()->GetX(), static_cast<int>(150 * z / w.MsPerPixel()));
}

TEST(ProjectWindowTransportGui, ARulerDragShowsTheSelectionRectangles)
{
    TransportWorld w;
    ASSERT_TRUE(w.initialized);
    ProjectWindowTransport& t = w.Transport();
    w.Ruler()->SetSnapSetting(snap::kSnapOff);
    w.ClickOn("timeGridContainer", 100, 300, 20);
    CSelRect* timeline = t.GetTimelineSelection();
    CTrackSelRect* tracks = t.GetTrackSelection();
    ASSERT_TRUE(timeline->IsActive());
    EXPECT_TRUE(timeline->isVisible());
    EXPECT_EQ(timeline->GetX(), 100);
    EXPECT_EQ(timeline->GetWidth(), 200);
    EXPECT_TRUE(tracks->IsActive());
    EXPECT_EQ(tracks->GetX(), 100);
    EXPECT_GT(tracks->GetHeight(), 0) << "over the tracks";
    double start = 0.0, end = 0.0;
    ASSERT_TRUE(t.GetTimeSelection(start, end));
    EXPECT_NEAR(start, 100 * w.MsPerPixel(), 1e-6);

    w.panes->DeselectAll();
    EXPECT_FALSE(timeline->IsActive());
    EXPECT_FALSE(timeline->isVisible());
    EXPECT_FALSE(tracks->isVisible());
}

TEST(ProjectWindowTransportGui, ScreenshotShowsTheTransportBar)
{
    TransportWorld w;
    ASSERT_TRUE(w.initialized);
    ProjectWindowTransport& t = w.Transport();
    t.SetCaretTime(1500.0);
    t.MoveIndicator(2500.0, false);
    const juce::Image image = w.window.createComponentSnapshot(w.window.getLocalBounds(), true, 1.0f);
    transportgui::SavePng(image, "project-window-transport.png");
    EXPECT_TRUE(ctltest::OutputFolder().getChildFile("project-window-transport.png").existsAsFile());
    // The bar is drawn at the bottom: its row of pixels is not one colour.
    const juce::Rectangle<int> bar = w.BoundsInWindow(t.GetBar());
    ASSERT_EQ(bar, juce::Rectangle<int>(0, 640, 1280, 60));
    int changes = 0;
    for (int x = 1; x < 1280; ++x)
        changes += image.getPixelAt(x, 670) != image.getPixelAt(x - 1, 670) ? 1 : 0;
    EXPECT_GT(changes, 20) << "buttons and display drawn on the bar";
    // The indicator's line stands in the track area at its time.
    const int header = w.model->AllTracks().GetHeaderColumnWidth();
    const int lineX = header + static_cast<int>(2500.0 / w.MsPerPixel());
    EXPECT_EQ(t.GetIndicator()->GetX(), static_cast<int>(2500.0 / w.MsPerPixel()));
    EXPECT_NE(image.getPixelAt(lineX, 300), image.getPixelAt(lineX + 3, 300)) << "the line is drawn";
}

TEST(ProjectWindowTransportGui, TheBarAndTheProjectShareTheLoopAndPunchRanges)
{
    TransportWorld w;
    ASSERT_TRUE(w.initialized);
    ProjectWindowTransport& t = w.Transport();
    transport::CMixMasterBar& bar = t.GetMixMasterBar();
    EXPECT_FALSE(bar.IsLoopOn());

    // The loop button switches the project's loop on over the whole song, and off again.
    w.Click(transport::TransportBar::kLoopId);
    EXPECT_TRUE(bar.IsLoopOn());
    EXPECT_TRUE(w.model->LoopRange().IsShown()) << "the saved range follows the button";
    EXPECT_NEAR(w.model->LoopRange().GetEnd(), t.GetProjectLength(), 1.0);
    w.Click(transport::TransportBar::kLoopId);
    EXPECT_FALSE(w.model->LoopRange().IsShown());
    w.Click(transport::TransportBar::kPunchId);
    EXPECT_TRUE(w.model->PunchRange().IsShown());

    // A range the project holds (as a load leaves it) reaches the bar.
    w.model->LoopRange().SetRange(1000.0, 3000.0);
    w.model->LoopRange().Show(true);
    t.PullRanges();
    EXPECT_TRUE(bar.IsLoopOn());
    EXPECT_NEAR(bar.GetLoopStart(), 1000.0, 1e-6);
    EXPECT_NEAR(bar.GetLoopEnd(), 3000.0, 1e-6);
    EXPECT_TRUE(bar.LoopButtonShowsOn());
}

TEST(ProjectWindowTransportGui, PlayerPositionTexts)
{
    TempoMap tempo;
    tempo.AddTempoEvent(0.0, true, 120.0, false, 0, true, 4, 4, 0, true, -1, palScaleChromatic);
    struct Case
    {
        double real;
        bool clock;
        const char* text;
    };
    const Case cases[] = {
        {0.0, true, "0:00.000"},       {61234.9, true, "1:01.234"},   {-5.0, true, "0:00.000"},
        {3600000.0, true, "60:00.000"}, {0.0, false, "1:01.000"},     {2500.0, false, "2:02.000"},
        {1750.0, false, "1:04.500"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatPlayerPosition(tempo, c.real, c.clock), c.text) << c.real << (c.clock ? " clock" : " measures");
}

TEST(ProjectWindowTransportGui, PlaceAfterUndockingAndDocking)
{
    using P = pvwin::TransportPlace;
    struct Case
    {
        P lastDocked;
        bool undocked;
        P current;
        P expected;
    };
    const Case cases[] = {
        {P::Bottom, true, P::Top, P::Floating},  {P::Top, false, P::Floating, P::Top},
        {P::Bottom, false, P::Floating, P::Bottom}, {P::Top, false, P::Bottom, P::Bottom},
        {P::Floating, false, P::Floating, P::Bottom},
    };
    for (const Case& c : cases)
    {
        TransportPlacement placement;
        placement.lastDocked = c.lastDocked;
        EXPECT_EQ(PlaceAfterUndock(placement, c.undocked, c.current), c.expected);
    }
}
