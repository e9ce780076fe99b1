#include "CFlanger.h"

#include "common/DelayMemory.h"

namespace sweepfx
{
namespace
{
const char* const kValueKeys[5] = {"mDelayTime", "mFeedbackGain", "mLFORate", "mWetLevel", "mDryLevel"};
const double kDefaults[5] = {4.5, 0.5, static_cast<double>(0.2f), 0.25, 1.0};
const fxframe::ParameterInfo kParameters[5] = {
    {"EFX_Flanger_Delay", true, 0.1f, 20}, {"EFX_Flanger_Feedback", true, 0, 0.95f},
    {"EFX_Flanger_Rate", true, 0.1f, 2},   {"EFX_Wet", true, 0, 1}, {"EFX_Dry", true, 0, 1},
};
const fxframe::EffectInfo kInfo = {
    {0x8B576E9B, 0x3364, 0x4321, {0x99, 0x9E, 0x44, 0xBC, 0x95, 0x2B, 0xE3, 0x9A}},
    "EFX_Flanger_", 184, "dataOrvendaleFlanger", kValueKeys, kDefaults, kParameters, 5, 5, 2727, 102,
};
const int kRecordOrder[5] = {0, 1, 2, 3, 4};
const fxframe::FieldControl kControls[5] = {
    {1035, 1003, 1005, 10, 2000, 100.0f, "%4.2f", 1.0, 0.0},
    {1036, 1004, 1007, 0, 95, 100.0f, nullptr, 100.0, 0.0001},
    {1037, 1027, 1028, 10, 200, 100.0f, "%4.2f", 1.0, 0.0},
    {1038, 1000, 1008, 0, 100, 100.0f, nullptr, 100.0, 0.0},
    {1039, 1020, 1023, 0, 100, 100.0f, nullptr, 100.0, 0.0},
};
const fxframe::FieldLayout kLayout = {kRecordOrder, kControls, 104, 103};
} // namespace

CFlanger::CFlanger() : CSweptDelayEffect(kInfo, kLayout, 20, 4.5f, 0.2f)
{
    BindFields({&mDelayTime, &mFeedbackGain, &mLFORate, &mWetLevel, &mDryLevel}, mSliders);
    init();
}

CFlanger::~CFlanger()
{
    DestroyGuiWindow();
}

void CFlanger::RingRenewed()
{
    CSweptDelayEffect::RingRenewed();
    mWritePos = fxframe::Wrap(mWritePos, mCapacity);
}

// --- Processing (audio thread) --------------------------------------------------------------------

void CFlanger::ProcessFrames(float* frames, int count)
{
    if (mBuffer == nullptr || mCapacity <= 0)
        return;
    const double span = mRegionEnd * 0.5 - 1.0;
    for (int i = 0; i < count; ++i, frames += 2)
    {
        const float x = frames[0];
        const float y = frames[1];
        const float lfo = Sweep();
        const int offset = static_cast<int>((lfo + 1.0) * span * 0.5);
        const int read = fxframe::Wrap(mWritePos - 1 - offset, mCapacity);
        const float dL = mBuffer[2 * read];
        const float dR = mBuffer[2 * read + 1];
        mLastLeft = dL;
        mLastRight = dR;
        mBuffer[2 * mWritePos] = dL * mFeedbackGain + x;
        mBuffer[2 * mWritePos + 1] = dR * mFeedbackGain + y;
        frames[0] = x * mDryLevel + dL * mWetLevel;
        frames[1] = y * mDryLevel + dR * mWetLevel;
        mWritePos = (mWritePos + 1) % mCapacity;
        AdvanceSweep();
    }
}

// --- Editor -------------------------------------------------------------------------------------------

float CFlanger::TypedValue(int index, float v)
{
    switch (index)
    {
    case 0: return std::min(std::max(v, 0.1f), 20.0f);
    case 1: return v / 100.0f > 0.0f ? std::min(v / 100.0f, 0.95f) : 0.0f;
    case 2: return std::min(std::max(v, 0.1f), 2.0f);
    default: return v / 100.0f > 0.0f ? std::min(v / 100.0f, 1.0f) : 0.0f;
    }
}
} // namespace sweepfx
