// The module's exports.
#include "CDelay.h"

FX_MODULE_EXPORTS(echofx::CDelay)
