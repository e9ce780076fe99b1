// The channel strip of an audio-path track on a real engine: slider drags
// and controller gestures make one named undo step each and reach the
// strip's processors.
#include "AudioTrackTestSupport.h"

#include "utilities/KeyText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using audiotest::AudioTrack;
using audiotest::EngineStrip;
using audiotest::World;

namespace
{
struct StripValue
{
    const char* undoKey;
    std::function<void(CPCMAudTrack&, double)> fromSlider;
    std::function<double(CPCMAudTrack&)> get;
};
} // namespace

TEST(ChannelStrip, ASliderDragIsOneNamedUndoStep)
{
    const StripValue values[] = {
        {"UNDO_EditEQMid", [](CPCMAudTrack& t, double v) { t.SetEQBandFromSlider(1, v); },
         [](CPCMAudTrack& t) { return t.GetEQBand(1); }},
        {"UNDO_EditEQMid2Q", [](CPCMAudTrack& t, double v) { t.SetParametricEQValueFromSlider(8, v); },
         [](CPCMAudTrack& t) { return t.GetParametricEQValue(8); }},
        {"UNDO_GainAmount", [](CPCMAudTrack& t, double v) { t.SetGainFromSlider(v); },
         [](CPCMAudTrack& t) { return t.GetGain(); }},
        {"UNDO_PreampDrive", [](CPCMAudTrack& t, double v) { t.SetPreampDriveFromSlider(v); },
         [](CPCMAudTrack& t) { return t.GetPreampDrive(); }},
        {"UNDO_CompressorPeakReduction",
         [](CPCMAudTrack& t, double v) { t.SetCompressorPeakReductionFromSlider(v); },
         [](CPCMAudTrack& t) { return t.GetCompressorPeakReduction(); }},
    };
    for (const StripValue& value : values)
    {
        World w;
        AudioTrack& a = w.Add(kTrackAudio);
        const double start = value.get(a);
        w.project.gesture = 4;
        value.fromSlider(a, 0.3);
        value.fromSlider(a, 0.45); // the same drag
        EXPECT_NEAR(0.45, value.get(a), 1e-6) << value.undoKey;
        EXPECT_EQ(LoadKeyText(value.undoKey), w.undo.GetUndoSetName()) << value.undoKey;
        w.undo.Undo();
        EXPECT_NEAR(start, value.get(a), 1e-6) << value.undoKey;
        w.undo.Redo();
        EXPECT_NEAR(0.45, value.get(a), 1e-6) << value.undoKey;

        // The same value again records nothing.
        const int steps = w.undo.NumUndoNodes();
        w.project.gesture = 5;
        value.fromSlider(a, 0.45);
        EXPECT_EQ(steps, w.undo.NumUndoNodes()) << value.undoKey;
    }
}

TEST(ChannelStrip, ControllerGesturesSetTheEngineAndUndoAtTheEnd)
{
    World w;
    AudioTrack& a = w.Add(kTrackAudio);
    auto* strip = static_cast<EngineStrip*>(a.GetMixerTrack());

    // Gain: processor 1, parameter 0.
    a.SetGainFromController(0.2, 1);
    a.SetGainFromController(0.6, 2);
    EXPECT_NEAR(0.6, strip->Get(1, 0), 1e-6);
    const int before = w.undo.NumUndoNodes();
    a.SetGainFromController(0.7, 3);
    EXPECT_EQ(LoadKeyText("UNDO_GainAmount"), w.undo.GetUndoSetName());
    EXPECT_GT(w.undo.NumUndoNodes(), before);

    // The compressor's switch from a controller: on above 0.5, named by the switch.
    a.SetCompressorFromController(1, 0.9, 1);
    a.SetCompressorFromController(1, 0.9, 3);
    EXPECT_TRUE(a.IsCompressorActive());
    EXPECT_EQ(LoadKeyText("UNDO_CompressorActive"), w.undo.GetUndoSetName());
    a.SetCompressorFromController(1, 0.5, 1);
    a.SetCompressorFromController(1, 0.5, 3);
    EXPECT_FALSE(a.IsCompressorActive());

    // Preamp drive: processor 3, parameter 0.
    a.SetPreampFromController(0, 0.35, 1);
    a.SetPreampFromController(0, 0.35, 3);
    EXPECT_NEAR(0.35, strip->Get(3, 0), 1e-6);
    EXPECT_EQ(LoadKeyText("UNDO_PreampDrive"), w.undo.GetUndoSetName());

    // The three-band EQ's high band: processor 4, parameter 2.
    a.SetEQBandFromController(2, 0.25, 0.25, 1);
    a.SetEQBandFromController(2, 0.25, 0.25, 3);
    EXPECT_NEAR(0.25, strip->Get(4, 2), 1e-6);
    EXPECT_EQ(LoadKeyText("UNDO_EditEQHigh"), w.undo.GetUndoSetName());
}

TEST(ChannelStrip, ChannelsValuesAndState)
{
    World w;
    AudioTrack& a = w.Add(kTrackAudio);
    a.SetChannelsValue(0, 1.0, 1);
    a.SetChannelsValue(0, 1.0, 3);
    EXPECT_TRUE(a.GetChannelsState().swap);
    EXPECT_EQ(LoadKeyText("UNDO_MixerChannelsSwap"), w.undo.GetUndoSetName());
    a.SetChannelsValue(2, 1.0, 1);
    a.SetChannelsValue(2, 1.0, 3);
    EXPECT_TRUE(a.GetChannelsState().invertRight);
    EXPECT_EQ(LoadKeyText("UNDO_MixerChannelsPhaseInvert"), w.undo.GetUndoSetName());
    a.SetChannelsValue(4, 0.4, 1);
    a.SetChannelsValue(4, 0.4, 3);
    EXPECT_NEAR(0.4, a.GetChannelsState().width, 1e-6);
    EXPECT_EQ(LoadKeyText("UNDO_ChannelsStereoWidth"), w.undo.GetUndoSetName());
    // An index outside the processor sets nothing and names no step.
    const int steps = w.undo.NumUndoNodes();
    a.SetChannelsValue(7, 1.0, 1);
    a.SetChannelsValue(7, 1.0, 3);
    EXPECT_EQ(steps, w.undo.NumUndoNodes());

    // Undo of the width gesture brings the full width back.
    w.undo.Undo();
    EXPECT_NEAR(1.0, a.GetChannelsState().width, 1e-6);
}

TEST(ChannelStrip, ATrackNoMixerViewShowsKeepsItsStripThroughEditsUndoAndAViewComingAndGoing)
{
    World w;
    AudioTrack& a = w.Add(kTrackAudio, false);
    ASSERT_NE(a.GetMixerTrack(), nullptr);
    EXPECT_FALSE(a.GetMixerTrack()->IsInMixerView());

    a.SetGain(0.7, true);
    a.SetCompressorActive(true, true);
    a.SetEQBandFromSlider(0, 0.25);
    TrackSettings s;
    a.CaptureSettings(s);
    EXPECT_NEAR(s.gain, 0.7, 1e-6);
    EXPECT_TRUE(s.compressorActive);
    EXPECT_NEAR(s.eqLow, -0.5, 1e-6);
    w.undo.Undo(); // the EQ edit
    w.undo.Undo(); // the compressor switch
    EXPECT_FALSE(a.IsCompressorActive());
    EXPECT_NEAR(a.GetGain(), 0.7, 1e-6);
    w.undo.Redo();
    EXPECT_TRUE(a.IsCompressorActive());

    // A view's strip takes the switches over; the values stay in the engine.
    a.SetMixerTrack(std::make_unique<EngineStrip>(a));
    EXPECT_TRUE(a.IsCompressorActive());
    EXPECT_NEAR(a.GetGain(), 0.7, 1e-6);
    a.SetPreampActive(true, false);
    a.SetMixerTrack(nullptr);
    EXPECT_TRUE(a.IsPreampActive());
    EXPECT_TRUE(a.IsCompressorActive());
    EXPECT_NEAR(a.GetGain(), 0.7, 1e-6);
}
