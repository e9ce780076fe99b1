#include "DetailsPanel.h"

#include "CProject.h"
#include "DetailsPageDockOverlay.h"
#include "LibraryPage.h"
#include "MixerPage.h"
#include "SoundPage.h"
#include "StorePage.h"

#include "display/DisplayHelpers.h"
#include "docking/CDockable.h"
#include "fileutil/CRegKey.h"
#include "text/GuiTextHelpers.h"
#include "fileutil/Log.h"
#include "text/GuiUtilities.h"

#include <algorithm>

namespace
{
const char* const kPageDockNames[pvdetails::kNumPages] = {"project", "sound", "mixer", "library", "store"};
const char* const kPagePaneNames[pvdetails::kNumPages] = {"ProjectTab", "SoundTab", "MixerTab", "LibraryTab",
                                                          "StoreTab"};
const char* const kPageTooltipKeys[pvdetails::kNumPages] = {"TT_DRAG_Project", "TT_DRAG_Sound", "TT_DRAG_Mixer",
                                                            "TT_DRAG_Library", "TT_DRAG_Store"};
constexpr int kMinContentHeight = 300;
constexpr int kPanelPane = pvdetails::kNumPages;
const char* PaneName(int pane) { return pane == kPanelPane ? "DetailsContainer" : kPagePaneNames[pane]; }
} // namespace

// ---- the project page's host ------------------------------------------------------------------

CProjectPageHost::CProjectPageHost(CProject* project, std::function<bool()> mainWindowActive)
    : m_project(project), m_mainWindowActive(std::move(mainWindowActive))
{
}

void CProjectPageHost::OpenRevertDialog(CProject& project)
{
    const std::vector<std::string> backups = project.GetBackupFiles();
    if (backups.empty())
        return;
    auto revert = [this, &project, backups](int chosen) {
        if (chosen < 0 || chosen >= static_cast<int>(backups.size()))
            return;
        const std::string& backup = backups[static_cast<std::size_t>(chosen)];
        if (!confirmRevert || !confirmRevert(backup))
            return;
        std::string error;
        if (!project.RevertToBackup(backup, error))
        {
            LogFmtA("Reverting to %s failed: %s", backup.c_str(), error.c_str());
            if (reportRevertFailure)
                reportRevertFailure(error);
        }
    };
    if (chooseBackup)
    {
        revert(chooseBackup(backups));
        return;
    }
    juce::PopupMenu menu;
    for (std::size_t i = 0; i < backups.size(); ++i)
        menu.addItem(static_cast<int>(i) + 1,
                     juce::File(juce::String::fromUTF8(backups[i].c_str())).getFileNameWithoutExtension());
    menu.showMenuAsync(juce::PopupMenu::Options(), [revert](int id) { revert(id - 1); });
}

void CProjectPageHost::RevealInFileBrowser(const std::string& path)
{
    RevealPathInFileBrowser(path);
}

// ---- the main container: what floats when the whole panel floats -------------------------------

class CDetailsPanel::MainPart : public KYRGuiObject, public CDockable
{
public:
    explicit MainPart(CDetailsPanel& owner) : CDockable("details", this), m_owner(owner)
    {
        SetName("details tab main container");
    }
    ~MainPart() override { CloseDetachedWindow(); }

    int GetDockWidth() override { return std::max(GetMinDockWidth(), m_owner.GetWidth()); }
    int GetDockHeight() override { return std::max(GetMinDockHeight(), m_model().ExpandedHeight()); }
    int GetMinDockWidth() override
    {
        std::vector<int> widths;
        for (int i = 0; i < pvdetails::kNumPages; ++i)
            if (CDockableGuiTabPage* page = m_owner.Page(i); page != nullptr && !page->IsUndocked())
                widths.push_back(page->GetWidth());
        return pvdetails::MinContentWidth(widths);
    }
    int GetMinDockHeight() override
    {
        std::vector<int> heights;
        for (int i = 0; i < pvdetails::kNumPages; ++i)
            if (CDockableGuiTabPage* page = m_owner.Page(i); page != nullptr && !page->IsUndocked())
                heights.push_back(page->GetMinHeight(false));
        return kTabBarHeight + pvdetails::MinContentHeight(heights, false);
    }
    juce::String GetDockTitle() override { return LoadLocalString("TAB_DetailsWindowTitle"); }
    HWND GetOwnerWindow() override { return m_owner.m_hooks.ownerWindow ? m_owner.m_hooks.ownerWindow() : nullptr; }
    bool CanMinimize() override { return false; }

    void SetSize(int width, int height) override
    {
        if (m_sizing)
            return;
        m_sizing = true;
        KYRGuiObject::SetSize(width, height);
        m_owner.LayoutContent(width, height);
        m_sizing = false;
    }

private:
    pvdetails::DetailsPanelModel& m_model() { return m_owner.m_model; }
    CDetailsPanel& m_owner;
    bool m_sizing = false;
};

// ---- the tab bar -------------------------------------------------------------------------------

class CDetailsPanel::TabBar : public juce::Component
{
public:
    explicit TabBar(CDetailsPanel& owner) : m_owner(owner)
    {
        setName("details tab: tab bar texture");
        for (int i = 0; i < pvdetails::kNumPages; ++i)
        {
            juce::TextButton& tab = m_tabs[i];
            tab.setName(juce::String(kPageDockNames[i]) + " details tab button");
            tab.setButtonText(LoadLocalString(pvdetails::PageCaptionKey(i)));
            tab.setClickingTogglesState(false);
            tab.onClick = [this, i] {
                if (!m_rightClick)
                    m_owner.ShowPage(i);
            };
            tab.addMouseListener(this, false);
            juce::TextButton& drag = m_pageUndock[i];
            drag.setName(juce::String(kPageDockNames[i]) + " undock");
            drag.setButtonText("^");
            drag.setTooltip(LoadLocalString(kPageTooltipKeys[i]));
            drag.onClick = [this, i] { m_owner.UndockPage(i); };
            addAndMakeVisible(tab);
            addAndMakeVisible(drag);
        }
        m_undock.setName("details undock");
        m_undock.onClick = [this] { m_owner.SetDetached(!m_owner.IsDetached()); };
        m_hide.setName("details tab go away");
        m_hide.onClick = [this] {
            // A floating panel's hide button always collapses (docking it first).
            m_owner.SetCollapsedMode(m_owner.IsDetached() ? true : !m_owner.m_model.IsCollapsed());
        };
        m_help.setName("details help");
        m_help.setButtonText("?");
        m_help.onClick = [this] { m_owner.ShowHelp(); };
        addAndMakeVisible(m_undock);
        addAndMakeVisible(m_hide);
        addAndMakeVisible(m_help);
    }

    // A right press on the bar opens the context menu; on a tab, its release does.
    void mouseDown(const juce::MouseEvent& event) override
    {
        m_rightClick = event.mods.isPopupMenu();
        if (m_rightClick && event.eventComponent == this)
            m_owner.ShowContextMenu();
    }
    void mouseUp(const juce::MouseEvent& event) override
    {
        if (m_rightClick && event.eventComponent != this)
            m_owner.ShowContextMenu();
        m_rightClick = false;
    }

    void resized() override
    {
        const int w = getWidth();
        m_hide.setBounds(w - 28, 1, 26, kTabBarHeight - 2);
        m_undock.setBounds(m_hide.getX() - 92, 1, 88, kTabBarHeight - 2);
        m_help.setBounds(m_undock.getX() - 23, 1, 20, kTabBarHeight - 2);
        Layout();
    }

    // Tabs left to right in page order; a floating page and an unavailable store have none.
    void Layout()
    {
        int x = 1;
        for (int i = 0; i < pvdetails::kNumPages; ++i)
        {
            const bool shown = m_owner.HasTab(i);
            m_tabs[i].setVisible(shown);
            m_pageUndock[i].setVisible(shown);
            if (!shown)
                continue;
            m_tabs[i].setBounds(x, 1, 92, kTabBarHeight - 2);
            m_pageUndock[i].setBounds(m_tabs[i].getRight() + 1, 1, 16, kTabBarHeight - 2);
            x = m_pageUndock[i].getRight() + 3;
        }
    }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xFF2B2B2B));
        g.setColour(juce::Colour(0xFF505050));
        g.drawHorizontalLine(getHeight() - 1, 0.0f, static_cast<float>(getWidth()));
    }

    void Refresh(bool detached, bool collapsed, int current)
    {
        m_undock.setButtonText(LoadLocalString(detached ? "TAB_ReDockButton" : "TAB_DockButton"));
        m_undock.setTooltip(LoadLocalString(detached ? "TAB_DockDetails" : "TAB_UndockDetails"));
        m_hide.setVisible(!detached);
        m_hide.setButtonText(collapsed ? "+" : "-");
        m_hide.setTooltip(LoadLocalString(collapsed ? "TAB_ShowDetails" : "TAB_HideDetails"));
        m_help.setVisible(!collapsed || detached);
        for (int i = 0; i < pvdetails::kNumPages; ++i)
            m_tabs[i].setToggleState(i == current, juce::dontSendNotification);
    }

    void SetStoreCaption(const juce::String& caption) { m_tabs[pvdetails::kPageStore].setButtonText(caption); }

    CDetailsPanel& m_owner;
    juce::TextButton m_tabs[pvdetails::kNumPages];
    juce::TextButton m_pageUndock[pvdetails::kNumPages];
    juce::TextButton m_undock, m_hide, m_help;
    bool m_rightClick = false;
};

// ---- the arrangement's dock target for the floating panel --------------------------------------

class CDetailsPanel::ArrangementTarget : public CDockableContainer
{
public:
    explicit ArrangementTarget(CDetailsPanel& owner) : m_owner(owner) {}
    HWND GetHostWindow() override { return nullptr; }
    RECT GetHostScreenRect() override
    {
        m_host = m_owner.m_hooks.arrangement ? m_owner.m_hooks.arrangement() : nullptr;
        return CDockableContainer::GetHostScreenRect();
    }
    void CollectDockRects(juce::Array<RECT>& rects, const juce::String& name, int, int) override
    {
        if (!m_owner.m_hooks.arrangementDockRects)
            return;
        for (const juce::Rectangle<int>& r : m_owner.m_hooks.arrangementDockRects(name.toStdString()))
            rects.add(RECT{r.getX(), r.getY(), r.getRight(), r.getBottom()});
    }
    bool HandlesHighlightRepaint() override { return true; }
    void OnDockableDragStarted(CDockable* dockable, int width, int height) override
    {
        CDockableContainer::OnDockableDragStarted(dockable, width, height);
        if (m_owner.m_overlay != nullptr)
            m_owner.m_overlay->ShowOver(m_hostOrigin, m_rects);
    }
    void OnDockableMoved(KYRGuiObject* content, RECT* rect) override
    {
        CDockableContainer::OnDockableMoved(content, rect);
        if (m_owner.m_overlay != nullptr)
            m_owner.m_overlay->SetHighlighted(m_highlighted);
    }
    void OnDockableDropped(CDockable* dockable) override
    {
        if (m_owner.m_overlay != nullptr)
            m_owner.m_overlay->HideOverlay();
        CDockableContainer::OnDockableDropped(dockable);
    }
    void OnDockableDocked(KYRGuiObject*, const juce::String&, RECT*, HWND) override { m_owner.OnMainDocked(); }

private:
    CDetailsPanel& m_owner;
};

// ---- the store tab's counter --------------------------------------------------------------------

class CDetailsPanel::StoreTimer : public juce::Timer
{
public:
    explicit StoreTimer(CDetailsPanel& owner) : m_owner(owner) {}
    void timerCallback() override { m_owner.TickStoreCounter(); }

private:
    CDetailsPanel& m_owner;
};

// ---- the panel ---------------------------------------------------------------------------------

CDetailsPanel::CDetailsPanel(pvdetails::DetailsPanelModel& model, IProjectTabHost& projectHost,
                             DetailsPanelHooks hooks)
    : m_model(model), m_projectHost(projectHost), m_hooks(std::move(hooks))
{
    SetName("Details Tab");
    setName("Details Tab");
    m_host = this;
}

CDetailsPanel::~CDetailsPanel()
{
    m_destroying = true;
    if (pvdetails::GetDetailsPageSync() == &m_pageSync)
        pvdetails::SetDetailsPageSync(nullptr);
    if (m_storeTimer != nullptr)
        m_storeTimer->stopTimer();
    if (m_overlay != nullptr)
        m_overlay->HideOverlay();
    SaveDockStates();
    for (int i = pvdetails::kNumPages - 1; i >= 0; --i)
        if (CDockableGuiTabPage* page = Page(i))
        {
            page->RemoveListener(this);
            page->CloseDetachedWindow();
            if (page->GetParent() != nullptr)
                page->GetParent()->RemoveChild(page, false);
        }
    if (m_main != nullptr)
    {
        m_main->removeMouseListener(&m_pressListener);
        m_main->RemoveListener(this);
        if (m_arrangementTarget != nullptr)
            m_main->RemoveListener(m_arrangementTarget.get());
        m_main->CloseDetachedWindow();
    }
    m_storePage.reset();
    m_libraryPage.reset();
    m_mixerPage.reset();
    m_soundPage.reset();
    m_projectPage.reset();
    if (m_main != nullptr)
    {
        if (m_pagesContainer != nullptr)
            m_main->RemoveChild(m_pagesContainer.get(), false);
        if (m_tabBar != nullptr)
            m_main->removeChildComponent(m_tabBar.get());
        if (m_main->GetParent() != nullptr)
            m_main->GetParent()->RemoveChild(m_main.get(), false);
    }
}

CDockableGuiTabPage* CDetailsPanel::Page(int page) const
{
    switch (page)
    {
    case pvdetails::kPageProject: return m_projectPage.get();
    case pvdetails::kPageSound: return m_soundPage.get();
    case pvdetails::kPageMixer: return m_mixerPage.get();
    case pvdetails::kPageLibrary: return m_libraryPage.get();
    case pvdetails::kPageStore: return m_storePage.get();
    default: return nullptr;
    }
}

int CDetailsPanel::PageIndexOf(const KYRGuiObject* content) const
{
    for (int i = 0; i < pvdetails::kNumPages; ++i)
        if (content != nullptr && Page(i) == content)
            return i;
    return -1;
}

bool CDetailsPanel::HasTab(int page) const
{
    CDockableGuiTabPage* p = Page(page);
    if (p == nullptr || p->IsUndocked())
        return false;
    return page != pvdetails::kPageStore || m_storeTabShown;
}

void CDetailsPanel::resized()
{
    // The main window places the panel as a component: the object follows.
    if (getWidth() != GetWidth() || getHeight() != GetHeight())
        SetSize(getWidth(), getHeight());
}

void CDetailsPanel::moved()
{
    if (GetParent() == nullptr)
        SetPosition(getX(), getY());
}

bool CDetailsPanel::Init(int width)
{
    LogFmtA("CDetailsTab::Init( x=%d, y=%d, width=%d, height=%d)", 0, 450, width, pvdetails::kDefaultHeight);
    KYRGuiObject::SetSize(width, pvdetails::kDefaultHeight);
    m_main = std::make_unique<MainPart>(*this);
    m_tabBar = std::make_unique<TabBar>(*this);
    m_pagesContainer = std::make_unique<KYRGuiObject>();
    m_pagesContainer->SetName("details pages container");
    m_main->addAndMakeVisible(*m_tabBar);
    m_resizeBar = std::make_unique<CDetailsTabResizeBar>();
    m_resizeBar->onDrag = [this](int delta, int phase) { OnResizeBarDrag(delta, phase); };
    m_main->addChildComponent(*m_resizeBar);
    m_pressListener.onPress = [this] {
        if (m_hooks.focusPane)
            m_hooks.focusPane(1);
    };
    m_main->addMouseListener(&m_pressListener, true);
    // Undo and redo refresh a page once their set is done.
    juce::Component::SafePointer<CDetailsPanel> self(this);
    m_pageSync.update = [self](int page) {
        juce::MessageManager::callAsync([self, page] {
            if (self != nullptr)
                self->UpdatePages(page, false);
        });
    };
    m_pageSync.firstSelectedClip = m_hooks.firstSelectedClip;
    pvdetails::SetDetailsPageSync(&m_pageSync);
    m_main->AddChild(m_pagesContainer.get(), 0, TabAreaHeight());
    m_pagesContainer->Show();
    AddChild(m_main.get(), 0, 0);
    m_main->Show();

    if (m_hooks.library == nullptr)
    {
        // Without the program's library the page browses an empty one.
        m_ownLibrary = std::make_unique<pvlibrary::SoundLibrary>(std::string());
        m_hooks.library = m_ownLibrary.get();
    }
    m_projectPage = std::make_unique<CProjectTab2>(m_projectHost);
    m_soundPage = std::make_unique<CSoundTab2>(m_hooks.editorClip);
    m_mixerPage = std::make_unique<CMixerDetails>(m_hooks.tracks, m_hooks.projectEvents);
    m_libraryPage = std::make_unique<CLibraryTabV2>(*m_hooks.library);
    m_libraryPage->onSoundChosen = m_hooks.soundChosen;
    m_storePage = std::make_unique<PalaveenStoreTab>();
    m_storePage->SetClient(m_hooks.store);
    const int pagesHeight = pvdetails::kDefaultHeight - TabAreaHeight();
    for (int i = 0; i < pvdetails::kNumPages; ++i)
    {
        CDockableGuiTabPage* page = Page(i);
        page->SetName(juce::String(kPageDockNames[i]) + " details tab");
        m_pagesContainer->AddChild(page, 0, 0);
        const bool created = page->Create(0, 0, width, pagesHeight);
        if (!created && i == pvdetails::kPageProject)
        {
            Log("CDetailsTab::Init  Failed to Init project details");
            return false;
        }
        if (!created && i == pvdetails::kPageStore)
        {
            Log("CDetailsTab::Init  Failed to Init store details");
            return false;
        }
        page->AddListener(this);
        page->m_rememberedRect = &m_paneRects[i];
        page->m_windowStateMirror = &m_paneWindowStates[i];
        page->m_lockedMirror = &m_paneLocked[i];
        page->setVisible(false);
    }
    m_projectPage->UpdateFromProject();

    m_arrangementTarget = std::make_unique<ArrangementTarget>(*this);
    m_main->AddListener(this);
    m_main->AddListener(m_arrangementTarget.get());
    m_main->m_rememberedRect = &m_paneRects[kPanelPane];
    m_main->m_windowStateMirror = &m_paneWindowStates[kPanelPane];
    m_main->m_lockedMirror = &m_paneLocked[kPanelPane];
    m_overlay = std::make_unique<CDetailsDockOverlay>(GetHighlightColour());
    m_storeTimer = std::make_unique<StoreTimer>(*this);
    m_model.ShowPage(pvdetails::DetailsPanelModel::RememberedPage(m_model.CurrentPage()));
    ShowOnly(m_model.CurrentPage() == pvdetails::kPageStore ? pvdetails::kPageProject : m_model.CurrentPage());
    UpdateStoreTab();
    RefreshButtons();
    m_main->SetSize(width, pvdetails::kDefaultHeight);
    Show();
    Log("CDetailsTab::Init - EXIT");
    return true;
}

int CDetailsPanel::TabAreaHeight() const
{
    return IsDetached() || m_model.IsCollapsed() ? kTabBarHeight : kTabBarHeight + kResizeBarHeight;
}

int CDetailsPanel::CountVisibleTabs() const
{
    int count = 0;
    for (int i = 0; i < pvdetails::kNumPages; ++i)
        count += HasTab(i) ? 1 : 0;
    return count;
}

int CDetailsPanel::DockedHeight() const
{
    if (IsDetached() || CountVisibleTabs() == 0)
        return 0;
    return m_model.DockedHeight();
}

bool CDetailsPanel::IsPageUndocked(int page) const
{
    CDockableGuiTabPage* p = Page(page);
    return p != nullptr && p->IsUndocked();
}

int CDetailsPanel::GetCurrentPageIndex() const { return m_model.CurrentPage(); }

void CDetailsPanel::ShowOnly(int page)
{
    m_model.ShowPage(page);
    for (int i = 0; i < pvdetails::kNumPages; ++i)
        if (CDockableGuiTabPage* p = Page(i); p != nullptr && !p->IsUndocked())
            p->setVisible(i == page && !m_model.IsCollapsed());
    if (CDockableGuiTabPage* p = Page(page); p != nullptr && !p->IsUndocked() && m_main != nullptr)
        LayoutContent(m_main->GetWidth(), m_main->GetHeight());
    RefreshButtons();
}

bool CDetailsPanel::ShowPage(int page)
{
    LogFmtA("CDetailsTab::ShowPage %d - Enter", page);
    if (page < 0)
        page = pvdetails::kPageProject;
    if (page >= pvdetails::kNumPages)
        page = pvdetails::kPageStore;
    CDockableGuiTabPage* chosen = Page(page);
    if (chosen == nullptr || (page == pvdetails::kPageStore && !m_storeTabShown && !chosen->IsUndocked()))
    {
        LogFmtA("CDetailsTab::ShowPage %d - the page has no tab", page);
        return false;
    }
    if (chosen->IsUndocked())
    {
        // A floating page is raised where it is; the shown page stays.
        if (CDetachedWindow* window = chosen->GetDetachedWindow())
            window->toFront(true);
        UpdatePages(pvdetails::kAllPages, false);
        return true;
    }
    if (page == pvdetails::kPageStore && m_hooks.store != nullptr)
        m_hooks.store->MarkSeen();
    if (m_model.IsCollapsed())
        m_model.SetCollapsedMode(false);
    ShowOnly(page);
    if (m_hooks.relayout)
        m_hooks.relayout();
    UpdatePages(page, false);
    LogFmtA("CDetailsTab::ShowPage %d - Exit", page);
    return true;
}

void CDetailsPanel::UpdatePages(int page, bool force)
{
    for (int i = 0; i < pvdetails::kNumPages; ++i)
    {
        if (page != pvdetails::kAllPages && page != i)
            continue;
        CDockableGuiTabPage* p = Page(i);
        if (p == nullptr)
            continue;
        if (!force && (m_suspended || (m_model.IsCollapsed() && !p->IsUndocked())))
            continue;
        if (i == pvdetails::kPageProject)
            m_projectPage->UpdateFromProject();
        else
            p->Update(force);
    }
}

void CDetailsPanel::SuspendUpdates(bool suspend)
{
    if (suspend == m_suspended)
        return;
    m_suspended = suspend;
    if (m_mixerPage != nullptr)
        m_mixerPage->SetUpdatesSuspended(suspend);
    if (!suspend)
        UpdatePages(pvdetails::kAllPages, false);
}

void CDetailsPanel::SetCollapsedMode(bool collapsed)
{
    LogFmtA("CDetailsTab::SetCollapsedMode(bColMode=%d)- enter", collapsed ? 1 : 0);
    // Collapsing a floating panel docks it first.
    if (collapsed && IsDetached())
        SetDetached(false);
    m_model.SetCollapsedMode(collapsed);
    if (collapsed && m_hooks.focusPane)
        m_hooks.focusPane(0);
    ShowOnly(m_model.CurrentPage());
    if (!collapsed)
        UpdatePages(m_model.CurrentPage(), false);
    if (m_hooks.relayout)
        m_hooks.relayout();
    LogFmtA("CDetailsTab::SetCollapsedMode(bColMode=%d)- exit", collapsed ? 1 : 0);
}

void CDetailsPanel::SetDetached(bool undock)
{
    if (m_main == nullptr || undock == IsDetached())
        return;
    if (undock)
    {
        m_model.SetDetached(true);
        // Floating, the panel is always expanded.
        ShowOnly(m_model.CurrentPage());
        const pvdetails::PaneWindowState state = ReadPane(PaneName(kPanelPane));
        RECT rect{state.rect.left, state.rect.top, state.rect.right, state.rect.bottom};
        const bool haveRect = rect.right > rect.left && rect.bottom > rect.top;
        m_main->Undock(false, haveRect ? &rect : nullptr, 0, state.windowState == 2);
        RememberPane(kPanelPane, true);
        setVisible(false);
        if (m_hooks.relayout)
            m_hooks.relayout();
        UpdatePages(pvdetails::kAllPages, true);
        return;
    }
    // Closing the window docks the container (OnDockableDocked puts it back).
    if (CDetachedWindow* window = m_main->GetDetachedWindow())
        window->Close();
    else
        m_main->Dock(nullptr);
    if (IsDetached())
        OnMainDocked();
}

void CDetailsPanel::OnMainDocked()
{
    if (m_destroying || m_main == nullptr)
        return;
    if (m_main->IsUndocked())
        m_main->Dock(nullptr);
    if (m_main->GetParent() != this)
    {
        if (KYRGuiObject* parent = m_main->GetParent())
            parent->RemoveChild(m_main.get(), false);
        AddChild(m_main.get(), 0, 0);
    }
    // Docking back collapses a panel that was collapsed when it floated.
    m_model.SetDetached(false);
    RememberPane(kPanelPane, false);
    ShowOnly(m_model.CurrentPage());
    m_main->Show();
    setVisible(CountVisibleTabs() > 0);
    RefreshButtons();
    m_main->SetSize(GetWidth(), GetHeight());
    if (m_hooks.relayout)
        m_hooks.relayout();
    UpdatePages(pvdetails::kAllPages, true);
}

bool CDetailsPanel::UndockPage(int page)
{
    CDockableGuiTabPage* p = Page(page);
    if (p == nullptr || p->IsUndocked() || !HasTab(page))
        return false;
    const pvdetails::PaneWindowState state = ReadPane(PaneName(page));
    RECT rect{state.rect.left, state.rect.top, state.rect.right, state.rect.bottom};
    const bool haveRect = rect.right > rect.left && rect.bottom > rect.top;
    p->Undock(false, haveRect ? &rect : nullptr, 0, state.windowState == 2);
    return p->IsUndocked();
}

bool CDetailsPanel::DockPage(int page)
{
    if (!IsPageUndocked(page))
        return false;
    CDockableGuiTabPage* p = Page(page);
    if (CDetachedWindow* window = p->GetDetachedWindow())
        window->Close();
    else
        p->Dock(nullptr);
    return !IsPageUndocked(page);
}

void CDetailsPanel::OnDockableAboutToUndock(KYRGuiObject* content, int)
{
    const int page = PageIndexOf(content);
    if (m_destroying || page < 0)
        return;
    // The page leaves its tab; the shown page moves to the first tab left, and
    // with no tab left the docked panel gives the arrangement its height.
    Page(page)->setVisible(true);
    RememberPane(page, true);
    // The page is undocked only once this returns: its tab goes now.
    bool tabs[pvdetails::kNumPages];
    for (int i = 0; i < pvdetails::kNumPages; ++i)
        tabs[i] = i != page && HasTab(i);
    LayoutTabs();
    if (m_tabBar != nullptr)
    {
        m_tabBar->m_tabs[page].setVisible(false);
        m_tabBar->m_pageUndock[page].setVisible(false);
    }
    const int next = pvdetails::FirstPageWithTab(tabs);
    if (page == m_model.CurrentPage() && next >= 0)
        ShowOnly(next);
    if (next < 0 && !IsDetached())
    {
        setVisible(false);
        if (m_hooks.relayout)
            m_hooks.relayout();
    }
}

void CDetailsPanel::OnDockableDocked(KYRGuiObject* content, const juce::String&, RECT*, HWND)
{
    if (m_destroying)
        return;
    if (content == m_main.get())
    {
        OnMainDocked();
        return;
    }
    const int page = PageIndexOf(content);
    if (page < 0)
        return;
    if (content->GetParent() != m_pagesContainer.get())
    {
        if (KYRGuiObject* parent = content->GetParent())
            parent->RemoveChild(content, false);
        m_pagesContainer->AddChild(content, 0, 0);
    }
    RememberPane(page, false);
    LayoutTabs();
    if (!IsDetached())
        setVisible(true);
    ShowOnly(page);
    if (IsDetached())
        Page(page)->setVisible(true);
    if (m_hooks.relayout)
        m_hooks.relayout();
    m_highlighted = -1;
    repaint();
}

void CDetailsPanel::OnDockableDragStarted(CDockable* dockable, int width, int height)
{
    CDockableContainer::OnDockableDragStarted(dockable, width, height);
    if (m_overlay != nullptr)
        m_overlay->ShowOver(m_hostOrigin, m_rects);
}

void CDetailsPanel::OnDockableMoved(KYRGuiObject* content, RECT* rect)
{
    CDockableContainer::OnDockableMoved(content, rect);
    if (m_overlay != nullptr)
        m_overlay->SetHighlighted(m_highlighted);
}

void CDetailsPanel::OnDockableDropped(CDockable* dockable)
{
    if (m_overlay != nullptr)
        m_overlay->HideOverlay();
    CDockableContainer::OnDockableDropped(dockable);
}

HWND CDetailsPanel::GetHostWindow()
{
    return m_hooks.ownerWindow ? m_hooks.ownerWindow() : nullptr;
}

void CDetailsPanel::CollectDockRects(juce::Array<RECT>& rects, const juce::String& name, int, int)
{
    if (IsDetached() || std::find(std::begin(kPageDockNames), std::end(kPageDockNames), name) == std::end(kPageDockNames))
        return;
    bool mainPagesFloat = true;
    for (int page : {pvdetails::kPageProject, pvdetails::kPageSound, pvdetails::kPageMixer, pvdetails::kPageLibrary})
        mainPagesFloat = mainPagesFloat && (Page(page) == nullptr || Page(page)->IsUndocked());
    if (mainPagesFloat && m_hooks.arrangement && m_hooks.arrangement() != nullptr)
    {
        // No main page left: the arrangement's bottom strip takes the page.
        juce::Component* arrangement = m_hooks.arrangement();
        m_host = arrangement;
        const int top = std::max(0, arrangement->getHeight() - kMinContentHeight);
        rects.add(RECT{0, top, arrangement->getWidth() - 1, arrangement->getHeight() - 1});
        return;
    }
    m_host = this;
    rects.add(RECT{0, 0, GetWidth() - 1, GetHeight() - 1});
}

void CDetailsPanel::SetSize(int width, int height)
{
    KYRGuiObject::SetSize(width, height);
    m_model.SetExpandedHeight(m_model.IsCollapsed() ? m_model.ExpandedHeight() : height);
    if (m_main != nullptr && !IsDetached())
        m_main->SetSize(width, height);
}

void CDetailsPanel::LayoutContent(int width, int height)
{
    if (m_tabBar == nullptr || m_pagesContainer == nullptr)
        return;
    const int tabTop = TabAreaHeight() - kTabBarHeight;
    m_tabBar->setBounds(0, tabTop, width, kTabBarHeight);
    if (m_resizeBar != nullptr)
    {
        // Only a docked, expanded panel has the bar above its tabs.
        m_resizeBar->setBounds(0, 0, width, kResizeBarHeight);
        m_resizeBar->setVisible(tabTop > 0);
    }
    const int pagesTop = TabAreaHeight();
    const int pagesHeight = std::max(0, height - pagesTop);
    m_pagesContainer->SetPosition(0, pagesTop);
    m_pagesContainer->SetSize(width, pagesHeight);
    CDockableGuiTabPage* current = Page(m_model.CurrentPage());
    if (current != nullptr && !current->IsUndocked() && pagesHeight > 0)
        current->Resize(std::max(width, 1), pagesHeight);
}

void CDetailsPanel::LayoutTabs()
{
    if (m_tabBar != nullptr)
        m_tabBar->Layout();
}

void CDetailsPanel::RefreshButtons()
{
    if (m_tabBar != nullptr)
    {
        m_tabBar->Refresh(IsDetached(), m_model.IsCollapsed(), m_model.CurrentPage());
        m_tabBar->Layout();
    }
    if (m_main != nullptr)
        LayoutContent(m_main->GetWidth(), m_main->GetHeight());
}

// ---- the store tab ------------------------------------------------------------------------------

bool CDetailsPanel::IsStoreTabShown() const { return m_storeTabShown; }

void CDetailsPanel::UpdateStoreTab()
{
    if (m_storePage == nullptr)
        return;
    IStoreClient* client = m_hooks.store;
    const bool available = pvdetails::IsStoreTabAvailable(!m_hooks.showStoreTab || m_hooks.showStoreTab(),
                                                          client != nullptr, client != nullptr && client->IsLoggedIn());
    if (available == m_storeTabShown)
        return;
    m_storeTabShown = available;
    if (available)
    {
        std::vector<std::string> products = client->DefaultProducts();
        m_storeCounter.Start(static_cast<int>(products.size()));
        if (m_storeTimer != nullptr)
            m_storeTimer->startTimer(pvdetails::StoreTabCounter::kFirstInterval);
        m_storePage->Update(true);
    }
    else
    {
        if (m_storeTimer != nullptr)
            m_storeTimer->stopTimer();
        if (m_tabBar != nullptr)
            m_tabBar->SetStoreCaption(LoadLocalString(pvdetails::PageCaptionKey(pvdetails::kPageStore)));
        if (!m_storePage->IsUndocked())
            m_storePage->setVisible(false);
        if (m_model.CurrentPage() == pvdetails::kPageStore)
        {
            bool docked[pvdetails::kNumPages];
            for (int i = 0; i < pvdetails::kNumPages; ++i)
                docked[i] = !IsPageUndocked(i);
            const int next = pvdetails::FirstDockedMainPage(docked);
            ShowOnly(next >= 0 ? next : pvdetails::kPageProject);
        }
    }
    LayoutTabs();
}

void CDetailsPanel::TickStoreCounter()
{
    const bool running = m_storeCounter.Tick();
    if (m_storeCounter.Shown() > 1 || !running)
        if (m_tabBar != nullptr)
            m_tabBar->SetStoreCaption(juce::String::fromUTF8(
                pvdetails::StoreTabCounter::Caption(
                    LoadLocalString(pvdetails::PageCaptionKey(pvdetails::kPageStore)).toStdString(),
                    m_storeCounter.Shown())
                    .c_str()));
    if (m_storeTimer == nullptr)
        return;
    if (!running)
        m_storeTimer->stopTimer();
    else if (m_storeTimer->getTimerInterval() != m_storeCounter.Interval())
        m_storeTimer->startTimer(m_storeCounter.Interval());
}

// ---- the floating windows in the settings store --------------------------------------------------

pvdetails::PaneWindowState CDetailsPanel::ReadPane(const std::string& pane) const
{
    if (m_hooks.readPaneState)
        return m_hooks.readPaneState(pane);
    std::unique_ptr<CRegKey> key(pvdetails::OpenProgramKey());
    return key != nullptr ? pvdetails::ReadPaneWindowState(*key, pane) : pvdetails::PaneWindowState{};
}

std::vector<pvdetails::PanelRect> CDetailsPanel::WorkAreas() const
{
    if (m_hooks.workAreas)
        return m_hooks.workAreas();
    std::vector<pvdetails::PanelRect> areas;
    for (const RECT& r : GetMonitorWorkAreas())
        areas.push_back({r.left, r.top, r.right, r.bottom});
    return areas;
}

void CDetailsPanel::RememberPane(int pane, bool undocked)
{
    if (m_hooks.rememberUndocked)
        m_hooks.rememberUndocked(PaneName(pane), undocked);
    if (m_destroying)
        return;
    SaveDockStates();
    pvdetails::PaneWindowState state = ReadPane(PaneName(pane));
    state.undocked = undocked;
    if (m_hooks.writePaneState)
        m_hooks.writePaneState(PaneName(pane), state);
    else if (std::unique_ptr<CRegKey> key(pvdetails::OpenProgramKey()); key != nullptr)
        pvdetails::WritePaneWindowState(*key, PaneName(pane), state);
}

void CDetailsPanel::SaveDockStates()
{
    if (m_main == nullptr)
        return;
    std::unique_ptr<CRegKey> key;
    if (!m_hooks.writePaneState)
        key.reset(pvdetails::OpenProgramKey());
    for (int pane = 0; pane <= kPanelPane; ++pane)
    {
        CDockable* dockable = pane == kPanelPane ? static_cast<CDockable*>(m_main.get()) : Page(pane);
        if (dockable == nullptr)
            continue;
        const RECT& r = m_paneRects[pane];
        // A window that never floated leaves what the store holds.
        if (r.right <= r.left || r.bottom <= r.top)
            continue;
        pvdetails::PaneWindowState state;
        state.undocked = dockable->IsUndocked();
        state.windowState = m_paneWindowStates[pane] >= 0 && m_paneWindowStates[pane] <= 2 ? m_paneWindowStates[pane] : 0;
        state.locked = m_paneLocked[pane];
        state.rect = {r.left, r.top, r.right, r.bottom};
        if (m_hooks.writePaneState)
            m_hooks.writePaneState(PaneName(pane), state);
        else if (key != nullptr)
            pvdetails::WritePaneWindowState(*key, PaneName(pane), state);
    }
}

void CDetailsPanel::RestoreDockStates()
{
    const std::vector<pvdetails::PanelRect> areas = WorkAreas();
    auto place = [&](int pane, pvdetails::PaneWindowState& state) {
        // A window remembered on a display that is gone comes back on one that is there.
        if (state.rect.right > state.rect.left && state.rect.bottom > state.rect.top)
            pvdetails::PullRectOntoDisplay(state.rect, areas);
        m_paneRects[pane] = RECT{state.rect.left, state.rect.top, state.rect.right, state.rect.bottom};
        m_paneWindowStates[pane] = state.windowState;
        m_paneLocked[pane] = state.locked;
    };
    pvdetails::PaneWindowState panel = ReadPane(PaneName(kPanelPane));
    place(kPanelPane, panel);
    if (panel.undocked)
    {
        const bool usable = pvdetails::IsDetachedRectUsable(panel.rect, pvdetails::LiesOnOneDisplay(panel.rect, areas),
                                                            kMinContentHeight, 0);
        if (usable)
        {
            RECT rect = m_paneRects[kPanelPane];
            m_model.SetDetached(true);
            ShowOnly(m_model.CurrentPage());
            m_main->Undock(false, &rect, 0, panel.windowState == 2);
            RememberPane(kPanelPane, true);
            setVisible(false);
            if (m_hooks.relayout)
                m_hooks.relayout();
        }
        else
        {
            // Too small for the panel: it starts docked and the store forgets the window.
            m_paneRects[kPanelPane] = RECT{};
            pvdetails::PaneWindowState cleared;
            if (m_hooks.writePaneState)
                m_hooks.writePaneState(PaneName(kPanelPane), cleared);
            else if (std::unique_ptr<CRegKey> key(pvdetails::OpenProgramKey()); key != nullptr)
                pvdetails::WritePaneWindowState(*key, PaneName(kPanelPane), cleared);
            if (m_hooks.rememberUndocked)
                m_hooks.rememberUndocked(PaneName(kPanelPane), false);
        }
    }
    for (int page : {pvdetails::kPageProject, pvdetails::kPageMixer, pvdetails::kPageLibrary, pvdetails::kPageSound,
                     pvdetails::kPageStore})
    {
        pvdetails::PaneWindowState state = ReadPane(PaneName(page));
        place(page, state);
        CDockableGuiTabPage* p = Page(page);
        if (!state.undocked || p == nullptr || !HasTab(page))
            continue;
        RECT rect = m_paneRects[page];
        const bool haveRect = rect.right > rect.left && rect.bottom > rect.top;
        if (haveRect && !p->IsRectUsable(rect, state.windowState == 1, state.windowState == 2))
            continue;
        p->Undock(false, haveRect ? &rect : nullptr, 0, state.windowState == 2);
    }
}

void CDetailsPanel::RestoreDockStates(const std::function<bool(const std::string& key)>& readFlag)
{
    if (!readFlag)
        return;
    if (readFlag(pvdetails::UndockedPreferenceName(PaneName(kPanelPane))))
        SetDetached(true);
    for (int page : {pvdetails::kPageProject, pvdetails::kPageMixer, pvdetails::kPageLibrary, pvdetails::kPageSound,
                     pvdetails::kPageStore})
        if (readFlag(pvdetails::UndockedPreferenceName(PaneName(page))))
            UndockPage(page);
}

void CDetailsPanel::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF1E1E1E));
    if (!IsDetached() && !m_model.IsCollapsed())
    {
        // The resize bar above the tab bar.
        g.setColour(juce::Colour(0xFF3A3A3A));
        g.fillRect(0, 0, getWidth(), kResizeBarHeight);
    }
}

void CDetailsPanel::paintOverChildren(juce::Graphics& g)
{
    // The dock rectangle offered to a page dragged over the panel.
    if (m_host == this)
        PaintDockHighlight(g);
}

CDockable* CDetailsPanel::MainDockable() const { return m_main.get(); }
KYRGuiObject* CDetailsPanel::MainContainerObject() const { return m_main.get(); }

juce::Component* CDetailsPanel::TabButton(int page) const
{
    return page >= 0 && page < pvdetails::kNumPages && m_tabBar != nullptr ? &m_tabBar->m_tabs[page] : nullptr;
}
juce::Component* CDetailsPanel::UndockButton() const { return m_tabBar != nullptr ? &m_tabBar->m_undock : nullptr; }
juce::Component* CDetailsPanel::HideButton() const { return m_tabBar != nullptr ? &m_tabBar->m_hide : nullptr; }
juce::Component* CDetailsPanel::HelpButton() const { return m_tabBar != nullptr ? &m_tabBar->m_help : nullptr; }

// ---- the resize bar, the context menu and help --------------------------------------------------

int CDetailsPanel::GetMinContentHeight() const
{
    CDockableGuiTabPage* current = Page(m_model.CurrentPage());
    if (current == nullptr || current->IsUndocked())
        return kMinContentHeight;
    return std::max(kMinContentHeight, current->GetMinHeight(true));
}

void CDetailsPanel::OnResizeBarDrag(int delta, int phase)
{
    if (phase == pvdetails::kResizeStart)
    {
        m_resizeStartHeight = GetHeight();
        return;
    }
    const int height = pvdetails::ResizedPanelHeight(m_resizeStartHeight, delta, GetMinContentHeight(),
                                                     TabAreaHeight());
    if (height > 0 && m_hooks.setSplitHeight)
        m_hooks.setSplitHeight(height);
    if (phase == pvdetails::kResizeEnd)
        m_resizeStartHeight = 0;
}

std::vector<pvdetails::DetailsMenuEntry> CDetailsPanel::ContextMenuEntries() const
{
    return pvdetails::DetailsContextMenu(m_model.IsCollapsed(), IsDetached());
}

void CDetailsPanel::ShowContextMenu()
{
    juce::PopupMenu menu;
    for (const pvdetails::DetailsMenuEntry& entry : ContextMenuEntries())
        menu.addItem(entry.id, LoadLocalString(entry.key));
    juce::Component::SafePointer<CDetailsPanel> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withMousePosition(), [self](int item) {
        if (self != nullptr && item > 0)
            self->RunContextMenu(item);
    });
}

void CDetailsPanel::RunContextMenu(int item)
{
    const pvdetails::DetailsMenuAction action = pvdetails::DetailsMenuChoice(item, m_model.IsCollapsed(), IsDetached());
    if (action.closeWindow)
        SetDetached(false);
    if (action.collapse)
        SetCollapsedMode(true);
    if (action.expand)
        SetCollapsedMode(false);
    if (action.undock)
        SetDetached(true);
}

void CDetailsPanel::ShowHelp()
{
    CDockableGuiTabPage* current = Page(m_model.CurrentPage());
    const std::pair<std::string, std::string> topic =
        pvdetails::DetailsHelpTopic(current != nullptr ? current->GetHelpPage().toStdString() : std::string(),
                                    current != nullptr ? current->GetHelpAnchor().toStdString() : std::string());
    if (m_hooks.openHelp)
        m_hooks.openHelp(topic.first, topic.second);
    else
        OpenHelpTopic(juce::String::fromUTF8(topic.first.c_str()), juce::String::fromUTF8(topic.second.c_str()));
}

juce::Component* CDetailsPanel::DetachedWindow() const
{
    return m_main != nullptr ? m_main->GetDetachedWindow() : nullptr;
}

juce::Component* CDetailsPanel::PageWindow(int page) const
{
    CDockableGuiTabPage* p = Page(page);
    return p != nullptr ? p->GetDetachedWindow() : nullptr;
}

CDockableContainer& CDetailsPanel::ArrangementDockTarget() { return *m_arrangementTarget; }
