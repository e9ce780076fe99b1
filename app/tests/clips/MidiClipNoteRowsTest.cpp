#include "MidiClipNoteRows.h"

#include <gtest/gtest.h>

TEST(MidiClipNoteRows, NarrowRangeKeepsTwoPixelsAndIsCentred)
{
    // Pitches 60..64 in a 40-pixel body: 5 semitones, centred by 20 - 5.
    const TMidiNoteRows rows = MidiNoteRows(60, 64, 40);
    EXPECT_DOUBLE_EQ(rows.scale, 1.0);
    EXPECT_EQ(rows.offset, 15);
    const int base = 100;
    EXPECT_EQ(MidiNoteRowY(rows, 60, base), 85);
    EXPECT_EQ(MidiNoteRowY(rows, 61, base), 83);
    EXPECT_EQ(MidiNoteRowY(rows, 64, base), 77);
}

TEST(MidiClipNoteRows, WideRangeIsCompressedIntoTheBody)
{
    // 0..127 in a 42-pixel body: (42 - 2) / 2 / 128 per semitone step of 2.
    const TMidiNoteRows rows = MidiNoteRows(0, 127, 42);
    EXPECT_NEAR(rows.scale, 40.0 * 0.5 / 128.0, 1e-12);
    EXPECT_EQ(rows.offset, 0);
    const int base = 60;
    EXPECT_EQ(MidiNoteRowY(rows, 0, base), 60);
    // The highest note stays inside the body: at most h - 2 pixels above the base.
    EXPECT_GE(MidiNoteRowY(rows, 127, base), base - 40);
}

TEST(MidiClipNoteRows, PitchesOutsideMidiAreClamped)
{
    const TMidiNoteRows rows = MidiNoteRows(-5, 140, 400);
    EXPECT_EQ(rows.lowest, 0);
    EXPECT_EQ(rows.range, 128);
}
