// Pool of 16-byte-aligned byte blocks (copies of incoming device buffers).
#pragma once

#include "tonehub/mixer/BufferPoolBase.h"

class CharBufferPool : public BufferPoolBase
{
public:
    CharBufferPool();
    ~CharBufferPool() override;
    // A block of at least `bytes` bytes (rounded up to a multiple of 16).
    char* GetBuffer(int bytes);
};
