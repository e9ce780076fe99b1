// Audio clip processing against sox: a reversed clip's file equals
// `sox reverse` of its audio, lands in the project folder under a numbered
// safe name and never overwrites a file; normalising a clip peaking at 0.5
// applies the gain `sox stat` gives; the selection commands undo and redo.
#include "EditTestSupport.h"

#include "CAudioClip.h"

#include "tonehub/sounds/CPCMSound.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <unistd.h>

namespace fs = std::filesystem;
using edittest::EditWorld;

namespace
{
std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r"))
    {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        ::pclose(pipe);
    }
    return out;
}

// A value of `sox ... stat` ("Maximum amplitude:  0.5").
double Stat(const std::string& output, const std::string& name)
{
    std::smatch m;
    if (std::regex_search(output, m, std::regex(name + ":\\s*(-?[0-9.eE+-]+)")))
        return std::stod(m[1]);
    return -1.0;
}

struct Folder
{
    Folder()
    {
        dir = fs::temp_directory_path() / ("pv-editing-process-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "project");
    }
    ~Folder() { fs::remove_all(dir); }
    // format: "-c 2 -b 16"; effects: "synth 0.5 sine 440 vol 0.5".
    std::string Make(const std::string& name, const std::string& format, const std::string& effects)
    {
        const std::string path = (dir / name).string();
        std::system(("sox -n -r 44100 " + format + " '" + path + "' " + effects + " >/dev/null 2>&1").c_str());
        return path;
    }
    fs::path dir;
};

CAudioClip* ClipOf(EditWorld& w, CTrack* track, const std::string& path, double start)
{
    auto* clip = new CAudioClip();
    EXPECT_TRUE(clip->LoadFromFile(path.c_str(), false, false, true)) << path;
    EXPECT_TRUE(track->AddClip(clip, start, false, 0));
    w.editor.SelectClip(clip, false);
    return clip;
}
} // namespace

TEST(AudioClipProcessing, ReverseEqualsSoxReverseInANewNumberedFile)
{
    struct Case
    {
        const char* format;
        const char* synth;
        int channels;
    };
    // A mono ramp reverses sample by sample; stereo frame by frame, channels in place.
    const Case cases[] = {{"-c 1 -b 16", "synth 0.3 sawtooth 50", 1},
                          {"-c 2 -b 24", "synth 0.5 sine 300 sine 1000", 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.synth);
        Folder folder;
        EditWorld w;
        const std::string project = (folder.dir / "project").string();
        w.editor.SetProjectFolder(project);
        // A file name of its own per case: the engine remembers sounds by path.
        const std::string sourceCopy = (folder.dir / ("c" + std::to_string(c.channels)) / "Take.wav").string();
        fs::create_directories(fs::path(sourceCopy).parent_path());
        folder.Make(fs::path(sourceCopy).lexically_relative(folder.dir).string(), c.format, c.synth);
        CTrack* track = w.Append(kTrackAudio);
        CAudioClip* clip = ClipOf(w, track, sourceCopy, 250.0);
        // A file of the would-be name already there is kept.
        const std::string taken = (fs::path(project) / "Take Reversed [1].wav").string();
        std::ofstream(taken) << "keep";
        const auto before = w.SavedTracks();

        CClip* reversed = w.editor.CreateReverseAudioClip(clip);
        ASSERT_NE(nullptr, reversed);
        ASSERT_EQ(1u, w.editor.GetNewRecordingFiles().size());
        const std::string made = w.editor.GetNewRecordingFiles().front();
        EXPECT_EQ(fs::path(project), fs::path(made).parent_path()) << "inside the project folder";
        EXPECT_TRUE(std::regex_match(fs::path(made).filename().string(), std::regex("Take Reversed \\[[0-9]+\\]\\.wav")))
            << made;
        std::ifstream keep(taken);
        std::string kept;
        keep >> kept;
        EXPECT_EQ("keep", kept) << "an existing file is never overwritten";
        EXPECT_TRUE(fs::exists(sourceCopy)) << "the source stays";

        // The file: 32-bit float, its channels, and sox's reverse of the source.
        const std::string info = Shell("soxi '" + made + "'");
        EXPECT_NE(std::string::npos, info.find("32-bit Floating Point PCM")) << info;
        EXPECT_NE(std::string::npos, info.find("Channels       : " + std::to_string(c.channels))) << info;
        const std::string reference = (folder.dir / "reference.wav").string();
        Shell("sox '" + sourceCopy + "' -e floating-point -b 32 '" + reference + "' reverse");
        const std::string stat = Shell("sox -m -v 1 '" + made + "' -v -1 '" + reference + "' -n stat");
        EXPECT_NEAR(0.0, Stat(stat, "Maximum amplitude"), 1e-6) << stat;
        EXPECT_NEAR(0.0, Stat(stat, "Minimum amplitude"), 1e-6) << stat;

        // The reversed clip takes the clip's place; undo and redo give the same bytes.
        EXPECT_EQ(1, track->GetClipCount());
        EXPECT_EQ(reversed, dynamic_cast<CClip*>(track->GetClip(0)));
        EXPECT_NEAR(250.0, reversed->GetStartTime(false), 0.5);
        const auto after = w.SavedTracks();
        w.ExpectUndoRedo(before, after);
    }
}

TEST(AudioClipProcessing, AFailedReverseLeavesTheProjectAndNoFile)
{
    Folder folder;
    EditWorld w;
    std::vector<std::string> errors;
    EditUserHooks hooks;
    hooks.showError = [&](const char* title, const std::string& body) { errors.push_back(std::string(title) + body); };
    w.editor.SetUserHooks(hooks);
    const std::string missingFolder = (folder.dir / "gone").string();
    w.editor.SetProjectFolder(missingFolder);
    const std::string path = folder.Make("Take.wav", "-c 1", "synth 0.2 sine 440");
    CTrack* track = w.Append(kTrackAudio);
    CAudioClip* clip = ClipOf(w, track, path, 0.0);
    const auto before = w.SavedTracks();
    EXPECT_EQ(nullptr, w.editor.CreateReverseAudioClip(clip));
    EXPECT_EQ(before, w.SavedTracks());
    EXPECT_EQ(1u, errors.size());
    EXPECT_FALSE(fs::exists(missingFolder));
    EXPECT_TRUE(w.editor.GetNewRecordingFiles().empty());
}

TEST(AudioClipProcessing, SafeNamesAreOnePathComponent)
{
    struct Case
    {
        const char* name;
        const char* safe;
    };
    const Case cases[] = {{"Take", "Take"},      {"../../etc/passwd", "_.._etc_passwd"}, {"..", "Clip"},
                          {"", "Clip"},          {"a\\b:c", "a_b_c"},                     {" .hidden", "hidden"},
                          {"Vox 2.", "Vox 2"}};
    for (const Case& c : cases)
        EXPECT_EQ(c.safe, CProjectEditor::SafeNameComponent(c.name)) << c.name;
}

TEST(AudioClipProcessing, NormaliseAppliesTheGainSoxMeasures)
{
    Folder folder;
    EditWorld w;
    const std::string half = folder.Make("Half.wav", "-c 2 -b 16", "synth 0.5 sine 440 vol 0.5");
    const std::string full = folder.Make("Full.wav", "-c 1 -b 16", "synth 0.5 square 100 vol 0.999");
    const double peak = Stat(Shell("sox '" + half + "' -n stat"), "Maximum amplitude");
    ASSERT_GT(peak, 0.4);
    CTrack* track = w.Append(kTrackAudio);
    CAudioClip* a = ClipOf(w, track, half, 0.0);
    CAudioClip* b = ClipOf(w, track, full, 1000.0);
    const auto before = w.SavedTracks();

    w.editor.NormalizeSelectedClips(true);
    EXPECT_TRUE(a->normalized);
    EXPECT_NEAR(1.0 / peak, a->GetSound()->GetNormalizeVolume(), 0.01);
    EXPECT_NEAR(2.0, a->GetSound()->GetNormalizeVolume(), 0.01);
    EXPECT_TRUE(b->GetSound()->GetNormalizeVolume() == 0.0 || std::fabs(b->GetSound()->GetNormalizeVolume() - 1.0) < 0.01)
        << "a clip at full scale keeps no gain";
    const auto after = w.SavedTracks();
    w.ExpectUndoRedo(before, after);

    w.editor.NormalizeSelectedClips(false);
    EXPECT_FALSE(a->normalized);
    EXPECT_EQ(0.0, a->GetSound()->GetNormalizeVolume());
}

TEST(AudioClipProcessing, SelectionCommandsActOnClipsWhoseStateDiffers)
{
    Folder folder;
    EditWorld w;
    const std::string stereo = folder.Make("S.wav", "-c 2", "synth 0.2 sine 440");
    CTrack* track = w.Append(kTrackAudio);
    CAudioClip* a = ClipOf(w, track, stereo, 0.0);
    CAudioClip* b = ClipOf(w, track, stereo, 500.0);
    EXPECT_FALSE(w.editor.SelectionHasQuickFadeIn());
    w.editor.QuickFadeInSelectedClips(true);
    EXPECT_TRUE(w.editor.SelectionHasQuickFadeIn());
    a->GetSound()->SetQuickFadeIn(false);
    EXPECT_FALSE(w.editor.SelectionHasQuickFadeIn()) << "one clip without it: no tick";

    w.editor.SetSelectClipChannelFlags(0);
    EXPECT_EQ(3, b->GetSound()->GetChannelFlags()) << "never no channel";
    w.editor.SetSelectClipChannelFlags(2);
    EXPECT_EQ(2, b->GetSound()->GetChannelFlags());

    const auto before = w.SavedTracks();
    w.editor.LockSelectedClips(true);
    EXPECT_TRUE(a->IsLocked());
    EXPECT_TRUE(b->IsLocked());
    EXPECT_FALSE(w.editor.CanCutOrDelete());
    const auto after = w.SavedTracks();
    w.ExpectUndoRedo(before, after);
}

TEST(AudioClipProcessing, PhaseInversionChangesOnlyTheClipsWhosePhaseDiffers)
{
    struct Case
    {
        const char* name;
        int requested;
        int expected;
    };
    // b starts with its left channel inverted.
    const Case cases[] = {
        {"left", 1, 1}, {"right", 2, 2}, {"both", 3, 3}, {"none", 0, 0}, {"higher bits ignored", 7, 3},
    };
    Folder folder;
    const std::string stereo = folder.Make("P.wav", "-c 2", "synth 0.2 sine 440");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EditWorld w;
        CTrack* track = w.Append(kTrackAudio);
        CAudioClip* a = ClipOf(w, track, stereo, 0.0);
        CAudioClip* b = ClipOf(w, track, stereo, 500.0);
        b->SetPhaseInvertFlags(1, false);
        CAudioClip* unselected = new CAudioClip();
        ASSERT_TRUE(unselected->LoadFromFile(stereo.c_str(), false, false, true));
        ASSERT_TRUE(track->AddClip(unselected, 1000.0, false, 0));
        w.undo.ClearUndoHistory();
        const auto before = w.SavedTracks();

        w.editor.SetSelectClipPhase(c.requested);
        EXPECT_EQ(c.expected, a->GetPhaseInvertFlags());
        EXPECT_EQ(c.expected, b->GetPhaseInvertFlags());
        EXPECT_EQ(0, unselected->GetPhaseInvertFlags()) << "only the selection changes";
        ASSERT_TRUE(w.undo.CanUndo());
        EXPECT_STREQ("UNDO_InvertClipPhase", w.undo.GetUndoSetName());
        const auto after = w.SavedTracks();
        w.ExpectUndoRedo(before, after);

        w.undo.Undo();
        EXPECT_EQ(0, a->GetPhaseInvertFlags());
        EXPECT_EQ(1, b->GetPhaseInvertFlags()) << "undo gives each clip its own phase back";
        w.undo.Redo();
        // Asking again for what every clip has records nothing.
        w.undo.ClearUndoHistory();
        w.editor.SetSelectClipPhase(c.requested);
        EXPECT_FALSE(w.undo.CanUndo());
    }
}
