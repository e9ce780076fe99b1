// Texts of the encoder settings windows: keys of the engine's string file,
// shown as wide text converted with the current code page (at most 511
// characters, as the controls take them).
#pragma once

#include "platform/win32/winuser.h"

#include <string>

namespace encodertext
{
constexpr int kMaxShownChars = 511;

// Narrow text of the current code page as shown wide text.
std::wstring Wide(const char* text);
// The same as the window layer's narrow (UTF-8) text, for list items.
std::string Shown(const char* text);
// The localised text of key into buffer (size bytes; at most size - 1 characters).
void Load(const char* key, char* buffer, int size);
// Shows narrow text in the window (nothing for a null window).
void Show(HWND window, const char* text);
// Loads key into buffer and shows it.
void ShowKey(HWND window, const char* key, char* buffer, int size);
// The same for a dialog's control.
void ShowItemKey(HWND dialog, int id, const char* key);
// Adds the text as a combo box item with the data; returns its position.
int AddComboItem(HWND combo, const char* text, LPARAM data);
// Formats with a pattern of the string file when its conversions match,
// else with fallback.
std::string FormatOne(const char* patternKey, const char* fallback, const char* argument);
}
