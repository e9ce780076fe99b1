// The details panel under the arrangement, on the toolkit: a tab bar with a
// tab per page this build has (the project page), the undock/dock and
// hide/show buttons, and the pages. The whole panel (its main container) can
// float in a window of its own and dock back, by its button or by dropping
// the window on the arrangement's bottom strip; each page can float on its
// own and dock back into the panel (its window closed, or dropped on the
// panel, which then shows its dock rectangle).
// Message thread only.
#pragma once

#include "CProjectTab2.h"
#include "DetailsPanelModel.h"

#include "docking/CDockable.h"
#include "object/KYRGuiObject.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CProject;

// The project page's host over the open project.
class CProjectPageHost : public IProjectTabHost
{
public:
    CProjectPageHost(CProject* project, std::function<bool()> mainWindowActive);
    CProject* GetProject() override { return m_project; }
    bool IsMainWindowActive() override { return m_mainWindowActive && m_mainWindowActive(); }
    bool AreDockedPagesLive() override { return false; }
    // The project's backups, newest first, in a menu; the chosen one replaces
    // the project after the user agrees.
    void OpenRevertDialog(CProject& project) override;
    void RevealInFileBrowser(const std::string& path) override;

    // Asks before a revert (unset: no revert) and reports a failure.
    std::function<bool(const std::string& backup)> confirmRevert;
    std::function<void(const std::string& error)> reportRevertFailure;
    // Tests see the menu's entries instead of a menu.
    std::function<int(const std::vector<std::string>& backups)> chooseBackup;

private:
    CProject* m_project;
    std::function<bool()> m_mainWindowActive;
};

// What the panel asks of the main window.
struct DetailsPanelHooks
{
    // The native window that owns floating windows (the main window).
    std::function<HWND()> ownerWindow;
    // The main window lays itself out again (the panel's height changed).
    std::function<void()> relayout;
    // The arrangement, which offers the floating panel its dock rectangle.
    std::function<juce::Component*()> arrangement;
    std::function<std::vector<juce::Rectangle<int>>(const std::string& pane)> arrangementDockRects;
    // Remembers that a pane ("DetailsContainer", "ProjectTab") floats or is docked.
    std::function<void(const std::string& pane, bool undocked)> rememberUndocked;
};

class CDetailsPanel : public KYRGuiObject, public CDockableContainer
{
public:
    static constexpr int kTabBarHeight = 20;
    static constexpr int kResizeBarHeight = 6;

    CDetailsPanel(pvdetails::DetailsPanelModel& model, IProjectTabHost& projectHost, DetailsPanelHooks hooks);
    ~CDetailsPanel() override;

    bool Init(int width);

    // Shows a page (negative: the project page); a page this build does not
    // have leaves the shown page as it is and answers false.
    bool ShowPage(int page);
    void SetCollapsedMode(bool collapsed);
    // Floats the whole panel in a window of its own (true) or docks it back.
    void SetDetached(bool undock);
    bool IsDetached() const { return m_model.IsUndocked(); }
    // A page floats in a window of its own or docks back into the panel.
    bool UndockPage(int page);
    bool DockPage(int page);
    bool IsPageUndocked(int page) const;
    void UpdatePages(int page, bool force);
    // The tab area: 26 docked and expanded, 20 floating or collapsed.
    int TabAreaHeight() const;
    // The height the main window gives the docked panel (0 when it floats or has no tab).
    int DockedHeight() const;
    int CountVisibleTabs() const;
    // Restores the floating windows the preferences remember (start-up).
    void RestoreDockStates(const std::function<bool(const std::string& key)>& readFlag);

    void SetSize(int width, int height) override;
    void resized() override;
    void moved() override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;

    // CDockableContainer, for the pages dragged over the panel.
    HWND GetHostWindow() override;
    void CollectDockRects(juce::Array<RECT>& rects, const juce::String& name, int width, int height) override;
    void OnDockableAboutToUndock(KYRGuiObject* content, int reserved) override;
    void OnDockableDocked(KYRGuiObject* content, const juce::String& name, RECT* rect, HWND old) override;

    // ---- for the main window and tests ----
    CProjectTab2* ProjectPage() const { return m_projectPage.get(); }
    CDockable* MainDockable() const;
    KYRGuiObject* MainContainerObject() const;
    juce::Component* TabButton(int page) const;
    juce::Component* UndockButton() const;
    juce::Component* HideButton() const;
    // The floating window of the panel, or of a page.
    juce::Component* DetachedWindow() const;
    juce::Component* PageWindow(int page) const;
    // The arrangement's dock target for the floating panel.
    CDockableContainer& ArrangementDockTarget();

private:
    class MainPart;
    class TabBar;
    class ArrangementTarget;

    void LayoutContent(int width, int height);
    void LayoutTabs();
    void OnMainDocked();
    void RefreshButtons();

    pvdetails::DetailsPanelModel& m_model;
    IProjectTabHost& m_projectHost;
    DetailsPanelHooks m_hooks;
    std::unique_ptr<MainPart> m_main;
    std::unique_ptr<TabBar> m_tabBar;
    std::unique_ptr<KYRGuiObject> m_pagesContainer;
    std::unique_ptr<CProjectTab2> m_projectPage;
    std::unique_ptr<ArrangementTarget> m_arrangementTarget;
    bool m_destroying = false;
};
