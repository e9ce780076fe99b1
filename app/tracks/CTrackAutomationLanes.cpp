// The automation lanes a track keeps: creating and removing lanes, their ids,
// arming, lookups by id and by target, heights and visibility, hitting a lane
// by a vertical position, copying the lanes of another track and the names of
// send lanes.
#include "AutomationLaneLayout.h"
#include "AutomationServices.h"
#include "CTrack.h"
#include "IAutomationLane.h"
#include "IAutomationLaneControls.h"
#include "TrackServices.h"

#include "object/KYRGuiObject.h"

#include "fileutil/Log.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/CTrackEnvelope.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Lane ids stay below this; the body lane's buttons add 200000 and 300000.
constexpr std::int32_t kLaneIDLimit = 100000;
constexpr int kMinLaneHeight = 50;

int ViewHeight(const juce::Component* view) { return view != nullptr ? view->getHeight() : 0; }

bool IsEffectType(int type) { return type >= kAutoEffect && type <= kAutoInstrumentEffect; }
} // namespace

IAutomationLaneControls* LaneControls(IAutomationLane* lane)
{
    return dynamic_cast<IAutomationLaneControls*>(lane);
}

// ---- ids, counts and lookups ----

IAutomationLane* CTrack::GetAutomationLane(int index) const
{
    return index >= 0 && index < GetAutomationLaneCount() ? automationLanes[static_cast<std::size_t>(index)] : nullptr;
}

int CTrack::FindAutomationLaneIndex(std::int32_t laneID) const
{
    if (laneID < 0)
        return -1;
    for (std::size_t i = 0; i < automationLanes.size(); ++i)
        if (automationLanes[i] != nullptr && automationLanes[i]->GetLaneID() == laneID)
            return static_cast<int>(i);
    return -1;
}

int CTrack::CurrentEffectIndexOf(const IAutomationLane* lane) const
{
    if (lane == nullptr)
        return 0;
    const int stored = lane->GetTarget().effectIndex;
    auto* controls = dynamic_cast<const IAutomationLaneControls*>(lane);
    CAudioEffect* effect = controls != nullptr ? controls->GetEffect() : nullptr;
    if (effect == nullptr)
        return stored;
    const int own = GetEffectIndex(effect);
    if (own >= 0)
        return own;
    if (ITrackList* list = Tracks().trackList)
        for (int i = 0; i < list->GetTrackCount(); ++i)
            if (CTrack* other = list->GetTrack(i); other != nullptr && other != this)
                if (const int index = other->GetEffectIndex(effect); index >= 0)
                    return index;
    return stored;
}

TAutomationTarget CTrack::CurrentTargetOf(const IAutomationLane* lane) const
{
    if (lane == nullptr)
        return GetDefaultAutomationTarget();
    TAutomationTarget target = lane->GetTarget();
    target.effectIndex = CurrentEffectIndexOf(lane);
    return target;
}

IAutomationLane* CTrack::FindAutomationLane(const TAutomationTarget& target) const
{
    for (IAutomationLane* lane : automationLanes)
    {
        if (lane == nullptr)
            continue;
        const TAutomationTarget own = lane->GetTarget();
        if (own.type != target.type)
            continue;
        if (IsEffectType(target.type))
        {
            // An effect lane that lost its effect ends the search.
            auto* controls = LaneControls(lane);
            if (controls == nullptr || controls->GetEffect() == nullptr)
                return nullptr;
            if (CurrentEffectIndexOf(lane) == target.effectIndex && own.parameter == target.parameter)
                return lane;
            continue;
        }
        if (target.type == kAutoSend)
        {
            if (own.parameter == target.parameter)
                return lane;
            continue;
        }
        return lane;
    }
    return nullptr;
}

int CTrack::FindAutomationLaneIndexFor(const TAutomationTarget& target) const
{
    for (std::size_t i = 0; i < automationLanes.size(); ++i)
        if (automationLanes[i] != nullptr && CurrentTargetOf(automationLanes[i]) == target)
            return static_cast<int>(i);
    return -1;
}

int CTrack::GetLaneAutomationType(int laneIndex) const
{
    IAutomationLane* lane = GetAutomationLane(laneIndex);
    return lane != nullptr ? lane->GetTarget().type : GetDefaultAutomationType();
}

int CTrack::GetLaneEffectIndex(int laneIndex) const
{
    IAutomationLane* lane = GetAutomationLane(laneIndex);
    return lane != nullptr ? CurrentEffectIndexOf(lane) : 0;
}

int CTrack::GetLaneParameter(int laneIndex) const
{
    IAutomationLane* lane = GetAutomationLane(laneIndex);
    return lane != nullptr ? lane->GetTarget().parameter : -1;
}

TAutomationTarget CTrack::GetDefaultAutomationTarget() const
{
    return {GetDefaultAutomationType(), GetDefaultAutomationEffect(), GetDefaultAutomationParameter()};
}

CTrackEnvelope* CTrack::GetLaneEnvelope(int laneIndex)
{
    IAutomationLane* lane = GetAutomationLane(laneIndex);
    return lane != nullptr ? GetAutomationEnvelope(CurrentTargetOf(lane), false) : nullptr;
}

// ---- heights and visibility ----

int CTrack::GetAutomationLanesHeight() const
{
    int height = 0;
    for (std::size_t i = AutomationInBody() ? 1 : 0; i < automationLanes.size(); ++i)
        if (automationLanes[i] != nullptr)
            height += automationLanes[i]->GetHeight();
    return height;
}

int CTrack::GetShownAutomationLaneCount() const
{
    if (automationShown)
        return GetAutomationLaneCount();
    return AutomationInBody() ? 1 : 0;
}

bool CTrack::IsAutomationLaneVisible(int index) const
{
    if (GetAutomationLane(index) == nullptr)
        return false;
    return automationShown || (index == 0 && AutomationInBody());
}

int CTrack::AutomationLaneAtY(int y) const
{
    const int n = automationShown ? GetAutomationLaneCount() : (AutomationInBody() ? 1 : 0);
    if (n < 1)
        return -3;
    const int base = bodyFrame != nullptr ? bodyFrame->getY() : 0;
    for (int i = 0; i < n && i < GetAutomationLaneCount(); ++i)
    {
        juce::Component* laneBody = automationLanes[static_cast<std::size_t>(i)]->GetBodyView();
        if (laneBody == nullptr)
            continue;
        const int top = base + laneBody->getY();
        if (y < top)
            return -1;
        if (y <= top + laneBody->getHeight())
            return i;
    }
    return -2;
}

int CTrack::LayoutAutomationLanes(int height)
{
    const int first = AutomationInBody() ? 1 : 0;
    const int n = std::max(0, GetAutomationLaneCount() - first);
    if (!automationShown)
    {
        for (int i = first; i < GetAutomationLaneCount(); ++i)
        {
            IAutomationLane* lane = automationLanes[static_cast<std::size_t>(i)];
            if (juce::Component* view = lane->GetBodyView())
                view->setVisible(false);
            if (juce::Component* view = lane->GetHeaderView())
                view->setVisible(false);
        }
        return height;
    }
    const TLaneLayout layout = ShareTrackHeight(height, automationShare, n, GetLaneCount());
    int y = layout.bodyHeight;
    for (int k = 0; k < n; ++k)
    {
        IAutomationLane* lane = automationLanes[static_cast<std::size_t>(first + k)];
        const int laneHeight = layout.laneHeights[static_cast<std::size_t>(k)];
        juce::Component* laneBody = lane->GetBodyView();
        juce::Component* laneHeader = lane->GetHeaderView();
        if (laneBody != nullptr && laneHeader != nullptr)
        {
            laneBody->setBounds(0, y, laneBody->getWidth(), laneHeight);
            laneHeader->setBounds(laneHeader->getX(), y, laneHeader->getWidth(), laneHeight);
            laneBody->setVisible(true);
            laneHeader->setVisible(true);
            lane->SetHeight(laneHeight);
        }
        y += laneHeight;
    }
    return layout.bodyHeight;
}

// ---- creating ----

void CTrack::ResizeInArrangement(int height, bool withUndo)
{
    ITrackList* list = Tracks().trackList;
    if (list != nullptr && trackNumber >= 0 && list->GetTrack(trackNumber) == this)
        list->ResizeTrack(trackNumber, height, true, withUndo, true,
                          headerFrame != nullptr ? headerFrame->getHeight() : 0);
    else
        SetHeight(height, true);
}

bool CTrack::IsListedInArrangement() const
{
    ITrackList* list = Tracks().trackList;
    return list != nullptr && trackNumber >= 0 && list->GetTrack(trackNumber) == this;
}

IAutomationLane* CTrack::CreateAutomationLane(int insertAfter, bool buildControls, bool withUndo, bool layout,
                                              int trackHeight, int laneHeight, std::int32_t laneID)
{
    if (lastLaneId + 1 >= kLaneIDLimit || !CanCreateAutomationLane())
        return nullptr;
    IAutomationLaneFactory* factory = AutomationLaneFactory();
    if (factory == nullptr)
    {
        LogFmtA("CTrack::CreateAutomationLane: no automation lanes in this build (track %u).\n", trackID);
        return nullptr;
    }

    const bool inBody = AutomationInBody();
    const int headerFrameHeight = ViewHeight(headerFrame.get());
    const int lanesHeightBefore = automationShown ? GetAutomationLanesHeight() : 0;

    // The id first: a requested id that no lane has, else the counter's next.
    std::int32_t id = laneID;
    if (id < 0 || id >= kLaneIDLimit || FindAutomationLaneIndex(id) >= 0)
        id = lastLaneId + 1;
    IAutomationLane* lane = factory->CreateLane(*this, id, buildControls);
    if (lane == nullptr)
        return nullptr;
    if (id == lastLaneId + 1)
        lastLaneId = id;
    else if (id > lastLaneId)
        lastLaneId = id; // the counter never hands out an id a lane holds
    lane->SetLaneID(id);

    if (trackHeight > 0 && laneHeight > 0)
    {
        if (header != nullptr)
            header->setSize(header->getWidth(), trackHeight);
        if (body != nullptr)
            body->setSize(body->getWidth(), trackHeight);
        const int below = GetAutomationLaneCount() - (inBody ? 1 : 0);
        int total = trackHeight;
        if (automationShown)
        {
            total = trackHeight + std::max(0, below) * laneHeight;
            if (total > 0)
                automationShare = static_cast<double>(total - trackHeight) / total;
        }
        ResizeInArrangement(total, false);
    }

    if (insertAfter < 0 && inBody)
        insertAfter = 0;

    // Height: the requested one (at least 50), else that of the first lane below the track.
    int height = std::max(laneHeight, kMinLaneHeight);
    if (laneHeight < kMinLaneHeight)
        if (IAutomationLane* firstBelow = GetAutomationLane(inBody ? 1 : 0))
            height = std::max(firstBelow->GetHeight(), 1);

    int top = ViewHeight(bodyFrame.get());
    if (inBody && insertAfter == 0)
        top = headerFrameHeight;
    else if (IAutomationLane* before = GetAutomationLane(insertAfter))
        if (juce::Component* view = before->GetHeaderView())
            top = view->getY() + before->GetHeight();

    if (juce::Component* laneBody = lane->GetBodyView())
    {
        laneBody->setBounds(0, top, bodyFrame != nullptr ? bodyFrame->getWidth() : laneBody->getWidth(), height);
        if (bodyFrame != nullptr)
            bodyFrame->addAndMakeVisible(laneBody);
    }
    if (juce::Component* laneHeader = lane->GetHeaderView())
    {
        laneHeader->setName("Auto Header");
        const int width = header != nullptr ? header->getWidth() : laneHeader->getWidth();
        laneHeader->setBounds(0, top, width, height);
        if (headerFrame != nullptr)
            headerFrame->addAndMakeVisible(laneHeader);
    }
    lane->SetHeight(height);

    const int position =
        insertAfter < 0 ? 0 : std::min(insertAfter + 1, GetAutomationLaneCount());
    automationLanes.insert(automationLanes.begin() + position, lane);

    IAutomationLaneControls* controls = LaneControls(lane);
    if (buildControls && headerFrame != nullptr && controls != nullptr)
        controls->BuildHeaderControls(300, CanAutomateSends(), CanShowAutomation());
    if (indent > 0)
        if (juce::Component* laneHeader = lane->GetHeaderView())
            laneHeader->setBounds(laneHeader->getX() + 10 * indent, laneHeader->getY(),
                                  std::max(0, laneHeader->getWidth() - 10 * indent), laneHeader->getHeight());

    const bool oneLane = GetAutomationLaneCount() <= 1;
    const int ownHeight = trackHeight > 0 ? trackHeight : headerFrameHeight - lanesHeightBefore;
    if (layout || !oneLane)
    {
        const int lanesHeight = lanesHeightBefore;
        const int below = GetAutomationLaneCount() - (inBody ? 1 : 0);
        if (height + lanesHeight + ownHeight > 0)
        {
            if (automationShown)
                automationShare = static_cast<double>(height + lanesHeight) / (height + lanesHeight + ownHeight);
            else
            {
                const double lanesPart = 50.0 * below;
                const double rest = headerFrameHeight - lanesHeightBefore;
                if (lanesPart > 0 && lanesPart + rest > 0)
                    automationShare = lanesPart / (lanesPart + rest);
            }
        }
        if (inBody && GetAutomationLaneCount() == 2 && !automationShown)
        {
            ShowAutomation(true, withUndo, false);
        }
        else
        {
            const int l = IsAutomationLaneVisible(position) ? height : 0;
            const int b = std::max(0, below);
            int newHeight;
            if (trackHeight <= 0)
                newHeight = headerFrameHeight + l;
            else if (laneHeight > 0)
                newHeight = automationShown ? trackHeight + b * laneHeight : trackHeight;
            else
                newHeight = trackHeight + b * l;
            if (!IsListedInArrangement())
                newHeight = trackHeight > 0 ? trackHeight + l : headerFrameHeight;
            ResizeInArrangement(newHeight, false);
        }
        if (header != nullptr)
            header->setSize(header->getWidth(), std::max(0, ownHeight));
    }

    // The track's default target, sharing an existing envelope of it.
    const TAutomationTarget fallback = GetDefaultAutomationTarget();
    lane->SetTarget({fallback.type, fallback.effectIndex, -1});
    lane->AttachEnvelope(GetAutomationEnvelope(fallback, false));
    if (controls != nullptr && controls->HasKnob())
        UpdateAutomationLaneHeader(position);
    SetAutomationLaneTarget(position, fallback, false, false, true);
    ShareLaneEnvelope(fallback, position);

    UpdateLaneRemoveButton();

    if (withUndo)
        AddLaneUndo(5, 0.0, 0.0, 0.0, 0.0, position, false, -1);
    return lane;
}

IAutomationLane* CTrack::AddAutomationLaneAfter(std::int32_t afterLaneID, std::int32_t laneID, bool withControls,
                                                bool withUndo)
{
    if (!CanCreateAutomationLane())
        return nullptr;
    const int after = FindAutomationLaneIndex(afterLaneID);
    return CreateAutomationLane(after, withControls, withUndo, true, 0, 0, laneID);
}

// ---- removing and hiding ----

void CTrack::RemoveAutomationLaneAt(int index, bool withUndo)
{
    IAutomationLane* lane = GetAutomationLane(index);
    if (lane == nullptr)
        return;
    if (AutomationInBody() && index == 0)
    {
        // The body lane stays; it takes lane 1's target and lane 1 goes.
        if (GetAutomationLaneCount() < 2)
            return;
        const TAutomationTarget next = CurrentTargetOf(automationLanes[1]);
        SetAutomationLaneTarget(0, next, withUndo, true, true);
        RemoveAutomationLaneAt(1, withUndo);
        if (juce::Component* view = lane->GetBodyView())
            view->repaint();
        if (juce::Component* view = lane->GetHeaderView())
            view->repaint();
        return;
    }

    const TAutomationTarget target = CurrentTargetOf(lane);
    const int height = lane->GetHeight();
    const bool visible = IsAutomationLaneVisible(FindAutomationLaneIndex(lane->GetLaneID()));

    CTrackEnvelope* envelope = lane->GetEnvelope();
    const bool hadContent = envelope != nullptr && (envelope->HasBeenEdited() || !envelope->IsDefault());
    // The record names the lane while it still is in the list.
    if (withUndo)
        AddLaneUndo(6, 0.0, 0.0, 0.0, 0.0, index, hadContent, -1);

    for (int i = index + 1; i < GetAutomationLaneCount(); ++i)
    {
        IAutomationLane* after = automationLanes[static_cast<std::size_t>(i)];
        for (juce::Component* view : {after->GetHeaderView(), after->GetBodyView()})
            if (view != nullptr)
                view->setTopLeftPosition(view->getX(), view->getY() - height);
    }
    if (juce::Component* view = lane->GetHeaderView())
        if (headerFrame != nullptr)
            headerFrame->removeChildComponent(view);
    if (juce::Component* view = lane->GetBodyView())
        if (bodyFrame != nullptr)
            bodyFrame->removeChildComponent(view);
    automationLanes.erase(automationLanes.begin() + index);
    removedLanes.push_back(lane);

    if (envelope != nullptr && envelope->IsDefault() && target.type != kAutoVolume)
    {
        bool shownElsewhere = false;
        for (IAutomationLane* other : automationLanes)
            shownElsewhere = shownElsewhere || (other != nullptr && other->GetEnvelope() == envelope);
        if (!shownElsewhere)
        {
            lane->AttachEnvelope(nullptr);
            DeleteEnvelope(envelope);
        }
    }

    const int lanesHeight = GetAutomationLanesHeight();
    const int own = ViewHeight(headerFrame.get()) - (visible ? height : 0) - lanesHeight;
    if (lanesHeight == 0)
        automationShare = 0.5;
    else if (own > 0 && lanesHeight + own > 0)
        automationShare = static_cast<double>(lanesHeight) / (lanesHeight + own);
    if (AutomationInBody() && GetAutomationLaneCount() < 2)
        automationShown = false;

    ResizeInArrangement(ViewHeight(headerFrame.get()) - (visible ? height : 0), false);


    UpdateLaneRemoveButton();
    DeleteRemovedLanes();
    if (IAutomationServices* services = AutomationServices())
        services->ReselectAutomationInRegion();
}

void CTrack::RemoveAutomationLane(std::int32_t laneID, bool withUndo)
{
    RemoveAutomationLaneAt(FindAutomationLaneIndex(laneID), withUndo);
}

void CTrack::HideAutomationLane(std::int32_t laneID)
{
    const bool inBody = AutomationInBody();
    if (GetAutomationLaneCount() < 2 && !inBody)
    {
        ShowAutomation(false, true, true);
        return;
    }
    if (inBody && FindAutomationLaneIndex(laneID) == 0 && GetAutomationLaneCount() < 2)
        return;
    RemoveAutomationLane(laneID, true);
}

// ---- arming ----

bool CTrack::ToggleAutomationLaneArm(std::int32_t laneID)
{
    const int index = FindAutomationLaneIndex(laneID);
    IAutomationLane* lane = GetAutomationLane(index);
    IAutomationLaneControls* controls = LaneControls(lane);
    if (lane == nullptr || controls == nullptr || !controls->HasArmButton())
        return false;
    const bool armed = !lane->IsArmed();
    if (!armed && controls->IsWriting())
        controls->CancelWriting();
    lane->SetArmed(armed);
    controls->ShowArmButton(armed);
    AddLaneUndo(armed ? 7 : 8, 0.0, 0.0, 0.0, 0.0, index, false, -1);
    const TAutomationTarget target = CurrentTargetOf(lane);
    if (armed)
    {
        if (target.type == kAutoVolume)
            SetVolumeLocked(true, false, true, false);
        else if (target.type == kAutoPan)
            SetPanLocked(true, true, true, false);
        else if (target.type == kAutoSend)
            SetSendLocked(true, index);
    }
    if (target.type == kAutoVolume)
        RefreshVolumeLock(2);
    return armed;
}

void CTrack::SetAutomationLaneArm(std::int32_t laneID, bool armed, bool withUndo)
{
    const int index = FindAutomationLaneIndex(laneID);
    IAutomationLane* lane = GetAutomationLane(index);
    IAutomationLaneControls* controls = LaneControls(lane);
    if (lane == nullptr || controls == nullptr || !controls->HasArmButton())
        return;
    if (!armed && controls->IsWriting())
        controls->CancelWriting();
    lane->SetArmed(armed);
    controls->ShowArmButton(armed);
    if (CurrentTargetOf(lane).type == kAutoVolume)
        RefreshVolumeLock(2);
    if (withUndo)
        AddLaneUndo(armed ? 7 : 8, 0.0, 0.0, 0.0, 0.0, index, false, -1);
}

// ---- re-attaching ----

void CTrack::ReattachAutomationLane(int laneIndex)
{
    IAutomationLane* lane = GetAutomationLane(laneIndex);
    if (lane == nullptr)
        return;
    SetAutomationLaneTarget(laneIndex, CurrentTargetOf(lane), false, true, true);
}

void CTrack::ReattachAutomationLanes(bool remapSendLanes)
{
    for (int i = 0; i < GetAutomationLaneCount(); ++i)
    {
        IAutomationLane* lane = automationLanes[static_cast<std::size_t>(i)];
        if (remapSendLanes && lane != nullptr && lane->GetTarget().type == kAutoSend)
        {
            // Older files store the send number; the lane names the send track by id.
            TAutomationTarget target = lane->GetTarget();
            if (CTrack* sendTrack = FindSendTrackByNumber(target.parameter))
            {
                target.parameter = static_cast<std::int32_t>(sendTrack->GetTrackID());
                lane->SetTarget(target);
            }
        }
        ReattachAutomationLane(i);
    }
    SyncAutomationLocks();
}

// ---- copying ----

void CTrack::CopyAutomationLanesFrom(const CTrack& source)
{
    DeleteAutomationLanes();
    int headerSum = 0;
    for (IAutomationLane* lane : source.automationLanes)
        if (lane != nullptr)
            if (juce::Component* view = lane->GetHeaderView())
                headerSum += view->getHeight();
    const int sourceFrame = source.headerFrame != nullptr ? source.headerFrame->getHeight() : 25;
    for (int i = 0; i < source.GetAutomationLaneCount(); ++i)
    {
        IAutomationLane* from = source.automationLanes[static_cast<std::size_t>(i)];
        const int trackHeight = i == 0 ? sourceFrame - headerSum : 0;
        IAutomationLane* lane = CreateAutomationLane(i, false, false, true, trackHeight, from->GetHeight(), -1);
        if (lane == nullptr)
            continue;
        const TAutomationTarget target = source.CurrentTargetOf(from);
        IAutomationLaneControls* controls = LaneControls(lane);
        IAutomationLaneControls* fromControls = LaneControls(from);
        if (controls != nullptr && controls->IsWriting() && lane->IsArmed() &&
            lane->GetTarget().effectIndex != target.effectIndex)
            controls->CancelWriting();
        lane->SetTarget(target);
        lane->AttachEnvelope(GetAutomationEnvelope(target, false));
        if (controls != nullptr)
            controls->SetEffect(nullptr, fromControls != nullptr ? fromControls->GetEffectID() : -1);
        lane->SetArmed(from->IsArmed());
    }
}

// ---- send lane names ----

bool CTrack::FormatSendTrackLabel(const CTrack& sendTrack, char* out, int size)
{
    if (out == nullptr || size <= 0)
        return false;
    out[0] = 0;
    if (sendTrack.numberText[0] != 0)
        std::snprintf(out, static_cast<size_t>(size), "(%s) %s", sendTrack.numberText, sendTrack.name);
    else
        std::snprintf(out, static_cast<size_t>(size), "(%i) %s", sendTrack.trackNumber + 1, sendTrack.name);
    return true;
}

void CTrack::RefreshSendLaneNames()
{
    if (Tracks().trackList == nullptr)
        return;
    for (IAutomationLane* lane : automationLanes)
    {
        IAutomationLaneControls* controls = LaneControls(lane);
        if (lane == nullptr || controls == nullptr || !controls->HasTargetDropdown())
            continue;
        const TAutomationTarget target = lane->GetTarget();
        if (target.type != kAutoSend)
            continue;
        CTrack* sendTrack = FindByTrackID(static_cast<std::uint32_t>(target.parameter));
        if (sendTrack == nullptr || sendTrack->GetKind() != kTrackSend || sendTrack->trackNumber < 0)
            continue;
        char text[260];
        FormatSendTrackLabel(*sendTrack, text, sizeof text);
        controls->SetTargetText(juce::String::fromUTF8(text));
    }
}

// ---- send tracks ----

CTrack* CTrack::FindSendTrackByNumber(int sendNumber) const
{
    CPCMMixer* mixer = GetCurrentMixer();
    ITrackList* list = Tracks().trackList;
    if (mixer == nullptr || list == nullptr || sendNumber < 0)
        return nullptr;
    CPCMTrack* engine = EngineFXSend(mixer, sendNumber);
    if (engine == nullptr)
        return nullptr;
    for (int i = 0; i < list->GetTrackCount(); ++i)
        if (CTrack* track = list->GetTrack(i); track != nullptr && track->GetKind() == kTrackSend)
            if (track->GetAutomationEngineTrack() == engine)
                return track;
    return nullptr;
}

int CTrack::SendNumberOfTrackID(std::uint32_t sendTrackID) const
{
    CTrack* sendTrack = FindByTrackID(sendTrackID);
    CPCMMixer* mixer = GetCurrentMixer();
    if (sendTrack == nullptr || sendTrack->GetKind() != kTrackSend || mixer == nullptr)
        return -1;
    return EngineFXSendNumber(mixer, sendTrack->GetAutomationEngineTrack());
}
