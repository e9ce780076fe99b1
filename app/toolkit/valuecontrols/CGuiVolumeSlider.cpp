#include "valuecontrols/CGuiVolumeSlider.h"

#include "utilities/Observable.h"

#include <algorithm>

CGuiVolumeSlider::CGuiVolumeSlider(IValueControlOwner* owner, Observable* project)
    : KYRGuiControl(kControlId, 1, 1), MidiLearnControl(owner), m_project(project),
      m_model(GetDecibelDisplayPreference())
{
    setBufferedToImage(true);
    const char* skin = "mixerslider";
    m_base.LoadElement("%s-base", skin);
    m_top.LoadElement("%s-top", skin);
    m_bottom.LoadElement("%s-bottom", skin);
    m_sound.LoadElement("%s-sound", skin);
    m_thumb.LoadElement("%s-slider", skin);
    m_thumbHi.LoadElement("%s-slider-hi", skin);
    const int width = m_thumb.Width();
    const int height = m_base.Height();
    m_yOffset = (height - m_base.Height()) / 2;
    m_xOffset = (width - m_base.Width()) / 2;
    m_length = m_base.Height();
    SetTransparent(true);
    SetSize(std::max(width, 1), std::max(height, 1));
    if (m_project)
        m_project->AddObserver(this);
}

CGuiVolumeSlider::~CGuiVolumeSlider()
{
    if (m_project)
        m_project->RemoveObserver(this);
}

void CGuiVolumeSlider::SetValue(double gain)
{
    m_model.SetValue(gain);
    Invalidate();
}

void CGuiVolumeSlider::SetSize(int width, int height)
{
    if (width == GetWidth() && height == GetHeight() && m_length == height)
        return;
    m_length = height;
    KYRGuiObject::SetSize(width, height);
}

void CGuiVolumeSlider::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kNotifyDecibelDisplayChanged, -1);
}

void CGuiVolumeSlider::Notify(int message, void*, Observable*)
{
    if (message != kNotifyDecibelDisplayChanged)
        return;
    m_model.SetDecibelDisplay(GetDecibelDisplayPreference());
    Invalidate();
}

bool CGuiVolumeSlider::IsMovable() const
{
    IValueControlOwner* owner = GetOwnerTrack();
    return owner ? owner->IsVolumeMovable() : true;
}

RECT CGuiVolumeSlider::ThumbRect(bool hoverOffset) const
{
    const int travel = Travel();
    int o = m_model.ThumbOffset(travel);
    if (hoverOffset)
        o = static_cast<int>((m_model.ClampedPosition() - m_model.GetMinPosition()) * m_model.PixelsPerUnit(travel));
    return RECT{0, m_length - o - m_thumb.Height(), m_thumb.Width(), m_length - o};
}

int CGuiVolumeSlider::PageDirection(POINT point) const
{
    const RECT thumb = ThumbRect();
    if (point.y >= 0 && point.y < thumb.top)
        return 1;
    if (point.y > thumb.bottom && point.y < GetHeight())
        return -1;
    return 0;
}

void CGuiVolumeSlider::Send(int phase)
{
    TSliderNotification n{kControlId, m_model.GetGain(), m_model.GetDisplayValue(), phase};
    SendNotification(kSliderValueChanged, &n);
}

void CGuiVolumeSlider::SetHover(bool hover)
{
    if (hover == m_thumbHover)
        return;
    m_thumbHover = hover;
    RECT r = ThumbRect(true);
    InflateRect(&r, 0, 1);
    Invalidate(&r);
}

bool CGuiVolumeSlider::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event)
{
    if (HandleLearnMouse(*this, code))
        return true;
    KYRGuiObject::OnMouse(code, point, keyFlags, event);
    const HCURSOR drag = ValueControlCursor(kCursorResizeVertical);
    switch (code)
    {
    case kGuiMouseMove:
        if (HasCapture())
        {
            if (!IsMovable())
                return true;
            m_model.DragTo(m_pressPoint.y - point.y, Travel());
            Invalidate();
            Send(2);
            ApplyCursor(drag);
            return true;
        }
        if (IsMovable())
        {
            RECT r = ThumbRect(true);
            InflateRect(&r, 0, 1);
            SetHover(PtInRect(&r, point) != 0);
            if (m_thumbHover)
                ApplyCursor(drag);
        }
        return true;
    case kGuiMouseEnter:
    {
        const RECT r = ThumbRect(true);
        if (PtInRect(&r, point))
            SetHover(true);
        return true;
    }
    case kGuiMouseExit:
        if (!HasCapture())
            SetHover(false);
        return true;
    case kGuiMouseLeftDown:
    {
        const bool movable = IsMovable();
        m_pressPoint = point;
        m_model.BeginDrag(IsFineDragKeyDown(keyFlags));
        const RECT thumb = ThumbRect();
        if (PtInRect(&thumb, point))
        {
            SetCapture();
            if (movable)
            {
                Send(1);
                ApplyCursor(drag);
            }
        }
        else if (point.y >= m_yOffset && point.y <= m_yOffset + m_base.Height() && movable)
        {
            m_model.PageStep(PageDirection(point), Travel());
            Send(3);
            Invalidate();
        }
        ShowPressTooltip(*this);
        return true;
    }
    case kGuiMouseLeftUp:
    {
        const RECT thumb = ThumbRect();
        SetHover(PtInRect(&thumb, point) != 0);
        Send(3);
        EndPressTooltip(*this);
        if (HasCapture())
        {
            ApplyCursor(drag);
            ReleaseCapture();
        }
        return true;
    }
    case kGuiMouseLeftDoubleClick:
        if (point.y >= m_yOffset && point.y <= m_yOffset + m_base.Height() && IsMovable())
        {
            const RECT thumb = ThumbRect();
            m_model.DoubleClick(PtInRect(&thumb, point) != 0, PageDirection(point), Travel());
            Send(3);
            Invalidate();
        }
        ShowTooltipNow(*this);
        return true;
    default:
        return false;
    }
}

bool CGuiVolumeSlider::GetTooltipText(POINT, char* text)
{
    CopyTextCut(text, 1024, m_model.GetTooltipText().c_str());
    return true;
}

void CGuiVolumeSlider::paint(juce::Graphics& g)
{
    const int L = m_length;
    const float yScale = m_base.Height() > 0 ? static_cast<float>(L) / m_base.Height() : 1.0f;
    const float soundScale = m_sound.Height() > 0 ? static_cast<float>(L) / m_sound.Height() : 1.0f;
    const int x = m_xOffset, w = m_base.Width();
    DrawSkinImage(g, m_top.get(), static_cast<float>(x), 0.0f);
    DrawSkinImage(g, m_bottom.get(), static_cast<float>(x), static_cast<float>(L - m_bottom.Height()));
    const double range = m_model.GetMaxPosition() - m_model.GetMinPosition();
    const int F = range > 0.0 ? static_cast<int>(L * (m_model.ClampedPosition() - m_model.GetMinPosition()) / range) : 0;
    if (F > 0)
    {
        const juce::Rectangle<int> filled(x, L - F, w, F - m_bottom.Height());
        if (m_sound)
            DrawSkinImageClipped(g, m_sound.get(), static_cast<float>(x), static_cast<float>(L - F), filled, soundScale);
        else
            DrawSkinImageClipped(g, m_base.get(), static_cast<float>(x), static_cast<float>(L - F), filled, yScale);
    }
    const juce::Rectangle<int> unfilled(x, m_top.Height(), w, L - F - m_top.Height());
    DrawSkinImageClipped(g, m_base.get(), static_cast<float>(x), static_cast<float>(m_top.Height()), unfilled, yScale);
    const SkinDrawable& thumb = m_thumbHover && m_thumbHi ? m_thumbHi : m_thumb;
    if (thumb)
    {
        const RECT r = ThumbRect();
        DrawSkinImageClipped(g, thumb.get(), static_cast<float>(r.left), static_cast<float>(r.top),
                             juce::Rectangle<int>(r.left, r.top, r.right - r.left, r.bottom - r.top));
    }
    PaintLearnOverlay(g, GetLocalRectAlt());
}
