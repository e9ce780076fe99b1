#include "ProjectObserver.h"

#include "AddTrackMenu.h"
#include "ArrangementZoom.h"
#include "EditTrackList.h"
#include "EditUndo.h"
#include "ProjectEditor.h"
#include "TransportNavigation.h"
#include "UndoSets.h"

#include "CClip.h"
#include "CTrack.h"
#include "TrackTypes.h"

#include "fileutil/Log.h"
#include "utilities/CUndoAtom.h"
#include "utilities/CUndoMgr.h"
#include "utilities/CUndoSetFreezer.h"
#include "utilities/KeyText.h"
#include "utilities/Observable.h"

#include <algorithm>

namespace
{
// The master track shown or hidden.
class CMasterShownUndo : public CUndoAtom
{
public:
    CMasterShownUndo(CProjectEditor& editor, bool shownAfter) : editor(editor), shownAfter(shownAfter) {}
    CUndoAtom* Clone() override { return new CMasterShownUndo(editor, shownAfter); }
    void Apply(bool redo) override
    {
        const bool loading = editor.IsLoading();
        editor.SetLoading(true); // no selection change of its own
        editor.ShowMasterTrack(redo ? shownAfter : !shownAfter);
        editor.SetLoading(loading);
    }

private:
    CProjectEditor& editor;
    bool shownAfter;
};

} // namespace

const std::vector<THeaderButton>& HeaderButtons()
{
    static const std::vector<THeaderButton> buttons = {
        {53, "header-addtrack", "TH_AddTrack", "TH_AddTrackTip", "add track button"},
        {406, "header-showmaster", "TH_MasterTrack", "TH_MasterTrackTool", "show master track button"},
        {407, "pp-show", "TH_ShowPerf", "TH_ShowPerfTool", "toggle performance panel button"},
    };
    return buttons;
}

std::vector<juce::Rectangle<int>> PlaceHeaderButtons(int headerWidth, int headerHeight,
                                                     const std::vector<juce::Point<int>>& sizes)
{
    std::vector<juce::Rectangle<int>> rects;
    if (sizes.size() < 3)
        return rects;
    auto centred = [headerHeight](int x, juce::Point<int> size) {
        return juce::Rectangle<int>(x, (headerHeight - size.y) / 2, size.x, size.y);
    };
    rects.push_back(centred(3, sizes[0]));
    rects.push_back(centred(rects[0].getRight() + 3, sizes[1]));
    rects.push_back(centred(headerWidth - sizes[2].x, sizes[2]));
    return rects;
}

const char* MasterButtonImage(bool masterShown)
{
    return masterShown ? "header-showmaster-pushed" : "header-showmaster";
}

CProjectObserver::CProjectObserver(CProjectEditor& editor, CArrangementZoom& zoom, CTransportNavigator& navigator,
                                   CAddTrackMenu& addTrackMenu)
    : m_editor(editor), m_zoom(zoom), m_navigator(navigator), m_addTrackMenu(addTrackMenu)
{
}

CProjectObserver::~CProjectObserver() = default;

void CProjectObserver::NotificationsWanted(Observable* from)
{
    if (from != nullptr)
        from->RegisterObservations(this, 1001, 1067, 1039, 1013, 1014, 1026, 1027, 1021, 1024, 1025, 1032, 1029,
                                   1023, 1031, 1028, 1124, static_cast<int>(0x60000008), 1210, 1214, -1);
}

void CProjectObserver::DeferRefresh()
{
    if (m_bRefreshPending)
        return;
    m_bRefreshPending = true;
    if (m_hooks.triggerRefresh)
        m_hooks.triggerRefresh();
}

void CProjectObserver::ToggleMasterTrack()
{
    // Without a master track there is nothing to show: no undo set either.
    if (m_editor.TrackList().GetMasterTrack() == nullptr)
    {
        Log("CProject::ShowMasterTrack() the project has no master track");
        return;
    }
    const bool shown = m_editor.IsMasterTrackShown();
    CUndoSetFreezer freezer(&m_editor.UndoManager(),
                            LoadKeyText(shown ? "UNDO_HideMasterTrack" : "UNDO_ShowMasterTrack").c_str());
    CUndoMgr& undo = m_editor.UndoManager();
    undo.AddUndoNode(new CTrackSelectionUndo(m_editor, m_editor.GetSelectedTrackIDs(), m_editor.GetCurrentTrackID(), false));
    m_editor.ShowMasterTrack(!shown);
    if (m_editor.IsMasterTrackShown() != shown)
        undo.AddUndoNode(new CMasterShownUndo(m_editor, !shown));
    undo.AddUndoNode(new CTrackSelectionUndo(m_editor, m_editor.GetSelectedTrackIDs(), m_editor.GetCurrentTrackID(), true));
    if (m_hooks.setMasterButtonImage)
        m_hooks.setMasterButtonImage(MasterButtonImage(m_editor.IsMasterTrackShown()));
}

int CProjectObserver::SnappedTrackHeight(int startHeight, int distance)
{
    const int height = startHeight + distance;
    return std::abs(height - kSnapHeight) <= kSnapReach ? kSnapHeight : height;
}

void CProjectObserver::OnTrackResize(const TTrackResizeEvent& event)
{
    IEditTrackList& list = m_editor.TrackList();
    if (event.trackIndex < 0 || event.trackIndex >= list.GetTrackCount())
        return;
    if (event.phase == TTrackResizeEvent::kStart)
    {
        m_resizeStart.clear();
        for (int i = 0; i < list.GetTrackCount(); ++i)
        {
            const bool take = event.scope == TTrackResizeEvent::kAllTracks ||
                              (event.scope == TTrackResizeEvent::kSelectedTracks && list.GetTrack(i)->IsSelected()) ||
                              i == event.trackIndex;
            if (take)
                m_resizeStart[i] = list.GetTrackHeight(i);
        }
        if (event.withUndo)
            NewUndoSet(m_editor.UndoManager(), "UNDO_ResizeTrack");
    }
    for (const auto& [index, start] : m_resizeStart)
        if (index < list.GetTrackCount())
            m_zoom.View().ResizeTrack(index, SnappedTrackHeight(start, event.distance));
    if (m_hooks.refreshCaretTrack)
        m_hooks.refreshCaretTrack();
    if (event.scrollIntoView)
    {
        m_editor.ScrollTrackIntoView(list.GetTrack(event.trackIndex));
        m_zoom.UpdateProjectLength(true, true, false);
    }
}

int CProjectObserver::TallTop() const
{
    const int n = m_hooks.expandedFolderDepth ? std::max(0, m_hooks.expandedFolderDepth() - 1) : 0;
    const bool flag = !m_hooks.trackListLayoutFlag || m_hooks.trackListLayoutFlag();
    return 10 * n + (flag ? 423 : 415);
}

int CProjectObserver::ShortTop() const { return TallTop() - 100; }

void CProjectObserver::OnSplitter(const TSplitterEvent& event)
{
    if (event.kind == 1)
    {
        if (m_hooks.resizePerformancePanel)
            m_hooks.resizePerformancePanel(event.distance);
        return;
    }
    if (event.kind != 2)
        return;
    // 10n + 373 (365 with the layout flag clear) switches to the taller top.
    const bool tall = event.height >= TallTop() - 50;
    if (m_hooks.layoutArrangement)
        m_hooks.layoutArrangement(tall ? TallTop() : ShortTop());
    if (event.state == 2 && tall != m_zoom.AreEffectsShown())
        m_zoom.ShowEffects(tall, true, false);
}

void CProjectObserver::Notify(int message, void* data, Observable*)
{
    switch (message)
    {
    case kMsgHeaderButton: {
        const int id = data != nullptr ? *static_cast<int*>(data) : 0;
        if (id == 53)
            m_addTrackMenu.ShowAddTrackMenu(false);
        else if (id == 406)
            ToggleMasterTrack();
        else if (id == 407 && m_hooks.setPerformancePanelVisible)
            m_hooks.setPerformancePanelVisible(!(m_hooks.isPerformancePanelVisible && m_hooks.isPerformancePanelVisible()));
        break;
    }
    case kMsgTrackClicked:
        if (data != nullptr && m_hooks.trackClicked)
            m_hooks.trackClicked(m_editor.GetCurrentTrackIndex(), data);
        break;
    case kMsgTrackResize:
        if (data != nullptr)
            OnTrackResize(*static_cast<TTrackResizeEvent*>(data));
        break;
    case kMsgSelectTrackClips: {
        if (m_hooks.clearSelectionRect)
            m_hooks.clearSelectionRect();
        const bool modifier = data != nullptr && static_cast<TModifierEvent*>(data)->hasModifier;
        if (!modifier)
            m_editor.DeselectClips();
        IEditTrackList& list = m_editor.TrackList();
        for (int i = 0; i < list.GetTrackCount(); ++i)
            if (list.GetTrack(i)->IsSelected())
                for (ITrackClip* clip : list.GetTrack(i)->GetClipsInRange(0.0, CProjectEditor::kWholeTimeLine))
                    if (auto* c = dynamic_cast<CClip*>(clip))
                        m_editor.SelectClip(c, false);
        DeferRefresh();
        break;
    }
    case kMsgEventFlags: {
        const auto flags = data != nullptr ? *static_cast<std::uint32_t*>(data) : 0u;
        m_bFlagLow = (flags & 0xFFFFu) != 0;
        m_bFlagHigh = (flags >> 16) != 0;
        break;
    }
    case kMsgSelectClip:
        if (auto* event = static_cast<TClipEvent*>(data); event != nullptr && event->clip != nullptr)
            m_editor.SelectClip(event->clip, (event->flags & 1) != 0);
        break;
    case kMsgDeselectClip:
        if (auto* event = static_cast<TClipEvent*>(data); event != nullptr && event->clip != nullptr)
        {
            m_editor.DeselectClip(event->clip);
            event->clip->SetSelected(false);
        }
        DeferRefresh();
        break;
    case kMsgTrackStateA:
    case kMsgTrackStateB: {
        IEditTrackList& list = m_editor.TrackList();
        for (int i = 0; i < list.GetTrackCount(); ++i)
            list.GetTrack(i)->UpdateColors(false);
        break;
    }
    case kMsgAddClip: {
        CTrack* track = m_editor.GetSelectedTrack(0);
        if (track == nullptr)
            break;
        if (track->GetKind() == kTrackVideo)
        {
            if (m_hooks.addVideoClipFromDialog)
                m_hooks.addVideoClipFromDialog();
        }
        else if (track->GetKind() == kTrackText)
        {
        }
        else if (track->GetKind() == kTrackMIDI)
        {
            // One set under this name, whatever sets the insert itself would start.
            CUndoSetFreezer freezer(&m_editor.UndoManager(), LoadKeyText("UNDO_AddClip").c_str());
            m_editor.InsertNewMIDIClip();
        }
        else
        {
            NewUndoSet(m_editor.UndoManager(), "UNDO_AddClip");
            if (m_hooks.addSound)
                m_hooks.addSound(nullptr);
        }
        break;
    }
    case kMsgMoveCaret:
        if (auto* event = static_cast<TCaretEvent*>(data))
            m_navigator.MoveCaretFromRuler(event->x, event->realTime, event->noPlayMove);
        break;
    case kMsgClipDrag:
        if (m_hooks.clearSelectionRect)
            m_hooks.clearSelectionRect();
        if (m_hooks.clipDrag)
            m_hooks.clipDrag(data);
        break;
    case kMsgDeleteSelection:
        m_editor.DeleteSelection();
        break;
    case kMsgTempoChanged:
        if (!(m_hooks.rulerIsChanging && m_hooks.rulerIsChanging()) && m_hooks.tempoChangedViews)
            m_hooks.tempoChangedViews(data);
        if (m_hooks.notifyObservers)
            m_hooks.notifyObservers(kMsgTempoChanged, data);
        DeferRefresh();
        break;
    case kMsgScroll:
        if (auto* event = static_cast<TScrollEvent*>(data))
        {
            if (event->kind == 388)
                m_zoom.View().SetVerticalScroll(event->position);
            else if (event->kind == 387)
                m_zoom.View().SetHorizontalScroll(event->position);
        }
        break;
    case kMsgToolbarA:
    case kMsgToolbarB:
        if (!m_hooks.refreshToolbar)
            break;
        if (juce::MessageManager::existsAndIsCurrentThread())
            m_hooks.refreshToolbar();
        else
            juce::MessageManager::callAsync(m_hooks.refreshToolbar);
        break;
    case kMsgSplitter:
        if (data != nullptr)
            OnSplitter(*static_cast<TSplitterEvent*>(data));
        break;
    default:
        break;
    }
}

int CProjectObserver::TransposedKey(int key, int semitones) { return ((key + semitones) % 12 + 12) % 12; }

void CProjectObserver::TransposeKeyMarkers(int semitones)
{
    if (m_markers == nullptr || m_transport == nullptr)
        return;
    const bool playing = m_transport->IsPlaying();
    double resumeAt = 0.0;
    if (playing)
    {
        m_transport->LockEngine();
        resumeAt = m_transport->GetPlayPosition();
        m_transport->Stop();
    }
    NewUndoSet(m_editor.UndoManager(), "UNDO_Transpose");
    std::vector<int> keyed;
    TNavMarker marker;
    for (int i = 0; i < m_markers->GetMarkerCount(); ++i)
        if (m_markers->GetMarkerAtIndex(i, marker) && marker.key >= 0)
            keyed.push_back(i);
    for (std::size_t n = 0; n < keyed.size(); ++n)
        if (m_markers->GetMarkerAtIndex(keyed[n], marker))
            m_markers->SetMarkerKey(keyed[n], TransposedKey(marker.key, semitones), n + 1 == keyed.size());
    if (playing)
    {
        m_transport->PlayFrom(m_editor.MusicalTime(resumeAt));
        m_transport->UnlockEngine();
    }
}

bool CProjectObserver::HasPendingUpdates(bool force)
{
    const int preference = m_hooks.storeUpdatePreference ? m_hooks.storeUpdatePreference() : 0;
    if (!force && !m_bPromptShown && preference == 2)
        return false;
    if (m_store == nullptr || !m_store->IsSignedIn())
        return false;
    return m_store->HasProductsToDownload() || m_store->CountProductsToInstall() > 0 || m_store->NeedsSoftwarePatch();
}

bool CProjectObserver::OfferSoftwareUpdate(bool interactive)
{
    if (m_store == nullptr)
        return true;
    auto status = [this](const char* key) {
        if (m_hooks.showStatus)
            m_hooks.showStatus(key, 5);
    };
    auto ask = [this](const char* body, const char* title, const std::string& detail, int buttons) {
        return m_hooks.ask ? m_hooks.ask(body, title, detail, buttons) : 2;
    };
    const int preference = m_hooks.storeUpdatePreference ? m_hooks.storeUpdatePreference() : 0;
    if (!m_store->HasProductsToDownload() && !m_store->IsDownloading())
    {
        bool dialogOpened = false;
        if (m_store->CountProductsToInstall() > 0)
        {
            if (m_store->AllInstallsNeedRestart())
            {
                status("InstallRequiresRestart");
                if (interactive)
                    ask("InstallRequiresRestartBody", "InstallRequiresRestart", {}, 0);
                return true;
            }
            if (!(preference != 0 && (!interactive || m_store->IsInstalling())))
            {
                m_store->OpenInstallDialog();
                dialogOpened = true;
                m_bPromptShown = true;
            }
        }
        if (m_store->NeedsSoftwarePatch())
        {
            status("SB_Update");
            if (interactive && ask("Mix_UpgradeNowBody", "Mix_UpgradeNow", m_store->PatchVersionText(), 4) == 6)
            {
                m_bQuitForUpdate = true;
                if (m_hooks.closeMainWindow)
                    m_hooks.closeMainWindow();
            }
        }
        return !dialogOpened;
    }
    if (m_store->IsDownloading())
    {
        status("DownloadingUpdatesNow");
        if (interactive)
        {
            ask("DownloadUpdatesNowPleaseWaitBody", "DownloadingUpdatesNow", {}, 0);
            return false;
        }
        return true;
    }
    status("UpdateAvailable");
    if (preference != 0)
    {
        if (!interactive)
            return true;
        if (!m_store->AskToDownload())
            return true;
    }
    m_store->StartDownloads();
    return !interactive;
}
