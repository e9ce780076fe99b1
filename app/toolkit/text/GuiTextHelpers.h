// Text helpers of the GUI toolkit: conversion between juce::String and the
// multibyte text of the current code page, localised texts and mnemonic
// markers, reserved file-name characters, number texts, the clipboard's text,
// key codes, GUID conversion, installed font families, font metrics and the
// drawing of attributed text. None of them keeps state of its own (the one
// GUI-tools text reader apart) and none throws towards its caller.
#pragma once

#include "platform/win32/wingdi.h"
#include "platform/win32/winuser.h"
#include "platform/wintypes.h"

#include <memory>

namespace juce
{
class String;
class Uuid;
class KeyPress;
class Font;
class Graphics;
class AttributedString;
class Justification;
template <typename T>
class Rectangle;
}

// Accelerator modifier bits.
constexpr int FSHIFT = 0x04;
constexpr int FCONTROL = 0x08;
constexpr int FALT = 0x10;

// --- Text conversion --------------------------------------------------------

// Multibyte text in codePage (negative: the current code page) as a
// juce::String; empty for null or empty text. Text the code page cannot
// convert comes back byte for byte.
juce::String StringFromMultiByte(const char* text, int codePage = -1, DWORD flags = 0);
// The text in the current code page with its terminator, in a buffer shared
// by its holders (an empty text gives a buffer holding only the zero).
using MultiByteBuffer = std::shared_ptr<char[]>;
MultiByteBuffer StringToMultiByte(const juce::String& text);
// Converts as much as fits into buffer (size bytes, always terminated); true
// when the whole text fit; false for a null buffer or a size below 1.
bool StringToMultiByteBuf(const juce::String& text, char* buffer, int size);

// --- Localised texts and mnemonics --------------------------------------------

// The localised text of key (the key itself when the string file has none);
// keys and texts are limited to 511 bytes in the code page.
juce::String LoadLocalString(const juce::String& key);
juce::String LoadLocalStringNoMnemonic(const juce::String& key);
// StripMnemonic only when the text holds '&'.
juce::String LoadLocalStringNoMnemonicIfAny(const juce::String& key);
// Removes '&' markers; "&&" leaves one '&'.
juce::String StripMnemonic(const juce::String& text);
// The character after the first single '&', or empty.
juce::String GetMnemonicChar(const juce::String& text);
// The text of key in section "Strings" of the GUI-tools text reader (the key
// itself when absent), "\n" -> CR LF, "\t" -> tab; returns its length (0 for a
// null buffer).
int LoadGuiString(const char* key, char* buffer, int size);
// Backslash + 'n' becomes CR LF, in place.
void ConvertNewlineEscapes(char* text);
// Removes one backslash at the end of the text.
void StripTrailingBackslash(char* text);

// --- Other text functions -------------------------------------------------------

// Reserved file-name characters to and from their codes ("&58&" for ':').
juce::String EncodeReservedFileNameChars(const juce::String& text);
juce::String DecodeReservedFileNameChars(const juce::String& text);
bool IsDigitsText(const juce::String& text);
bool IsUnsignedDecimalText(const juce::String& text);
bool IsSignedIntegerText(const juce::String& text);
bool IsNumberText(const juce::String& text);
// Decimal text with separator between groups of three digits; the buffer
// holds at least 14 characters.
void FormatThousands(unsigned value, char* buffer, char separator);
// A new array (delete[]) with the clipboard's text, tabs turned into blanks;
// null when the clipboard holds no text.
wchar_t* GetClipboardUnicodeText();
// JUCE modifier flags (shift 1, control 2, alt 4) -> FSHIFT, FCONTROL, FALT.
int ModifiersToAccelFlags(int juceModifierFlags);
int KeyPressToAccelFlags(const juce::KeyPress& key);
// The JUCE key code of a virtual key of a key message; the text character
// goes to textCharacter when given. Clears JUCE's keyboard modifier bits.
int KeyCodeFromVirtualKey(int virtualKey, LPARAM lParam, int* textCharacter = nullptr);
// The character of a virtual key on a US keyboard (the scan-code path of the
// key table); 0 when the key has none.
int CharacterOfScanCode(int scanCode);
GUID GUIDFromUuid(const juce::Uuid& uuid);
juce::Uuid UuidFromGUID(const GUID& guid);

// --- Fonts and drawing of text --------------------------------------------------

// Names of installed font families in 32-byte buffers (the list owns them).
struct FontNameList
{
    char** names = nullptr;
    unsigned count = 0;
    unsigned allocated = 0;
    ~FontNameList();
    void Free();
};
// Fills the list sorted without case; repeated names (without case) are blanked.
void FillComboBoxWithTypeFaces(FontNameList& list);
// The same over a given list of family names (the installed ones above).
void FillFontNameList(FontNameList& list, const char* const* families, unsigned count);
TEXTMETRICA GetFontTextMetrics(HFONT font);
bool LogFontsEqual(const LOGFONTW& a, const LOGFONTW& b);
float GetWrappedTextHeight(const juce::Font& font, const juce::String& text, float width, float extraSpacing);
juce::Justification JustificationFromDrawTextFlags(int flags);
int JustificationFlagsFromDrawTextFlags(int flags);
void DrawAttributedText(juce::AttributedString& text, juce::Graphics& g, const juce::Font& font,
                        const juce::Rectangle<float>& area);
