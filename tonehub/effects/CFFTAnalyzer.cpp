#include "tonehub/effects/CFFTAnalyzer.h"

#include "EngineSampleRate.h"
#include "tonehub/effects/RealFFT.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"
#include "utilities/CSmartLock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
constexpr int kAnalyzerRenderStart = 57;
constexpr int kAnalyzerRenderEnd = 58;

// A rational fit of the Hann window that stays close over the first half of
// the frame and departs from it towards the end.
float analyzerWindowAt(int i, int n)
{
    const float x = static_cast<float>(i) / static_cast<float>(n - 1);
    const double a = static_cast<double>(x * x) * 39.47841761466706;
    const double d = ((127.0 * a + 16632.0) * a + 1154160.0) * a + 39251520.0;
    const double p = ((7307.5 * a - 537516.0) * a + 9235800.0) * a - 19625760.0;
    return static_cast<float>(0.5 + p / d);
}
} // namespace

CFFTAnalyzer::CFFTAnalyzer(int order) : mOrder(order)
{
    if (order >= 8 && order <= 11)
    {
        mLength = 1 << order;
        mTransform = new RealFFT(mLength);
        mFrame = new float[static_cast<size_t>(mLength)]();
        mWindowed = new float[static_cast<size_t>(mLength)]();
        mSpectrum = new float[static_cast<size_t>(mLength)]();
        // Made here rather than with the first full frame, so that the audio
        // thread never allocates.
        mMagnitudes = new float[static_cast<size_t>(mLength / 2)]();
    }
    Reset(true);
    mObserved = GetCurrentMixer();
    if (mObserved)
        mObserved->AddObserver(this);
    setActive(false);
}

CFFTAnalyzer::~CFFTAnalyzer()
{
    if (mObserved && mObserved == GetCurrentMixer())
        mObserved->RemoveObserver(this);
    delete mTransform;
    delete[] mMagnitudes;
    delete[] mDisplay;
    delete[] mFrame;
    delete[] mWindowed;
    delete[] mSpectrum;
}

CAudioEffect* CFFTAnalyzer::CreateInstance()
{
    try
    {
        return new CFFTAnalyzer(10);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

GUID CFFTAnalyzer::GetEffectGUID()
{
    return {0xB806A284, 0xB2C6, 0x9BD1, {0x14, 0x21, 0x88, 0x8E, 0x0A, 0x3F, 0x1D, 0x33}};
}

PresetDescription* CFFTAnalyzer::GetPresetList(int& count)
{
    count = 0;
    return nullptr;
}

void CFFTAnalyzer::DeletePresetList(PresetDescription* list)
{
    delete[] list;
}

void CFFTAnalyzer::Reset(bool)
{
    mSampleRate = static_cast<float>(MixerSampleRate(GetSoundEngineGlobal()));
    init();
}

void CFFTAnalyzer::init()
{
    CSmartLock guard(&mLock);
    if (mLength == 0)
        return;
    // The length never changes, so the transform and the frame buffers are
    // kept and only cleared: the samples collected so far are lost.
    std::fill(mFrame, mFrame + mLength, 0.0f);
    std::fill(mWindowed, mWindowed + mLength, 0.0f);
    std::fill(mSpectrum, mSpectrum + mLength, 0.0f);
    mScale = static_cast<float>(mLength) / mSampleRate * 0.5f;
    mHzPerBin = mSampleRate / static_cast<float>(mLength);
}

bool CFFTAnalyzer::HasData()
{
    return !mReadSinceLastTransform;
}

// --- Audio thread.

void CFFTAnalyzer::ProcessV2(InterlacedAudioBuffer* buffer)
{
    if (!isActive() || buffer == nullptr)
        return;
    float* p = buffer->GetInternalBuffer();
    if (p == nullptr)
        return;
    Tick(buffer->GetNumSamples(), &p, &p);
}

void CFFTAnalyzer::Tick(int frames, float** in, float** out)
{
    if (mLength == 0)
        return;
    const float* src = *in;
    float* dst = *out;
    for (int i = 0; i < frames; ++i)
    {
        const float left = src[2 * i];
        const float right = src[2 * i + 1];
        dst[2 * i] = left;
        dst[2 * i + 1] = right;
        const float mono = (left + right) * 0.5f;
        mFrameSum += mono;
        mFrameHasSignal = mFrameHasSignal || mono != 0.0f;
        mFrame[mFill++] = mono;
        if (mFill >= mLength)
        {
            {
                CSmartLock guard(&mLock);
                // Only a frame of all-zero samples is silence: a signal may sum to 0.
                mSilent = !mFrameHasSignal;
                ReadFrequencies(mReadSinceLastTransform);
                mFrameSum = 0.0f;
                mFrameHasSignal = false;
                mFill = 0;
                mReadSinceLastTransform = false;
            }
            if (src != dst)
                std::memmove(dst + 2 * (i + 1), src + 2 * (i + 1), sizeof(float) * 2 * (frames - i - 1));
            return;
        }
    }
}

bool CFFTAnalyzer::ReadFrequencies(bool fresh)
{
    const int half = mLength / 2;
    if (mSilent)
    {
        std::fill(mMagnitudes, mMagnitudes + half, 0.0f);
        mFill = 0;
        return false;
    }
    for (int i = 0; i < mLength; ++i)
        mWindowed[i] = mFrame[i] * analyzerWindowAt(i, mLength);
    mTransform->Forward(mWindowed, mSpectrum);
    for (int k = 0; k < half; ++k)
    {
        const float re = mSpectrum[k];
        const float im = k > 0 ? mSpectrum[half + k] : 0.0f;
        const float v = std::sqrt(re * re + im * im) * mScale;
        mMagnitudes[k] = fresh ? v : std::max(mMagnitudes[k], v);
    }
    mFill = 0;
    return true;
}

// --- Display thread.

float* CFFTAnalyzer::GetFrequencyReadBuffer()
{
    CSmartLock guard(&mLock);
    const int half = mLength / 2;
    if (mDisplay == nullptr)
        mDisplay = new float[static_cast<size_t>(half > 0 ? half : 1)]();
    if (mMagnitudes)
    {
        const float perDb = 1.0f / 60.0f;
        for (int k = 0; k < half; ++k)
        {
            const float db = static_cast<float>(std::log10(mMagnitudes[k]) * 20.0);
            mDisplay[k] = std::min(std::max(db * perDb + 1.0f, 0.0f), 1.0f);
        }
    }
    mReadSinceLastTransform = true;
    return mDisplay;
}

void CFFTAnalyzer::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kAnalyzerRenderStart, kAnalyzerRenderEnd, -1);
}

void CFFTAnalyzer::Notify(int message, void*, Observable*)
{
    if (message == kAnalyzerRenderStart)
    {
        mSavedActive = isActive();
        setActive(false);
    }
    else if (message == kAnalyzerRenderEnd)
    {
        setActive(mSavedActive);
    }
}
