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
constexpr int kEdits[3] = {1005, 1007, 1019};
constexpr int kPlaceholders[3] = {1003, 1004, 1022};
constexpr int kLabels[3] = {1025, 1026, 1027};
constexpr float kMaxima[3] = {200, 100, 200};
} // namespace

CDistortion::CDistortion() : CBuiltInEffect(kInfo) {}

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

// --- Settings and parameters ------------------------------------------------------------------

void CDistortion::GetValues(double* v)
{
    v[0] = mPreGain;
    v[1] = mDistortion;
    v[2] = mPostGain;
}

void CDistortion::Store(int index, double value)
{
    const fxframe::ParameterInfo& p = kParameters[index];
    const float v = static_cast<float>(fxframe::ClampValue(value, p.minimum, p.maximum, kDefaults[index]));
    float* fields[3] = {&mPreGain, &mDistortion, &mPostGain};
    *fields[index] = v;
}

void CDistortion::SetValues(const double* v)
{
    std::lock_guard<std::mutex> guard(mStateLock);
    for (int i = 0; i < 3; ++i)
        Store(i, v[i]);
}

float CDistortion::GetParameterValue(int index)
{
    const float fields[3] = {mPreGain, mDistortion, mPostGain};
    return fields[index];
}

void CDistortion::SetParameterValue(int index, float value)
{
    std::lock_guard<std::mutex> guard(mStateLock);
    Store(index, value);
}

// --- Editor -------------------------------------------------------------------------------------------

void CDistortion::OnInitDialog()
{
    for (int i = 0; i < 3; ++i)
        SetLabel(kLabels[i], kParameters[i].name, true);
    LoadThumbs(105, 104);
    for (int i = 0; i < 3; ++i)
        CreateSlider(mSliders[i], kPlaceholders[i], 1, static_cast<int>(kMaxima[i]), false);
    SetSlidersToValue();
    PaintSliderText();
}

void CDistortion::SetSlidersToValue()
{
    for (int i = 0; i < 3; ++i)
        mSliders[i].setPos(static_cast<int>(GetParameterValue(i)), false);
    PostRepaintText();
}

void CDistortion::OnSliderChanged()
{
    {
        std::lock_guard<std::mutex> guard(mStateLock);
        for (int i = 0; i < 3; ++i)
            Store(i, mSliders[i].getPos());
    }
    PostRepaintText();
}

void CDistortion::PaintSliderText()
{
    for (int i = 0; i < 3; ++i)
        WriteEditInt(kEdits[i], GetParameterValue(i));
}

bool CDistortion::OnCommand(int id, int code)
{
    if (code != EN_KILLFOCUS)
        return false;
    for (int i = 0; i < 3; ++i)
        if (kEdits[i] == id)
        {
            const float v = ReadEdit(id);
            const float value = !(v > 1.0f) ? 1.0f : (v >= kMaxima[i] ? kMaxima[i] : v);
            SetParameterValue(i, value);
            WriteEditInt(id, value);
            mSliders[i].setPos(static_cast<int>(value), true);
            return true;
        }
    return false;
}

int CDistortion::SliderParameter(HWND slider)
{
    return FindSlider(mSliders, 3, slider);
}
} // namespace drivefx
