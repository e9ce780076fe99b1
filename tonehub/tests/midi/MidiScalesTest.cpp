#include "tonehub/midi/MidiScales.h"

#include <gtest/gtest.h>

namespace
{
constexpr int kA = 0, kC = 3, kE = 7;
}

TEST(MidiScales, NotesInScaleByKey)
{
    struct Case
    {
        int note;
        _pal_Scales scale;
        int key;
        bool in;
    };
    const Case cases[] = {
        {60, palScaleMajor, kC, true},          // C
        {61, palScaleMajor, kC, false},         // C#
        {64, palScaleMajor, kC, true},          // E
        {69, palScaleMinor, kA, true},          // A in A minor
        {70, palScaleMinor, kA, false},         // A#
        {68, palScaleHarmonicMinor, kA, true},  // G# leading tone
        {67, palScaleHarmonicMinor, kA, false}, // G
        {66, palScaleBlues, kC, true},          // F# blue note
        {62, palScalePentatonicMinor, kC, false},
        {71, palScaleMixolydian, kE, true},     // B in E mixolydian
        {-1, palScaleMajor, kC, true},          // B below note 0
        {61, palScaleChromatic, kC, true},
        {61, palScaleDrums, kC, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NoteInScale(c.note, c.scale, c.key), c.in) << c.note << " scale " << c.scale << " key " << c.key;
}

TEST(MidiScales, SnapGoesToTheNearestScaleNoteAndUpOnATie)
{
    EXPECT_EQ(ScaleSnapNote(61, palScaleMajor, kC), 62); // 60 and 62 equally near
    EXPECT_EQ(ScaleSnapNote(63, palScaleMajor, kC), 64);
    EXPECT_EQ(ScaleSnapNote(66, palScaleMajor, kC), 67);
    EXPECT_EQ(ScaleSnapNote(62, palScalePentatonicMinor, kC), 63); // 60 is 2 below, 63 one above
    EXPECT_EQ(ScaleSnapNote(61, palScalePentatonicMinor, kC), 60); // 60 is nearer than 63
    EXPECT_EQ(ScaleSnapNote(61, palScaleChromatic, kC), 61);
    EXPECT_EQ(ScaleSnapNote(61, palScaleDrums, kC), 61);
}

TEST(MidiScales, ScaleRelativeNotesOutsideTheOctaveAreInvalid)
{
    EXPECT_FALSE(IsValidScaleRelativeNote(-1, palScaleChromatic));
    EXPECT_FALSE(IsValidScaleRelativeNote(12, palScaleChromatic));
    EXPECT_TRUE(IsValidScaleRelativeNote(11, palScaleMajor));
    EXPECT_FALSE(IsValidScaleRelativeNote(1, palScaleMajor));
    EXPECT_TRUE(IsValidScaleRelativeNote(1, palScaleDrums));
}
