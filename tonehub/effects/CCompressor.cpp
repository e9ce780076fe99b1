#include "tonehub/effects/CCompressor.h"

#include "EngineSampleRate.h"
#include "tonehub/effects/CompressorFollower.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"

#include <cmath>

CCompressor::CCompressor() : mSampleRate(MixerSampleRate(GetSoundEngineGlobal()))
{
    mFastLeft = new CompressorFollower(0.5, 5.0, 0.0, mSampleRate);
    mFastRight = new CompressorFollower(0.5, 5.0, 0.0, mSampleRate);
    mSlowLeft = new CompressorFollower(20.0, 150.0, 0.0, mSampleRate);
    mSlowRight = new CompressorFollower(20.0, 150.0, 0.0, mSampleRate);
    mActive = false;
}

CCompressor::~CCompressor()
{
    delete mFastLeft;
    delete mFastRight;
    delete mSlowLeft;
    delete mSlowRight;
}

GUID CCompressor::GetEffectGUID()
{
    return {0x05A52CA4, 0xD53A, 0x4CAE, {0xAF, 0x1A, 0x5A, 0x3A, 0x79, 0xA2, 0x72, 0x03}};
}

PresetDescription* CCompressor::GetPresetList(int& count)
{
    count = 0;
    return nullptr;
}

void CCompressor::DeletePresetList(PresetDescription* list)
{
    delete[] list;
}

void CCompressor::Reset(bool)
{
    SetSampleRate(MixerSampleRate(GetSoundEngineGlobal()));
}

void CCompressor::SetSampleRate(int rate)
{
    mSampleRate = rate;
    mFastLeft->SetSampleRate(rate);
    mFastRight->SetSampleRate(rate);
    mSlowLeft->SetSampleRate(rate);
    mSlowRight->SetSampleRate(rate);
}

char* CCompressor::GetAutoParameterName(int index)
{
    if (index == 0)
        return const_cast<char*>("Drive");
    if (index == 1)
        return const_cast<char*>("Active");
    return nullptr;
}

float CCompressor::GetAutoParameterValue(int index)
{
    if (index == 0)
        return mDrive;
    if (index == 1)
        return isActive() ? 1.0f : 0.0f;
    return 0.0f;
}

void CCompressor::SetAutoParameter(int index, float value)
{
    if (index == 0)
    {
        if (value >= 0.0f && value <= 1.0f)
        {
            mDrive = value;
            mSlowLeft->SetAttack(20.0 - 20.0 * value);
            mSlowRight->SetAttack(20.0 - 20.0 * value);
        }
    }
    else if (index == 1)
    {
        SetActive(value > 0.5f);
    }
}

// --- Audio thread.

void CCompressor::ProcessV2(InterlacedAudioBuffer* buffer)
{
    if (!isActive() || mDrive == 0.0f || buffer == nullptr)
        return;
    const int frames = buffer->GetNumSamples();
    float* p = buffer->GetInternalBuffer();
    if (p == nullptr)
        return;
    const int rate = MixerSampleRate(GetSoundEngineGlobal());
    if (rate != mSampleRate)
        SetSampleRate(rate);

    // Above the threshold the level in dB is divided by 8: with e the envelope
    // and t the linear threshold, the gain is (t / e)^(7/8).
    const float threshold = static_cast<float>(std::pow(10.0, -30.0 * mDrive * 0.05));
    const float makeUp = mMakeUp ? static_cast<float>(std::pow(10.0, mDrive * mDrive * 20.0 * 0.05)) : 1.0f;
    // Local copies keep the follower states in registers over the block.
    CompressorFollower fastL = *mFastLeft, fastR = *mFastRight, slowL = *mSlowLeft, slowR = *mSlowRight;
    for (int i = 0; i < frames; ++i, p += 2)
    {
        const float eL = static_cast<float>(slowL.Step(fastL.Step(std::fabs(p[0]))));
        const float eR = static_cast<float>(slowR.Step(fastR.Step(std::fabs(p[1]))));
        const float gL = eL > threshold ? std::pow(threshold / eL, 0.875f) : 1.0f;
        const float gR = eR > threshold ? std::pow(threshold / eR, 0.875f) : 1.0f;
        p[0] *= gL * makeUp;
        p[1] *= gR * makeUp;
    }
    *mFastLeft = fastL;
    *mFastRight = fastR;
    *mSlowLeft = slowL;
    *mSlowRight = slowR;
}
