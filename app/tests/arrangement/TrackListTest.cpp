#include "TrackListTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

using tracklisttest::ListEnvironment;
using tracklisttest::ListTrack;

namespace
{
int Count(const std::vector<std::pair<int, int>>& notices, int code)
{
    int n = 0;
    for (const auto& [c, index] : notices)
        n += c == code ? 1 : 0;
    return n;
}
}

// Each step is one undo set; undoing walks the shapes back, redoing forward.
TEST(TrackList, EditsReplayThroughUndoAndRedo)
{
    ListEnvironment env;
    ListTrack* a = env.Add(kTrackAudio, "A");
    ListTrack* bus = env.Add(kTrackSubmix, "B");
    ListTrack* c = env.Add(kTrackAudio, "C");
    ListTrack* d = nullptr;
    env.undo.ClearUndoHistory();

    struct Step
    {
        const char* what;
        std::function<void()> edit;
        const char* shape;
    };
    const std::vector<Step> steps = {
        {"add D", [&] { d = env.Add(kTrackMIDI, "D", true); }, "A@0 B@0 C@0 D@0"},
        {"move A last", [&] { env.list.MoveTrack(a, -1, true); }, "B@0 C@0 D@0 A@0"},
        {"C into B", [&] { env.list.SetParent(c, bus, true); }, "B@0 C@1 D@0 A@0"},
        {"A into B", [&] { env.list.SetParent(a, bus, true); }, "B@0 C@1 A@1 D@0"},
        {"A before C", [&] { env.list.MoveTrack(a, 0, true); }, "B@0 A@1 C@1 D@0"},
        {"collapse B", [&] { env.list.SetExpandedState(bus, 1, true); }, "B@0 A@1- C@1- D@0"},
        {"D up by 5", [&] { env.list.MoveTrackByOffset(3, -5); }, "D@0 B@0 A@1- C@1-"},
        {"expand B", [&] { env.list.SetExpandedState(bus, 0, true); }, "D@0 B@0 A@1 C@1"},
        {"resize C", [&] { env.list.ResizeTrack(3, 120, true, true, true, -1); }, "D@0 B@0 A@1 C@1"},
        {"remove B", [&] { env.list.RemoveTrack(1, true); }, "D@0"},
    };
    std::vector<std::string> shapes = {env.Shape()};
    std::vector<int> heights = {env.list.GetTotalHeight()};
    for (const Step& step : steps)
    {
        env.undo.NextUndoSet(step.what);
        step.edit();
        EXPECT_EQ(env.Shape(), step.shape) << step.what;
        shapes.push_back(env.Shape());
        heights.push_back(env.list.GetTotalHeight());
    }
    EXPECT_EQ(heights[9], 50 * 4 + 70) << "resize C";

    for (std::size_t i = steps.size(); i > 0; --i)
    {
        env.undo.Undo();
        EXPECT_EQ(env.Shape(), shapes[i - 1]) << "undo of " << steps[i - 1].what;
        EXPECT_EQ(env.list.GetTotalHeight(), heights[i - 1]) << "undo of " << steps[i - 1].what;
    }
    for (std::size_t i = 0; i < steps.size(); ++i)
    {
        env.undo.Redo();
        EXPECT_EQ(env.Shape(), shapes[i + 1]) << "redo of " << steps[i].what;
        EXPECT_EQ(env.list.GetTotalHeight(), heights[i + 1]) << "redo of " << steps[i].what;
    }
}

TEST(TrackList, LabelsCountFromTheMasterAndPadByLevel)
{
    ListEnvironment env;
    ListTrack* master = env.Add(kTrackMaster, "M");
    ListTrack* first = env.Add(kTrackAudio, "1");
    ListTrack* bus = env.Add(kTrackSubmix, "2");
    std::vector<ListTrack*> kids;
    for (const char* name : {"2.1", "2.2", "2.3"})
    {
        kids.push_back(env.Add(kTrackAudio, name));
        env.list.SetParent(kids.back(), bus, false);
    }
    ListTrack* inner = env.Add(kTrackSubmix, "inner");
    env.list.SetParent(inner, bus, false);
    ListTrack* deep = env.Add(kTrackAudio, "deep");
    env.list.SetParent(deep, inner, false);

    struct Row
    {
        CTrack* track;
        const char* plain;
        const char* padded;
    };
    const Row withMaster[] = {{master, "0", "0"},   {first, "1", "1"},       {bus, "2", "2"},
                              {kids[0], "2.1", "2.1"}, {kids[2], "2.3", "2.3"}, {deep, "2.4.1", "2.4.1"}};
    for (const Row& row : withMaster)
    {
        EXPECT_EQ(env.list.FormatTrackNumber(env.list.FindNode(row.track), false), row.plain) << row.track->GetName();
        EXPECT_EQ(env.list.FormatTrackNumber(env.list.FindNode(row.track), true), row.padded) << row.track->GetName();
        EXPECT_STREQ(row.track->numberText, row.plain) << "label handed over by the relayout";
        EXPECT_EQ(row.track->GetTrackNumber(), env.list.GetFlatIndex(row.track));
    }

    // Without the master shown the first top-level track is 1.
    env.list.HideTrack(0, false);
    EXPECT_STREQ(first->numberText, "1");
    EXPECT_STREQ(kids[1]->numberText, "2.2");
    EXPECT_EQ(env.list.GetMasterTrack(), nullptr);

    // Twelve top-level tracks: the second one's first child reads 02.1.
    while (env.list.GetRoot()->ChildCount() < 12)
        env.Add(kTrackAudio, "more");
    EXPECT_EQ(env.list.FormatTrackNumber(env.list.FindNode(kids[0]), true), "02.1");
    EXPECT_EQ(env.list.FormatTrackNumber(env.list.FindNode(deep), true), "02.4.1");
    EXPECT_EQ(env.list.FormatTrackNumber(env.list.GetRoot()->Child(11), true), "12");
    EXPECT_EQ(env.list.FormatTrackNumber(env.list.GetRoot()->Child(11), false), "12");
}

TEST(TrackList, HeaderWidthFollowsNestingGroupsAndWideHeaders)
{
    ListEnvironment env;
    struct Case
    {
        bool wide;
        bool groups;
        int width;
    };
    for (const Case& c : {Case{true, false, 415}, Case{false, false, 315}, Case{true, true, 423}, Case{false, true, 323}})
    {
        env.list.SetWideHeaders(c.wide);
        env.list.SetGroupsPresent(c.groups);
        EXPECT_EQ(env.list.GetHeaderColumnWidth(), c.width) << c.wide << c.groups;
    }
    env.list.SetWideHeaders(true);
    env.list.SetGroupsPresent(false);

    ListTrack* outer = env.Add(kTrackSubmix, "outer");
    ListTrack* inner = env.Add(kTrackSubmix, "inner");
    ListTrack* leaf = env.Add(kTrackAudio, "leaf");
    EXPECT_EQ(env.list.GetHeaderColumnWidth(), 415);
    env.list.SetParent(inner, outer, false);
    EXPECT_EQ(env.list.GetHeaderColumnWidth(), 425);
    env.list.SetParent(leaf, inner, false);
    EXPECT_EQ(env.list.GetHeaderColumnWidth(), 435);
    EXPECT_EQ(env.list.AsTrackList().GetDeepestNestingLevel(), 2);
    env.list.SetExpandedState(inner, 1, false);
    EXPECT_EQ(env.list.GetHeaderColumnWidth(), 425);
    env.list.SetExpandedState(outer, 1, false);
    EXPECT_EQ(env.list.GetHeaderColumnWidth(), 415);
    env.list.RemoveTrack(0, false);
    EXPECT_EQ(env.list.GetHeaderColumnWidth(), 415);
    EXPECT_EQ(env.list.GetTrackCount(), 0);
}

TEST(TrackList, EdgeCasesOfInsertMoveAndParent)
{
    ListEnvironment env;
    ListTrack* a = env.Add(kTrackAudio, "A");
    ListTrack* bus = env.Add(kTrackSubmix, "B");
    ListTrack* c = env.Add(kTrackAudio, "C");
    ListTrack* text = env.Add(kTrackText, "T");
    env.list.SetParent(c, bus, false);
    ASSERT_EQ(env.Shape(), "A@0 B@0 C@1 T@0");

    // An index inside an expanded folder puts the new track before that folder.
    env.list.InsertTrack(new ListTrack(kTrackAudio, "N"), 2, false);
    EXPECT_EQ(env.Shape(), "A@0 N@0 B@0 C@1 T@0");
    env.list.InsertTrack(new ListTrack(kTrackAudio, "Z"), 99, false);
    EXPECT_EQ(env.Shape(), "A@0 N@0 B@0 C@1 T@0 Z@0");

    const int before = env.undo.NumUndoNodes();
    env.list.MoveTrack(a, 1, true);
    EXPECT_EQ(env.undo.NumUndoNodes(), before + 1);
    EXPECT_EQ(env.Shape(), "N@0 A@0 B@0 C@1 T@0 Z@0");
    env.list.MoveTrack(a, 1, true);
    EXPECT_EQ(env.undo.NumUndoNodes(), before + 1) << "the same place records nothing";
    env.list.MoveTrack(a, 99, false);
    EXPECT_EQ(env.Shape(), "N@0 B@0 C@1 T@0 Z@0 A@0");

    env.list.MoveTrackByOffset(env.list.GetFlatIndex(text), -5);
    EXPECT_EQ(env.Shape(), "T@0 N@0 B@0 C@1 Z@0 A@0");
    env.list.MoveTrackByOffset(0, 50);
    EXPECT_EQ(env.Shape(), "N@0 B@0 C@1 Z@0 A@0 T@0");
    EXPECT_FALSE(env.list.MoveTrackByOffset(40, 1));

    const int records = env.undo.NumUndoNodes();
    EXPECT_TRUE(env.list.SetParent(c, bus, true)) << "already there";
    EXPECT_FALSE(env.list.SetParent(a, text, true)) << "a text track holds no children";
    EXPECT_FALSE(env.list.SetParent(text, bus, true)) << "a sub-mix takes no text track";
    EXPECT_FALSE(env.list.SetParent(bus, bus, true));
    ListTrack* inner = env.Add(kTrackSubmix, "I");
    env.list.SetParent(inner, bus, false);
    EXPECT_FALSE(env.list.SetParent(bus, inner, true)) << "a folder cannot go inside itself";
    EXPECT_EQ(env.undo.NumUndoNodes(), records);

    // Folding twice records once.
    env.list.SetExpandedState(bus, 1, true);
    env.list.SetExpandedState(bus, 1, true);
    EXPECT_EQ(env.undo.NumUndoNodes(), records + 1);
    EXPECT_EQ(env.list.ExpandedState(bus), 1);
    EXPECT_EQ(env.list.ExpandedState(a), 0);
}

TEST(TrackList, HeightsAndResizeRecords)
{
    ListEnvironment env;
    ListTrack* bus = env.Add(kTrackSubmix, "B");
    ListTrack* kid = env.Add(kTrackAudio, "K");
    env.Add(kTrackAudio, "L");
    env.list.SetParent(kid, bus, false);
    EXPECT_EQ(env.list.GetTotalHeight(), 150);
    EXPECT_EQ(env.list.FindNode(bus)->height, 100);

    env.list.ResizeTrack(1, 90, true, false, true, -1);
    EXPECT_EQ(env.list.FindNode(bus)->height, 140);
    EXPECT_EQ(env.list.GetTotalHeight(), 190);
    env.list.ResizeTrack(1, 5000, true, false, true, -1);
    EXPECT_EQ(kid->GetHeaderFrame()->getHeight(), 700) << "clamped to the maximum";
    env.list.SetExpandedState(bus, 1, false);
    EXPECT_EQ(env.list.GetTotalHeight(), 100);
    EXPECT_EQ(env.list.FindNode(bus)->height, 50);
    // A hidden child resized stays out of the totals.
    env.list.ResizeTrack(1, 60, true, false, true, -1);
    EXPECT_EQ(env.list.GetTotalHeight(), 100);
    env.list.SetExpandedState(bus, 0, false);
    EXPECT_EQ(env.list.GetTotalHeight(), 160);
    EXPECT_EQ(kid->GetHeaderFrame()->getY(), 50);

    // One record per shown track, also when its height stays.
    env.list.SetExpandedState(bus, 1, false);
    const int before = env.undo.NumUndoNodes();
    env.list.SetAllTrackHeights(50);
    EXPECT_EQ(env.undo.NumUndoNodes(), before + 2);
    EXPECT_EQ(env.list.GetTotalHeight(), 100);
}

TEST(TrackList, NoticesAndBadInput)
{
    ListEnvironment env;
    ListTrack* bus = env.Add(kTrackSubmix, "B");
    ListTrack* kid = env.Add(kTrackAudio, "K");
    env.list.SetParent(kid, bus, false);
    env.log.notices.clear();

    env.list.SetExpandedState(bus, 1, false);
    env.list.SetExpandedState(bus, 0, false);
    env.list.MoveTrack(bus, 0, false);
    env.list.InsertTrack(new ListTrack(kTrackAudio, "N"), 0, false);
    env.list.RemoveTrack(0, false);
    const std::vector<std::pair<int, int>> expected = {{1155, 0}, {1154, 0}, {1018, -1}, {1152, 0}, {1153, 0}};
    std::vector<std::pair<int, int>> seen;
    for (const auto& n : env.log.notices)
        if (n.first != 1018 || seen.empty() || seen.back().first != 1018)
            seen.push_back(n);
    EXPECT_EQ(seen, expected);

    // Unknown tracks and indices change nothing and record nothing.
    ListTrack stranger(kTrackAudio, "X");
    const int records = env.undo.NumUndoNodes();
    const std::string shape = env.Shape();
    EXPECT_FALSE(env.list.HideTrack(7, true));
    EXPECT_FALSE(env.list.MoveTrack(&stranger, 0, true));
    EXPECT_FALSE(env.list.SetParent(&stranger, bus, true));
    EXPECT_FALSE(env.list.RemoveTrack(9, true));
    env.list.ResizeTrack(12, 80, true, true, true, -1);
    EXPECT_EQ(env.list.ExpandedState(&stranger), 0);
    EXPECT_EQ(env.list.GetNodeAtIndex(-1), nullptr);
    EXPECT_EQ(env.list.GetNodeAtIndex(2), nullptr);
    EXPECT_EQ(env.undo.NumUndoNodes(), records);
    EXPECT_EQ(env.Shape(), shape);
    EXPECT_EQ(Count(env.log.notices, 1152), 1);
}

TEST(TrackList, HiddenMasterKeepsItsReferenceAndComesBack)
{
    ListEnvironment env;
    ListTrack* master = env.Add(kTrackMaster, "M");
    env.Add(kTrackAudio, "A");
    master->IncrementRefCount(); // the test's own hold
    EXPECT_EQ(master->GetRefCount(), 2);
    env.undo.NextUndoSet("hide");
    EXPECT_TRUE(env.list.HideTrack(0, true));
    EXPECT_EQ(env.Shape(), "A@0");
    EXPECT_GE(master->GetRefCount(), 2) << "hiding keeps the list's reference";
    EXPECT_EQ(env.list.NumTracksOfKind(kTrackMaster), 0);
    env.undo.Undo();
    EXPECT_EQ(env.Shape(), "M@0 A@0");
    EXPECT_EQ(env.list.GetMasterTrack(), master);
    env.undo.Redo();
    EXPECT_EQ(env.Shape(), "A@0");
    env.list.ShowTrack(master, 0, false);
    EXPECT_EQ(env.Shape(), "M@0 A@0");
    DeleteMyObject(master);
}

// Engine threads read tracks by flattened index while the message thread
// keeps rebuilding the list.
TEST(TrackList, IndexedReadsFromAnotherThreadDuringEdits)
{
    ListEnvironment env;
    for (int i = 0; i < 8; ++i)
        env.Add(i % 3 == 0 ? kTrackSubmix : kTrackAudio, "track");
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> bad{0};
    std::thread engine([&] {
        while (!stop.load())
        {
            for (int i = 0; i < 12; ++i)
                env.list.VisitTrackAtIndex(i, [&](CTrack& t) {
                    if (std::strcmp(t.GetName(), "track") != 0)
                        bad++;
                    reads++;
                });
            if (env.list.FindFlatIndexWhere([](const CTrack& t) { return t.GetKind() == kTrackSubmix; }) < 0)
                bad++;
        }
    });
    // The reader is running before the edits start (a loaded machine may start it late).
    for (int waited = 0; reads.load() == 0 && waited < 10000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int round = 0; round < 300; ++round)
    {
        CTrack* moving = env.list.GetTrackAtIndex(round % env.list.GetTrackCount());
        env.list.MoveTrack(moving, (round * 7) % 5, false);
        auto* extra = new ListTrack(kTrackAudio, "track");
        env.list.InsertTrack(extra, round % 4, false);
        CTrack* folder = env.list.TracksOfKind(kTrackSubmix).front();
        if (folder != extra)
            env.list.SetParent(extra, folder, false);
        env.list.RemoveTrack(env.list.GetFlatIndex(extra), false);
    }
    stop = true;
    engine.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(env.list.GetTrackCount(), 8);
}

// What the tracks see of the list through the track environment.
TEST(TrackList, TheTracksReachTheListThroughTheirInterface)
{
    ListEnvironment env;
    ListTrack* master = env.Add(kTrackMaster, "M");
    ListTrack* bus = env.Add(kTrackSubmix, "B");
    ListTrack* kid = env.Add(kTrackAudio, "K");
    env.list.SetParent(kid, bus, false);
    ITrackList& tracks = *Tracks().trackList;
    EXPECT_EQ(tracks.GetTrackCount(), 3);
    EXPECT_EQ(tracks.GetTrack(2), kid);
    EXPECT_EQ(tracks.GetTrack(3), nullptr);
    EXPECT_EQ(tracks.GetParentTrack(kid), bus);
    EXPECT_EQ(tracks.GetParentTrack(bus), nullptr);
    EXPECT_EQ(tracks.GetChildTrackCount(bus), 1);
    EXPECT_EQ(tracks.GetMasterTrack(), master);
    EXPECT_EQ(GetParentTrack(kid), bus) << "the tracks' own helper";

    const int records = env.undo.NumUndoNodes();
    tracks.SetFolderExpanded(bus, false);
    EXPECT_FALSE(tracks.IsFolderExpanded(bus));
    EXPECT_FALSE(env.list.IsShown(kid));
    tracks.SetFolderExpanded(bus, true);
    EXPECT_TRUE(env.list.IsShown(kid));
    EXPECT_EQ(env.undo.NumUndoNodes(), records);

    // A track resizing itself goes through the list, which keeps the totals.
    tracks.ResizeTrack(kid->GetTrackNumber(), 80, true, true, true, -1);
    EXPECT_EQ(env.list.GetTotalHeight(), 180);
    EXPECT_EQ(env.list.NumTracksOfKind(CAllTracks::kAnyKind), 3);
    EXPECT_EQ(env.list.NumTracksOfKind(kTrackAudio), 1);
    EXPECT_EQ(env.list.FindAudioTrackByID(kid->GetTrackID()), kid);
}
