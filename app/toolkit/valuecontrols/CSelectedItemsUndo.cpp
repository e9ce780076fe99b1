#include "valuecontrols/CSelectedItemsUndo.h"

namespace
{
ISelectionUndoProject* gSelectionUndoProject = nullptr;
constexpr size_t kEntryRoom = 10;
} // namespace

void SetSelectionUndoProject(ISelectionUndoProject* project) { gSelectionUndoProject = project; }
ISelectionUndoProject* GetSelectionUndoProject() { return gSelectionUndoProject; }

CSelectedItemsUndo::CSelectedItemsUndo(int kind, ISelectionUndoProject* project) : m_project(project), m_kind(kind)
{
    m_entries.reserve(kEntryRoom);
    if (!m_project)
        return;
    m_editorClipId = m_project->GetEditorClipId();
    switch (kind)
    {
    case kSelectedTracks:
        for (std::int32_t id : m_project->GetSelectedTrackIds())
            m_entries.emplace_back(id, id);
        break;
    case kClipsBefore:
    case kClipsAfter:
        m_entries = m_project->GetSelectedClips();
        if (m_entries.empty())
            RecordLastSelectedClip();
        break;
    case kLastSelectedClip:
        RecordLastSelectedClip();
        break;
    default:
        break;
    }
}

CSelectedItemsUndo::CSelectedItemsUndo(const CSelectedItemsUndo& other)
    : CUndoAtom(other), m_project(other.m_project), m_kind(other.m_kind), m_entries(other.m_entries),
      m_editorClipId(other.m_editorClipId)
{
}

CSelectedItemsUndo::~CSelectedItemsUndo() = default;

CUndoAtom* CSelectedItemsUndo::Clone() { return new CSelectedItemsUndo(*this); }

void CSelectedItemsUndo::RecordLastSelectedClip()
{
    const std::int32_t clipId = m_project->GetLastSelectedClipId();
    if (clipId <= 0)
        return;
    std::int32_t trackId = 0;
    if (!m_project->FindClip(clipId, &trackId))
    {
        m_project->SetLastSelectedClipId(0);
        return;
    }
    if (trackId != 0)
        m_entries.emplace_back(clipId, trackId);
}

void CSelectedItemsUndo::Apply(bool redo)
{
    if (!m_project)
        return;
    if (m_kind == kSelectedTracks && !redo)
    {
        bool first = true;
        for (const auto& entry : m_entries)
        {
            const int index = m_project->FindTrackIndex(entry.first);
            if (index < 0)
                continue;
            m_project->SelectTrack(index, !first);
            first = false;
        }
    }
    else if ((m_kind == kClipsBefore && !redo) || (m_kind == kClipsAfter && redo))
    {
        // A clip deleted since the record was made is skipped; the first one
        // still there replaces the selection.
        bool first = true;
        for (const auto& [clipId, trackId] : m_entries)
        {
            if (m_project->FindTrackIndex(trackId) < 0 || !m_project->TrackHasClip(trackId, clipId))
                continue;
            m_project->SelectClip(clipId, !first);
            first = false;
        }
        std::int32_t editorTrack = 0;
        if (m_editorClipId > 0 && m_project->FindClip(m_editorClipId, &editorTrack))
            m_project->SetEditorClip(m_editorClipId);
    }
    else if (m_kind == kLastSelectedClip && !m_entries.empty())
    {
        const auto& [clipId, trackId] = m_entries.front();
        if (m_project->FindTrackIndex(trackId) >= 0 && m_project->TrackHasClip(trackId, clipId))
            m_project->SetLastSelectedClip(clipId);
    }
}
