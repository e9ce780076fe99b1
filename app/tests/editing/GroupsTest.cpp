// Track groups and clip groups made and dissolved on real tracks and clips,
// each one undo step that undoes to the saved bytes.
#include "EditTestSupport.h"

#include "CGroupManager.h"
#include "ClipServices.h"
#include "TrackServices.h"

#include "../tracks/AudioTrackTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct GroupWorld : edittest::SoundWorld
{
    GroupWorld() : SoundWorld("Hit", "-c 1", "synth 0.5 sine 440")
    {
        Tracks().trackGroups = &trackGroups;
        Clips().clipGroups = &clipGroups;
    }
    ~GroupWorld()
    {
        editor.DeselectClips();
        undo.ClearUndoHistory();
        editList.ReleaseAll();
        Tracks().trackGroups = nullptr;
        Clips().clipGroups = nullptr;
    }
    // A track of a kind the factory does not make (video, text), on the audio path.
    CTrack* AppendOfKind(int kind)
    {
        auto* track = new audiotest::AudioTrack(kind);
        track->SetMixerTrack(std::make_unique<audiotest::EngineStrip>(*track));
        editList.InsertTrack(track, -1);
        return track;
    }
    CTrackGroupManager trackGroups;
    CClipGroupManager clipGroups;
};
} // namespace

TEST(Groups, LinkingClipsIsOneUndoStepAndALoneClipStaysUnlinked)
{
    GroupWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* a = w.Append(kTrackAudio);
    CTrack* b = w.Append(kTrackAudio);
    CClip* one = w.Clip(a, 0, -1.0, true);
    CClip* two = w.Clip(b, 1000, -1.0, true);
    CClip* lone = w.Clip(b, 4000);

    const auto before = w.SavedTracks();
    w.editor.GroupSelectedClips();
    ASSERT_NE(0u, one->GetGroup());
    EXPECT_EQ(one->GetGroup(), two->GetGroup());
    EXPECT_EQ(0u, lone->GetGroup());
    EXPECT_STREQ("UNDO_GroupClips", w.undo.GetUndoSetName());
    const auto after = w.SavedTracks();
    w.ExpectUndoRedo(before, after);

    // One selected clip: the group of one is dissolved again.
    w.editor.DeselectClips();
    w.editor.SelectClip(lone, false);
    w.editor.GroupSelectedClips();
    EXPECT_EQ(0u, lone->GetGroup());
    EXPECT_NE(lone->GetGroup(), one->GetGroup());
}

TEST(Groups, UnlinkingTakesTheSelectedClipsOutAndDeselectsEverything)
{
    GroupWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* a = w.Append(kTrackAudio);
    CClip* one = w.Clip(a, 0, -1.0, true);
    CClip* two = w.Clip(a, 1000, -1.0, true);
    CClip* three = w.Clip(a, 2000, -1.0, true);
    w.editor.GroupSelectedClips();
    const std::uint64_t group = one->GetGroup();
    ASSERT_NE(0u, group);
    w.editor.DeselectClips();
    w.editor.SelectClip(one, false);
    w.editor.SelectClip(two, false);
    const auto before = w.SavedTracks();
    w.editor.UnlinkSelectedClips();
    EXPECT_EQ(0u, one->GetGroup());
    EXPECT_EQ(0u, two->GetGroup());
    EXPECT_EQ(0u, three->GetGroup()) << "left alone in its group, it is dissolved too";
    EXPECT_TRUE(w.editor.GetSelectedClips().empty());
    EXPECT_STREQ("UNDO_UnlinkClips", w.undo.GetUndoSetName());
    w.ExpectUndoRedo(before, w.SavedTracks());
}

TEST(Groups, GroupingTracksSkipsVideoAndTextTracksAndUndoesInOneStep)
{
    GroupWorld w;
    CTrack* video = w.AppendOfKind(kTrackVideo);
    CTrack* a = w.Append(kTrackAudio);
    CTrack* b = w.Append(kTrackAudio);
    CTrack* text = w.AppendOfKind(kTrackText);
    for (int i = 0; i < 4; ++i)
        w.editor.SelectTrack(i, false, -1, false, false);
    const auto before = w.SavedTracks();
    const int nodes = w.undo.NumUndoNodes();
    w.editor.GroupSelectedTracks();
    EXPECT_NE(0u, a->GetGroupID());
    EXPECT_EQ(a->GetGroupID(), b->GetGroupID());
    EXPECT_EQ(0u, video->GetGroupID());
    EXPECT_EQ(0u, text->GetGroupID());
    EXPECT_TRUE(w.editor.AreSelectedTracksGrouped(false));
    EXPECT_FALSE(w.editor.AreSelectedTracksGrouped(true)) << "the current (first selected) track is the video track";
    const auto after = w.SavedTracks();
    EXPECT_GT(w.undo.NumUndoNodes(), nodes);
    w.ExpectUndoRedo(before, after);
}

TEST(Groups, UngroupingTheCurrentTrackOnlyAndTheLastGroupsColumn)
{
    GroupWorld w;
    CTrack* a = w.Append(kTrackAudio);
    CTrack* b = w.Append(kTrackAudio);
    CTrack* c = w.Append(kTrackAudio);
    for (int i = 0; i < 3; ++i)
        w.editor.SelectTrack(i, false, -1, false, false);
    w.editor.GroupSelectedTracks();
    ASSERT_TRUE(w.project.list.GroupsExist());
    const std::uint64_t group = a->GetGroupID();

    w.editor.UngroupTracks(true);
    EXPECT_EQ(0u, a->GetGroupID()) << "the current track leaves";
    EXPECT_EQ(group, b->GetGroupID());
    EXPECT_EQ(group, c->GetGroupID());
    EXPECT_TRUE(w.project.list.GroupsExist());

    const int layouts = w.project.list.layouts;
    const auto before = w.SavedTracks();
    w.editor.UngroupTracks(false);
    EXPECT_EQ(0u, b->GetGroupID());
    EXPECT_EQ(0u, c->GetGroupID());
    EXPECT_FALSE(w.project.list.GroupsExist()) << "no group left: the group column goes";
    EXPECT_GT(w.project.list.layouts, layouts);
    EXPECT_FALSE(w.editor.AreSelectedTracksGrouped(false));
    w.ExpectUndoRedo(before, w.SavedTracks());
}
