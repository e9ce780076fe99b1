// Screenshots of audio and MIDI clips in their looks (plain, selected, muted,
// looped, recording, frozen) and of the clip menu, with pixel probes of the
// title bar and the corner radius.
#include "AudioClipTestSupport.h"
#include "CMIDIClip.h"
#include "ClipMenuContext.h"
#include "ClipTestSupport.h"
#include "ClipViewTestSupport.h"
#include "ClipGuiTestSupport.h"

#include "controls/GuiButton.h"
#include "imagetools/CImageManager.h"
#include "skin/ToolkitSettings.h"
#include "text/GuiUtilities.h"
#include "tonehub/midi/CMidiSound.h"
#include "tonehub/sounds/CPCMSound.h"
#include "utilities/LanguageStrings.h"

#include <gtest/gtest.h>

using namespace clipstest;

namespace
{
class ClipLooksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(UseDarkSkin());
        TrackColourPalette() = {juce::Colour(0xff3b7dd8), juce::Colour(0xffd8843b), juce::Colour(0xff5fb85f),
                                juce::Colour(0xffb85fa8), juce::Colour(0xffc8c85a), juce::Colour(0xff5ac8c8),
                                juce::Colour(0xff8a8a8a), juce::Colour(0xffd85a5a), juce::Colour(0xff6a6ad8),
                                juce::Colour(0xffe04848)};
        track = std::make_unique<PlainTrack>();
        track->colour = juce::Colour(0xff3b7dd8);
    }
    void TearDown() override { TrackColourPalette().clear(); }

    ScopedViewEnvironment views;
    std::unique_ptr<PlainTrack> track;
};

// Lays the snapshots of clips under each other.
juce::Image Stack(const std::vector<CClip*>& clips)
{
    int height = 0;
    int width = 0;
    for (CClip* c : clips)
    {
        height += c->GetHeight() + 4;
        width = std::max(width, c->GetWidth());
    }
    juce::Image sheet(juce::Image::ARGB, width, height, true);
    juce::Graphics g(sheet);
    g.fillAll(juce::Colour(0xff24262a));
    int y = 0;
    for (CClip* c : clips)
    {
        g.drawImageAt(c->createComponentSnapshot(c->getLocalBounds(), true, 1.0f), 0, y);
        y += c->GetHeight() + 4;
    }
    return sheet;
}
}

TEST_F(ClipLooksTest, AudioAndMidiClipsInTheirLooks)
{
    AudioFixture fixture;
    std::vector<Held<CAudioClip>> audio;
    const char* names[] = {"Plain", "Selected", "Muted", "Looped", "Recording", "Frozen"};
    for (int i = 0; i < 6; ++i)
    {
        const std::string path = (fixture.folder / (std::string(names[i]) + ".wav")).string();
        const std::string command = "sox -n -r 44100 -b 16 -c 2 " + Quote(path) + " synth 2 sine 220 sine 330 "
                                    + "tremolo 3 90 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        Held<CAudioClip> clip(new CAudioClip());
        ASSERT_TRUE(clip->LoadFromFile(path.c_str(), false, false, true));
        ASSERT_TRUE(track->AddClip(clip.get(), 0.0, true, 0));
        audio.push_back(std::move(clip));
    }
    audio[1]->SetSelected(true);
    audio[2]->SetMutedSound(true, false, true);
    audio[3]->SetLoopPoints(0.0, 500.0, false, false);
    audio[3]->SetLength(2000.0, false);
    audio[4]->SetRecording(true);
    audio[5]->SetFrozen();
    std::vector<CClip*> clips;
    for (auto& c : audio)
    {
        c->UpdateColours();
        c->UpdateTextDisplay();
        c->SetClipSize(360, 64, true);
        clips.push_back(c.get());
    }

    CMIDIClip* midi = new CMIDIClip();
    ASSERT_TRUE(track->AddClip(midi, 0.0, true, 0));
    CMidiSound* sound = midi->GetSound();
    sound->SetMediaLength(4000.0);
    sound->SetLoopStart(0.0);
    sound->SetLoopEnd(4000.0);
    sound->SetVirtualLength(4000.0, 1, 0);
    for (int n = 0; n < 8; ++n)
        sound->AddMidiNote(60 + (n * 3) % 12, 0, 100, 64, n * 500.0, n * 500.0 + 400.0, -1);
    midi->SetName("Keys", false);
    midi->UpdateColours();
    midi->UpdateTextDisplay();
    midi->SetClipSize(360, 64, true);
    clips.push_back(midi);

    const juce::Image sheet = Stack(clips);
    SavePng(sheet, "clip-looks.png");

    // The 17-pixel title bar is painted in the title colour: darkened on a selected clip.
    const juce::Image plain = audio[0]->createComponentSnapshot(audio[0]->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(plain.getPixelAt(300, 8).getARGB(), audio[0]->GetColours().title.getARGB());
    const juce::Image selected = audio[1]->createComponentSnapshot(audio[1]->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(selected.getPixelAt(300, 8).getARGB(), audio[1]->GetColours().title.getARGB());
    EXPECT_EQ(audio[1]->GetColours().title, audio[1]->GetColours().body.darker(0.35f));
    EXPECT_EQ(selected.getPixelAt(300, 17).getARGB(), audio[1]->GetColours().body.getARGB());
    // Recording: the title bar takes the recording colour.
    const juce::Image rec = audio[4]->createComponentSnapshot(audio[4]->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(rec.getPixelAt(300, 8).getARGB(), audio[4]->GetSkinColours().recordingBody.getARGB());
    // Frozen and muted clips take their skin colours.
    EXPECT_EQ(audio[5]->GetColours().body, audio[5]->GetSkinColours().frozenBody);
    EXPECT_EQ(audio[2]->GetColours().body, audio[2]->GetSkinColours().mutedBody);
    // Loop repetitions: every 500 ms the body is split.
    std::vector<int> xs;
    EXPECT_GT(audio[3]->GetLoopPointPixels(xs, audio[3]->GetLocalRectAlt()), 0);
    // Frozen: no title buttons shown.
    EXPECT_FALSE(audio[5]->GetTitleButton(kClipPlayButtonID)->IsShown());
    EXPECT_TRUE(audio[0]->GetTitleButton(kClipPlayButtonID)->IsShown());

    for (auto& c : audio)
        track->RemoveClip(c.get(), false);
}

TEST_F(ClipLooksTest, CornerRadiusFollowsTheWidth)
{
    for (int width : {23, 24})
    {
        auto* clip = new PlainClip();
        ASSERT_TRUE(track->AddClip(clip, 0.0, true, 0));
        clip->SetClipSize(width, 50, true);
        clip->UpdateColours();
        const juce::Image shot = clip->createComponentSnapshot(clip->getLocalBounds(), true, 1.0f);
        // The bottom-left corner pixel: cut away by radius 6, nearly full with radius 1.
        // (The snapshot of an opaque component has a black background.)
        const float corner = shot.getPixelAt(0, 49).getPerceivedBrightness();
        const float edge = shot.getPixelAt(0, 44).getPerceivedBrightness();  // the outline
        if (width == 24)
            EXPECT_LT(corner, edge * 0.3f) << width;
        else
            EXPECT_GT(corner, edge * 0.6f) << width;
        track->RemoveClip(clip, false);
    }
}

TEST_F(ClipLooksTest, ContextMenuScreenshotAndContent)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display";
    auto* clip = new PlainClip();
    ASSERT_TRUE(track->AddClip(clip, 0.0, true, 0));
    clip->SetClipSize(200, 60, true);
    views.project.selection = {clip};

    TClipMenu built;
    clip->BuildContextMenu(built);
    EXPECT_TRUE(built.menu.FindColorChooser(22100) != nullptr);
    bool hasEditRow = false;
    bool hasHelp = false;
    for (int i = 0; i < built.menu.NumEntries(); ++i)
    {
        const auto& e = built.menu.GetEntry(i);
        hasEditRow = hasEditRow || (e.buttonRow != nullptr && e.buttonRow->GetId() == kClipRowEdit);
        hasHelp = hasHelp || (e.item != nullptr && e.item->subMenu != nullptr && e.item->subMenu->GetName() == "Help");
    }
    EXPECT_TRUE(hasEditRow);
    EXPECT_TRUE(hasHelp);

    juce::Image shot;
    struct Grabber : juce::Timer
    {
        juce::Image* target = nullptr;
        int left = 150;
        void timerCallback() override
        {
            auto* modal = juce::Component::getCurrentlyModalComponent();
            if (modal != nullptr || --left <= 0)
            {
                stopTimer();
                if (modal != nullptr)
                {
                    modal->repaint();
                    *target = modal->createComponentSnapshot(modal->getLocalBounds(), true, 1.0f);
                }
                juce::PopupMenu::dismissAllActiveMenus();
            }
        }
    } grabber;
    grabber.target = &shot;
    grabber.startTimer(20);
    clip->ShowContextMenu();
    ASSERT_TRUE(shot.isValid());
    SavePng(shot, "clip-menu.png");
    EXPECT_GT(shot.getHeight(), 60);
    track->RemoveClip(clip, false);
}
