#include "tonehub/mixer/BufferedResampler.h"

#include <cstdlib>

namespace
{
float* allocateResampledFrames(int frames)
{
    void* memory = nullptr;
    if (posix_memalign(&memory, 16, static_cast<size_t>(frames) * 2 * sizeof(float)) != 0)
        return nullptr;
    return static_cast<float*>(memory);
}
} // namespace

BufferedResampler::BufferedResampler() = default;

BufferedResampler::~BufferedResampler()
{
    std::free(mScratch);
}

void BufferedResampler::AddSamples(const float* frames, int count, double ratio)
{
    if (frames == nullptr || count <= 0 || !(ratio > 0.0))
        return;
    const double x = count * ratio + mCarry;
    const int m = static_cast<int>(x);
    mCarry = x - m;
    if (m <= 0)
        return;
    if (mScratchCapacity < m)
    {
        const int capacity = mScratchCapacity == 0 ? m + 1 : m;
        std::free(mScratch);
        mScratch = allocateResampledFrames(capacity);
        mScratchCapacity = mScratch ? capacity : 0;
        if (mScratch == nullptr)
            return;
    }
    mResampler.ResampleENGINE_TYPEStereo(frames, count, mScratch, m);
    mQueue.AddSamples(mScratch, m);
}

int BufferedResampler::NumSamplesAvailable()
{
    return mQueue.GetNumSamples();
}

bool BufferedResampler::ReadSamples(float* out, int count)
{
    if (out == nullptr || count <= 0)
        return false;
    return mQueue.ReadSamples(out, count) == count;
}

void BufferedResampler::Reset()
{
    mCarry = 0.0;
    mQueue.Reset();
    mResampler.Reset();
    std::free(mScratch);
    mScratch = nullptr;
    mScratchCapacity = 0;
}
