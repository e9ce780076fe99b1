#include "CChorus.h"

#include "common/DelayMemory.h"

#include <cmath>
#include <cstdlib>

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
constexpr int kEdits[5] = {1005, 1032, 1036, 1008, 1023};
constexpr int kPlaceholders[5] = {1030, 1031, 1033, 1000, 1021};
constexpr int kLabels[5] = {1034, 1035, 1038, 1039, 1040};
} // namespace

CChorus::CChorus() : CBuiltInEffect(kInfo)
{
    init();
}

CChorus::~CChorus()
{
    DestroyGuiWindow();
    std::free(mBuffer);
}

void CChorus::init()
{
    const int needed = static_cast<int>(mSampleRate * 50 * 0.001);
    fxframe::RenewDelayMemory(mStateLock, mBuffer, mCapacity, needed, [this] {
        mRegionEnd = std::min(static_cast<int>(mDelayTime * mSampleRate * 0.002), 2 * mCapacity);
        mLFOPeriod = std::max(1, static_cast<int>(mSampleRate / mLFORate));
        mLFOPhase = fxframe::Wrap(mLFOPhase, mLFOPeriod);
    });
}

void CChorus::Reset(bool force)
{
    const float rate = fxframe::CurrentMixerRate(this);
    if (rate == mSampleRate && !force)
        return;
    {
        std::lock_guard<std::mutex> guard(mStateLock);
        mSampleRate = rate;
    }
    init();
    std::lock_guard<std::mutex> guard(mStateLock);
    mLFOPhase = 0;
}

void CChorus::UpdateDerived()
{
    mRegionEnd = std::min(2 * static_cast<int>(mSampleRate * mDelayTime * 0.001), 2 * mCapacity);
    mLFOPeriod = std::max(1, static_cast<int>(mSampleRate / mLFORate));
    mLFOPhase = fxframe::Wrap(mLFOPhase, mLFOPeriod);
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
        const float ratio = static_cast<float>(mLFOPhase) / static_cast<float>(mLFOPeriod);
        const float lfo = static_cast<float>(std::sin(ratio * 6.283185307179586));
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
        mLFOPhase = (mLFOPhase + 1) % mLFOPeriod;
    }
}

// --- Settings and parameters ------------------------------------------------------------------

void CChorus::GetValues(double* v)
{
    v[0] = mDelayTime;
    v[1] = mLFORate;
    v[2] = mLFOAmplitude;
    v[3] = mWetLevel;
    v[4] = mDryLevel;
}

void CChorus::Store(int index, double value)
{
    const fxframe::ParameterInfo& p = kParameters[index];
    const float v = static_cast<float>(fxframe::ClampValue(value, p.minimum, p.maximum, kDefaults[index]));
    float* fields[5] = {&mDelayTime, &mLFORate, &mLFOAmplitude, &mWetLevel, &mDryLevel};
    *fields[index] = v;
}

void CChorus::SetValues(const double* v)
{
    std::lock_guard<std::mutex> guard(mStateLock);
    for (int i = 0; i < 5; ++i)
        Store(i, v[i]);
    UpdateDerived();
}

float CChorus::GetParameterValue(int index)
{
    const float fields[5] = {mDelayTime, mLFORate, mLFOAmplitude, mWetLevel, mDryLevel};
    return fields[index];
}

void CChorus::SetParameterValue(int index, float value)
{
    std::lock_guard<std::mutex> guard(mStateLock);
    Store(index, value);
    UpdateDerived();
}

// --- Editor -------------------------------------------------------------------------------------------

void CChorus::OnInitDialog()
{
    for (int i = 0; i < 5; ++i)
        SetLabel(kLabels[i], kParameters[i].name, true);
    LoadThumbs(108, 107);
    CreateSlider(mSliders[0], kPlaceholders[0], 1000, 5000, false);
    CreateSlider(mSliders[1], kPlaceholders[1], 1, 200, false);
    CreateSlider(mSliders[2], kPlaceholders[2], 1, 1000, false);
    CreateSlider(mSliders[3], kPlaceholders[3], 0, 100, false);
    CreateSlider(mSliders[4], kPlaceholders[4], 0, 100, false);
    SetSlidersToValue();
    PaintSliderText();
}

void CChorus::SetSlidersToValue()
{
    for (int i = 0; i < 5; ++i)
        mSliders[i].setPos(static_cast<int>(GetParameterValue(i) * 100.0f), false);
    PostRepaintText();
}

void CChorus::OnSliderChanged()
{
    {
        std::lock_guard<std::mutex> guard(mStateLock);
        for (int i = 0; i < 5; ++i)
            Store(i, mSliders[i].getPos() / 100.0f);
        UpdateDerived();
    }
    PostRepaintText();
}

void CChorus::PaintSliderText()
{
    WriteEdit(kEdits[0], "%4.2f", mDelayTime);
    WriteEdit(kEdits[1], "%4.2f", mLFORate);
    WriteEdit(kEdits[2], "%4.2f", mLFOAmplitude);
    WriteEditInt(kEdits[3], mWetLevel * 100.0);
    WriteEditInt(kEdits[4], mDryLevel * 100.0);
}

bool CChorus::OnCommand(int id, int code)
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
    case 0: value = !(v > 10.0f) ? 10.0f : (v >= 50.0f ? 50.0f : v); break;
    case 1: value = std::min(std::max(v, 0.01f), 2.0f); break;
    case 2: value = std::min(std::max(v, 0.01f), 10.0f); break;
    default: value = v / 100.0f > 0.0f ? std::min(v / 100.0f, 1.0f) : 0.0f; break;
    }
    SetParameterValue(index, value);
    if (index < 3)
        WriteEdit(id, "%4.2f", value);
    else
        WriteEditInt(id, value * 100.0);
    mSliders[index].setPos(static_cast<int>(value * 100.0f), true);
    return true;
}

int CChorus::SliderParameter(HWND slider)
{
    return FindSlider(mSliders, 5, slider);
}
} // namespace ensemblefx
