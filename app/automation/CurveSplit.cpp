#include "CurveSplit.h"

#include "tonehub/tempo/QuadraticBezier.h"

#include <algorithm>

namespace
{
double Clamp01(double v) { return v >= 0.0 ? std::min(v, 1.0) : 0.0; }
} // namespace

bool SplitCurveAt(double t0, double a, double t1, double b, double pivotValue, double pivotOffset, double h,
                  TCurveHalves& halves)
{
    if (!(t1 > t0) || !(h > t0) || !(h < t1))
        return false;
    const bool falling = b < a;
    const double p = Clamp01(pivotValue);
    const double q = Clamp01(pivotOffset);
    const double t = falling ? 1.0 - p : p;
    const double x = (h - t0) / (t1 - t0);
    const double u = find_t_from_x_on_quadratic_bezier(x, q, t);
    const double y = find_y_from_x_on_quadratic_bezier(x, q, t);
    // Left: control (q u, t u) inside [0, x] x [0, y]; right: inside [x, 1] x [y, 1].
    const double leftOffset = q * u / x;
    const double leftValue = y > 0.0 ? u * t / y : 0.5;
    const double rightOffset = ((1.0 - u) * q + u - x) / (1.0 - x);
    const double rightValue = y < 1.0 ? ((1.0 - u) * t + u - y) / (1.0 - y) : 0.5;
    halves.leftPivotOffset = Clamp01(leftOffset);
    halves.leftPivotValue = Clamp01(falling ? 1.0 - leftValue : leftValue);
    halves.rightPivotOffset = Clamp01(rightOffset);
    halves.rightPivotValue = Clamp01(falling ? 1.0 - rightValue : rightValue);
    return true;
}
