// Small look-giving objects: a bordered panel whose width the user drags
// between limits (with snap widths), a translucent coloured rectangle, and
// the separator and armed-border lines of track headers and bodies.
#pragma once

#include "object/KYRGuiObject.h"

class LovelyPanel : public KYRGuiObject, public juce::ChangeBroadcaster
{
public:
    LovelyPanel(int style, int minimumWidth, int maximumWidth);
    ~LovelyPanel() override;

    void SetStyle(int style);
    void SetSize(int width, int height) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

    // The width a drag by dx from the width at the press asks for.
    int DraggedWidth(int widthAtPress, int dx) const;
    // A drag by dx from the width at the press; true when the width changed.
    bool DragBy(int widthAtPress, int dx);
    bool IsDragging() const { return m_dragging; }
    // Decides dragging from a pointer position (x in the panel).
    void TrackPointer(int x);

    bool hasHeader = true;
    KYRGuiObject* contentObject = nullptr;
    int headerHeight = 0;
    int leftInset = 0;
    bool draggable = false;
    juce::Array<int> snapWidths;

private:
    int m_style;
    int m_minWidth, m_maxWidth;
    juce::Colour m_outer, m_inner;
    bool m_dragging = false;
    int m_widthAtPress = 0;
};

class CAlphaRect : public KYRGuiObject
{
public:
    CAlphaRect(COLORREF colour, int opacity);
    ~CAlphaRect() override;
    void paint(juce::Graphics& g) override;
    bool IsRectVisible(const RECT* rect) override;

private:
    juce::Colour m_colour;
    int m_opacity;
};

class CBorderDrawer
{
public:
    enum
    {
        kTrackHeader = 0,
        kTrackBody = 1,
    };
    explicit CBorderDrawer(int kind);
    virtual ~CBorderDrawer() = default;

    virtual void SetFlags(int flags) { m_flags = flags; }
    int GetFlags() const { return m_flags; }
    void Draw(const KYRGuiObject& object, juce::Graphics& g) const;
    void SetFifthBorderColour(juce::Colour colour) { m_fifth = colour; }

private:
    int m_kind;
    int m_flags = 10;
    juce::Colour m_separator, m_unselectedSeparator, m_armed, m_armedSelected, m_fifth;
};
