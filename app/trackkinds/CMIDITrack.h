// The MIDI track (kind 1): its MIDI clips play through an engine MIDI track
// into the instrument chain, then the instrument effects chain, then the
// track effects chain. It records from a MIDI input device (or all of them)
// on a channel (or all), or from the MIDI output of an effect, with record
// quantisation and scale snap. One file per concern: CMIDITrack.cpp (life,
// clips, state and undo, solo/mute, freeze, lanes, notifications),
// CMIDITrackArming.cpp (input, arming, arm menu, quantize), MidiTrackChunk.cpp
// (the "TrkM" record), InstrumentPresets.cpp (preset choice and its undo),
// InstrumentChains.cpp (the three chains and their parameter automation).
#pragma once

#include "CPCMAudTrack.h"
#include "TrackSettings.h"

#include "utilities/CUndoAtom.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CButtonRowComponent;
class CDropdownMenuComponent;
class CEffectChain;
class CMIDIClip;
class CMidiSound;
class CVyoCustomDropdown;
struct TAutomationMenuItem;

// The MIDI track's undoable state: the audio-path settings and four MIDI fields.
struct TMIDITrackState
{
    TrackSettings track;
    std::int32_t carriedValue = 0;
    // 1 when the instrument effects chain is absent.
    bool instrumentEffectsActive = true;
    std::int32_t recordQuantize = 0;
    bool scaleSnap = false;

    bool operator==(const TMIDITrackState&) const = default;
};

// 1149: a MIDI track was armed.
struct MidiTrackArmedNotice
{
    std::int32_t trackNumber;
    std::int32_t device;
    std::int32_t channel;
};

// The identity of an instrument preset on a track.
struct TInstrumentPresetBlock
{
    std::string category;
    std::string name;
    std::string iconName;
    std::string trackName;
    std::int32_t sourceKind = 0;
    std::int32_t locationKind = 0;

    bool operator==(const TInstrumentPresetBlock&) const = default;
};

// An automated instrument parameter (19.115 lists).
struct TAutomatedParam
{
    std::int32_t chainKind = 0;
    std::int32_t effectIndex = 0;
    std::int32_t parameter = 0;
    CTrackEnvelope* envelope = nullptr;
};

class CMIDITrack : public CPCMAudTrack
{
public:
    static constexpr int kInstrumentButtonID = 10;
    static constexpr int kInstrumentArrowID = 11;
    // Chain kinds.
    static constexpr int kChainTrack = 2;
    static constexpr int kChainInstruments = 3;
    static constexpr int kChainInstrumentEffects = 4;
    static constexpr int kChainNone = 10;
    // The ring-out time of the instruments after monitoring ends (ms).
    static constexpr double kEffectTailMs = 10000.0;

    CMIDITrack();
    CMIDITrack(const CMIDITrack& source);
    ~CMIDITrack() override;

    // ---- track operations ----
    CTrack* Clone() const override { return new CMIDITrack(*this); }
    // An added-effect undo record per effect of the chain (a duplicate's undo).
    void AddEffectsUndo() override;
    CTrack* Duplicate(int position, CTrack* parent) override;
    bool AddClip(ITrackClip* clip, double startTime, bool withUndo, int laneIndex) override;
    void RemoveClip(ITrackClip* clip, bool withUndo) override;
    std::vector<ITrackClip*> GetClipsInRange(double from, double to) override;
    std::vector<std::pair<double, ITrackClip*>> GetClipsInRange(double from, double to, bool includeMuted);
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;
    void SnapshotState() override { SaveUndoState(); }
    bool AddStateUndo(bool newSet, const char* undoKey, int force) override { return AddUndo(newSet, undoKey, force != 0); }
    void SetSelected(bool isSelected) override;
    bool IsRecordable() const override { return true; }
    void ToggleRecordArm() override { ToggleArm(); }
    void SetMonitoring(bool on, bool withUndo) override;
    void SetIcon(const char* image, bool withUndo) override;
    bool Chill(bool withUndo) override;
    bool ThawOut(bool withUndo, bool deleteFile) override;
    int Bounce(int withUndo) override;
    bool HasRecordingClip() const override { return recordingClipOpen; }
    void OnDelete(bool withUndo) override;
    void OnUnDelete() override;
    bool CanAdoptChild(const CTrack* child) const override;
    bool IsCommandAvailable(int commandID) override;
    bool OnCommand(int commandID) override;
    void SetLaneMidiChannel(int index, int channel, bool withUndo) override;
    void SetActiveLane(int lane) override;
    bool SupportsInput() const override { return true; }
    bool AcceptsClips() const override { return true; }
    void RefreshEffectNames() override;
    std::string GetMenuHelpTopic() const override { return "track-right-click-commands-virtual-instrument-track"; }
    std::string GetHelpTopic() const override { return "virtual-instrument-midi-track"; }
    std::string GetHelpLinkKey() const override { return "help.instTracks"; }
    GuiButton* CreateInstrumentButton() override;
    GuiButton* CreateInstrumentArrowButton() override;
    juce::Colour GetDefaultColour() const override;
    void SetSolo(bool on, bool followParent, bool withUndo) override;
    void SetMute(bool on) override;
    bool ArmTrack(int inputDevice, int channel) override;
    bool ArmTrackFromEffect(std::int32_t effectID, int channel, bool search) override
    {
        return ArmForEffect(effectID, channel, search);
    }
    bool DisarmTrack() override;

    // ---- a recording of the transport (CMIDITrackRecording.cpp) ----
    // A clip "NN name" showing the notes being recorded into this sound at a
    // real time on a take lane (a lane past the last is added with the MIDI
    // channel of the lane before it); the first clip of a recording prepares
    // the lanes for the record mode.
    bool BeginRecordingClip(CMidiSound* sound, double startReal, int lane, int number);
    // The recording clip of this finished sound becomes a normal clip of the
    // track, added with undo (muted with undo when asked) and selected. The
    // track takes over the caller's reference on the sound.
    bool FinishRecordingClip(CMidiSound* sound, bool mute);
    // The recording clip of this sound goes without undo (the caller keeps its reference).
    void DropRecordingClip(CMidiSound* sound);
    ITrackClip* FindClipOfSound(const CMidiSound* sound) const;
    void GetInputName(char* buffer, int size) const override;
    int GetInputDevice() const override { return midiInputDevice; }
    int GetInputChannels() const override { return midiInputChannel; }
    bool OnArmMenuCommand(int commandID) override { return ProcessArmMenu(commandID, IsArmed(), true); }
    void FillArmMenu(VyoPopupMenu& menu) override;
    void FillQuantizeMenu(VyoPopupMenu& menu) override { FillRecordQuantizeMenu(menu); }
    bool OnQuantizeCommand(int commandID) override { return SetRecordQuantizeByCommand(commandID); }
    void OnMenuComponentCommand(int id, int value) override;
    void handleAsyncUpdate() override;
    void UpdateTrackUndo(std::int64_t undoSet, std::int64_t recordID) override;

    // ---- engine ----
    void InitEngineTrack();
    CEffectChain* GetInstrumentChain() const;
    CEffectChain* GetInstrumentEffectsChain() const;
    // Resets the sounding voices of the engine track and the instruments (all notes off).
    void SilenceInstruments();
    // Sets (clears) the frozen flag of the engine track and its instrument part.
    void RaiseEngineFlag(bool on);
    void LowerEngineFlag(bool on);
    bool HasUnrenderableInstrument() const;

    // ---- state and undo ----
    void SaveUndoState();
    bool AddUndo(bool newSet, const char* undoKey, bool force);
    void UpdateUndoAfterState(std::int64_t recordID);
    TMIDITrackState CaptureState() const;
    void ApplyState(const TMIDITrackState& state);
    const TMIDITrackState& GetLastState() const { return lastState; }

    // ---- take lanes ----
    void SetLaneChannel(int laneIndex, int channel, bool withUndo);
    void SetCurrentLane(int index);
    // The engine track's channel for the current lane (-1 none).
    int GetEngineLaneChannel() const;

    // ---- input and arming (CMIDITrackArming.cpp) ----
    bool ArmForEffect(std::int32_t effectID, int channel, bool search);
    void ToggleArm();
    int GetInputChannel() const { return midiInputChannel; }
    void UpdateArmDisplay(bool armed, GuiButton* armBtn, GuiButton* chooserBtn, bool log);
    // One chosen arm-menu item; false when not handled. cleanUp frees the menu's parts.
    bool ProcessArmMenuItem(int id, bool armed, bool cleanUp);
    bool ProcessArmMenu(int id, bool armed, bool cleanUp);
    // The arm menu's parts while it is built or shown.
    CDropdownMenuComponent* GetArmDeviceDropdown() const { return armDeviceDropdown.get(); }
    CDropdownMenuComponent* GetArmQuantizeDropdown() const { return armQuantizeDropdown.get(); }
    CButtonRowComponent* GetArmChannelRow(int row) const { return row == 0 ? armChannelRow1.get() : armChannelRow2.get(); }
    CButtonRowComponent* GetArmRecordModeRow() const { return armRecordModeRow.get(); }
    void FreeArmMenuParts();
    void FillRecordQuantizeMenu(VyoPopupMenu& menu);
    bool SetRecordQuantizeByCommand(int commandID);
    static int QuantizeLevelOfCommand(int commandID);
    static int CommandOfQuantizeLevel(int level);
    bool SetRecordQuantize(int level);
    void SetScaleSnap(bool on, bool withUndo);
    const std::string& GetArmTooltip() const { return armTooltip; }
    const std::string& GetArmSuffix() const { return armSuffix; }
    juce::Colour GetArmCaptionColour() const { return armCaptionColour; }
    // The arm menu's items as built (ids and texts) for the menu and its tests.
    struct ArmMenuEntry
    {
        int id = 0;
        std::string text;
        bool ticked = false;
        bool separator = false;
        bool heading = false;
    };
    std::vector<ArmMenuEntry> BuildArmMenuEntries(bool withQuantize, bool withRecordMode, bool withPerformance) const;

    // ---- instrument choice (InstrumentPresets.cpp) ----
    bool ChangeSynthPreset(const char* category, const char* presetName, int locationKind, int sourceKind,
                           const char* icon, const char* newTrackName, bool withUndo, bool startUndoSet,
                           bool dontLoad);
    TInstrumentPresetBlock GetPresetBlock() const;
    bool RemoveInstrumentWithUndo(int index);
    void ShowInstrumentEditors();
    void CloseInstrumentEditors();
    void ShowInstrumentEffectEditors();
    void CloseInstrumentEffectEditors();
    // Opens the chooser through the registered chooser service, or closes it.
    void ShowChangeInstrumentDialog(bool useViewMode, int viewMode);
    bool IsChooserOpen() const { return chooserOpen; }
    // The rectangle a newly opened chooser takes (screen pixels; header at headerLeft/Top/Width).
    TTrackRect PlaceChooser(int headerLeft, int headerTop, int headerWidth, bool& newlyPlaced);

    // ---- chains and parameter automation (InstrumentChains.cpp) ----
    CEffectChain* GetChainByIndex(int index);
    CEffectChain* GetChainOfKind(int chainKind);
    static int GetChainKindForIndex(int index);
    CAudioEffect* GetEffectOfKind(int chainKind, int index);
    // Instruments (3) and instrument effects (4) too, so their lanes' undo records find them.
    CAudioEffect* GetAutomatedEffect(int type, int effectIndex) override;
    CAudioEffect* GetEffectAtFlat(int position, CEffectChain** chain);
    int GetChainKindOfEffect(CAudioEffect* effect);
    int GetEffectIndex(const CAudioEffect* effect) const override;
    CAudioEffect* GetEffectByID(std::int32_t effectID) override;
    int GetEffectIndexByID(std::int32_t effectID) const override;
    std::int32_t GetEffectIDAt(int index, int chainKind);
    CTrackEnvelope* GetParamEnvelope(int chainKind, int effectIndex, int parameter, bool create);
    std::vector<TAutomatedParam> GetAutomatedParams(bool onlyDefaults);
    bool WriteParamAutomation(CAudioEffect* effect, int parameter, double timeMs, double value, bool holdPrevious,
                              bool withUndo);
    void ClearParamAutomation(bool withUndo);
    // Point-added undo records of every instrument and instrument effect envelope (after the base's).
    void RecordAutomationForUndo() override;
    bool OnEffectDelete(CAudioEffectV2* effect, bool withUndo) override;
    int FindLaneForParam(CAudioEffect* effect, int parameter);
    void SetAutomationLaneTargetByEffect(CAudioEffect* effect, int parameter, int laneIndex, bool withUndo);
    bool HandleAutomationCommand(int data1, int data2, int data3, int laneIndex);
    // A lane's target menu: the base's targets, a section for the instruments and one for the
    // instrument effects, the mapped parameters of all three chains and the help item.
    std::vector<TAutomationMenuItem> BuildInstrumentAutomationMenu(int laneIndex);
    void FillAutomationMenu(CVyoCustomDropdown& dropdown, int laneIndex) override;
    bool OnAutomationMenuChoice(int kindValue, int effectIndex, int parameter, int laneIndex) override;
    void CloseEffectDialogs() override;
    int GetTargetKindOfChain(int chainNumber) const override;
    int GetEffectAutomationType(const CAudioEffect* effect) const override;
    bool SupportsLaneTargetType(int type) const override
    {
        return type == kAutoInstrument || type == kAutoInstrumentEffect || CPCMAudTrack::SupportsLaneTargetType(type);
    }

    // ---- merging (ClipMergeMidi.cpp) ----
    // One new clip that plays what the clips (of this track, the first the
    // reference) play; null for none. selection loses the merged clips.
    CMIDIClip* MergeClips(const std::vector<CMIDIClip*>& clipsToMerge, std::vector<ITrackClip*>* selection,
                          bool selectAndAdd, bool removeMerged);

    // ---- file chunk (MidiTrackChunk.cpp) ----
    bool Save(CRIFF* riff) override;
    bool Load(CRIFF* riff) override;
    bool SaveAs(CRIFF* riff, bool asTemplate);

    // ---- fields ----
    char presetCategory[260] = {};
    char presetName[260] = {};
    std::int32_t presetSourceKind = 0;
    std::int32_t presetLocationKind = 0;
    bool chooserOpen = false;
    TTrackRect chooserRect{};
    double chooserSplit = 0.55;
    std::uint8_t chooserViewMode = 0;
    std::string chooserSearch;
    bool chooserStateKept = false;
    std::int32_t midiInputDevice = -1;
    std::int32_t midiInputChannel = -1;
    bool inputIsEffect = false;
    std::int32_t inputEffectID = 0;
    bool pendingEffectInput = false;
    std::int32_t pendingEffectChannel = 0;
    std::int32_t recordQuantize = 0;
    std::int32_t lastRecordQuantize = 0;
    bool scaleSnap = false;
    std::int32_t carriedValue = 0;
    std::int32_t drumMapIndex = -1;
    bool recordingClipOpen = false;
    // The recording of the transport running over the track: its sound and clip.
    CMidiSound* midiRecordingSound = nullptr;
    ITrackClip* midiRecordingClip = nullptr;
    bool recordingFirstTake = false;
    // The frozen file was present when the track was loaded.
    bool frozenFilePresent = false;
    std::vector<bool> frozenInstrumentStates;
    std::vector<bool> frozenInstrumentEffectStates;
    std::atomic<bool> deferredQuantizePending{false};
    std::atomic<std::int32_t> deferredQuantizeLevel{0};
    // The input device name as the file held it, written back while no device of that name is here.
    std::string storedDeviceName;
    std::int32_t currentLane = 0;
    std::string armTooltip;
    std::string armSuffix;
    juce::Colour armCaptionColour{0xFFFFFFFF};
    std::unique_ptr<CDropdownMenuComponent> armDeviceDropdown;
    std::unique_ptr<CButtonRowComponent> armChannelRow1;
    std::unique_ptr<CButtonRowComponent> armChannelRow2;
    std::unique_ptr<CButtonRowComponent> armRecordModeRow;
    std::unique_ptr<CDropdownMenuComponent> armQuantizeDropdown;

protected:
    TMIDITrackState lastState;

private:
    void InitOwnDefaults();
    void ArmDisplaySteps(bool ok);
    void DisarmDisplaySteps();
    void SaveFrozenStates();
    void RestoreFrozenStates();
    std::string SourceText() const;
    std::string ChannelText() const;
    void SwitchEffectsForSave(bool preFreeze);
};

// The undo record of a MIDI track's state; finds its track by trackID.
class CMIDITrackUndo : public CUndoAtom
{
public:
    CMIDITrackUndo(std::uint32_t trackID, const TMIDITrackState& before, const TMIDITrackState& after)
        : m_trackID(trackID), m_before(before), m_after(after)
    {
    }
    CUndoAtom* Clone() override { return new CMIDITrackUndo(*this); }
    void Apply(bool redo) override;
    const TMIDITrackState& Before() const { return m_before; }
    const TMIDITrackState& After() const { return m_after; }
    void SetAfter(const TMIDITrackState& after) { m_after = after; }
    std::uint32_t GetTrackID() const { return m_trackID; }

private:
    std::uint32_t m_trackID;
    TMIDITrackState m_before;
    TMIDITrackState m_after;
};

// The undo record of a preset change: the identity before and after.
class CPresetChangeUndo : public CUndoAtom
{
public:
    CPresetChangeUndo(std::uint32_t trackID, const TInstrumentPresetBlock& before, const TInstrumentPresetBlock& after,
                      bool dontLoad)
        : m_trackID(trackID), m_before(before), m_after(after), m_dontLoad(dontLoad)
    {
    }
    CUndoAtom* Clone() override { return new CPresetChangeUndo(*this); }
    void Apply(bool redo) override;
    const TInstrumentPresetBlock& Before() const { return m_before; }
    const TInstrumentPresetBlock& After() const { return m_after; }

private:
    std::uint32_t m_trackID;
    TInstrumentPresetBlock m_before;
    TInstrumentPresetBlock m_after;
    bool m_dontLoad;
};
