// System strings (BSTR): a wide text preceded by its length in bytes and
// followed by a terminator, handed out by CCOMString::AllocSysString.
#pragma once

#include "platform/wintypes.h"

using BSTR = wchar_t*;

// A new system string holding length characters of text (zeros when text is null).
BSTR SysAllocStringLen(const wchar_t* text, UINT length);
void SysFreeString(BSTR text);
// Characters in the string (0 for null).
UINT SysStringLen(BSTR text);
