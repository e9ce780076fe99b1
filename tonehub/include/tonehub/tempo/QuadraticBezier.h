// The quadratic curve of curved envelope segments: from (0, 0) through the
// control point (px, py) to (1, 1).
#pragma once

// y of the curve at x (0..1).
double find_y_from_x_on_quadratic_bezier(double x, double px, double py);
// Curve parameter t at x (py is not used).
double find_t_from_x_on_quadratic_bezier(double x, double px, double py);
