#include "DetailsPanel.h"

#include "CProject.h"

#include "docking/CDockable.h"
#include "text/GuiTextHelpers.h"
#include "fileutil/Log.h"

#include <algorithm>

namespace
{
const char* const kPageDockNames[pvdetails::kNumPages] = {"project", "sound", "mixer", "library", "store"};
const char* const kPagePaneNames[pvdetails::kNumPages] = {"ProjectTab", "SoundTab", "MixerTab", "LibraryTab",
                                                          "StoreTab"};
constexpr int kMinContentHeight = 300;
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
        CProjectTab2* page = m_owner.m_projectPage.get();
        return page != nullptr ? page->GetWidth() + 8 : 0;
    }
    int GetMinDockHeight() override { return kTabBarHeight + kMinContentHeight; }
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
        m_projectTab.setName("project details tab button");
        m_projectTab.setButtonText(LoadLocalString(pvdetails::PageCaptionKey(pvdetails::kPageProject)));
        m_projectTab.setClickingTogglesState(false);
        m_projectTab.onClick = [this] { m_owner.ShowPage(pvdetails::kPageProject); };
        m_undock.setName("details undock");
        m_undock.onClick = [this] { m_owner.SetDetached(!m_owner.IsDetached()); };
        m_hide.setName("details tab go away");
        m_hide.onClick = [this] {
            // A floating panel's hide button always collapses (docking it first).
            m_owner.SetCollapsedMode(m_owner.IsDetached() ? true : !m_owner.m_model.IsCollapsed());
        };
        m_pageUndock.setName("project undock");
        m_pageUndock.setButtonText("^");
        m_pageUndock.setTooltip(LoadLocalString("TT_DRAG_Project"));
        m_pageUndock.onClick = [this] { m_owner.UndockPage(pvdetails::kPageProject); };
        for (juce::Component* c : std::initializer_list<juce::Component*>{&m_projectTab, &m_pageUndock, &m_undock, &m_hide})
            addAndMakeVisible(c);
    }

    void resized() override
    {
        const int w = getWidth();
        m_hide.setBounds(w - 28, 1, 26, kTabBarHeight - 2);
        m_undock.setBounds(m_hide.getX() - 92, 1, 88, kTabBarHeight - 2);
        Layout();
    }

    void Layout()
    {
        const bool pageDocked = !m_owner.IsPageUndocked(pvdetails::kPageProject);
        m_projectTab.setVisible(pageDocked);
        m_pageUndock.setVisible(pageDocked);
        m_projectTab.setBounds(1, 1, 110, kTabBarHeight - 2);
        m_pageUndock.setBounds(m_projectTab.getRight() + 1, 1, 18, kTabBarHeight - 2);
    }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xFF2B2B2B));
        g.setColour(juce::Colour(0xFF505050));
        g.drawHorizontalLine(getHeight() - 1, 0.0f, static_cast<float>(getWidth()));
    }

    void Refresh(bool detached, bool collapsed)
    {
        m_undock.setButtonText(LoadLocalString(detached ? "TAB_ReDockButton" : "TAB_DockButton"));
        m_undock.setTooltip(LoadLocalString(detached ? "TAB_DockDetails" : "TAB_UndockDetails"));
        m_hide.setVisible(!detached);
        m_hide.setButtonText(collapsed ? "+" : "-");
        m_hide.setTooltip(LoadLocalString(collapsed ? "TAB_ShowDetails" : "TAB_HideDetails"));
        m_projectTab.setToggleState(true, juce::dontSendNotification);
    }

    CDetailsPanel& m_owner;
    juce::TextButton m_projectTab, m_pageUndock, m_undock, m_hide;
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
    void OnDockableDocked(KYRGuiObject*, const juce::String&, RECT*, HWND) override { m_owner.OnMainDocked(); }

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
    if (m_projectPage != nullptr)
    {
        m_projectPage->RemoveListener(this);
        m_projectPage->CloseDetachedWindow();
    }
    if (m_main != nullptr)
    {
        m_main->RemoveListener(this);
        if (m_arrangementTarget != nullptr)
            m_main->RemoveListener(m_arrangementTarget.get());
        m_main->CloseDetachedWindow();
    }
    if (m_pagesContainer != nullptr && m_projectPage != nullptr && m_projectPage->GetParent() != nullptr)
        m_projectPage->GetParent()->RemoveChild(m_projectPage.get(), false);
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
    m_main->AddChild(m_pagesContainer.get(), 0, TabAreaHeight());
    m_pagesContainer->Show();
    AddChild(m_main.get(), 0, 0);
    m_main->Show();

    m_projectPage = std::make_unique<CProjectTab2>(m_projectHost);
    m_projectPage->SetName("project details tab");
    m_pagesContainer->AddChild(m_projectPage.get(), 0, 0);
    if (!m_projectPage->Create(0, 0, width, pvdetails::kDefaultHeight - TabAreaHeight()))
    {
        Log("CDetailsTab::Init  Failed to Init project details");
        return false;
    }
    m_projectPage->AddListener(this);
    m_projectPage->Show();
    m_projectPage->UpdateFromProject();

    m_arrangementTarget = std::make_unique<ArrangementTarget>(*this);
    m_main->AddListener(this);
    m_main->AddListener(m_arrangementTarget.get());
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
    return IsPageUndocked(pvdetails::kPageProject) ? 0 : 1;
}

int CDetailsPanel::DockedHeight() const
{
    if (IsDetached() || CountVisibleTabs() == 0)
        return 0;
    return m_model.DockedHeight();
}

bool CDetailsPanel::IsPageUndocked(int page) const
{
    return page == pvdetails::kPageProject && m_projectPage != nullptr && m_projectPage->IsUndocked();
}

bool CDetailsPanel::ShowPage(int page)
{
    LogFmtA("CDetailsTab::ShowPage %d - Enter", page);
    if (page < 0)
        page = pvdetails::kPageProject;
    if (page != pvdetails::kPageProject || m_projectPage == nullptr)
    {
        LogFmtA("CDetailsTab::ShowPage %d - no such page in this build", page);
        return false;
    }
    m_model.ShowPage(page);
    if (IsPageUndocked(page))
    {
        // A floating page is raised where it is.
        if (CDetachedWindow* window = m_projectPage->GetDetachedWindow())
            window->toFront(true);
    }
    else
    {
        if (m_model.IsCollapsed())
            SetCollapsedMode(false);
        m_projectPage->Show();
    }
    UpdatePages(page, false);
    LogFmtA("CDetailsTab::ShowPage %d - Exit", page);
    return true;
}

void CDetailsPanel::UpdatePages(int page, bool force)
{
    if (m_projectPage == nullptr || (page != pvdetails::kPageProject && page != pvdetails::kAllPages))
        return;
    if (force || !m_model.IsCollapsed() || IsPageUndocked(pvdetails::kPageProject))
        m_projectPage->UpdateFromProject();
}

void CDetailsPanel::SetCollapsedMode(bool collapsed)
{
    LogFmtA("CDetailsTab::SetCollapsedMode(bColMode=%d)- enter", collapsed ? 1 : 0);
    // Collapsing a floating panel docks it first.
    if (collapsed && IsDetached())
        SetDetached(false);
    m_model.SetCollapsedMode(collapsed);
    if (m_projectPage != nullptr && !IsPageUndocked(pvdetails::kPageProject))
        m_projectPage->setVisible(!collapsed);
    RefreshButtons();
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
        if (m_projectPage != nullptr && !IsPageUndocked(pvdetails::kPageProject))
            m_projectPage->setVisible(true);
        RefreshButtons();
        m_main->Undock(false, nullptr, 0, false);
        if (m_hooks.rememberUndocked)
            m_hooks.rememberUndocked("DetailsContainer", true);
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
    if (m_hooks.rememberUndocked)
        m_hooks.rememberUndocked("DetailsContainer", false);
    if (m_projectPage != nullptr && !IsPageUndocked(pvdetails::kPageProject))
        m_projectPage->setVisible(!m_model.IsCollapsed());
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
    if (page != pvdetails::kPageProject || m_projectPage == nullptr || m_projectPage->IsUndocked())
        return false;
    m_projectPage->Undock(false, nullptr, 0, false);
    return m_projectPage->IsUndocked();
}

bool CDetailsPanel::DockPage(int page)
{
    if (!IsPageUndocked(page))
        return false;
    if (CDetachedWindow* window = m_projectPage->GetDetachedWindow())
        window->Close();
    else
        m_projectPage->Dock(nullptr);
    return !IsPageUndocked(page);
}

void CDetailsPanel::OnDockableAboutToUndock(KYRGuiObject* content, int)
{
    if (m_destroying || content == nullptr || content != m_projectPage.get())
        return;
    // The page leaves its tab; with no tab left the docked panel gives the
    // arrangement its height.
    m_projectPage->setVisible(true);
    if (m_hooks.rememberUndocked)
        m_hooks.rememberUndocked(kPagePaneNames[pvdetails::kPageProject], true);
    LayoutTabs();
    if (!IsDetached())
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
    if (content == nullptr || content != m_projectPage.get())
        return;
    if (content->GetParent() != m_pagesContainer.get())
    {
        if (KYRGuiObject* parent = content->GetParent())
            parent->RemoveChild(content, false);
        m_pagesContainer->AddChild(content, 0, 0);
    }
    if (m_hooks.rememberUndocked)
        m_hooks.rememberUndocked(kPagePaneNames[pvdetails::kPageProject], false);
    LayoutTabs();
    if (!IsDetached())
        setVisible(true);
    m_projectPage->setVisible(!m_model.IsCollapsed() || IsDetached());
    LayoutContent(m_main->GetWidth(), m_main->GetHeight());
    if (m_hooks.relayout)
        m_hooks.relayout();
    m_highlighted = -1;
    repaint();
}

HWND CDetailsPanel::GetHostWindow()
{
    return m_hooks.ownerWindow ? m_hooks.ownerWindow() : nullptr;
}

void CDetailsPanel::CollectDockRects(juce::Array<RECT>& rects, const juce::String& name, int, int)
{
    if (IsDetached() || std::find(std::begin(kPageDockNames), std::end(kPageDockNames), name) == std::end(kPageDockNames))
        return;
    if (CountVisibleTabs() == 0 && m_hooks.arrangement && m_hooks.arrangement() != nullptr)
    {
        // No tab left: the panel is hidden and the arrangement's bottom strip takes the page.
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
    const int pagesTop = TabAreaHeight();
    const int pagesHeight = std::max(0, height - pagesTop);
    m_pagesContainer->SetPosition(0, pagesTop);
    m_pagesContainer->SetSize(width, pagesHeight);
    if (m_projectPage != nullptr && !IsPageUndocked(pvdetails::kPageProject))
        m_projectPage->Resize(width, pagesHeight);
}

void CDetailsPanel::LayoutTabs()
{
    if (m_tabBar != nullptr)
        m_tabBar->Layout();
}

void CDetailsPanel::RefreshButtons()
{
    if (m_tabBar != nullptr)
        m_tabBar->Refresh(IsDetached(), m_model.IsCollapsed());
    if (m_main != nullptr)
        LayoutContent(m_main->GetWidth(), m_main->GetHeight());
}

void CDetailsPanel::RestoreDockStates(const std::function<bool(const std::string& key)>& readFlag)
{
    if (!readFlag)
        return;
    if (readFlag(pvdetails::UndockedPreferenceName("DetailsContainer")))
        SetDetached(true);
    if (readFlag(pvdetails::UndockedPreferenceName(kPagePaneNames[pvdetails::kPageProject])))
        UndockPage(pvdetails::kPageProject);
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
    return page == pvdetails::kPageProject && m_tabBar != nullptr ? &m_tabBar->m_projectTab : nullptr;
}
juce::Component* CDetailsPanel::UndockButton() const { return m_tabBar != nullptr ? &m_tabBar->m_undock : nullptr; }
juce::Component* CDetailsPanel::HideButton() const { return m_tabBar != nullptr ? &m_tabBar->m_hide : nullptr; }

juce::Component* CDetailsPanel::DetachedWindow() const
{
    return m_main != nullptr ? m_main->GetDetachedWindow() : nullptr;
}

juce::Component* CDetailsPanel::PageWindow(int page) const
{
    return page == pvdetails::kPageProject && m_projectPage != nullptr ? m_projectPage->GetDetachedWindow() : nullptr;
}

CDockableContainer& CDetailsPanel::ArrangementDockTarget() { return *m_arrangementTarget; }
