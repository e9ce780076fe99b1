// MIDI sounds played by the mixer: their notes reach the MIDI track's
// instrument through the mix pass and are heard at the output on the notes'
// frames, on their own, in a project and across loop playback.
#include "mixer/MixPassSupport.h"
#include "TestEnv.h"

#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/midi/CMidiSound.h"
#include "tonehub/midi/CMidiTrackAudioBuffer.h"
#include "tonehub/midi/MidiEvent.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"
#include "tonehub/sounds/SoundMixerLinks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using namespace mixpass;

namespace
{
constexpr DWORD kRate = 48000;
constexpr int kFrames = 480; // 10 ms

// An instrument that plays a constant level while a note is held, from the
// frame of its note-on to the frame of its note-off.
class GateInstrument : public CAudioEffectV3
{
public:
    explicit GateInstrument(float level) : mLevel(level) { mVirtualInstrument = true; }
    GUID GetEffectGUID() override { return GUID{0x47617465, 0, 0, {0}}; }
    const char* GetEffectName() override { return "Gate"; }
    const char* GetEffectTipName() override { return "Gate"; }
    const char* GetEffectDescription() override { return ""; }
    const char* GetEffectManufacturer() override { return ""; }
    int GetEffectMajorVersion() override { return 3; }
    int GetEffectMinorVersion() override { return 0; }
    PresetDescription* GetPresetList(int& count) override
    {
        count = 0;
        return nullptr;
    }
    void DeletePresetList(PresetDescription* list) override { delete[] list; }
    bool SetMidiEvents(CMyList* events) override
    {
        for (int i = 0; events && i < events->NumNodes(); ++i)
        {
            std::int64_t frame = 0;
            const auto message = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(events->Index(i, &frame)));
            mPending.emplace_back(message, static_cast<int>(frame));
        }
        return true;
    }
    void ProcessV2(InterlacedAudioBuffer* buffer) override
    {
        float* out = buffer->GetInternalBuffer();
        const int frames = buffer->GetNumSamples();
        for (int f = 0; f < frames; ++f)
        {
            for (const auto& [message, at] : mPending)
                if (at == f)
                {
                    const int type = GetMidiShortMessageType(message);
                    if (type == kMidiNoteOn)
                        ++mHeld;
                    else if (type == kMidiNoteOff && mHeld > 0)
                        --mHeld;
                }
            out[2 * f] = out[2 * f + 1] = mHeld > 0 ? mLevel : 0.0f;
        }
        mPending.clear();
    }

private:
    float mLevel;
    int mHeld = 0;
    std::vector<std::pair<std::uint32_t, int>> mPending;
};

// The mixer's links for the sound items, restored afterwards.
class MidiSoundPlayback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SoundMixerLinks links = mSaved;
        CPCMMixer::InstallSoundLinks(links);
        SetSoundMixerLinks(links);
    }
    void TearDown() override { SetSoundMixerLinks(mSaved); }

    std::unique_ptr<OfflineMixer> makeMixer(bool singleProcessor)
    {
        _tInitMixer setup = setup16(kRate, kFrames);
        return std::make_unique<OfflineMixer>(&setup, singleProcessor);
    }
    // A MIDI track whose instrument plays `level` while a note is held.
    static CPCMTrack* instrumentTrack(CPCMMixer& mixer, float level)
    {
        CPCMTrack* track = mixer.AddMidiTrack();
        auto* buffer = dynamic_cast<CMidiTrackAudioBuffer*>(track->GetTrackBuffer());
        EXPECT_NE(buffer, nullptr);
        if (buffer)
            buffer->GetInstrumentChain()->Insert(new GateInstrument(level));
        return track;
    }
    static CMidiSound* midiSound(CPCMTrack* track, double length, const std::vector<std::pair<double, double>>& notes)
    {
        auto* sound = new CMidiSound();
        sound->SetTrackIDWithoutLocking(static_cast<int>(track->GetTrackID()));
        sound->SetVirtualLength(length, 1, 1);
        for (const auto& [start, end] : notes)
            sound->AddMidiNote(60, 0, 100, 0, start, end, 0);
        return sound;
    }
    // Mixes `passes` device buffers of what the mixer plays now.
    static std::vector<std::int16_t> mixPasses(CPCMMixer& mixer, int passes)
    {
        std::vector<std::int16_t> out;
        std::vector<BYTE> buffer(static_cast<size_t>(mixer.GetOutputBufferSize()));
        MixRequest request{0, -1, nullptr, nullptr, buffer.data()};
        for (int i = 0; i < passes; ++i)
        {
            mixer.Mix(&request, false);
            const size_t at = out.size();
            out.resize(at + buffer.size() / 2);
            std::memcpy(out.data() + at, buffer.data(), buffer.size());
        }
        return out;
    }
    // The left channel's runs of equal-level frames as (first frame, level) pairs.
    static std::vector<std::pair<int, int>> runs(const std::vector<std::int16_t>& out, int tolerance)
    {
        std::vector<std::pair<int, int>> result;
        for (size_t f = 0; 2 * f < out.size(); ++f)
        {
            const int v = out[2 * f];
            if (result.empty() || std::abs(result.back().second - v) > tolerance)
                result.emplace_back(static_cast<int>(f), v);
        }
        return result;
    }

    SoundMixerLinks mSaved = GetSoundMixerLinks();
};
} // namespace

TEST_F(MidiSoundPlayback, APlayedMidiSoundIsHeardThroughItsTracksInstrumentOnTheNotesFrames)
{
    // Loop playback belongs to the project: a sound played alone plays through it.
    for (const double loopEnd : {0.0, 30.0})
    {
        SCOPED_TRACE(loopEnd > 0.0 ? "loop playback set" : "no loop");
        auto mixer = makeMixer(true);
        if (loopEnd > 0.0)
        {
            ASSERT_TRUE(mixer->SetLoopPlaybackMode(0.0, loopEnd));
        }
        CPCMTrack* track = instrumentTrack(*mixer, 0.25f);
        // 25-45 ms: frames 1200-2160; 70.5-80 ms: frames 3384-3840.
        CMidiSound* sound = midiSound(track, 200.0, {{25.0, 45.0}, {70.5, 80.0}});
        ASSERT_EQ(sound->Play(0), 1);
        EXPECT_EQ(mixer->GetPlayedAtom(), sound);
        const auto out = mixPasses(*mixer, 12);
        mixer->Stop(0);

        const std::vector<std::pair<int, int>> expected = {{0, 0}, {1200, 8192}, {2160, 0}, {3384, 8192}, {3840, 0}};
        const auto heard = runs(out, 2);
        ASSERT_EQ(heard.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(heard[i].first, expected[i].first) << "run " << i;
            EXPECT_NEAR(heard[i].second, expected[i].second, 2) << "run " << i;
        }
        EXPECT_EQ(out[2 * 1500 + 1], out[2 * 1500]); // centred: both channels alike
        EXPECT_EQ(track->GetPlayingSounds()->NumNodes(), 0);
        CAudioAtom* atom = sound;
        EXPECT_EQ(atom->References(), 1);
        DeleteAtom(&atom);
    }
}

TEST_F(MidiSoundPlayback, LoopPlaybackRepeatsTheNotesOfAProjectSingleAndPooled)
{
    for (const bool pooled : {false, true})
    {
        SCOPED_TRACE(pooled ? "mixing pool" : "one thread");
        auto mixer = makeMixer(!pooled);
        if (pooled)
            mixer->CreateMixingPools(3);
        CPCMTrack* a = instrumentTrack(*mixer, 0.25f);
        CPCMTrack* b = instrumentTrack(*mixer, 0.125f);
        auto* project = new CSoundGroup();
        // Track A: a note at 25-45 ms; track B's sound starts at 50 ms with a note 2-6 ms into it.
        CMidiSound* first = midiSound(a, 500.0, {{25.0, 45.0}});
        CMidiSound* second = midiSound(b, 500.0, {{2.0, 6.0}});
        project->AddSubAtom(first, 0.0, 0, 0);
        project->AddSubAtom(second, 50.0, 0, 0);
        first->DecReference();
        second->DecReference();
        // A loop of 75 ms: its end falls inside the eighth block.
        ASSERT_TRUE(mixer->SetLoopPlaybackMode(0.0, 75.0));
        ASSERT_EQ(mixer->Play(project, 0.0, 0.0, 0.0, 0), 1);
        const auto out = mixPasses(*mixer, 20);
        mixer->Stop(0);
        mixer->EndLoopPlaybackMode();

        // 3600 frames a turn: A at 1200-2160, B at 2496-2688.
        std::vector<std::pair<int, int>> expected = {{0, 0}};
        for (int turn = 0; turn * 3600 < 20 * kFrames; ++turn)
            for (const auto& run : std::vector<std::pair<int, int>>{{1200, 8192}, {2160, 0}, {2496, 4096}, {2688, 0}})
                if (turn * 3600 + run.first < 20 * kFrames)
                    expected.emplace_back(turn * 3600 + run.first, run.second);
        const auto heard = runs(out, 2);
        ASSERT_EQ(heard.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(heard[i].first, expected[i].first) << "run " << i;
            EXPECT_NEAR(heard[i].second, expected[i].second, 2) << "run " << i;
        }
        CAudioAtom* group = project;
        DeleteAtom(&group);
    }
}
