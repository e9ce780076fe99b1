// A contiguous growable array. It never owns what pointer elements point to.
// Growth: the first block holds grow-by elements, later ones double. Removals
// halve the block (not below grow-by) once half of it holds what remains.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

template <typename T>
class CDynArray
{
public:
    CDynArray() = default;
    explicit CDynArray(std::uint32_t growBy) : m_growBy(growBy ? growBy : 1) {}
    CDynArray(const CDynArray& other) { CopyFrom(other); }
    ~CDynArray() { Reset(); }

    CDynArray& operator=(const CDynArray& other)
    {
        if (this != &other)
        {
            Reset();
            CopyFrom(other);
        }
        return *this;
    }

    // Count and capacity become 0 and the block is released (elements are not freed).
    void Reset()
    {
        delete[] m_elements;
        m_elements = nullptr;
        m_count = 0;
        m_capacity = 0;
    }

    std::uint32_t GetCount() const { return m_count; }
    std::uint32_t GetCapacity() const { return m_capacity; }
    std::uint32_t GetGrowBy() const { return m_growBy; }
    void SetGrowBy(std::uint32_t growBy) { m_growBy = growBy ? growBy : 1; }
    T* GetData() { return m_elements; }
    const T* GetData() const { return m_elements; }

    // No range check: callers compare the index with GetCount first.
    T& operator[](std::uint32_t index) { return m_elements[index]; }
    const T& operator[](std::uint32_t index) const { return m_elements[index]; }

    bool Add(const T& element) { return InsertAt(element, m_count); }

    // Inserts before index; index == count appends.
    bool InsertAt(const T& element, std::uint32_t index)
    {
        if (index > m_count)
            return false;
        if (index == m_count && m_count < m_capacity)
        {
            m_elements[m_count++] = element;
            return true;
        }
        std::uint32_t capacity = m_capacity;
        if (m_count + 1 > capacity)
            capacity = capacity < m_growBy ? m_growBy : capacity * 2;
        T* block = new (std::nothrow) T[capacity];
        if (!block)
            return false;
        for (std::uint32_t i = 0; i < index; ++i)
            block[i] = std::move(m_elements[i]);
        block[index] = element;
        for (std::uint32_t i = index; i < m_count; ++i)
            block[i + 1] = std::move(m_elements[i]);
        delete[] m_elements;
        m_elements = block;
        m_capacity = capacity;
        ++m_count;
        return true;
    }

    bool RemoveAt(std::uint32_t index) { return RemoveRange(index, index); }

    // Removes first..last inclusive.
    bool RemoveRange(std::uint32_t first, std::uint32_t last)
    {
        if (first >= m_count || last >= m_count || last < first)
            return false;
        const std::uint32_t remaining = m_count - (last - first + 1);
        std::uint32_t capacity = m_capacity;
        if (capacity / 2 >= remaining && m_growBy < capacity)
            capacity = capacity / 2 > m_growBy ? capacity / 2 : m_growBy;
        T* block = new (std::nothrow) T[capacity];
        if (!block)
            return false;
        std::uint32_t to = 0;
        for (std::uint32_t i = 0; i < first; ++i)
            block[to++] = std::move(m_elements[i]);
        for (std::uint32_t i = last + 1; i < m_count; ++i)
            block[to++] = std::move(m_elements[i]);
        delete[] m_elements;
        m_elements = block;
        m_capacity = capacity;
        m_count = remaining;
        return true;
    }

    // Bottom-up merge sort. compare(a, b) returns <0, 0 or >0. When the element
    // from the right-hand run compares <= the one from the left-hand run it is
    // taken first, so equal elements end up in the reverse of their old order.
    // False (order unchanged) when the scratch block cannot be allocated.
    template <typename Compare>
    bool Sort(Compare compare)
    {
        if (m_count < 2)
            return true;
        T* scratch = new (std::nothrow) T[m_count];
        if (!scratch)
            return false;
        T* from = m_elements;
        T* to = scratch;
        for (std::uint32_t width = 1; width < m_count; width *= 2)
        {
            for (std::uint32_t lo = 0; lo < m_count; lo += 2 * width)
            {
                const std::uint32_t mid = lo + width < m_count ? lo + width : m_count;
                const std::uint32_t hi = mid + width < m_count ? mid + width : m_count;
                std::uint32_t l = lo, r = mid, out = lo;
                while (l < mid && r < hi)
                {
                    if (compare(from[r], from[l]) <= 0)
                        to[out++] = from[r++];
                    else
                        to[out++] = from[l++];
                }
                while (l < mid)
                    to[out++] = from[l++];
                while (r < hi)
                    to[out++] = from[r++];
            }
            std::swap(from, to);
        }
        if (from != m_elements)
            for (std::uint32_t i = 0; i < m_count; ++i)
                m_elements[i] = std::move(from[i]);
        delete[] scratch;
        return true;
    }

private:
    // Takes count, capacity and grow-by and copies the whole block.
    void CopyFrom(const CDynArray& other)
    {
        m_growBy = other.m_growBy;
        if (!other.m_elements || other.m_capacity == 0)
            return;
        T* block = new (std::nothrow) T[other.m_capacity];
        if (!block)
            return;
        for (std::uint32_t i = 0; i < other.m_capacity; ++i)
            block[i] = other.m_elements[i];
        m_elements = block;
        m_count = other.m_count;
        m_capacity = other.m_capacity;
    }

    T* m_elements = nullptr;
    std::uint32_t m_count = 0;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_growBy = 8;
};
