#include "CAutomationLane.h"

#include "AutomationBoost.h"
#include "AutomationLaneBody.h"
#include "AutomationLaneHeader.h"
#include "LaneChangeUndo.h"
#include "LanePointEdits.h"
#include "TAutomationSelection.h"

#include "CPCMAudTrack.h"
#include "CProject.h"
#include "CTrack.h"
#include "TrackServices.h"
#include "AutomationServices.h"
#include "controls/GuiButton.h"
#include "controls/GuiTextPanel.h"
#include "valuecontrols/CGuiKnob.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffectV2.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/TempoEnvelope.h"
#include "utilities/CSmartLock.h"
#include "utilities/CUndoMgr.h"
#include "utilities/KeyText.h"
#include "utilities/Observable.h"

#include <algorithm>

namespace
{
constexpr int kClickMessage = 1001;
constexpr int kDropdownMessage = 1003;
constexpr int kLaneMessages[] = {1012, 1196, 1060};

void ShowControl(juce::Component* c, bool show)
{
    if (c != nullptr)
        c->setVisible(show);
}
} // namespace

bool IsFaderLaneKind(int kind) { return kind == kAutoVolume || kind == kAutoPan || kind == kAutoSend; }
bool IsParameterLaneKind(int kind) { return kind >= kAutoEffect && kind <= kAutoInstrumentEffect; }

TAutomationSelection& AutomationSelection()
{
    static TAutomationSelection selection;
    return selection;
}


// ---- construction ------------------------------------------------------------------

CAutomationLane::CAutomationLane(CTrack& owner, std::int32_t id, bool withControls)
    : track(owner), laneID(id), recorder(*this)
{
    body = std::make_unique<CAutomationBody>(50, this);
    body->laneID = id;
    header = std::make_unique<CAutomationHeader>(this);
    header->setSize(300, 50);
    body->AddObserver(&track);
    header->AddObserver(&track);
    messages = Tracks().project;
    if (messages != nullptr)
        messages->RegisterObservations(this, 1012, 1196, 1060, -1);
    if (withControls)
        CreateControls(track, 300, true, true, true);
}

CAutomationLane::~CAutomationLane()
{
    if (messages != nullptr)
        messages->RemoveObserver(this);
    header->RemoveAllObservers();
    body->RemoveAllObservers();
    for (juce::Component* c : {static_cast<juce::Component*>(dropdown.get()), static_cast<juce::Component*>(hideButton.get()),
                               static_cast<juce::Component*>(addButton.get()), static_cast<juce::Component*>(sendKnob.get()),
                               static_cast<juce::Component*>(paramKnob.get()), static_cast<juce::Component*>(sendLabel.get()),
                               static_cast<juce::Component*>(preFaderLabel.get()), static_cast<juce::Component*>(armButton.get()),
                               static_cast<juce::Component*>(lockButton.get())})
        if (c != nullptr && c->getParentComponent() != nullptr)
            c->getParentComponent()->removeChildComponent(c);
    for (juce::Component* view : {static_cast<juce::Component*>(header.get()), static_cast<juce::Component*>(body.get())})
        if (view->getParentComponent() != nullptr)
            view->getParentComponent()->removeChildComponent(view);
    // Records not handed over die with the lane, without undo entries.
    changeRecords.clear();
}

void CAutomationLane::NotificationsWanted(Observable* from)
{
    if (from != nullptr)
        for (int message : kLaneMessages)
            from->RegisterObservations(this, message, -1);
}

// ---- controls ----------------------------------------------------------------------

void CAutomationLane::CreateControls(CTrack& owner, int width, bool withLaneButtons, bool withSendControls,
                                     bool withLockAndArm)
{
    controlsWidth = width;
    auto addButtonControl = [&](std::unique_ptr<GuiButton>& slot, int offset, const char* skin, const char* caption,
                                const char* tooltip, const char* name, int message) {
        slot = std::make_unique<GuiButton>(laneID + offset, skin, caption, tooltip, message, 0, 0, true);
        if (name != nullptr)
            slot->setName(name);
        slot->AddObserver(&owner);
        header->addAndMakeVisible(slot.get());
    };
    if (dropdown == nullptr)
    {
        addButtonControl(dropdown, kLaneDropdownID, "auto-drop", "TLA_Volume", "TLA_Tool_Change_Automation", nullptr,
                         kDropdownMessage);
        dropdown->SetTextColor(juce::Colour(200, 200, 200), -1, true);
    }
    if (withLaneButtons && hideButton == nullptr)
    {
        addButtonControl(hideButton, kLaneHideID, "auto-hide-lane", nullptr, "Tool_Auto_HideLane",
                         "automation lane: hide automation lane button", kClickMessage);
        addButtonControl(addButton, kLaneAddID, "auto-add-lane", nullptr, "Tool_Auto_AddLane",
                         "automation lane: add automation lane button", kClickMessage);
    }
    if (withLockAndArm && lockButton == nullptr)
    {
        addButtonControl(lockButton, kLaneLockID, "auto-unlocked-sliders", nullptr, "Tool_Auto_LockSliders",
                         "automation lane: lock sliders button", kClickMessage);
        addButtonControl(armButton, kLaneArmID, "disarm-automation-lane", "arm-automation-lane", "Tool_Auto_ArmLane",
                         "automation lane: arm recording button", kClickMessage);
        if (kind == kAutoVolume)
            SetVolumeLocked(envelope != nullptr && envelope->GetCustomFlag(), owner);
        else if (kind == kAutoPan)
            SetPanLocked(envelope != nullptr && envelope->GetCustomFlag(), owner);
    }
    if (paramKnob == nullptr)
    {
        paramKnob = std::make_unique<CGuiKnob>(laneID + kLaneParamKnobID, "track-send-knob", nullptr);
        paramKnob->Values().minimum = 0.0;
        paramKnob->Values().maximum = 1.0;
        paramKnob->mouseInput = false;
        paramKnob->AddObserver(&owner);
        header->addChildComponent(paramKnob.get());
    }
    if (withSendControls && sendKnob == nullptr)
    {
        sendKnob = std::make_unique<CGuiKnob>(laneID + kLaneSendKnobID, "track-send-knob", nullptr);
        sendKnob->Values().minimum = 0.0;
        sendKnob->Values().maximum = 200.0;
        sendKnob->AddObserver(&owner);
        header->addChildComponent(sendKnob.get());
        const juce::Font font(11.0f);
        sendLabel = std::make_unique<GuiTextPanel>(30, 15, font, juce::Colour(200, 200, 200), 0);
        sendLabel->SetText(LoadKeyText("mixer-send").c_str());
        preFaderLabel = std::make_unique<GuiTextPanel>(30, 15, font, juce::Colour(200, 200, 200), 0);
        preFaderLabel->SetText(LoadKeyText("mixer-send-prefader").c_str());
        header->addChildComponent(sendLabel.get());
        header->addChildComponent(preFaderLabel.get());
    }
    PlaceControls();
    HideUnusedControls();
}

void CAutomationLane::BuildHeaderControls(int width, bool offerSends, bool offerAutomation)
{
    CreateControls(track, width, track.CanAddLaneButtons(), offerSends, offerAutomation);
}

int CAutomationLane::ControlsY() const
{
    const int h = header->getHeight();
    const int dh = dropdown != nullptr ? dropdown->getHeight() : 0;
    return std::max(3, h - dh - 6);
}

void CAutomationLane::PlaceControls()
{
    const int width = controlsWidth;
    if (hideButton != nullptr)
    {
        hideButton->setTopLeftPosition(width - hideButton->getWidth() - 3, 3);
        if (addButton != nullptr)
            addButton->setTopLeftPosition(hideButton->getX() - addButton->getWidth(), 3);
    }
    const int y = ControlsY();
    int left = width - 3;
    if (dropdown != nullptr)
    {
        dropdown->setTopLeftPosition(width - dropdown->getWidth() - 3, y);
        left = dropdown->getX();
    }
    if (lockButton != nullptr && IsFaderLaneKind(kind))
    {
        lockButton->setTopLeftPosition(left - lockButton->getWidth(), y);
        left = lockButton->getX();
    }
    if (armButton != nullptr)
        armButton->setTopLeftPosition(left - armButton->getWidth(), y);
    LayoutSlider();
}

void CAutomationLane::LayoutSlider()
{
    for (CGuiKnob* knob : {sendKnob.get(), paramKnob.get()})
        if (knob != nullptr)
            knob->setTopLeftPosition(GetSliderX(), GetSliderY());
    if (sendKnob != nullptr && sendLabel != nullptr)
    {
        sendLabel->setTopLeftPosition(sendKnob->getX() + (sendKnob->getWidth() - sendLabel->getWidth()) / 2,
                                      std::max(0, sendKnob->getY() - sendLabel->getHeight()));
        preFaderLabel->setTopLeftPosition(sendLabel->getRight(), sendLabel->getY());
    }
}

int CAutomationLane::GetSliderX() const
{
    if (IsFoldedIntoTrackHeader() && sendKnob != nullptr && armButton != nullptr)
        return std::max(0, armButton->getX() - 6 - sendKnob->getWidth());
    return 12;
}

int CAutomationLane::GetSliderY() const
{
    const CGuiKnob* knob = sendKnob != nullptr ? sendKnob.get() : paramKnob.get();
    if (knob == nullptr)
        return 3;
    if (IsFoldedIntoTrackHeader() && armButton != nullptr)
        return std::max(0, armButton->getBottom() - knob->getHeight());
    const int strip = header->getHeight() > 0 ? header->getHeight() : body->getHeight();
    return std::max(0, strip - knob->getHeight() - 3);
}

int CAutomationLane::GetKnobHeight() const
{
    return sendKnob != nullptr ? sendKnob->getHeight() : 0;
}

void CAutomationLane::HideUnusedControls()
{
    if (!IsFaderLaneKind(kind))
        ShowControl(lockButton.get(), false);
    if (kind != kAutoSend)
    {
        ShowControl(sendKnob.get(), false);
        ShowControl(sendLabel.get(), false);
        ShowControl(preFaderLabel.get(), false);
    }
}

void CAutomationLane::ShowControlsForHeight(bool folded)
{
    const int lowest = track.GetHeaderContentLeft(); // the track's lowest header control line is not reported here
    (void)lowest;
    const bool hideAll = folded && IsFoldedIntoTrackHeader();
    ShowControl(lockButton.get(), !hideAll && IsFaderLaneKind(kind));
    ShowControl(armButton.get(), !hideAll && kind != kAutoTempo);
    ShowControl(sendKnob.get(), !hideAll && kind == kAutoSend);
    ShowControl(sendLabel.get(), !hideAll && kind == kAutoSend);
    ShowControl(preFaderLabel.get(),
                !hideAll && kind == kAutoSend && track.IsSendLanePreFader(track.FindAutomationLaneIndex(laneID)));
    UpdateParamKnobVisibility();
}

void CAutomationLane::UpdateParamKnobVisibility()
{
    if (paramKnob == nullptr)
        return;
    const bool noRoom = IsFoldedIntoTrackHeader() && header->getHeight() < paramKnob->getHeight();
    paramKnob->setVisible(!noRoom && armed && IsParameterLaneKind(kind));
}

void CAutomationLane::SetTargetText(const juce::String& text)
{
    if (dropdown != nullptr)
    {
        dropdown->SetCaption(text.toRawUTF8());
        dropdown->SetTooltip(text.toRawUTF8());
    }
}

void CAutomationLane::ShowLockButton(bool locked)
{
    if (lockButton != nullptr)
        lockButton->SetSkinName(locked ? "auto-locked-sliders" : "auto-unlocked-sliders");
}

void CAutomationLane::ShowArmButton(bool arm)
{
    if (armButton != nullptr)
        armButton->SetSkinName(arm ? "arm-automation-lane" : "disarm-automation-lane");
}

void CAutomationLane::EnableArmAndLock(bool enable)
{
    for (GuiButton* b : {armButton.get(), lockButton.get()})
        if (b != nullptr)
            enable ? b->Enable() : b->Disable();
}

void CAutomationLane::EnableArmButton(bool enable)
{
    if (armButton != nullptr)
        enable ? armButton->Enable() : armButton->Disable();
}

void CAutomationLane::EnableBody(bool enable) { body->setEnabled(enable); }

void CAutomationLane::ShowKnob(double value, bool acceptsMouse)
{
    if (sendKnob == nullptr)
        return;
    sendKnob->SetNormalizedValue(std::clamp(value, 0.0, 1.0));
    sendKnob->mouseInput = acceptsMouse;
}

void CAutomationLane::ShowSendControls(bool show, int tapPoint)
{
    ShowControl(sendKnob.get(), show);
    ShowControl(sendLabel.get(), show && tapPoint == kSendDry);
    ShowControl(preFaderLabel.get(), show && tapPoint == kSendWet);
    if (sendLabel != nullptr && show)
        sendLabel->SetText(LoadKeyText(tapPoint == kSendDry ? "mixer-send-dry" : "mixer-send").c_str());
}

void CAutomationLane::UpdateKnobFromEnvelope()
{
    if (paramKnob == nullptr || envelope == nullptr)
        return;
    const double value = envelope->GetValueAtRealTimeOffset(track.GetPlayPositionMs());
    paramKnob->SetNormalizedValue(NormaliseLaneValue(envelope, value));
}

// ---- views -------------------------------------------------------------------------

juce::Component* CAutomationLane::GetHeaderView() { return header.get(); }
juce::Component* CAutomationLane::GetBodyView() { return body.get(); }

int CAutomationLane::GetHeight() const
{
    return header->getHeight() > 0 ? header->getHeight() : body->getHeight();
}

void CAutomationLane::SetHeight(int height)
{
    body->setSize(body->getWidth(), height);
    header->setSize(header->getWidth(), height);
    PlaceControls();
    ShowControl(hideButton.get(), true);
    ShowControl(addButton.get(), true);
}

void CAutomationLane::SetLaneID(std::int32_t id)
{
    laneID = id;
    body->laneID = id;
}

void CAutomationLane::Invalidate()
{
    body->repaint();
    header->repaint();
}

void CAutomationLane::RefreshViews()
{
    PlaceControls();
    HideUnusedControls();
    Invalidate();
}

void CAutomationLane::SetHighlightedSpan(double start, double end, double offset)
{
    body->SetHighlightedSpan(start, end, offset);
}

// ---- binding -----------------------------------------------------------------------

void CAutomationLane::CancelPassIfRecording()
{
    if (recorder.IsRecording())
        FinishRecordingPass(kNoRecordTime, -1);
}

void CAutomationLane::SetTarget(const TAutomationTarget& target)
{
    if (target.type != kind || target.effectIndex != effectIndex || target.parameter != paramIndex)
        CancelPassIfRecording();
    kind = target.type;
    effectIndex = target.effectIndex;
    paramIndex = target.parameter;
    if (!IsParameterLaneKind(kind))
        effectEngineID = -1;
    if (kind != kAutoSend)
        body->SetSendID(-1);
    else
        body->SetSendID(paramIndex);
}

void CAutomationLane::AttachEnvelope(CTrackEnvelope* env)
{
    envelope = env;
    effect = nullptr;
    body->SetEnvelope(env, kind, &track);
    body->SetFollowsAutomation(!IsFaderLaneKind(kind) || (env != nullptr && env->GetCustomFlag()));
    if (kind == kAutoTempo && env != nullptr)
        SetShownValue(env->GetStartValue());
    ShowControl(armButton.get(), armButton != nullptr && kind != kAutoTempo);
    ShowControl(lockButton.get(), lockButton != nullptr && IsFaderLaneKind(kind) && armButton != nullptr);
    if (lockButton != nullptr)
        lockButton->SetTooltip(LoadKeyText(kind == kAutoVolume ? "Tool_Auto_Lock_Volume_Slider"
                                         : kind == kAutoPan ? "Tool_Auto_Lock_Pan_Slider"
                                                            : "Tool_Auto_LockSliders")
                                   .c_str());
    PlaceControls();
    UpdateParamKnobVisibility();
    Invalidate();
}

void CAutomationLane::AttachEnvelopeOfKind(int newKind)
{
    if (newKind != kind)
        CancelPassIfRecording();
    TAutomationTarget target = GetTarget();
    target.type = newKind;
    SetTarget(target);
    CTrackEnvelope* env = nullptr;
    if (newKind == kAutoVolume)
        env = track.GetVolumeEnvelope();
    else if (newKind == kAutoPan)
        env = track.GetPanEnvelope();
    else if (newKind == kAutoTempo)
    {
        CPCMMixer* mixer = GetCurrentMixer();
        env = mixer != nullptr ? mixer->GetTempoAutomation() : nullptr;
    }
    else
        env = track.GetAutomationEnvelope(target, false);
    AttachEnvelope(env);
}

bool CAutomationLane::SetEnvelope(CTrackEnvelope* env, int newKind, CTrack& owner)
{
    if (body == nullptr)
        return false;
    envelope = env;
    body->SetEnvelope(env, newKind, &owner);
    UpdateLockButton(owner);
    if (IsParameterLaneKind(newKind) && paramKnob != nullptr && env != nullptr)
    {
        if (GetCurrentMixer() != nullptr)
            UpdateKnobFromEnvelope();
        else
            paramKnob->SetNormalizedValue(NormaliseLaneValue(env, env->GetStartValue()));
    }
    if (newKind != kind)
        CancelPassIfRecording();
    SetTarget({newKind, effectIndex, paramIndex});
    AttachEnvelope(env);
    SyncSliderValue();
    return true;
}

void CAutomationLane::SetEffectIndex(int index)
{
    if (index != effectIndex)
        CancelPassIfRecording();
    effectIndex = index;
    effectEngineID = track.GetTargetEffectID(kind, index);
    Invalidate();
}

void CAutomationLane::SetSendTrack(std::int32_t id)
{
    if (id != paramIndex)
        CancelPassIfRecording();
    paramIndex = id;
    if (kind == kAutoSend)
        body->SetSendID(id);
    SyncSliderValue();
    Invalidate();
}

void CAutomationLane::SetArmed(bool arm, bool cancelIfRecording)
{
    if (arm == armed)
        return;
    armed = arm;
    ShowArmButton(arm);
    if (!arm && cancelIfRecording)
        CancelPassIfRecording();
    UpdateParamKnobVisibility();
    UpdateParamKnobInput();
    if (arm && paramKnob != nullptr && paramKnob->isVisible() && GetCurrentMixer() != nullptr)
        UpdateKnobFromEnvelope();
}

void CAutomationLane::SetEffect(CAudioEffect* newEffect, std::int32_t effectID)
{
    effect = newEffect;
    effectEngineID = effectID;
}

void CAutomationLane::SetRecordedEffect(void* recorded, std::int32_t effectUniqueID)
{
    SetEffect(static_cast<CAudioEffect*>(recorded), recorded != nullptr ? effectUniqueID : -1);
}

// ---- locks and shown values ----------------------------------------------------------

void CAutomationLane::SetVolumeLocked(bool locked, CTrack& owner) { SetFaderLocked(kAutoVolume, locked, owner); }

void CAutomationLane::SetPanLocked(bool locked, CTrack& owner) { SetFaderLocked(kAutoPan, locked, owner); }

void CAutomationLane::SetFaderLocked(int fader, bool locked, CTrack& owner)
{
    if (kind != fader)
        return;
    const bool volume = fader == kAutoVolume;
    CTrackEnvelope* env = envelope != nullptr ? envelope : (volume ? owner.GetVolumeEnvelope() : owner.GetPanEnvelope());
    if (env == nullptr)
        return;
    env->SetCustomFlag(locked);
    // Locked: the fader's value, or the automated one once the envelope is edited.
    if (!locked)
        shownValue = env->GetStartValue();
    else if (env->IsDefault())
        shownValue = volume ? owner.GetVolume() : owner.GetPan();
    else
        shownValue = volume ? owner.GetAutomatedVolume() : owner.GetCurrentPan();
    body->SetInitialValue(shownValue);
    UpdateLockButton(owner);
}

void CAutomationLane::UpdateLockButton(CTrack& owner)
{
    if (!IsFaderLaneKind(kind))
        return;
    const bool locked = envelope != nullptr && envelope->GetCustomFlag();
    ShowLockButton(locked);
    body->SetFollowsAutomation(locked);
    if (IAutomationViewControls* views = AutomationViewControls())
        if (kind == kAutoVolume || kind == kAutoPan)
            views->SetSliderMarks(owner, kind == kAutoVolume, locked, recorder.IsRecording());
}

void CAutomationLane::SetLockMirror(bool locked)
{
    body->SetFollowsAutomation(!IsFaderLaneKind(kind) || locked);
    ShowLockButton(locked);
}

void CAutomationLane::ApplyLock()
{
    if (kind == kAutoVolume)
        SetVolumeLocked(envelope != nullptr && envelope->GetCustomFlag(), track);
    else if (kind == kAutoPan)
        SetPanLocked(envelope != nullptr && envelope->GetCustomFlag(), track);
    else
        SyncSliderValue();
}

void CAutomationLane::SyncSliderValue()
{
    double value = 0.0;
    switch (kind)
    {
    case kAutoVolume: value = track.GetVolume(); break;
    case kAutoPan: value = track.GetPan(); break;
    case kAutoSend:
    case kAutoMute:
    case kAutoSolo:
    case kAutoTempo: value = envelope != nullptr ? envelope->GetStartValue() : 0.0; break;
    default:
    {
        CPCMMixer* mixer = GetCurrentMixer();
        auto* v2 = dynamic_cast<CAudioEffectV2*>(GetEffect());
        value = mixer != nullptr && v2 != nullptr
                    ? mixer->GetDefaultAutomationValue(v2, static_cast<unsigned>(std::max(0, paramIndex)))
                    : (envelope != nullptr ? envelope->GetStartValue() : 0.0);
        break;
    }
    }
    SetShownValue(value);
}

void CAutomationLane::SetShownValue(double value)
{
    if (recorder.IsRecording() || (envelope != nullptr && !envelope->IsDefault()))
        return;
    const bool unlockedFader = (kind == kAutoVolume || kind == kAutoPan) && envelope != nullptr &&
                               !envelope->GetCustomFlag();
    if ((unlockedFader || kind == kAutoTempo) && envelope != nullptr)
        value = envelope->GetStartValue();
    shownValue = value;
    shownValueSet = true;
    body->SetInitialValue(value);
    body->repaint();
}

bool CAutomationLane::ShowsHandValue() const { return shownValueSet && body->UsesInitialValue(); }

// ---- queries -----------------------------------------------------------------------

bool CAutomationLane::MatchesTarget(int otherKind, int otherEffectIndex, int otherParamIndex) const
{
    return LaneMatchesTarget(kind, GetEffectIndex(), paramIndex, otherKind, otherEffectIndex, otherParamIndex);
}

CAudioEffect* CAutomationLane::GetEffect() const
{
    if (effect != nullptr)
        return effect;
    return IsParameterLaneKind(kind) ? track.GetAutomatedEffect(kind, effectIndex) : nullptr;
}

int CAutomationLane::GetEffectIndex() const
{
    if (effect != nullptr && effectEngineID >= 0)
    {
        const int index = track.GetEffectIndexByID(effectEngineID);
        if (index >= 0)
            return index;
        if (ITrackList* list = Tracks().trackList)
            for (int i = 0; i < list->GetTrackCount(); ++i)
                if (CTrack* other = list->GetTrack(i))
                {
                    const int found = other->GetEffectIndexByID(effectEngineID);
                    if (found >= 0)
                        return found;
                }
    }
    return effectIndex;
}

double CAutomationLane::GetSendLevel(bool halved) const
{
    if (kind != kAutoSend || paramIndex < 0)
        return 0.0;
    const double level = track.EngineSendLevel(static_cast<std::uint32_t>(paramIndex), true);
    return halved ? level / 2.0 : level;
}

bool CAutomationLane::IsFoldedIntoTrackHeader() const
{
    return track.AutomationInBody() && track.GetAutomationLaneCount() > 0 && track.GetAutomationLane(0) == this;
}

bool CAutomationLane::IsVisible() const
{
    return track.IsAutomationLaneVisible(track.FindAutomationLaneIndex(laneID));
}

std::vector<std::pair<double, double>> CAutomationLane::GetSelectedRanges() const
{
    return AutomationSelection().GetRangesForLane(track, *this);
}

// ---- point operations ----------------------------------------------------------------

void CAutomationLane::HandOver(std::vector<TEnvPointChange>& records, bool record)
{
    if (record)
        changeRecords.insert(changeRecords.end(), records.begin(), records.end());
    else
        FlushLaneChangeRecords(track, *this, records);
    records.clear();
}

CTrackEnvelopePoint* CAutomationLane::FindPointAtTime(double time) const
{
    return FindLanePointAtTime(envelope, time);
}

void CAutomationLane::InsertPointAtTime(double time, bool record)
{
    std::vector<TEnvPointChange> records;
    InsertLanePointAtTime(envelope, time, records);
    HandOver(records, record);
}

int CAutomationLane::SetPointValueAtTime(double time, double value, bool record, int lineType, double curveA,
                                         double curveB)
{
    std::vector<TEnvPointChange> records;
    const int id = SetLanePointValueAtTime(envelope, time, value, static_cast<TrackEnvPointLineType>(lineType), curveA,
                                           curveB, records);
    HandOver(records, record);
    return id;
}

bool CAutomationLane::RemovePointByID(std::int32_t id, bool record)
{
    if (envelope == nullptr)
        return false;
    const bool tempo = kind == kAutoTempo;
    if (tempo)
        body->BeginTempoEdit(true);
    std::vector<TEnvPointChange> records;
    const bool found = RemoveLanePointByID(envelope, id, records);
    HandOver(records, record);
    if (tempo)
        body->EndTempoEdit(true);
    return found;
}

int CAutomationLane::RemovePointsInTimeRange(double from, double to)
{
    std::vector<TEnvPointChange> records;
    const int count = RemoveLanePointsInTimeRange(envelope, from, to, records);
    HandOver(records, false);
    return count;
}

bool CAutomationLane::RecordLaneState(int laneIndex)
{
    TEnvPointInfo info;
    info.ownerTrackID = track.GetTrackID();
    info.type = kind;
    info.effectIndex = GetEffectIndex();
    info.parameter = paramIndex;
    info.laneID = laneID;
    info.laneIndex = laneIndex;
    info.armed = armed;
    info.flag = envelope != nullptr;
    info.edited = envelope != nullptr && envelope->HasBeenEdited();
    if (kind == kAutoSend)
        info.sendReaderType = track.SendReaderTypeOf(paramIndex);
    return track.AddAutomationUndo(TEnvPointChange::kLaneState, info);
}

void CAutomationLane::RemoveAllPoints(bool withUndo)
{
    body->RemovePointsInRange(withUndo, -1.0, -1.0);
}

void CAutomationLane::RecordTargetForUndo()
{
    RecordLaneState(track.FindAutomationLaneIndex(laneID));
}

// ---- recording ---------------------------------------------------------------------

void CAutomationLane::BeginRecordingPass(double timeMs, int mode)
{
    CSmartLock guard(&lock);
    recorder.BeginRecordingPass(timeMs, mode);
    UpdateParamKnobInput();
}

void CAutomationLane::UpdateParamKnobInput()
{
    // The parameter knob moves under the mouse only on an armed lane while a pass runs.
    if (paramKnob != nullptr)
        paramKnob->mouseInput = armed && recorder.IsRecording();
}

void CAutomationLane::OnSliderDownDuringRecording(double timeMs) { recorder.OnSliderDownDuringRecording(timeMs); }
void CAutomationLane::OnSliderUpDuringRecording(double timeMs) { recorder.OnSliderUpDuringRecording(timeMs); }

void CAutomationLane::OnSliderMoveDuringRecording(double value, double timeMs)
{
    recorder.OnSliderMoveDuringRecording(value, timeMs);
}

void CAutomationLane::PinValueAt(double timeMs)
{
    if (envelope == nullptr)
        return;
    const double value = envelope->GetValueAtRealTimeOffset(timeMs);
    recorder.WriteRecordedPoint(value, timeMs, true);
}

void CAutomationLane::FinishRecordingPass(double timeMs, int /*laneIndex*/)
{
    CSmartLock guard(&lock);
    recorder.FinishRecordingPass(timeMs);
    FlushChangeRecords();
    UpdateParamKnobInput();
}

void CAutomationLane::FlushChangeRecords()
{
    if (!changeRecords.empty())
        FlushLaneChangeRecords(track, *this, changeRecords);
    changeRecords.clear();
}

void CAutomationLane::FlushChangeRecords(std::vector<TEnvPointChange>& records)
{
    FlushLaneChangeRecords(track, *this, records);
    records.clear();
}

bool CAutomationLane::GetControlValue(double& value)
{
    if (envelope != nullptr && envelope->GetCustomFlag())
        return false;
    switch (kind)
    {
    case kAutoVolume: value = track.GetVolume(); return true;
    case kAutoPan: value = track.GetPan(); return true;
    case kAutoSend:
        if (sendKnob == nullptr)
            return false;
        value = sendKnob->GetPosition() * 2.0;
        return true;
    default: return false;
    }
}

double CAutomationLane::GetLeadInRemaining()
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
        return 0.0;
    const double remaining = mixer->GetLeadInTime() - mixer->GetMixingMilliseconds();
    return remaining > 0.0 ? remaining : 0.0;
}

void CAutomationLane::SetBodyRecording(bool on) { body->SetRecording(on); }
void CAutomationLane::RepaintBody() { body->repaint(); }
void CAutomationLane::RepaintSameTargetLanes() { track.RepaintSameTargetLanes(this); }

// ---- boost -------------------------------------------------------------------------

int CAutomationLane::BoostSelection(double percent, bool record, bool makeUndoSet)
{
    if (envelope == nullptr || percent == 0.0)
        return kind;
    const std::vector<std::pair<double, double>> ranges = GetSelectedRanges();
    std::vector<TEnvPointChange> records;
    int counted = 0;
    {
        CSmartLock guard(envelope->GetCriticalSection());
        counted = BoostEnvelopeRanges(*envelope, kind, ranges, AutomationSelection().wholeLanes, percent, record,
                                      records);
    }
    if (counted > 0)
    {
        if (makeUndoSet)
            TrackUndoManager().NextUndoSet(LoadKeyText(BoostUndoKey(percent)).c_str());
        changeRecords.insert(changeRecords.end(), records.begin(), records.end());
        FlushChangeRecords();
    }
    Invalidate();
    return kind;
}

void CAutomationLane::Boost(double amount, int /*laneIndex*/, bool flag)
{
    BoostSelection(amount, true, flag);
}

// ---- notifications ---------------------------------------------------------------------

void CAutomationLane::Notify(int message, void* data, Observable* /*from*/)
{
    bool act = false;
    bool down = false;
    {
        CSmartLock guard(&lock);
        if (message == 1060 && data != nullptr && dropdown != nullptr && effectEngineID >= 0)
        {
            const std::int32_t id = *static_cast<const std::int32_t*>(data);
            if (id == effectEngineID)
            {
                char name[512] = {};
                if (auto* audio = dynamic_cast<CPCMAudTrack*>(&track))
                    if (audio->GetAutomationTargetName(name, sizeof name, GetTarget(), true, true))
                        SetTargetText(juce::String::fromUTF8(name));
            }
        }
        else if ((message == 1196 || message == 1012) && data != nullptr && recorder.IsRecording())
        {
            const auto* touch = static_cast<const TLaneControlTouch*>(data);
            if (message == 1196)
                act = paramKnob != nullptr && touch->id == paramKnob->GetControlId();
            else
                act = kind == kAutoSend;
            down = touch->down != 0;
        }
    }
    // The lane lock is released before any recording call.
    if (act)
    {
        const double position = track.GetPlayPositionMs();
        if (down)
            OnSliderDownDuringRecording(position);
        else
            OnSliderUpDuringRecording(position);
    }
}

// ---- factory -----------------------------------------------------------------------

IAutomationLane* CAutomationLaneFactory::CreateLane(CTrack& track, std::int32_t laneID, bool withControls)
{
    return new CAutomationLane(track, laneID, withControls);
}

void CAutomationLaneFactory::Install()
{
    static CAutomationLaneFactory factory;
    AutomationLaneFactory() = &factory;
}
