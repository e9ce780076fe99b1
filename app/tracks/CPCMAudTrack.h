// The common body of every track that carries sound: a track joined to one
// engine track, with the document-side values of its strip controls, the
// records that merge a drag into one undo step, its mixer strip, effects-chain
// view and recording-source choice.
#pragma once

#include "AutomationTargetMenu.h"
#include "CTrack.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <utility>
#include <vector>

class CPCMTrack;
class CMixerTrack;
class GuiEffectsChain;
class CAutomation;
class CAudioEffect;
class CEffectChain;
class CTrackEnvelope;
class CVyoCustomDropdown;
struct TAutomationMenuItem;

// Joins the steps of one drag or controller gesture into one undo step.
struct TrackEditMerge
{
    std::int64_t undoSetCounter = 0;
    std::int64_t undoRecordID = 0;
    // Send track id, EQ band or value index (send, EQ and parametric EQ).
    std::int32_t index = 0;
    std::int64_t gestureStamp = 0;
};

class CPCMAudTrack : public CTrack, public juce::AsyncUpdater
{
public:
    CPCMAudTrack(int trackKind, bool makeDefaultLane);
    CPCMAudTrack(const CPCMAudTrack& source);
    ~CPCMAudTrack() override;

    void handleAsyncUpdate() override;

    CPCMTrack* engineTrack = nullptr;
    std::int32_t engineTrackID = 0;
    CMixerTrack* mixerStrip = nullptr;
    std::vector<std::pair<std::int32_t, std::int32_t>> controlSurfaceChannelCache;
    double sendLevelAtGestureStart = 0.0;
    bool firstRecordPass = false;
    bool freezeAfterLoad = false;
    CPCMAudTrack* midiInputTrack = nullptr;
    std::int32_t midiInputTrackIndex = -1;
    double volumeAtGestureStart = 0.0;
    double panAtGestureStart = 0.0;
    double sendLevelAtDragStart = 0.0;
    double eqBandValues[3] = {};
    double parametricEQValues[13] = {};
    double gainAtGestureStart = 0.0;
    double preampDriveAtGestureStart = 0.0;
    double preampActiveAtGestureStart = 0.0;
    double compressorPeakReductionAtGestureStart = 0.0;
    double compressorActiveAtGestureStart = 0.0;
    double handVolume = 1.0;
    double handPan = 0.0;
    bool armedForPerformance = false;
    TrackEditMerge volumeMerge;
    TrackEditMerge panMerge;
    TrackEditMerge sendMerge;
    TrackEditMerge eqMerge;
    TrackEditMerge parametricEQMerge;
    TrackEditMerge gainMerge;
    TrackEditMerge preampDriveMerge;
    TrackEditMerge compressorPeakReductionMerge;
    GuiEffectsChain* effectsChainView = nullptr;
    bool recordFromEffect = false;
    std::int32_t recordEffectID = 0;
    bool pendingRearm = false;
    std::int32_t pendingRearmChannels = 0;

    // ---- automation targets, envelopes and the target menu ----
    CPCMTrack* GetAutomationEngineTrack() const override { return engineTrack; }
    CTrackEnvelope* GetVolumeEnvelope() override;
    CTrackEnvelope* GetPanEnvelope() override;
    CTrackEnvelope* GetAutomationEnvelope(const TAutomationTarget& target, bool create) override;
    void SetAutomationLaneTarget(int laneIndex, const TAutomationTarget& target, bool withUndo, bool force = false,
                                 bool create = true) override;
    void SetAutomationLaneEffectTarget(int laneIndex, CAudioEffect* effect, int parameter) override;
    bool HasAutomation() const override;
    std::vector<TAutomationTarget> GetAutomationTargets(bool onlyDefault) override;
    std::vector<TAutomationValue> CollectAutomationValues(double timeMs) override;
    bool SetAutomationValueAt(const TAutomationTarget& target, double timeMs, double value) override;
    void PinAutomationAt(double timeMs) override;
    void DeleteAllAutomation(bool withUndo) override;
    int FindEffectAutomationLane(std::int32_t effectID, int parameter) const override;
    std::int32_t GetTargetEffectID(int type, int effectIndex) const override;
    void UpdateAutomationLaneHeader(int laneIndex) override;
    void ShowAutomation(bool show, bool withUndo, bool newSet) override;
    bool DeleteEnvelope(CTrackEnvelope* envelope) override;
    void UpdateMuteFromAutomation() override;
    void UpdateSoloFromAutomation() override;
    bool CanEditVolume() const override;
    bool CanEditPan() const override;
    bool CanEditSendLevel(std::uint32_t sendTrackID) const override;
    bool ShowValueInLanes(const TAutomationTarget& target, double value) override;
    void SyncAutomationLocks() override;
    void FillAutomationMenu(CVyoCustomDropdown& dropdown, int laneIndex) override;
    bool OnAutomationMenuChoice(int kindValue, int effectIndex, int parameter, int laneIndex) override;
    bool OnAutomationTargetMenuItem(int itemID, int effectIndex, int parameter, int laneIndex) override;

    bool GetAutomationTargetName(char* out, int size, const TAutomationTarget& target, bool withEffectName,
                                 bool sendByTrackID) const;
    bool HasAutomationFor(const TAutomationTarget& target, bool sendByTrackID) const;
    std::vector<std::pair<TAutomationTarget, CTrackEnvelope*>> GetAutomationTargetEnvelopes(bool onlyDefault);
    void RetargetAutomationLanes();
    virtual int GetTargetKindOfChain(int chainNumber) const;
    virtual CEffectChain* GetEffectChainForTarget(int type);
    int GetAutomationLaneIndex(const IAutomationLane* lane) const;
    std::int32_t FindAutomationLaneIdFor(const TAutomationTarget& target) const;
    CTrackEnvelope* CreateEffectAutomation(CPCMTrack* engine, CAudioEffect* effect, int parameter, float defaultValue,
                                           int effectIndex, int type);
    bool DeleteAutomation(CPCMTrack* engine, CTrackEnvelope* envelope);
    void DeleteAutomationObject(CAutomation* automation);
    bool IsEnvelopeUnused(CTrackEnvelope* envelope, int exceptLane) const;
    void RepaintLanesFor(const TAutomationTarget& target);
    void PinVolumeBeforePlayPosition();
    void PinPanBeforePlayPosition();
    void SetEffectRecordAll(CAudioEffect* effect, bool on);
    void SetLanesFrozen(bool frozenNow, bool withUndo);
    // The target menu as items (FillAutomationMenu puts them in the drop-down).
    std::vector<TAutomationMenuItem> BuildAutomationMenu(int laneIndex);
    virtual void AddSendAutomationMenuItems(std::vector<TAutomationMenuItem>& items, int laneIndex);
    void AddMappedParameterMenuItems(std::vector<TAutomationMenuItem>& items, int laneIndex,
                                     const std::vector<CEffectChain*>& chains);
    std::vector<TAutomationMenuItem> BuildParameterMenu(int laneIndex);
    void FillParameterMenu(CVyoCustomDropdown& dropdown, int laneIndex);

private:
    bool ReadSwitchFromLane(int type, bool& on);
    void PinValueBeforePlayPosition(int type);
};
