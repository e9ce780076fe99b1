// A singly linked list of (item pointer, 64-bit sort value) pairs that locks
// itself on every operation but NumNodes. A caller that needs several calls to
// act together (an index walk, say) holds Lock/Unlock of the list around them.
// Items are not owned.
#pragma once

#include "utilities/CLock.h"
#include "utilities/detail/SortedChain.h"

#include <cstdint>

struct _tNode_t
{
    void* item;
    std::int64_t sortValue;
    _tNode_t* next;
};

class CMyList : public CLock
{
public:
    CMyList();
    virtual ~CMyList();
    CMyList(const CMyList&) = delete;
    CMyList& operator=(const CMyList&) = delete;

    int NumNodes() const { return m_chain.count; }

    // Each returns the new node's index (-1 when no node could be allocated).
    int AppendToTail(void* item, std::int64_t value);
    int InsertNewHead(void* item, std::int64_t value);
    // After the node at index, with sort value 0; an index beyond the last node
    // appends, one below 0 inserts after the head.
    int InsertAfter(void* item, int index);
    // afterEqual true: after all nodes of equal value; false: before them.
    int AddSorted(void* item, std::int64_t value, bool afterEqual);

    void* Index(int index, std::int64_t* value = nullptr);
    _tNode_t* NodeByIndex(int index);
    // The last node whose value is <= v (the head when it holds v); null when
    // v is below the head's value.
    void* PrevElemBySortValue(std::int64_t v, int* index = nullptr, std::int64_t* value = nullptr);
    // The anchor of v when its value equals v.
    void* ElemBySortValue(std::int64_t v, int* index = nullptr);

    int Member(void* item);
    bool Remove(void* item);
    void RemoveByIndex(int index);
    bool RemoveByNode(_tNode_t* node);
    void RemoveAll();

    // Strictly ascending values: equal neighbours count as out of order.
    bool VerifyIsSorted();

private:
    ut::detail::SortedChain<_tNode_t, std::int64_t> m_chain;
    bool m_sorted = true;
};
