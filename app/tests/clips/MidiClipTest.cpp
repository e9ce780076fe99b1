// The MIDI clip: construction and copies, timing setters, the state record
// and its undo, doubling and extending, key signatures, drum maps.
#include "CMIDIClip.h"
#include "ClipTestSupport.h"
#include "MidiClipTestSupport.h"

#include "tonehub/midi/CMidiSound.h"
#include "tonehub/midi/MidiController.h"
#include "tonehub/midi/MidiControllerList.h"
#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <cstring>

using namespace clipstest;
using miditest::HeldClip;

namespace
{
// 4 bars of 4/4 at 120 bpm (8000 ms) with the loop over the whole media.
void MakeFourBars(CMIDIClip& clip)
{
    CMidiSound* sound = clip.GetSound();
    sound->SetMediaLength(8000.0);
    sound->SetLoopStart(0.0);
    sound->SetLoopEnd(8000.0);
    sound->SetVirtualLength(8000.0, 1, 0);
}

TMIDIClipState StateOf(const CMIDIClip& clip)
{
    TMIDIClipState state;
    EXPECT_TRUE(clip.GetUndoState(state));
    return state;
}

bool SameState(const TMIDIClipState& a, const TMIDIClipState& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
} // namespace

TEST(MidiClip, NewClipDefaults)
{
    ScopedClipEnvironment env;
    HeldClip clip;
    EXPECT_EQ(clip->GetKind(), kClipMIDI);
    ASSERT_NE(clip->GetSound(), nullptr);
    EXPECT_EQ(clip->GetSound()->GetPrivateData(), clip.clip);
    EXPECT_TRUE(clip->GetObeyTempoMap());
    EXPECT_EQ(clip->snapLevel, 11);
    EXPECT_EQ(clip->editorViewMode, 3);
    EXPECT_EQ(clip->pianoRollSetting, 1);
    EXPECT_EQ(clip->GetDrumMapId(), 0);
    EXPECT_FALSE(clip->IsDrumMapOn());
    EXPECT_EQ(clip->GetPreviewSound(), nullptr);
    ASSERT_NE(clip->GetVoices(), nullptr);
    EXPECT_EQ(clip->GetVoices()->NumShown(), 0);
    EXPECT_EQ(clip->GetTimeSigNumerator(), 4);
    EXPECT_EQ(clip->GetTimeSigDenominator(), 4);
    EXPECT_EQ(clip->GetMidiChannel(), -1);
    EXPECT_STREQ(clip->GetHelpMenuKey(), "help.midiClips");
}

TEST(MidiClip, ACopyHasItsOwnSoundVoicesAndFreshViewBlocks)
{
    ScopedClipEnvironment env;
    HeldClip source;
    MakeFourBars(*source.clip);
    source->GetSound()->AddMidiNote(60, 0, 100, 64, 100.0, 600.0, -1);
    source->GetSound()->AddMidiNote(62, 0, 100, 64, 5000.0, 5600.0, -1);
    source->GetVoices()->AddVoice(36, -1, false);
    source->snapLevel = 7;
    source->pianoRollSetting = 4;
    source->viewB.large.flag = 1;
    source->viewC.small.value[0] = 9.0;
    source->CreatePreviewSound();

    std::unique_ptr<CClip> whole(source->Copy(-1, -1));
    auto* copy = dynamic_cast<CMIDIClip*>(whole.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetSound(), source->GetSound());
    EXPECT_EQ(copy->GetSound()->GetPrivateData(), copy);
    EXPECT_EQ(copy->GetNumNotes(), 2);
    EXPECT_EQ(copy->GetPreviewSound(), nullptr);
    EXPECT_EQ(copy->snapLevel, 7);
    EXPECT_EQ(copy->pianoRollSetting, 4);
    const TMidiViewPair defaults = DefaultMidiViewPair();
    EXPECT_EQ(std::memcmp(&copy->viewB, &defaults, sizeof defaults), 0);
    EXPECT_EQ(std::memcmp(&copy->viewC, &defaults, sizeof defaults), 0);
    ASSERT_NE(copy->GetVoices(), source->GetVoices());
    EXPECT_EQ(copy->GetVoices()->ShownNoteAt(0), 36);
    // The copy's voices are its own.
    copy->GetVoices()->AddVoice(38, -1, false);
    EXPECT_EQ(source->GetVoices()->NumShown(), 1);

    std::unique_ptr<CClip> part(source->Copy(0.0, 2000.0));
    auto* first = dynamic_cast<CMIDIClip*>(part.get());
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(first->GetLength(), 2000.0);
}

TEST(MidiClip, LoopPointsAreAtLeastTwentyMsAndStayInTheMedia)
{
    ScopedClipEnvironment env;
    HeldClip clip;
    MakeFourBars(*clip.clip);
    struct Case
    {
        double start, end, wantStart, wantEnd;
    };
    const Case cases[] = {
        {1000, 1005, 1000, 1020},
        {3000, 3000, 3000, 3020},
        {7990, 7995, 7980, 8000},
        {500, 4000, 500, 4000},
    };
    for (const Case& c : cases)
    {
        clip->SetLoopPoints(c.start, c.end, false, false);
        EXPECT_DOUBLE_EQ(clip->GetLoopStart(), c.wantStart) << c.start << ".." << c.end;
        EXPECT_DOUBLE_EQ(clip->GetLoopEnd(), c.wantEnd) << c.start << ".." << c.end;
    }
}

TEST(MidiClip, LengthIsRefusedOutsideItsRangeAndNeverBelowTwentyMs)
{
    ScopedClipEnvironment env;
    HeldClip clip;
    MakeFourBars(*clip.clip);
    struct Case
    {
        double set, want;
    };
    const Case cases[] = {
        {3000.0, 3000.0},
        {-1.0, 3000.0},          // refused
        {2147483647.0, 3000.0},  // refused
        {2147483646.0, 2147483646.0},
        {5.0, 20.0},             // at least 20 ms
        {0.0, 20.0},
    };
    for (const Case& c : cases)
    {
        clip->SetLength(c.set, false);
        EXPECT_DOUBLE_EQ(clip->GetLength(), c.want) << c.set;
    }
}

TEST(MidiClip, CropOffsetWrapsIntoTheLoopAndStaysWithoutOne)
{
    ScopedClipEnvironment env;
    HeldClip clip;
    MakeFourBars(*clip.clip);
    clip->SetLoopPoints(0.0, 2000.0, false, false);
    clip->SetVirtualTimeStart(2500.0, false, false);
    EXPECT_DOUBLE_EQ(clip->GetVirtualTimeStart(), 500.0);
    clip->SetVirtualTimeStart(-300.0, false, false);
    EXPECT_DOUBLE_EQ(clip->GetVirtualTimeStart(), 1700.0);
    // A loop of zero length leaves the offset as asked.
    clip->GetSound()->SetLoopStart(1000.0);
    clip->GetSound()->SetLoopEnd(1000.0);
    clip->SetVirtualTimeStart(2500.0, false, false);
    EXPECT_DOUBLE_EQ(clip->GetVirtualTimeStart(), 2500.0);
}

TEST(MidiClip, StateRoundTripIsByteEqual)
{
    ScopedClipEnvironment env;
    HeldClip clip;
    MakeFourBars(*clip.clip);
    clip->SetName("Lead", false);
    clip->snapLevel = 5;
    clip->viewC.large.value[2] = 3.25;
    clip->SetKey(7, false);
    clip->SetMinorKey(true, false);
    clip->SetTimeSig(3, 4, false);
    const TMIDIClipState before = StateOf(*clip.clip);

    HeldClip other;
    ASSERT_TRUE(other->RestoreToUndoState(before));
    EXPECT_TRUE(SameState(StateOf(*other.clip), before));
    EXPECT_STREQ(other->GetClipName(), "Lead");
    EXPECT_EQ(other->GetKey(), 7);
    EXPECT_TRUE(other->IsMinorKey());
    EXPECT_EQ(other->GetTimeSigNumerator(), 3);
    EXPECT_DOUBLE_EQ(other->viewC.large.value[2], 3.25);
}

TEST(MidiClip, AnEditThatChangesNothingPushesNoUndo)
{
    ScopedClipEnvironment env;
    HeldClip clip;
    MakeFourBars(*clip.clip);
    clip->SaveUndoState();
    EXPECT_FALSE(clip->AddUndo(true, "UNDO_Test", false));
    EXPECT_EQ(env.undo.NumUndoNodes(), 0);
    // Forced, the record goes in even so.
    clip->SaveUndoState();
    EXPECT_TRUE(clip->AddUndo(true, "UNDO_Test", true));
    EXPECT_EQ(env.undo.NumUndoNodes(), 1);
}

TEST(MidiClip, UndoAndRedoOfTimingEdits)
{
    ScopedClipEnvironment env;
    HeldClip clip;
    MakeFourBars(*clip.clip);
    const TMIDIClipState original = StateOf(*clip.clip);
    clip->SetLength(3000.0, true);
    clip->SetLoopPoints(1000.0, 3000.0, true, false);
    clip->SetPitchShift(5.0, true);
    EXPECT_EQ(env.undo.NumUndoNodes(), 3);
    const TMIDIClipState edited = StateOf(*clip.clip);

    env.undo.Undo();
    env.undo.Undo();
    env.undo.Undo();
    EXPECT_TRUE(SameState(StateOf(*clip.clip), original));
    env.undo.Redo();
    env.undo.Redo();
    env.undo.Redo();
    EXPECT_TRUE(SameState(StateOf(*clip.clip), edited));
    EXPECT_DOUBLE_EQ(clip->GetLength(), 3000.0);
    EXPECT_DOUBLE_EQ(clip->GetPitchShift(), 5.0);
    EXPECT_FALSE(clip->GetObeyKeyMap());
}

TEST(MidiClip, KeySignatureFollowsKeyAndMode)
{
    ScopedClipEnvironment env;
    HeldClip clip;
    clip->SetMinorKey(false, false);
    clip->SetKey(2, false);
    EXPECT_EQ(clip->GetSharps(), 2);
    EXPECT_EQ(clip->GetFlats(), 0);
    clip->SetKey(3, false);
    EXPECT_EQ(clip->GetSharps(), 0);
    EXPECT_EQ(clip->GetFlats(), 3);
    clip->SetKey(0, false);
    clip->SetMinorKey(true, false);
    EXPECT_EQ(clip->GetSharps(), 0);
    EXPECT_EQ(clip->GetFlats(), 3); // C minor
}

TEST(MidiClip, DoubleRepeatsTheNotesButNotTheControllers)
{
    ScopedClipEnvironment env;
    HeldClip clip;
    MakeFourBars(*clip.clip);
    CMidiSound* sound = clip->GetSound();
    sound->AddMidiNote(60, 0, 100, 64, 0.0, 500.0, -1);
    sound->AddMidiNote(64, 0, 90, 64, 6000.0, 7500.0, -1);
    sound->AddController(7, 100, 1000.0, 0, 0, 0);
    env.undo.NextUndoSet("UNDO_Double");
    clip->Double();

    EXPECT_DOUBLE_EQ(clip->GetMediaLength(), 16000.0);
    EXPECT_DOUBLE_EQ(clip->GetLoopEnd(), 16000.0);
    EXPECT_DOUBLE_EQ(clip->GetLength(), 16000.0);
    ASSERT_EQ(clip->GetNumNotes(), 4);
    MidiNoteList* notes = sound->GetMidiNoteList();
    EXPECT_DOUBLE_EQ(notes->Index(2)->GetNoteStartTime(), 8000.0);
    EXPECT_EQ(notes->Index(2)->GetNoteValue(), 60);
    EXPECT_DOUBLE_EQ(notes->Index(3)->GetNoteEndTime(), 15500.0);
    ASSERT_NE(sound->GetMidiControllerList(7), nullptr);
    EXPECT_EQ(sound->GetMidiControllerList(7)->NumNodes(), 1);

    // One undo step takes back the media and the repeated notes.
    env.undo.Undo();
    EXPECT_EQ(clip->GetNumNotes(), 2);
    EXPECT_DOUBLE_EQ(clip->GetMediaLength(), 8000.0);
    env.undo.Redo();
    EXPECT_EQ(clip->GetNumNotes(), 4);
    EXPECT_DOUBLE_EQ(clip->GetMediaLength(), 16000.0);
}

TEST(MidiClip, ExtendToTimeEndsOnABarLine)
{
    ScopedClipEnvironment env;
    struct Case
    {
        double ms;
        int numerator, denominator;
        double length;
    };
    // The clip follows the tempo: beats at 120 bpm.
    const Case cases[] = {
        {4000.0, 4, 4, 4000.0}, {4000.4, 4, 4, 4000.0}, {4001.0, 4, 4, 6000.0}, {3995.0, 4, 4, 4000.0},
        {3100.0, 3, 4, 4500.0}, {1600.0, 6, 8, 3000.0},
    };
    for (const Case& c : cases)
    {
        HeldClip clip;
        clip->GetSound()->SetMediaLength(1000.0);
        clip->GetSound()->SetLoopEnd(1000.0);
        clip->GetSound()->SetVirtualLength(1000.0, 1, 0);
        clip->SetTimeSig(c.numerator, c.denominator, false);
        EXPECT_DOUBLE_EQ(clip->ExtendToTime(c.ms), c.length) << c.ms;
        EXPECT_DOUBLE_EQ(clip->GetMediaLength(), c.length) << c.ms;
        EXPECT_DOUBLE_EQ(clip->GetLoopEnd(), c.length) << c.ms;
    }
}

TEST(MidiClip, ExtendStartToMeasureKeepsNotesAndControllersInPlaceInOneUndoStep)
{
    ScopedClipEnvironment env;
    HeldClip clip;
    MakeFourBars(*clip.clip);
    CMidiSound* sound = clip->GetSound();
    sound->SetAbsoluteOffset(2500.0);
    auto track = std::make_unique<PlainTrack>();
    ASSERT_TRUE(track->AddClip(clip.clip, 2500.0, false, 0));
    sound->AddMidiNote(60, 0, 100, 64, 100.0, 400.0, -1);
    sound->AddController(1, 64, 200.0, 0, 0, 0);
    env.undo.NextUndoSet("UNDO_OffsetNotes");
    // Content moved 400 ms before the start at 2500 (to 2100, in bar 2): the
    // clip grows to bar 2's line at 2000 ms.
    clip->ExtendStartToMeasure(400.0);
    EXPECT_DOUBLE_EQ(sound->AbsoluteOffset(), 2000.0);
    EXPECT_DOUBLE_EQ(clip->GetVirtualTimeStart(), 0.0);
    EXPECT_DOUBLE_EQ(clip->GetMediaLength(), 8500.0);
    EXPECT_DOUBLE_EQ(sound->GetMidiNoteList()->Index(0)->GetNoteStartTime(), 600.0);
    MidiController* controller = sound->GetMidiControllerList(1)->GetController(0);
    EXPECT_DOUBLE_EQ(controller->GetControllerTime(), 700.0);

    env.undo.Undo();
    EXPECT_DOUBLE_EQ(sound->AbsoluteOffset(), 2500.0);
    EXPECT_DOUBLE_EQ(sound->GetMidiNoteList()->Index(0)->GetNoteStartTime(), 100.0);
    EXPECT_DOUBLE_EQ(sound->GetMidiControllerList(1)->GetController(0)->GetControllerTime(), 200.0);

    // A clip already on its bar line changes nothing and records nothing.
    const int records = env.undo.NumUndoNodes();
    HeldClip onBar;
    MakeFourBars(*onBar.clip);
    onBar->GetSound()->SetAbsoluteOffset(2000.0);
    ASSERT_TRUE(track->AddClip(onBar.clip, 2000.0, false, 0));
    onBar->ExtendStartToMeasure(0.0);
    EXPECT_EQ(env.undo.NumUndoNodes(), records);
    EXPECT_DOUBLE_EQ(onBar->GetSound()->AbsoluteOffset(), 2000.0);
    track.reset();
}

TEST(MidiClip, DrumMapAndScale)
{
    ScopedClipEnvironment env;
    HeldClip clip;
    clip->SetDrumMap(4);
    EXPECT_EQ(clip->GetDrumMapId(), 4);
    EXPECT_EQ(clip->GetMusicalScale(), 10);
    EXPECT_TRUE(clip->IsDrumMapOn());
    // Another map in the drum view gives an empty voice set its default drum voices.
    clip->SetDrumMap(5);
    ASSERT_EQ(clip->GetVoices()->NumShown(), 9);
    EXPECT_EQ(clip->GetVoices()->ShownNoteAt(0), 36);
    EXPECT_EQ(clip->GetVoices()->ShownNoteAt(8), 45);
    // A scale clears the map id but keeps the flag.
    clip->SetMusicalScale(2, true);
    EXPECT_EQ(clip->GetDrumMapId(), 0);
    EXPECT_TRUE(clip->IsDrumMapOn());
    EXPECT_EQ(clip->GetMusicalScale(), 2);
    EXPECT_EQ(env.undo.NumUndoNodes(), 1);
}

TEST(MidiClip, PreviewSoundIsAPrivateUnmutedCopy)
{
    ScopedClipEnvironment env;
    HeldClip clip;
    MakeFourBars(*clip.clip);
    clip->SetPitchShift(3.0, false);
    clip->SetMuted(true, false);
    CMidiSound* preview = clip->CreatePreviewSound();
    ASSERT_NE(preview, nullptr);
    EXPECT_NE(preview, clip->GetSound());
    EXPECT_EQ(preview->Muted(), 0u);
    EXPECT_EQ(preview->GetTranspose(), 3);
    EXPECT_FALSE(preview->GetObeyTempoMap());
    EXPECT_FALSE(clip->IsPreviewStale());
    clip->SetLoopPoints(0.0, 4000.0, false, false);
    EXPECT_TRUE(clip->IsPreviewStale());
    clip->CleanUpPreviewSound();
    EXPECT_EQ(clip->GetPreviewSound(), nullptr);
    EXPECT_EQ(clip->playCursorX, -1);
}

TEST(MidiClip, NotesAreDrawnTwoRowsHighAndCentred)
{
    ScopedClipEnvironment env;
    HeldClip clip;
    MakeFourBars(*clip.clip);
    const double perPixel = clip->GetTimePerPixel();
    ASSERT_GT(perPixel, 0.0);
    CMidiSound* sound = clip->GetSound();
    sound->AddMidiNote(60, 0, 100, 64, 0.0, 10 * perPixel, -1);
    sound->AddMidiNote(64, 0, 100, 64, 20 * perPixel, 30 * perPixel, -1);
    // A zero-length note still shows one pixel.
    sound->AddMidiNote(62, 0, 100, 64, 40 * perPixel, 40 * perPixel, -1);

    juce::Image image(juce::Image::ARGB, 100, 60, true);
    {
        juce::Graphics g(image);
        clip->PaintNotes(g, {0, 18, 100, 40}, juce::Colours::red, 0.0);
    }
    const auto red = [&](int x, int y) { return image.getPixelAt(x, y) == juce::Colours::red; };
    // 60..64 in 40 rows: two pixels a semitone, lifted by 20 - 5 above the bottom (58).
    EXPECT_TRUE(red(5, 41));
    EXPECT_TRUE(red(5, 42));
    EXPECT_FALSE(red(5, 40));
    EXPECT_FALSE(red(5, 43));
    EXPECT_TRUE(red(25, 33));
    EXPECT_TRUE(red(25, 34));
    EXPECT_FALSE(red(15, 41)); // between the notes
    EXPECT_TRUE(red(40, 37));  // the zero-length note, pitch 62
    // Transposed past 127 a note is not drawn at all.
    juce::Image shifted(juce::Image::ARGB, 100, 60, true);
    sound->AddMidiNote(125, 0, 100, 64, 60 * perPixel, 70 * perPixel, -1);
    clip->SetPitchShift(5.0, false);
    {
        juce::Graphics g(shifted);
        clip->PaintNotes(g, {0, 18, 100, 40}, juce::Colours::red, 0.0);
    }
    bool any = false;
    for (int y = 0; y < 60; ++y)
        any = any || shifted.getPixelAt(65, y) == juce::Colours::red;
    EXPECT_FALSE(any);
}

namespace
{
// The arrangement's track list and the project's clip commands over tracks the test owns.
class FakeArrangement : public ITrackList, public ITrackProjectServices
{
public:
    std::vector<CTrack*> tracks;
    // ITrackList
    int GetTrackCount() const override { return static_cast<int>(tracks.size()); }
    CTrack* GetTrack(int n) const override { return n >= 0 && n < GetTrackCount() ? tracks[static_cast<size_t>(n)] : nullptr; }
    void AddTrack(CTrack*, bool) override {}
    void InsertTrack(CTrack*, int, bool) override {}
    void ResizeTrack(int, int, bool, bool, bool, int) override {}
    CTrack* GetParentTrack(CTrack*) const override { return nullptr; }
    int GetChildTrackCount(CTrack*) const override { return 0; }
    int GetDeepestNestingLevel() const override { return 0; }
    bool GroupsExist() const override { return false; }
    void SetGroupsExist(bool) override {}
    void LayoutArrangement() override {}
    CTrack* GetMasterTrack() const override { return nullptr; }
    bool IsFolderExpanded(CTrack*) const override { return true; }
    void SetFolderExpanded(CTrack*, bool) override {}
    // ITrackProjectServices
    bool IsLoading() const override { return false; }
    bool IsClipDragInProgress() const override { return false; }
    void SelectTrack(int) override {}
    void SelectClip(ITrackClip*) override {}
    void DeselectClip(ITrackClip*) override {}
    std::int32_t GetEditorClipID() const override { return editorClip; }
    void SetEditorClipID(std::int32_t id) override { editorClip = id; }
    bool ClipExists(std::int32_t id) const override { return CClip::FindByID(id) != nullptr; }
    std::int32_t GetSoundPageClipID() const override { return 0; }
    void ClearSoundPage() override {}
    ITrackClip* SplitClipAt(ITrackClip*, double) override { return nullptr; }
    void RemoveClip(ITrackClip* clip) override
    {
        if (CTrack* track = clip->GetTrack())
            track->RemoveClip(clip, false);
    }
    bool IsPanelSoloOn() const override { return false; }
    CTrack* GetCaretTrack() const override { return nullptr; }
    int GetCaretLane() const override { return -1; }
    void ReplaceCaret() override {}
    bool GetPunchRegion(double&, double&) const override { return false; }
    bool GetLoopRecording(double&, double&) const override { return false; }
    bool CreatesPerformanceColumns() const override { return false; }
    void AddLaneToSelectedTracks() override {}
    void DeleteUnusedLanes() override {}
    bool IsPerformancePanelFocused() const override { return false; }
    void MutePanelColumn(std::int32_t, bool) override {}
    void SelectPanelColumn(std::int32_t) override {}
    void SelectRange(CTrack*, double, double, int, int) override {}
    void SetLastSelectedClip(ITrackClip*) override {}
    std::int32_t editorClip = 0;
};
} // namespace

TEST(MidiClip, UndoOfAnAddedClipRemovesItAndRedoPutsItBackOnItsLane)
{
    ScopedClipEnvironment env;
    FakeArrangement arrangement;
    Tracks().trackList = &arrangement;
    Tracks().projectServices = &arrangement;
    auto first = std::make_unique<PlainTrack>();
    auto second = std::make_unique<PlainTrack>();
    second->InsertLane(false, false, 1, false, -1, false, false);
    arrangement.tracks = {first.get(), second.get()};

    HeldClip clip;
    MakeFourBars(*clip.clip);
    clip->GetSound()->SetAbsoluteOffset(3000.0);
    clip->SetName("Hook", false);
    ASSERT_TRUE(second->AddClip(clip.clip, 3000.0, false, 1));
    env.undo.NextUndoSet("UNDO_AddClip");
    clip->AddUndoSnapshot();
    const TMIDIClipState placed = StateOf(*clip.clip);
    EXPECT_EQ(placed.trackIndex, 1);
    EXPECT_EQ(placed.laneIndex, 1);
    EXPECT_EQ(placed.placement, 1);

    env.undo.Undo();
    EXPECT_EQ(clip->GetTrack(), nullptr);
    EXPECT_EQ(second->FindClipById(clip->GetClipID()), nullptr);
    EXPECT_EQ(clip->GetRefCount(), 2); // the test and the undo record

    env.undo.Redo();
    EXPECT_EQ(clip->GetTrack(), second.get());
    EXPECT_EQ(second->FindClipById(clip->GetClipID()), clip.clip);
    EXPECT_EQ(second->FindLaneIndex(clip->GetLaneID()), 1);
    EXPECT_DOUBLE_EQ(clip->GetAbsoluteOffset(false), 3000.0);
    EXPECT_STREQ(clip->GetClipName(), "Hook");
    EXPECT_TRUE(SameState(StateOf(*clip.clip), placed));

    second->RemoveClip(clip.clip, false);
    arrangement.tracks.clear();
}

namespace
{
class FakeHost : public IMidiClipHost
{
public:
    IClipSlot* FindSlot(std::int32_t) override { return nullptr; }
    bool IsSaveCancelled() override { return false; }
    void RefreshEditor() override { ++refreshes; }
    void ShowInSoundTab(CClip*) override {}
    bool IsTransportPlaying() override { return false; }
    bool IsTransportRecording() override { return false; }
    void StopTransport() override {}
    bool IsPlayingInPanel(CClip*) override { return false; }
    bool TryLockRestart() override { return restartLockFree; }
    void UnlockRestart() override {}
    int GetTrackDrumMapIndex(CTrack*) override { return -1; }
    bool restartLockFree = true;
    int refreshes = 0;
};

struct ScopedHost
{
    explicit ScopedHost(IMidiClipHost* host) { SetMidiClipHost(host); }
    ~ScopedHost() { SetMidiClipHost(nullptr); }
};
} // namespace

TEST(MidiClip, ARestartThatFindsTheLockBusyIsDeferred)
{
    ScopedClipEnvironment env;
    FakeHost host;
    ScopedHost scoped(&host);
    HeldClip clip;
    MakeFourBars(*clip.clip);
    clip->SetLoopPoints(0.0, 4000.0, false, false);
    EXPECT_FALSE(clip->soundRestartPending);
    host.restartLockFree = false;
    clip->SetLoopPoints(0.0, 2000.0, false, false);
    EXPECT_TRUE(clip->soundRestartPending);
}

TEST(MidiClip, UntrimmedMeansWholeMediaAndNoTranspose)
{
    ScopedClipEnvironment env;
    HeldClip clip;
    MakeFourBars(*clip.clip);
    clip->SetObeyKeyMap(false, false);
    EXPECT_TRUE(clip->IsUntrimmed());
    clip->SetLoopPoints(0.0, 4000.0, false, false);
    EXPECT_FALSE(clip->IsUntrimmed());
    clip->SetLoopPoints(0.0, 8000.0, false, false);
    clip->SetPitchShift(2.0, false);
    EXPECT_FALSE(clip->IsUntrimmed());
    clip->SetPitchShift(0.0, false);
    clip->SetLength(6000.0, false);
    EXPECT_FALSE(clip->IsUntrimmed());
}

TEST(MidiClip, MovingIntoASlotIsOneNamedUndoStep)
{
    ScopedClipEnvironment env;
    auto laneTrack = std::make_unique<PlainTrack>();
    PlainSlot slot;
    slot.laneTrack = laneTrack.get();
    HeldClip clip;
    MakeFourBars(*clip.clip);
    clip->GetSound()->SetAbsoluteOffset(1500.0);
    env.undo.NextUndoSet("UNDO_Other");
    clip->SetSlotWithUndo(&slot, true, true);
    EXPECT_EQ(clip->GetSlot(), &slot);
    EXPECT_EQ(clip->GetPlacement(), kClipInPanelSlot);
    EXPECT_DOUBLE_EQ(clip->GetSound()->AbsoluteOffset(), 0.0);
    EXPECT_EQ(env.undo.NumUndoNodes(), 1);
    ASSERT_NE(env.undo.GetUndoSetName(), nullptr);
    EXPECT_STREQ(env.undo.GetUndoSetName(), "UNDO_PPDragMIDIClip");
    clip->SetSlot(nullptr, false);
    slot.SetClip(nullptr);
}
