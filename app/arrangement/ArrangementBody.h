// The right-hand side of the arrangement: the scrolling viewport, its content
// (the ruler on top, the track bodies below) and the container of every shown
// track's body, which paints placeholder rows for tracks a drop would make,
// the drag-source overlay, and turns clicks on empty space into caret
// placement, clip deselection and the add-track menu.
#pragma once

#include "skin/GuiTexturePanel.h"
#include "utilities/Observable.h"
#include "valuecontrols/SimplePanels.h"

#include <cstdint>

class CAllTracks;
class CTimeGrid;
class CTrack;
class ITrackClip;

enum ArrangementBodyNotification : int
{
    kNotifyClipClick = 1024,
    kNotifyPlaceCaret = 1029,
};

// Data of 1029.
struct TCaretRecord
{
    std::int32_t x = 0;
    std::int32_t takeLane = -1;
    std::int32_t automationLane = -1;
    std::int32_t stripIndex = -1;
    std::uint8_t doNotMoveTransport = 0;
    std::uint8_t caretFlag = 0;
    std::uint8_t timeGiven = 0;
    double time = 0.0;
};

// Data of 1024.
struct TClipClickRecord
{
    ITrackClip* clip = nullptr;
    std::int32_t modifiers = 0;
    std::uint8_t flags[4] = {0, 0, 0, 0};
};

// What the body widgets ask of the project window.
class IArrangementBodyHost
{
public:
    virtual ~IArrangementBodyHost() = default;
    virtual CAllTracks* GetTrackList() = 0;
    virtual CTimeGrid* GetRuler() = 0;
    // The track list's search (flattened index of the track at a y of the
    // track area; clamped to the first or last shown track), -1 when none.
    virtual int FindTrackIndexAtY(int y, bool clamp) = 0;
    // Top of a track's body in the track area.
    virtual int GetTrackBodyTop(int index) = 0;
    virtual int GetTrackAreaScrollX() = 0;
    virtual void ShowAddTrackMenu() = 0;
    // Selects the track, clearing the other selections, no anchor, following arm state, no scrolling.
    virtual void SelectTrack(int index) = 0;
};

// The outline of the clips being dragged, drawn over the track area.
class DrawSourceRects : public juce::Component
{
public:
    DrawSourceRects();
    void paint(juce::Graphics& g) override;

    juce::RectangleList<int>& GetRects() { return m_rects; }
    void SetOffset(juce::Point<int> offset) { m_offset = offset; }
    void SetOrigin(juce::Point<int> origin) { m_origin = origin; }

private:
    juce::RectangleList<int> m_rects;
    juce::Colour m_outline, m_fill;
    juce::Point<int> m_offset, m_origin;
};

class CAllTrackBodyContainer : public GuiTexturePanel, public Observable
{
public:
    static constexpr int kContainerWidth = 67108864;
    static constexpr int kContainerLayer = 201;
    static constexpr int kPlaceholderHeight = 50;

    CAllTrackBodyContainer(IArrangementBodyHost& host, int height);
    ~CAllTrackBodyContainer() override;

    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

    void ShowPlaceholders(bool shown, int count);
    bool PlaceholdersShown() const { return m_placeholdersShown; }
    DrawSourceRects& GetDragOverlay() { return m_dragOverlay; }

private:
    IArrangementBodyHost& m_host;
    int m_pressed = 0;
    int m_rightPressed = 0;
    DrawSourceRects m_dragOverlay;
    bool m_placeholdersShown = false;
    juce::Colour m_placeholderColour;
    juce::Colour m_placeholderLineColour;
    int m_placeholderCount = 1;
};

class CGridBodyHorizontalContainer : public KYRGuiObject
{
public:
    CGridBodyHorizontalContainer(IArrangementBodyHost& host, int width, int height);
    void SetScrollX(int x) override;

private:
    IArrangementBodyHost& m_host;
};

class TimeGridHorizontalLovelyPanel : public LovelyPanel
{
public:
    TimeGridHorizontalLovelyPanel(IArrangementBodyHost& host, CAllTrackBodyContainer& bodies);
    void mouseUp(const juce::MouseEvent& event) override;
    // The left-button release at a point of the track bodies container.
    void ReleaseAt(juce::Point<int> point);

private:
    IArrangementBodyHost& m_host;
    CAllTrackBodyContainer& m_bodies;
};
