// Lends out up to eight reusable 16-byte-aligned memory blocks, so that
// converting raw sound data for a clip needs no allocation once warmed up.
#pragma once

#include "utilities/CLock.h"

#include <atomic>
#include <cstdint>

struct BufferPoolSlot
{
    void* memory = nullptr; // 16-byte aligned, owned by the pool
    std::int32_t size = 0;  // bytes
    std::atomic<bool> inUse{false};
};

class BufferPool : public CLock
{
public:
    static constexpr int kSlots = 8;

    BufferPool() = default;
    virtual ~BufferPool();
    BufferPool(const BufferPool&) = delete;
    BufferPool& operator=(const BufferPool&) = delete;

    // A slot whose memory holds at least `bytes`: the first free one that is
    // large enough, else the first free one re-allocated to exactly `bytes`.
    // With every slot lent out it waits in 10 ms steps until one comes back.
    // Null only when memory runs out.
    BufferPoolSlot* Get(int bytes);
    // Gives the slot back (a single store, no lock); null is ignored.
    void Release(BufferPoolSlot* slot);

    const BufferPoolSlot& GetSlot(int index) const { return mSlots[index]; }

private:
    BufferPoolSlot mSlots[kSlots];
};
