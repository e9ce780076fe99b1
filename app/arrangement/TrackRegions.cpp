#include "TrackRegions.h"

#include "CAllTracks.h"
#include "CTrack.h"
#include "IAutomationLane.h"
#include "ITrackClip.h"
#include "TrackServices.h"

#include "display/DisplayHelpers.h"
#include "skin/CSkin.h"
#include "utilities/CUndoMgr.h"
#include "utilities/KeyText.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace
{
TrackRegionContainer* g_activeStrip = nullptr;
std::vector<TrackRegionContainer*> g_strips;

constexpr int kCaretNotice = 1029;

juce::Colour SkinColour(const char* element)
{
    return ColourFromCOLORREF(GetSkinElementColour(element, 0xFFFFFF));
}

void NewUndoSet(const char* key)
{
    const std::string title = LoadKeyText(key);
    TrackUndoManager().NextUndoSet(title.c_str());
}

// The caret record of a click in a track body.
struct TCaretRecord
{
    std::int32_t x = 0;
    std::int32_t takeLane = -1;
    std::int32_t automationLane = -1;
    std::int32_t stripIndex = 0;
    std::uint8_t doNotMoveTransport = 0;
    std::uint8_t caretFlag = 0;
    std::uint8_t timeGiven = 0;
    double time = 0.0;
};
}

// ---- runs ----

std::vector<TRegionRun> BuildRegionRuns(const std::vector<TRegionClip>& sorted)
{
    std::vector<TRegionRun> runs;
    std::vector<bool> used(sorted.size(), false);
    for (std::size_t i = 0; i < sorted.size(); ++i)
    {
        if (used[i])
            continue;
        TRegionRun run{sorted[i].start, sorted[i].end, {sorted[i].id}};
        used[i] = true;
        for (std::size_t j = i + 1; j < sorted.size(); ++j)
        {
            if (used[j])
                continue;
            if (sorted[j].start >= run.end)
                break; // starts at or after the run's end: the run is closed
            used[j] = true;
            run.clips.push_back(sorted[j].id);
            run.end = std::max(run.end, sorted[j].end);
        }
        runs.push_back(std::move(run));
    }
    return runs;
}

// ---- the strip ----

TrackRegionContainer::TrackRegionContainer(CTrack& owner, IRegionHost* regionHost)
    : juce::Component("TrackRegionContainer"), track(owner), host(regionHost)
{
    setSize(owner.GetBodyFrame() != nullptr ? owner.GetBodyFrame()->getWidth() : 1000, kHeight);
    g_strips.push_back(this);
}

TrackRegionContainer::~TrackRegionContainer()
{
    cancelPendingUpdate();
    regions.clear();
    if (g_activeStrip == this)
        g_activeStrip = nullptr;
    g_strips.erase(std::remove(g_strips.begin(), g_strips.end(), this), g_strips.end());
}

TrackRegionContainer* TrackRegionContainer::ActiveStrip() { return g_activeStrip; }

void TrackRegionContainer::SetActiveStrip(TrackRegionContainer* strip) { g_activeStrip = strip; }

bool TrackRegionContainer::IsMasterStrip() const { return track.GetKind() == kTrackMaster; }

TrackRegion* TrackRegionContainer::GetRegion(int index) const
{
    return index >= 0 && index < GetRegionCount() ? regions[static_cast<std::size_t>(index)].get() : nullptr;
}

void TrackRegionContainer::UpdateRegions(bool asynchronous, bool force, bool keepExisting)
{
    if (regionPressed && !force)
        return;
    if (asynchronous)
    {
        if (rebuildPending)
            return;
        rebuildPending = true;
        pendingForce = force;
        pendingKeep = keepExisting;
        triggerAsyncUpdate();
        return;
    }
    Rebuild(keepExisting);
}

void TrackRegionContainer::UpdateRegions(bool /*rebuild*/, double /*from*/, double /*to*/)
{
    UpdateRegions(true, false, false);
}

void TrackRegionContainer::handleAsyncUpdate()
{
    if (!rebuildPending)
        return;
    rebuildPending = false;
    if (regionPressed && !pendingForce)
        return;
    Rebuild(pendingKeep);
}

void TrackRegionContainer::Rebuild(bool keepExisting)
{
    if (!keepExisting)
        regions.clear();
    std::set<std::int32_t> existing;
    for (const auto& region : regions)
        existing.insert(region->GetClipIDs().begin(), region->GetClipIDs().end());

    std::vector<CTrack*> tracks;
    if (host != nullptr)
        tracks = IsMasterStrip() ? host->AllTracks() : host->Descendants(track);
    if (std::find(tracks.begin(), tracks.end(), &track) == tracks.end())
        tracks.push_back(&track);

    struct Taken
    {
        TRegionClip clip;
        double sortStart;
    };
    std::vector<Taken> taken;
    std::vector<std::uint32_t> trackIDs;
    const bool timeBasedDrag = host != nullptr && host->IsClipDragRunning() && host->IsTimeBasedDrag();
    for (CTrack* t : tracks)
    {
        trackIDs.push_back(t->GetTrackID());
        for (int i = 0; i < t->GetClipCount(); ++i)
        {
            ITrackClip* clip = t->GetClip(i);
            if (clip == nullptr || (host != nullptr && !host->IsRegionClip(*clip)) ||
                existing.count(clip->GetClipID()) != 0)
                continue;
            double screenStart = 0.0, screenEnd = 0.0;
            const bool onScreen = host != nullptr && host->GetOnScreenSpan(*clip, screenStart, screenEnd);
            Taken entry;
            entry.clip.id = clip->GetClipID();
            entry.sortStart = onScreen ? screenStart : clip->GetAdjustedStart();
            if (timeBasedDrag || !onScreen)
            {
                entry.clip.start = clip->GetAdjustedStart();
                entry.clip.end = clip->GetAdjustedEnd();
            }
            else
            {
                entry.clip.start = screenStart;
                entry.clip.end = screenEnd;
            }
            taken.push_back(entry);
        }
    }
    std::stable_sort(taken.begin(), taken.end(),
                     [](const Taken& a, const Taken& b) { return a.sortStart < b.sortStart; });
    std::vector<TRegionClip> sorted;
    for (const Taken& t : taken)
        sorted.push_back(t.clip);
    for (TRegionRun& run : BuildRegionRuns(sorted))
    {
        auto region = std::make_unique<TrackRegion>(*this, run.start, run.end, run.clips, trackIDs);
        addAndMakeVisible(region.get());
        regions.push_back(std::move(region));
    }
    LayoutRegions();
}

void TrackRegionContainer::LayoutRegions()
{
    const int units = host != nullptr ? std::max(host->UnitsPerPixel(), 1) : 10;
    for (const auto& region : regions)
    {
        const int x = static_cast<int>(region->GetStart() / units);
        const int right = static_cast<int>(region->GetEnd() / units);
        region->setBounds(x, 0, std::max(right - x, 0), kHeight);
        region->RefreshState();
    }
}

void TrackRegionContainer::RefreshSelection()
{
    if (host != nullptr && host->IsClipDragRunning())
        return;
    for (const auto& region : regions)
        region->RefreshState();
}

void TrackRegionContainer::SelectAllRegions(bool select)
{
    for (const auto& region : regions)
    {
        if (select)
            region->Select(false);
        else
            region->Deselect();
    }
    if (!select && g_activeStrip == this)
        g_activeStrip = nullptr;
}

std::vector<TrackRegion*> TrackRegionContainer::FindRegions(double realStart, double realEnd)
{
    std::vector<TrackRegion*> found;
    for (const auto& region : regions)
    {
        const double s = region->GetRealStart();
        const double e = region->GetRealEnd();
        if ((realStart >= s && realStart < e) || (realEnd >= s && realEnd < e) || (realStart <= s && realEnd >= e))
            found.push_back(region.get());
    }
    return found;
}

std::vector<TDirtyRange> TrackRegionContainer::GetSpans(double from, double to) const
{
    std::vector<TDirtyRange> spans;
    for (const auto& region : regions)
        if (region->GetEnd() > from && region->GetStart() < to)
            spans.push_back({region->GetStart(), region->GetEnd()});
    return spans;
}

std::vector<TRegionMenuItem> TrackRegionContainer::BuildMenuItems(TrackRegion* region)
{
    bool muted = false, locked = false, allSelected = !regions.empty();
    for (const auto& r : regions)
    {
        muted = muted || r->IsMuted();
        locked = locked || r->IsLocked();
        allSelected = allSelected && r->IsSelected();
    }
    if (region != nullptr)
    {
        muted = region->IsMuted();
        locked = region->IsLocked();
    }
    std::vector<TRegionMenuItem> items = {
        {12002, "EditMenu:Cut", false, false},   {12003, "EditMenu:Copy", false, false},
        {12004, "EditMenu:Paste", false, false}, {12006, "EditMenu:Delete", false, false},
        {12008, "EditMenu:Split", false, false}, {0, "", false, false},
        {1, "RC_Mute", muted, false},            {2, "RC_Lock", locked, false},
        {0, "", false, false},                   {3, allSelected ? "RC_UnselectAll" : "RC_SelectAll", false, false},
        {40006, "help.regions", false, true},
    };
    if (IsMasterStrip() && !track.GetHelpTopic().empty())
        items.push_back({40004, "help.master", false, true}); // titled with the master's help topic
    items.push_back({40005, "help.tracks", false, true});
    return items;
}

void TrackRegionContainer::ShowMenu(TrackRegion* region, double time, juce::Point<int> screen)
{
    if (host == nullptr)
        return;
    const int result = host->ShowMenu(BuildMenuItems(region), screen, time);
    HandleMenuResult(region, result);
}

void TrackRegionContainer::HandleMenuResult(TrackRegion* region, int result)
{
    if (result == 1 || result == 2)
    {
        std::vector<TrackRegion*> targets;
        for (const auto& r : regions)
            if (region == nullptr || r->IsSelected())
                targets.push_back(r.get());
        // A region not selected acts alone.
        if (region != nullptr && !region->IsSelected())
            targets = {region};
        bool state = false;
        for (const auto& r : regions)
            state = state || (result == 1 ? r->IsMuted() : r->IsLocked());
        if (region != nullptr)
            state = result == 1 ? region->IsMuted() : region->IsLocked();
        bool opened = false;
        for (TrackRegion* r : targets)
        {
            if (!opened)
            {
                NewUndoSet(result == 1 ? "UNDO_MuteClips" : "UNDO_LockSelClips");
                opened = true;
            }
            for (std::int32_t id : r->GetClipIDs())
            {
                ITrackClip* clip = host != nullptr ? host->FindClip(id) : nullptr;
                if (clip == nullptr)
                    continue;
                if (result == 1)
                    clip->SetMuted(!state, true, true);
                else
                    host->SetLocked(*clip, !state);
            }
            r->RefreshState();
        }
        if (host != nullptr)
            host->ScheduleViewRefresh();
        return;
    }
    if (result == 3)
    {
        bool all = !regions.empty();
        for (const auto& r : regions)
            all = all && r->IsSelected();
        SelectAllRegions(!all);
        return;
    }
    if (host == nullptr || result <= 0)
        return;
    if (result == 40004)
        host->OpenHelpTopic(track.GetHelpTopic(), track.GetHelpAnchor());
    else if (result == 40005)
        host->OpenHelpTopic("tracks-and-types", "");
    else if (result == 40006)
        host->OpenHelpTopic("track-regions-palaveen-vertex-tier", "");
    else if (result > 4)
        host->HandleCommand(result);
}

void TrackRegionContainer::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF2A2A2A));
    // Grid lines show between the regions only.
    const int units = host != nullptr ? std::max(host->UnitsPerPixel(), 1) : 10;
    juce::RectangleList<int> area(getLocalBounds());
    for (const auto& region : regions)
        area.subtract(region->getBounds());
    g.reduceClipRegion(area);
    g.setColour(juce::Colour(0xFF3A3A3A));
    const int step = std::max(2000 / units, 4);
    for (int x = 0; x < getWidth(); x += step)
        g.drawVerticalLine(x, 0.0f, static_cast<float>(getHeight()));
}

void TrackRegionContainer::mouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown())
        return;
    pressPoint = e.getPosition();
    rubberBand = false;
}

void TrackRegionContainer::mouseDrag(const juce::MouseEvent& e)
{
    if (host == nullptr || !e.mods.isLeftButtonDown())
        return;
    const juce::Point<int> now = e.getPosition();
    if (!rubberBand && std::abs(now.x - pressPoint.x) < 3 && std::abs(now.y - pressPoint.y) < 3)
        return;
    const juce::Rectangle<int> rect(pressPoint, now);
    if (!rubberBand)
        host->SetTrackAreaDragMark(true);
    host->SelectInRect(rubberBand ? 2 : 1, rect, e.mods);
    rubberBand = true;
}

void TrackRegionContainer::mouseUp(const juce::MouseEvent& e)
{
    if (host == nullptr)
        return;
    const int units = std::max(host->UnitsPerPixel(), 1);
    if (e.mods.isPopupMenu())
    {
        host->MoveCaret(track, host->SnapTime(static_cast<double>(e.x) * units));
        ShowMenu(nullptr, static_cast<double>(e.x) * units, localPointToGlobal(juce::Point<int>(e.x, getHeight() + 3)));
        return;
    }
    if (rubberBand)
    {
        host->SelectInRect(3, juce::Rectangle<int>(pressPoint, e.getPosition()), e.mods);
    }
    else
    {
        host->SelectTrack(track);
        TCaretRecord record;
        record.x = std::max(e.x, 0);
        record.takeLane = track.LaneIndexAtY(e.y);
        SendNotification(kCaretNotice, &record);
        if (!e.mods.isShiftDown() && !e.mods.isCtrlDown())
            host->DeselectAll();
        host->ClearSelectionRect();
    }
    rubberBand = false;
    host->SetTrackAreaDragMark(false);
}

// ---- a region ----

TrackRegion::TrackRegion(TrackRegionContainer& owner, double adjustedStart, double adjustedEnd,
                         std::vector<std::int32_t> clips, std::vector<std::uint32_t> tracks)
    : strip(owner), start(adjustedStart), end(adjustedEnd), clipIDs(std::move(clips)), trackIDs(std::move(tracks))
{
    setName("TrackRegion");
    IRegionHost* host = Host();
    realStart = host != nullptr ? host->GetRealTime(start) : start;
    realEnd = host != nullptr ? host->GetRealTime(end) : end;
    lockedText = LoadKeyText("Clip_TT_Locked");
    borderColour = SkinColour("grouping border");
    mutedFill = SkinColour("muted group color");
    mutedLines = SkinColour("muted group line color");
    selectionColour = SkinColour("selected color");
    splitColour = SkinColour("clip-split-line-color");
    RefreshState();
}

TrackRegion::~TrackRegion() { overlay.reset(); }

IRegionHost* TrackRegion::Host() const { return strip.GetHost(); }

bool TrackRegion::ComputeMuted()
{
    IRegionHost* host = Host();
    bool any = false;
    for (std::int32_t id : clipIDs)
    {
        ITrackClip* clip = host != nullptr ? host->FindClip(id) : nullptr;
        if (clip == nullptr)
            continue;
        any = true;
        if (!clip->IsMuted())
            return false;
    }
    return any;
}

bool TrackRegion::ComputeLocked()
{
    IRegionHost* host = Host();
    for (std::int32_t id : clipIDs)
        if (ITrackClip* clip = host != nullptr ? host->FindClip(id) : nullptr; clip != nullptr && host->IsLocked(*clip))
            return true;
    return false;
}

bool TrackRegion::ComputeSelected()
{
    IRegionHost* host = Host();
    if (host == nullptr || TrackRegionContainer::ActiveStrip() != &strip)
        return false;
    for (std::int32_t id : clipIDs)
        if (ITrackClip* clip = host->FindClip(id); clip != nullptr && !host->IsInClipSelection(*clip))
            return false;
    for (std::uint32_t id : trackIDs)
        if (CTrack* t = CTrack::FindByTrackID(id);
            t != nullptr && t->automationShown && !host->IsAutomationSpanSelected(*t, realStart, realEnd))
            return false;
    return true;
}

void TrackRegion::RefreshState()
{
    if (beingSelected)
        return;
    muted = ComputeMuted();
    locked = ComputeLocked();
    selected = ComputeSelected();
    UpdateOverlay();
    repaint();
}

void TrackRegion::MarkSelected(bool on)
{
    selected = on;
    UpdateOverlay();
    repaint();
}

void TrackRegion::UpdateOverlay()
{
    if (!selected)
    {
        overlay.reset();
        return;
    }
    if (overlay == nullptr)
        overlay = std::make_unique<CSelectedRegionOverlay>(*this);
    juce::Component* container = strip.GetBodyContainer();
    if (container == nullptr)
        return;
    // Down to the bottom of the strip track's subtree (the whole list for the master).
    int bottom = 0;
    if (CAllTracks* list = CAllTracks::Current())
    {
        juce::Array<CTrack*> subtree;
        if (strip.IsMasterStrip())
            for (int i = 0; i < list->GetTrackCount(); ++i)
                subtree.add(list->GetTrackAtIndex(i));
        else
            list->CollectDescendants(&strip.GetTrack(), subtree);
        subtree.add(&strip.GetTrack());
        for (CTrack* t : subtree)
            if (t != nullptr && list->IsShown(t) && t->GetBodyFrame() != nullptr)
                bottom = std::max(bottom, container->getLocalArea(t->GetBodyFrame()->getParentComponent(),
                                                                  t->GetBodyFrame()->getBounds())
                                              .getBottom());
    }
    juce::Rectangle<int> gap;
    if (strip.IsMasterStrip())
        for (int i = 0; i < strip.GetTrack().GetAutomationLaneCount(); ++i)
            if (IAutomationLane* lane = strip.GetTrack().GetAutomationLane(i);
                lane != nullptr && lane->GetTarget().type == kAutoTempo && lane->GetBodyView() != nullptr &&
                lane->GetBodyView()->isShowing())
                gap = container->getLocalArea(lane->GetBodyView()->getParentComponent(), lane->GetBodyView()->getBounds());
    overlay->UpdatePosition(container, bottom, gap);
}

juce::Colour TrackRegion::FillColour() const
{
    return muted ? mutedFill : strip.GetTrack().GetColour().withAlpha(1.0f);
}

void TrackRegion::Select(bool clearOthers)
{
    IRegionHost* host = Host();
    if (host == nullptr)
        return;
    beingSelected = true;
    if (clearOthers)
    {
        host->ClearClipSelection();
        host->ClearAutomationSelection();
        for (TrackRegionContainer* other : g_strips)
            for (int i = 0; i < other->GetRegionCount(); ++i)
                if (other->GetRegion(i) != this)
                    other->GetRegion(i)->MarkSelected(false);
        host->ClearSelectionRect();
    }
    TrackRegionContainer* active = TrackRegionContainer::ActiveStrip();
    if (active != nullptr && active != &strip)
        for (int i = 0; i < active->GetRegionCount(); ++i)
            active->GetRegion(i)->MarkSelected(false);
    TrackRegionContainer::SetActiveStrip(&strip);
    for (std::int32_t id : clipIDs)
        if (ITrackClip* clip = host->FindClip(id); clip != nullptr && !host->IsInClipSelection(*clip))
            host->AddToClipSelection(*clip, clip->GetTrack() != nullptr ? clip->GetTrack()->GetTrackID() : 0u);
    for (auto it = trackIDs.rbegin(); it != trackIDs.rend();)
    {
        CTrack* t = CTrack::FindByTrackID(*it);
        if (t != nullptr && t->automationShown)
        {
            host->SelectAutomationSpan(*t, realStart, realEnd, true);
            ++it;
        }
        else
        {
            it = decltype(it)(trackIDs.erase(std::next(it).base()));
        }
    }
    host->CaptureAutomationValues();
    selected = true;
    UpdateOverlay();
    repaint();
    beingSelected = false;
}

void TrackRegion::Deselect()
{
    IRegionHost* host = Host();
    if (host == nullptr)
        return;
    for (std::int32_t id : clipIDs)
        if (ITrackClip* clip = host->FindClip(id); clip != nullptr && host->IsInClipSelection(*clip))
            host->RemoveFromClipSelection(*clip);
    for (std::uint32_t id : trackIDs)
        if (CTrack* t = CTrack::FindByTrackID(id))
            host->SelectAutomationSpan(*t, realStart, realEnd, false);
    host->CaptureAutomationValues();
    MarkSelected(false);
}

void TrackRegion::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    juce::Colour fill = FillColour();
    if (pointerState == 1)
        fill = fill.brighter(0.1f);
    if (pointerState == 2)
        fill = dragging ? fill.withAlpha(0.4f) : fill.brighter(0.1f);
    g.setColour(fill);
    g.fillRect(bounds);
    g.setColour(borderColour);
    g.drawRect(bounds, 1);
    if (muted)
    {
        g.setColour(mutedLines);
        for (int y : {4, 8, 12})
            g.drawHorizontalLine(y, 0.0f, static_cast<float>(getWidth()));
    }
    if (locked)
    {
        g.setColour(fill.getPerceivedBrightness() > 0.5f ? juce::Colours::black : juce::Colours::white);
        g.setFont(10.0f);
        g.drawText(juce::String(lockedText), bounds.withTrimmedBottom(1), juce::Justification::centred, false);
    }
    if (selected)
    {
        juce::Path outline;
        outline.addRectangle(bounds.toFloat().reduced(0.5f));
        const float dashes[] = {2.0f, 4.0f};
        juce::Path dashed;
        juce::PathStrokeType(1.0f).createDashedStroke(dashed, outline, dashes, 2);
        g.setColour(selectionColour);
        g.fillPath(dashed);
    }
    if (splitMode != 0)
    {
        g.setColour(splitColour);
        g.drawVerticalLine(splitX, 0.0f, static_cast<float>(getHeight()));
    }
}

void TrackRegion::mouseEnter(const juce::MouseEvent&)
{
    pointerState = 1;
    repaint();
}

void TrackRegion::mouseExit(const juce::MouseEvent&)
{
    pointerState = 0;
    repaint();
}

void TrackRegion::mouseMove(const juce::MouseEvent& e)
{
    IRegionHost* host = Host();
    if (host == nullptr || e.mods.isAnyMouseButtonDown())
        return;
    splitMode = e.mods.isCtrlDown() && e.mods.isAltDown() ? 1 : 0;
    setMouseCursor(splitMode != 0 ? juce::MouseCursor::CrosshairCursor : juce::MouseCursor::NormalCursor);
    if (splitMode == 0)
        return;
    const int units = std::max(host->UnitsPerPixel(), 1);
    const double time = host->SnapTime(static_cast<double>(getX() + e.x) * units);
    const int x = static_cast<int>(time / units) - getX();
    if (x != splitX)
    {
        splitX = x;
        repaint();
    }
}

void TrackRegion::mouseDown(const juce::MouseEvent& e)
{
    IRegionHost* host = Host();
    if (host == nullptr)
        return;
    host->ClearSelectionRect();
    pointerState = 2;
    dragStarted = false;
    dragging = false;
    lastDistance = 0;
    if (splitMode == 0)
    {
        strip.SetRegionPressed(true);
        pressX = getX();
        copy = e.mods.isAltDown();
        host->SetTrackAreaDragMark(true);
    }
}

void TrackRegion::mouseDrag(const juce::MouseEvent& e)
{
    IRegionHost* host = Host();
    if (host == nullptr || e.mods.isRightButtonDown())
        return;
    const int distance = e.getDistanceFromDragStartX();
    if (!dragStarted && e.getDistanceFromDragStart() < 2)
        return;
    // A locked group can only be copied.
    bool groupLocked = locked;
    for (int i = 0; i < strip.GetRegionCount(); ++i)
        if (TrackRegion* r = strip.GetRegion(i); r->IsSelected())
            groupLocked = r->IsLocked() || (groupLocked && r == this);
    if (groupLocked && !copy)
        return;
    if (!selected)
    {
        Select(true);
        strip.RefreshSelection();
    }
    if (splitMode != 0 || clipIDs.empty())
        return;
    ITrackClip* anchor = host->FindClip(clipIDs.front());
    if (anchor == nullptr)
        return;
    TDragSelection drag;
    drag.anchor = anchor;
    drag.dx = distance;
    drag.realStart = realStart;
    drag.realEnd = realEnd;
    drag.copy = copy;
    drag.groupTrack = &strip.GetTrack();
    for (std::uint32_t id : trackIDs)
        if (CTrack* t = CTrack::FindByTrackID(id))
            drag.tracks.push_back(t);
    if (!dragStarted)
    {
        host->ClearSelectionRect();
        NewUndoSet("UNDO_DragClipsAndAuto");
        if (copy)
        {
            host->CloneSelectedClips();
            strip.UpdateRegions(false, true, true);
        }
        drag.phase = 1;
        host->ClipDrag(drag);
        dragStarted = true;
    }
    drag.phase = 2;
    if (distance != lastDistance)
    {
        host->ClipDrag(drag);
        dragging = true;
        lastDistance = distance;
        const int x = host->IsClipDragRunning() && host->IsTimeBasedDrag() ? pressX : std::max(pressX + distance, 0);
        setTopLeftPosition(x, getY());
    }
    repaint();
}

void TrackRegion::mouseUp(const juce::MouseEvent& e)
{
    IRegionHost* host = Host();
    if (host == nullptr)
        return;
    pointerState = 1;
    const int units = std::max(host->UnitsPerPixel(), 1);
    const double time = host->SnapTime(static_cast<double>(getX() + e.x) * units);
    const bool wasDrag = dragStarted;
    if (splitMode == 0)
    {
        if (wasDrag)
        {
            if (host->IsClipDragRunning())
            {
                TDragSelection drag;
                drag.anchor = clipIDs.empty() ? nullptr : host->FindClip(clipIDs.front());
                drag.dx = lastDistance;
                drag.phase = 3;
                drag.realStart = realStart;
                drag.realEnd = realEnd;
                drag.copy = copy;
                drag.groupTrack = &strip.GetTrack();
                host->ClipDrag(drag);
            }
        }
        else if (!e.mods.isPopupMenu())
        {
            if (!selected)
                Select(!e.mods.isCtrlDown());
            else if (e.mods.isCtrlDown())
                Deselect();
        }
        host->SetTrackAreaDragMark(false);
        strip.SetRegionPressed(false);
        dragStarted = false;
        dragging = false;
        splitMode = 0;
        repaint();
        if (e.mods.isPopupMenu())
        {
            host->MoveCaret(strip.GetTrack(), time);
            strip.ShowMenu(this, time, localPointToGlobal(juce::Point<int>(e.x, getHeight() + 3)));
        }
        else if (!wasDrag)
        {
            host->MoveCaret(strip.GetTrack(), time);
        }
        if (wasDrag)
            strip.UpdateRegions(true, false, false); // may replace this region later
        return;
    }
    host->MoveCaret(strip.GetTrack(), time);
    if (!selected)
        Select(!e.mods.isCtrlDown());
    host->SplitSelectedClips();
    splitMode = 0;
    repaint();
}

// ---- the overlay ----

CSelectedRegionOverlay::CSelectedRegionOverlay(TrackRegion& owner)
    : region(owner), outline(SkinColour("grouping-body-border"))
{
    setInterceptsMouseClicks(false, false);
    setOpaque(false);
}

void CSelectedRegionOverlay::UpdatePosition(juce::Component* container, int subtreeBottom,
                                            juce::Rectangle<int> tempoLaneGap)
{
    if (container == nullptr)
        return;
    const juce::Rectangle<int> regionArea = container->getLocalArea(&region, region.getLocalBounds());
    const int top = regionArea.getBottom();
    const juce::Rectangle<int> area(regionArea.getX(), top, regionArea.getWidth(), std::max(subtreeBottom - top, 0));
    gap = tempoLaneGap.isEmpty() ? juce::Rectangle<int>() : tempoLaneGap.translated(-area.getX(), -area.getY());
    if (getParentComponent() != container)
        container->addAndMakeVisible(this);
    setBounds(area);
    setAlwaysOnTop(true);
    toFront(false);
}

void CSelectedRegionOverlay::paint(juce::Graphics& g)
{
    g.setColour(region.FillColour().withAlpha(0.3f));
    if (gap.isEmpty())
    {
        g.fillRect(getLocalBounds());
    }
    else
    {
        g.fillRect(0, 0, getWidth(), gap.getY());
        g.fillRect(0, gap.getBottom(), getWidth(), getHeight() - gap.getBottom());
    }
    g.setColour(outline);
    g.drawRoundedRectangle(getLocalBounds().toFloat().reduced(1.5f), 5.0f, 3.0f);
}
