// The mix pass driven offline: fader, mute and solo of tracks as heard at
// the output, volume automation, sends, the pool with a failing track, and
// rendering through a data sink against the live pass.
#include "mixer/MixPassSupport.h"
#include "tracks/TrackTestSupport.h"
#include "TestEnv.h"

#include "tonehub/mixer/AudioTrackReader.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"
#include "tonehub/mixer/FXSend.h"
#include "tonehub/tempo/CTrackEnvelope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <thread>

using namespace mixpass;

namespace
{
constexpr DWORD kRate = 48000;
constexpr int kFrames = 480; // 10 ms
constexpr int kQuarter = 8192;
constexpr int kEighth = 4096;

class MixPass : public ::testing::Test
{
protected:
    pvtest::IsolatedHome home;
    pvtest::TempDir dir;

    std::unique_ptr<OfflineMixer> makeMixer(bool singleProcessor = true)
    {
        _tInitMixer setup = setup16(kRate, kFrames);
        return std::make_unique<OfflineMixer>(&setup, singleProcessor);
    }
    // A 500 ms clip of a constant sample value.
    std::string constantClip(const std::string& name, int value, int ms = 500)
    {
        const std::string path = dir.file(name);
        EXPECT_TRUE(writeWave(path, kRate, static_cast<int>(kRate) * ms / 1000, [value](int) { return value; }));
        return path;
    }
    // Left and right output of frame `frame` of interleaved 16-bit stereo.
    static std::pair<int, int> at(const std::vector<std::int16_t>& out, int frame)
    {
        if (2 * static_cast<size_t>(frame) + 1 >= out.size())
            return {-99999, -99999};
        return {out[2 * static_cast<size_t>(frame)], out[2 * static_cast<size_t>(frame) + 1]};
    }
};
} // namespace

TEST_F(MixPass, FaderMuteAndSoloAsHeardAtTheOutput)
{
    struct Case
    {
        const char* what;
        double volumeA, panA;
        int muteA, soloA, soloB;
        int left, right;
    };
    // Track A plays a quarter of full scale, track B an eighth.
    const Case cases[] = {
        {"both at unity", 1.0, 0.0, 0, 0, 0, kQuarter + kEighth, kQuarter + kEighth},
        {"A at half volume", 0.5, 0.0, 0, 0, 0, kEighth + kEighth, kEighth + kEighth},
        {"A panned half right", 1.0, 0.5, 0, 0, 0, kEighth + kEighth, 3 * kEighth + kEighth},
        {"A panned hard left", 1.0, -1.0, 0, 0, 0, 2 * kQuarter + kEighth, kEighth},
        {"A muted", 1.0, 0.0, 1, 0, 0, kEighth, kEighth},
        {"A muted and soloed: solo wins", 1.0, 0.0, 1, 1, 0, kQuarter, kQuarter},
        {"B soloed", 1.0, 0.0, 0, 0, 1, kEighth, kEighth},
        {"both soloed", 1.0, 0.0, 0, 1, 1, kQuarter + kEighth, kQuarter + kEighth},
    };
    const std::string a = constantClip("a.wav", kQuarter);
    const std::string b = constantClip("b.wav", kEighth);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto mixer = makeMixer();
        CPCMTrack* trackA = mixer->AddTrack();
        CPCMTrack* trackB = mixer->AddTrack();
        Project project;
        ASSERT_NE(project.addClip(a, trackA, 0.0), nullptr);
        ASSERT_NE(project.addClip(b, trackB, 0.0), nullptr);
        trackA->SetVolume(c.volumeA);
        trackA->SetPan(c.panA);
        trackA->SetIsMute(c.muteA, 1);
        trackA->SetIsSolo(c.soloA, 1);
        trackB->SetIsSolo(c.soloB, 1);
        EXPECT_EQ(mixer->IsSoloActive(), c.soloA || c.soloB ? 1 : 0);

        const auto out = renderToSink(*mixer, project.group(), 500.0, kFrames * 4);
        ASSERT_GE(out.size(), 2u * 200 * 48);
        // Past the fader's 5 ms ramp, in the middle of the clips.
        for (int frame : {4800, 9600, 14399})
        {
            const auto [left, right] = at(out, frame);
            EXPECT_NEAR(left, c.left, 2) << "frame " << frame;
            EXPECT_NEAR(right, c.right, 2) << "frame " << frame;
        }
    }
}

TEST_F(MixPass, SoloInsideASubmixLeavesTheRestAlone)
{
    auto mixer = makeMixer();
    CPCMTrack* outside = mixer->AddTrack();
    CPCMTrack* inner1 = mixer->AddTrack();
    CPCMTrack* inner2 = mixer->AddTrack();
    CPCMTrack* submix = mixer->AddSubMixTrack();
    inner1->SetDestination(submix, true);
    inner2->SetDestination(submix, true);
    inner1->SetIsSolo(1, 1);
    EXPECT_EQ(mixer->IsSoloActive(), 0);
    EXPECT_FALSE(inner1->IsEffectivelyMuted());
    EXPECT_TRUE(inner2->IsEffectivelyMuted());
    EXPECT_FALSE(outside->IsEffectivelyMuted());

    Project project;
    ASSERT_NE(project.addClip(constantClip("o.wav", kEighth), outside, 0.0), nullptr);
    ASSERT_NE(project.addClip(constantClip("i1.wav", kQuarter), inner1, 0.0), nullptr);
    ASSERT_NE(project.addClip(constantClip("i2.wav", 3000), inner2, 0.0), nullptr);
    const auto out = renderToSink(*mixer, project.group(), 500.0, kFrames * 4);
    const auto [left, right] = at(out, 9600);
    EXPECT_NEAR(left, kQuarter + kEighth, 2);
    EXPECT_NEAR(right, kQuarter + kEighth, 2);
}

TEST_F(MixPass, VolumeFollowsItsEnvelope)
{
    auto mixer = makeMixer();
    CPCMTrack* track = mixer->AddTrack();
    Project project;
    ASSERT_NE(project.addClip(constantClip("a.wav", kQuarter, 600), track, 0.0), nullptr);
    // A relative envelope from 1 at 0 ms down to 0 at 500 ms.
    CTrackEnvelope* envelope = mixer->CreateVolumeAutomation(track);
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(mixer->CreateVolumeAutomation(track), envelope);
    envelope->Insert(0.0, 1.0, TrackEnvLineLinear, 0.0, 0.0, -1);
    envelope->Insert(500.0, 0.0, TrackEnvLineLinear, 0.0, 0.0, -1);
    envelope->SetEdited(true);

    const auto out = renderToSink(*mixer, project.group(), 600.0, kFrames * 4);
    ASSERT_GE(out.size(), 2u * 550 * 48);
    // Evaluated once a buffer: a step of at most 2 % of the range per 10 ms.
    for (int ms : {100, 250, 400})
    {
        const double expected = kQuarter * (1.0 - ms / 500.0);
        EXPECT_NEAR(at(out, ms * 48).first, expected, kQuarter * 0.03) << ms << " ms";
    }
    EXPECT_NEAR(at(out, 520 * 48).first, 0, 2);
    // The envelope moved only the buffer's gain, not the track's fader.
    EXPECT_DOUBLE_EQ(track->GetVolume(), 1.0);
    EXPECT_TRUE(mixer->DeleteVolumeAutomation(track));
    EXPECT_FALSE(mixer->DeleteVolumeAutomation(track));
    EXPECT_EQ(mixer->GetVolumeAutomation(track), nullptr);
}

TEST_F(MixPass, AutomationRecordsAndTheirLookUps)
{
    auto mixer = makeMixer();
    CPCMTrack* track = mixer->AddTrack();
    CPCMTrack* send = mixer->AddFXSend();
    // A foreign envelope is no track's: nothing changes.
    CTrackEnvelope foreign(0.0, 1.0, 0.0);
    EXPECT_FALSE(mixer->DeleteAutomation(track, &foreign));
    CTrackEnvelope* pan = mixer->CreatePanAutomation(track);
    ASSERT_NE(pan, nullptr);
    EXPECT_TRUE(mixer->DeleteAutomation(track, pan));
    EXPECT_EQ(mixer->GetPanAutomation(track), nullptr);
    EXPECT_EQ(mixer->CreatePanAutomation(nullptr), nullptr);
    // The master stands in for a missing track.
    CTrackEnvelope* masterVolume = mixer->CreateVolumeAutomation(nullptr);
    ASSERT_NE(masterVolume, nullptr);
    EXPECT_EQ(mixer->GetVolumeAutomation(mixer->GetOutputPCMTrack()), masterVolume);

    EXPECT_EQ(mixer->GetSendAutomationReaderType(track, send), 5);
    CTrackEnvelope* level = mixer->CreateSendAutomation(track, send);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(mixer->GetSendAutomation(track, 0), level);
    FXSend* info = mixer->GetSendInfo(track, send);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->type, kReaderPostFader);
    EXPECT_DOUBLE_EQ(info->level, 0.0);
    // The same type again gives the same record; another replaces it.
    EXPECT_EQ(mixer->CreateSendInfo(track, send, kReaderPostFader), info);
    FXSend* wet = mixer->CreateSendInfo(track, send, kReaderWet);
    ASSERT_NE(wet, nullptr);
    EXPECT_EQ(mixer->GetSendInfo(track, send), wet);
    EXPECT_EQ(track->GetSendsOut()->NumNodes(), 1);
    EXPECT_EQ(send->GetSendsIn()->NumNodes(), 1);
    mixer->SetSendAutomationReaderType(track, 0, kReaderPostFader);
    EXPECT_EQ(mixer->IsSendAutomationPreFader(track, 0), 0);
    mixer->SetSendAutomationReaderType(track, 0, kReaderWet);
    EXPECT_EQ(mixer->IsSendAutomationPreFader(track, 0), 1);
    EXPECT_EQ(mixer->GetSendAutomationReaderType(track, 0), kReaderWet);
    EXPECT_TRUE(mixer->DeleteSendInfo(track, wet));
    EXPECT_EQ(track->GetSendsOut()->NumNodes(), 0);
}

TEST_F(MixPass, ASendReachesItsAux)
{
    struct Case
    {
        const char* what;
        double level;
        TAudioReaderType type;
        double trackVolume;
        int soloSend;
        int expected;
    };
    // The track plays a quarter of full scale into the master and the send.
    const Case cases[] = {
        {"post-fader at half level", 0.5, kReaderPostFader, 1.0, 0, kQuarter + kEighth},
        {"level 0 adds nothing", 0.0, kReaderPostFader, 1.0, 0, kQuarter},
        {"unity level", 1.0, kReaderPostFader, 1.0, 0, 2 * kQuarter},
        {"post-fader follows the fader", 1.0, kReaderPostFader, 0.5, 0, kQuarter},
        {"pre-fader ignores the fader", 1.0, kReaderWet, 0.5, 0, kEighth + kQuarter},
        {"a soloed send wipes the tracks of its bus", 0.5, kReaderPostFader, 1.0, 1, kEighth},
    };
    const std::string clip = constantClip("a.wav", kQuarter);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto mixer = makeMixer();
        CPCMTrack* track = mixer->AddTrack();
        CPCMTrack* aux = mixer->AddFXSend();
        Project project;
        ASSERT_NE(project.addClip(clip, track, 0.0), nullptr);
        track->SetVolume(c.trackVolume);
        FXSend* send = mixer->CreateSendInfo(track, aux, c.type);
        ASSERT_NE(send, nullptr);
        send->level = c.level;
        aux->SetIsSolo(c.soloSend, 1);
        const auto out = renderToSink(*mixer, project.group(), 500.0, kFrames * 4);
        const auto [left, right] = at(out, 9600);
        EXPECT_NEAR(left, c.expected, 2);
        EXPECT_NEAR(right, c.expected, 2);
    }
}

namespace
{
// A mixer whose first call from a pool thread throws (the track rule asks
// Recording() before it mixes an item).
class ThrowingMixer : public OfflineMixer
{
public:
    using OfflineMixer::OfflineMixer;
    int Recording() override
    {
        if (std::this_thread::get_id() != mMain && throwsLeft.fetch_sub(1) > 0)
        {
            ++throws;
            throw std::runtime_error("mixing item failed");
        }
        return OfflineMixer::Recording();
    }
    std::atomic<int> throwsLeft{1};
    std::atomic<int> throws{0};

private:
    std::thread::id mMain = std::this_thread::get_id();
};
} // namespace

TEST_F(MixPass, AThrowingPoolItemDoesNotStallThePass)
{
    // The crash report would show a message box where a display is up.
    pvtest::NoDisplay noDisplay;
    _tInitMixer setup = setup16(kRate, kFrames);
    ThrowingMixer mixer(&setup, true);
    mixer.CreateMixingPools(4);
    ASSERT_EQ(mixer.GetPoolSize(), 4);
    Project project;
    const std::string clip = constantClip("a.wav", 1000);
    for (int i = 0; i < 6; ++i)
        ASSERT_NE(project.addClip(clip, mixer.AddTrack(), 0.0), nullptr);
    const auto out = mixLive(mixer, project.group(), 30);
    EXPECT_EQ(mixer.throws.load(), 1);
    // The stage was counted down, and the item the thread lost was mixed on demand.
    EXPECT_EQ(CPCMMixer::mMultiMixCount.load(), 0);
    for (int pass : {0, 5, 29})
    {
        EXPECT_NEAR(at(out, pass * kFrames + 100).first, 6 * 1000, 3) << "pass " << pass;
        EXPECT_NEAR(at(out, pass * kFrames + 100).second, 6 * 1000, 3) << "pass " << pass;
    }
}

TEST_F(MixPass, PoolAndSingleThreadMixAlike)
{
    const std::string clip = dir.file("ramp.wav");
    ASSERT_TRUE(writeWave(clip, kRate, 24000, [](int i) { return (i % 200) * 50 - 5000; }));
    const std::string dc = constantClip("preview.wav", 2000);
    // [with a sound on the preview track][pooled]
    std::vector<std::int16_t> results[2][2];
    for (int preview = 0; preview < 2; ++preview)
        for (int pooled = 0; pooled < 2; ++pooled)
        {
            auto mixer = makeMixer();
            if (pooled)
                mixer->CreateMixingPools(3);
            Project project;
            for (int i = 0; i < 5; ++i)
            {
                CPCMTrack* track = mixer->AddTrack();
                track->SetVolume(0.2 + 0.1 * i);
                ASSERT_NE(project.addClip(clip, track, 13.0 * i), nullptr);
            }
            if (preview)
                ASSERT_NE(project.addClip(dc, mixer->GetPreviewTrack(), 0.0), nullptr);
            results[preview][pooled] = mixLive(*mixer, project.group(), 40);
        }
    for (int preview = 0; preview < 2; ++preview)
    {
        ASSERT_EQ(results[preview][0].size(), results[preview][1].size());
        EXPECT_TRUE(results[preview][0] == results[preview][1]) << "preview " << preview;
    }
    // The preview track's sound is heard in both.
    EXPECT_FALSE(results[0][1] == results[1][1]);
}

TEST_F(MixPass, DataSinkGivesTheSamplesOfTheLiveMix)
{
    const std::string ramp = dir.file("ramp.wav");
    ASSERT_TRUE(writeWave(ramp, kRate, 24000, [](int i) { return (i % 100) * 100 - 5000; }));
    const std::string dc = constantClip("dc.wav", 3000, 300);
    auto build = [&](CPCMMixer& mixer, Project& project) {
        CPCMTrack* a = mixer.AddTrack();
        CPCMTrack* b = mixer.AddTrack();
        CPCMTrack* c = mixer.AddTrack();
        b->SetVolume(0.7);
        c->SetPan(-0.3);
        ASSERT_NE(project.addClip(ramp, a, 0.0), nullptr);
        ASSERT_NE(project.addClip(ramp, b, 37.0), nullptr);
        ASSERT_NE(project.addClip(dc, c, 120.0), nullptr);
    };
    std::vector<std::int16_t> live;
    {
        auto mixer = makeMixer();
        Project project;
        build(*mixer, project);
        live = mixLive(*mixer, project.group(), 45);
    }
    std::vector<std::int16_t> rendered;
    {
        auto mixer = makeMixer();
        Project project;
        build(*mixer, project);
        rendered = renderToSink(*mixer, project.group(), 537.0, kFrames * 4);
        // The mixer's format and buffer size are back.
        EXPECT_EQ(mixer->GetFormat().nSamplesPerSec, kRate);
        EXPECT_EQ(mixer->GetCurrentBufferSize(), kFrames * 4);
        EXPECT_EQ(mixer->IsRenderingToFile(), 0);
    }
    // The last buffer ends at the render end time (537 ms = 25776 frames).
    EXPECT_EQ(rendered.size(), 2u * 25776);
    ASSERT_GE(live.size(), 2u * 45 * kFrames);
    const size_t n = 2u * 45 * kFrames;
    size_t differences = 0;
    for (size_t i = 0; i < n; ++i)
        differences += live[i] != rendered[i];
    EXPECT_EQ(differences, 0u);
    // Something was heard: the ramp at frame 100 of track A.
    EXPECT_NE(rendered[200], 0);
}

TEST_F(MixPass, RenderAtALowRateMixesAt44100)
{
    auto mixer = makeMixer();
    CPCMTrack* track = mixer->AddTrack();
    Project project;
    ASSERT_NE(project.addClip(constantClip("a.wav", kQuarter), track, 0.0), nullptr);
    struct Probe
    {
        CPCMMixer* mixer;
        DWORD mixRate = 0;
        DWORD mainBytes = 0;
        LONG total = 0;
        static TDataWriteCode write(char*, LONG& bytes, void* user)
        {
            auto* p = static_cast<Probe*>(user);
            p->mixRate = p->mixer->GetFormat().nSamplesPerSec;
            p->mainBytes = static_cast<DWORD>(p->mixer->GetCurrentBufferSize());
            p->total += bytes;
            return DATAWRITE_Continue;
        }
    } probe{mixer.get()};
    WAVEFORMATEX format{};
    format.wFormatTag = 2; // written as PCM
    format.nChannels = 2;
    format.nSamplesPerSec = 22050;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = 22050 * 4;
    mixer->MixToDataSink(project.group(), &Probe::write, &probe, &format, 400.0, -1, 1, 0, 0.0, 0);
    EXPECT_EQ(probe.mixRate, 44100u);
    // A quarter second of 22050 Hz (22048 bytes, whole frames) scaled by 44100 / 22050.
    EXPECT_EQ(probe.mainBytes, 44096u);
    EXPECT_EQ(probe.total, 22050 * 4 * 400 / 1000);
    EXPECT_EQ(mixer->GetFormat().nSamplesPerSec, kRate);
}

TEST_F(MixPass, ASinkThatAsksToStopEndsTheRender)
{
    auto mixer = makeMixer();
    CPCMTrack* track = mixer->AddTrack();
    Project project;
    ASSERT_NE(project.addClip(constantClip("a.wav", kQuarter), track, 0.0), nullptr);
    int calls = 0;
    WAVEFORMATEX format = mixer->GetFormat();
    mixer->MixToDataSink(
        project.group(),
        [](char*, LONG&, void* user) -> TDataWriteCode {
            return ++*static_cast<int*>(user) == 3 ? DATAWRITE_Stop : DATAWRITE_Continue;
        },
        &calls, &format, 500.0, kFrames * 4, 1, 0, 0.0, 0);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(mixer->Playing(), 0);
}

TEST_F(MixPass, ProjectTailTimeAndSilenceBuffer)
{
    auto mixer = makeMixer();
    mixer->AddTrack();
    EXPECT_EQ(mixer->GetProjectTailTime(), 0);
    const float* silence = mixer->GetSilenceBuffer(4 * kFrames);
    ASSERT_NE(silence, nullptr);
    for (int i = 0; i < 8 * kFrames; ++i)
        ASSERT_EQ(silence[i], 0.0f);
}

TEST_F(MixPass, LiveMidiOfABufferGetsFrameOffsets)
{
    auto mixer = makeMixer();
    mixer->GetLiveInputLock()->Lock();
    mixer->GetIncomingMidiEvents()->AppendToTail(reinterpret_cast<void*>(0x403C90u), 0);
    mixer->GetIncomingMidiEvents()->AppendToTail(reinterpret_cast<void*>(0x003C80u), 5);
    mixer->GetIncomingMidiEvents()->AppendToTail(reinterpret_cast<void*>(0x003C80u), 500);
    mixer->GetLiveInputLock()->Unlock();
    mixer->GetMidiEvents(kFrames);
    CMyList* events = mixer->GetBufferMidiEvents();
    ASSERT_EQ(events->NumNodes(), 3);
    std::int64_t offset = -1;
    events->Index(0, &offset);
    EXPECT_EQ(offset, 0);
    events->Index(1, &offset);
    EXPECT_EQ(offset, 240); // 5 ms at 48 kHz
    events->Index(2, &offset);
    EXPECT_EQ(offset, kFrames - 1);
    EXPECT_EQ(mixer->GetIncomingMidiEvents()->NumNodes(), 0);
}

TEST_F(MixPass, ADryStemOfOneTrackLeavesTheMixerAsItWas)
{
    auto mixer = makeMixer();
    CPCMTrack* a = mixer->AddTrack();
    CPCMTrack* b = mixer->AddTrack();
    Project project;
    ASSERT_NE(project.addClip(constantClip("a.wav", kEighth), a, 0.0), nullptr);
    ASSERT_NE(project.addClip(constantClip("b.wav", kQuarter), b, 0.0), nullptr);
    a->SetIsSolo(1, 1);
    b->SetVolume(0.5);
    b->SetPan(0.3);
    b->SetIsMute(1, 1);
    mixer->GetOutputPCMTrack()->SetVolume(0.8);

    const auto out = renderToSink(*mixer, project.group(), 300.0, kFrames * 4, b->GetTrackID(), 1);
    // Track B alone, at unity gain through a unity master, keeping its own pan.
    const auto [left, right] = at(out, 9600);
    EXPECT_NEAR(left, 0.7 * kQuarter, 2);
    EXPECT_NEAR(right, 1.3 * kQuarter, 2);

    EXPECT_EQ(a->IsSolo(), 1);
    EXPECT_EQ(b->IsSolo(), 0);
    EXPECT_EQ(b->IsMute(), 1);
    EXPECT_DOUBLE_EQ(b->GetVolume(), 0.5);
    EXPECT_DOUBLE_EQ(b->GetPan(), 0.3);
    EXPECT_DOUBLE_EQ(mixer->GetOutputPCMTrack()->GetVolume(), 0.8);
    EXPECT_FALSE(mixer->IsSingleTrackRender());
    EXPECT_EQ(mixer->GetPlaybackSoundSource(), 2);
}

TEST_F(MixPass, APreMixPassMixesTheTracksOfTheNextBufferOnce)
{
    const std::string ramp = dir.file("ramp.wav");
    ASSERT_TRUE(writeWave(ramp, kRate, 24000, [](int i) { return (i % 150) * 60 - 4500; }));
    std::vector<std::int16_t> outputs[2];
    for (int preMix = 0; preMix < 2; ++preMix)
    {
        auto mixer = makeMixer();
        Project project;
        CPCMTrack* a = mixer->AddTrack();
        CPCMTrack* b = mixer->AddTrack();
        b->SetPan(0.4);
        ASSERT_NE(project.addClip(ramp, a, 0.0), nullptr);
        ASSERT_NE(project.addClip(ramp, b, 21.0), nullptr);
        std::vector<BYTE> buffer(static_cast<size_t>(mixer->GetOutputBufferSize()));
        MixRequest request{0, -1, nullptr, nullptr, buffer.data()};
        mixer->Play(project.group(), 0.0, 0.0, 0.0, 0);
        for (int pass = 0; pass < 30; ++pass)
        {
            if (preMix)
            {
                mixer->Mix(nullptr, true);
                EXPECT_TRUE(mixer->IsPreMixed());
                EXPECT_TRUE(a->GetMixedFlag() && b->GetMixedFlag());
            }
            mixer->Mix(&request, false);
            EXPECT_FALSE(mixer->IsPreMixed());
            const size_t at = outputs[preMix].size();
            outputs[preMix].resize(at + buffer.size() / 2);
            std::memcpy(outputs[preMix].data() + at, buffer.data(), buffer.size());
        }
        // Time moved once a device buffer.
        EXPECT_NEAR(mixer->GetTickCount(), 300.0, 1e-6);
        mixer->Stop(0);
    }
    EXPECT_TRUE(outputs[0] == outputs[1]);
    EXPECT_NE(outputs[0][2 * 5000], 0);
}

TEST_F(MixPass, MuteAutomationSilencesTheTrackFromItsPoint)
{
    auto mixer = makeMixer();
    CPCMTrack* track = mixer->AddTrack();
    Project project;
    ASSERT_NE(project.addClip(constantClip("a.wav", kQuarter), track, 0.0), nullptr);
    CTrackEnvelope* mute = mixer->CreateMuteAutomation(track);
    ASSERT_NE(mute, nullptr);
    mute->Insert(0.0, 0.0, TrackEnvLineLinear, 0.0, 0.0, -1);
    mute->Insert(200.0, 1.0, TrackEnvLineLinear, 0.0, 0.0, -1);
    mute->SetEdited(true);

    const auto out = renderToSink(*mixer, project.group(), 400.0, kFrames * 4);
    EXPECT_NEAR(at(out, 100 * 48).first, kQuarter, 2);
    EXPECT_EQ(at(out, 300 * 48).first, 0);
    EXPECT_EQ(track->IsMute(), 1);
    // Without edits the envelope is left alone.
    track->SetIsMute(0, 1);
    mute->SetEdited(false);
    mute->RemoveAll();
    const auto again = renderToSink(*mixer, project.group(), 400.0, kFrames * 4);
    EXPECT_NEAR(at(again, 300 * 48).first, kQuarter, 2);
}

TEST_F(MixPass, AnAsioRequestGetsTheChannelsOfTheDeviceBuffer)
{
    const std::string ramp = dir.file("ramp.wav");
    ASSERT_TRUE(writeWave(ramp, kRate, 24000, [](int i) { return (i % 120) * 70 - 4000; }));
    auto build = [&](CPCMMixer& mixer, Project& project) {
        CPCMTrack* track = mixer.AddTrack();
        track->SetPan(0.6);
        ASSERT_NE(project.addClip(ramp, track, 0.0), nullptr);
    };
    std::vector<std::int16_t> interleaved;
    {
        auto mixer = makeMixer();
        Project project;
        build(*mixer, project);
        interleaved = mixLive(*mixer, project.group(), 10);
    }
    auto mixer = makeMixer();
    Project project;
    build(*mixer, project);
    std::vector<std::int16_t> left(kFrames), right(kFrames);
    MixRequest request{1, -1, reinterpret_cast<BYTE*>(left.data()), reinterpret_cast<BYTE*>(right.data()), nullptr};
    // Closed ASIO mixes nothing.
    mixer->Play(project.group(), 0.0, 0.0, 0.0, 0);
    mixer->Mix(&request, false);
    EXPECT_EQ(mixer->GetTickCount(), 0.0);
    mixer->SetAsioOpen(true);
    for (int pass = 0; pass < 10; ++pass)
    {
        mixer->Mix(&request, false);
        for (int f = 0; f < kFrames; f += 37)
        {
            ASSERT_EQ(left[f], interleaved[2 * (pass * kFrames + f)]) << "pass " << pass << " frame " << f;
            ASSERT_EQ(right[f], interleaved[2 * (pass * kFrames + f) + 1]) << "pass " << pass << " frame " << f;
        }
    }
    EXPECT_EQ(mixer->GetAsioOutputFrames(), 10 * kFrames);
    mixer->Stop(0);
}

TEST_F(MixPass, AnEffectThatNeverDeliversDoesNotHoldThePass)
{
    auto mixer = makeMixer();
    CPCMTrack* stuck = mixer->AddTrack();
    CPCMTrack* plain = mixer->AddTrack();
    Project project;
    ASSERT_NE(project.addClip(constantClip("a.wav", kQuarter), stuck, 0.0), nullptr);
    ASSERT_NE(project.addClip(constantClip("b.wav", kEighth), plain, 0.0), nullptr);
    // Holds back everything it is given: the chain never has output.
    auto* probe = new tracktest::ProbeEffect;
    probe->delayBlocks = 1 << 20;
    stuck->GetTrackBuffer()->GetEffectsChain()->Insert(probe);

    const auto out = renderToSink(*mixer, project.group(), 300.0, kFrames * 4);
    EXPECT_EQ(out.size(), 2u * 300 * 48);
    EXPECT_NEAR(at(out, 150 * 48).first, kEighth, 2);
    EXPECT_GT(probe->processed, 0);
}
