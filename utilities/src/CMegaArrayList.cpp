#include "utilities/CMegaArrayList.h"

#include "SortedArrayOps.h"
#include "fileutil/Log.h"

#include <cfloat>
#include <cstdlib>

using namespace ut::detail;

namespace
{
constexpr int kMegaStep = 10;
}

CMegaArrayList::CMegaArrayList() = default;

CMegaArrayList::CMegaArrayList(const CMegaArrayList& other)
{
    if (Grow(other.m_count))
    {
        for (int i = 0; i < other.m_count; ++i)
            m_first[i] = other.m_first[i];
        m_count = other.m_count;
    }
}

CMegaArrayList::~CMegaArrayList() { RemoveAll(false); }

void CMegaArrayList::Copy(const CMegaArrayList& other)
{
    if (this == &other)
        return;
    RemoveAll(false);
    m_sorted = other.m_sorted;
    if (Grow(other.m_count))
    {
        for (int i = 0; i < other.m_count; ++i)
            m_first[i] = other.m_first[i];
        m_count = other.m_count;
    }
}

CMegaArrayList& CMegaArrayList::operator=(const CMegaArrayList& other)
{
    Copy(other);
    return *this;
}

bool CMegaArrayList::Grow(int needed) { return ut::detail::Grow(m_storage, m_first, m_capacity, needed, kMegaStep); }

void CMegaArrayList::Shrink(int newCount) { ut::detail::Shrink(m_storage, m_first, m_capacity, newCount, kMegaStep); }

void CMegaArrayList::Shift(int index, _tmegashift direction)
{
    ut::detail::Shift(m_first, m_count, index, direction == shiftTowardsBack);
}

void* CMegaArrayList::Index(int index, double* value) const
{
    if (!m_storage)
    {
        LogFmtA("ERR>>Index called for index %d and list is NULL!!!", index);
        return nullptr;
    }
    if (m_count <= 0 || index < 0 || index >= m_count)
        return nullptr;
    if (value)
        *value = m_first[index].sortValue;
    return m_first[index].item;
}

int CMegaArrayList::InsertAt(int index, void* item, double value)
{
    if (!Grow(m_count + 1))
        return -1;
    if (index < m_count)
        Shift(index, shiftTowardsBack);
    m_first[index].item = item;
    m_first[index].sortValue = value;
    ++m_count;
    return index;
}

int CMegaArrayList::AppendToTail(void* item, double value) { return InsertAt(m_count, item, value); }

int CMegaArrayList::InsertNewHead(void* item, double value) { return InsertAt(0, item, value) < 0 ? -1 : 0; }

int CMegaArrayList::InsertToIndex(int index, void* item, double value)
{
    if (index < 0)
        return -1;
    if (m_count == 0)
        return InsertNewHead(item, value);
    if (index >= m_count)
        return AppendToTail(item, value);
    return InsertAt(index, item, value);
}

int CMegaArrayList::AddSorted(void* item, double value, _AddSortedLoc loc)
{
    if (m_count == 0 || (loc == addSortedDefault && value <= m_first[0].sortValue))
        return InsertAt(0, item, value);
    if (value > m_first[m_count - 1].sortValue)
        return InsertAt(m_count, item, value);
    // The first index whose value is >= value.
    int at = 0;
    if (m_first[0].sortValue < value)
    {
        int lower = 0;
        int upper = m_count - 1;
        int probe = upper / 2;
        while ((upper - lower) / 2 != 0)
        {
            if (m_first[probe].sortValue < value)
                lower = probe;
            else
                upper = probe;
            probe = lower + (upper - lower) / 2;
        }
        at = probe + 1;
    }
    if (loc == addSortedAfterEqual)
        while (at < m_count && m_first[at].sortValue == value)
            ++at;
    return InsertAt(at, item, value);
}

void* CMegaArrayList::PrevElemBySortValue(double v, int* index, double* value) const
{
    if (m_count <= 0)
        return nullptr;
    const int anchor = AnchorIndex(m_first, m_count, v);
    if (anchor < 0)
    {
        if (index)
            *index = -1;
        return nullptr;
    }
    if (index)
        *index = anchor;
    if (value)
        *value = m_first[anchor].sortValue;
    return m_first[anchor].item;
}

void* CMegaArrayList::ElemBySortValue(double v, int* index) const
{
    const int anchor = AnchorIndex(m_first, m_count, v);
    if (anchor < 0 || !(m_first[anchor].sortValue == v))
        return nullptr;
    if (index)
        *index = anchor;
    return m_first[anchor].item;
}

void* CMegaArrayList::FirstOfValue(double v, int* index) const
{
    const int anchor = AnchorIndex(m_first, m_count, v);
    if (anchor < 0 || !(m_first[anchor].sortValue == v))
        return nullptr;
    const int first = FirstOfRun(m_first, anchor, v);
    if (index)
        *index = first;
    return m_first[first].item;
}

void* CMegaArrayList::LastOfValue(double v, int* index) const
{
    const int anchor = AnchorIndex(m_first, m_count, v);
    if (anchor < 0 || !(m_first[anchor].sortValue == v))
        return nullptr;
    const int last = LastOfRun(m_first, m_count, anchor, v);
    if (index)
        *index = last;
    return m_first[last].item;
}

void* CMegaArrayList::FirstOfValueAtIndex(int i, int* index) const
{
    double v = 0;
    if (!Index(i, &v))
        return nullptr;
    const int first = FirstOfRun(m_first, i, v);
    if (index)
        *index = first;
    return m_first[first].item;
}

int CMegaArrayList::GetIndexOfItem(void* item, double x, bool byValue) const
{
    if (!m_storage || m_count <= 0)
        return -1;
    if (byValue && x >= 0 && m_count >= kRunSearchFrom)
        return RunSearch(m_first, m_count, item, x);
    return PlainSearch(m_first, m_count, item);
}

bool CMegaArrayList::Remove(void* item, double x, bool byValue)
{
    if (!m_storage || m_count <= 0)
        return false;
    int found = -1;
    if (byValue && x >= 0 && m_count >= kRunSearchFrom)
        found = RunSearch(m_first, m_count, item, x);
    if (found < 0)
        found = PlainSearch(m_first, m_count, item);
    if (found < 0)
        return false;
    return RemoveByIndex(found);
}

bool CMegaArrayList::RemoveByIndex(int index)
{
    if (!m_storage || index < 0 || index >= m_count)
        return false;
    Shift(index + 1, shiftTowardsFront);
    --m_count;
    Shrink(m_count);
    return true;
}

bool CMegaArrayList::RemoveAll(bool keepStorage)
{
    m_count = 0;
    if (!keepStorage)
    {
        std::free(m_storage);
        m_storage = nullptr;
        m_first = nullptr;
        m_capacity = 0;
    }
    return true;
}

bool CMegaArrayList::SetSortValue(void* item, double value)
{
    if (!m_storage)
        return false;
    const int found = PlainSearch(m_first, m_count, item);
    if (found < 0)
        return false;
    m_first[found].sortValue = value;
    return true;
}

bool CMegaArrayList::SetSortValueByIndex(int index, double value)
{
    if (!m_storage || index < 0 || index >= m_count)
        return false;
    m_first[index].sortValue = value;
    return true;
}

void CMegaArrayList::AdjustAllSortValues(double delta)
{
    for (int i = 0; i < m_count; ++i)
        m_first[i].sortValue += delta;
}

void CMegaArrayList::ScaleAllSortValues(double factor)
{
    for (int i = 0; i < m_count; ++i)
        m_first[i].sortValue *= factor;
}

bool CMegaArrayList::VerifyListIsSorted() const
{
    double previous = -DBL_MAX;
    for (int i = 0; i < m_count; ++i)
    {
        const double value = m_first[i].sortValue;
        if (value < previous)
        {
            LogFmtA("CMegaArrayList::VerifyListIsSorted() fails on item %d with sort value of %g being bigger than %g", i,
                    previous, value);
            return false;
        }
        previous = value;
    }
    return true;
}
