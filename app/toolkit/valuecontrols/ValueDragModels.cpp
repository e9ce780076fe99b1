#include "valuecontrols/ValueDragModels.h"

#include "text/GuiUtilities.h"
#include "utilities/KeyText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr double kCentreStickPixels = 3.0;
constexpr double kSnapStickPixels = 7.0;
constexpr double kPageStepPixels = 4.0;
constexpr double kFineSliderDivisor = 5.0;
constexpr double kFineVolumeDivisor = 20.0;

std::string FormatText(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string PercentText(double amount, bool whole)
{
    char text[64];
    if (whole)
        std::snprintf(text, sizeof text, "%d%%", static_cast<int>(amount));
    else
        std::snprintf(text, sizeof text, "%g%%", amount);
    return text;
}

// "+3.0 dB": a sign where the range goes below 0, one decimal, the unit.
std::string ValueWithUnit(double value, bool signedRange, const std::string& unit)
{
    std::string text = FormatText(signedRange && value > 0.0 ? "+%.1f" : "%.1f", value);
    if (!unit.empty())
        text += " " + unit.substr(0, 31);
    return text;
}

} // namespace

double SnapZoneDrag(double d, double snapDistance, bool* snapped)
{
    *snapped = false;
    if (snapDistance == 0.0)
    {
        if (std::fabs(d) <= kCentreStickPixels)
        {
            *snapped = true;
            return 0.0;
        }
        return d > 0.0 ? d - kCentreStickPixels : d + kCentreStickPixels;
    }
    if (snapDistance > 0.0)
    {
        const double k = std::ceil(snapDistance);
        if (d >= k && d <= k + kSnapStickPixels)
            *snapped = true;
        else if (d > k + kSnapStickPixels)
            return d - kSnapStickPixels;
        return d;
    }
    const double k = std::floor(snapDistance);
    if (d <= k && d >= k - kSnapStickPixels)
        *snapped = true;
    else if (d < k - kSnapStickPixels)
        return d + kSnapStickPixels;
    return d;
}

double FaderGainToPosition(double gain, bool decibelDisplay)
{
    return decibelDisplay ? SineTaper(gain) : gain;
}

double FaderPositionToGain(double position, bool decibelDisplay)
{
    return decibelDisplay ? std::min(ArcSineTaper(position), kFaderMaxGain) : position;
}

// --- SliderScaleMarks -------------------------------------------------------------

std::vector<SliderScaleMark> SliderScaleMarks(int width, int height, float fontHeight, bool decibels)
{
    std::vector<SliderScaleMark> marks;
    const double half = fontHeight * 0.5f;
    if (half == 0.0)
        return marks;
    const double H = height - 10;
    if (decibels)
    {
        const double m = SineTaper(kFaderMaxGain);
        const int x = std::max(0, width - 6);
        const double y0 = (1.0 - 1.0 / m) * H + 5.0;
        marks.push_back({"0", y0, y0 - half, x});
        const double silence = H + 5.0;
        marks.push_back({"", silence, silence - half, x});
        const double zeroTop = y0 - half, zeroBottom = zeroTop + fontHeight;
        const double silenceTop = silence - half, silenceBottom = silenceTop + fontHeight;
        auto within = [](double v, double lo, double hi) { return v >= lo && v <= hi; };
        double lastBottom = 0.0;
        for (int v = 6; v >= -45; v -= 3)
        {
            if (v == 0)
                continue;
            const double y = H * (1.0 - SineTaper(std::pow(10.0, v * 0.05)) / m) + 5.0;
            const double top = y - half, bottom = top + fontHeight;
            if (top < lastBottom + 3.0)
                continue;
            if (within(top, zeroTop - 3.0, zeroBottom - 3.0) || within(bottom, zeroTop - 3.0, zeroBottom - 3.0))
                continue;
            if (within(top, silenceTop - 3.0, silenceBottom + 3.0) || within(bottom, silenceTop - 3.0, silenceBottom + 3.0))
                continue;
            marks.push_back({std::to_string(std::abs(v)), y, top, x});
            lastBottom = bottom;
        }
        return marks;
    }
    const int x = std::max(0, width - 4);
    const int hundredTop = static_cast<int>(H * 0.5 - half + 5.0);
    marks.push_back({"100", static_cast<double>(static_cast<int>(H * 0.5 + 5.0)), static_cast<double>(hundredTop), x});
    int n = static_cast<int>(hundredTop / (fontHeight + 7.0f));
    if (n > 1)
        n &= ~1;
    if (n > 4)
        n = 4;
    if (n == 0)
    {
        if (static_cast<int>(hundredTop / fontHeight) <= 0)
            return marks;
        n = 1;
    }
    const int step = 100 / n;
    for (int h = 200; h >= 0; h -= step)
    {
        if (h == 100)
            continue;
        const double y = H * (1.0 - h * 0.005) + 5.0;
        marks.push_back({std::to_string(h), static_cast<double>(static_cast<int>(y)),
                         static_cast<double>(std::max(0, static_cast<int>(H * (1.0 - h * 0.005) - half + 5.0))), x});
    }
    return marks;
}

// --- SliderValueModel ------------------------------------------------------------

SliderValueModel::SliderValueModel(double minimum, double maximum) : mMin(minimum), mMax(maximum)
{
    mCentre = (mMax - mMin) * 0.5 + mMin;
}

void SliderValueModel::SetValue(double value)
{
    if (value > mMax)
        value = mMax;
    else if (value < mMin)
        value = mMin;
    if (integerMode)
        value = std::round(value);
    mValue = value;
}

void SliderValueModel::SetRange(double minimum, double maximum)
{
    mMin = minimum;
    mMax = maximum;
    mCentre = (mMax - mMin) * 0.5 + mMin;
    SetValue(mValue);
}

int SliderValueModel::ThumbOffset(int travel) const
{
    if (mMax == mMin)
        return 0;
    return static_cast<int>((mValue - mMin) / (mMax - mMin) * travel);
}

int SliderValueModel::FillLength(int trackLength) const { return ThumbOffset(trackLength); }

void SliderValueModel::BeginDrag(bool fine)
{
    mPressValue = mValue;
    mDragDivisor = fine ? kFineSliderDivisor : 1.0;
}

double SliderValueModel::DragTo(int pixels, int travel)
{
    if (travel <= 0)
        return mValue;
    const double range = mMax - mMin;
    double d = pixels / mDragDivisor;
    bool snapped = false;
    if (snapToCentre && range != 0.0)
        d = SnapZoneDrag(d, (mCentre - mPressValue) / range * travel, &snapped);
    SetValue(mPressValue + range * d / travel);
    if (snapped)
        SetValue(mCentre);
    return mValue;
}

void SliderValueModel::PageStep(int direction, int travel)
{
    if (direction == 0)
        return;
    const double step = integerMode ? 1.0 : (travel > 0 ? (mMax - mMin) * kPageStepPixels / travel : 0.0);
    SetValue(mValue + (direction > 0 ? step : -step));
}

void SliderValueModel::DoubleClick(bool onThumb, int direction, int travel)
{
    if (onThumb)
    {
        SetValue(mCentre);
        return;
    }
    if (direction != 0 && travel > 0)
    {
        const double step = (mMax - mMin) * kPageStepPixels / travel;
        SetValue(mValue + (direction > 0 ? step : -step));
    }
}

bool SliderValueModel::GetTooltipText(std::string& out) const
{
    if (!tooltipsShown)
    {
        out.clear();
        return false;
    }
    out = tooltipText.empty() ? PercentText(mValue * 100.0, true) : tooltipText.substr(0, 255);
    return true;
}

// --- VolumeSliderModel -----------------------------------------------------------

VolumeSliderModel::VolumeSliderModel(bool decibelDisplay) : mDecibels(decibelDisplay)
{
    SetDecibelDisplay(decibelDisplay);
}

void VolumeSliderModel::SetDecibelDisplay(bool on)
{
    mDecibels = on;
    mMinPos = FaderGainToPosition(0.0, on);
    mMaxPos = FaderGainToPosition(kFaderMaxGain, on);
    mPosition = FaderGainToPosition(mGain, on);
}

void VolumeSliderModel::SetValue(double gain)
{
    mGain = gain;
    mPosition = FaderGainToPosition(gain, mDecibels);
}

void VolumeSliderModel::SetPosition(double position)
{
    mPosition = std::clamp(position, mMinPos, mMaxPos);
    mGain = FaderPositionToGain(mPosition, mDecibels);
}

double VolumeSliderModel::GetDisplayValue() const
{
    const double range = mMaxPos - mMinPos;
    if (range <= 0.0)
        return displayMinimum;
    return displayMinimum + (mPosition - mMinPos) / range * (displayMaximum - displayMinimum);
}

double VolumeSliderModel::ClampedPosition() const { return std::clamp(mPosition, mMinPos, mMaxPos); }

int VolumeSliderModel::PixelsPerUnit(int travel) const
{
    const double range = mMaxPos - mMinPos;
    return range > 0.0 ? static_cast<int>(travel / range) : 0;
}

int VolumeSliderModel::ThumbOffset(int travel) const
{
    const double range = mMaxPos - mMinPos;
    return range > 0.0 ? static_cast<int>((ClampedPosition() - mMinPos) * travel / range) : 0;
}

void VolumeSliderModel::BeginDrag(bool fine)
{
    mPressPosition = mPosition;
    mDragDivisor = fine ? kFineVolumeDivisor : 1.0;
}

double VolumeSliderModel::DragTo(int pixels, int travel)
{
    const int perUnit = PixelsPerUnit(travel);
    if (perUnit <= 0)
        return mGain;
    double d = pixels / mDragDivisor;
    bool snapped = false;
    if (snap && mDragDivisor == 1.0)
        d = SnapZoneDrag(d, (snapPosition - mPressPosition) * perUnit, &snapped);
    SetPosition(snapped ? snapPosition : mPressPosition + d / perUnit);
    return mGain;
}

void VolumeSliderModel::PageStep(int direction, int travel)
{
    if (travel <= 0)
        return;
    const double step = kPageStepPixels / travel;
    SetPosition(mPosition + (direction > 0 ? step : direction < 0 ? -step : 0.0));
}

void VolumeSliderModel::DoubleClick(bool onThumb, int direction, int travel)
{
    if (onThumb)
        SetPosition(snap ? snapPosition : (mMaxPos - mMinPos) * 0.5);
    else
        PageStep(direction, travel);
}

std::string VolumeSliderModel::GetTooltipText() const
{
    const bool fine = mDragDivisor != 1.0;
    if (volumeMode)
    {
        if (mDecibels)
        {
            char text[1024];
            FormatDecibels(mGain, text, static_cast<int>(sizeof text), true, fine);
            return text;
        }
        return PercentText(mPosition * 100.0, !fine);
    }
    return ValueWithUnit(GetDisplayValue(), displayMinimum < 0.0, unitText);
}

// --- FaderValueModel -------------------------------------------------------------

namespace
{
constexpr double kFaderUnitySnap = 0.025;
constexpr double kFineFaderScale = 20.0;
} // namespace

FaderValueModel::FaderValueModel(bool decibelDisplay) : mDecibels(decibelDisplay) { SetDecibelDisplay(decibelDisplay); }

void FaderValueModel::SetDecibelDisplay(bool on)
{
    mDecibels = on;
    if (mInputLevel)
    {
        mScale = 1.0;
        return;
    }
    mScale = FaderGainToPosition(kFaderMaxGain, on);
    mPosition = FaderGainToPosition(mGain, on);
}

void FaderValueModel::SetInputLevelMode(bool on, double level)
{
    if (on)
    {
        if (!mInputLevel)
            mSavedGain = mGain;
        mInputLevel = true;
        mScale = 1.0;
        mPosition = mGain = std::clamp(level, 0.0, 1.0);
        return;
    }
    if (mInputLevel)
        mGain = mSavedGain;
    mInputLevel = false;
    SetDecibelDisplay(mDecibels);
}

void FaderValueModel::SetValue(double gain)
{
    if (mInputLevel)
    {
        mSavedGain = gain;
        return;
    }
    if (gain < 0.0 || gain > kFaderMaxGain)
        return;
    mGain = gain;
    mPosition = FaderGainToPosition(gain, mDecibels);
}

double FaderValueModel::GetNormalizedValue() const
{
    const double gain = GetSavedGain();
    if (!mDecibels)
        return gain * 0.5;
    return std::min(1.0, SineTaper(gain) / SineTaper(kFaderMaxGain));
}

double FaderValueModel::XToPosition(int x, int baseWidth) const
{
    if (baseWidth <= 0 || x < 0)
        return 0.0;
    if (x >= baseWidth)
        return mScale;
    return std::clamp(static_cast<double>(x) / baseWidth * mScale, 0.0, mScale);
}

void FaderValueModel::JumpTo(double position)
{
    SetPosition(position);
    mPressPosition = mPosition;
}

void FaderValueModel::SetPosition(double position)
{
    mPosition = std::clamp(position, 0.0, mScale);
    mGain = FaderPositionToGain(mPosition, mDecibels && !mInputLevel);
}

int FaderValueModel::PixelsPerUnit(int baseWidth, int thumbWidth) const
{
    return mScale > 0.0 ? static_cast<int>((baseWidth - thumbWidth) / mScale) : 0;
}

void FaderValueModel::BeginPress(bool fine)
{
    mMoved = false;
    mPressPosition = mPosition;
    mDragScale = fine ? kFineFaderScale : 1.0;
}

bool FaderValueModel::DragTo(int dx, int pixelsPerUnit)
{
    if (std::abs(dx) >= 1)
        mMoved = true;
    if (!mMoved || pixelsPerUnit <= 0)
        return false;
    double candidate = mPressPosition + (dx / mDragScale) / pixelsPerUnit;
    if (unitySnap && mDragScale == 1.0 && !mInputLevel && std::fabs(candidate - 1.0) <= kFaderUnitySnap)
        candidate = 1.0;
    const double before = mPosition;
    SetPosition(candidate);
    return mPosition != before;
}

void FaderValueModel::PageStep(int direction, int pixelsPerUnit)
{
    if (pixelsPerUnit > 0 && direction != 0)
        SetPosition(mPressPosition + (direction > 0 ? kPageStepPixels : -kPageStepPixels) / pixelsPerUnit);
}

void FaderValueModel::DoubleClick(bool onThumb, int direction, int pixelsPerUnit)
{
    if (onThumb)
        SetPosition(mInputLevel ? 0.5 : 1.0);
    else if (pixelsPerUnit > 0 && direction != 0)
        SetPosition(mPosition + (direction > 0 ? kPageStepPixels : -kPageStepPixels) / pixelsPerUnit);
}

std::string FaderValueModel::GetTooltipText() const
{
    const bool fine = mDragScale != 1.0;
    if (!mDecibels || mInputLevel)
        return PercentText(mPosition * 100.0, !fine);
    char text[1024];
    FormatDecibels(mGain, text, static_cast<int>(sizeof text), true, fine);
    return text;
}

// --- KnobValueModel --------------------------------------------------------------

namespace
{
constexpr double kKnobPixelsPerTravel = 100.0;
constexpr double kFineKnobDivisor = 5.0;
} // namespace

bool KnobValueModel::SetPositionAndStep(double position, bool steppedIndex)
{
    if (std::isnan(position))
        position = 0.0;
    mPosition = std::clamp(position, 0.0, 1.0);
    mValue = minimum + (maximum - minimum) * mPosition;
    int index = static_cast<int>(mPosition * (kSteps - 1));
    if (steppedIndex && detentCount > 0)
        index = static_cast<int>(GetDetentIndex() * detentStep * (kSteps - 1));
    else if (centreDetent && mPosition > 0.0 && index == 0)
        index = 1;
    const bool changed = index != mStepIndex;
    mStepIndex = index;
    return changed;
}

bool KnobValueModel::SetNormalizedValue(double position) { return SetPositionAndStep(position, true); }

int KnobValueModel::GetDetentIndex() const
{
    if (detentCount < 2)
        return 0;
    const int index = static_cast<int>((detentStep * 0.5 + mPosition) * (detentCount - 1));
    return std::min(index, detentCount - 1);
}

double KnobValueModel::ShownPosition() const
{
    if (detentCount <= 0)
        return mPosition;
    return detentCount == 1 ? 0.5 : GetDetentIndex() * detentStep;
}

void KnobValueModel::BeginDrag(bool fine)
{
    mPressPosition = mPosition;
    mDragDivisor = fine ? kFineKnobDivisor : 1.0;
}

bool KnobValueModel::DragTo(int pixelsUp)
{
    double d = pixelsUp / mDragDivisor;
    bool snapped = false;
    if (centreDetent)
        d = SnapZoneDrag(d, (0.5 - mPressPosition) * kKnobPixelsPerTravel, &snapped);
    return SetPositionAndStep(snapped ? 0.5 : mPressPosition + d / kKnobPixelsPerTravel, false);
}

void KnobValueModel::DoubleClick()
{
    double position = defaultPosition;
    if (detentCount > 0)
    {
        if (detentCount == 1)
            position = 0.5;
        else if (defaultDetent >= 0 && defaultDetent < detentCount)
            position = defaultDetent * detentStep;
    }
    SetPositionAndStep(position, false);
}

std::string KnobValueModel::GetTooltipText() const
{
    return ValueWithUnit(mValue, minimum < 0.0, unitText);
}

int KnobValueModel::RasterFrameX(int stripWidth, int stepIndex)
{
    const int frame = stripWidth / kSteps;
    return frame * std::clamp(stepIndex, 0, kSteps - 1);
}

// --- PanSliderModel --------------------------------------------------------------

void PanSliderModel::SetGeometry(int baseWidth, int thumbWidth)
{
    mBaseWidth = baseWidth;
    mThumbWidth = thumbWidth;
}

int PanSliderModel::HalfTravel() const { return static_cast<int>((mBaseWidth - mThumbWidth) * 0.5); }

int PanSliderModel::ThumbX() const { return static_cast<int>((pan + 1.0) * HalfTravel()); }

int PanSliderModel::PaintThumbX() const { return static_cast<int>((pan + 1.0) * (mBaseWidth - mThumbWidth) * 0.5); }

int PanSliderModel::BarEnd() const
{
    const int centre = mBaseWidth / 2;
    return centre + static_cast<int>(centre * pan);
}

double PanSliderModel::XToPan(int x) const
{
    if (mBaseWidth <= 0 || x < 0)
        return -1.0;
    if (x >= mBaseWidth)
        return 1.0;
    return std::clamp(x * 2.0 / mBaseWidth - 1.0, -1.0, 1.0);
}

void PanSliderModel::BeginPress(bool fine)
{
    mMoved = false;
    mPressPan = pan;
    mDragDivisor = fine ? fineDragDivisor : normalDragDivisor;
}

double PanSliderModel::DragTo(int dx, bool movable)
{
    if (std::abs(dx) >= 1)
        mMoved = true;
    const int e = HalfTravel();
    if (!mMoved || !movable || e <= 0)
        return pan;
    double candidate = mPressPan + (dx / mDragDivisor) / e;
    if (snapToCentre && mDragDivisor == normalDragDivisor && std::fabs(candidate) <= 0.05 / mDragDivisor)
        candidate = 0.0;
    pan = std::clamp(candidate, -1.0, 1.0);
    return pan;
}

void PanSliderModel::PageStep(int direction, int x)
{
    if (clickJumps)
    {
        pan = mPressPan = XToPan(x);
        return;
    }
    const int e = HalfTravel();
    if (e <= 0 || direction == 0)
        return;
    pan = std::clamp(mPressPan + (direction > 0 ? kPageStepPixels : -kPageStepPixels) / e, -1.0, 1.0);
}

void PanSliderModel::DoubleClick(bool onThumb, int direction)
{
    const int e = HalfTravel();
    if (onThumb)
        pan = 0.0;
    else if (e > 0)
        pan = std::clamp(pan + (direction < 0 ? -kPageStepPixels : kPageStepPixels) / e, -1.0, 1.0);
}

std::string PanSliderModel::GetTooltipText() const
{
    if (pan == 0.0)
        return LoadKeyText("Center");
    const double amount = std::fabs(pan) * 100.0;
    std::string text = mDragDivisor == normalDragDivisor ? PercentText(std::max(1.0, std::trunc(amount)), true)
                                                         : PercentText(amount, false);
    return text + " " + LoadKeyText(pan < 0.0 ? "Left" : "Right");
}
