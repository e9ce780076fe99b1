// The module's exports.
#include "CGraphicEQ.h"

FX_MODULE_EXPORTS(bandeqfx::CGraphicEQ)
