// The greatest common divisor of two sample rates (or any two counts).
#pragma once

// The smaller of a and b when that is 0 or negative; otherwise the greatest
// number that divides both.
int GreatestCommonDivisor(int a, int b);
