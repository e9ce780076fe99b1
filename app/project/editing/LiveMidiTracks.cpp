// Which MIDI tracks hear the live MIDI input: armed tracks always; while the
// focused sound page edits a MIDI clip, that clip's track; otherwise the
// selected tracks (a selected folder: its first MIDI child); and with no
// choice at all the first MIDI track, unless one already listens.
#include "ProjectEditor.h"

#include "CClip.h"
#include "CPCMAudTrack.h"
#include "CTrack.h"

#include "tonehub/mixer/CPCMTrack.h"

#include <algorithm>

std::vector<CTrack*> CProjectEditor::TracksOfKind(int kind) const
{
    std::vector<CTrack*> tracks;
    for (int i = 0; i < m_list.GetTrackCount(); ++i)
        if (CTrack* track = m_list.GetTrack(i); track != nullptr && track->GetKind() == kind)
            tracks.push_back(track);
    return tracks;
}

bool CProjectEditor::HasSelectedDescendant(const CTrack* track) const
{
    for (int i = 0; i < m_list.GetTrackCount(); ++i)
    {
        CTrack* other = m_list.GetTrack(i);
        if (other == nullptr || !other->IsSelected())
            continue;
        for (CTrack* parent = m_list.GetParentTrack(other); parent != nullptr; parent = m_list.GetParentTrack(parent))
            if (parent == track)
                return true;
    }
    return false;
}

namespace
{
void SetLiveInput(CTrack* track, bool on)
{
    if (auto* audio = dynamic_cast<CPCMAudTrack*>(track))
        if (CPCMTrack* engine = audio->GetEngineTrack())
            engine->SetIsMonitoringLiveMIDI(on ? 1 : 0);
}

bool HearsLiveInput(CTrack* track)
{
    auto* audio = dynamic_cast<CPCMAudTrack*>(track);
    return audio != nullptr && audio->GetEngineTrack() != nullptr &&
           audio->GetEngineTrack()->IsMonitoringLiveMIDI() != 0;
}

void SetMonitor(CTrack* track, bool on)
{
    if (track->IsMonitoring() != on)
        track->SetMonitoring(on, true);
}
} // namespace

void CProjectEditor::UpdateLiveMIDITracks()
{
    if (m_list.GetTrackCount() == 0)
        return;
    const std::vector<CTrack*> midi = TracksOfKind(kTrackMIDI);
    if (midi.empty())
        return;
    bool anyArmed = false;
    bool anySelected = false;
    for (CTrack* track : midi)
    {
        anyArmed = anyArmed || track->IsArmed();
        anySelected = anySelected || track->IsSelected() || HasSelectedDescendant(track);
    }

    // The clip the focused sound page edits decides.
    CClip* edited = m_selectionHooks.focusedSoundPageMidiClip ? m_selectionHooks.focusedSoundPageMidiClip() : nullptr;
    if (edited != nullptr)
    {
        CTrack* owner = edited->GetTrack();
        for (CTrack* track : midi)
        {
            if (track == owner)
            {
                if (!track->IsMonitoring())
                {
                    track->SetMonitoring(true, true);
                    if (anyArmed && !track->IsArmed())
                        SetLiveInput(track, false);
                }
                const int lane = track->FindLaneIndex(edited->GetLaneID());
                if (track->IsSelected())
                {
                    m_caret.trackIndex = m_list.IndexOfTrack(track);
                    m_caret.takeLane = std::max(0, lane);
                }
                else
                {
                    track->SetActiveLane(lane);
                }
            }
            else if (track->IsArmed() && !track->IsMonitoring())
            {
                track->SetMonitoring(true, true);
            }
            else if (track->IsMonitoring() && !track->IsArmed())
            {
                track->SetMonitoring(false, true);
            }
        }
        return;
    }

    if (anyArmed)
    {
        for (CTrack* track : midi)
        {
            if (track->IsArmed())
            {
                SetMonitor(track, true);
            }
            else if (track->IsSelected())
            {
                SetMonitor(track, true);
                // The armed track takes the live input.
                if (HearsLiveInput(track))
                    SetLiveInput(track, false);
            }
            else
            {
                SetMonitor(track, false);
            }
        }
        return;
    }

    std::vector<CTrack*> marked;
    if (anySelected)
        for (CTrack* track : midi)
            if (track->IsSelected() || HasSelectedDescendant(track))
                marked.push_back(track);
    for (const std::uint32_t id : m_selectedTrackIDs)
    {
        CTrack* folder = FindTrackByID(id);
        if (folder == nullptr || folder->GetKind() != kTrackSubmix)
            continue;
        for (int i = 0; i < m_list.GetTrackCount(); ++i)
        {
            CTrack* child = m_list.GetTrack(i);
            if (child != nullptr && m_list.GetParentTrack(child) == folder && child->GetKind() == kTrackMIDI)
            {
                if (std::find(marked.begin(), marked.end(), child) == marked.end())
                    marked.push_back(child);
                break;
            }
        }
    }
    if (!marked.empty())
    {
        for (CTrack* track : midi)
            SetMonitor(track, std::find(marked.begin(), marked.end(), track) != marked.end());
        return;
    }
    if (std::none_of(midi.begin(), midi.end(), [](CTrack* t) { return t->IsMonitoring(); }))
        midi.front()->SetMonitoring(true, true);
}
