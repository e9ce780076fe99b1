// The base of every clip: the model of one placed clip (identity, owner track
// or performance-panel slot, take lane, group, name, colour, musical
// attributes, launch settings) and at the same time its on-screen component.
//
// Ownership: a new clip holds reference count 0. Each holder takes exactly one
// reference: the track while the clip is in its clip list (taken by SetTrack,
// given back by Release when the track goes), a performance-panel slot, the
// clipboard, each undo record. Holders other than the track release with
// DeleteMyObject; the clip is freed once, when the last one lets it go. A clip
// taken off a track or out of a slot is never freed by that step: it is then
// owned by whoever took it off (an undo record takes a reference, or the
// caller deletes it). A component parent never deletes a clip.
//
// Ids: int32 from a process-wide counter starting at 1, never reused and never
// stored in project files; FindByID resolves one on the message thread.
#pragma once

#include "ClipDrawLayout.h"
#include "ClipMouseLogic.h"
#include "ClipViewServices.h"
#include "ITrackClip.h"
#include "SaveLoad.h"
#include "dragdrop/CDragManager.h"
#include "menus/CMenuComponentContainerBase.h"
#include "skin/GuiTexturePanel.h"
#include "utilities/CRefObject.h"
#include "utilities/Observable.h"
#include "utilities/Observer.h"

#include <cstdint>
#include <memory>
#include <vector>

class CTrack;
class IClipSlot;
class CEnvelope;
class GuiButton;
class CClipTextPanel;
class IClipEnvelopeEditor;
class CButtonRowComponent;
struct TClipMenu;

// Clip kinds.
enum TClipKind : std::int32_t
{
    kClipAudio = 0,
    kClipMIDI = 1,
    kClipVideo = 2,
    kClipTitle = 3,
};

// Notifications the clip receives.
constexpr int kClipNotifyButton = 1001;
constexpr int kClipNotifyButtonDown = 1002;
constexpr int kClipNotifyZoomChanged = 1038;
constexpr int kClipNotifyRecordingStarted = 1056;
constexpr int kClipNotifyRecordingStopped = 1057;

// Button ids of the clip's own buttons.
constexpr int kClipPlayButtonID = 21;
constexpr int kClipLoopButtonID = 22;
constexpr int kClipUnlinkButtonID = 23;
constexpr int kClipMuteButtonID = 24;

// The toolkit object id of every clip.
constexpr int kClipObjectID = 14;
constexpr int kClipNameSize = 257;
constexpr int kClipLibraryNameSize = 260;

// The editor view state a clip keeps for its editors.
struct TClipEditorViewA
{
    std::uint8_t flag = 0;
    double factorA = 1.0;
    double factorB = 1.0;
    double valueA = 0.0;
    double valueB = 0.0;
};
struct TClipEditorViewB
{
    std::uint8_t flag = 0;
    double valueA = 0.0;
    double valueB = 0.0;
};

class CClip : public GuiTexturePanel,
              public Observer,
              public Observable,
              public CRefObject,
              public SaveLoad,
              public ITrackClip,
              public CDraggable,
              public CMenuComponentContainerBase::Listener
{
public:
    // Video and title clips (they store their kind afterwards).
    CClip();
    // Audio (0) and MIDI (1) clips.
    explicit CClip(std::int32_t kind);
    // Copies of a clip: a new id, the source's settings, no placement.
    explicit CClip(const CClip& source);
    CClip& operator=(const CClip&) = delete;
    ~CClip() override;

    // ---- identity and registry ----
    // The live clip of that id, or none. Message thread only: the clip
    // returned is not protected against its destruction.
    static CClip* FindByID(std::int32_t id);
    // Number of live clips.
    static int LiveClipCount();
    // The value the next clip will take.
    static std::int32_t PeekNextClipID();
    std::int32_t GetID32() const { return clipID; }
    std::int32_t GetKind() const { return kind; }
    bool IsShownInDetails() const;

    // ---- virtual operations ----
    virtual bool IsValid() { return true; }
    virtual CClip* Copy(double startOffset, double endOffset) = 0;
    virtual void CopyPropertiesFrom(CClip* source);
    virtual void ResetProperties();
    virtual bool HasSound() { return false; }
    virtual void SetClipSize(int width, int height, bool flag);
    virtual void SetSlot(IClipSlot* slot, bool holdReference);
    virtual const char* GetFilePath() const { return nullptr; }
    virtual void UpdateTextDisplay();
    virtual double GetSnapOffset() { return snapPoint; }
    virtual double GetSnapOffsetInClip(double /*time*/) { return snapPoint; }
    virtual void SetSnapOffset(double offset, bool withUndo, bool shown);
    virtual bool IsPlaying() { return false; }
    // Fraction 0..1 of the clip that has played.
    virtual double GetPlayPosition();
    virtual void SetPlayStartPosition(double position);
    virtual bool Play(bool forceGlobalSnap, bool select, double position);
    virtual void OnLaunchStarted();
    virtual bool Stop(bool forceGlobalSnap, bool immediately, double position);
    virtual void OnLaunchStopped();
    virtual void ResetPlayButton();
    virtual bool PlayPreview() { return false; }
    virtual bool IsPreviewPlaying() { return false; }
    virtual void NotifySoundChanged() {}
    virtual bool IsUntrimmed() { return false; }
    virtual bool GetObeyTempoMap() const = 0;
    virtual void SetObeyTempoMap(bool value, bool withUndo) = 0;
    virtual double GetTempo() const = 0;
    virtual bool HasDetectedTempo() { return false; }
    virtual double GetDetectedTempo() = 0;
    virtual void SetTempo(double tempo, bool withUndo) = 0;
    virtual bool GetObeyKeyMap() const = 0;
    virtual void SetObeyKeyMap(bool value, bool withUndo) = 0;
    virtual bool GetPitchRateCorrect() const = 0;
    virtual void SetPitchRateCorrect(bool value, bool withUndo) = 0;
    bool IsMuted() const override { return false; }
    virtual void SetMuted(bool value, bool withUndo);
    virtual std::int32_t GetKey() const = 0;
    virtual void SetKey(std::int32_t key, bool withUndo) = 0;
    virtual int GetTimeSigNumerator() const { return 4; }
    virtual int GetTimeSigDenominator() const { return 4; }
    virtual void SetTimeSig(int /*numerator*/, int /*denominator*/, bool /*withUndo*/) {}
    virtual void SetFadeIn(std::int32_t length);
    virtual void SetFadeOut(std::int32_t length);
    virtual double GetRate() const = 0;
    virtual void SetRate(double rate, bool withUndo) = 0;
    virtual double GetPitchShift() const = 0;
    virtual void SetPitchShift(double semitones, bool withUndo) = 0;
    virtual void SetMusicalScale(std::int32_t /*scale*/, bool /*withUndo*/) {}
    virtual void SetLoopPoints(double /*start*/, double /*end*/, bool /*withUndo*/, bool /*shiftEnvelopes*/) {}
    virtual double GetLoopStart() const { return 0.0; }
    virtual double GetLoopEnd() const { return 0.0; }
    virtual bool HasLoopButton() { return false; }
    virtual bool HasPlayButton() { return false; }
    virtual void SetLoopToTrim() {}
    virtual void ResetCrop();
    virtual void SaveUndoState() = 0;
    // Pushes the kind's undo record when the state changed since
    // SaveUndoState (or when forced); newSet starts an undo set named by key.
    virtual bool AddUndo(bool newSet, const char* undoKey, bool force) = 0;
    virtual void AddUndoSnapshot() {}
    virtual void RestoreUndoState() {}
    virtual void RemoveMelodyne(bool /*withUndo*/) {}
    virtual void SetFrozen();
    virtual void SetUnfrozen();
    virtual int GetLaneTop() const { return 0; }
    virtual int GetLaneBottom() const;
    virtual KYRGuiObject* GetTrackBody() const { return GetParent(); }
    virtual double GetAbsoluteOffset(bool raw) const = 0;
    virtual double GetLength() const = 0;
    virtual double GetMediaLength() const = 0;
    virtual double GetTempoAdjustedStart() const = 0;
    virtual double GetTempoAdjustedLength() const = 0;
    virtual double GetVirtualTimeStart() const { return 0.0; }
    // With fromPixels, the real time of the view's right edge; else the start
    // plus the length. Also the track's end time of the clip.
    double GetEndTime(bool fromPixels) const override;
    virtual double GetTempoAdjustedEnd() const;
    virtual void SetAbsoluteOffset(double /*start*/, bool /*withUndo*/) {}
    virtual void SetTempoAdjustedStart(double /*start*/, bool /*withUndo*/) {}
    virtual void SetTempoAdjustedLength(double /*length*/, bool /*withUndo*/) {}
    virtual void SetLength(double /*length*/, bool /*withUndo*/) {}
    virtual bool Reload() = 0;
    virtual void SetVirtualTimeStart(double /*offset*/, bool /*withUndo*/, bool /*flag*/) {}
    virtual void SetLengthInLoops(double /*loops*/, bool /*withUndo*/) {}
    virtual double GetNumLoops() { return -1.0; }
    virtual double GetTimeForPixels(int pixels) const;
    virtual void SetRecording(bool value) { recording = value; }
    virtual void SetLocked(bool value, bool withUndo);
    virtual void SetTrackSilenced(bool value);
    virtual void UpdateColours();
    CTrack* GetTrack() const override;
    virtual bool HasEnvelopes() { return false; }
    virtual void OnEnvelopeChanged(std::int32_t /*type*/) {}
    virtual CEnvelope* GetEnvelope(std::int32_t /*type*/) { return nullptr; }
    virtual int GetNumLoopPoints() { return 0; }
    virtual double GetLoopPoint(int /*index*/, bool /*inBeats*/) { return 0.0; }
    virtual std::uint64_t GetGroup() const { return group; }
    virtual void SetGroup(std::uint64_t newGroup);
    virtual void SetMidiChannel(int /*channel*/) {}
    virtual int GetMidiChannel() const { return -1; }
    virtual bool CanStretch() { return true; }
    virtual bool UsesEnvelopeEditor() const { return true; }
    virtual const char* GetMenuHelpTopic() const { return ""; }
    virtual const char* GetHelpTopic2() const { return ""; }
    virtual const char* GetHelpPageName() const { return ""; }
    virtual const char* GetHelpTopic4() const { return ""; }
    virtual const char* GetHelpMenuKey() const { return ""; }
    virtual void PaintData(const juce::Rectangle<int>& /*visibleRect*/, juce::Graphics& /*graphics*/) {}

    // ---- placement ----
    void SetTrack(CTrack* track) override;
    void SetLaneIndex(std::int32_t index, bool withUndo);
    void SetLaneId(std::int32_t laneId, bool withUndo);
    std::int32_t GetLaneId() const { return laneID; }
    IClipSlot* GetSlot() const { return slot; }
    std::int32_t GetSlotNumber() const { return slotNumber; }
    void SetSelected(bool value);
    bool IsSelected() const override { return selected; }
    bool IsLocked() const { return locked; }
    bool IsFrozen() const { return frozen; }
    bool IsRecording() const { return recording; }
    bool IsTrackSilenced() const { return trackSilenced; }
    bool IsDetached() const { return detached; }
    void SetDetached(bool value) { detached = value; }
    void SetName(const char* newName, bool withUndo);
    const char* GetClipName() const { return name; }
    const juce::String& GetCaptionText() const { return captionText; }

    // ---- times ----
    double GetTimePerPixel() const;
    double GetMediaStartTime(bool onlyWhenShown) const;
    double BarsBeatsToMs(double bar, double beat, double fraction) const;
    double SnapToGridWithSnapPoint(double time);

    // ---- KYRGuiObject ----
    void SetPosition(int x, int y) override;
    void Show(bool deep = false) override;
    void Invalidate(const RECT* rect = nullptr) override;
    void handleAsyncUpdate() override;

    // ---- Observer ----
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    // ---- ITrackClip ----
    std::int32_t GetClipID() const override { return clipID; }
    double GetStartTime(bool dragged) const override;
    double GetAdjustedStart() const override { return GetTempoAdjustedStart(); }
    double GetAdjustedEnd() const override { return GetTempoAdjustedEnd(); }
    double GetAdjustedLength() const override { return GetTempoAdjustedLength(); }
    bool IsBeingDragged() const override { return dragMarkA || dragMarkB; }
    std::int32_t GetPlacement() const override { return placement; }
    void SetPlacement(std::int32_t value) override { placement = value; }
    void ClearPlayingMark() override;
    void SetPlayButtonImage(const char* imageName) override;
    void LeavePanelSlot(bool holdReference, bool flag) override;
    std::int32_t GetLaneID() const override { return laneID; }
    void SetLaneID(std::int32_t id, bool withUndo) override { SetLaneId(id, withUndo); }
    void SetLaneByIndex(std::int32_t index, bool withUndo) override { SetLaneIndex(index, withUndo); }
    void SetLaneChannel(std::int32_t channel) override { SetMidiChannel(channel); }
    std::int32_t GetLaneChannel() const override { return GetMidiChannel(); }
    void SetMuted(bool mute, bool withUndo, bool repaint) override;
    void SetMutedLook(bool muted) override { SetTrackSilenced(muted); }
    std::uint64_t GetLinkGroup() const override { return GetGroup(); }
    void SetLinkGroup(std::uint64_t linkGroup) override { SetGroup(linkGroup); }
    juce::Component* GetView() override { return this; }
    void SetClipSize(int width, int height) override { SetClipSize(width, height, true); }
    void SetLayer(std::int64_t layer) override;
    void SetLayer(int layer) override { KYRGuiObject::SetLayer(layer); }
    void LayoutButtons() override { LayoutTitleBar(); }
    void Repaint() override { Invalidate(); }
    bool SupportsClipEnvelopes() const override { return UsesEnvelopeEditor(); }
    void SetShownEnvelopeKind(std::int32_t envelopeKind) override { shownEnvelopeType = envelopeKind; }
    // The track lets go of the clip: it forgets the track without calling
    // back into it and drops the track's reference (freed when it was the last).
    void Release() override;
    bool HoldsTrackReference() const { return trackReference; }

    // ---- look: colours, caption, title bar, painting ----
    void InitLook();
    void LayoutTitleBar(int width);
    void UpdateMuteButton(bool muted);
    void ShowUnlinkButton(bool show);
    // Fade shapes of a track clip inside a rectangle (the kinds' PaintData).
    void PaintFades(juce::Graphics& graphics, int flags, const juce::Rectangle<int>& rect);
    // x positions of loop repetitions inside the visible range.
    int GetLoopPointPixels(std::vector<int>& list, const juce::Rectangle<int>& visible);
    void paint(juce::Graphics& graphics) override;
    bool GetTooltipText(POINT point, char* buffer) override;
    void UseTrackColor(bool withUndo, bool newUndoSet);
    void SetColorIndex(juce::Colour colour, bool withUndo, bool newUndoSet);
    const TClipColours& GetColours() const { return colours; }
    const TClipSkinColours& GetSkinColours() const { return skinColours; }
    GuiButton* GetTitleButton(int id) const;
    CClipTextPanel* GetCaption() const { return caption; }
    // The palette entry of the clip's current colour.
    int GetColourIndex() const { return colourIndex; }

    // ---- mouse and keys ----
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    bool HandleKey(bool up, int keyCode, int keyFlags, int reserved, const juce::KeyPress& key) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    int HitTestEditMode(POINT point, int flags);
    void UpdateCursor(int flags);
    void CachePosition();
    virtual void BeginEdit(int mode);
    POINT GetViewScroll() const;
    int GetEditMode() const { return editMode; }
    void SetEditMode(int mode) { editMode = mode; }
    const TClipDragRecord& GetDragRecord() const { return dragRecord; }
    const TClipGestureBegin& GetGestureBegin() const { return gestureBegin; }
    int GetCursorId() const { return cursorId; }
    int GetVerticalLock() const { return verticalLock; }
    bool resizing = false;

    // ---- playback and launch settings ----
    static int GetLaunchSnapCount(int index);
    void SetTriggerMode(std::int32_t mode, bool withUndo);
    void SetSnap(std::int32_t interval, bool useGlobal, bool withUndo);
    void SetControlMode(std::int32_t mode, bool withUndo);
    void SetPlayOnce(bool value, bool withUndo);
    int GetEffectiveSnap() const;

    // ---- menu commands ----
    virtual bool IsCommandEnabled(int commandId);
    virtual bool HandleMenuCommand(int commandId);
    void OnMenuComponentResult(int componentId, int value);
    // The right-click menu: built, shown at the mouse, its choice carried out.
    void ShowContextMenu();
    void BuildContextMenu(TClipMenu& menu);
    void DispatchContextMenuResult(TClipMenu& menu, int result);
    void OnMenuComponentChosen(int id, int value) override;
    CButtonRowComponent* GetMenuButtonRow() const { return menuButtonRow; }

    // ---- envelopes ----
    IClipEnvelopeEditor* GetEnvelopeEditor() const;
    virtual void ShowEnvelope(std::int32_t type);
    virtual void RealignEnvelope();
    void LayoutEnvelopeEditor(double length, int height, bool newTimeBase);
    virtual void ApplyEnvelopeShape(int shape, double amount);

    // ---- fields (read by the kinds and their undo records) ----
    std::int32_t fadeInLength = 0;
    std::int32_t fadeOutLength = 0;
    std::int32_t fadeInMs = 0;
    std::int32_t fadeOutMs = 0;
    std::int32_t key = 0;
    std::uint8_t keyExtra = 0;
    double tempo = 120.0;
    std::int32_t musicalScale = 0;
    std::int32_t colourIndex = 9;
    bool useTrackColour = true;
    // Launch settings of the performance panel.
    std::int32_t triggerMode = 0;
    std::int32_t snapInterval = 10;
    bool useGlobalSnap = true;
    std::int32_t controlMode = 0;
    bool loop = true;
    double playStartPosition = 0.0;
    std::int32_t playCursorX = -1;
    std::int32_t shownEnvelopeType = 0;
    TClipEditorViewA editorViewA;
    TClipEditorViewB editorViewB;
    std::int32_t librarySoundID = 0;
    char libraryName[kClipLibraryNameSize] = {};
    bool snapPointShown = false;
    std::int32_t splitLineX = -1;
    bool soundRestartPending = false;
    bool muteButtonShown = false;
    bool muteButtonShowsMuted = false;
    bool unlinkButtonShown = false;
    bool playButtonFlashing = false;
    juce::String playButtonImage{"clipPlay"};
    // The drag marks of a gesture in progress.
    bool dragMarkA = false;
    bool dragMarkB = false;

protected:
    // Title bar layout of the buttons and caption.
    virtual void LayoutTitleBar();
    // Sets the caption's text.
    void SetCaptionText(const juce::String& text);

    std::int32_t kind = kClipAudio;
    std::int32_t placement = kClipPlacedNowhere;
    bool detached = false;
    bool selected = false;
    bool recording = false;
    bool trackSilenced = false;
    bool frozen = false;
    bool locked = false;
    double snapPoint = 0.0;
    char name[kClipNameSize] = {};

    // The track's regions and its parents' summaries over the clip's times
    // (or a range), unless the clip lies elsewhere or the project is busy.
    void RefreshTrackRegions();
    void RefreshTrackRegions(double from, double to);

    TClipSkinColours skinColours;
    TClipColours colours;
    GuiButton* playButton = nullptr;
    GuiButton* loopButton = nullptr;
    GuiButton* unlinkButton = nullptr;
    GuiButton* muteButton = nullptr;
    CClipTextPanel* caption = nullptr;
    std::unique_ptr<IClipEnvelopeEditor> envelopeEditor;
    // The quick-fade row of the last clip menu (kept by the clip).
    CButtonRowComponent* menuButtonRow = nullptr;
    bool menuOpen = false;
    bool deliveredWhileOpen = false;

    // Gesture state.
    int editMode = 0;
    int dragState = 0;
    bool horizontalUnlocked = false;
    int verticalLock = 0;
    bool movedX = false;
    bool movedY = false;
    bool cloneDrag = false;
    bool bandStarted = false;
    bool pressed = false;
    POINT pressLocal{0, 0};
    POINT pressAbs{0, 0};
    POINT pressContent{0, 0};
    POINT pressDesktop{0, 0};
    POINT lastPointer{0, 0};
    std::uint32_t pressTrackID = 0;
    int cachedAbsX = 0;
    int cachedAbsY = 0;
    CTrack* cachedTrack = nullptr;
    int rememberedDropSlot = -1;
    int cursorId = 0;
    bool hover = false;
    TClipDragRecord dragRecord;
    TClipGestureBegin gestureBegin;

private:
    void ReleaseLook();
    void Construct();
    void HandleTitleButton(int id);
    void HandlePlayButton(bool press);
    // Leaves the clip's group in an undo set of that name, selected alone.
    void UnlinkWithUndo(const char* undoKey);
    void ApplyFadeLength(bool fadeIn, std::int32_t length);
    void SendNotice(int message, void* data);
    void SendCaretNotice(int x);
    void SendClickNotice(int message, int flags);
    void FinishGesture();
    double TrimTime(int pointerX);
    void ApplyEdgeGesture(int pointerX, bool apply);
    bool ClipCommandFocusRule(int commandId);
    void Register();
    void FinishConstruction();
    void JoinGroup(std::uint64_t groupKey);
    void LeaveGroup();
    void ObserveProject(bool observe);

    std::int32_t clipID = 0;
    CTrack* track = nullptr;
    IClipSlot* slot = nullptr;
    std::int32_t slotNumber = 0;
    std::int32_t laneID = -1;
    std::uint64_t group = 0;
    bool trackReference = false;
    bool observingProject = false;
    juce::String captionText;
};
