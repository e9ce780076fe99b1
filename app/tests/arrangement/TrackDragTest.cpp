#include "TrackListTestSupport.h"

#include "utilities/LanguageStrings.h"

#include <gtest/gtest.h>

#include <cstdlib>

using tracklisttest::ListEnvironment;
using tracklisttest::ListTrack;

namespace
{
// Drags by dy in the three phases; the offsets as the limits left them.
std::vector<int> Drag(CAllTracks& list, CTrack* grabbed, int dy)
{
    std::vector<int> offsets;
    for (int phase = 1; phase <= 3; ++phase)
    {
        TTrackDragRecord record{0, dy, phase};
        list.DragTracks(grabbed, record);
        offsets.push_back(record.dy);
    }
    return offsets;
}

const char* Name(const TTrackNode* node, CAllTracks& list)
{
    return node == list.GetRoot() ? "top" : node->track->GetName();
}
}

// F holds G, G holds X (its last child); Z follows at the top level.
TEST(TrackDrag, DropParentBands)
{
    ListEnvironment env;
    ListTrack* f = env.Add(kTrackSubmix, "F");
    ListTrack* g = env.Add(kTrackSubmix, "G");
    ListTrack* x = env.Add(kTrackAudio, "X");
    env.Add(kTrackAudio, "Z");
    env.list.SetParent(g, f, false);
    env.list.SetParent(x, g, false);
    ASSERT_EQ(env.Shape(), "F@0 G@1 X@2 Z@0");
    // X spans 100..150, middle 125; three bands of 8 pixels below the middle.
    struct Case
    {
        int y;
        const char* parent;
    };
    const Case cases[] = {
        {150, "F"}, {149, "F"}, {143, "F"}, {141, "G"}, {134, "G"}, {133, "G"}, {125, "G"},
        {10, "top"},  // upper half of the first track
        {60, "F"},    // upper half of G
        {90, "G"},    // lower half of an expanded folder with children: into it
        {160, "top"}, // upper half of Z
        {190, "top"}, // lower half of the last top-level track
        {40, "F"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(Name(env.list.FindDropParent(c.y), env.list), c.parent) << "y " << c.y;
}

TEST(TrackDrag, LimitsHoldTheBlockBelowTheMasterAndNearTheEnd)
{
    ListEnvironment env;
    env.Add(kTrackMaster, "M");
    env.Add(kTrackAudio, "A");
    ListTrack* b = env.Add(kTrackAudio, "B");
    b->SetSelected(true);
    EXPECT_EQ(Drag(env.list, b, -200), (std::vector<int>{-50, -50, -50})) << "held below the master";
    EXPECT_EQ(env.Shape(), "M@0 B@0 A@0");
    EXPECT_EQ(Drag(env.list, b, 500), (std::vector<int>{60, 60, 60})) << "at most 10 past the end";
    EXPECT_EQ(env.Shape(), "M@0 A@0 B@0");
    EXPECT_EQ(b->GetHeaderFrame()->getY(), 100);
    EXPECT_FALSE(b->inTrackDrag);
}

TEST(TrackDrag, SeveralTracksMoveAsOneUndoSet)
{
    ListEnvironment env;
    for (const char* name : {"A", "B", "C", "D", "E"})
        env.Add(kTrackAudio, name);
    CTrack* b = env.list.GetTrackAtIndex(1);
    b->SetSelected(true);
    env.list.GetTrackAtIndex(2)->SetSelected(true);
    Drag(env.list, b, 50);
    EXPECT_EQ(env.Shape(), "A@0 D@0 B@0 C@0 E@0");
    EXPECT_EQ(env.list.GetTotalHeight(), 250);
    char title[256] = {};
    MyLoadString("UNDO_MoveTrack", title, sizeof title);
    EXPECT_STREQ(env.undo.GetUndoSetName(), title);
    env.undo.Undo();
    EXPECT_EQ(env.Shape(), "A@0 B@0 C@0 D@0 E@0");
    env.undo.Redo();
    EXPECT_EQ(env.Shape(), "A@0 D@0 B@0 C@0 E@0");

    Drag(env.list, b, 100);
    EXPECT_EQ(env.Shape(), "A@0 D@0 E@0 B@0 C@0");
    Drag(env.list, b, -150);
    EXPECT_EQ(env.Shape(), "B@0 C@0 A@0 D@0 E@0");
}

TEST(TrackDrag, IntoAndOutOfFolders)
{
    ListEnvironment env;
    env.Add(kTrackAudio, "A");
    ListTrack* f = env.Add(kTrackSubmix, "F");
    ListTrack* x = env.Add(kTrackAudio, "X");
    ListTrack* z = env.Add(kTrackAudio, "Z");
    env.list.SetParent(x, f, false);
    env.undo.ClearUndoHistory();

    // Z's top in X's lower half: into F after X.
    z->SetSelected(true);
    Drag(env.list, z, -10);
    EXPECT_EQ(env.Shape(), "A@0 F@0 X@1 Z@1");
    EXPECT_EQ(z->indent, 1);
    env.undo.Undo();
    EXPECT_EQ(env.Shape(), "A@0 F@0 X@1 Z@0");
    EXPECT_EQ(z->indent, 0);
    z->SetSelected(false);

    // X's top in the upper half of the first track: to the top level.
    x->SetSelected(true);
    Drag(env.list, x, -95);
    EXPECT_EQ(env.Shape(), "X@0 A@0 F@0 Z@0");
    env.undo.Undo();
    EXPECT_EQ(env.Shape(), "A@0 F@0 X@1 Z@0");

    // A folder dragged with its selected child takes the child along inside it.
    f->SetSelected(true);
    TTrackDragRecord record{0, 100, 1};
    env.list.DragTracks(f, record);
    EXPECT_EQ(env.list.dragged.size(), 1u);
    EXPECT_TRUE(x->inTrackDrag);
    record.phase = 3;
    env.list.DragTracks(f, record);
    EXPECT_EQ(env.Shape(), "A@0 Z@0 F@0 X@1");
}

TEST(TrackDrag, InstrumentOutputsStayWithTheirMIDITrack)
{
    ListEnvironment env;
    env.Add(kTrackAudio, "A");
    ListTrack* midi = env.Add(kTrackMIDI, "M");
    ListTrack* first = env.Add(kTrackInstrumentOutput, "O1");
    ListTrack* second = env.Add(kTrackInstrumentOutput, "O2");
    env.list.SetParent(first, midi, false);
    env.list.SetParent(second, midi, false);
    ASSERT_EQ(env.Shape(), "A@0 M@0 O1@1 O2@1");
    second->SetSelected(true);
    Drag(env.list, second, -150);
    EXPECT_EQ(env.Shape(), "A@0 M@0 O2@1 O1@1");
    Drag(env.list, second, 300);
    EXPECT_EQ(env.Shape(), "A@0 M@0 O1@1 O2@1");
}
