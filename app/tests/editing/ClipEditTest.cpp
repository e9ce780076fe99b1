// Clips in the arrangement, on real audio tracks with real audio clips made
// from sox's files: automatic crossfades, the locked-clip rule of Delete,
// a one-measure MIDI clip, tempo adoption, split, join and resize, and time
// inserted and removed; each edit undone and redone to the same saved bytes.
#include "EditTestSupport.h"

#include "CAudioClip.h"
#include "CMIDIClip.h"

#include "tonehub/tempo/TempoMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using edittest::EditWorld;

namespace
{
struct ClipWorld : edittest::SoundWorld
{
    CAudioClip* Clip(CTrack* track, double start, double length) { return SoundWorld::Clip(track, start, length); }
};

std::pair<int, int> Fades(const CClip* clip)
{
    return {clip->fadeInLength, clip->fadeOutLength};
}
} // namespace

TEST(AutoCrossfades, PartialOverlapsFadeTouchingAndContainedClipsDoNot)
{
    struct Case
    {
        const char* name;
        double aStart, aLength, bStart, bLength;
        std::pair<int, int> a, b; // {in, out}
    };
    const Case cases[] = {
        {"partial overlap of 150 ms", 0, 1000, 850, 600, {0, 150}, {150, 0}},
        {"apart", 0, 500, 700, 300, {0, 0}, {0, 0}},
        {"touching", 0, 500, 500, 300, {0, 0}, {0, 0}},
        {"contained", 0, 1000, 200, 300, {0, 0}, {0, 0}},
        {"covering the same span", 100, 400, 100, 400, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClipWorld w;
        ASSERT_TRUE(w.ok);
        CTrack* track = w.Append(kTrackAudio);
        CClip* a = w.Clip(track, c.aStart, c.aLength);
        CClip* b = w.Clip(track, c.bStart, c.bLength);
        a->SetFadeOut(77); // a stale crossfade is cleared
        w.editor.UpdateAutoCrossfades(track, 0.0, 1e9, nullptr, false, false);
        EXPECT_EQ(c.a, Fades(a));
        EXPECT_EQ(c.b, Fades(b));
    }
}

TEST(AutoCrossfades, AnEdgeOverlappingSeveralClipsTakesTheEarliestStarting)
{
    ClipWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* track = w.Append(kTrackAudio);
    CClip* a = w.Clip(track, 0, 100);
    CClip* b = w.Clip(track, 50, 70);
    CClip* c = w.Clip(track, 80, 120);
    a->SetFadeOut(1); // stale
    EXPECT_TRUE(w.editor.UpdateAutoCrossfades(track, 0.0, 1e9, nullptr, false, false));
    EXPECT_EQ(50, a->fadeOutLength);
    EXPECT_EQ(50, b->fadeInLength);
    EXPECT_EQ(40, b->fadeOutLength);
    EXPECT_EQ(20, c->fadeInLength);
    EXPECT_FALSE(w.editor.UpdateAutoCrossfades(track, 0.0, 1e9, nullptr, false, false)) << "nothing changes twice";
}

TEST(AutoCrossfades, MidiTracksAndEdgesOutsideTheRangeAreLeftAlone)
{
    ClipWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* midi = w.Append(kTrackMIDI);
    auto* m1 = new CMIDIClip();
    auto* m2 = new CMIDIClip();
    m1->SetMediaLength(1000, false);
    m1->SetLength(1000, false);
    m2->SetMediaLength(1000, false);
    m2->SetLength(1000, false);
    midi->AddClip(m1, 0, false, 0);
    midi->AddClip(m2, 500, false, 0);
    EXPECT_FALSE(w.editor.UpdateAutoCrossfades(midi, 0.0, 1e9, nullptr, false, false));
    EXPECT_EQ(0, m1->fadeOutLength);
    EXPECT_EQ(0, m2->fadeInLength);

    CTrack* audio = w.Append(kTrackAudio);
    CClip* a = w.Clip(audio, 0, 1000);
    CClip* b = w.Clip(audio, 800, 1000);
    b->SetFadeIn(33);
    // Only edges in [1500, 2000]: b's start (800) lies outside and keeps its old value.
    w.editor.UpdateAutoCrossfades(audio, 1500.0, 2000.0, nullptr, false, true);
    EXPECT_EQ(33, b->fadeInLength);
    w.editor.UpdateAutoCrossfades(audio, 0.0, 2000.0, nullptr, false, true);
    EXPECT_EQ(200, b->fadeInLength);
    EXPECT_EQ(200, a->fadeOutLength);
}

TEST(EditCommands, LockedClipsDisableDeleteAndCutButNotCopy)
{
    ClipWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* track = w.Append(kTrackAudio);
    CClip* a = w.Clip(track, 0, 500);
    CClip* b = w.Clip(track, 1000, 500);
    EXPECT_FALSE(w.editor.CanCopy());
    EXPECT_FALSE(w.editor.CanCutOrDelete());
    w.editor.SelectClip(a, false);
    w.editor.SelectClip(b, false);
    a->SetLocked(true, false);
    EXPECT_TRUE(w.editor.CanCutOrDelete()) << "one unlocked clip is enough";
    b->SetLocked(true, false);
    EXPECT_TRUE(w.editor.CanCopy());
    EXPECT_FALSE(w.editor.CanCutOrDelete());
    w.editor.SetHasAutomationRanges(true);
    EXPECT_TRUE(w.editor.CanCutOrDelete()) << "automation ranges can still go";
    w.editor.SetHasAutomationRanges(false);
    EXPECT_FALSE(w.editor.DeleteSelection());
    EXPECT_EQ(2, track->GetClipCount());
    EXPECT_FALSE(w.editor.CanPaste());
}

TEST(EditCommands, DeleteRemovesTheUnlockedClipsAsOneUndoStep)
{
    ClipWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* track = w.Append(kTrackAudio);
    CClip* a = w.Clip(track, 0, 500);
    CClip* b = w.Clip(track, 1000, 500);
    CClip* locked = w.Clip(track, 2000, 500);
    locked->SetLocked(true, false);
    for (CClip* c : {a, b, locked})
        w.editor.SelectClip(c, false);
    const auto before = w.SavedTracks();
    EXPECT_TRUE(w.editor.DeleteSelection());
    EXPECT_EQ(1, track->GetClipCount());
    const auto after = w.SavedTracks();
    w.ExpectUndoRedo(before, after);
}

TEST(AddingClips, AOneMeasureMidiClipIsTwoSecondsAt120Bpm)
{
    struct Case
    {
        double tempo;
        int numerator;
        double length;
    };
    const Case cases[] = {{120.0, 4, 2000.0}, {60.0, 4, 4000.0}, {120.0, 3, 1500.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.tempo << " BPM " << c.numerator << "/4");
        ClipWorld w;
        TempoMap tempo;
        tempo.AddTempoEvent(0.0, true, c.tempo, true, 0, true, c.numerator, 4, 0, true, -1, _pal_Scales{});
        w.editor.SetTempoMap(&tempo);
        w.Append(kTrackAudio);
        CTrack* midi = w.Append(kTrackMIDI);
        midi->SetName("Lead: synth?", false);
        w.editor.Caret().trackIndex = 0; // on the audio track: the MIDI track is found
        w.editor.Caret().time = 0.0;
        CMIDIClip* clip = w.editor.InsertNewMIDIClip();
        ASSERT_NE(nullptr, clip);
        EXPECT_EQ(midi, clip->GetTrack());
        EXPECT_NEAR(c.length, clip->GetTempoAdjustedLength(), 0.5);
        EXPECT_NEAR(c.tempo, clip->GetTempo(), 1e-9);
        EXPECT_STREQ("Lead_ synth_", clip->GetClipName());
        EXPECT_EQ(1u, w.editor.GetSelectedClips().size());
        w.editor.SetTempoMap(nullptr);
    }
}

TEST(AddingClips, TempoAdoptionRoundsNearWholeTempos)
{
    struct Case
    {
        double project;
        double clip;
        double adopted; // 0: keeps the project's
    };
    const Case cases[] = {{120.0, 119.96, 0.0},   {100.0, 119.96, 120.0}, {100.0, 119.85, 119.85},
                          {100.0, 93.04, 93.0},   {100.0, 100.0005, 0.0}, {100.0, 0.0, 0.0},
                          {100.0, 87.5, 87.5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.project << " <- " << c.clip);
        EXPECT_NEAR(c.adopted, CProjectEditor::AdoptedTempo(c.project, c.clip), 1e-9);
    }
}

TEST(AddingClips, AFirstClipSetsTheProjectTempo)
{
    ClipWorld w;
    ASSERT_TRUE(w.ok);
    TempoMap tempo;
    tempo.AddTempoEvent(0.0, true, 100.0, true, 0, true, 4, 4, 0, true, -1, _pal_Scales{});
    w.editor.SetTempoMap(&tempo);
    CTrack* track = w.Append(kTrackAudio);
    CClip* clip = w.Clip(track, 0, 1000);
    clip->SetTempo(119.96, false);
    EXPECT_TRUE(w.editor.AskToAdoptClipTempo(clip, true));
    double now = 0.0;
    ASSERT_TRUE(tempo.GetTempoAtTime(0.0, &now));
    EXPECT_NEAR(120.0, now, 1e-9);
    w.editor.SetTempoMap(nullptr);
}

TEST(ClipStructure, SplitDropsPiecesUnder20Ms)
{
    struct Case
    {
        double clipLength;
        double caret; // after the clip's start at 1000 ms
        std::vector<std::pair<double, double>> pieces; // start, length
    };
    const Case cases[] = {
        {1000, 500, {{1000, 500}, {1500, 500}}},
        {1000, 10, {{1010, 990}}},
        {1000, 990, {{1000, 990}}},
        {30, 15, {}},
        {1000, 0, {{1000, 1000}}},     // at the start: not split
        {1000, 1000, {{1000, 1000}}},  // at the end: not split
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.clipLength << " ms split at +" << c.caret);
        ClipWorld w;
        ASSERT_TRUE(w.ok);
        CTrack* track = w.Append(kTrackAudio);
        CClip* clip = w.Clip(track, 1000, c.clipLength);
        w.editor.SelectClip(clip, false);
        w.editor.Caret().realTime = 1000 + c.caret;
        w.editor.Caret().time = 1000 + c.caret;
        const auto before = w.SavedTracks();
        NewUndoSet(w.undo, "UNDO_SplitSelClips");
        w.editor.SplitSelectedClips(false);
        std::vector<std::pair<double, double>> pieces;
        for (int i = 0; i < track->GetClipCount(); ++i)
        {
            auto* piece = dynamic_cast<CClip*>(track->GetClip(i));
            pieces.emplace_back(std::round(piece->GetStartTime(false)), std::round(piece->GetTempoAdjustedLength()));
        }
        EXPECT_EQ(c.pieces, pieces);
        if (pieces.size() != 1 || pieces.front().second != c.clipLength)
        {
            const auto after = w.SavedTracks();
            w.ExpectUndoRedo(before, after);
        }
    }
}

TEST(ClipStructure, SplittingTheEditorClipMakesItsLeftPieceTheEditorClip)
{
    ClipWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* track = w.Append(kTrackAudio);
    CClip* clip = w.Clip(track, 0, 1000);
    w.editor.SetEditorClip(clip);
    w.editor.Caret().realTime = 400;
    w.editor.Caret().time = 400;
    w.editor.SplitSelectedClips(false);
    CClip* editor = w.editor.GetEditorClip();
    ASSERT_NE(nullptr, editor);
    EXPECT_NE(clip, editor);
    EXPECT_NEAR(0.0, editor->GetStartTime(false), 0.5);
    EXPECT_NEAR(400.0, editor->GetTempoAdjustedLength(), 0.5);
}

TEST(ClipStructure, JoinClosesGapsAndOverlapsFromTheFirstClipsEnd)
{
    ClipWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* track = w.Append(kTrackAudio);
    CClip* a = w.Clip(track, 100, 300);
    CClip* b = w.Clip(track, 700, 200);
    CClip* c = w.Clip(track, 850, 400);
    for (CClip* clip : {c, a, b})
        w.editor.SelectClip(clip, false);
    const auto before = w.SavedTracks();
    w.editor.JoinSelectedClips();
    EXPECT_NEAR(100.0, a->GetStartTime(false), 0.5) << "the first clip stays";
    EXPECT_NEAR(400.0, b->GetStartTime(false), 0.5);
    EXPECT_NEAR(600.0, c->GetStartTime(false), 0.5);
    EXPECT_EQ(3, track->GetClipCount()) << "the clips stay separate";
    EXPECT_EQ(0, b->fadeOutLength) << "no overlap is left";
    const auto after = w.SavedTracks();
    w.ExpectUndoRedo(before, after);
}

TEST(ClipStructure, ResizeKeepsTwentyMillisecondsAndStretchLimits)
{
    ClipWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* track = w.Append(kTrackAudio);
    CClip* clip = w.Clip(track, 1000, 500);
    w.editor.SelectClip(clip, false);

    // The left edge dragged past the right edge leaves 20 ms that still end at 1500.
    const auto before = w.SavedTracks();
    w.editor.ResizeSelectedClips(3, 800.0, true, true);
    EXPECT_NEAR(1480.0, clip->GetTempoAdjustedStart(), 0.5);
    EXPECT_NEAR(20.0, clip->GetTempoAdjustedLength(), 0.5);
    const auto after = w.SavedTracks();
    w.ExpectUndoRedo(before, after);
    w.undo.Undo();

    // The right edge cannot come closer than 20 ms either.
    w.editor.ResizeSelectedClips(4, -900.0, true, true);
    EXPECT_NEAR(20.0, clip->GetTempoAdjustedLength(), 0.5);
    w.undo.Undo();
    EXPECT_NEAR(500.0, clip->GetTempoAdjustedLength(), 0.5);

    // A clip that keeps its own time stretches between a quarter and four times.
    clip->SetObeyTempoMap(false, false);
    const double rate = clip->GetRate();
    w.editor.ResizeSelectedClips(6, 10000.0, true, false);
    EXPECT_NEAR(rate / 4.0, clip->GetRate(), 1e-9);
    w.editor.ResizeSelectedClips(6, -499.0, false, true);
    EXPECT_NEAR(rate * 4.0, clip->GetRate(), 1e-9);
}

TEST(ClipStructure, TempoFollowingAudioStretchesThroughItsTempoWithin20And400)
{
    ClipWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* track = w.Append(kTrackAudio);
    CClip* clip = w.Clip(track, 0, 1000);
    clip->SetObeyTempoMap(true, false);
    clip->SetTempo(120.0, false);
    w.editor.SelectClip(clip, false);
    w.editor.ResizeSelectedClips(6, 9000.0, true, false);
    EXPECT_NEAR(400.0, clip->GetTempo(), 1e-6);
    w.editor.ResizeSelectedClips(6, -990.0, false, true);
    EXPECT_NEAR(20.0, clip->GetTempo(), 1e-6);
}

TEST(ClipStructure, InsertAndRemoveTimeMoveTheLaterClips)
{
    ClipWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* track = w.Append(kTrackAudio);
    CClip* early = w.Clip(track, 0, 400);
    CClip* late = w.Clip(track, 2000, 500);
    w.editor.Caret().realTime = 1000;
    w.editor.Caret().time = 1000;
    const auto before = w.SavedTracks();
    w.editor.InsertTime(750);
    EXPECT_NEAR(0.0, early->GetStartTime(false), 0.5);
    EXPECT_NEAR(2750.0, late->GetStartTime(false), 0.5);
    const auto inserted = w.SavedTracks();
    w.ExpectUndoRedo(before, inserted);

    w.editor.RemoveTime(750);
    EXPECT_NEAR(2000.0, late->GetStartTime(false), 0.5);
    EXPECT_NEAR(0.0, early->GetStartTime(false), 0.5);
    EXPECT_EQ(2, track->GetClipCount());
}
