// The clip selection's low-level operations: clearing it, taking one clip
// out (with the editor clip when asked), reading it by position, colouring
// the selected clips, restoring a recorded selection, and carrying the
// selection over to the merge of a finished clip.
#include "ProjectEditor.h"

#include "CAudioTrack.h"
#include "CClip.h"
#include "CMIDIClip.h"
#include "CMIDITrack.h"
#include "CTrack.h"
#include "ClipDrawLayout.h"
#include "TAutomationSelection.h"
#include "UndoSets.h"

#include "fileutil/Log.h"
#include "text/GuiUtilities.h"
#include "utilities/CRefObject.h"
#include "utilities/CUndoMgr.h"

#include <algorithm>

bool CompareClipsBySlot(const CClip* a, const CClip* b)
{
    if (a == nullptr || b == nullptr || a->GetSlot() == nullptr || b->GetSlot() == nullptr)
        return false;
    return a->GetSlotNumber() < b->GetSlotNumber();
}

void CProjectEditor::ClearClipSelection()
{
    DeselectClips();
    m_regionClips.clear();
    m_regionTrackRegions.clear();
    ++m_nClipSelectionChanges;
}

CClip* CProjectEditor::GetSelectedClip(int position) const
{
    if (position < 0 || position >= static_cast<int>(m_selectedClips.size()))
        return nullptr;
    return m_selectedClips[static_cast<std::size_t>(position)];
}

void CProjectEditor::DeselectClip(CClip* clip, bool alsoEditor)
{
    DeselectClip(clip);
    if (!alsoEditor || clip == nullptr)
        return;
    if (m_nLastSelectedClipID == clip->GetID32())
        m_nLastSelectedClipID = 0;
    if (m_nEditorClipID == clip->GetID32())
    {
        LogFmtA("SetEditorClip =  0x%.8X", 0u);
        m_nEditorClipID = 0;
    }
}

void CProjectEditor::SetSelectedClipsColor(int paletteIndex)
{
    if (m_selectedClips.empty())
        return;
    NewUndoSet(m_undo, "UNDO_clipColor");
    const juce::Colour colour = ClipPaletteColour(TrackColourPalette(), paletteIndex);
    for (CClip* clip : std::vector<CClip*>(m_selectedClips))
        clip->SetColorIndex(colour, true, false);
}

void CProjectEditor::SetSelectedClipsTrackColor()
{
    if (m_selectedClips.empty())
        return;
    NewUndoSet(m_undo, "UNDO_clipColor");
    for (CClip* clip : std::vector<CClip*>(m_selectedClips))
        clip->UseTrackColor(true, false);
}

void CProjectEditor::RestoreClipSelectionState(const std::vector<CClip*>& clips, CClip* editorClip)
{
    ClearClipSelection();
    if (m_views.automation != nullptr)
        m_views.automation->Clear();
    ClearTrackRegionSelections();
    ClearSelectionRect(false);
    // A clip taken out of the project meanwhile is not selected again.
    for (CClip* clip : clips)
        if (clip != nullptr && clip->GetPlacement() != kClipPlacedNowhere)
            SelectClip(clip, false);
    if (editorClip != nullptr && editorClip->GetPlacement() != kClipPlacedNowhere)
        SetEditorClip(editorClip);
    else if (editorClip != nullptr)
        m_nEditorClipID = 0;
    m_nClipSelectionRecorded = m_nClipSelectionChanges;
}

bool CProjectEditor::FinalizeClip(CClip* clip)
{
    if (clip == nullptr || clip->GetTrack() == nullptr)
        return false;
    const bool wasSelected = clip->IsSelected();
    const bool wasEditorClip = m_nEditorClipID != 0 && m_nEditorClipID == clip->GetID32();
    if (wasSelected)
        AddClipSelectionUndo(false);
    clip->IncrementRefCount();
    CClip* merged = nullptr;
    CTrack* track = clip->GetTrack();
    if (auto* audio = dynamic_cast<CAudioTrack*>(track))
        merged = dynamic_cast<CClip*>(audio->MergeClips({clip}, nullptr, true, true));
    else if (auto* midi = dynamic_cast<CMIDITrack*>(track); midi != nullptr && dynamic_cast<CMIDIClip*>(clip))
        merged = midi->MergeClips({static_cast<CMIDIClip*>(clip)}, nullptr, true, true);
    auto deselectOtherPlacement = [this](const CClip* kept) {
        const bool inSlot = kept->GetPlacement() == kClipInPanelSlot;
        for (CClip* other : std::vector<CClip*>(m_selectedClips))
            if ((other->GetPlacement() == kClipInPanelSlot) != inSlot)
                DeselectClip(other);
    };
    if (merged != nullptr && merged != clip)
        DeselectClip(clip, false);
    if (wasSelected)
    {
        if (merged != nullptr)
            deselectOtherPlacement(merged);
        GetEditorClip();
        if (merged != nullptr && !merged->IsRecording())
            SelectClip(merged, false);
    }
    if (wasEditorClip)
    {
        LogFmtA("SetEditorClip =  0x%.8X", merged != nullptr ? static_cast<unsigned>(merged->GetID32()) : 0u);
        if (merged != nullptr)
        {
            deselectOtherPlacement(merged);
            if (!merged->IsRecording())
            {
                SetEditorClip(merged);
                SetLastSelectedClip(merged);
                if (merged->GetGroup() != 0)
                    SelectClipGroup(merged->GetGroup());
            }
            else
            {
                m_nEditorClipID = merged->GetID32();
            }
        }
        else
        {
            m_nEditorClipID = 0;
        }
    }
    if (wasSelected)
        AddClipSelectionUndo(true);
    DeleteMyObject(clip);
    return merged != nullptr;
}
