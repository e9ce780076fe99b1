// One favourite of the plug-in favourites store (presets, patches,
// instruments, external instruments, ReWire devices) and the small helpers the
// store shares: text setters, release, the comparator, the stream-slot closer.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>
#include <cstdio>

struct TFavoriteEntry
{
    char* name = nullptr;
    char* category = nullptr;
    char* patchDataFN = nullptr;
    BYTE ownsStrings = 1;
    BYTE userPreset = 0;
    BYTE vstGUID[16] = {};
    // 0 by name and category, 1 by GUID alone, 2 by GUID, then name and category.
    std::uint32_t compareMode = 0;

    // Null or empty leaves the field null; otherwise a copy of its own.
    void SetName(const char* text);
    void SetCategory(const char* text);
    // Frees the texts when the entry owns them.
    void FreeStrings();
    // Negative, 0 or positive, as this entry orders against other (this
    // entry's mode decides); namesOnly leaves categories out.
    int Compare(const TFavoriteEntry& other, bool namesOnly) const;
};

struct TPendingPatchCapture
{
    char* presetName = nullptr;
    void SetPresetName(const char* text);
};

// Closes the stream a slot holds and empties the slot.
void CloseFileSlot(FILE** slot);
