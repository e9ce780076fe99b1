// The base of every track of the arrangement: its identity, its two frames
// and the views the track-views subsystem builds in them, its clips and take
// lanes, its automation lanes, recording passes and the undo records of its
// edits. A track is a model (observer, observable, reference-counted,
// persistent), not a component. Everything here runs on the message thread.
#pragma once

#include "TrackTypes.h"

#include "SaveLoad.h"

#include "utilities/CMyArrayList.h"
#include "utilities/CRefObject.h"
#include "utilities/Observable.h"
#include "utilities/Observer.h"

#include "menus/CMenuComponentContainerBase.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CAudioEffect;
class CEffectChain;
class CLane;
class CMixerTrack;
class ITrackMixerStrip;
class CPCMSound;
class CTimeSliceList;
class CPCMTrack;
class CRIFF;
class CVyoCustomDropdown;
struct TLaneEffectMap;
class CTrackEnvelope;
class CTrackEnvelopePoint;
class GuiButton;
class GuiColorPanel;
class GuiTextPanel;
class GuiTexturePanel;
class CEditTextPanel;
class CPanSlider;
class CVolumeSlidevil;
class IAutomationLane;
class ITrackClip;
class ITrackRegionView;
class KYRGuiImage;
class KYRGuiObject;
class VyoPopupMenu;

// One extra help entry of a track kind's menus.
struct TTrackHelpEntry
{
    std::string topic;
    std::string anchor;
    std::string textKey;
};

// A time range of a dragged clip (whole time units).
struct TDirtyRange
{
    double start = 0.0;
    double end = 0.0;
};

// The value of one automation target at a time.
struct TAutomationValue
{
    TAutomationTarget target;
    double value = 0.0;
};

// Rectangle of the effects dialog when it was last closed.
struct TTrackRect
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

class CTrack : public Observer,
               public Observable,
               public CRefObject,
               public SaveLoad,
               public CMenuComponentContainerBase::Listener,
               public juce::ActionListener,
               public juce::ActionBroadcaster
{
public:
    // ---- construction (the kinds call these) ----
    explicit CTrack(bool makeDefaultLane);
    CTrack(const CTrack& source);
    CTrack& operator=(const CTrack&) = delete;
    ~CTrack() override;

    // ---- virtual operations, in table order ----
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;
    virtual CTrack* Clone() const = 0;
    virtual CTrack* Duplicate(int position, CTrack* parent);
    virtual void InvalidateLanes(double from, double to, bool alsoParent);
    virtual bool AddClip(ITrackClip* clip, double startTime, bool holdReference, int laneIndex);
    virtual void RemoveClip(ITrackClip* clip, bool flag);
    virtual bool MoveClip(ITrackClip* clip, double startTime, bool flag);
    virtual std::vector<ITrackClip*> GetClipsInRange(double from, double to);
    virtual bool UsesRealTime() const { return false; }
    virtual int GetClipType() const { return 4; }
    virtual void SnapshotState() = 0;
    virtual bool AddStateUndo(bool newSet, const char* undoKey, int force) = 0;
    virtual void SetSelected(bool selected);
    virtual bool IsRecordable() const { return false; }
    virtual void ToggleRecordArm() {}
    virtual bool IsArmed() const = 0;
    virtual bool IsSolo() const = 0;
    virtual void ToggleSolo() {}
    virtual bool IsMute() const = 0;
    virtual void ToggleMute() {}
    virtual bool IsMutedBySolo() const { return false; }
    virtual void SetMonitoring(bool /*on*/, bool /*withUndo*/) {}
    virtual bool IsMonitoring() const = 0;
    virtual void SetVolume(double volume, bool withUndo);
    virtual void SetVolumeFromSlider(double volume) { SetVolume(volume, true); }
    virtual double GetVolume() const = 0;
    virtual double GetVolumeSliderPosition() const = 0;
    virtual void SetPan(double pan, bool withUndo);
    virtual void SetPanFromSlider(double pan) { SetPan(pan, true); }
    virtual double GetPan() const = 0;
    virtual CTrackEnvelope* GetPanEnvelope() { return nullptr; }
    virtual void NotifyVolumeTouch(bool pressed);
    virtual void NotifyPanTouch(bool pressed);
    virtual CTrackEnvelope* GetVolumeEnvelope() { return nullptr; }
    virtual double GetAutomatedVolume();
    virtual double GetCurrentPan();
        virtual void SetTrackNumber(int number);
    virtual juce::Component* GetHeaderFrame() const { return headerFrame.get(); }
    virtual juce::Component* GetBodyFrame() const { return bodyFrame.get(); }
    virtual Observable* GetHeaderResizer() const { return headerResizer; }
    virtual int GetBodyFrameHeight() const;
    virtual int GetBodyHeight() const;
    virtual bool HasClipBody() const { return true; }
    virtual void SetIcon(const char* image, bool withUndo) { ShowIcon(image, withUndo, true); }
    // Stores and shows the image; false when nothing showed it (with undo:
    // the undo record's answer).
    bool ShowIcon(const char* image, bool withUndo, bool newSet);
    virtual void SetIconByUser(const char* image);
    virtual CEffectChain* GetEffectChain() { return nullptr; }
    virtual CEffectChain* GetEffectChainByType(int /*type*/) { return nullptr; }
    virtual void CloseEffectWindows() {}
    virtual bool NeedsFreezeRender() const;
    virtual bool Chill(bool withUndo) = 0;
    virtual bool ThawOut(bool withUndo, bool deleteFile) = 0;
    virtual bool HasRecordingClip() const { return false; }
    virtual int Bounce(int position) = 0;
    virtual int MergeClips() { return 0; }
    virtual void SetPosition(int y);
    virtual void SetHeight(int height, bool force);
    virtual void SetHeaderWidth(int width);
    virtual void SetAutomationShare(double share, bool withUndo);
    virtual const char* GetName() const { return name; }
    virtual void SetName(const char* newName, bool withUndo);
    virtual CEditTextPanel* GetNameBox() const { return nameBox; }
    // snapToPalette moves a colour outside the palette to its nearest entry.
    virtual void SetColour(juce::Colour newColour, bool withUndo, bool newSet = true, bool snapToPalette = false);
    virtual void UpdateColors(bool force);
    virtual void AddEffectsUndo() {}
    virtual void RecordAutomationForUndo() {}
    virtual void ReleaseRoutedTracks(bool /*withUndo*/) {}
    // Takes the track out of the project: solo, take lanes with their clips,
    // group. OnUnDelete puts back what OnDelete took away without undo
    // records (withUndo false); with them, those records bring it back.
    virtual void OnDelete(bool withUndo);
    virtual void OnUnDelete();
    virtual void ToggleEffectsDialog();
    virtual bool IsEffectsDialogOpen() const { return effectsDialog != nullptr; }
    virtual void UpdateEffectsButton();
    virtual void UpdateAutomationButton();
    virtual void SetIndent(int newIndent);
    virtual bool CanHaveChildren() const { return false; }
    virtual bool KindTraitA() const { return false; }
    virtual bool KindTraitB() const { return false; }
    virtual bool CanAdoptChild(const CTrack* /*child*/) const { return false; }
    virtual bool KindTraitC() const { return false; }
    virtual int GetRegionLaneCount() const;
    virtual int RegionLaneAtY(int y) const;
    virtual int GetRegionLaneTop(int /*lane*/) const { return 0; }
    virtual int GetRegionLaneHeight(int lane) const;
    virtual std::vector<TDirtyRange> GetRegionSpans(int lane, double from, double to) const;
    virtual void SelectRegions(int lane, bool select);
    virtual bool AddChildTrack(CTrack* /*child*/, int /*position*/, bool /*withUndo*/) { return false; }
    virtual bool RemoveChildTrack(CTrack* /*child*/, bool /*withUndo*/) { return false; }
    virtual void BuildTrackMenu(VyoPopupMenu& menu);
    virtual void BuildTrackBodyMenu(VyoPopupMenu& menu);
    virtual void BuildInsertTrackMenu(VyoPopupMenu& menu);
    virtual void BuildPanSliderMenu(VyoPopupMenu& menu);
    virtual void BuildVolumeSliderMenu(VyoPopupMenu& menu);
    virtual void BuildTrackPropertiesMenu(VyoPopupMenu& menu);
    virtual void FillQuantizeMenu(VyoPopupMenu& /*menu*/) {}
    virtual bool OnQuantizeCommand(int /*commandID*/) { return false; }
    virtual bool IsCommandAvailable(int commandID);
    virtual bool OnCommand(int commandID);
    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}
    virtual void BeginUpdateAgain() {}
    virtual void ApplyPendingAutomationRefresh();
    virtual bool AcceptsClips() const { return false; }
    virtual void SetLaneMidiChannel(int index, int channel, bool withUndo);
    virtual void SetActiveLane(int lane) { activeLane = lane; }
    virtual void ShowAutomation(bool show, bool withUndo, bool newSet);
    virtual CTrackEnvelope* GetLaneEnvelope(int laneIndex);
    virtual CTrackEnvelope* GetAutomationEnvelope(const TAutomationTarget& /*target*/, bool /*create*/) { return nullptr; }
    virtual void FillAutomationMenu(CVyoCustomDropdown& /*dropdown*/, int /*laneIndex*/) {}
    virtual bool OnAutomationMenuChoice(int /*kindValue*/, int /*effectIndex*/, int /*parameter*/, int /*laneIndex*/) { return false; }
    virtual bool OnAutomationTargetMenuItem(int /*itemID*/, int /*effectIndex*/, int /*parameter*/, int /*laneIndex*/) { return false; }
    virtual int GetLaneAutomationType(int laneIndex) const;
    virtual int GetLaneEffectIndex(int laneIndex) const;
    virtual int GetLaneParameter(int laneIndex) const;
    virtual bool ApplyAutomationUndo(int kind, const TEnvPointInfo& record, const TEnvPointInfo& other);
    virtual void PinAutomationAt(double /*timeMs*/) {}
    virtual std::vector<TAutomationValue> CollectAutomationValues(double /*timeMs*/) { return {}; }
    virtual bool SetAutomationValueAt(const TAutomationTarget& /*target*/, double /*timeMs*/, double /*value*/) { return false; }
    virtual std::vector<TAutomationTarget> GetAutomationTargets(bool flag);
    virtual bool AddLaneUndo(int kind, double time, double value, double newTime, double newValue, int laneIndex,
                             bool editedFlag, std::int32_t uniqueID);
    virtual bool AddEnvelopePointUndo(int kind, const TAutomationTarget& target, const CTrackEnvelopePoint* point,
                                      const CTrackEnvelopePoint* oldPoint);
    virtual bool AddTargetedPointUndo(int kind, const TAutomationTarget& target, std::int32_t laneID,
                                      const CTrackEnvelopePoint* point, const CTrackEnvelopePoint* otherPoint,
                                      int sendTapPoint, bool editedFlag);
    virtual bool AddAutomationUndo(int kind, const TEnvPointInfo& record);
    virtual bool AddAutomationChangeUndo(int kind, const TEnvPointInfo& record, const TEnvPointInfo& other);
    virtual bool AddEffectAutomationPoint(int /*effectIndex*/, int /*parameter*/, double /*timeMs*/, double /*value*/) { return false; }
    virtual void SetAutomationLaneEffectTarget(int /*laneIndex*/, CAudioEffect* /*effect*/, int /*parameter*/) {}
    virtual void SetAutomationLaneTarget(int /*laneIndex*/, const TAutomationTarget& /*target*/, bool /*withUndo*/,
                                         bool /*force*/ = false, bool /*create*/ = true) {}
    virtual void ReattachAutomationLane(int laneIndex);
    virtual void ReattachAutomationLanes(bool remapSendLanes);
    virtual bool OnAutomationCommand(int laneIndex, int commandID);
    virtual void DeleteAllAutomation(bool /*withUndo*/) {}
    virtual bool HasPreFaderSendAutomation() const { return false; }
    virtual bool IsSendLanePreFader(int /*laneIndex*/) const { return false; }
    virtual int GetSendLaneTapPoint(int /*laneIndex*/) const { return kSendNone; }
    virtual void SetSendLaneTapPoint(int /*tapPoint*/, int /*laneIndex*/, bool /*refresh*/) {}
    virtual bool HasAutomation() const { return false; }
    virtual juce::Component* GetFirstAutomationHeader() const;
    virtual bool CanHaveSends() const { return true; }
    virtual bool CanAutomateSends() const { return CanHaveSends(); }
    virtual bool DeleteEnvelope(CTrackEnvelope* /*envelope*/) { return false; }
    virtual bool KindTraitD() const { return false; }
    virtual bool DeleteEffectAutomation(std::int32_t /*effectID*/, bool /*withUndo*/) { return false; }
    virtual bool ResetLanesOfEffect(std::int32_t /*effectID*/) { return false; }
    virtual bool CanAddLaneButtons() const { return true; }
    virtual bool CanCreateAutomationLane() const { return true; }
    virtual void UpdateAutomationLaneHeader(int /*laneIndex*/) {}
    virtual int GetMinHeight(bool bodyOnly) const;
    virtual int GetMaxHeight() const;
    virtual TAutomationTarget GetDefaultAutomationTarget() const;
    virtual bool CanShowAutomation() const { return true; }
    virtual bool AutomationInBody() const { return true; }
    virtual void OnPlaybackStarted();
    virtual void OnPlaybackStopped();
    virtual void SetAutomationRecording(bool on);
    virtual CAudioEffect* GetAutomatedEffect(int type, int effectIndex);
    virtual int GetEffectAutomationType(const CAudioEffect* /*effect*/) const { return kAutoNone; }
    virtual int GetEffectIndex(const CAudioEffect* /*effect*/) const { return -1; }
    virtual double GetPlayPositionMs() const;
    virtual bool HasMuteAutomation() const { return IsMuteAutomated(); }
    virtual bool HasSoloAutomation() const { return IsSoloAutomated(); }
    virtual int GetDefaultAutomationType() const { return kAutoVolume; }
    virtual int GetDefaultAutomationEffect() const { return 0; }
    virtual int GetDefaultAutomationParameter() const { return 0; }
    virtual void UpdateMuteFromAutomation() {}
    virtual void UpdateSoloFromAutomation() {}
    virtual bool HasMuteEnvelope() const { return false; }
    virtual bool HasSoloEnvelope() const { return false; }
    virtual bool IsMuteAutomated() const { return false; }
    virtual bool IsSoloAutomated() const { return false; }
    virtual bool FollowsVolumeAutomation() const { return true; }
    virtual int GetHeaderControlsBottom() const { return 0; }
    virtual bool CanEditPan() const { return true; }
    virtual bool CanEditVolume() const { return true; }
    virtual bool CanEditSendLevel(std::uint32_t /*sendTrackID*/) const { return true; }
    virtual void* GetMappedEffectControl(CAudioEffect* /*effect*/, bool /*create*/) { return nullptr; }
    virtual int FindEffectAutomationLane(std::int32_t /*effectID*/, int /*parameter*/) const { return -1; }
    virtual int GetHeaderContentLeft() const { return 12; }
    virtual void StartInputMeter() {}
    virtual void StopInputMeter() {}
    virtual bool ShowValueInLanes(const TAutomationTarget& /*target*/, double /*value*/) { return false; }
    virtual void SyncAutomationLocks() {}
    virtual bool OnArmMenuCommand(int /*commandID*/) { return false; }
    virtual void FillArmMenu(VyoPopupMenu& /*menu*/) {}
    virtual int GetLinkedTrackIndex() const { return -1; }
    virtual void SetHiddenInMixer(bool hidden, bool withUndo);
    virtual void BuildLaneMenu(VyoPopupMenu& menu);
    virtual bool OnLaneCommand(int laneIndex, int commandID);
    virtual void BuildLinkMenu(VyoPopupMenu& menu);
    virtual bool OnLinkCommand(int commandID);
    virtual std::uint64_t GetGroupID() const { return groupID; }
    virtual void SetGroupID(std::uint64_t id);
    virtual int FindControlSurfaceShowingTrack(int /*surface*/) { return -1; }
    virtual void ClearControlSurfaceCache() {}
    virtual bool SupportsInput() const { return false; }
    virtual int GetKidsButtonX() const;
    virtual int GetKidsButtonY() const;
    virtual bool HasPanControl() const { return true; }
    virtual bool IsMasterTrack() const { return false; }
    virtual CMixerTrack* GetMixerStrip() const { return nullptr; }
    virtual ITrackMixerStrip* GetMixerTrack() const { return nullptr; }
    virtual CAudioEffect* GetEffectByID(std::int32_t /*effectID*/) { return nullptr; }
    virtual int GetEffectIndexByID(std::int32_t /*effectID*/) const { return -1; }
    virtual std::int32_t GetTargetEffectID(int /*type*/, int /*effectIndex*/) const { return -1; }
    virtual void RefreshEffectNames();
    virtual std::string GetMenuHelpTopic() const { return {}; }
    virtual std::string GetMenuHelpAnchor() const { return {}; }
    virtual std::string GetHelpTopic() const { return {}; }
    virtual std::string GetHelpAnchor() const { return {}; }
    virtual std::string GetHelpLinkKey() const { return {}; }
    virtual GuiButton* CreateInstrumentButton();
    virtual GuiButton* CreateInstrumentArrowButton() { return nullptr; }
    virtual void CreateTrackGui();
    virtual void BuildRecordModeMenu(VyoPopupMenu& menu);
    virtual juce::Colour GetDefaultColour() const;

    // ---- the other bases ----
    void actionListenerCallback(const juce::String& message) override;
    void OnMenuComponentChosen(int id, int value) override { OnMenuComponentCommand(id, value); }
    virtual void OnMenuComponentCommand(int id, int value);

    // ---- construction helpers and destruction of lanes ----
    void InitCommon(bool makeDefaultLane);
    void DeleteAutomationLanes();
    void DeleteRemovedLanes();
    // Creates an automation lane after the lane with id afterLaneID (-1: as
    // the first), with a new id when laneID is -1.
    IAutomationLane* AddAutomationLaneAfter(std::int32_t afterLaneID, std::int32_t laneID, bool withControls, bool withUndo);
    int FindAutomationLaneIndex(std::int32_t laneID) const;
    int GetAutomationLanesHeight() const;

    // ---- identity ----
    int GetKind() const { return kind; }
    std::uint32_t GetTrackID() const { return trackID; }
    int GetTrackNumber() const { return trackNumber; }
    juce::Colour GetColour() const { return colour; }
    bool IsSelected() const { return selected; }
    bool IsFrozen() const { return frozen; }
    // The live track with that id (none once it is destroyed).
    static CTrack* FindByTrackID(std::uint32_t id);
    // The value the next track will take.
    static std::uint32_t PeekNextTrackID();
    // The counter moves past an id read from a project file.
    static void RaiseTrackIDCounter(std::uint32_t usedID);

    // ---- clips ----
    int InsertClipByStart(ITrackClip* clip);
    bool TakeClipOut(ITrackClip* clip);
    void RebuildClipTimeSlices();
    void SetClipEnvelopeKind(int kind);
    int GetClipCount() const { return static_cast<int>(clips.size()); }
    ITrackClip* GetClip(int index) const;
    ITrackClip* FindClipById(std::int32_t id) const;
    // Pixel geometry of a clip at a zoom level: left pixel and width (at least 3).
    static std::pair<int, int> ClipPixelSpan(double adjustedStart, double adjustedLength, int zoomLevel);

    // ---- take lanes ----
    int GetLaneCount() const { return takeLanes.NumNodes(); }
    CLane* GetLane(int index) const;
    CLane* FindLane(std::int32_t laneID) const;
    int FindLaneIndex(std::int32_t laneID) const;
    CLane* LaneAtY(int y) const;
    int LaneIndexAtY(int y) const;
    int FindLaneForSpan(int top, int bottom, int direction) const;
    bool AddToLane(ITrackClip* clip, int index);
    bool RemoveFromLane(ITrackClip* clip);
    CLane* InsertLane(bool repaint, bool withUndo, int index, bool resize, std::int32_t laneID, bool columnOption,
                      bool createColumn);
    bool DeleteLane(int index, bool withUndo, bool removeClips);
    // Lays the lanes out over the body height (equal shares, the last takes the rest).
    void LayoutTakeLanes(int bodyHeight);
    int GetActiveLane() const { return activeLane; }

    // ---- record modes and passes ----
    int GetRecordMode() const { return recordMode; }
    void SetRecordMode(int mode) { recordMode = mode; }
    void GetRecordModeName(char* out, int size) const;
    int ChooseRecordLane() const;
    void AddRecordedClip(ITrackClip* clip);
    void ApplyRecordMode(ITrackClip* clip, int phase, int unused, std::int64_t punchIn, std::int64_t punchOut,
                         bool firstPass, bool useLanes, double recordStart);
    int GetRecordLane() const { return recordLane; }
    void SetRecordLane(int lane) { recordLane = lane; }
    bool IsRecordPassActive() const { return recordPassActive; }
    void ClearRecordPass() { recordPassActive = false; }
    const std::vector<ITrackClip*>* GetMutedForRecording() const { return mutedForRecording.get(); }

    // ---- automation edits ----
    int AddOrEditEnvelopePoint(CTrackEnvelopePoint& point, const TAutomationTarget& target);
    bool RemoveEnvelopePointById(std::int32_t uniqueID, const TAutomationTarget& target);
    void RemoveRedundantPoints(const TAutomationTarget& target);
    void AddDirtyRange(double start, double end);
    void PreviewDirtyRanges(double offset);
    void CommitAutomationMove(double offset, bool flag, bool useFilter);
    void MoveAutomationRange(const TDirtyRange& range, double offset, bool flag,
                             const std::vector<TAutomationTarget>* filter);
    void MoveAutomationInRanges(const std::vector<TDirtyRange>& ranges, double offset, bool flag,
                                const std::vector<TAutomationTarget>* filter, bool skipTempo);
    const std::vector<TDirtyRange>& GetDirtyRanges() const { return dirtyRanges; }
    void SetAutomationLaneArm(std::int32_t laneID, bool armed, bool withUndo);
    void RemoveAutomationLane(std::int32_t laneID, bool withUndo);
    void RefreshVolumeLock(int mode);
    int GetAutomationLaneCount() const { return static_cast<int>(automationLanes.size()); }
    IAutomationLane* GetAutomationLane(int index) const;
    // The automation clipboard's move of one selection (the project sets it).
    void SetAutomationMover(std::function<void(CTrack&, const TAutomationTarget&, CTrackEnvelope*, double, double, double, bool)> mover)
    {
        automationMover = std::move(mover);
    }

    // ---- fields ----
    std::int32_t kind = 0;
    std::int32_t kindWord = 0;
    char name[256] = {};
    char imageName[260] = {};
    bool nameSetByUser = false;
    bool imageSetByUser = false;
    juce::Colour colour;
    std::uint32_t unselectedHeaderColour = 0;
    std::uint32_t selectedHeaderColour = 0;
    std::uint32_t armedHeaderColour = 0;
    std::uint32_t bodyColour = 0;
    std::uint32_t automationBodyColour = 0;
    float mutedDarkerAmount = 0.55f;
    bool selected = false;
    std::int32_t trackNumber = -1;
    char numberText[128] = {};
    std::int32_t indent = 0;
    bool inTrackDrag = false;
    bool armedByTransport = false;
    bool frozen = false;
    char frozenFilePath[260] = {};
    bool frozenPathKept = false;
    CMyArrayList frozenEffectStates{10};
    CPCMSound* frozenSound = nullptr;
    bool guiBuilt = false;
    // Views and controls: made by the track-views subsystem, owned here.
    KYRGuiObject* header = nullptr;
    KYRGuiObject* body = nullptr;
    CVolumeSlidevil* volumeSlider = nullptr;
    CPanSlider* panSlider = nullptr;
    GuiTextPanel* numberLabel = nullptr;
    CEditTextPanel* nameBox = nullptr;
    GuiButton* armButton = nullptr;
    GuiButton* armChooserButton = nullptr;
    GuiButton* soloButton = nullptr;
    GuiButton* muteButton = nullptr;
    GuiButton* miniSoloButton = nullptr;
    GuiButton* miniMuteButton = nullptr;
    GuiButton* linkButton = nullptr;
    GuiColorPanel* groupBadge = nullptr;
    GuiButton* fxButton = nullptr;
    GuiButton* instrumentButton = nullptr;
    GuiButton* instrumentArrowButton = nullptr;
    GuiButton* videoButton = nullptr;
    KYRGuiImage* imageView = nullptr;
    GuiButton* kidsButton = nullptr;
    GuiTexturePanel* indentStrip = nullptr;
    GuiColorPanel* colourSwatch = nullptr;
    juce::Component* effectsDialog = nullptr;
    TTrackRect effectsDialogRect;
    bool arrangementFocused = true;
    bool hiddenInMixer = false;
    std::unique_ptr<juce::Component> headerFrame;
    std::unique_ptr<juce::Component> bodyFrame;
    Observable* headerResizer = nullptr;
    // Region view of folder and master tracks (none for the other kinds).
    ITrackRegionView* regionView = nullptr;
    std::vector<TDirtyRange> dirtyRanges;
    bool dirtyRangesApplied = false;
    std::vector<IAutomationLane*> automationLanes;
    std::vector<IAutomationLane*> removedLanes;
    GuiButton* automationButton = nullptr;
    GuiButton* addLaneButton = nullptr;
    GuiButton* hideLaneButton = nullptr;
    bool automationShown = false;
    double automationShare = 0.5;
    double savedAutomationShare = 0.5;
    std::int32_t lastLaneId = 0;
    std::int32_t dragLanesHeight = 0;
    bool volumeLocked = false;
    bool panLocked = false;
    CMyArrayList takeLanes{10};
    std::int32_t recordMode = kRecordTakes;
    bool recordPassActive = false;
    std::unique_ptr<std::vector<ITrackClip*>> mutedForRecording;
    std::vector<ITrackClip*> recordedClips;
    std::int32_t recordLane = 0;
    std::vector<std::pair<std::int32_t, ITrackClip*>> clipsById;
    std::vector<ITrackClip*> clips;
    std::uint32_t trackID = 0;
    std::int32_t activeLane = -1;
    std::uint64_t groupID = 0;
    bool regionSkipped = false;
    // What OnDelete removed for OnUnDelete: each lane in order, with the
    // clips it held (one reference each) and their start times.
    struct TDeletedLane
    {
        std::int32_t laneID = -1;
        std::int32_t midiChannel = -1;
        bool hadColumn = false;
        std::vector<std::pair<ITrackClip*, double>> clips;
    };
    std::vector<TDeletedLane> deletedLanes;
    void ReleaseDeletedLanes();
    std::uint64_t deletedGroupID = 0;
    std::vector<std::uint32_t> deletedGroupMates;
    bool deletedSolo = false;
    bool regionEnabled = true;
    std::unique_ptr<CTimeSliceList> timeSlices;
    juce::CriticalSection lock;
    std::int32_t layoutTop = 0;
    bool automationRefreshPending = false;
    std::uint32_t unselectableTextColour = 0x9B9B9B;
    std::uint32_t textColour = 0x000000;
    std::uint32_t dropTextColour = 0xFF0000;
    std::vector<TTrackHelpEntry> extraHelpEntries;

    // ---- automation lanes, records, envelopes, locks and recording ----
    // A lane after index insertAfter (-1: first; 0 on tracks whose first lane
    // is in the body), none when the id space is used up or the kind refuses.
    IAutomationLane* CreateAutomationLane(int insertAfter, bool buildControls, bool withUndo, bool layout,
                                          int trackHeight = 0, int laneHeight = 0, std::int32_t laneID = -1);
    void RemoveAutomationLaneAt(int index, bool withUndo);
    void HideAutomationLane(std::int32_t laneID);
    bool ToggleAutomationLaneArm(std::int32_t laneID);
    IAutomationLane* FindAutomationLane(const TAutomationTarget& target) const;
    int FindAutomationLaneIndexFor(const TAutomationTarget& target) const;
    // The lane's effect's present place in the chain of the track that holds it, else its stored index.
    int CurrentEffectIndexOf(const IAutomationLane* lane) const;
    TAutomationTarget CurrentTargetOf(const IAutomationLane* lane) const;
    int GetShownAutomationLaneCount() const;
    bool IsAutomationLaneVisible(int index) const;
    // Lane index at y (body frame's parent coordinates): -1 above the first
    // lane, -2 below the last, -3 when no lane is shown.
    int AutomationLaneAtY(int y) const;
    // Places the shown lanes under the body; the height left for the body.
    int LayoutAutomationLanes(int height);
    void CopyAutomationLanesFrom(const CTrack& source);
    void RefreshSendLaneNames();
    bool SaveAutomationLanes(int count, CRIFF* riff) const;
    // The number of records applied.
    int LoadAutomationLanes(int count, CRIFF* riff, const TLaneEffectMap* effectMap);
    void LoadAutomationLanesAndLayout(int count, CRIFF* riff, int trackHeight, int lanesHeight,
                                      const TLaneEffectMap* effectMap);
    // The send track shown as "(number) name", at most size bytes.
    static bool FormatSendTrackLabel(const CTrack& sendTrack, char* out, int size);
    CTrack* FindSendTrackByNumber(int sendNumber) const;
    // The engine's send number of a send track (-1 when the id names none).
    int SendNumberOfTrackID(std::uint32_t sendTrackID) const;
    int SendReaderTypeOf(std::int32_t sendTrackID) const;
    double EngineSendLevel(std::uint32_t sendTrackID, bool current) const;
    // The engine track behind the track (none without a sound path).
    virtual CPCMTrack* GetAutomationEngineTrack() const { return nullptr; }
    static std::string EffectDisplayName(CAudioEffect* effect);
    // The name the plug-in collections give the effect, empty when they do not know it.
    static std::string CollectionEffectName(CAudioEffect* effect);
    double GetSendAutomationValue(std::uint32_t sendTrackID, bool normalised);
    CTrackEnvelope* CreateVolumeAutomation(CPCMTrack* engine);
    CTrackEnvelope* CreatePanAutomation(CPCMTrack* engine);
    CTrackEnvelope* CreateMuteAutomation(CPCMTrack* engine);
    CTrackEnvelope* CreateSoloAutomation(CPCMTrack* engine);
    CTrackEnvelope* CreateSendAutomation(CPCMTrack* engine, int sendNumber);
    void ShareLaneEnvelope(const TAutomationTarget& target, int exceptLane);
    bool IsRecordingAutomation(int type) const;
    bool IsSendLaneRecording(std::uint32_t sendTrackID) const;
    void SetVolumeLocked(bool locked, bool ignored, bool withUndo, bool newSet);
    void SetPanLocked(bool locked, bool create, bool withUndo, bool newSet);
    void SetSendLocked(bool locked, int laneIndex);
    void RefreshPanLock(bool apply);
    void RefreshDockPage2();
    // A send level as it was, for the undo of deleted send automation (tracks with sends).
    virtual void RecordSendLevelForUndo(std::uint32_t /*sendTrackID*/, double /*level*/) {}
    void RecordEffectParameter(CAudioEffect* effect, int parameter, double value);
    void DetachLaneEnvelopes();
    void RepaintLanesOfEnvelope(CTrackEnvelope* envelope);
    void RepaintSameTargetLanes(IAutomationLane* lane);
    void UpdateLaneRemoveButton();
    void BoostSelectedAutomation(double amount, bool flag);
    bool HasSelectedAutomation() const;
    bool IsShownAutomationLane(const IAutomationLane* lane) const;
    bool IsPanDrivenByAutomation();
    bool IsSendDrivenByAutomation(std::uint32_t sendTrackID);
    // An armed lane shows the envelope while the transport records automation.
    bool IsRecordingEnvelope(const CTrackEnvelope* envelope) const;
    // A new undo set named by key's text with one argument.
    static void NewUndoSetNamedFor(const char* key, const char* argument);

protected:
    void ResizeInArrangement(int height, bool withUndo);
    bool IsListedInArrangement() const;
    // Hands an envelope to the lanes of a type (matching target when given).
    void GiveEnvelopeToLanes(CTrackEnvelope* envelope, int type, const TAutomationTarget* match);
    void TouchFirstArmedLane(int type, bool pressed);
    // Adds one automation undo record of any kind (the wrappers take points only).
    void AddAutomationRecord(int recordKind, const TEnvPointInfo& before, const TEnvPointInfo& after);

protected:
    std::function<void(CTrack&, const TAutomationTarget&, CTrackEnvelope*, double, double, double, bool)> automationMover;

private:
    void TakeNextTrackID();
    void RegisterLiveTrack();
    void MakeFrames();
    void ReadDropColoursFromSkin();
    void FitClipToLane(ITrackClip* clip, const CLane& lane) const;
    void AddLaneUndoRecord(int kind, std::int32_t laneID, int index, int channelBefore, int channelAfter, bool column);
};

// The folder track holding a track, or none; the children of a track's node.
CTrack* GetParentTrack(CTrack* track);
int GetChildTrackCount(CTrack* track);
// Refreshes the region summaries of the track, its folders and the master.
void UpdateParentTrackSummaries(CTrack* track, ITrackClip* clip);
// The record-mode commands 14059..14061 on the selected audio and MIDI tracks,
// one undo set; false for another command.
bool SetRecordModeForSelectedTracks(int commandID);
// Finds the two channel numbers (1..64) of a stereo input in a device input's name.
bool ParseInputChannelPair(const char* name, std::string& first, std::string& second);
