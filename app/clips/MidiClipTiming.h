// Bar arithmetic of MIDI clip operations.
#pragma once

// The bar (1 = the first) whose first beat is the first bar line at or after
// ms, for a meter of numerator/denominator at tempo bpm. A position within
// 0.001 of a beat after a bar line counts as that bar line; one at 0.99 of a
// beat or more counts as the next beat. A numerator or denominator below 1
// counts as 4, a tempo that is not positive as 120.
int BarLineAtOrAfter(double ms, int numerator, int denominator, double tempo);
