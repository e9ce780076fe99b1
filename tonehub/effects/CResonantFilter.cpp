#include "tonehub/effects/CResonantFilter.h"

#include "ClipFilterWalk.h"
#include "EngineSampleRate.h"
#include "tonehub/effects/MoogVCF.h"
#include "tonehub/effects/StepLimiter.h"
#include "tonehub/tempo/CEnvelope.h"

#include <algorithm>

CResonantFilter::CResonantFilter()
    : mLeft(new MoogVCF), mRight(new MoogVCF), mLimiter(new StepLimiter(0.04))
{
    mSampleRate = MixerSampleRate(GetSoundEngineGlobal());
    mHalfRate = static_cast<float>(mSampleRate) * 0.5f;
}

CResonantFilter::~CResonantFilter()
{
    delete mLeft;
    delete mRight;
    delete mResonanceEnvelope;
    delete mCutoffEnvelope;
    delete mLimiter;
}

GUID CResonantFilter::GetEffectGUID()
{
    return {0xEC4D5D6A, 0x042E, 0x4D43, {0x94, 0x21, 0x5E, 0x7B, 0x3E, 0xAD, 0xD0, 0xC7}};
}

void CResonantFilter::SetResonanceEnvelope(CEnvelope* envelope)
{
    if (envelope != mResonanceEnvelope)
        delete mResonanceEnvelope;
    mResonanceEnvelope = envelope;
}

void CResonantFilter::SetCutoffEnvelope(CEnvelope* envelope)
{
    if (envelope != mCutoffEnvelope)
        delete mCutoffEnvelope;
    mCutoffEnvelope = envelope;
}

bool CResonantFilter::CutoffIsDefault()
{
    return mCutoffEnvelope != nullptr && mCutoffEnvelope->IsDefault();
}

void CResonantFilter::Reset(bool)
{
    mSampleRate = MixerSampleRate(GetSoundEngineGlobal());
    mHalfRate = static_cast<float>(mSampleRate) * 0.5f;
    ResetState();
}

void CResonantFilter::ResetState()
{
    mLeft->Reset();
    mRight->Reset();
    mLimiter->Restart();
}

// --- Audio thread.

void CResonantFilter::Process(std::vector<_tabuffer*>& buffers, float start, float step)
{
    if (!isActive() || mCutoffEnvelope == nullptr || mResonanceEnvelope == nullptr)
        return;
    if (mCutoffEnvelope->IsDefault())
        return;
    clipfilter::Walk(buffers, start, step, *mCutoffEnvelope, *mResonanceEnvelope,
                     [this](float* left, float* right, float cutoff, float resonance) {
                         if (cutoff != mLastCutoff)
                         {
                             mNormalisedCutoff = std::min((cutoff * 239.8f + 20.0f) / mHalfRate, 1.0f);
                             mLastCutoff = cutoff;
                         }
                         const float q = resonance / 64.0f;
                         *left = mLeft->Process(*left, mNormalisedCutoff, q, true);
                         *right = mRight->Process(*right, mNormalisedCutoff, q, true);
                     });
}

void CResonantFilter::Process(CAudioBuffer&, int, float, float)
{
}

void CResonantFilter::ProcessSample(float* left, float* right, float cutoff, float resonance)
{
    const float c = static_cast<float>(mLimiter->Step(cutoff));
    if (c >= 100.0f)
        return;
    if (c != mLastCutoff)
    {
        mNormalisedCutoff = std::min((c * 239.8f + 20.0f) / mHalfRate, 1.0f);
        mLastCutoff = c;
    }
    const float q = resonance / 64.0f;
    *left = mLeft->Process(*left, mNormalisedCutoff, q, true);
    *right = mRight->Process(*right, mNormalisedCutoff, q, true);
}
