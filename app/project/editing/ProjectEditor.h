// The project's side of editing the arrangement: tracks of the project,
// commands over the selected tracks, track and clip selection, the enabling
// of the edit commands, adding and removing clips, automatic crossfades and
// the clip structure commands (split, join, resize, time). One instance per
// project, on the message thread; the arrangement's track list and the track
// factory are reached through EditTrackList.h.
#pragma once

#include "ClipDrag.h"
#include "EditSelection.h"
#include "EditTrackList.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CTrack;
class CClip;
class CMIDIClip;
class CUndoMgr;
class TempoMap;
class CAudioEffect;
class CEffectChain;
class CPCMAudTrack;
struct TMidiSndNoteData;

// The edit caret: where inserts and pastes land.
struct TEditCaret
{
    double time = 0.0;     // musical (tempo-adjusted) ms
    double realTime = 0.0; // real ms
    int trackIndex = -1;
    int takeLane = 0;
    int automationLane = -1;
    int otherLane = -1;
};

// A track header's click: which modifiers to read, whether the caret stays.
struct TTrackClick
{
    bool readModifiers = true;
    bool shiftDown = false;
    bool ctrlDown = false;
    bool caretStays = false;
    int automationLane = -1;
};

class CProjectEditor
{
public:
    static constexpr std::uint32_t kMasterTrackID = 1000000;
    static constexpr double kMinSplitPiece = 20.0;
    static constexpr double kMinResizeLength = 20.0;

    CProjectEditor(IEditTrackList& list, CUndoMgr& undo, IEditTrackFactory* factory = nullptr,
                   TempoMap* tempo = nullptr);
    ~CProjectEditor();
    CProjectEditor(const CProjectEditor&) = delete;
    CProjectEditor& operator=(const CProjectEditor&) = delete;

    void SetUserHooks(EditUserHooks hooks) { m_hooks = std::move(hooks); }
    // Videos and pictures dropped at a musical time (ms) go to the video
    // track's importer; the number of clips it added.
    using VideoDropper = std::function<int(const std::vector<std::string>& paths, double time)>;
    void SetVideoDropper(VideoDropper dropper) { m_videoDropper = std::move(dropper); }
    void SetTempoMap(TempoMap* tempo) { m_tempo = tempo; }
    TempoMap* GetTempoMap() const { return m_tempo; }
    IEditTrackList& TrackList() { return m_list; }
    CUndoMgr& UndoManager() { return m_undo; }
    TEditCaret& Caret() { return m_caret; }
    bool IsLoading() const { return m_bLoading; }
    void SetLoading(bool loading) { m_bLoading = loading; }

    // ---- tracks of the project ----
    CTrack* AddTrackOfKind(int kind, int index, bool withUndo);
    CTrack* AddAudioTrack(int index, bool withUndo) { return AddTrackOfKind(0, index, withUndo); }
    CTrack* AddMIDITrack(int index, bool withUndo) { return AddTrackOfKind(1, index, withUndo); }
    CTrack* AddVideoTrack(int index, bool withUndo);
    CTrack* AddSubMixTrack(int index, bool withUndo) { return AddTrackOfKind(3, index, withUndo); }
    CTrack* AddFXSendTrack(int index, bool withUndo) { return AddTrackOfKind(5, index, withUndo); }
    CTrack* AddOutputBusTrack(int index, bool withUndo) { return AddTrackOfKind(8, index, withUndo); }
    // One user command (kinds 0, 1, 2, 3, 5, 8; null otherwise).
    CTrack* InsertTrackOfKind(int index, int kind);
    CTrack* ShowMasterTrack(bool show);
    bool IsMasterTrackShown() const;
    bool DeleteTrack(int index, bool withUndo, bool force);
    bool MoveCurrentTrack(int offset);
    // Moves a track to the end of a folder's children (with undo when recording).
    void MoveTrackIntoFolder(CTrack* track, CTrack* folder) { AdoptIntoFolder(track, folder); }
    bool DuplicateSelectedTrack();
    CTrack* GetTrack(int index) const;
    CTrack* FindTrackByID(std::uint32_t id) const;
    std::uint32_t GetTrackIDAtIndex(int index) const;
    int GetTrackIndexByID(std::uint32_t id) const;
    int GetCurrentTrackIndex() const;
    CTrack* GetCurrentTrack();
    // False when any id had to change.
    bool MakeTrackIDsUnique();
    // Vertical scroll of the arrangement (content pixels) and the viewport.
    void SetViewport(int scroll, int height, int horizontalScroll, int width)
    {
        m_nVerticalScroll = scroll;
        m_nViewportHeight = height;
        m_nHorizontalScroll = horizontalScroll;
        m_nViewportWidth = width;
    }
    int GetVerticalScroll() const { return m_nVerticalScroll; }
    int GetHorizontalScroll() const { return m_nHorizontalScroll; }
    void ScrollTrackIntoView(const CTrack* track);
    void RevealTime(double time);
    int GetZoomLevel() const { return m_nZoomLevel; }
    void SetZoomLevel(int level) { m_nZoomLevel = level; }

    // ---- commands over the selected tracks ----
    void SetTracksMuted(bool mute, std::uint64_t groupID, bool ctrlApplies);
    void SetTracksSoloed(bool solo, std::uint64_t groupID, bool ctrlApplies);
    void SetSelectedTracksVolume(double volume);
    void SetSelectedTracksPan(double pan);
    void SetSelectedTracksName(const char* name);
    void SetSelectedTracksColour(std::uint32_t argb);
    void SetSelectedTracksArmed(bool arm);
    bool DeleteSelectedTracks();
    // Freezes the selected tracks (those with clips) or thaws them, as the current
    // track is; refused while recording. The last track's result (true for none).
    bool FreezeOrThawSelectedTrack();

    // ---- track selection ----
    void SelectTrack(int index, bool moveCaret, int automationLane, bool clearOthers, bool shiftRange);
    void SelectTrackByID(std::uint32_t id, bool moveCaret, bool clearOthers);
    void SelectTrackByClick(int index, const TTrackClick* click, bool modifiersApply);
    void DeselectTrack(int index);
    void SelectAllTracks();
    void DeselectAll(bool keepFirstTrack);
    CTrack* GetSelectedTrack(int n) const;
    const std::vector<std::uint32_t>& GetSelectedTrackIDs() const { return m_selectedTrackIDs; }
    void RestoreTrackSelection(const std::vector<std::uint32_t>& ids, std::uint32_t currentID);
    std::uint32_t GetCurrentTrackID() const { return m_nCurrentTrackID; }
    std::uint64_t GetTrackSelectionChanges() const { return m_nTrackSelectionChanges; }
    void EnableTrackSelection(bool enable) { m_bTrackSelectionEnabled = enable; }

    // ---- clip selection ----
    void SelectClip(CClip* clip, bool clearOthers);
    void DeselectClip(CClip* clip);
    void DeselectClips();
    // Selects every clip on every track.
    void SelectAllClips();
    // One clip alone (add: to the selection) with the clips of its group.
    void SelectClipWithGroup(CClip* clip, bool add, bool withoutGroup);
    // Every clip of a shown track (-1: of every track); setRange spans the whole time line.
    void SelectClipsOfTrack(int trackIndex, bool setRange);
    // The next (+1) or previous (-1) clip through the tracks, wrapping around.
    CClip* SelectAdjacentClip(int direction);
    void SetMasterEnvelopeType(int kind, bool recordUndo);
    int GetShownEnvelopeKind() const { return m_nShownEnvelopeKind; }
    static constexpr double kWholeTimeLine = 67108864.0;
    const std::vector<CClip*>& GetSelectedClips() const { return m_selectedClips; }
    int CountSelectedClipsOfType(int type) const;
    CClip* GetSelectedClipOfType(int type, int n) const;
    bool HasSelectedClipOfType(int type) const;
    bool HasSelectedClipOfTypeOnTrack(int type, const CTrack* track) const;
    bool HasSelectedTrackClip() const;
    CClip* GetEditorClip();
    void SetEditorClip(CClip* clip);
    int GetClipSelectionChanges() const { return m_nClipSelectionChanges; }
    // Records the clip selection in the current undo set (before or after an edit).
    void AddClipSelectionUndo(bool afterEdit);
    void RestoreClipSelection(const std::vector<std::int32_t>& ids, std::int32_t editorClipID);

    // ---- edit command enabling ----
    // Automation ranges selected in the arrangement (the automation view sets it).
    void SetHasAutomationRanges(bool has) { m_bAutomationRanges = has; }
    bool CanCopy() const;
    bool CanCutOrDelete() const;
    // The clipboard holds clips or ranges (the clipboard sets it).
    void SetClipboardFilled(bool filled) { m_bClipboardFilled = filled; }
    bool CanPaste() const;
    // Removes the selected clips that are not locked ("UNDO_Delete"); true when any went.
    bool DeleteSelection();
    void SelectTimeRange(double start, double end, bool rectangleShown);
    double GetRangeStart() const { return m_rangeStart; }
    double GetRangeEnd() const { return m_rangeEnd; }
    bool IsRangeActive() const { return m_bRangeActive; }

    // ---- adding and removing clips ----
    CMIDIClip* InsertNewMIDIClip();
    // An audio file as a clip at the caret: on the caret's audio track, else on
    // a new audio track at the caret's index (at the end without one).
    CClip* AddAudioClip(const std::string& path);
    // Length in musical ms of the measure starting at the musical time.
    double MeasureLengthAt(double musicalTime) const;
    void RemoveClip(CClip* clip, bool withUndo);
    void MoveCaretToClipEnd(const CClip* clip);
    void MoveCaretToNextAudioTrack(int index);
    // The project tempo a clip's tempo gives (0 when it keeps its own).
    static double AdoptedTempo(double projectTempo, double clipTempo);
    // Sets the project's first tempo to the clip's when the rules allow it;
    // true when the tempo changed.
    bool AskToAdoptClipTempo(const CClip* clip, bool force);

    // ---- moving clips and the caret ----
    // Time delta in musical ms, lane delta in take lanes (down is positive).
    void MoveClips(int timeDelta, int laneDelta, bool useSnap);
    void MoveCaret(double timeDelta, int laneDelta, bool useSnap);
    int LaneDistance(const CClip* a, const CClip* b) const;
    // The track kind a clip travels among (-1 for none).
    static int TrackKindForClip(const CClip* clip);
    int LaneDistanceByIndex(int trackA, int laneA, int trackB, int laneB) const;
    // The track and lane a number of take lanes below a place, among tracks of its kind.
    bool FindLaneBelow(int startTrack, int startLane, int lanes, bool addTracks, int& track, int& lane);

    // ---- dragging clips ----
    void SetDragGrid(IClipDragGrid* grid) { m_dragGrid = grid; }
    void OnClipDragStart(const TClipDragRecord& record, const TClipDragOptions& options);
    // On every mouse move: where the clips float and which lanes they aim at.
    void UpdateClipDrag(const TClipDragRecord& record);
    // The drop: one undo set when anything moved or was copied.
    void OnClipDragEnd(const TClipDragRecord& record);
    void CancelClipDrag();
    bool IsDragging() const { return m_clipDrag.active; }
    bool IsClipDragged(const CClip* clip) const;
    const TClipDragState& GetClipDrag() const { return m_clipDrag; }
    // The content pixel of the floating clip's top-left corner.
    bool GetDraggedClipPosition(const CClip* clip, int& x, int& y) const;
    // The track of a kind at (or nearest to) a content y, and the take lane there.
    int FindTrackNearY(int kind, int y, int& lane) const;

    // ---- automatic crossfades ----
    bool UpdateAutoCrossfades(CTrack* track, double from, double to, const CClip* exclude, bool skipMoving,
                              bool onlyEdgesInRange);
    bool UpdateAllAutoCrossfades();

    // ---- clip structure ----
    bool SplitClipAt(double musicalTime, CClip** clip, CClip** right);
    void SplitClips(const std::vector<CClip*>& clips, bool includeLocked);
    void SplitSelectedClips(bool includeLocked);
    void JoinSelectedClips();
    // Edits 3 (left edge), 4 (right edge), 5 and 6 (stretch from the left / right).
    void ResizeSelectedClips(int edit, double delta, bool firstStep, bool lastStep);
    void InsertTime(double length);
    void RemoveTime(double length);

    // ---- audio clip processing ----
    void SetProjectFolder(const std::string& folder) { m_projectFolder = folder; }
    const std::string& GetProjectFolder() const { return m_projectFolder; }
    // Files made since the program started (removed later when no sound uses them).
    const std::vector<std::string>& GetNewRecordingFiles() const { return m_newRecordingFiles; }
    void NormalizeSelectedClips(bool on);
    void LockSelectedClips(bool lock);
    void MuteSelectedClips(bool mute);
    void QuickFadeInSelectedClips(bool on) { QuickFadeSelectedClips(true, on); }
    void QuickFadeOutSelectedClips(bool on) { QuickFadeSelectedClips(false, on); }
    bool SelectionHasQuickFadeIn() const { return SelectionHasQuickFade(true); }
    bool SelectionHasQuickFadeOut() const { return SelectionHasQuickFade(false); }
    void SetSelectClipChannelFlags(int flags);
    // Phase inversion of the selected audio clips: bit 0 the left channel, bit 1 the right.
    void SetSelectClipPhase(int phase);
    // The clip's shown audio as a 32-bit float WAV file.
    bool CreateCroppedAudioFile(CClip* clip, const std::string& path);
    // The clip replaced by a reversed copy in a new file of the project folder; null on failure.
    CClip* CreateReverseAudioClip(CClip* clip);
    // One path component made of a name: no separators, no leading dots, never empty.
    static std::string SafeNameComponent(const std::string& name);
    // "<folder>/<stem> [n]<extension>" for the first free n of a counter that only grows.
    static std::string NumberedFileName(const std::string& folder, const std::string& stem, const char* extension);
    // Writes the frames of a 32-bit float WAV file in reverse order into a new file.
    static bool ReverseFloatWaveFile(const std::string& from, const std::string& to);

    // ---- drops ----
    // Files dropped from the desktop at a track and a musical time; Shift puts
    // them one after another on that track. The number of clips added.
    int DropFiles(const std::vector<std::string>& paths, int trackIndex, double time, bool shift);

    // ---- MIDI clip operations ----
    // Clip-local note range (ms) of the selected time range; (0, INT_MAX) is the whole clip.
    std::pair<double, double> NoteRangeOf(const CClip* clip, bool useRange) const;
    // Mode 0 octaves, 1 semitones; the number of notes changed.
    int TransposeMIDIClips(int mode, int amount, bool onlyInRange);
    // Mode 0 change (kind 0 percent, else add), 1 set to value; the number of notes changed.
    int VelocityMIDIClips(int mode, int changeKind, int amount, int value, bool onlyInRange);
    void DoubleMIDIClips();

    // ---- region and range selection ----
    void SetSelectionViews(const EditSelectionViews& views) { m_views = views; }
    const EditSelectionViews& GetSelectionViews() const { return m_views; }
    void SetSelectionHooks(EditSelectionHooks hooks) { m_selectionHooks = std::move(hooks); }
    void UpdateRegionSelection();
    void SelectClipsInRegion(bool onlyPlacedTracks, bool makeLastSelected);
    void SelectAutomationInRegion(bool force, bool replace, int laneFilter, bool flag);
    void SelectTrackRegionsInRegion();
    void SetTrackAutomationSelection(CTrack* track, double start, double end, bool clearFirst, bool capture, int lane,
                                     bool skipType9, bool allTargets);
    bool AutomationSelectionTouches(CTrack* track, double start, double end);
    void ClearTrackRegionSelections();
    bool HasSelectedTrackRegions();
    void ShowTrackRegions(bool show);
    bool AreTrackRegionsShown() const { return m_bTrackRegionsShown; }
    // The clipboard's pasted clips (the list is emptied).
    void SelectPastedClips(std::vector<CClip*>& pasted);
    // The whole clip selection as one undo record, when it changed since the last one.
    void AddClipSelectionUndo();
    void SelectClipGroup(std::uint64_t groupID);
    void SelectGroupsOfSelectedClips();
    CClip* GetLastSelectedClip();
    void SetLastSelectedClip(CClip* clip);
    const std::vector<std::pair<std::int32_t, CClip*>>& GetRegionSelectedClips() const { return m_regionClips; }
    // phase 1 press, 2 drag, 3 release, 4 cancel.
    bool SelectInRect(const TSelectInRectEvent& event, int phase);
    void ClearSelectionRect(bool withUndo);
    bool HasRangeSelection() const;
    void ClearAllSelections();
    void UpdateSelectionOverlays(bool rebuildPanel);

    // ---- clip selection state ----
    void ClearClipSelection();
    CClip* GetSelectedClip(int position) const;
    void DeselectClip(CClip* clip, bool alsoEditor);
    void SetSelectedClipsColor(int paletteIndex);
    void SetSelectedClipsTrackColor();
    // Replaces a clip by its track's merge of it, keeping the selection; true when a clip was made.
    bool FinalizeClip(CClip* clip);
    // What a clip selection record restores (clips no longer placed are skipped).
    void RestoreClipSelectionState(const std::vector<CClip*>& clips, CClip* editorClip);
    int GetClipSelectionRecorded() const { return m_nClipSelectionRecorded; }

    // ---- track and clip groups ----
    void GroupSelectedClips();
    void UnlinkSelectedClips();
    void GroupSelectedTracks();
    void UngroupTracks(bool onlyCurrent);
    bool AreSelectedTracksGrouped(bool onlyCurrent) const;

    // ---- live MIDI input ----
    void UpdateLiveMIDITracks();

    // ---- effect side chains ----
    // Connects (source) or clears (none) an effect's side-chain input; the
    // caller has refused a source that would feed back into the host.
    void SetEffectSidechain(CAudioEffect* effect, CTrack* host, CEffectChain* chain, int chainIndex, CTrack* source,
                            int sourceType, bool withUndo);
    // The user's choice of a side-chain source (none clears it): one undo set;
    // a source that would feed back into the host is refused with a message.
    bool RouteEffectSidechain(CAudioEffect* effect, CTrack* host, CEffectChain* chain, int chainIndex, CTrack* source,
                              int sourceType);
    CPCMAudTrack* FindTrackOfEffect(CAudioEffect* effect) const;
    // The project track of an engine track (the master too), or null.
    CTrack* FindTrackByEngineTrack(const void* engineTrack) const;

    // Real and musical time through the tempo map (120 BPM when none).
    double RealTime(double musical) const;
    double MusicalTime(double real) const;

private:
    struct TResizeStart
    {
        CClip* clip;
        double start;
        double end;
        double length;
        double offset;
        double rate;
        double tempo;
    };

    void QuickFadeSelectedClips(bool fadeIn, bool on);
    int ApplyToSelectedMidiNotes(const char* undoKey, bool onlyInRange,
                                 const std::function<bool(TMidiSndNoteData&)>& change);
    bool SelectionHasQuickFade(bool fadeIn) const;
    CTrack* PlaceNewTrack(CTrack* track, int index, bool withUndo);
    void AddSelectionUndo(bool afterEdit = false);
    bool CanTakeChild(CTrack* folder, CTrack* child) const;
    int SubtreeSize(CTrack* track) const;
    void AdoptIntoFolder(CTrack* track, CTrack* anchor);
    std::vector<CTrack*> GroupMembers(std::uint64_t groupID) const;
    void SetTracksState(bool on, std::uint64_t groupID, bool ctrlApplies, bool solo);
    // One frozen undo set: the selected tracks, then the other members of their groups.
    void SetSelectedTracksAndGroups(const char* undoKey, const std::function<void(CTrack*)>& set);
    void ResetCaretTrack(int deletedIndex);
    std::vector<CClip*> ClipsOfTrack(CTrack* track) const;
    void AddClipToTrack(CTrack* track, CClip* clip, double realStart, int lane);
    void MoveClipTo(CClip* clip, double realStart);
    // Moves a clip on a track to a track, lane and real start with its undo record.
    void RelocateClip(CClip* clip, CTrack* target, int lane, double realStart);
    int LaneTop(int trackIndex, int lane) const;
    double DragStepMs() const;
    int SnappedDragDx(int dx) const;
    void AimDraggedClips();
    void OnClipDragEndToTracks();

    std::vector<CTrack*> TracksOfKind(int kind) const;
    bool HasSelectedDescendant(const CTrack* track) const;
    double SnapRangeTime(double time) const;
    void ApplyRangeRegion(int phase, int keyFlags);

    EditSelectionViews m_views;
    EditSelectionHooks m_selectionHooks;
    std::vector<std::pair<std::int32_t, CClip*>> m_regionClips;
    std::vector<IEditTrackRegion*> m_regionTrackRegions;
    int m_nClipSelectionRecorded = 0;
    std::int32_t m_nLastSelectedClipID = 0;
    bool m_bTrackRegionsShown = true;

    IEditTrackList& m_list;
    CUndoMgr& m_undo;
    IEditTrackFactory* m_factory;
    TempoMap* m_tempo;
    EditUserHooks m_hooks;
    VideoDropper m_videoDropper;
    TEditCaret m_caret;
    bool m_bLoading = false;
    int m_nZoomLevel = 10;
    int m_nVerticalScroll = 0;
    int m_nViewportHeight = 0;
    int m_nHorizontalScroll = 0;
    int m_nViewportWidth = 0;

    std::vector<std::uint32_t> m_selectedTrackIDs;
    std::uint32_t m_nCurrentTrackID = 0;
    std::uint64_t m_nTrackSelectionChanges = 0;
    bool m_bTrackSelectionEnabled = true;

    std::vector<CClip*> m_selectedClips;
    std::int32_t m_nEditorClipID = 0;
    int m_nClipSelectionChanges = 0;
    bool m_bAutomationRanges = false;
    bool m_bClipboardFilled = false;

    double m_rangeStart = 0.0;
    double m_rangeEnd = 0.0;
    bool m_bRangeActive = false;
    int m_nShownEnvelopeKind = 0;

    std::vector<TResizeStart> m_resize;
    TClipDragState m_clipDrag;
    IClipDragGrid* m_dragGrid = nullptr;
    std::string m_projectFolder;
    std::vector<std::string> m_newRecordingFiles;
};
