#include "ProgramClipServices.h"

#include "CAllTracks.h"
#include "CAudioClip.h"
#include "CAutomationLane.h"
#include "TAutomationSelection.h"
#include "CClip.h"
#include "CProject.h"
#include "CTrack.h"
#include "EditTrackList.h"
#include "MIDIMappingManager.h"
#include "MidiMappings.h"
#include "ProjectEditor.h"
#include "ProjectLayout.h"
#include "ProjectWindowLayout.h"
#include "RulerMarkers.h"
#include "TrackListHost.h"
#include "TransportServices.h"
#include "UndoSets.h"

#include "EffectMappingUndo.h"
#include "fileutil/Log.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "utilities/LanguageStrings.h"
#include "utilities/Observable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pvmodel
{
// ---- the common part ----

ClipServicesBase::ClipServicesBase(CProject& p, CPCMMixer* m, CProjectEditor& e) : project(p), mixer(m), editor(e)
{
}

IProjectWindowPanes* ClipServicesBase::Panes() const { return project.GetWindowPanes(); }

bool ClipServicesBase::EnginePlaying() const { return mixer != nullptr && mixer->Playing() != 0; }

bool ClipServicesBase::EngineRecording() const { return mixer != nullptr && mixer->Recording() != 0; }

void ClipServicesBase::StopEngine()
{
    if (mixer != nullptr && mixer->Playing() != 0)
        mixer->Stop(0);
}

int ClipServicesBase::TrackIndexOf(const CTrack* track) const
{
    return track != nullptr ? editor.TrackList().IndexOfTrack(track) : -1;
}

namespace
{
CClip* ClipOf(Observable* from) { return dynamic_cast<CClip*>(from); }

void RepaintTrackClips(CTrack& track)
{
    if (juce::Component* body = track.GetBodyFrame())
        body->repaint();
    for (int i = 0; i < track.GetClipCount(); ++i)
        if (auto* clip = dynamic_cast<CClip*>(track.GetClip(i)))
            clip->Repaint();
}

// The real play position while the engine plays: the indicator's time is tempo-adjusted.
double EnginePosition(CPCMMixer& mixer, const CProjectEditor& editor)
{
    return editor.RealTime(mixer.GetPlaybackIndicatorTime());
}
} // namespace

FrozenUndoSet::FrozenUndoSet(CUndoMgr& undo, const char* key) : freezer(&undo, LoadedName(key).c_str()) {}

std::string FrozenUndoSet::LoadedName(const char* key)
{
    char name[512] = {};
    MyLoadString(key, name, sizeof name);
    return name;
}

// ---- the project's side of the clips ----

std::int32_t ClipProjectServices::GetCurrentEnvelopeType() const { return editor.GetShownEnvelopeKind(); }

void ClipProjectServices::DeselectClip(CClip* clip)
{
    if (clip != nullptr)
        editor.DeselectClip(clip);
}

void ClipProjectServices::SelectClipUnderTrack(CClip* clip, CTrack* track)
{
    if (clip == nullptr || track == nullptr || clip->GetTrack() != track)
        return;
    editor.SelectClip(clip, false);
}

std::int32_t ClipProjectServices::GetDetailsClipID() const
{
    CClip* shown = editor.GetEditorClip();
    return shown != nullptr ? shown->GetClipID() : 0;
}

double ClipProjectServices::SnapTime(double time)
{
    IProjectWindowPanes* panes = Panes();
    return panes != nullptr ? panes->SnapTime(time) : time;
}

void ClipProjectServices::RefreshClipLockView(CTrack& track) { RepaintTrackClips(track); }

void ClipProjectServices::RefreshClipViews(CTrack& track) { RepaintTrackClips(track); }

void ClipProjectServices::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kClipNotifyClick, kClipNotifyCtrlClick, kClipNotifyCaret, kClipNotifyDrag,
                               kClipNotifyDeleteRequest, -1);
}

void ClipProjectServices::Notify(int message, void* data, Observable* from)
{
    switch (message)
    {
    case kClipNotifyClick:
    case kClipNotifyCtrlClick:
    {
        CClip* clip = ClipOf(from);
        if (clip != nullptr && data == dynamic_cast<void*>(clip))
        {
            // A clip given back its undo state asks to be selected (1024) or not (1025).
            if (message == kClipNotifyClick)
                editor.SelectClip(clip, false);
            else
                editor.DeselectClip(clip);
        }
        else if (const auto* record = static_cast<const TClipClickRecord*>(data);
                 record != nullptr && record->clip != nullptr)
        {
            OnClick(*record->clip, record->flags, message == kClipNotifyCtrlClick);
        }
        break;
    }
    case kClipNotifyCaret:
        if (const auto* record = static_cast<const TClipCaretRecord*>(data))
            if (CClip* clip = ClipOf(from))
                OnCaret(*clip, record->x, record->laneIndex);
        break;
    case kClipNotifyDrag:
        if (const auto* record = static_cast<const TClipDragRecord*>(data))
            OnDrag(*record);
        break;
    case kClipNotifyDeleteRequest:
        if (CClip* clip = ClipOf(from); clip != nullptr && clip->GetTrack() != nullptr)
        {
            if (!clip->IsSelected())
                editor.SelectClip(clip, true);
            editor.DeleteSelection();
        }
        break;
    default:
        break;
    }
}

void ClipProjectServices::OnClick(CClip& clip, int flags, bool ctrlClickOnSelected)
{
    if (ctrlClickOnSelected)
    {
        // Ctrl on a selected clip takes it (with its group) out of the selection.
        editor.DeselectClip(&clip);
        return;
    }
    const bool add = (flags & (kClipShift | kClipCtrl)) != 0;
    editor.SelectClipWithGroup(&clip, add, false);
    editor.SetEditorClip(&clip);
}

void ClipProjectServices::OnCaret(CClip& clip, int x, int laneIndex)
{
    CTrack* track = clip.GetTrack();
    if (track == nullptr)
        return;
    TEditCaret& caret = editor.Caret();
    caret.time = std::max(0, x) * pvlayout::MsPerPixel(project.GetZoomLevel());
    caret.realTime = editor.RealTime(caret.time);
    caret.trackIndex = TrackIndexOf(track);
    caret.takeLane = std::max(0, laneIndex);
    if (IProjectWindowPanes* panes = Panes())
        if (auto* host = dynamic_cast<ITrackListHost*>(panes))
            host->RefreshArrangement();
}

void ClipProjectServices::OnDrag(const TClipDragRecord& record)
{
    switch (record.phase)
    {
    case 1:
    {
        TClipDragOptions options;
        options.copy = record.clone != 0;
        editor.OnClipDragStart(record, options);
        break;
    }
    case 2:
        editor.UpdateClipDrag(record);
        break;
    case 3:
        editor.OnClipDragEnd(record);
        if (auto* host = dynamic_cast<ITrackListHost*>(Panes()))
            host->RefreshArrangement();
        break;
    default:
        // Dropped outside the arrangement: nothing lands.
        editor.CancelClipDrag();
        break;
    }
}

// ---- the transport's clips ----

void ClipTransport::AddPlayingClip(CClip* clip)
{
    if (clip != nullptr && std::find(playing.begin(), playing.end(), clip) == playing.end())
        playing.push_back(clip);
}

void ClipTransport::RemovePlayingClip(CClip* clip) { playing.erase(std::remove(playing.begin(), playing.end(), clip), playing.end()); }

bool ClipTransport::HoldsPlayingClip(const CClip* clip) const
{
    return std::find(playing.begin(), playing.end(), clip) != playing.end();
}

double ClipTransport::GetRealPlayPosition() const
{
    if (EnginePlaying())
        return EnginePosition(*mixer, editor);
    if (IProjectWindowPanes* panes = Panes())
        return panes->GetPlayPosition();
    return editor.RealTime(editor.Caret().time);
}

// ---- the drag's grid ----

double ClipDragGrid::SnapRealTime(double realTime) const
{
    // Mode 1: the nearest line.
    return ruler.SnapTime(realTime, 1);
}

// ---- markers ----

int ClipMarkers::FindMarkerAt(double time) const
{
    for (int i = 0; i < markers.GetMarkerCount(); ++i)
    {
        TRulerMarkerRecord record;
        if (markers.GetMarkerAtIndex(i, record) && std::fabs(record.data.time - time) < 0.5)
            return i;
    }
    return -1;
}

void ClipMarkers::AddMarker(double time, const char* name, std::uint32_t colour)
{
    TRulerMarkerRecord record;
    if (!markers.GetMarkerAtIndex(0, record))
        return;
    // A plain marker: the tempo, key and metre of the one in force stay.
    record.event.ID = 0;
    record.event.Time = time;
    record.event.IsTempoChange = record.event.IsKeyChange = record.event.IsTimeSigChange = false;
    record.data = TMarkerData{};
    record.data.time = time;
    record.data.colour = colour;
    std::snprintf(record.data.name, sizeof record.data.name, "%s", name != nullptr ? name : "");
    markers.AddTempoMarker(record, true, false, false, false, true);
}

void ClipMarkers::TouchMarker(int index)
{
    TRulerMarkerRecord record;
    if (markers.GetMarkerAtIndex(index, record))
        markers.ChangeTempoMarker(index, record, false, false, true, true);
}

// ---- MIDI clips ----

void MidiClipHost::RefreshEditor()
{
    if (CClip* shown = editor.GetEditorClip())
        shown->Repaint();
}

void MidiClipHost::ShowInSoundTab(CClip* clip)
{
    if (clip != nullptr)
        editor.SetEditorClip(clip);
}

bool MidiClipHost::TryLockRestart()
{
    bool expected = false;
    return restartLocked.compare_exchange_strong(expected, true);
}

void MidiClipHost::UnlockRestart() { restartLocked.store(false); }

// ---- audio clip commands ----

void AudioClipCommandHost::QuickFadeInSelectedClips(bool on) { editor.QuickFadeInSelectedClips(on); }

void AudioClipCommandHost::QuickFadeOutSelectedClips(bool on) { editor.QuickFadeOutSelectedClips(on); }

void AudioClipCommandHost::NormalizeSelectedClips(bool on) { editor.NormalizeSelectedClips(on); }

void AudioClipCommandHost::SetSelectClipChannelFlags(int flags) { editor.SetSelectClipChannelFlags(flags); }

void AudioClipCommandHost::SetSelectClipPhase(int flags) { editor.SetSelectClipPhase(flags); }

bool AudioClipCommandHost::HasSelectedClips() const { return !editor.GetSelectedClips().empty(); }

void AudioClipCommandHost::ReverseClip(CAudioClip& clip)
{
    // The reversed file goes into the project's folder.
    editor.SetProjectFolder(project.GetProjectFolder());
    if (editor.CreateReverseAudioClip(&clip) == nullptr)
        LogFmtA("ProgramClipServices - the clip could not be reversed");
    if (auto* host = dynamic_cast<ITrackListHost*>(Panes()))
        host->RefreshArrangement();
}

CClip* AudioClipCommandHost::GetEditorClip() const { return editor.GetEditorClip(); }

void AudioClipCommandHost::RefreshDetails()
{
    if (CClip* shown = editor.GetEditorClip())
        shown->Repaint();
}

// ---- automation ----

bool ProgramAutomationServices::GetCurrentTime(double& timeMs) const
{
    timeMs = EnginePlaying() ? EnginePosition(*mixer, editor) : editor.RealTime(editor.Caret().time);
    return true;
}

void ProgramAutomationServices::UpdateSelectionOverlays()
{
    if (auto* host = dynamic_cast<ITrackListHost*>(Panes()))
        host->UpdateSelectionOverlays(false);
}

void ProgramAutomationServices::ClearAutomationSelection()
{
    AutomationSelection().Clear();
}

void ProgramAutomationServices::MoveSelectedSpan(CTrack& track, const TAutomationTarget& target, double start,
                                                 double end, double destination)
{
    IAutomationLane* lane = track.FindAutomationLane(target);
    if (lane == nullptr || end <= start)
        return;
    TAutomationSelection& selection = AutomationSelection();
    selection.AddOrRemoveSpan(track, *lane, start, end, true);
    selection.AddOrRemoveSpan(track, *lane, destination, destination + (end - start), false);
}

void ProgramAutomationServices::UpdateTempoMarker(std::uint32_t markerID)
{
    TRulerMarkerRecord record;
    if (markers != nullptr && markers->GetMarkerByID(static_cast<std::int32_t>(markerID), record) >= 0)
        markers->SyncWithTempoMap();
}

bool ProgramAutomationServices::HasEffectMapping(CAudioEffect* effect) const
{
    MIDIMappingManager* manager = MIDIMappingManager::GetInstance();
    if (manager == nullptr || effect == nullptr)
        return false;
    for (int i = 0; i < manager->GetControlCount(); ++i)
        if (IMappedMIDIControl* control = manager->GetControl(i);
            control != nullptr && control->GetMappingKind() == kMappingEffect && control->GetMappedEffect() == effect)
            return true;
    return false;
}

void ProgramAutomationServices::AddEffectMapping(CAudioEffect* effect, CTrack* track)
{
    if (MIDIMappingManager* manager = MIDIMappingManager::GetInstance(); manager != nullptr && effect != nullptr)
        manager->FindOrCreateEffectMapping(effect, track, true);
}

std::vector<int> ProgramAutomationServices::GetMappedParameters(CAudioEffect* effect) const
{
    std::vector<int> parameters;
    MIDIMappingManager* manager = MIDIMappingManager::GetInstance();
    if (manager == nullptr || effect == nullptr)
        return parameters;
    for (int i = 0; i < manager->GetControlCount(); ++i)
    {
        IMappedMIDIControl* control = manager->GetControl(i);
        if (control == nullptr || control->GetMappingKind() != kMappingEffect || control->GetMappedEffect() != effect)
            continue;
        TEffectMappingState state;
        juce::Uuid id;
        for (int n = 0; control->GetParamMapping(n, state, id); ++n)
            parameters.push_back(state.parameterIndex);
    }
    std::sort(parameters.begin(), parameters.end());
    parameters.erase(std::unique(parameters.begin(), parameters.end()), parameters.end());
    return parameters;
}

// ---- installing ----

ProgramClipServices::ProgramClipServices(CProject& project, CPCMMixer* mixer, CProjectEditor& e, CRulerMarkers* rulerMarkers,
                                         transport::SectionRange& loop)
    : editor(e), clipProject(project, mixer, e), transport(project, mixer, e),
      timeGrid(project, rulerMarkers), grid(timeGrid), edits(project, mixer, e, loop, groups),
      markers(rulerMarkers != nullptr ? std::make_unique<ClipMarkers>(*rulerMarkers) : nullptr),
      midi(project, mixer, e), commands(project, mixer, e), automation(project, mixer, e, timeGrid, rulerMarkers)
{
}

ProgramClipServices::~ProgramClipServices() { Uninstall(); }

void ProgramClipServices::Install()
{
    if (installed)
        return;
    installed = true;
    ClipEnvironment& clips = Clips();
    clips.project = &clipProject;
    clips.transport = &transport;
    clips.clipGroups = &groups;
    ClipViewEnvironment& views = ClipViews();
    views.project = &edits;
    views.markers = markers.get();
    SetMidiClipHost(&midi);
    AudioClips().commands = &commands;
    AutomationServices() = &automation;
    ::AutomationTimeGrid() = &timeGrid;
    GhostClipPainter() = &ghosts;
    editor.SetDragGrid(&grid);
}

void ProgramClipServices::Uninstall()
{
    if (!installed)
        return;
    installed = false;
    editor.CancelClipDrag();
    editor.SetDragGrid(nullptr);
    if (GhostClipPainter() == &ghosts)
        GhostClipPainter() = nullptr;
    if (::AutomationTimeGrid() == &timeGrid)
        ::AutomationTimeGrid() = nullptr;
    if (AutomationServices() == &automation)
        AutomationServices() = nullptr;
    if (AudioClips().commands == &commands)
        AudioClips().commands = nullptr;
    if (GetMidiClipHost() == &midi)
        SetMidiClipHost(nullptr);
    ClipViewEnvironment& views = ClipViews();
    if (views.markers == markers.get())
        views.markers = nullptr;
    if (views.project == &edits)
        views.project = nullptr;
    ClipEnvironment& clips = Clips();
    if (clips.clipGroups == &groups)
        clips.clipGroups = nullptr;
    if (clips.transport == &transport)
        clips.transport = nullptr;
    if (clips.project == &clipProject)
        clips.project = nullptr;
}
} // namespace pvmodel
