#include "CCompressor.h"

#include "platform/win32/wingdi.h"

#include <algorithm>
#include <cmath>

namespace squeezefx
{
namespace
{
const char* const kValueKeys[6] = {"mThresholddB", "mRatioToOne", "mAttack", "mRelease", "mAutoGain", "mOutputGaindB"};
// Makeup 0.9 / 10^(-12/20)^(1 - 1/2.66) with the defaults.
const double kDefaults[6] = {-12.0, 2.66, 80.0, 283.0, 0.9 / std::pow(std::pow(10.0, -0.6), 1.0 - 1.0 / 2.66), 0.0};
const fxframe::ParameterInfo kParameters[6] = {
    {"EFX_Compressor_Threshold", true, 0, -30}, {"EFX_Compressor_Ratio", true, 1, 35},
    {"EFX_Compressor_Attack", true, 0.01f, 150}, {"EFX_Compressor_Release", true, 10, 500},
    {"EFX_Compressor_Gain", true, -5, 35},       {"EFX_Compressor_AutoGain", true, 0, 1},
};
const fxframe::EffectInfo kInfo = {
    {0xF2FA3331, 0xE082, 0x4875, {0x9D, 0x9D, 0x6D, 0xB1, 0x52, 0xA9, 0x1D, 0x35}},
    "EFX_Compressor_", 192, "dataOrvendaleCompressor", kValueKeys, kDefaults, kParameters, 6, 5, 102, 103,
};

constexpr int kEdits[5] = {1006, 1005, 1007, 1008, 1009};
constexpr int kPlaceholders[5] = {1019, 1020, 1021, 1022, 1018};
constexpr int kLabels[5] = {1031, 1030, 1029, 1028, 1027};
const char* const kLabelKeys[5] = {"EFX_Compressor_Threshold", "EFX_Compressor_Ratio", "EFX_Compressor_Attack",
                                   "EFX_Compressor_Release", "EFX_Compressor_Gain"};
constexpr int kCheckBox = 1024;

// The check box shows the background under it: one brush per loaded module.
HBRUSH gCheckBoxBrush = nullptr;

float Range(double v, double lo, double hi)
{
    return static_cast<float>(fxframe::ClampValue(v, lo, hi, lo));
}
} // namespace

CCompressor::CCompressor() : CBuiltInEffect(kInfo)
{
    UpdateDerived();
}

CCompressor::~CCompressor()
{
    DestroyGuiWindow();
}

void CCompressor::Reset(bool)
{
    std::lock_guard<std::mutex> guard(mStateLock);
    mSampleRate = fxframe::CurrentMixerRate(this);
}

void CCompressor::UpdateDerived()
{
    mLinearThreshold = static_cast<float>(std::pow(10.0, mThreshold * 0.05));
    mReciprocalRatio = 1.0f / mRatio;
    mMakeupGain = mAutoGain ? static_cast<float>(0.9 / std::pow(mLinearThreshold, 1.0 - 1.0 / mRatio)) : 1.0f;
}

void CCompressor::Store(float thresholdDb, float ratio, float attackMs, float releaseMs, float outputDb, bool autoGain)
{
    std::lock_guard<std::mutex> guard(mStateLock);
    mThreshold = Range(thresholdDb, -30, 0);
    mRatio = Range(ratio, 1, 35);
    mAttack = Range(attackMs, 0.01, 150);
    mRelease = Range(releaseMs, 10, 500);
    mOutputGain = Range(outputDb, -5, 35);
    mAutoGain = autoGain;
    UpdateDerived();
}

bool CCompressor::reset(float thresholdDb, float ratio, float attackMs, float releaseMs, float outputDb, bool autoGain,
                        HWND)
{
    if (!(thresholdDb <= 0.0f) || ratio == 0.0f || !std::isfinite(ratio) || !std::isfinite(attackMs) ||
        !std::isfinite(releaseMs) || !std::isfinite(outputDb))
        return false;
    Store(thresholdDb, ratio, attackMs, releaseMs, outputDb, autoGain);
    return true;
}

// --- Processing (audio thread) --------------------------------------------------------------------

void CCompressor::AltComp(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames)
{
    const float ca = static_cast<float>(std::exp(std::log(0.01) / (mSampleRate * mAttack * 0.001)));
    const float cr = static_cast<float>(std::exp(std::log(0.01) / (mSampleRate * mRelease * 0.001)));
    const float exponent = 1.0f - mReciprocalRatio;
    const float out = mMakeupGain * static_cast<float>(std::pow(10.0, mOutputGain * 0.05));
    for (int i = 0; i < frames; ++i)
    {
        const float l = inLeft[2 * i];
        const float r = inRight[2 * i];
        const float al = std::fabs(l);
        const float ar = std::fabs(r);
        mEnvLeft = (mEnvLeft - al) * (mEnvLeft < al ? ca : cr) + al;
        mEnvRight = (mEnvRight - ar) * (mEnvRight < ar ? ca : cr) + ar;
        const float level = std::max(mEnvLeft, mEnvRight);
        const float gain = level > mLinearThreshold ? std::pow(mLinearThreshold / level, exponent) : 1.0f;
        outLeft[2 * i] = gain * l * out;
        outRight[2 * i] = gain * r * out;
    }
}

void CCompressor::ProcessFrames(float* frames, int count)
{
    AltComp(frames, frames + 1, frames, frames + 1, count);
}

// --- Settings and parameters ------------------------------------------------------------------

void CCompressor::GetValues(double* v)
{
    v[0] = mThreshold;
    v[1] = mRatio;
    v[2] = mAttack;
    v[3] = mRelease;
    v[4] = mAutoGain ? mMakeupGain : -1.0;
    v[5] = mOutputGain;
}

void CCompressor::SetValues(const double* v)
{
    Store(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]), static_cast<float>(v[3]),
          static_cast<float>(v[5]), v[4] > -1.0);
}

float CCompressor::GetParameterValue(int index)
{
    switch (index)
    {
    case 0: return mThreshold;
    case 1: return mRatio;
    case 2: return mAttack;
    case 3: return mRelease;
    case 4: return mOutputGain;
    default: return mAutoGain ? 1.0f : 0.0f;
    }
}

void CCompressor::SetParameterValue(int index, float value)
{
    float t = mThreshold, ra = mRatio, a = mAttack, re = mRelease, o = mOutputGain;
    bool autoGain = mAutoGain;
    switch (index)
    {
    case 0: t = value; break;
    case 1: ra = value; break;
    case 2: a = value; break;
    case 3: re = value; break;
    case 4: o = value; break;
    default: autoGain = value > 0.5f; break;
    }
    Store(t, ra, a, re, o, autoGain);
}

// --- Editor -------------------------------------------------------------------------------------------

void CCompressor::OnInitDialog()
{
    for (int i = 0; i < 5; ++i)
        SetLabel(kLabels[i], kLabelKeys[i], true);
    SetLabel(kCheckBox, "EFX_Compressor_AutoGain", false);
    LoadThumbs(105, 104);
    CreateSlider(mSliders[0], kPlaceholders[0], 0, 30, false);
    CreateSlider(mSliders[1], kPlaceholders[1], 100, 3500, false);
    CreateSlider(mSliders[2], kPlaceholders[2], 1, 15000, false);
    CreateSlider(mSliders[3], kPlaceholders[3], 1000, 50000, false);
    CreateSlider(mSliders[4], kPlaceholders[4], -5, 35, false);
    CheckDlgButton(mDialog, kCheckBox, mAutoGain ? BST_CHECKED : BST_UNCHECKED);
    SetSlidersToValue();
    PaintSliderText();
}

void CCompressor::SetSlidersToValue()
{
    mSliders[0].setPos(static_cast<int>(-mThreshold), false);
    mSliders[1].setPos(static_cast<int>(mRatio * 100.0f), false);
    mSliders[2].setPos(static_cast<int>(mAttack * 100.0f), false);
    mSliders[3].setPos(static_cast<int>(mRelease * 100.0f), false);
    mSliders[4].setPos(static_cast<int>(mOutputGain), false);
    if (mDialog)
        PostMessageA(GetDlgItem(mDialog, kCheckBox), BM_SETCHECK, mAutoGain ? BST_CHECKED : BST_UNCHECKED, 0);
    PostRepaintText();
}

void CCompressor::OnSliderChanged()
{
    reset(static_cast<float>(-mSliders[0].getPos()), mSliders[1].getPos() / 100.0f, mSliders[2].getPos() / 100.0f,
          mSliders[3].getPos() / 100.0f, static_cast<float>(mSliders[4].getPos()), mAutoGain, mDialog);
    PostRepaintText();
}

void CCompressor::PaintSliderText()
{
    WriteEditInt(kEdits[0], mThreshold);
    WriteEdit(kEdits[1], "%4.2f", mRatio);
    WriteEdit(kEdits[2], "%4.2f", mAttack);
    WriteEdit(kEdits[3], "%4.2f", mRelease);
    WriteEditInt(kEdits[4], mOutputGain);
}

bool CCompressor::OnCommand(int id, int code)
{
    if (id == kCheckBox && code == BN_CLICKED)
    {
        const bool on = IsDlgButtonChecked(mDialog, kCheckBox) == BST_CHECKED;
        reset(mThreshold, mRatio, mAttack, mRelease, mOutputGain, on, mDialog);
        if (mCallback)
            mCallback->Automate(this, 5, on ? 1.0f : 0.0f);
        return true;
    }
    if (code != EN_KILLFOCUS)
        return false;
    const float v = ReadEdit(id);
    float t = mThreshold, ra = mRatio, a = mAttack, re = mRelease, o = mOutputGain;
    int slider = -1;
    int position = 0;
    switch (id)
    {
    case 1006:
        t = Range(v, -30, 0), slider = 0, position = static_cast<int>(-t);
        WriteEditInt(id, t);
        break;
    case 1005:
        ra = Range(v, 1, 35), slider = 1, position = static_cast<int>(ra * 100.0f);
        WriteEdit(id, "%4.2f", ra);
        break;
    case 1007:
        a = Range(v, 0.01, 150), slider = 2, position = static_cast<int>(a * 100.0f);
        WriteEdit(id, "%4.2f", a);
        break;
    case 1008:
        re = Range(v, 10, 500), slider = 3, position = static_cast<int>(re * 100.0f);
        WriteEdit(id, "%4.2f", re);
        break;
    case 1009:
        o = Range(v, -5, 35), slider = 4, position = static_cast<int>(o);
        WriteEditInt(id, o);
        break;
    default:
        return false;
    }
    Store(t, ra, a, re, o, mAutoGain);
    mSliders[slider].setPos(position, true);
    return true;
}

int CCompressor::SliderParameter(HWND slider)
{
    return FindSlider(mSliders, 5, slider);
}

INT_PTR CCompressor::HandleDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND)
        return 1;
    if (message == WM_CTLCOLORSTATIC && reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, kCheckBox) && mBackground)
    {
        if (gCheckBoxBrush == nullptr)
        {
            // The dialog's pixels under the check box: the background as WM_PAINT stretches it.
            RECT box{}, client{};
            GetWindowRect(reinterpret_cast<HWND>(lParam), &box);
            POINT corner{box.left, box.top};
            ScreenToClient(dialog, &corner);
            GetClientRect(dialog, &client);
            BITMAP info{};
            GetObjectA(mBackground, sizeof(info), &info);
            HDC screen = GetDC(dialog);
            HDC target = CreateCompatibleDC(screen);
            HDC source = CreateCompatibleDC(screen);
            HBITMAP pixels = CreateCompatibleBitmap(screen, box.right - box.left, box.bottom - box.top);
            HGDIOBJ oldTarget = SelectObject(target, pixels);
            HGDIOBJ oldSource = SelectObject(source, mBackground);
            StretchBlt(target, -corner.x, -corner.y, client.right, client.bottom, source, 0, 0, info.bmWidth,
                       info.bmHeight, SRCCOPY);
            SelectObject(source, oldSource);
            SelectObject(target, oldTarget);
            DeleteDC(source);
            DeleteDC(target);
            ReleaseDC(dialog, screen);
            gCheckBoxBrush = CreatePatternBrush(pixels);
            DeleteObject(pixels);
        }
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<INT_PTR>(gCheckBoxBrush);
    }
    return CBuiltInEffect::HandleDialogMessage(dialog, message, wParam, lParam);
}
} // namespace squeezefx
