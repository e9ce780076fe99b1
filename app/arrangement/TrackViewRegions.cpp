// The region views of folder and master tracks, walked from a track upward.
#include "TrackViewState.h"

#include "CTrack.h"
#include "ITrackRegionView.h"
#include "TrackServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
enum class Walk
{
    Refresh,
    RefreshChecked,
    Rebuild,
};

void WalkUpward(CTrack& start, Walk walk)
{
    ITrackList* list = Tracks().trackList;
    CTrack* master = list != nullptr ? list->GetMasterTrack() : nullptr;
    if (walk == Walk::RefreshChecked && master == nullptr)
        return;
    CTrack* track = &start;
    // A loop in a broken tree stops after as many steps as nesting could ever take.
    constexpr int limit = 4096;
    for (int step = 0; track != nullptr && step <= limit; ++step)
    {
        if (track->regionView != nullptr)
        {
            if (walk == Walk::Rebuild)
                track->regionView->UpdateRegions(true, 0.0, 0.0);
            else if (juce::Component* view = track->regionView->GetView())
                view->repaint();
        }
        CTrack* parent = list != nullptr ? list->GetParentTrack(track) : nullptr;
        if (parent == nullptr && track != master && !track->IsMasterTrack())
            parent = master;
        if (parent == track)
            break;
        track = parent;
    }
}
}

bool IsTrackShown(const CTrack& track)
{
    const juce::Component* frame = track.GetHeaderFrame();
    return frame != nullptr && frame->getParentComponent() != nullptr;
}

int GetRegionLanesHeight(const CTrack& track)
{
    int height = 0;
    for (int i = 0; i < track.GetRegionLaneCount(); ++i)
        height += track.GetRegionLaneHeight(i);
    return height;
}

void RefreshRegionViewsUpward(CTrack& track) { WalkUpward(track, Walk::Refresh); }

void RefreshRegionViewsUpwardChecked(CTrack& track) { WalkUpward(track, Walk::RefreshChecked); }

void RebuildRegionViewsUpward(CTrack& track) { WalkUpward(track, Walk::Rebuild); }
