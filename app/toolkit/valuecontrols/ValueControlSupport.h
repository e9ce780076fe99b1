// What the value controls share: skin images borrowed from the image manager
// and drawn at their own size or stretched, the decibel display preference,
// the fine-drag keys, the press tooltip timing, the drag cursors, the owner
// track's answers and taking part in MIDI learn.
#pragma once

#include "controls/KYRGuiControl.h"

#include <atomic>

// Notifications of the project's observable that the value controls follow.
constexpr int kNotifyRefreshTick = 1000;
constexpr int kNotifyPlaybackStopped = 1055;
constexpr int kNotifyDecibelDisplayChanged = 1114;

// Records of the fader (1007, 1010) and the pan slider (1008, 1011).
struct TValueNotification
{
    std::int32_t controlId;
    double value;          // gain, input level or pan
    std::int32_t phase;    // 1 a gesture begins, 2 a drag step, 3 the value was set
};
struct TGestureNotification
{
    std::int32_t controlId;
    std::uint8_t pressed;  // 1 a gesture begins, 0 at the release
};

// The decibel display preference (set by the preferences, announced by the
// project with 1114). Any thread may read it.
bool GetDecibelDisplayPreference();
void SetDecibelDisplayPreference(bool on);

// A skin image borrowed from the toolkit's image manager; given back when
// released or destroyed. Sizes are the image's own (an SVG's viewBox).
class SkinDrawable
{
public:
    SkinDrawable() = default;
    ~SkinDrawable() { Release(); }
    SkinDrawable(const SkinDrawable&) = delete;
    SkinDrawable& operator=(const SkinDrawable&) = delete;

    // The file of the global skin's element made of format and base name ("%s-base").
    bool LoadElement(const char* format, const char* baseName);
    bool LoadFile(const char* path);
    void Release();

    juce::Drawable* get() const { return m_drawable; }
    explicit operator bool() const { return m_drawable != nullptr; }
    int Width() const;
    int Height() const;

private:
    juce::Drawable* m_drawable = nullptr;
};

// Drawing a skin image with its top-left corner at (x, y) and its own size,
// stretched into an area, and either of them clipped to a rectangle.
void DrawSkinImage(juce::Graphics& g, const juce::Drawable* drawable, float x, float y, float opacity = 1.0f);
void DrawSkinImageStretched(juce::Graphics& g, const juce::Drawable* drawable, juce::Rectangle<float> area,
                            float opacity = 1.0f);
void DrawSkinImageClipped(juce::Graphics& g, const juce::Drawable* drawable, float x, float y,
                          juce::Rectangle<int> clip, float yScale = 1.0f);

// Shift, Ctrl or Alt held: in the key flags of the event or on the keyboard now.
bool IsFineDragKeyDown(int keyFlags);
// A press shows the tooltip at once; the release restores the usual delay.
void ShowPressTooltip(KYRGuiObject& control);
void EndPressTooltip(KYRGuiObject& control);
void ShowTooltipNow(KYRGuiObject& control);
// Cursor id of the cursor manager (8 vertical resize, 9 horizontal move).
HCURSOR ValueControlCursor(int id);
constexpr int kCursorResizeVertical = 8;
constexpr int kCursorMoveHorizontal = 9;

// What a value control asks of the track it belongs to (the track implements it).
class IValueControlOwner
{
public:
    virtual ~IValueControlOwner() = default;
    virtual bool IsVolumeMovable() = 0;
    virtual bool IsPanMovable() = 0;
    // The track's place in the MIDI-learn surface's bank, -1 when no surface shows it.
    virtual int GetMappingTrackIndex() = 0;
};

class MidiLearnControl;

// The MIDI mapping manager as the controls see it (the control-surface
// subsystem implements it and installs it).
class IMidiMappingService
{
public:
    virtual ~IMidiMappingService() = default;
    virtual bool IsLearnMode() = 0;
    virtual void SelectMapping(MidiLearnControl* control) = 0;
    virtual void ShowUnlearnMenu(MidiLearnControl* control) = 0;
    virtual void PaintMappingOverlay(MidiLearnControl* control, juce::Graphics& g, juce::Rectangle<int> area) = 0;
    // A learnable button takes part in mapping as kind (0 a command, 2 a
    // marker) with its target (the command or the marker id) until it goes.
    virtual void RegisterControl(MidiLearnControl* control, int kind, int target) = 0;
    virtual void UnregisterControl(MidiLearnControl* control) = 0;
};
void SetMidiMappingService(IMidiMappingService* service);
IMidiMappingService* GetMidiMappingService();

// The MIDI-learn part of a knob, fader, volume or pan slider: the highlight
// state (0 outside learn mode, 1 learn mode, 2 hovered, 3 pressed), the
// mapping identity and the mouse while learning.
class MidiLearnControl
{
public:
    explicit MidiLearnControl(IValueControlOwner* owner) : m_owner(owner) {}
    virtual ~MidiLearnControl() = default;

    int GetLearnHighlight() const { return m_highlight; }
    // The mapping manager switches learn mode; the control repaints.
    virtual void SetLearnHighlight(int state);
    // The learn target or a mapping changed: the overlay is drawn again.
    virtual void OnMappingChanged() { RepaintForLearn(); }
    // Part 0: the identity the owner set; part 1: the owner's place in the bank (-1: none).
    int GetMappingId(int part) const;
    IValueControlOwner* GetOwnerTrack() const { return m_owner; }

    int mappingIdentity = 0;

protected:
    virtual void RepaintForLearn() = 0;
    // The mouse while learning; true when the control is in learn mode (the
    // event is then consumed).
    bool HandleLearnMouse(KYRGuiObject& self, int code);
    void PaintLearnOverlay(juce::Graphics& g, juce::Rectangle<int> area);

private:
    IValueControlOwner* m_owner;
    int m_highlight = 0;
};
