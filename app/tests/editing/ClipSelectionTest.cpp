// Clip selection commands on real clips: groups, stepping through the clips
// with wrap-around, all clips with a whole-time-line range, the envelope kind.
#include "EditTestSupport.h"

#include "CAudioClip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using edittest::EditWorld;

namespace
{
struct SelectionWorld : edittest::SoundWorld
{
    SelectionWorld() : SoundWorld("Hit", "-c 1", "synth 0.5 sine 440") {}
};
} // namespace

TEST(ClipSelection, AGroupIsSelectedTogetherUnlessGroupsAreExcluded)
{
    SelectionWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* a = w.Append(kTrackAudio);
    CTrack* b = w.Append(kTrackAudio);
    CClip* one = w.Clip(a, 0);
    CClip* two = w.Clip(b, 1000);
    CClip* alone = w.Clip(b, 3000);
    one->SetGroup(7);
    two->SetGroup(7);
    w.editor.SelectClipWithGroup(one, false, false);
    EXPECT_EQ(2u, w.editor.GetSelectedClips().size());
    EXPECT_TRUE(two->IsSelected());
    EXPECT_FALSE(alone->IsSelected());
    w.editor.SelectClipWithGroup(one, false, true);
    EXPECT_EQ(1u, w.editor.GetSelectedClips().size());
    EXPECT_FALSE(two->IsSelected());
}

TEST(ClipSelection, SteppingWrapsFromTheLastClipToTheFirst)
{
    SelectionWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* a = w.Append(kTrackAudio);
    CTrack* b = w.Append(kTrackAudio);
    CClip* first = w.Clip(a, 0);
    CClip* second = w.Clip(a, 2000);
    CClip* last = w.Clip(b, 500);
    w.editor.Caret().trackIndex = 0;
    EXPECT_EQ(first, w.editor.SelectAdjacentClip(1));
    EXPECT_EQ(second, w.editor.SelectAdjacentClip(1));
    EXPECT_EQ(last, w.editor.SelectAdjacentClip(1));
    EXPECT_EQ(first, w.editor.SelectAdjacentClip(1)) << "around to the first track";
    EXPECT_EQ(1u, w.editor.GetSelectedClips().size());
    EXPECT_EQ(last, w.editor.SelectAdjacentClip(-1)) << "backwards from the first clip";
}

TEST(ClipSelection, AllClipsWithTheRangeOverTheWholeTimeLine)
{
    SelectionWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* a = w.Append(kTrackAudio);
    CTrack* folder = w.Append(kTrackSubmix);
    CTrack* hidden = w.Append(kTrackAudio);
    ASSERT_TRUE(folder->AddChildTrack(hidden, -1, false));
    w.project.list.collapsed.insert(folder);
    w.Clip(a, 0);
    w.Clip(a, 1000);
    CClip* folded = w.Clip(hidden, 0);
    w.editor.SelectClipsOfTrack(-1, true);
    EXPECT_EQ(2u, w.editor.GetSelectedClips().size()) << "clips of folded tracks stay out";
    EXPECT_FALSE(folded->IsSelected());
    EXPECT_TRUE(w.editor.IsRangeActive());
    EXPECT_EQ(0.0, w.editor.GetRangeStart());
    EXPECT_EQ(67108864.0, w.editor.GetRangeEnd());
    w.editor.SetMasterEnvelopeType(2, true);
    EXPECT_EQ(2, w.editor.GetShownEnvelopeKind());
}
