// The module's exports.
#include "CChorus.h"

FX_MODULE_EXPORTS(ensemblefx::CChorus)
