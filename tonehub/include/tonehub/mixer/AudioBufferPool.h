// Pool of 16-byte-aligned float blocks for the audio threads.
#pragma once

#include "tonehub/mixer/BufferPoolBase.h"

class AudioBufferPool : public BufferPoolBase
{
public:
    AudioBufferPool();
    ~AudioBufferPool() override;
    // A block of at least `floats` floats (rounded up to a multiple of 4).
    float* GetBuffer(int floats);
};
