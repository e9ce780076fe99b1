#include "valuecontrols/SimplePanels.h"

#include "display/DisplayHelpers.h"
#include "skin/CSkin.h"
#include "skin/CursorManager.h"
#include "windows/KYRGuiWindowBase.h"

#include <algorithm>
#include <cstdlib>

namespace
{
constexpr int kDragEdge = 5;
constexpr int kPanelResizeCursor = 18;
constexpr float kInnerCornerRadius = 7.0f;

juce::Colour PanelColour(const char* element)
{
    return GetGlobalSkin().GetColour(element, "solid color", juce::Colour(0xFFFFFFFFu));
}
} // namespace

// --- LovelyPanel -------------------------------------------------------------------

LovelyPanel::LovelyPanel(int style, int minimumWidth, int maximumWidth)
    : KYRGuiObject(0, 0), m_style(style), m_minWidth(minimumWidth), m_maxWidth(maximumWidth)
{
    m_outer = PanelColour("panel-outer-border-color");
    m_inner = PanelColour("panel-inner-border-color");
}

LovelyPanel::~LovelyPanel() = default;

void LovelyPanel::SetStyle(int style)
{
    m_style = style;
    SetSize(GetWidth(), GetHeight());
    Invalidate();
}

void LovelyPanel::SetSize(int width, int height)
{
    width = width < m_minWidth ? m_minWidth : std::min(width, m_maxWidth);
    KYRGuiObject::SetSize(width, height);
    if (!contentObject)
        return;
    const int y = hasHeader ? headerHeight + 10 : headerHeight;
    const int w = width - leftInset - 10 - (m_style <= 1 ? 5 : 0);
    contentObject->SetPosition(leftInset + 5, y);
    contentObject->SetSize(w, height - y - 10);
}

void LovelyPanel::TrackPointer(int x)
{
    m_dragging = draggable && x >= GetWidth() - kDragEdge && m_maxWidth != m_minWidth;
}

bool LovelyPanel::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event)
{
    KYRGuiObject::OnMouse(code, point, keyFlags, event);
    KYRGuiWindowBase* window = GetWindow();
    if (code == 0 && !(window && window->GetCapture()))
    {
        TrackPointer(point.x);
        ApplyCursor(m_dragging ? GetCursorManager().GetCursor(kPanelResizeCursor) : LoadCursorA(nullptr, IDC_ARROW));
    }
    return false;
}

void LovelyPanel::mouseDown(const juce::MouseEvent& event)
{
    m_widthAtPress = GetWidth();
    KYRGuiObject::mouseDown(event);
}

int LovelyPanel::DraggedWidth(int widthAtPress, int dx) const
{
    int width = widthAtPress + dx;
    if (!snapWidths.isEmpty())
    {
        int best = snapWidths[0];
        for (int snap : snapWidths)
            if (std::abs(snap - width) < std::abs(best - width))
                best = snap;
        width = best;
    }
    return width < m_minWidth ? m_minWidth : std::min(width, m_maxWidth);
}

bool LovelyPanel::DragBy(int widthAtPress, int dx)
{
    const int width = DraggedWidth(widthAtPress, dx);
    if (width == GetWidth())
        return false;
    SetSize(width, GetHeight());
    sendChangeMessage();
    return true;
}

void LovelyPanel::mouseDrag(const juce::MouseEvent& event)
{
    if (!m_dragging)
    {
        KYRGuiObject::mouseDrag(event);
        return;
    }
    DragBy(m_widthAtPress, event.getDistanceFromDragStartX());
}

void LovelyPanel::paint(juce::Graphics& g)
{
    const int w = GetWidth(), h = GetHeight();
    g.setColour(m_outer);
    g.fillRect(0, 0, w, h);
    int x = leftInset, width;
    if (m_style == 0)
    {
        x = -5;
        width = w;
    }
    else
        width = m_style == 1 ? w - leftInset - 5 : w - leftInset + 5;
    const int y = hasHeader ? headerHeight + 5 : -5;
    const int height = hasHeader ? h - headerHeight - 10 : std::max(h, 0);
    if (width <= 0 || height <= 0)
        return;
    // Rounded top corners, square bottom ones.
    const int rounded = std::min(height, h / 2);
    g.setColour(m_inner);
    g.fillRoundedRectangle(juce::Rectangle<float>(static_cast<float>(x), static_cast<float>(y),
                                                  static_cast<float>(width), static_cast<float>(rounded)),
                           kInnerCornerRadius);
    const int squareTop = y + rounded - 5;
    if (y + height > squareTop)
        g.fillRect(x, squareTop, width, y + height - squareTop);
}

// --- CAlphaRect --------------------------------------------------------------------

CAlphaRect::CAlphaRect(COLORREF colour, int opacity)
    : KYRGuiObject(0, 0), m_colour(ColourFromCOLORREF(colour).withAlpha(1.0f)), m_opacity(std::clamp(opacity, 0, 255))
{
    SetTransparent(true);
}

CAlphaRect::~CAlphaRect() = default;

void CAlphaRect::paint(juce::Graphics& g)
{
    g.setColour(m_colour.withAlpha(static_cast<float>(m_opacity) * (1.0f / 255.0f)));
    g.fillRect(0, 0, GetWidth(), GetHeight());
}

bool CAlphaRect::IsRectVisible(const RECT* rect)
{
    if (IsShown())
        RepaintRect(rect);
    return KYRGuiObject::IsRectVisible(rect);
}

// --- CBorderDrawer -----------------------------------------------------------------

CBorderDrawer::CBorderDrawer(int kind) : m_kind(kind)
{
    const bool header = kind == kTrackHeader;
    const COLORREF white = RGB(255, 255, 255);
    m_separator = ColourFromCOLORREF(
        GetSkinElementColour(header ? "track-sep-color-header" : "track-sep-color-body", white)).withAlpha(1.0f);
    m_unselectedSeparator = ColourFromCOLORREF(
        GetSkinElementColour(header ? "trackunsel-sep-color-header" : "trackunsel-sep-color-body", white)).withAlpha(1.0f);
    m_armed = ColourFromCOLORREF(GetSkinElementColour("armed track header border", white)).withAlpha(1.0f);
    m_armedSelected =
        ColourFromCOLORREF(GetSkinElementColour("armed and selected track header border", white)).withAlpha(1.0f);
    m_fifth = juce::Colour(0x00000000u);
}

void CBorderDrawer::Draw(const KYRGuiObject& object, juce::Graphics& g) const
{
    const juce::Rectangle<int> clip = g.getClipBounds();
    const int w = object.GetWidth(), h = object.GetHeight();
    const bool header = m_kind == kTrackHeader;
    auto lineColour = [&](bool bit) { return bit == header ? m_separator : m_unselectedSeparator; };
    if (m_flags & (4 | 8))
    {
        g.setColour(lineColour((m_flags & 8) != 0));
        g.fillRect(juce::Rectangle<int>(0, 0, w, 1).getIntersection(clip));
    }
    if (m_flags & (1 | 2))
    {
        g.setColour(lineColour((m_flags & 2) != 0));
        g.fillRect(juce::Rectangle<int>(0, h - 1, w, 1).getIntersection(clip));
    }
    if (m_flags & (16 | 32 | 64))
    {
        const juce::Colour border = (m_flags & 64) ? m_armedSelected : (m_flags & 32) ? m_fifth : m_armed;
        DrawBorderLines(border, g, juce::Rectangle<int>(7, 1, w - 7, h < 3 ? 0 : h - 2), clip, 4 | 8, 1.0f);
    }
}
