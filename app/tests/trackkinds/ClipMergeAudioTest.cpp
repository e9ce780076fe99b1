// Merging audio clips: the merge file's name is one safe name part in the
// project's folder; a clip whose sound is missing is refused by name and
// nothing changes; a cancelled render leaves no file and the clips as they
// were; a finished merge gives a 32-bit float file that sox reads, on the
// lowest lane, and removes the clips; the merged clip carries the clips'
// envelopes and the quick fades of its outer edges.
#include "AudioTrackTestSupport.h"

#include "CAudioClip.h"
#include "CLane.h"

#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/tempo/CEnvelope.h"
#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using kindstest::KindsWorld;

namespace
{
struct Folder
{
    Folder()
    {
        path = fs::temp_directory_path() / ("pv-merge-" + std::to_string(::getpid()));
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    std::string Sine(const char* name, double seconds, int frequency)
    {
        const std::string file = (path / name).string();
        const std::string command = "sox -n -r 44100 -c 2 -b 16 '" + file + "' synth " + std::to_string(seconds) +
                                    " sine " + std::to_string(frequency) + " 2>/dev/null";
        return std::system(command.c_str()) == 0 ? file : std::string();
    }
    fs::path path;
};

std::string RunTool(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r"))
    {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        pclose(pipe);
    }
    return out;
}

CAudioClip* ClipOf(const std::string& file)
{
    auto* clip = new CAudioClip();
    if (!clip->LoadFromFile(file.c_str(), false, false, true))
        return clip;
    return clip;
}

struct MergeWorld : KindsWorld
{
    explicit MergeWorld(const Folder& folder)
    {
        project.folder = folder.path.string() + "/";
        project.addClip = [](CTrack* track, const std::string& file, double at) -> ITrackClip* {
            CAudioClip* clip = ClipOf(file);
            clip->AddReference();
            const bool ok = track->AddClip(clip, at, true, 0);
            clip->ReleaseReference();
            return ok ? clip : nullptr;
        };
    }
    ~MergeWorld() { undo.ClearUndoHistory(); }
};
} // namespace

TEST(ClipMergeAudio, MergeFileNamesStayInTheFolder)
{
    Folder folder;
    const std::string base = folder.path.string() + "/";
    EXPECT_EQ(base + "Merge Clip 3.wav", CAudioTrack::MergeFilePath(base, "3"));
    EXPECT_EQ(base + "Merge Clip _.._x.wav", CAudioTrack::MergeFilePath(base, "/../x"));
    EXPECT_EQ(base + "Merge Clip a_b.wav", CAudioTrack::MergeFilePath(base, "a\\b"));
    std::FILE* taken = std::fopen((base + "Merge Clip 3.wav").c_str(), "w");
    ASSERT_NE(nullptr, taken);
    std::fclose(taken);
    EXPECT_EQ(base + "Merge Clip 3-2.wav", CAudioTrack::MergeFilePath(base, "3"));
}

TEST(ClipMergeAudio, AClipWithoutItsSoundIsRefusedAndNothingChanges)
{
    Folder folder;
    MergeWorld w(folder);
    CAudioTrack& t = w.AddAudio();
    const std::string file = folder.Sine("a.wav", 1.0, 440);
    ASSERT_FALSE(file.empty());
    CAudioClip* loaded = ClipOf(file);
    loaded->AddReference();
    ASSERT_TRUE(t.AddClip(loaded, 0.0, false, 0));
    auto* empty = new CAudioClip(); // no sound: its file is gone
    empty->AddReference();
    const int files = static_cast<int>(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()));
    EXPECT_EQ(nullptr, t.MergeClips({loaded, empty}, nullptr, true, true));
    EXPECT_EQ(1, t.GetClipCount());
    EXPECT_EQ(files, static_cast<int>(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator())));
    loaded->ReleaseReference();
    empty->ReleaseReference();
}

TEST(ClipMergeAudio, ACancelledMergeLeavesNoFileAndTheClipsAsTheyWere)
{
    Folder folder;
    MergeWorld w(folder);
    CAudioTrack& t = w.AddAudio();
    CAudioClip* a = ClipOf(folder.Sine("a.wav", 2.0, 440));
    CAudioClip* b = ClipOf(folder.Sine("b.wav", 2.0, 660));
    for (CAudioClip* c : {a, b})
        c->AddReference();
    ASSERT_TRUE(t.AddClip(a, 0.0, false, 0));
    ASSERT_TRUE(t.AddClip(b, 1500.0, false, 0));
    static_cast<ITrackClip*>(b)->SetMuted(true, false, true);
    w.project.cancelAfterPolls = 0;
    EXPECT_EQ(nullptr, t.MergeClips({a, b}, nullptr, true, true));
    EXPECT_EQ(2, t.GetClipCount());
    EXPECT_TRUE(b->IsMuted());
    EXPECT_FALSE(a->IsMuted());
    EXPECT_FALSE(fs::exists(folder.path / ("Merge Clip " + std::string(t.numberText) + ".wav")));
    for (CAudioClip* c : {a, b})
        c->ReleaseReference();
}

TEST(ClipMergeAudio, AFinishedMergeIsAFloatFileOnTheLowestLane)
{
    Folder folder;
    MergeWorld w(folder);
    CAudioTrack& t = w.AddAudio();
    t.InsertLane(false, false, -1, false, -1, false, false);
    CAudioClip* a = ClipOf(folder.Sine("a.wav", 1.0, 440));
    CAudioClip* b = ClipOf(folder.Sine("b.wav", 1.0, 660));
    for (CAudioClip* c : {a, b})
        c->AddReference();
    ASSERT_TRUE(t.AddClip(a, 0.0, false, 1));
    ASSERT_TRUE(t.AddClip(b, 1000.0, false, 0));
    std::vector<ITrackClip*> selection{a, b};
    ITrackClip* merged = t.MergeClips({a, b}, &selection, true, true);
    ASSERT_NE(nullptr, merged);
    EXPECT_TRUE(selection.empty());
    ASSERT_EQ(1, t.GetClipCount());
    EXPECT_EQ(t.GetLane(0)->laneID, merged->GetLaneID());
    ASSERT_EQ(1u, w.project.rendered.size());
    const std::string info = RunTool("soxi '" + w.project.rendered[0] + "'");
    EXPECT_NE(std::string::npos, info.find("32-bit Floating Point")) << info;
    EXPECT_NE(std::string::npos, info.find("Channels       : 2")) << info;
    EXPECT_NE(std::string::npos, info.find("44100")) << info;
    for (CAudioClip* c : {a, b})
        c->ReleaseReference();
}

TEST(ClipMergeAudio, TheMergedClipKeepsTheClipsEnvelopesAndOuterQuickFades)
{
    Folder folder;
    MergeWorld w(folder);
    CAudioTrack& t = w.AddAudio();
    CAudioClip* a = ClipOf(folder.Sine("a.wav", 1.0, 440));
    CAudioClip* b = ClipOf(folder.Sine("b.wav", 1.0, 660));
    for (CAudioClip* c : {a, b})
        c->AddReference();
    ASSERT_TRUE(t.AddClip(a, 0.0, false, 0));
    ASSERT_TRUE(t.AddClip(b, 1000.0, false, 0));
    // a starts the merge with a quick fade-in; b's quick fade-in lies inside it.
    a->SetQuickFade(true, true, false);
    b->SetQuickFade(true, true, false);
    CEnvelope* volume = b->GetEnvelope(0);
    ASSERT_NE(nullptr, volume);
    const double origin = volume->GetEnvelopeStartMs();
    const double plain = volume->GetValueAtTimeOffset(origin);
    ASSERT_GE(volume->Insert(origin + 500.0, 0.25, 0, EnvLineLinear, 0.5, 0.5, true), 0);
    const double atHalf = volume->GetValueAtTimeOffset(origin + 500.0);

    ITrackClip* merged = t.MergeClips({a, b}, nullptr, true, true);
    ASSERT_NE(nullptr, merged);
    auto* clip = dynamic_cast<CAudioClip*>(merged);
    ASSERT_NE(nullptr, clip);
    ASSERT_NE(nullptr, clip->GetSound());
    EXPECT_TRUE(clip->GetSound()->UsingQuickFadeIn());
    EXPECT_FALSE(clip->GetSound()->UsingQuickFadeOut());
    CEnvelope* carried = clip->GetEnvelope(0);
    ASSERT_NE(nullptr, carried);
    const double start = carried->GetEnvelopeStartMs();
    EXPECT_NEAR(atHalf, carried->GetValueAtTimeOffset(start + 1500.0), 1e-3) << "b's shape at b's place";
    EXPECT_NEAR(plain, carried->GetValueAtTimeOffset(start + 500.0), 1e-3) << "a had none";
    // The render played the bare sounds: b's middle is as loud as a's.
    const auto peak = [&](const char* from) {
        const std::string stat = RunTool("sox '" + w.project.rendered.at(0) + "' -n trim " + from + " 0.1 stat");
        const std::size_t at = stat.find("Maximum amplitude:");
        return at == std::string::npos ? -1.0 : std::atof(stat.c_str() + at + 18);
    };
    const double first = peak("0.45");
    const double second = peak("1.45");
    ASSERT_GT(first, 0.1);
    EXPECT_NEAR(1.0, second / first, 0.05);
    for (CAudioClip* c : {a, b})
        c->ReleaseReference();
}
