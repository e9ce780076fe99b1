#include "RulerMarkerWidget.h"

#include "TimeRuler.h"
#include "UndoSets.h"

#include "skin/ToolkitSettings.h"
#include "tonehub/tempo/BeatMap.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
const char* const kScaleShortKeys[] = {"PLVS_Chromatic_Short",      "PLVS_Major_Short",         "PLVS_Minor_Short",
                                       "PLVS_PentatonicMajor_Short", "PLVS_PentatonicMinor_Short", "PLVS_Dorian_Short",
                                       "PLVS_Mixolydian_Short",     "PLVS_HarmonicMinor_Short", "PLVS_Blues_Short",
                                       nullptr,                     "PLVS_Drums_Short"};
const juce::Colour kStemGrey(0xFFC8C8C8);
} // namespace

// --- Line over the tracks ------------------------------------------------------

CTrackerBodyObj::CTrackerBodyObj(CTrackMarker* marker) : KYRGuiObject(2, 67108864), m_marker(marker)
{
    setName("Tracker Body Obj");
    SetLayer(kLayer);
    setInterceptsMouseClicks(false, false);
    setOpaque(true);
}

void CTrackerBodyObj::paint(juce::Graphics& g)
{
    const juce::Rectangle<int> clip = g.getClipBounds();
    g.setColour(m_marker->GetColour().withAlpha(0.8f));
    g.fillRect(0, clip.getY(), 1, clip.getHeight());
    g.setColour(kStemGrey.withAlpha(0.8f));
    g.fillRect(1, clip.getY(), 1, clip.getHeight());
}

// --- Marker widget -------------------------------------------------------------

CTrackMarker::CTrackMarker(ITrackMarkerHost& host, std::int32_t eventID)
    : KYRGuiObject(kImageWidth + 2, CTimeGrid::kRulerHeight), m_host(host), m_eventID(eventID)
{
    setName("Track Marker");
    m_bodyLine = std::make_unique<CTrackerBodyObj>(this);
    SetMarkerData(0);
    if (KYRGuiObject* area = m_host.GetTrackArea())
        area->AddChild(m_bodyLine.get(), GetX(), 0);
}

CTrackMarker::~CTrackMarker()
{
    if (m_bodyLine != nullptr && m_bodyLine->GetParent() != nullptr)
        m_bodyLine->GetParent()->RemoveChild(m_bodyLine.get(), false);
    RemoveAllObservers();
}

std::string CTrackMarker::MakeLabel(const TRulerMarkerRecord& record)
{
    const TempoEvent& e = record.event;
    if (!e.IsTempoChange && !e.IsKeyChange && !e.IsTimeSigChange)
        return record.data.name;
    char tempo[32] = "", signature[32] = "";
    if (e.IsTempoChange)
        std::snprintf(tempo, sizeof tempo, "%.1f ", e.Tempo);
    if (e.IsTimeSigChange)
        std::snprintf(signature, sizeof signature, "%d/%d ", e.Numerator, e.Denominator);
    std::string key;
    if (e.IsKeyChange)
    {
        char name[40] = "";
        GetKeyStr(name, e.Key, true, false);
        key = name;
        const int scale = static_cast<int>(e.Scale);
        if (scale > 0 && scale < 11 && kScaleShortKeys[scale] != nullptr && !key.empty())
        {
            char shortName[64] = "";
            MyLoadString(kScaleShortKeys[scale], shortName, sizeof shortName);
            key += std::string(" (") + shortName + ")";
        }
    }
    return std::string(record.data.name) + "\n" + tempo + signature + key;
}

void CTrackMarker::SetMarkerData(std::int32_t eventID)
{
    if (eventID != 0)
        m_eventID = eventID;
    CRulerMarkers& markers = m_host.GetMarkers();
    if (markers.GetMarkerByID(m_eventID, m_record) < 0)
        return;
    m_label = MakeLabel(m_record);
    m_isTimeSignature = m_record.event.IsTimeSigChange;
    SetLayer(static_cast<int>(m_record.data.time));
    const juce::Font font = gGuiToolkit.controlFont.withHeight(10.0f);
    int textWidth = 0;
    for (const juce::String& line : juce::StringArray::fromLines(juce::String::fromUTF8(m_label.c_str())))
        textWidth = std::max(textWidth, font.getStringWidth(line));
    m_labelWidth = textWidth;
    SetSize(kImageWidth + 2 + m_labelWidth, CTimeGrid::kRulerHeight);
    repaint();
}

void CTrackMarker::SetLabelWidth(int pixels)
{
    const int room = std::max(0, pixels - kImageWidth + 2);
    const juce::Font font = gGuiToolkit.controlFont.withHeight(10.0f);
    int textWidth = 0;
    for (const juce::String& line : juce::StringArray::fromLines(juce::String::fromUTF8(m_label.c_str())))
        textWidth = std::max(textWidth, font.getStringWidth(line));
    m_labelWidth = std::min(textWidth, room);
    SetSize(kImageWidth + m_labelWidth + 2, GetHeight());
}

void CTrackMarker::SetPosition(int x, int y)
{
    KYRGuiObject::SetPosition(x, y);
    if (m_bodyLine != nullptr)
        m_bodyLine->SetPosition(x, m_bodyLine->GetY());
}

bool CTrackMarker::hitTest(int x, int y)
{
    if (x >= 0 && x < kImageWidth && y >= 0 && y < kImageHeight)
        return true;
    return m_record.data.time > 0.0 && x <= 2 && y < GetHeight() * 2 / 3;
}

void CTrackMarker::paint(juce::Graphics& g)
{
    const juce::Rectangle<int> clip = g.getClipBounds();
    const juce::Colour colour = GetColour().withAlpha(1.0f);
    g.setColour(colour.withAlpha(0.8f));
    g.fillRect(0, clip.getY(), 1, clip.getHeight());
    g.setColour(kStemGrey.withAlpha(0.8f));
    g.fillRect(1, clip.getY(), 1, clip.getHeight());
    juce::Path flag;
    flag.addTriangle(0, 0, kImageWidth, kImageHeight / 2.0f, 0, kImageHeight);
    g.setColour(colour);
    g.fillPath(flag);
    if (m_labelWidth > 0)
    {
        g.setColour(gGuiToolkit.defaultTextColour.isTransparent() ? juce::Colours::white : gGuiToolkit.defaultTextColour);
        g.setFont(gGuiToolkit.controlFont.withHeight(10.0f));
        g.drawMultiLineText(juce::String::fromUTF8(m_label.c_str()), kImageWidth + 2, 8, m_labelWidth);
    }
}

int CTrackMarker::IndexOfMarker()
{
    TRulerMarkerRecord record;
    return m_host.GetMarkers().GetMarkerByID(m_eventID, record);
}

bool CTrackMarker::OnDraggablePart(POINT point) const
{
    const bool inImage = point.x >= 0 && point.x < kImageWidth && point.y >= 0 && point.y < kImageHeight;
    const bool onStem = point.x >= 0 && point.x <= 2 && point.y >= 0 && point.y < GetHeight();
    return inImage || onStem;
}

bool CTrackMarker::OtherMarkerAt(double real, bool wholeMs)
{
    CRulerMarkers& markers = m_host.GetMarkers();
    const int count = markers.GetMarkerCount();
    for (int i = 0; i < count; ++i)
    {
        TRulerMarkerRecord other;
        if (!markers.GetMarkerAtIndex(i, other) || other.event.ID == m_eventID)
            continue;
        const double t = other.event.Time;
        if (wholeMs ? std::trunc(t) == std::trunc(real) : t == real)
            return true;
    }
    return false;
}

bool CTrackMarker::DropPlace(int pointX, int& pixel, double& real)
{
    CTimeGrid& ruler = m_host.GetRuler();
    const double z = ruler.GetHost().GetMsPerPixel();
    const int contentX = pointX + GetX() + m_host.GetTrackAreaScrollX();
    const int candidate = std::max(0, m_pixelAtPress + (contentX - m_pressContentX));
    const double adj = ruler.SnapAdjustedTime(candidate * z, false, 0, real, 1);
    pixel = static_cast<int>(adj / z);
    return !OtherMarkerAt(real, false);
}

bool CTrackMarker::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent&)
{
    m_host.GetRuler().SuspendSnapForModifiers(keyFlags);
    if (m_host.IsRecording())
        return false;
    const bool movable = !m_isTimeSignature && m_record.data.time != 0.0;
    switch (code)
    {
    case kGuiMouseMove:
    {
        m_hover = movable && (m_dragState != kIdle ? true : OnDraggablePart(point));
        setMouseCursor(m_hover ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
        if (m_dragState == kIdle)
            return m_hover;
        m_dragState = kMoved;
        int pixel = 0;
        double real = 0.0;
        if (DropPlace(point.x, pixel, real))
            SetPosition(pixel, GetY());
        return true;
    }
    case kGuiMouseLeftDown:
    {
        m_dragState = kIdle;
        SendNotification(1023, reinterpret_cast<void*>(1));
        m_pressContentX = point.x + GetX() + m_host.GetTrackAreaScrollX();
        m_hover = movable && OnDraggablePart(point);
        if (m_record.data.time == 0.0 || !OnDraggablePart(point))
            return true;
        if (m_isTimeSignature)
        {
            SetCapture();
            return true;
        }
        SetCapture();
        m_pixelAtPress = GetX();
        m_dragState = kPressed;
        SetLabelWidth(1000);
        NewUndoSet(m_host.GetUndoManager(), "UNDO_EditMarker");
        if (IndexOfMarker() > 0)
            m_host.GetMarkers().TakeMarkerSnapshot();
        return true;
    }
    case kGuiMouseLeftUp:
        SendNotification(1023, nullptr);
        Release(point);
        return true;
    case kGuiMouseLeftDoubleClick:
        NewUndoSet(m_host.GetUndoManager(), "UNDO_EditMarker");
        if (point.x >= kImageWidth)
        {
            CTimeGrid& ruler = m_host.GetRuler();
            const double adj = (GetX() + point.x) * ruler.GetHost().GetMsPerPixel();
            m_host.OpenMarkerDialog(-1, ruler.GetHost().GetTempoMap().GetRealTime(adj));
        }
        else
            m_host.OpenMarkerDialog(IndexOfMarker(), m_record.data.time);
        return true;
    case kGuiMouseRightUp:
        if (point.x >= kImageWidth)
            m_host.ShowTimelineMenu((GetX() + point.x) * m_host.GetRuler().GetHost().GetMsPerPixel());
        else
            m_host.ShowMarkerMenu(IndexOfMarker());
        return true;
    default:
        return false;
    }
}

void CTrackMarker::Release(POINT point)
{
    CRulerMarkers& markers = m_host.GetMarkers();
    if (m_dragState == kMoved && m_record.data.time != 0.0)
    {
        CTimeGrid& ruler = m_host.GetRuler();
        const double z = ruler.GetHost().GetMsPerPixel();
        int pixel = 0;
        double real = 0.0;
        const bool free = DropPlace(point.x, pixel, real);
        if (real == m_record.data.time)
            markers.RestoreMarkerSnapshot(true, true); // nothing changed
        else
        {
            if (!free)
            {
                // Another marker sits there: the last free place stands.
                pixel = GetX();
                real = ruler.GetHost().GetTempoMap().GetRealTime(pixel * z);
            }
            SetPosition(pixel, GetY());
            const int index = IndexOfMarker();
            if (index >= 0 && !OtherMarkerAt(real, true))
            {
                TRulerMarkerRecord changed = m_record;
                changed.event.Time = std::trunc(real);
                changed.data.time = changed.event.Time;
                markers.ChangeTempoMarker(index, changed, false, true, true, true);
                markers.SyncWithTempoMap();
                markers.CommitMarkerSnapshot();
                SetMarkerData(0);
            }
            else
                markers.RestoreMarkerSnapshot(true, true);
        }
        m_host.RefreshTransportDisplays();
        ruler.RebuildGridLines();
        markers.BeginTempoEdit();
        markers.EndTempoEdit();
    }
    else if (m_dragState == kIdle && m_isTimeSignature && m_record.data.time != 0.0 && HasCaptureOrNoWindow())
    {
        ReleaseCapture();
        m_host.WarnTimeSignatureCannotMove();
    }
    m_dragState = kIdle;
    ReleaseCapture();
}

bool CTrackMarker::GetTooltipText(POINT point, char* buffer)
{
    const bool inside = point.y <= 9 || (point.x >= -9 && point.x <= 9) || (point.y <= 14 && point.x >= -9);
    if (!inside || m_label.empty())
        return false;
    std::snprintf(buffer, 512, "%s", m_label.c_str());
    return true;
}

// --- All widgets ---------------------------------------------------------------

CRulerMarkerWidgets::~CRulerMarkerWidgets()
{
    for (auto& widget : m_widgets)
        if (widget->GetParent() != nullptr)
            widget->GetParent()->RemoveChild(widget.get(), false);
}

CTrackMarker* CRulerMarkerWidgets::FindWidget(std::int32_t eventID) const
{
    for (const auto& widget : m_widgets)
        if (widget->GetEventID() == eventID)
            return widget.get();
    return nullptr;
}

void CRulerMarkerWidgets::Sync()
{
    CRulerMarkers& markers = m_host.GetMarkers();
    std::vector<std::unique_ptr<CTrackMarker>> kept;
    const int count = markers.GetMarkerCount();
    for (int i = 0; i < count; ++i)
    {
        TRulerMarkerRecord record;
        if (!markers.GetMarkerAtIndex(i, record))
            continue;
        auto found = std::find_if(m_widgets.begin(), m_widgets.end(),
                                  [&](const auto& w) { return w != nullptr && w->GetEventID() == record.event.ID; });
        if (found != m_widgets.end())
        {
            (*found)->SetMarkerData(0);
            kept.push_back(std::move(*found));
        }
        else
        {
            kept.push_back(std::make_unique<CTrackMarker>(m_host, record.event.ID));
            m_host.GetRuler().AddChild(kept.back().get(), 0, 0);
        }
    }
    for (auto& gone : m_widgets)
        if (gone != nullptr && gone->GetParent() != nullptr)
            gone->GetParent()->RemoveChild(gone.get(), false);
    m_widgets = std::move(kept);
    Layout();
}

void CRulerMarkerWidgets::Layout()
{
    CTimeGrid& ruler = m_host.GetRuler();
    const double z = ruler.GetHost().GetMsPerPixel();
    TempoMap& tempo = ruler.GetHost().GetTempoMap();
    std::vector<int> xs;
    for (const auto& widget : m_widgets)
        xs.push_back(static_cast<int>(tempo.GetTempoAdjustedTime(widget->GetTime()) / z));
    for (size_t i = 0; i < m_widgets.size(); ++i)
    {
        if (m_widgets[i]->GetDragState() != CTrackMarker::kIdle)
            continue;
        m_widgets[i]->SetPosition(xs[i], 0);
        m_widgets[i]->SetLabelWidth(i + 1 < xs.size() ? xs[i + 1] - xs[i] : 1000);
    }
}
