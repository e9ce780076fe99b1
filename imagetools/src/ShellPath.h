// Shell-style path pieces for run-time paths ('/' or '\' separate folders).
#pragma once

#include <string>

namespace imgpath
{
// The extension of the path's file name, dot included; points at the end when none.
const char* FindExtension(const char* path);
const wchar_t* FindExtension(const wchar_t* path);
// The file-name part (after the last separator).
const char* FindFileName(const char* path);
bool FileExists(const char* path);
bool FileExists(const wchar_t* path);
// Case-insensitive (ASCII) comparison.
bool EqualsNoCase(const char* a, const char* b);
bool EqualsNoCase(const wchar_t* a, const wchar_t* b);
// A wide path in the narrow (ANSI, here UTF-8) code page, as file calls take it.
std::string Narrow(const wchar_t* path);
// fopen for a wide path.
FILE* OpenWide(const wchar_t* path, const char* mode);
}
