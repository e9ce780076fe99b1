#include "CCaret.h"

#include "skin/CSkin.h"
#include "utilities/Observable.h"

#include <algorithm>
#include <cmath>

using transport::ICaretTrack;
using transport::ICaretTracks;

CCaret::CCaret(transport::ICaretProject* project) : m_project(project)
{
    SetLayer(kLayer);
    m_colour = GetGlobalSkin().GetColour("caret color", "solid color", juce::Colour(0xFFFFFFFFu));
    m_topImage.LoadElement("%s", "caret top");
    m_bottomImage.LoadElement("%s", "caret bottom");
    if (m_topImage)
        SetSize(m_topImage.Width(), kTallHeight);
    setInterceptsMouseClicks(false, false);
    setOpaque(true);
}

CCaret::~CCaret() = default;

int CCaret::TimeToX(double time) const
{
    const double msPerPixel = m_project != nullptr ? m_project->GetMsPerPixel() : 0.0;
    return msPerPixel > 0.0 ? static_cast<int>(time / msPerPixel) : 0;
}

void CCaret::Snap(double time, bool noSnap, double& snapped, double& real)
{
    if (time <= 0.0)
    {
        snapped = real = 0.0;
        return;
    }
    const int setting = m_project->GetSnapSetting();
    if (!noSnap && setting != 0)
    {
        real = m_project->SnapRealTime(m_project->GetRealTime(time), setting);
        snapped = m_project->GetTempoAdjustedTime(real);
        return;
    }
    snapped = time;
    real = m_project->GetRealTime(time);
}

void CCaret::SetTime(double time, bool noSnap)
{
    if (m_project == nullptr || !m_project->HasRuler())
        return;
    Snap(time, noSnap, m_time, m_realTime);
    const int x = TimeToX(m_time);
    if (x != GetX())
        MoveToX(x);
    m_project->SetEditPosition(m_time);
}

void CCaret::SetTimeFromRealTime(double realTime)
{
    if (m_project == nullptr)
        return;
    m_time = m_project->GetTempoAdjustedTime(realTime);
    m_realTime = realTime;
    const int x = TimeToX(m_time);
    if (x != GetX())
        MoveToX(x);
    if (!m_project->IsLoading())
        m_project->SetEditPosition(m_time);
    Invalidate();
}

void CCaret::MoveToTrack(double time, int trackIndex, int takeLaneIndex, bool noSnap, int automationLaneIndex,
                         int rowIndex)
{
    if (m_project == nullptr || !m_project->HasRuler())
        return;
    m_rowIndex = rowIndex;
    m_takeLaneIndex = takeLaneIndex;
    m_automationLaneIndex = automationLaneIndex;
    ICaretTracks* tracks = m_project->GetTracks();
    ICaretTrack* track = trackIndex >= 0 && tracks != nullptr ? tracks->GetTrack(trackIndex) : nullptr;
    if (track == nullptr)
        return;
    m_trackIndex = trackIndex;
    m_trackId = track->GetTrackId();

    const int lanes = track->GetTakeLaneCount();
    if (lanes > 0)
    {
        if (m_takeLaneIndex < 0 && m_rowIndex < 0)
            m_takeLaneIndex = 0;
        else if (m_takeLaneIndex >= lanes)
            m_takeLaneIndex = lanes - 1;
    }
    else
        m_takeLaneIndex = -1;
    if (m_automationLaneIndex < 0 && m_rowIndex < 0 && track->AutomationLanesShown())
        m_automationLaneIndex = 0;

    int top = 0, bottom = 0;
    const int bodyTop = track->GetBodyTop();
    if (m_automationLaneIndex >= 0 && m_automationLaneIndex < track->GetShownAutomationLaneCount() &&
        track->HasAutomationLaneGui(m_automationLaneIndex))
    {
        top = bodyTop + track->GetAutomationLaneTop(m_automationLaneIndex);
        bottom = top + track->GetAutomationLaneHeight(m_automationLaneIndex);
        track->SetSelectedTakeLane(-1);
    }
    else if (m_takeLaneIndex < 0)
    {
        if (m_rowIndex >= 0)
        {
            top = track->GetRowOffset(m_rowIndex);
            bottom = top + track->GetRowHeight(m_rowIndex);
        }
        else
        {
            top = bodyTop;
            bottom = bodyTop + track->GetHeight();
        }
        track->SetSelectedTakeLane(-1);
    }
    else
    {
        top = bodyTop + track->GetTakeLaneTop(m_takeLaneIndex);
        bottom = bodyTop + track->GetTakeLaneBottom(m_takeLaneIndex);
        track->SetSelectedTakeLane(m_takeLaneIndex);
    }

    Snap(time, noSnap, m_time, m_realTime);
    const int x = TimeToX(m_time);
    if (x == GetX() && top == m_segmentTop && bottom == m_segmentBottom)
        return;
    m_segmentTop = top;
    m_segmentBottom = bottom;
    MoveToX(x);
    if (!m_project->HasTimeSelection())
        m_project->SetSelectionAnchor(m_time, m_segmentTop);
    m_project->SetEditPosition(m_time);
    Invalidate();
}

void CCaret::Replace()
{
    MoveToTrack(m_time, m_trackIndex, m_takeLaneIndex, true, m_automationLaneIndex, m_rowIndex);
}

void CCaret::RefreshTrack()
{
    ICaretTracks* tracks = m_project != nullptr ? m_project->GetTracks() : nullptr;
    const int index = tracks != nullptr ? tracks->FindTrackIndex(m_trackId) : -1;
    if (index >= 0)
    {
        MoveToTrack(m_time, index, 0, true, m_automationLaneIndex, m_rowIndex);
        return;
    }
    m_trackIndex = -1;
    m_trackId = 0;
    Invalidate();
}

void CCaret::SetBelowTracks(bool on, double time)
{
    m_belowTracks = on;
    Invalidate();
    if (time >= 0.0)
        SetTime(time, false);
    ICaretTracks* tracks = m_project != nullptr ? m_project->GetTracks() : nullptr;
    const int height = tracks != nullptr ? tracks->GetTotalHeight() : 0;
    SetSize(GetWidth(), height + (on ? kBelowTracksStrip : 0));
}

void CCaret::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kZoomChanged, kFolderCollapsed, -1);
}

void CCaret::Notify(int message, void*, Observable*)
{
    if (m_project == nullptr)
        return;
    if (message == kZoomChanged)
    {
        MoveToX(TimeToX(m_time));
        return;
    }
    if (message != kFolderCollapsed)
        return;
    ICaretTracks* tracks = m_project->GetTracks();
    const int index = tracks != nullptr ? tracks->FindTrackIndex(m_trackId) : -1;
    ICaretTrack* track = index >= 0 ? tracks->GetTrack(index) : nullptr;
    if (track == nullptr || track->IsShown())
        return;
    for (ICaretTrack* parent = track->GetParentTrack(); parent != nullptr; parent = parent->GetParentTrack())
        if (parent->IsShown())
        {
            MoveToTrack(m_time, tracks->IndexOf(parent), 0, true, -1, -1);
            return;
        }
}

namespace
{
void DashedLine(juce::Graphics& g, int x, int from, int to)
{
    for (int y = from; y < to; y += 6)
        g.fillRect(x, y, 1, std::min(3, to - y));
}
} // namespace

void CCaret::paint(juce::Graphics& g)
{
    if (m_trackIndex < 0 || m_project == nullptr)
        return;
    ICaretTracks* tracks = m_project->GetTracks();
    ICaretTrack* track = tracks != nullptr ? tracks->GetTrack(m_trackIndex) : nullptr;
    const bool images = track != nullptr && track->IsAttached();
    const int topH = images && m_topImage ? m_topImage.Height() : 0;
    const int bottomH = images && m_bottomImage ? m_bottomImage.Height() : 0;
    int top = m_segmentTop, bottom = m_segmentBottom, end = GetHeight();
    if (m_belowTracks)
    {
        top = tracks != nullptr ? tracks->GetTotalHeight() : 0;
        bottom = top + kBelowTracksStrip;
        end = bottom;
    }
    g.setColour(m_colour);
    DashedLine(g, 0, 0, top + topH);
    DashedLine(g, 0, bottom - bottomH + 1, end);
    if (images)
    {
        if (m_topImage)
            DrawSkinImage(g, m_topImage.get(), 0.0f, static_cast<float>(top), 1.0f);
        if (m_bottomImage)
            DrawSkinImage(g, m_bottomImage.get(), 0.0f, static_cast<float>(bottom - bottomH), 1.0f);
    }
}
