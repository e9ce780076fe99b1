// The mixer's transport: Play, Stop and their notifications, the tracks'
// lists of playing sounds, StopAtom, the clean-up of finished sounds, the
// preview of a file, PlayAlso, loop windows and the played position.
#include "sounds/SoundTestSupport.h"
#include "support/EngineTestSupport.h"

#include "platform/audio/pcm.h"
#include "tonehub/midi/CMidiSound.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/SoundEngine.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/CSoundGroup.h"
#include "tonehub/sounds/SoundMixerLinks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace soundtest;

namespace
{
// A mixer that reports itself primed for recording.
class PrimedMixer : public CPCMMixer
{
public:
    explicit PrimedMixer(_tInitMixer* setup) : CPCMMixer(setup, true) {}
    int Primed() override { return 1; }
};

class Transport : public ::testing::Test
{
protected:
    SoundEngineFixture engine;
    std::unique_ptr<CPCMMixer> mixer = enginetest::makeMixer(44100, 1024);
    enginetest::NotificationRecorder recorder{{0, 1, 4, 8, 9, 10, 42}};
    std::vector<CAudioAtom*> sounds;

    pv::audio::NullDeviceMode savedMode = pv::audio::GetNullDeviceMode();

    // The output opens on the clock-driven null device.
    void SetUp() override
    {
        pv::audio::SetNullDeviceMode(pv::audio::NullDeviceMode::Always);
        mixer->AddObserver(&recorder);
    }
    void TearDown() override
    {
        mixer->Stop(0);
        for (CAudioAtom* sound : sounds)
            DeleteAtom(&sound);
        mixer->RemoveObserver(&recorder);
        mixer.reset();
        pv::audio::SetNullDeviceMode(savedMode);
    }

    // A mono 16-bit 44.1 kHz file of that many milliseconds.
    std::string wave(const std::string& name, int ms)
    {
        std::string data;
        for (int i = 0; i < 44100 * ms / 1000; ++i)
            Put16(data, static_cast<unsigned>((i * 37) & 0x3FFF));
        const std::string path = engine.file(name);
        const std::string bytes = WaveFile(PcmFmt(1, 1, 44100, 16), {{"data", data}});
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }

    CPCMSound* sound(const std::string& name, int ms, std::uint32_t trackID)
    {
        auto* s = new CPCMSound();
        EXPECT_EQ(s->EasyLoad(wave(name, ms).c_str(), 1, 0), 1);
        s->SetTrackID(static_cast<int>(trackID));
        sounds.push_back(s);
        return s;
    }

    int received(int code) const { return recorder.count(code); }
};
} // namespace

TEST_F(Transport, PlayAndStopNotifyAndKeepThePlayingList)
{
    CPCMSound* s = sound("a.wav", 1000, mixer->PreviewTrackID());
    ASSERT_EQ(mixer->Play(s, 0.0, 0.0, 0.0, 7), 1);
    EXPECT_EQ(received(0), 1);
    EXPECT_EQ(received(1), 0);
    EXPECT_EQ(received(8), 1);
    EXPECT_EQ(recorder.received.front(), (std::pair<int, void*>{8, reinterpret_cast<void*>(1)}));
    EXPECT_EQ(mixer->Playing(), 1);
    EXPECT_EQ(mixer->GetPlayArgument(), 7);
    EXPECT_EQ(mixer->GetPlayedAtom(), s);
    EXPECT_EQ(mixer->IsPlayingGroup(), 0);
    EXPECT_EQ(s->Playing(), 1);
    EXPECT_EQ(mixer->GetPlayingSoundsNumNodes(-1), 1);
    EXPECT_EQ(mixer->GetAtomsStartingNumNodes(-1), 1);
    EXPECT_EQ(mixer->GetPlayingSoundsNumNodes(), 1);
    // Length 0 plays to the sound's end.
    EXPECT_NEAR(mixer->GetEndTime(), 1000.0, 1.0);

    // Restarting while playing resets delay compensation and notes, not the effects.
    ASSERT_EQ(mixer->Play(s, 200.0, 0.0, 0.0, 0), 1);
    EXPECT_EQ(received(1), 1);
    EXPECT_EQ(received(8), 1);
    EXPECT_EQ(received(9), 1);
    EXPECT_EQ(received(10), 1);
    EXPECT_EQ(mixer->GetPlayingSoundsNumNodes(-1), 1);
    EXPECT_DOUBLE_EQ(mixer->GetTickCount(), 200.0);

    mixer->Stop(0);
    ASSERT_EQ(received(4), 1);
    EXPECT_EQ(recorder.received.back().second, s);
    EXPECT_EQ(mixer->Playing(), 0);
    EXPECT_EQ(mixer->GetPlayedAtom(), nullptr);
    EXPECT_EQ(s->Playing(), 0);
    EXPECT_EQ(mixer->GetPlayingSoundsNumNodes(), 0);
    EXPECT_EQ(mixer->GetAtomsStartingNumNodes(), 0);
    // Every reference the mixer took is given back.
    EXPECT_EQ(s->References(), 1);
    mixer->Stop(0);
    EXPECT_EQ(received(4), 1);
}

TEST_F(Transport, PlayWithALengthAndTrackTimes)
{
    CPCMTrack* track = mixer->AddTrack();
    CPCMSound* s = sound("b.wav", 2000, track->GetTrackID());
    ASSERT_EQ(mixer->Play(s, 100.0, 300.0, 0.0, 0), 1);
    EXPECT_DOUBLE_EQ(mixer->GetStartMixTime(), 100.0);
    EXPECT_DOUBLE_EQ(mixer->GetEndTime(), 400.0);
    EXPECT_DOUBLE_EQ(track->GetTickTime(), 100.0);
    EXPECT_EQ(mixer->GetPlayingSoundsNumNodes(0), 1);
    EXPECT_EQ(mixer->GetPlayingSoundsNumNodes(-1), 0);
    EXPECT_EQ(mixer->GetPlayingSoundsNumNodes(5), 0);
}

TEST_F(Transport, LeadInWhilePrimedAndWhatStopClears)
{
    _tInitMixer setup = enginetest::mixerSetup16(44100, 1024);
    mixer.reset();
    mixer = std::make_unique<PrimedMixer>(&setup);
    mixer->AddObserver(&recorder);
    CPCMTrack* midi = mixer->AddMidiTrack();
    CPCMSound* s = sound("c.wav", 1000, mixer->PreviewTrackID());

    // Stop while stopped still clears the lead-in, the tails and the sync flag.
    mixer->SetLeadInTime(500.0);
    mixer->SetSyncRecording();
    midi->SetTailTimeRemaining(3.0);
    mixer->Stop(0);
    EXPECT_EQ(received(4), 0);
    EXPECT_DOUBLE_EQ(mixer->GetLeadInTime(), 0.0);
    EXPECT_FALSE(mixer->GetSyncRecording());
    EXPECT_NE(midi->GetTailTimeRemaining(), 3.0);

    mixer->SetLeadInTime(1000.0);
    ASSERT_EQ(mixer->Play(s, 0.0, 0.0, 0.0, 0), 1);
    EXPECT_EQ(received(42), 1);
    // Primed: effects are reset without the plug-in reset.
    ASSERT_EQ(received(8), 1);
    for (const auto& [code, data] : recorder.received)
    {
        if (code == 8)
        {
            EXPECT_EQ(data, nullptr);
        }
    }
    EXPECT_DOUBLE_EQ(mixer->GetLeadInTimeRemaining(), 1000.0);
    EXPECT_EQ(mixer->GetLeadInSamples(), 44100);
    // Without a device position the played time is the time mixed, less the
    // output latency and the lead-in.
    const double latency = static_cast<double>(mixer->Latency());
    EXPECT_GT(latency, 0.0);
    mixer->SetTickCount(1600.0);
    EXPECT_DOUBLE_EQ(mixer->GetMillisecondsPlayedSoFar(), 600.0 - latency);
    mixer->SetTickCount(300.0);
    EXPECT_DOUBLE_EQ(mixer->GetMillisecondsPlayedSoFar(), 0.0);
    mixer->Stop(0);
    EXPECT_DOUBLE_EQ(mixer->GetLeadInTime(), 0.0);
    EXPECT_DOUBLE_EQ(mixer->GetMillisecondsPlayedSoFar(), 0.0);
}

TEST_F(Transport, StopAtomAndCleanUp)
{
    CPCMTrack* track = mixer->AddTrack();
    CPCMSound* a = sound("d.wav", 1000, track->GetTrackID());
    CPCMSound* b = sound("e.wav", 1000, track->GetTrackID());
    CPCMSound* c = sound("f.wav", 1000, track->GetTrackID());
    mixer->Lock();
    for (CPCMSound* s : {a, b, c})
        mixer->PlayAtom(s, 0.0, 0.0);
    // Already playing: left alone.
    mixer->PlayAtom(a, 0.0, 0.0);
    EXPECT_EQ(mixer->GetPlayingSoundsNumNodes(0), 3);

    mixer->StopAtom(a, 0);
    EXPECT_EQ(mixer->GetPlayingSoundsNumNodes(0), 2);
    EXPECT_EQ(a->References(), 1);
    // Not playing any more: nothing happens without force.
    mixer->StopAtom(a, 0);

    // A finished sound and a muted one are stopped; the others play on.
    b->SetMixerFlag(kMixerFlagStopRequested);
    mixer->CleanUpPlayingSounds(track, 20.0, 0);
    EXPECT_EQ(mixer->GetPlayingSoundsNumNodes(0), 1);
    c->Mute(1);
    mixer->CleanUpPlayingSounds(track, 20.0, 0);
    EXPECT_EQ(mixer->GetPlayingSoundsNumNodes(0), 0);
    c->Mute(0);

    // A delayed stop counts down before the sound stops.
    mixer->PlayAtom(c, 0.0, 0.0);
    track->Lock();
    static_cast<PlayingSoundEntry*>(track->GetPlayingSounds()->Index(0))->kind = 2;
    static_cast<PlayingSoundEntry*>(track->GetPlayingSounds()->Index(0))->delay = 30.0;
    track->Unlock();
    mixer->CleanUpPlayingSounds(track, 20.0, 0);
    EXPECT_EQ(mixer->GetPlayingSoundsNumNodes(0), 1);
    mixer->CleanUpPlayingSounds(track, 20.0, 0);
    EXPECT_EQ(mixer->GetPlayingSoundsNumNodes(0), 0);
    mixer->Unlock();
    for (CPCMSound* s : {a, b, c})
        EXPECT_EQ(s->References(), 1);
}

TEST_F(Transport, PreviewOfAFileAndPlayAlso)
{
    SoundMixerLinks links = GetSoundMixerLinks();
    CPCMMixer::InstallSoundLinks(links);
    SetSoundMixerLinks(links);

    EXPECT_EQ(mixer->Play(engine.file("missing.wav").c_str(), 1), 0);
    EXPECT_EQ(mixer->Playing(), 0);
    ASSERT_EQ(mixer->Play(wave("p.wav", 500).c_str(), 1), 1);
    EXPECT_EQ(mixer->Playing(), 1);
    EXPECT_EQ(mixer->GetPlayingSoundsNumNodes(-1), 1);
    mixer->Stop(0);
    EXPECT_EQ(mixer->GetPlayingSoundsNumNodes(), 0);

    // With a plain sound playing, PlayAlso plays the new sound alone.
    CPCMSound* first = sound("q.wav", 1000, mixer->PreviewTrackID());
    CPCMSound* second = sound("r.wav", 1000, 0);
    ASSERT_EQ(mixer->PlayAlso(first), 1);
    EXPECT_EQ(mixer->GetPlayedAtom(), first);
    ASSERT_EQ(mixer->PlayAlso(second), 1);
    EXPECT_EQ(mixer->GetPlayedAtom(), second);
    EXPECT_EQ(second->GetTrackID(), static_cast<int>(mixer->PreviewTrackID()));
    EXPECT_EQ(first->Playing(), 0);
    EXPECT_EQ(mixer->GetPlayingSoundsNumNodes(-1), 1);
}

TEST_F(Transport, LoopWindowsAndMixdownOptions)
{
    struct Case
    {
        double start;
        double end;
        bool accepted;
    };
    const Case cases[] = {{0.0, 1.0, true}, {0.0, 0.5, false}, {5.0, 5.0, false}, {-1.0, 100.0, false},
                          {1000.0, 3000.0, true}};
    for (const Case& c : cases)
    {
        mixer->EndLoopPlaybackMode();
        EXPECT_EQ(mixer->SetLoopPlaybackMode(c.start, c.end), c.accepted) << c.start << " to " << c.end;
        EXPECT_EQ(mixer->InLoopPlaybackMode(), c.accepted ? 1 : 0);
    }
    EXPECT_DOUBLE_EQ(mixer->GetLoopPlaybackModeStartTime(), 1000.0);
    EXPECT_DOUBLE_EQ(mixer->GetLoopPlaybackModeEndTime(), 3000.0);
    mixer->SetRenderingToFile(1);
    EXPECT_EQ(mixer->InLoopPlaybackMode(), 0);
    mixer->SetRenderingToFile(0);

    EXPECT_FALSE(mixer->GetMixdownFlag(4));
    mixer->SetMixdownFlag(4, true);
    EXPECT_FALSE(mixer->GetMixdownFlag(4));
    mixer->SetMixdownFlag(kMixdownIgnoreTrackAutomation, true);
    EXPECT_TRUE(mixer->GetMixdownFlag(kMixdownIgnoreTrackAutomation));

    // Loop mode makes the sound play once until cancelled.
    CPCMSound* s = sound("l.wav", 500, mixer->PreviewTrackID());
    const int before = s->GetPlayOnceMode();
    mixer->SetLoopMode(s);
    EXPECT_EQ(mixer->GetLoopMode(), 1);
    EXPECT_EQ(s->GetPlayOnceMode(), 1);
    mixer->CancelLoopMode();
    EXPECT_EQ(mixer->GetLoopMode(), 0);
    EXPECT_EQ(s->GetPlayOnceMode(), before);
}

TEST_F(Transport, MidiSoundsPlayThroughTheMixer)
{
    SoundMixerLinks links = GetSoundMixerLinks();
    CPCMMixer::InstallSoundLinks(links);
    SetSoundMixerLinks(links);
    CPCMTrack* track = mixer->AddMidiTrack();
    auto* midi = new CMidiSound();
    sounds.push_back(midi);
    midi->SetTrackID(static_cast<int>(track->GetTrackID()));
    midi->SetVirtualLength(2000.0, 1, 1);
    ASSERT_EQ(midi->Play(0), 1);
    EXPECT_EQ(mixer->GetPlayedAtom(), midi);
    EXPECT_EQ(mixer->GetPlayingSoundsNumNodes(0), 1);
    // Stopping through the link ends it on its track.
    GetSoundMixerLinks().stopAtom(midi, 0);
    EXPECT_EQ(mixer->GetPlayingSoundsNumNodes(0), 0);
    EXPECT_EQ(midi->References(), 1);
}

TEST(TransportKeys, SoundsFollowTheSongKeyByTheShortestShift)
{
    // Key indices: 0 = A, 3 = C, 9 = F sharp, 10 = G.
    struct Case
    {
        int root;
        int key;
        int shift;
    };
    const Case cases[] = {{3, 9, 6}, {3, 10, -5}, {3, 3, 0}, {3, 4, 1}, {3, 2, -1}, {9, 3, 6}, {0, 11, -1}, {11, 0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(CPCMMixer::PitchShiftToKey(c.root, c.key), c.shift) << c.root << " in " << c.key;
}

TEST_F(Transport, PlayAlsoAddsToThePlayingProjectAndStopAlsoTakesItOut)
{
    CPCMTrack* track = mixer->AddTrack();
    auto* group = new CSoundGroup();
    sounds.insert(sounds.begin(), group);
    CPCMSound* clip = sound("g.wav", 2000, track->GetTrackID());
    group->AddSubAtom(clip, 0.0, 0, 0);
    ASSERT_EQ(mixer->Play(group, 0.0, 0.0, 0.0, 0), 1);
    EXPECT_EQ(mixer->IsPlayingGroup(), 1);
    EXPECT_EQ(mixer->GetAtomsStartingNumNodes(-1), 1);
    EXPECT_EQ(mixer->IsPreviewTrackPlaying(), 0);

    CPCMSound* extra = sound("h.wav", 500, mixer->PreviewTrackID());
    ASSERT_EQ(mixer->PlayAlso(extra), 1);
    EXPECT_EQ(group->NumAtoms(), 2);
    EXPECT_EQ(mixer->GetPlayedAtom(), group);
    EXPECT_EQ(mixer->IsPreviewTrackPlaying(), 1);

    // The copy leaves the project again; the project plays on.
    mixer->StopAlso();
    EXPECT_EQ(group->NumAtoms(), 1);
    EXPECT_EQ(mixer->Playing(), 1);
    EXPECT_EQ(mixer->IsPreviewTrackPlaying(), 0);
    mixer->Stop(0);
    EXPECT_EQ(group->References(), 1);
    EXPECT_EQ(extra->References(), 1);
}

// Playback and recording in the program: the engine runs its mixing thread
// and the output device's clock asks for the passes. Each case runs in a
// child process of its own (the engine starts once per process).
class ClockedTransport : public Transport, public ::testing::WithParamInterface<MixerDriverType>
{
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        Transport::SetUp();
    }
};

TEST_P(ClockedTransport, PlaybackRunsOnTheNullDeviceClockToTheSoundsEnd)
{
    const MixerDriverType driver = GetParam();
    const auto body = [&] {
            ASSERT_EQ(SoundEngineStartup(nullptr, false, nullptr, nullptr), 1);
            ASSERT_TRUE(mixer->SetMixerDriverType(driver, 0, 40.0, false, 0, true));
            ASSERT_EQ(mixer->IsOpen(), 1);
            CPCMTrack* track = mixer->AddTrack();
            ASSERT_NE(track, nullptr);
            CPCMSound* s = sound("clocked.wav", 300, track->GetTrackID());
            ASSERT_EQ(mixer->Play(s, 0.0, 0.0, 0.0, 0), 1);
            const auto start = std::chrono::steady_clock::now();
            double played = 0.0;
            while (mixer->Playing() != 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
            {
                played = std::max(played, mixer->GetTickCount());
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            const double took =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            EXPECT_EQ(mixer->Playing(), 0) << "played " << played << " ms of 300";
            EXPECT_GE(played, 250.0) << "the passes mixed the sound through";
            EXPECT_GE(took, 250.0) << "the device's clock paces the passes";
            mixer->Close();
    };
    const auto inChild = [&] {
        body();
        std::fflush(nullptr);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
    };
    EXPECT_EXIT(inChild(), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Drivers, ClockedTransport, ::testing::Values(kMixerDriverMME, kMixerDriverWaveRT));
