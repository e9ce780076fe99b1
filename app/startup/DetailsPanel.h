// The details panel under the arrangement, on the toolkit: a tab bar with a
// tab per page (project, sound, mixer, library, and the store while the store
// is available), the undock/dock and hide/show buttons, and the pages. The whole panel (its main container) can
// float in a window of its own and dock back, by its button or by dropping
// the window on the arrangement's bottom strip; each page can float on its
// own and dock back into the panel (its window closed, or dropped on the
// panel, which then shows its dock rectangle).
// Message thread only.
#pragma once

#include "CProjectTab2.h"
#include "DetailsPageRules.h"
#include "DetailsPanelModel.h"
#include "ProgramWindowDetailsBar.h"
#include "ProgramWindowDetailsSync.h"

#include "docking/CDockable.h"
#include "object/KYRGuiObject.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CAllTracks;
class CClip;
class CDetailsDockOverlay;
class CLibraryTabV2;
class CMixerDetails;
class CProject;
class CSoundTab2;
class IStoreClient;
class Observable;
class PalaveenStoreTab;
namespace pvlibrary
{
class SoundLibrary;
}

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
    // The settings store of the floating windows (unset: the program's preferences).
    std::function<pvdetails::PaneWindowState(const std::string& pane)> readPaneState;
    std::function<void(const std::string& pane, const pvdetails::PaneWindowState& state)> writePaneState;
    // The displays' work areas (unset: the desktop's).
    std::function<std::vector<pvdetails::PanelRect>()> workAreas;
    // The pages' data: the project's tracks and its notifications (mixer),
    // the editor's clip (sound), the sound library and a sound chosen in it,
    // the store client and the preference that shows its tab.
    std::function<CAllTracks*()> tracks;
    Observable* projectEvents = nullptr;
    std::function<CClip*()> editorClip;
    pvlibrary::SoundLibrary* library = nullptr;
    std::function<void(const std::string& path)> soundChosen;
    IStoreClient* store = nullptr;
    std::function<bool()> showStoreTab;
    // The resize bar moves the split: the main window gives the docked panel this height.
    std::function<void(int height)> setSplitHeight;
    // The help button's topic (unset: the online manual).
    std::function<void(const std::string& topic, const std::string& anchor)> openHelp;
    // The keyboard's pane: 1 the panel (a press on it), 0 the arrangement (the panel collapses).
    std::function<void(int pane)> focusPane;
    // The project's first selected clip (the sound page's undo records ask).
    std::function<const IEditorViewClip*()> firstSelectedClip;
};

class CDetailsPanel : public KYRGuiObject, public CDockableContainer
{
public:
    static constexpr int kTabBarHeight = 20;
    static constexpr int kResizeBarHeight = 6;

    CDetailsPanel(pvdetails::DetailsPanelModel& model, IProjectTabHost& projectHost, DetailsPanelHooks hooks);
    ~CDetailsPanel() override;

    bool Init(int width);

    // Shows a page (negative: the project page, 5 or more: the store page);
    // a floating page is raised in its window. False for the store page while
    // it has no tab.
    bool ShowPage(int page);
    int GetCurrentPageIndex() const;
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
    // Restores the floating windows the preferences remember (start-up): the
    // panel when its rectangle is usable, then the pages, each at its
    // rectangle brought back onto a display.
    void RestoreDockStates();
    // The same from the "Undocked" flags alone (the windows at their default places).
    void RestoreDockStates(const std::function<bool(const std::string& key)>& readFlag);
    // Writes every pane's window state to the settings store.
    void SaveDockStates();
    // Long operations hold the pages' updates back (the mixer page is disabled meanwhile).
    void SuspendUpdates(bool suspend);
    // Adds or removes the store tab when the store's availability changed.
    void UpdateStoreTab();
    bool IsStoreTabShown() const;
    const pvdetails::StoreTabCounter& StoreCounter() const { return m_storeCounter; }
    void TickStoreCounter();
    // The resize bar's drag: start, moves and end (the split follows).
    void OnResizeBarDrag(int delta, int phase);
    // The least height of the pages: 300, raised to the shown page's minimum.
    int GetMinContentHeight() const;
    // The tab bar's context menu and the choice of one of its entries.
    std::vector<pvdetails::DetailsMenuEntry> ContextMenuEntries() const;
    void ShowContextMenu();
    void RunContextMenu(int item);
    // The help button: the shown page's help topic.
    void ShowHelp();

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
    void OnDockableDragStarted(CDockable* dockable, int width, int height) override;
    void OnDockableMoved(KYRGuiObject* content, RECT* rect) override;
    void OnDockableDropped(CDockable* dockable) override;
    bool HandlesHighlightRepaint() override { return true; }

    // ---- for the main window and tests ----
    CProjectTab2* ProjectPage() const { return m_projectPage.get(); }
    CSoundTab2* SoundPage() const { return m_soundPage.get(); }
    CMixerDetails* MixerPage() const { return m_mixerPage.get(); }
    CLibraryTabV2* LibraryPage() const { return m_libraryPage.get(); }
    PalaveenStoreTab* StorePage() const { return m_storePage.get(); }
    CDockableGuiTabPage* Page(int page) const;
    // The separate window that shows the dock targets while a pane is dragged.
    CDetailsDockOverlay* DockOverlay() const { return m_overlay.get(); }
    CDockable* MainDockable() const;
    KYRGuiObject* MainContainerObject() const;
    juce::Component* TabButton(int page) const;
    juce::Component* UndockButton() const;
    juce::Component* HideButton() const;
    juce::Component* HelpButton() const;
    CDetailsTabResizeBar* ResizeBar() const { return m_resizeBar.get(); }
    // The floating window of the panel, or of a page.
    juce::Component* DetachedWindow() const;
    juce::Component* PageWindow(int page) const;
    // The arrangement's dock target for the floating panel.
    CDockableContainer& ArrangementDockTarget();

private:
    class MainPart;
    class TabBar;
    class ArrangementTarget;
    class StoreTimer;

    void LayoutContent(int width, int height);
    int PageIndexOf(const KYRGuiObject* content) const;
    bool HasTab(int page) const;
    void ShowOnly(int page);
    void RememberPane(int pane, bool undocked);
    pvdetails::PaneWindowState ReadPane(const std::string& pane) const;
    std::vector<pvdetails::PanelRect> WorkAreas() const;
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
    std::unique_ptr<CSoundTab2> m_soundPage;
    std::unique_ptr<CMixerDetails> m_mixerPage;
    std::unique_ptr<pvlibrary::SoundLibrary> m_ownLibrary;
    std::unique_ptr<CLibraryTabV2> m_libraryPage;
    std::unique_ptr<PalaveenStoreTab> m_storePage;
    std::unique_ptr<ArrangementTarget> m_arrangementTarget;
    std::unique_ptr<CDetailsDockOverlay> m_overlay;
    std::unique_ptr<StoreTimer> m_storeTimer;
    std::unique_ptr<CDetailsTabResizeBar> m_resizeBar;
    CDetailsPressListener m_pressListener;
    CDetailsPageSync m_pageSync;
    int m_resizeStartHeight = 0;
    pvdetails::StoreTabCounter m_storeCounter;
    bool m_storeTabShown = false;
    bool m_suspended = false;
    // The floating windows' places, kept current by the windows: the panel
    // (index 5) and each page.
    RECT m_paneRects[pvdetails::kNumPages + 1] = {};
    int m_paneWindowStates[pvdetails::kNumPages + 1] = {};
    bool m_paneLocked[pvdetails::kNumPages + 1] = {};
    bool m_destroying = false;
};
