// The module's exports.
#include "CReverb.h"

FX_MODULE_EXPORTS(roomfx::CReverb)
