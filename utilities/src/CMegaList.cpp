#include "utilities/CMegaList.h"

CMegaList::CMegaList() = default;

CMegaList::~CMegaList() { RemoveAll(); }

int CMegaList::AppendToTail(void* item, double value) { return m_chain.Append(item, value); }

int CMegaList::InsertNewHead(void* item, double value) { return m_chain.InsertHead(item, value); }

int CMegaList::InsertAfter(void* item, double value, int index) { return m_chain.InsertAfter(item, value, index); }

int CMegaList::AddSorted(void* item, double value, bool afterEqual) { return m_chain.AddSorted(item, value, afterEqual); }

void* CMegaList::Index(int index, double* value)
{
    _tMegaNode_t* node = m_chain.Reach(index);
    if (!node)
        return nullptr;
    if (value)
        *value = node->sortValue;
    return node->item;
}

_tMegaNode_t* CMegaList::NodeByIndex(int index) { return m_chain.Reach(index); }

void* CMegaList::PrevElemBySortValue(double v, int* index, double* value)
{
    _tMegaNode_t* anchor = m_chain.Anchor(v, index);
    if (!anchor)
        return nullptr;
    if (value)
        *value = anchor->sortValue;
    return anchor->item;
}

void* CMegaList::ElemBySortValue(double v, int* index)
{
    int at = 0;
    _tMegaNode_t* anchor = m_chain.Anchor(v, &at);
    if (!anchor || !(anchor->sortValue == v))
        return nullptr;
    if (index)
        *index = at;
    return anchor->item;
}

int CMegaList::Member(void* item) { return m_chain.Member(item); }

bool CMegaList::Remove(void* item) { return m_chain.RemoveItem(item); }

void CMegaList::RemoveByIndex(int index)
{
    _tMegaNode_t* node = m_chain.Reach(index);
    if (node)
        m_chain.RemoveItem(node->item);
}

bool CMegaList::RemoveByNode(_tMegaNode_t* node) { return m_chain.RemoveNode(node); }

void CMegaList::RemoveAll() { m_chain.RemoveAll(); }
