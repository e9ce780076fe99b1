// The linked list of CMyList with double sort values and without a lock: its
// owner guards it. Items are not owned.
#pragma once

#include "utilities/detail/SortedChain.h"

struct _tMegaNode_t
{
    void* item;
    double sortValue;
    _tMegaNode_t* next;
};

class CMegaList
{
public:
    CMegaList();
    virtual ~CMegaList();
    CMegaList(const CMegaList&) = delete;
    CMegaList& operator=(const CMegaList&) = delete;

    int NumNodes() const { return m_chain.count; }

    int AppendToTail(void* item, double value);
    int InsertNewHead(void* item, double value);
    int InsertAfter(void* item, double value, int index);
    int AddSorted(void* item, double value, bool afterEqual);

    void* Index(int index, double* value = nullptr);
    _tMegaNode_t* NodeByIndex(int index);
    void* PrevElemBySortValue(double v, int* index = nullptr, double* value = nullptr);
    void* ElemBySortValue(double v, int* index = nullptr);

    int Member(void* item);
    bool Remove(void* item);
    // Removes the first node holding the same item as the node at index.
    void RemoveByIndex(int index);
    bool RemoveByNode(_tMegaNode_t* node);
    void RemoveAll();

private:
    ut::detail::SortedChain<_tMegaNode_t, double> m_chain;
    bool m_flag = false;
};
