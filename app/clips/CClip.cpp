// The clip base: identity and registry, construction and destruction,
// placement on tracks, lanes and slots, groups, selection, naming, times and
// the notifications a clip handles.
#include "CClip.h"

#include "ClipServices.h"

#include "CGroupManager.h"
#include "CLane.h"
#include "CProject.h"
#include "CTrack.h"
#include "ITrackRegionView.h"
#include "TrackServices.h"
#include "controls/KYRGuiControl.h"
#include "skin/CSkin.h"

#include "fileutil/Log.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/TempoMap.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{
constexpr int kSelectedClipLayer = 10000000;
constexpr int kClipLayer = 250;
constexpr int kMinZoomWidth = 3;

// The registry: (id, clip) pairs in ascending id order. Made by the first
// clip and kept to the end of the process.
struct ClipRegistry
{
    std::mutex lock;
    std::vector<std::pair<std::int32_t, CClip*>> clips;
};

ClipRegistry* registry = nullptr;
std::mutex registryCreation;
std::int32_t nextClipID = 1;

ClipRegistry& GetRegistry()
{
    std::lock_guard<std::mutex> guard(registryCreation);
    if (registry == nullptr)
    {
        registry = new ClipRegistry;
        registry->clips.reserve(10);
    }
    return *registry;
}

bool OnMessageThreadOrNone()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->isThisTheMessageThread();
}

void CopyName(char* target, const char* source)
{
    // Cut at 256 bytes without splitting a UTF-8 sequence.
    std::size_t length = source != nullptr ? strnlen(source, kClipNameSize - 1) : 0;
    if (source != nullptr && length == static_cast<std::size_t>(kClipNameSize - 1) && source[length] != '\0')
        while (length > 0 && (static_cast<unsigned char>(source[length]) & 0xC0) == 0x80)
            --length;
    if (length > 0)
        std::memcpy(target, source, length);
    target[length] = '\0';
}

int CurrentZoomLevel()
{
    return Tracks().project != nullptr ? Tracks().project->GetZoomLevel() : Tracks().zoomLevel;
}

TempoMap* CurrentTempoMap()
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr ? mixer->GetTempoMap() : nullptr;
}
}

// ---- construction and destruction ----

CClip::CClip() : GuiTexturePanel(GetControlImageManager(), &GetGlobalSkin(), 5, 5)
{
    Construct();
    kind = kClipAudio;
    FinishConstruction();
}

CClip::CClip(std::int32_t clipKind) : GuiTexturePanel(GetControlImageManager(), &GetGlobalSkin(), 5, 5)
{
    Construct();
    kind = clipKind;
    FinishConstruction();
}

CClip::CClip(const CClip& source)
    : GuiTexturePanel(GetControlImageManager(), &GetGlobalSkin(), 5, 5), Observer(), Observable(), CRefObject(),
      SaveLoad(), ITrackClip()
{
    Construct();
    SetID(source.GetID());
    kind = source.kind;
    librarySoundID = source.librarySoundID;
    std::memcpy(name, source.name, sizeof(name));
    snapPoint = source.snapPoint;
    snapPointShown = source.snapPointShown;
    musicalScale = source.musicalScale;
    key = source.key;
    keyExtra = source.keyExtra;
    tempo = source.tempo;
    triggerMode = source.triggerMode;
    snapInterval = source.snapInterval;
    useGlobalSnap = source.useGlobalSnap;
    controlMode = source.controlMode;
    loop = source.loop;
    editorViewA = source.editorViewA;
    editorViewB = source.editorViewB;
    colourIndex = source.colourIndex;
    useTrackColour = source.useTrackColour;

    DecrementRefCount();
    SetStretchToFit(true);
    UpdateColours();
    SetClipSize(source.GetWidth() + 1, source.GetHeight(), true);
    if (source.group != 0)
        SetGroup(source.group);
    UpdateTextDisplay();
    SetCaptionText(source.captionText);
    UpdateColours();
}

void CClip::Construct()
{
    LogFmtA("CClip 0x%llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(this)));
    SetAddAsMouseListener(true);
    Register();
    SetID(kClipObjectID);
    laneID = -1;
    playCursorX = -1;
    if (Clips().project != nullptr)
        shownEnvelopeType = Clips().project->GetCurrentEnvelopeType();
    InitLook();
}

void CClip::FinishConstruction()
{
    DecrementRefCount();
    SetStretchToFit(true);
    UpdateColours();
}

void CClip::Register()
{
    ClipRegistry& clips = GetRegistry();
    std::lock_guard<std::mutex> guard(clips.lock);
    clipID = nextClipID++;
    // Ids only grow: the pair lands at the end.
    clips.clips.emplace_back(clipID, this);
}

CClip::~CClip()
{
    ReleaseLook();
    LogFmtA("~CClip 0x%llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(this)));
    {
        ClipRegistry& clips = GetRegistry();
        std::lock_guard<std::mutex> guard(clips.lock);
        const auto it = std::lower_bound(clips.clips.begin(), clips.clips.end(), clipID,
                                         [](const auto& entry, std::int32_t id) { return entry.first < id; });
        if (it != clips.clips.end() && it->first == clipID)
            clips.clips.erase(it);
        if (clips.clips.empty())
            Log("Clip List is clear!");
    }
    if (track != nullptr && placement != kClipInPanelSlot && track->FindLaneIndex(laneID) >= 0)
        track->RemoveFromLane(this);
    // The track keeps no pointer to a destroyed clip; its reference is gone
    // with the count.
    trackReference = false;
    SetTrack(nullptr);
    if (selected && Clips().project != nullptr)
        Clips().project->DeselectClip(this);
    if (group != 0)
        LeaveGroup();
    group = 0;
    unlinkButtonShown = false;
    if (Clips().transport != nullptr)
        Clips().transport->RemovePlayingClip(this);
    if (slot != nullptr)
    {
        slot->ForgetClip(this);
        slot = nullptr;
    }
    ObserveProject(false);
    RemoveAllObservers();
}

// ---- registry ----

CClip* CClip::FindByID(std::int32_t id)
{
    if (!OnMessageThreadOrNone())
    {
        jassertfalse;
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> guard(registryCreation);
        if (registry == nullptr)
            return nullptr;
    }
    std::lock_guard<std::mutex> guard(registry->lock);
    const auto& clips = registry->clips;
    const auto it = std::lower_bound(clips.begin(), clips.end(), id,
                                     [](const auto& entry, std::int32_t value) { return entry.first < value; });
    return it != clips.end() && it->first == id ? it->second : nullptr;
}

int CClip::LiveClipCount()
{
    {
        std::lock_guard<std::mutex> guard(registryCreation);
        if (registry == nullptr)
            return 0;
    }
    std::lock_guard<std::mutex> guard(registry->lock);
    return static_cast<int>(registry->clips.size());
}

std::int32_t CClip::PeekNextClipID()
{
    ClipRegistry& clips = GetRegistry();
    std::lock_guard<std::mutex> guard(clips.lock);
    return nextClipID;
}

bool CClip::IsShownInDetails() const
{
    return Clips().project != nullptr && Clips().project->GetDetailsClipID() == clipID;
}

// ---- properties ----

void CClip::CopyPropertiesFrom(CClip* source)
{
    if (source == nullptr)
        return;
    if (std::strcmp(name, source->name) != 0)
    {
        CopyName(name, source->name);
        SetCaptionText(juce::String::fromUTF8(name));
    }
    colourIndex = source->colourIndex;
    useTrackColour = source->useTrackColour;
    if (source->GetRate() > 0.0)
        SetRate(source->GetRate(), false);
    if (source->GetTempo() > 0.0)
        SetTempo(source->GetTempo(), false);
    SetKey(source->GetKey(), false);
    SetPitchShift(source->GetPitchShift(), false);
    SetObeyTempoMap(source->GetObeyTempoMap(), false);
    SetObeyKeyMap(source->GetObeyKeyMap(), false);
    SetMuted(source->IsMuted(), false);
}

void CClip::ResetProperties()
{
    SetTempo(120.0, false);
    SetRate(1.0, false);
    SetKey(0, false);
    SetPitchShift(0.0, false);
    SetObeyTempoMap(false, false);
    SetObeyKeyMap(false, false);
    SetMuted(false, false);
}

void CClip::SetSnapOffset(double offset, bool withUndo, bool shown)
{
    snapPointShown = shown;
    if (offset == snapPoint)
        return;
    if (withUndo)
        SaveUndoState();
    snapPoint = offset;
    if (withUndo)
        AddUndo(true, "UNDO_SetSnapOffset", false);
    Invalidate();
}

void CClip::SetMuted(bool value, bool /*withUndo*/)
{
    if (value != IsMuted())
        muteButtonShowsMuted = value;
}

void CClip::SetMuted(bool mute, bool withUndo, bool repaint)
{
    SetMuted(mute, withUndo);
    if (repaint)
        Invalidate();
}

void CClip::SetFrozen()
{
    frozen = true;
    SetEnabled(false);
    UpdateColours();
    LayoutTitleBar();
}

void CClip::SetUnfrozen()
{
    frozen = false;
    SetEnabled(true);
    UpdateColours();
    LayoutTitleBar();
}

int CClip::GetLaneBottom() const
{
    return INT_MAX;
}

void CClip::SetLocked(bool value, bool withUndo)
{
    if (withUndo)
        SaveUndoState();
    locked = value;
    if (withUndo)
        AddUndo(true, value ? "UNDO_LockClip" : "UNDO_UnlockClip", false);
    if (track != nullptr && placement == kClipOnTrack && Clips().project != nullptr)
        Clips().project->RefreshClipLockView(*track);
}

void CClip::SetTrackSilenced(bool value)
{
    if (value == trackSilenced)
        return;
    trackSilenced = value;
    UpdateColours();
}

void CClip::SetName(const char* newName, bool withUndo)
{
    if (newName == nullptr || std::strcmp(name, newName) == 0)
        return;
    if (withUndo)
        SaveUndoState();
    CopyName(name, newName);
    SetCaptionText(juce::String::fromUTF8(name));
    if (withUndo)
        AddUndo(true, "UNDO_RenameClip", false);
}

void CClip::ResetCrop()
{
    Log("CClip::ResetCrop() ENTER");
    SaveUndoState();
    const double offset = GetVirtualTimeStart();
    const double end = offset + GetLength();
    SetVirtualTimeStart(GetLoopStart(), false, true);
    double loops = GetNumLoops();
    if (loops > 0.0 && loops != std::floor(loops))
        loops = std::ceil(loops);
    SetLengthInLoops(loops, false);
    if (GetVirtualTimeStart() != offset || GetVirtualTimeStart() + GetLength() != end)
        AddUndo(true, "UNDO_ResetCrop", false);
    Log("CClip::ResetCrop() EXIT");
}

// ---- placement ----

CTrack* CClip::GetTrack() const
{
    if (track != nullptr)
        return track;
    if (slot != nullptr)
        return slot->GetLaneTrack();
    return nullptr;
}

void CClip::SetTrack(CTrack* newTrack)
{
    if (track == nullptr && newTrack == nullptr)
        return;
    splitLineX = -1;
    const bool inSlot = slot != nullptr;
    CTrack* oldTrack = track;
    if (newTrack == oldTrack)
    {
        if (!inSlot && newTrack->TakeClipOut(this))
            newTrack->InsertClipByStart(this);
    }
    else
    {
        if (newTrack != nullptr && !inSlot)
        {
            newTrack->TakeClipOut(this);
            newTrack->InsertClipByStart(this);
            if (!trackReference)
            {
                IncrementRefCount();
                trackReference = true;
            }
        }
        if (oldTrack != nullptr)
            oldTrack->TakeClipOut(this);
        if ((newTrack == nullptr || inSlot) && trackReference)
        {
            // Off the track's list: the one who took it off owns it now.
            DecrementRefCount();
            trackReference = false;
        }
    }
    track = newTrack;
    RefreshTrackRegions();
    if (oldTrack == nullptr && newTrack != nullptr)
        ObserveProject(true);
    else if (newTrack == nullptr)
        ObserveProject(false);
    if (track != nullptr)
        UpdateColours();
    else if (IsPlaying())
        Stop(false, true, 0.0);
}

void CClip::Release()
{
    if (track != nullptr)
    {
        // The track is letting go of its list: no call back into it.
        track = nullptr;
        ObserveProject(false);
    }
    if (!trackReference)
        return;
    trackReference = false;
    DeleteMyObject(this);
}

void CClip::RefreshTrackRegions()
{
    // The times are virtual: asked only of a clip on a track (never while it is being destroyed).
    if (track != nullptr && placement == kClipOnTrack)
        RefreshTrackRegions(GetTempoAdjustedStart(), GetTempoAdjustedEnd());
}

void CClip::RefreshTrackRegions(double from, double to)
{
    if (track == nullptr || placement != kClipOnTrack)
        return;
    if (Clips().project != nullptr && Clips().project->IsInBulkUpdate())
        return;
    if (track->regionView != nullptr)
        track->regionView->UpdateRegions(false, from, to);
    UpdateParentTrackSummaries(track, this);
}

void CClip::ObserveProject(bool observe)
{
    if (observe == observingProject)
        return;
    observingProject = observe;
    Observer* projectObserver = Clips().project != nullptr ? Clips().project->GetClipObserver() : nullptr;
    if (observe)
    {
        if (projectObserver != nullptr)
            AddObserver(projectObserver);
        if (Tracks().project != nullptr)
            Tracks().project->AddObserver(this);
    }
    else
    {
        if (projectObserver != nullptr)
            RemoveObserver(projectObserver);
        if (Tracks().project != nullptr)
            Tracks().project->RemoveObserver(this);
    }
}

void CClip::SetLaneIndex(std::int32_t index, bool withUndo)
{
    std::int32_t id = -1;
    if (track != nullptr)
        if (CLane* lane = track->GetLane(index))
            id = lane->laneID;
    SetLaneId(id, withUndo);
}

void CClip::SetLaneId(std::int32_t id, bool withUndo)
{
    if (id == laneID)
        return;
    if (withUndo)
        SaveUndoState();
    laneID = id;
    if (withUndo)
        AddUndo(true, "UNDO_MoveClipToLane", false);
    if (!muteButtonShown)
    {
        muteButtonShown = true;
        muteButtonShowsMuted = IsMuted();
        LayoutTitleBar();
    }
}

void CClip::SetSlot(IClipSlot* newSlot, bool /*holdReference*/)
{
    // Held for the call whatever the caller asked: leaving a slot never frees
    // the clip (its owner decides).
    IncrementRefCount();
    const bool wasSelected = selected;
    playCursorX = 0;
    playButtonFlashing = false;
    if (slot != nullptr && slot != newSlot && slot->GetClip() != nullptr)
        slot->StopClip();
    if (placement == kClipOnTrack && track != nullptr)
        track->RemoveClip(this, false);
    IClipSlot* oldSlot = slot;
    if (newSlot != nullptr)
    {
        if (oldSlot != nullptr && oldSlot != newSlot && oldSlot->GetClip() == this)
            oldSlot->SetClip(nullptr);
        slot = newSlot;
        if (newSlot->GetClip() != this)
            newSlot->SetClip(this);
        detached = false;
        if (placement != kClipInPanelSlot)
        {
            placement = kClipInPanelSlot;
            SetPlayButtonImage("pp-play");
        }
        CTrack* laneTrack = newSlot->GetLaneTrack();
        SetTrack(laneTrack);
        std::int32_t laneIndex = laneTrack != nullptr ? laneTrack->FindLaneIndex(newSlot->GetLaneID()) : -1;
        SetLaneIndex(laneIndex, false);
        if (laneTrack != nullptr)
            SetTrackSilenced(!laneTrack->IsSolo() && (laneTrack->IsMute() || laneTrack->IsMutedBySolo()));
        SetClipSize(newSlot->GetWidth() - 4, newSlot->GetHeight() - 3, true);
        if (wasSelected && Clips().project != nullptr)
            Clips().project->SelectClipUnderTrack(this, laneTrack);
        UpdateColours();
        slotNumber = newSlot->GetNumber();
    }
    else
    {
        SetTrack(nullptr);
        slot = nullptr;
        if (oldSlot != nullptr && oldSlot->GetClip() == this)
            oldSlot->SetClip(nullptr);
        placement = kClipPlacedNowhere;
        slotNumber = 0;
    }
    DecrementRefCount();
}

void CClip::LeavePanelSlot(bool holdReference, bool /*flag*/)
{
    SetSlot(nullptr, holdReference);
}

void CClip::ClearPlayingMark()
{
    playCursorX = -1;
    playButtonFlashing = false;
}

void CClip::JoinGroup(std::uint64_t groupKey)
{
    if (Clips().clipGroups != nullptr)
        Clips().clipGroups->AddToGroup(static_cast<ITrackClip*>(this), groupKey); // the manager's members are ITrackClip
}

void CClip::LeaveGroup()
{
    if (Clips().clipGroups != nullptr)
        Clips().clipGroups->RemoveFromGroup(static_cast<ITrackClip*>(this), group);
}

void CClip::SetGroup(std::uint64_t newGroup)
{
    if (group != 0)
        LeaveGroup();
    group = newGroup;
    if (group != 0)
        JoinGroup(group);
    unlinkButtonShown = group != 0;
    UpdateTextDisplay();
}

void CClip::SetSelected(bool value)
{
    if (value == selected)
        return;
    selected = value;
    UpdateColours();
    KYRGuiObject::SetLayer(GetX() + (selected ? kSelectedClipLayer : kClipLayer));
    if (track != nullptr && placement == kClipOnTrack && Clips().project != nullptr)
        Clips().project->RefreshClipViews(*track);
}

void CClip::SetLayer(std::int64_t layer)
{
    KYRGuiObject::SetLayer(static_cast<int>(std::clamp<std::int64_t>(layer, INT_MIN, INT_MAX)));
}

// ---- times ----

double CClip::GetTimePerPixel() const
{
    if (slot == nullptr)
        return ZoomMsPerPixel(CurrentZoomLevel());
    double factor = 1.0;
    const double clipTempo = GetTempo();
    if (GetObeyTempoMap() && clipTempo != 0.0)
        factor = 120.0 / clipTempo;
    else if (GetRate() != 0.0)
        factor = 1.0 / GetRate();
    // A slot narrower than its frame still spreads over one pixel.
    const int width = std::max(1, slot->GetWidth() - 4);
    return GetLength() * factor / width;
}

double CClip::GetTimeForPixels(int pixels) const
{
    if (GetTrack() == nullptr)
        return 0.0;
    const double time = pixels * GetTimePerPixel();
    return time < 0.0 ? 0.0 : time;
}

double CClip::GetStartTime(bool /*dragged*/) const
{
    return GetAbsoluteOffset(false);
}

double CClip::GetEndTime(bool fromPixels) const
{
    if (fromPixels)
    {
        const double adjusted = (GetX() + GetWidth()) * GetTimePerPixel();
        TempoMap* map = CurrentTempoMap();
        return map != nullptr ? map->GetRealTime(adjusted) : adjusted;
    }
    return GetAbsoluteOffset(false) + (GetObeyTempoMap() ? GetLength() : GetTempoAdjustedLength());
}

double CClip::GetTempoAdjustedEnd() const
{
    return GetTempoAdjustedStart() + (GetObeyTempoMap() ? GetTempoAdjustedLength() : GetLength());
}

double CClip::GetMediaStartTime(bool onlyWhenShown) const
{
    if (onlyWhenShown && (slot != nullptr || Clips().project == nullptr || !Clips().project->ShowsMediaStart()))
        return 0.0;
    return GetAbsoluteOffset(false) - GetVirtualTimeStart();
}

double CClip::BarsBeatsToMs(double bar, double beat, double fraction) const
{
    const double numerator = GetTimeSigNumerator();
    int denominator = GetTimeSigDenominator();
    if (denominator == 0)
        denominator = 4;
    double clipTempo = GetTempo();
    if (clipTempo == 0.0 || (kind == kClipMIDI && GetObeyTempoMap()))
        clipTempo = 120.0;
    return 4.0 / denominator * ((numerator * (bar - 1.0) + beat - 1.0 + fraction) * 60000.0 / clipTempo);
}

double CClip::SnapToGridWithSnapPoint(double time)
{
    if (time == 0.0)
        return 0.0;
    auto snap = [](double t) { return Clips().project != nullptr ? Clips().project->SnapTime(t) : t; };
    const double c = std::max(0.0, GetSnapOffsetInClip(time) - GetVirtualTimeStart());
    if (c == 0.0)
        return snap(time);
    return time + c - std::trunc((time + c) - snap(time + c));
}

// ---- component ----

void CClip::SetPosition(int x, int y)
{
    if (x != GetX() || y != GetY())
        if (GetParent() == nullptr && placement == kClipOnTrack)
            RefreshTrackRegions();
    Invalidate();
    KYRGuiObject::SetPosition(x, y);
}

void CClip::Show(bool deep)
{
    KYRGuiObject::Show(deep);
    LayoutTitleBar();
}

void CClip::Invalidate(const RECT* rect)
{
    KYRGuiObject::Invalidate(rect);
    if (track != nullptr && placement == kClipOnTrack)
        track->InvalidateLanes(GetTempoAdjustedStart(), GetTempoAdjustedEnd(), false);
}

void CClip::handleAsyncUpdate()
{
    KYRGuiObject::handleAsyncUpdate();
    if (soundRestartPending)
    {
        NotifySoundChanged();
        soundRestartPending = false;
    }
}

// ---- notifications ----

void CClip::NotificationsWanted(Observable* from)
{
    if (from != nullptr)
        from->RegisterObservations(this, kClipNotifyButton, kClipNotifyZoomChanged, kClipNotifyRecordingStarted,
                                   kClipNotifyRecordingStopped, kClipNotifyButtonDown, -1);
}

void CClip::Notify(int message, void* data, Observable* /*from*/)
{
    switch (message)
    {
    case kClipNotifyButton:
    {
        const int id = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
        if (id == kClipPlayButtonID)
            HandlePlayButton(false);
        else
            HandleTitleButton(id);
        return;
    }
    case kClipNotifyButtonDown:
        if (static_cast<int>(reinterpret_cast<std::intptr_t>(data)) == kClipPlayButtonID)
            HandlePlayButton(true);
        return;
    case kClipNotifyZoomChanged:
    {
        if (track == nullptr || placement != kClipOnTrack)
            return;
        const double perPixel = GetTimePerPixel();
        if (perPixel <= 0.0)
            return;
        const double s = GetTempoAdjustedStart() / perPixel;
        const double l = GetTempoAdjustedLength() / perPixel;
        int width = static_cast<int>(std::trunc(l));
        if ((s - std::floor(s)) + (l - std::floor(l)) >= 1.0)
            ++width;
        SetClipSize(std::max(kMinZoomWidth, width), GetHeight(), true);
        SetPosition(static_cast<int>(std::trunc(s)), GetY());
        return;
    }
    case kClipNotifyRecordingStarted:
    case kClipNotifyRecordingStopped:
        LayoutTitleBar();
        return;
    default:
        return;
    }
}

// ---- play state ----

