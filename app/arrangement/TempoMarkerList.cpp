#include "TempoMarkerList.h"

#include "TrackServices.h"

#include "controls/CEditTextPanel.h"
#include "controls/GuiEditSpin.h"
#include "editorcontrols/GuiMarkerListItem.h"
#include "editorcontrols/GuiTimeControl.h"
#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"
#include "utilities/Observable.h"
#include "valuecontrols/CMIDIMapGUIButton.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int kMarkersChanged = 1040;
constexpr int kStartRecording = 1056;
constexpr int kStopRecording = 1057;
constexpr int kStartPanelRecording = 1058;
constexpr int kStopPanelRecording = 1059;

constexpr int kTempoControl = 535;
constexpr int kKeyControl = 536;
constexpr int kNumeratorControl = 1198;
constexpr int kDenominatorControl = 1199;

COLORREF ToColorRef(std::uint32_t argb)
{
    return static_cast<COLORREF>(((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16));
}

std::uint32_t ToArgb(COLORREF colour)
{
    return 0xFF000000u | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// The five controls of a row in the list's keyboard order.
std::vector<KYRGuiObject*> TabControls(GuiMarkerListItem& row)
{
    std::vector<KYRGuiObject*> controls;
    for (KYRGuiObject* control :
         {static_cast<KYRGuiObject*>(row.GetNameField()), static_cast<KYRGuiObject*>(row.GetPositionControl()),
          static_cast<KYRGuiObject*>(row.GetTempoSpin()), static_cast<KYRGuiObject*>(row.GetNumeratorField()),
          static_cast<KYRGuiObject*>(row.GetDenominatorField())})
        if (control != nullptr)
            controls.push_back(control);
    return controls;
}

void NewUndoSet(const char* key)
{
    char title[256] = {};
    MyLoadString(key, title, sizeof title);
    TrackUndoManager().NextUndoSet(title);
}
}

CGuiTempoMarkerList::CGuiTempoMarkerList(CRulerMarkers& rulerMarkers, ITempoMarkerListHost* listHost)
    : markers(rulerMarkers), host(listHost)
{
    setOpaque(false);
}

CGuiTempoMarkerList::~CGuiTempoMarkerList()
{
    StopTimerSafe(kRefreshTimer);
    if (rulerObservable != nullptr)
        rulerObservable->RemoveObserver(this);
    if (projectObservable != nullptr)
        projectObservable->RemoveObserver(this);
    ClearRows();
}

void CGuiTempoMarkerList::Attach(Observable* ruler, Observable* project)
{
    rulerObservable = ruler;
    projectObservable = project;
    if (ruler != nullptr)
        ruler->AddObserver(this);
    if (project != nullptr && project != ruler)
        project->AddObserver(this);
}

TMarkerRecord CGuiTempoMarkerList::ToRowRecord(const TRulerMarkerRecord& marker)
{
    TMarkerRecord row;
    row.id = marker.event.ID;
    row.eventTime = marker.event.Time;
    row.tempo = marker.event.Tempo;
    row.hasTempo = marker.event.IsTempoChange;
    row.key = marker.event.Key;
    row.hasKey = marker.event.IsKeyChange;
    row.numerator = marker.event.Numerator;
    row.denominator = marker.event.Denominator;
    row.hasTimeSignature = marker.event.IsTimeSigChange;
    row.markerTime = marker.data.time;
    row.name = std::string(marker.data.name, strnlen(marker.data.name, sizeof marker.data.name));
    row.colour = ToColorRef(marker.data.colour);
    return row;
}

GuiMarkerListItem* CGuiTempoMarkerList::GetRow(std::int32_t id) const
{
    const auto it = rows.find(id);
    return it != rows.end() ? it->second.get() : nullptr;
}

bool CGuiTempoMarkerList::IsSelected(std::int32_t id) const
{
    return std::find(selection.begin(), selection.end(), id) != selection.end();
}

// ---- rows ----

void CGuiTempoMarkerList::ClearRows()
{
    for (auto& [id, row] : rows)
    {
        for (KYRGuiObject* control : TabControls(*row))
            RemoveFromTabOrder(control);
        RemoveChild(row.get(), true);
    }
    rows.clear();
    shown.clear();
    order.clear();
}

void CGuiTempoMarkerList::Refresh()
{
    if (refreshSuspended)
        return;
    const int count = markers.GetMarkerCount();
    bool same = count == static_cast<int>(order.size());
    for (int i = 0; same && i < count; ++i)
    {
        TRulerMarkerRecord marker;
        markers.GetMarkerAtIndex(i, marker);
        const auto it = shown.find(marker.event.ID);
        same = it != shown.end() && order[static_cast<std::size_t>(i)] == marker.event.ID && it->second.SameAs(marker);
    }
    // Only a marker whose content changed is updated in place; any other change rebuilds.
    bool inPlace = count == static_cast<int>(order.size());
    for (int i = 0; inPlace && i < count; ++i)
    {
        TRulerMarkerRecord marker;
        markers.GetMarkerAtIndex(i, marker);
        inPlace = order[static_cast<std::size_t>(i)] == marker.event.ID && rows.count(marker.event.ID) != 0;
    }
    if (same)
        return;
    if (inPlace)
    {
        for (int i = 0; i < count; ++i)
        {
            TRulerMarkerRecord marker;
            markers.GetMarkerAtIndex(i, marker);
            if (shown[marker.event.ID].SameAs(marker))
                continue;
            shown[marker.event.ID] = marker;
            rows[marker.event.ID]->UpdateFromMarker(ToRowRecord(marker));
        }
        return;
    }

    ClearRows();
    ++rebuilds;
    for (int i = 0; i < count; ++i)
    {
        TRulerMarkerRecord marker;
        if (!markers.GetMarkerAtIndex(i, marker))
            continue;
        auto row = std::make_unique<GuiMarkerListItem>(marker.event.ID, this);
        row->BuildControls(ToRowRecord(marker));
        row->SetSize(std::max(getWidth() - 2 * kRowGap, GuiMarkerListItem::kWidth), GuiMarkerListItem::kHeight);
        AddChild(row.get(), kRowGap, kRowGap);
        for (KYRGuiObject* control : TabControls(*row))
            AddToTabOrder(control, -1);
        row->SetSelected(IsSelected(marker.event.ID));
        row->SetEnabled(rowsEnabled);
        order.push_back(marker.event.ID);
        shown[marker.event.ID] = marker;
        rows[marker.event.ID] = std::move(row);
    }
    PlaceRows();
}

void CGuiTempoMarkerList::PlaceRows()
{
    int y = kRowGap - scroll;
    for (std::int32_t id : order)
    {
        GuiMarkerListItem* row = GetRow(id);
        row->SetPosition(kRowGap, y);
        y += GuiMarkerListItem::kHeight + kRowGap;
    }
}

int CGuiTempoMarkerList::GetScrollRange() const
{
    return rows.empty() ? 1 : static_cast<int>(rows.size()) * (GuiMarkerListItem::kHeight + kRowGap) + kRowGap;
}

void CGuiTempoMarkerList::SetSize(int width, int height)
{
    KYRGuiObject::SetSize(width, height);
    for (auto& [id, row] : rows)
        row->SetSize(std::max(width - 2 * kRowGap, GuiMarkerListItem::kWidth), GuiMarkerListItem::kHeight);
    PlaceRows();
}

void CGuiTempoMarkerList::Wheel(float deltaY)
{
    const int step = (GuiMarkerListItem::kHeight + kRowGap) / 4;
    const int limit = std::max(GetScrollRange() - getHeight(), 0);
    scroll = std::clamp(scroll + (deltaY < 0 ? step : -step), 0, limit);
    PlaceRows();
}

// ---- selection ----

void CGuiTempoMarkerList::SetRowSelected(std::int32_t id, bool selected)
{
    if (GuiMarkerListItem* row = GetRow(id))
    {
        row->SetSelected(selected);
        row->repaint();
    }
}

GuiMarkerListItem* CGuiTempoMarkerList::SelectMarker(std::int32_t id, bool addToSelection, bool select)
{
    if (!addToSelection)
    {
        for (std::int32_t selected : selection)
            SetRowSelected(selected, false);
        selection.clear();
        current = 0;
    }
    GuiMarkerListItem* row = GetRow(id);
    if (row == nullptr)
    {
        current = 0;
        return nullptr;
    }
    row->SetSelected(select);
    const auto it = std::find(selection.begin(), selection.end(), id);
    if (it == selection.end())
        selection.push_back(id);
    else
        selection.erase(it);
    std::sort(selection.begin(), selection.end());
    if (select)
        current = id;
    return row;
}

void CGuiTempoMarkerList::MoveCaretIfSingle()
{
    if (selection.size() != 1 || host == nullptr || host->IsPlaying())
        return;
    TRulerMarkerRecord marker;
    if (markers.GetMarkerByID(selection.front(), marker) >= 0)
        host->MoveCaretToMarker(markers.Map().GetTempoAdjustedTime(marker.event.Time));
}

void CGuiTempoMarkerList::ClickRow(std::int32_t id, bool shift, bool ctrl, bool moveCaret)
{
    if (shift && current != 0 && !selection.empty())
    {
        const auto from = std::find(order.begin(), order.end(), current);
        const auto to = std::find(order.begin(), order.end(), id);
        if (from != order.end() && to != order.end())
        {
            for (std::int32_t selected : selection)
                SetRowSelected(selected, false);
            selection.clear();
            const auto first = std::min(from, to);
            const auto last = std::max(from, to);
            for (auto it = first; it <= last; ++it)
            {
                if (IsSelected(*it))
                    continue;
                SetRowSelected(*it, true);
                selection.push_back(*it);
                current = *it;
            }
            std::sort(selection.begin(), selection.end());
            if (selection.size() > 1)
                return;
        }
    }
    else if (ctrl)
    {
        SelectMarker(id, true, !IsSelected(id));
    }
    else
    {
        SelectMarker(id, false, true);
    }
    if ((shift || ctrl) && selection.size() != 1)
        return;
    if (moveCaret)
        MoveCaretIfSingle();
}

void CGuiTempoMarkerList::RightClickRow(std::int32_t id, juce::Point<int> screen)
{
    if (!IsSelected(id))
        SelectMarker(id, false, true);
    if (current != 0)
        ShowMenu(current, screen);
}

// ---- edits ----

void CGuiTempoMarkerList::EditSelectedMarkers(const TMarkerRecord& edited, int control)
{
    NewUndoSet("UNDO_EditMarker");
    markers.TakeMarkerSnapshot();
    for (std::int32_t id : std::vector<std::int32_t>(selection))
    {
        TRulerMarkerRecord marker;
        const int index = markers.GetMarkerByID(id, marker);
        if (index < 0)
            continue;
        if (control == kKeyControl)
        {
            marker.event.Key = edited.key;
            marker.event.IsKeyChange = edited.hasKey;
        }
        else if (control == kNumeratorControl || control == kDenominatorControl)
        {
            marker.event.Numerator = edited.numerator;
            marker.event.Denominator = edited.denominator;
            marker.event.IsTimeSigChange = edited.hasTimeSignature;
        }
        else
        {
            marker.event.Tempo = edited.tempo;
            marker.event.IsTempoChange = edited.hasTempo;
        }
        const int changed = markers.ChangeTempoMarker(index, marker, false, true, true, true);
        TRulerMarkerRecord now;
        if (changed >= 0 && markers.GetMarkerAtIndex(changed, now))
            if (GuiMarkerListItem* row = GetRow(id))
            {
                row->UpdateFromMarker(ToRowRecord(now));
                shown[id] = now;
            }
    }
    markers.CommitMarkerSnapshot();
}

void CGuiTempoMarkerList::DeleteSelectedMarkers()
{
    TRulerMarkerRecord first;
    if (current == 0 || GetRow(current) == nullptr || !markers.GetMarkerAtIndex(0, first) ||
        first.event.ID == current)
        return;
    NewUndoSet("UNDO_DeleteMarker");
    markers.TakeMarkerSnapshot();
    refreshSuspended = true;
    const std::vector<std::int32_t> doomed = selection;
    for (std::size_t n = 0; n < doomed.size(); ++n)
    {
        if (n + 1 == doomed.size())
            refreshSuspended = false; // the last change notice refreshes the list
        TRulerMarkerRecord marker;
        const int index = markers.GetMarkerByID(doomed[n], marker);
        if (index > 0)
            markers.DeleteTempoMarker(index, false, true, true, true, true);
    }
    refreshSuspended = false;
    markers.CommitMarkerSnapshot();

    // The row after the current one in identifier order becomes the selection.
    const std::int32_t was = current;
    std::int32_t next = 0;
    for (const auto& [id, row] : rows)
        if (id > was && std::find(doomed.begin(), doomed.end(), id) == doomed.end())
        {
            next = id;
            break;
        }
    selection.clear();
    current = 0;
    if (next != 0)
        SelectMarker(next, false, true);
}

void CGuiTempoMarkerList::ShowMenu(std::int32_t id, juce::Point<int> screen)
{
    if (host == nullptr)
        return;
    current = id;
    if (!IsSelected(id))
    {
        selection.push_back(id);
        std::sort(selection.begin(), selection.end());
        SetRowSelected(id, true);
    }
    TRulerMarkerRecord first;
    const bool isFirst = markers.GetMarkerAtIndex(0, first) && first.event.ID == id;
    const std::vector<ITempoMarkerListHost::MenuItem> items = {
        {1, "RC_TM_PlayFrom", true},       {0, "", true},   {13026, "RC_TM_SelectTimeSpan", true},
        {13027, "RC_TM_SetLoopRegion", true},   {5, "RC_TM_EditMarker", true}, {0, "", true},
        {7, "RC_TM_DeleteMarker", !isFirst},
    };
    HandleMenuResult(id, host->ShowMenu(items, screen));
}

void CGuiTempoMarkerList::HandleMenuResult(std::int32_t id, int result)
{
    if (host == nullptr)
        return;
    TRulerMarkerRecord marker;
    if (markers.GetMarkerByID(id, marker) < 0)
        return;
    switch (result)
    {
    case 1:
        if (host->IsLoopOn())
            host->SetLoopRegion(markers.Map().GetTempoAdjustedTime(marker.event.Time),
                                markers.Map().GetTempoAdjustedTime(GetNextMarkerTime(id)));
        host->GoToMarker(id);
        break;
    case 3:
    case 13026:
        host->SelectSpanBetweenMarkers(marker.event.Time);
        break;
    case 4:
    case 13027:
        host->LoopSpanBetweenMarkers(marker.event.Time);
        break;
    case 5:
        host->EditMarker(id);
        break;
    case 7:
        DeleteSelectedMarkers();
        break;
    default:
        break;
    }
}

// ---- notifications and the timer ----

void CGuiTempoMarkerList::NotificationsWanted(Observable* from)
{
    if (from == rulerObservable)
        from->RegisterObservations(this, kMarkersChanged, -1);
    if (from == projectObservable)
        from->RegisterObservations(this, kMarkersChanged, kStartRecording, kStopRecording, kStartPanelRecording,
                                   kStopPanelRecording, -1);
}

void CGuiTempoMarkerList::Notify(int message, void*, Observable*)
{
    switch (message)
    {
    case kMarkersChanged:
        // A burst of changes gives one refresh.
        StopTimerSafe(kRefreshTimer);
        StartTimerSafe(kRefreshTimer, kRefreshDelayMs);
        break;
    case kStartRecording:
    case kStartPanelRecording:
    case kStopRecording:
    case kStopPanelRecording:
        rowsEnabled = message == kStopRecording || message == kStopPanelRecording;
        for (auto& [id, row] : rows)
            row->SetEnabled(rowsEnabled);
        break;
    default:
        break;
    }
}

void CGuiTempoMarkerList::OnTimer(int id)
{
    if (id != kRefreshTimer)
        return;
    StopTimerSafe(kRefreshTimer);
    Refresh();
}

// ---- what the rows ask ----

bool CGuiTempoMarkerList::IsMarkerSelected(int markerId) { return IsSelected(markerId); }

void CGuiTempoMarkerList::AddToSelection(int markerId) { SelectMarker(markerId, true, true); }

void CGuiTempoMarkerList::SelectOnly(int markerId)
{
    const auto mods = juce::ModifierKeys::getCurrentModifiers();
    // The row moves the caret itself.
    ClickRow(markerId, mods.isShiftDown(), mods.isCtrlDown(), false);
}

void CGuiTempoMarkerList::ApplyToSelectedMarkers(const TMarkerRecord& record, int field)
{
    EditSelectedMarkers(record, field);
}

void CGuiTempoMarkerList::ShowMarkerMenu(juce::Point<int> screenPoint, int markerId)
{
    RightClickRow(markerId, screenPoint);
}

void CGuiTempoMarkerList::SetSelectedMarkersColour(COLORREF colour)
{
    markers.TakeMarkerSnapshot();
    for (std::int32_t id : std::vector<std::int32_t>(selection))
    {
        TRulerMarkerRecord marker;
        const int index = markers.GetMarkerByID(id, marker);
        if (index < 0 || marker.data.colour == ToArgb(colour))
            continue;
        marker.data.colour = ToArgb(colour);
        markers.ChangeTempoMarker(index, marker, false, false, true, true);
    }
    markers.CommitMarkerSnapshot();
}

std::vector<juce::uint32> CGuiTempoMarkerList::GetTrackPalette()
{
    return host != nullptr ? host->GetTrackPalette() : std::vector<juce::uint32>();
}

double CGuiTempoMarkerList::GetTempoAdjustedTime(double realTime)
{
    return markers.Map().GetTempoAdjustedTime(realTime);
}

double CGuiTempoMarkerList::GetRealTime(double adjustedTime) { return markers.Map().GetRealTime(adjustedTime); }

void CGuiTempoMarkerList::GetMeasureAndBeat(double realTime, int& measure, int& beat, double& fraction)
{
    int numerator = 4, denominator = 4;
    markers.Map().GetMeasureAndBeat(realTime, &measure, &beat, &fraction, &numerator, &denominator);
}

double CGuiTempoMarkerList::GetTimeAtMeasureAndBeat(int measure, int beat, double fraction)
{
    int numerator = 4, denominator = 4;
    return markers.Map().GetTimeAtMeasureAndBeat(measure, beat, fraction, &numerator, &denominator);
}

double CGuiTempoMarkerList::GetTempoAtTime(double realTime)
{
    double tempo = 0.0;
    return markers.Map().GetTempoAtTime(realTime, &tempo) ? tempo : 0.0;
}

int CGuiTempoMarkerList::GetKeyAtTime(double realTime)
{
    int key = 0;
    _pal_Scales scale = palScaleChromatic;
    return markers.Map().GetKeyAtTime(realTime, &key, &scale) ? key : 0;
}

void CGuiTempoMarkerList::GetTimeSignatureAtTime(double realTime, int& numerator, int& denominator)
{
    if (!markers.Map().GetTimeSignatureAtTime(realTime, &numerator, &denominator))
    {
        numerator = 4;
        denominator = 4;
    }
}

bool CGuiTempoMarkerList::GridShowsTime() { return host != nullptr && host->GridShowsTime(); }

void CGuiTempoMarkerList::ChangeTempoMarker(const TMarkerRecord& record)
{
    TRulerMarkerRecord marker;
    const int index = markers.GetMarkerByID(record.id, marker);
    if (index < 0)
        return;
    marker.event.Time = record.eventTime;
    std::snprintf(marker.data.name, sizeof marker.data.name, "%s", record.name.c_str());
    marker.data.colour = ToArgb(record.colour);
    // The first marker stays at 0.
    if (index == 0)
        marker.event.Time = 0.0;
    markers.ChangeTempoMarker(index, marker, true, true, true, true);
}

CUndoMgr* CGuiTempoMarkerList::GetUndoManager() { return &TrackUndoManager(); }

bool CGuiTempoMarkerList::IsLoopOn() { return host != nullptr && host->IsLoopOn(); }

void CGuiTempoMarkerList::SetLoopRegion(double startAdjusted, double endAdjusted)
{
    if (host != nullptr)
        host->SetLoopRegion(startAdjusted, endAdjusted);
}

double CGuiTempoMarkerList::GetNextMarkerTime(int markerId)
{
    TRulerMarkerRecord marker, next;
    const int index = markers.GetMarkerByID(markerId, marker);
    if (index >= 0 && markers.GetMarkerAtIndex(index + 1, next))
        return next.event.Time;
    return host != nullptr ? host->GetProjectEndReal() : marker.event.Time;
}

void CGuiTempoMarkerList::GoToMarker(int markerId)
{
    if (host != nullptr)
        host->GoToMarker(markerId);
}

void CGuiTempoMarkerList::GoToMarkerById(int markerId) { GoToMarker(markerId); }

void CGuiTempoMarkerList::QueueEditMarker(int markerId)
{
    if (host != nullptr)
        host->EditMarker(markerId);
}

bool CGuiTempoMarkerList::IsPlaying() { return host != nullptr && host->IsPlaying(); }

void CGuiTempoMarkerList::MoveToMarker(double adjustedTime)
{
    if (host != nullptr && !host->IsPlaying())
        host->MoveCaretToMarker(adjustedTime);
}
