#include "utilities/CMyList.h"
#include "utilities/CSmartLock.h"

CMyList::CMyList() = default;

CMyList::~CMyList()
{
    RemoveAll();
}

int CMyList::AppendToTail(void* item, std::int64_t value)
{
    CSmartLock guard(this);
    return m_chain.Append(item, value);
}

int CMyList::InsertNewHead(void* item, std::int64_t value)
{
    CSmartLock guard(this);
    return m_chain.InsertHead(item, value);
}

int CMyList::InsertAfter(void* item, int index)
{
    CSmartLock guard(this);
    return m_chain.InsertAfter(item, 0, index);
}

int CMyList::AddSorted(void* item, std::int64_t value, bool afterEqual)
{
    CSmartLock guard(this);
    return m_chain.AddSorted(item, value, afterEqual);
}

void* CMyList::Index(int index, std::int64_t* value)
{
    CSmartLock guard(this);
    _tNode_t* node = m_chain.Reach(index);
    if (!node)
        return nullptr;
    if (value)
        *value = node->sortValue;
    return node->item;
}

_tNode_t* CMyList::NodeByIndex(int index)
{
    CSmartLock guard(this);
    return m_chain.Reach(index);
}

void* CMyList::PrevElemBySortValue(std::int64_t v, int* index, std::int64_t* value)
{
    CSmartLock guard(this);
    _tNode_t* anchor = m_chain.Anchor(v, index);
    if (!anchor)
        return nullptr;
    if (value)
        *value = anchor->sortValue;
    return anchor->item;
}

void* CMyList::ElemBySortValue(std::int64_t v, int* index)
{
    CSmartLock guard(this);
    int at = 0;
    _tNode_t* anchor = m_chain.Anchor(v, &at);
    if (!anchor || anchor->sortValue != v)
        return nullptr;
    if (index)
        *index = at;
    return anchor->item;
}

int CMyList::Member(void* item)
{
    CSmartLock guard(this);
    return m_chain.Member(item);
}

bool CMyList::Remove(void* item)
{
    CSmartLock guard(this);
    return m_chain.RemoveItem(item);
}

void CMyList::RemoveByIndex(int index)
{
    CSmartLock guard(this);
    m_chain.RemoveAt(index);
}

bool CMyList::RemoveByNode(_tNode_t* node)
{
    CSmartLock guard(this);
    return m_chain.RemoveNode(node);
}

void CMyList::RemoveAll()
{
    CSmartLock guard(this);
    m_chain.RemoveAll();
}

bool CMyList::VerifyIsSorted()
{
    CSmartLock guard(this);
    m_sorted = true;
    std::int64_t previous = 0;
    for (int i = 0; i < m_chain.count; ++i)
    {
        std::int64_t value = 0;
        if (!Index(i, &value))
            break;
        // The first node is always in order, whatever its value.
        if (i > 0 && value <= previous)
        {
            m_sorted = false;
            return false;
        }
        previous = value;
    }
    return true;
}
