// A mixer-like panel of the value controls fed by a tone that the engine plays
// on the null device: track faders and meters on the track's real metering,
// knobs, pan, the volume slider with its scale and a MIDI lamp. Saved as PNG.
#include "../controls/ControlsTestSupport.h"

#include "platform/audio/pcm.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"
#include "tonehub/mixer/SoundEngine.h"
#include "tonehub/sounds/CPCMSound.h"
#include "valuecontrols/CGuiKnob.h"
#include "valuecontrols/CGuiMeterLabel.h"
#include "valuecontrols/CGuiVMonoMeter.h"
#include "valuecontrols/CGuiVolumeSlider.h"
#include "valuecontrols/CPanSlider.h"
#include "valuecontrols/CSlidevil.h"
#include "valuecontrols/GuiSimpleMeter.h"
#include "valuecontrols/MIDIActivityLights.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>

namespace
{
class Backdrop : public KYRGuiObject
{
public:
    Backdrop(int w, int h) : KYRGuiObject(w, h) {}
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xFF24262A)); }
};

// The mix pass of the engine sends no per-track peak notifications yet (its
// meter callback is not handed to the track buffers), so the track's metering
// is relayed to the track's observers as the notification the engine would send.
class PeakRelay : public AudioMeteringCallback
{
public:
    explicit PeakRelay(CPCMTrack* track) : m_track(track) {}
    void UpdateMeter(float left, float right) override
    {
        float peaks[2] = {left, right};
        m_track->SendNotification(2, peaks);
    }

private:
    CPCMTrack* m_track;
};

// Two seconds of a 440 Hz tone, left at half scale, right at 0.9, 16-bit stereo.
juce::File WriteTone(const juce::File& folder)
{
    const juce::File file = folder.getChildFile("tone.wav");
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> out(file.createOutputStream());
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(out.get(), 44100, 2, 16, {}, 0));
    if (!writer)
        return {};
    out.release();
    juce::AudioBuffer<float> buffer(2, 88200);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float s = std::sin(2.0f * juce::MathConstants<float>::pi * 440.0f * i / 44100.0f);
        buffer.setSample(0, i, 0.5f * s);
        buffer.setSample(1, i, 0.9f * s);
    }
    writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples());
    return file;
}
} // namespace

TEST(MixerPanelScreenshot, ControlsFedByAPlayingTone)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    juce::TemporaryFile home;
    ASSERT_TRUE(home.getFile().createDirectory());
    setenv("PALAVEEN_HOME", home.getFile().getFullPathName().toRawUTF8(), 1);
    setenv("PALAVEEN_AUDIO", "null", 1);
    pv::audio::SetNullDeviceMode(pv::audio::NullDeviceMode::Always);
    SetDecibelDisplayPreference(true);
    ASSERT_EQ(SoundEngineStartup(nullptr, false, nullptr, nullptr), 1);

    _tInitMixer setup{};
    setup.bufferCount = 2;
    setup.format.wFormatTag = WAVE_FORMAT_PCM;
    setup.format.nChannels = 2;
    setup.format.nSamplesPerSec = 44100;
    setup.format.wBitsPerSample = 16;
    setup.format.nBlockAlign = 4;
    setup.format.nAvgBytesPerSec = 44100 * 4;
    setup.bufferSize = 1024 * 4;
    {
        CPCMMixer mixer(&setup);
        CPCMTrack* track = mixer.AddTrack();
        ASSERT_NE(track, nullptr);
        AudioMetering* metering = track->GetTrackBuffer()->GetEffectsChain();
        Observable project;
        PeakRelay relay(track);
        metering->AddMeteringSubscriber(&relay);

        Backdrop panel(420, 260);
        CSlidevil fader("slidevil", nullptr, &mixer, &project);
        track->AddObserver(&fader);
        GuiSimpleMeter meter(3321, "mixer-mini-meter", false, metering, false, 2, &project);
        CGuiVMonoMeter left("mixer-leftmeter", true, &mixer, &project);
        CGuiVMonoMeter right("mixer-rightmeter", false, &mixer, &project);
        track->AddObserver(&left);
        track->AddObserver(&right);
        CGuiMeterLabel meterLabel(&project);
        meterLabel.SetSize(22, 160);
        CGuiVolumeSlider volume(nullptr, &project);
        volume.Values().volumeMode = true;
        volume.SetValue(0.7);
        CGuiSliderLabel scale(&project);
        scale.SetSize(20, 160 - 12 + 8);
        CGuiKnob gain(1, "mixer-knob", nullptr);
        gain.SetNormalizedValue(0.7);
        CGuiKnob panKnob(2, "mixer-pan-knob", nullptr);
        panKnob.Values().centreDetent = true;
        panKnob.SetNormalizedValue(0.3);
        CGuiKnob raster(3, "raster-knob", nullptr);
        raster.SetNormalizedValue(0.8);
        CPanSlider pan(150, "mixer-panslider", nullptr);
        pan.Values().pan = -0.4;
        MIDIActivityLightLED lamp(&project, -1, -1, false);
        lamp.setSize(12, 12);

        panel.AddChild(&fader, 12, 12);
        panel.AddChild(&gain, 12, 44);
        panel.AddChild(&panKnob, 60, 44);
        panel.AddChild(&raster, 108, 54);
        panel.AddChild(&pan, 12, 96);
        panel.AddChild(&volume, 200, 40);
        panel.AddChild(&scale, 226, 42);
        panel.AddChild(&left, 260, 40);
        panel.AddChild(&right, 272, 40);
        panel.AddChild(&meterLabel, 284, 46);
        panel.AddChild(&meter, 320, 40);
        panel.addAndMakeVisible(lamp);
        lamp.setTopLeftPosition(150, 20);

        const juce::File tone = WriteTone(home.getFile());
        ASSERT_TRUE(tone.existsAsFile());
        auto* sound = new CPCMSound();
        ASSERT_EQ(sound->EasyLoad(tone.getFullPathName().toRawUTF8(), 1, 0), 1);
        sound->SetTrackID(static_cast<int>(track->GetTrackID()));
        ASSERT_EQ(mixer.Play(sound, 0.0, 0.0, 0.0, 0), 1);

        // A note-on from input device 0 lights the lamp.
        MIDIActivityEvent event{0x90, 0, 0};
        project.SendNotification(kMidiActivityNotification, &event);

        // The refresh tick of the program, until the engine's levels arrive.
        ctltest::RunMessageLoop(3000, [&] {
            project.SendNotification(kNotifyRefreshTick, nullptr);
            return meter.Levels().GetLevel(1) > 0 && fader.GetShownLevel(1) > 0 && left.Levels().GetShownLevel() > 0;
        });
        EXPECT_GT(meter.Levels().GetLevel(1), meter.Levels().GetLevel(0));   // 0.9 beats 0.5
        EXPECT_GT(fader.GetShownLevel(1), 0);
        EXPECT_GT(left.Levels().GetShownLevel(), 0);

        const juce::Image shot = panel.createComponentSnapshot(panel.getLocalBounds(), true, 1.0f);
        const juce::File file = ctltest::OutputFolder().getChildFile("toolkit-value-controls-mixer.png");
        file.deleteFile();
        {
            juce::FileOutputStream out(file);
            ASSERT_TRUE(out.openedOk());
            juce::PNGImageFormat png;
            ASSERT_TRUE(png.writeImageToStream(shot, out));
        }
        EXPECT_TRUE(file.existsAsFile());

        mixer.Stop(0);
        metering->RemoveMeteringSubscriber(&relay);
        track->RemoveObserver(&fader);
        track->RemoveObserver(&left);
        track->RemoveObserver(&right);
        CAudioAtom* atom = sound;
        DeleteAtom(&atom);
        panel.removeChildComponent(&lamp);
    }
    SoundEngineShutdown();
}
