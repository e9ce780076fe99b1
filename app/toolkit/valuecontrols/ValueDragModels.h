// The value logic of the toolkit's sliders, apart from their images: the
// plain slider, the mixer volume slider (with the fader taper) and the pan
// slider. Pixels are along the control's axis, up or right positive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The sticky zone around a snap value. d is the pointer's movement in pixels
// since the press, snapDistance the distance in pixels from the press value to
// the snap value (0 when the drag starts on it). Answers the movement to apply;
// *snapped tells that the value belongs exactly on the snap value. A drag
// starting on the snap value sticks for 3 pixels either way, any other for 7
// pixels from the snap value on, and then lags the pointer without a jump.
double SnapZoneDrag(double d, double snapDistance, bool* snapped);

// Fader taper: the thumb position of a gain (0 to 2, unity 1) and back. With
// the decibel display on the travel follows the sine taper (0 .. 1.2928932188);
// off, position and gain are the same.
double FaderGainToPosition(double gain, bool decibelDisplay);
double FaderPositionToGain(double position, bool decibelDisplay);
constexpr double kFaderMaxGain = 2.0;

// The marks of the scale beside the mixer volume slider for a label of the
// given size and font height: decibels (0, +6 .. -45 where they fit, and the
// silence mark) or percent (100 and up to four more a half).
struct SliderScaleMark
{
    std::string text;     // empty for the silence mark (drawn as an image)
    double tickY;         // drawn on row trunc(tickY)
    double textTop;
    int numberX;          // where the right-justified text ends
};
std::vector<SliderScaleMark> SliderScaleMarks(int width, int height, float fontHeight, bool decibels);

// The slider record of notification 0x60000014.
struct TSliderNotification
{
    std::int32_t controlId;
    double firstValue;
    double secondValue;
    std::int32_t phase;   // 1 press on the thumb, 2 drag step, 3 value set or release
};
constexpr int kSliderValueChanged = 0x60000014;

// Plain slider between a minimum and a maximum with a centre snap.
class SliderValueModel
{
public:
    SliderValueModel(double minimum, double maximum);

    void SetValue(double value);
    void SetRange(double minimum, double maximum);
    double GetValue() const { return mValue; }
    double GetMinimum() const { return mMin; }
    double GetMaximum() const { return mMax; }
    double GetCentre() const { return mCentre; }

    // Thumb offset along the axis for a travel in pixels (truncated).
    int ThumbOffset(int travel) const;
    int FillLength(int trackLength) const;

    // A press on the thumb; fine (Shift, Ctrl or Alt) divides movement by 5.
    void BeginDrag(bool fine);
    // Pointer movement since the press in pixels; answers the new value.
    double DragTo(int pixels, int travel);
    // One page step toward direction (+1 up/right, -1 down/left).
    void PageStep(int direction, int travel);
    // Double-click: on the thumb back to the centre, beside it a page step
    // (never whole-number steps).
    void DoubleClick(bool onThumb, int direction, int travel);
    // "%d%%" of value x 100 (truncated), or the owner's text; false when hidden.
    bool GetTooltipText(std::string& out) const;

    bool snapToCentre = true;
    bool integerMode = false;
    bool tooltipsShown = true;
    std::string tooltipText;

private:
    double mMin, mMax, mCentre = 0.0;
    double mValue = 0.0;
    double mPressValue = 0.0;
    double mDragDivisor = 1.0;
};

// Mixer volume slider and fader value: gain, taper position and display value.
class VolumeSliderModel
{
public:
    explicit VolumeSliderModel(bool decibelDisplay);

    // Stores the gain unchecked; the position follows (held in range only for
    // drawing, through ClampedPosition).
    void SetValue(double gain);
    void SetDecibelDisplay(bool on);
    double GetGain() const { return mGain; }
    double GetPosition() const { return mPosition; }
    double GetDisplayValue() const;
    double GetMinPosition() const { return mMinPos; }
    double GetMaxPosition() const { return mMaxPos; }
    double ClampedPosition() const;
    // Whole pixels per position unit for a travel.
    int PixelsPerUnit(int travel) const;
    int ThumbOffset(int travel) const;

    void BeginDrag(bool fine);
    // Pointer movement since the press in pixels; answers the new gain.
    double DragTo(int pixels, int travel);
    void PageStep(int direction, int travel);
    void DoubleClick(bool onThumb, int direction, int travel);
    // Tooltip: decibels or percent in volume mode, else the display value.
    std::string GetTooltipText() const;

    bool snap = true;
    double snapPosition = 1.0;
    bool volumeMode = false;
    double displayMinimum = 0.0;
    double displayMaximum = 100.0;
    std::string unitText;

private:
    void SetPosition(double position);

    bool mDecibels;
    double mGain = 0.0;
    double mPosition = 0.0;
    double mMinPos = 0.0, mMaxPos = 0.0;
    double mPressPosition = 0.0;
    double mDragDivisor = 1.0;
};

// Horizontal track fader: thumb position over the fader taper, 1-pixel drag
// threshold, unity snap, 4-pixel page steps; in input-level mode linear.
class FaderValueModel
{
public:
    explicit FaderValueModel(bool decibelDisplay);

    void SetDecibelDisplay(bool on);
    // On: the position is the input level (travel 0..1) and the gain waits as
    // the saved gain; off: the saved gain comes back.
    void SetInputLevelMode(bool on, double level = 0.0);
    bool IsInputLevelMode() const { return mInputLevel; }
    // Gains outside 0..2 are ignored; in input-level mode only the saved gain changes.
    void SetValue(double gain);
    double GetGain() const { return mGain; }
    double GetSavedGain() const { return mInputLevel ? mSavedGain : mGain; }
    // 0..1 for control surfaces.
    double GetNormalizedValue() const;
    // The position of x over a base width.
    double XToPosition(int x, int baseWidth) const;
    // Click jumps: the position and the press position move to x.
    void JumpTo(double position);
    double GetDragScale() const { return mDragScale; }
    double GetPosition() const { return mPosition; }
    double GetPositionScale() const { return mScale; }
    // Whole pixels per position unit for a base width and thumb width.
    int PixelsPerUnit(int baseWidth, int thumbWidth) const;

    void BeginPress(bool fine);
    // Pointer movement since the press; true when the position changed.
    bool DragTo(int dx, int pixelsPerUnit);
    void PageStep(int direction, int pixelsPerUnit);
    void DoubleClick(bool onThumb, int direction, int pixelsPerUnit);
    std::string GetTooltipText() const;

    bool unitySnap = true;

private:
    void SetPosition(double position);

    bool mDecibels;
    bool mInputLevel = false;
    double mScale = 2.0;
    double mGain = 1.0;
    double mSavedGain = 1.0;
    double mPosition = 1.0;
    double mPressPosition = 1.0;
    double mDragScale = 1.0;
    bool mMoved = false;
};

// Rotary knob: position 0..1 in 55 drawn steps, value over a range, an
// optional centre detent and stepped (detent) mode. 100 pixels of vertical
// drag cover the whole travel.
class KnobValueModel
{
public:
    static constexpr int kSteps = 55;

    // Sets position (clamped; not a number gives 0) and value; answers true
    // when the step index changed (the knob must repaint).
    bool SetNormalizedValue(double position);
    double GetPosition() const { return mPosition; }
    double GetValue() const { return mValue; }
    int GetStepIndex() const { return mStepIndex; }
    int GetDetentIndex() const;
    // The position the pointer shows (a detent in stepped mode).
    double ShownPosition() const;

    void BeginDrag(bool fine);
    // Vertical movement since the press (up positive); true when the step
    // index changed.
    bool DragTo(int pixelsUp);
    void DoubleClick();
    // "+3.0 dB" style text.
    std::string GetTooltipText() const;
    // The frame of a 55-frame raster strip to draw for the step index.
    static int RasterFrameX(int stripWidth, int stepIndex);

    double minimum = 0.0;
    double maximum = 100.0;
    double defaultPosition = 0.5;
    bool centreDetent = false;
    int detentCount = 0;
    int defaultDetent = 0;
    double detentStep = 0.0;
    std::string unitText;

private:
    bool SetPositionAndStep(double position, bool steppedIndex);

    double mPosition = 0.0;
    double mValue = 0.0;
    int mStepIndex = 0;
    double mPressPosition = 0.0;
    double mDragDivisor = 1.0;
};

// Pan between -1 (left) and +1 (right).
class PanSliderModel
{
public:
    PanSliderModel() = default;

    // Base and thumb widths in pixels.
    void SetGeometry(int baseWidth, int thumbWidth);
    int HalfTravel() const;
    int ThumbX() const;            // for the mouse
    int PaintThumbX() const;       // for drawing
    int BarEnd() const;            // where the lit bar ends; centre = base width / 2
    double XToPan(int x) const;

    void BeginPress(bool fine);
    // Pointer movement since the press; nothing before one pixel.
    double DragTo(int dx, bool movable);
    // Click beside the thumb: a 4-pixel page step, or a jump to x.
    void PageStep(int direction, int x);
    void DoubleClick(bool onThumb, int direction);
    // "Center", "12% Left" / "12% Right" (localised words).
    std::string GetTooltipText() const;

    double pan = 0.0;
    bool snapToCentre = true;
    double normalDragDivisor = 3.0;
    double fineDragDivisor = 15.0;
    bool clickJumps = false;

private:
    int mBaseWidth = 0, mThumbWidth = 0;
    double mPressPan = 0.0;
    double mDragDivisor = 1.0;
    bool mMoved = false;
};
