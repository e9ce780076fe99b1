// Text and encoding helpers on narrow (multibyte, ANSI code page) and wide C
// strings: UTF-16 detection and narrowing, owned copies, trimming, replacing,
// tests, file-size and duration texts, GUID texts, safe file names, HTML
// decoding and link building, and command-line parameters. They keep no
// state and take no locks.
//
// "Cut to size" means at most size - 1 bytes (or units) and a terminator.
// UTF-16 data read from files is little-endian; the functions that take it as
// bytes or char16_t never treat wchar_t (4 bytes here) as a file unit.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

// --- Encoding detection and conversion -------------------------------------

// True when data begins with the byte-order mark FF FE.
bool StringHasUnicodeHeader(const unsigned char* data);
// True when the bytes look like UTF-16LE (see the pair rules in the source).
bool StringIsUnicode(const unsigned char* data, int length, bool strict);
bool StringIsConvertibleUnicode(const unsigned char* data, int length);
int NumConvertibleUnicodeChars(const unsigned char* data, int length);

// Byte -> unit of the same value (ISO 8859-1 style); the target is zero-filled first.
void ConvertSingleByteToUnicode(const char* source, unsigned sourceLength, wchar_t* target, unsigned targetSize,
                                bool keepTerminator);
void ConvertSingleByteToUnicode(const char* source, wchar_t* target, unsigned targetSize);
// Unit -> its low byte. A leading mark is skipped; copying stops at the source
// length, the target size (less one with keepTerminator) or two zero units in a row.
void ConvertUnicodeToSingleByte(const wchar_t* source, unsigned sourceLength, char* target, unsigned targetSize,
                                bool keepTerminator);
void ConvertUnicodeToSingleByte(const wchar_t* source, char* target, unsigned targetSize);
// The same over UTF-16 units as read from a file.
void ConvertUnicodeToSingleByte(const char16_t* source, unsigned sourceLength, char* target, unsigned targetSize,
                                bool keepTerminator);
// Copies text that may be UTF-16 (strict test) into a narrow buffer.
bool CopyCharToTChar(const char* source, unsigned sourceLength, char* target, unsigned targetSize);
bool CopyCharToTChar(const char* source, char* target, unsigned targetSize);

// --- Owned copies (malloc/free, so any module may free them here) ----------

void CopyStringA(char** target, const char* source);
void CopyStringW(wchar_t** target, const wchar_t* source);

// --- Trimming and case ------------------------------------------------------

void RemoveLeadingSpacesA(char* text, bool lineEndsToo);
void RemoveLeadingSpacesW(wchar_t* text, bool lineEndsToo);
void RemoveTrailingSpacesA(char* text, bool lineEndsToo);
void RemoveTrailingSpacesW(wchar_t* text, bool lineEndsToo);
void RemoveSpacesA(char* text, bool lineEndsToo);
void RemoveSpacesW(wchar_t* text, bool lineEndsToo);
// Blanks, tabs and line feeds off both ends (carriage returns stay); texts up
// to 2,047 bytes. True when the result is not empty.
bool TrimWhitespace(const char* source, char* target);
// Up to count occurrences of c off the start and, independently, off the end.
bool TrimChar(char c, const char* source, char* target, int count);
void MakeLowerCase(char* text);
void MakeUpperCase(char* text);

// --- Replacing --------------------------------------------------------------

// Replaces count bytes at position; the caller guarantees room.
void ReplaceTextA(char* text, unsigned position, unsigned count, const char* replacement);
void ReplaceSubStrings(const char* source, char* target, int targetSize, const char* find, const char* replace);
// In place, within bufferSize bytes; stops replacing once the next growth would not fit.
void SearchAndReplaceAll(char* text, const char* find, const char* replace, unsigned bufferSize,
                         bool caseSensitive);
void SearchAndReplaceAllSingleByte(char* text, const char* find, const char* replace, unsigned bufferSize,
                                   bool caseSensitive);

// --- Tests ------------------------------------------------------------------

bool StringIsNumericA(const char* text);
bool StringIsNumericW(const wchar_t* text);
bool StringIsFloatA(const char* text);
bool StringIsFloatW(const wchar_t* text);
bool StringContainsCharsFromSetOnly(const char* text, const char* set);
// The first occurrence of c and its index in position; null and -1 when absent.
char* StrChrPos(const char* text, char c, int& position);
bool IsHexCharacter(char c);
// Value of a text of hexadecimal digits; -1 for null, empty or any other character.
int HexStringToInt(const char* text);
// Letters and digits (bytes of multibyte characters count as letters), the 22
// listed punctuation characters, and '\' and ':' when allowPathChars.
bool IsValidFileNameChar(char c, bool allowPathChars);
bool GUIDIsZero(const GUID& guid);
// Given the text just after a '%', skips the printf flags, width and
// precision and returns where the conversion character stands.
const char* SkipPrintfFlagsWidthPrecision(const char* directive);
// True when the pattern's printf conversions are exactly those listed, in
// order ("ds": an integer, then a text); 'i' counts as 'd', "%%" converts
// nothing, and any conversion but d, i, u or s fails.
bool PrintfPatternMatches(const char* pattern, const char* conversions);

// --- Building texts ---------------------------------------------------------

// < > : " / \ | ? * become '_' in place.
void MakeValidFileName(char* text);
// "%d Bytes", "%d KB" or "%0.2f MB" (room for 32 bytes). The third argument is not read.
void MakeFileSizeString(std::uint64_t bytes, char* target, int unused = 0);
// "MM:SS", "MM:SS:mmm", "HH:MM:SS" or "HH:MM:SS:mmm" (room for 32 bytes).
// With noHours set the hours are folded into the minutes (01:02:03 -> 62:03).
void MakeLengthString(std::int64_t milliseconds, char* target, int withMilliseconds, int noHours);
void GUIDToString(GUID guid, char* target, int size, bool braces);
// False for anything but 36 characters (38 with a leading '{') whose digit
// places all hold hexadecimal digits; the separators are not checked.
bool GUIDStringToGUID(GUID& guid, const char* text);
// "\r" and "\n" (backslash and letter) become a carriage return; cut to size.
void ParseCarriageReturns(const char* source, char* target, long size);
// Decodes "%20", numeric character references and the entity table in place.
void DeHTMLifyString(char* text, unsigned size);
// Copies source with its web and e-mail addresses turned into links; the
// inserted addresses and link texts have & < > " escaped.
void ParseForHTML(const char* source, long length, char* target, long size);
// The parameter of that index on the process's command line (0 is the program).
void GetCommandLineParameter(int index, char* target, int size);
