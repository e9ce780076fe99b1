// The audio clip over real engine sounds: loading and naming, the state
// record, undo records, setter limits and the crop wrap.
#include "AudioClipTestSupport.h"

#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/tempo/CEnvelope.h"
#include "utilities/CUndoMgr.h"

#include <cmath>
#include <cstring>
#include <memory>

using namespace clipstest;

namespace
{
Held<CAudioClip> LoadClip(AudioFixture& fixture, const std::string& name, double seconds)
{
    Held<CAudioClip> clip(new CAudioClip());
    const std::string path = fixture.MakeWave(name, seconds);
    EXPECT_TRUE(clip->LoadFromFile(path.c_str(), false, false, true)) << path;
    return clip;
}
}

TEST(AudioClipLoading, TheClipIsNamedAfterTheFileStem)
{
    AudioFixture fixture;
    struct Case
    {
        const char* file;
        const char* name;
    };
    const Case cases[] = {{"Beat 01.wav", "Beat 01"}, {"Beat", "Beat"}, {"take.two.wav", "take.two"}};
    for (const Case& c : cases)
    {
        std::string path = fixture.MakeWave("x.wav", 0.5);
        const std::string target = (fixture.folder / c.file).string();
        std::filesystem::rename(path, target);
        CAudioClip clip;
        ASSERT_TRUE(clip.LoadFromFile(target.c_str(), false, false, true)) << c.file;
        EXPECT_STREQ(clip.GetClipName(), c.name);
        EXPECT_TRUE(clip.IsValid());
        EXPECT_NEAR(clip.GetMediaLength(), 500.0, 1.0);
        const char* filePath = clip.GetFilePath();
        ASSERT_NE(filePath, nullptr);
        EXPECT_EQ(std::string(filePath), target);
    }
}

TEST(AudioClipLoading, AMissingOrUnreadableFileLeavesTheClipWithoutSound)
{
    AudioFixture fixture;
    CAudioClip clip;
    EXPECT_FALSE(clip.LoadFromFile((fixture.folder / "none.wav").string().c_str(), false, false, true));
    EXPECT_FALSE(clip.HasSound());
    const std::string junk = (fixture.folder / "junk.wav").string();
    FILE* file = std::fopen(junk.c_str(), "wb");
    std::fputs("RIFF....WAVEjunk", file);
    std::fclose(file);
    EXPECT_FALSE(clip.LoadFromFile(junk.c_str(), false, false, true));
    EXPECT_FALSE(clip.HasSound());
    EXPECT_FALSE(clip.IsValid());
    // The neutral values of a clip without sound.
    EXPECT_EQ(clip.GetRate(), 1.0);
    EXPECT_EQ(clip.GetTimeSigNumerator(), 4);
    EXPECT_TRUE(clip.GetPitchRateCorrect());
    EXPECT_TRUE(clip.GetIsMajor());
    TAudioClipState state;
    EXPECT_FALSE(clip.GetUndoState(state));
}

TEST(AudioClipLoading, AFileWithItsOwnLoopTempoFollowsTheProjectTempo)
{
    AudioFixture fixture;
    const std::string plain = fixture.MakeWave("plain.wav", 2.0);
    const std::string looped = (fixture.folder / "loop.wav").string();
    fixture.RunFixture("acid " + Quote(plain) + " " + Quote(looped) + " 120 4");

    CAudioClip withTempo;
    ASSERT_TRUE(withTempo.LoadFromFile(looped.c_str(), false, false, true));
    EXPECT_TRUE(withTempo.GetObeyTempoMap());
    EXPECT_DOUBLE_EQ(withTempo.GetTempo(), 120.0);

    CAudioClip recording;
    ASSERT_TRUE(recording.LoadFromFile(plain.c_str(), false, false, true));
    EXPECT_FALSE(recording.GetObeyTempoMap());
}

TEST(AudioClipLoading, LoadingAgainReleasesTheSoundItReplaces)
{
    AudioFixture fixture;
    auto clip = LoadClip(fixture, "a.wav", 0.5);
    CPCMSound* first = clip->GetSound();
    first->AddReference();   // watch its count
    const std::string other = fixture.MakeWave("b.wav", 1.0);
    ASSERT_TRUE(clip->LoadFromFile(other.c_str(), false, false, true));
    EXPECT_NE(clip->GetSound(), first);
    EXPECT_EQ(first->References(), 1);
    CAudioAtom* atom = first;
    DeleteAtom(&atom);
}

TEST(AudioClipState, StatesCompareByteForByteAndRoundTrip)
{
    AudioFixture fixture;
    auto clip = LoadClip(fixture, "s.wav", 2.0);
    TAudioClipState first, second;
    ASSERT_TRUE(clip->GetUndoState(first));
    ASSERT_TRUE(clip->GetUndoState(second));
    EXPECT_TRUE(AudioClipStatesEqual(first, second));

    clip->SetPitchShift(5.0, false);
    clip->SetKey(7, false);
    clip->SetLength(900.0, false);
    clip->SetName("Changed", false);
    clip->SetLocked(true, false);
    TAudioClipState changed;
    clip->GetUndoState(changed);
    EXPECT_FALSE(AudioClipStatesEqual(first, changed));

    ASSERT_TRUE(clip->RestoreToUndoState(first));
    TAudioClipState restored;
    clip->GetUndoState(restored);
    EXPECT_EQ(restored.pitchShift, first.pitchShift);
    EXPECT_EQ(restored.key, first.key);
    EXPECT_EQ(restored.length, first.length);
    EXPECT_STREQ(restored.name, first.name);
    EXPECT_TRUE(AudioClipStatesEqual(first, restored));
}

TEST(AudioClipState, AFreshRecordHasItsDefaults)
{
    TAudioClipState state;
    MakeEmptyAudioClipState(state);
    EXPECT_EQ(state.editorViewA.factorA, 1.0);
    EXPECT_EQ(state.editorViewA.factorB, 1.0);
    EXPECT_EQ(state.colourIndex, -1);
    EXPECT_EQ(state.useTrackColour, 1);
    EXPECT_EQ(state.position, 0.0);
    EXPECT_EQ(state.name[0], '\0');
}

TEST(AudioClipUndo, AnUnchangedEditPushesNothingAndAChangeUndoesAndRedoes)
{
    AudioFixture fixture;
    auto clip = LoadClip(fixture, "u.wav", 2.0);
    CUndoMgr& undo = TrackUndoManager();
    ASSERT_EQ(&undo, &fixture.undo);

    clip->SaveUndoState();
    EXPECT_FALSE(clip->AddUndo(true, "UNDO_ClipPitch", false));
    EXPECT_EQ(undo.CanUndo(), 0);

    clip->SetPitchShift(3.0, true);
    EXPECT_EQ(undo.CanUndo(), 1);
    EXPECT_EQ(clip->GetRefCount(), 2);   // the test's and the stored record's
    undo.Undo();
    EXPECT_EQ(clip->GetPitchShift(), 0.0);
    undo.Redo();
    EXPECT_EQ(clip->GetPitchShift(), 3.0);

    // Forced: pushed even when nothing changed.
    clip->SaveUndoState();
    EXPECT_TRUE(clip->AddUndo(true, "UNDO_ClipPitch", true));
    undo.ClearUndoHistory();
    EXPECT_EQ(clip->GetRefCount(), 1);
}

TEST(AudioClipUndo, TheRecordHoldsTheClipAfterItsTrackGoes)
{
    AudioFixture fixture;
    int destroyed = 0;
    struct Counting : CAudioClip
    {
        explicit Counting(int& n) : count(n) {}
        ~Counting() override { ++count; }
        int& count;
    };
    auto* clip = new Counting(destroyed);
    const std::string path = fixture.MakeWave("o.wav", 1.0);
    ASSERT_TRUE(clip->LoadFromFile(path.c_str(), false, false, true));
    auto track = std::make_unique<PlainTrack>();
    track->AddClip(clip, 0.0, false, 0);
    clip->SetPitchShift(2.0, true);   // an undo record: count 2
    EXPECT_EQ(clip->GetRefCount(), 2);
    track.reset();
    EXPECT_EQ(destroyed, 0);
    fixture.undo.Undo();   // applies the before state to the track-less clip
    EXPECT_EQ(clip->GetPitchShift(), 0.0);
    fixture.undo.ClearUndoHistory();
    EXPECT_EQ(destroyed, 1);
}

TEST(AudioClipSetters, LimitsOfPitchLengthAndLoop)
{
    AudioFixture fixture;
    auto clip = LoadClip(fixture, "l.wav", 2.0);
    struct PitchCase
    {
        double given, stored;
    };
    for (const PitchCase c : {PitchCase{30.0, 24.0}, PitchCase{-30.0, -24.0}, PitchCase{12.5, 12.5},
                              PitchCase{24.0, 24.0}, PitchCase{NAN, 24.0}})
    {
        clip->SetPitchShift(c.given, false);
        EXPECT_EQ(clip->GetPitchShift(), c.stored) << c.given;
    }

    clip->SetLength(10.0, false);
    EXPECT_EQ(clip->GetLength(), 20.0);
    const double before = clip->GetLength();
    clip->SetLength(-5.0, false);
    clip->SetLength(3e9, false);
    EXPECT_EQ(clip->GetLength(), before);

    const double media = clip->GetMediaLength();
    clip->SetLoopPoints(media - 8.0, media - 3.0, false, false);
    EXPECT_DOUBLE_EQ(clip->GetLoopEnd(), media);
    EXPECT_DOUBLE_EQ(clip->GetLoopStart(), media - 20.0);
    clip->SetLoopPoints(100.0, 105.0, false, false);
    EXPECT_DOUBLE_EQ(clip->GetLoopStart(), 100.0);
    EXPECT_DOUBLE_EQ(clip->GetLoopEnd(), 120.0);
}

TEST(AudioClipSetters, CropWrapsIntoTheLoopAndAZeroLoopNeverHangs)
{
    AudioFixture fixture;
    auto clip = LoadClip(fixture, "c.wav", 2.0);
    clip->SetLoopPoints(200.0, 700.0, false, false);
    clip->SetVirtualTimeStart(300.0, false, true);
    EXPECT_DOUBLE_EQ(clip->GetVirtualTimeStart(), 300.0);
    // Two loop lengths past the end lands where the offset minus two loops does.
    clip->SetVirtualTimeStart(700.0 + 2 * 500.0 + 50.0, false, true);
    EXPECT_DOUBLE_EQ(clip->GetVirtualTimeStart(), 250.0);
    clip->SetVirtualTimeStart(200.0 - 3 * 500.0 + 10.0, false, true);
    EXPECT_DOUBLE_EQ(clip->GetVirtualTimeStart(), 210.0);

    // A loop of no length set on the sound itself.
    clip->GetSound()->SetLoopStart(400.0);
    clip->GetSound()->SetLoopEnd(400.0);
    clip->SetVirtualTimeStart(1500.0, false, true);
    EXPECT_TRUE(std::isfinite(clip->GetVirtualTimeStart()));
    EXPECT_EQ(clip->GetNumLoops(), -1.0);
}

TEST(AudioClipSetters, FollowingTempoOffPutsBackTheManualRate)
{
    AudioFixture fixture;
    const std::string plain = fixture.MakeWave("p.wav", 2.0);
    const std::string looped = (fixture.folder / "loop.wav").string();
    fixture.RunFixture("acid " + Quote(plain) + " " + Quote(looped) + " 120 4");
    CAudioClip clip;
    ASSERT_TRUE(clip.LoadFromFile(looped.c_str(), false, false, true));
    clip.SetObeyTempoMap(false, false);
    clip.SetRate(1.5, false);
    EXPECT_DOUBLE_EQ(clip.GetRate(), 1.5);
    clip.SetObeyTempoMap(true, false);
    EXPECT_TRUE(clip.GetObeyTempoMap());
    clip.SetObeyTempoMap(false, false);
    EXPECT_FALSE(clip.GetObeyTempoMap());
    EXPECT_DOUBLE_EQ(clip.GetRate(), 1.5);
    EXPECT_DOUBLE_EQ(clip.manualRate, 1.5);
}

TEST(AudioClipCopy, CopiesCarryTheSoundSettingsAndRangeCopiesTheirPart)
{
    AudioFixture fixture;
    auto clip = LoadClip(fixture, "k.wav", 2.0);
    clip->SetMuted(true, false);
    clip->GetSound()->SetChannelFlags(1);
    clip->SetSnapOffset(120.0, false, true);
    std::unique_ptr<CClip> whole(clip->Copy(-1, -1));
    ASSERT_NE(whole, nullptr);
    auto* copy = dynamic_cast<CAudioClip*>(whole.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetSound(), clip->GetSound());
    EXPECT_TRUE(copy->IsMuted());
    EXPECT_EQ(copy->GetSound()->GetChannelFlags(), 1);
    EXPECT_NEAR(copy->GetLength(), clip->GetLength(), 1.0);

    std::unique_ptr<CClip> part(clip->Copy(500.0, 1500.0));
    ASSERT_NE(part, nullptr);
    EXPECT_NEAR(part->GetLength(), 1000.0, 1.0);
    EXPECT_EQ(part->GetSnapOffset(), 120.0);

    CAudioClip empty;
    EXPECT_EQ(empty.Copy(-1, -1), nullptr);
}

TEST(AudioClipCopy, AClipAroundASoundTakesAReferenceAndRecords)
{
    AudioFixture fixture;
    const std::string path = fixture.MakeWave("Take 3.wav", 1.0);
    auto* sound = new CPCMSound();
    ASSERT_EQ(sound->EasyLoad(path.c_str(), 0, 0), 1);
    std::unique_ptr<CAudioClip> clip(CAudioClip::CreateForSound(sound));
    EXPECT_EQ(sound->References(), 2);
    EXPECT_TRUE(clip->IsRecording());
    EXPECT_TRUE(clip->IsLocked());
    EXPECT_STREQ(clip->GetClipName(), "Take 3");
    clip.reset();
    EXPECT_EQ(sound->References(), 1);
    CAudioAtom* atom = sound;
    DeleteAtom(&atom);
}

TEST(AudioClipLoading, AReloadWithAReplacementKeepsPlaceCropEnvelopesAndFades)
{
    AudioFixture fixture;
    auto clip = LoadClip(fixture, "first.wav", 2.0);
    clip->SetLength(1500.0, false);
    clip->SetVirtualTimeStart(100.0, false, true);
    CEnvelope* volume = clip->GetEnvelope(0);
    ASSERT_NE(volume, nullptr);
    const int pointsBefore = volume->GetNumPoints();
    volume->Insert(500.0, 0.25, 0, EnvLineLinear, 0.5, 0.5, true);
    volume->Insert(900.0, 0.75, 0, EnvLineLinear, 0.5, 0.5, true);
    clip->SetFadeIn(200);
    CPCMSound* old = clip->GetSound();

    // The same media length: nothing is reset, no undo step.
    const std::string replacement = fixture.MakeWave("Second Take.wav", 2.0, 2);
    ASSERT_TRUE(clip->Reload(false, false, replacement.c_str()));
    EXPECT_NE(clip->GetSound(), old);
    EXPECT_STREQ(clip->GetClipName(), "Second Take");
    EXPECT_EQ(std::string(clip->GetFilePath()), replacement);
    EXPECT_NEAR(clip->GetLength(), 1500.0, 0.5);
    EXPECT_NEAR(clip->GetVirtualTimeStart(), 100.0, 0.5);
    ASSERT_NE(clip->GetEnvelope(0), nullptr);
    EXPECT_EQ(clip->GetEnvelope(0)->GetNumPoints(), pointsBefore + 2);
    EXPECT_EQ(fixture.undo.CanUndo(), 0);

    // A file that does not open keeps the clip's sound.
    CPCMSound* kept = clip->GetSound();
    EXPECT_FALSE(clip->ReparseData(false, false, (fixture.folder / "gone.wav").string().c_str()));
    EXPECT_EQ(clip->GetSound(), kept);
}
