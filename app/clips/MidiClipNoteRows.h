// Where the notes of a MIDI clip are drawn vertically inside its body.
#pragma once

struct TMidiNoteRows
{
    int lowest = 0;
    int range = 1;
    double scale = 1.0; // 1: two pixels per semitone
    int offset = 0;     // lift that centres a narrow range
};

// lowest and highest are the pitches in use (already transposed), clamped to
// 0..127; bodyHeight the height of the note area. A range up to half the
// height keeps two pixels per semitone and is centred; a wider one is
// compressed into the height.
TMidiNoteRows MidiNoteRows(int lowest, int highest, int bodyHeight);
// The row below a note of that pitch: the note covers rows y - 2 and y - 1.
int MidiNoteRowY(const TMidiNoteRows& rows, int pitch, int baseLine);
