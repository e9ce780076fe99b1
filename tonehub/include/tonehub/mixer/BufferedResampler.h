// Changes the rate of a stream of interleaved stereo float frames that comes
// in blocks of any size: the fractional output length is carried from block
// to block and converted frames wait in a queue until a reader takes them.
#pragma once

#include "tonehub/mixer/InterlacedAudioBuffer.h"
#include "tonehub/mixer/OstraResampler.h"

#include <cstdint>

class BufferedResampler
{
public:
    BufferedResampler();
    virtual ~BufferedResampler();
    BufferedResampler(const BufferedResampler&) = delete;
    BufferedResampler& operator=(const BufferedResampler&) = delete;

    // ratio = output rate / input rate.
    void AddSamples(const float* frames, int count, double ratio);
    int NumSamplesAvailable();
    // False, with nothing taken, when fewer than count frames are queued.
    bool ReadSamples(float* out, int count);
    void Reset();

    double GetCarry() const { return mCarry; }
    int GetScratchCapacity() const { return mScratchCapacity; }

private:
    OstraResampler mResampler;
    double mCarry = 0.0;
    InterlacedAudioBuffer mQueue;
    float* mScratch = nullptr;
    std::int32_t mScratchCapacity = 0;
};
