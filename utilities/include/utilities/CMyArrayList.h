// A growable array of (item pointer, 64-bit sort value) pairs that can be kept
// in ascending order of sort value and searched by it. It never owns or deletes
// its items and takes no lock: owners guard shared arrays themselves.
// Searches by value assume the list is sorted; they scan lists of up to 24
// elements and bisect from 25 on.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

struct _tArrayElem
{
    void* item;
    std::int64_t sortValue;
};
static_assert(sizeof(_tArrayElem) == 16);

// Direction of CMyArrayList::ElemBySortValue.
enum _tscanDir
{
    scanPrev = 0,
    scanNext = 1,
    scanExact = 2
};

class CMyArrayList
{
public:
    explicit CMyArrayList(unsigned growBy = 10);
    CMyArrayList(const CMyArrayList& other);
    virtual ~CMyArrayList();
    // Replaces the contents with the other list's pairs (the same item pointers).
    void Copy(const CMyArrayList& other);
    CMyArrayList& operator=(const CMyArrayList& other);

    int NumNodes() const { return m_count; }
    // No check at all: the index must be in 0..NumNodes()-1.
    void* FastIndex(int index) const { return m_first[index].item; }

    // Null outside 0..count-1; value (when given) receives the sort value.
    void* Index(int index, std::int64_t* value = nullptr) const;

    // Each returns the new element's index, or -1 when the storage could not grow.
    int AppendToTail(void* item, std::int64_t value);
    int InsertNewHead(void* item, std::int64_t value);
    int InsertToIndex(int index, void* item, std::int64_t value);
    // Before all elements of equal value, except at the end of the list, where
    // a value equal to (or above) the last one goes after it.
    int AddSorted(void* item, std::int64_t value);

    // The anchor: an element holding v, else the last element below v. Without
    // an anchor -1 goes to index and null is returned.
    void* PrevElemBySortValue(std::int64_t v, int* index = nullptr, std::int64_t* value = nullptr) const;
    void* ElemBySortValue(std::int64_t v, int* index = nullptr, _tscanDir dir = scanExact) const;
    void* FirstOfValue(std::int64_t v, int* index = nullptr) const;
    void* LastOfValue(std::int64_t v, int* index = nullptr) const;
    void* FirstOfValueAtIndex(int i, int* index = nullptr) const;

    // v >= 0 with 26 or more elements searches only the run of elements holding
    // v; otherwise (v = -1 for instance) the whole list by pointer.
    int MemberIndex(void* item, std::int64_t v) const;
    int Member(void* item, std::int64_t v) const { return MemberIndex(item, v) >= 0 ? 1 : 0; }
    // Removes one element holding the item: from the run of v when that search
    // applies and finds it, else the first in the whole list.
    bool Remove(void* item, std::int64_t v);
    void RemoveByIndex(int index);
    void RemoveAll();
    void RemoveAllButLeaveAllocation();

    void AdjustAllSortValues(LONG delta);
    // value * factor, truncated towards zero.
    void ScaleAllSortValues(double factor);

    // How the list was built, not a guarantee; VerifyListIsSorted recomputes it.
    bool IsSorted() const { return m_sorted; }
    bool VerifyListIsSorted();

    // Elements the storage holds (growth is linear, one grow-by step at a time).
    int GetCapacity() const { return m_capacity; }

private:
    enum _tshift
    {
        shiftTowardsFront = 0,
        shiftTowardsBack = 1
    };
    bool Grow(int needed);
    void Shrink(int newCount);
    void Shift(int index, _tshift direction);
    int InsertAt(int index, void* item, std::int64_t value);

    void* m_storage = nullptr;
    _tArrayElem* m_first = nullptr;
    int m_capacity = 0;
    int m_count = 0;
    int m_growBy;
    bool m_sorted = true;
};
