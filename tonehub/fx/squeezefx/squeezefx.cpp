// The module's exports.
#include "CCompressor.h"

FX_MODULE_EXPORTS(squeezefx::CCompressor)
