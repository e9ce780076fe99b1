#include "CReverb.h"

#include <algorithm>
#include <cmath>

namespace roomfx
{
namespace
{
const char* const kValueKeys[6] = {"mode", "roomsize", "damp", "width", "wet", "dry"};
const double kDefaults[6] = {0.0, 0.5, 0.5, 1.0, static_cast<double>(0.12f), 1.0};
const fxframe::ParameterInfo kParameters[5] = {
    {"EFX_Reverb_Reverberation", true, 0, 1}, {"EFX_Reverb_Damping", true, 0, 1}, {"EFX_Reverb_Width", true, 0, 1},
    {"EFX_Wet", true, 0, 1},                  {"EFX_Dry", true, 0, 1},
};
const fxframe::EffectInfo kInfo = {
    {0x9760ECED, 0x78C8, 0x4C13, {0xA4, 0x75, 0x9B, 0x6C, 0x81, 0xF3, 0x5E, 0x64}},
    "EFX_Reverb_", 192, "dataOrvendaleReverb", kValueKeys, kDefaults, kParameters, 5, 5, 101, 102,
};
constexpr int kEdits[5] = {1008, 1013, 1019, 1024, 1029};
constexpr int kPlaceholders[5] = {1031, 1036, 1018, 1001, 1023};
constexpr int kLabels[5] = {1028, 1032, 1033, 1034, 1035};

double Unit(double v)
{
    return fxframe::ClampValue(v, 0.0, 1.0, 0.0);
}
} // namespace

CReverb::CReverb() : CBuiltInEffect(kInfo)
{
    mModel.setwet(0.12f);
    mModel.setdry(1.0);
}

CReverb::~CReverb()
{
    DestroyGuiWindow();
}

void CReverb::Reset(bool)
{
    const float rate = fxframe::CurrentMixerRate(this);
    std::lock_guard<std::mutex> guard(mStateLock);
    mSampleRate = rate;
    mModel.mute();
}

float CReverb::GetEffectTailLength()
{
    const float room = mModel.getroomsize();
    const float damping = mModel.getdamp();
    const float logarithm = static_cast<float>(std::log10(damping / 0.4));
    const float tail = std::fabs(room * -300.0f / logarithm);
    if (std::isfinite(tail) && tail > 0.0f)
        return std::min(tail, kMaxTailMs);
    // No damping, a damping of exactly 0.4 or no room: the 60 dB decay of the
    // slowest comb without damping, which bounds the real tail.
    const double feedback = std::min(mModel.getfeedbackinuse(), 0.98);
    const double longest = revmodel::kCombLengths[revmodel::kCombs - 1] + revmodel::kSpread;
    return static_cast<float>(std::min<double>(kMaxTailMs, 3.0 / -std::log10(feedback) * longest / mSampleRate * 1000.0));
}

bool CReverb::IsDone()
{
    std::lock_guard<std::mutex> guard(mStateLock);
    return mModel.isDone();
}

// --- Processing (audio thread) --------------------------------------------------------------------

void CReverb::ProcessFrames(float* frames, int count)
{
    mModel.processreplace(frames, frames + 1, frames, frames + 1, count, 2);
}

// --- Settings and parameters ------------------------------------------------------------------

void CReverb::GetValues(double* v)
{
    v[0] = mModel.getmode();
    v[1] = mModel.getroomsize();
    v[2] = mModel.getdamp();
    v[3] = mModel.getwidth();
    v[4] = mModel.getwet();
    v[5] = mModel.getdry();
}

void CReverb::SetValues(const double* v)
{
    std::lock_guard<std::mutex> guard(mStateLock);
    mModel.setmode(Unit(v[0]));
    mModel.setroomsize(Unit(v[1]));
    mModel.setdamp(Unit(v[2]));
    mModel.setwidth(Unit(v[3]));
    mModel.setwet(Unit(v[4]));
    mModel.setdry(Unit(v[5]));
}

float CReverb::GetParameterValue(int index)
{
    switch (index)
    {
    case 0: return mModel.getroomsize();
    case 1: return mModel.getdamp();
    case 2: return mModel.getwidth();
    case 3: return mModel.getwet();
    default: return mModel.getdry();
    }
}

void CReverb::SetParameterLocked(int index, double value)
{
    value = Unit(value);
    switch (index)
    {
    case 0: mModel.setroomsize(value); break;
    case 1: mModel.setdamp(value); break;
    case 2: mModel.setwidth(value); break;
    case 3: mModel.setwet(value); break;
    default: mModel.setdry(value); break;
    }
}

void CReverb::SetParameterValue(int index, float value)
{
    std::lock_guard<std::mutex> guard(mStateLock);
    SetParameterLocked(index, value);
}

// --- Editor -------------------------------------------------------------------------------------------

void CReverb::OnInitDialog()
{
    for (int i = 0; i < 5; ++i)
        SetLabel(kLabels[i], kParameters[i].name, true);
    LoadThumbs(104, 103);
    for (int i = 0; i < 5; ++i)
        CreateSlider(mSliders[i], kPlaceholders[i], 0, 100, false);
    SetSlidersToValue();
    PaintSliderText();
}

void CReverb::SetSlidersToValue()
{
    for (int i = 0; i < 5; ++i)
        mSliders[i].setPos(static_cast<int>(GetParameterValue(i) * 100.0f), false);
    PostRepaintText();
}

void CReverb::OnSliderChanged()
{
    {
        std::lock_guard<std::mutex> guard(mStateLock);
        for (int i = 0; i < 5; ++i)
            SetParameterLocked(i, mSliders[i].getPos() / 100.0);
    }
    PostRepaintText();
}

void CReverb::PaintSliderText()
{
    WriteEditInt(kEdits[0], (GetParameterValue(0) + 0.0001) * 100.0);
    for (int i = 1; i < 5; ++i)
        WriteEditInt(kEdits[i], GetParameterValue(i) * 100.0);
}

bool CReverb::OnCommand(int id, int code)
{
    if (code != EN_KILLFOCUS)
        return false;
    for (int i = 0; i < 5; ++i)
        if (kEdits[i] == id)
        {
            const double value = Unit(ReadEdit(id) / 100.0);
            SetParameterValue(i, static_cast<float>(value));
            WriteEditInt(id, value * 100.0);
            mSliders[i].setPos(static_cast<int>(value * 100.0), true);
            return true;
        }
    return false;
}

int CReverb::SliderParameter(HWND slider)
{
    return FindSlider(mSliders, 5, slider);
}
} // namespace roomfx
