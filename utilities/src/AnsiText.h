// Conversions between wide text and narrow text in the ANSI code page (code
// page 0: UTF-8 here, through the platform layer).
#pragma once

#include "platform/text.h"

#include <string>

namespace ut::detail
{
inline std::string WideToAnsi(const wchar_t* text)
{
    if (!text)
        return {};
    return pv::FromUtf16(pv::WideToUtf16(text), pv::CP_ACP);
}

inline std::wstring AnsiToWide(const char* text)
{
    if (!text)
        return {};
    return pv::Utf16ToWide(pv::ToUtf16(text, pv::CP_ACP));
}
}
