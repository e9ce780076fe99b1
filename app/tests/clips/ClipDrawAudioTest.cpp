// The audio clip's caption words, envelope editor sizing, preview sound,
// waveform and quick-fade drawing, and splitting at detected sounds.
#include "AudioClipTestSupport.h"
#include "ClipViewTestSupport.h"

#include "text/GuiUtilities.h"
#include "tonehub/mixer/CClipAudioBuffer.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/NewPeaks.h"
#include "tonehub/tempo/CEnvelope.h"

#include <gtest/gtest.h>

using namespace clipstest;

namespace
{
juce::String Word(const char* key)
{
    return " " + GetLocalString(key).substring(0, 128);
}

CClipAudioBuffer* Buffer(CAudioClip& clip)
{
    return dynamic_cast<CClipAudioBuffer*>(clip.GetSound()->GetClipBuffer());
}

std::string MakeFile(AudioFixture& fixture, const std::string& name, const std::string& synth, int channels = 1)
{
    const std::string path = (fixture.folder / name).string();
    const std::string command = "sox -n -r 44100 -b 16 -c " + std::to_string(channels) + " " + Quote(path) + " "
                                + synth + " 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

Held<CAudioClip> Load(const std::string& path)
{
    Held<CAudioClip> clip(new CAudioClip());
    EXPECT_TRUE(clip->LoadFromFile(path.c_str(), false, false, true)) << path;
    return clip;
}

struct Markers : IClipMarkers
{
    int FindMarkerAt(double time) const override
    {
        for (size_t i = 0; i < times.size(); ++i)
            if (times[i] == time)
                return static_cast<int>(i);
        return -1;
    }
    void AddMarker(double time, const char* name, std::uint32_t colour) override
    {
        times.push_back(time);
        names.emplace_back(name);
        colours.push_back(colour);
    }
    void TouchMarker(int) override { ++touched; }
    std::vector<double> times;
    std::vector<std::string> names;
    std::vector<std::uint32_t> colours;
    int touched = 0;
};

class AudioClipViewTest : public ::testing::Test
{
protected:
    AudioFixture fixture;
    ScopedViewEnvironment views;
};
}

TEST_F(AudioClipViewTest, StereoCaptionNamesChannelPhaseMuteAndLink)
{
    auto clip = Load(MakeFile(fixture, "Vox.wav", "synth 1 sine 440", 2));
    Buffer(*clip)->SetChannelFlags(1);
    Buffer(*clip)->SetInvertPhase(3);
    clip->SetMutedSound(true, false, true);
    clip->SetGroup(12);
    clip->UpdateTextDisplay();
    const juce::String expected = juce::String("Vox") + Word("Clip_TT_LeftChannel") + Word("Clip_TT_BothPhaseInvert")
                                  + Word("Clip_TT_Muted") + Word("Clip_TT_Grouped");
    EXPECT_EQ(clip->GetCaptionText(), expected);
    clip->SetGroup(0);

    auto mono = Load(MakeFile(fixture, "Mono.wav", "synth 1 sine 440"));
    Buffer(*mono)->SetChannelFlags(1);
    Buffer(*mono)->SetInvertPhase(3);
    mono->UpdateTextDisplay();
    EXPECT_EQ(mono->GetCaptionText(), "Mono");
}

TEST_F(AudioClipViewTest, EnvelopeEditorNeedsRoom)
{
    auto clip = Load(MakeFile(fixture, "Env.wav", "synth 2 sine 440"));
    ASSERT_FALSE(views.editors.made.empty());
    auto* editor = static_cast<DirectEnvelopeEditor*>(clip->GetEnvelopeEditor());
    ASSERT_NE(editor, nullptr);
    CEnvelope* volume = clip->GetEnvelope(0);
    ASSERT_NE(volume, nullptr);
    volume->Insert(500.0, 0.3, 0, EnvLineLinear, 0.5, 0.5, true);
    struct Case
    {
        int width, height;
        bool visible;
    };
    for (const Case c : {Case{30, 60, false}, Case{32, 42, true}, Case{100, 41, false}, Case{100, 80, true}})
    {
        editor->visible = !c.visible;
        clip->SetClipSize(c.width, c.height, true);
        EXPECT_EQ(editor->visible, c.visible) << c.width << "x" << c.height;
    }
    // At its default the envelope stays hidden.
    volume->RemoveByIndex(1, true);
    ASSERT_TRUE(volume->IsDefault());
    editor->visible = false;
    clip->SetClipSize(120, 80, true);
    EXPECT_FALSE(editor->visible);
}

TEST_F(AudioClipViewTest, PreviewSoundLoopsWithoutFollowingAndIsCleanedUp)
{
    auto clip = Load(MakeFile(fixture, "Loop.wav", "synth 1 sine 440"));
    clip->SetObeyTempoMap(true, false);
    CPCMSound* preview = clip->CreatePreviewSound(100.0, 600.0);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(clip->GetPreviewSound(), preview);
    EXPECT_NE(preview, clip->GetSound());
    EXPECT_FALSE(preview->GetObeyTempoMap());
    EXPECT_DOUBLE_EQ(preview->GetLoopStart(), 100.0);
    EXPECT_DOUBLE_EQ(preview->GetLoopEnd(), 600.0);
    EXPECT_FALSE(clip->IsPreviewPlaying());
    clip->playCursorX = 12;
    clip->CleanUpPreviewSound();
    EXPECT_EQ(clip->GetPreviewSound(), nullptr);
    EXPECT_EQ(clip->playCursorX, -1);
    EXPECT_FALSE(clip->previewStale);
}

TEST_F(AudioClipViewTest, WaveformExtentFollowsThePeakLevel)
{
    // The extent of a column is p x h / 510 for a peak byte p: checked against
    // the maximum amplitude sox measures in the same file.
    int n = 0;
    for (const char* synth : {"synth 1 sine 440", "synth 1 sine 440 vol 0.5", "synth 1 sine 440 vol 0.2"})
    {
        const std::string path = MakeFile(fixture, "level" + std::to_string(++n) + ".wav", synth);
        const std::string command = "sox " + Quote(path) + " -n stat 2>&1 | sed -n 's/^Maximum amplitude: *//p'";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        double amplitude = 0.0;
        ASSERT_EQ(fscanf(pipe, "%lf", &amplitude), 1);
        pclose(pipe);

        auto clip = Load(path);
        juce::Image image(juce::Image::ARGB, 200, 60, true);
        juce::Graphics g(image);
        const juce::Colour colour(0xffff0000);
        const juce::Rectangle<int> body(0, 0, 200, 60);
        clip->PaintWaveform(g, body, body, 5.0, false, false, false, 1.0f, &colour, nullptr);
        EXPECT_EQ(image.getPixelAt(100, 30).getARGB(), colour.getARGB()) << synth;  // zero line
        int top = 30;
        while (top > 0 && image.getPixelAt(100, top - 1).getAlpha() > 0)
            --top;
        const double extent = amplitude * 255.0 * 60.0 / 510.0;
        EXPECT_NEAR(30 - top, extent, 1.5) << synth;
    }
}

TEST_F(AudioClipViewTest, QuickFadeMarksNeedFourteenPixels)
{
    auto clip = Load(MakeFile(fixture, "Fade.wav", "synth 1 sine 440"));
    clip->GetSound()->SetQuickFadeIn(true);
    for (int width : {13, 14})
    {
        juce::Image image(juce::Image::ARGB, 40, 20, true);
        juce::Graphics g(image);
        clip->PaintQuickFadeMarkers(g, juce::Rectangle<int>(0, 0, width, 20));
        EXPECT_EQ(image.getPixelAt(1, 1).getAlpha() > 0, width >= 14) << width;
    }
}

TEST_F(AudioClipViewTest, TooltipsWhileResizingAndStretching)
{
    auto clip = Load(MakeFile(fixture, "Tip.wav", "synth 1 sine 440"));
    char buffer[1024] = {};
    clip->SetEditMode(kEditTrimEnd);
    ASSERT_TRUE(clip->GetTooltipText(POINT{5, 30}, buffer));
    EXPECT_EQ(juce::String(buffer), GetLocalString("Clip_TT_Resize"));
    clip->SetEditMode(kEditStretchStart);
    ASSERT_TRUE(clip->GetTooltipText(POINT{5, 30}, buffer));
    EXPECT_EQ(juce::String(buffer), GetLocalString("Clip_TT_Stretch"));
}

class SplitAtSoundsTest : public AudioClipViewTest
{
protected:
    // Three one-second tones, each followed by a second of silence but the last.
    Held<CAudioClip> ThreeTones()
    {
        const std::string a = MakeFile(fixture, "a.wav", "synth 1 sine 440 pad 0 1");
        const std::string b = MakeFile(fixture, "b.wav", "synth 1 sine 660");
        const std::string out = (fixture.folder / "tones.wav").string();
        const std::string command = "sox " + Quote(a) + " " + Quote(a) + " " + Quote(b) + " " + Quote(out);
        EXPECT_EQ(std::system(command.c_str()), 0);
        return Load(out);
    }
    Markers markers;
};

TEST_F(SplitAtSoundsTest, ThreeTonesGiveThreeClipsEndToEnd)
{
    ClipViews().markers = &markers;
    auto clip = ThreeTones();
    auto track = std::make_unique<PlainTrack>();
    ASSERT_TRUE(track->AddClip(clip.get(), 0.0, true, 0));
    ASSERT_NEAR(clip->GetLength(), 5000.0, 1.0);

    EXPECT_EQ(clip->SplitAtSoundRegions(10, 0.5 / 60, 500, false, true, 0.0), 3);
    ASSERT_EQ(views.project.added.size(), 3u);
    double expectedStart = 0.0;
    for (const auto& piece : views.project.added)
    {
        EXPECT_NEAR(piece.start, expectedStart, 1e-6);
        EXPECT_GT(piece.clip->GetLength(), 1000.0);
        expectedStart += piece.clip->GetLength();
    }
    // The silences are gone from between the pieces, the sound is not.
    EXPECT_LE(expectedStart, 5000.0 + 1.0);
    EXPECT_GE(expectedStart, 3000.0);
    EXPECT_TRUE(views.project.Called("RemoveClip"));
    ASSERT_EQ(markers.times.size(), 3u);
    EXPECT_EQ(markers.names[1], "Track 2");
    EXPECT_EQ(markers.colours[0], 0x80FFFFu);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(markers.times[i], views.project.added[i].start, 1e-6);
    ClipViews().markers = nullptr;
}

TEST_F(SplitAtSoundsTest, WithoutSplittingOnlyMarkersAreAdded)
{
    ClipViews().markers = &markers;
    auto clip = ThreeTones();
    auto track = std::make_unique<PlainTrack>();
    ASSERT_TRUE(track->AddClip(clip.get(), 0.0, true, 0));
    EXPECT_EQ(clip->SplitAtSoundRegions(10, 0.5 / 60, 500, false, false, 0.0), 3);
    EXPECT_TRUE(views.project.added.empty());
    EXPECT_FALSE(views.project.Called("RemoveClip"));
    ASSERT_EQ(markers.times.size(), 3u);
    // Regions start at the tones (the detector adds half a second before each).
    EXPECT_NEAR(markers.times[0], 0.0, 50.0);
    EXPECT_NEAR(markers.times[1], 1500.0, 100.0);
    EXPECT_NEAR(markers.times[2], 3500.0, 100.0);
    // Running again updates the markers that exist.
    clip->SplitAtSoundRegions(10, 0.5 / 60, 500, true, false, 0.0);
    EXPECT_EQ(markers.times.size(), 3u);
    EXPECT_EQ(markers.touched, 3);
    ClipViews().markers = nullptr;
}
