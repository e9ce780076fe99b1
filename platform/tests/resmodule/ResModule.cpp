// A small shared object with resources of its own, loaded by the resource tests.
#include "platform/resources.h"

extern "C" HMODULE pvrestest_ThisModule() { return pv::ThisModule(); }
