// The main toolbar's buttons (undo and redo texts, transport and view
// states) follow the project through this interface, which the toolbar
// implements once it exists; until then a refresh repaints the arrangement
// window's toolbar strip.
#pragma once

#include <functional>

class IMainToolbar
{
public:
    virtual void UpdateButtons() = 0;

protected:
    ~IMainToolbar() = default;
};

namespace pvtoolbar
{
// The program's toolbar (null: none registered).
void SetMainToolbar(IMainToolbar* toolbar);
IMainToolbar* GetMainToolbar();
// Refreshes the registered toolbar, else calls the fallback (may be empty).
void RefreshMainToolbar(const std::function<void()>& fallback);
} // namespace pvtoolbar
