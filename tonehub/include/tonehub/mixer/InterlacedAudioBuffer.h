// A growable FIFO of interleaved stereo float frames (left then right) with
// its own lock. Effects of the second generation and later process the frames
// it holds in place (GetInternalBuffer / GetNumSamples).
#pragma once

#include "utilities/CLock.h"

#include <cstdint>

class InterlacedAudioBuffer : public CLock
{
public:
    InterlacedAudioBuffer();
    virtual ~InterlacedAudioBuffer();
    InterlacedAudioBuffer(const InterlacedAudioBuffer&) = delete;
    InterlacedAudioBuffer& operator=(const InterlacedAudioBuffer&) = delete;

    // Appends n frames; the memory grows to exactly the frames needed (stored
    // frames kept) only when moving them to the front cannot make room.
    void AddSamples(const float* frames, int n);
    // Appends n frames from separate left and right channels.
    void AddNonInterlacedSamples(const float* left, const float* right, int n);
    void AddSilence(int n);
    // Copies and removes the n oldest frames and returns n; returns 0 and
    // removes nothing when fewer than n are stored.
    int ReadSamples(float* out, int n);
    int ReadNonInterlacedSamples(float* left, float* right, int n);
    // As ReadSamples, writing (left + right) * 0.5 per frame.
    int ReadMonoSamples(float* out, int n);
    // Drops up to n frames from the front.
    void RemoveSamples(int n);
    int GetNumSamples();
    // The oldest stored frame (null before any memory exists).
    float* GetInternalBuffer();
    // Empties the buffer and keeps its memory.
    void Reset();
    void ResetAndFreeBuffer();

    // Frames the memory holds.
    int GetCapacity() const { return mCapacity; }

private:
    // Room for n more frames behind the stored ones; false when out of memory.
    bool MakeRoom(int n);

    float* mFrames = nullptr; // 16-byte aligned
    std::int32_t mCapacity = 0;
    std::int32_t mCount = 0;
    std::int32_t mStart = 0;
};
