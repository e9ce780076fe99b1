// The on-screen piano keyboard: up to 128 keys drawn from the skin's key
// images, horizontal (left to right) or vertical (bottom to top), with key
// states, data marks, C labels or drum voice names. It follows the mouse and
// reports presses, releases, hovering and double-clicks (1073 to 1077 with a
// TKeyboardNoteEvent); it makes no sound itself.
#pragma once

#include "valuecontrols/KeyboardLayout.h"
#include "valuecontrols/ValueControlSupport.h"

#include <functional>

constexpr int kKeyboardNoteOn = 1073;
constexpr int kKeyboardNoteOff = 1074;
constexpr int kKeyboardHover = 1075;
constexpr int kKeyboardDoubleClick = 1076;
constexpr int kKeyboardShiftDoubleClick = 1077;

struct TKeyboardNoteEvent
{
    std::int32_t controlId;
    std::int32_t note;
    std::int32_t velocity;
    std::int32_t reserved;
    std::uint8_t pressed;
    std::uint8_t released;
    std::uint8_t leftButton;
    char name[128];
};

class CKeyboardControl : public KYRGuiControl
{
public:
    enum
    {
        kVertical = 0,
        kHorizontal = 1,
    };
    // The drum map's name of a note (the piano roll supplies it); false when it has none.
    using DrumVoiceName = std::function<bool(int drumMapId, int note, char* name, int size)>;

    CKeyboardControl(int controlId, int orientation, int keyWidth, int lowNote, int highNote, void* unused,
                     const char* skinPrefix, bool labelsOn);
    ~CKeyboardControl() override;

    void SetLayout(int orientation, int keyWidth, int lowNote, int highNote, int keyLength, bool force);
    void SetKeyState(int note, int state);
    int GetKeyState(int note) const;
    void SetKeyHasData(int note, int mark);
    void SetHoverKey(int note);
    int GetHoverKey() const { return m_hoverKey; }
    int GetPressedKey() const { return m_pressedKey; }
    RECT GetKeyRect(int note) const;
    int GetKeyAtPoint(POINT point) const;
    const char* GetLabel(int note) const;

    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    bool GetTooltipText(POINT point, char* text) override;
    void paint(juce::Graphics& g) override;

    int velocity = 100;
    bool hoverTracking = true;
    bool useComputedFont = false;
    int drumMapId = 0;   // set before SetLayout(..., force)
    DrumVoiceName drumVoiceName;

private:
    void RepaintKey(int note);
    void SendNote(int message, int note, bool pressed, bool released);
    void NoteName(int note, char* out, int size) const;
    juce::AffineTransform KeyTransform(int note, const RECT& rect) const;

    char m_prefix[128] = "key";
    bool m_labelsOn;
    int m_orientation = kHorizontal;
    int m_keyWidth = 6;
    int m_keyLength = -1;
    KeyboardLayout m_layout;
    SkinDrawable m_images[5][KeyboardLayout::kKeyTypes];   // [state][type]
    double m_scaleX = 1.0, m_scaleY = 1.0;
    int m_state[128] = {};
    int m_hasData[128] = {};
    char m_labels[128][7] = {};
    juce::Font m_computedFont;
    int m_hoverKey = -1, m_pressedKey = -1;
    bool m_pressedFlag = false, m_leftButton = false;
    POINT m_lastPoint{0, 0};
    juce::Colour m_dataColour, m_drumTextColour, m_blackTextColour, m_whiteTextColour, m_borderColour;
};
