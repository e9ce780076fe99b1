#include "ProgramWindowToolbar.h"

namespace
{
IMainToolbar* g_mainToolbar = nullptr;
}

namespace pvtoolbar
{
void SetMainToolbar(IMainToolbar* toolbar) { g_mainToolbar = toolbar; }

IMainToolbar* GetMainToolbar() { return g_mainToolbar; }

void RefreshMainToolbar(const std::function<void()>& fallback)
{
    if (g_mainToolbar != nullptr)
        g_mainToolbar->UpdateButtons();
    else if (fallback)
        fallback();
}
} // namespace pvtoolbar
