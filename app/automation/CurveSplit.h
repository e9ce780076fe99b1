// Splitting a curved envelope segment at a time so that both halves keep the
// curve's shape: the quadratic curve from (t0, A) to (t1, B) through its pivot
// (pivot value, pivot offset, fractions of the segment) becomes two curves.
#pragma once

struct TCurveHalves
{
    double leftPivotValue;
    double leftPivotOffset;
    double rightPivotValue;
    double rightPivotOffset;
};

// False (halves untouched) when h is not strictly inside the segment.
bool SplitCurveAt(double t0, double a, double t1, double b, double pivotValue, double pivotOffset, double h,
                  TCurveHalves& halves);
