#include "tabpages/CGuiTabPage.h"

#include "skin/CursorManager.h"

#include <algorithm>

namespace
{
TabPageHost* gTabPageHost = nullptr;

constexpr int kDefaultPageWidth = 1024;
constexpr int kDefaultPageHeight = 170;
constexpr int kDetachedExtra = 100;
constexpr int kHandCursorId = 7;

// P when the monitor is narrower than P, else the smaller of the monitor and P + 100.
int DetachedSize(int own, int monitor) { return monitor < own ? own : std::min(monitor, own + kDetachedExtra); }
}

void SetTabPageHost(TabPageHost* host) { gTabPageHost = host; }
TabPageHost* GetTabPageHost() { return gTabPageHost; }

// --- CGuiTabPage ---------------------------------------------------------------------------

bool CGuiTabPage::Create(int x, int y, int width, int height)
{
    setName("GuiTabPage");
    SetSize(width, height);
    SetPosition(x, y);
    m_nWidth = kDefaultPageWidth;
    if (m_nMinHeight == 0)
        m_nMinHeight = kDefaultPageHeight;
    if (m_nLastHeight == 0)
        m_nLastHeight = kDefaultPageHeight;
    if (m_nLastHeight < m_nMinHeight)
        m_nLastHeight = m_nMinHeight;
    return true;
}

void CGuiTabPage::Resize(int width, int height)
{
    // The page keeps its height as every page does; the object takes the raised height.
    CTabPage::Resize(width, height);
    if (height != 0)
        SetSize(width, std::max(height, GetMinHeight(false)));
}

KYRTabGuiWindow* CGuiTabPage::CreatePageWindow() { return new KYRTabGuiWindow(this); }

// --- CDockableGuiTabPage ------------------------------------------------------------------

CDockableGuiTabPage::CDockableGuiTabPage(const juce::String& name) : CDockable(name, this)
{
    m_cursor = GetCursorManager().GetCursor(kHandCursorId);
}

CDockableGuiTabPage::~CDockableGuiTabPage()
{
    // The detached window goes before the object part it holds.
    CloseDetachedWindow();
}

int CDockableGuiTabPage::GetDockWidth() { return DetachedExtent(m_nWidth, true); }

int CDockableGuiTabPage::GetDockHeight() { return DetachedExtent(m_nMinHeight, false); }

int CDockableGuiTabPage::DetachedExtent(int own, bool horizontal)
{
    TabPageHost* host = gTabPageHost;
    if (host == nullptr || !host->ProjectExists())
        return own;
    KYRGuiWindowBase* window = host->GetProjectWindow();
    const auto area = window != nullptr ? window->GetParentMonitorArea() : juce::Rectangle<int>();
    return DetachedSize(own, horizontal ? area.getWidth() : area.getHeight());
}

HWND CDockableGuiTabPage::GetOwnerWindow()
{
    TabPageHost* host = gTabPageHost;
    return host != nullptr && host->ProjectExists() ? host->GetProjectWindowHandle() : nullptr;
}

bool CDockableGuiTabPage::IsDockTargetAvailable()
{
    TabPageHost* host = gTabPageHost;
    return !(host != nullptr && host->MainWindowExists() && host->AreAllPagesUndocked());
}

KYRTabGuiWindow* CDockableGuiTabPage::CreatePageWindow() { return new CDockableTabPageContentWindow(this); }

// --- Windows ----------------------------------------------------------------------------------

KYRTabGuiWindow::KYRTabGuiWindow(CGuiTabPage* page) : KYRGuiWindow(juce::String()), m_page(page) {}

KYRTabGuiWindow::~KYRTabGuiWindow() { m_page = nullptr; }

LRESULT KYRTabGuiWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_page != nullptr)
        if (const LRESULT result = m_page->HandleWindowMessage(window, message, wParam, lParam); result != 0)
            return result;
    return DefWindowProcA(window, message, wParam, lParam);
}

CDockableTabPageContentWindow::CDockableTabPageContentWindow(CDockableGuiTabPage* page)
    : KYRTabGuiWindow(page), CDockable(page->GetDockName(), GetContentComponent()), m_dockPage(page)
{
    m_fixedOffset = true;
    m_fixedOffsetX = -16;
    m_fixedOffsetY = -16;
}

CDockableTabPageContentWindow::~CDockableTabPageContentWindow() { CloseDetachedWindow(); }

void CDockableTabPageContentWindow::ResizeContent(int width, int height)
{
    KYRGuiWindow::Resize(width, height);
    if (m_dockPage != nullptr)
        static_cast<CTabPage*>(m_dockPage)->Resize(width, height);
    if (HWND window = GetHwnd())
        InvalidateRect(window, nullptr, FALSE);
}
