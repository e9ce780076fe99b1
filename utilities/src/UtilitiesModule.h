// The utility library's own module, which holds its dialog templates.
#pragma once

#include "platform/resources.h"

namespace ut::detail
{
inline HMODULE UtilitiesModule()
{
    HMODULE module = GetModuleHandleA("vyoutils.dll");
    return module != nullptr ? module : pv::ThisModule();
}
}
