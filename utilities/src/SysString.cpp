#include "utilities/SysString.h"

#include <cstdlib>
#include <cstring>

namespace
{
// The length prefix sits in the first wchar_t-sized slot before the text, so
// that the text itself stays aligned for wchar_t.
constexpr size_t kPrefix = sizeof(wchar_t);
static_assert(kPrefix >= sizeof(UINT));
}

BSTR SysAllocStringLen(const wchar_t* text, UINT length)
{
    const size_t bytes = static_cast<size_t>(length) * sizeof(wchar_t);
    if (bytes > 0xFFFFFFFFu - kPrefix - sizeof(wchar_t))
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + bytes + sizeof(wchar_t)));
    if (!block)
        return nullptr;
    const UINT byteLength = static_cast<UINT>(bytes);
    std::memcpy(block, &byteLength, sizeof(byteLength));
    auto* out = reinterpret_cast<wchar_t*>(block + kPrefix);
    if (text)
        std::memcpy(out, text, bytes);
    else
        std::memset(out, 0, bytes);
    out[length] = L'\0';
    return out;
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(reinterpret_cast<unsigned char*>(text) - kPrefix);
}

UINT SysStringLen(BSTR text)
{
    if (!text)
        return 0;
    UINT byteLength = 0;
    std::memcpy(&byteLength, reinterpret_cast<unsigned char*>(text) - kPrefix, sizeof(byteLength));
    return byteLength / sizeof(wchar_t);
}
