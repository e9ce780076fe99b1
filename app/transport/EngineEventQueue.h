// A bounded queue that many engine threads push into and the message thread
// drains, without locks or allocation on the pushing side (a ring of slots,
// each with its own sequence number). A push into a full queue fails; the
// caller counts the loss.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace transport
{
template <typename T>
class EngineEventQueue
{
    static_assert(std::is_trivially_copyable_v<T>, "engine events are plain records");

public:
    // capacity is rounded up to a power of two (at least 2).
    explicit EngineEventQueue(std::size_t capacity)
    {
        std::size_t size = 2;
        while (size < capacity)
            size <<= 1;
        m_mask = size - 1;
        m_cells = std::make_unique<Cell[]>(size);
        for (std::size_t i = 0; i < size; ++i)
            m_cells[i].sequence.store(i, std::memory_order_relaxed);
    }

    EngineEventQueue(const EngineEventQueue&) = delete;
    EngineEventQueue& operator=(const EngineEventQueue&) = delete;

    std::size_t Capacity() const { return m_mask + 1; }

    // Any thread; lock-free.
    bool Push(const T& item)
    {
        std::size_t pos = m_tail.load(std::memory_order_relaxed);
        for (;;)
        {
            Cell& cell = m_cells[pos & m_mask];
            const std::size_t seq = cell.sequence.load(std::memory_order_acquire);
            const auto diff = static_cast<std::intptr_t>(seq) - static_cast<std::intptr_t>(pos);
            if (diff == 0)
            {
                if (m_tail.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed))
                {
                    cell.item = item;
                    cell.sequence.store(pos + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (diff < 0)
                return false;
            else
                pos = m_tail.load(std::memory_order_relaxed);
        }
    }

    // One consumer (the message thread).
    bool Pop(T& item)
    {
        const std::size_t pos = m_head.load(std::memory_order_relaxed);
        Cell& cell = m_cells[pos & m_mask];
        const std::size_t seq = cell.sequence.load(std::memory_order_acquire);
        if (static_cast<std::intptr_t>(seq) - static_cast<std::intptr_t>(pos + 1) < 0)
            return false;
        item = cell.item;
        cell.sequence.store(pos + m_mask + 1, std::memory_order_release);
        m_head.store(pos + 1, std::memory_order_relaxed);
        return true;
    }

private:
    struct Cell
    {
        std::atomic<std::size_t> sequence{0};
        T item{};
    };
    std::unique_ptr<Cell[]> m_cells;
    std::size_t m_mask = 0;
    alignas(64) std::atomic<std::size_t> m_tail{0};
    alignas(64) std::atomic<std::size_t> m_head{0};
};
} // namespace transport
