// Tab pages of the main window's details panel whose content is made of
// toolkit objects: CGuiTabPage (a page that is a toolkit object) and
// CDockableGuiTabPage (a page that can be torn out into a detached window and
// put back). KYRTabGuiWindow and CDockableTabPageContentWindow are top-level
// windows a page can make to host itself. Message thread only.
#pragma once

#include "docking/CDockable.h"
#include "object/KYRGuiObject.h"
#include "windows/KYRGuiWindow.h"

// The base of the details panel's pages (the native dialog pages derive from
// it too): sizes the panel reads and keeps, and the native window of a page
// made from a dialog template (null for toolkit pages).
class CTabPage
{
public:
    virtual ~CTabPage() = default;
    virtual int Resize(int width, int height) = 0;
    virtual int GetPageWidth() const { return m_pageWidth; }
    virtual int GetMinHeight() const { return m_minHeight; }
    // The height the panel keeps free below the page (its undock strip).
    virtual int GetReservedHeight() { return 20; }

    int GetPreferredHeight() const { return m_preferredHeight; }
    HWND GetPageWindow() const { return m_pageWindow; }

    int m_pageWidth = 0;
    int m_minHeight = 0;
    int m_preferredHeight = 0;
    HWND m_pageWindow = nullptr;
};

// What the pages ask of the main window's details panel and of the project;
// start-up installs it. Without it there is no main window and no project.
class TabPageHost
{
public:
    virtual ~TabPageHost() = default;
    virtual bool MainWindowExists() = 0;
    // The details panel lives in a window of its own.
    virtual bool IsDetailsPanelUndocked() = 0;
    virtual int CountVisibleSections() = 0;
    // Pages 0 to 3 of the details panel all have a detached window.
    virtual bool AreAllPagesUndocked() = 0;
    virtual bool ProjectExists() = 0;
    // The window that shows the project (null when it has none).
    virtual KYRGuiWindowBase* GetProjectWindow() = 0;
    virtual HWND GetProjectWindowHandle() = 0;
};
void SetTabPageHost(TabPageHost* host);
TabPageHost* GetTabPageHost();

class KYRTabGuiWindow;

class CGuiTabPage : public CTabPage, public KYRGuiObject
{
public:
    CGuiTabPage() = default;

    int Resize(int width, int height) override;
    virtual bool Create(int x, int y, int width, int height);
    // The page handles no native messages.
    virtual LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) { return 0; }
    // A new window that hosts the page (the caller owns it).
    virtual KYRTabGuiWindow* CreatePageWindow();
};

class CDockableGuiTabPage : public CGuiTabPage, public CDockable
{
public:
    explicit CDockableGuiTabPage(const juce::String& name);
    ~CDockableGuiTabPage() override;

    int GetReservedHeight() override { return IsUndocked() ? 0 : 20; }
    KYRTabGuiWindow* CreatePageWindow() override;
    virtual juce::String GetDockName() { return {}; }
    virtual CDockable* GetDockable() { return this; }
    virtual CDockable* GetDockablePart() { return this; }
    juce::String GetHelpPage() const override { return {}; }
    juce::String GetHelpAnchor() const override { return {}; }

    // CDockable
    int GetDockWidth() override;
    int GetDockHeight() override;
    juce::String GetDockTitle() override { return {}; }
    HWND GetOwnerWindow() override;
    int GetMinDockWidth() override { return m_pageWidth; }
    int GetMinDockHeight() override { return m_minHeight; }
    bool IsDockTargetAvailable() override;

private:
    // The page's own extent, 100 pixels more as far as the project's monitor allows.
    int DetachedExtent(int own, bool horizontal);
};

class KYRTabGuiWindow : public KYRGuiWindow
{
public:
    explicit KYRTabGuiWindow(CGuiTabPage* page);
    ~KYRTabGuiWindow() override;

    // A message goes to the page first; its non-zero answer stands.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    CGuiTabPage* GetPage() const { return m_page; }

protected:
    CGuiTabPage* m_page;
};

class CDockableTabPageContentWindow : public KYRTabGuiWindow, public CDockable
{
public:
    explicit CDockableTabPageContentWindow(CDockableGuiTabPage* page);
    ~CDockableTabPageContentWindow() override;

    int GetDockWidth() override { return m_dockPage->GetDockablePart()->GetDockWidth(); }
    int GetDockHeight() override { return m_dockPage->GetDockablePart()->GetDockHeight(); }
    juce::String GetDockTitle() override { return m_dockPage->GetDockablePart()->GetDockTitle(); }
    HWND GetOwnerWindow() override { return m_dockPage->GetDockablePart()->GetOwnerWindow(); }
    int GetMinDockWidth() override { return m_dockPage->GetDockablePart()->GetMinDockWidth(); }
    int GetMinDockHeight() override { return m_dockPage->GetDockablePart()->GetMinDockHeight(); }
    int GetMaxDockWidth() override { return m_dockPage->GetDockablePart()->GetMaxDockWidth(); }
    int GetMaxDockHeight() override { return m_dockPage->GetDockablePart()->GetMaxDockHeight(); }
    void ResizeContent(int width, int height) override;

private:
    CDockableGuiTabPage* m_dockPage;
};
