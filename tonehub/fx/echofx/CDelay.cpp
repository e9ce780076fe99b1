#include "CDelay.h"

#include "common/DelayMemory.h"

#include <cmath>
#include <cstdlib>

namespace echofx
{
namespace
{
// Order of the parameters: delay, feedback, pan, wet, dry; of the record: delay, feedback, wet, dry, pan.
const char* const kValueKeys[5] = {"mDelayTime", "mFeedbackGain", "mWetLevel", "mDryLevel", "mPan"};
const double kDefaults[5] = {500.0, static_cast<double>(0.3f), static_cast<double>(0.4f), 1.0, 0.0};
const fxframe::ParameterInfo kParameters[5] = {
    {"EFX_Delay_Delay", true, 1, 2000}, {"EFX_Delay_Feedback", true, 0, 0.95f}, {"EFX_Delay_Pan", true, -1, 1},
    {"EFX_Wet", true, 0, 1},            {"EFX_Dry", true, 0, 1},
};
const fxframe::EffectInfo kInfo = {
    {0xC8E70B38, 0xEBA1, 0x41D0, {0x92, 0xD4, 0xE4, 0x9D, 0x22, 0xE3, 0x5B, 0x38}},
    "EFX_Delay_", 184, "dataOrvendaleDelay", kValueKeys, kDefaults, kParameters, 5, 5, 2727, 102,
};
constexpr int kEdits[5] = {1005, 1007, 1019, 1008, 1018};
constexpr int kPlaceholders[5] = {1003, 1004, 1022, 1000, 1016};
constexpr int kLabels[5] = {1027, 1028, 1029, 1030, 1031};

struct PanLaw
{
    float table[257];
    PanLaw()
    {
        for (int k = 0; k <= 256; ++k)
            table[k] = static_cast<float>(std::sqrt(2.0) * std::sin(k * M_PI / 128.0));
    }
};
const PanLaw kPanLaw;
} // namespace

const float* CDelay::PanTable()
{
    return kPanLaw.table;
}

CDelay::CDelay() : CBuiltInEffect(kInfo)
{
    init();
}

CDelay::~CDelay()
{
    DestroyGuiWindow();
    std::free(mBuffer);
}

void CDelay::init()
{
    const int needed = static_cast<int>(mSampleRate * 2000 * 0.001);
    fxframe::RenewDelayMemory(mStateLock, mBuffer, mCapacity, needed, [this] {
        mCursor = 0;
        mRegionEnd = std::min(static_cast<int>(mDelayTime * mSampleRate * 0.002), 2 * mCapacity);
    });
}

void CDelay::Reset(bool force)
{
    const float rate = fxframe::CurrentMixerRate(this);
    if (rate == mSampleRate && !force)
        return;
    {
        std::lock_guard<std::mutex> guard(mStateLock);
        mSampleRate = rate;
    }
    init();
}

float CDelay::GetEffectTailLength()
{
    if (mFeedbackGain == 0.0f)
        return mDelayTime;
    return -3.0f * mDelayTime / static_cast<float>(std::log10(mFeedbackGain));
}

bool CDelay::IsDone()
{
    std::lock_guard<std::mutex> guard(mStateLock);
    for (int i = 0; i < mRegionEnd; ++i)
        if (std::fabs(mBuffer[i]) > 0.001f)
            return false;
    return true;
}

// --- Processing (audio thread) --------------------------------------------------------------------

void CDelay::ProcessFrames(float* frames, int count)
{
    if (mBuffer == nullptr || mRegionEnd < 2)
        return;
    int i = static_cast<int>((mPan + 1.0f) * 32.0);
    i = std::min(std::max(i, 0), 64);
    mLeftGain = mWetLevel * kPanLaw.table[i + 64];
    mRightGain = mWetLevel * kPanLaw.table[i];
    for (int n = 0; n < count; ++n, frames += 2)
    {
        const float x = frames[0];
        const float y = frames[1];
        float* cell = mBuffer + 2 * mCursor;
        const float dL = cell[0];
        const float dR = cell[1];
        mLastLeft = dL;
        mLastRight = dR;
        cell[0] = dL * mFeedbackGain + x;
        cell[1] = dR * mFeedbackGain + y;
        frames[0] = x * mDryLevel + mLeftGain * dL;
        frames[1] = y * mDryLevel + mRightGain * dR;
        if (2 * ++mCursor >= mRegionEnd)
            mCursor = 0;
    }
}

// --- Settings and parameters ------------------------------------------------------------------

void CDelay::GetValues(double* v)
{
    v[0] = mDelayTime;
    v[1] = mFeedbackGain;
    v[2] = mWetLevel;
    v[3] = mDryLevel;
    v[4] = mPan;
}

void CDelay::Store(int index, double value)
{
    const fxframe::ParameterInfo& p = kParameters[index];
    const float v = static_cast<float>(fxframe::ClampValue(value, p.minimum, p.maximum, p.minimum));
    float* fields[5] = {&mDelayTime, &mFeedbackGain, &mPan, &mWetLevel, &mDryLevel};
    *fields[index] = v;
}

void CDelay::SetValues(const double* v)
{
    std::lock_guard<std::mutex> guard(mStateLock);
    Store(0, v[0]);
    Store(1, v[1]);
    Store(3, v[2]);
    Store(4, v[3]);
    Store(2, v[4]);
    UpdateRegion();
}

float CDelay::GetParameterValue(int index)
{
    const float fields[5] = {mDelayTime, mFeedbackGain, mPan, mWetLevel, mDryLevel};
    return fields[index];
}

void CDelay::SetParameterValue(int index, float value)
{
    std::lock_guard<std::mutex> guard(mStateLock);
    Store(index, value);
    UpdateRegion();
}

// --- Editor -------------------------------------------------------------------------------------------

void CDelay::OnInitDialog()
{
    for (int i = 0; i < 5; ++i)
        SetLabel(kLabels[i], kParameters[i].name, true);
    SetLabel(1023, "EFX_Delay_Left", false);
    SetLabel(1020, "EFX_Delay_Right", false);
    LoadThumbs(105, 104);
    CreateSlider(mSliders[0], kPlaceholders[0], 1, 2000, false);
    CreateSlider(mSliders[1], kPlaceholders[1], 0, 95, false);
    CreateSlider(mSliders[2], kPlaceholders[2], -100, 100, false);
    CreateSlider(mSliders[3], kPlaceholders[3], 0, 100, false);
    CreateSlider(mSliders[4], kPlaceholders[4], 0, 100, false);
    SetSlidersToValue();
    PaintSliderText();
}

void CDelay::SetSlidersToValue()
{
    mSliders[0].setPos(static_cast<int>(mDelayTime), false);
    for (int i = 1; i < 5; ++i)
        mSliders[i].setPos(static_cast<int>(GetParameterValue(i) * 100.0f), false);
    PostRepaintText();
}

void CDelay::OnSliderChanged()
{
    {
        std::lock_guard<std::mutex> guard(mStateLock);
        Store(0, mSliders[0].getPos());
        for (int i = 1; i < 5; ++i)
            Store(i, mSliders[i].getPos() / 100.0f);
        UpdateRegion();
    }
    PostRepaintText();
}

void CDelay::PaintSliderText()
{
    WriteEditInt(kEdits[0], mDelayTime);
    WriteEditInt(kEdits[1], (mFeedbackGain + 0.0001) * 100.0);
    WriteEditInt(kEdits[2], mPan * 100.0);
    WriteEditInt(kEdits[3], mWetLevel * 100.0);
    WriteEditInt(kEdits[4], mDryLevel * 100.0);
}

bool CDelay::OnCommand(int id, int code)
{
    if (code != EN_KILLFOCUS)
        return false;
    int index = -1;
    for (int i = 0; i < 5; ++i)
        if (kEdits[i] == id)
            index = i;
    if (index < 0)
        return false;
    const float v = ReadEdit(id);
    float value;
    switch (index)
    {
    case 0: value = !(v > 1.0f) ? 1.0f : (v >= 2000.0f ? 2000.0f : v); break;
    case 1: value = v / 100.0f > 0.0f ? std::min(v / 100.0f, 0.95f) : 0.0f; break;
    case 2:
    {
        const float p = v / 100.0f;
        value = (p > -1.0f && p < 1.0f) ? p : (p > -1.0f ? 1.0f : -1.0f);
        break;
    }
    default: value = v / 100.0f > 0.0f ? std::min(v / 100.0f, 1.0f) : 0.0f; break;
    }
    SetParameterValue(index, value);
    const double shown = index == 0 ? value : value * 100.0;
    WriteEditInt(id, shown);
    mSliders[index].setPos(static_cast<int>(shown), true);
    return true;
}

int CDelay::SliderParameter(HWND slider)
{
    return FindSlider(mSliders, 5, slider);
}
} // namespace echofx
