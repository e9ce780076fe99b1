// The main window's own windows on a display: the details panel docked,
// floating in its window and docked back (its project page showing and
// writing the project), a page floating on its own, the dock rectangles; the
// start-project dialog's ways out driving a real new project; the effect
// editor windows. Screenshots under test-output/programwindows/.
#include "../../toolkit/controls/ControlsTestSupport.h"
#include "WindowTestSupport.h"

#include "DetailsPanel.h"
#include "EffectEditorWindows.h"
#include "MixerPage.h"
#include "StartProjectDialog.h"

#include "CProject.h"
#include "UndoSets.h"
#include "TestEnv.h"

#include "controls/CEditTextPanel.h"
#include "platform/win32/juce_bridge.h"
#include "tonehub/effects/CAudioEffect.h"
#include "utilities/CMRUList.h"
#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace
{
using wintest::SavePng;
using wintest::WaitFor;

// A click as the button delivers it (a toggle changes its state first).
void Click(juce::Component* component)
{
    auto* button = dynamic_cast<juce::Button*>(component);
    ASSERT_NE(button, nullptr);
    if (button->getClickingTogglesState())
        button->setToggleState(!button->getToggleState(), juce::dontSendNotification);
    ASSERT_TRUE(button->onClick != nullptr);
    button->onClick();
}

bool SetUpToolkit()
{
    SetLanguageFile(PV_ENGLISH_TEXTS);
    return ctltest::UseDefaultSkin();
}

// A panel under a stand-in arrangement in a window on the desktop.
struct PanelWorld
{
    PanelWorld()
    {
        project.SongInfo().title = "Night Drive";
        project.SongInfo().author = "Ada";
        host = std::make_unique<CProjectPageHost>(&project, [] { return true; });
        DetailsPanelHooks hooks;
        hooks.relayout = [this] { ++relayouts; };
        hooks.rememberUndocked = [this](const std::string& pane, bool undocked) { remembered[pane] = undocked; };
        hooks.readPaneState = [this](const std::string& pane) { return paneStates[pane]; };
        hooks.writePaneState = [this](const std::string& pane, const pvdetails::PaneWindowState& state) {
            paneStates[pane] = state;
        };
        hooks.arrangement = [this]() -> juce::Component* { return &arrangement; };
        hooks.arrangementDockRects = [this](const std::string& pane) {
            std::vector<juce::Rectangle<int>> rects;
            if (pane == "details")
                rects.push_back({0, arrangement.getHeight() - 250, arrangement.getWidth() - 1, 249});
            return rects;
        };
        panel = std::make_unique<CDetailsPanel>(model, *host, std::move(hooks));
        top.setSize(1000, 750);
        arrangement.setBounds(0, 0, 1000, 500);
        top.addAndMakeVisible(arrangement);
        top.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        top.setVisible(true);
        EXPECT_TRUE(panel->Init(1000));
        top.addAndMakeVisible(*panel);
        panel->setBounds(0, 500, 1000, 250);
        panel->SetSize(1000, 250);
    }
    ~PanelWorld()
    {
        panel.reset();
        top.removeFromDesktop();
    }
    std::string Field(int index) const
    {
        CEditTextPanel* editor = panel->ProjectPage()->GetFieldEditor(index);
        return editor != nullptr && editor->GetText() != nullptr ? editor->GetText() : "<none>";
    }
    bool PageInPanel() const
    {
        const juce::Component* page = panel->ProjectPage();
        return panel->isParentOf(page) && page->isVisible();
    }

    CProject project;
    pvdetails::DetailsPanelModel model;
    std::unique_ptr<CProjectPageHost> host;
    std::unique_ptr<CDetailsPanel> panel;
    juce::Component top;
    juce::Component arrangement;
    int relayouts = 0;
    std::map<std::string, bool> remembered;
    std::map<std::string, pvdetails::PaneWindowState> paneStates;
};
} // namespace

class ProgramWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!objtest::HaveDisplay())
            GTEST_SKIP() << "no display";
        ASSERT_TRUE(SetUpToolkit());
    }
};

TEST_F(ProgramWindows, ThePanelShowsTheProjectPageAndAnEditWritesTheProject)
{
    PanelWorld w;
    ASSERT_NE(w.panel->ProjectPage(), nullptr);
    EXPECT_TRUE(w.PageInPanel());
    EXPECT_EQ("Night Drive", w.Field(0));
    EXPECT_EQ("Ada", w.Field(1));
    EXPECT_EQ(4, w.panel->CountVisibleTabs()) << "project, sound, mixer and library; no store without its client";
    EXPECT_EQ(250, w.panel->DockedHeight());
    SavePng(w.top, "details-panel-docked.png");

    GetGlobalUndoManager().SetDirty(0);
    CEditTextPanel* title = w.panel->ProjectPage()->GetFieldEditor(0);
    title->SetText("Morning Run");
    title->OnEditorTextChanged("Morning Run");
    EXPECT_EQ("Morning Run", w.project.SongInfo().title);
    EXPECT_EQ(1, GetGlobalUndoManager().Dirty()) << "an edit marks the project modified";

    // The project changed elsewhere: the page follows when asked to update.
    w.project.SongInfo().album = "Lights";
    w.panel->UpdatePages(pvdetails::kAllPages, false);
    EXPECT_EQ("Lights", w.Field(2));
}

TEST_F(ProgramWindows, ThePanelFloatsInItsWindowAndDocksBack)
{
    struct Case
    {
        const char* what;
        bool collapsedBefore;
        bool dockByDrop;
    };
    for (const Case& c : {Case{"expanded, docked by its button", false, false},
                          Case{"collapsed, docked by its button", true, false},
                          Case{"expanded, dropped on the arrangement", false, true}})
    {
        SCOPED_TRACE(c.what);
        PanelWorld w;
        if (c.collapsedBefore)
            w.panel->SetCollapsedMode(true);
        EXPECT_EQ(c.collapsedBefore ? pvdetails::kCollapsedHeight : 250, w.panel->DockedHeight());

        w.panel->SetDetached(true);
        juce::Component* window = w.panel->DetachedWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->isParentOf(w.panel->ProjectPage())) << "the page floats with the panel";
        EXPECT_TRUE(w.panel->ProjectPage()->isVisible()) << "a floating panel is always expanded";
        EXPECT_FALSE(w.model.IsCollapsed());
        EXPECT_FALSE(w.panel->isVisible());
        EXPECT_EQ(0, w.panel->DockedHeight()) << "the arrangement takes the panel's height";
        EXPECT_EQ("Night Drive", w.Field(0));
        if (!c.collapsedBefore && !c.dockByDrop)
            SavePng(*window, "details-panel-floating.png");

        if (c.dockByDrop)
        {
            // The arrangement offers its bottom strip to the floating panel.
            juce::Array<RECT> rects;
            w.panel->ArrangementDockTarget().CollectDockRects(rects, "details", 0, 0);
            ASSERT_EQ(1, rects.size());
            EXPECT_EQ(250, rects[0].top);
            juce::Array<RECT> none;
            w.panel->ArrangementDockTarget().CollectDockRects(none, "transport", 0, 0);
            EXPECT_TRUE(none.isEmpty());
            RECT target = rects[0];
            w.panel->MainDockable()->Dock(&target);
        }
        else
        {
            w.panel->SetDetached(false);
        }
        EXPECT_FALSE(w.model.IsUndocked());
        // The emptied window goes once its own messages have run.
        EXPECT_TRUE(WaitFor([&] {
            return w.panel->DetachedWindow() == nullptr || !w.panel->DetachedWindow()->isOnDesktop();
        }));
        EXPECT_TRUE(w.panel->isParentOf(w.panel->ProjectPage())) << "the page is back in the panel";
        EXPECT_TRUE(w.panel->isVisible());
        EXPECT_EQ(c.collapsedBefore, w.model.IsCollapsed()) << "docking restores the collapsed state";
        EXPECT_EQ(c.collapsedBefore ? pvdetails::kCollapsedHeight : 250, w.panel->DockedHeight());
        EXPECT_EQ(!c.collapsedBefore, w.panel->ProjectPage()->isVisible());
        EXPECT_GT(w.relayouts, 0);
    }
}

TEST_F(ProgramWindows, CollapsingAFloatingPanelDocksItFirst)
{
    PanelWorld w;
    w.panel->SetDetached(true);
    ASSERT_TRUE(w.model.IsUndocked());
    w.panel->SetCollapsedMode(true);
    EXPECT_FALSE(w.model.IsUndocked());
    EXPECT_TRUE(w.model.IsCollapsed());
    EXPECT_EQ(pvdetails::kCollapsedHeight, w.panel->DockedHeight());
}

TEST_F(ProgramWindows, APageFloatsOnItsOwnAndDocksBackIntoThePanel)
{
    PanelWorld w;
    ASSERT_TRUE(w.panel->UndockPage(pvdetails::kPageProject));
    juce::Component* window = w.panel->PageWindow(pvdetails::kPageProject);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isParentOf(w.panel->ProjectPage()));
    EXPECT_EQ(3, w.panel->CountVisibleTabs());
    EXPECT_FALSE(w.panel->TabButton(pvdetails::kPageProject)->isVisible());
    EXPECT_EQ(pvdetails::kPageSound, w.model.CurrentPage()) << "the first tab left is shown";
    EXPECT_TRUE(w.panel->isVisible());
    EXPECT_FALSE(w.panel->UndockPage(pvdetails::kPageProject)) << "already floating";
    SavePng(*window, "project-page-floating.png");

    // While a main page is docked, a dragged page is offered the panel.
    juce::Array<RECT> rects;
    w.panel->CollectDockRects(rects, "project", 0, 0);
    ASSERT_EQ(1, rects.size());
    EXPECT_EQ(0, rects[0].top);

    // With the four main pages floating the docked panel hides and the
    // arrangement's bottom strip takes a dragged page.
    for (int page : {pvdetails::kPageSound, pvdetails::kPageMixer, pvdetails::kPageLibrary})
        ASSERT_TRUE(w.panel->UndockPage(page)) << page;
    EXPECT_EQ(0, w.panel->CountVisibleTabs());
    EXPECT_FALSE(w.panel->isVisible()) << "no tab left: the docked panel hides";
    EXPECT_EQ(0, w.panel->DockedHeight());
    rects.clear();
    w.panel->CollectDockRects(rects, "project", 0, 0);
    ASSERT_EQ(1, rects.size());
    EXPECT_EQ(200, rects[0].top);
    EXPECT_EQ(999, rects[0].right);

    ASSERT_TRUE(w.panel->DockPage(pvdetails::kPageProject));
    EXPECT_TRUE(w.PageInPanel());
    EXPECT_EQ(1, w.panel->CountVisibleTabs());
    EXPECT_TRUE(w.panel->TabButton(pvdetails::kPageProject)->isVisible());
    EXPECT_TRUE(w.panel->isVisible());
    EXPECT_EQ(250, w.panel->DockedHeight());
    EXPECT_EQ("Night Drive", w.Field(0));
    for (int page : {pvdetails::kPageSound, pvdetails::kPageMixer, pvdetails::kPageLibrary})
        EXPECT_TRUE(w.panel->DockPage(page)) << page;
    EXPECT_EQ(4, w.panel->CountVisibleTabs());
}

TEST_F(ProgramWindows, FloatingWindowsAreRememberedAndComeBack)
{
    {
        PanelWorld w;
        w.panel->SetDetached(true);
        EXPECT_TRUE(w.remembered["DetailsContainer"]);
        w.panel->SetDetached(false);
        EXPECT_FALSE(w.remembered["DetailsContainer"]);
        w.panel->UndockPage(pvdetails::kPageProject);
        EXPECT_TRUE(w.remembered["ProjectTab"]);
        w.panel->DockPage(pvdetails::kPageProject);
        EXPECT_FALSE(w.remembered["ProjectTab"]);
    }
    struct Case
    {
        bool panel;
        bool page;
    };
    for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}})
    {
        SCOPED_TRACE(std::to_string(c.panel) + std::to_string(c.page));
        PanelWorld w;
        w.panel->RestoreDockStates([&](const std::string& key) {
            return key == "bDetailsContainerUndocked" ? c.panel : key == "bProjectTabUndocked" ? c.page : false;
        });
        EXPECT_EQ(c.panel, w.panel->IsDetached());
        EXPECT_EQ(c.page, w.panel->IsPageUndocked(pvdetails::kPageProject));
    }
}

TEST_F(ProgramWindows, DockRectanglesAreOfferedToPagesOnly)
{
    PanelWorld w;
    struct Case
    {
        const char* pane;
        bool detached;
        int count;
    };
    for (const Case& c : {Case{"project", false, 1}, Case{"mixer", false, 1}, Case{"store", false, 1},
                          Case{"transport", false, 0}, Case{"details", false, 0}, Case{"project", true, 0}})
    {
        SCOPED_TRACE(std::string(c.pane) + (c.detached ? " (panel floating)" : ""));
        w.panel->SetDetached(c.detached);
        juce::Array<RECT> rects;
        w.panel->CollectDockRects(rects, c.pane, 0, 0);
        ASSERT_EQ(c.count, rects.size());
        if (c.count == 1)
        {
            EXPECT_EQ(0, rects[0].top);
            EXPECT_EQ(999, rects[0].right);
            EXPECT_EQ(249, rects[0].bottom);
        }
    }
    w.panel->SetDetached(false);
}

TEST_F(ProgramWindows, EveryPageShowsAndTheStoreOnlyWithItsTab)
{
    PanelWorld w;
    EXPECT_TRUE(w.panel->ShowPage(-1));
    EXPECT_EQ(pvdetails::kPageProject, w.model.CurrentPage());
    for (int page : {pvdetails::kPageSound, pvdetails::kPageMixer, pvdetails::kPageLibrary, pvdetails::kPageProject})
    {
        EXPECT_TRUE(w.panel->ShowPage(page)) << page;
        EXPECT_EQ(page, w.model.CurrentPage());
        EXPECT_EQ(page, w.panel->GetCurrentPageIndex());
        for (int other = 0; other < pvdetails::kNumPages; ++other)
            EXPECT_EQ(other == page, w.panel->Page(other)->isVisible()) << page << " " << other;
    }
    EXPECT_FALSE(w.panel->ShowPage(pvdetails::kPageStore)) << "no store client: no store tab";
    EXPECT_FALSE(w.panel->ShowPage(9)) << "5 or more is the store page";
    EXPECT_EQ(pvdetails::kPageProject, w.model.CurrentPage());
    w.panel->SetCollapsedMode(true);
    EXPECT_FALSE(w.panel->ProjectPage()->isVisible());
    EXPECT_TRUE(w.panel->ShowPage(pvdetails::kPageMixer));
    EXPECT_FALSE(w.model.IsCollapsed()) << "showing a page expands the panel";
    EXPECT_TRUE(w.panel->MixerPage()->isVisible());
}

// ---- the start-project dialog ----

namespace
{
struct FakeActions : IStartProjectActions
{
    FakeActions() : recent("mru") { recent.Init(HKEY_CURRENT_USER, "Software\\Orvendale\\Palaveen10"); }
    CMRUList& RecentProjects() override { return recent; }
    std::vector<std::string> RecentTemplates() override { return templates; }
    std::string DefaultTemplatePath() override { return defaultTemplate; }
    std::string TemplatesFolder() override { return {}; }
    std::string ChooseProjectFile() override { return chosenFile; }
    std::string ChooseTemplateFile() override { return chosenTemplate; }
    bool OpenProject(const std::string& path) override
    {
        opened.push_back(path);
        return true;
    }
    bool ShowsOnNewProjects() override { return show; }
    void SetShowsOnNewProjects(bool on) override { show = on; }

    CMRUList recent;
    std::vector<std::string> templates;
    std::string defaultTemplate;
    std::string chosenFile;
    std::string chosenTemplate;
    std::vector<std::string> opened;
    bool show = true;
};

CStartProjectDialog* OpenStartDialog() { return dynamic_cast<CStartProjectDialog*>(TopModalDialog()); }
} // namespace

TEST_F(ProgramWindows, TheStartDialogsWaysOutDriveTheNewProject)
{
    pvtest::IsolatedHome home;
    pvtest::TempDir dir;
    const std::string song = dir.file("Song.plv10");
    const std::string band = dir.file("Band.plv10template");
    const std::string picked = dir.file("Picked.plv10");
    for (const std::string& f : {song, band, picked})
        std::ofstream(f) << "x";

    struct Case
    {
        const char* what;
        std::function<void(CStartProjectDialog&)> act;
        std::string openedByProject; // what the new-project code opened
        std::string openedByDialog;  // what the dialog loaded itself
        bool wentOnToNewProject;
    };
    const std::vector<Case> cases = {
        {"new empty project", [](CStartProjectDialog& d) { Click(d.FindPart("new project")); }, "", "", true},
        {"recent project", [](CStartProjectDialog& d) { d.ChooseRecent(0); }, song, "", false},
        {"template by Select", [](CStartProjectDialog& d) {
             auto* box = dynamic_cast<juce::ComboBox*>(d.FindPart("templates"));
             ASSERT_NE(box, nullptr);
             EXPECT_EQ(2, box->getSelectedId()) << "the default template is selected";
             Click(d.FindPart("select template"));
         },
         band, "", false},
        {"open file", [](CStartProjectDialog& d) { Click(d.FindPart("open project")); },
         "", picked, false},
        {"closed from its title bar", [](CStartProjectDialog& d) { d.Close(); }, "", "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FakeActions actions;
        actions.recent.AddFile(song.c_str(), 61000);
        actions.templates = {band};
        actions.defaultTemplate = band;
        actions.chosenFile = picked;
        CProject project;
        project.FilePreferences().defaultProjectFolder = dir.path();
        std::vector<std::string> openedByProject;
        ProjectLifecycleHooks hooks;
        hooks.makeDialog = [&actions] { return MakeStartProjectDialog(actions); };
        hooks.openFile = [&](const std::string& path) { openedByProject.push_back(path); };
        int devicesOpened = 0;
        hooks.openDevices = [&] {
            ++devicesOpened;
            return true;
        };
        project.SetLifecycleHooks(std::move(hooks));
        bool sawDialog = false;
        juce::MessageManager::callAsync([&] {
            CStartProjectDialog* dialog = OpenStartDialog();
            ASSERT_NE(dialog, nullptr);
            sawDialog = true;
            ASSERT_EQ(1u, dialog->Rows().size());
            if (std::string(c.what) == "new empty project")
                SavePng(*dialog, "start-project-dialog.png");
            c.act(*dialog);
            // A way out that did not end the dialog still closes it, later.
            juce::Component::SafePointer<CStartProjectDialog> left(dialog);
            juce::Timer::callAfterDelay(5000, [left] {
                if (left != nullptr && OpenStartDialog() == left.getComponent())
                    left->EndDialog(false);
            });
        });
        project.NewProject(false, true, true);
        EXPECT_TRUE(sawDialog);
        EXPECT_EQ(c.openedByProject.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.openedByProject},
                  openedByProject);
        EXPECT_EQ(c.openedByDialog.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.openedByDialog},
                  actions.opened);
        // Only the default new project goes on to open the devices.
        EXPECT_EQ(c.wentOnToNewProject ? 1 : 0, devicesOpened);
    }
}

TEST_F(ProgramWindows, NoDialogWhenTheNewProjectAsksForNone)
{
    pvtest::TempDir dir;
    CProject project;
    project.FilePreferences().defaultProjectFolder = dir.path();
    FakeActions actions;
    int made = 0;
    ProjectLifecycleHooks hooks;
    hooks.makeDialog = [&] {
        ++made;
        return MakeStartProjectDialog(actions);
    };
    project.SetLifecycleHooks(std::move(hooks));
    // The failed-load path asks for no dialog; the preference switches it off too.
    project.NewProject(true, false, true);
    project.FilePreferences().bShowNewProjectDialog = false;
    project.NewProject(false, false, true);
    EXPECT_EQ(0, made);
}

TEST_F(ProgramWindows, TheShowOnNewProjectsBoxWritesThePreference)
{
    FakeActions actions;
    actions.show = true;
    bool shown = false;
    juce::MessageManager::callAsync([&] {
        CStartProjectDialog* dialog = OpenStartDialog();
        ASSERT_NE(dialog, nullptr);
        auto* box = dynamic_cast<juce::ToggleButton*>(dialog->FindPart("show on new projects"));
        ASSERT_NE(box, nullptr);
        shown = box->getToggleState();
        Click(box);
        dialog->ChooseNewProject();
    });
    auto dialog = MakeStartProjectDialog(actions);
    EXPECT_TRUE(dialog->Go());
    EXPECT_TRUE(shown);
    EXPECT_FALSE(actions.show);
    EXPECT_TRUE(dialog->WantsNewProject());
}

// ---- effect editor windows ----

namespace
{
class FakeEffect : public CAudioEffect
{
public:
    explicit FakeEffect(const char* name, bool hasGui = true, bool keepsEditor = false)
        : m_name(name), m_hasGui(hasGui), m_keepsEditor(keepsEditor)
    {
    }
    ~FakeEffect() override { m_editor.reset(); }
    GUID GetEffectGUID() override { return GUID{}; }
    const char* GetEffectName() override { return m_name; }
    const char* GetEffectTipName() override { return m_name; }
    const char* GetEffectDescription() override { return ""; }
    const char* GetEffectManufacturer() override { return ""; }
    int GetEffectMajorVersion() override { return 3; }
    int GetEffectMinorVersion() override { return 0; }
    bool HasGUI() override { return m_hasGui; }
    HWND ShowGUI(HWND parent) override
    {
        ++shows;
        if (refuse)
            return nullptr;
        if (m_editor == nullptr)
        {
            m_editor = std::make_unique<juce::Component>();
            m_editor->setSize(320, 200);
        }
        juce::Component* holder = pv::win32::ComponentOfWindow(parent);
        parentHolder = holder;
        m_editor->addToDesktop(0, holder != nullptr ? holder->getWindowHandle() : nullptr);
        m_editor->setVisible(true);
        return pv::win32::WrapComponent(*m_editor, nullptr, parent, 0);
    }
    void DestroyGuiWindow() override
    {
        ++destroys;
        // The generic dialog of the plug-in hosting stays with its effect.
        if (!m_keepsEditor)
            m_editor.reset();
    }
    juce::Component* Editor() const { return m_editor.get(); }

    int shows = 0;
    int destroys = 0;
    bool refuse = false;
    juce::Component* parentHolder = nullptr;

private:
    const char* m_name;
    bool m_hasGui;
    bool m_keepsEditor;
    std::unique_ptr<juce::Component> m_editor;
};
} // namespace

TEST_F(ProgramWindows, EffectEditorsOpenOnceInTheirOwnWindowAndCloseThroughTheEffect)
{
    CEffectEditorWindows windows;
    FakeEffect gain("Gain");
    windows.OpenEditor(&gain, nullptr, nullptr);
    ASSERT_TRUE(windows.IsOpen(&gain));
    juce::DocumentWindow* window = windows.WindowOf(&gain);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ("Gain", window->getName() == "effect editor window" ? window->getTitle() : juce::String());
    EXPECT_TRUE(window->isVisible());
    ASSERT_NE(gain.parentHolder, nullptr);
    EXPECT_TRUE(window->isParentOf(gain.parentHolder)) << "the editor lives in the window's content";
    EXPECT_EQ(320, gain.parentHolder->getWidth());
    EXPECT_EQ(200, gain.parentHolder->getHeight());
    SavePng(*window, "effect-editor-window.png");

    windows.OpenEditor(&gain, nullptr, nullptr);
    EXPECT_EQ(1, windows.NumOpen());
    EXPECT_EQ(1, gain.shows) << "an open editor is raised, not made again";

    window->setTopLeftPosition(140, 90);
    windows.CloseEditor(&gain);
    EXPECT_FALSE(windows.IsOpen(&gain));
    EXPECT_EQ(1, gain.destroys);
    EXPECT_EQ(nullptr, gain.Editor());
    EXPECT_EQ(140, gain.GetWindowX()) << "the window's place is kept with the effect";
    windows.CloseEditor(&gain);
    EXPECT_EQ(1, gain.destroys) << "closing a closed editor does nothing";
}

TEST_F(ProgramWindows, EffectsWithoutAnEditorAreListedAndOpenNoWindow)
{
    CEffectEditorWindows windows;
    FakeEffect plain("Plain", false);
    FakeEffect refusing("Refusing");
    refusing.refuse = true;
    windows.OpenEditor(&plain, nullptr, nullptr);
    windows.OpenEditor(&refusing, nullptr, nullptr);
    windows.OpenEditor(nullptr, nullptr, nullptr);
    EXPECT_EQ(0, windows.NumOpen());
    EXPECT_EQ((std::vector<std::string>{"Plain", "Refusing"}), windows.Refused());
    EXPECT_EQ(0, plain.shows);
}

TEST_F(ProgramWindows, AnEditorTheEffectKeepsLeavesTheClosedWindow)
{
    CEffectEditorWindows windows;
    FakeEffect generic("Generic", true, true);
    windows.OpenEditor(&generic, nullptr, nullptr);
    ASSERT_NE(generic.Editor(), nullptr);
    EXPECT_TRUE(generic.Editor()->isOnDesktop());
    windows.CloseAll();
    EXPECT_EQ(0, windows.NumOpen());
    ASSERT_NE(generic.Editor(), nullptr) << "the effect keeps its dialog";
    EXPECT_FALSE(generic.Editor()->isOnDesktop()) << "it left the window that went";
    // Opened again, it comes back in a new window.
    windows.OpenEditor(&generic, nullptr, nullptr);
    EXPECT_TRUE(windows.IsOpen(&generic));
    EXPECT_TRUE(generic.Editor()->isOnDesktop());
}
