// The project's own modeless dialogs: the dialog of the generic MIDI control
// surface and the dialog that installs downloaded program updates. The
// program builds them on its toolkit and hands the project their makers; the
// project makes each on first use and keeps it.
#pragma once

#include "platform/win32/wingdi.h"

#include <functional>
#include <memory>

class IProjectDialog
{
public:
    virtual ~IProjectDialog() = default;
    // Opens the dialog over parent, or brings it to the front when it is open.
    virtual void Show(HWND parent) = 0;
    virtual void Hide() = 0;
    virtual bool IsShown() const = 0;
};

struct ProjectDialogMakers
{
    std::function<std::unique_ptr<IProjectDialog>()> controlSurfaceDialog;
    std::function<std::unique_ptr<IProjectDialog>()> installDialog;
};
