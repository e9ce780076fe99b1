#include "WindowComponent.h"

#include "platform/lasterror.h"
#include "platform/win32/juce_bridge.h"
#include "platform/win32/mmsystem.h"
#include "platform/winsync.h"

namespace pv::win32
{
juce::Component* ComponentOfWindow(HWND window)
{
    auto w = FindWindowObject(window);
    return w ? w->Comp() : nullptr;
}

HWND WindowOfComponent(const juce::Component* component)
{
    if (component == nullptr)
        return nullptr;
    if (auto* wc = dynamic_cast<const WindowComponent*>(component))
        return IsWindow(wc->Handle()) ? wc->Handle() : nullptr;
    for (HWND h : AllWindows())
        if (auto w = FindWindowObject(h); w && w->wrapped.getComponent() == component)
            return h;
    return nullptr;
}

HWND WrapComponent(juce::Component& component, LPCSTR className, HWND parent, int id)
{
    HWND h = nullptr;
    RunOnMessageThread([&] {
        h = WrapComponentWindow(component, className && !IS_INTRESOURCE(className) ? className : "PvHostWindow", parent,
                                id, parent ? WS_CHILD : WS_POPUP);
    });
    return h;
}

juce::Image ImageOfBitmap(HBITMAP bitmap)
{
    auto b = FindBitmap(bitmap);
    if (!b)
        return {};
    b->SyncIn();
    return b->image;
}

HBITMAP CreateBitmapFromImage(const juce::Image& image)
{
    if (!image.isValid())
        return nullptr;
    const bool alpha = image.getFormat() == juce::Image::ARGB;
    return BitmapFromImage(image.convertedToFormat(alpha ? juce::Image::ARGB : juce::Image::RGB), alpha ? 32 : 24);
}

juce::Image SnapshotWindow(HWND window)
{
    juce::Image result;
    RunOnMessageThread([&] {
        PaintPendingWindows();
        auto w = FindWindowObject(window);
        if (!w || !w->Comp())
            return;
        auto* c = w->Comp();
        result = c->createComponentSnapshot(c->getLocalBounds(), true, 1.0f);
    });
    return result;
}

void PumpMessages()
{
    RunOnMessageThread([] {
        for (int round = 0; round < 64; ++round)
        {
            const bool dispatched = DispatchQueuedMessages();
            PaintPendingWindows();
            if (!dispatched)
                break;
        }
    });
}

void RunModalLoopUntil(const std::function<bool()>& done)
{
    auto* mm = juce::MessageManager::getInstance();
    while (!done())
        if (!mm->runDispatchLoopUntil(2))
            break;
}
}

BOOL PlaySoundA(LPCSTR, HMODULE, DWORD)
{
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}
