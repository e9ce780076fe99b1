#include "valuecontrols/CPanSlider.h"

#include <algorithm>

CPanSlider::CPanSlider(int controlId, const char* skinName, IValueControlOwner* owner)
    : KYRGuiControl(controlId, 1, 1), MidiLearnControl(owner)
{
    setName("Pan slider");
    m_base.LoadElement("%s-base", skinName);
    m_sound.LoadElement("%s-sound", skinName);
    m_thumb.LoadElement("%s-slider", skinName);
    m_thumbHi.LoadElement("%s-slider-hi", skinName);
    m_locked.LoadElement("%s-thumb-locked", skinName);
    m_lockedHi.LoadElement("%s-thumb-locked-hi", skinName);
    m_yOffset = (m_thumb.Height() - m_base.Height()) / 2;
    m_model.normalDragDivisor = 3.0;
    m_model.fineDragDivisor = 5.0;
    m_model.SetGeometry(m_base.Width(), m_thumb.Width());
    SetTransparent(true);
    SetSize(std::max(1, m_base.Width()), std::max(1, m_thumb.Height()));
}

CPanSlider::~CPanSlider() = default;

bool CPanSlider::IsMovable() const
{
    if (IValueControlOwner* owner = GetOwnerTrack())
        return owner->IsPanMovable();
    return !locked || lockOverride;
}

RECT CPanSlider::ThumbRect() const
{
    const int x = m_model.ThumbX();
    return RECT{x, 0, x + m_thumb.Width(), m_thumb.Height()};
}

void CPanSlider::SendPan(int phase)
{
    TValueNotification n{m_controlId, m_model.pan, phase};
    SendNotification(kPanChanged, &n);
}

void CPanSlider::SendGesture(bool pressed)
{
    TGestureNotification n{m_controlId, static_cast<std::uint8_t>(pressed ? 1 : 0)};
    SendNotification(kPanGesture, &n);
}

void CPanSlider::SetHover(bool hover, const RECT& area)
{
    if (hover == m_thumbHover)
        return;
    m_thumbHover = hover;
    Invalidate(&area);
}

bool CPanSlider::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event)
{
    if (HandleLearnMouse(*this, code))
        return true;
    KYRGuiObject::OnMouse(code, point, keyFlags, event);
    const HCURSOR drag = ValueControlCursor(kCursorMoveHorizontal);
    const bool inBaseRows = point.y >= m_yOffset && point.y <= m_yOffset + m_base.Height();
    switch (code)
    {
    case kGuiMouseMove:
        if (HasCapture())
        {
            const bool movable = IsMovable();
            m_model.DragTo(point.x - m_pressPoint.x, movable);
            Invalidate();
            SendPan(2);
            if (movable)
                ApplyCursor(GetWindowCursor());
            return true;
        }
        if (!m_pressed)
        {
            RECT r = ThumbRect();
            r.left -= 1;
            SetHover(PtInRect(&r, point) != 0, r);
            ApplyCursor(m_thumbHover && IsMovable() ? drag : GetWindowCursor());
        }
        return true;
    case kGuiMouseEnter:
    {
        m_pressed = false;
        const RECT r = ThumbRect();
        if (PtInRect(&r, point))
            SetHover(true, r);
        return true;
    }
    case kGuiMouseExit:
        if (!HasCapture())
            SetHover(false, ThumbRect());
        return true;
    case kGuiMouseLeftDown:
    {
        m_model.BeginPress(IsFineDragKeyDown(keyFlags));
        m_pressed = true;
        m_thumbPressed = false;
        m_pressPoint = point;
        const RECT thumb = ThumbRect();
        if (PtInRect(&thumb, point))
        {
            SendPan(1);
            SendGesture(true);
            if (IsMovable())
                ApplyCursor(drag);
            m_thumbPressed = true;
        }
        else if (inBaseRows && IsMovable())
        {
            int direction = 0;
            if (point.x >= 0 && point.x < thumb.left)
                direction = -1;
            else if (point.x > thumb.right && point.x < GetWidth())
                direction = 1;
            if (direction != 0)
            {
                m_model.PageStep(direction, point.x);
                SendPan(1);
                SendGesture(true);
            }
            SendPan(3);
            Invalidate();
        }
        SetCapture();
        ShowPressTooltip(*this);
        return true;
    }
    case kGuiMouseLeftUp:
    {
        m_pressed = false;
        const RECT thumb = ThumbRect();
        SetHover(PtInRect(&thumb, point) != 0, thumb);
        SendPan(3);
        SendGesture(false);
        EndPressTooltip(*this);
        if (HasCapture())
        {
            ApplyCursor(m_thumbPressed ? drag : GetWindowCursor());
            ReleaseCapture();
        }
        return true;
    }
    case kGuiMouseLeftDoubleClick:
        if (inBaseRows && IsMovable())
        {
            const RECT thumb = ThumbRect();
            m_model.DoubleClick(m_thumbPressed, point.x >= 0 && point.x < thumb.left ? -1 : 1);
            ApplyCursor(GetWindowCursor());
            SendPan(3);
            Invalidate();
        }
        ShowTooltipNow(*this);
        return true;
    default:
        return false;
    }
}

bool CPanSlider::GetTooltipText(POINT, char* text)
{
    CopyTextCut(text, 256, m_model.GetTooltipText().c_str());
    return true;
}

void CPanSlider::paint(juce::Graphics& g)
{
    const auto clip = g.getClipBounds();
    DrawSkinImage(g, m_base.get(), 0.0f, static_cast<float>(m_yOffset));
    const int centre = m_base.Width() / 2;
    const int end = m_model.BarEnd();
    if (end != centre && m_sound)
        DrawSkinImageClipped(g, m_sound.get(), 0.0f, static_cast<float>(m_yOffset),
                             juce::Rectangle<int>(std::min(centre, end), m_yOffset, std::abs(end - centre),
                                                  m_base.Height()));
    if (m_thumb)
    {
        const bool movable = IsMovable();
        const SkinDrawable* thumb = &m_thumb;
        if (m_thumbHover && movable && m_thumbHi)
            thumb = &m_thumbHi;
        if (locked)
        {
            if (m_thumbHover && movable && m_lockedHi)
                thumb = &m_lockedHi;
            else if (m_locked)
                thumb = &m_locked;
        }
        const int x = m_model.PaintThumbX();
        if (juce::Rectangle<int>(x, 0, thumb->Width(), thumb->Height()).intersects(clip))
            DrawSkinImage(g, thumb->get(), static_cast<float>(x), 0.0f);
    }
    PaintLearnOverlay(g, GetLocalRectAlt());
}
