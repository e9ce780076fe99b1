#include "tonehub/effects/CResonantHPFilter.h"

#include "ClipFilterWalk.h"
#include "EngineSampleRate.h"
#include "tonehub/effects/MoogVCF.h"
#include "tonehub/effects/StepLimiter.h"
#include "tonehub/tempo/CEnvelope.h"

#include <algorithm>

CResonantHPFilter::CResonantHPFilter()
    : mLeft(new MoogVCF), mRight(new MoogVCF), mLimiter(new StepLimiter(0.04))
{
    mSampleRate = MixerSampleRate(GetSoundEngineGlobal());
    mHalfRate = static_cast<float>(mSampleRate) * 0.5f;
}

CResonantHPFilter::~CResonantHPFilter()
{
    delete mLeft;
    delete mRight;
    delete mResonanceEnvelope;
    delete mCutoffEnvelope;
    delete mLimiter;
}

GUID CResonantHPFilter::GetEffectGUID()
{
    return {0xE0253C2F, 0x9118, 0x42A3, {0x80, 0x51, 0x83, 0xB2, 0x49, 0x53, 0x47, 0x19}};
}

void CResonantHPFilter::SetResonanceEnvelope(CEnvelope* envelope)
{
    if (envelope != mResonanceEnvelope)
        delete mResonanceEnvelope;
    mResonanceEnvelope = envelope;
}

void CResonantHPFilter::SetCutoffEnvelope(CEnvelope* envelope)
{
    if (envelope != mCutoffEnvelope)
        delete mCutoffEnvelope;
    mCutoffEnvelope = envelope;
}

void CResonantHPFilter::Reset(bool)
{
    mSampleRate = MixerSampleRate(GetSoundEngineGlobal());
    mHalfRate = static_cast<float>(mSampleRate) * 0.5f;
    ResetState();
}

void CResonantHPFilter::ResetState()
{
    mLeft->Reset();
    mRight->Reset();
    mLimiter->Restart();
    mLastCutoff = -1.0f;
    mNormalisedCutoff = 0.0f;
}

// --- Audio thread.

void CResonantHPFilter::Process(std::vector<_tabuffer*>& buffers, float start, float step)
{
    if (!isActive() || mCutoffEnvelope == nullptr || mResonanceEnvelope == nullptr)
        return;
    if (mCutoffEnvelope->GetNumPoints() == 2 && mCutoffEnvelope->GetValueAtTimeOffset(start) == 0.0f &&
        mResonanceEnvelope->GetValueAtTimeOffset(start) == 0.0f)
        return;
    clipfilter::Walk(buffers, start, step, *mCutoffEnvelope, *mResonanceEnvelope,
                     [this](float* left, float* right, float cutoff, float resonance) {
                         if (cutoff != mLastCutoff)
                         {
                             mNormalisedCutoff = std::min((cutoff * 239.8f + 20.0f) / mHalfRate, 1.0f);
                             mLastCutoff = cutoff;
                         }
                         const float q = resonance / 64.0f;
                         *left = mLeft->Process(*left, mNormalisedCutoff, q, false);
                         *right = mRight->Process(*right, mNormalisedCutoff, q, false);
                     });
}

void CResonantHPFilter::Process(CAudioBuffer&, int, float, float)
{
}

void CResonantHPFilter::ProcessSample(float* left, float* right, float cutoff, float resonance)
{
    const float c = static_cast<float>(mLimiter->Step(cutoff));
    if (c <= 0.0f)
        return;
    if (c != mLastCutoff)
    {
        mNormalisedCutoff = c * c * 0.0001f + 0.001f;
        mLastCutoff = c;
    }
    const float q = resonance / 64.0f;
    *left = mLeft->Process(*left, mNormalisedCutoff, q, false);
    *right = mRight->Process(*right, mNormalisedCutoff, q, false);
}
