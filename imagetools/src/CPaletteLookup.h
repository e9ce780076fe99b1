// Nearest-colour lookup of a palette: every palette index listed in one bucket
// of each of three levels (the top 2, 3 and 4 bits of red, green and blue).
#pragma once

#include "imagetools/GdiTypes.h"

class CPaletteLookup
{
public:
    static constexpr int kCoarse = 64;
    static constexpr int kMiddle = 512;
    static constexpr int kFine = 4096;

    // Records itself as the library's current lookup; all levels empty.
    CPaletteLookup();
    ~CPaletteLookup();
    CPaletteLookup(const CPaletteLookup&) = delete;
    CPaletteLookup& operator=(const CPaletteLookup&) = delete;

    // Builds the three levels for a palette: entries 10-245 from it, 0-9 and
    // 246-255 from the system palette.
    void Build(HPALETTE palette);

    HPALETTE Palette() const { return m_palette; }
    const PALETTEENTRY* Entries() const { return m_entries; }
    // Bucket lists of a level (0 coarse, 1 middle, 2 fine) and their counts.
    const int* const* Lists(int level) const;
    const int* Counts(int level) const;

    static int CoarseIndex(BYTE r, BYTE g, BYTE b) { return (r >> 6) * 16 + (g >> 6) * 4 + (b >> 6); }
    static int MiddleIndex(BYTE r, BYTE g, BYTE b) { return (r >> 5) * 64 + (g >> 5) * 8 + (b >> 5); }
    static int FineIndex(BYTE r, BYTE g, BYTE b) { return (r >> 4) * 256 + (g >> 4) * 16 + (b >> 4); }

    // The lookup built last (the global palette's).
    static CPaletteLookup* Current();

private:
    void Clear();

    int* m_coarse[kCoarse] = {};
    int m_coarseCount[kCoarse] = {};
    int* m_middle[kMiddle] = {};
    int m_middleCount[kMiddle] = {};
    int* m_fine[kFine] = {};
    int m_fineCount[kFine] = {};
    HPALETTE m_palette = nullptr;
    PALETTEENTRY m_entries[256] = {};
};
