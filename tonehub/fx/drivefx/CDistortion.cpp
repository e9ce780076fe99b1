#include "CDistortion.h"

#include <algorithm>
#include <cmath>

namespace drivefx
{
namespace
{
const char* const kValueKeys[3] = {"mPreGain", "mDistortion", "mPostGain"};
const double kDefaults[3] = {100.0, 15.0, 100.0};
const fxframe::ParameterInfo kParameters[3] = {
    {"EFX_Distortion_PreGain", true, 1, 200},
    {"EFX_Distortion_Distortion", true, 1, 100},
    {"EFX_Distortion_PostGain", true, 1, 200},
};
const fxframe::EffectInfo kInfo = {
    {0x87F789B4, 0x5ECC, 0x4839, {0xA5, 0x73, 0xD2, 0x60, 0x4C, 0xDF, 0xB8, 0x52}},
    "EFX_Distortion_", 168, "dataOrvendaleDistortion", kValueKeys, kDefaults, kParameters, 3, 3, 2727, 102,
};
const int kRecordOrder[3] = {0, 1, 2};
const fxframe::FieldControl kControls[3] = {
    {1025, 1003, 1005, 1, 200, 1.0f, nullptr, 1.0, 0.0},
    {1026, 1004, 1007, 1, 100, 1.0f, nullptr, 1.0, 0.0},
    {1027, 1022, 1019, 1, 200, 1.0f, nullptr, 1.0, 0.0},
};
const fxframe::FieldLayout kLayout = {kRecordOrder, kControls, 105, 104};
} // namespace

CDistortion::CDistortion() : CFieldEffect(kInfo, kLayout)
{
    BindFields({&mPreGain, &mDistortion, &mPostGain}, mSliders);
}

CDistortion::~CDistortion()
{
    DestroyGuiWindow();
}

void CDistortion::Reset(bool force)
{
    const float rate = fxframe::CurrentMixerRate(this);
    if (rate != mSampleRate || force)
        mSampleRate = rate;
}

float CDistortion::Shape(float sample, float preGain, float distortion, float postGain)
{
    const float u = distortion * sample;
    const double v = std::atan(u * (preGain * 0.01));
    return static_cast<float>(v * (postGain * 0.01 * 0.65));
}

// --- Processing (audio thread) --------------------------------------------------------------------

void CDistortion::ProcessFrames(float* frames, int count)
{
    for (int i = 0; i < 2 * count; ++i)
        frames[i] = Shape(frames[i], mPreGain, mDistortion, mPostGain);
}

// --- Editor -------------------------------------------------------------------------------------------

float CDistortion::TypedValue(int index, float v)
{
    const float maximum = kParameters[index].maximum;
    return !(v > 1.0f) ? 1.0f : (v >= maximum ? maximum : v);
}
} // namespace drivefx
