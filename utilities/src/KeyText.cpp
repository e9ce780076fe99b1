#include "utilities/KeyText.h"

#include "utilities/LanguageStrings.h"

std::string LoadKeyText(const char* key, bool escapes)
{
    std::string text(8192, '\0');
    text.resize(static_cast<size_t>(MyLoadString(key, text.data(), static_cast<int>(text.size()), nullptr, escapes)));
    return text;
}
