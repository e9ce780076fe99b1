// The transport bar as a component over a stand-in engine, project and main
// window: its buttons and numbered actions reach the transport, the buttons
// follow the transport's state, the steps place the caret, the layout follows
// the alignment, the fader's gesture is one undo step, the main indicator's
// timer runs while playing and its moves reach the position display.
#include "../TransportTestSupport.h"
#include "TransportGuiSupport.h"

#include "../../../../tonehub/tests/recording/RecordingTestSupport.h"
#include "CMetronomeDialog.h"
#include "CPlaybackIndicator.h"
#include "CProject.h"
#include "controls/KYRGuiCheckbox.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "PlayerInfoBar.h"
#include "TransportBar.h"

#include "controls/CEditTextPanel.h"
#include "controls/GuiButton.h"
#include "controls/ToolkitControlFactory.h"
#include "menus/VyoPopupMenu.h"
#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"
#include "valuecontrols/CSlidevil.h"
#include "valuecontrols/GuiOscilloscope.h"
#include "valuecontrols/ValueControlSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using transport::TransportBar;

struct Host : transport::ITransportBarHost
{
    std::vector<std::string> calls;
    std::vector<int> commands;
    int alignment = 1;
    bool docked = true, snap = false, fxShown = false, optionFlag = false;
    bool metronomePlay = false, metronomeRec = false, countIn = false;
    int fxCount = 0, markerEdited = -2;
    double snapLength = 500, msPerPixel = 10, caret = -1, askedVolume = -1;
    int width = 800;

    void ReturnToStart() override { calls.push_back("start"); }
    void GoToEnd() override { calls.push_back("end"); }
    void HandleCommand(int id) override { commands.push_back(id); }
    std::string GetCommandName(int id) override { return "Command " + std::to_string(id); }
    std::string GetCommandShortcut(int id) override { return id == 13033 ? "L" : id == 13000 ? "Space" : ""; }
    transport::ProjectMetronome* metronome = nullptr;
    void RunMetronomeDialog() override
    {
        calls.push_back("metronome");
        if (metronome)
            metronome->Run();
        else
            metronomePlay = true;
    }
    void GetMetronomeSwitches(bool& p, bool& r, bool& c) override
    {
        if (metronome)
            return metronome->GetSwitches(p, r, c);
        p = metronomePlay;
        r = metronomeRec;
        c = countIn;
    }
    bool MasterEffectsShown() override { return fxShown; }
    void ShowMasterEffects(bool shown) override { fxShown = shown; }
    int MasterEffectCount() override { return fxCount; }
    void ShowMasterEffectDialogs(bool close) override { calls.push_back(close ? "close fx" : "open fx"); }
    void ToggleDetailsPanel() override { calls.push_back("details"); }
    bool detailsShown = true;
    std::vector<POINT> splitter;
    int splitterEnds = 0;
    bool CanDragDetailsSplitter() override { return detailsShown; }
    int BeginDetailsSplitterDrag(POINT p) override
    {
        splitter.push_back(p);
        return 200;
    }
    void DragDetailsSplitter(POINT p) override { splitter.push_back(p); }
    void EndDetailsSplitterDrag() override { ++splitterEnds; }
    void EditTempoMarker(int index) override { markerEdited = index; }
    bool AskMasterVolume(double& volume) override
    {
        askedVolume = volume;
        volume = 0.5;
        return true;
    }
    bool RunRecordingTimerDialog(bool on) override { return !on; }
    bool RecordOptionFlag() override { return optionFlag; }
    int GetTransportAlignment() override { return alignment; }
    void SetTransportAlignment(int a) override { alignment = a; }
    bool IsBarDocked() override { return docked; }
    bool undocked = false;
    void SetTransportUndocked(bool u) override { undocked = u; }
    bool SnapOn() override { return snap; }
    double GetSnapLength(double) override { return snapLength; }
    double SnapTime(double real) override { return std::round(real / snapLength) * snapLength; }
    int GetArrangementWidth() override { return width; }
    double GetMsPerPixel() override { return msPerPixel; }
    void PlaceCaret(double t) override { caret = t; }
    transport::RecordingPreferences GetRecordingPreferences() override { return {}; }
    WAVEFORMATEX GetRecordingBaseFormat() override { return {}; }
    void OpenHelpTopic(const char* topic, const char* anchor) override
    {
        calls.push_back(std::string("help ") + topic + " " + anchor);
    }
    COscilloscope* GetMasterScope() override { return nullptr; }
};

struct InfoHost : transport::IPlayerInfoHost
{
    TempoMap* map = nullptr;
    CUndoMgr* undo = nullptr;
    TempoMap& GetTempoMap() override { return *map; }
    TempoEnvelope* GetTempoEnvelope() override { return nullptr; }
    std::string FormatPosition(double real) override
    {
        const int ms = static_cast<int>(real);
        char text[64];
        std::snprintf(text, sizeof text, "%d:%02d.%03d", ms / 60000, ms / 1000 % 60, ms % 1000);
        return text;
    }
    bool IsRecording() override { return false; }
    CUndoMgr& GetUndoManager() override { return *undo; }
    void SetTempoAt(double, double) override {}
    void SetTimeSignatureAt(double, int, int) override {}
    void SetKeyAt(double, int) override {}
    void SetScaleAt(double, int) override {}
    void ShowTransportMenu() override {}
};

// The project's indicator time is the main indicator's.
struct IndicatorProject : transporttest::FakeProject
{
    CPlaybackIndicator* mainIndicator = nullptr;
    double GetIndicatorTime() override { return mainIndicator ? mainIndicator->GetCurrentTime() : indicator; }
    void SetIndicatorTime(double t, bool notify) override
    {
        if (mainIndicator)
            mainIndicator->SetTime(t, notify);
        else
            indicator = t;
    }
};

struct TransportBarFixture : ::testing::Test
{
    void SetUp() override
    {
        if (!ctltest::HaveDisplay())
            GTEST_SKIP() << "no display";
        ASSERT_TRUE(transportgui::PrepareToolkit());
        info.map = &engine.tempo;
        info.undo = &project.undo;
        indicatorEngine.map = &engine.tempo;
        indicatorEngine.playing = false;
        project.length = 60000;
        mix = std::make_unique<transport::CMixMasterBar>(engine, project);
        bar = std::make_unique<TransportBar>(*mix, engine, project, host, info, nullptr, nullptr);
        indicator = std::make_unique<CPlaybackIndicator>(false, nullptr, &indicatorEngine);
        project.mainIndicator = indicator.get();
        bar->SetMainIndicator(indicator.get());
        bar->SetSize(1200, TransportBar::kHeight);
    }
    void TearDown() override
    {
        if (bar)
            bar->SetMainIndicator(nullptr);
        project.mainIndicator = nullptr;
        bar.reset();
        mix.reset();
    }
    void Click(int id) { bar->Notify(TransportBar::kButtonClicked, reinterpret_cast<void*>(static_cast<std::intptr_t>(id)), nullptr); }
    std::string Skin(int id) { return bar->GetButton(id)->GetLoadedSkinName(); }

    transporttest::FakeEngine engine;
    IndicatorProject project;
    Host host;
    InfoHost info;
    transportgui::IndicatorEngine indicatorEngine;
    std::unique_ptr<transport::CMixMasterBar> mix;
    std::unique_ptr<TransportBar> bar;
    std::unique_ptr<CPlaybackIndicator> indicator;
};
} // namespace

TEST_F(TransportBarFixture, PlayAndStopFollowTheTransportAndDriveTheIndicatorTimer)
{
    indicator->SetTime(2500, false);
    EXPECT_TRUE(bar->GetButton(TransportBar::kPlayId)->IsShown());
    EXPECT_FALSE(bar->GetButton(TransportBar::kStopId)->IsShown());

    Click(TransportBar::kPlayId);
    ASSERT_EQ(engine.plays.size(), 1u);
    EXPECT_DOUBLE_EQ(engine.plays[0], 2500) << "play starts at the main indicator";
    EXPECT_FALSE(bar->GetButton(TransportBar::kPlayId)->IsShown());
    EXPECT_TRUE(bar->GetButton(TransportBar::kStopId)->IsShown());
    EXPECT_TRUE(indicator->isTimerRunning(CPlaybackIndicator::kTimerId)) << "timer 556 runs while playing";
    EXPECT_TRUE(bar->isTimerRunning(transport::TransportTimers::kPlayMarkTimer)) << "timer 562 starts with playback";

    indicator->SetTime(-30, false);
    Click(TransportBar::kStopId);
    EXPECT_FALSE(engine.playing);
    EXPECT_TRUE(bar->GetButton(TransportBar::kPlayId)->IsShown());
    EXPECT_FALSE(bar->GetButton(TransportBar::kStopId)->IsShown());
    EXPECT_FALSE(indicator->isTimerRunning(CPlaybackIndicator::kTimerId));
    EXPECT_DOUBLE_EQ(indicator->GetCurrentTime(), 0) << "a negative indicator time is reset at stop";

    // Action 0 toggles: plays when stopped, stops when playing.
    bar->DoTransportAction(0);
    EXPECT_TRUE(engine.playing);
    bar->DoTransportAction(0);
    EXPECT_FALSE(engine.playing);
}

TEST_F(TransportBarFixture, ButtonsReachTheTransportAndTheirImagesFollow)
{
    EXPECT_EQ(Skin(TransportBar::kLoopId), "master loop-play-off");
    EXPECT_STREQ(bar->GetButton(TransportBar::kLoopId)->GetTooltip(), "Loop Playback On (L)") << "with its command's shortcut";
    EXPECT_STREQ(bar->GetButton(TransportBar::kPlayId)->GetTooltip(), "Play (Space)");
    EXPECT_STREQ(bar->GetButton(TransportBar::kMetronomeId)->GetTooltip(), "Metronome") << "no command, no shortcut";
    Click(TransportBar::kLoopId);
    EXPECT_TRUE(mix->IsLoopOn());
    EXPECT_TRUE(engine.loopMode);
    EXPECT_EQ(Skin(TransportBar::kLoopId), "master loop-play-on");
    EXPECT_STREQ(bar->GetButton(TransportBar::kLoopId)->GetTooltip(), "Loop Playback Off (L)");
    bar->DoTransportAction(9);
    EXPECT_FALSE(mix->IsLoopOn());
    EXPECT_EQ(Skin(TransportBar::kLoopId), "master loop-play-off");

    Click(TransportBar::kPunchId);
    EXPECT_TRUE(mix->IsPunchOn());
    EXPECT_EQ(Skin(TransportBar::kPunchId), "master punch in");
    bar->DoTransportAction(10);
    EXPECT_EQ(Skin(TransportBar::kPunchId), "master punch off");

    Click(TransportBar::kRewindToStartId);
    Click(TransportBar::kGoToEndId);
    bar->DoTransportAction(3);
    bar->DoTransportAction(6);
    bar->DoTransportAction(17);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"start", "end", "start", "end", "details"}));

    EXPECT_EQ(Skin(TransportBar::kMetronomeId), "master metronome-off");
    Click(TransportBar::kMetronomeId);
    EXPECT_EQ(host.calls.back(), "metronome");
    EXPECT_EQ(Skin(TransportBar::kMetronomeId), "master metronome-on") << "refreshed after the dialog";
    host.metronomePlay = false;
    host.countIn = true;
    bar->UpdateMetronomeButton();
    EXPECT_EQ(Skin(TransportBar::kMetronomeId), "master metronome-on") << "the count-in switch lights it too";

    EXPECT_EQ(Skin(TransportBar::kMasterFxId), "header-globalfx");
    host.fxCount = 2;
    Click(TransportBar::kMasterFxId);
    EXPECT_TRUE(host.fxShown);
    EXPECT_EQ(Skin(TransportBar::kMasterFxId), "header-globalfx-pushed-withfx");
    bar->DoTransportAction(14);
    EXPECT_TRUE(host.fxShown) << "action 14 only shows";

    host.optionFlag = true;
    bar->UpdateRecordOptionsButton();
    EXPECT_EQ(Skin(TransportBar::kRecordOptionsId), "master rec-options on");
}

TEST_F(TransportBarFixture, RecordingDisablesTheSevenButtonsAndLightsRecord)
{
    mix->SetRecording(true);
    bar->SyncButtons();
    EXPECT_EQ(Skin(TransportBar::kRecordId), "master rec-on");
    for (int id : {TransportBar::kRecordOptionsId, TransportBar::kRewindId, TransportBar::kFastForwardId,
                   TransportBar::kRewindToStartId, TransportBar::kGoToEndId, TransportBar::kLoopId,
                   TransportBar::kPunchId})
        EXPECT_FALSE(bar->GetButton(id)->IsEnabled()) << id;
    for (int id : {TransportBar::kRecordId, TransportBar::kPlayId, TransportBar::kMetronomeId})
        EXPECT_TRUE(bar->GetButton(id)->IsEnabled()) << id;
    EXPECT_FALSE(bar->GetPlayerInfoBar()->GetField(CPlayerInfoBar::kTempoId)->IsEnabled())
        << "the position display is locked while recording";
    mix->SetRecording(false);
    bar->SyncButtons();
    EXPECT_EQ(Skin(TransportBar::kRecordId), "master rec");
    EXPECT_TRUE(bar->GetPlayerInfoBar()->GetField(CPlayerInfoBar::kTempoId)->IsEnabled());
    EXPECT_TRUE(bar->GetButton(TransportBar::kLoopId)->IsEnabled());
}

TEST_F(TransportBarFixture, StepsMoveByTheViewOrTheSnapAndPlaceTheCaret)
{
    struct Case
    {
        bool snap;
        bool forward;
        bool small;
        double from;
        double expected;
    };
    // 800 px at 10 ms per pixel: 8000 ms visible; buttons move 5 %, small steps 1.25 %.
    const Case cases[] = {
        {false, true, false, 1000.7, 1400},  {false, false, false, 1000, 600}, {false, true, true, 1000, 1100},
        {false, false, false, 250, 0},       {true, true, false, 1000, 3000},  {true, false, true, 1200, 500},
        {true, false, false, 1000, 0},
    };
    for (const Case& c : cases)
    {
        host.snap = c.snap;
        indicator->SetTime(c.from, false);
        c.forward ? bar->StepForward(c.small) : bar->StepBackward(c.small);
        EXPECT_DOUBLE_EQ(indicator->GetCurrentTime(), c.expected) << c.from << (c.forward ? " forward" : " back");
        EXPECT_DOUBLE_EQ(host.caret, c.expected);
    }
    // While playing, a step plays from the new place.
    host.snap = false;
    indicator->SetTime(1000, false);
    Click(TransportBar::kPlayId);
    Click(TransportBar::kFastForwardId);
    ASSERT_EQ(engine.plays.size(), 2u);
    EXPECT_DOUBLE_EQ(engine.plays[1], 1400);
}

TEST_F(TransportBarFixture, NumberedActionsForVolumeMarkerAndTimer)
{
    for (int action = 21; action <= 30; ++action)
    {
        bar->DoTransportAction(action);
        EXPECT_NEAR(engine.outputVolume, 0.2 * (action - 20), 1e-12) << action;
    }
    EXPECT_NEAR(bar->GetVolumeFader()->GetGain(), 2.0, 1e-9) << "the fader follows";
    EXPECT_EQ(project.undo.NumUndoNodes(), 10);
    project.undo.Undo();
    EXPECT_NEAR(engine.outputVolume, 1.8, 1e-12);

    bar->DoTransportAction(19);
    EXPECT_NEAR(host.askedVolume, 1.8, 1e-12) << "the dialog starts at the master volume";
    EXPECT_DOUBLE_EQ(engine.outputVolume, 0.5);

    engine.tempo.AddTempoEvent(4000.0, true, 90.0, false, 0, false, 4, 4, 0, true, -1, palScaleChromatic);
    indicator->SetRealTime(5000, false);
    bar->DoTransportAction(12);
    EXPECT_EQ(host.markerEdited, 1) << "the marker at or before the indicator";
    indicator->SetRealTime(0, false);
    bar->DoTransportAction(12);
    EXPECT_EQ(host.markerEdited, 0);

    EXPECT_FALSE(bar->IsRecordTimerOn());
    bar->DoTransportAction(11);
    EXPECT_TRUE(bar->IsRecordTimerOn());

    const double volume = engine.outputVolume;
    for (int action : {2, 7, 13, 15, 16, 18, 20, 31, 35, -1})
        bar->DoTransportAction(action);
    EXPECT_DOUBLE_EQ(engine.outputVolume, volume) << "other numbers do nothing";
    EXPECT_TRUE(engine.plays.empty());
}

TEST_F(TransportBarFixture, AlignmentPlacesTheControls)
{
    auto* container = bar->GetControlContainer();
    const int width = container->GetWidth();
    struct Case
    {
        int action;
        bool docked;
        int expectedX;
    };
    const int handle = bar->GetUndockHandle(false)->GetWidth();
    ASSERT_GT(handle, 0);
    const Case cases[] = {
        {32, true, 12 + handle + 12},
        {33, true, (1200 - width) / 2},
        {34, true, 1200 - 24 - width},
        {32, false, (1200 - width) / 2},
    };
    for (const Case& c : cases)
    {
        host.docked = c.docked;
        bar->DoTransportAction(c.action);
        EXPECT_EQ(host.alignment, c.action - 32);
        EXPECT_EQ(container->GetX(), c.expectedX) << c.action << " docked " << c.docked;
    }
    EXPECT_EQ(bar->GetRightDivider()->GetX(), bar->GetPlayerInfoBar()->GetRight() + 11);
    EXPECT_EQ(bar->GetLeftDivider()->GetX(), bar->GetPlayerControls()->GetRight() + 13);
    EXPECT_EQ(bar->GetRightDivider()->GetHeight(), TransportBar::kHeight);
    // Play and stop share one place.
    EXPECT_EQ(bar->GetButton(TransportBar::kPlayId)->GetX(), bar->GetButton(TransportBar::kStopId)->GetX());
    EXPECT_EQ(bar->GetButton(TransportBar::kLoopId)->GetX(), bar->GetButton(TransportBar::kGoToEndId)->GetRight() + 11);
}

TEST_F(TransportBarFixture, TheMenusOfferTheirItemsAndRouteTheChoice)
{
    auto menu = bar->BuildTransportMenu();
    for (int id : {13000, 13005, 13003, 13004, 10028, 10029, 13030, 13033, 13038, 13034, 17026, 40000})
        EXPECT_GE(menu->FindItemId(id), 0) << id;
    bar->HandleTransportMenuResult(4);
    EXPECT_EQ(host.alignment, 2);
    bar->HandleTransportMenuResult(40000);
    EXPECT_EQ(host.calls.back(), "help transport palaveen-main-window-reference");
    bar->HandleTransportMenuResult(13033);
    bar->HandleTransportMenuResult(0);
    EXPECT_EQ(host.commands, std::vector<int>{13033});

    auto options = bar->BuildRecordOptionsMenu();
    EXPECT_GE(options->FindItemId(13037), 0);
}

TEST_F(TransportBarFixture, AFaderGestureIsOneUndoStepAndTheIndicatorFeedsTheDisplay)
{
    CSlidevil* fader = bar->GetVolumeFader();
    TGestureNotification press{CSlidevil::kControlId, 1};
    bar->Notify(kFaderGesture, &press, fader);
    for (double v : {0.9, 0.7, 0.4})
    {
        TValueNotification value{CSlidevil::kControlId, v, 2};
        bar->Notify(kFaderValueChanged, &value, fader);
    }
    TGestureNotification release{CSlidevil::kControlId, 0};
    bar->Notify(kFaderGesture, &release, fader);
    EXPECT_DOUBLE_EQ(engine.outputVolume, 0.4);
    EXPECT_DOUBLE_EQ(project.masterFader, 0.4) << "the master track's fader follows";
    EXPECT_EQ(project.undo.NumUndoNodes(), 1);
    project.undo.Undo();
    EXPECT_DOUBLE_EQ(engine.outputVolume, 1.0);

    indicator->SetRealTime(61234, true);
    EXPECT_DOUBLE_EQ(bar->GetPlayerInfoBar()->GetShownTime(), 61234);
    EXPECT_EQ(bar->GetPlayerInfoBar()->GetPositionText(), "1:01.234");
}

TEST_F(TransportBarFixture, Screenshot)
{
    indicator->SetRealTime(83456, true);
    Click(TransportBar::kLoopId);
    bar->UpdatePlayerInfo();
    juce::Image image = bar->createComponentSnapshot(bar->getLocalBounds());
    transportgui::SavePng(image, "transport-bar.png");
    // The bar's background and its buttons are drawn (not an empty image).
    const auto rec = bar->GetButton(TransportBar::kRecordId);
    const auto at = rec->getScreenPosition() - bar->getScreenPosition() + juce::Point<int>(rec->GetWidth() / 2, rec->GetHeight() / 2);
    EXPECT_NE(image.getPixelAt(at.x, at.y), image.getPixelAt(2, 2));
}

TEST(TransportBarMemorySound, TheHintGivesOnlyACheckedExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        {"click.ogg", "ogg"},          {"Click.WAV", "wav"},     {"../../etc/passwd", "wav"},
        {"a.b/c", "wav"},              {"noextension", "wav"},   {nullptr, "wav"},
        {"x.verylongext", "wav"},      {"beep.mp3", "mp3"},      {"evil.sh;rm", "wav"},
        {"dir/../sound.flac", "flac"},
    };
    for (const auto& [hint, expected] : cases)
        EXPECT_EQ(TransportBar::MemorySoundExtension(hint), expected) << (hint ? hint : "null");
}

TEST_F(TransportBarFixture, MemorySoundNeedsAMixer)
{
    const char bytes[] = "RIFF";
    EXPECT_FALSE(bar->PlayMemorySound(bytes, sizeof bytes, "x.wav"));
}

TEST_F(TransportBarFixture, TheMetronomeButtonOpensTheProjectsDialog)
{
    _tInitMixer setup = rectest::MixerSetup();
    CPCMMixer mixer(&setup);
    CProject owner;
    owner.SetMixer(&mixer);
    owner.FilePreferences().bUseMetronome = false;
    owner.FilePreferences().bUseRecordingMetronome = false;
    owner.FilePreferences().bRecordCountIn = false;
    owner.SetUseMetronome(false, false, false, false);
    int measures = 2;
    transport::ProjectMetronome metronome(owner, measures);
    host.metronome = &metronome;
    bar->UpdateMetronomeButton();
    EXPECT_EQ(Skin(TransportBar::kMetronomeId), "master metronome-off");

    bool shown = false;
    juce::MessageManager::callAsync([&] {
        ctltest::RunMessageLoop(2000, [&] { return metronome.GetOpenDialog() && metronome.GetOpenDialog()->IsShown(); });
        CMetronomeDialog* dialog = metronome.GetOpenDialog();
        if (!dialog)
            return;
        shown = true;
        auto* box = dynamic_cast<GuiTwoStateControl*>(dialog->GetControl(CMetronomeDialog::kRecordingBox));
        if (box)
            box->Toggle();
        dialog->Notify(kGuiButtonPressed, reinterpret_cast<void*>(static_cast<std::intptr_t>(1)), nullptr);
    });
    Click(TransportBar::kMetronomeId);
    ASSERT_TRUE(shown) << "the dialog was shown modally";
    EXPECT_EQ(metronome.GetOpenDialog(), nullptr);
    EXPECT_EQ(mixer.IsRecordingMetronomeOn(), 1) << "the recording click reached the engine";
    EXPECT_EQ(Skin(TransportBar::kMetronomeId), "master metronome-on") << "the button follows the dialog";
    host.metronome = nullptr;
    owner.SetMixer(nullptr);
}

TEST_F(TransportBarFixture, UndockHandlesAndTheDetachedPane)
{
    GuiButton* left = bar->GetUndockHandle(false);
    GuiButton* right = bar->GetUndockHandle(true);
    EXPECT_EQ(left->GetControlId(), TransportBar::kLeftUndockHandleId);
    EXPECT_EQ(right->GetControlId(), TransportBar::kRightUndockHandleId);
    EXPECT_FALSE(left->IsShown());
    EXPECT_FALSE(right->IsShown());
    EXPECT_EQ(left->GetX(), 12);
    EXPECT_EQ(right->GetRight(), 1200 - 12);
    EXPECT_EQ(left->GetY(), (TransportBar::kHeight - left->GetHeight()) / 2);

    const juce::MouseEvent event = ctltest::MouseAt(*bar, 5, 5);
    bar->OnMouse(1, POINT{5, 5}, 0, event);
    EXPECT_TRUE(left->IsShown());
    EXPECT_TRUE(right->IsShown());
    bar->OnMouse(2, POINT{5, 5}, 0, event);
    EXPECT_FALSE(left->IsShown()) << "hidden when the pointer leaves";

    EXPECT_EQ(bar->GetDockWidth(), bar->GetControlContainer()->GetWidth() + 10);
    EXPECT_EQ(bar->GetDockHeight(), 60);
    EXPECT_EQ(bar->GetDockTitle(), "Transport");
    EXPECT_EQ(bar->CDockable::GetName(), "transport");
}

TEST_F(TransportBarFixture, APressAtTheBottomEdgeDragsTheDetailsSplitter)
{
    const juce::MouseEvent event = ctltest::MouseAt(*bar, 100, 55);
    struct Case
    {
        int y;
        bool docked;
        bool details;
        bool drags;
    };
    const Case cases[] = {
        {55, true, true, true}, {49, true, true, false}, {59, false, true, false}, {52, true, false, false},
    };
    for (const Case& c : cases)
    {
        host.docked = c.docked;
        host.detailsShown = c.details;
        host.splitter.clear();
        bar->OnMouse(3, POINT{100, c.y}, 0, event);
        EXPECT_EQ(bar->IsDraggingSplitter(), c.drags) << c.y;
        EXPECT_EQ(host.splitter.size(), c.drags ? 1u : 0u);
        if (!c.drags)
            continue;
        bar->OnMouse(0, POINT{100, c.y - 30}, 0, event);
        ASSERT_EQ(host.splitter.size(), 2u);
        EXPECT_EQ(host.splitter[1].y - host.splitter[0].y, -30) << "moves in window coordinates";
        bar->OnMouse(4, POINT{100, c.y - 30}, 0, event);
        EXPECT_FALSE(bar->IsDraggingSplitter());
        EXPECT_EQ(host.splitterEnds, 1);
    }
}
