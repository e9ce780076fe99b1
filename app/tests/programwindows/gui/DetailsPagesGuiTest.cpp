// The details panel's pages over a real project on the null device (two
// audio tracks with sox-made clips and a MIDI track): the mixer page's strips
// and fader, the sound page on the edited clip, the library page on a folder
// made here, the store tab with a store client, the dock overlay window and
// the floating windows' places. Screenshots under test-output/programwindows/.
#include "../../startup/ProgramModelTestSupport.h"
#include "../../toolkit/controls/ControlsTestSupport.h"
#include "WindowTestSupport.h"

#include "CPCMAudTrack.h"
#include "DetailsPageDockOverlay.h"
#include "DetailsPanel.h"
#include "LibraryPage.h"
#include "MixerPage.h"
#include "ProgramDetailsPages.h"
#include "SoundLibraryPageService.h"
#include "SoundPage.h"
#include "StorePage.h"
#include "UndoSets.h"

#include "docking/CDockable.h"
#include "text/GuiTextHelpers.h"
#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using wintest::SavePng;
using wintest::WaitFor;

class FakeStore : public IStoreClient
{
public:
    bool IsLoggedIn() const override { return loggedIn; }
    std::vector<std::string> DefaultProducts() const override { return products; }
    int ItemCount() const override { return 3; }
    int SeenCount() const override { return seen; }
    void MarkSeen() override { seen = 3; }
    bool loggedIn = true;
    int seen = 0;
    std::vector<std::string> products;
};

class DetailsPages : public modeltest::ModelFixture
{
protected:
    void SetUp() override
    {
        if (!ctltest::HaveDisplay())
            GTEST_SKIP() << "no display";
        SetLanguageFile(PV_ENGLISH_TEXTS);
        ASSERT_TRUE(ctltest::UseDefaultSkin());
        ModelFixture::SetUp();
        CProjectEditor& editor = model->Editor();
        for (int i = 0; i < 2; ++i)
        {
            CTrack* track = editor.AddAudioTrack(i, false);
            ASSERT_NE(nullptr, track);
            track->SetName(i == 0 ? "Bass" : "Keys", false);
            ASSERT_NE(nullptr, AudioTracks().project->AddClipFromFile(track, waves[static_cast<std::size_t>(i)],
                                                                      1000.0 * (i + 1), "Take", false));
        }
        CTrack* midi = editor.AddMIDITrack(2, false);
        ASSERT_NE(nullptr, midi);
        midi->SetName("Piano", false);
        libraryDir = dir / "library";
        std::filesystem::create_directories(libraryDir / "Drums");
        library = std::make_unique<pvlibrary::SoundLibrary>((dir / "catalog.txt").string());
        library->AddRoot("Sounds", libraryDir.string());
    }

    void TearDown() override
    {
        panel.reset();
        if (top != nullptr)
            top->removeFromDesktop();
        top.reset();
        ModelFixture::TearDown();
    }

    void MakePanel(std::function<void(DetailsPanelHooks&)> more = {})
    {
        DetailsPanelHooks hooks;
        hooks.tracks = [this]() -> CAllTracks* { return &model->AllTracks(); };
        hooks.projectEvents = project.get();
        hooks.editorClip = [this]() -> CClip* { return model->Editor().GetEditorClip(); };
        hooks.library = library.get();
        hooks.soundChosen = [this](const std::string& path) { chosen.push_back(path); };
        hooks.readPaneState = [this](const std::string& pane) { return paneStates[pane]; };
        hooks.writePaneState = [this](const std::string& pane, const pvdetails::PaneWindowState& state) {
            paneStates[pane] = state;
        };
        hooks.workAreas = [] { return std::vector<pvdetails::PanelRect>{{0, 0, 1280, 1024}}; };
        hooks.arrangement = [this]() -> juce::Component* { return &arrangement; };
        if (more)
            more(hooks);
        host = std::make_unique<CProjectPageHost>(project.get(), [] { return true; });
        panel = std::make_unique<CDetailsPanel>(panelModel, *host, std::move(hooks));
        top = std::make_unique<juce::Component>();
        top->setSize(1100, 750);
        arrangement.setBounds(0, 0, 1100, 420);
        top->addAndMakeVisible(arrangement);
        top->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        top->setVisible(true);
        ASSERT_TRUE(panel->Init(1100));
        top->addAndMakeVisible(*panel);
        panel->setBounds(0, 420, 1100, 330);
        panel->SetSize(1100, 330);
    }

    CPCMAudTrack* AudioTrack(int index)
    {
        return dynamic_cast<CPCMAudTrack*>(model->AllTracks().GetTrackAtIndex(index));
    }

    std::filesystem::path libraryDir;
    std::unique_ptr<pvlibrary::SoundLibrary> library;
    pvdetails::DetailsPanelModel panelModel;
    std::unique_ptr<CProjectPageHost> host;
    std::unique_ptr<CDetailsPanel> panel;
    std::unique_ptr<juce::Component> top;
    juce::Component arrangement;
    std::map<std::string, pvdetails::PaneWindowState> paneStates;
    std::vector<std::string> chosen;
};
} // namespace

TEST_F(DetailsPages, EachPageShowsInThePanelAndFloatsWithIt)
{
    MakePanel();
    const char* const shots[] = {"details-project-page.png", "details-sound-page-empty.png",
                                 "details-mixer-page-floating.png", "details-library-page-floating.png"};
    for (int page : {pvdetails::kPageProject, pvdetails::kPageSound, pvdetails::kPageMixer, pvdetails::kPageLibrary})
    {
        SCOPED_TRACE(page);
        ASSERT_TRUE(panel->ShowPage(page));
        CDockableGuiTabPage* shown = panel->Page(page);
        EXPECT_TRUE(shown->isShowing());
        EXPECT_EQ(1100, shown->GetWidth());
        EXPECT_GE(shown->GetHeight(), shown->GetMinHeight(false));
        if (page < pvdetails::kPageMixer)
        {
            SavePng(*top, shots[page]);
            continue;
        }
        // The panel floats with the page in it, then docks back.
        panel->SetDetached(true);
        ASSERT_NE(nullptr, panel->DetachedWindow());
        EXPECT_TRUE(panel->DetachedWindow()->isParentOf(shown));
        EXPECT_TRUE(shown->isShowing());
        SavePng(*panel->DetachedWindow(), shots[page]);
        panel->SetDetached(false);
        EXPECT_TRUE(panel->isParentOf(shown));
    }
}

TEST_F(DetailsPages, TheMixerPageShowsAStripPerTrackWithAnAudioPathInTrackOrder)
{
    MakePanel();
    ASSERT_TRUE(panel->ShowPage(pvdetails::kPageMixer));
    CMixerDetails* mixer = panel->MixerPage();
    ASSERT_NE(nullptr, mixer);
    // The tracks with an audio path, in the list's order, each with its own strip.
    std::vector<std::string> expected;
    for (int i = 0; i < model->AllTracks().GetTrackCount(); ++i)
        if (auto* t = dynamic_cast<CPCMAudTrack*>(model->AllTracks().GetTrackAtIndex(i));
            t != nullptr && pvdetails::IsWalkedByMixer(t->GetKind()))
            expected.push_back(t->GetName());
    ASSERT_GE(expected.size(), 2u);
    std::vector<std::string> listed;
    for (int i = 0; i < mixer->ListedCount(); ++i)
    {
        CMixerPageStrip* strip = mixer->GetStripAt(i);
        ASSERT_NE(nullptr, strip) << i;
        if (!pvdetails::IsBusStripKind(strip->Track().GetKind()))
            listed.push_back(strip->NameLabel().getText().toStdString());
        EXPECT_TRUE(strip->isShowing()) << i;
        EXPECT_EQ(strip, strip->Track().GetMixerTrack()) << "the strip is the track's";
    }
    EXPECT_EQ(expected, listed);
    EXPECT_EQ(0, mixer->IndexOfTrack(AudioTrack(0)));
    EXPECT_EQ(1, mixer->IndexOfTrack(AudioTrack(1)));
    EXPECT_EQ(nullptr, mixer->GetStripAt(99));
    EXPECT_TRUE(mixer->StripsArea().isShowing());
    SavePng(*top, "details-mixer-page.png");

    // Hidden from the mixer through the show panel, a track loses its strip.
    juce::ToggleButton* box = mixer->ShowBoxOf(AudioTrack(1));
    ASSERT_NE(nullptr, box);
    const int before = mixer->ListedCount();
    box->setToggleState(false, juce::dontSendNotification);
    box->onClick();
    EXPECT_TRUE(AudioTrack(1)->hiddenInMixer);
    ASSERT_TRUE(WaitFor([&] { return mixer->ListedCount() == before - 1; }));
    EXPECT_EQ(-1, mixer->IndexOfTrack(AudioTrack(1)));

    // A track added to the project gets its strip at once.
    CTrack* added = model->Editor().AddAudioTrack(0, false);
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(before, mixer->ListedCount());
    EXPECT_EQ(0, mixer->IndexOfTrack(added));
}

TEST_F(DetailsPages, TheFaderMovesTheTracksVolumeInOneUndoStep)
{
    MakePanel();
    ASSERT_TRUE(panel->ShowPage(pvdetails::kPageMixer));
    CPCMAudTrack* track = AudioTrack(0);
    ASSERT_NE(nullptr, track);
    CMixerPageStrip* strip = panel->MixerPage()->GetStripAt(panel->MixerPage()->IndexOfTrack(track));
    ASSERT_NE(nullptr, strip);
    // The history holds an earlier edit, as in a session.
    track->SetVolume(0.9, true);
    ASSERT_TRUE(undo.CanUndo());
    const double start = track->GetVolume();
    ASSERT_NEAR(0.9, start, 1e-9);
    EXPECT_NEAR(0.9, strip->Fader().getValue(), 1e-9) << "the strip shows the track's volume";
    juce::Slider& fader = strip->Fader();
    ASSERT_GT(fader.getHeight(), 40);
    const std::int64_t setBefore = undo.CurrentUndoID();

    // A drag over the fader: press near the top, two steps, release lower down.
    const int x = fader.getWidth() / 2;
    fader.mouseDown(ctltest::MouseAt(fader, x, 10));
    fader.mouseDrag(ctltest::MouseAt(fader, x, fader.getHeight() / 3));
    fader.mouseDrag(ctltest::MouseAt(fader, x, fader.getHeight() / 2));
    fader.mouseUp(ctltest::MouseAt(fader, x, fader.getHeight() / 2));
    const double moved = track->GetVolume();
    EXPECT_NEAR(fader.getValue(), moved, 1e-9) << "the track took the fader's value";
    EXPECT_NE(start, moved);
    EXPECT_EQ(setBefore + 1, undo.CurrentUndoID()) << "one undo step per drag";
    SavePng(*panel, "details-mixer-fader-moved.png");

    undo.Undo();
    EXPECT_NEAR(start, track->GetVolume(), 1e-9) << "one undo takes the whole drag back";
    // The strip follows the track.
    EXPECT_NEAR(start, strip->Fader().getValue(), 1e-9);

    // Mute from the strip.
    const bool muted = track->IsMute();
    strip->MuteButton().onClick();
    EXPECT_NE(muted, track->IsMute());
    EXPECT_EQ(track->IsMute(), strip->MuteButton().getToggleState());
}

TEST_F(DetailsPages, TheLibraryPageListsAFolderMadeHere)
{
    ASSERT_EQ(0, std::system(("sox -n -r 44100 -c 1 -b 16 '" + (libraryDir / "kick.wav").string() +
                              "' synth 0.2 sine 60").c_str()));
    ASSERT_EQ(0, std::system(("sox -n -r 44100 -c 1 -b 16 '" + (libraryDir / "Drums" / "snare.wav").string() +
                              "' synth 0.2 noise").c_str()));
    std::ofstream(libraryDir / "notes.txt") << "not a sound";
    std::ofstream(libraryDir / ".hidden.wav") << "hidden";
    std::filesystem::create_directories(libraryDir / "ambience");
    MakePanel();
    ASSERT_TRUE(panel->ShowPage(pvdetails::kPageLibrary));
    CLibraryTabV2* page = panel->LibraryPage();
    ASSERT_NE(nullptr, page);
    ASSERT_EQ(libraryDir.string(), page->CurrentFolder()) << "the first root opens";
    std::vector<std::string> names;
    for (const auto& e : page->Entries())
        names.push_back(e.name + (e.folder ? "/" : ""));
    EXPECT_EQ((std::vector<std::string>{"ambience/", "Drums/", "kick.wav"}), names);
    EXPECT_EQ(3, page->ContentsList().getModel()->getNumRows());
    EXPECT_TRUE(page->ContentsList().isShowing());
    SavePng(*top, "details-library-page.png");

    page->ActivateRow(1);
    EXPECT_EQ((libraryDir / "Drums").string(), page->CurrentFolder());
    ASSERT_EQ(1u, page->Entries().size());
    page->ActivateRow(0);
    ASSERT_EQ(1u, chosen.size());
    EXPECT_EQ((libraryDir / "Drums" / "snare.wav").string(), chosen[0]);
    EXPECT_TRUE(page->OpenParent());
    EXPECT_EQ(libraryDir.string(), page->CurrentFolder());
    EXPECT_FALSE(page->OpenParent()) << "never above the library's folders";

    // A folder that cannot be read keeps what was shown and says why.
    EXPECT_FALSE(page->OpenFolder((libraryDir / "gone").string()));
    EXPECT_FALSE(page->LastError().empty());
    EXPECT_EQ(libraryDir.string(), page->CurrentFolder());
}

TEST_F(DetailsPages, TheSoundPageShowsTheEditedClip)
{
    MakePanel();
    ASSERT_TRUE(panel->ShowPage(pvdetails::kPageSound));
    EXPECT_EQ(0, panel->SoundPage()->ShownClipID());
    EXPECT_EQ(LoadLocalString("SoundTab_NoClip"), panel->SoundPage()->Description());
    CAudioClip* clip = FirstClipOf(1);
    ASSERT_NE(nullptr, clip);
    model->Editor().SetEditorClip(clip);
    panel->UpdatePages(pvdetails::kPageSound, false);
    EXPECT_EQ(clip->GetClipID(), panel->SoundPage()->ShownClipID());
    EXPECT_TRUE(panel->SoundPage()->Description().contains("Keys"));
    EXPECT_TRUE(panel->SoundPage()->Description().contains(juce::String(waves[1])));
    SavePng(*top, "details-sound-page.png");
}

TEST_F(DetailsPages, TheStoreTabFollowsTheStoresAvailabilityAndCounts)
{
    FakeStore store;
    for (int i = 0; i < 10; ++i)
        store.products.push_back("Pack " + std::to_string(i + 1));
    bool preference = true;
    MakePanel([&](DetailsPanelHooks& hooks) {
        hooks.store = &store;
        hooks.showStoreTab = [&] { return preference; };
    });
    EXPECT_TRUE(panel->IsStoreTabShown());
    EXPECT_EQ(5, panel->CountVisibleTabs());
    EXPECT_TRUE(panel->StoreCounter().IsRunning());
    EXPECT_EQ(10, panel->StoreCounter().Target());
    panel->TickStoreCounter();
    EXPECT_EQ(1, panel->StoreCounter().Shown());
    panel->TickStoreCounter();
    EXPECT_EQ(10, panel->StoreCounter().Shown());
    EXPECT_FALSE(panel->StoreCounter().IsRunning());
    EXPECT_EQ("Store (10)", static_cast<juce::Button*>(panel->TabButton(pvdetails::kPageStore))->getButtonText());

    ASSERT_TRUE(panel->ShowPage(pvdetails::kPageStore));
    EXPECT_EQ(3, store.seen) << "showing the store marks its items seen";
    EXPECT_EQ(10u, panel->StorePage()->Products().size());
    SavePng(*top, "details-store-page.png");

    // Logged out: the tab goes and the project page shows.
    store.loggedIn = false;
    panel->UpdateStoreTab();
    EXPECT_FALSE(panel->IsStoreTabShown());
    EXPECT_FALSE(panel->TabButton(pvdetails::kPageStore)->isVisible());
    EXPECT_EQ(pvdetails::kPageProject, panelModel.CurrentPage());
    EXPECT_FALSE(panel->ShowPage(pvdetails::kPageStore));
    store.loggedIn = true;
    preference = false;
    panel->UpdateStoreTab();
    EXPECT_FALSE(panel->IsStoreTabShown()) << "the preference hides the tab";
}

TEST_F(DetailsPages, TheDockOverlayWindowShowsWhileAPageIsDragged)
{
    MakePanel();
    ASSERT_TRUE(panel->UndockPage(pvdetails::kPageMixer));
    CDetailsDockOverlay* overlay = panel->DockOverlay();
    ASSERT_NE(nullptr, overlay);
    EXPECT_FALSE(overlay->isOnDesktop());

    panel->OnDockableDragStarted(panel->MixerPage(), 400, 300);
    EXPECT_TRUE(overlay->isOnDesktop()) << "a window of its own";
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(1, overlay->RectCount());
    EXPECT_EQ(panel->getScreenBounds(), overlay->getScreenBounds()) << "over the panel";
    panel->OnDockableDropped(panel->MixerPage());
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FALSE(overlay->isOnDesktop());
    EXPECT_TRUE(panel->IsPageUndocked(pvdetails::kPageMixer)) << "dropped beside the rectangle: still floating";

    // A pane the panel does not take shows no overlay.
    CDockable* main = panel->MainDockable();
    panel->OnDockableDragStarted(main, 400, 300);
    EXPECT_FALSE(overlay->isVisible());
    panel->OnDockableDropped(main);
}

TEST_F(DetailsPages, FloatingWindowsComeBackAtTheirPlacesOnADisplay)
{
    MakePanel();
    ASSERT_TRUE(panel->UndockPage(pvdetails::kPageLibrary));
    juce::Component* window = panel->PageWindow(pvdetails::kPageLibrary);
    ASSERT_NE(nullptr, window);
    auto* floating = dynamic_cast<CDetachedWindow*>(window);
    ASSERT_NE(nullptr, floating);
    floating->Move(120, 140);
    floating->Resize(640, 420);
    ASSERT_TRUE(WaitFor([&] { return window->getScreenBounds().getX() == 120; }));
    const juce::Rectangle<int> placed = window->getScreenBounds();
    panel.reset();
    const pvdetails::PaneWindowState saved = paneStates["LibraryTab"];
    EXPECT_TRUE(saved.undocked);
    EXPECT_EQ(placed.getX(), saved.rect.left);
    EXPECT_EQ(placed.getY(), saved.rect.top);
    EXPECT_EQ(placed.getRight(), saved.rect.right);

    struct Case
    {
        const char* what;
        pvdetails::PanelRect rect;
        juce::Rectangle<int> expected;
    };
    for (const Case& c : {Case{"where it was", saved.rect, placed},
                          Case{"on a display that is gone", {3000, 2000, 3640, 2420}, {640, 604, 640, 420}}})
    {
        SCOPED_TRACE(c.what);
        panel.reset();
        top->removeFromDesktop();
        paneStates["LibraryTab"].rect = c.rect;
        MakePanel();
        panel->RestoreDockStates();
        ASSERT_TRUE(panel->IsPageUndocked(pvdetails::kPageLibrary));
        juce::Component* again = panel->PageWindow(pvdetails::kPageLibrary);
        ASSERT_NE(nullptr, again);
        EXPECT_EQ(c.expected, again->getScreenBounds());
        EXPECT_FALSE(panel->IsPageUndocked(pvdetails::kPageMixer));
    }

    // A remembered panel window too small for the panel: it starts docked and the place is forgotten.
    panel.reset();
    top->removeFromDesktop();
    paneStates["DetailsContainer"] = {true, 0, false, {10, 10, 400, 200}};
    MakePanel();
    panel->RestoreDockStates();
    EXPECT_FALSE(panel->IsDetached());
    EXPECT_FALSE(paneStates["DetailsContainer"].undocked);
    EXPECT_EQ(0, paneStates["DetailsContainer"].rect.right);
}

TEST_F(DetailsPages, HeldUpdatesDisableTheMixerAndRefreshOnceReleased)
{
    MakePanel();
    ASSERT_TRUE(panel->ShowPage(pvdetails::kPageMixer));
    CMixerDetails* mixer = panel->MixerPage();
    const int before = mixer->ListedCount();
    panel->SuspendUpdates(true);
    EXPECT_FALSE(mixer->isEnabled());
    ASSERT_NE(nullptr, model->Editor().AddAudioTrack(0, false));
    EXPECT_EQ(before, mixer->ListedCount()) << "no update while held";
    panel->UpdatePages(pvdetails::kPageMixer, false);
    EXPECT_EQ(before, mixer->ListedCount());
    panel->SuspendUpdates(false);
    EXPECT_TRUE(mixer->isEnabled());
    EXPECT_EQ(before + 1, mixer->ListedCount()) << "released, the pages refresh";
}

TEST_F(DetailsPages, AClipIsTakenIntoTheLibraryWithItsSoundID)
{
    CAudioClip* clip = FirstClipOf(0);
    ASSERT_NE(nullptr, clip);
    std::string error;
    ASSERT_TRUE(ImportClipIntoLibrary(*library, *clip, error)) << error;
    EXPECT_GT(clip->librarySoundID, 0);
    EXPECT_STREQ("Sounds", clip->libraryName);
    char path[1024] = {};
    ASSERT_TRUE(library->GetPathFromSoundID(clip->librarySoundID, "Sounds", path, sizeof path));
    EXPECT_EQ(std::filesystem::file_size(waves[0]), std::filesystem::file_size(path));
    EXPECT_TRUE(std::filesystem::exists(waves[0])) << "the clip's own file stays";

    MakePanel();
    ASSERT_TRUE(panel->ShowPage(pvdetails::kPageLibrary));
    bool listed = false;
    for (const auto& e : panel->LibraryPage()->Entries())
        listed = listed || (e.folder && e.name == "Imported");
    EXPECT_TRUE(listed) << "the page shows the imported sounds' folder";

    // The clips' menu reaches the program's library through the service the hooks install.
    DetailsPanelHooks hooks;
    std::vector<std::string> reported;
    FillDetailsPageHooks(hooks, *project, [&](const std::string& e) { reported.push_back(e); });
    ASSERT_NE(nullptr, SoundLibraryPageService());
    EXPECT_EQ(&ProgramSoundLibrary(), AudioClips().library);
    CAudioClip* other = FirstClipOf(1);
    ASSERT_NE(nullptr, other);
    EXPECT_TRUE(SoundLibraryPageService()->ImportClipFile(*other));
    EXPECT_TRUE(reported.empty());
    EXPECT_GT(other->librarySoundID, 0);
    EXPECT_FALSE(SoundLibraryPageService()->IsBusy());
    SoundLibraryPageService() = nullptr;
    AudioClips().library = nullptr;
}

TEST_F(DetailsPages, SelectingATrackBringsItsStripIntoTheMixerPagesView)
{
    for (int i = 0; i < 14; ++i)
        ASSERT_NE(nullptr, model->Editor().AddAudioTrack(3, false));
    MakePanel();
    ASSERT_TRUE(panel->ShowPage(pvdetails::kPageMixer));
    CMixerDetails* mixer = panel->MixerPage();
    ASSERT_NE(nullptr, mixer);
    ASSERT_EQ(mixer, TrackMixerView()) << "the page is the mixer view";
    auto& area = dynamic_cast<juce::Viewport&>(mixer->StripsArea());
    ASSERT_GT(mixer->GetStripsWidth(), area.getMaximumVisibleWidth()) << "the strips overflow the page";
    area.setViewPosition(0, 0);

    // The last listed strip lies right of the view until its track is selected.
    CMixerPageStrip* last = mixer->GetStripAt(mixer->ListedCount() - 1);
    ASSERT_NE(nullptr, last);
    CTrack& track = last->Track();
    ASSERT_FALSE(area.getViewArea().contains(last->getBounds()));
    track.SetSelected(false);
    track.SetSelected(true);
    EXPECT_TRUE(area.getViewArea().contains(last->getBounds())) << area.getViewPositionX();
    SavePng(*panel, "details-mixer-strip-forward.png");

    // The first one comes back into view the same way.
    CMixerPageStrip* first = mixer->GetStripAt(0);
    first->Track().SetSelected(false);
    first->Track().SetSelected(true);
    EXPECT_TRUE(area.getViewArea().contains(first->getBounds())) << area.getViewPositionX();
}
