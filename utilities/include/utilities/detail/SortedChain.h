// The singly linked chain behind CMyList and CMegaList: head, tail, a cursor
// that makes walks by rising index cost one step each, the count and the
// cursor's index. Nodes are allocated here, one per element; items are not owned.
#pragma once

#include <new>

namespace ut::detail
{
template <typename Node, typename V>
struct SortedChain
{
    Node* head = nullptr;
    Node* tail = nullptr;
    Node* cursor = nullptr;
    int count = 0;
    int cursorIndex = 0;

    void SetCursor(Node* node, int index)
    {
        cursor = node;
        cursorIndex = node ? index : 0;
    }

    // The node at index (cursor left on it), or null outside 0..count-1.
    Node* Reach(int index)
    {
        if (!head || index < 0 || index >= count)
            return nullptr;
        Node* node = head;
        int at = 0;
        if (cursor && index >= cursorIndex)
        {
            node = cursor;
            at = cursorIndex;
        }
        while (at < index && node->next)
        {
            node = node->next;
            ++at;
        }
        SetCursor(node, at);
        return node;
    }

    static Node* MakeNode(void* item, V value, Node* next)
    {
        Node* node = new (std::nothrow) Node;
        if (node)
        {
            node->item = item;
            node->sortValue = value;
            node->next = next;
        }
        return node;
    }

    int Append(void* item, V value)
    {
        Node* node = MakeNode(item, value, nullptr);
        if (!node)
            return -1;
        if (tail)
            tail->next = node;
        else
        {
            head = node;
            SetCursor(node, 0);
        }
        tail = node;
        return count++;
    }

    int InsertHead(void* item, V value)
    {
        Node* node = MakeNode(item, value, head);
        if (!node)
            return -1;
        head = node;
        if (!tail)
        {
            tail = node;
            SetCursor(node, 0);
        }
        else if (cursor)
            ++cursorIndex;
        ++count;
        return 0;
    }

    // After the node at index: beyond the last appends, below 0 goes after the head.
    int InsertAfter(void* item, V value, int index)
    {
        if (!head)
            return Append(item, value);
        if (index >= count - 1)
        {
            const int at = Append(item, value);
            if (at >= 0)
                SetCursor(tail, at);
            return at;
        }
        if (index < 0)
            index = 0;
        Node* before = Reach(index);
        return LinkAfter(before, index, item, value, true);
    }

    // Links a new node after `before` (at beforeIndex); the cursor goes to the
    // new node or stays on `before`.
    int LinkAfter(Node* before, int beforeIndex, void* item, V value, bool cursorOnNew)
    {
        Node* node = MakeNode(item, value, before->next);
        if (!node)
            return -1;
        before->next = node;
        if (tail == before)
            tail = node;
        ++count;
        if (cursorOnNew)
            SetCursor(node, beforeIndex + 1);
        else
            SetCursor(before, beforeIndex);
        return beforeIndex + 1;
    }

    // afterEqual true places the new node after all nodes of equal value,
    // false before them.
    int AddSorted(void* item, V value, bool afterEqual)
    {
        if (!head || value < head->sortValue || (value == head->sortValue && !afterEqual))
            return InsertHead(item, value);
        if (value > tail->sortValue || (value == tail->sortValue && afterEqual))
            return Append(item, value);
        Node* node = head;
        int at = 0;
        while (node->next && (afterEqual ? node->next->sortValue <= value : node->next->sortValue < value))
        {
            node = node->next;
            ++at;
        }
        return LinkAfter(node, at, item, value, false);
    }

    // The last node whose value is <= v (the head when the head holds v);
    // null when the head's value is above v. The cursor goes to the anchor or
    // the head.
    Node* Anchor(V v, int* index)
    {
        if (!head)
            return nullptr;
        SetCursor(head, 0);
        if (head->sortValue > v)
            return nullptr;
        Node* node = head;
        int at = 0;
        if (!(head->sortValue == v) && head->next)
        {
            while (node->next && node->next->sortValue <= v)
            {
                node = node->next;
                ++at;
            }
        }
        SetCursor(node, at);
        if (index)
            *index = at;
        return node;
    }

    int Member(void* item)
    {
        SetCursor(head, 0);
        Node* previous = nullptr;
        int at = 0;
        for (Node* node = head; node; previous = node, node = node->next, ++at)
        {
            if (node->item == item)
            {
                if (previous)
                    SetCursor(previous, at - 1);
                return 1;
            }
        }
        return 0;
    }

    // Unlinks node (at index, after previous) and deletes it; the cursor goes
    // to the predecessor or the new head.
    void Unlink(Node* previous, Node* node, int index)
    {
        if (previous)
            previous->next = node->next;
        else
            head = node->next;
        if (tail == node)
            tail = previous;
        delete node;
        --count;
        if (previous)
            SetCursor(previous, index - 1);
        else
            SetCursor(head, 0);
    }

    bool RemoveItem(void* item)
    {
        Node* previous = nullptr;
        int at = 0;
        for (Node* node = head; node; previous = node, node = node->next, ++at)
        {
            if (node->item == item)
            {
                Unlink(previous, node, at);
                return true;
            }
        }
        return false;
    }

    bool RemoveNode(Node* target)
    {
        if (!target)
            return false;
        Node* previous = nullptr;
        int at = 0;
        for (Node* node = head; node; previous = node, node = node->next, ++at)
        {
            if (node == target)
            {
                Unlink(previous, node, at);
                return true;
            }
        }
        return false;
    }

    void RemoveAt(int index)
    {
        if (index < 0 || index >= count)
            return;
        Node* previous = index > 0 ? Reach(index - 1) : nullptr;
        Node* node = previous ? previous->next : head;
        if (node)
            Unlink(previous, node, index);
    }

    void RemoveAll()
    {
        Node* node = head;
        while (node)
        {
            Node* next = node->next;
            delete node;
            node = next;
        }
        head = tail = cursor = nullptr;
        count = 0;
        cursorIndex = 0;
    }
};
}
