#include "EncoderDialogText.h"

#include "platform/text.h"
#include "tonehub/mixer/EngineStringFile.h"
#include "tonehub/sounds/EngineTextFormat.h"
#include "utilities/LanguageStrings.h"

#include <cstdio>
#include <vector>

namespace encodertext
{
std::wstring Wide(const char* text)
{
    std::wstring wide = pv::Utf16ToWide(pv::ToUtf16(text != nullptr ? text : "", GetCurrentCodePage()));
    if (wide.size() > static_cast<size_t>(kMaxShownChars))
        wide.resize(kMaxShownChars);
    return wide;
}

std::string Shown(const char* text)
{
    return pv::WideToUtf8(Wide(text));
}

void Load(const char* key, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return;
    SndEngLoadString(key, buffer, size);
}

void Show(HWND window, const char* text)
{
    if (window != nullptr)
        SetWindowTextW(window, Wide(text).c_str());
}

void ShowKey(HWND window, const char* key, char* buffer, int size)
{
    Load(key, buffer, size);
    Show(window, buffer);
}

void ShowItemKey(HWND dialog, int id, const char* key)
{
    char text[2048];
    ShowKey(GetDlgItem(dialog, id), key, text, sizeof(text));
}

int AddComboItem(HWND combo, const char* text, LPARAM data)
{
    const std::string item = Shown(text);
    const auto index = static_cast<int>(SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str())));
    if (index >= 0)
        SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
    return index;
}

std::string FormatOne(const char* patternKey, const char* fallback, const char* argument)
{
    char pattern[2048];
    EnginePattern(patternKey, "s", fallback, pattern, sizeof(pattern));
    const int needed = std::snprintf(nullptr, 0, pattern, argument);
    std::vector<char> out(static_cast<size_t>(needed > 0 ? needed : 0) + 1);
    std::snprintf(out.data(), out.size(), pattern, argument);
    return out.data();
}
}
