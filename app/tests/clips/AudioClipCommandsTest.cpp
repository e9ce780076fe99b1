// Audio clip processing and commands over real engine sounds made by sox:
// trimming silence, noise-print windows, normalizing, channels, phase,
// quick fades, crop and loop edits, and the menu commands. Every edit that
// pushes an undo step is undone and compared byte for byte.
#include "AudioClipCommands.h"
#include "AudioClipPeakScan.h"
#include "AudioClipTestSupport.h"

#include "UndoSets.h"
#include "text/GuiUtilities.h"
#include "tonehub/mixer/CClipAudioBuffer.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/CSoundGroup.h"
#include "utilities/CUndoMgr.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace clipstest;

namespace
{
// A mono 16-bit file of pieces joined end to end, each a sox synth
// ("synth 1 sine 440"; a silence is a synth at "vol 0").
std::string Sox(AudioFixture& fixture, const std::string& name, const std::vector<std::string>& pieces)
{
    std::string join = "sox";
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        const std::string part = (fixture.folder / (name + "." + std::to_string(i) + ".wav")).string();
        const std::string command =
            "sox -n -r 44100 -b 16 -c 1 " + Quote(part) + " " + pieces[i] + " 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        join += " " + Quote(part);
    }
    const std::string path = (fixture.folder / name).string();
    join += " " + Quote(path) + " 2>/dev/null";
    EXPECT_EQ(std::system(join.c_str()), 0) << join;
    return path;
}

std::string RunCommand(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        ::pclose(pipe);
    }
    return out;
}

Held<CAudioClip> Load(const std::string& path)
{
    Held<CAudioClip> clip(new CAudioClip());
    EXPECT_TRUE(clip->LoadFromFile(path.c_str(), false, false, true)) << path;
    return clip;
}

TAudioClipState StateOf(CAudioClip& clip)
{
    TAudioClipState state;
    EXPECT_TRUE(clip.GetUndoState(state));
    return state;
}

bool SameBytes(const TAudioClipState& a, const TAudioClipState& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The project side of the commands: the selection operations applied with
// the clips' own setters in one undo set, and a record of the other calls.
class FakeHost : public IAudioClipCommandHost
{
public:
    void QuickFadeInSelectedClips(bool on) override { Each("UNDO_ClipQuickFadeIn", [&](CAudioClip& c) { c.SetQuickFade(true, on, false); }); }
    void QuickFadeOutSelectedClips(bool on) override { Each("UNDO_ClipQuickFadeOut", [&](CAudioClip& c) { c.SetQuickFade(false, on, false); }); }
    void NormalizeSelectedClips(bool on) override { Each("UNDO_NormalizeClips", [&](CAudioClip& c) { c.SetNormalized(on, false); }); }
    void SetSelectClipChannelFlags(int flags) override
    {
        lastChannels = flags;
        Each("UNDO_ClipChannels", [&](CAudioClip& c) { c.SetChannelFlags(flags, false); });
    }
    void SetSelectClipPhase(int flags) override { Each("UNDO_ClipPhase", [&](CAudioClip& c) { c.SetPhaseInvertFlags(flags, false); }); }
    bool HasSelectedClips() const override { return !selected.empty(); }
    void ReverseClip(CAudioClip&) override { calls.push_back("reverse"); }
    void ConvertAudioClipToMIDI(CAudioClip&) override { calls.push_back("toMIDI"); }
    bool CanConvertAudioToMIDI() const override { return canConvert; }
    CClip* GetEditorClip() const override { return editorClip; }
    void RefreshDetails() override { calls.push_back("refreshDetails"); }
    void ImportIntoSoundLibrary(CAudioClip&) override { calls.push_back("import"); }
    bool IsSoundLibraryBusy() const override { return libraryBusy; }
    void RunStemSeparation(CAudioClip&) override { calls.push_back("stems"); }
    void MakeIntoSample(CAudioClip&) override { calls.push_back("sample"); }
    std::string GetExternalEditorPath() const override { return editorPath; }
    void OpenPreferences(int page) override { calls.push_back("prefs" + std::to_string(page)); }
    bool HoldWarpView() override { return true; }
    void ReleaseWarpView() override { calls.push_back("releaseWarp"); }
    void RefreshDetailPages() override {}
    void ClosePitchEditorView(CAudioClip&) override { calls.push_back("closePitch"); }
    void PushPitchEditorRemoveUndo(CAudioClip&) override { calls.push_back("pitchUndo"); }

    template <class F>
    void Each(const char* key, F change)
    {
        NewUndoSet(TrackUndoManager(), key);
        for (CAudioClip* clip : selected)
        {
            clip->SaveUndoState();
            change(*clip);
            clip->AddUndo(false, nullptr, false);
        }
    }

    std::vector<CAudioClip*> selected;
    std::vector<std::string> calls;
    std::string editorPath;
    CClip* editorClip = nullptr;
    int lastChannels = -1;
    bool canConvert = false;
    bool libraryBusy = false;
};

struct HostScope
{
    explicit HostScope(FakeHost& host) { AudioClips().commands = &host; }
    ~HostScope() { AudioClips().commands = nullptr; }
};

// Message boxes answered at once and counted by their text.
class RecordingBoxes : public GuiMessageBoxRunner
{
public:
    RecordingBoxes() { SetGuiMessageBoxRunner(this); }
    ~RecordingBoxes() override { SetGuiMessageBoxRunner(nullptr); }
    int ShowModal(HINSTANCE, HWND, const char*, const char* text, UINT, bool&) override
    {
        texts.push_back(text != nullptr ? text : "");
        return 1;
    }
    std::vector<std::string> texts;
};
}

TEST(AudioClipPeakScan, NoisePrintWindowsOfKnownPauses)
{
    // 1 s loud, 2 s quiet, 1 s loud, 2 s quiet, 1 s loud (one peak per ms).
    std::vector<std::uint8_t> peaks;
    for (int part = 0; part < 5; ++part)
        peaks.insert(peaks.end(), part % 2 == 0 ? 1000 : 2000, part % 2 == 0 ? 100 : 0);
    struct Case
    {
        int after;
        int start;
    };
    // The follower needs four loud peaks to rise above the threshold, so each
    // quiet stretch ends three peaks into the next tone.
    const Case cases[] = {
        {-1, 4751},   // two stretches: the second is preferred
        {0, 4751},    // the search starts at the preferred stretch
        {4751, 1751}, // past the last window: back to the first stretch
        {9999, 1751},
    };
    for (const Case& c : cases)
    {
        int start = -1;
        int end = -1;
        ASSERT_TRUE(FindNoisePrintWindow(peaks, c.after, start, end)) << c.after;
        EXPECT_EQ(start, c.start) << c.after;
        EXPECT_EQ(end, c.start + 500) << c.after;
    }

    // No quiet stretch of 500 peaks anywhere: none found.
    std::vector<std::uint8_t> loud(8000, 200);
    for (int i = 1000; i < 1400; ++i)
        loud[static_cast<size_t>(i)] = 0;
    int start = 0;
    int end = 0;
    EXPECT_FALSE(FindNoisePrintWindow(loud, -1, start, end));
    EXPECT_FALSE(FindNoisePrintWindow({}, -1, start, end));

    // One pause: that one whatever `after` says.
    std::vector<std::uint8_t> one(6000, 200);
    for (int i = 2000; i < 4000; ++i)
        one[static_cast<size_t>(i)] = 3;
    for (int after : {-1, 0, 5000})
    {
        ASSERT_TRUE(FindNoisePrintWindow(one, after, start, end));
        EXPECT_EQ(start, 2000 + 1001 - 250) << after;
    }
}

TEST(AudioClipPeakScan, LoudSpanTable)
{
    auto make = [](std::initializer_list<std::pair<int, int>> runs) {
        std::vector<std::uint8_t> v;
        for (auto [count, value] : runs)
            v.insert(v.end(), static_cast<size_t>(count), static_cast<std::uint8_t>(value));
        return v;
    };
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> peaks;
        std::int64_t spanStart, spanEnd;
        bool found;
        std::int64_t first, end;
    };
    const Case cases[] = {
        {"quiet head and tail", make({{20, 0}, {50, 100}, {30, 16}}), 0, 100, true, 20, 69},
        {"loud to the end", make({{20, 0}, {80, 17}}), 0, 100, true, 20, 100},
        {"pause in the middle", make({{10, 0}, {10, 90}, {30, 0}, {50, 90}}), 0, 100, true, 10, 100},
        {"all quiet", make({{100, 16}}), 0, 100, false, 0, 0},
        {"span inside", make({{10, 0}, {80, 90}, {10, 0}}), 30, 60, true, 30, 60},
        {"span past the data", make({{10, 0}, {40, 90}}), 0, 500, true, 10, 50},
    };
    for (const Case& c : cases)
    {
        std::int64_t first = 0;
        std::int64_t end = 0;
        EXPECT_EQ(FindLoudSpan(c.peaks, c.spanStart, c.spanEnd, first, end), c.found) << c.what;
        if (c.found)
        {
            EXPECT_EQ(first, c.first) << c.what;
            EXPECT_EQ(end, c.end) << c.what;
        }
    }
}

TEST(AudioClipTrimSilence, CropsToTheLoudPartMovesTheClipAndUndoesExactly)
{
    AudioFixture fixture;
    const std::string path = Sox(fixture, "padded.wav", {"synth 7 sine 440 pad 2 1"});
    auto clip = Load(path);
    auto track = std::make_unique<PlainTrack>();
    ASSERT_TRUE(track->AddClip(clip.get(), 1000.0, false, 0));
    // The sound sits in a group, as the track's sounds do in a project.
    CAudioAtom* group = new CSoundGroup();
    group->AddSubAtom(clip->GetSound(), 1000.0, 0, 0);
    const double startBefore = clip->GetAbsoluteOffset(false);
    ASSERT_EQ(startBefore, 1000.0);
    const TAudioClipState before = StateOf(*clip);

    clip->TrimSilence();
    EXPECT_NEAR(clip->GetVirtualTimeStart(), 2000.0, 0.5);
    EXPECT_NEAR(clip->GetLength(), 6999.0, 1.0);
    EXPECT_NEAR(clip->GetAbsoluteOffset(false), startBefore + 2000.0, 0.5);
    ASSERT_EQ(fixture.undo.CanUndo(), 1);
    const TAudioClipState after = StateOf(*clip);

    fixture.undo.Undo();
    EXPECT_TRUE(SameBytes(StateOf(*clip), before));
    fixture.undo.Redo();
    EXPECT_TRUE(SameBytes(StateOf(*clip), after));

    // Trimmed already: nothing more and no new step.
    clip->TrimSilence();
    EXPECT_EQ(fixture.undo.CanUndo(), 1);
    EXPECT_TRUE(SameBytes(StateOf(*clip), after));
    fixture.undo.ClearUndoHistory();
    group->RemoveSubAtom(clip->GetSound(), 0, 0);
    DeleteAtom(&group);
    track.reset();
}

TEST(AudioClipTrimSilence, LoudThroughoutOrLoudToTheEnd)
{
    AudioFixture fixture;
    struct Case
    {
        const char* file;
        std::vector<std::string> pieces;
        double crop;
        double length;
        bool pushed;
    };
    const Case cases[] = {
        {"loud.wav", {"synth 3 sine 440"}, 0.0, 3000.0, false},
        // A pause in the middle and loud up to the end: only the head goes.
        {"pause.wav", {"synth 1 sine 440 vol 0", "synth 1 sine 440", "synth 1 sine 440 vol 0", "synth 1 sine 440"},
         1000.0, 3000.0, true},
    };
    for (const Case& c : cases)
    {
        const std::string path = Sox(fixture, c.file, c.pieces);
        auto clip = Load(path);
        const int stepsBefore = fixture.undo.CanUndo();
        clip->TrimSilence();
        EXPECT_NEAR(clip->GetVirtualTimeStart(), c.crop, 1.0) << c.file;
        EXPECT_NEAR(clip->GetLength(), c.length, 1.5) << c.file;
        EXPECT_EQ(fixture.undo.CanUndo() > stepsBefore, c.pushed) << c.file;
        fixture.undo.ClearUndoHistory();
    }
}

TEST(AudioClipNoisePrint, FindsThePausesOfARealSound)
{
    AudioFixture fixture;
    // Tone 1 s, silence 2 s, tone 1 s, silence 2 s, tone 1 s.
    const std::string path = Sox(fixture, "pauses.wav",
                                 {"synth 1 sine 440 pad 0 2", "synth 1 sine 440 pad 0 2", "synth 1 sine 440"});
    auto clip = Load(path);
    int start = 0;
    int end = 0;
    ASSERT_TRUE(clip->FindNoisePrint(-1, start, end));
    EXPECT_NEAR(start, 4750, 10);
    EXPECT_EQ(end - start, 500);
    const int second = start;
    ASSERT_TRUE(clip->FindNoisePrint(second, start, end));
    EXPECT_NEAR(start, 1750, 10);

    // Noise reduction with that print: one undo step, exactly undone.
    const TAudioClipState before = StateOf(*clip);
    clip->SetNoiseReduction(true, second, second + 500, 0.5, true);
    EXPECT_DOUBLE_EQ(clip->GetNoiseReductionAmount(), 0.5);
    EXPECT_TRUE(clip->HasProcessing());
    EXPECT_EQ(clip->noisePrintStart, second);
    ASSERT_EQ(fixture.undo.CanUndo(), 1);
    fixture.undo.Undo();
    EXPECT_TRUE(SameBytes(StateOf(*clip), before));
    EXPECT_DOUBLE_EQ(clip->GetNoiseReductionAmount(), 0.0);
    fixture.undo.ClearUndoHistory();
}

TEST(AudioClipNormalize, TheGainMatchesSoxAndFullScaleStoresNoGain)
{
    AudioFixture fixture;
    const std::string quiet = Sox(fixture, "quiet.wav", {"synth 2 sine 440 gain -6"});
    // sox's own answer: the factor that would bring the file to full scale.
    const std::string stat = RunCommand("sox " + Quote(quiet) + " -n stat -v 2>&1");
    const double soxGain = std::atof(stat.c_str());
    ASSERT_GT(soxGain, 1.5);

    auto clip = Load(quiet);
    const TAudioClipState before = StateOf(*clip);
    clip->SetNormalized(true, true);
    EXPECT_TRUE(clip->IsNormalized());
    EXPECT_NEAR(clip->GetSound()->GetNormalizeVolume(), soxGain, soxGain * 0.02);
    ASSERT_EQ(fixture.undo.CanUndo(), 1);
    fixture.undo.Undo();
    EXPECT_TRUE(SameBytes(StateOf(*clip), before));
    EXPECT_FALSE(clip->IsNormalized());
    fixture.undo.ClearUndoHistory();

    // A sound that already peaks at full scale: the flag, no gain.
    const std::string full = (fixture.folder / "full.wav").string();
    const std::string make = "sox -n -r 44100 -e floating-point -b 32 -c 1 " + Quote(full) + " synth 2 square 440 norm 0";
    ASSERT_EQ(std::system(make.c_str()), 0);
    auto loud = Load(full);
    loud->SetNormalized(true, false);
    EXPECT_TRUE(loud->IsNormalized());
    EXPECT_EQ(loud->GetSound()->GetNormalizeVolume(), 0.0);
}

TEST(AudioClipCommands, ChannelAndPhaseCommandsOnAStereoClip)
{
    AudioFixture fixture;
    FakeHost host;
    HostScope scope(host);
    auto clip = Load(fixture.MakeWave("stereo.wav", 1.0, 2));
    host.selected = {clip.get()};
    ASSERT_TRUE(clip->IsCommandEnabled(15006));
    ASSERT_EQ(clip->GetChannelFlags(), 3);
    struct Step
    {
        int command;
        int channels;
        int phase;
    };
    // Left on a clip playing both leaves the right alone; again plays both.
    // Inverting the left twice is no inversion; with both inverted, inverting
    // the left leaves the right inverted.
    const Step steps[] = {
        {15006, 2, 0}, {15006, 3, 0}, {15007, 1, 0}, {15005, 3, 0},
        {15046, 3, 1}, {15046, 3, 0}, {15048, 3, 3}, {15046, 3, 2}, {15047, 3, 0}, {15045, 3, 0},
    };
    for (const Step& s : steps)
    {
        const TAudioClipState before = StateOf(*clip);
        const int undoBefore = fixture.undo.CanUndo();
        EXPECT_TRUE(clip->HandleMenuCommand(s.command));
        EXPECT_EQ(clip->GetChannelFlags(), s.channels) << s.command;
        EXPECT_EQ(clip->GetPhaseInvertFlags(), s.phase) << s.command;
        if (fixture.undo.CanUndo() > undoBefore)
        {
            const TAudioClipState after = StateOf(*clip);
            fixture.undo.Undo();
            EXPECT_TRUE(SameBytes(StateOf(*clip), before)) << s.command;
            fixture.undo.Redo();
            EXPECT_TRUE(SameBytes(StateOf(*clip), after)) << s.command;
        }
    }
    EXPECT_TRUE(clip->HasProcessing() == false);
    clip->SetChannelFlags(1, false);
    EXPECT_TRUE(clip->HasProcessing());
    fixture.undo.ClearUndoHistory();
}

TEST(AudioClipCommands, MonoClipsKeepBothChannels)
{
    AudioFixture fixture;
    FakeHost host;
    HostScope scope(host);
    auto clip = Load(fixture.MakeWave("mono.wav", 1.0, 1));
    host.selected = {clip.get()};
    EXPECT_FALSE(clip->IsCommandEnabled(15006));
    EXPECT_FALSE(clip->IsCommandEnabled(15007));
    clip->SetChannelFlags(1, true);
    EXPECT_EQ(clip->GetChannelFlags(), 3);
    EXPECT_EQ(fixture.undo.CanUndo(), 0);
}

TEST(AudioClipCommands, QuickFadesAndNormalizeToggleFromTheClickedClip)
{
    AudioFixture fixture;
    FakeHost host;
    HostScope scope(host);
    auto a = Load(fixture.MakeWave("a.wav", 1.0));
    auto b = Load(fixture.MakeWave("b.wav", 1.0));
    host.selected = {a.get(), b.get()};
    struct Case
    {
        int command;
        bool (*read)(CAudioClip&);
    };
    const Case cases[] = {
        {15003, [](CAudioClip& c) { return c.GetSound()->UsingQuickFadeIn(); }},
        {15004, [](CAudioClip& c) { return c.GetSound()->UsingQuickFadeOut(); }},
        {15008, [](CAudioClip& c) { return c.IsNormalized(); }},
    };
    for (const Case& c : cases)
    {
        const TAudioClipState beforeA = StateOf(*a);
        const TAudioClipState beforeB = StateOf(*b);
        EXPECT_TRUE(a->HandleMenuCommand(c.command));
        EXPECT_TRUE(c.read(*a)) << c.command;
        EXPECT_TRUE(c.read(*b)) << c.command;
        fixture.undo.Undo(); // one step for both clips
        EXPECT_TRUE(SameBytes(StateOf(*a), beforeA)) << c.command;
        EXPECT_TRUE(SameBytes(StateOf(*b), beforeB)) << c.command;
        fixture.undo.Redo();
        EXPECT_TRUE(a->HandleMenuCommand(c.command)); // the opposite of the clicked clip's
        EXPECT_FALSE(c.read(*a)) << c.command;
        EXPECT_FALSE(c.read(*b)) << c.command;
    }
    // Without a selection nothing happens.
    host.selected.clear();
    a->HandleMenuCommand(15003);
    EXPECT_FALSE(a->GetSound()->UsingQuickFadeIn());
    fixture.undo.ClearUndoHistory();
}

TEST(AudioClipCommands, EnabledCommandsAndDelegatedOnes)
{
    AudioFixture fixture;
    FakeHost host;
    HostScope scope(host);
    auto clip = Load(fixture.MakeWave("c.wav", 1.0));
    struct Case
    {
        int id;
        bool enabled;
    };
    const Case cases[] = {{1, true},     {3, false},    {5, false},    {6, true},     {13, true},
                          {15003, true}, {15008, true}, {15012, true}, {15019, false}, {15020, true},
                          {15024, true}, {15025, true}, {15040, true}, {15045, false}, {15048, false},
                          {19022, true}, {2, false},    {15026, false}, {15999, false}};
    for (const Case& c : cases)
        EXPECT_EQ(clip->IsCommandEnabled(c.id), c.enabled) << c.id;
    host.canConvert = true;
    host.libraryBusy = true;
    EXPECT_TRUE(clip->IsCommandEnabled(15019));
    EXPECT_FALSE(clip->IsCommandEnabled(15020));

    host.editorClip = clip.get();
    for (int id : {15018, 15019, 15020, 15026, 19022})
        EXPECT_TRUE(clip->HandleMenuCommand(id)) << id;
    EXPECT_EQ(host.calls, (std::vector<std::string>{"reverse", "toMIDI", "import", "stems", "sample"}));

    // No editor set: a message and the preferences' page 1.
    RecordingBoxes boxes;
    host.calls.clear();
    EXPECT_TRUE(clip->HandleMenuCommand(15024));
    EXPECT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"prefs1"}));
}

TEST(AudioClipCrop, ResetCropShowsWholeLoopsAndLoopToTrimFollowsTheCrop)
{
    AudioFixture fixture;
    auto clip = Load(fixture.MakeWave("loop.wav", 2.0));
    clip->SetLoopPoints(0.0, 1000.0, false, false);
    clip->SetLengthInLoops(2.5, false);
    clip->SetVirtualTimeStart(300.0, false, true);
    const TAudioClipState before = StateOf(*clip);
    clip->ResetCrop();
    EXPECT_NEAR(clip->GetVirtualTimeStart(), 0.0, 0.5);
    EXPECT_NEAR(clip->GetNumLoops(), 3.0, 0.01);
    ASSERT_EQ(fixture.undo.CanUndo(), 1);
    fixture.undo.Undo();
    EXPECT_TRUE(SameBytes(StateOf(*clip), before));
    fixture.undo.ClearUndoHistory();

    auto trim = Load(fixture.MakeWave("trim.wav", 2.0));
    trim->SetVirtualTimeStart(400.0, false, true);
    trim->SetLength(900.0, false);
    const TAudioClipState untrimmed = StateOf(*trim);
    trim->SetLoopToTrim();
    EXPECT_NEAR(trim->GetLoopStart(), 400.0, 0.5);
    EXPECT_NEAR(trim->GetLoopEnd(), 1300.0, 0.5);
    ASSERT_EQ(fixture.undo.CanUndo(), 1);
    trim->SetLoopToTrim(); // the loop is the trim already: no new step
    EXPECT_EQ(fixture.undo.CanUndo(), 1);
    fixture.undo.Undo();
    EXPECT_TRUE(SameBytes(StateOf(*trim), untrimmed));
    fixture.undo.ClearUndoHistory();

    // A clip without a sound ignores every operation.
    CAudioClip empty;
    empty.TrimSilence();
    empty.ResetCrop();
    empty.SetLoopToTrim();
    empty.SetNormalized(true, true);
    EXPECT_FALSE(empty.HasProcessing());
    EXPECT_EQ(fixture.undo.CanUndo(), 0);
}

TEST(AudioClipWarp, WarpingIsOneNamedStepAndMarkersGo)
{
    AudioFixture fixture;
    FakeHost host;
    HostScope scope(host);
    auto clip = Load(fixture.MakeWave("w.wav", 2.0));
    const TAudioClipState before = StateOf(*clip);
    ASSERT_TRUE(clip->SetWarping(true, true));
    EXPECT_TRUE(clip->UsesWarpMarkers());
    ASSERT_EQ(fixture.undo.CanUndo(), 1);
    fixture.undo.Undo();
    EXPECT_TRUE(SameBytes(StateOf(*clip), before));
    EXPECT_FALSE(clip->UsesWarpMarkers());
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "releaseWarp"), 1);

    clip->GetSound()->AddWarpMarker(100.0, 120.0, 0);
    clip->GetSound()->AddWarpMarker(600.0, 650.0, 0);
    ASSERT_GT(clip->GetSound()->NumWarpMarkers(), 0);
    clip->RemoveAllWarpMarkers();
    EXPECT_EQ(clip->GetSound()->NumWarpMarkers(), 0);
    fixture.undo.ClearUndoHistory();
}
