// A locked chain of item pointers that, despite its name, hands items out in
// the order they were pushed (first in, first out). Items are not owned; a
// null item cannot be told from an empty stack by Pop.
#pragma once

#include "utilities/CLock.h"

class CStack : public CLock
{
public:
    CStack();
    virtual ~CStack();
    CStack(const CStack&) = delete;
    CStack& operator=(const CStack&) = delete;

    virtual void Push(void* item);
    // The first item pushed, or null when empty.
    virtual void* Pop();
    virtual void ClearStack();
    // Read without the lock.
    virtual int NumNodes();

private:
    struct Node
    {
        void* item;
        Node* next;
    };
    Node* m_first = nullptr;
    int m_count = 0;
};
