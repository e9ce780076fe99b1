// What the clips, the MIDI clips, the audio clip commands and the track
// automation reach of the running program, over the project object, the
// engine, the project editor (over the track list), the ruler's markers, the clip
// groups and the undo manager. The program model installs them once and
// removes them in reverse order. Parts of the program not built here (the
// performance panel, the details panel, the sound library, the preferences
// pages) answer the value each interface documents for "none".
#pragma once

#include "AudioClipCommands.h"
#include "AudioClipServices.h"
#include "AutomationServices.h"
#include "CGroupManager.h"
#include "ClipDrag.h"
#include "ClipServices.h"
#include "ClipViewServices.h"
#include "MidiClipServices.h"
#include "ProgramAutomationHosts.h"
#include "SoundLibraryPageService.h"

#include "utilities/CUndoSetFreezer.h"
#include "utilities/Observer.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CClip;
class CPCMMixer;
class CProject;
class CProjectEditor;
class CRulerMarkers;
class CUndoMgr;
class IProjectWindowPanes;
namespace transport
{
class SectionRange;
}

namespace pvmodel
{
// Every undo record made while it lives goes into one set with the name of a language key.
class FrozenUndoSet
{
public:
    FrozenUndoSet(CUndoMgr& undo, const char* key);

private:
    static std::string LoadedName(const char* key);
    CUndoSetFreezer freezer;
};

class ClipServicesBase
{
public:
    ClipServicesBase(CProject& project, CPCMMixer* mixer, CProjectEditor& editor);

protected:
    // The window's panes (none before the window exists or in a model without one).
    IProjectWindowPanes* Panes() const;
    template <class Host>
    Host* WindowAs() const
    {
        return dynamic_cast<Host*>(Panes());
    }
    bool EnginePlaying() const;
    bool EngineRecording() const;
    void StopEngine();
    int TrackIndexOf(const CTrack* track) const;

    CProject& project;
    CPCMMixer* mixer;
    CProjectEditor& editor;
};

// The project's side of every clip: selection, snapping, refreshes, and the
// observer that turns a clip's gestures (click, caret, drag, delete key) into
// the editor's operations.
class ClipProjectServices : public ClipServicesBase, public IClipProjectServices, public Observer
{
public:
    using ClipServicesBase::ClipServicesBase;

    std::int32_t GetCurrentEnvelopeType() const override;
    bool IsInBulkUpdate() const override { return false; }
    void DeselectClip(CClip* clip) override;
    void SelectClipUnderTrack(CClip* clip, CTrack* track) override;
    std::int32_t GetDetailsClipID() const override;
    bool ShowsMediaStart() const override { return false; }
    double SnapTime(double time) override;
    void RefreshClipLockView(CTrack& track) override;
    void RefreshClipViews(CTrack& track) override;
    Observer* GetClipObserver() override { return this; }

    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

private:
    void OnClick(CClip& clip, int flags, bool ctrlClickOnSelected);
    void OnCaret(CClip& clip, int x, int laneIndex);
    void OnDrag(const TClipDragRecord& record);
};

// The clips the transport plays (launched clips, previews) and its position.
class ClipTransport : public ClipServicesBase, public IClipTransport
{
public:
    using ClipServicesBase::ClipServicesBase;

    void AddPlayingClip(CClip* clip) override;
    void RemovePlayingClip(CClip* clip) override;
    bool HoldsPlayingClip(const CClip* clip) const override;
    double GetRealPlayPosition() const override;

private:
    std::vector<CClip*> playing;
};

// The time grid a clip drag snaps to: the window's ruler, to the nearest line.
class ClipDragGrid : public IClipDragGrid
{
public:
    explicit ClipDragGrid(IAutomationTimeGrid& ruler) : ruler(ruler) {}
    bool IsSnapOn() const override { return ruler.IsSnapOn(); }
    double SnapRealTime(double realTime) const override;

private:
    IAutomationTimeGrid& ruler;
};

// The arrangement's operations on the clip selection that the clip's
// gestures, buttons and menus drive.
class ClipEditProject : public ClipServicesBase, public IClipEditProject
{
public:
    ClipEditProject(CProject& project, CPCMMixer* mixer, CProjectEditor& editor,
                    transport::SectionRange& loop, CClipGroupManager& groups);

    void SelectClipAlone(CClip& clip, bool selectTrack) override;
    void SelectClip(CClip& clip, bool keepOthers) override;
    std::vector<CClip*> GetSelectedClips() const override;
    void MuteSelectedClips(bool mute) override;
    void LockSelectedClips(bool lock) override;
    void UpdateAutoCrossfades(CTrack* track, double from, double to) override;
    void RefreshViews() override;
    void RefreshClipGroups() override { RefreshViews(); }
    std::uint64_t NewClipGroupKey() override;
    void ResizeSelectedClips(int mode, double delta, bool startSet, bool apply) override;
    bool SelectInRect(const TClipSelectRect& rect, int phase) override;
    void ClearSelectionRect() override;
    bool IsSelectionRectActive() const override;
    bool CloneSelectedClips() override { return false; }
    void SplitSelectedClips() override;
    bool IsTimeRangeSelected(bool panel) const override;
    bool GetTimeSelection(double& start, double& end) const override;
    POINT GetViewScroll(bool slot) const override;
    bool IsTransportPlaying() const override { return EnginePlaying(); }
    void StopTransport() override { StopEngine(); }
    void MovePlaybackIndicatorToCaret(bool snapToGrid) override;
    bool IsSnapOn() const override;
    void SuspendSnapForModifiers(int flags) override;
    void ClearTemporarySnap() override { SuspendSnapForModifiers(0); }
    void FlashSnapButton() override {}
    bool IsDragOverArrangement() const override { return true; }
    bool GetTrackBodyAbsX(CTrack* track, int& x) const override;
    int GetClipLaneIndex(const CClip& clip) const override;

    void ShowDetailsClipPage(bool) override {}
    bool FocusedDetailsPage(int, bool&) const override { return false; }
    bool HasSelectedAutomationRanges() const override { return false; }
    bool HasSomethingToDelete() const override;
    void CutSelection() override { RunEditCommand(kCutCommand); }
    void CopySelection() override { RunEditCommand(kCopyCommand); }
    void CropSelection() override { RunEditCommand(kCropCommand); }
    void DeleteSelection() override;
    void SetLoopToTrim() override;
    void MergeSelectedClips() override;
    void ResetCropOnSelectedClips() override;
    void ProcessEnvelopeSelectedRanges(int, double) override {}
    void RemoveClip(CClip& clip) override;
    bool AddClipToTrack(CTrack& track, CClip& clip, double start, int laneIndex) override;
    int GetCurrentCommandID() const override { return 0; }
    int GetRowDistance(const CClip& clip) const override;
    bool HasSelectedAutomationRegions() const override { return false; }
    void ClearGroupRemap() override { remap.clear(); }
    std::uint64_t RemapGroup(std::uint64_t oldGroup) override;
    void HideTimeSelections() override;
    int GetPerformanceSet(const CClip&) const override { return -1; }
    CTrack* FindTrackNearY(int y, int trackKind, bool bothWays) override;
    CTrack* AddTrackOfKind(int trackKind) override;
    bool FindTrackForRow(CTrack* anchor, int anchorLane, int rows, CTrack*& track, int& lane) override;
    CTrack* FindTrackByID(std::uint32_t id) override;
    int GetTakeLaneAtY(CTrack& track, int y) override;
    int GetTrackAreaTop() const override;
    void SelectPastedClips(const std::vector<CClip*>& clips) override;
    void MoveCaret(double adjustedTime) override;
    void RecordSelectionUndo(int kind) override;
    void ShowSoundTab(CClip& clip) override;

    // The main window's Edit menu commands.
    static constexpr int kCutCommand = 12002;
    static constexpr int kCopyCommand = 12003;
    static constexpr int kCropCommand = 12005;

private:
    void RunEditCommand(int commandId);

    transport::SectionRange& loop;
    CClipGroupManager& groups;
    std::map<std::uint64_t, std::uint64_t> remap;
};

// The ruler's markers as the clips' splitting reaches them.
class ClipMarkers : public IClipMarkers
{
public:
    explicit ClipMarkers(CRulerMarkers& markers) : markers(markers) {}
    int FindMarkerAt(double time) const override;
    void AddMarker(double time, const char* name, std::uint32_t colour) override;
    void TouchMarker(int index) override;

private:
    CRulerMarkers& markers;
};

// The project, transport and editors as a MIDI clip reaches them.
class MidiClipHost : public ClipServicesBase, public IMidiClipHost
{
public:
    using ClipServicesBase::ClipServicesBase;

    IClipSlot* FindSlot(std::int32_t) override { return nullptr; }
    bool IsSaveCancelled() override { return false; }
    void RefreshEditor() override;
    void ShowInSoundTab(CClip* clip) override;
    bool IsTransportPlaying() override { return EnginePlaying(); }
    bool IsTransportRecording() override { return EngineRecording(); }
    void StopTransport() override { StopEngine(); }
    bool IsPlayingInPanel(CClip*) override { return false; }
    bool TryLockRestart() override;
    void UnlockRestart() override;
    int GetTrackDrumMapIndex(CTrack*) override { return -1; }

private:
    std::atomic<bool> restartLocked{false};
};

// The audio clip's processing and menu commands over the editor.
class AudioClipCommandHost : public ClipServicesBase, public IAudioClipCommandHost
{
public:
    using ClipServicesBase::ClipServicesBase;

    void QuickFadeInSelectedClips(bool on) override;
    void QuickFadeOutSelectedClips(bool on) override;
    void NormalizeSelectedClips(bool on) override;
    void SetSelectClipChannelFlags(int flags) override;
    void SetSelectClipPhase(int flags) override;
    bool HasSelectedClips() const override;
    void ReverseClip(CAudioClip& clip) override;
    void ConvertAudioClipToMIDI(CAudioClip&) override {}
    bool CanConvertAudioToMIDI() const override { return false; }
    CClip* GetEditorClip() const override;
    void RefreshDetails() override;
    void ImportIntoSoundLibrary(CAudioClip& clip) override
    {
        if (ISoundLibraryPageService* library = SoundLibraryPageService())
            library->ImportClipFile(clip);
    }
    bool IsSoundLibraryBusy() const override
    {
        ISoundLibraryPageService* library = SoundLibraryPageService();
        return library != nullptr && library->IsBusy();
    }
    void RunStemSeparation(CAudioClip&) override {}
    void MakeIntoSample(CAudioClip&) override {}
    std::string GetExternalEditorPath() const override { return {}; }
    void OpenPreferences(int) override {}
    bool HoldWarpView() override { return false; }
    void ReleaseWarpView() override {}
    void RefreshDetailPages() override {}
    void ClosePitchEditorView(CAudioClip&) override {}
    void PushPitchEditorRemoveUndo(CAudioClip&) override {}
};

// What a track's automation asks of the transport, the selection and the
// effect mappings.
class ProgramAutomationServices : public ClipServicesBase, public IAutomationServices
{
public:
    ProgramAutomationServices(CProject& project, CPCMMixer* mixer, CProjectEditor& editor, RulerAutomationGrid& grid,
                              CRulerMarkers* rulerMarkers)
        : ClipServicesBase(project, mixer, editor), timeGrid(grid), markers(rulerMarkers)
    {
    }

    bool GetCurrentTime(double& timeMs) const override;
    bool IsTransportRecording() const override { return EngineRecording(); }
    bool IsAutomationRecordingOn() const override { return false; }
    void RefreshDockPage(int) override {}
    void ReselectAutomationInRegion() override {}
    void UpdateSelectionOverlays() override;
    bool GetPluginName(const GUID&, std::string&) const override { return false; }
    bool HasEffectMapping(CAudioEffect* effect) const override;
    void AddEffectMapping(CAudioEffect* effect, CTrack* track) override;
    std::vector<int> GetMappedParameters(CAudioEffect* effect) const override;
    void ClearAutomationSelection() override;
    void MoveSelectedSpan(CTrack& track, const TAutomationTarget& target, double start, double end,
                          double destination) override;
    // Tempo edits go through the ruler's grid and markers.
    void BeginTempoEdit() override { timeGrid.BeginTempoEdit(); }
    void SyncWithTempoMap() override { timeGrid.SyncWithTempoMap(); }
    void EndTempoEdit() override { timeGrid.EndTempoEdit(); }
    void UpdateTempoMarker(std::uint32_t markerID) override;

private:
    RulerAutomationGrid& timeGrid;
    CRulerMarkers* markers = nullptr;
};

// A clip drawn under an automation envelope in one colour: its waveform or its notes.
class ClipGhostPainter : public IGhostClipPainter
{
public:
    void DrawGhostClip(juce::Graphics& g, ITrackClip& clip, juce::Rectangle<int> area, juce::Colour colour) override;
};

// All of them, installed into the clips', MIDI clips', audio clips' and
// automation registries and the editor's drag grid.
class ProgramClipServices
{
public:
    ProgramClipServices(CProject& project, CPCMMixer* mixer, CProjectEditor& editor,
                        CRulerMarkers* markers, transport::SectionRange& loop);
    ~ProgramClipServices();
    ProgramClipServices(const ProgramClipServices&) = delete;
    ProgramClipServices& operator=(const ProgramClipServices&) = delete;

    void Install();
    void Uninstall();

    CClipGroupManager& ClipGroups() { return groups; }

private:
    CProjectEditor& editor;
    CClipGroupManager groups;
    ClipProjectServices clipProject;
    ClipTransport transport;
    RulerAutomationGrid timeGrid;
    ClipDragGrid grid;
    ClipEditProject edits;
    std::unique_ptr<ClipMarkers> markers;
    MidiClipHost midi;
    AudioClipCommandHost commands;
    ProgramAutomationServices automation;
    ClipGhostPainter ghosts;
    bool installed = false;
};
} // namespace pvmodel
