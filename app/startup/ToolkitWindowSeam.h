// What the main window needs of the GUI toolkit's window mix-in. The toolkit's
// KYRGuiWindowBase takes this place when it lands; until then the main window
// realises it on a plain JUCE DocumentWindow.
#pragma once

namespace juce
{
class Component;
}

namespace pvseam
{
struct ReservedRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class IToolkitWindowBase
{
public:
    virtual ~IToolkitWindowBase() = default;
    // The window's root object (its content component).
    virtual juce::Component* GetRootObject() = 0;
    // The native window of the peer, null without one.
    virtual void* GetNativeWindowHandle() = 0;
    // The window or a child has the keyboard focus, or the window is active.
    virtual bool HasKeyboardFocus() = 0;
    // Repaints the window's region and tells the project (notification 1000).
    virtual void InvalidateRegion() = 0;
    virtual ReservedRect GetReservedRect() = 0;
    // The scale of the display that holds the window (1.0 without one).
    virtual double GetScaleFactor() = 0;
    virtual void SuppressTooltips(bool suppress) = 0;
};

// A toolkit dialog runs modally (commands are dropped meanwhile).
bool IsToolkitModalLoopRunning();
// Scope of a modal loop of ours.
class ModalLoopScope
{
public:
    ModalLoopScope();
    ~ModalLoopScope();
    ModalLoopScope(const ModalLoopScope&) = delete;
    ModalLoopScope& operator=(const ModalLoopScope&) = delete;
};
}
