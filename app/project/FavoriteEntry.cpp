#include "FavoriteEntry.h"

#include <juce_core/juce_core.h>

#include <cstring>

namespace
{
void ReplaceText(char*& field, const char* text)
{
    delete[] field;
    field = nullptr;
    if (text == nullptr || text[0] == '\0')
        return;
    const size_t length = std::strlen(text);
    field = new char[length + 1];
    std::memcpy(field, text, length + 1);
}

bool IsEmptyText(const char* text) { return text == nullptr || text[0] == '\0'; }

// Case-insensitive comparison of two texts (UTF-8 here), empty before non-empty.
int CompareTexts(const char* a, const char* b)
{
    if (IsEmptyText(a))
        return IsEmptyText(b) ? 0 : -1;
    if (IsEmptyText(b))
        return 1;
    return juce::String(juce::CharPointer_UTF8(a)).compareIgnoreCase(juce::String(juce::CharPointer_UTF8(b)));
}
} // namespace

void TFavoriteEntry::SetName(const char* text) { ReplaceText(name, text); }
void TFavoriteEntry::SetCategory(const char* text) { ReplaceText(category, text); }
void TPendingPatchCapture::SetPresetName(const char* text) { ReplaceText(presetName, text); }

void TFavoriteEntry::FreeStrings()
{
    if (ownsStrings == 0)
        return;
    for (char** field : {&name, &category, &patchDataFN})
    {
        delete[] *field;
        *field = nullptr;
    }
}

int TFavoriteEntry::Compare(const TFavoriteEntry& other, bool namesOnly) const
{
    if (compareMode == 1 || compareMode == 2)
    {
        const int byGuid = std::memcmp(vstGUID, other.vstGUID, sizeof vstGUID);
        if (compareMode == 1 || byGuid != 0)
            return byGuid;
    }
    const int byName = CompareTexts(name, other.name);
    if (byName != 0 || IsEmptyText(name))
        return byName;
    if (namesOnly)
        return 0;
    return CompareTexts(category, other.category);
}

void CloseFileSlot(FILE** slot)
{
    if (slot == nullptr || *slot == nullptr)
        return;
    std::fclose(*slot);
    *slot = nullptr;
}
