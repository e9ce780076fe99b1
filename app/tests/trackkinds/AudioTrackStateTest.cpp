// The audio track's state record and undo: equal states record nothing,
// an undo restores the input and the tuner without a new step, and a deleted
// track comes back on its engine id.
#include "AudioTrackTestSupport.h"

#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdlib.h>

using kindstest::KindsWorld;

TEST(AudioTrackState, NewTrackIsKindZeroWithNoInputChosen)
{
    KindsWorld w;
    CAudioTrack& t = w.AddAudio();
    EXPECT_EQ(0, t.GetKind());
    EXPECT_EQ(-1, t.GetInputDevice());
    EXPECT_EQ(2, t.GetInputChannels());
    EXPECT_EQ(0, t.GetInputDriverType());
    EXPECT_FALSE(t.IsArmedFlag());
    EXPECT_DOUBLE_EQ(1.0, t.GetInputLevel());
    ASSERT_NE(nullptr, t.GetEngineTrack());
}

TEST(AudioTrackState, TwoCapturesOfOneStateAreEqualAndNothingIsRecorded)
{
    KindsWorld w;
    CAudioTrack& t = w.AddAudio();
    EXPECT_TRUE(t.CaptureState() == t.CaptureState());
    const int before = w.undo.NumUndoNodes();
    t.SaveUndoState();
    EXPECT_FALSE(t.AddUndo(true, "UNDO_MonitorOn", false));
    EXPECT_EQ(before, w.undo.NumUndoNodes());
    EXPECT_TRUE(t.AddUndo(true, "UNDO_MonitorOn", true));
    EXPECT_EQ(before + 1, w.undo.NumUndoNodes());
}

TEST(AudioTrackState, MonitoringAndTunerUndoRestoreWithoutANewStep)
{
    KindsWorld w;
    CAudioTrack& t = w.AddAudio();
    t.SetMonitoring(true, true);
    EXPECT_TRUE(t.IsMonitoring());
    t.SetTunerShown(true, true);
    EXPECT_TRUE(t.IsTunerShown());
    const int nodes = w.undo.NumUndoNodes();

    w.undo.Undo();
    EXPECT_FALSE(t.IsTunerShown());
    EXPECT_TRUE(t.IsMonitoring());
    w.undo.Undo();
    EXPECT_FALSE(t.IsMonitoring());
    EXPECT_EQ(nodes, w.undo.NumUndoNodes());
    w.undo.Redo();
    EXPECT_TRUE(t.IsMonitoring());
}

TEST(AudioTrackState, DeleteAndRestoreKeepTheEngineTrackID)
{
    KindsWorld w;
    CAudioTrack& t = w.AddAudio();
    const std::uint32_t id = t.GetEngineTrack()->GetTrackID();
    t.SetVolume(0.5, false);
    t.OnDelete(false);
    EXPECT_EQ(nullptr, t.GetEngineTrack());
    t.OnUnDelete();
    ASSERT_NE(nullptr, t.GetEngineTrack());
    EXPECT_EQ(id, t.GetEngineTrack()->GetTrackID());
    EXPECT_DOUBLE_EQ(0.5, t.GetVolume());
}

TEST(AudioTrackState, AMissingFrozenFileIsNeverRenderedAtThePathFromTheFile)
{
    char pattern[] = "/tmp/pvfrozen-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string root = pattern;
    std::filesystem::create_directories(root + "/project");
    std::filesystem::create_directories(root + "/elsewhere");
    const std::string stored = root + "/elsewhere/victim.wav";
    {
        // While a project loads, the freeze waits and then renders.
        KindsWorld w;
        w.project.folder = root + "/project/";
        CAudioTrack& t = w.AddAudio();
        w.project.loading = true;
        std::snprintf(t.frozenFilePath, sizeof t.frozenFilePath, "%s", stored.c_str());
        TAudioTrackState state = t.CaptureState();
        state.track.frozen = true;
        t.ApplyState(state);
        t.Chill(false);
        EXPECT_FALSE(std::filesystem::exists(stored));
        EXPECT_NE(stored, std::string(t.frozenFilePath));
        if (t.frozenFilePath[0] != '\0')
        {
            EXPECT_EQ(0u, std::string(t.frozenFilePath).rfind(root + "/project/", 0)) << t.frozenFilePath;
        }
    }
    {
        // A file of that name beside the project is taken instead.
        KindsWorld w;
        w.project.folder = root + "/project/";
        mixpass::writeWave(root + "/project/victim.wav", 44100, 441, [](int) { return 0; });
        CAudioTrack& t = w.AddAudio();
        std::snprintf(t.frozenFilePath, sizeof t.frozenFilePath, "%s", stored.c_str());
        TAudioTrackState state = t.CaptureState();
        state.track.frozen = true;
        t.ApplyState(state);
        EXPECT_EQ(root + "/project/victim.wav", std::string(t.frozenFilePath));
        EXPECT_FALSE(std::filesystem::exists(stored));
    }
    std::filesystem::remove_all(root);
}

TEST(AudioTrackState, DuplicatingAFrozenTrackWhoseFileIsGoneCopiesNothing)
{
    KindsWorld w;
    CAudioTrack& t = w.AddAudio();
    t.frozen = true;
    std::snprintf(t.frozenFilePath, sizeof t.frozenFilePath, "%s", "/nonexistent/Frozen Track 1 [1].wav");
    std::unique_ptr<CTrack> copy(t.Duplicate(-1, nullptr));
    ASSERT_NE(nullptr, copy);
    auto* audio = dynamic_cast<CAudioTrack*>(copy.get());
    ASSERT_NE(nullptr, audio);
    EXPECT_STREQ("", audio->frozenFilePath);
    EXPECT_TRUE(w.project.rendered.empty());
}

TEST(AudioTrackState, AFaderDragIsOneUndoStepEndingAtItsLastValue)
{
    KindsWorld w;
    CAudioTrack& t = w.AddAudio();
    const double start = t.GetVolume();
    const int nodes = w.undo.NumUndoNodes();
    t.SetVolumeFromSlider(0.5);
    t.SetVolumeFromSlider(0.3);
    EXPECT_EQ(nodes + 1, w.undo.NumUndoNodes());
    w.undo.Undo();
    EXPECT_DOUBLE_EQ(start, t.GetVolume());
    w.undo.Redo();
    EXPECT_DOUBLE_EQ(0.3, t.GetVolume());
}
