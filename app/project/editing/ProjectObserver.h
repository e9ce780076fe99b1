// The project as observer of its own views: the header above the track list,
// the track list, the ruler, the caret and the transport send notifications,
// which become edits (master track, track heights, clip selection, new clips,
// caret moves, tempo) or a deferred refresh. Also the three header buttons,
// transposing the key markers, and the pending content and program updates of
// the content store.
#pragma once

#include "utilities/Observer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CAddTrackMenu;
class CArrangementZoom;
class CClip;
class CProjectEditor;
class CTransportNavigator;
class INavigationTransport;
class IProjectMarkers;
class Observable;

// The project's notifications from its views.
enum TProjectViewMessage : int
{
    kMsgHeaderButton = 1001,
    kMsgTrackClicked = 1013,
    kMsgTrackResize = 1014,
    kMsgSelectTrackClips = 1021,
    kMsgEventFlags = 1023,
    kMsgSelectClip = 1024,
    kMsgDeselectClip = 1025,
    kMsgTrackStateA = 1026,
    kMsgTrackStateB = 1027,
    kMsgAddClip = 1028,
    kMsgMoveCaret = 1029,
    kMsgClipDrag = 1031,
    kMsgDeleteSelection = 1032,
    kMsgTempoChanged = 1039,
    kMsgProjectAction = 1067,
    kMsgScroll = 1124,
    kMsgToolbarA = 1210,
    kMsgToolbarB = 1214,
    kMsgSplitter = 0x60000008,
};

// A header button: id, skin element, text and tooltip keys, component name.
struct THeaderButton
{
    int id;
    const char* skin;
    const char* textKey;
    const char* tipKey;
    const char* componentName;
};
const std::vector<THeaderButton>& HeaderButtons();
// Places the buttons in a header (button widths in table order): add-track at
// 3, the master button 3 right of it, the performance button at the right end.
std::vector<juce::Rectangle<int>> PlaceHeaderButtons(int headerWidth, int headerHeight,
                                                     const std::vector<juce::Point<int>>& sizes);
const char* MasterButtonImage(bool masterShown);

// The data of the view notifications.
struct TTrackResizeEvent
{
    enum Phase
    {
        kStart = 0,
        kDrag = 1,
    };
    enum Scope
    {
        kDraggedTrack = 0,
        kAllTracks = 1,
        kSelectedTracks = 2,
    };
    int phase = kStart;
    int trackIndex = -1;
    int scope = kDraggedTrack;
    int distance = 0;
    bool withUndo = true;
    bool scrollIntoView = false;
};

struct TClipEvent
{
    CClip* clip = nullptr;
    int flags = 0;
};

struct TCaretEvent
{
    int x = 0;
    int lane = 0;
    int track = -1;
    double realTime = -1.0; // < 0: the time is x times the zoom value
    bool noPlayMove = false;
};

struct TModifierEvent
{
    bool hasModifier = false;
};

struct TScrollEvent
{
    int kind = 0; // 387 horizontal, 388 vertical
    int position = 0;
};

struct TSplitterEvent
{
    int kind = 0; // 1 performance panel, 2 above the track list
    int height = 0;
    int distance = 0;
    int state = 0; // 2 when the drag ended
};

// The content store (none until the store client exists).
class IStoreClient
{
public:
    virtual bool IsSignedIn() const = 0;
    virtual bool HasProductsToDownload() const = 0;
    virtual int CountProductsToInstall() const = 0;
    virtual bool AllInstallsNeedRestart() const = 0;
    virtual bool NeedsSoftwarePatch() const = 0;
    virtual std::string PatchVersionText() const = 0;
    virtual bool IsDownloading() const = 0;
    virtual bool IsInstalling() const = 0;
    virtual void OpenInstallDialog() = 0;
    // The download question dialog; false when the user declines.
    virtual bool AskToDownload() = 0;
    virtual void StartDownloads() = 0;

protected:
    ~IStoreClient() = default;
};

// What the observer asks of the program's views and windows.
struct ProjectObserverHooks
{
    std::function<void(int index, void* event)> trackClicked;
    std::function<void(void* event)> clipDrag;
    std::function<void()> clearSelectionRect;
    std::function<void(bool on)> setPerformancePanelVisible;
    std::function<bool()> isPerformancePanelVisible;
    std::function<void(int distance)> resizePerformancePanel;
    std::function<void(const char* image)> setMasterButtonImage;
    std::function<void()> refreshCaretTrack;
    std::function<void()> refreshToolbar;
    // Tempo change: the header view, the ruler, indicator, caret, overlays and regions.
    std::function<bool()> rulerIsChanging;
    std::function<void(void* event)> tempoChangedViews;
    std::function<void(int message, void* data)> notifyObservers;
    std::function<void()> triggerRefresh;
    // Adding a clip (1028) on a video track or another track.
    std::function<void()> addVideoClipFromDialog;
    std::function<void(CClip* clip)> addSound;
    // The store's update preference (2: never ask) and the prompt-shown flag.
    std::function<int()> storeUpdatePreference;
    std::function<void(const char* key, int seconds)> showStatus;
    std::function<int(const char* bodyKey, const char* titleKey, const std::string& detail, int buttons)> ask;
    std::function<void()> closeMainWindow;
    // Layout of the arrangement for a top height.
    std::function<void(int height)> layoutArrangement;
    // Deepest level of expanded folders and the track list's layout flag.
    std::function<int()> expandedFolderDepth;
    std::function<bool()> trackListLayoutFlag;
};

class CProjectObserver : public Observer
{
public:
    static constexpr int kSnapHeight = 50;
    static constexpr int kSnapReach = 3;

    CProjectObserver(CProjectEditor& editor, CArrangementZoom& zoom, CTransportNavigator& navigator,
                     CAddTrackMenu& addTrackMenu);
    virtual ~CProjectObserver();

    void SetHooks(ProjectObserverHooks hooks) { m_hooks = std::move(hooks); }
    void SetMarkers(IProjectMarkers* markers, INavigationTransport* transport)
    {
        m_markers = markers;
        m_transport = transport;
    }
    void SetStoreClient(IStoreClient* store) { m_store = store; }

    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    // Master track shown or hidden as one undo set.
    void ToggleMasterTrack();
    // Heights of the tracks a resize drag changes (start heights plus the distance).
    static int SnappedTrackHeight(int startHeight, int distance);
    void TransposeKeyMarkers(int semitones);
    static int TransposedKey(int key, int semitones);
    bool HasPendingUpdates(bool force);
    bool OfferSoftwareUpdate(bool interactive);
    bool GetEventFlagLow() const { return m_bFlagLow; }
    bool GetEventFlagHigh() const { return m_bFlagHigh; }
    bool IsRefreshPending() const { return m_bRefreshPending; }
    void RefreshDone() { m_bRefreshPending = false; }
    bool IsQuittingForUpdate() const { return m_bQuitForUpdate; }
    // Top heights of the arrangement (taller with the effects shown).
    int TallTop() const;
    int ShortTop() const;

private:
    void OnTrackResize(const TTrackResizeEvent& event);
    void OnSplitter(const TSplitterEvent& event);
    void DeferRefresh();

    CProjectEditor& m_editor;
    CArrangementZoom& m_zoom;
    CTransportNavigator& m_navigator;
    CAddTrackMenu& m_addTrackMenu;
    ProjectObserverHooks m_hooks;
    IProjectMarkers* m_markers = nullptr;
    INavigationTransport* m_transport = nullptr;
    IStoreClient* m_store = nullptr;
    std::map<int, int> m_resizeStart; // track index -> start height
    bool m_bFlagLow = false;
    bool m_bFlagHigh = false;
    bool m_bRefreshPending = false;
    bool m_bPromptShown = false;
    bool m_bQuitForUpdate = false;
};
