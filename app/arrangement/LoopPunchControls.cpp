#include "LoopPunchControls.h"

#include "TimeRuler.h"
#include "TransportServices.h"

#include "skin/CSkin.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoMgr.h"
#include "utilities/KeyText.h"
#include "utilities/LanguageStrings.h"
#include "valuecontrols/SimplePanels.h"

#include <algorithm>
#include <map>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int kHandleWidth = 9;
constexpr int kHandleHeight = 14;
constexpr int kPunchRowOffset = 15;

std::string KeyText(const char* format, const char* prefix)
{
    char key[128];
    std::snprintf(key, sizeof key, format, prefix);
    char text[256];
    MyLoadString(key, text, sizeof text);
    return text;
}

std::map<int, CSectionControl*>& LivingControls()
{
    static std::map<int, CSectionControl*> controls;
    return controls;
}

bool OnMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

} // namespace

// --- Handle line ---------------------------------------------------------------

CSectionHandleBody::CSectionHandleBody(juce::Colour colour) : KYRGuiObject(2, kSectionTallest), m_colour(colour)
{
    setName("Section Handle Body");
    SetLayer(CSectionHandle::kBodyLayer);
    setInterceptsMouseClicks(false, false);
    setOpaque(true);
}

void CSectionHandleBody::paint(juce::Graphics& g)
{
    g.setColour(m_colour);
    g.fillRect(g.getClipBounds());
}

// --- Handle --------------------------------------------------------------------

CSectionHandle::CSectionHandle(int side, const char* keyPrefix, ISectionHost* host, CSectionControl* owner)
    : KYRGuiObject(kHandleWidth + 6, kHandleHeight), m_side(side), m_host(host), m_owner(owner)
{
    setName(side == kStart ? "Section Start Handle" : "Section End Handle");
    m_label = KeyText(side == kStart ? "%sStart" : "%sEnd", keyPrefix);
    if (m_label.size() > 128)
        m_label.resize(128);
    m_colour = SkinSolidColour("section control color", juce::Colours::white);
    m_body = std::make_unique<CSectionHandleBody>(m_colour);
    SetLayer(kHandleLayer);
}

CSectionHandle::~CSectionHandle()
{
    if (m_body != nullptr && m_body->GetParent() != nullptr)
        m_body->GetParent()->RemoveChild(m_body.get(), false);
}

void CSectionHandle::ShowHandle()
{
    Show();
    m_body->Show();
}

void CSectionHandle::HideHandle()
{
    Hide();
    m_body->Hide();
}

double CSectionHandle::GetUnitsPerPixel() { return m_host->GetRuler().GetHost().GetMsPerPixel(); }

double CSectionHandle::PixelToRealTime(int pixel, bool snap)
{
    return m_host->GetRuler().GetHost().GetTempoMap().GetRealTime(PixelToTime(pixel, snap));
}

double CSectionHandle::PixelToTime(int pixel, bool snap)
{
    double time = pixel * GetUnitsPerPixel();
    if (!snap)
        return time;
    if (time <= 0.0)
        return 0.0;
    CTimeGrid& ruler = m_host->GetRuler();
    if (ruler.GetSnapSetting() != 0)
    {
        TempoMap& tempo = ruler.GetHost().GetTempoMap();
        time = tempo.GetTempoAdjustedTime(ruler.SnapTime(tempo.GetRealTime(time), false, 0, 1));
    }
    return time;
}

int CSectionHandle::TimeToPixel(double time) { return static_cast<int>(time / GetUnitsPerPixel()); }

int CSectionHandle::GetScrollX() { return m_host->GetBodyScrollX(); }

int CSectionHandle::GetScrollY() { return m_host->GetTrackPanelScrollY(); }

int CSectionHandle::GetGripOffset() const { return m_side == kEnd ? kHandleWidth + 1 : 0; }

void CSectionHandle::SetPosition(int x, int y)
{
    m_grip = x;
    KYRGuiObject::SetPosition(x - GetGripOffset(), y);
    if (m_body != nullptr)
        m_body->SetPosition(x, m_body->GetY());
}

void CSectionHandle::paint(juce::Graphics& g)
{
    const int grip = GetGripOffset();
    g.setColour(m_hovering || m_dragging ? m_colour.brighter(0.4f) : m_colour);
    juce::Path flag;
    const float left = m_side == kStart ? static_cast<float>(grip + 3) : 0.0f;
    if (m_side == kStart)
        flag.addTriangle(left - 3, 0, left + kHandleWidth, 0, left - 3, static_cast<float>(kHandleHeight));
    else
        flag.addTriangle(left, 0, left + kHandleWidth + 1, 0, left + kHandleWidth + 1, static_cast<float>(kHandleHeight));
    g.fillPath(flag);
    g.setColour(juce::Colours::black);
    g.fillRect(grip, 0, 2, getHeight());
}

int CSectionHandle::CandidateGrip(POINT point, bool& kept)
{
    const int contentX = point.x + GetX() + GetScrollX();
    int candidate = m_gripAtPress + (contentX - m_pressPoint.x);
    if (candidate < 0)
        candidate = 0;
    else
        candidate = std::clamp(candidate, m_minX, std::max(m_minX, m_maxX));
    const int pixel = TimeToPixel(PixelToTime(candidate, m_snap));
    kept = pixel < m_minX || pixel > m_maxX;
    return kept ? m_grip : pixel;
}

bool CSectionHandle::OnMouse(int code, POINT point, int, const juce::MouseEvent&)
{
    if (m_locked)
        return false;
    switch (code)
    {
    case kGuiMouseMove:
        if (m_dragging)
        {
            bool kept = false;
            SetPosition(CandidateGrip(point, kept), GetY());
            if (m_owner != nullptr)
                m_owner->FollowDrag(false);
            return true;
        }
        if (IsCaptureHeldElsewhere())
            return false;
        m_hovering = point.x >= 0 && point.y >= 0 && point.x < GetWidth() && point.y < GetHeight();
        setMouseCursor(m_hovering ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
        repaint();
        return m_hovering;
    case kGuiMouseLeftDown:
    {
        SendNotification(1023, reinterpret_cast<void*>(1));
        m_pressPoint = {point.x + GetX() + GetScrollX(), point.y + GetY() + GetScrollY()};
        if (point.x >= 0 && point.y >= 0 && point.x < GetWidth() && point.y < GetHeight())
        {
            m_dragging = true;
            m_gripAtPress = m_grip;
            setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
            SetCapture();
        }
        return true;
    }
    case kGuiMouseLeftUp:
    {
        SendNotification(1023, nullptr);
        if (!m_dragging)
            return true;
        bool kept = false;
        const int grip = CandidateGrip(point, kept);
        SetPosition(grip, GetY());
        TSectionChange change{this, PixelToRealTime(grip, !kept), m_owner != nullptr ? m_owner->GetIdentifier() : 0};
        m_dragging = false;
        ReleaseCapture();
        SendNotification(kNotifyHandleDropped, &change);
        return true;
    }
    case kGuiMouseExit:
        m_hovering = false;
        repaint();
        return false;
    case kGuiMouseEnter:
        repaint();
        return false;
    default:
        return false;
    }
}

bool CSectionHandle::GetTooltipText(POINT point, char* buffer)
{
    if (point.x < 0 || point.y < 0 || point.x >= GetWidth() || point.y >= GetHeight())
        return false;
    std::snprintf(buffer, 129, "%s", m_label.c_str());
    return true;
}

// --- Bar -----------------------------------------------------------------------

CSectionMiddle::CSectionMiddle(const std::string& name, ISectionHost* host, CSectionControl* owner)
    : KYRGuiObject(1, kBarHeight), m_name(name), m_host(host), m_owner(owner)
{
    setName("Section Middle");
    m_fill = SkinSolidColour("section control dragger color", juce::Colours::white);
    m_hoverText = SkinSolidColour("section control dragger hover text color", juce::Colours::white);
    m_outline = SkinSolidColour("section control dragger outline color", juce::Colours::white);
    setOpaque(true);
    SetLayer(kBarLayer);
}

void CSectionMiddle::paint(juce::Graphics& g)
{
    g.setColour(m_fill);
    g.fillAll();
    if (m_hover || m_dragging)
    {
        g.setColour(m_outline);
        g.fillRect(2, 0, 1, getHeight());
        g.fillRect(2, 0, getWidth() - 2, 1);
        g.fillRect(getWidth() - 1, 0, 1, getHeight());
    }
    g.setColour(m_hoverText);
    g.setFont(12.0f);
    g.drawText(m_name, getLocalBounds(), juce::Justification::centred, true);
}

double CSectionMiddle::BarTime(int x)
{
    CSectionHandle& handle = m_owner->GetStartHandle();
    return handle.PixelToTime(std::max(x, 2), true);
}

void CSectionMiddle::BeginBarDrag()
{
    m_pressed = true;
    m_dragging = false;
    m_xAtPress = GetX();
    m_widthAtPress = GetWidth();
    m_scrollAtPress = m_host->GetBodyScrollX();
}

void CSectionMiddle::DragBarBy(int screenDeltaX)
{
    if (!m_pressed)
        return;
    if (!m_dragging)
    {
        m_dragging = true;
        SendNotification(1023, reinterpret_cast<void*>(1));
    }
    const int x = m_xAtPress + screenDeltaX + (m_host->GetBodyScrollX() - m_scrollAtPress);
    const double time = BarTime(x);
    KYRGuiObject::SetPosition(m_owner->GetStartHandle().TimeToPixel(time), GetY());
    m_owner->FollowDrag(true);
}

void CSectionMiddle::EndBarDrag(int screenDeltaX)
{
    const bool dragged = m_dragging;
    m_pressed = m_dragging = false;
    if (!dragged)
        return;
    // The drop lands where the drag showed the bar (the same x, no 2-pixel shift).
    const int x = m_xAtPress + screenDeltaX + (m_host->GetBodyScrollX() - m_scrollAtPress);
    const double timeAdj = BarTime(x);
    TempoMap& tempo = m_host->GetRuler().GetHost().GetTempoMap();
    TSectionChange change{nullptr, tempo.GetRealTime(timeAdj), m_owner->GetIdentifier()};
    SendNotification(kNotifyRangeChanged, &change);
    SendNotification(1023, nullptr);
}

void CSectionMiddle::mouseDown(const juce::MouseEvent&)
{
    BeginBarDrag();
    SetCapture();
}

void CSectionMiddle::mouseDrag(const juce::MouseEvent& event)
{
    beginDragAutoRepeat(50);
    DragBarBy(event.getScreenX() - event.getMouseDownScreenX());
}

void CSectionMiddle::mouseUp(const juce::MouseEvent& event)
{
    beginDragAutoRepeat(0);
    EndBarDrag(event.getScreenX() - event.getMouseDownScreenX());
    ReleaseCapture();
}

void CSectionMiddle::mouseDoubleClick(const juce::MouseEvent&)
{
    m_host->SelectTimeSpan(m_owner->GetStart(), m_owner->GetEnd());
}

void CSectionMiddle::mouseEnter(const juce::MouseEvent&)
{
    m_hover = true;
    repaint();
}

void CSectionMiddle::mouseExit(const juce::MouseEvent&)
{
    m_hover = false;
    repaint();
}

// --- Control -------------------------------------------------------------------

CSectionControl::CSectionControl(int identifier, const char* keyPrefix, transport::SectionRange& range,
                                 ISectionHost& host)
    : m_identifier(identifier),
      m_prefix(keyPrefix),
      m_range(range),
      m_host(host),
      m_alive(std::make_shared<std::atomic<bool>>(true))
{
    m_name = KeyText("%sName", keyPrefix);
    m_shadeColour = SkinSolidColour("default-shade-color", juce::Colours::white);
    m_startHandle = std::make_unique<CSectionHandle>(CSectionHandle::kStart, keyPrefix, &host, this);
    m_endHandle = std::make_unique<CSectionHandle>(CSectionHandle::kEnd, keyPrefix, &host, this);
    m_middle = std::make_unique<CSectionMiddle>(m_name, &host, this);
    CTimeGrid& ruler = host.GetRuler();
    ruler.AddChild(m_startHandle.get(), 0, 0);
    ruler.AddChild(m_endHandle.get(), 0, 0);
    ruler.AddChild(m_middle.get(), 0, 0);
    if (KYRGuiObject* body = host.GetTrackBodyContainer())
    {
        body->AddChild(m_startHandle->GetBody(), 0, 0);
        body->AddChild(m_endHandle->GetBody(), 0, 0);
    }
    m_startHandle->HideHandle();
    m_endHandle->HideHandle();
    m_middle->Hide();
    m_startHandle->AddObserver(this);
    m_endHandle->AddObserver(this);
    m_middle->AddObserver(this);
    LivingControls()[identifier] = this;
}

CSectionControl* CSectionControl::FindControl(int identifier)
{
    auto it = LivingControls().find(identifier);
    return it != LivingControls().end() ? it->second : nullptr;
}

CSectionControl::~CSectionControl()
{
    m_alive->store(false);
    if (FindControl(m_identifier) == this)
        LivingControls().erase(m_identifier);
    DeleteShades();
    m_startHandle->RemoveObserver(this);
    m_endHandle->RemoveObserver(this);
    m_middle->RemoveObserver(this);
    for (KYRGuiObject* child : {static_cast<KYRGuiObject*>(m_startHandle.get()),
                                static_cast<KYRGuiObject*>(m_endHandle.get()), static_cast<KYRGuiObject*>(m_middle.get())})
        if (child->GetParent() != nullptr)
            child->GetParent()->RemoveChild(child, false);
    RemoveAllObservers();
}

double CSectionControl::GetStart() const { return m_range.GetStart(); }
double CSectionControl::GetEnd() const { return m_range.GetEnd(); }
bool CSectionControl::IsShown() const { return m_range.IsShown(); }

void CSectionControl::RunOnMessageThread(std::function<void()> work)
{
    if (OnMessageThread())
    {
        work();
        return;
    }
    std::shared_ptr<std::atomic<bool>> alive = m_alive;
    juce::MessageManager::callAsync([alive, work = std::move(work)] {
        if (alive->load())
            work();
    });
}

bool CSectionControl::SetRange(double start, double end, bool keepMinimumLength, bool recordUndo)
{
    if (keepMinimumLength && end - start < m_minimumLength)
        end = start + m_minimumLength;
    const double oldStart = m_range.GetStart();
    const double oldEnd = m_range.GetEnd();
    const bool changed = start != oldStart || end != oldEnd;
    if (changed && recordUndo)
    {
        // A range never set returns to 0..2000 on undo.
        const double endBefore = oldStart == 0.0 && oldEnd <= 40.0 ? 2000.0 : oldEnd;
        auto record = [this, oldStart, start, endBefore, end] {
            CUndoMgr& undo = m_host.GetUndoManager();
            undo.NextUndoSet((LoadKeyText("UNDO_ChangeSection") + " " + m_name).c_str());
            undo.AddUndoNode(new CSectionUndo(CSectionUndo::kRangeChange, false, oldStart, start, endBefore, end, m_identifier));
        };
        RunOnMessageThread(record);
    }
    m_range.SetRange(start, end);
    Relayout();
    if (changed)
        RunOnMessageThread([this] { SendRangeChanged(); });
    return changed;
}

void CSectionControl::SendRangeChanged()
{
    TSectionChange change{nullptr, m_range.GetStart(), m_identifier};
    SendNotification(kNotifyRangeChanged, &change);
}

void CSectionControl::SetShown(bool show, bool recordUndo, bool newUndoSet)
{
    if (recordUndo)
    {
        RunOnMessageThread([this, show, newUndoSet] {
            CUndoMgr& undo = m_host.GetUndoManager();
            if (newUndoSet)
                undo.NextUndoSet((LoadKeyText(show ? "UNDO_SectionShow" : "UNDO_SectionHide") + " " + m_name).c_str());
            undo.AddUndoNode(new CSectionUndo(CSectionUndo::kShowHide, show, 0, 0, 0, 0, m_identifier));
        });
    }
    m_range.Show(show);
    if (show)
        m_activated = true;
    RunOnMessageThread([this, show] { ApplyShownOnMessageThread(show); });
}

void CSectionControl::ApplyShownOnMessageThread(bool show)
{
    if (show)
    {
        m_startHandle->ShowHandle();
        m_endHandle->ShowHandle();
        m_middle->Show();
        if (m_shades[0] == nullptr)
            MakeShades();
        Relayout();
    }
    else
    {
        m_startHandle->HideHandle();
        m_endHandle->HideHandle();
        m_middle->Hide();
        DeleteShades();
    }
    SendNotification(kNotifyRangeShown, reinterpret_cast<void*>(static_cast<std::intptr_t>(m_identifier)));
}

void CSectionControl::MakeShades()
{
    KYRGuiObject* body = m_host.GetTrackBodyContainer();
    if (body == nullptr)
        return;
    const int count = m_shadeOutside ? 2 : 1;
    for (int i = 0; i < count; ++i)
    {
        auto shade = std::make_unique<CAlphaRect>(
            RGB(m_shadeColour.getRed(), m_shadeColour.getGreen(), m_shadeColour.getBlue()), m_shadeOpacity);
        shade->setName("Section Shade");
        shade->SetLayer(CSectionHandle::kBodyLayer);
        shade->setInterceptsMouseClicks(false, false);
        shade->SetSize(1, kSectionTallest);
        m_shades[i] = std::move(shade);
        body->AddFloatingChild(m_shades[i].get(), 0, 0);
    }
}

void CSectionControl::DeleteShades()
{
    for (auto& shade : m_shades)
    {
        if (shade != nullptr && shade->GetParent() != nullptr)
            shade->GetParent()->RemoveChild(shade.get(), false);
        shade.reset();
    }
}

int CSectionControl::GetShadeCount() const { return (m_shades[0] != nullptr) + (m_shades[1] != nullptr); }

KYRGuiObject* CSectionControl::GetShade(int index) const
{
    return index >= 0 && index < 2 ? m_shades[index].get() : nullptr;
}

void CSectionControl::LayoutShades(int startPixel, int endPixel)
{
    if (m_shadeOutside)
    {
        if (m_shades[0] != nullptr)
        {
            m_shades[0]->SetPosition(0, 0);
            m_shades[0]->SetSize(std::max(1, startPixel), kSectionTallest);
        }
        if (m_shades[1] != nullptr)
        {
            m_shades[1]->SetPosition(endPixel, 0);
            m_shades[1]->SetSize(kSectionTallest, kSectionTallest);
        }
    }
    else if (m_shades[0] != nullptr)
    {
        m_shades[0]->SetPosition(startPixel + 2, 0);
        m_shades[0]->SetSize(std::max(1, endPixel - startPixel - 2), kSectionTallest);
    }
}

void CSectionControl::Relayout()
{
    RunOnMessageThread([this] {
        TempoMap& tempo = m_host.GetRuler().GetHost().GetTempoMap();
        const int startPixel = m_startHandle->TimeToPixel(tempo.GetTempoAdjustedTime(m_range.GetStart()));
        const int endPixel = m_endHandle->TimeToPixel(tempo.GetTempoAdjustedTime(m_range.GetEnd()));
        m_startHandle->SetPosition(startPixel, m_startHandle->GetY());
        m_endHandle->SetPosition(endPixel, m_endHandle->GetY());
        const int distance =
            std::max(3, static_cast<int>(m_minimumLength / m_startHandle->GetUnitsPerPixel()));
        m_startHandle->SetLimits(0, endPixel - distance);
        m_endHandle->SetLimits(startPixel + distance, kSectionTallest);
        m_middle->KYRGuiObject::SetPosition(m_startHandle->GetGrip(), m_middle->GetY());
        m_middle->SetSize(std::max(1, m_endHandle->GetGrip() - m_startHandle->GetGrip()), CSectionMiddle::kBarHeight);
        LayoutShades(startPixel, endPixel);
    });
}

void CSectionControl::FollowDrag(bool barDragged)
{
    if (barDragged)
    {
        const int start = m_middle->GetX();
        const int end = start + m_middle->GetWidthAtPress();
        m_startHandle->SetPosition(start, m_startHandle->GetY());
        m_endHandle->SetPosition(end, m_endHandle->GetY());
        LayoutShades(start, end);
    }
    else
    {
        const int start = m_startHandle->GetGrip();
        const int end = m_endHandle->GetGrip();
        m_middle->KYRGuiObject::SetPosition(start, m_middle->GetY());
        m_middle->SetSize(std::max(1, end - start), CSectionMiddle::kBarHeight);
        LayoutShades(start, end);
    }
}

void CSectionControl::SetLocked(bool locked)
{
    m_locked = locked;
    m_startHandle->SetLocked(locked);
    m_endHandle->SetLocked(locked);
    m_range.SetLocked(locked);
}

void CSectionControl::SetRow(int row)
{
    m_row = row;
    const int y = row == 1 ? kPunchRowOffset : 0;
    m_startHandle->SetPosition(m_startHandle->GetGrip(), y);
    m_endHandle->SetPosition(m_endHandle->GetGrip(), y);
    m_middle->KYRGuiObject::SetPosition(m_middle->GetX(), y);
}

void CSectionControl::SetShading(bool outside, juce::Colour colour, int opacity)
{
    const bool had = m_shades[0] != nullptr;
    DeleteShades();
    m_shadeOutside = outside;
    m_shadeColour = colour;
    m_shadeOpacity = std::clamp(opacity, 0, 255);
    if (had)
    {
        MakeShades();
        Relayout();
    }
}

void CSectionControl::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kNotifyHandleDropped, kNotifyRangeChanged, 1023, -1);
}

void CSectionControl::Notify(int message, void* data, Observable* from)
{
    if (message == 1023)
    {
        SendNotification(1023, data);
        return;
    }
    const auto* change = static_cast<const TSectionChange*>(data);
    if (change == nullptr)
        return;
    const double start = m_range.GetStart();
    const double end = m_range.GetEnd();
    if (message == kNotifyHandleDropped && from == m_startHandle.get())
        SetRange(std::max(0.0, std::min(change->time, end - m_minimumLength)), end, true, true);
    else if (message == kNotifyHandleDropped && from == m_endHandle.get())
        SetRange(start, std::max(change->time, start + m_minimumLength), true, true);
    else if (message == kNotifyRangeChanged && from == m_middle.get())
        SetRange(change->time, change->time + (end - start), true, true);
}

// --- Undo ----------------------------------------------------------------------

CSectionUndo::CSectionUndo(int recordKind, bool isShown, double sb, double sa, double eb, double ea, int id)
    : kind(recordKind), shown(isShown), startBefore(sb), startAfter(sa), endBefore(eb), endAfter(ea), identifier(id)
{
}

CUndoAtom* CSectionUndo::Clone()
{
    return new CSectionUndo(kind, shown, startBefore, startAfter, endBefore, endAfter, identifier);
}

void CSectionUndo::Apply(bool redo)
{
    CSectionControl* control = CSectionControl::FindControl(identifier);
    if (control == nullptr)
        return;
    if (kind == kRangeChange)
        control->SetRange(redo ? startAfter : startBefore, redo ? endAfter : endBefore, true, false);
    else
        control->SetShown(redo ? shown : !shown, false, false);
}
