// The audio track (kind 0): plays its audio clips through its engine track,
// records from one channel (or both) of a recording device of the current
// driver or from the output of an effect, monitors its input and can show a
// tuner in its fader. Its file chunk is "TrkA" (CAudioTrackChunk.cpp), its
// input choice and arming CAudioTrackArming.cpp.
#pragma once

#include "CPCMAudTrack.h"
#include "TrackSettings.h"

#include "utilities/CUndoAtom.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CButtonRowComponent;
class CDropdownMenuComponent;
class CPCMSound;
class CSliderMenuComponent;
class GuiButton;
class GuiSimpleMeter;
class IAudioTrackClip;

// The audio track's undoable state: the audio-path settings and its input.
struct TAudioTrackState
{
    TrackSettings track;
    // The mixer's driver type when the engine track is armed, else 0.
    std::int32_t driverType = 0;
    bool monitoring = false;
    bool tunerShown = false;
    std::int32_t inputDevice = -1;
    std::int32_t inputChannel = 2;

    bool operator==(const TAudioTrackState&) const = default;
};

// 1147: a track was armed on an input.
struct TrackArmedNotice
{
    std::int32_t trackNumber;
    std::int32_t device;
    std::int32_t channel;
};
// 1007: a control of the track moved.
struct TrackControlNotice
{
    std::int32_t controlID;
    double level;
};

class CAudioTrack : public CPCMAudTrack
{
public:
    static constexpr int kMonitorButtonID = 16;
    static constexpr int kTunerButtonID = 17;

    CAudioTrack();
    CAudioTrack(const CAudioTrack& source);
    ~CAudioTrack() override;

    // ---- track operations ----
    CTrack* Clone() const override { return new CAudioTrack(*this); }
    // An added-effect undo record per effect of the chain (a duplicate's undo).
    void AddEffectsUndo() override;
    CTrack* Duplicate(int position, CTrack* parent) override;
    bool AddClip(ITrackClip* clip, double startTime, bool withUndo, int laneIndex) override;
    void RemoveClip(ITrackClip* clip, bool withUndo) override;
    std::vector<ITrackClip*> GetClipsInRange(double from, double to) override;
    // The clips of the range with their start as sort value (muted ones only when asked).
    std::vector<std::pair<double, ITrackClip*>> GetClipsInRange(double from, double to, bool includeMuted);
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;
    void SnapshotState() override { SaveUndoState(); }
    bool AddStateUndo(bool newSet, const char* undoKey, int force) override { return AddUndo(newSet, undoKey, force != 0); }
    bool IsRecordable() const override { return true; }
    void ToggleRecordArm() override { ToggleArm(); }
    void SetMonitoring(bool on, bool withUndo) override;
    bool Chill(bool withUndo) override;
    bool HasRecordingClip() const override { return recordingClip != nullptr; }
    void SetHeight(int height, bool force) override;
    void OnDelete(bool withUndo) override;
    void OnUnDelete() override;
    bool IsCommandAvailable(int commandID) override;
    bool OnCommand(int commandID) override;
    bool SupportsInput() const override { return true; }
    bool AcceptsClips() const override { return true; }
    std::string GetMenuHelpTopic() const override { return "track-right-click-commands-audio-track"; }
    std::string GetHelpTopic() const override { return "audio-track"; }
    std::string GetHelpLinkKey() const override { return "help.audioTracks"; }
    void CreateTrackGui() override;
    bool ArmTrack(int inputDevice, int channel) override;
    bool ArmTrackFromEffect(std::int32_t effectID, int channel, bool search) override { return ArmForEffect(effectID, channel, search); }
    bool DisarmTrack() override;
    void GetInputName(char* buffer, int size) const override;
    int GetInputDriverType() const override { return inputDriverType; }
    int GetInputDevice() const override { return inputDevice; }
    int GetInputChannels() const override { return inputChannel; }

    // ---- state and undo ----
    void SaveUndoState();
    bool AddUndo(bool newSet, const char* undoKey, bool force);
    void UpdateUndoAfterState(std::int64_t recordID);
    // A drag's later steps refresh the after-state of the record its first step pushed.
    void UpdateTrackUndo(std::int64_t undoSet, std::int64_t recordID) override;
    TAudioTrackState CaptureState() const;
    void ApplyState(const TAudioTrackState& state);
    const TAudioTrackState& GetBeforeState() const { return beforeState; }

    // ---- input, arming, monitoring ----
    bool ResolveInput(int& device, int& channel);
    bool ArmForEffect(std::int32_t effectID, int channel, bool search);
    void ToggleArm();
    bool IsArmedFlag() const { return armedFlag; }
    double GetRecordingInputLevel(int device, int channel);
    void SetRecordingInputLevel(double level, bool updateFader);
    double GetInputLevel() const { return inputLevel; }
    bool IsInputLevelReadable() const { return inputLevelReadable; }
    const std::string& GetArmTooltip() const { return armTooltip; }
    // The fader controls the volume (not the input level).
    bool IsFaderOnVolume() const;

    // ---- the arm menu's choices ----
    // One chosen item (value: the slider's 0..100); false when not handled.
    bool ProcessArmMenuItem(int id, double value);
    bool OnArmMenuCommand(int commandID) override;

    // ---- the arm menu (AudioArmMenu.cpp) ----
    // What the menu shows for the track's input as it stands.
    struct ArmMenuModel
    {
        struct Entry
        {
            int id = 0;
            std::string text;
            int channels = 0;
            bool selected = false;
            bool separator = false;
            bool heading = false;
        };
        std::vector<Entry> sources;
        int selectedID = 0;
        // The current source's channel count (2 for an effect) and channel.
        int channels = 0;
        int channel = 2;
        bool anySource = false;
        std::string stereoCaption, leftCaption, rightCaption;
        bool stereoEnabled = false, leftEnabled = false, rightEnabled = false;
        bool stereoTicked = false, leftTicked = false, rightTicked = false;
        bool sliderVisible = false;
        double sliderValue = 0.0;
        // The current device (-1: none or an effect source).
        int device = -1;
    };
    ArmMenuModel DescribeArmMenu();
    void FillArmMenu(VyoPopupMenu& menu) override;
    void FillArmMenu(VyoPopupMenu& menu, bool withMonitor, bool withRecordModes, bool withPerformance);
    // A result of the menu: above 0 a chosen item, 0 or less the menu closed without one.
    bool ProcessArmMenu(int id, bool cleanUp);
    void OnMenuComponentCommand(int id, int value) override;
    void FreeArmMenuParts();
    // The channel row's meters follow the menu's current source.
    void FeedArmChannelMeters(const ArmMenuModel& m);
    CDropdownMenuComponent* GetArmDeviceDropdown() const { return armDeviceDropdown.get(); }
    CButtonRowComponent* GetArmChannelRow() const { return armChannelRow.get(); }
    CButtonRowComponent* GetArmRecordModeRow() const { return armRecordModeRow.get(); }
    CSliderMenuComponent* GetArmLevelSlider() const { return armLevelSlider.get(); }
    // The live meters beside the stereo, left and right buttons (null without input meters).
    GuiSimpleMeter* GetArmChannelMeter(int index) const;

    // ---- merging (ClipMergeAudio.cpp) ----
    // One new clip of a file rendered from the clips of this track (the first
    // names the place); null when nothing was merged. On failure or cancel
    // the clips, their mutes and files are as they were and no file is left.
    ITrackClip* MergeClips(const std::vector<ITrackClip*>& clipsToMerge, std::vector<ITrackClip*>* selection,
                           bool addToTrack, bool removeSources);
    // The merge file's name: "<folder>Merge Clip <number>.wav", the number text one safe name part.
    static std::string MergeFilePath(const std::string& folder, const char* numberText);

    // ---- a recording of the transport (CAudioTrackRecording.cpp) ----
    // A clip showing the growing recording of this sound at a real time on a
    // take lane (a lane past the last is added); the first clip of a
    // recording prepares the lanes for the record mode.
    bool BeginRecordingClip(CPCMSound* sound, double startReal, int lane);
    // The recording clip of this ended sound becomes a normal clip of the
    // track, added with undo (muted with undo when asked) and selected. The
    // track takes over the caller's reference on the sound.
    bool FinishRecordingClip(CPCMSound* sound, bool mute);
    // The recording clip of this sound goes without undo (the caller keeps its reference).
    void DropRecordingClip(CPCMSound* sound);
    // The recording clip of this sound shows this length.
    void GrowRecordingClip(CPCMSound* sound, double lengthMs);
    // The clip of the track holding this sound, or null.
    ITrackClip* FindClipOfSound(const CPCMSound* sound) const;

    // ---- tuner ----
    void SetTunerShown(bool on, bool withUndo);
    bool IsTunerShown() const;
    // The tuner shown or hidden, or input monitoring switched, on each track
    // whose state differs: one undo step over all of them.
    static void ShowTunerOn(const std::vector<CAudioTrack*>& tracks, bool show);
    static void SetMonitoringOn(const std::vector<CAudioTrack*>& tracks, bool on);
    // The selected audio tracks, with this one added when it is not among them.
    std::vector<CAudioTrack*> SelectedAudioTracksWithThis();

    // ---- file chunk ----
    bool Save(CRIFF* riff) override;
    bool Load(CRIFF* riff) override;
    // A template is written without clips and unfrozen.
    bool SaveAs(CRIFF* riff, bool asTemplate);

    // ---- fields ----
    // The input device's name as the file held it, written back while no device of that name is here.
    std::string storedDeviceName;
    CPCMSound* recordingSound = nullptr;
    ITrackClip* recordingClip = nullptr;
    // The take flag of the recording running over the track (its first pass).
    bool recordingFirstTake = false;
    bool armedFlag = false;
    std::int32_t inputDriverType = 0;
    std::int32_t inputDevice = -1;
    std::int32_t inputChannel = 2;
    double inputLevel = 1.0;
    bool inputLevelReadable = true;
    std::string recordEffectName;
    std::string armTooltip;
    std::unique_ptr<CDropdownMenuComponent> armDeviceDropdown;
    std::unique_ptr<CButtonRowComponent> armChannelRow;
    std::unique_ptr<CButtonRowComponent> armRecordModeRow;
    std::unique_ptr<CSliderMenuComponent> armLevelSlider;
    bool armMenuMetering = false;
    // The channel row's meters, owned by the row: stereo, left, right.
    GuiSimpleMeter* armChannelMeters[3] = {nullptr, nullptr, nullptr};
    std::unique_ptr<GuiButton> monitorButton;
    std::unique_ptr<GuiButton> tunerButton;
    // Tuner shown while no fader exists to hold it (tests without views).
    bool tunerWithoutFader = false;
    // The frozen file was present when the track was loaded.
    bool frozenFilePresent = false;

protected:
    TAudioTrackState beforeState;

private:
    void InitMembers();
    void MakeEngineTrack();
    void SetMonitorImage(bool monitoring);
    // Applies the monitoring switch on the engine track (hold value, buttons).
    void SwitchMonitoring(bool on);
    // The engine track takes the resolved input when it is neither armed nor primed.
    void GiveInputToEngine();
    // A chosen input on an unarmed track; the engine track takes it when it listens.
    void StoreInputWithoutArming(int device, int channel);
    void AfterArm(bool ok, bool fromEffect);
    void AfterDisarm(bool ok);
    void ShowArmButtons(bool show);
    std::string ChannelWord(int channel) const;
};

// The undo record of an audio track's state; finds its track by trackID.
class CAudioTrackUndo : public CUndoAtom
{
public:
    CAudioTrackUndo(std::uint32_t trackID, const TAudioTrackState& before, const TAudioTrackState& after)
        : m_trackID(trackID), m_before(before), m_after(after)
    {
    }
    CUndoAtom* Clone() override { return new CAudioTrackUndo(*this); }
    void Apply(bool redo) override;
    const TAudioTrackState& After() const { return m_after; }
    void SetAfter(const TAudioTrackState& after) { m_after = after; }
    std::uint32_t GetTrackID() const { return m_trackID; }

private:
    std::uint32_t m_trackID;
    TAudioTrackState m_before;
    TAudioTrackState m_after;
};
