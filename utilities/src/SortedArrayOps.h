// Storage and search steps shared by CMyArrayList and CMegaArrayList. Elements
// have `item` and `sortValue`; the searches assume ascending sort values.
#pragma once

#include <cstdlib>
#include <cstring>

namespace ut::detail
{
// Lists shorter than this are scanned from the front.
constexpr int kBisectFrom = 25;
// Searches by item bisect to the run of a value from this many elements on.
constexpr int kRunSearchFrom = 26;

// Before every insertion with count + 1, and by the copy operations.
template <typename E>
bool Grow(void*& storage, E*& first, int& capacity, int needed, int step)
{
    if (!storage)
    {
        const int cap = (needed / step + 1) * step;
        void* block = std::malloc(static_cast<size_t>(cap) * sizeof(E));
        if (!block)
            return false;
        storage = block;
        first = static_cast<E*>(block);
        capacity = cap;
        return true;
    }
    if (capacity >= needed)
        return true;
    void* block = std::realloc(storage, static_cast<size_t>(capacity + step) * sizeof(E));
    if (!block)
        return false;
    storage = block;
    first = static_cast<E*>(block);
    capacity += step;
    return true;
}

// After every single removal, with the new count.
template <typename E>
void Shrink(void*& storage, E*& first, int& capacity, int newCount, int step)
{
    if (!storage || capacity - step < newCount)
        return;
    if (newCount > 0)
    {
        void* block = std::realloc(storage, static_cast<size_t>(capacity - step) * sizeof(E));
        if (!block)
            return;
        storage = block;
        first = static_cast<E*>(block);
        capacity -= step;
        return;
    }
    std::free(storage);
    storage = nullptr;
    first = nullptr;
    capacity = 0;
}

// Opens (towardsBack) or closes a one-element gap at index.
template <typename E>
void Shift(E* first, int count, int index, bool towardsBack)
{
    if (towardsBack)
        std::memmove(first + index + 1, first + index, static_cast<size_t>(count - index) * sizeof(E));
    else
        std::memmove(first + index - 1, first + index, static_cast<size_t>(count - index) * sizeof(E));
}

// The anchor of a value: an element holding v (the last of them in lists of 1
// or 2 elements, the first in lists of 3 to 24, the first met by the bisection
// from 25 on), else the last element below v; -1 when v is below them all.
template <typename E, typename V>
int AnchorIndex(const E* e, int count, V v)
{
    if (count <= 0 || !e)
        return -1;
    if (count < kBisectFrom)
    {
        int found = -1;
        for (int i = 0; i < count; ++i)
        {
            if (e[i].sortValue == v)
            {
                found = i;
                if (count >= 3)
                    break;
            }
        }
        if (found >= 0)
            return found;
        int below = -1;
        for (int i = 0; i < count && e[i].sortValue < v; ++i)
            below = i;
        return below;
    }
    int lower = 0;
    int upper = count;
    int probe = count / 2;
    for (;;)
    {
        if (e[probe].sortValue == v)
            return probe;
        if (e[probe].sortValue < v)
            lower = probe;
        else
            upper = probe;
        const int next = lower + (upper - lower) / 2;
        if (next == lower)
            break;
        probe = next;
    }
    // Only index 0 can hold v without having been probed.
    return e[lower].sortValue <= v ? lower : -1;
}

template <typename E, typename V>
int FirstOfRun(const E* e, int anchor, V v)
{
    while (anchor > 0 && e[anchor - 1].sortValue == v)
        --anchor;
    return anchor;
}

template <typename E, typename V>
int LastOfRun(const E* e, int count, int anchor, V v)
{
    while (anchor + 1 < count && e[anchor + 1].sortValue == v)
        ++anchor;
    return anchor;
}

template <typename E>
int PlainSearch(const E* e, int count, const void* item)
{
    for (int i = 0; i < count; ++i)
        if (e[i].item == item)
            return i;
    return -1;
}

// The first element holding item within the run of elements whose value is v.
template <typename E, typename V>
int RunSearch(const E* e, int count, const void* item, V v)
{
    const int anchor = AnchorIndex(e, count, v);
    if (anchor < 0 || !(e[anchor].sortValue == v))
        return -1;
    for (int i = FirstOfRun(e, anchor, v); i < count && e[i].sortValue == v; ++i)
        if (e[i].item == item)
            return i;
    return -1;
}
}
