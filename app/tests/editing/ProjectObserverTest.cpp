// The project's observer of its views: the header buttons, resize drags with
// their 50-pixel snap, clip selection messages, the caret, transposing key
// markers, and the pending store updates.
#include "AddTrackMenu.h"
#include "NavigationTestSupport.h"
#include "ProjectObserver.h"

#include "utilities/CUndoMgr.h"
#include "utilities/Observable.h"

#include <gtest/gtest.h>

namespace
{
struct ObserverWorld : navtest::NavWorld
{
    ObserverWorld() : menu(editor), observer(editor, zoom, navigator, menu)
    {
        observer.SetMarkers(&markers, &transport);
        ProjectObserverHooks hooks;
        hooks.triggerRefresh = [this] { ++refreshes; };
        hooks.setMasterButtonImage = [this](const char* image) { masterImage = image; };
        hooks.setPerformancePanelVisible = [this](bool on) { panel = on; };
        hooks.isPerformancePanelVisible = [this] { return panel; };
        hooks.layoutArrangement = [this](int top) { tops.push_back(top); };
        observer.SetHooks(hooks);
    }
    void Send(int message, void* data) { observer.Notify(message, data, nullptr); }

    CAddTrackMenu menu;
    CProjectObserver observer;
    int refreshes = 0;
    std::string masterImage;
    bool panel = false;
    std::vector<int> tops;
};

struct Store : IStoreClient
{
    bool IsSignedIn() const override { return signedIn; }
    bool HasProductsToDownload() const override { return toDownload; }
    int CountProductsToInstall() const override { return toInstall; }
    bool AllInstallsNeedRestart() const override { return restart; }
    bool NeedsSoftwarePatch() const override { return patch; }
    std::string PatchVersionText() const override { return "10.1"; }
    bool IsDownloading() const override { return downloading; }
    bool IsInstalling() const override { return false; }
    void OpenInstallDialog() override { ++installDialogs; }
    bool AskToDownload() override { return accept; }
    void StartDownloads() override { ++downloads; }
    bool signedIn = true, toDownload = false, restart = false, patch = false, downloading = false, accept = true;
    int toInstall = 0, installDialogs = 0, downloads = 0;
};
} // namespace

TEST(ProjectObserver, TheMasterButtonShowsAndHidesTheMasterAsTwoUndoSets)
{
    ObserverWorld w;
    w.editList.master = new audiotest::AudioTrack(kTrackMaster);
    w.editList.master->IncrementRefCount(); // the project's own hold while it is hidden
    w.Append(kTrackAudio);
    const auto before = w.SavedTracks();
    int id = 406;
    w.Send(kMsgHeaderButton, &id);
    EXPECT_TRUE(w.editor.IsMasterTrackShown());
    EXPECT_STREQ("UNDO_ShowMasterTrack", w.undo.GetUndoSetName());
    EXPECT_EQ("header-showmaster-pushed", w.masterImage);
    const auto shown = w.SavedTracks();
    w.Send(kMsgHeaderButton, &id);
    EXPECT_FALSE(w.editor.IsMasterTrackShown());
    EXPECT_STREQ("UNDO_HideMasterTrack", w.undo.GetUndoSetName());
    EXPECT_EQ("header-showmaster", w.masterImage);
    w.undo.Undo();
    EXPECT_TRUE(w.editor.IsMasterTrackShown());
    EXPECT_EQ(shown, w.SavedTracks());
    w.undo.Undo();
    EXPECT_FALSE(w.editor.IsMasterTrackShown());
    EXPECT_EQ(before, w.SavedTracks());
    w.undo.Redo();
    EXPECT_TRUE(w.editor.IsMasterTrackShown());
    EXPECT_EQ(shown, w.SavedTracks());
    DeleteMyObject(w.editList.master); // the list holds the shown master

    int perf = 407;
    w.Send(kMsgHeaderButton, &perf);
    EXPECT_TRUE(w.panel);
    w.Send(kMsgHeaderButton, &perf);
    EXPECT_FALSE(w.panel);
}

TEST(ProjectObserver, ResizeDragsSnapToFiftyPixels)
{
    struct Case
    {
        int start, distance, expected;
    };
    const Case cases[] = {{80, -27, 50}, {80, -26, 54}, {40, 6, 46}, {40, 7, 50}, {40, 13, 50}, {50, 0, 50}, {80, -34, 46}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CProjectObserver::SnappedTrackHeight(c.start, c.distance))
            << c.start << " + " << c.distance;

    struct Scope
    {
        int scope;
        std::vector<int> resized;
    };
    for (const Scope& s : {Scope{TTrackResizeEvent::kDraggedTrack, {1}}, Scope{TTrackResizeEvent::kAllTracks, {0, 1, 2}},
                           Scope{TTrackResizeEvent::kSelectedTracks, {1, 2}}})
    {
        SCOPED_TRACE(s.scope);
        ObserverWorld w;
        for (int i = 0; i < 3; ++i)
            w.Append(kTrackAudio);
        w.editor.SelectTrack(2, false, -1, true, false);
        TTrackResizeEvent event;
        event.trackIndex = 1;
        event.scope = s.scope;
        event.distance = -27; // 80 - 27 = 53: snapped
        w.Send(kMsgTrackResize, &event);
        event.phase = TTrackResizeEvent::kDrag;
        event.distance = -26; // 54 stays
        w.Send(kMsgTrackResize, &event);
        std::vector<int> resized;
        for (const auto& [index, height] : w.view.heights)
        {
            resized.push_back(index);
            EXPECT_EQ(54, height);
        }
        EXPECT_EQ(s.resized, resized);
        EXPECT_STREQ("UNDO_ResizeTrack", w.undo.GetUndoSetName());
    }
}

TEST(ProjectObserver, ClipMessagesSelectAndRefreshOnce)
{
    ObserverWorld w;
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("pv-observer-" + std::to_string(::getpid()) + ".wav")).string();
    ASSERT_EQ(0, std::system(("sox -n -r 44100 -c 1 '" + path + "' synth 1 sine 440 >/dev/null 2>&1").c_str()));
    CTrack* a = w.Append(kTrackAudio);
    CTrack* b = w.Append(kTrackAudio);
    auto* clip = new CAudioClip();
    ASSERT_TRUE(clip->LoadFromFile(path.c_str(), false, false, true));
    ASSERT_TRUE(a->AddClip(clip, 0.0, false, 0));
    auto* other = new CAudioClip();
    ASSERT_TRUE(other->LoadFromFile(path.c_str(), false, false, true));
    ASSERT_TRUE(b->AddClip(other, 0.0, false, 0));
    std::filesystem::remove(path);

    TClipEvent event{other, 0};
    w.Send(kMsgSelectClip, &event);
    EXPECT_EQ(1u, w.editor.GetSelectedClips().size());
    w.editor.SelectTrack(0, false, -1, true, false);
    TModifierEvent keep{true};
    w.Send(kMsgSelectTrackClips, &keep);
    EXPECT_EQ(2u, w.editor.GetSelectedClips().size()) << "with a modifier the selection stays";
    TModifierEvent plain{false};
    w.Send(kMsgSelectTrackClips, &plain);
    ASSERT_EQ(1u, w.editor.GetSelectedClips().size());
    EXPECT_EQ(clip, w.editor.GetSelectedClips()[0]) << "the clips of the selected track alone";
    EXPECT_EQ(1, w.refreshes) << "one refresh while one is pending";
    TClipEvent off{clip, 0};
    w.Send(kMsgDeselectClip, &off);
    EXPECT_TRUE(w.editor.GetSelectedClips().empty());
    EXPECT_FALSE(clip->IsSelected());
    EXPECT_EQ(1, w.refreshes);
    w.observer.RefreshDone();
    w.Send(kMsgTempoChanged, nullptr);
    EXPECT_EQ(2, w.refreshes);

    std::uint32_t flags = 0x00010000;
    w.Send(kMsgEventFlags, &flags);
    EXPECT_FALSE(w.observer.GetEventFlagLow());
    EXPECT_TRUE(w.observer.GetEventFlagHigh());
    w.editor.DeselectClips();
}

TEST(ProjectObserver, RulerClicksMoveTheCaretAndThePlayPosition)
{
    ObserverWorld w;
    w.Append(kTrackAudio);
    w.editor.SelectTrack(0, false, -1, true, false);
    w.zoom.StoreZoomLevel(10);
    TCaretEvent click;
    click.x = 150;
    w.Send(kMsgMoveCaret, &click);
    EXPECT_DOUBLE_EQ(3000.0, w.editor.Caret().realTime) << "x times 20 ms per pixel";
    EXPECT_DOUBLE_EQ(3000.0, w.transport.position);
    EXPECT_EQ((std::vector<double>{3000.0}), w.transport.automationAt);
    w.transport.playing = true;
    click.x = 200;
    w.Send(kMsgMoveCaret, &click);
    EXPECT_EQ((std::vector<double>{4000.0}), w.transport.playedFrom) << "while playing: play from there";
    w.transport.playing = false;
    w.transport.recording = true;
    click.x = 10;
    w.Send(kMsgMoveCaret, &click);
    EXPECT_DOUBLE_EQ(200.0, w.editor.Caret().realTime);
    EXPECT_DOUBLE_EQ(3000.0, w.transport.position) << "recording: the caret alone";
}

TEST(ProjectObserver, TransposingKeyMarkersWrapsWithinTheOctave)
{
    struct Case
    {
        int key, semitones, expected;
    };
    for (const Case& c : {Case{11, 1, 0}, Case{0, -1, 11}, Case{5, 26, 7}, Case{3, -15, 0}, Case{7, 0, 7}})
        EXPECT_EQ(c.expected, CProjectObserver::TransposedKey(c.key, c.semitones)) << c.key << " " << c.semitones;

    ObserverWorld w;
    w.markers.list = {{1, 0.0, 11}, {2, 1000.0, -1}, {3, 2000.0, 0}};
    w.transport.playing = true;
    w.transport.position = 1500.0;
    w.observer.TransposeKeyMarkers(1);
    EXPECT_EQ(0, w.markers.list[0].key);
    EXPECT_EQ(-1, w.markers.list[1].key) << "markers without a key are left alone";
    EXPECT_EQ(1, w.markers.list[2].key);
    EXPECT_EQ((std::vector<bool>{false, true}), w.markers.lastEdits) << "the last change ends the edit";
    EXPECT_EQ((std::vector<double>{1500.0}), w.transport.playedFrom) << "playback resumes where it was";
    EXPECT_EQ(0, w.transport.locks) << "the engine is unlocked again";
    EXPECT_STREQ("UNDO_Transpose", w.undo.GetUndoSetName());
}

TEST(ProjectObserver, SplitterDragsChooseTheTopHeight)
{
    ObserverWorld w;
    TSplitterEvent drag{2, 380, 0, 1};
    w.Send(kMsgSplitter, &drag);
    EXPECT_EQ((std::vector<int>{423}), w.tops);
    drag.height = 372;
    w.Send(kMsgSplitter, &drag);
    EXPECT_EQ(323, w.tops.back());
    EXPECT_TRUE(w.zoom.AreEffectsShown()) << "not stored before the drag ends";
    drag.state = 2;
    w.Send(kMsgSplitter, &drag);
    EXPECT_FALSE(w.zoom.AreEffectsShown());
    EXPECT_STREQ("UNDO_ShowHideEffects", w.undo.GetUndoSetName());
}

TEST(ProjectObserver, PendingUpdatesAndTheirOffer)
{
    ObserverWorld w;
    Store store;
    w.observer.SetStoreClient(&store);
    std::vector<std::string> status;
    int preference = 0;
    ProjectObserverHooks hooks;
    hooks.showStatus = [&](const char* key, int seconds) {
        status.emplace_back(key);
        EXPECT_EQ(5, seconds);
    };
    hooks.storeUpdatePreference = [&] { return preference; };
    hooks.ask = [](const char*, const char*, const std::string&, int) { return 7; };
    w.observer.SetHooks(hooks);

    EXPECT_FALSE(w.observer.HasPendingUpdates(false));
    EXPECT_TRUE(w.observer.OfferSoftwareUpdate(true)) << "nothing pending: true";
    EXPECT_TRUE(status.empty()) << "and nothing shown";

    store.patch = true;
    EXPECT_TRUE(w.observer.HasPendingUpdates(false));
    preference = 2;
    EXPECT_FALSE(w.observer.HasPendingUpdates(false)) << "never asked about updates";
    EXPECT_TRUE(w.observer.HasPendingUpdates(true));
    store.signedIn = false;
    EXPECT_FALSE(w.observer.HasPendingUpdates(true));
    store.signedIn = true;

    EXPECT_TRUE(w.observer.OfferSoftwareUpdate(true));
    EXPECT_EQ((std::vector<std::string>{"SB_Update"}), status);
    EXPECT_FALSE(w.observer.IsQuittingForUpdate()) << "the user said no";

    store.patch = false;
    store.downloading = true;
    status.clear();
    EXPECT_FALSE(w.observer.OfferSoftwareUpdate(true));
    EXPECT_TRUE(w.observer.OfferSoftwareUpdate(false));
    EXPECT_EQ((std::vector<std::string>{"DownloadingUpdatesNow", "DownloadingUpdatesNow"}), status);

    store.downloading = false;
    store.toDownload = true;
    store.accept = false;
    EXPECT_TRUE(w.observer.OfferSoftwareUpdate(true));
    EXPECT_EQ(0, store.downloads) << "declined";
    store.accept = true;
    EXPECT_FALSE(w.observer.OfferSoftwareUpdate(true));
    EXPECT_EQ(1, store.downloads);

    ObserverWorld none;
    EXPECT_FALSE(none.observer.HasPendingUpdates(true)) << "no store client: false";
}
