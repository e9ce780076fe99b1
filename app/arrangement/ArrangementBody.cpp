#include "ArrangementBody.h"

#include "CAllTracks.h"
#include "TimeRuler.h"

#include "CTrack.h"
#include "skin/CSkin.h"
#include "skin/ToolkitSettings.h"

#include <algorithm>

namespace
{
int TakeLaneAt(IArrangementBodyHost& host, int index, int y)
{
    CAllTracks* list = host.GetTrackList();
    CTrack* track = list != nullptr ? list->GetTrackAtIndex(index) : nullptr;
    return track != nullptr ? track->LaneIndexAtY(y - host.GetTrackBodyTop(index)) : -1;
}
} // namespace

// --- Drag overlay --------------------------------------------------------------

DrawSourceRects::DrawSourceRects()
{
    setName("Drag Source Rects");
    setInterceptsMouseClicks(false, false);
    setOpaque(false);
    m_outline = SkinSolidColour("drag-section-overlay-outline-color", juce::Colours::white).withMultipliedAlpha(0.2f);
    m_fill = SkinSolidColour("drag-section-overlay-color", juce::Colours::white).withMultipliedAlpha(0.05f);
}

void DrawSourceRects::paint(juce::Graphics& g)
{
    for (const juce::Rectangle<int>& r : m_rects)
    {
        const juce::Rectangle<int> placed = r.translated(m_offset.x - m_origin.x, m_offset.y - m_origin.y);
        g.setColour(m_fill);
        g.fillRect(placed);
        g.setColour(m_outline);
        g.drawRect(placed, 1);
    }
}

// --- Track bodies container ----------------------------------------------------

CAllTrackBodyContainer::CAllTrackBodyContainer(IArrangementBodyHost& host, int height)
    : GuiTexturePanel("main background", juce::Colour(0xFF181B1E), 0, kContainerWidth, std::max(1, height),
                      gGuiToolkit.imageManager, &GetGlobalSkin()),
      m_host(host)
{
    setName("trackBodiesContainer");
    SetName("trackBodiesContainer");
    SetLayer(kContainerLayer);
    m_placeholderColour = SkinSolidColour("track body", juce::Colour(0xFF30353A));
    m_placeholderLineColour = SkinSolidColour("selected color", juce::Colour(0xFF6080A0));
    addAndMakeVisible(m_dragOverlay);
    m_dragOverlay.setBounds(0, 0, kContainerWidth, std::max(1, height));
}

CAllTrackBodyContainer::~CAllTrackBodyContainer() { RemoveAllObservers(); }

void CAllTrackBodyContainer::ShowPlaceholders(bool shown, int count)
{
    m_placeholdersShown = shown;
    m_placeholderCount = std::max(0, count);
    repaint();
}

void CAllTrackBodyContainer::paint(juce::Graphics& g)
{
    GuiTexturePanel::paint(g);
    if (!m_placeholdersShown)
        return;
    CAllTracks* list = m_host.GetTrackList();
    int y = list != nullptr ? list->GetTotalHeight() : 0;
    const int x = m_host.GetTrackAreaScrollX();
    const int width = getParentComponent() != nullptr ? getParentComponent()->getWidth() : getWidth();
    CTimeGrid* ruler = m_host.GetRuler();
    g.beginTransparencyLayer(0.6f);
    for (int i = 0; i < m_placeholderCount; ++i)
    {
        g.setColour(m_placeholderColour);
        g.fillRect(x, y, width, kPlaceholderHeight);
        if (ruler != nullptr)
            ruler->DrawGridLinesOnBody(g, {x, y, width, kPlaceholderHeight});
        g.setColour(m_placeholderLineColour);
        g.fillRect(x, y + kPlaceholderHeight - 1, width, 1);
        y += kPlaceholderHeight;
    }
    g.endTransparencyLayer();
}

bool CAllTrackBodyContainer::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent&)
{
    switch (code)
    {
    case kGuiMouseLeftDown:
        m_pressed = 1;
        return false;
    case kGuiMouseLeftUp:
    {
        if (m_pressed == 0)
            return false;
        m_pressed = 0;
        TCaretRecord caret;
        caret.x = std::max<std::int32_t>(point.x, 0);
        const int index = m_host.FindTrackIndexAtY(point.y, true);
        caret.takeLane = index >= 0 ? TakeLaneAt(m_host, index, point.y) : -1;
        SendNotification(kNotifyPlaceCaret, &caret);
        TClipClickRecord click;
        click.modifiers = keyFlags;
        click.flags[1] = click.flags[2] = click.flags[3] = 1;
        SendNotification(kNotifyClipClick, &click);
        return true;
    }
    case kGuiMouseLeftDoubleClick:
        m_pressed = 0;
        return false;
    case kGuiMouseRightDown:
        m_rightPressed = 1;
        return false;
    case kGuiMouseRightUp:
        m_rightPressed = 0;
        m_host.ShowAddTrackMenu();
        return false;
    case kGuiMouseRightDoubleClick:
        m_rightPressed = 0;
        return false;
    default:
        return false;
    }
}

// --- Scrolled content ----------------------------------------------------------

CGridBodyHorizontalContainer::CGridBodyHorizontalContainer(IArrangementBodyHost& host, int width, int height)
    : KYRGuiObject(width, height), m_host(host)
{
    setName("timeGridBodyHorizontalContainer");
    SetName("timeGridBodyHorizontalContainer");
}

void CGridBodyHorizontalContainer::SetScrollX(int x)
{
    const int before = GetScrollX();
    KYRGuiObject::SetScrollX(x);
    if (CTimeGrid* ruler = m_host.GetRuler(); ruler != nullptr && x != before)
        ruler->RebuildGridLines();
}

// --- Viewport ------------------------------------------------------------------

TimeGridHorizontalLovelyPanel::TimeGridHorizontalLovelyPanel(IArrangementBodyHost& host,
                                                             CAllTrackBodyContainer& bodies)
    : LovelyPanel(2, 10, 10000), m_host(host), m_bodies(bodies)
{
    setName("timeGridHorizontalLovelyPanel");
    SetName("timeGridHorizontalLovelyPanel");
}

void TimeGridHorizontalLovelyPanel::mouseUp(const juce::MouseEvent& event)
{
    LovelyPanel::mouseUp(event);
    // A mouse-up's modifiers name the button that went up.
    if (event.mods.isLeftButtonDown())
        ReleaseAt(event.getEventRelativeTo(&m_bodies).getPosition());
}

void TimeGridHorizontalLovelyPanel::ReleaseAt(juce::Point<int> point)
{
    const int index = m_host.FindTrackIndexAtY(point.y, false);
    if (index < 0)
        return;
    CAllTracks* list = m_host.GetTrackList();
    CTrack* track = list != nullptr ? list->GetTrackAtIndex(index) : nullptr;
    if (track == nullptr)
        return;
    m_host.SelectTrack(index);
    TCaretRecord caret;
    caret.x = 0;
    const int bodyY = point.y - m_host.GetTrackBodyTop(index);
    caret.takeLane = track->LaneIndexAtY(bodyY);
    caret.automationLane = caret.takeLane >= 0 ? -1 : track->AutomationLaneAtY(bodyY);
    track->SendNotification(kNotifyPlaceCaret, &caret);
}
