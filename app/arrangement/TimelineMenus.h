// The timeline's pop-up menus: the snap menu (a grid of snap buttons every
// editor toolbar opens), the menu of a ruler marker and the menu of the ruler.
#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

class VyoPopupMenu;

// Items of the marker menu that are not application commands.
enum MarkerMenuItem : int
{
    kMarkerMenuGoTo = 1,
    kMarkerMenuEdit = 4,
    kMarkerMenuDelete = 6,
};

// Commands the marker and timeline menus name.
enum TimelineCommand : int
{
    kCmdPlayFromPreviousMarker = 13001,
    kCmdPlayFromNextMarker = 13002,
    kCmdAddMarker = 13022,
    kCmdViewMarkersList = 13023,
    kCmdAutoMarkerWizard = 13025,
    kCmdSelectMarkerTime = 13026,
    kCmdSetMarkerAsLoopRegion = 13027,
    kCmdToggleLoopMode = 13033,
    kCmdTogglePunchIn = 13038,
    kCmdToggleTimeMode = 17006,
    kCmdInsertTime = 12014,
    kCmdRemoveTime = 12015,
};

// What the marker and timeline menus ask of the project and the main window.
class ITimelineMenuHost
{
public:
    virtual ~ITimelineMenuHost() = default;
    virtual bool IsRecording() = 0;
    // False when the mixer, the main window, the project or the ruler is missing.
    virtual bool CanShowTimelineMenu() = 0;
    // Real time of the marker at an index (-1 when there is none).
    virtual double GetMarkerTime(int index) = 0;
    virtual void GoToMarker(int index) = 0;
    virtual void SelectSpanBetweenMarkers(double realTime) = 0;
    virtual void LoopSpanBetweenMarkers(double realTime) = 0;
    // Opens "UNDO_EditMarker" and the marker dialog for a marker (index >= 0) or a new one at realTime.
    virtual void OpenMarkerDialog(int index, double realTime) = 0;
    // Opens "UNDO_DeleteMarker" and deletes the marker with undo, not keeping bars.
    virtual void DeleteMarker(int index) = 0;
    // The marker list: shown or hidden (or shown and the info tab deselected).
    virtual void ToggleMarkerList() = 0;
    virtual double GetRealTime(double timeAdj) = 0;
    virtual double SnapNearest(double realTime) = 0;
    virtual bool RulerShowsMeasures() = 0;
    // The main window's context time for commands acting at the clicked place (-1: none).
    virtual void SetContextTime(int wholeMs) = 0;
    virtual void HandleCommand(int command) = 0;
};

// Shows a built menu and returns the chosen id (0 for none). Tests replace it.
using MenuPresenter = std::function<int(VyoPopupMenu& menu, juce::Point<int> screen, juce::Component* below)>;
void SetMenuPresenter(MenuPresenter presenter);

std::unique_ptr<VyoPopupMenu> BuildSnapMenu(int current, bool hideGrid, bool hideOff, bool hideBars);
// The chosen setting, or current when nothing was chosen.
int ShowSnapMenu(int current, juce::Point<int> screen, bool hideGrid, bool hideOff, bool hideBars,
                 juce::Component* parent);

std::unique_ptr<VyoPopupMenu> BuildMarkerMenu(int index, bool recording);
void ShowMarkerMenu(ITimelineMenuHost& host, int index, juce::Point<int> screen);

std::unique_ptr<VyoPopupMenu> BuildTimelineMenu(bool measuresMode);
void ShowTimelineMenu(ITimelineMenuHost& host, double timeAdj, juce::Point<int> screen = {});
