#include "editorcontrols/CTrackSelRect.h"

#include <algorithm>

namespace
{
int RowAt(const std::vector<TSelTrackRows::Row>& rows, int y)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (y >= rows[i].y && y < rows[i].y + rows[i].height)
            return static_cast<int>(i);
    return -1;
}

int AutomationLaneAt(const std::vector<TSelTrackRows::AutomationLane>& lanes, int y)
{
    for (size_t i = 0; i < lanes.size(); ++i)
        if (lanes[i].visible && y >= lanes[i].y && y < lanes[i].y + lanes[i].height)
            return static_cast<int>(i);
    return -1;
}

bool InRange(int index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }
} // namespace

CTrackSelRect::CTrackSelRect() { Reset(); }

CTrackSelRect::~CTrackSelRect() = default;

void CTrackSelRect::ResetTrackFields()
{
    const int count = m_project && m_project->HasTrackList() ? m_project->GetTrackCount() : 0;
    TSelTrackRows rows;
    firstTrackIndex = 0;
    firstTrackId = count > 0 && m_project->GetTrackRows(0, rows) ? rows.id : 0;
    lastTrackIndex = count - 1;
    lastTrackId = count > 0 && m_project->GetTrackRows(count - 1, rows) ? rows.id : 0;
    firstAutomationLane = firstTakeLane = firstRegionRow = -1;
    lastAutomationLane = lastTakeLane = lastRegionRow = -1;
}

void CTrackSelRect::Reset()
{
    ResetTrackFields();
    startRealTime = endRealTime = 0.0;
    m_extending = false;
    m_regionRowMode = false;
    m_rowKind = 3;
    anchorTrackIndex = -1;
    anchorRegionRow = 0;
}

int CTrackSelRect::TrackAtY(int y, TSelTrackRows& rows) const
{
    if (!m_project || !m_project->HasTrackList())
        return -1;
    const int count = m_project->GetTrackCount();
    for (int i = 0; i < count; ++i)
    {
        if (!m_project->GetTrackRows(i, rows))
            continue;
        if (y < rows.bottom || i == count - 1)
            return i;   // above the first gives the first, below the last the last
    }
    return -1;
}

double CTrackSelRect::SnapArrangementTime(double time, int setting) const
{
    if (time <= 0.0)
        return 0.0;
    if (setting == 0)
        return time;
    const double real = m_project->GetRealTime(time);
    return m_project->GetTempoAdjustedTime(m_project->SnapTime(real, UsesOwnSnapSetting(), setting));
}

void CTrackSelRect::SnapRange(double* start, double* end, int* top, int* bottom)
{
    if (!m_project)
        return;
    const int setting = UsesOwnSnapSetting() ? GetOwnSnapSetting() : m_project->GetSnapSetting();
    *start = SnapArrangementTime(*start, setting);
    *end = SnapArrangementTime(*end, setting);
    firstRegionRow = lastRegionRow = -1;
    firstTakeLane = lastTakeLane = -1;
    firstAutomationLane = lastAutomationLane = -1;

    TSelTrackRows rows;
    if (m_regionRowMode && m_extending)
    {
        if (!m_project->GetTrackRows(anchorTrackIndex, rows) || !InRange(anchorRegionRow, rows.regionRows.size()))
            return;
        const TSelTrackRows::Row& row = rows.regionRows[static_cast<size_t>(anchorRegionRow)];
        *top = rows.top + row.y;
        *bottom = *top + row.height - 1;
        firstRegionRow = lastRegionRow = RowAt(rows.regionRows, *top - rows.top);
        return;
    }

    const int first = TrackAtY(*top, rows);
    if (first >= 0)
    {
        if (!m_extending && !rows.regionRows.empty())
        {
            firstRegionRow = RowAt(rows.regionRows, *top - rows.top);
            if (firstRegionRow >= 0)
                *top = rows.top + rows.regionRows[static_cast<size_t>(firstRegionRow)].y;
        }
        firstTrackIndex = first;
        firstTrackId = rows.id;
        const int regionHeight = rows.RegionRowsHeight();
        if (!rows.takeLanes.empty())
        {
            firstTakeLane = RowAt(rows.takeLanes, *top - rows.top - regionHeight);
            if (firstTakeLane >= 0)
                *top = rows.top + regionHeight + rows.takeLanes[static_cast<size_t>(firstTakeLane)].y + 1;
        }
        if (firstTakeLane < 0)
        {
            firstAutomationLane = AutomationLaneAt(rows.automationLanes, *top - rows.top);
            if (firstAutomationLane >= 0)
                *top = rows.top + rows.automationLanes[static_cast<size_t>(firstAutomationLane)].y + 1;
        }
    }

    const int last = TrackAtY(*bottom, rows);
    if (last < 0)
        return;
    lastTrackIndex = last;
    const int regionHeight = rows.RegionRowsHeight();
    bool haveCandidate = false;
    int candidate = 0;
    if (!m_extending && !rows.regionRows.empty())
    {
        lastRegionRow = RowAt(rows.regionRows, *bottom - rows.top);
        if (lastRegionRow >= 0)
        {
            const TSelTrackRows::Row& row = rows.regionRows[static_cast<size_t>(lastRegionRow)];
            candidate = rows.top + row.y + row.height - 1;
            haveCandidate = true;
        }
    }
    if (!rows.takeLanes.empty())
    {
        lastTakeLane = RowAt(rows.takeLanes, *bottom - rows.top - regionHeight);
        if (lastTakeLane >= 0)
        {
            const TSelTrackRows::Row& lane = rows.takeLanes[static_cast<size_t>(lastTakeLane)];
            candidate = rows.top + regionHeight + lane.y + lane.height - 1;
            haveCandidate = true;
        }
    }
    if (lastTakeLane < 0)
    {
        lastAutomationLane = AutomationLaneAt(rows.automationLanes, *bottom - rows.top);
        if (lastAutomationLane >= 0)
        {
            const auto& lane = rows.automationLanes[static_cast<size_t>(lastAutomationLane)];
            *bottom = rows.top + lane.y + lane.height - 1;
            return;
        }
    }
    *bottom = haveCandidate ? candidate : rows.bottom - 1;
}

void CTrackSelRect::SetAnchor(double time, int y)
{
    CSelRect::SetAnchor(time, y);
    if (firstRegionRow >= 0 && lastRegionRow >= 0)
    {
        anchorRegionRow = firstRegionRow;
        m_regionRowMode = true;
        m_rowKind = 0;
        anchorTrackIndex = firstTrackIndex;
        SetAlternateLook(true);
    }
    else
    {
        m_regionRowMode = false;
        m_rowKind = 3;
        SetAlternateLook(false);
    }
    Invalidate();
}

void CTrackSelRect::SelectRange(double start, double end, int top, int bottom, bool snap)
{
    top = std::max(top, 0);
    bottom = std::max(bottom, 0);
    if (top > bottom)
        std::swap(top, bottom);
    if (start > end)
        std::swap(start, end);
    start = std::max(start, 0.0);
    end = std::max(end, 0.0);
    ResetTrackFields();
    if (!m_project)
        return;

    TSelTrackRows rows;
    if (m_regionRowMode)
    {
        const bool valid = m_project->GetTrackRows(anchorTrackIndex, rows);
        firstTrackIndex = lastTrackIndex = anchorTrackIndex;
        firstTrackId = lastTrackId = valid ? rows.id : 0;
        firstRegionRow = lastRegionRow = anchorRegionRow;
    }
    else
    {
        const int first = TrackAtY(top, rows);
        if (first >= 0)
        {
            firstTrackIndex = first;
            firstTrackId = rows.id;
            if (!m_extending && !rows.regionRows.empty())
                firstRegionRow = RowAt(rows.regionRows, top - rows.top);
            if (!rows.takeLanes.empty())
                firstTakeLane = RowAt(rows.takeLanes, top - rows.top - rows.RegionRowsHeight());
            if (firstTakeLane < 0)
                firstAutomationLane = AutomationLaneAt(rows.automationLanes, top - rows.top);
        }
        else
            firstTakeLane = 0;
        int last = TrackAtY(bottom, rows);
        if (last < 0 && first >= 0)
            last = first, m_project->GetTrackRows(first, rows);
        if (last >= 0)
        {
            lastTrackIndex = last;
            lastTrackId = rows.id;
            if (!m_extending && !rows.regionRows.empty())
                lastRegionRow = RowAt(rows.regionRows, bottom - rows.top);
            if (!rows.takeLanes.empty())
                lastTakeLane = RowAt(rows.takeLanes, bottom - rows.top - rows.RegionRowsHeight());
            if (lastTakeLane < 0)
            {
                lastAutomationLane = AutomationLaneAt(rows.automationLanes, bottom - rows.top);
                lastTakeLane = static_cast<int>(rows.takeLanes.size()) - 1;
            }
        }
    }

    startRealTime = m_project->GetRealTime(start);
    endRealTime = m_project->GetRealTime(end);
    if (snap)
    {
        startRealTime = m_project->SnapTime(startRealTime, UsesOwnSnapSetting(), GetOwnSnapSetting());
        endRealTime = m_project->SnapTime(endRealTime, UsesOwnSnapSetting(), GetOwnSnapSetting());
    }
    UpdateGeometry();
    if (!IsShown())
    {
        m_active = true;
        Show();
    }
}

void CTrackSelRect::UpdateGeometry()
{
    if (!m_project || !m_project->HasTrackList())
        return;
    const int count = m_project->GetTrackCount();
    if (count <= 0)
        return;

    TSelTrackRows rows;
    int top = 0;
    const int first = m_project->FindTrackIndexById(firstTrackId);
    if (first >= 0 && m_project->GetTrackRows(first, rows))
    {
        if (InRange(firstAutomationLane, rows.automationLanes.size()) &&
            !rows.automationLanes[static_cast<size_t>(firstAutomationLane)].visible)
            firstAutomationLane = -1;
        top = rows.top;
        if (InRange(firstAutomationLane, rows.automationLanes.size()) &&
            rows.automationLanes[static_cast<size_t>(firstAutomationLane)].hasObject)
            top += rows.automationLanes[static_cast<size_t>(firstAutomationLane)].y;
        else if (InRange(firstTakeLane, rows.takeLanes.size()))
            top += rows.RegionRowsHeight() + rows.takeLanes[static_cast<size_t>(firstTakeLane)].y;
        else if (InRange(firstRegionRow, rows.regionRows.size()))
            top = rows.top + rows.regionRows[static_cast<size_t>(firstRegionRow)].y;
    }

    int bottom = top;
    if (lastTrackIndex >= count || lastTrackIndex < 0)
    {
        lastTrackIndex = std::clamp(lastTrackIndex, 0, count - 1);
        if (m_project->GetTrackRows(lastTrackIndex, rows))
            lastTrackId = rows.id;
    }
    const int last = m_project->FindTrackIndexById(lastTrackId);
    if (last >= 0 && m_project->GetTrackRows(last, rows) && rows.hasPanel)
    {
        const bool laneShown = InRange(lastAutomationLane, rows.automationLanes.size()) &&
                               rows.automationLanes[static_cast<size_t>(lastAutomationLane)].visible &&
                               rows.automationLanes[static_cast<size_t>(lastAutomationLane)].hasObject;
        if (laneShown)
        {
            const auto& lane = rows.automationLanes[static_cast<size_t>(lastAutomationLane)];
            bottom = lane.y + lane.height + rows.top;
        }
        else if (lastTakeLane < 0)
        {
            if (InRange(lastRegionRow, rows.regionRows.size()))
            {
                const auto& row = rows.regionRows[static_cast<size_t>(lastRegionRow)];
                bottom = row.y + row.height + rows.top;
            }
            else
                bottom = rows.bottom;
        }
        else if (InRange(lastTakeLane, rows.takeLanes.size()))
        {
            const auto& lane = rows.takeLanes[static_cast<size_t>(lastTakeLane)];
            bottom = lane.y + lane.height + rows.top + rows.RegionRowsHeight();
        }
        else
            bottom = rows.bottom;
    }
    if (bottom < top)
        bottom = top + 1;
    m_top = top;
    m_bottom = bottom;
    m_start = m_project->GetTempoAdjustedTime(startRealTime);
    m_end = m_project->GetTempoAdjustedTime(endRealTime);
    LayOutPixelRect(true);
}
