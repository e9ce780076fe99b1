// Sharps and flats of a MIDI clip's key signature, for notation.
#pragma once

struct TKeySignatureAccidentals
{
    int sharps = 0;
    int flats = 0;
};

// key: 0 (C) to 11 (B), wrapped into that range. A minor key uses the
// signature of its relative major, three semitones up (A minor none,
// C minor three flats).
TKeySignatureAccidentals KeySignatureAccidentals(int key, bool minor);
