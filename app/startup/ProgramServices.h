// The program model's implementers of what the tracks, the clips and the
// project's own operations ask of the running program, each over the project
// object, its mixer, the track list and the model's ranges. Operations whose
// subsystem is not in the program yet answer the value the interface
// documents for "none".
#pragma once

#include "ProgramModel.h"

#include "AudioClipServices.h"
#include "AudioTrackServices.h"
#include "ProjectContent.h"
#include "ProjectTracks.h"
#include "TrackServices.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CTrack;
class TempoMap;

namespace pvmodel
{
// The tracks of the list in flattened order.
std::vector<CTrack*> ListedTracks(CAllTracks& list);

class TrackProjectServices : public ITrackProjectServices
{
public:
    TrackProjectServices(CProject& project, CAllTracks& list, transport::SectionRange& loop,
                         transport::SectionRange& punch);

    void SetLoading(bool on) { loading = on; }

    bool IsLoading() const override { return loading; }
    bool IsClipDragInProgress() const override;
    void SelectTrack(int trackNumber) override;
    void SelectClip(ITrackClip* clip) override;
    void DeselectClip(ITrackClip* clip) override;
    std::int32_t GetEditorClipID() const override;
    void SetEditorClipID(std::int32_t id) override;
    bool ClipExists(std::int32_t id) const override;
    std::int32_t GetSoundPageClipID() const override { return 0; }
    void ClearSoundPage() override {}
    ITrackClip* SplitClipAt(ITrackClip* clip, double adjustedTime) override;
    void RemoveClip(ITrackClip* clip) override;
    bool IsPanelSoloOn() const override { return false; }
    CTrack* GetCaretTrack() const override { return nullptr; }
    int GetCaretLane() const override { return -1; }
    void ReplaceCaret() override {}
    bool GetPunchRegion(double& start, double& end) const override;
    bool GetLoopRecording(double& start, double& end) const override;
    bool CreatesPerformanceColumns() const override { return false; }
    void AddLaneToSelectedTracks() override;
    void DeleteUnusedLanes() override;
    bool IsPerformancePanelFocused() const override { return false; }
    void MutePanelColumn(std::int32_t, bool) override {}
    void SelectPanelColumn(std::int32_t) override {}
    void SelectRange(CTrack*, double, double, int, int) override {}
    void SetLastSelectedClip(ITrackClip* clip) override;
    std::int32_t GetLastSelectedClipID() const { return lastSelectedClip; }

    ITrackClip* FindClip(std::int32_t id) const;

private:
    CProject& project;
    CAllTracks& list;
    transport::SectionRange& loop;
    transport::SectionRange& punch;
    bool loading = false;
    std::int32_t editorClip = 0;
    std::int32_t lastSelectedClip = 0;
};

class AudioTrackProject : public IAudioTrackProject
{
public:
    AudioTrackProject(CProject& project, CAllTracks& list, TempoMap* tempo);

    std::vector<std::uint32_t> GetSelectedTrackIDs() const override;
    std::vector<CTrack*> GetGroupMembers(std::uint64_t groupID) const override;
    std::uint64_t GetGestureStamp() const override;
    bool SoloParentTracks() const override { return true; }
    bool ShowEffectsOnHeaders() const override;
    std::vector<CTrack*> GetSendTracks() const override;
    CTrack* FindSendTrack(int sendNumber) const override;
    CTrack* FindTrackByEngineTrack(const CPCMTrack* engineTrack) const override;
    std::vector<CTrack*> GetReceivingTracks() const override;
    void SetParentTrack(CTrack* track, CTrack* parent) override;
    void SelectTrack(int trackNumber, bool clearOthers) override;
    void DeselectTrack(int trackNumber) override;
    void SetTracksSoloed(bool solo, std::uint64_t groupID) override;
    void SetTracksMuted(bool mute, std::uint64_t groupID) override;
    void SetSelectedTracksArmed(bool armed) override;
    void UngroupSelectedTracks() override;
    std::string GetProjectFolder() const override;
    CSoundGroup* GetRootGroup(bool invalidateLength) override;
    void AddRenderedFile(const std::string& path) override { rendered.insert(path); }
    void RemoveRenderedFile(const std::string& path) override { rendered.erase(path); }
    bool IsRenderedFile(const std::string& path) const override { return rendered.count(path) != 0; }
    void DeselectAllClips() override;
    CTrack* AddAudioTrack(int position, bool withUndo) override;
    ITrackClip* AddClipFromFile(CTrack* track, const std::string& path, double timeMs, const char* name,
                                bool withUndo) override;
    double GetTempoAt(double timeMs) const override;
    std::int32_t GetKeyAt(double timeMs) const override;
    bool HasTempoEventBetween(double fromMs, double toMs) const override;
    double GetNextKeyEventTime(double timeMs) const override;
    void UpdateAutoCrossfades(CTrack* track, double fromMs, double toMs) override;
    void* FindOrCreateEffectMapping(CAudioEffect* effect, CTrack* track, bool create) override;
    bool CopyEffectMappings(CTrack*, CAudioEffect*, CTrack*, CAudioEffect*) override { return false; }
    void ClearEffectSidechain(CAudioEffect* effect, CTrack* track, CEffectChain* chain, int chainNumber) override;
    void RefreshMasterEffectsButton() override;
    void StopRecording() override;
    void RefreshMixerPage() override {}
    void UpdatePerformanceRows(CTrack*, bool) override {}
    bool IsPerformancePanelBusy() const override { return false; }
    int FindControlSurfaceShowing(CTrack*, int) const override { return -1; }
    void BeginFileActivity() override;
    void EndFileActivity() override;
    void ShowProgress(int, double) override {}
    bool CancelRequested() override { return false; }
    void EndProgress() override {}
    void ShowError(const char* titleKey, const std::string& body) override;

    // Folders named by tracks that were not listed yet (a project loading), in order.
    struct PendingParent
    {
        CTrack* child;
        std::uint32_t childID;
        std::uint32_t parentID;
    };
    std::vector<PendingParent> TakePendingParents();

private:
    // The tracks a many-track command acts on: a group's members, else the selected tracks.
    std::vector<CTrack*> CommandTracks(std::uint64_t groupID) const;

    CProject& project;
    CAllTracks& list;
    TempoMap* tempo;
    std::set<std::string> rendered;
    int fileActivity = 0;
    std::vector<PendingParent> pendingParents;
};

// The audio clips' side of the project.
class AudioClipProject : public IAudioClipProject, public IClipMediaCollector
{
public:
    AudioClipProject(CProject& project, CAllTracks& list, TempoMap* tempo);

    CTrack* GetTrackByIndex(int index) const override;
    int GetTrackIndex(const CTrack* track) const override;
    int GetPaletteSize() const override;
    void RemoveClipFromProject(CClip* clip) override;
    void UpdateAutoCrossfades(CTrack* track, double from, double to, CClip* clip) override;
    bool NewClipsFollowTempo() const override { return true; }
    int GetKeyAtTime(double time) const override;
    bool TryLockPlayList() override;
    void UnlockPlayList() override;
    CSoundGroup* GetMainSoundGroup() override;

    Result CollectMediaFile(const char* path, bool librarySound, char* newPath, int size, bool& archiving) override;

    // The track a project load made last: its clips find it while it is not listed yet.
    void SetLoadingTrack(CTrack* track) { loadingTrack = track; }

private:
    CProject& project;
    CAllTracks& list;
    TempoMap* tempo;
    CTrack* loadingTrack = nullptr;
};

// The project's walks over the tracks and its file commands' questions.
class ProjectTracks : public IProjectTracks, public IProjectContent
{
public:
    ProjectTracks(CProgramModel& model, CPCMMixer* mixer);
    ~ProjectTracks() override;

    std::vector<IProjectTrack*> Tracks() const override;
    std::vector<IProjectMediaUser*> AudioClipMedia() override;
    std::vector<IProjectMediaUser*> FrozenTrackMedia() override { return {}; }
    std::vector<IProjectMediaUser*> SamplerMedia() override { return {}; }
    std::vector<std::string> FilesInUse() const override;
    bool HasMIDITrackWithoutInstrument() const override;
    bool HasUnrenderableInstrument() const override { return false; }
    std::vector<RenderMarker> RulerMarkers() const override;
    void StopForRender() override;
    void ReopenAfterRender() override {}
    bool BeginSelectionRender(RenderSelection&) override { return false; }
    void EndSelectionRender() override {}

    int NumTracksOfKind(int kind) const override;
    bool UsesLibraryMedia() const override { return false; }
    std::vector<std::string> MarkerNames() const override;
    bool IsRecording() const override;
    void EndRecordingIfActive() override;
    bool SaveMIDIFile(const std::string& path, std::string& error) override;

private:
    class TrackView;
    class ClipView;
    class StripView;
    class ClipMedia;

    CProgramModel& model;
    CPCMMixer* mixer;
    // The adapters handed out by the last walk (valid until the next one).
    mutable std::vector<std::unique_ptr<TrackView>> trackViews;
    std::vector<std::unique_ptr<ClipMedia>> clipMedia;
};
} // namespace pvmodel
