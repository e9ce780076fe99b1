// A real audio clip on an audio track: the clip and the track follow one
// reference rule, so adding, removing and deleting the track free
// the clip exactly once, whoever lets go last.
#include "AudioTrackTestSupport.h"

#include "CAudioClip.h"
#include "CAudioTrackClips.h"

#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
struct WaveFile
{
    WaveFile()
    {
        dir = fs::temp_directory_path() / ("pv-kinds-clip-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        path = (dir / "Beat 01.wav").string();
        ok = std::system(("sox -n -r 44100 -c 2 -b 16 '" + path + "' synth 1 sine 440").c_str()) == 0;
    }
    ~WaveFile() { fs::remove_all(dir); }
    fs::path dir;
    std::string path;
    bool ok = false;
};
} // namespace

TEST(AudioTrackRealClips, AddRemoveAndTrackDeletionFreeTheClipOnce)
{
    WaveFile wave;
    ASSERT_TRUE(wave.ok);
    const int before = CClip::LiveClipCount();
    {
        kindstest::KindsWorld w;
        CAudioTrack& t = w.AddAudio();
        auto* clip = new CAudioClip();
        ASSERT_TRUE(clip->LoadFromFile(wave.path.c_str(), false, false, true));
        EXPECT_TRUE(clip->IsAudioLoaded());
        clip->AddReference(); // the test's own
        ASSERT_TRUE(t.AddClip(clip, 500.0, true, 0));
        EXPECT_EQ(1, t.GetClipCount());
        EXPECT_EQ(&t, clip->GetTrack());

        t.RemoveClip(clip, true);
        EXPECT_EQ(0, t.GetClipCount());
        EXPECT_EQ(nullptr, clip->GetTrack());

        // Back on the track; the test lets go, the track and the undo records keep it alive.
        ASSERT_TRUE(t.AddClip(clip, 750.0, false, 0));
        EXPECT_EQ(1, t.GetClipCount());
        clip->ReleaseReference();
        EXPECT_EQ(before + 1, CClip::LiveClipCount());

        // A whole copy is a second live clip with its own sound.
        IAudioTrackClip* copy = clip->CopyWhole();
        ASSERT_NE(nullptr, copy);
        EXPECT_NE(clip->GetSound(), copy->GetSound());
        copy->AddReference();
        EXPECT_EQ(before + 2, CClip::LiveClipCount());
        copy->ReleaseReference();
        EXPECT_EQ(before + 1, CClip::LiveClipCount());
    }
    // The track, then the undo records let go: nothing is left and nothing was freed twice.
    EXPECT_EQ(before, CClip::LiveClipCount());
}

TEST(AudioTrackRealClips, TheTrackLoadsItsClipsAsAudioClips)
{
    CAudioClip::InstallTrackClipFactory();
    ASSERT_NE(nullptr, AudioClipFactory());
    IAudioTrackClip* made = AudioClipFactory()->CreateForLoad();
    ASSERT_NE(nullptr, made);
    EXPECT_NE(nullptr, dynamic_cast<CAudioClip*>(made->AsTrackClip()));
    EXPECT_EQ(0, made->GetClipKind());
    made->AddReference();
    made->ReleaseReference();
    AudioClipFactory() = nullptr;
}
