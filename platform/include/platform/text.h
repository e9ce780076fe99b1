// Code-page conversion and UTF-16LE helpers.
// Code page 0 (the system's ANSI page) and 65001 are UTF-8 here; 1250-1258,
// 874, 932, 936, 949 and 950 go through iconv.
#pragma once

#include "platform/wintypes.h"

#include <string>
#include <string_view>

namespace pv
{
constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

// Narrow text in codePage -> UTF-16. Invalid bytes become U+FFFD; never throws.
std::u16string ToUtf16(std::string_view text, UINT codePage = CP_ACP);
// UTF-16 -> narrow text in codePage; characters the page cannot hold become '?'.
std::string FromUtf16(std::u16string_view text, UINT codePage = CP_ACP);
// True when codePage is one this layer can convert.
bool IsCodePageSupported(UINT codePage);

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
// Linux wchar_t (UTF-32) <-> UTF-16.
std::u16string WideToUtf16(std::wstring_view text);
std::wstring Utf16ToWide(std::u16string_view text);
std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);

// UTF-16LE bytes as stored in files, pipes and the registry (2 bytes a unit).
std::string Utf16ToLEBytes(std::u16string_view text, bool withTerminator = false);
// Reads UTF-16LE bytes; stops at the first 0 unit or at the end (an odd last byte is ignored).
std::u16string Utf16FromLEBytes(const void* bytes, size_t byteCount);

// Bounded narrow copy that always terminates (the destination holds size bytes).
void CopyBounded(char* dest, size_t size, std::string_view src);
}
