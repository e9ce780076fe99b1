#include "CFlanger.h"

#include "common/DelayMemory.h"

#include <cmath>
#include <cstdlib>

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
constexpr int kEdits[5] = {1005, 1007, 1028, 1008, 1023};
constexpr int kPlaceholders[5] = {1003, 1004, 1027, 1000, 1020};
constexpr int kLabels[5] = {1035, 1036, 1037, 1038, 1039};
} // namespace

CFlanger::CFlanger() : CBuiltInEffect(kInfo)
{
    init();
}

CFlanger::~CFlanger()
{
    DestroyGuiWindow();
    std::free(mBuffer);
}

void CFlanger::init()
{
    const int needed = static_cast<int>(mSampleRate * 20 * 0.001);
    fxframe::RenewDelayMemory(mStateLock, mBuffer, mCapacity, needed, [this] {
        mRegionEnd = std::min(static_cast<int>(mDelayTime * mSampleRate * 0.002), 2 * mCapacity);
        mLFOPhase = 0;
        mLFOPeriod = std::max(1, static_cast<int>(mSampleRate / mLFORate));
        mWritePos = fxframe::Wrap(mWritePos, mCapacity);
    });
}

void CFlanger::Reset(bool force)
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

void CFlanger::UpdateDerived()
{
    mRegionEnd = std::min(2 * static_cast<int>(mSampleRate * mDelayTime * 0.001), 2 * mCapacity);
    mLFOPeriod = std::max(1, static_cast<int>(mSampleRate / mLFORate));
    mLFOPhase = fxframe::Wrap(mLFOPhase, mLFOPeriod);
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
        const float ratio = static_cast<float>(mLFOPhase) / static_cast<float>(mLFOPeriod);
        const float lfo = static_cast<float>(std::sin(ratio * 6.283185307179586));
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
        mLFOPhase = (mLFOPhase + 1) % mLFOPeriod;
    }
}

// --- Settings and parameters ------------------------------------------------------------------

void CFlanger::GetValues(double* v)
{
    v[0] = mDelayTime;
    v[1] = mFeedbackGain;
    v[2] = mLFORate;
    v[3] = mWetLevel;
    v[4] = mDryLevel;
}

void CFlanger::Store(int index, double value)
{
    const fxframe::ParameterInfo& p = kParameters[index];
    const float v = static_cast<float>(fxframe::ClampValue(value, p.minimum, p.maximum, kDefaults[index]));
    float* fields[5] = {&mDelayTime, &mFeedbackGain, &mLFORate, &mWetLevel, &mDryLevel};
    *fields[index] = v;
}

void CFlanger::SetValues(const double* v)
{
    std::lock_guard<std::mutex> guard(mStateLock);
    for (int i = 0; i < 5; ++i)
        Store(i, v[i]);
    UpdateDerived();
}

float CFlanger::GetParameterValue(int index)
{
    const float fields[5] = {mDelayTime, mFeedbackGain, mLFORate, mWetLevel, mDryLevel};
    return fields[index];
}

void CFlanger::SetParameterValue(int index, float value)
{
    std::lock_guard<std::mutex> guard(mStateLock);
    Store(index, value);
    UpdateDerived();
}

// --- Editor -------------------------------------------------------------------------------------------

void CFlanger::OnInitDialog()
{
    for (int i = 0; i < 5; ++i)
        SetLabel(kLabels[i], kParameters[i].name, true);
    LoadThumbs(104, 103);
    CreateSlider(mSliders[0], kPlaceholders[0], 10, 2000, false);
    CreateSlider(mSliders[1], kPlaceholders[1], 0, 95, false);
    CreateSlider(mSliders[2], kPlaceholders[2], 10, 200, false);
    CreateSlider(mSliders[3], kPlaceholders[3], 0, 100, false);
    CreateSlider(mSliders[4], kPlaceholders[4], 0, 100, false);
    SetSlidersToValue();
    PaintSliderText();
}

void CFlanger::SetSlidersToValue()
{
    for (int i = 0; i < 5; ++i)
        mSliders[i].setPos(static_cast<int>(GetParameterValue(i) * 100.0f), false);
    PostRepaintText();
}

void CFlanger::OnSliderChanged()
{
    {
        std::lock_guard<std::mutex> guard(mStateLock);
        for (int i = 0; i < 5; ++i)
            Store(i, mSliders[i].getPos() / 100.0f);
        UpdateDerived();
    }
    PostRepaintText();
}

void CFlanger::PaintSliderText()
{
    WriteEdit(kEdits[0], "%4.2f", mDelayTime);
    WriteEditInt(kEdits[1], (mFeedbackGain + 0.0001) * 100.0);
    WriteEdit(kEdits[2], "%4.2f", mLFORate);
    WriteEditInt(kEdits[3], mWetLevel * 100.0);
    WriteEditInt(kEdits[4], mDryLevel * 100.0);
}

bool CFlanger::OnCommand(int id, int code)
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
    case 0: value = std::min(std::max(v, 0.1f), 20.0f); break;
    case 1: value = v / 100.0f > 0.0f ? std::min(v / 100.0f, 0.95f) : 0.0f; break;
    case 2: value = std::min(std::max(v, 0.1f), 2.0f); break;
    default: value = v / 100.0f > 0.0f ? std::min(v / 100.0f, 1.0f) : 0.0f; break;
    }
    SetParameterValue(index, value);
    if (index == 0 || index == 2)
        WriteEdit(id, "%4.2f", value);
    else
        WriteEditInt(id, value * 100.0);
    mSliders[index].setPos(static_cast<int>(value * 100.0f), true);
    return true;
}

int CFlanger::SliderParameter(HWND slider)
{
    return FindSlider(mSliders, 5, slider);
}
} // namespace sweepfx
