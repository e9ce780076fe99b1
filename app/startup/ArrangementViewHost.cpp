// What the track views ask of the arrangement window and the program:
// scrolling, the ruler's grid on the bodies, the rubber band, menus on
// screen, the main window's commands and the project editor's commands over
// the selected tracks. What needs a subsystem not built here (details pages,
// the exact-value and image dialogs, help, performance panel, vocoder and
// track groups, bouncing, monitoring) answers as with no such subsystem.
#include "ProjectWindowPanes.h"

#include "CAllTracks.h"
#include "CProject.h"
#include "CTrack.h"
#include "ProjectLayout.h"
#include "ProjectWindowEdits.h"

#include "fileutil/Log.h"
#include "menus/VyoPopupMenu.h"
#include "text/GuiUtilities.h"
#include "utilities/CUndoMgr.h"

#include <algorithm>

int ProjectWindowPanes::GetHorizontalScroll() const { return m_gridContainer ? m_gridContainer->GetScrollX() : 0; }

void ProjectWindowPanes::DrawGrid(juce::Graphics& g, const juce::Rectangle<int>& area)
{
    if (m_ruler)
        m_ruler->DrawGridLinesOnBody(g, area);
}

void ProjectWindowPanes::ClearExtraSnapPoint()
{
    if (m_ruler)
        m_ruler->ClearExtraSnapPoint();
}

bool ProjectWindowPanes::SelectInRect(int phase, int x, int y, int width, int height, int keyFlags, bool)
{
    if (m_editing != nullptr)
        return BandSelect(phase, x, y, width, height, keyFlags);
    // The band's horizontal span is the time range (track-area pixels).
    const double z = GetMsPerPixel();
    const double start = std::max(0, x) * z;
    const double end = std::max(0, x + width) * z;
    if (phase != 3)
    {
        m_selectionShown = width > 0;
        return false;
    }
    if (width <= 0)
    {
        ClearSelectionRect();
        return false;
    }
    SetSelectionOverlay(start, end, 0);
    return m_selectionShown;
}

bool ProjectWindowPanes::HasSelectedClipsOrRange() const
{
    return m_selectionShown || (m_services.editor != nullptr && pvedits::HasSelectedClips(*m_services.editor));
}

void ProjectWindowPanes::FocusMainWindow() { m_project.SetFocusedPane(0, true); }

bool ProjectWindowPanes::IsWideHeader() const { return m_project.IsTrackHeaderEffectAreaShown(); }

void ProjectWindowPanes::OnTrackDrag(CTrack& track, int phase, int dx, int dy)
{
    TTrackDragRecord record;
    record.dx = dx;
    record.dy = dy;
    record.phase = phase;
    m_tracks.DragTracks(&track, record);
    if (phase == 3)
        RefreshArrangement();
}

int ProjectWindowPanes::ShowMenu(VyoPopupMenu& menu)
{
    return menu.ShowAtPoint(juce::Desktop::getInstance().getMousePosition());
}

// Drop-down lists of the headers open through the toolkit's own drop-down window.
std::int64_t ProjectWindowPanes::RunDropdown(CVyoCustomDropdown&) { return -1; }

bool ProjectWindowPanes::HandleCommand(int commandID, CTrack*)
{
    return m_services.handleCommand && m_services.handleCommand(commandID);
}

void ProjectWindowPanes::OpenHelpTopic(const std::string& topic, const std::string& anchor)
{
    LogFmtA("ProjectWindowPanes::OpenHelpTopic %s#%s: no help viewer in this build", topic.c_str(), anchor.c_str());
}

void ProjectWindowPanes::SetMenuTarget(std::int32_t trackID, int lane)
{
    m_menuTrack = trackID;
    m_menuLane = lane;
}

int ProjectWindowPanes::GetSelectedTrackCount() const
{
    return m_services.editor != nullptr ? pvedits::SelectedTrackCount(*m_services.editor) : 0;
}

void ProjectWindowPanes::ShowTrackAutomation(bool show)
{
    for (int i = 0; i < m_tracks.GetTrackCount(); ++i)
        if (CTrack* track = m_tracks.GetTrackAtIndex(i); track != nullptr && track->IsSelected())
            track->ShowAutomation(show, false, false);
    RefreshArrangement();
}

void ProjectWindowPanes::DeleteSelectedTracks()
{
    if (m_services.editor != nullptr)
        pvedits::DeleteSelectedTracks(*m_services.editor);
}

bool ProjectWindowPanes::IsMasterTrackShown() const
{
    return m_services.editor != nullptr && pvedits::IsMasterTrackShown(*m_services.editor);
}

void ProjectWindowPanes::ShowMasterTrack(bool show)
{
    if (m_services.editor != nullptr)
        pvedits::ShowMasterTrack(*m_services.editor, show);
}

void ProjectWindowPanes::InsertTrack(int kind, int position)
{
    if (m_services.editor != nullptr)
        pvedits::InsertTrack(*m_services.editor, kind, position);
}

void ProjectWindowPanes::SetSelectedTracksVolume(double volume)
{
    if (m_services.editor != nullptr)
        pvedits::SetSelectedTracksVolume(*m_services.editor, volume);
}

void ProjectWindowPanes::SetSelectedTracksPan(double pan)
{
    if (m_services.editor != nullptr)
        pvedits::SetSelectedTracksPan(*m_services.editor, pan);
}

void ProjectWindowPanes::SetSelectedTracksHeight(int presetCommand) { HandleCommand(presetCommand, nullptr); }

void ProjectWindowPanes::SetSelectedTracksColour(int paletteIndex)
{
    const std::vector<juce::Colour>& palette = TrackColourPalette();
    if (m_services.editor == nullptr || paletteIndex < 0 || paletteIndex >= static_cast<int>(palette.size()))
        return;
    pvedits::SetSelectedTracksColour(*m_services.editor, palette[static_cast<std::size_t>(paletteIndex)].getARGB());
}

void ProjectWindowPanes::RenameSelectedTracks(const std::string& name)
{
    if (m_services.editor != nullptr)
        pvedits::RenameSelectedTracks(*m_services.editor, name);
}

void ProjectWindowPanes::DuplicateSelectedTrack()
{
    if (m_services.editor != nullptr)
        pvedits::DuplicateSelectedTrack(*m_services.editor);
}

void ProjectWindowPanes::FreezeOrThawSelectedTrack()
{
    if (m_services.editor != nullptr)
        pvedits::FreezeOrThawSelectedTrack(*m_services.editor);
}

void ProjectWindowPanes::ToggleEffectsOnHeaders()
{
    m_project.ToggleTrackHeaderEffectArea();
    m_tracks.UpdateHeaderWidth();
}

bool ProjectWindowPanes::HasEditableSelection() const
{
    return m_services.editor != nullptr && pvedits::CanCutOrDelete(*m_services.editor);
}

bool ProjectWindowPanes::CanPaste() const
{
    return m_services.editor != nullptr && pvedits::CanPaste(*m_services.editor);
}

void ProjectWindowPanes::EditSelection(int commandID) { HandleCommand(commandID, nullptr); }

bool ProjectWindowPanes::CanUndo(bool redo) const
{
    CUndoMgr& undo = const_cast<ProjectWindowPanes*>(this)->GetUndoManager();
    return (redo ? undo.CanRedo() : undo.CanUndo()) != 0;
}

void ProjectWindowPanes::UndoOrRedo(bool redo)
{
    CUndoMgr& undo = GetUndoManager();
    if (redo)
        undo.Redo();
    else
        undo.Undo();
    RefreshArrangement();
}
