#include "CPaletteLookup.h"

#include "platform/win32/winuser.h"

#include <atomic>

namespace
{
std::atomic<CPaletteLookup*> gCurrentLookup{nullptr};

void FillLevel(int** lists, int* counts, int size, const PALETTEENTRY* entries, int (*index)(BYTE, BYTE, BYTE))
{
    for (int i = 0; i < 256; ++i)
        ++counts[index(entries[i].peRed, entries[i].peGreen, entries[i].peBlue)];
    for (int b = 0; b < size; ++b)
        if (counts[b] > 0)
            lists[b] = new int[static_cast<size_t>(counts[b])];
    int filled[4096] = {};
    for (int i = 0; i < 256; ++i)
    {
        const int b = index(entries[i].peRed, entries[i].peGreen, entries[i].peBlue);
        lists[b][filled[b]++] = i;
    }
}
}

CPaletteLookup::CPaletteLookup()
{
    gCurrentLookup = this;
}

CPaletteLookup::~CPaletteLookup()
{
    Clear();
    CPaletteLookup* self = this;
    gCurrentLookup.compare_exchange_strong(self, nullptr);
}

CPaletteLookup* CPaletteLookup::Current()
{
    return gCurrentLookup;
}

void CPaletteLookup::Clear()
{
    auto clear = [](int** lists, int* counts, int size) {
        for (int b = 0; b < size; ++b)
        {
            delete[] lists[b];
            lists[b] = nullptr;
            counts[b] = 0;
        }
    };
    clear(m_coarse, m_coarseCount, kCoarse);
    clear(m_middle, m_middleCount, kMiddle);
    clear(m_fine, m_fineCount, kFine);
}

void CPaletteLookup::Build(HPALETTE palette)
{
    m_palette = palette;
    for (auto& e : m_entries)
        e = {0, 0, 0, 0};
    ::GetPaletteEntries(palette, 10, 236, m_entries + 10);
    ::GetSystemPaletteEntries(nullptr, 0, 10, m_entries);
    ::GetSystemPaletteEntries(nullptr, 246, 10, m_entries + 246);
    Clear();
    FillLevel(m_coarse, m_coarseCount, kCoarse, m_entries, [](BYTE r, BYTE g, BYTE b) { return CoarseIndex(r, g, b); });
    FillLevel(m_middle, m_middleCount, kMiddle, m_entries, [](BYTE r, BYTE g, BYTE b) { return MiddleIndex(r, g, b); });
    FillLevel(m_fine, m_fineCount, kFine, m_entries, [](BYTE r, BYTE g, BYTE b) { return FineIndex(r, g, b); });
}

const int* const* CPaletteLookup::Lists(int level) const
{
    return level == 0 ? m_coarse : level == 1 ? m_middle : m_fine;
}

const int* CPaletteLookup::Counts(int level) const
{
    return level == 0 ? m_coarseCount : level == 1 ? m_middleCount : m_fineCount;
}
