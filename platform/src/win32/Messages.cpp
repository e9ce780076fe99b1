// Sent and posted messages, the message queue and its pump, and timers.
// Posted messages (and input from JUCE) wait in one queue on the message
// thread. A GetMessage loop takes them itself; otherwise a pump that runs
// inside JUCE's dispatch hands them out like a standard message loop
// (IsDialogMessage, TranslateMessage, DispatchMessage).
#include "WindowComponent.h"

#include "platform/lasterror.h"
#include "platform/text.h"
#include "platform/winsync.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

namespace pv::win32
{
namespace
{
std::mutex gQueueMutex;
std::deque<MSG> gQueue;
bool gPumpScheduled = false;
int gWaiters = 0;
POINT gLastMessagePos{0, 0};
DWORD gLastMessageTime = 0;
int gSendDepth = 0;

struct TimerEntry : juce::Timer
{
    HWND window = nullptr;
    UINT_PTR id = 0;
    TIMERPROC proc = nullptr;
    bool pending = false;
    void timerCallback() override;
};
std::map<std::pair<HWND, UINT_PTR>, std::unique_ptr<TimerEntry>> gTimers;
UINT_PTR gNextThreadTimer = 0x7FFF0000;

struct PaintScheduler : juce::AsyncUpdater
{
    void handleAsyncUpdate() override { PaintPendingWindows(); }
};
PaintScheduler& Painter()
{
    static auto* painter = new PaintScheduler();
    return *painter;
}

bool IsKeyMessage(UINT m)
{
    return m >= WM_KEYDOWN && m <= WM_SYSCHAR;
}

bool IsMouseMessage(UINT m)
{
    return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCRBUTTONUP);
}

void SchedulePump();

void EnqueueLocked(const MSG& msg, bool front)
{
    if (front)
        gQueue.push_front(msg);
    else
        gQueue.push_back(msg);
}

void TimerPosted(HWND window, UINT_PTR id)
{
    auto it = gTimers.find({window, id});
    if (it != gTimers.end())
        it->second->pending = false;
}

bool Matches(const MSG& m, HWND window, UINT minMsg, UINT maxMsg)
{
    if (m.message == WM_QUIT)
        return true;
    if (window == reinterpret_cast<HWND>(-1))
    {
        if (m.hwnd != nullptr)
            return false;
    }
    else if (window != nullptr && m.hwnd != window)
        return false;
    if (minMsg == 0 && maxMsg == 0)
        return true;
    return m.message >= minMsg && m.message <= maxMsg;
}

bool TakeMessage(MSG* out, HWND window, UINT minMsg, UINT maxMsg, bool remove)
{
    std::lock_guard<std::mutex> lock(gQueueMutex);
    for (auto it = gQueue.begin(); it != gQueue.end(); ++it)
    {
        if (!Matches(*it, window, minMsg, maxMsg))
            continue;
        *out = *it;
        if (remove)
        {
            gQueue.erase(it);
            if (out->message == WM_TIMER)
                TimerPosted(out->hwnd, out->wParam);
        }
        gLastMessagePos = out->pt;
        gLastMessageTime = out->time;
        return true;
    }
    return false;
}

struct WaiterScope
{
    WaiterScope()
    {
        std::lock_guard<std::mutex> lock(gQueueMutex);
        ++gWaiters;
    }
    ~WaiterScope()
    {
        bool reschedule = false;
        {
            std::lock_guard<std::mutex> lock(gQueueMutex);
            --gWaiters;
            reschedule = gWaiters == 0 && !gQueue.empty();
        }
        if (reschedule)
            SchedulePump();
    }
};

HWND DialogFor(HWND window)
{
    HWND found = nullptr;
    for (auto w = FindWindowObject(window); w; w = w->IsChild() ? FindWindowObject(w->parent) : nullptr)
    {
        if (IsDialogWindow(w->handle))
            found = w->handle;
        if (!w->IsChild())
            break;
    }
    return found;
}

void DispatchDefault(MSG& msg)
{
    if (msg.hwnd && IsInEndedModalDialog(msg.hwnd))
        return;
    if (msg.hwnd && IsKeyMessage(msg.message))
        if (HWND dlg = DialogFor(msg.hwnd); dlg && IsDialogMessageA(dlg, &msg))
            return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

void Pump()
{
    size_t budget = 0;
    {
        std::lock_guard<std::mutex> lock(gQueueMutex);
        gPumpScheduled = false;
        if (gWaiters > 0)
            return;
        budget = gQueue.size();
    }
    while (budget-- > 0)
    {
        MSG msg{};
        {
            std::lock_guard<std::mutex> lock(gQueueMutex);
            if (gWaiters > 0 || gQueue.empty())
                break;
            auto it = std::find_if(gQueue.begin(), gQueue.end(), [](const MSG& m) { return m.message != WM_QUIT; });
            if (it == gQueue.end())
                break;
            msg = *it;
            gQueue.erase(it);
            if (msg.message == WM_TIMER)
                TimerPosted(msg.hwnd, msg.wParam);
            gLastMessagePos = msg.pt;
            gLastMessageTime = msg.time;
        }
        DispatchDefault(msg);
    }
    std::lock_guard<std::mutex> lock(gQueueMutex);
    if (!gQueue.empty() && gWaiters == 0
        && std::any_of(gQueue.begin(), gQueue.end(), [](const MSG& m) { return m.message != WM_QUIT; })
        && !gPumpScheduled)
    {
        gPumpScheduled = true;
        juce::MessageManager::callAsync(Pump);
    }
}

void SchedulePump()
{
    std::lock_guard<std::mutex> lock(gQueueMutex);
    if (gPumpScheduled)
        return;
    gPumpScheduled = true;
    juce::MessageManager::callAsync(Pump);
}

bool Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD extra = 0)
{
    if (window != nullptr && !IsWindow(window))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    MSG msg{window, message, wParam, lParam, GetTickCount(), {}, extra};
    if (OnMessageThread())
        GetCursorPos(&msg.pt);
    {
        std::lock_guard<std::mutex> lock(gQueueMutex);
        EnqueueLocked(msg, false);
    }
    SchedulePump();
    return true;
}

void TimerEntry::timerCallback()
{
    if (pending)
        return;
    pending = true;
    Post(window, WM_TIMER, id, reinterpret_cast<LPARAM>(proc));
}

// Text-bearing messages between narrow and wide callers and windows.
bool IsTextMessage(UINT m)
{
    return m == WM_SETTEXT || m == WM_GETTEXT || m == WM_GETTEXTLENGTH;
}

LRESULT SendConverted(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool callerWide)
{
    auto w = FindWindowObject(window);
    if (!w)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (!IsTextMessage(message) || w->unicode == callerWide)
        return Send(window, message, wParam, lParam);
    auto fetchText = [&]() -> std::string {
        const LRESULT len = Send(window, WM_GETTEXTLENGTH, 0, 0);
        if (w->unicode)
        {
            std::wstring buf(static_cast<size_t>(std::max<LRESULT>(0, len)) + 1, L'\0');
            const LRESULT n = Send(window, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()));
            buf.resize(static_cast<size_t>(std::max<LRESULT>(0, n)));
            return ToUtf8(buf.c_str());
        }
        std::string buf(static_cast<size_t>(std::max<LRESULT>(0, len)) + 1, '\0');
        const LRESULT n = Send(window, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()));
        buf.resize(static_cast<size_t>(std::max<LRESULT>(0, n)));
        return buf;
    };
    switch (message)
    {
    case WM_SETTEXT:
        if (callerWide)
        {
            const std::string narrow = ToUtf8(reinterpret_cast<LPCWSTR>(lParam));
            return Send(window, message, wParam, reinterpret_cast<LPARAM>(narrow.c_str()));
        }
        else
        {
            const std::wstring wide = ToWide(lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
            return Send(window, message, wParam, reinterpret_cast<LPARAM>(wide.c_str()));
        }
    case WM_GETTEXTLENGTH:
    {
        const std::string text = fetchText();
        return callerWide ? static_cast<LRESULT>(ToWide(text).size()) : static_cast<LRESULT>(text.size());
    }
    case WM_GETTEXT:
    {
        const std::string text = fetchText();
        if (wParam == 0 || lParam == 0)
            return 0;
        if (callerWide)
        {
            const std::wstring wide = ToWide(text);
            const size_t n = std::min(wide.size(), static_cast<size_t>(wParam) - 1);
            std::copy_n(wide.begin(), n, reinterpret_cast<wchar_t*>(lParam));
            reinterpret_cast<wchar_t*>(lParam)[n] = 0;
            return static_cast<LRESULT>(n);
        }
        pv::CopyBounded(reinterpret_cast<char*>(lParam), static_cast<size_t>(wParam), text);
        return static_cast<LRESULT>(std::strlen(reinterpret_cast<char*>(lParam)));
    }
    default:
        return 0;
    }
}
}

LRESULT CallProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (proc == nullptr)
        return 0;
    auto keep = FindWindowObject(window);
    ++gSendDepth;
    const LRESULT r = proc(window, message, wParam, lParam);
    --gSendDepth;
    return r;
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto w = FindWindowObject(window);
    if (!w)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (!OnMessageThread())
    {
        LRESULT r = 0;
        RunOnMessageThread([&] { r = Send(window, message, wParam, lParam); });
        return r;
    }
    return CallProc(w->proc, window, message, wParam, lParam);
}

void PostInput(const MSG& msg)
{
    {
        std::lock_guard<std::mutex> lock(gQueueMutex);
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE)
        {
            // Mouse moves are merged: only the newest one waits.
            if (!gQueue.empty() && gQueue.back().message == msg.message && gQueue.back().hwnd == msg.hwnd)
            {
                gQueue.back() = msg;
                return;
            }
        }
        EnqueueLocked(msg, false);
    }
    SchedulePump();
}

bool DispatchQueuedMessages()
{
    size_t budget = 0;
    {
        std::lock_guard<std::mutex> lock(gQueueMutex);
        budget = static_cast<size_t>(std::count_if(gQueue.begin(), gQueue.end(), [](const MSG& m) { return m.message != WM_QUIT; }));
    }
    bool any = false;
    while (budget-- > 0)
    {
        MSG msg{};
        {
            std::lock_guard<std::mutex> lock(gQueueMutex);
            auto it = std::find_if(gQueue.begin(), gQueue.end(), [](const MSG& m) { return m.message != WM_QUIT; });
            if (it == gQueue.end())
                break;
            msg = *it;
            gQueue.erase(it);
            if (msg.message == WM_TIMER)
                TimerPosted(msg.hwnd, msg.wParam);
            gLastMessagePos = msg.pt;
            gLastMessageTime = msg.time;
        }
        any = true;
        DispatchDefault(msg);
    }
    return any;
}

bool HasQueuedMouseInput()
{
    std::lock_guard<std::mutex> lock(gQueueMutex);
    return std::any_of(gQueue.begin(), gQueue.end(), [](const MSG& m) {
        return (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
               (m.message >= WM_NCMOUSEMOVE && m.message <= 0x00A9); // up to WM_NCMBUTTONDBLCLK
    });
}

void PurgeQueue(HWND window)
{
    std::lock_guard<std::mutex> lock(gQueueMutex);
    gQueue.erase(std::remove_if(gQueue.begin(), gQueue.end(), [window](const MSG& m) { return m.hwnd == window; }),
                 gQueue.end());
}

void KillWindowTimers(HWND window)
{
    for (auto it = gTimers.begin(); it != gTimers.end();)
    {
        if (it->first.first == window)
            it = gTimers.erase(it);
        else
            ++it;
    }
}

void SchedulePaint()
{
    Painter().triggerAsyncUpdate();
}
}

using namespace pv::win32;

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!OnMessageThread())
    {
        LRESULT r = 0;
        RunOnMessageThread([&] { r = SendConverted(window, message, wParam, lParam, false); });
        return r;
    }
    return SendConverted(window, message, wParam, lParam, false);
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!OnMessageThread())
    {
        LRESULT r = 0;
        RunOnMessageThread([&] { r = SendConverted(window, message, wParam, lParam, true); });
        return r;
    }
    return SendConverted(window, message, wParam, lParam, true);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Post(window, message, wParam, lParam) ? TRUE : FALSE;
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Post(window, message, wParam, lParam) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode)
{
    Post(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

BOOL GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax)
{
    if (msg == nullptr)
        return -1;
    if (window != nullptr && window != reinterpret_cast<HWND>(-1) && !IsWindow(window))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    WaiterScope waiting;
    for (;;)
    {
        if (TakeMessage(msg, window, filterMin, filterMax, true))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        if (!juce::MessageManager::getInstance()->runDispatchLoopUntil(1))
        {
            *msg = MSG{nullptr, WM_QUIT, 0, 0, GetTickCount(), {}, 0};
            return FALSE;
        }
    }
}

BOOL GetMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax)
{
    return GetMessageA(msg, window, filterMin, filterMax);
}

BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT remove)
{
    if (msg == nullptr)
        return FALSE;
    if (TakeMessage(msg, window, filterMin, filterMax, (remove & PM_REMOVE) != 0))
        return TRUE;
    {
        WaiterScope waiting;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(0);
    }
    return TakeMessage(msg, window, filterMin, filterMax, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT remove)
{
    return PeekMessageA(msg, window, filterMin, filterMax, remove);
}

BOOL TranslateMessage(const MSG* msg)
{
    if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) || msg->lPrivate == 0)
        return FALSE;
    const UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    auto w = FindWindowObject(msg->hwnd);
    if (!w)
        return FALSE;
    std::vector<WPARAM> units;
    const char32_t ch = static_cast<char32_t>(msg->lPrivate);
    if (w->unicode || ch < 0x80)
        units.push_back(static_cast<WPARAM>(ch));
    else
    {
        const juce::String s = juce::String::charToString(static_cast<juce::juce_wchar>(ch));
        for (const char* p = s.toRawUTF8(); *p; ++p)
            units.push_back(static_cast<WPARAM>(static_cast<unsigned char>(*p)));
    }
    std::lock_guard<std::mutex> lock(gQueueMutex);
    for (auto it = units.rbegin(); it != units.rend(); ++it)
        EnqueueLocked(MSG{msg->hwnd, charMessage, *it, msg->lParam, msg->time, msg->pt, 0}, true);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (msg == nullptr)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam != 0)
    {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (msg->hwnd == nullptr)
        return 0;
    if (IsMouseMessage(msg->message))
        RelayToTooltips(*msg);
    if (msg->message == WM_PAINT)
    {
        PaintWindowNow(msg->hwnd);
        return 0;
    }
    return Send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DispatchMessageW(const MSG* msg)
{
    return DispatchMessageA(msg);
}

BOOL WaitMessage()
{
    WaiterScope waiting;
    for (;;)
    {
        {
            std::lock_guard<std::mutex> lock(gQueueMutex);
            if (!gQueue.empty())
                return TRUE;
        }
        if (!juce::MessageManager::getInstance()->runDispatchLoopUntil(1))
            return FALSE;
    }
}

DWORD GetMessagePos()
{
    return MAKELONG(static_cast<WORD>(static_cast<SHORT>(gLastMessagePos.x)),
                    static_cast<WORD>(static_cast<SHORT>(gLastMessagePos.y)));
}

LONG GetMessageTime()
{
    return static_cast<LONG>(gLastMessageTime);
}

UINT RegisterWindowMessageA(LPCSTR name)
{
    static std::mutex m;
    static std::map<std::string, UINT> known;
    if (name == nullptr || *name == 0)
        return 0;
    std::lock_guard<std::mutex> lock(m);
    std::string key = name;
    for (auto& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = known.find(key);
    if (it != known.end())
        return it->second;
    const UINT id = 0xC000 + static_cast<UINT>(known.size());
    known[key] = id;
    return id;
}

BOOL InSendMessage()
{
    return FALSE;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    UINT_PTR result = 0;
    RunOnMessageThread([&] {
        if (window != nullptr && !IsWindow(window))
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return;
        }
        if (window == nullptr)
            id = gNextThreadTimer++;
        auto& slot = gTimers[{window, id}];
        if (!slot)
            slot = std::make_unique<TimerEntry>();
        slot->window = window;
        slot->id = id;
        slot->proc = proc;
        slot->startTimer(static_cast<int>(std::clamp<UINT>(elapse, 10u, 0x7FFFFFFFu)));
        result = window == nullptr ? id : (id == 0 ? 1 : id);
    });
    return result;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    BOOL ok = FALSE;
    RunOnMessageThread([&] {
        auto it = gTimers.find({window, id});
        if (it == gTimers.end())
            return;
        gTimers.erase(it);
        std::lock_guard<std::mutex> lock(gQueueMutex);
        gQueue.erase(std::remove_if(gQueue.begin(), gQueue.end(),
                                    [&](const MSG& m) {
                                        return m.message == WM_TIMER && m.hwnd == window && m.wParam == id;
                                    }),
                     gQueue.end());
        ok = TRUE;
    });
    return ok;
}
