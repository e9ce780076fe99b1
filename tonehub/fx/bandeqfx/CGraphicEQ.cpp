#include "CGraphicEQ.h"

#include <cmath>

namespace bandeqfx
{
namespace
{
const char* const kValueKeys[21] = {
    "lsl_dBGain",    "lsr_dBGain",    "hsl_dBGain",    "hsr_dBGain",    "band1l_dBGain", "band1r_dBGain",
    "band2l_dBGain", "band2r_dBGain", "band3l_dBGain", "band3r_dBGain", "band4l_dBGain", "band4r_dBGain",
    "band5l_dBGain", "band5r_dBGain", "band6l_dBGain", "band6r_dBGain", "band7l_dBGain", "band7r_dBGain",
    "band8l_dBGain", "band8r_dBGain", "mOutputGaindB",
};
const double kDefaults[21] = {};
const fxframe::ParameterInfo kParameters[11] = {
    {"<32", false, -18, 18}, {"63", false, -18, 18}, {"125", false, -18, 18}, {"250", false, -18, 18},
    {"500", false, -18, 18}, {"1K", false, -18, 18}, {"2K", false, -18, 18},  {"4K", false, -18, 18},
    {"8K", false, -18, 18},  {">16K", false, -18, 18}, {"EFX_EQ_OutputGain", true, -10, 10},
};
const fxframe::EffectInfo kInfo = {
    {0x0F484FDB, 0x31C9, 0x46C1, {0xAD, 0xA2, 0x81, 0x89, 0x56, 0xC5, 0xE1, 0xFD}},
    "EFX_EQ_", 312, "dataOrvendaleEQ", kValueKeys, kDefaults, kParameters, 11, 5, 102, 103,
};

constexpr int kBandPlaceholders[10] = {1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027, 1028, 1029};
constexpr int kOutputPlaceholder = 1018;
constexpr int kOutputEdit = 1009;
constexpr int kResetButton = 1030;
constexpr int kOutputLabel = 1044;
} // namespace

CGraphicEQ::CGraphicEQ() : CBuiltInEffect(kInfo), mEQ(new TenBandEQ(mSampleRate)) {}

CGraphicEQ::~CGraphicEQ()
{
    DestroyGuiWindow();
    delete mEQ;
}

int CGraphicEQ::LeftFilterOfBand(int band)
{
    if (band == 0)
        return TenBandEQ::kLowShelfL;
    if (band == 9)
        return TenBandEQ::kHighShelfL;
    return TenBandEQ::kFirstPeakL + 2 * (band - 1);
}

void CGraphicEQ::SetBandGain(int band, float gain)
{
    const int left = LeftFilterOfBand(band);
    std::lock_guard<std::mutex> guard(mStateLock);
    mEQ->SetGain(left, gain);
    mEQ->SetGain(left + 1, gain);
}

void CGraphicEQ::Reset(bool force)
{
    const float rate = fxframe::CurrentMixerRate(this);
    if (rate == mSampleRate && !force)
        return;
    std::lock_guard<std::mutex> guard(mStateLock);
    mSampleRate = rate;
    mEQ->SetSampleRate(rate);
}

// --- Settings and parameters ------------------------------------------------------------------

void CGraphicEQ::GetValues(double* values)
{
    // Record order: low shelf, high shelf, then the peaking bands, as the filters are kept.
    for (int f = 0; f < TenBandEQ::kFilterCount; ++f)
        values[f] = mEQ->GetGain(f);
    values[20] = mOutputGain;
}

void CGraphicEQ::SetValues(const double* values)
{
    std::lock_guard<std::mutex> guard(mStateLock);
    for (int f = 0; f < TenBandEQ::kFilterCount; ++f)
        mEQ->SetGain(f, static_cast<float>(fxframe::ClampValue(values[f], -18, 18, 0)));
    mOutputGain = fxframe::ClampValue(values[20], -10, 10, 0);
}

float CGraphicEQ::GetParameterValue(int index)
{
    if (index == 10)
        return static_cast<float>(mOutputGain);
    return mEQ->GetGain(LeftFilterOfBand(index));
}

void CGraphicEQ::SetParameterValue(int index, float value)
{
    if (index == 10)
    {
        std::lock_guard<std::mutex> guard(mStateLock);
        mOutputGain = value;
    }
    else
        SetBandGain(index, value);
}

// --- Processing (audio thread) --------------------------------------------------------------------

void CGraphicEQ::ProcessFrames(float* frames, int count)
{
    const float gain = static_cast<float>(std::pow(10.0, mOutputGain * 0.05));
    for (int i = 0; i < count; ++i, frames += 2)
    {
        mEQ->ProcessFrame(frames[0], frames[1]);
        frames[0] *= gain;
        frames[1] *= gain;
    }
}

// --- Editor -------------------------------------------------------------------------------------------

void CGraphicEQ::OnInitDialog()
{
    LoadThumbs(107, 106);
    SetLabel(kOutputLabel, "EFX_EQ_OutputGain", false);
    SetLabel(kResetButton, "EFX_EQ_Reset", false);
    for (int band = 0; band < 10; ++band)
        CreateSlider(mSliders[band], kBandPlaceholders[band], -18, 18, true);
    CreateSlider(mSliders[10], kOutputPlaceholder, -10, 10, true);
    SetSlidersToValue();
    PaintSliderText();
}

void CGraphicEQ::SetSlidersToValue()
{
    for (int band = 0; band < 10; ++band)
        mSliders[band].setPos(static_cast<int>(mEQ->GetGain(LeftFilterOfBand(band))), false);
    mSliders[10].setPos(static_cast<int>(mOutputGain), false);
    PostRepaintText();
}

void CGraphicEQ::OnSliderChanged()
{
    for (int band = 0; band < 10; ++band)
        SetBandGain(band, static_cast<float>(mSliders[band].getPos()));
    {
        std::lock_guard<std::mutex> guard(mStateLock);
        mOutputGain = mSliders[10].getPos();
    }
    PostRepaintText();
}

void CGraphicEQ::PaintSliderText()
{
    WriteEditInt(kOutputEdit, mOutputGain);
}

bool CGraphicEQ::OnCommand(int id, int code)
{
    if (id == kOutputEdit && code == EN_KILLFOCUS)
    {
        {
            std::lock_guard<std::mutex> guard(mStateLock);
            mOutputGain = fxframe::ClampValue(ReadEdit(kOutputEdit), -10, 10, 0);
        }
        WriteEditInt(kOutputEdit, mOutputGain);
        mSliders[10].setPos(static_cast<int>(mOutputGain), true);
        return true;
    }
    if (id == kResetButton && code == BN_CLICKED)
    {
        {
            std::lock_guard<std::mutex> guard(mStateLock);
            for (int f = 0; f < TenBandEQ::kFilterCount; ++f)
                mEQ->SetGain(f, 0.0f);
            mOutputGain = 0.0;
        }
        SetSlidersToValue();
        return true;
    }
    return false;
}

int CGraphicEQ::SliderParameter(HWND slider)
{
    return FindSlider(mSliders, 11, slider);
}
} // namespace bandeqfx
