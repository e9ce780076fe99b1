// Handle table, window classes, threads and text helpers.
#include "WindowComponent.h"

#include "platform/lasterror.h"
#include "platform/text.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

namespace pv::win32
{
namespace
{
std::mutex gWindowsMutex;
std::unordered_map<std::uintptr_t, std::shared_ptr<Window>> gWindows;
std::vector<HWND> gTopLevels;
std::uintptr_t gNextWindow = 0x1000;

std::mutex gClassMutex;
std::vector<std::unique_ptr<WindowClass>> gClasses;
ATOM gNextAtom = 0xC000;

std::string Lower(const std::string& s)
{
    std::string r = s;
    for (auto& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}
}

juce::Component* Window::Comp() const
{
    if (component)
        return component.get();
    return wrapped.getComponent();
}

std::shared_ptr<Window> FindWindowObject(HWND handle)
{
    if (handle == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(gWindowsMutex);
    auto it = gWindows.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == gWindows.end() ? nullptr : it->second;
}

HWND AllocateWindowHandle(std::shared_ptr<Window> window)
{
    std::lock_guard<std::mutex> lock(gWindowsMutex);
    const std::uintptr_t value = (gNextWindow++) * 16 + 4;
    auto handle = reinterpret_cast<HWND>(value);
    window->handle = handle;
    gWindows[value] = std::move(window);
    if (!gWindows[value]->IsChild())
        gTopLevels.push_back(handle);
    return handle;
}

void ReleaseWindowHandle(HWND handle)
{
    std::lock_guard<std::mutex> lock(gWindowsMutex);
    gWindows.erase(reinterpret_cast<std::uintptr_t>(handle));
    gTopLevels.erase(std::remove(gTopLevels.begin(), gTopLevels.end(), handle), gTopLevels.end());
}

void SetTopLevelMembership(HWND handle, bool topLevel)
{
    std::lock_guard<std::mutex> lock(gWindowsMutex);
    gTopLevels.erase(std::remove(gTopLevels.begin(), gTopLevels.end(), handle), gTopLevels.end());
    if (topLevel)
        gTopLevels.push_back(handle);
}

std::vector<HWND> AllWindows()
{
    std::lock_guard<std::mutex> lock(gWindowsMutex);
    std::vector<HWND> all;
    all.reserve(gWindows.size());
    for (auto& [k, w] : gWindows)
        all.push_back(w->handle);
    return all;
}

std::vector<HWND> TopLevelWindows()
{
    std::lock_guard<std::mutex> lock(gWindowsMutex);
    return gTopLevels;
}

WindowClass* FindClass(const std::string& nameUtf8, HINSTANCE instance)
{
    std::lock_guard<std::mutex> lock(gClassMutex);
    const std::string key = Lower(nameUtf8);
    WindowClass* anyMatch = nullptr;
    for (auto& c : gClasses)
    {
        if (Lower(c->name) != key)
            continue;
        if (c->instance == instance || c->system || (c->style & CS_GLOBALCLASS))
            return c.get();
        anyMatch = c.get();
    }
    // A class registered by another module: modules here share one namespace.
    return anyMatch;
}

WindowClass* FindClassByAtom(ATOM atom)
{
    std::lock_guard<std::mutex> lock(gClassMutex);
    for (auto& c : gClasses)
        if (c->atom == atom)
            return c.get();
    return nullptr;
}

namespace
{
ATOM AddClass(std::unique_ptr<WindowClass> cls)
{
    std::lock_guard<std::mutex> lock(gClassMutex);
    const std::string key = Lower(cls->name);
    for (auto& c : gClasses)
        if (Lower(c->name) == key && (c->instance == cls->instance || c->system))
        {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    cls->atom = gNextAtom++;
    cls->extra.assign(static_cast<size_t>(std::max(0, cls->clsExtra)), 0);
    const ATOM atom = cls->atom;
    gClasses.push_back(std::move(cls));
    return atom;
}
}

ATOM RegisterSystemClass(const char* name, WNDPROC proc, UINT style, HCURSOR cursor, HBRUSH background,
                         int wndExtra)
{
    auto c = std::make_unique<WindowClass>();
    c->name = name;
    c->proc = proc;
    c->style = style | CS_GLOBALCLASS;
    c->cursor = cursor;
    c->background = background;
    c->wndExtra = wndExtra;
    c->system = true;
    return AddClass(std::move(c));
}

void EnsureSystemClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
        HCURSOR ibeam = LoadCursorA(nullptr, IDC_IBEAM);
        RegisterSystemClass("Button", ButtonProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, arrow, nullptr, 0);
        RegisterSystemClass("Static", StaticProc, CS_DBLCLKS | CS_PARENTDC, arrow, nullptr, 0);
        RegisterSystemClass("Edit", EditProc, CS_DBLCLKS | CS_PARENTDC, ibeam, nullptr, 0);
        RegisterSystemClass("ListBox", ListBoxProc, CS_DBLCLKS | CS_PARENTDC, arrow, nullptr, 0);
        RegisterSystemClass("ComboBox", ComboBoxProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, arrow,
                            nullptr, 0);
        RegisterSystemClass("ScrollBar", ScrollBarProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, arrow,
                            nullptr, 0);
        RegisterSystemClass("#32770", DialogClassProc, CS_DBLCLKS | CS_SAVEBITS, arrow, nullptr, DLGWINDOWEXTRA);
        RegisterSystemClass(TRACKBAR_CLASSA, TrackbarProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, arrow, nullptr, 0);
        RegisterSystemClass(PROGRESS_CLASSA, ProgressProc, CS_HREDRAW | CS_VREDRAW, arrow, nullptr, 0);
        RegisterSystemClass(UPDOWN_CLASSA, UpDownProc, CS_HREDRAW | CS_VREDRAW, arrow, nullptr, 0);
        RegisterSystemClass(WC_TABCONTROLA, TabControlProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, arrow, nullptr, 0);
        RegisterSystemClass(TOOLTIPS_CLASSA, TooltipProc, CS_DBLCLKS | CS_SAVEBITS, arrow, nullptr, 0);
        RegisterSystemClass(WC_TREEVIEWA, TreeViewProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, arrow, nullptr, 0);
        RegisterSystemClass("PvHostWindow", DefWindowProcA, 0, arrow, nullptr, 0);
    });
}

bool ClassNameIs(const Window& w, const char* name)
{
    return w.cls != nullptr && Lower(w.cls->name) == Lower(name);
}

bool OnMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm == nullptr || mm->isThisTheMessageThread();
}

void RunOnMessageThread(const std::function<void()>& fn)
{
    if (OnMessageThread())
    {
        fn();
        return;
    }
    auto* copy = new std::function<void()>(fn);
    juce::MessageManager::getInstance()->callFunctionOnMessageThread(
        [](void* p) -> void* {
            (*static_cast<std::function<void()>*>(p))();
            return nullptr;
        },
        copy);
    delete copy;
}

std::string ToUtf8(LPCWSTR text)
{
    if (text == nullptr)
        return {};
    return pv::WideToUtf8(text);
}

std::wstring ToWide(const std::string& utf8)
{
    return pv::Utf8ToWide(utf8);
}

juce::String JuceText(const std::string& utf8)
{
    return juce::String::fromUTF8(utf8.data(), static_cast<int>(utf8.size()));
}
}

using namespace pv::win32;

namespace
{
ATOM RegisterFrom(UINT style, WNDPROC proc, int clsExtra, int wndExtra, HINSTANCE instance, HICON icon,
                  HCURSOR cursor, HBRUSH background, const std::string& menu, const std::string& name, HICON small,
                  bool unicode, bool menuIsNumber)
{
    EnsureSystemClasses();
    if (name.empty() || proc == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto c = std::make_unique<WindowClass>();
    c->name = name;
    c->style = style;
    c->proc = proc;
    c->clsExtra = clsExtra;
    c->wndExtra = wndExtra;
    c->instance = instance;
    c->icon = icon;
    c->iconSmall = small;
    c->cursor = cursor;
    c->background = background;
    c->menuName = menuIsNumber ? std::string() : menu;
    c->unicode = unicode;
    return AddClass(std::move(c));
}

std::string ClassNameArg(LPCSTR name)
{
    if (name == nullptr)
        return {};
    if (IS_INTRESOURCE(name))
    {
        if (auto* c = FindClassByAtom(static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name))))
            return c->name;
        return {};
    }
    return name;
}
}

ATOM RegisterClassA(const WNDCLASSA* wc)
{
    if (wc == nullptr)
        return 0;
    return RegisterFrom(wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance, wc->hIcon,
                        wc->hCursor, wc->hbrBackground,
                        wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName) ? wc->lpszMenuName : "",
                        ClassNameArg(wc->lpszClassName), nullptr, false,
                        wc->lpszMenuName && IS_INTRESOURCE(wc->lpszMenuName));
}

ATOM RegisterClassExA(const WNDCLASSEXA* wc)
{
    if (wc == nullptr || wc->cbSize != sizeof(WNDCLASSEXA))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return RegisterFrom(wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance, wc->hIcon,
                        wc->hCursor, wc->hbrBackground,
                        wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName) ? wc->lpszMenuName : "",
                        ClassNameArg(wc->lpszClassName), wc->hIconSm, false,
                        wc->lpszMenuName && IS_INTRESOURCE(wc->lpszMenuName));
}

ATOM RegisterClassExW(const WNDCLASSEXW* wc)
{
    if (wc == nullptr || wc->cbSize != sizeof(WNDCLASSEXW))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string name;
    if (wc->lpszClassName && IS_INTRESOURCE(wc->lpszClassName))
        name = ClassNameArg(reinterpret_cast<LPCSTR>(wc->lpszClassName));
    else
        name = ToUtf8(wc->lpszClassName);
    const bool menuNumber = wc->lpszMenuName && IS_INTRESOURCE(wc->lpszMenuName);
    return RegisterFrom(wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance, wc->hIcon,
                        wc->hCursor, wc->hbrBackground, menuNumber ? std::string() : ToUtf8(wc->lpszMenuName), name,
                        wc->hIconSm, true, menuNumber);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance)
{
    const std::string name = ClassNameArg(className);
    for (HWND h : AllWindows())
        if (auto w = FindWindowObject(h); w && w->cls && !w->cls->system && w->cls->name == name)
            return FALSE; // still in use
    std::lock_guard<std::mutex> lock(gClassMutex);
    const std::string key = Lower(name);
    for (auto it = gClasses.begin(); it != gClasses.end(); ++it)
        if (!(*it)->system && Lower((*it)->name) == key && (*it)->instance == instance)
        {
            gClasses.erase(it);
            return TRUE;
        }
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
}

BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR className, WNDCLASSEXA* out)
{
    EnsureSystemClasses();
    WindowClass* c = FindClass(ClassNameArg(className), instance);
    if (c == nullptr || out == nullptr)
    {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    out->cbSize = sizeof(WNDCLASSEXA);
    out->style = c->style;
    out->lpfnWndProc = c->proc;
    out->cbClsExtra = c->clsExtra;
    out->cbWndExtra = c->wndExtra;
    out->hInstance = c->instance;
    out->hIcon = c->icon;
    out->hCursor = c->cursor;
    out->hbrBackground = c->background;
    out->lpszMenuName = nullptr;
    out->lpszClassName = c->name.c_str();
    out->hIconSm = c->iconSmall;
    return c->atom;
}

int GetClassNameA(HWND window, LPSTR out, int size)
{
    auto w = FindWindowObject(window);
    if (!w || !w->cls || out == nullptr || size <= 0)
    {
        SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    pv::CopyBounded(out, static_cast<size_t>(size), w->cls->name);
    return static_cast<int>(std::strlen(out));
}

int GetClassNameW(HWND window, LPWSTR out, int size)
{
    auto w = FindWindowObject(window);
    if (!w || !w->cls || out == nullptr || size <= 0)
        return 0;
    const std::wstring name = ToWide(w->cls->name);
    const size_t n = std::min(name.size(), static_cast<size_t>(size - 1));
    std::copy_n(name.begin(), n, out);
    out[n] = 0;
    return static_cast<int>(n);
}

ULONG_PTR GetClassLongPtrA(HWND window, int index)
{
    auto w = FindWindowObject(window);
    if (!w || !w->cls)
        return 0;
    switch (index)
    {
    case GCLP_HBRBACKGROUND:
        return reinterpret_cast<ULONG_PTR>(w->cls->background);
    case GCLP_HCURSOR:
        return reinterpret_cast<ULONG_PTR>(w->cls->cursor);
    case GCL_STYLE:
        return w->cls->style;
    default:
        if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->cls->extra.size())
        {
            LONG_PTR v = 0;
            std::memcpy(&v, w->cls->extra.data() + index, sizeof v);
            return static_cast<ULONG_PTR>(v);
        }
        return 0;
    }
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*)
{
    EnsureSystemClasses();
    return TRUE;
}

void InitCommonControls()
{
    EnsureSystemClasses();
}
