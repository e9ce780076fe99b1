// Multibyte-aware string functions in the manner of the C run time's _mbs*
// family, for narrow text in the system's ANSI code page (UTF-8 here):
// characters are kept whole, case folding touches ASCII letters only, and
// comparisons are by byte value (code point order in UTF-8).
#pragma once

#include <cstddef>

// Bytes of the character starting at text (1 for a byte that does not start a
// valid multibyte sequence); 0 at the terminator.
size_t MbcLength(const char* text);
// The next character (like _mbsinc); stays on the terminator.
const char* MbsInc(const char* text);

int MbsCmp(const char* a, const char* b);                   // _mbscmp
int MbsICmp(const char* a, const char* b);                  // _mbsicmp
int MbsColl(const char* a, const char* b);                  // _mbscoll
int MbsNbCmp(const char* a, const char* b, size_t bytes);   // _mbsnbcmp
int StrICmp(const char* a, const char* b);                  // _stricmp
int WcsICmp(const wchar_t* a, const wchar_t* b);            // _wcsicmp

// The first character equal to the one-byte character c, or null (_mbschr).
const char* MbsChr(const char* text, unsigned int c);
// The first occurrence of sub that starts on a character boundary (_mbsstr).
const char* MbsStr(const char* text, const char* sub);
// The first character of text that is in set (_mbspbrk).
const char* MbsPbrk(const char* text, const char* set);
// Bytes of the leading run of characters in set / not in set (_mbsspn, _mbscspn).
size_t MbsSpn(const char* text, const char* set);
size_t MbsCspn(const char* text, const char* set);

char* MbsUpr(char* text);   // _mbsupr
char* MbsLwr(char* text);   // _mbslwr
char* MbsRev(char* text);   // _mbsrev: reverses characters, keeping each whole
// _ismbcspace for the character starting at text.
bool IsMbcSpace(const char* text);
