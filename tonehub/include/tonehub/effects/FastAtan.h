// A cheap arctangent: a polynomial fit on -1..1, the standard function elsewhere.
#pragma once

double FastAtan(double x);
