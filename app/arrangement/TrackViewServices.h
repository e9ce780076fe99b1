// What the track views ask of the program around them that the track and
// project interfaces do not offer: the arrangement window (scroll, grid,
// rubber band, details pane), the main window's command handler and help,
// menus shown on screen, and the project's commands on selected tracks.
// The project window and the main window implement it and set it with
// SetTrackViewHost; without a host these operations do nothing and the
// commands that need one are not offered.
#pragma once

#include <cstdint>
#include <string>

namespace juce
{
class Component;
class Graphics;
template <typename T> class Rectangle;
}
class CTrack;
class VyoPopupMenu;
class CVyoCustomDropdown;

class ITrackViewHost
{
public:
    // ---- the arrangement window ----
    virtual int GetHorizontalScroll() const = 0;
    virtual int GetHeaderColumnScroll() const = 0;
    // The ruler's grid lines over an area of a body.
    virtual void DrawGrid(juce::Graphics& g, const juce::Rectangle<int>& area) = 0;
    virtual void SuspendSnapForModifiers(int keyFlags) = 0;
    virtual void ClearExtraSnapPoint() = 0;
    // Rubber band: phase 1 start, 2 update, 3 finish; on 3 the answer says
    // whether anything was selected.
    virtual bool SelectInRect(int phase, int x, int y, int width, int height, int keyFlags, bool firstUpdate) = 0;
    virtual bool IsSelectionRectShown() const = 0;
    virtual bool HasSelectedClipsOrRange() const = 0;
    virtual void ShowAddTrackMenu() = 0;
    // The details pane shows its mixer page (2) and is not collapsed.
    virtual bool IsDetailsPageShown(int page) const = 0;
    virtual void ShowDetailsPage(int page) = 0;
    virtual void FocusMainWindow() = 0;
    virtual bool IsWideHeader() const = 0;
    virtual void RedrawCaret() = 0;
    // A header drag step (1 begin, 2 move, 3 drop): the track list moves the
    // track, the performance panel and the caret follow.
    virtual void OnTrackDrag(CTrack& track, int phase, int dx, int dy) = 0;
    // The performance panel follows a lane-boundary drag (1 moving, 3 finished).
    virtual void NotifyPerformancePanel(int phase) = 0;

    // ---- menus and the main window ----
    // Shows a menu at the mouse; the chosen id, 0 when none.
    virtual int ShowMenu(VyoPopupMenu& menu) = 0;
    // Shows a menu below a control (at the mouse without one); the chosen id, 0 when none.
    virtual int ShowMenuBelow(VyoPopupMenu& menu, juce::Component* anchor);
    // Runs a drop-down list; the chosen item's data, -1 when none.
    virtual std::int64_t RunDropdown(CVyoCustomDropdown& dropdown) = 0;
    // The main window's command handler (invocation kind 2: from a menu).
    virtual bool HandleCommand(int commandID, CTrack* originator) = 0;
    virtual void OpenHelpTopic(const std::string& topic, const std::string& anchor) = 0;
    // The track and lane a context menu acts on (-1, -1 when none).
    virtual void SetMenuTarget(std::int32_t trackID, int lane) = 0;
    virtual bool IsPerformancePanelFocused() const = 0;

    // ---- the project's commands on tracks ----
    virtual int GetSelectedTrackCount() const = 0;
    virtual void ShowTrackAutomation(bool show) = 0;
    virtual void DeleteSelectedTracks() = 0;
    virtual bool IsMasterTrackShown() const = 0;
    virtual void ShowMasterTrack(bool show) = 0;
    virtual void InsertTrack(int kind, int position) = 0;
    virtual void InsertVocoderTrack(int position) = 0;
    virtual void GroupSelectedTracks() = 0;
    virtual void SetSelectedTracksVolume(double volume) = 0;
    virtual void SetSelectedTracksPan(double pan) = 0;
    virtual void SetSelectedTracksHeight(int presetCommand) = 0;
    virtual void SetSelectedTracksColour(int paletteIndex) = 0;
    virtual void SetSelectedTracksMonitor(bool on) = 0;
    virtual void RenameSelectedTracks(const std::string& name) = 0;
    virtual void BounceSelectedTrack() = 0;
    virtual void DuplicateSelectedTrack() = 0;
    virtual void FreezeOrThawSelectedTrack() = 0;
    // The exact-value dialog (volume 0..2 or pan -1..1); false when cancelled.
    virtual bool AskExactValue(bool pan, double& value) = 0;
    virtual void ChooseTrackImage(CTrack& track) = 0;
    virtual void RefreshDetailsPages() = 0;
    virtual void ScheduleRefresh() = 0;
    virtual void ToggleEffectsOnHeaders() = 0;
    // Edit commands on the current selection (clips or automation ranges).
    virtual bool HasEditableSelection() const = 0;
    virtual bool CanPaste() const = 0;
    virtual void EditSelection(int commandID) = 0;
    virtual bool CanUndo(bool redo) const = 0;
    virtual void UndoOrRedo(bool redo) = 0;

protected:
    ~ITrackViewHost() = default;
};

ITrackViewHost* TrackViewHost();
void SetTrackViewHost(ITrackViewHost* host);
