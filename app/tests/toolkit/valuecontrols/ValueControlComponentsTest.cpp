// The on-screen value controls drawn from the default skin: mouse gestures in
// a window (which holds the mouse capture), their notifications, geometry and
// what they paint.
#include "../controls/ControlsTestSupport.h"

#include "tonehub/mixer/AudioMetering.h"
#include "valuecontrols/CGuiKnob.h"
#include "valuecontrols/CGuiMeterLabel.h"
#include "valuecontrols/CGuiSlider.h"
#include "valuecontrols/CGuiVMonoMeter.h"
#include "valuecontrols/CGuiVolumeSlider.h"
#include "valuecontrols/CKeyboardControl.h"
#include "valuecontrols/CPanSlider.h"
#include "valuecontrols/CSlidevil.h"
#include "valuecontrols/GuiSimpleMeter.h"
#include "windows/KYRGuiWindow.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Records notifications with a copy of their record.
template <typename Record>
class RecordObserver : public Observer
{
public:
    explicit RecordObserver(std::vector<int> wanted) : m_wanted(std::move(wanted)) {}
    void Notify(int message, void* data, Observable*) override
    {
        messages.push_back(message);
        records.push_back(*static_cast<Record*>(data));
    }
    void NotificationsWanted(Observable* from) override
    {
        for (int m : m_wanted)
            from->RegisterObservations(this, m, -1);
    }
    std::vector<int> messages;
    std::vector<Record> records;

private:
    std::vector<int> m_wanted;
};

void Mouse(KYRGuiObject& o, int code, int x, int y, int keys = 0)
{
    o.OnMouse(code, POINT{x, y}, keys, ctltest::MouseAt(o, x, y));
}

juce::Image Snapshot(KYRGuiObject& o)
{
    juce::Image image(juce::Image::ARGB, o.GetWidth(), o.GetHeight(), true);
    juce::Graphics g(image);
    o.paint(g);
    return image;
}

class Components : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ctltest::UseDefaultSkin());
        SetDecibelDisplayPreference(true);
    }
    KYRGuiWindow window{"value controls"};
};
} // namespace

TEST_F(Components, SliderFromTheSkinDragsPagesAndNotifies)
{
    CGuiSlider slider(7, "mdgeneric-slider", false, 0.0, 1.0);
    window.AddChild(&slider, 0, 0);
    EXPECT_EQ(slider.GetWidth(), 120);   // base width
    EXPECT_EQ(slider.GetHeight(), 16);   // thumb height
    EXPECT_EQ(slider.Travel(), 108);
    RecordObserver<TSliderNotification> seen({kSliderValueChanged});
    slider.AddObserver(&seen);

    slider.SetValue(1.5);
    EXPECT_EQ(slider.GetValue(), 1.0);
    slider.SetValue(0.0);
    EXPECT_TRUE(seen.messages.empty());   // program changes send nothing
    // Press on the thumb, drag 54 pixels: past the centre's sticky zone.
    Mouse(slider, kGuiMouseLeftDown, 3, 8);
    EXPECT_TRUE(slider.HasCapture());
    Mouse(slider, kGuiMouseMove, 3 + 54, 8);
    EXPECT_EQ(slider.GetValue(), 0.5);                  // 54 of 108 pixels sticks on the centre
    Mouse(slider, kGuiMouseMove, 3 + 70, 8);
    EXPECT_NEAR(slider.GetValue(), (70.0 - 7.0) / 108.0, 1e-9);   // lags by the 7-pixel zone
    Mouse(slider, kGuiMouseLeftUp, 73, 8);
    EXPECT_FALSE(slider.HasCapture());
    ASSERT_EQ(seen.records.size(), 4u);
    EXPECT_EQ(seen.records[0].phase, 1);
    EXPECT_EQ(seen.records[1].phase, 2);
    EXPECT_EQ(seen.records[3].phase, 3);
    EXPECT_EQ(seen.records[3].controlId, 7);
    EXPECT_EQ(seen.records[3].firstValue, seen.records[3].secondValue);

    // A click beside the thumb: a page step at the press, phase 3 at press and release.
    slider.Values().integerMode = true;
    slider.SetRange(0.0, 100.0);
    slider.SetValue(50.0);
    seen.records.clear();
    Mouse(slider, kGuiMouseLeftDown, 115, 8);
    Mouse(slider, kGuiMouseLeftUp, 115, 8);
    EXPECT_EQ(slider.GetValue(), 51.0);
    ASSERT_EQ(seen.records.size(), 2u);
    EXPECT_EQ(seen.records[0].phase, 3);
    EXPECT_EQ(seen.records[1].phase, 3);

    // A double-click on the thumb returns to the centre; the tooltip shows percent.
    slider.Values().integerMode = false;
    slider.SetRange(0.0, 1.0);
    slider.SetValue(0.8);
    const RECT thumb = slider.ThumbRect();
    Mouse(slider, kGuiMouseLeftDoubleClick, thumb.left + 2, 8);
    EXPECT_EQ(slider.GetValue(), 0.5);
    char tip[256];
    slider.SetValue(0.999);
    ASSERT_TRUE(slider.GetTooltipText(POINT{0, 0}, tip));
    EXPECT_STREQ(tip, "99%");
    slider.RemoveObserver(&seen);
    window.RemoveChild(&slider);
}

TEST_F(Components, KnobLoadsItsSvgSetAndRingAndDrags)
{
    CGuiKnob knob(3, "mixer-knob", nullptr);
    window.AddChild(&knob, 0, 0);
    ASSERT_TRUE(knob.HasSvgSet());
    ASSERT_TRUE(knob.HasCompleteRing());
    EXPECT_EQ(knob.GetWidth(), 40);
    EXPECT_EQ(knob.GetRingMargin(), 5);   // trunc(40 / 40 x 4) + 1
    EXPECT_NEAR(knob.GetPointerStartAngle(), -2.3561945f, 1e-5);
    RecordObserver<TSliderNotification> seen({kKnobValueChanged});
    knob.AddObserver(&seen);

    knob.SetNormalizedValue(0.2);
    Mouse(knob, kGuiMouseLeftDown, 20, 30);
    Mouse(knob, kGuiMouseMove, 20, 30 - 60);
    EXPECT_NEAR(knob.GetPosition(), 0.8, 1e-9);
    Mouse(knob, kGuiMouseLeftUp, 20, -30);
    Mouse(knob, kGuiMouseLeftDown, 20, 30, kGuiKeyAlt);
    Mouse(knob, kGuiMouseMove, 20, 30 - 60);
    EXPECT_NEAR(knob.GetPosition(), 0.92, 1e-9);   // fine: a fifth
    Mouse(knob, kGuiMouseLeftUp, 20, -30);
    ASSERT_EQ(seen.records.size(), 6u);
    EXPECT_EQ(seen.records[1].phase, 2);
    EXPECT_NEAR(seen.records[1].firstValue, 0.8, 1e-9);
    EXPECT_NEAR(seen.records[1].secondValue, 80.0, 1e-9);   // value over 0..100

    // The pointer turns with the position: the drawn knob changes.
    knob.SetNormalizedValue(0.0);
    const juce::Image left = Snapshot(knob);
    knob.SetNormalizedValue(1.0);
    const juce::Image right = Snapshot(knob);
    int differing = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            differing += left.getPixelAt(x, y) != right.getPixelAt(x, y);
    EXPECT_GT(differing, 40);

    // Learn mode takes the mouse: no value change, no notification.
    seen.records.clear();
    knob.SetLearnHighlight(1);
    Mouse(knob, kGuiMouseLeftDown, 20, 30);
    Mouse(knob, kGuiMouseMove, 20, 0);
    Mouse(knob, kGuiMouseLeftUp, 20, 0);
    EXPECT_EQ(knob.GetPosition(), 1.0);
    EXPECT_TRUE(seen.records.empty());
    EXPECT_EQ(knob.GetLearnHighlight(), 2);
    knob.RemoveObserver(&seen);
    window.RemoveChild(&knob);
}

TEST_F(Components, RasterKnobDrawsTheFrameOfItsStep)
{
    CGuiKnob knob(4, "raster-knob", nullptr);
    ASSERT_TRUE(knob.IsRaster());
    EXPECT_EQ(knob.GetWidth(), 20);   // 1100 / 55
    EXPECT_EQ(knob.GetHeight(), 20);
    const juce::Image strip = juce::ImageFileFormat::loadFrom(
        ctltest::DataFolder().getChildFile("palrez/skins/dark/images/knob-strip.png"));
    ASSERT_TRUE(strip.isValid());
    for (double position : {0.0, 0.5, 1.0})
    {
        knob.SetNormalizedValue(position);
        const juce::Image shot = Snapshot(knob);
        const int frameX = KnobValueModel::RasterFrameX(1100, knob.GetStepIndex());
        int differing = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                differing += shot.getPixelAt(x, y).getARGB() != strip.getPixelAt(frameX + x, y).getARGB();
        EXPECT_EQ(differing, 0) << position;
    }
}

TEST_F(Components, VolumeSliderSnapsToUnityAndFollowsThePreference)
{
    Observable project;
    CGuiVolumeSlider slider(nullptr, &project);
    window.AddChild(&slider, 0, 0);
    EXPECT_EQ(slider.GetWidth(), 24);
    EXPECT_EQ(slider.GetHeight(), 160);
    slider.Values().volumeMode = true;
    slider.Values().snapPosition = 1.0;
    slider.SetValue(1.0);
    EXPECT_NEAR(slider.GetPosition(), 1.0, 1e-6);   // the sine taper's unity
    EXPECT_NEAR(slider.Values().GetDisplayValue(), 77.35, 0.01);

    // 148 pixels of travel over 1.29 units: 114 whole pixels a unit.
    RecordObserver<TSliderNotification> seen({kSliderValueChanged});
    slider.AddObserver(&seen);
    slider.SetValue(0.25);
    const RECT thumb = slider.ThumbRect();
    const int y = (thumb.top + thumb.bottom) / 2;
    const int toUnity = static_cast<int>(std::ceil((1.0 - slider.GetPosition()) * 114));
    Mouse(slider, kGuiMouseLeftDown, 12, y);
    Mouse(slider, kGuiMouseMove, 12, y - toUnity - 3);
    EXPECT_EQ(slider.GetGain(), 1.0);   // inside the 7-pixel zone
    Mouse(slider, kGuiMouseLeftUp, 12, y - toUnity - 3);
    EXPECT_EQ(seen.records.front().phase, 1);
    EXPECT_EQ(seen.records.back().phase, 3);
    EXPECT_EQ(seen.records.back().controlId, 151);
    char tip[1024];
    ASSERT_TRUE(slider.GetTooltipText(POINT{0, 0}, tip));
    EXPECT_NE(std::strstr(tip, "0.0"), nullptr) << tip;   // unity in decibels

    // The preference switched off: position 1 of a 0..2 travel, gain unchanged.
    SetDecibelDisplayPreference(false);
    project.SendNotification(kNotifyDecibelDisplayChanged, nullptr);
    EXPECT_EQ(slider.GetPosition(), 1.0);
    EXPECT_EQ(slider.GetGain(), 1.0);
    EXPECT_NEAR(slider.Values().GetDisplayValue(), 50.0, 1e-9);
    ASSERT_TRUE(slider.GetTooltipText(POINT{0, 0}, tip));
    EXPECT_STREQ(tip, "100%");   // position x 100
    // An unclamped gain is stored but the thumb stays on the track.
    slider.SetValue(3.0);
    EXPECT_GE(slider.ThumbRect().top, 0);
    slider.RemoveObserver(&seen);
    window.RemoveChild(&slider);
}

namespace
{
struct LockedOwner : IValueControlOwner
{
    bool movable = false;
    bool IsVolumeMovable() override { return movable; }
    bool IsPanMovable() override { return movable; }
    int GetMappingTrackIndex() override { return 0; }
};
} // namespace

TEST_F(Components, PanSliderStepsJumpsAndObeysItsOwner)
{
    CPanSlider pan(150, "mixer-panslider", nullptr);
    window.AddChild(&pan, 0, 0);
    EXPECT_EQ(pan.GetWidth(), 60);
    EXPECT_EQ(pan.GetHeight(), 12);
    const int e = (60 - 8) / 2;
    EXPECT_EQ(pan.ThumbRect().left, e);   // centre
    RecordObserver<TValueNotification> seen({kPanChanged});
    pan.AddObserver(&seen);

    // A click left of the thumb: 4 pixels' worth to the left, phase 1 then 3.
    Mouse(pan, kGuiMouseLeftDown, 2, 6);
    Mouse(pan, kGuiMouseLeftUp, 2, 6);
    EXPECT_NEAR(pan.Values().pan, -4.0 / e, 1e-12);
    EXPECT_EQ(seen.records.front().phase, 1);
    EXPECT_EQ(seen.records.back().phase, 3);
    // Click jumps put the thumb under the pointer.
    pan.Values().clickJumps = true;
    Mouse(pan, kGuiMouseLeftDown, 45, 6);
    Mouse(pan, kGuiMouseLeftUp, 45, 6);
    EXPECT_NEAR(pan.Values().pan, 0.5, 1e-12);
    pan.Values().clickJumps = false;
    // A double-click after a press on the thumb returns to the centre.
    const RECT thumb = pan.ThumbRect();
    Mouse(pan, kGuiMouseLeftDown, thumb.left + 2, 6);
    Mouse(pan, kGuiMouseLeftUp, thumb.left + 2, 6);
    Mouse(pan, kGuiMouseLeftDoubleClick, thumb.left + 2, 6);
    EXPECT_EQ(pan.Values().pan, 0.0);
    char tip[256];
    ASSERT_TRUE(pan.GetTooltipText(POINT{0, 0}, tip));
    EXPECT_STREQ(tip, "Center");
    pan.RemoveObserver(&seen);
    window.RemoveChild(&pan);

    // A track whose pan follows an envelope: presses still take the capture, nothing moves.
    LockedOwner owner;
    CPanSlider locked(3, "panslider", &owner);
    window.AddChild(&locked, 0, 0);
    Mouse(locked, kGuiMouseLeftDown, 2, 6);
    EXPECT_TRUE(locked.HasCapture());
    Mouse(locked, kGuiMouseMove, 40, 6);
    Mouse(locked, kGuiMouseLeftUp, 40, 6);
    EXPECT_EQ(locked.Values().pan, 0.0);
    window.RemoveChild(&locked);
}

TEST_F(Components, FaderMetersItsTrackAndClipsAtFullScale)
{
    ctltest::ManualClock clock(10000);
    Observable project, track;
    CSlidevil fader("slidevil", nullptr, nullptr, &project);
    track.AddObserver(&fader);
    window.AddChild(&fader, 0, 0);
    EXPECT_EQ(fader.GetWidth(), 156);   // meter 150 + clip column 6
    EXPECT_EQ(fader.GetHeight(), 18);
    EXPECT_NEAR(fader.GetPosition(), 1.0, 1e-6);

    // Input levels (11) go straight to the meter; a refresh shows them.
    float peaks[2] = {0.5f, 1.0f};
    track.SendNotification(11, peaks);
    project.SendNotification(kNotifyRefreshTick, nullptr);
    EXPECT_EQ(fader.GetShownLevel(0), 86);
    EXPECT_EQ(fader.GetShownLevel(1), 100);
    EXPECT_FALSE(fader.IsClipOn(0));
    EXPECT_TRUE(fader.IsClipOn(1));
    clock.now += 1001;
    project.SendNotification(kNotifyRefreshTick, nullptr);
    EXPECT_FALSE(fader.IsClipOn(1));

    // Drag from unity: a press without movement changes nothing, then
    // 20 pixels right at P pixels a unit.
    RecordObserver<TValueNotification> seen({kFaderValueChanged});
    fader.AddObserver(&seen);
    const RECT thumb = fader.ThumbRect();
    Mouse(fader, kGuiMouseLeftDown, thumb.left + 3, 9);
    Mouse(fader, kGuiMouseMove, thumb.left + 3, 9);
    EXPECT_NEAR(fader.GetPosition(), 1.0, 1e-6);
    Mouse(fader, kGuiMouseMove, thumb.left + 3 + 20, 9);
    EXPECT_NEAR(fader.GetPosition(), 1.0 + 20.0 / fader.PixelsPerUnit(), 1e-9);
    Mouse(fader, kGuiMouseLeftUp, thumb.left + 23, 9);
    EXPECT_EQ(seen.records.front().phase, 1);
    EXPECT_EQ(seen.records.back().phase, 3);
    fader.SetValue(2.5);   // out of range: ignored
    EXPECT_GT(fader.GetGain(), 1.0);
    EXPECT_LT(fader.GetGain(), 2.0);
    fader.RemoveObserver(&seen);
    track.RemoveObserver(&fader);
    window.RemoveChild(&fader);
}

TEST_F(Components, SimpleMeterFollowsItsEngineMetering)
{
    ctltest::ManualClock clock(5000);
    Observable project;
    AudioMetering source;
    {
        GuiSimpleMeter meter(3321, "mixer-mini-meter", false, &source, false, 2, &project);
        EXPECT_EQ(source.NumMeteringSubscribers(), 1);
        EXPECT_EQ(meter.GetWidth(), 6);
        EXPECT_EQ(meter.GetHeight(), 6 + 120 + 4);
        // 20 ms of audio at 48 kHz: one pair of peaks.
        source.ProcessMeteringValues(0.5f, 2.0f, 960, 48000);
        EXPECT_EQ(meter.Levels().GetLevel(0), 86);
        EXPECT_EQ(meter.Levels().GetLevel(1), 113);
        project.SendNotification(kNotifyRefreshTick, nullptr);
        EXPECT_FALSE(meter.Levels().IsLampLit(0));
        EXPECT_TRUE(meter.Levels().IsLampLit(1));
        // Mode 2: the first channel on the left half; short levels stay 2 pixels tall.
        EXPECT_EQ(meter.LevelRect(86, 0), juce::Rectangle<int>(0, 6 + 120 - 103, 3, 103));
        EXPECT_EQ(meter.LevelRect(1, 1).getHeight(), 2);
        EXPECT_EQ(meter.ClipRect(1), juce::Rectangle<int>(3, 0, 3, 6));
        // The second channel's bar is full and its lamp lit in the picture.
        const juce::Image shot = Snapshot(meter);
        EXPECT_GT(shot.getPixelAt(4, 2).getRed(), 200);
        EXPECT_LT(shot.getPixelAt(1, 2).getRed(), 100);
        project.SendNotification(kNotifyPlaybackStopped, nullptr);
        EXPECT_EQ(meter.Levels().GetLevel(1), 0);
        EXPECT_FALSE(meter.Levels().IsLampLit(1));
    }
    EXPECT_EQ(source.NumMeteringSubscribers(), 0);
}

TEST_F(Components, MonoMeterHoldsPeaksUntilTheBufferIsPlayed)
{
    std::uint64_t now = 1000;
    Observable project, track;
    CGuiVMonoMeter meter("mixer-leftmeter", true, nullptr, &project, [&] { return now; });
    EXPECT_EQ(meter.GetHeight(), 6 + 160 + 4);
    // Without an open mixer peaks are ignored.
    track.AddObserver(&meter);
    float peaks[2] = {1.0f, 0.0f};
    track.SendNotification(2, peaks);
    EXPECT_EQ(meter.Levels().GetCurrentLevel(), 0);
    track.RemoveObserver(&meter);
    // The ring drops its oldest level when full, never all of them.
    for (int i = 0; i < 70; ++i)
        meter.Levels().PushLevel(i);
    EXPECT_EQ(meter.Levels().PendingLevels(), LevelRing::kSize - 1);
    meter.Levels().OnBufferPlayed();
    project.SendNotification(kNotifyRefreshTick, nullptr);
    EXPECT_EQ(meter.Levels().GetShownLevel(), 70 - (LevelRing::kSize - 1));
}

TEST_F(Components, KeyboardLaysOutKeysAndPlaysGlissandos)
{
    CKeyboardControl keys(60, CKeyboardControl::kHorizontal, 30, 60, 72, nullptr, "key", true);
    window.AddChild(&keys, 0, 0);
    EXPECT_EQ(keys.GetHeight(), 100);
    const int starts[][2] = {{60, 0}, {61, 15}, {62, 30}, {64, 60}, {65, 90}};
    for (const auto& s : starts)
        EXPECT_EQ(keys.GetKeyRect(s[0]).left, s[1]) << s[0];
    const int hits[][3] = {{40, 10, 61}, {50, 10, 63}, {40, 80, 62}};
    for (const auto& h : hits)
        EXPECT_EQ(keys.GetKeyAtPoint(POINT{h[0], h[1]}), h[2]) << h[0] << "," << h[1];
    EXPECT_STREQ(keys.GetLabel(60), "C4");
    EXPECT_STREQ(keys.GetLabel(61), "");

    RecordObserver<TKeyboardNoteEvent> seen({kKeyboardNoteOn, kKeyboardNoteOff});
    keys.AddObserver(&seen);
    Mouse(keys, kGuiMouseLeftDown, 5, 80);
    Mouse(keys, kGuiMouseMove, 40, 80);
    Mouse(keys, kGuiMouseLeftUp, 40, 80);
    ASSERT_EQ(seen.messages, (std::vector<int>{kKeyboardNoteOn, kKeyboardNoteOff, kKeyboardNoteOn, kKeyboardNoteOff}));
    EXPECT_EQ(seen.records[0].note, 60);
    EXPECT_EQ(seen.records[0].pressed, 1);
    EXPECT_EQ(seen.records[0].velocity, 100);
    EXPECT_EQ(seen.records[2].note, 62);
    EXPECT_EQ(seen.records[3].released, 1);

    // The black key's image lies over its white neighbours in the picture.
    keys.SetKeyState(70, 3);
    const juce::Image shot = Snapshot(keys);
    EXPECT_LT(shot.getPixelAt(30, 10).getBrightness(), 0.3f);   // C# over C and D
    EXPECT_GT(shot.getPixelAt(45, 80).getBrightness(), 0.8f);   // D below it
    keys.RemoveObserver(&seen);
    window.RemoveChild(&keys);
}
