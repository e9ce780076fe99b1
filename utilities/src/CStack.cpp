#include "utilities/CStack.h"
#include "utilities/CSmartLock.h"

#include <new>

CStack::CStack() = default;

CStack::~CStack()
{
    // Not through the virtual table: a derived part is already gone here.
    CStack::ClearStack();
}

void CStack::Push(void* item)
{
    CSmartLock guard(this);
    Node* node = new (std::nothrow) Node{item, nullptr};
    if (!node)
        return;
    Node** link = &m_first;
    while (*link)
        link = &(*link)->next;
    *link = node;
    ++m_count;
}

void* CStack::Pop()
{
    CSmartLock guard(this);
    Node* node = m_first;
    if (!node)
        return nullptr;
    m_first = node->next;
    void* item = node->item;
    delete node;
    if (m_count > 0)
        --m_count;
    return item;
}

void CStack::ClearStack()
{
    CSmartLock guard(this);
    while (Pop())
    {
    }
    // Pop stops at a null item; drop what may remain behind it.
    while (m_first)
    {
        Node* next = m_first->next;
        delete m_first;
        m_first = next;
    }
    m_count = 0;
}

int CStack::NumNodes() { return m_count; }
