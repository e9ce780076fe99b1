// The sorted pointer array of CMyArrayList with double sort values and a fixed
// grow step of 10. It never owns its items and takes no lock.
#pragma once

struct _tMegaArrayElem
{
    void* item;
    double sortValue;
};
static_assert(sizeof(_tMegaArrayElem) == 16);

// Place among equal values for CMegaArrayList::AddSorted.
enum _AddSortedLoc
{
    addSortedDefault = 0,
    addSortedAfterEqual = 1,
    addSortedBeforeEqual = 2
};

class CMegaArrayList
{
public:
    CMegaArrayList();
    CMegaArrayList(const CMegaArrayList& other);
    virtual ~CMegaArrayList();
    void Copy(const CMegaArrayList& other);
    CMegaArrayList& operator=(const CMegaArrayList& other);

    int NumNodes() const { return m_count; }
    void* FastIndex(int index) const { return m_first[index].item; }

    // Null outside 0..count-1; logs an error line when nothing is allocated.
    void* Index(int index, double* value = nullptr) const;

    // Each returns the new element's index, or -1 when the storage could not grow.
    int AppendToTail(void* item, double value);
    int InsertNewHead(void* item, double value);
    int InsertToIndex(int index, void* item, double value);
    int AddSorted(void* item, double value, _AddSortedLoc loc = addSortedDefault);

    void* PrevElemBySortValue(double v, int* index = nullptr, double* value = nullptr) const;
    // Exact match only.
    void* ElemBySortValue(double v, int* index = nullptr) const;
    void* FirstOfValue(double v, int* index = nullptr) const;
    void* LastOfValue(double v, int* index = nullptr) const;
    void* FirstOfValueAtIndex(int i, int* index = nullptr) const;

    // With byValue true, x >= 0 and 26 or more elements only the run of x is
    // searched; otherwise the whole list by pointer.
    int Member(void* item, double x, bool byValue) const { return GetIndexOfItem(item, x, byValue) >= 0 ? 1 : 0; }
    int GetIndexOfItem(void* item, double x, bool byValue) const;
    bool Remove(void* item, double x, bool byValue);
    bool RemoveByIndex(int index);
    bool RemoveAll(bool keepStorage = false);

    bool SetSortValue(void* item, double value);
    bool SetSortValueByIndex(int index, double value);
    void AdjustAllSortValues(double delta);
    void ScaleAllSortValues(double factor);

    void ForceSorted() { m_sorted = true; }
    // Logs the first element found out of order.
    bool VerifyListIsSorted() const;

    // Elements the storage holds (growth is linear, ten at a time).
    int GetCapacity() const { return m_capacity; }

private:
    enum _tmegashift
    {
        shiftTowardsFront = 0,
        shiftTowardsBack = 1
    };
    bool Grow(int needed);
    void Shrink(int newCount);
    void Shift(int index, _tmegashift direction);
    int InsertAt(int index, void* item, double value);

    void* m_storage = nullptr;
    _tMegaArrayElem* m_first = nullptr;
    int m_capacity = 0;
    int m_count = 0;
    bool m_sorted = true;
};
