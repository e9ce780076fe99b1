#include "tonehub/tempo/QuadraticBezier.h"

#include <cmath>

namespace
{
double clampPivotX(double px)
{
    if (!(px >= 0.0))
        return 0.0; // also NaN
    if (px > 1.0)
        return 1.0;
    // A straight control line would make the solution below divide by zero.
    return px == 0.5 ? 0.50001 : px;
}
} // namespace

double find_t_from_x_on_quadratic_bezier(double x, double px, double)
{
    px = clampPivotX(px);
    const double e = 1.0 - 2.0 * px;
    return (std::sqrt(e * x + px * px) - px) / e;
}

double find_y_from_x_on_quadratic_bezier(double x, double px, double py)
{
    if (py < 0.0)
        py = 0.0;
    else if (py > 1.0)
        py = 1.0;
    const double t = find_t_from_x_on_quadratic_bezier(x, px, py);
    return t * t * (1.0 - 2.0 * py) + 2.0 * py * t;
}
