#include "tonehub/effects/FastAtan.h"

#include <cmath>

double FastAtan(double x)
{
    if (x >= -1.0 && x <= 1.0)
    {
        const double a = std::fabs(x);
        return x * 0.7853981633974483 - (a - 1.0) * x * (0.0663 * a + 0.2447);
    }
    return std::atan(x);
}
