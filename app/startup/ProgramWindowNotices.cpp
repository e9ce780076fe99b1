#include "ProgramWindowNotices.h"
#include "ProgramEditing.h"

#include "CTrack.h"
#include "EditTrackList.h"
#include "ProjectEditor.h"
#include "ProjectObserver.h"
#include "ResizeMoveHelper.h"
#include "TrackBody.h"

#include "object/KYRGuiObject.h"

#include <algorithm>

namespace
{
// The track list's notices after tracks were added, removed, shown or moved,
// and the project's after its document changed.
constexpr int kTrackAdded = 1152;
constexpr int kTrackRemoved = 1153;
constexpr int kTracksChanged = 1018;
constexpr int kDocumentChanged = 1218;
// A track body's press without a clip under it: the clip selection goes.
constexpr int kBodyClearsClips = 1024;
} // namespace

namespace pvnotices
{
bool HasSelectionModifier(int keyFlags) { return (keyFlags & (kGuiKeyShift | kGuiKeyCtrl)) != 0; }

TTrackResizeEvent ResizeEventOf(const TrackResizeNotice& notice, int trackIndex, bool trackSelected)
{
    TTrackResizeEvent event;
    event.phase = notice.firstMove ? TTrackResizeEvent::kStart : TTrackResizeEvent::kDrag;
    event.trackIndex = trackIndex;
    // Shift on a selected track resizes the whole selection with it.
    event.scope = notice.shift && trackSelected ? TTrackResizeEvent::kSelectedTracks : TTrackResizeEvent::kDraggedTrack;
    event.distance = notice.distance;
    event.withUndo = true;
    event.scrollIntoView = notice.final;
    return event;
}

TCaretEvent CaretEventOf(const TrackCaretNotice& notice, int trackIndex)
{
    TCaretEvent event;
    event.x = std::max(0, notice.x);
    event.lane = notice.lane;
    event.track = trackIndex;
    event.realTime = -1.0;
    event.noPlayMove = (notice.flags & 1) != 0;
    return event;
}

TProgramTrackClick ClickOf(const TrackClickNotice& notice, int trackIndex)
{
    TProgramTrackClick click;
    click.trackIndex = trackIndex;
    click.keyFlags = notice.keyFlags;
    click.automationLane = notice.lane;
    return click;
}
} // namespace pvnotices

CProgramViewNotices::CProgramViewNotices(CProjectObserver& observer, CProjectEditor& editor, Observable& project)
    : m_observer(observer), m_editor(editor), m_project(project)
{
    m_project.AddObserver(this);
    ObserveTracks();
}

CProgramViewNotices::~CProgramViewNotices()
{
    Forget();
    m_project.RemoveObserver(this);
}

void CProgramViewNotices::Forget()
{
    // Only tracks still in the list are alive to be told.
    IEditTrackList& list = m_editor.TrackList();
    std::vector<CTrack*> alive;
    for (int i = 0; i < list.GetTrackCount(); ++i)
        alive.push_back(list.GetTrack(i));
    alive.push_back(list.GetMasterTrack());
    for (CTrack* track : m_tracks)
        if (track != nullptr && std::find(alive.begin(), alive.end(), track) != alive.end())
            track->RemoveObserver(this);
    m_tracks.clear();
}

void CProgramViewNotices::ObserveTracks()
{
    Forget();
    IEditTrackList& list = m_editor.TrackList();
    for (int i = 0; i < list.GetTrackCount(); ++i)
        if (CTrack* track = list.GetTrack(i))
            m_tracks.push_back(track);
    if (CTrack* master = list.GetMasterTrack(); master != nullptr && list.IndexOfTrack(master) < 0)
        m_tracks.push_back(master);
    for (CTrack* track : m_tracks)
    {
        // A track that left the list and came back (undo) may still know this observer.
        track->RemoveObserver(this);
        track->AddObserver(this);
    }
}

// ---- the view observer's hooks over the program's editor and panes ----

void CProgramEditing::AddViewNoticeHooks(ProjectObserverHooks& hooks)
{
    hooks.trackClicked = [this](int, void* event) {
        const auto* click = static_cast<const TProgramTrackClick*>(event);
        if (click == nullptr)
            return;
        TTrackClick record;
        record.shiftDown = (click->keyFlags & kGuiKeyShift) != 0;
        record.ctrlDown = (click->keyFlags & kGuiKeyCtrl) != 0;
        record.automationLane = click->automationLane;
        m_services.editor->SelectTrackByClick(click->trackIndex, &record, true);
        m_panes.RepaintBody();
    };
    hooks.refreshCaretTrack = [this] { m_panes.RepaintBody(); };
    hooks.tempoChangedViews = [this](void*) { m_panes.SyncMarkers(); };
    // The refresh runs at once; the observer may defer the next one then.
    hooks.triggerRefresh = [this] {
        m_panes.RefreshArrangement();
        if (m_observer != nullptr)
            m_observer->RefreshDone();
    };
}

void CProgramViewNotices::NotificationsWanted(Observable* from)
{
    if (from == &m_project)
        from->RegisterObservations(this, kTrackAdded, kTrackRemoved, kTracksChanged, kDocumentChanged, kMsgTempoChanged,
                                   kMsgScroll, kMsgToolbarA, kMsgToolbarB, static_cast<int>(kMsgSplitter), -1);
    else
        from->RegisterObservations(this, kMsgTrackClicked, kMsgTrackResize, kMsgSelectTrackClips, kMsgEventFlags,
                                   kBodyClearsClips, kMsgTrackStateA, kMsgAddClip, kMsgMoveCaret, -1);
}

void CProgramViewNotices::Notify(int message, void* data, Observable* from)
{
    if (from != &m_project)
    {
        auto* track = dynamic_cast<CTrack*>(from);
        if (track != nullptr && std::find(m_tracks.begin(), m_tracks.end(), track) != m_tracks.end())
            FromTrack(*track, message, data);
        return;
    }
    switch (message)
    {
    case kTrackAdded:
    case kTrackRemoved:
    case kTracksChanged:
    case kDocumentChanged:
        ObserveTracks();
        break;
    case kMsgTempoChanged:
        // The markers told the project's observers already: the views only follow.
        m_observer.Notify(kMsgTempoChanged, data, nullptr);
        break;
    default:
        // Scroll requests, toolbar refreshes and splitters carry the observer's own records.
        m_observer.Notify(message, data, from);
        break;
    }
}

void CProgramViewNotices::FromTrack(CTrack& track, int message, void* data)
{
    const int index = m_editor.TrackList().IndexOfTrack(&track);
    switch (message)
    {
    case kMsgTrackClicked:
        if (auto* notice = static_cast<TrackClickNotice*>(data); notice != nullptr && index >= 0)
        {
            TProgramTrackClick click = pvnotices::ClickOf(*notice, index);
            m_observer.Notify(kMsgTrackClicked, &click, &track);
        }
        break;
    case kMsgTrackResize:
        if (auto* notice = static_cast<TrackResizeNotice*>(data); notice != nullptr && index >= 0)
        {
            TTrackResizeEvent event = pvnotices::ResizeEventOf(*notice, index, track.IsSelected());
            m_observer.Notify(kMsgTrackResize, &event, &track);
        }
        break;
    case kMsgSelectTrackClips:
    {
        const auto* notice = static_cast<TrackClickNotice*>(data);
        TModifierEvent event;
        event.hasModifier = notice != nullptr && pvnotices::HasSelectionModifier(notice->keyFlags);
        m_observer.Notify(kMsgSelectTrackClips, &event, &track);
        break;
    }
    case kMsgEventFlags:
    {
        // The press flags travel as the notice's value.
        auto flags = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(data));
        m_observer.Notify(kMsgEventFlags, &flags, &track);
        break;
    }
    case kBodyClearsClips:
        if (data == nullptr)
            m_editor.DeselectClips();
        break;
    case kMsgTrackStateA:
        m_observer.Notify(kMsgTrackStateA, data, &track);
        break;
    case kMsgAddClip:
        m_observer.Notify(kMsgAddClip, nullptr, &track);
        break;
    case kMsgMoveCaret:
        if (auto* notice = static_cast<TrackCaretNotice*>(data); notice != nullptr && index >= 0)
        {
            TCaretEvent event = pvnotices::CaretEventOf(*notice, index);
            m_observer.Notify(kMsgMoveCaret, &event, &track);
        }
        break;
    default:
        break;
    }
}
