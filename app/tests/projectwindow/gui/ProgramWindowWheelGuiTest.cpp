// The mouse wheel in the real arrangement window, sent through the window's
// peer as the system sends it: plain over the ruler it zooms, over the track
// area it scrolls the tracks, with Ctrl it scrolls the time, with Ctrl+Alt it
// resizes every track; controls that scroll themselves keep their wheel.
// Screenshots go to test-output/projectwindow/.
#include "ProgramWindowFixture.h"

#include "ArrangementZoom.h"
#include "CProject.h"
#include "DetailsPageRules.h"
#include "ProgramEditing.h"
#include "ProgramWindowWheel.h"
#include "ProjectLayout.h"
#include "ProjectWindowInstall.h"

#include "fileutil/CRegKey.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class ArrangementWheel : public windowtest::ProgramWindowFixture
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
        // Enough tracks that the track area scrolls.
        for (int i = 4; i < 14; ++i)
            ASSERT_NE(nullptr, model->Editor().AddAudioTrack(i, false));
        OpenWindow(false);
        panes = project->GetWindowPanes();
        ASSERT_NE(nullptr, panes);
        editing = GetProgramEditing(*panes);
        ASSERT_NE(nullptr, editing);
        window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        window.setTopLeftPosition(0, 0);
        window.setVisible(true);
        ASSERT_NE(nullptr, window.getPeer());
    }

    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        if (window.isOnDesktop())
            window.removeFromDesktop();
        ProgramWindowFixture::TearDown();
    }

    // The middle of a named pane in window pixels.
    juce::Point<int> MiddleOf(const char* pane)
    {
        juce::Component* c = editing != nullptr ? panes->FindPane(pane) : nullptr;
        EXPECT_NE(nullptr, c) << pane;
        if (c == nullptr)
            return {};
        const juce::Rectangle<int> shown = window.getLocalArea(c, c->getLocalBounds()).getIntersection(
            window.getLocalBounds());
        return shown.getCentre();
    }

    juce::Point<int> InTrackArea()
    {
        const juce::Point<int> ruler = MiddleOf("timeGridContainer");
        return {ruler.x, ruler.y + 120};
    }

    // One wheel notch at a window point with modifier keys held.
    void Wheel(juce::Point<int> at, float deltaY, juce::ModifierKeys keys = {})
    {
        juce::ModifierKeys::currentModifiers = keys;
        juce::MouseWheelDetails wheel{};
        wheel.deltaX = 0.0f;
        wheel.deltaY = deltaY;
        window.getPeer()->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                                           juce::Time::currentTimeMillis(), wheel);
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    }

    IProjectWindowPanes* panes = nullptr;
    CProgramEditing* editing = nullptr;
};
} // namespace

TEST_F(ArrangementWheel, TheWheelZoomsScrollsAndResizesByWhereItTurnsAndTheKeysHeld)
{
    Open();
    CArrangementZoom& zoom = editing->Zoom();
    zoom.SetZoomLevel(pvlayout::kDefaultZoomLevel);
    panes->SetVerticalScroll(0);
    panes->SetHorizontalScroll(0);

    // Over the corner above the track headers, no keys (the zoom's default keys): one level in, one out.
    Wheel(MiddleOf("trackHeaderHeaderLovelyPanel"), 0.25f);
    EXPECT_EQ(pvlayout::kDefaultZoomLevel - 1, zoom.GetZoomLevel());
    EXPECT_EQ(zoom.GetZoomLevel(), project->GetZoomLevel());
    Wheel(MiddleOf("trackHeaderHeaderLovelyPanel"), -0.25f);
    EXPECT_EQ(pvlayout::kDefaultZoomLevel, zoom.GetZoomLevel());
    EXPECT_EQ(0, panes->GetVerticalScroll());

    // Over the tracks and the ruler above them, no keys: the tracks scroll a
    // step, not above the top; no zoom there.
    Wheel(InTrackArea(), -0.25f);
    EXPECT_EQ(30, panes->GetVerticalScroll());
    Wheel(MiddleOf("timeGridContainer"), -0.25f);
    EXPECT_EQ(60, panes->GetVerticalScroll());
    EXPECT_EQ(pvlayout::kDefaultZoomLevel, zoom.GetZoomLevel());
    for (int i = 0; i < 3; ++i)
        Wheel(InTrackArea(), 0.25f);
    EXPECT_EQ(0, panes->GetVerticalScroll());

    // Ctrl: the time scrolls a step right and back.
    Wheel(InTrackArea(), -0.25f, juce::ModifierKeys(juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ(10, panes->GetHorizontalScroll());
    Wheel(InTrackArea(), 0.25f, juce::ModifierKeys(juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ(0, panes->GetHorizontalScroll());
    Screenshot("wheel-before-resize.png");

    // Ctrl+Alt over a track: every track takes 0.8 of its height, then 1.2.
    const juce::ModifierKeys ctrlAlt(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);
    const juce::Point<int> overTrack = InTrackArea();
    const int track = editing->TrackIndexAtPoint(project->getLocalPoint(&window, overTrack).x,
                                                 project->getLocalPoint(&window, overTrack).y);
    ASSERT_GE(track, 0);
    const int before = model->AllTracks().GetTrackHeightAt(track);
    Wheel(overTrack, -0.25f, ctrlAlt);
    const int smaller = CArrangementZoom::WheelTrackHeight(before, -30);
    ASSERT_NE(before, smaller);
    for (int i = 0; i < model->AllTracks().GetTrackCount(); ++i)
        EXPECT_EQ(smaller, model->AllTracks().GetTrackHeightAt(i)) << i;
    Screenshot("wheel-tracks-smaller.png");
}

TEST_F(ArrangementWheel, ControlsThatScrollThemselvesKeepTheirWheel)
{
    Open();
    struct Case
    {
        const char* pane;
        bool arrangement;
    };
    const Case cases[] = {
        {"timeGridContainer", true},
        {"trackArea", true},
        {"trackHeadersLovelyPanel", true},
        {"timeGridHorizontalScrollbar", false},
        {"trackBodyVerticalScrollbar", false},
        {"toolbar", false},
        {"infoPanel", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pane);
        juce::Component* pane = panes->FindPane(c.pane);
        ASSERT_NE(nullptr, pane);
        EXPECT_EQ(c.arrangement, pvwheel::IsArrangementWheel(pane, *project));
    }
    EXPECT_FALSE(pvwheel::IsArrangementWheel(nullptr, *project));
    juce::Component outside;
    EXPECT_FALSE(pvwheel::IsArrangementWheel(&outside, *project));

    // The horizontal bar's wheel leaves the zoom alone.
    CArrangementZoom& zoom = editing->Zoom();
    zoom.SetZoomLevel(pvlayout::kDefaultZoomLevel);
    Wheel(MiddleOf("timeGridHorizontalScrollbar"), 0.25f);
    EXPECT_EQ(pvlayout::kDefaultZoomLevel, zoom.GetZoomLevel());
}

TEST_F(ArrangementWheel, ModifierMasksDeltasAndPreferences)
{
    struct KeysCase
    {
        int juceFlags;
        int mask;
    };
    const KeysCase keys[] = {
        {0, 0},
        {juce::ModifierKeys::shiftModifier, kWheelShift},
        {juce::ModifierKeys::ctrlModifier, kWheelCtrl},
        {juce::ModifierKeys::altModifier, kWheelAlt},
        {juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, 24},
        {juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, 28},
        {juce::ModifierKeys::leftButtonModifier, 0},
    };
    for (const KeysCase& c : keys)
        EXPECT_EQ(c.mask, pvwheel::ModifierMask(juce::ModifierKeys(c.juceFlags))) << c.juceFlags;

    EXPECT_EQ(120, pvwheel::WheelDelta(1.0f));
    EXPECT_EQ(-30, pvwheel::WheelDelta(-0.25f));
    EXPECT_EQ(1, pvwheel::WheelDelta(0.001f)) << "a small turn still counts";
    EXPECT_EQ(-1, pvwheel::WheelDelta(-0.001f));
    EXPECT_EQ(0, pvwheel::WheelDelta(0.0f));

    // The fixture's own home holds the settings store.
    std::unique_ptr<CRegKey> program(pvdetails::OpenProgramKey());
    ASSERT_NE(nullptr, program);
    std::unique_ptr<CRegKey> key(program->CreateSubKey("wheel test"));
    ASSERT_NE(nullptr, key);
    ArrangementZoomPreferences defaults;
    pvwheel::ReadWheelPreferences(*key, defaults);
    EXPECT_EQ(0, defaults.zoomKeyFlags);
    EXPECT_EQ(kWheelCtrl, defaults.scrollHorzKeyFlags);
    EXPECT_EQ(kWheelShift, defaults.scrollVertKeyFlags);
    key->SetKeyNum("zoomKeyFlags", kWheelCtrl);
    key->SetKeyNum("scrollHorzKeyFlags", kWheelShift);
    key->SetKeyNum("zoomMode", 2);
    key->SetKeyNum("bAutoScrollingDuringPlayback", 0);
    ArrangementZoomPreferences stored;
    pvwheel::ReadWheelPreferences(*key, stored);
    EXPECT_EQ(kWheelCtrl, stored.zoomKeyFlags);
    EXPECT_EQ(kWheelShift, stored.scrollHorzKeyFlags);
    EXPECT_EQ(kWheelShift, stored.scrollVertKeyFlags) << "missing: the default";
    EXPECT_EQ(2, stored.zoomMode);
    EXPECT_FALSE(stored.autoScrollDuringPlayback);
}
