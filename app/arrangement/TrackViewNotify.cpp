// The notifications a track takes from its header, body, controls, lanes,
// the transport and the project.
#include "TrackViews.h"

#include "TrackViewsState.h"

#include "CAllTracks.h"
#include "ResizeMoveHelper.h"
#include "TrackBody.h"
#include "TrackHeader.h"
#include "TrackViewNotices.h"
#include "TrackViewServices.h"
#include "TrackViewState.h"

#include "AutomationServices.h"
#include "CPCMAudTrack.h"
#include "CTrack.h"
#include "IAutomationLane.h"
#include "IAutomationLaneControls.h"
#include "ITrackRegionView.h"
#include "TrackServices.h"

#include "CProject.h"
#include "UndoSets.h"

#include "controls/CEditTextPanel.h"
#include "menus/CMenuColorComponentContainer.h"
#include "menus/CVyoCustomDropdown.h"
#include "menus/VyoPopupMenu.h"
#include "valuecontrols/CGuiKnob.h"
#include "text/GuiTextHelpers.h"
#include "text/GuiUtilities.h"

#include "fileutil/Log.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/CTrackEnvelope.h"
#include "utilities/CUndoMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
bool MixerRecords()
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr && mixer->Recording() != 0;
}

bool TransportRecords()
{
    IAutomationServices* services = AutomationServices();
    return services != nullptr && services->IsTransportRecording();
}

double PlayPosition(const CTrack& track) { return track.GetPlayPositionMs(); }

int IdOf(void* data) { return static_cast<int>(reinterpret_cast<std::intptr_t>(data)); }

// The first armed lane of a type (and parameter, for send lanes).
IAutomationLane* FirstArmedLane(CTrack& track, int type, const std::int32_t* parameter)
{
    for (int i = 0; i < track.GetAutomationLaneCount(); ++i)
    {
        IAutomationLane* lane = track.GetAutomationLane(i);
        if (lane == nullptr || !lane->IsArmed() || lane->GetTarget().type != type)
            continue;
        if (parameter != nullptr && lane->GetTarget().parameter != *parameter)
            continue;
        return lane;
    }
    return nullptr;
}
}

void CTrackViews::SendClickRecord(CTrack& track, int value)
{
    TrackClickNotice notice;
    notice.trackNumber = track.GetTrackNumber();
    notice.keyFlags = value;
    track.SendNotification(1013, &notice);
}

void CTrackViews::Notify(CTrack& track, int message, void* data, Observable* from)
{
    // The track's own action messages arrive as message 0 with their text.
    if (message == 0 && from == nullptr && data != nullptr)
    {
        const juce::String& text = *static_cast<juce::String*>(data);
        if (text.startsWith("HideLane:"))
        {
            const std::int32_t laneID = text.fromFirstOccurrenceOf(":", false, false).getIntValue();
            NewUndoSet(TrackUndoManager(), "UNDO_AutoHideLane");
            track.DeleteRemovedLanes();
            track.HideAutomationLane(laneID);
            SendClickRecord(track, 0);
        }
        return;
    }

    switch (message)
    {
    case 1001:
        HandleControlClick(track, IdOf(data));
        break;
    case 1003:
        HandleRightClick(track, IdOf(data));
        break;
    case 1006:
        if (!track.IsSelected())
            SendClickRecord(track, 0);
        if (ITrackViewHost* host = TrackViewHost())
        {
            NewUndoSet(TrackUndoManager(), "UNDO_TrackIcon");
            host->ChooseTrackImage(track);
        }
        if (auto* audio = dynamic_cast<CPCMAudTrack*>(&track))
            if (ITrackMixerStrip* strip = audio->GetMixerTrack())
                strip->Refresh();
        break;
    case 1010:
    case 1011:
        HandleLaneRecording(track, message, data);
        break;
    case 1013:
        if (auto* notice = static_cast<TrackClickNotice*>(data))
        {
            notice->trackNumber = track.GetTrackNumber();
            notice->selected = track.IsSelected();
            track.SendNotification(1013, notice);
        }
        break;
    case 1014:
        if (auto* notice = static_cast<TrackResizeNotice*>(data))
        {
            notice->trackNumber = track.GetTrackNumber();
            track.SendNotification(1014, notice);
        }
        break;
    case 1015:
        if (auto* notice = static_cast<TrackLaneDragNotice*>(data))
            OnLaneBoundaryDrag(track, notice->change, notice->finished);
        break;
    case 1017:
        track.RefreshSendLaneNames();
        break;
    case 1018:
        track.ClearControlSurfaceCache();
        track.RefreshSendLaneNames();
        if (CTrackHeader* header = GetHeader(track))
            header->repaint();
        break;
    case 1019:
        if (auto* notice = static_cast<TrackMoveNotice*>(data))
        {
            // The track list moves the block; the window around it follows.
            if (CAllTracks* list = CAllTracks::Current())
            {
                TTrackDragRecord record{notice->dx, notice->dy, notice->phase};
                list->DragTracks(&track, record);
                notice->dy = record.dy;
            }
            if (ITrackViewHost* host = TrackViewHost())
                host->OnTrackDrag(track, notice->phase, notice->dx, notice->dy);
            if (notice->phase == 3 && track.IsSolo())
            {
                std::int32_t number = track.GetTrackNumber();
                track.SendNotification(1026, reinterpret_cast<void*>(static_cast<std::intptr_t>(number)));
            }
        }
        break;
    case 1020:
        if (auto* point = static_cast<POINT*>(data))
        {
            CEditTextPanel* box = track.nameBox;
            const bool onName = box != nullptr && box->getBounds().contains(point->x, point->y);
            if (onName && box->IsEnabled() && track.IsSelected())
                box->BeginEdit();
            else
                SendClickRecord(track, 0);
        }
        break;
    case 1021:
        if (auto* notice = static_cast<TrackClickNotice*>(data))
        {
            notice->trackNumber = track.GetTrackNumber();
            track.SendNotification(1021, notice);
        }
        break;
    case 1022:
    case 1023:
    case 1024:
    case 1028:
    case 1029:
        track.SendNotification(message, data);
        break;
    case 1038:
        if (track.regionView != nullptr)
            if (juce::Component* view = track.regionView->GetView())
                view->repaint();
        break;
    case 1043:
        if (!track.IsSelected())
            SendClickRecord(track, 0);
        if (const auto* at = static_cast<const POINT*>(data); at != nullptr && dynamic_cast<CPCMAudTrack*>(&track))
            ShowHeaderMenuAt(track, juce::Point<int>(at->x, at->y));
        else
            ShowTrackMenu(track);
        break;
    case 1044:
    {
        const int lane = Tracks().projectServices != nullptr ? Tracks().projectServices->GetCaretLane() : -1;
        ShowTrackBodyMenu(track, lane, false);
        break;
    }
    case 1053:
        if (track.nameBox != nullptr)
        {
            const char* text = track.nameBox->GetText();
            if (text != nullptr && std::strcmp(text, track.name) != 0)
            {
                const std::string newName(text);
                if (ITrackViewHost* host = TrackViewHost())
                {
                    host->RenameSelectedTracks(newName);
                }
                else
                {
                    NewUndoSet(TrackUndoManager(), "UNDO_TrackName");
                    track.SetName(newName.c_str(), true);
                }
            }
            track.nameSetByUser = true;
            if (ITrackViewHost* host = TrackViewHost())
                host->ScheduleRefresh();
        }
        break;
    case 1056:
        if (TransportRecords())
            track.OnPlaybackStarted();
        if (!track.automationShown)
        {
            for (int i = track.AutomationInBody() ? 1 : 0; i < track.GetAutomationLaneCount(); ++i)
                if (track.GetAutomationLane(i)->IsArmed())
                {
                    track.ShowAutomation(true, true, true);
                    break;
                }
        }
        break;
    case 1057:
        track.OnPlaybackStopped();
        break;
    case 1095:
        if (auto* notice = static_cast<ControllerValueNotice*>(data))
        {
            const int index = track.FindAutomationLaneIndex(notice->id - 700000);
            IAutomationLane* lane = index >= 0 ? track.GetAutomationLane(index) : nullptr;
            const int type = lane != nullptr ? lane->GetTarget().type : -1;
            IAutomationLaneControls* controls = LaneControls(lane);
            CTrackEnvelope* envelope = lane != nullptr ? lane->GetEnvelope() : nullptr;
            if (lane != nullptr && type >= 2 && type <= 4 && lane->IsArmed() && controls != nullptr && envelope != nullptr)
            {
                const double low = envelope->GetMinValue();
                const double high = envelope->GetMaxValue();
                double value = low + (high - low) * std::clamp(notice->value, 0.0, 1.0);
                if (envelope->IsDiscreteEnvelope())
                    value = envelope->TranslateValueToDiscreteValue(value);
                controls->RecordValueAt(value, PlayPosition(track));
            }
        }
        break;
    case 1096:
        // A lane knob's right click: the lane's menu opens where the click was.
        if (const auto* click = static_cast<const TKnobRightClick*>(data))
        {
            auto* knob = dynamic_cast<juce::Component*>(from);
            const int y = knob != nullptr ? knob->localPointToGlobal(juce::Point<int>(click->x, click->y)).y
                                          : juce::Desktop::getMousePosition().y;
            if (track.FindAutomationLaneIndex(click->controlId - 500000) >= 0)
                ShowAutomationLaneMenu(track, y, false);
        }
        break;
    case 1137:
    case 1138:
        if (MixerRecords())
        {
            const int number = message == 1137 ? static_cast<TrackVolumeNotice*>(data)->trackNumber
                                               : static_cast<TrackPanNotice*>(data)->trackNumber;
            const double value = message == 1137 ? static_cast<TrackVolumeNotice*>(data)->volume
                                                 : static_cast<TrackPanNotice*>(data)->pan;
            if (data != nullptr && number == track.GetTrackNumber())
                if (IAutomationLane* lane = FirstArmedLane(track, message == 1137 ? kAutoVolume : kAutoPan, nullptr))
                    if (IAutomationLaneControls* controls = LaneControls(lane))
                        controls->RecordValueAt(value, PlayPosition(track));
        }
        break;
    case 1139:
        if (auto* notice = static_cast<TrackSendNotice*>(data);
            notice != nullptr && MixerRecords() && notice->trackNumber == track.GetTrackNumber() && notice->sendTrack != nullptr)
        {
            const auto sendID = static_cast<std::int32_t>(notice->sendTrack->GetTrackID());
            if (IAutomationLane* lane = FirstArmedLane(track, kAutoSend, &sendID))
                if (IAutomationLaneControls* controls = LaneControls(lane))
                    controls->RecordValueAt(notice->level, PlayPosition(track));
        }
        break;
    case 1152:
    case 1153:
        track.ClearControlSurfaceCache();
        if (CTrackHeader* header = GetHeader(track))
            header->repaint();
        break;
    case 1184:
    case 1185:
        HandleEffectValue(track, data);
        break;
    case 0x60000001:
        if (IdOf(data) == 22000)
            ShowColourMenu(track);
        break;
    default:
        break;
    }
}

void CTrackViews::HandleControlClick(CTrack& track, int id)
{
    if (id == 12)
    {
        track.ToggleEffectsDialog();
        SendClickRecord(track, 0);
        return;
    }
    if (id == 13)
    {
        ToggleKidsShown(track, true);
        return;
    }
    if (id == 15)
    {
        ShowArmMenu(track);
        return;
    }
    if (id == 114)
    {
        if (!track.IsSelected())
            SendClickRecord(track, 0);
        if (ITrackViewHost* host = TrackViewHost())
            host->ShowTrackAutomation(!track.automationShown);
        else
            track.ShowAutomation(!track.automationShown, true, true);
        return;
    }
    const int laneID = id % 100000;
    const int kind = id - laneID;
    if (id < 100000 || laneID <= 0)
        return;
    const int index = track.FindAutomationLaneIndex(laneID);
    switch (kind)
    {
    case 100000:
        if (index >= 0)
        {
            ShowAutomationTargetDropdownFor(track, index);
            if (!track.IsSelected())
                SendClickRecord(track, 0);
        }
        break;
    case 200000:
    {
        if (index < 0)
            break;
        ITrackViewHost* host = TrackViewHost();
        if (host == nullptr)
            break;
        auto dropdown = std::make_unique<CVyoCustomDropdown>();
        track.FillAutomationMenu(*dropdown, index);
        const std::int64_t chosen = host->RunDropdown(*dropdown);
        if (chosen < 0)
            break;
        const int values[3] = {static_cast<int>(dropdown->GetItemValue(chosen, 1)),
                               static_cast<int>(dropdown->GetItemValue(chosen, 2)),
                               static_cast<int>(dropdown->GetItemValue(chosen, 3))};
        NewUndoSet(TrackUndoManager(), "UNDO_AutoAddLane");
        track.DeleteRemovedLanes();
        IAutomationLane* added = track.AddAutomationLaneAfter(laneID, -1, true, true);
        if (!track.IsSelected())
            SendClickRecord(track, 0);
        if (IAutomationServices* services = AutomationServices())
            services->ReselectAutomationInRegion();
        const int newIndex = added != nullptr ? track.FindAutomationLaneIndex(added->GetLaneID()) : -1;
        if (newIndex >= 0 && track.OnAutomationMenuChoice(values[0], values[1], values[2], newIndex))
            track.UpdateAutomationLaneHeader(newIndex);
        break;
    }
    case 300000:
        // Hidden later: the button that was clicked belongs to the lane.
        track.sendActionMessage("HideLane:" + juce::String(laneID));
        break;
    case 400000:
    {
        if (track.IsFrozen() || index < 0)
            break;
        NewUndoSet(TrackUndoManager(), nullptr);
        const bool armed = track.ToggleAutomationLaneArm(laneID);
        SetUndoSetName(TrackUndoManager(), armed ? "UNDO_AutoArmLane" : "UNDO_AutoDisarmLane");
        if (!track.IsSelected())
            SendClickRecord(track, 0);
        break;
    }
    case 600000:
    {
        if (track.IsFrozen() || index < 0)
            break;
        IAutomationLane* lane = track.GetAutomationLane(index);
        const int type = lane->GetTarget().type;
        if (type == kAutoVolume)
            track.SetVolumeLocked(!track.volumeLocked, false, true, true);
        else if (type == kAutoPan)
            track.SetPanLocked(!track.panLocked, false, true, true);
        else if (type == kAutoSend)
        {
            CTrackEnvelope* envelope = lane->GetEnvelope();
            track.SetSendLocked(!(envelope != nullptr && envelope->GetCustomFlag()), index);
        }
        if (juce::Component* frame = track.GetBodyFrame())
            frame->repaint();
        SendClickRecord(track, 0);
        break;
    }
    default:
        break;
    }
}

void CTrackViews::HandleRightClick(CTrack& track, int id)
{
    if (!track.IsSelected())
    {
        if (ITrackProjectServices* services = Tracks().projectServices)
            services->SelectTrack(track.GetTrackNumber());
        else
            SendClickRecord(track, 0);
    }
    if (id == 100000)
    {
        // The body lane's own button: the lane menu at the mouse.
        ShowAutomationLaneMenu(track, juce::Desktop::getMousePosition().y, false);
        return;
    }
    if (id == 10 || id == 12)
        return;
    ShowTrackMenu(track);
}

bool CTrackViews::ShowAutomationTargetDropdownFor(CTrack& track, int index)
{
    ITrackViewHost* host = TrackViewHost();
    IAutomationLane* lane = index >= 0 && index < track.GetAutomationLaneCount() ? track.GetAutomationLane(index) : nullptr;
    if (host == nullptr || lane == nullptr || lane->GetHeaderView() == nullptr)
        return false;
    auto dropdown = std::make_unique<CVyoCustomDropdown>();
    track.FillAutomationMenu(*dropdown, index);
    const std::int64_t chosen = host->RunDropdown(*dropdown);
    if (chosen < 0)
        return false;
    const int kindValue = static_cast<int>(dropdown->GetItemValue(chosen, 1));
    const int effectIndex = static_cast<int>(dropdown->GetItemValue(chosen, 2));
    const int parameter = static_cast<int>(dropdown->GetItemValue(chosen, 3));
    dropdown.reset();
    const bool accepted = track.OnAutomationMenuChoice(kindValue, effectIndex, parameter, index);
    if (accepted)
        track.UpdateAutomationLaneHeader(index);
    return accepted;
}

void CTrackViews::HandleLaneRecording(CTrack& track, int message, void* data)
{
    auto* notice = static_cast<SliderPressNotice*>(data);
    if (notice == nullptr)
        return;
    const int type = message == 1010 ? kAutoVolume : kAutoPan;
    for (int i = 0; i < track.GetAutomationLaneCount(); ++i)
    {
        IAutomationLane* lane = track.GetAutomationLane(i);
        IAutomationLaneControls* controls = LaneControls(lane);
        if (lane == nullptr || controls == nullptr || lane->GetTarget().type != type || !controls->IsWriting())
            continue;
        LogFmtA(message == 1010 ? "OnVolumeSliderClicked %d" : "OnPanSliderClicked %d", notice->pressed);
        if (notice->pressed != 0)
            controls->OnSliderDownDuringRecording(PlayPosition(track));
        else
            controls->OnSliderUpDuringRecording(PlayPosition(track));
    }
}

void CTrackViews::HandleEffectValue(CTrack& track, void* data)
{
    auto* notice = static_cast<EffectValueNotice*>(data);
    if (notice == nullptr || notice->effect == nullptr || track.GetEffectIndex(notice->effect) < 0)
        return;
    const TAutomationTarget target{track.GetEffectAutomationType(notice->effect), track.GetEffectIndex(notice->effect),
                                   notice->parameter};
    if (track.ShowValueInLanes(target, notice->value))
        return;
    if (!MixerRecords())
        return;
    for (int i = 0; i < track.GetAutomationLaneCount(); ++i)
    {
        IAutomationLane* lane = track.GetAutomationLane(i);
        IAutomationLaneControls* controls = LaneControls(lane);
        if (lane == nullptr || controls == nullptr || controls->GetEffect() != notice->effect ||
            lane->GetTarget().parameter != notice->parameter)
            continue;
        if (lane->IsArmed())
        {
            controls->RecordValueAt(notice->value, PlayPosition(track));
            return;
        }
        const bool recordAll = (Tracks().project != nullptr && Tracks().project->GetRecordAll()) ||
                               notice->effect->InRecordAllAutomationMode();
        if (!recordAll)
            return;
        lane->SetArmed(true);
        controls->ShowArmButton(true);
        controls->LayoutSlider();
        lane->RefreshViews();
        const double now = PlayPosition(track);
        track.AddLaneUndo(7, now, notice->value, now, notice->value, i, false, lane->GetLaneID());
        lane->StartPass(now, Tracks().project != nullptr ? Tracks().project->GetAutomationMode() : 0);
        controls->RecordValueAt(notice->value, now);
        return;
    }
    const bool recordAll =
        (Tracks().project != nullptr && Tracks().project->GetRecordAll()) || notice->effect->InRecordAllAutomationMode();
    if (recordAll)
        track.RecordEffectParameter(notice->effect, notice->parameter, notice->value);
}

void CTrackViews::OnLaneBoundaryDrag(CTrack& track, int change, bool finished)
{
    juce::Component* headerFrame = track.GetHeaderFrame();
    if (headerFrame == nullptr || headerFrame->getHeight() <= 0)
        return;
    const int m = track.GetMinHeight(false);
    const int bodyFrameHeight = track.GetBodyFrameHeight();
    const int f = bodyFrameHeight - m;
    if (track.dragLanesHeight < 1)
    {
        track.savedAutomationShare = track.automationShare;
        track.dragLanesHeight = track.GetAutomationLanesHeight();
    }
    const double g = track.dragLanesHeight - change;
    const double r = 1.0 / std::max(1, bodyFrameHeight);
    const int n = std::max(0, track.GetAutomationLaneCount() - (track.AutomationInBody() ? 1 : 0));
    double t = 50.0 * n * r;
    if (t <= g * r)
        t = std::min(g * r, (f + 50.0 * n) * r);
    if (finished)
        track.dragLanesHeight = 0;
    track.SetAutomationShare(std::clamp(t, 0.0, 0.999), finished);
    if (ITrackViewHost* host = TrackViewHost())
    {
        host->RedrawCaret();
        host->NotifyPerformancePanel(finished ? 3 : 1);
    }
}

void CTrackViews::ShowColourMenu(CTrack& track)
{
    ITrackViewHost* host = TrackViewHost();
    if (host == nullptr)
        return;
    VyoPopupMenu menu("track_color");
    AddColourGrid(track, menu);
    const int result = host->ShowMenu(menu);
    const int size = static_cast<int>(TrackColourPalette().size());
    if (result >= 22000 && result < 22000 + size)
        OnMenuComponentCommand(track, 22000, result - 22000);
}
