// The header's effects strip and the effects dialog: where they go, and the
// dialog's remembered place when its display is gone.
#include "TrackViewTestSupport.h"

#include "CPCMAudTrack.h"

#include "controls/GuiButton.h"
#include "valuecontrols/CSlidevil.h"

#include <gtest/gtest.h>

using viewtest::ViewWorld;

TEST(TrackEffectsView, TheStripSitsRightOfTheControlsWithinTheHeader)
{
    ViewWorld w;
    w.views->SetEffectsViewFactory([](CTrack&) {
        auto* strip = new juce::Component("effects strip");
        strip->setSize(96, 40);
        return strip;
    });
    audiotest::AudioTrack& track = w.AddShown(kTrackAudio, 100);
    w.views->LayoutEffectsView(track, 100);
    juce::Component* strip = track.effectsChainView;
    ASSERT_NE(nullptr, strip);
    EXPECT_EQ(300, strip->getX());
    EXPECT_EQ(track.volumeSlider->GetY(), strip->getY());
    EXPECT_EQ(40, strip->getHeight());
    // A low header cuts the strip 3 pixels above its bottom, and it grows back.
    w.views->LayoutEffectsView(track, 30);
    EXPECT_EQ(30 - strip->getY() - 3, strip->getHeight());
    w.views->LayoutEffectsView(track, 200);
    EXPECT_EQ(40, strip->getHeight());
    w.views->SetEffectsViewFactory({});
}

TEST(TrackEffectsView, TheStripFollowsTheHeightOfItsRebuiltButtons)
{
    ViewWorld w;
    int buttons = 1;
    w.views->SetEffectsViewFactory([](CTrack&) {
        auto* strip = new juce::Component("effects strip");
        strip->setSize(96, 14);
        return strip;
    });
    w.views->SetEffectsViewRefresher([&](juce::Component& strip) { strip.setSize(strip.getWidth(), buttons * 14); });
    audiotest::AudioTrack& track = w.AddShown(kTrackAudio, 100);
    const int top = track.volumeSlider->GetY();
    EXPECT_EQ(0, w.views->RefreshEffectsView(track));
    juce::Component* strip = track.effectsChainView;
    ASSERT_NE(nullptr, strip);
    EXPECT_EQ(14, strip->getHeight());

    // Each rebuild takes the strip's new height, cut 3 pixels above the header's bottom.
    struct Case
    {
        int buttons;
        int height;
        int shortfall;
    } cases[] = {
        {3, 42, 0},
        {2, 28, 0},
        {9, 100 - top - 3, top + 9 * 14 - 100}, // grew past the header
        {9, 100 - top - 3, 0},                  // did not grow again
        {1, 14, 0},
    };
    for (const Case& c : cases)
    {
        buttons = c.buttons;
        EXPECT_EQ(c.shortfall, w.views->RefreshEffectsView(track)) << c.buttons;
        EXPECT_EQ(c.height, strip->getHeight()) << c.buttons;
    }
    // A taller header shows the whole strip again.
    buttons = 6;
    w.views->RefreshEffectsView(track);
    w.views->LayoutEffectsView(track, 400);
    EXPECT_EQ(6 * 14, strip->getHeight());
    w.views->SetEffectsViewFactory({});
    w.views->SetEffectsViewRefresher({});
}

TEST(TrackEffectsView, TheDialogForgetsAPlaceOnAGoneDisplayAndOpensRightOfTheHeader)
{
    if (!ctltest::HaveDisplay())
        GTEST_SKIP() << "no display";
    ViewWorld w;
    std::vector<juce::Component*> made;
    w.views->SetEffectsDialogFactory([&](CTrack&) {
        auto* dialog = new juce::Component("FX List Dialog");
        dialog->setSize(300, 180);
        made.push_back(dialog);
        return dialog;
    });
    audiotest::AudioTrack& track = w.AddShown(kTrackAudio, 100);
    viewtest::ArrangementStrip strip({&track});
    strip.setTopLeftPosition(100, 100);
    strip.addToDesktop(0);
    strip.setVisible(true);
    ctltest::RunMessageLoop(200, [&]() { return strip.isShowing(); });

    track.effectsDialogRect = {-90000, -90000, -89700, -89820};
    track.ToggleEffectsDialog();
    ASSERT_TRUE(track.IsEffectsDialogOpen());
    const juce::Rectangle<int> header = w.views->GetHeader(track)->getScreenBounds();
    EXPECT_EQ(header.getRight() + 4, track.effectsDialog->getX());
    EXPECT_EQ(header.getY(), track.effectsDialog->getY());
    EXPECT_STREQ("fxbutac", track.fxButton->GetLoadedSkinName());

    // Closing keeps the place for the next opening.
    track.effectsDialog->setTopLeftPosition(track.effectsDialog->getX() + 10, track.effectsDialog->getY());
    const juce::Rectangle<int> place = track.effectsDialog->getScreenBounds();
    track.ToggleEffectsDialog();
    EXPECT_FALSE(track.IsEffectsDialogOpen());
    EXPECT_EQ(place.getX(), track.effectsDialogRect.left);
    EXPECT_EQ(place.getRight(), track.effectsDialogRect.right);
    EXPECT_STREQ("fxbut", track.fxButton->GetLoadedSkinName());
    w.views->SetEffectsDialogFactory({});
    strip.removeFromDesktop();
}

TEST(TrackEffectsView, AutomationAndKidsButtonsShowTheirState)
{
    ViewWorld w;
    audiotest::AudioTrack& track = w.AddShown(kTrackSubmix, 100);
    ASSERT_FALSE(track.HasAutomation());
    struct Case
    {
        bool shown;
        const char* image;
    };
    for (const Case& c : {Case{true, "auto-pushed"}, Case{false, "auto"}})
    {
        track.automationShown = c.shown;
        track.UpdateAutomationButton();
        EXPECT_STREQ(c.image, track.automationButton->GetLoadedSkinName());
    }
    w.views->ShowKidsButton(track, true, false);
    EXPECT_TRUE(track.kidsButton->IsShown());
    EXPECT_STREQ("sub-track-show", track.kidsButton->GetLoadedSkinName());
    EXPECT_EQ(track.GetKidsButtonX(), track.kidsButton->GetX());
    w.views->ShowKidsButton(track, true, true);
    EXPECT_STREQ("sub-track-hide", track.kidsButton->GetLoadedSkinName());
    w.views->ShowKidsButton(track, false, true);
    EXPECT_FALSE(track.kidsButton->IsShown());
}
