// Tab pages of the main window's details panel whose content is made of
// toolkit objects: CGuiTabPage (a page that is a toolkit object) and
// CDockableGuiTabPage (a page that can be torn out into a detached window and
// put back). KYRTabGuiWindow and CDockableTabPageContentWindow are top-level
// windows a page can make to host itself. Message thread only.
#pragma once

#include "docking/CDockable.h"
#include "object/KYRGuiObject.h"
#include "win32/CTabPage.h"
#include "windows/KYRGuiWindow.h"

// What the pages ask of the main window's details panel and of the project;
// start-up installs it. Without it there is no main window and no project.
// Whether a height is remembered comes from the panel state of CTabPage.
class TabPageHost
{
public:
    virtual ~TabPageHost() = default;
    virtual bool MainWindowExists() = 0;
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
    // The object's own width; the details panel asks the page width through CTabPage.
    using KYRGuiObject::GetWidth;

    void Resize(int width, int height) override;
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

    // No tab bar while the page is undocked in its own window.
    int GetTabBarHeight() override { return IsUndocked() ? 0 : kTabBarHeight; }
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
    int GetMinDockWidth() override { return m_nWidth; }
    int GetMinDockHeight() override { return m_nMinHeight; }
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
