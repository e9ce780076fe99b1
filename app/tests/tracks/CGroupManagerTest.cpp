#include "AudioTrackTestSupport.h"
#include "TrackTestSupport.h"

#include "CGroupManager.h"

#include <gtest/gtest.h>

using namespace trackstest;

namespace
{
class CountingManager : public CGroupManager
{
public:
    void SelectMember(void* member) override { selected.push_back(member); }
    std::vector<void*> selected;
};
}

TEST(GroupManager, IdsAndMembers)
{
    CountingManager groups;
    EXPECT_EQ(groups.GetLastGroupID(), 1u);
    int a = 0, b = 0;
    groups.AddToGroup(&a, 5);
    EXPECT_EQ(groups.GetLastGroupID(), 6u);
    EXPECT_EQ(groups.NewGroupID(), 7u);
    groups.AddToGroup(&b, 5);
    groups.AddToGroup(&a, 0); // id 0 is never filed
    EXPECT_EQ(groups.GetGroupCount(), 1);

    groups.SelectGroup(5);
    EXPECT_EQ(groups.selected.size(), 2u);
    groups.RemoveFromGroup(&a, 5);
    groups.RemoveFromGroup(&b, 5);
    EXPECT_EQ(groups.GetGroupCount(), 0);
    groups.selected.clear();
    groups.SelectGroup(5);
    EXPECT_TRUE(groups.selected.empty());
    groups.RemoveFromGroup(&a, 42); // no such group

    groups.AddToGroup(&a, 3);
    groups.Clear();
    EXPECT_EQ(groups.GetGroupCount(), 0);
    EXPECT_EQ(groups.GetLastGroupID(), 1u);
}

TEST(GroupManager, Colours)
{
    std::vector<juce::Colour> palette;
    for (int i = 0; i < 10; ++i)
        palette.push_back(juce::Colour(static_cast<juce::uint32>(0xFF000000 + i)));
    EXPECT_EQ(CGroupManager::GetGroupColour(1, palette), palette[4]);
    EXPECT_EQ(CGroupManager::GetGroupColour(6, palette), palette[4]); // 24 mod 10
    EXPECT_EQ(CGroupManager::GetGroupColour(2, palette), palette[8]);
    EXPECT_EQ(CGroupManager::GetGroupColour(3, palette), palette[2]);
    EXPECT_EQ(CGroupManager::GetGroupColour(0, palette), palette[0]);
    // A huge id wraps as an unsigned 64-bit product.
    EXPECT_EQ(CGroupManager::GetGroupColour(0x4000000000000001ull, palette), palette[4]);
    EXPECT_EQ(CGroupManager::GetGroupColour(1, {}), juce::Colour(0x00000000));
}

TEST(TrackGroups, AGroupOfOneDissolvesAndTheBadgeRoomGoes)
{
    ScopedTrackEnvironment env;
    CTrackGroupManager groups;
    Tracks().trackGroups = &groups;
    PlainTrack one;
    PlainTrack two;
    env.list.AddTrack(&one, false);
    env.list.AddTrack(&two, false);

    const std::uint64_t id = groups.NewGroupID();
    one.SetGroupID(id);
    two.SetGroupID(id);
    EXPECT_TRUE(env.list.GroupsExist());
    // Turning the group strip on lays the arrangement out once.
    EXPECT_EQ(env.list.layouts, 1);
    groups.RefreshLoneMembers(true);
    EXPECT_EQ(one.GetGroupID(), id);

    two.SetGroupID(0);
    groups.RefreshLoneMembers(true);
    EXPECT_EQ(one.GetGroupID(), 0u);
    EXPECT_EQ(groups.GetGroupCount(), 0);
    EXPECT_FALSE(env.list.GroupsExist());
    EXPECT_EQ(env.list.layouts, 2);
    EXPECT_EQ(one.snapshots, 1);
}

TEST(ClipGroups, SelectingALinkedClipOpensItsCollapsedFolders)
{
    audiotest::World w;
    CClipGroupManager groups;
    audiotest::AudioTrack& outer = w.Add(kTrackSubmix);
    audiotest::AudioTrack& inner = w.Add(kTrackSubmix);
    audiotest::AudioTrack& audio = w.Add(kTrackAudio);
    w.project.list.parents[&inner] = &outer;
    w.project.list.parents[&audio] = &inner;
    w.project.list.SetFolderExpanded(&outer, false);
    w.project.list.SetFolderExpanded(&inner, false);

    TestClip shown(1, 0.0, 100.0);
    TestClip hidden(2, 0.0, 100.0);
    TestClip loose(3, 0.0, 100.0); // on no track
    shown.track = &outer;
    hidden.track = &audio;
    for (TestClip* clip : {&shown, &hidden, &loose})
        groups.AddToGroup(clip, 4);
    shown.selectedClip = true;

    groups.SelectGroup(4);
    EXPECT_EQ(w.project.selectedClips, std::vector<ITrackClip*>{&hidden});
    EXPECT_TRUE(w.project.list.IsFolderExpanded(&inner));
    EXPECT_TRUE(w.project.list.IsFolderExpanded(&outer));
    EXPECT_EQ(w.project.caretPlacements, 1);

    // Open folders stay as they are and the caret stays.
    groups.SelectGroup(4);
    EXPECT_EQ(w.project.caretPlacements, 1);
}

TEST(ClipGroups, ALoneClipLosesItsLinkInOneUndoStepOfTheClip)
{
    PlainTrack track;
    for (bool withUndo : {true, false})
    {
        CClipGroupManager groups;
        TestClip a(1, 0.0, 100.0);
        TestClip b(2, 0.0, 100.0);
        TestClip off(3, 0.0, 100.0); // on no track: keeps its link
        a.track = &track;
        b.track = &track;
        for (TestClip* clip : {&a, &b})
        {
            clip->linkGroup = 9;
            groups.AddToGroup(clip, 9);
        }
        off.linkGroup = 12;
        groups.AddToGroup(&off, 12);

        groups.RemoveFromGroup(&b, 9);
        groups.RefreshLoneMembers(withUndo);
        EXPECT_EQ(a.linkGroup, 0u);
        EXPECT_EQ(off.linkGroup, 12u);
        EXPECT_EQ(groups.GetGroupCount(), 1); // the clip on no track stays filed
        if (withUndo)
        {
            ASSERT_EQ(a.undoSteps.size(), 1u);
            EXPECT_EQ(a.undoSteps[0].before, 9u);
            EXPECT_EQ(a.undoSteps[0].after, 0u);
            EXPECT_FALSE(a.undoSteps[0].newSet);
        }
        else
        {
            EXPECT_TRUE(a.undoSteps.empty());
        }
    }
}
