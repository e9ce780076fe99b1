// The track's views in the arrangement (header, body, controls, menus), built
// by the track-views subsystem. The track calls these for its view operations;
// without them registered a track has its two frames and no other views.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CTrack;
class Observable;
class VyoPopupMenu;

class ITrackViews
{
public:
    virtual void CreateTrackGui(CTrack& track) = 0;
    virtual void DestroyTrackGui(CTrack& track) = 0;
    virtual void SetPosition(CTrack& track, int y) = 0;
    virtual void SetHeight(CTrack& track, int height, bool force) = 0;
    virtual void SetHeaderWidth(CTrack& track, int width) = 0;
    virtual void SetAutomationShare(CTrack& track, double share, bool withUndo) = 0;
    virtual void InvalidateLanes(CTrack& track, double from, double to, bool alsoParent) = 0;
    virtual void UpdateColors(CTrack& track, bool force) = 0;
    virtual void UpdateEffectsButton(CTrack& track) = 0;
    // Makes the track's effects view when missing, rebuilds its buttons and lays
    // it out for the header's height. Answers by how many pixels the header is
    // too short for a view that grew (0 when it did not grow or fits).
    virtual int RefreshEffectsView(CTrack& track) = 0;
    // Captions of the buttons of the track's effects view, by effect position;
    // an empty caption leaves that button's caption as it is.
    virtual void SetEffectCaptions(CTrack& track, const std::vector<std::string>& captions) = 0;
    virtual void UpdateAutomationButton(CTrack& track) = 0;
    virtual void SetIndent(CTrack& track, int indent) = 0;
    virtual void SetTrackNumber(CTrack& track, int number) = 0;
    virtual void ShowName(CTrack& track) = 0;
    virtual void ShowSelected(CTrack& track) = 0;
    virtual void SetArmControlsEnabled(CTrack& track, bool enabled) = 0;
    virtual void Notify(CTrack& track, int message, void* data, Observable* from) = 0;
    virtual void ToggleEffectsDialog(CTrack& track) = 0;
    virtual void BuildMenu(CTrack& track, int which, VyoPopupMenu& menu) = 0;
    virtual bool IsCommandAvailable(CTrack& track, int commandID) = 0;
    virtual bool OnCommand(CTrack& track, int commandID) = 0;
    // The group badge shows the track's group colour, or hides when it has no group.
    virtual void ShowGroupBadge(CTrack& track) = 0;

protected:
    ~ITrackViews() = default;
};
