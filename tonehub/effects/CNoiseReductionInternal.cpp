#include "tonehub/effects/CNoiseReductionInternal.h"

#include "EngineSampleRate.h"
#include "tonehub/effects/RealFFT.h"
#include "tonehub/mixer/CAudioBuffer.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
float* zeroedFloats(int n)
{
    return new float[static_cast<size_t>(n)]();
}

void clearFloats(float* p, int n)
{
    std::memset(p, 0, sizeof(float) * static_cast<size_t>(n));
}
} // namespace

CNoiseReductionInternal::CNoiseReductionInternal()
    : mInput(new InterlacedAudioBuffer),
      mInLeft(zeroedFloats(kHop)),
      mInRight(zeroedFloats(kHop)),
      mOutLeft(zeroedFloats(kFrameSize)),
      mOutRight(zeroedFloats(kFrameSize)),
      mScratch(zeroedFloats(2 * kHop))
{
    for (int c = 0; c < 2; ++c)
    {
        mFFT[c] = new RealFFT(kFrameSize);
        mFrame[c] = zeroedFloats(kFrameSize);
        mWindowed[c] = zeroedFloats(kFrameSize);
        mSpectrum[c] = zeroedFloats(kFrameSize);
        mAccumulator[c] = zeroedFloats(kFrameSize);
        mPrint[c] = zeroedFloats(kBins);
    }
    ResetState();
}

CNoiseReductionInternal::~CNoiseReductionInternal()
{
    for (int c = 0; c < 2; ++c)
    {
        delete mFFT[c];
        delete[] mFrame[c];
        delete[] mWindowed[c];
        delete[] mSpectrum[c];
        delete[] mAccumulator[c];
        delete[] mPrint[c];
    }
    delete[] mInLeft;
    delete[] mInRight;
    delete[] mOutLeft;
    delete[] mOutRight;
    delete[] mScratch;
    delete mInput;
}

GUID CNoiseReductionInternal::GetEffectGUID()
{
    return {0x8E2210A2, 0xA4CC, 0x4E27, {0xB8, 0x3E, 0xBD, 0x1A, 0xF5, 0x0D, 0x11, 0x06}};
}

PresetDescription* CNoiseReductionInternal::GetPresetList(int& count)
{
    count = 0;
    return nullptr;
}

void CNoiseReductionInternal::DeletePresetList(PresetDescription* list)
{
    delete[] list;
}

void CNoiseReductionInternal::Reset(bool)
{
    mSampleRate = static_cast<float>(MixerSampleRate(GetSoundEngineGlobal()));
    ResetState();
}

void CNoiseReductionInternal::ResetState()
{
    mInFill = 0;
    clearFloats(mInLeft, kHop);
    clearFloats(mInRight, kHop);
    clearFloats(mOutLeft, kFrameSize);
    clearFloats(mOutRight, kFrameSize);
    for (int c = 0; c < 2; ++c)
    {
        clearFloats(mFrame[c], kFrameSize);
        clearFloats(mWindowed[c], kFrameSize);
        clearFloats(mAccumulator[c], kFrameSize);
    }
    mInput->Reset();
    mReadIndex = 0;
    mWriteIndex = kHop;
    mAvailable = kHop;
    mBlocksToDrop = 2;
}

bool CNoiseReductionInternal::AddToNoisePrint(const float* frames, int count)
{
    if (frames == nullptr || count != kFrameSize)
        return false;
    mPrintValid = true;
    for (int c = 0; c < 2; ++c)
    {
        float* samples = mWindowed[c];
        for (int i = 0; i < kFrameSize; ++i)
            samples[i] = frames[2 * i + c];
        float* s = mSpectrum[c];
        mFFT[c]->Forward(samples, s);
        const int half = kFrameSize / 2;
        for (int k = 0; k <= half; ++k)
        {
            const float re = s[k];
            const float im = k > 0 && k < half ? s[half + k] : 0.0f;
            const float magnitude = std::sqrt(re * re + im * im);
            mPrint[c][k] = std::max(mPrint[c][k], magnitude);
        }
    }
    return true;
}

void CNoiseReductionInternal::ResetNoisePrint()
{
    clearFloats(mPrint[0], kBins);
    clearFloats(mPrint[1], kBins);
    mPrintValid = false;
}

void CNoiseReductionInternal::CopyNoisePrint(const CNoiseReductionInternal* other)
{
    if (other == nullptr || other == this)
        return;
    std::memcpy(mPrint[0], other->mPrint[0], sizeof(float) * kBins);
    std::memcpy(mPrint[1], other->mPrint[1], sizeof(float) * kBins);
    mPrintValid = true;
}

// --- Audio thread.

void CNoiseReductionInternal::AddInput(const float* frames, int count)
{
    count = std::min(count, mInCapacity - mInFill);
    for (int i = 0; i < count; ++i)
    {
        mInLeft[mInFill + i] = frames[2 * i];
        mInRight[mInFill + i] = frames[2 * i + 1];
    }
    mInFill += count;
}

void CNoiseReductionInternal::ReadOutput(float* frames, int count)
{
    count = std::min(count, mAvailable);
    for (int i = 0; i < count; ++i)
    {
        frames[2 * i] = mOutLeft[mReadIndex];
        frames[2 * i + 1] = mOutRight[mReadIndex];
        mReadIndex = (mReadIndex + 1) % mRingSize;
    }
    mAvailable -= count;
}

void CNoiseReductionInternal::ProcessChannel(int c)
{
    float* frame = mFrame[c];
    float* windowed = mWindowed[c];
    float* acc = mAccumulator[c];
    const float* input = c == 0 ? mInLeft : mInRight;

    std::memmove(frame, frame + kHop, sizeof(float) * kHop);
    std::memcpy(frame + kHop, input, sizeof(float) * kHop);

    const float invHop = 1.0f / kHop;
    for (int i = 0; i < kHop; ++i)
        windowed[i] = frame[i] * (static_cast<float>(i) * invHop);
    for (int i = kHop; i < kFrameSize; ++i)
        windowed[i] = frame[i] * (static_cast<float>(kFrameSize - i) * invHop);

    if (mPrintValid)
    {
        float* s = mSpectrum[c];
        const float* print = mPrint[c];
        mFFT[c]->Forward(windowed, s);
        const int half = kFrameSize / 2;
        const auto shrink = [](float x, float t) {
            if (x > 0.0f)
                return std::max(x - t, 0.0f);
            if (x < 0.0f)
                return std::min(x + t, 0.0f);
            return x;
        };
        for (int k = 0; k <= half; ++k)
        {
            if (!(print[k] > 0.0f))
                continue;
            const float t = static_cast<float>(mAmount * print[k]);
            s[k] = shrink(s[k], t);
            if (k > 0 && k < half)
                s[half + k] = shrink(s[half + k], t);
        }
        mFFT[c]->Inverse(s, windowed);
        const float scale = 1.0f / kFrameSize;
        for (int i = 0; i < kFrameSize; ++i)
            windowed[i] *= scale;
    }

    std::memmove(acc, acc + kHop, sizeof(float) * kHop);
    for (int i = 0; i < kHop; ++i)
        acc[i] += windowed[i];
    for (int i = kHop; i < kFrameSize; ++i)
        acc[i] = windowed[i];

    float* ring = c == 0 ? mOutLeft : mOutRight;
    std::memcpy(ring + mWriteIndex, acc, sizeof(float) * kHop);
}

void CNoiseReductionInternal::ProcessBlock()
{
    ProcessChannel(0);
    ProcessChannel(1);
    mInFill -= kHop;
    mAvailable += kHop;
    mWriteIndex = (mWriteIndex + kHop) % mRingSize;
}

void CNoiseReductionInternal::ProcessRun(float* p, int count)
{
    // Top up a partly filled block first.
    if (mInFill > 0)
    {
        const int n = std::min(count, kHop - mInFill);
        AddInput(p, n);
        if (mInFill == kHop)
            ProcessBlock();
        ReadOutput(p, n);
        p += 2 * n;
        count -= n;
    }
    while (count >= kHop)
    {
        AddInput(p, kHop);
        ProcessBlock();
        ReadOutput(p, kHop);
        p += 2 * kHop;
        count -= kHop;
    }
    if (count > 0)
    {
        AddInput(p, count);
        ReadOutput(p, count);
    }
}

void CNoiseReductionInternal::Process(std::vector<_tabuffer*>& buffers, float, float)
{
    Process(buffers);
}

void CNoiseReductionInternal::Process(std::vector<_tabuffer*>& buffers)
{
    if (!isActive())
        return;
    for (_tabuffer* b : buffers)
        if (b && b->data && b->frames > 0)
            ProcessRun(b->data, b->frames);
}

void CNoiseReductionInternal::ProcessV2(InterlacedAudioBuffer* buffer)
{
    if (!isActive() || buffer == nullptr)
        return;
    const int frames = buffer->GetNumSamples();
    if (frames > 0)
        mInput->AddSamples(buffer->GetInternalBuffer(), frames);
    buffer->Reset();
    while (mInput->GetNumSamples() >= kHop)
    {
        AddInput(mInput->GetInternalBuffer(), kHop);
        ProcessBlock();
        ReadOutput(mScratch, kHop);
        if (mBlocksToDrop > 0)
            --mBlocksToDrop;
        else
            buffer->AddSamples(mScratch, kHop);
        mInput->RemoveSamples(kHop);
    }
}
