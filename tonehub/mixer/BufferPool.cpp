#include "tonehub/mixer/BufferPool.h"

#include "utilities/CSmartLock.h"

#include <chrono>
#include <cstdlib>
#include <thread>

BufferPool::~BufferPool()
{
    for (BufferPoolSlot& slot : mSlots)
        std::free(slot.memory);
}

BufferPoolSlot* BufferPool::Get(int bytes)
{
    if (bytes < 0)
        bytes = 0;
    CSmartLock guard(this);
    for (;;)
    {
        for (BufferPoolSlot& slot : mSlots)
        {
            if (!slot.inUse.load(std::memory_order_acquire) && slot.size >= bytes && slot.memory != nullptr)
            {
                slot.inUse.store(true, std::memory_order_relaxed);
                return &slot;
            }
        }
        for (BufferPoolSlot& slot : mSlots)
        {
            if (slot.inUse.load(std::memory_order_acquire))
                continue;
            std::free(slot.memory);
            slot.memory = nullptr;
            slot.size = 0;
            // posix_memalign wants a size of at least one byte here.
            if (posix_memalign(&slot.memory, 16, bytes > 0 ? static_cast<size_t>(bytes) : 1) != 0)
            {
                slot.memory = nullptr;
                return nullptr;
            }
            slot.size = bytes;
            slot.inUse.store(true, std::memory_order_relaxed);
            return &slot;
        }
        // Every slot is lent out: the lock stays held, Release does not need it.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void BufferPool::Release(BufferPoolSlot* slot)
{
    if (slot)
        slot->inUse.store(false, std::memory_order_release);
}
