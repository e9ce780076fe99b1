// The arrangement from end to end, built as the program builds it: the track
// views, the program model over a real engine on the null device and the
// window's panes. A project made here (three audio tracks with sox-made
// clips, a MIDI track, markers, a loop) is opened and played for a second;
// a clip is dragged with the mouse on its view, the move is undone, and the
// project saved again equals the file saved before the drag. Screenshots of
// the arrangement go to test-output/projectwindow/.
#include "ProgramWindowFixture.h"

#include "CClip.h"
#include "CMainGroup.h"
#include "AutomationLaneBody.h"
#include "MixerTransportEngine.h"
#include "ProjectLayout.h"
#include "ProjectWindowInstall.h"
#include "ProjectWindowLayout.h"
#include "TrackEffectViews.h"
#include "TrackViewServices.h"
#include "TrackViews.h"

#include "controls/ToolkitControlFactory.h"
#include "tonehub/mixer/SoundEngine.h"
#include "utilities/LanguageStrings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

using modeltest::Bytes;

namespace
{
class ArrangementEndToEnd : public windowtest::ProgramWindowFixture
{
protected:
    void SetUp() override
    {
        ProgramWindowFixture::SetUp();
        if (!HasFatalFailure())
            OpenWindow(false);
    }

    // The null device opened as the program opens its device (the engine starts once per process).
    bool OpenDevice()
    {
        static const bool started = SoundEngineStartup(nullptr, false, nullptr, nullptr) == 1;
        return started && mixer->SetMixerDriverType(kMixerDriverWaveRT, 0, 40.0, false, 0, true) &&
               mixer->IsOpen() != 0;
    }

    // A left-button mouse event on the clip at a point of the window, as the
    // desktop delivers it: in the clip's coordinates where the clip is now.
    juce::MouseEvent MouseOn(CClip& clip, juce::Point<int> inWindow, juce::Point<int> pressInWindow, bool dragged)
    {
        const juce::Point<float> local = clip.getLocalPoint(&window, inWindow).toFloat();
        const juce::Point<float> press = clip.getLocalPoint(&window, pressInWindow).toFloat();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), local,
                                juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f,
                                0.0f, &clip, &clip, juce::Time::getCurrentTime(), press, juce::Time::getCurrentTime(),
                                1, dragged);
    }

};
} // namespace

TEST_F(ArrangementEndToEnd, PlayDragUndoAndSaveGiveTheFileOfBefore)
{
    MakeProject();
    const std::string made = Save("Made.plv10");
    model->NewProject();
    Load(made);
    ASSERT_EQ(4, model->AllTracks().GetTrackCount());

    // About a second of playback on the null device through the engine's transport.
    ASSERT_TRUE(OpenDevice()) << "the null device opens";
    transport::MixerTransportEngine engine(*mixer, &project->MainGroup());
    ASSERT_TRUE(engine.PlayProject(0.0, false));
    EXPECT_TRUE(engine.IsPlayingGroup());
    const auto began = std::chrono::steady_clock::now();
    while (mixer->GetMillisecondsPlayedSoFar() < 1000.0 && std::chrono::steady_clock::now() - began < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(mixer->GetMillisecondsPlayedSoFar(), 1000.0) << "the device's clock played the project";
    EXPECT_TRUE(engine.IsPlaying());
    engine.Stop();
    EXPECT_FALSE(engine.IsPlaying());

    // The second audio track's clip (2 s to 4 s) is clicked on its title bar: it is selected alone.
    CAudioClip* clip = FirstClipOf(1);
    ASSERT_NE(nullptr, clip);
    ASSERT_TRUE(project->isParentOf(clip) && clip->isVisible()) << "the clip's view is in the arrangement body";
    ASSERT_GT(clip->getWidth(), 40);
    const juce::Point<int> press = window.getLocalPoint(clip, juce::Point<int>(clip->getWidth() / 2, 8));
    clip->mouseDown(MouseOn(*clip, press, press, false));
    clip->mouseUp(MouseOn(*clip, press, press, false));
    EXPECT_EQ(std::vector<CClip*>{clip}, model->Editor().GetSelectedClips());
    EXPECT_FALSE(undo.CanUndo()) << "a selection is not an edit of its own";
    // The selection is stored in the file: the file of before is saved with it.
    const std::string before = Save("Before.plv10");
    Screenshot("arrangement-opened.png");

    // Then it is dragged 100 pixels to the right by its title bar.
    const double start = clip->GetStartTime(false);
    const double step = pvlayout::MsPerPixel(project->GetZoomLevel());
    clip->mouseDown(MouseOn(*clip, press, press, false));
    EXPECT_EQ(kEditMove, clip->GetEditMode()) << "the title bar moves the clip";
    for (const int dx : {2, 10, 40, 70, 100})
        clip->mouseDrag(MouseOn(*clip, press + juce::Point<int>(dx, 0), press, true));
    EXPECT_TRUE(model->Editor().IsDragging()) << "the editor floats the clip while the button is down";
    clip->mouseUp(MouseOn(*clip, press + juce::Point<int>(100, 0), press, true));
    EXPECT_FALSE(model->Editor().IsDragging());

    // The clip moved about 100 pixels' time (the grid may pull it to a line), on its own track.
    EXPECT_EQ(model->AllTracks().GetTrackAtIndex(1), clip->GetTrack());
    const double moved = clip->GetStartTime(false) - start;
    EXPECT_GT(moved, 50 * step);
    EXPECT_LT(moved, 150 * step);
    EXPECT_NE(Bytes(before), Bytes(Save("Moved.plv10"))) << "the move reaches the file";
    Screenshot("arrangement-dragged.png");

    // Undo from the window, as its Edit menu does.
    ITrackViewHost* host = TrackViewHost();
    ASSERT_NE(nullptr, host);
    ASSERT_TRUE(host->CanUndo(false));
    host->UndoOrRedo(false);
    EXPECT_NEAR(start, clip->GetStartTime(false), 0.5);
    EXPECT_FALSE(host->CanUndo(false)) << "the drag was one undo step";
    EXPECT_EQ(Bytes(before), Bytes(Save("After.plv10")));
    Screenshot("arrangement-undone.png");
}

TEST_F(ArrangementEndToEnd, AutomationLanesSnapToTheRulerAndShowTheClipsBeneath)
{
    MakeProject();
    IAutomationTimeGrid* grid = AutomationTimeGrid();
    ASSERT_NE(nullptr, grid);
    IProjectWindowPanes* panes = project->GetWindowPanes();
    ASSERT_NE(nullptr, panes);
    EXPECT_EQ(panes->HasSnapSetting(), grid->IsSnapOn());
    // Down, nearest and up bracket a time between lines; a time on a line stays in every mode.
    for (const double t : {1234.0, 2771.0, 5009.0})
    {
        SCOPED_TRACE(t);
        const double down = grid->SnapTime(t, 0), nearest = grid->SnapTime(t, 1), up = grid->SnapTime(t, 2);
        EXPECT_LE(down, t);
        EXPECT_GE(up, t);
        EXPECT_TRUE(nearest == down || nearest == up);
        EXPECT_DOUBLE_EQ(panes->SnapTime(t), nearest) << "the window snaps to the nearest line";
        if (grid->IsSnapOn())
        {
            EXPECT_LT(down, up);
        }
        for (int mode = 0; mode < 3; ++mode)
            EXPECT_DOUBLE_EQ(nearest, grid->SnapTime(nearest, mode)) << mode;
    }

    // An audio clip beneath an envelope shows its waveform in the ghost colour, off the centre line too.
    IGhostClipPainter* painter = GhostClipPainter();
    ASSERT_NE(nullptr, painter);
    CAudioClip* clip = FirstClipOf(0);
    ASSERT_NE(nullptr, clip);
    juce::Image image(juce::Image::ARGB, 400, 60, true);
    {
        juce::Graphics g(image);
        painter->DrawGhostClip(g, *clip, image.getBounds(), juce::Colours::red);
    }
    int painted = 0;
    for (int x = 0; x < image.getWidth(); ++x)
        if (image.getPixelAt(x, 15).getAlpha() > 0)
            ++painted;
    EXPECT_GT(painted, image.getWidth() / 2) << "the sine's peaks reach a quarter of the height";
}
