// The track views of the arrangement: every track's header (name, number,
// image, colour swatch, sliders, button row) in its header frame and its body
// in its body frame, their layout for a height, width, indent and automation
// share, the header operations, the colours that follow the track's state,
// the notifications the track's controls send and the track's menus.
// InstallTrackViews makes them the tracks' ITrackViews.
#pragma once

#include "ITrackViews.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CTrack;
class CTrackBody;
class CTrackHeader;
class CTrackHeaderFrame;
class ITrackRegionView;
class TrackValueOwner;
class Observable;

namespace juce
{
class Component;
}

// The geometry of a header's control row (pixels).
struct TrackHeaderGeometry
{
    static constexpr int kButtonRowRight = 297;
    static constexpr int kVolumeRight = 296;
    static constexpr int kVolumeTop = 4;
    static constexpr int kSwatchWidth = 8;
    static constexpr int kNumberX = 9;
    static constexpr int kNumberY = 3;
    static constexpr int kNameHeight = 14;
    static constexpr int kLaneControlsWidth = 300;
    static constexpr int kIndentStep = 10;
};

// Body height of a height preset command (14048..14051) for a kind; 0 for another command.
int TrackHeightPreset(int commandID, int kind);
// The preset the cycle command (14052) takes for a body frame height.
int NextHeightPresetCommand(int bodyFrameHeight);
// The palette colour of a track group's badge.
int GroupPaletteIndex(std::uint64_t groupID, int paletteSize);

class CTrackViews : public ITrackViews
{
public:
    CTrackViews();
    ~CTrackViews();

    // ---- ITrackViews ----
    void CreateTrackGui(CTrack& track) override;
    void DestroyTrackGui(CTrack& track) override;
    void SetPosition(CTrack& track, int y) override;
    void SetHeight(CTrack& track, int height, bool force) override;
    void SetHeaderWidth(CTrack& track, int width) override;
    void SetAutomationShare(CTrack& track, double share, bool withUndo) override;
    void InvalidateLanes(CTrack& track, double from, double to, bool alsoParent) override;
    void UpdateColors(CTrack& track, bool force) override;
    void UpdateEffectsButton(CTrack& track) override;
    int RefreshEffectsView(CTrack& track) override;
    void SetEffectCaptions(CTrack& track, const std::vector<std::string>& captions) override;
    void UpdateAutomationButton(CTrack& track) override;
    void SetIndent(CTrack& track, int indent) override;
    void SetTrackNumber(CTrack& track, int number) override;
    void ShowName(CTrack& track) override;
    void ShowSelected(CTrack& track) override;
    void SetArmControlsEnabled(CTrack& track, bool enabled) override;
    void Notify(CTrack& track, int message, void* data, Observable* from) override;
    void ToggleEffectsDialog(CTrack& track) override;
    void BuildMenu(CTrack& track, int which, VyoPopupMenu& menu) override;
    bool IsCommandAvailable(CTrack& track, int commandID) override;
    bool OnCommand(CTrack& track, int commandID) override;

    // ---- header operations ----
    // The number label shows text (none: number + 1) and the name box follows it.
    void SetTrackNumberText(CTrack& track, int number, const char* text);
    void ShowKidsButton(CTrack& track, bool show, bool expanded);
    void ShowRegionView(CTrack& track, bool show);
    void LayoutLaneControls(CTrack& track);
    void UpdateLaneButtons(CTrack& track);
    // The body lane's drop-down, arm and lock buttons and knobs move into the track
    // header (tracks whose first lane is drawn in the body) and back.
    void PlaceBodyLaneControls(CTrack& track);
    void RemoveBodyLaneControls(CTrack& track);
    int GetHeaderControlsBottom(CTrack& track) const;
    bool HasMuteSoloButtonsShown(const CTrack& track) const;
    // Lays the header of a track out for a height (tracks whose first lane is in the body).
    void LayoutHeaderForHeight(CTrack& track, int height, bool force);
    // The effects strip of the header: x, y and the height it may take for a header height.
    juce::Component* GetEffectsView(CTrack& track) const;
    void LayoutEffectsView(CTrack& track, int headerHeight);

    // ---- track state ----
    bool IsMutedLook(const CTrack& track) const;
    void SetArrangementFocused(CTrack& track, bool focused);
    bool HasSelectedDescendant(CTrack& track) const;
    void ApplyHeightPreset(CTrack& track, int commandID, bool withUndo);
    void RepaintViews(CTrack& track);
    int ClampHeight(const CTrack& track, int height) const;
    void SetRaised(CTrack& track, bool raised);
    bool IsRaised(const CTrack& track) const;
    void ShowGroupBadge(CTrack& track);
    void SetHiddenInMixer(CTrack& track, bool hidden, bool withUndo);

    // ---- menus (TrackMenus.cpp) ----
    // Builds, shows and carries out the header's context menu.
    void ShowTrackMenu(CTrack& track);
    // The body's context menu for a take lane (-1 none).
    void ShowTrackBodyMenu(CTrack& track, int lane, bool performanceContext);
    // The menu of the automation lane under a screen y (from its body or its header).
    void ShowAutomationLaneMenu(CTrack& track, int screenY, bool fromBody);
    // The header's right click at a screen point: a shown lane's controls give the
    // lane menu, the volume and pan sliders their menus, elsewhere the track menu.
    void ShowHeaderMenuAt(CTrack& track, juce::Point<int> screen);
    // The menu of the record-input chooser ("arm_menu").
    void ShowArmMenu(CTrack& track);
    bool GetArmMenuPin() const { return armMenuPinned; }
    void FillTrackMenu(CTrack& track, VyoPopupMenu& menu);
    void FillTrackBodyMenu(CTrack& track, int lane, bool performanceContext, VyoPopupMenu& menu);
    void FillAutomationLaneMenu(CTrack& track, int laneIndex, bool fromBody, VyoPopupMenu& menu);
    void FillInsertTrackMenu(VyoPopupMenu& menu);
    void FillVolumeSliderMenu(VyoPopupMenu& menu);
    void FillPanSliderMenu(VyoPopupMenu& menu);
    void FillTrackPropertiesMenu(CTrack& track, VyoPopupMenu& menu, bool check);
    void FillLinkMenu(VyoPopupMenu& menu);
    bool DoInsertTrackCommand(CTrack& track, int commandID, bool atEnd);
    bool OnLinkCommand(CTrack& track, int commandID);
    bool OnAutomationCommand(CTrack& track, int commandID, int laneIndex);
    void OnMenuComponentCommand(CTrack& track, int componentID, int value);
    bool GetBodyMenuPin() const { return bodyMenuPinned; }
    bool GetLaneMenuPin() const { return laneMenuPinned; }

    // ---- lookups for the arrangement and tests ----
    CTrackHeader* GetHeader(const CTrack& track) const;
    CTrackBody* GetBody(const CTrack& track) const;
    CTrackHeaderFrame* GetFrame(const CTrack& track) const;
    bool IsMiniRowShown(const CTrack& track) const;
    // The region views of folder and master tracks come from the arrangement's region container.
    void SetRegionViewFactory(std::function<ITrackRegionView*(CTrack&)> factory) { regionFactory = std::move(factory); }
    // The header effects strip comes from the effect views.
    void SetEffectsViewFactory(std::function<juce::Component*(CTrack&)> factory) { effectsFactory = std::move(factory); }
    // Rebuilds the strip's buttons; the strip then has the height it asks for.
    void SetEffectsViewRefresher(std::function<void(juce::Component&)> refresher) { effectsRefresher = std::move(refresher); }
    // The effects dialog comes from the effect views.
    void SetEffectsDialogFactory(std::function<juce::Component*(CTrack&)> factory) { dialogFactory = std::move(factory); }

    // The codes a track takes from its header, body and controls.
    static void ObserveControl(CTrack& track, Observable* control);

private:
    struct State;
    State* Find(const CTrack& track) const;
    State& Get(CTrack& track);

    void CreateHeaderControls(CTrack& track, State& state);
    void LayoutHeaderControls(CTrack& track, State& state, int bodyHeight);
    void PlaceNameBox(CTrack& track, State& state);
    void LayoutBody(CTrack& track, int bodyHeight, bool force);
    void OnLaneBoundaryDrag(CTrack& track, int distance, bool finished);
    void OnHeaderDrag(CTrack& track, int phase);
    void ShowColourMenu(CTrack& track);
    // The palette grid ("color chooser", id 22000, 13 columns) with the track's colour marked.
    void AddColourGrid(CTrack& track, VyoPopupMenu& menu);
    bool ShowAutomationTargetDropdownFor(CTrack& track, int index);
    void SendClickRecord(CTrack& track, int value);
    void HandleControlClick(CTrack& track, int controlID);
    void HandleRightClick(CTrack& track, int controlID);
    void HandleLaneRecording(CTrack& track, int message, void* data);
    void HandleEffectValue(CTrack& track, void* data);

    std::map<const CTrack*, std::unique_ptr<State>> states;
    std::function<ITrackRegionView*(CTrack&)> regionFactory;
    std::function<juce::Component*(CTrack&)> effectsFactory;
    std::function<void(juce::Component&)> effectsRefresher;
    std::function<juce::Component*(CTrack&)> dialogFactory;
    bool bodyMenuPinned = false;
    bool laneMenuPinned = false;
    bool armMenuPinned = false;
};

// Makes one CTrackViews the tracks' views (the program calls it at start-up).
CTrackViews& InstallTrackViews();
CTrackViews* GetTrackViews();
