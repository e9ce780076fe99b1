#include "CTrack.h"

#include "CGroupManager.h"
#include "CLane.h"
#include "IAutomationLane.h"
#include "ITrackClip.h"
#include "ITrackMixerStrip.h"
#include "ITrackRegionView.h"
#include "ITrackViews.h"
#include "TrackServices.h"

#include "CProject.h"
#include "UndoSets.h"

#include "controls/GuiButton.h"
#include "controls/GuiColorPanel.h"
#include "controls/GuiTextPanel.h"
#include "controls/CEditTextPanel.h"
#include "editorcontrols/KYRGuiImage.h"
#include "object/KYRGuiObject.h"
#include "skin/CSkin.h"
#include "skin/GuiTexturePanel.h"
#include "display/DisplayHelpers.h"
#include "text/GuiUtilities.h"
#include "valuecontrols/CPanSlider.h"
#include "valuecontrols/CSlidevil.h"

#include "fileutil/Log.h"
#include "tonehub/tempo/CTimeSliceList.h"
#include "tonehub/tempo/CTrackEnvelope.h"
#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <map>
#include <mutex>

namespace
{
constexpr int kFrameHeight = 50;
constexpr int kBodyFrameWidth = 67108864;
constexpr int kHeaderBaseWidth = 423;

std::atomic<std::uint32_t> g_nextTrackID{1};

std::mutex& LiveTracksLock()
{
    static std::mutex m;
    return m;
}
// Every live track, oldest first. Tracks are found by the id they hold now:
// a loader or the list may give a track another id after it was made.
std::vector<CTrack*>& LiveTracks()
{
    static std::vector<CTrack*> tracks;
    return tracks;
}

// The application's default colour per kind.
constexpr std::uint32_t kKindColours[] = {
    0xFF3F7FBF, // audio
    0xFF3FA05A, // MIDI
    0xFFB05AB0, // video
    0xFF8C8C8C, // submix
    0xFF5AA0A0, // instrument output
    0xFFBF8C3F, // send
    0xFFA05A5A, // rewire
    0xFF707070, // master
    0xFF7A7AA8, // output
    0xFFBFBF5A, // text
    0xFF606060, // preview
};

void CopyBounded(char* to, std::size_t size, const char* from)
{
    if (size == 0)
        return;
    std::snprintf(to, size, "%s", from != nullptr ? from : "");
}

template <typename T>
void DeleteView(T*& view)
{
    delete view;
    view = nullptr;
}
}

const char* GetTrackKindName(int kind)
{
    static const char* const names[] = {"Audio", "MIDI", "Video", "Submix", "Instrument Output", "Send",
                                        "Rewire", "Master", "Output", "Text", "Preview"};
    if (kind < 0 || kind > 10)
        return "Unknown";
    return names[kind];
}

// ---- construction ----

CTrack::CTrack(bool makeDefaultLane)
{
    TakeNextTrackID();
    InitCommon(makeDefaultLane);
    addActionListener(this);
    LogFmtA("CTrack 0x%016llX  ID=%d", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(this)),
            static_cast<int>(trackID));
}

CTrack::CTrack(const CTrack& source)
    : Observer(),
      Observable(),
      CRefObject(),
      SaveLoad(),
      CMenuComponentContainerBase::Listener(),
      juce::ActionListener(),
      juce::ActionBroadcaster()
{
    TakeNextTrackID();
    kind = source.kind;
    kindWord = source.kindWord;
    recordMode = source.recordMode;
    regionEnabled = source.regionEnabled;
    InitCommon(true);
    CopyBounded(name, sizeof name, source.name);
    if (nameBox != nullptr && TrackViews() != nullptr)
        TrackViews()->ShowName(*this);
    if (Tracks().project != nullptr)
        Tracks().project->SendNotification(1017, reinterpret_cast<void*>(static_cast<std::intptr_t>(trackNumber)));
    SetColour(source.colour, false);
    CopyBounded(imageName, sizeof imageName, source.imageName);
    nameSetByUser = source.nameSetByUser;
    imageSetByUser = source.imageSetByUser;
    automationShown = source.automationShown;
    automationShare = source.automationShare;
    frozen = false;
    LogFmtA("CTrack(CTrack) 0x%016llX  ID=%d",
            static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(this)), static_cast<int>(trackID));
    addActionListener(this);
}

void CTrack::TakeNextTrackID()
{
    trackID = g_nextTrackID.fetch_add(1);
    RegisterLiveTrack();
}

void CTrack::RegisterLiveTrack()
{
    std::lock_guard<std::mutex> guard(LiveTracksLock());
    std::vector<CTrack*>& live = LiveTracks();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    live.push_back(this);
}

CTrack* CTrack::FindByTrackID(std::uint32_t id)
{
    std::lock_guard<std::mutex> guard(LiveTracksLock());
    // The latest made of the tracks holding the id.
    const std::vector<CTrack*>& live = LiveTracks();
    for (auto it = live.rbegin(); it != live.rend(); ++it)
        if ((*it)->trackID == id)
            return *it;
    return nullptr;
}

std::uint32_t CTrack::PeekNextTrackID() { return g_nextTrackID.load(); }

void CTrack::RaiseTrackIDCounter(std::uint32_t usedID)
{
    std::uint32_t current = g_nextTrackID.load();
    while (current <= usedID && !g_nextTrackID.compare_exchange_weak(current, usedID + 1))
    {
    }
}

void CTrack::InitCommon(bool makeDefaultLane)
{
    // Views are none until CreateTrackGui.
    guiBuilt = false;
    effectsDialog = nullptr;
    effectsDialogRect = {};

    char text[260] = {};
    MyLoadString("T_DEF_NAME", text, sizeof text);
    SetName(text, false);
    std::memset(imageName, 0, sizeof imageName);
    MyLoadString("T_DEF_ICON", imageName, sizeof imageName);

    selected = false;
    colour = GetDefaultColour();
    trackNumber = -1;
    frozen = false;
    frozenFilePath[0] = 0;
    frozenSound = nullptr;
    // A finished track holds no reference of its own.
    DecrementRefCount();
    arrangementFocused = true;

    MakeFrames();
    if (!makeDefaultLane)
        return;

    IAutomationLane* lane = AddAutomationLaneAfter(-1, -1, false, false);
    automationShown = false;
    if (lane != nullptr)
    {
        const int laneHeader = lane->GetHeaderView() != nullptr ? lane->GetHeaderView()->getHeight() : 0;
        const int frameHeight = headerFrame->getHeight();
        if (frameHeight + laneHeader > 0)
            automationShare = static_cast<double>(laneHeader) / (frameHeight + laneHeader);
    }
    automationButton = nullptr;
    ReadDropColoursFromSkin();
}

void CTrack::MakeFrames()
{
    int width = kHeaderBaseWidth;
    if (ITrackList* list = Tracks().trackList)
    {
        width += 10 * list->GetDeepestNestingLevel();
        if (!list->GroupsExist())
            width -= 8;
    }
    else
    {
        width -= 8; // no group can exist without a track list
    }
    if (Tracks().project != nullptr && !Tracks().project->IsTrackHeaderEffectAreaShown())
        width -= 100;

    headerFrame = std::make_unique<juce::Component>("track header frame");
    headerFrame->setSize(width, kFrameHeight);
    bodyFrame = std::make_unique<juce::Component>("track body frame");
    bodyFrame->setSize(kBodyFrameWidth, kFrameHeight);
}

void CTrack::ReadDropColoursFromSkin()
{
    CSkin& skin = GetGlobalSkin();
    if (!skin.IsLoaded())
        return;
    unselectableTextColour =
        skin.ReadColour("mdgeneric-drop", "unselectable item text color", juce::Colour(unselectableTextColour)).getARGB() &
        0xFFFFFF;
    textColour = skin.ReadColour("mdgeneric-drop", "text color", juce::Colour(textColour)).getARGB() & 0xFFFFFF;
    dropTextColour = skin.ReadColour("mdgeneric-drop", "text color", juce::Colour(dropTextColour)).getARGB() & 0xFFFFFF;
}

CTrack::~CTrack()
{
    LogFmtA("~CTrack 0x%016llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(this)));
    {
        std::lock_guard<std::mutex> guard(LiveTracksLock());
        std::vector<CTrack*>& live = LiveTracks();
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
    }
    removeActionListener(this);
    delete effectsDialog;
    effectsDialog = nullptr;
    if (Tracks().project != nullptr)
        Tracks().project->RemoveObserver(this);
    timeSlices.reset();

    // The clips are released whether or not the body view was ever built.
    for (auto it = clips.rbegin(); it != clips.rend(); ++it)
    {
        ITrackClip* clip = *it;
        if (juce::Component* view = clip->GetView())
            if (view->getParentComponent() != nullptr)
                view->getParentComponent()->removeChildComponent(view);
        clip->Release();
    }
    clips.clear();
    ReleaseDeletedLanes();
    clipsById.clear();

    for (int i = takeLanes.NumNodes() - 1; i >= 0; --i)
    {
        auto* lane = static_cast<CLane*>(takeLanes.Index(i));
        if (Tracks().performancePanel != nullptr)
            Tracks().performancePanel->DropLane(lane->laneID);
        delete lane;
        takeLanes.RemoveByIndex(i);
    }
    takeLanes.RemoveAll();

    mutedForRecording.reset();
    if (guiBuilt && TrackViews() != nullptr)
        TrackViews()->DestroyTrackGui(*this);
    DeleteView(indentStrip);
    DeleteView(colourSwatch);
    DeleteView(automationButton);
    DeleteRemovedLanes();
    DeleteAutomationLanes();
    DeleteView(volumeSlider);
    DeleteView(panSlider);
    DeleteView(nameBox);
    DeleteView(numberLabel);
    DeleteView(armButton);
    DeleteView(armChooserButton);
    DeleteView(soloButton);
    DeleteView(muteButton);
    DeleteView(miniSoloButton);
    DeleteView(miniMuteButton);
    DeleteView(linkButton);
    DeleteView(groupBadge);
    DeleteView(instrumentButton);
    DeleteView(instrumentArrowButton);
    DeleteView(videoButton);
    DeleteView(fxButton);
    DeleteView(kidsButton);
    DeleteView(addLaneButton);
    DeleteView(hideLaneButton);
    DeleteView(imageView);
    DeleteView(header);
    DeleteView(body);
    headerFrame.reset();
    bodyFrame.reset();
    delete regionView;
    regionView = nullptr;
}

void CTrack::DeleteAutomationLanes()
{
    for (IAutomationLane* lane : automationLanes)
    {
        for (juce::Component* view : {lane->GetHeaderView(), lane->GetBodyView()})
            if (view != nullptr && view->getParentComponent() != nullptr)
                view->getParentComponent()->removeChildComponent(view);
        delete lane;
    }
    automationLanes.clear();
    if (hideLaneButton != nullptr)
        hideLaneButton->SetState(3);
}

void CTrack::DeleteRemovedLanes()
{
    for (IAutomationLane* lane : removedLanes)
        delete lane;
    removedLanes.clear();
}

// ---- duplication ----

CTrack* CTrack::Duplicate(int position, CTrack* parent)
{
    LogFmtA("CTrack::Duplicate() ENTER");
    CTrack* copy = Clone();
    if (copy == nullptr)
    {
        LogFmtA("CTrack::Duplicate() EXIT");
        return nullptr;
    }
    const int height = headerFrame != nullptr ? headerFrame->getHeight() : GetBodyFrameHeight();
    copy->SetHeight(height + 1, true);

    ITrackList* list = Tracks().trackList;
    if (parent != nullptr && list != nullptr)
    {
        list->AddTrack(copy, true);
        parent->AddChildTrack(copy, position, true);
    }
    else if (list != nullptr)
    {
        list->InsertTrack(copy, position, true);
    }
    if (list != nullptr)
        list->ResizeTrack(copy->trackNumber, height, true, true, true, -1);

    for (int i = 0; i < copy->GetLaneCount(); ++i)
    {
        CLane* lane = copy->GetLane(i);
        const bool column =
            Tracks().performancePanel != nullptr && Tracks().performancePanel->HasColumnForLane(lane->laneID);
        copy->AddLaneUndoRecord(0, lane->laneID, i, lane->midiChannel, lane->midiChannel, column);
    }

    copy->ShowAutomation(automationShown, false, false);
    if (headerFrame != nullptr && copy->headerFrame != nullptr)
    {
        copy->automationShare = automationShare;
        if (headerFrame->getHeight() > 0)
        {
            int change[3] = {headerFrame->getHeight() - copy->headerFrame->getHeight(), copy->headerFrame->getHeight(),
                             copy->trackNumber};
            copy->SendNotification(1014, change);
        }
    }
    if (copy->body != nullptr && copy->header != nullptr && bodyFrame != nullptr)
    {
        copy->body->setSize(copy->body->getWidth(), bodyFrame->getHeight());
        copy->header->setSize(copy->header->getWidth(), bodyFrame->getHeight());
    }

    int f = 5000;
    int y = bodyFrame != nullptr ? bodyFrame->getHeight() : 0;
    for (int i = AutomationInBody() ? 1 : 0; i < copy->GetAutomationLaneCount() && i < GetAutomationLaneCount(); ++i)
    {
        IAutomationLane* mine = automationLanes[static_cast<std::size_t>(i)];
        IAutomationLane* theirs = copy->automationLanes[static_cast<std::size_t>(i)];
        if (theirs->GetBodyView() == nullptr || theirs->GetHeaderView() == nullptr || mine->GetBodyView() == nullptr)
            continue;
        const int h = mine->GetHeight();
        f = h >= 50 ? std::min(f, h) : 50;
        theirs->GetBodyView()->setBounds(theirs->GetBodyView()->getX(), y, theirs->GetBodyView()->getWidth(), f);
        theirs->GetHeaderView()->setBounds(theirs->GetHeaderView()->getX(), y, theirs->GetHeaderView()->getWidth(), f);
        theirs->SetHeight(f);
        y += f;
    }

    copy->AddEffectsUndo();
    copy->RecordAutomationForUndo();
    copy->UpdateEffectsButton();
    copy->UpdateAutomationButton();
    copy->SetAutomationLaneTarget(0, {GetLaneAutomationType(0), GetLaneEffectIndex(0), GetLaneParameter(0)}, false);
    LogFmtA("CTrack::Duplicate() EXIT");
    return copy;
}

// ---- identity, frames and header operations ----

void CTrack::SetTrackNumber(int number)
{
    trackNumber = number;
    std::snprintf(numberText, sizeof numberText, "%d", number + 1);
    if (TrackViews() != nullptr && guiBuilt)
        TrackViews()->SetTrackNumber(*this, number);
}

int CTrack::GetBodyFrameHeight() const { return bodyFrame != nullptr ? bodyFrame->getHeight() : 0; }

int CTrack::GetBodyHeight() const { return body != nullptr ? body->getHeight() : 0; }

void CTrack::SetName(const char* newName, bool withUndo)
{
    if (newName == nullptr)
        return;
    if (withUndo)
        SnapshotState();
    CopyBounded(name, sizeof name, newName);
    if (TrackViews() != nullptr && guiBuilt)
        TrackViews()->ShowName(*this);
    if (withUndo)
        AddStateUndo(true, "UNDO_TrackName", 0);
}

void CTrack::SetColour(juce::Colour newColour, bool withUndo, bool newSet, bool snapToPalette)
{
    if (snapToPalette && !IsPaletteColour(newColour))
    {
        const int index = GetPaletteIndexRef(GetNearestPaletteColour(SwapRedBlue(newColour.getARGB())));
        const auto& palette = TrackColourPalette();
        if (index >= 0 && index < static_cast<int>(palette.size()))
            newColour = palette[static_cast<std::size_t>(index)];
    }
    if (newColour == colour)
        return;
    if (withUndo)
        SnapshotState();
    colour = newColour;
    if (colourSwatch != nullptr)
    {
        colourSwatch->m_fillColour = colour;
        colourSwatch->m_colour = colour.brighter(0.4f);
        colourSwatch->Invalidate();
    }
    UpdateColors(false);
    for (ITrackClip* clip : clips)
        if (clip != nullptr)
            clip->Repaint();
    if (regionView != nullptr)
        regionView->UpdateRegions(false, 0, 0);
    if (bodyFrame != nullptr)
    {
        if (juce::Component* arrangement = bodyFrame->getParentComponent())
            arrangement->repaint();
        else
            bodyFrame->repaint();
    }
    if (withUndo)
        AddStateUndo(newSet, "UNDO_TrackColor", 0);
    if (Tracks().project != nullptr)
        Tracks().project->SendNotification(1016, reinterpret_cast<void*>(static_cast<std::intptr_t>(trackNumber)));
}

bool CTrack::ShowIcon(const char* image, bool withUndo, bool newSet)
{
    if (image == nullptr)
        return false;
    if (withUndo)
        SnapshotState();
    CopyBounded(imageName, sizeof imageName, image);
    bool shown = false;
    if (imageView != nullptr)
        shown = imageView->SetImageFile(imageName);
    if (header != nullptr)
    {
        header->Invalidate();
        shown = shown || imageView == nullptr;
    }
    if (withUndo)
        return AddStateUndo(newSet, "UNDO_TrackIcon", 0);
    return shown;
}

void CTrack::SetIconByUser(const char* image)
{
    if (image != nullptr && std::strcmp(image, imageName) != 0)
        imageSetByUser = true;
    SetIcon(image, true);
}

juce::Colour CTrack::GetDefaultColour() const
{
    if (kind < 0 || kind > 10)
        return juce::Colour(kKindColours[0]);
    return juce::Colour(kKindColours[kind]);
}

bool CTrack::NeedsFreezeRender() const { return frozen && frozenSound == nullptr; }

void CTrack::SetSelected(bool isSelected)
{
    const bool newlySelected = isSelected && !selected;
    selected = isSelected;
    if (TrackViews() != nullptr && guiBuilt)
        TrackViews()->ShowSelected(*this);
    // A track that becomes selected brings its mixer strip forward.
    if (newlySelected)
        if (ITrackMixerStrip* strip = GetMixerTrack(); strip != nullptr && TrackMixerView() != nullptr)
            TrackMixerView()->BringStripForward(*strip);
}

void CTrack::SetVolume(double volume, bool /*withUndo*/)
{
    if (volumeSlider != nullptr)
        static_cast<CSlidevil*>(volumeSlider)->SetValue(volume);
}

void CTrack::SetPan(double pan, bool /*withUndo*/)
{
    if (panSlider != nullptr)
    {
        panSlider->Values().pan = pan;
        panSlider->repaint();
    }
}

void CTrack::SetHiddenInMixer(bool hidden, bool withUndo)
{
    if (hidden == hiddenInMixer)
        return;
    if (withUndo)
        SnapshotState();
    // Every track forgets its strip state and repaints its header frame.
    if (Tracks().project != nullptr)
        Tracks().project->RefreshTrackHeaders();
    hiddenInMixer = hidden;
    if (withUndo)
        AddStateUndo(false, nullptr, 0);
}

void CTrack::SetGroupID(std::uint64_t id)
{
    const std::uint64_t previous = groupID;
    CTrackGroupManager* groups = Tracks().trackGroups;
    if (groups != nullptr && previous != 0)
        groups->RemoveFromGroup(this, previous);
    groupID = id;
    if (groups != nullptr && id != 0)
        groups->AddToGroup(this, id);
    if (id == previous)
        return;

    if (TrackViews() != nullptr && guiBuilt)
        TrackViews()->ShowGroupBadge(*this);
    if (ITrackMixerStrip* strip = GetMixerTrack())
        strip->Refresh();
    ITrackList* list = Tracks().trackList;
    if (id != 0 && list != nullptr && !list->GroupsExist())
    {
        list->SetGroupsExist(true);
        list->LayoutArrangement();
    }
}

namespace
{
// The reference a deleted track keeps on a clip it took off (none for a clip
// that is not reference counted: such a clip is not kept).
CRefObject* CountedClip(ITrackClip* clip) { return dynamic_cast<CRefObject*>(clip); }
} // namespace

void CTrack::ReleaseDeletedLanes()
{
    for (TDeletedLane& lane : deletedLanes)
        for (auto& held : lane.clips)
            DeleteMyObject(CountedClip(held.first));
    deletedLanes.clear();
}

void CTrack::OnDelete(bool withUndo)
{
    // A folder or master track's region strip stops being the selected one.
    if (regionView != nullptr)
        regionView->SelectAll(false);
    if (timeSlices != nullptr)
        timeSlices->RemoveAll();
    deletedSolo = !withUndo && IsSolo();
    if (IsSolo())
        ToggleSolo();
    if (IsEffectsDialogOpen())
        ToggleEffectsDialog();

    // Without undo records the lanes and their clips are kept here for
    // OnUnDelete; with them, the lane and clip records bring them back.
    ReleaseDeletedLanes();
    IPerformancePanelLanes* panel = Tracks().performancePanel;
    for (int i = 0; !withUndo && i < GetLaneCount(); ++i)
    {
        const CLane* lane = GetLane(i);
        TDeletedLane kept;
        kept.laneID = lane->laneID;
        kept.midiChannel = lane->midiChannel;
        kept.hadColumn = panel != nullptr && panel->HasColumnForLane(lane->laneID);
        for (int c = 0; c < lane->NumClips(); ++c)
        {
            ITrackClip* clip = lane->ClipAt(c);
            if (CRefObject* counted = CountedClip(clip))
            {
                counted->IncrementRefCount();
                kept.clips.emplace_back(clip, clip->GetStartTime(false));
            }
        }
        deletedLanes.push_back(std::move(kept));
    }
    for (int i = GetLaneCount() - 1; i >= 0; --i)
        DeleteLane(i, withUndo, true);

    deletedGroupID = 0;
    deletedGroupMates.clear();
    if (groupID != 0)
    {
        if (!withUndo)
        {
            deletedGroupID = groupID;
            if (CTrackGroupManager* groups = Tracks().trackGroups)
                for (void* member : groups->GetMembers(groupID))
                    if (auto* mate = static_cast<CTrack*>(member); mate != nullptr && mate != this)
                        deletedGroupMates.push_back(mate->GetTrackID());
        }
        CTrackGroupManager::Ungroup(*this, withUndo, false);
        if (CTrackGroupManager* groups = Tracks().trackGroups)
        {
            groups->RefreshLoneMembers(withUndo);
            groups->HideStripWhenEmpty();
        }
    }
    regionSkipped = true;
}

void CTrack::OnUnDelete()
{
    regionSkipped = false;
    std::vector<TDeletedLane> lanes;
    lanes.swap(deletedLanes);
    for (const TDeletedLane& kept : lanes)
    {
        if (FindLaneIndex(kept.laneID) < 0)
        {
            InsertLane(false, false, -1, true, kept.laneID, true, kept.hadColumn);
            SetLaneMidiChannel(GetLaneCount() - 1, kept.midiChannel, false);
        }
        const int index = FindLaneIndex(kept.laneID);
        for (const auto& [clip, start] : kept.clips)
        {
            if (clip->GetTrack() == nullptr)
                AddClip(clip, start, false, index);
            DeleteMyObject(CountedClip(clip));
        }
    }
    if (body != nullptr)
        body->repaint();

    if (deletedGroupID != 0)
    {
        // The lone mate the deletion dissolved rejoins with the track.
        for (std::uint32_t id : deletedGroupMates)
            if (CTrack* mate = FindByTrackID(id); mate != nullptr && mate != this && mate->GetGroupID() == 0)
                mate->SetGroupID(deletedGroupID);
        SetGroupID(deletedGroupID);
        deletedGroupID = 0;
        deletedGroupMates.clear();
    }
    if (deletedSolo && !IsSolo())
        ToggleSolo();
    deletedSolo = false;
}

int CTrack::GetRegionLaneCount() const { return regionView != nullptr ? 1 : 0; }

int CTrack::RegionLaneAtY(int y) const
{
    const juce::Component* view = regionView != nullptr ? regionView->GetView() : nullptr;
    if (view == nullptr)
        return -1;
    return y >= view->getY() && y < view->getBottom() ? 0 : -1;
}

int CTrack::GetRegionLaneHeight(int lane) const
{
    const juce::Component* view = regionView != nullptr ? regionView->GetView() : nullptr;
    return lane == 0 && view != nullptr ? view->getHeight() : 0;
}

std::vector<TDirtyRange> CTrack::GetRegionSpans(int lane, double from, double to) const
{
    if (lane != 0 || regionView == nullptr)
        return {};
    return regionView->GetSpans(from, to);
}

void CTrack::SelectRegions(int lane, bool select)
{
    if (lane <= 0 && regionView != nullptr)
        regionView->SelectAll(select);
}

int CTrack::GetMinHeight(bool bodyOnly) const
{
    int height = AutomationInBody() ? 30 : 30 * std::max(1, GetLaneCount());
    if (!bodyOnly && automationShown)
    {
        const int shown = GetAutomationLaneCount() - (AutomationInBody() ? 1 : 0);
        height += 50 * std::max(0, shown);
    }
    return height;
}

int CTrack::GetMaxHeight() const
{
    int height = AutomationInBody() ? 700 : std::max(700, 135 * std::max(1, GetLaneCount()));
    if (automationShown)
    {
        const int shown = GetAutomationLaneCount() - (AutomationInBody() ? 1 : 0);
        if (shown > 0)
            height = std::max(1400, height + 50 * shown);
    }
    return height;
}

int CTrack::GetKidsButtonX() const
{
    return colourSwatch != nullptr ? colourSwatch->getRight() + 2 : 2;
}

int CTrack::GetKidsButtonY() const
{
    const int h = headerFrame != nullptr ? headerFrame->getHeight() : 0;
    const int b = kidsButton != nullptr ? kidsButton->getHeight() : 0;
    return h - b - 3;
}

juce::Component* CTrack::GetFirstAutomationHeader() const
{
    return automationLanes.empty() ? nullptr : automationLanes.front()->GetHeaderView();
}

// ---- operations the track views carry out ----

void CTrack::Notify(int message, void* data, Observable* from)
{
    if (TrackViews() != nullptr)
        TrackViews()->Notify(*this, message, data, from);
}

void CTrack::NotificationsWanted(Observable* from)
{
    // Controls, views, the track list, the transport and the project's other
    // tracks (names 1017, displayed volume, pan and send levels 1137-1139).
    from->RegisterObservations(this, 1001, 1003, 1013, 1053, 1006, 1029, 1028, 1022, 1024, 1023, 1021, 1014, 1015, 1019,
                               1056, 1057, 1020, 1184, 1185, 1137, 1138, 1018, 1017, 1139, 1010, 1011, 1038, 0x60000001,
                               1152, 1153, -1);
}

void CTrack::actionListenerCallback(const juce::String& message)
{
    if (TrackViews() != nullptr)
        TrackViews()->Notify(*this, 0, const_cast<juce::String*>(&message), nullptr);
}

void CTrack::OnMenuComponentCommand(int id, int /*value*/) { OnCommand(id); }

void CTrack::InvalidateLanes(double from, double to, bool alsoParent)
{
    if (TrackViews() != nullptr && guiBuilt)
        TrackViews()->InvalidateLanes(*this, from, to, alsoParent);
}

void CTrack::CreateTrackGui()
{
    if (TrackViews() == nullptr || guiBuilt)
        return;
    TrackViews()->CreateTrackGui(*this);
    guiBuilt = true;
}

GuiButton* CTrack::CreateInstrumentButton() { return nullptr; }

void CTrack::SetPosition(int y)
{
    layoutTop = y;
    if (TrackViews() != nullptr && guiBuilt)
        TrackViews()->SetPosition(*this, y);
    else
    {
        if (headerFrame != nullptr)
            headerFrame->setTopLeftPosition(headerFrame->getX(), y);
        if (bodyFrame != nullptr)
            bodyFrame->setTopLeftPosition(bodyFrame->getX(), y);
    }
}

void CTrack::SetHeight(int height, bool force)
{
    if (TrackViews() != nullptr && guiBuilt)
    {
        TrackViews()->SetHeight(*this, height, force);
        return;
    }
    const int h = force ? height : juce::jlimit(GetMinHeight(false), GetMaxHeight(), height);
    if (headerFrame != nullptr)
        headerFrame->setSize(headerFrame->getWidth(), h);
    if (bodyFrame != nullptr)
        bodyFrame->setSize(bodyFrame->getWidth(), h);
    LayoutTakeLanes(h);
}

void CTrack::SetHeaderWidth(int width)
{
    if (TrackViews() != nullptr && guiBuilt)
        TrackViews()->SetHeaderWidth(*this, width);
    else if (headerFrame != nullptr)
        headerFrame->setSize(width, headerFrame->getHeight());
}

void CTrack::SetAutomationShare(double share, bool withUndo)
{
    if (TrackViews() != nullptr && guiBuilt)
        TrackViews()->SetAutomationShare(*this, share, withUndo);
    else
        automationShare = juce::jlimit(0.0, 0.999, share);
}

void CTrack::UpdateColors(bool force)
{
    if (TrackViews() != nullptr && guiBuilt)
        TrackViews()->UpdateColors(*this, force);
}

void CTrack::ToggleEffectsDialog()
{
    if (TrackViews() != nullptr && guiBuilt)
        TrackViews()->ToggleEffectsDialog(*this);
}

void CTrack::UpdateEffectsButton()
{
    if (TrackViews() != nullptr && guiBuilt)
        TrackViews()->UpdateEffectsButton(*this);
}

void CTrack::UpdateAutomationButton()
{
    if (TrackViews() != nullptr && guiBuilt)
        TrackViews()->UpdateAutomationButton(*this);
}

void CTrack::SetIndent(int newIndent)
{
    indent = newIndent;
    if (TrackViews() != nullptr && guiBuilt)
        TrackViews()->SetIndent(*this, newIndent);
}

void CTrack::RefreshEffectNames() {}

void CTrack::BuildTrackMenu(VyoPopupMenu& menu)
{
    if (TrackViews() != nullptr)
        TrackViews()->BuildMenu(*this, 0, menu);
}

void CTrack::BuildTrackBodyMenu(VyoPopupMenu& menu)
{
    if (TrackViews() != nullptr)
        TrackViews()->BuildMenu(*this, 1, menu);
}

void CTrack::BuildInsertTrackMenu(VyoPopupMenu& menu)
{
    if (TrackViews() != nullptr)
        TrackViews()->BuildMenu(*this, 2, menu);
}

void CTrack::BuildPanSliderMenu(VyoPopupMenu& menu)
{
    if (TrackViews() != nullptr)
        TrackViews()->BuildMenu(*this, 3, menu);
}

void CTrack::BuildVolumeSliderMenu(VyoPopupMenu& menu)
{
    if (TrackViews() != nullptr)
        TrackViews()->BuildMenu(*this, 4, menu);
}

void CTrack::BuildTrackPropertiesMenu(VyoPopupMenu& menu)
{
    if (TrackViews() != nullptr)
        TrackViews()->BuildMenu(*this, 5, menu);
}

void CTrack::BuildLinkMenu(VyoPopupMenu& menu)
{
    if (TrackViews() != nullptr)
        TrackViews()->BuildMenu(*this, 6, menu);
}

bool CTrack::OnLinkCommand(int commandID) { return OnCommand(commandID); }

bool CTrack::IsCommandAvailable(int commandID)
{
    return TrackViews() != nullptr && TrackViews()->IsCommandAvailable(*this, commandID);
}

bool CTrack::OnCommand(int commandID) { return TrackViews() != nullptr && TrackViews()->OnCommand(*this, commandID); }

bool CTrack::OnAutomationCommand(int /*laneIndex*/, int commandID) { return OnCommand(commandID); }

// ---- environment ----

TrackEnvironment& Tracks()
{
    static TrackEnvironment environment;
    return environment;
}

CUndoMgr& TrackUndoManager() { return Tracks().undo != nullptr ? *Tracks().undo : GetGlobalUndoManager(); }

IAutomationLaneFactory*& AutomationLaneFactory()
{
    static IAutomationLaneFactory* factory = nullptr;
    return factory;
}

ITrackViews*& TrackViews()
{
    static ITrackViews* views = nullptr;
    return views;
}

ITrackMixerView*& TrackMixerView()
{
    static ITrackMixerView* view = nullptr;
    return view;
}

int ZoomMsPerPixel(int level)
{
    static const int table[35] = {1,   2,   3,   4,   5,   6,    8,    10,   12,   15,   20,   25,
                                  30,  40,  50,  60,  80,  100,  120,  150,  200,  250,  300,  400,
                                  500, 600, 800, 1000, 1200, 1500, 2000, 2500, 3000, 4000, 5000};
    if (level < 0 || level > 34)
        level = 10;
    return table[level];
}

CTrack* GetParentTrack(CTrack* track)
{
    if (track == nullptr || Tracks().trackList == nullptr)
        return nullptr;
    return Tracks().trackList->GetParentTrack(track);
}

int GetChildTrackCount(CTrack* track)
{
    if (track == nullptr || Tracks().trackList == nullptr)
        return 0;
    return Tracks().trackList->GetChildTrackCount(track);
}
