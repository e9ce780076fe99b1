#include "imagetools/CColorTable.h"

CColorTable::CColorTable() = default;

CColorTable::CColorTable(const CColorTable& other)
{
    *this = other;
}

CColorTable& CColorTable::operator=(const CColorTable& other)
{
    if (this == &other)
        return *this;
    for (unsigned b = 0; b < kBuckets; ++b)
    {
        m_buckets[b].Reset();
        for (unsigned i = 0; i < other.m_buckets[b].GetCount(); ++i)
            m_buckets[b].Add(other.m_buckets[b][i]);
    }
    return *this;
}

unsigned CColorTable::Search(const CDynArray<DWORD>& bucket, DWORD colour, bool& found)
{
    unsigned lo = 0, hi = bucket.GetCount();
    while (lo < hi)
    {
        const unsigned mid = lo + (hi - lo) / 2;
        if (bucket[mid] < colour)
            lo = mid + 1;
        else
            hi = mid;
    }
    found = lo < bucket.GetCount() && bucket[lo] == colour;
    return lo;
}

bool CColorTable::AddColorToHashIndex(unsigned long colour, unsigned bucket)
{
    if (bucket >= kBuckets)
        return false;
    const DWORD value = static_cast<DWORD>(colour & 0xFFFFFF);
    bool found = false;
    const unsigned at = Search(m_buckets[bucket], value, found);
    return found || m_buckets[bucket].InsertAt(value, at);
}

bool CColorTable::ColorIsInHashIndex(unsigned long colour, unsigned bucket) const
{
    if (bucket >= kBuckets)
        return false;
    bool found = false;
    Search(m_buckets[bucket], static_cast<DWORD>(colour & 0xFFFFFF), found);
    return found;
}

bool CColorTable::AddColor(unsigned char red, unsigned char green, unsigned char blue)
{
    return AddColor(RGB(red, green, blue));
}

bool CColorTable::AddColor(COLORREF colour)
{
    colour &= 0xFFFFFF;
    return AddColorToHashIndex(colour, BucketOf(colour));
}

bool CColorTable::ColorIsInTable(unsigned char red, unsigned char green, unsigned char blue) const
{
    return ColorIsInTable(RGB(red, green, blue));
}

bool CColorTable::ColorIsInTable(COLORREF colour) const
{
    colour &= 0xFFFFFF;
    return ColorIsInHashIndex(colour, BucketOf(colour));
}

bool CColorTable::FindAnUnusedColor(unsigned char* red, unsigned char* green, unsigned char* blue,
                                    bool fromBlack) const
{
    auto level = [fromBlack](int i) { return static_cast<unsigned char>(fromBlack ? i : 255 - i); };
    auto found = [&](unsigned char r, unsigned char g, unsigned char b) {
        if (ColorIsInTable(r, g, b))
            return false;
        if (red)
            *red = r;
        if (green)
            *green = g;
        if (blue)
            *blue = b;
        return true;
    };
    for (int i = 0; i < 256; ++i)
        if (found(level(i), level(i), level(i)))
            return true;
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b)
                if (found(level(r), level(g), level(b)))
                    return true;
    return false;
}

COLORREF CColorTable::GetColor(unsigned index) const
{
    for (unsigned b = 0; b < kBuckets; ++b)
    {
        const unsigned n = m_buckets[b].GetCount();
        if (index < n)
            return m_buckets[b][index];
        index -= n;
    }
    return 0;
}

unsigned CColorTable::NumColors() const
{
    unsigned n = 0;
    for (const auto& bucket : m_buckets)
        n += bucket.GetCount();
    return n;
}

void CColorTable::Reset()
{
    for (auto& bucket : m_buckets)
        bucket.Reset();
}
