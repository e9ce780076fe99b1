#include "CDelay.h"

#include <cmath>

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
const int kRecordOrder[5] = {0, 1, 3, 4, 2};
const fxframe::FieldControl kControls[5] = {
    {1027, 1003, 1005, 1, 2000, 1.0f, nullptr, 1.0, 0.0},
    {1028, 1004, 1007, 0, 95, 100.0f, nullptr, 100.0, 0.0001},
    {1029, 1022, 1019, -100, 100, 100.0f, nullptr, 100.0, 0.0},
    {1030, 1000, 1008, 0, 100, 100.0f, nullptr, 100.0, 0.0},
    {1031, 1016, 1018, 0, 100, 100.0f, nullptr, 100.0, 0.0},
};
const fxframe::FieldLayout kLayout = {kRecordOrder, kControls, 105, 104};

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

CDelay::CDelay() : CDelayLineEffect(kInfo, kLayout, 2000, 500.0f)
{
    BindFields({&mDelayTime, &mFeedbackGain, &mPan, &mWetLevel, &mDryLevel}, mSliders);
    init();
}

CDelay::~CDelay()
{
    DestroyGuiWindow();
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

// --- Editor -------------------------------------------------------------------------------------------

void CDelay::OnInitDialog()
{
    SetLabel(1023, "EFX_Delay_Left", false);
    SetLabel(1020, "EFX_Delay_Right", false);
    CFieldEffect::OnInitDialog();
}

float CDelay::TypedValue(int index, float v)
{
    switch (index)
    {
    case 0: return !(v > 1.0f) ? 1.0f : (v >= 2000.0f ? 2000.0f : v);
    case 1: return v / 100.0f > 0.0f ? std::min(v / 100.0f, 0.95f) : 0.0f;
    case 2:
    {
        const float p = v / 100.0f;
        return (p > -1.0f && p < 1.0f) ? p : (p > -1.0f ? 1.0f : -1.0f);
    }
    default: return v / 100.0f > 0.0f ? std::min(v / 100.0f, 1.0f) : 0.0f;
    }
}
} // namespace echofx
