// The module's exports.
#include "CDistortion.h"

FX_MODULE_EXPORTS(drivefx::CDistortion)
