// Track views over real tracks for the tests: the tracks' world (mixer on no
// device, project, undo manager), the default skin, the installed track views
// and a host that records what the views ask of the program around them.
#pragma once

#include "../../tracks/AudioTrackTestSupport.h"
#include "../../toolkit/controls/ControlsTestSupport.h"

#include "TrackBody.h"
#include "TrackHeader.h"
#include "TrackViewServices.h"
#include "TrackViews.h"

#include "menus/VyoPopupMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace viewtest
{
// What a menu holds, flattened: item ids, "-" for separators, "[name" ... "]"
// around sub-menus, "#title" for section headers and "row:id" for row buttons.
std::vector<std::string> MenuOutline(const VyoPopupMenu& menu);
// Just the item ids of a menu and its sub-menus.
std::vector<int> MenuIds(const VyoPopupMenu& menu);
bool Contains(const std::vector<int>& ids, int id);

class RecordingHost : public ITrackViewHost
{
public:
    int GetHorizontalScroll() const override { return scrollX; }
    int GetHeaderColumnScroll() const override { return scrollY; }
    void DrawGrid(juce::Graphics&, const juce::Rectangle<int>&) override { ++gridDraws; }
    void SuspendSnapForModifiers(int) override {}
    void ClearExtraSnapPoint() override { ++snapClears; }
    bool SelectInRect(int phase, int x, int y, int w, int h, int, bool) override
    {
        bands.push_back({phase, x, y, w, h});
        return phase == 3 && bandSelects;
    }
    bool IsSelectionRectShown() const override { return false; }
    bool HasSelectedClipsOrRange() const override { return hasSelectedClips; }
    void ShowAddTrackMenu() override { ++addTrackMenus; }
    bool IsDetailsPageShown(int page) const override { return page == detailsPage; }
    void ShowDetailsPage(int page) override { detailsPage = page; }
    void FocusMainWindow() override {}
    bool IsWideHeader() const override { return false; }
    void RedrawCaret() override {}
    void OnTrackDrag(CTrack&, int phase, int, int) override { dragPhases.push_back(phase); }
    void NotifyPerformancePanel(int) override {}
    int ShowMenu(VyoPopupMenu& menu) override
    {
        shownMenus.push_back(menu.GetName().toStdString());
        if (onMenu)
            onMenu(menu);
        return menuResult;
    }
    int ShowMenuBelow(VyoPopupMenu& menu, juce::Component* anchor) override
    {
        menuAnchors.push_back(anchor);
        return ShowMenu(menu);
    }
    std::int64_t RunDropdown(CVyoCustomDropdown&) override { return -1; }
    bool HandleCommand(int commandID, CTrack*) override
    {
        handled.push_back(commandID);
        return true;
    }
    void OpenHelpTopic(const std::string& topic, const std::string&) override { helpTopics.push_back(topic); }
    void SetMenuTarget(std::int32_t trackID, int lane) override { targets.push_back({trackID, lane}); }
    bool IsPerformancePanelFocused() const override { return false; }
    int GetSelectedTrackCount() const override { return selectedCount; }
    void ShowTrackAutomation(bool show) override { automationShows.push_back(show); }
    void DeleteSelectedTracks() override { ++deletes; }
    bool IsMasterTrackShown() const override { return masterShown; }
    void ShowMasterTrack(bool show) override { masterShown = show; }
    void InsertTrack(int kind, int position) override { inserts.push_back({kind, position}); }
    void InsertVocoderTrack(int position) override { inserts.push_back({-1, position}); }
    void GroupSelectedTracks() override {}
    void SetSelectedTracksVolume(double v) override { volumes.push_back(v); }
    void SetSelectedTracksPan(double p) override { pans.push_back(p); }
    void SetSelectedTracksHeight(int preset) override { heightPresets.push_back(preset); }
    void SetSelectedTracksColour(int index) override { colours.push_back(index); }
    void SetSelectedTracksMonitor(bool) override {}
    void RenameSelectedTracks(const std::string& name) override { renames.push_back(name); }
    void BounceSelectedTrack() override {}
    void DuplicateSelectedTrack() override {}
    void FreezeOrThawSelectedTrack() override {}
    bool AskExactValue(bool, double& value) override
    {
        value = exactValue;
        return exactAnswer;
    }
    void ChooseTrackImage(CTrack&) override { ++imageChoosers; }
    void RefreshDetailsPages() override { ++detailRefreshes; }
    void ScheduleRefresh() override { ++refreshes; }
    void ToggleEffectsOnHeaders() override { ++effectToggles; }
    bool HasEditableSelection() const override { return false; }
    bool CanPaste() const override { return false; }
    void EditSelection(int) override {}
    bool CanUndo(bool) const override { return false; }
    void UndoOrRedo(bool) override {}

    struct Band
    {
        int phase, x, y, w, h;
    };
    int scrollX = 0, scrollY = 0, gridDraws = 0, snapClears = 0, addTrackMenus = 0, detailsPage = 0;
    bool bandSelects = false, hasSelectedClips = false, masterShown = true, exactAnswer = false;
    double exactValue = 0.0;
    int menuResult = 0, selectedCount = 1, deletes = 0, imageChoosers = 0, detailRefreshes = 0, refreshes = 0,
        effectToggles = 0;
    std::vector<Band> bands;
    std::vector<int> dragPhases, handled, heightPresets, colours;
    std::vector<std::pair<int, int>> targets, inserts;
    std::vector<std::string> shownMenus, helpTopics, renames;
    std::vector<juce::Component*> menuAnchors;
    std::vector<bool> automationShows;
    std::vector<double> volumes, pans;
    std::function<void(VyoPopupMenu&)> onMenu;
};

// The tracks' world with the views installed and the host set.
struct ViewWorld : audiotest::World
{
    ViewWorld();
    ~ViewWorld();
    // A new track of a kind with its views built and its height set.
    audiotest::AudioTrack& AddShown(int kind, int height = 80);

    RecordingHost host;
    CTrackViews* views = nullptr;
};

// Lays the header and body frames of tracks out in rows of a component.
class ArrangementStrip : public juce::Component
{
public:
    explicit ArrangementStrip(const std::vector<CTrack*>& tracks, int bodyWidth = 500);
    ~ArrangementStrip() override;
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xFF202020)); }

private:
    std::vector<CTrack*> shown;
};

// Writes a snapshot of a component as PNG under the test output folder.
juce::File SaveSnapshot(juce::Component& component, const std::string& name);
}
