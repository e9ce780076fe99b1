// The common body of every track that carries sound (audio, MIDI, send,
// sub-mix, instrument-output, master, output, preview and ReWire tracks): a
// track joined to one engine track. The engine keeps the sound state (mute,
// solo, volume, pan, sends, destination, chains, envelopes); the track keeps
// the values last set by hand, the values at the start of a drag, the
// records that merge a drag into one undo step, its mixer strip and the
// freeze state. Runs on the message thread; mute, solo, volume, pan and
// performance arming may be asked from other threads (see PostToMessageThread).
#pragma once

#include "AutomationTargetMenu.h"
#include "CTrack.h"
#include "ITrackMixerStrip.h"
#include "TrackSettings.h"

#include "tonehub/effects/CAudioEffectV3.h" // TAudioReaderType
#include "utilities/CUndoAtom.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CAudioAtom;
class CAudioEffect;
class CAudioEffectV2;
class CEffectChain;
class CPCMMixer;
class CPCMTrack;
class CMixerTrack;
class GuiEffectsChain;
class CAutomation;
class CAudioEffect;
class CEffectChain;
class CTrackEnvelope;
class CVyoCustomDropdown;
struct TAutomationMenuItem;
struct FXSend;

// Joins the steps of one drag (or controller gesture) into one undo step.
struct TrackEditMerge
{
    std::int64_t undoSet = 0;
    std::int64_t recordID = 0;
    // The send track's id, the EQ band or the parametric EQ value index.
    std::int32_t index = 0;
    std::uint64_t gestureStamp = 0;

    bool Continues(std::int64_t set, std::uint64_t stamp, std::int32_t which) const
    {
        return undoSet != 0 && undoSet == set && gestureStamp == stamp && index == which;
    }
};

// Records of the notifications a track sends about its mix settings.
struct TrackVolumeNotice
{
    std::int32_t trackNumber;
    double volume;
    double sliderPosition;
};
struct TrackMasterVolumeNotice
{
    double volume;
    double sliderPosition;
    std::uint8_t zero[8];
};
struct TrackPanNotice
{
    std::int32_t trackNumber;
    double pan;
};
struct TrackFlagNotice
{
    std::int32_t trackNumber;
    bool on;
};
struct TrackSendNotice
{
    std::int32_t trackNumber;
    CTrack* sendTrack;
    double level;
};

// 1062: the effect chain of a track (none: the master's) changed.
struct EffectChainChangedNotice
{
    CTrack* track;
    bool quiet;
};
// 1009: a send knob of a mixer strip.
struct SendKnobNotice
{
    std::int32_t phase;
    double knobValue;
    CTrack* sendTrack;
};

// One parameter's automation of an effect, kept while the effect moves to
// another track.
struct SavedEffectAutomation
{
    struct Point
    {
        double time = 0.0;
        double value = 0.0;
        std::int32_t lineType = 0;
        double pivotY = 0.5;
        double pivotX = 0.5;
    };
    std::int32_t type = kAutoEffect;
    std::int32_t effectID = 0;
    std::int32_t parameter = 0;
    float defaultValue = 0.0f;
    std::vector<Point> points;
    bool hadLane = false;
    bool laneArmed = false;
};

// What a freeze asks of a clip (the audio and MIDI clips implement it): the
// engine sound it plays and its frozen look.
class IFrozenClipSound
{
public:
    virtual CAudioAtom* GetEngineSound() = 0;
    virtual void SetFrozenLook(bool frozen) = 0;

protected:
    ~IFrozenClipSound() = default;
};

class CPCMAudTrack : public CTrack, public juce::AsyncUpdater
{
public:
    // The strip values of three-band EQ, parametric EQ (0..12), channels.
    enum StripProcessor
    {
        kStripChannels = 0,
        kStripGain = 1,
        kStripCompressor = 2,
        kStripPreamp = 3,
        kStripThreeBandEQ = 4,
        kStripParametricEQ = 5,
    };
    static constexpr int kParametricEQSwitch = 12;

    CPCMAudTrack(int trackKind, bool makeDefaultLane);
    CPCMAudTrack(const CPCMAudTrack& source);
    ~CPCMAudTrack() override;

    // ---- the engine track (the kind's constructor makes it) ----
    CPCMTrack* GetEngineTrack() const { return engineTrack; }
    // Takes over the engine track; name and colour go to it.
    void AttachEngineTrack(CPCMTrack* track);
    // The copy constructors of the kinds call this once the new engine track exists.
    void CopyEngineStateFrom(const CPCMAudTrack& source, bool copyDestination);
    void SetArmedForPerformance(bool armed, bool withUndo);
    bool IsArmedForPerformance() const { return armedForPerformance; }
    // The engine's number of the send this track's engine track owns (send tracks), else -1.
    int GetSendNumber() const;
    // The track's strip in the mixer view (owned). Until the mixer view makes
    // one, and after it takes its strip away (null), the track's own
    // TrackEngineStrip holds the strip's values.
    void SetMixerTrack(std::unique_ptr<ITrackMixerStrip> strip);
    bool IsDeleted() const { return handVolume < 0.0; }

    // ---- CTrack overrides ----
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;
    void SnapshotState() override;
    bool AddStateUndo(bool newSet, const char* undoKey, int force) override;
    bool IsArmed() const override;
    bool IsSolo() const override;
    void ToggleSolo() override { ToggleSolo(true); }
    virtual void ToggleSolo(bool withUndo);
    bool IsMute() const override;
    void ToggleMute() override { ToggleMute(true); }
    virtual void ToggleMute(bool withUndo);
    bool IsMonitoring() const override;
    void SetVolume(double volume, bool withUndo) override;
    void SetVolumeFromSlider(double volume) override;
    double GetVolume() const override { return handVolume; }
    double GetVolumeSliderPosition() const override;
    void SetPan(double pan, bool withUndo) override;
    void SetPanFromSlider(double pan) override;
    double GetPan() const override { return handPan; }
    CTrackEnvelope* GetPanEnvelope() override;
    CTrackEnvelope* GetVolumeEnvelope() override;
    void SetTrackNumber(int number) override;
    CEffectChain* GetEffectChain() override;
    CEffectChain* GetEffectChainByType(int type) override;
    void CloseEffectWindows() override;
    bool Chill(bool withUndo) override { return Chill(withUndo, true); }
    bool ThawOut(bool withUndo, bool deleteFile) override;
    int Bounce(int withUndo) override;
    void SetHeight(int height, bool force) override;
    void SetHeaderWidth(int width) override;
    void SetName(const char* newName, bool withUndo) override;
    void SetColour(juce::Colour newColour, bool withUndo, bool newSet = true, bool snapToPalette = false) override;
    void UpdateEffectsButton() override;
    void RecordAutomationForUndo() override;
    void OnDelete(bool withUndo) override;
    bool AddEffectAutomationPoint(int effectIndex, int parameter, double timeMs, double value) override;
    bool AddEffectAutomationPoint(CAudioEffect* effect, int parameter, double timeMs, double value, bool withStep,
                                  bool recordUndo);
    bool HasPreFaderSendAutomation() const override;
    bool IsSendLanePreFader(int laneIndex) const override;
    int GetSendLaneTapPoint(int laneIndex) const override;
    void SetSendLaneTapPoint(int tapPoint, int laneIndex, bool withUndo) override;
    bool OnAutomationCommand(int laneIndex, int commandID) override;
    bool DeleteEffectAutomation(std::int32_t effectID, bool withUndo) override;
    bool ResetLanesOfEffect(std::int32_t effectID) override;
    int GetEffectAutomationType(const CAudioEffect* effect) const override;
    int GetEffectIndex(const CAudioEffect* effect) const override;
    void* GetMappedEffectControl(CAudioEffect* effect, bool create) override;
    int FindControlSurfaceShowingTrack(int surface) override;
    void ClearControlSurfaceCache() override { controlSurfaceChannelCache.clear(); }
    CAudioEffect* GetEffectByID(std::int32_t effectID) override;
    int GetEffectIndexByID(std::int32_t effectID) const override;
    void CreateTrackGui() override;
    void RefreshEffectNames() override;
    void handleAsyncUpdate() override {}

    // ---- own operations, in table order ----
    virtual void SetSolo(bool on, bool followParent, bool withUndo);
    virtual void SetMute(bool on);
    virtual int GetEffectCountAcrossChains();
    virtual CAudioEffect* GetEffectAcrossChains(int position);
    virtual CEffectChain* GetEffectChainForTarget(int targetType);
    virtual void OpenEffectDialogs();
    virtual void CloseEffectDialogs();
    virtual void RefreshEffectsChainView();
    // Rebuilds and lays out the effects view; answers what the header lacks to show a grown view.
    int RebuildEffectsView();
    virtual void SetSendLevel(double level, bool withUndo, CTrack* sendTrack);
    virtual void SetSendLevelFromSlider(int position, double level);
    virtual double GetSendLevel(CTrack* sendTrack) const;
    virtual void SetEQBandFromController(int band, double engineValue, double stripValue, int phase);
    virtual void SetEQBand(int band, double value, bool withUndo);
    virtual void SetEQBandFromSlider(int band, double value);
    virtual double GetEQBand(int band) const;
    virtual void SetParametricEQFromController(int index, double engineValue, double stripValue, int phase);
    virtual double GetParametricEQValue(int index) const;
    virtual void SetParametricEQValue(int index, double value, bool withUndo);
    virtual void SetParametricEQValueFromSlider(int index, double value);
    virtual void SetChannelsValue(int index, double value, int phase);
    virtual void SetChannelsState(const ChannelsState& state);
    virtual ChannelsState GetChannelsState() const;
    virtual void SetGainFromController(double value, int phase);
    virtual void SetGain(double value, bool withUndo);
    virtual void SetGainFromSlider(double value);
    virtual double GetGain() const;
    virtual void SetPreampFromController(int selector, double value, int phase);
    virtual void SetPreampActive(bool active, bool withUndo);
    virtual bool IsPreampActive() const;
    virtual void SetPreampDrive(double value, bool withUndo);
    virtual void SetPreampDriveFromSlider(double value);
    virtual double GetPreampDrive() const;
    virtual void SetCompressorFromController(int selector, double value, int phase);
    virtual void SetCompressorActive(bool active, bool withUndo);
    virtual bool IsCompressorActive() const;
    virtual void SetCompressorPeakReduction(double value, bool withUndo);
    virtual void SetCompressorPeakReductionFromSlider(double value);
    virtual double GetCompressorPeakReduction() const;
    virtual void RefreshVolumeDisplay(bool fromUser);
    virtual void RefreshPanDisplay(bool fromUser);
    virtual void RefreshSendDisplay(CTrack* sendTrack, bool fromUser);
    virtual void RefreshMuteDisplay(bool fromUser);
    virtual void RefreshSoloDisplay(bool fromUser);
    virtual void EnterAudioTrackMode(bool on);
    virtual void LeaveAudioTrackMode(bool on);
    virtual void ShowFrozen(bool isFrozen);
    virtual bool ArmTrack(int inputDevice, int channels);
    virtual bool ArmTrackFromEffect(std::int32_t effectID, int channels, bool withUndo);
    virtual bool DisarmTrack();
    // Stores the current settings as the "after" state of the record with that id.
    virtual void UpdateTrackUndo(std::int64_t undoSet, std::int64_t recordID);
    virtual bool OnEffectDelete(CAudioEffectV2* effect, bool withUndo);
    // The effect's automation of a chain's target kind goes, and the lanes that show it
    // return to the default target; false when the chain does not hold the effect.
    bool DropEffectAutomation(CAudioEffectV2* effect, CEffectChain* chain, int kind, bool withUndo);
    // Removes the MIDI-learn mappings of the effect's parameters on this track.
    void RemoveAllMIDIControllers(CAudioEffect* effect, bool withUndo);
    virtual void DetachSidechainSource(CEffectChain* chain, int chainNumber, CTrack* source, std::uint32_t sourceID);
    virtual int GetTargetKindOfChain(int /*chainNumber*/) const { return kAutoEffect; }
    // The lane target kinds the kind's lanes can show (the MIDI track adds its instrument chains).
    virtual bool SupportsLaneTargetType(int type) const;
    virtual void ShiftEnvelopePoints(CTrackEnvelope* envelope, double time, double offset,
                                     const TAutomationTarget& target);
    virtual void RemoveEnvelopeTime(CTrackEnvelope* envelope, double start, double length,
                                    const TAutomationTarget& target);
    ITrackMixerStrip* GetMixerTrack() const override { return mixerStrip.get(); }
    virtual void SetMIDIInput(CPCMAudTrack* source, bool withUndo);
    // The track number to take the MIDI input from once a project has loaded (-1: none).
    int GetLinkedTrackIndex() const override { return midiInputTrackIndex; }
    virtual void GetOutputName(char* buffer, int size) const;
    virtual void GetInputName(char* /*buffer*/, int /*size*/) const {}
    virtual int GetInputDriverType() const { return -1; }
    virtual int GetInputDevice() const { return -1; }
    virtual int GetInputChannels() const { return -1; }
    virtual bool SupportsMuteSoloAutomation() const { return true; }
    virtual CAudioEffect* GetEffectAt(int index, CEffectChain** chain);

    // ---- mix settings record ----
    void CaptureSettings(TrackSettings& settings) const;
    void ApplySettings(const TrackSettings& settings);

    // ---- freeze ----
    bool Chill(bool withUndo, bool undoNewSet);
    bool IsChillInProgress() const { return chillInProgress; }

    // ---- linked edits of grouped and selected tracks ----
    void ApplyLinkedVolume(double ratio, int phase, bool merge);
    void ApplyLinkedPan(double offset, int phase, bool merge);
    void ApplyLinkedSendLevel(double offset, int phase, bool merge, CTrack* sendTrack);
    void ApplyLinkedEqBand(int band, double offset, int phase, bool merge);
    void ApplyLinkedParametricEq(int index, double offset, int phase, bool merge);
    void ApplyLinkedGain(double offset, int phase, bool merge);
    void ApplyLinkedPreampDrive(double offset, int phase, bool merge, int selector);
    void ApplyLinkedCompressor(double offset, int phase, bool merge, int selector);
    // The tracks an edit of this one is repeated on (group, selection and
    // their groups), without this track and tracks without an audio path.
    std::vector<CPCMAudTrack*> GetLinkedTracks() const;

    // ---- effects and their automation ----
    std::unique_ptr<std::vector<SavedEffectAutomation>> SaveEffectAutomation(std::int32_t effectID);
    static bool CopyEffectAutomation(CPCMAudTrack* target, CPCMAudTrack* source, std::int32_t sourceEffectID,
                                     std::int32_t targetEffectID);
    static void RestoreEffectAutomation(CPCMAudTrack* target, std::int32_t effectID,
                                        const std::vector<SavedEffectAutomation>& saved);
    static bool CopyEffectControls(CPCMAudTrack* destination, CPCMAudTrack* source, CAudioEffect* sourceEffect,
                                   CAudioEffect* destinationEffect);

    // ---- sends ----
    FXSend* GetSend(CTrack* sendTrack, bool create) const;

    // Runs `job` on the message thread with the live track of that id; the job
    // is dropped when the track is gone (or deleted) by then.
    static void PostToMessageThread(std::uint32_t trackID, std::function<void(CPCMAudTrack&)> job);

    // ---- fields ----
    CPCMTrack* engineTrack = nullptr;
    std::int32_t engineTrackID = 0;
    std::unique_ptr<ITrackMixerStrip> mixerStrip;
    std::vector<std::pair<int, int>> controlSurfaceChannelCache;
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
    TrackEditMerge volumeEditMerge;
    TrackEditMerge panEditMerge;
    TrackEditMerge sendEditMerge;
    TrackEditMerge eqEditMerge;
    TrackEditMerge peqEditMerge;
    TrackEditMerge gainEditMerge;
    TrackEditMerge preampEditMerge;
    TrackEditMerge compressorEditMerge;
    juce::Component* effectsChainView = nullptr;
    bool recordFromEffect = false;
    std::int32_t recordEffectID = 0;
    bool pendingRearm = false;
    std::int32_t pendingRearmChannels = 0;
    bool chillInProgress = false;

protected:
    friend class TrackEngineStrip;
    // The settings before an edit (SnapshotState) for the state undo record.
    TrackSettings snapshot;

    // Strip processors of the engine track (none without them).
    CAudioEffectV2* GetStripProcessor(int position) const;
    bool IsRecordingAutomationOf(int type) const;
    bool IsVolumeLaneRecording() const;
    bool IsPanLaneRecording() const;
    // The engine's mute/solo under the engine lock.
    bool EngineMuted() const;
    bool EngineSoloed() const;
    // View side of mute and solo (message thread).
    void ShowMuteState(bool muted, bool fromUser);
    void ShowSoloState(bool soloed, bool fromUser);
    // The solo and mute buttons show the engine's state.
    void ShowStateButtons();
    void FollowSoloToParent(bool on, bool withUndo);
    // The project's counter of user gestures (0 without a project).
    static std::uint64_t GestureStamp();
    std::int64_t AddMergedStateUndo(const char* undoKey, TrackEditMerge& merge, std::int32_t index,
                                    bool newSet = true);
    void ApplyLinked(int phase, bool merge, const char* undoKey, TrackEditMerge CPCMAudTrack::*mergeField,
                     std::int32_t mergeIndex, bool (*skip)(const CPCMAudTrack&),
                     const std::function<void(CPCMAudTrack&)>& takeStart,
                     const std::function<void(CPCMAudTrack&)>& apply);
    void StripSetFromSlider(const char* undoKey, TrackEditMerge& merge, std::int32_t index, double current,
                            double& startField, double value, const std::function<void(double)>& set,
                            const std::function<void(double, int)>& linked);
    void SetStripParameterUnderLock(int processor, int parameter, double value);
    void RecordEnvelopeChange(int op, const TAutomationTarget& target, const CTrackEnvelopePoint* oldPoint,
                              const CTrackEnvelopePoint* newPoint);
    void SendDestinationToMaster(CTrack* departing, bool withUndo, bool underTrackLock, bool leaveParent);
    void OnSendTrackDeleted(CTrack* sendTrack, bool withLaneCleanup);
    void OnVolumeSlider(int controlID, double value, int phase);
    void OnPanSlider(double value, int phase);
    void OnSendKnob(int phase, double knobValue, CTrack* sendTrack);
    void OnTimeChanged(bool inserted, double start, double length);
    void NameAndColourToEffects();
    bool RenderFrozenFile(double start, double end, bool& cancelled);
    std::string MakeFrozenPath() const;
    void ShowOutOfSpace(const char* path, double needed, double available);

public:
    // ---- automation targets, envelopes and the target menu ----
    CPCMTrack* GetAutomationEngineTrack() const override { return engineTrack; }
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
    // The send to that track at that level, with its present tap point, for undo.
    void RecordSendLevelForUndo(std::uint32_t sendTrackID, double level) override;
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

// The track's undoable settings before and after an edit; undo and redo
// apply one of them. The track is named by its trackID.
class CAudioTrackStateUndo : public CUndoAtom
{
public:
    CAudioTrackStateUndo(std::uint32_t trackID, const TrackSettings& before, const TrackSettings& after);
    CUndoAtom* Clone() override { return new CAudioTrackStateUndo(*this); }
    void Apply(bool redo) override;
    void SetAfter(const TrackSettings& after) { m_after = after; }
    const TrackSettings& Before() const { return m_before; }
    const TrackSettings& After() const { return m_after; }
    std::uint32_t GetTrackID() const { return m_trackID; }

private:
    std::uint32_t m_trackID;
    TrackSettings m_before;
    TrackSettings m_after;
};

// Items of an effect's audio controller fed by the track with that id read the effect's own track.
void ResetAudioControlSources(CAudioEffectV2* effect, std::uint32_t sourceTrackID);
// The tap point of a send at an engine track's send number (5 when there is none).
int GetSendTapPoint(CPCMTrack* source, CPCMTrack* sendEngineTrack);
// Volume of a linked track from its start volume and the dragged track's ratio
// (a ratio of 1000 and above carries an absolute level: ratio - 1000).
double LinkedVolumeFromRatio(double startVolume, double ratio);
