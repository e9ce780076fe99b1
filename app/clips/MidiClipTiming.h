// Bar arithmetic of MIDI clip operations.
#pragma once

// The bar (1 = the first) whose first beat is the first bar line at or after
// ms, for a meter of numerator/denominator at tempo bpm. A position within
// 0.001 of a beat after a bar line counts as that bar line; one at 0.99 of a
// beat or more counts as the next beat. A numerator or denominator below 1
// counts as 4, a tempo that is not positive as 120.
int BarLineAtOrAfter(double ms, int numerator, int denominator, double tempo);

// The shortest loop a MIDI clip keeps, in ms.
constexpr double kMinMidiLoopMs = 20.0;

// A loop shorter than 20 ms becomes 20 ms long; when that passes the media
// length it ends there and starts no earlier than 0.
void WidenShortLoop(double& start, double& end, double mediaLength);

// The offset moved into [loopStart, loopEnd) by whole loop lengths; unchanged
// when the loop length is not positive.
double WrapIntoLoop(double offset, double loopStart, double loopEnd);

// The loop that covers the clip's visible part: crop offset to crop offset +
// length, both divided by divisor (the rate when the clip does not follow the
// tempo, else 1), the end no later than the current loop end; wrapped as whole
// ms modulo media length + 1 when the media is shorter than 2147483647 ms, and
// put in order.
void LoopToTrim(double cropOffset, double length, double divisor, double loopEnd, double mediaLength,
                double& newStart, double& newEnd);
