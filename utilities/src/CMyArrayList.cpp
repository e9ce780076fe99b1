#include "utilities/CMyArrayList.h"

#include "SortedArrayOps.h"

#include <cstdlib>
#include <limits>

using namespace ut::detail;

CMyArrayList::CMyArrayList(unsigned growBy) : m_growBy(static_cast<int>(growBy)) {}

CMyArrayList::CMyArrayList(const CMyArrayList& other) : m_growBy(other.m_growBy), m_sorted(other.m_sorted)
{
    if (Grow(other.m_count))
    {
        for (int i = 0; i < other.m_count; ++i)
            m_first[i] = other.m_first[i];
        m_count = other.m_count;
    }
}

CMyArrayList::~CMyArrayList() { RemoveAll(); }

void CMyArrayList::Copy(const CMyArrayList& other)
{
    if (this == &other)
        return;
    RemoveAll();
    m_sorted = other.m_sorted;
    if (Grow(other.m_count))
    {
        for (int i = 0; i < other.m_count; ++i)
            m_first[i] = other.m_first[i];
        m_count = other.m_count;
    }
}

CMyArrayList& CMyArrayList::operator=(const CMyArrayList& other)
{
    if (this != &other)
        Copy(other);
    return *this;
}

bool CMyArrayList::Grow(int needed)
{
    return ut::detail::Grow(m_storage, m_first, m_capacity, needed, m_growBy > 0 ? m_growBy : 1);
}

void CMyArrayList::Shrink(int newCount)
{
    ut::detail::Shrink(m_storage, m_first, m_capacity, newCount, m_growBy > 0 ? m_growBy : 1);
}

void CMyArrayList::Shift(int index, _tshift direction)
{
    ut::detail::Shift(m_first, m_count, index, direction == shiftTowardsBack);
}

void* CMyArrayList::Index(int index, std::int64_t* value) const
{
    if (!m_storage || m_count <= 0 || index < 0 || index >= m_count)
        return nullptr;
    if (value)
        *value = m_first[index].sortValue;
    return m_first[index].item;
}

int CMyArrayList::InsertAt(int index, void* item, std::int64_t value)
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

int CMyArrayList::AppendToTail(void* item, std::int64_t value)
{
    m_sorted = m_count == 0;
    return InsertAt(m_count, item, value);
}

int CMyArrayList::InsertNewHead(void* item, std::int64_t value)
{
    m_sorted = false;
    return InsertAt(0, item, value) < 0 ? -1 : 0;
}

int CMyArrayList::InsertToIndex(int index, void* item, std::int64_t value)
{
    m_sorted = false;
    if (index < 0)
        return -1;
    if (m_count == 0)
        return InsertNewHead(item, value);
    if (index >= m_count)
        return AppendToTail(item, value);
    return InsertAt(index, item, value);
}

int CMyArrayList::AddSorted(void* item, std::int64_t value)
{
    if (m_count == 0 || value <= m_first[0].sortValue)
        return InsertAt(0, item, value);
    if (value >= m_first[m_count - 1].sortValue)
        return InsertAt(m_count, item, value);
    // Ends just before the first element whose value is >= value.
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
    return InsertAt(probe + 1, item, value);
}

void* CMyArrayList::PrevElemBySortValue(std::int64_t v, int* index, std::int64_t* value) const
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

void* CMyArrayList::ElemBySortValue(std::int64_t v, int* index, _tscanDir dir) const
{
    const int anchor = AnchorIndex(m_first, m_count, v);
    if (anchor < 0)
        return nullptr;
    int found = -1;
    switch (dir)
    {
    case scanPrev:
        found = anchor;
        break;
    case scanExact:
        if (m_first[anchor].sortValue == v)
            found = anchor;
        break;
    case scanNext:
        for (int i = anchor + 1; i < m_count; ++i)
        {
            if (m_first[i].sortValue >= v)
            {
                found = i;
                break;
            }
        }
        break;
    }
    if (found < 0)
        return nullptr;
    if (index)
        *index = found;
    return m_first[found].item;
}

void* CMyArrayList::FirstOfValue(std::int64_t v, int* index) const
{
    const int anchor = AnchorIndex(m_first, m_count, v);
    if (anchor < 0 || m_first[anchor].sortValue != v)
        return nullptr;
    const int first = FirstOfRun(m_first, anchor, v);
    if (index)
        *index = first;
    return m_first[first].item;
}

void* CMyArrayList::LastOfValue(std::int64_t v, int* index) const
{
    const int anchor = AnchorIndex(m_first, m_count, v);
    if (anchor < 0 || m_first[anchor].sortValue != v)
        return nullptr;
    const int last = LastOfRun(m_first, m_count, anchor, v);
    if (index)
        *index = last;
    return m_first[last].item;
}

void* CMyArrayList::FirstOfValueAtIndex(int i, int* index) const
{
    if (!m_storage || m_count <= 0 || i < 0 || i >= m_count || !m_first[i].item)
        return nullptr;
    const int first = FirstOfRun(m_first, i, m_first[i].sortValue);
    if (index)
        *index = first;
    return m_first[first].item;
}

int CMyArrayList::MemberIndex(void* item, std::int64_t v) const
{
    if (!m_storage || m_count <= 0)
        return -1;
    if (v >= 0 && m_count >= kRunSearchFrom)
        return RunSearch(m_first, m_count, item, v);
    return PlainSearch(m_first, m_count, item);
}

bool CMyArrayList::Remove(void* item, std::int64_t v)
{
    if (!m_storage || m_count <= 0)
        return false;
    int found = -1;
    if (v >= 0 && m_count >= kRunSearchFrom)
        found = RunSearch(m_first, m_count, item, v);
    if (found < 0)
        found = PlainSearch(m_first, m_count, item);
    if (found < 0)
        return false;
    RemoveByIndex(found);
    return true;
}

void CMyArrayList::RemoveByIndex(int index)
{
    if (!m_storage || index < 0 || index >= m_count)
        return;
    Shift(index + 1, shiftTowardsFront);
    --m_count;
    Shrink(m_count);
}

void CMyArrayList::RemoveAll()
{
    std::free(m_storage);
    m_storage = nullptr;
    m_first = nullptr;
    m_capacity = 0;
    m_count = 0;
    m_sorted = true;
}

void CMyArrayList::RemoveAllButLeaveAllocation()
{
    m_count = 0;
    m_sorted = true;
}

void CMyArrayList::AdjustAllSortValues(LONG delta)
{
    for (int i = 0; i < m_count; ++i)
        m_first[i].sortValue += delta;
}

void CMyArrayList::ScaleAllSortValues(double factor)
{
    for (int i = 0; i < m_count; ++i)
        m_first[i].sortValue = static_cast<std::int64_t>(static_cast<double>(m_first[i].sortValue) * factor);
}

bool CMyArrayList::VerifyListIsSorted()
{
    m_sorted = true;
    // The first element is always in order, whatever its value.
    std::int64_t previous = std::numeric_limits<std::int64_t>::min();
    for (int i = 0; i < m_count; ++i)
    {
        if (m_first[i].sortValue < previous)
        {
            m_sorted = false;
            return false;
        }
        previous = m_first[i].sortValue;
    }
    return true;
}
