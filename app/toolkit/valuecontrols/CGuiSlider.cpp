#include "valuecontrols/CGuiSlider.h"

#include <algorithm>

CGuiSlider::CGuiSlider(int controlId, const char* skinName, bool vertical, double minimum, double maximum)
    : KYRGuiControl(controlId, 1, 1), m_vertical(vertical), m_model(minimum, maximum)
{
    m_base.LoadElement("%s-base", skinName);
    m_top.LoadElement("%s-top", skinName);
    m_bottom.LoadElement("%s-bottom", skinName);
    m_fill.LoadElement("%s-sound", skinName);
    m_thumb.LoadElement("%s-slider", skinName);
    m_thumbHi.LoadElement("%s-slider-hi", skinName);
    const int width = vertical ? m_thumb.Width() : m_base.Width();
    const int height = vertical ? m_base.Height() : m_thumb.Height();
    m_trackOffsetY = (height - m_base.Height()) / 2;
    m_trackOffsetX = (width - m_base.Width()) / 2;
    SetTransparent(true);
    SetSize(std::max(width, 1), std::max(height, 1));
}

CGuiSlider::~CGuiSlider() = default;

void CGuiSlider::SetValue(double value)
{
    m_model.SetValue(value);
    Invalidate();
}

void CGuiSlider::SetRange(double minimum, double maximum)
{
    m_model.SetRange(minimum, maximum);
    Invalidate();
}

void CGuiSlider::SetSize(int width, int height)
{
    if (m_vertical)
    {
        m_trackHeight = height;
        m_trackWidth = m_base.Width();
    }
    else
    {
        m_trackWidth = width;
        m_trackHeight = m_base.Height();
    }
    KYRGuiObject::SetSize(width, height);
}

int CGuiSlider::Travel() const
{
    return TrackLength() - (m_vertical ? m_thumb.Height() : m_thumb.Width());
}

RECT CGuiSlider::ThumbRect() const
{
    const int p = m_model.ThumbOffset(Travel());
    if (m_vertical)
        return RECT{0, m_trackHeight - p - m_thumb.Height(), m_thumb.Width(), m_trackHeight - p};
    return RECT{p, 0, p + m_thumb.Width(), m_thumb.Height()};
}

bool CGuiSlider::InThumb(POINT point, int widen) const
{
    RECT r = ThumbRect();
    if (m_vertical)
    {
        r.top -= widen;
        r.bottom += widen;
    }
    else
    {
        r.left -= widen;
        r.right += widen;
    }
    return PtInRect(&r, point) != 0;
}

int CGuiSlider::PageDirection(POINT point) const
{
    const int p = m_model.ThumbOffset(Travel());
    const RECT thumb = ThumbRect();
    if (m_vertical)
    {
        if (point.y >= 0 && point.y < Travel() - p)
            return 1;
        if (point.y > thumb.bottom && point.y < GetHeight())
            return -1;
        return 0;
    }
    if (point.x >= 0 && point.x < p)
        return -1;
    if (point.x > thumb.right && point.x < GetWidth())
        return 1;
    return 0;
}

HCURSOR CGuiSlider::DragCursor() const
{
    return ValueControlCursor(m_vertical ? kCursorResizeVertical : kCursorMoveHorizontal);
}

void CGuiSlider::Send(int phase)
{
    TSliderNotification n{m_controlId, m_model.GetValue(), m_model.GetValue(), phase};
    SendNotification(kSliderValueChanged, &n);
}

bool CGuiSlider::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event)
{
    KYRGuiObject::OnMouse(code, point, keyFlags, event);
    switch (code)
    {
    case kGuiMouseEnter:
        if (InThumb(point, 0))
        {
            m_thumbHover = true;
            RECT r = ThumbRect();
            Invalidate(&r);
        }
        return true;
    case kGuiMouseMove:
        if (HasCapture())
        {
            const int d = m_vertical ? m_pressPoint.y - point.y : point.x - m_pressPoint.x;
            m_model.DragTo(d, Travel());
            Invalidate();
            Send(2);
            ApplyCursor(DragCursor());
            return true;
        }
        if (m_pressed)
            return true;
        {
            const bool hover = InThumb(point, 1);
            if (hover != m_thumbHover)
            {
                m_thumbHover = hover;
                RECT r = ThumbRect();
                InflateRect(&r, m_vertical ? 0 : 1, m_vertical ? 1 : 0);
                Invalidate(&r);
            }
            ApplyCursor(hover ? DragCursor() : GetWindowCursor());
        }
        return true;
    case kGuiMouseExit:
        if (!HasCapture())
        {
            m_thumbHover = false;
            RECT r = ThumbRect();
            Invalidate(&r);
        }
        return true;
    case kGuiMouseLeftDown:
        m_pressed = true;
        m_pressPoint = point;
        m_model.BeginDrag(IsFineDragKeyDown(keyFlags));
        if (InThumb(point, 0))
        {
            SetCapture();
            Send(1);
            ApplyCursor(DragCursor());
        }
        else if (point.y >= m_trackOffsetY && point.y <= m_trackOffsetY + m_trackHeight)
        {
            ApplyCursor(GetWindowCursor());
            m_model.PageStep(PageDirection(point), Travel());
            Send(3);
            Invalidate();
        }
        ShowPressTooltip(*this);
        return true;
    case kGuiMouseLeftUp:
    {
        m_pressed = false;
        const bool hover = InThumb(point, 0);
        if (hover != m_thumbHover)
        {
            m_thumbHover = hover;
            RECT r = ThumbRect();
            Invalidate(&r);
        }
        Send(3);
        EndPressTooltip(*this);
        if (HasCapture())
        {
            ApplyCursor(DragCursor());
            ReleaseCapture();
        }
        else
            ApplyCursor(GetWindowCursor());
        return true;
    }
    case kGuiMouseLeftDoubleClick:
    {
        const bool inBand = m_vertical ? point.x >= m_trackOffsetX && point.x <= m_trackOffsetX + m_trackWidth
                                       : point.y >= m_trackOffsetY && point.y <= m_trackOffsetY + m_trackHeight;
        if (inBand)
        {
            m_model.DoubleClick(InThumb(point, 0), PageDirection(point), Travel());
            Send(3);
            Invalidate();
        }
        ShowTooltipNow(*this);
        return true;
    }
    default:
        return false;
    }
}

bool CGuiSlider::GetTooltipText(POINT, char* text)
{
    std::string tip;
    const bool shown = m_model.GetTooltipText(tip);
    CopyTextCut(text, 256, tip.c_str());
    return shown;
}

void CGuiSlider::paint(juce::Graphics& g)
{
    const juce::Rectangle<int> bounds(0, 0, GetWidth(), GetHeight());
    auto stretch = [&](const SkinDrawable& image, int left, int top, int right, int bottom) {
        if (left > right)
            std::swap(left, right);
        const juce::Rectangle<int> r(left, top, right - left, bottom - top);
        if (image && r.intersects(bounds))
            DrawSkinImageStretched(g, image.get(), r.toFloat());
    };
    const int f = m_model.FillLength(TrackLength());
    const int tx = m_trackOffsetX, ty = m_trackOffsetY;
    if (m_vertical)
    {
        stretch(m_top, tx, 0, tx + m_trackWidth, m_top.Height());
        stretch(m_bottom, tx, m_trackHeight - m_bottom.Height(), tx + m_trackWidth, m_trackHeight);
        if (f != 0)
            stretch(m_fill ? m_fill : m_base, tx, m_trackHeight - f, tx + m_trackWidth, m_trackHeight - m_bottom.Height());
        stretch(m_base, tx, m_top.Height(), tx + m_trackWidth, m_trackHeight - f);
    }
    else
    {
        if (f != 0)
            stretch(m_fill ? m_fill : m_base, 0, ty, f, ty + m_trackHeight);
        stretch(m_base, f, ty, m_trackWidth, ty + m_trackHeight);
    }
    if (m_thumb)
    {
        const RECT r = ThumbRect();
        stretch(m_thumbHover && m_thumbHi ? m_thumbHi : m_thumb, r.left, r.top, r.right, r.bottom);
    }
}
