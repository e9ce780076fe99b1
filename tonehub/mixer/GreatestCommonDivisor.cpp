#include "tonehub/mixer/GreatestCommonDivisor.h"

#include <algorithm>
#include <numeric>

int GreatestCommonDivisor(int a, int b)
{
    const int smaller = std::min(a, b);
    if (smaller <= 0)
        return smaller;
    return std::gcd(a, b);
}
