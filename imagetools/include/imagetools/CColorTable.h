// A set of 24-bit colours with a fixed index of 64 buckets (the top two bits
// of red, green and blue), for membership tests and finding an unused colour.
#pragma once

#include "platform/wintypes.h"
#include "utilities/CDynArray.h"

class CColorTable
{
public:
    static constexpr unsigned kBuckets = 64;

    CColorTable();
    CColorTable(const CColorTable& other);
    CColorTable& operator=(const CColorTable& other);
    ~CColorTable() = default;

    bool AddColor(unsigned char red, unsigned char green, unsigned char blue);
    bool AddColor(COLORREF colour);
    bool ColorIsInTable(unsigned char red, unsigned char green, unsigned char blue) const;
    bool ColorIsInTable(COLORREF colour) const;
    // The same on an explicit bucket; false for a bucket above 63.
    bool AddColorToHashIndex(unsigned long colour, unsigned bucket);
    bool ColorIsInHashIndex(unsigned long colour, unsigned bucket) const;
    // First colour the table lacks: greys, then every colour, from black upward
    // (fromBlack) or from white downward; false when the table holds them all.
    bool FindAnUnusedColor(unsigned char* red, unsigned char* green, unsigned char* blue, bool fromBlack) const;
    COLORREF GetColor(unsigned index) const;
    unsigned NumColors() const;
    void Reset();

    static unsigned BucketOf(COLORREF colour)
    {
        return ((GetRValue(colour) >> 6) << 4) | ((GetGValue(colour) >> 6) << 2) | (GetBValue(colour) >> 6);
    }

private:
    // Position of colour in the bucket's sorted values; found tells whether it is there.
    static unsigned Search(const CDynArray<DWORD>& bucket, DWORD colour, bool& found);

    CDynArray<DWORD> m_buckets[kBuckets];
};
