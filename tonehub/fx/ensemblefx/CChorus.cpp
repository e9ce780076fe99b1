#include "CChorus.h"

#include "common/DelayMemory.h"

namespace ensemblefx
{
namespace
{
const char* const kValueKeys[5] = {"mDelayTime", "mLFORate", "mLFOAmplitude", "mWetLevel", "mDryLevel"};
const double kDefaults[5] = {30.0, static_cast<double>(0.39f), 2.0, 0.25, 1.0};
const fxframe::ParameterInfo kParameters[5] = {
    {"EFX_Chorus_Delay", true, 10, 50}, {"EFX_Chorus_Rate", true, 0.01f, 2},
    {"EFX_Chorus_Intensity", true, 0.01f, 10}, {"EFX_Wet", true, 0, 1}, {"EFX_Dry", true, 0, 1},
};
const fxframe::EffectInfo kInfo = {
    {0x8389EB00, 0x3B68, 0x4C4E, {0xA7, 0x46, 0x82, 0xEE, 0xA2, 0x6F, 0x88, 0x51}},
    "EFX_Chorus_", 184, "dataOrvendaleChorus", kValueKeys, kDefaults, kParameters, 5, 5, 2727, 102,
};
const int kRecordOrder[5] = {0, 1, 2, 3, 4};
const fxframe::FieldControl kControls[5] = {
    {1034, 1030, 1005, 1000, 5000, 100.0f, "%4.2f", 1.0, 0.0},
    {1035, 1031, 1032, 1, 200, 100.0f, "%4.2f", 1.0, 0.0},
    {1038, 1033, 1036, 1, 1000, 100.0f, "%4.2f", 1.0, 0.0},
    {1039, 1000, 1008, 0, 100, 100.0f, nullptr, 100.0, 0.0},
    {1040, 1021, 1023, 0, 100, 100.0f, nullptr, 100.0, 0.0},
};
const fxframe::FieldLayout kLayout = {kRecordOrder, kControls, 108, 107};
} // namespace

CChorus::CChorus() : CSweptDelayEffect(kInfo, kLayout, 50, 30.0f, 0.39f)
{
    BindFields({&mDelayTime, &mLFORate, &mLFOAmplitude, &mWetLevel, &mDryLevel}, mSliders);
    init();
}

CChorus::~CChorus()
{
    DestroyGuiWindow();
}

// --- Processing (audio thread) --------------------------------------------------------------------

void CChorus::ProcessFrames(float* frames, int count)
{
    const int ring = mRegionEnd / 2;
    if (mBuffer == nullptr || ring <= 0)
        return;
    const double depth = mLFOAmplitude * mSampleRate * 0.0005f;
    for (int i = 0; i < count; ++i, frames += 2)
    {
        const float x = frames[0];
        const float y = frames[1];
        const float lfo = Sweep();
        const int offset = static_cast<int>((lfo + 1.0) * depth);
        // A ring shortened since the last frame: the write position folds in too.
        mWritePos = fxframe::Wrap(mWritePos, ring);
        const int read = fxframe::Wrap(mWritePos - 1 - offset, ring);
        const float dL = mBuffer[2 * read];
        const float dR = mBuffer[2 * read + 1];
        mLastLeft = dL;
        mLastRight = dR;
        mBuffer[2 * mWritePos] = x;
        mBuffer[2 * mWritePos + 1] = y;
        frames[0] = x * mDryLevel + dL * mWetLevel;
        frames[1] = y * mDryLevel + dR * mWetLevel;
        mWritePos = (mWritePos + 1) % ring;
        AdvanceSweep();
    }
}

// --- Editor -------------------------------------------------------------------------------------------

float CChorus::TypedValue(int index, float v)
{
    switch (index)
    {
    case 0: return !(v > 10.0f) ? 10.0f : (v >= 50.0f ? 50.0f : v);
    case 1: return std::min(std::max(v, 0.01f), 2.0f);
    case 2: return std::min(std::max(v, 0.01f), 10.0f);
    default: return v / 100.0f > 0.0f ? std::min(v / 100.0f, 1.0f) : 0.0f;
    }
}
} // namespace ensemblefx
