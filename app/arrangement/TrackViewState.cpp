// How a track stands in the arrangement: the colours that follow selection,
// arming, muting and freezing, the focus mark, height presets, raising during
// a drag, the group badge and showing a folder's children.
#include "TrackViews.h"

#include "TrackViewsState.h"
#include "TrackViewState.h"

#include "CAllTracks.h"
#include "TrackBody.h"
#include "TrackHeader.h"
#include "TrackViewServices.h"

#include "CTrack.h"
#include "IAutomationLane.h"
#include "ITrackClip.h"
#include "TrackServices.h"

#include "CProject.h"
#include "UndoSets.h"

#include "controls/GuiButton.h"
#include "controls/GuiColorPanel.h"
#include "text/GuiUtilities.h"

#include "fileutil/Log.h"

#include <algorithm>

bool CTrackViews::IsMutedLook(const CTrack& track) const
{
    return (!track.IsSolo() && track.IsMute()) || track.IsMutedBySolo();
}

void CTrackViews::UpdateColors(CTrack& track, bool includeChildren)
{
    State* state = Find(track);
    if (state == nullptr || state->header == nullptr)
        return;
    CTrackHeader& header = *state->header;
    CTrackBody& body = *state->body;
    header.SetNested(track.indent != 0);

    const bool muted = IsMutedLook(track);
    const bool selectedLook = track.IsSelected() && track.arrangementFocused;
    juce::Colour c(selectedLook ? track.selectedHeaderColour : track.unselectedHeaderColour);
    if (muted)
        c = c.darker(track.mutedDarkerAmount);

    int headerFlags = track.automationShown ? 4 : 5;
    if (track.automationShown)
        for (int i = 0; i < track.GetAutomationLaneCount(); ++i)
            if (auto* view = dynamic_cast<GuiTexturePanel*>(track.GetAutomationLane(i)->GetHeaderView()))
                view->SetSolidColour(RGB(c.getRed(), c.getGreen(), c.getBlue()));

    juce::Colour headerColour = c;
    if (!track.IsArmed())
    {
        if (track.IsSelected())
        {
            header.SetFifthBorderColour(track.colour);
            headerFlags |= 32;
        }
    }
    else if (track.IsSelected())
    {
        headerColour = state->selectedArmedColour;
        headerFlags |= 64;
    }
    else
    {
        headerColour = juce::Colour(track.armedHeaderColour);
        headerFlags |= 16;
    }
    header.SetSolidColour(RGB(headerColour.getRed(), headerColour.getGreen(), headerColour.getBlue()));
    header.SetFlags(headerFlags);

    if (track.colourSwatch != nullptr)
    {
        track.colourSwatch->m_fillColour = track.colour;
        track.colourSwatch->m_colour = track.colour.brighter(0.4f);
        track.colourSwatch->Invalidate();
    }

    // Lane bodies show the frozen look when the track is frozen or muted.
    const bool laneLook = track.IsFrozen() || muted;
    if (laneLook != state->mutedLookShown)
    {
        state->mutedLookShown = laneLook;
        for (int i = 0; i < track.GetAutomationLaneCount(); ++i)
            if (juce::Component* view = track.GetAutomationLane(i)->GetBodyView())
                view->repaint();
    }

    juce::Colour bodyColour(track.bodyColour);
    if (muted)
    {
        bodyColour = bodyColour.darker(track.mutedDarkerAmount);
        body.ShowOverlay(track.IsFrozen() ? "track-muted-frozen-body" : "track muted body");
    }
    else if (track.IsFrozen())
    {
        body.ShowOverlay("track frozen overlay");
    }
    else
    {
        body.RemoveOverlay();
    }
    body.SetSolidColour(RGB(bodyColour.getRed(), bodyColour.getGreen(), bodyColour.getBlue()));
    body.SetFlags(track.IsSelected() ? (track.automationShown ? 6 : 5) : 10);

    const int laneCount = track.GetAutomationLaneCount();
    for (int i = 0; i < laneCount; ++i)
    {
        IAutomationLane* lane = track.GetAutomationLane(i);
        juce::Component* view = lane->GetBodyView();
        if (auto* panel = dynamic_cast<GuiTexturePanel*>(view))
        {
            const juce::Colour laneColour(track.automationBodyColour);
            panel->SetSolidColour(RGB(laneColour.getRed(), laneColour.getGreen(), laneColour.getBlue()));
        }
        if (auto* drawer = dynamic_cast<CBorderDrawer*>(view))
        {
            int flags = 10;
            if (track.automationShown)
                flags = track.IsSelected() && i == laneCount - 1 ? 9 : 10;
            else if (track.IsSelected())
                flags = 5;
            drawer->SetFlags(flags);
        }
    }

    // Clips draw muted with the track (recording clips keep their look).
    const bool panelSolo = Tracks().projectServices != nullptr && Tracks().projectServices->IsPanelSoloOn();
    for (ITrackClip* clip : track.clips)
        if (clip != nullptr && !track.HasRecordingClip())
            clip->SetMutedLook(muted || panelSolo);

    for (int i = 0; i < laneCount; ++i)
    {
        IAutomationLane* lane = track.GetAutomationLane(i);
        if (juce::Component* view = lane->GetHeaderView())
            view->repaint();
        if (juce::Component* view = lane->GetBodyView())
            view->repaint();
    }
    header.repaint();
    body.repaint();

    if (includeChildren)
        if (ITrackList* list = Tracks().trackList)
            for (int i = 0; i < list->GetTrackCount(); ++i)
                if (CTrack* other = list->GetTrack(i); other != nullptr && list->GetParentTrack(other) == &track)
                    UpdateColors(*other, true);
}

void CTrackViews::SetArrangementFocused(CTrack& track, bool focused)
{
    if (track.arrangementFocused == focused)
        return;
    track.arrangementFocused = focused;
    for (ITrackClip* clip : track.clips)
        if (clip != nullptr)
            clip->Repaint();
    UpdateColors(track, false);
}

bool CTrackViews::HasSelectedDescendant(CTrack& track) const
{
    if (!track.CanHaveChildren())
        return false;
    ITrackList* list = Tracks().trackList;
    if (list == nullptr)
        return false;
    for (int i = 0; i < list->GetTrackCount(); ++i)
    {
        CTrack* other = list->GetTrack(i);
        if (other == nullptr || other == &track || list->GetParentTrack(other) != &track)
            continue;
        if (other->IsSelected() || HasSelectedDescendant(*other))
            return true;
    }
    return false;
}

void CTrackViews::RepaintViews(CTrack& track)
{
    if (State* state = Find(track))
    {
        state->header->repaint();
        state->body->repaint();
    }
    if (juce::Component* frame = track.GetHeaderFrame())
        frame->repaint();
    if (juce::Component* frame = track.GetBodyFrame())
        frame->repaint();
}

void CTrackViews::ApplyHeightPreset(CTrack& track, int commandID, bool withUndo)
{
    if (commandID < 14048 || commandID > 14051 || Tracks().project == nullptr)
        return;
    juce::Component* headerFrame = track.GetHeaderFrame();
    const int oldHeight = headerFrame != nullptr ? headerFrame->getHeight() : 0;
    const int preset = std::max(TrackHeightPreset(commandID, track.GetKind()), track.GetMinHeight(true));
    for (int i = 0; i < track.GetAutomationLaneCount(); ++i)
    {
        IAutomationLane* lane = track.GetAutomationLane(i);
        for (juce::Component* view : {lane->GetHeaderView(), lane->GetBodyView()})
            if (view != nullptr)
                view->setSize(view->getWidth(), 50);
    }
    const int lanes = track.GetAutomationLanesHeight();
    track.automationShare = 1.0 - static_cast<double>(preset) / (lanes + preset);
    const int height = track.automationShown ? lanes + preset : preset;
    if (ITrackList* list = Tracks().trackList; list != nullptr && list->GetTrack(track.GetTrackNumber()) == &track)
        list->ResizeTrack(track.GetTrackNumber(), height, true, true, withUndo, oldHeight);
    else
        SetHeight(track, height, true);
    RepaintViews(track);
}

void CTrackViews::SetRaised(CTrack& track, bool raised)
{
    State& state = Get(track);
    state.raised = raised;
    juce::Component* headerFrame = track.GetHeaderFrame();
    if (headerFrame != nullptr)
        state.raisedY = headerFrame->getY();
    // While a track is dragged its views lie above all others.
    for (juce::Component* frame : {headerFrame, track.GetBodyFrame()})
    {
        if (frame == nullptr)
            continue;
        frame->getProperties().set("layer", raised ? 202 : 201);
        if (raised)
            frame->toFront(false);
    }
}

bool CTrackViews::IsRaised(const CTrack& track) const
{
    const State* state = Find(track);
    return state != nullptr && state->raised;
}

void CTrackViews::ShowGroupBadge(CTrack& track)
{
    GuiColorPanel* badge = track.groupBadge;
    if (badge == nullptr)
        return;
    const State* state = Find(track);
    const bool grouped = track.GetGroupID() != 0;
    if (!grouped || (state != nullptr && state->miniShown))
    {
        badge->Hide();
        return;
    }
    const int size = static_cast<int>(TrackColourPalette().size());
    badge->SetColorRef(GetPaletteColour(GroupPaletteIndex(track.GetGroupID(), size)));
    badge->Show();
}

void CTrackViews::SetHiddenInMixer(CTrack& track, bool hidden, bool withUndo)
{
    if (track.hiddenInMixer == hidden)
        return;
    if (withUndo)
        track.SnapshotState();
    if (CProject* project = Tracks().project)
        project->RefreshTrackHeaders();
    track.hiddenInMixer = hidden;
    if (withUndo)
        track.AddStateUndo(false, nullptr, 0);
}

// ---- children of folder tracks ----

bool AreKidsShown(CTrack& track)
{
    CAllTracks* list = CAllTracks::Current();
    if (list == nullptr || list->FindNode(&track) == nullptr)
    {
        LogFmtA("CAllTracks::ExpandedState - track %X DOES NOT EXIST!! returning via bullet proofing.",
                static_cast<unsigned>(track.GetTrackID()));
        return true;
    }
    return list->ExpandedState(&track) == 0;
}

void ToggleKidsShown(CTrack& track, bool withUndo)
{
    CAllTracks* list = CAllTracks::Current();
    if (list == nullptr || list->FindNode(&track) == nullptr)
        return;
    if (CProject* project = Tracks().project)
        project->RefreshTrackHeaders();
    const bool shown = AreKidsShown(track);
    if (withUndo)
        NewUndoSet(TrackUndoManager(), shown ? "UNDO_KidsHide" : "UNDO_KidsShow");
    list->SetExpandedState(&track, shown ? 1 : 0, true);
    if (CTrackViews* views = GetTrackViews())
        views->ShowKidsButton(track, true, !shown);
    track.RefreshDockPage2();
}
