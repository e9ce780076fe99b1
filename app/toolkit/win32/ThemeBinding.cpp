#include "ThemeBinding.h"

#include "platform/win32/libloader.h"

namespace
{
using OpenThemeDataFn = HTHEME (*)(HWND, const wchar_t*);
using CloseThemeDataFn = HRESULT (*)(HTHEME);
using DrawThemeBackgroundFn = HRESULT (*)(HTHEME, HDC, int, int, const RECT*, const RECT*);
using GetThemeSysColorFn = COLORREF (*)(HTHEME, int);
using IsAppThemedFn = BOOL (*)();

TThemeBindingState gState;

struct EntryPoint
{
    const char* name;
    FARPROC address = nullptr;
    bool resolved = false;
};

EntryPoint gOpen{"OpenThemeData"};
EntryPoint gClose{"CloseThemeData"};
EntryPoint gDraw{"DrawThemeBackground"};
EntryPoint gSysColor{"GetThemeSysColor"};
EntryPoint gIsThemed{"IsAppThemed"};

template <typename Fn>
Fn Resolve(EntryPoint& entry)
{
    if (gState.module == nullptr && !gState.loadTried)
    {
        gState.loadTried = true;
        ++gState.loadAttempts;
        gState.module = LoadLibraryA("UxTheme.dll");
    }
    if (gState.module == nullptr)
        return nullptr;
    if (!entry.resolved)
    {
        entry.address = GetProcAddress(gState.module, entry.name);
        entry.resolved = true;
    }
    return reinterpret_cast<Fn>(entry.address);
}
}

const TThemeBindingState& ThemeBindingState()
{
    return gState;
}

bool OpenThemeData(TThemeHandle* holder, HWND window, const wchar_t* classList)
{
    if (holder == nullptr)
        return false;
    CloseThemeData(holder);
    auto open = Resolve<OpenThemeDataFn>(gOpen);
    if (open == nullptr)
        return holder->theme != nullptr;
    if (IsWindow(window) && classList != nullptr)
        holder->theme = open(window, classList);
    return holder->theme != nullptr;
}

void CloseThemeData(TThemeHandle* holder)
{
    if (holder == nullptr || holder->theme == nullptr)
        return;
    if (auto close = Resolve<CloseThemeDataFn>(gClose))
        close(holder->theme);
    holder->theme = nullptr;
}

HRESULT DrawThemeBackground(TThemeHandle* holder, HDC dc, int part, int state, const RECT* rect, const RECT* clip)
{
    auto draw = Resolve<DrawThemeBackgroundFn>(gDraw);
    if (draw == nullptr)
        return E_FAIL;
    return draw(holder ? holder->theme : nullptr, dc, part, state, rect, clip);
}

COLORREF GetThemeSysColor(TThemeHandle* holder, int index)
{
    auto sysColor = Resolve<GetThemeSysColorFn>(gSysColor);
    if (sysColor == nullptr)
        return GetSysColor(index);
    return sysColor(holder ? holder->theme : nullptr, index);
}

bool IsAppThemed()
{
    auto isThemed = Resolve<IsAppThemedFn>(gIsThemed);
    return isThemed != nullptr && isThemed() != FALSE;
}
