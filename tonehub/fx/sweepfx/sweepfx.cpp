// The module's exports.
#include "CFlanger.h"

FX_MODULE_EXPORTS(sweepfx::CFlanger)
