#include "tonehub/effects/CEffectChain.h"
#include "tonehub/midi/CMidiTrackAudioBuffer.h"
#include "tonehub/midi/MIDIRouter.h"
#include "tonehub/midi/MidiTrackReader.h"
#include "tonehub/mixer/AudioTrackReader.h"
#include "tonehub/mixer/CAutomation.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"
#include "tonehub/mixer/FXSend.h"
#include "tonehub/mixer/WetAudioTrackReader.h"
#include "tonehub/tempo/CTrackEnvelope.h"

#include "TrackTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using tracktest::TestMixer;

namespace
{
constexpr DWORD kRate = 48000;
constexpr int kFrames = 480;

bool listHolds(CMyList* list, void* item)
{
    return list->Member(item) != 0;
}
} // namespace

TEST(EngineTrack, IdentifiersAreHandedOutOnceAndForcedIdsMoveTheCounter)
{
    TestMixer mixer(kRate, kFrames);
    CPCMTrack* a = mixer.AddTrack();
    CPCMTrack* b = mixer.AddTrack();
    EXPECT_EQ(b->GetTrackID(), a->GetTrackID() + 1);
    const std::uint32_t forced = CPCMTrack::GetNextTrackID() + 500;
    a->ForcePCMTrackID(forced);
    EXPECT_EQ(mixer.AddTrack()->GetTrackID(), forced + 1);
    b->ForcePCMTrackID(7);
    EXPECT_EQ(CPCMTrack::GetNextTrackID(), forced + 2);
    EXPECT_EQ(mixer.GetTrackByID(7), b);
    EXPECT_EQ(mixer.GetTrackByID(mixer.GetOutputPCMTrack()->GetTrackID()), mixer.GetOutputPCMTrack());
}

TEST(EngineTrack, StartTimesFollowTheTransport)
{
    TestMixer mixer(kRate, kFrames);
    CPCMTrack* stopped = mixer.AddTrack();
    EXPECT_DOUBLE_EQ(stopped->GetMixTime(), 0.0);
    mixer.GetPreviewTrack()->SetTime(1234.0);
    mixer.SetPlaying(1);
    CPCMTrack* playing = mixer.AddTrack();
    // SyncTimeWithProject of AddTrack then takes the post-fader reader's time.
    EXPECT_DOUBLE_EQ(playing->GetAudioTrackReader(kReaderPostFader)->GetWriteTime(), 1234.0);
    EXPECT_DOUBLE_EQ(playing->GetTickTime(), 1234.0);
    mixer.SetPlaying(0);
}

TEST(EngineTrack, RoutingKeepsSourcesAndDestinationsInStep)
{
    TestMixer mixer(kRate, kFrames);
    CPCMTrack* master = mixer.GetOutputPCMTrack();
    CPCMTrack* t = mixer.AddTrack();
    CPCMTrack* a = mixer.AddSubMixTrack();
    CPCMTrack* b = mixer.AddSubMixTrack();
    EXPECT_EQ(t->GetDestination(), master);
    EXPECT_TRUE(master->IsSource(t));

    t->SetDestination(t, true);
    EXPECT_EQ(t->GetDestination(), master);
    EXPECT_EQ(mixer.rescans, 3); // the AddTrack and AddSubMixTrack scans only

    t->SetDestination(a, false);
    t->SetDestination(b, true);
    t->SetDestination(b, false);
    EXPECT_FALSE(master->IsSource(t));
    EXPECT_FALSE(a->IsSource(t));
    EXPECT_EQ(b->GetSourceList()->NumNodes(), 1);
    EXPECT_EQ(mixer.rescans, 4);

    // Depth counts the destinations above the track up to an output bus.
    CPCMTrack* bus = mixer.AddOutputBus();
    b->SetDestination(bus, false);
    EXPECT_EQ(t->GetTrackDepth(), 1);
    EXPECT_EQ(b->GetTrackDepth(), 0);
    EXPECT_TRUE(a->IsAudioTrack());
    EXPECT_FALSE(mixer.AddFXSend()->IsAudioTrack());
}

TEST(EngineTrack, MuteSoloAndEffectiveMute)
{
    struct Case
    {
        int mute, solo, effective;
        bool effectivelyMuted;
    } cases[] = {
        // Solo overrides the track's own mute, never the mixer's effective mute.
        {0, 0, 0, false}, {1, 0, 0, true}, {1, 1, 0, false}, {0, 0, 1, true}, {0, 1, 1, true},
    };
    TestMixer mixer(kRate, kFrames);
    for (const Case& c : cases)
    {
        CPCMTrack* t = mixer.AddTrack();
        t->SetIsSolo(c.solo, 0);
        t->SetIsMute(c.mute, 0);
        t->SetIsEffectivelyMuted(c.effective);
        EXPECT_EQ(t->IsEffectivelyMuted(), c.effectivelyMuted) << c.mute << c.solo << c.effective;
    }

    // Muting a soloed track stores the mute only; unsoloing it then silences it.
    CPCMTrack* t = mixer.AddTrack();
    t->SetIsSolo(1, 0);
    t->SetEffectsDone(0);
    t->SetIsMute(1, 1);
    EXPECT_EQ(t->IsMute(), 1);
    EXPECT_EQ(t->GetEffectsDone(), 0);
    t->SetIsSolo(0, 0);
    EXPECT_EQ(t->GetEffectsDone(), 1);
    const int before = mixer.rescans;
    t->SetIsMute(1, 1); // unchanged, still rescans
    EXPECT_EQ(mixer.rescans, before + 1);
}

TEST(EngineTrack, SafeToSkipUnlessAnotherConsumerReadsTheTrack)
{
    TestMixer mixer(kRate, kFrames);
    CPCMTrack* t = mixer.AddTrack();
    t->SetIsEffectivelyMuted(1);
    EXPECT_TRUE(t->SafeToSkipMixing());
    AudioTrackReader* post = t->GetAudioTrackReader(kReaderPostFader);
    AudioReaderToken* send = post->GetAudioReaderToken(0.0, "FX Send", false);
    EXPECT_FALSE(t->SafeToSkipMixing());
    post->FreeAudioReaderToken(send);
    t->SetIsMute(1, 0);
    EXPECT_TRUE(t->SafeToSkipMixing());
    EXPECT_EQ(t->NeedsAudioData(), 0);
    t->SetIsPrimed(1);
    EXPECT_EQ(t->NeedsAudioData(), 1);
}

TEST(EngineTrack, MidiTracksReadTheirInstrumentThroughTheDryTap)
{
    TestMixer mixer(kRate, kFrames);
    CPCMTrack* t = mixer.AddTrack();
    AudioTrackReader* oldDry = t->GetAudioTrackReader(kReaderDry);
    t->SetToMidiTrack();
    EXPECT_EQ(t->GetAudioTrackReader(kReaderInstrumentDry), oldDry);
    AudioTrackReader* dry = t->GetAudioTrackReader(kReaderDry);
    EXPECT_NE(dry, oldDry);
    auto* wet = static_cast<WetAudioTrackReader*>(t->GetAudioTrackReader(kReaderWet));
    EXPECT_EQ(wet->GetSourceReader(), dry);
    EXPECT_EQ(wet->GetSourceToken(), dry->GetPrimaryReaderToken());
    EXPECT_EQ(t->GetAudioTrackReader(static_cast<TAudioReaderType>(5)), nullptr);
    t->SetToMidiTrack();
    EXPECT_EQ(t->GetAudioTrackReader(kReaderDry), dry);
}

TEST(EngineTrack, ScaleSnapSharesOutputNotesBetweenInputNotes)
{
    TestMixer mixer(kRate, kFrames);
    CPCMTrack* t = mixer.AddTrack();
    EXPECT_EQ(t->ProcessMidiScaleSnap(nullptr), nullptr);
    // C major (key 3 counts from A): D and C sharp (a tie, which goes up)
    // both sound as D.
    t->ForceScaleSnapScale(true, palScaleMajor, 3);
    ASSERT_NE(t->GetScaleSnapOutput(), nullptr);
    CMyList in;
    using tracktest::message;
    tracktest::append(in, message(0x90, 62, 100), 1);
    tracktest::append(in, message(0x90, 61, 90), 2);
    tracktest::append(in, message(0xB0, 7, 64), 3);
    tracktest::append(in, message(0x90, 61, 90) | 0xFD000000u, 4);
    tracktest::append(in, message(0x80, 62, 0), 5);
    tracktest::append(in, message(0x80, 61, 0), 6);
    CMyList* out = t->ProcessMidiScaleSnap(&in);
    ASSERT_NE(out, nullptr);
    const std::vector<std::uint32_t> expected = {
        message(0x90, 62, 100),
        message(0x80, 62, 90), // the output note ends before it starts again
        message(0x90, 62, 90),
        message(0xB0, 7, 64),
        message(0x90, 61, 90) | 0xFD000000u,
        // the first note-off is held back: the other input note still sounds
        message(0x80, 62, 0),
    };
    EXPECT_EQ(tracktest::messages(*out), expected);

    // A note-off whose note-on was never seen goes out snapped.
    CMyList lone;
    tracktest::append(lone, message(0x81, 61, 0));
    EXPECT_EQ(tracktest::messages(*t->ProcessMidiScaleSnap(&lone)),
              (std::vector<std::uint32_t>{message(0x81, 62, 0)}));

    // Scale snap stays on with its list while force comes and goes.
    t->SetMidiScaleSnapOn(true);
    t->ForceScaleSnapScale(false, palScaleMajor, 3);
    EXPECT_NE(t->GetScaleSnapOutput(), nullptr);
    t->SetMidiScaleSnapOn(false);
    EXPECT_EQ(t->GetScaleSnapOutput(), nullptr);
    in.RemoveAll();
}

TEST(EngineTrack, AutomationGarbageWaitsOrIsEmptied)
{
    TestMixer mixer(kRate, kFrames);
    CPCMTrack* t = mixer.AddTrack();
    auto* record = new CAutomation;
    record->envelope = new CTrackEnvelope(0.0, 2.0, 1.0);
    t->DiscardAutomation(record);
    t->DiscardEnvelope(new CTrackEnvelope(0.0, 2.0, 1.0));
    t->TakeOutAutomationGarbage(true);
    EXPECT_EQ(t->NumAutomationGarbage(), 2);
    t->TakeOutAutomationGarbage(false);
    EXPECT_EQ(t->NumAutomationGarbage(), 0);
}

TEST(EngineTrack, BackupAndRestoreOfTheUserState)
{
    TestMixer mixer(kRate, kFrames);
    CPCMTrack* t = mixer.AddTrack();
    t->SetVolume(0.25);
    t->SetPan(-0.5);
    t->SetIsMute(1, 0);
    t->BackupTrackState();
    t->SetVolume(1.0);
    t->SetPan(0.0);
    t->SetIsMute(0, 0);
    t->GetTrackBuffer()->GetEffectsChain()->SetIsActive(false);
    t->RestoreTrackState();
    EXPECT_DOUBLE_EQ(t->GetVolume(), 0.25);
    EXPECT_DOUBLE_EQ(t->GetPan(), -0.5);
    EXPECT_EQ(t->IsMute(), 1);
    EXPECT_TRUE(t->GetTrackBuffer()->GetEffectsChain()->IsActive());
}

TEST(EngineTrackFeedback, ACyclicRoutingIsFoundWithoutRunningAway)
{
    TestMixer mixer(kRate, kFrames);
    CPCMTrack* a = mixer.AddSubMixTrack();
    CPCMTrack* b = mixer.AddSubMixTrack();
    CPCMTrack* c = mixer.AddSubMixTrack();
    CPCMTrack* d = mixer.AddTrack();
    // As a project may hold it: a -> b -> c -> a.
    a->SetDestination(b, false);
    b->SetDestination(c, false);
    c->SetDestination(a, false);
    EXPECT_TRUE(a->TestForFeedback(c, kReaderPostFader));
    EXPECT_TRUE(b->TestForFeedback(a, kReaderDry));
    // A walk through the loop that never meets the origin ends too.
    EXPECT_FALSE(d->TestForFeedback(a, kReaderPostFader));
    EXPECT_FALSE(d->TestForFeedback(nullptr, kReaderPostFader));
    EXPECT_FALSE(d->TestForMIDIFeedback(a));
    // Depth and the printed tree end as well.
    EXPECT_LT(a->GetTrackDepth(), 100001);
    ::testing::internal::CaptureStderr();
    a->DebugPrintConnections(0);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Submix(1)"), std::string::npos);
    EXPECT_LT(printed.size(), 2000u);
}

TEST(EngineTrackFeedback, SendsAndSideChainsCloseLoopsOnlyPastTheDryTap)
{
    TestMixer mixer(kRate, kFrames);
    CPCMTrack* source = mixer.AddTrack();
    CPCMTrack* fx = mixer.AddFXSend();
    CPCMTrack* other = mixer.AddTrack();
    ASSERT_NE(mixer.CreateSendInfo(source, fx, kReaderPostFader), nullptr);
    // fx is fed by source: taking fx into source would close a loop.
    EXPECT_TRUE(source->TestForFeedback(fx, kReaderPostFader));
    EXPECT_FALSE(other->TestForFeedback(fx, kReaderPostFader));

    // other's chain has a side chain reading source.
    auto* probe = new tracktest::ProbeEffect;
    probe->SetSideChain(source, kReaderPostFader, 0.0);
    other->GetTrackBuffer()->GetEffectsChain()->Insert(probe);
    EXPECT_TRUE(source->TestForFeedback(other, kReaderPostFader));
    EXPECT_FALSE(source->TestForFeedback(other, kReaderDry));

    ::testing::internal::CaptureStderr();
    mixer.GetOutputPCMTrack()->DebugPrintConnections(0);
    const std::string tree = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(tree.find("\tTrack 0x"), std::string::npos);
    EXPECT_NE(tree.find("Output (1)"), std::string::npos);
}

TEST(EngineTrackFeedback, AnAudioFollowerClosesALoopAndGoesWithItsSource)
{
    TestMixer mixer(kRate, kFrames);
    CPCMTrack* source = mixer.AddTrack();
    CPCMTrack* other = mixer.AddTrack();
    auto* probe = new tracktest::ProbeEffect;
    other->GetTrackBuffer()->GetEffectsChain()->Insert(probe);
    _tAudControlStructBase follower;
    follower.ownerTrackID = other->GetTrackID();
    follower.sourceTrackID = source->GetTrackID();
    follower.readerType = kReaderPostFader;
    ASSERT_TRUE(probe->MakeController()->Add(follower));
    EXPECT_EQ(source->GetAudioTrackReader(kReaderPostFader)->NumReaders(), 2);
    // other's effect follows source: taking other into source closes a loop.
    EXPECT_TRUE(source->TestForFeedback(other, kReaderPostFader));
    EXPECT_FALSE(source->TestForFeedback(other, kReaderDry));
    EXPECT_FALSE(other->TestForFeedback(source, kReaderPostFader));

    mixer.DeleteTrack(source);
    _tAudControlStructBase after;
    ASSERT_TRUE(probe->MakeController()->GetItem(0, after));
    EXPECT_EQ(after.sourceTrackID, 0u);
}

TEST(EngineTrackFeedback, MidiRoutersCloseMidiLoops)
{
    TestMixer mixer(kRate, kFrames);
    CPCMTrack* a = mixer.AddMidiTrack();
    CPCMTrack* b = mixer.AddMidiTrack();
    CPCMTrack* audio = mixer.AddTrack();
    ASSERT_NE(a->GetMidiTrackReader(), nullptr);
    auto chainOf = [](CPCMTrack* t) {
        return static_cast<CMidiTrackAudioBuffer*>(t->GetTrackBuffer())->GetInstrumentChain();
    };
    // a's router sends to b, b's router to a: a loop, as a project may hold it.
    chainOf(a)->Insert(new MIDIRouter(a->GetTrackID(), b->GetTrackID()));
    EXPECT_TRUE(b->TestForMIDIFeedback(a));
    EXPECT_FALSE(a->TestForMIDIFeedback(b));
    chainOf(b)->Insert(new MIDIRouter(b->GetTrackID(), a->GetTrackID()));
    EXPECT_TRUE(a->TestForMIDIFeedback(b));
    EXPECT_FALSE(audio->TestForMIDIFeedback(a));
    EXPECT_FALSE(a->TestForMIDIFeedback(audio));

    // An instrument chain's side chain counts past the dry tap.
    auto* probe = new tracktest::ProbeEffect;
    probe->SetSideChain(audio, kReaderPostFader, 0.0);
    static_cast<CMidiTrackAudioBuffer*>(a->GetTrackBuffer())->GetInstrumentEffectsChain()->Insert(probe);
    EXPECT_TRUE(audio->TestForFeedback(a, kReaderPostFader));
    mixer.DeleteTrack(audio);
    EXPECT_EQ(probe->GetSideChainTrack(), nullptr);
}

TEST(EngineTrackRemoval, DeletingATrackLeavesNoRouteBehind)
{
    TestMixer mixer(kRate, kFrames);
    CPCMTrack* master = mixer.GetOutputPCMTrack();
    CPCMTrack* submix = mixer.AddSubMixTrack();
    CPCMTrack* a = mixer.AddTrack();
    CPCMTrack* b = mixer.AddTrack();
    a->SetDestination(submix, false);
    b->SetDestination(submix, false);
    CPCMTrack* fx = mixer.AddFXSend();
    FXSend* send = mixer.CreateSendInfo(a, fx, kReaderPostFader);
    ASSERT_NE(send, nullptr);
    AudioTrackReader* aPost = a->GetAudioTrackReader(kReaderPostFader);
    EXPECT_EQ(aPost->NumReaders(), 2);
    auto* probe = new tracktest::ProbeEffect;
    probe->SetSideChain(submix, kReaderPostFader, 0.0);
    b->GetTrackBuffer()->GetEffectsChain()->Insert(probe);

    // The submix goes: its sources play to the master again, the side chain
    // that read it is released.
    const std::uint32_t submixID = submix->GetTrackID();
    mixer.DeleteTrack(submix);
    EXPECT_EQ(mixer.GetTrackByID(submixID), nullptr);
    EXPECT_EQ(a->GetDestination(), master);
    EXPECT_EQ(b->GetDestination(), master);
    EXPECT_TRUE(master->IsSource(a));
    EXPECT_EQ(probe->releases, 1);
    EXPECT_EQ(probe->GetSideChainTrack(), nullptr);

    // The send track goes: the source's send and its reader token go with it.
    mixer.DeleteTrack(fx);
    EXPECT_EQ(a->GetSendsOut()->NumNodes(), 0);
    EXPECT_EQ(aPost->NumReaders(), 1);

    // A source with a send goes: the send track forgets the send.
    CPCMTrack* fx2 = mixer.AddFXSend();
    ASSERT_NE(mixer.CreateSendInfo(b, fx2, kReaderWet), nullptr);
    ASSERT_EQ(fx2->GetSendsIn()->NumNodes(), 1);
    mixer.DeleteTrack(b);
    EXPECT_EQ(fx2->GetSendsIn()->NumNodes(), 0);
    EXPECT_FALSE(listHolds(master->GetSourceList(), b));
}

TEST(EngineTrackRemoval, ATrackKeptAliveByAReferenceLeavesTheListsFirst)
{
    TestMixer mixer(kRate, kFrames);
    CPCMTrack* t = mixer.AddTrack();
    t->AddReference();
    const int before = mixer.GetNumberOfTracks();
    mixer.DeleteTrack(t);
    EXPECT_EQ(mixer.GetNumberOfTracks(), before - 1);
    EXPECT_EQ(t->GetReferenceCount(), 1);
    EXPECT_TRUE(mixer.GetOutputPCMTrack()->IsSource(t));
    t->Destroy();
    EXPECT_EQ(mixer.GetOutputPCMTrack()->GetSourceList()->NumNodes(), 0);
}

TEST(EngineTrackSends, SendsAreMadeOnceAndRetypedBySourceAndType)
{
    TestMixer mixer(kRate, kFrames);
    CPCMTrack* source = mixer.AddTrack();
    CPCMTrack* fx = mixer.AddFXSend();
    FXSend* first = mixer.CreateSendInfo(source, fx, kReaderPostFader);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->level, 0.0);
    EXPECT_STREQ(first->token->name, "FX Send");
    EXPECT_EQ(mixer.CreateSendInfo(source, fx, kReaderPostFader), first);
    FXSend* wet = mixer.CreateSendInfo(source, fx, kReaderWet);
    ASSERT_NE(wet, nullptr);
    EXPECT_EQ(source->GetSendsOut()->NumNodes(), 1);
    EXPECT_EQ(source->GetAudioTrackReader(kReaderPostFader)->NumReaders(), 1);
    EXPECT_EQ(source->GetAudioTrackReader(kReaderWet)->NumReaders(), 2);

    // Moving the send track's time moves the token it reads with.
    fx->SetTime(250.0);
    EXPECT_DOUBLE_EQ(wet->token->time, 250.0);
    EXPECT_TRUE(mixer.DeleteSendInfo(source, wet));
    EXPECT_EQ(fx->GetSendsIn()->NumNodes(), 0);
}

TEST(EffectChainAutomation, RemovingAnEffectDropsItsAutomationFromTheTracks)
{
    TestMixer mixer(kRate, kFrames);
    CPCMTrack* t = mixer.AddTrack();
    CEffectChain* chain = t->GetTrackBuffer()->GetEffectsChain();
    auto* probe = new tracktest::ProbeEffect;
    auto* kept = new tracktest::ProbeEffect;
    chain->Insert(probe);
    chain->Insert(kept);
    for (CAudioEffectV2* effect : {static_cast<CAudioEffectV2*>(probe), static_cast<CAudioEffectV2*>(kept)})
    {
        auto* record = new CAutomation;
        record->effect = effect;
        record->envelope = new CTrackEnvelope(0.0, 1.0, 0.5);
        t->GetAutomationList()->AppendToTail(record, 0);
    }
    ASSERT_TRUE(chain->Remove(0, true, true));
    ASSERT_EQ(t->GetAutomationList()->NumNodes(), 1);
    EXPECT_EQ(static_cast<CAutomation*>(t->GetAutomationList()->Index(0))->effect, kept);
}
