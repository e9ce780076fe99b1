#include "TrackListTestSupport.h"

#include <gtest/gtest.h>

using tracklisttest::ListEnvironment;
using tracklisttest::ListTrack;

namespace
{
// A 0-50 audio, M 50-100 MIDI, D 100-150 audio, B 150-200 sub-mix holding
// C 200-250 audio; every row 50 pixels.
struct Rows
{
    Rows()
    {
        a = env.Add(kTrackAudio, "A");
        m = env.Add(kTrackMIDI, "M");
        d = env.Add(kTrackAudio, "D");
        b = env.Add(kTrackSubmix, "B");
        c = env.Add(kTrackAudio, "C");
        env.list.SetParent(c, b, false);
    }
    const char* Name(const TTrackNode* node) const { return node != nullptr ? node->track->GetName() : "none"; }
    const char* Name(const CTrack* track) const { return track != nullptr ? track->GetName() : "none"; }

    ListEnvironment env;
    ListTrack *a, *m, *d, *b, *c;
};
}

TEST(TrackListSearch, FindNodeAtY)
{
    Rows rows;
    ASSERT_EQ(rows.c->GetBodyFrame()->getY(), 200);
    struct Case
    {
        int y;
        int kind;
        bool clamp;
        const char* found;
    };
    const Case cases[] = {
        {10, CAllTracks::kAnyKind, false, "A"}, {60, kTrackMIDI, false, "M"}, {249, kTrackAudio, false, "C"},
        // A track of another kind ends the walk, also with clamp (the clamp then answers).
        {10, kTrackMIDI, false, "none"},        {60, kTrackAudio, false, "none"}, {10, kTrackMIDI, true, "C"},
        {250, CAllTracks::kAnyKind, false, "none"}, {900, CAllTracks::kAnyKind, true, "C"},
        {-5, CAllTracks::kAnyKind, true, "A"},  {0, kTrackSubmix, true, "A"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(rows.Name(rows.env.list.FindNodeAtY(c.y, c.kind, c.clamp)), c.found) << c.y << " kind " << c.kind;

    rows.env.list.SetExpandedState(rows.b, 1, false);
    EXPECT_STREQ(rows.Name(rows.env.list.FindNodeAtY(900, CAllTracks::kAnyKind, true)), "B") << "a collapsed folder";
    EXPECT_STREQ(rows.Name(rows.env.list.FindNodeAtY(210, CAllTracks::kAnyKind, false)), "none");

    ListEnvironment empty;
    EXPECT_EQ(empty.list.FindNodeAtY(10, CAllTracks::kAnyKind, true), nullptr);
    EXPECT_EQ(empty.list.FindNodeAtY(-10, CAllTracks::kAnyKind, true), nullptr);
}

TEST(TrackListSearch, FindTrackInRect)
{
    Rows rows;
    struct Case
    {
        int top, bottom, direction, kind;
        const char* found;
    };
    const Case cases[] = {
        {10, 40, 1, CAllTracks::kAnyKind, "A"},
        // Covering A completely wins although M overlaps too.
        {0, 100, 1, CAllTracks::kAnyKind, "A"},
        {40, 90, 1, CAllTracks::kAnyKind, "M"},   // shares 0.2 and 0.8
        {40, 90, -1, CAllTracks::kAnyKind, "M"},
        {30, 70, 1, CAllTracks::kAnyKind, "A"},   // equal shares: the first found
        {30, 70, -1, CAllTracks::kAnyKind, "M"},
        {40, 90, 1, kTrackAudio, "A"},            // M overlaps but is passed over
        {60, 160, 1, kTrackAudio, "D"},           // D covered completely
        {140, 210, 1, kTrackSubmix, "B"},
        // No overlap: the nearest middle of the kind (edges that touch do not overlap).
        {-10, 0, 1, kTrackMIDI, "M"},
        {300, 320, 1, kTrackAudio, "C"},
        {300, 320, -1, kTrackMIDI, "M"},
        {-40, -20, -1, kTrackAudio, "A"},         // no key at or below 0: the smallest above
        {250, 250, 1, kTrackAudio, "C"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(rows.Name(rows.env.list.FindTrackInRect(c.top, c.bottom, c.direction, c.kind)), c.found)
            << c.top << ".." << c.bottom << " dir " << c.direction << " kind " << c.kind;

    // Hidden tracks take part in the second pass only.
    rows.env.list.SetExpandedState(rows.b, 1, false);
    EXPECT_STREQ(rows.Name(rows.env.list.FindTrackInRect(200, 240, 1, kTrackAudio)), "C");
    EXPECT_STREQ(rows.Name(rows.env.list.FindTrackInRect(140, 240, 1, CAllTracks::kAnyKind)), "B");
}

TEST(TrackListSearch, NextVisibleAndNearY)
{
    Rows rows;
    rows.env.list.SetExpandedState(rows.b, 1, false);
    struct Case
    {
        int start, step, next;
    };
    for (const Case& c : {Case{0, 1, 1}, Case{3, 1, -1}, Case{4, -1, 3}, Case{0, -1, -1}, Case{2, 1, 3}})
        EXPECT_EQ(rows.env.list.NextVisibleIndex(c.start, c.step), c.next) << c.start << " by " << c.step;

    rows.env.list.SetExpandedState(rows.b, 0, false);
    struct Near
    {
        int y, kind;
        bool outward, downFirst;
        const char* found;
    };
    const Near cases[] = {
        {10, kTrackAudio, false, false, "A"},   {10, kTrackMIDI, true, false, "M"},
        {10, kTrackMIDI, false, false, "none"}, {10, kTrackSubmix, false, true, "B"},
        {120, kTrackMIDI, true, false, "M"},    {120, kTrackSubmix, true, false, "B"},
        {900, kTrackMIDI, true, false, "M"},    {900, kTrackMIDI, false, false, "none"},
        {60, kTrackVideo, true, true, "none"},
    };
    for (const Near& c : cases)
        EXPECT_STREQ(rows.Name(rows.env.list.FindTrackNearY(c.y, c.kind, c.outward, c.downFirst)), c.found)
            << c.y << " kind " << c.kind;
}

TEST(TrackListSearch, StepCaretRow)
{
    Rows rows;
    rows.a->ShowLanes(2, false); // rows -1, 0, 1
    rows.b->ShowLanes(3, true);  // lane 0 is the track's own row: -1, 1, 2
    rows.env.list.SetExpandedState(rows.b, 1, false);
    // Shown: A(0) M(1) D(2) B(3); C(4) hidden.
    struct Case
    {
        int track, lane, delta;
        bool result;
        int toTrack, toLane;
    };
    const Case cases[] = {
        {0, -1, 1, true, 0, 0},    {0, -1, 3, true, 1, -1},  {0, -1, -1, true, 0, -1}, {1, -1, -1, true, 0, 1},
        {1, -1, -3, true, 0, -1},  {2, -1, 1, true, 3, -1},  {3, -1, 1, true, 3, 1},   {3, 0, 1, true, 3, 1},
        {3, 2, 5, true, 3, 2},     {3, 1, -2, true, 2, -1},  {0, 0, 0, true, 0, 0},    {4, -1, 1, false, 4, -1},
        {4, -1, -1, true, 3, 2},   {2, -1, 20, true, 3, 2},
    };
    for (const Case& c : cases)
    {
        int track = c.track;
        int lane = c.lane;
        EXPECT_EQ(rows.env.list.StepCaretRow(track, lane, c.delta), c.result)
            << c.track << "/" << c.lane << " by " << c.delta;
        EXPECT_EQ(track, c.toTrack) << c.track << "/" << c.lane << " by " << c.delta;
        EXPECT_EQ(lane, c.toLane) << c.track << "/" << c.lane << " by " << c.delta;
    }
}
