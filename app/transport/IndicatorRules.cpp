#include "IndicatorRules.h"

namespace transport
{
double FoldIntoLoop(double time, double loopStart, double loopEnd, int* passes)
{
    if (passes)
        *passes = 0;
    const double length = loopEnd - loopStart;
    if (!(length > 0.0) || time <= loopEnd)
        return time;
    const int n = static_cast<int>((time - loopStart) / length);
    if (passes)
        *passes = n;
    return static_cast<int>(time - n * length);
}
} // namespace transport
