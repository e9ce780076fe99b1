// The clip's look: colour decisions, title-bar layout, loop repetitions,
// fades, caption words and the loop, unlink and mute buttons.
#include "ClipDrawLayout.h"
#include "ClipDrawCaption.h"
#include "ClipTestSupport.h"
#include "ClipViewTestSupport.h"

#include "controls/GuiButton.h"
#include "text/GuiUtilities.h"

#include <gtest/gtest.h>

using namespace clipstest;

namespace
{
TClipSkinColours TestSkin()
{
    TClipSkinColours s;
    s.baseData = juce::Colour(0xff202020);
    s.text = juce::Colour(0xff101010);
    s.recordingBody = juce::Colour(0xffaa0000);
    s.recordingData = juce::Colour(0xff550000);
    s.inactiveSelectedBorder = juce::Colour(0xff00aa00);
    s.frozenBody = juce::Colour(0xff0000aa);
    s.frozenTitle = juce::Colour(0xff0000bb);
    s.frozenData = juce::Colour(0xff0000cc);
    s.frozenMutedData = juce::Colour(0xff0000dd);
    s.mutedData = juce::Colour(0xff111111);
    s.mutedBody = juce::Colour(0xff222222);
    s.mutedTitle = juce::Colour(0xff333333);
    s.selectedData = juce::Colour(0xff444444);
    s.performanceMutedData = juce::Colour(0xff555555);
    s.selectedBorder = juce::Colour(0xffffffff);
    s.titleDarkening = 0.5f;
    return s;
}
}

TEST(ClipColours, StatesPickTheirSkinColoursInOrder)
{
    const TClipSkinColours skin = TestSkin();
    const juce::Colour palette(0xff3080c0);
    struct Case
    {
        const char* name;
        bool recording, frozen, muted, slot;
        juce::Colour body, data, text;
    };
    const Case cases[] = {
        {"recording beats everything", true, true, true, true, skin.recordingBody, skin.recordingData,
         skin.inactiveSelectedBorder},
        {"frozen", false, true, false, false, skin.frozenBody, skin.frozenData, skin.inactiveSelectedBorder},
        {"frozen and muted", false, true, true, false, skin.frozenBody, skin.frozenMutedData,
         skin.inactiveSelectedBorder},
        {"muted", false, false, true, true, skin.mutedBody, skin.mutedData, skin.text},
    };
    for (const Case& c : cases)
    {
        TClipColourState state;
        state.palette = palette;
        state.recording = c.recording;
        state.frozen = c.frozen;
        state.silencedOrMuted = c.muted;
        state.slotNotPlaying = c.slot;
        const TClipColours colours = DecideClipColours(state, skin);
        EXPECT_EQ(colours.body, c.body) << c.name;
        EXPECT_EQ(colours.data, c.data) << c.name;
        EXPECT_EQ(colours.text, c.text) << c.name;
        EXPECT_EQ(colours.outline, c.body.darker(0.8f)) << c.name;
    }
}

TEST(ClipColours, PlainSlotAndInvertedClips)
{
    const TClipSkinColours skin = TestSkin();
    TClipColourState state;
    state.palette = juce::Colour(0xff3080c0);
    TClipColours plain = DecideClipColours(state, skin);
    EXPECT_EQ(plain.body, state.palette);
    EXPECT_EQ(plain.data, skin.baseData.interpolatedWith(state.palette, 0.2f));
    EXPECT_EQ(plain.selectedData, skin.selectedData);
    EXPECT_EQ(plain.text, state.palette.contrasting(0.7f).withAlpha(1.0f));

    // Almost as bright as the base data: the data is the body tinted grey.
    state.palette = juce::Colour(0xff222222);
    TClipColours dim = DecideClipColours(state, skin);
    EXPECT_EQ(dim.data, state.palette.interpolatedWith(juce::Colour(128, 128, 128), 0.6f));

    // A slot clip that does not play is darkened.
    state.palette = juce::Colour(0xff3080c0);
    state.slotNotPlaying = true;
    TClipColours slot = DecideClipColours(state, skin);
    EXPECT_EQ(slot.body, state.palette.darker(1.0f));
    EXPECT_EQ(slot.data, skin.performanceMutedData);

    // Inverted colours swap body and data; the outline keeps the body's.
    state.slotNotPlaying = false;
    state.invert = true;
    state.selected = true;
    TClipColours inverted = DecideClipColours(state, skin);
    EXPECT_EQ(inverted.body, plain.data);
    EXPECT_EQ(inverted.data, plain.body);
    EXPECT_EQ(inverted.outline, plain.body.darker(0.8f));
    EXPECT_EQ(inverted.title, state.palette.darker(0.5f));
    EXPECT_EQ(inverted.text, inverted.title.contrasting(1.0f).withAlpha(1.0f));
}

TEST(ClipColours, PaletteIndexOutsideThePaletteTakesTheFirst)
{
    const std::vector<juce::Colour> palette{juce::Colour(0xff010203), juce::Colour(0xff040506)};
    EXPECT_EQ(ClipPaletteColour(palette, 1), palette[1]);
    EXPECT_EQ(ClipPaletteColour(palette, 7), palette[0]);
    EXPECT_EQ(ClipPaletteColour(palette, -1), palette[0]);
    EXPECT_EQ(ClipPaletteColour({}, 0), juce::Colour(0x00000000));
}

TEST(ClipTitleBar, LayoutTable)
{
    struct Case
    {
        const char* name;
        int width;
        bool recording, onTrack, showButtons, frozen;
        bool shown[4];
        int x[4];
        int captionX, captionWidth;
        bool captionShown;
    };
    // Buttons are 16 wide; order play, mute, unlink, loop.
    const Case cases[] = {
        {"all four on a wide track clip", 200, false, true, true, false, {true, true, true, true}, {1, 17, 33, 49}, 69,
         130, true},
        {"buttons off: caption from x 4", 200, false, true, false, false, {}, {}, 4, 195, true},
        {"recording: caption only", 200, true, true, true, false, {}, {}, 4, 195, true},
        {"tiny recording clip hides the caption", 5, true, true, true, false, {}, {}, 4, 0, false},
        {"slot clip: play and unlink only, buttons off ignored", 200, false, false, false, false,
         {true, false, true, false}, {1, 0, 17, 0}, 37, 162, true},
        {"frozen: no buttons", 200, false, true, true, true, {}, {}, 5, 194, true},
        {"room of width - 26 admits two buttons", 60, false, true, true, false, {true, true, false, false},
         {1, 17, 0, 0}, 37, 22, true},
    };
    for (const Case& c : cases)
    {
        TTitleBarInput in;
        in.width = c.width;
        in.recording = c.recording;
        in.onTrack = c.onTrack;
        in.showClipButtons = c.showButtons;
        in.frozen = c.frozen;
        for (int b = 0; b < kTitleButtonCount; ++b)
        {
            in.wanted[b] = true;
            in.buttonWidth[b] = 16;
        }
        const TTitleBarLayout out = LayoutClipTitleBar(in);
        for (int b = 0; b < kTitleButtonCount; ++b)
        {
            EXPECT_EQ(out.shown[b], c.shown[b]) << c.name << " button " << b;
            if (c.shown[b])
            {
                EXPECT_EQ(out.x[b], c.x[b]) << c.name << " button " << b;
            }
        }
        EXPECT_EQ(out.captionX, c.captionX) << c.name;
        EXPECT_EQ(out.captionShown, c.captionShown) << c.name;
        if (c.captionShown)
        {
            EXPECT_EQ(out.captionWidth, c.captionWidth) << c.name;
        }
    }
}

TEST(ClipLoopPoints, StepIsThePowerOfTwoAboveTheCrowding)
{
    EXPECT_EQ(LoopPointStep(1000, 100), 128);
    EXPECT_EQ(LoopPointStep(10, 100), 1);  // 10 px per point
    EXPECT_EQ(LoopPointStep(20, 100), 2);  // 5 px per point: 20 / 12 = 1.67
    EXPECT_EQ(LoopPointStep(24, 16), 16);  // 24 / 2 = 12
}

TEST(ClipLoopPoints, CloseRepetitionsMergeAndTheLastNeedsRoom)
{
    std::vector<int> xs;
    // Repetitions every 10 pixels at 1 ms per pixel in a 100-pixel clip: 16-pixel spacing wins.
    const int n = ComputeLoopPointPixels(10, 100, 1.0, [](int m) { return m * 10.0; }, 0, 100, xs);
    EXPECT_EQ(n, static_cast<int>(xs.size()));
    ASSERT_FALSE(xs.empty());
    for (size_t i = 1; i < xs.size(); ++i)
        EXPECT_GE(xs[i] - xs[i - 1], 16);
    EXPECT_LE(xs.back(), 100 - 16);

    EXPECT_EQ(xs, (std::vector<int>{21, 41, 61, 81}));

    // Every 25 ms: x = (t + 0.5) / T + 0.5; the last (76) lies 24 px from the edge.
    ComputeLoopPointPixels(4, 100, 1.0, [](int m) { return m * 25.0; }, 0, 100, xs);
    EXPECT_EQ(xs, (std::vector<int>{26, 51, 76}));
    // A last point closer than 16 px to the right edge is dropped.
    ComputeLoopPointPixels(4, 90, 1.0, [](int m) { return m * 25.0; }, 0, 90, xs);
    EXPECT_EQ(xs, (std::vector<int>{26, 51}));
    // Only those inside the visible range widened by 10 px.
    ComputeLoopPointPixels(4, 100, 1.0, [](int m) { return m * 25.0; }, 60, 100, xs);
    EXPECT_EQ(xs, (std::vector<int>{51, 76}));

    const auto pieces = ClipBodyPieces({25, 30, 75}, 100);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], std::make_pair(0, 25));
    EXPECT_EQ(pieces[1], std::make_pair(25, 75));  // the 5-pixel piece joins the next
    EXPECT_EQ(pieces[2], std::make_pair(75, 100));
}

TEST(ClipFades, TrianglesFollowFadeLengthInPixels)
{
    const juce::Rectangle<int> r(10, 17, 200, 40);
    const TFadeTriangles in = FadeInTriangles(r, 500.0, 10.0);  // 50 px
    EXPECT_EQ(in.a[1], juce::Point<float>(59.0f, 57.0f));
    EXPECT_EQ(in.b[0], juce::Point<float>(59.0f, 17.0f));
    const TFadeTriangles out = FadeOutTriangles(r, 500.0, 10.0);
    EXPECT_EQ(out.a[0], juce::Point<float>(161.0f, 17.0f));
    EXPECT_EQ(out.a[1], juce::Point<float>(210.0f, 55.0f));  // bottom raised by 2
}

class ClipLookTest : public ::testing::Test
{
protected:
    ScopedClipEnvironment clips;
    ScopedViewEnvironment views;
};

TEST_F(ClipLookTest, CaptionCarriesStateWordsAndTheUnlinkButtonFollowsTheGroup)
{
    auto track = std::make_unique<PlainTrack>();
    auto* clip = new PlainClip();
    track->AddClip(clip, 0.0, false, 0);
    clip->SetClipSize(300, 60, true);
    clip->SetName("Bass", false);
    clip->SetLocked(true, false);
    clip->SetGroup(5);
    clip->UpdateTextDisplay();
    const juce::String expected = juce::String("Bass ") + GetLocalString("Clip_TT_Locked").substring(0, 128) + " "
                                  + GetLocalString("Clip_TT_Grouped").substring(0, 128);
    EXPECT_EQ(clip->GetCaptionText(), expected);
    ASSERT_NE(clip->GetTitleButton(kClipUnlinkButtonID), nullptr);
    EXPECT_TRUE(clip->GetTitleButton(kClipUnlinkButtonID)->IsShown());
    EXPECT_EQ(clip->GetTitleButton(kClipUnlinkButtonID)->getName(), "clip unlink button");

    clip->SetGroup(0);
    clip->UpdateTextDisplay();
    EXPECT_FALSE(clip->GetTitleButton(kClipUnlinkButtonID)->IsShown());
}

TEST_F(ClipLookTest, ClipSizeHasMinimumsAndSlotsFixTheWidth)
{
    auto* clip = new PlainClip();
    clip->SetClipSize(1, 1, true);
    EXPECT_EQ(clip->GetWidth(), 3);
    EXPECT_EQ(clip->GetHeight(), 2);
    PlainSlot slot;
    auto track = std::make_unique<PlainTrack>();
    slot.laneTrack = track.get();
    clip->SetSlot(&slot, true);
    clip->SetClipSize(500, 60, true);
    EXPECT_EQ(clip->GetWidth(), slot.width - 4);
    slot.SetClip(nullptr);
}

TEST_F(ClipLookTest, TooltipShowsACaptionThatDoesNotFit)
{
    auto track = std::make_unique<PlainTrack>();
    auto* clip = new PlainClip();
    track->AddClip(clip, 0.0, false, 0);
    clip->SetClipSize(400, 60, true);
    clip->SetName("Short", false);
    clip->UpdateTextDisplay();
    clip->SetEditMode(kEditMove);
    char buffer[1024] = {};
    EXPECT_FALSE(clip->GetTooltipText(POINT{5, 5}, buffer));
    clip->SetName("A rather long clip name that will never fit into the caption", false);
    clip->UpdateTextDisplay();
    clip->SetClipSize(60, 60, true);
    EXPECT_TRUE(clip->GetTooltipText(POINT{5, 5}, buffer));
    EXPECT_STREQ(buffer, "A rather long clip name that will never fit into the caption");
}

TEST_F(ClipLookTest, UnlinkAndMuteButtons)
{
    auto track = std::make_unique<PlainTrack>();
    auto* clip = new PlainClip();
    track->AddClip(clip, 0.0, false, 0);
    clip->SetClipSize(300, 60, true);
    clip->SetGroup(9);

    clip->Notify(kClipNotifyButton, reinterpret_cast<void*>(static_cast<std::intptr_t>(kClipUnlinkButtonID)), nullptr);
    EXPECT_EQ(clip->GetGroup(), 0u);
    EXPECT_EQ(clip->saves, 1);
    EXPECT_TRUE(views.project.Called("SelectClipAlone"));
    EXPECT_TRUE(views.project.Called("RefreshClipGroups"));

    clip->UpdateMuteButton(false);
    GuiButton* mute = clip->GetTitleButton(kClipMuteButtonID);
    ASSERT_NE(mute, nullptr);
    EXPECT_EQ(mute->getName(), "clip mute button");
    EXPECT_TRUE(clip->muteButtonShown);
    clip->Notify(kClipNotifyButton, reinterpret_cast<void*>(static_cast<std::intptr_t>(kClipMuteButtonID)), nullptr);
    EXPECT_TRUE(views.project.Called("MuteSelectedClips(1)"));
}
