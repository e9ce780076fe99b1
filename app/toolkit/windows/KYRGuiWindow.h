// The toolkit's top-level window: a JUCE resizable window on the desktop whose
// content component is the container object of all the window's objects,
// with the window mix-in those objects talk to. Made from Win32 window styles;
// keeps its own record of its position and size, flushes queued object
// repaints on a 40 ms tick (timer 1) and deletes handed-over objects once a
// second (timer 2).
#pragma once

#include "object/KYRGuiObject.h"
#include "utilities/CLock.h"
#include "windows/KYRGuiWindowBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KYRGuiWindow;

// The root of every toolkit window's object tree.
class WindowContainerComponent : public KYRGuiObject
{
public:
    explicit WindowContainerComponent(KYRGuiWindow* window);

    int GetWidth() const override { return getWidth(); }
    int GetHeight() const override { return getHeight(); }
    KYRGuiWindowBase* GetWindow() const override;
    KYRGuiWindowBase* GetHostWindow() const override;
    HWND GetWindowHandle() const override;
    KYRGuiWindow* GetOwningWindow() const { return m_window; }
    void ClearWindow() { m_window = nullptr; }

private:
    KYRGuiWindow* m_window;
};

// An image that empties itself when its timer fires.
class TemporaryImage : public juce::Timer
{
public:
    void timerCallback() override
    {
        stopTimer();
        image = juce::Image();
    }
    juce::Image image;
};

constexpr int kGuiWindowRepaintTimer = 1;
constexpr int kGuiWindowGarbageTimer = 2;

class KYRGuiWindow : public juce::ResizableWindow, public KYRGuiWindowBase, public CLock, public juce::AsyncUpdater
{
public:
    explicit KYRGuiWindow(const juce::String& name);
    ~KYRGuiWindow() override;

    // JUCE.
    int getDesktopWindowStyleFlags() const override { return m_styleFlags; }
    void resized() override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    void handleAsyncUpdate() override;
    void timerCallback(int timerID) override;
    void activeWindowStatusChanged() override;
    // The content fills the window: the toolkit draws its own frames.
    juce::BorderSize<int> getBorderThickness() override { return {}; }
    juce::BorderSize<int> getContentComponentBorder() override { return {}; }

    // Mix-in.
    juce::Component* GetTopComponent() const override;
    KYRGuiObject* GetContentComponent() const override;
    HWND GetNativeWindow() const override;
    HWND GetHwnd() const override;
    void RepaintRect(const RECT& rect) override;
    bool HasKeyboardFocus() const override;
    juce::Rectangle<int> GetScreenBounds() const override { return getScreenBounds(); }
    juce::Rectangle<int> GetParentMonitorArea() const override { return getParentMonitorArea(); }
    RECT GetSavedBounds() const override { return RECT{m_x, m_y, m_x + m_width, m_y + m_height}; }
    float GetScaleFactor() const override;
    const juce::Displays::Display* GetDisplay() const override;
    void SetRepaintInterval(int milliseconds) override;

    // Own operations.
    virtual bool Initialize(HINSTANCE module, HWND parent, int width, int height, int style, bool show,
                            bool onTaskbar);
    virtual void DestroyWindow();
    virtual void OnDestroyZeWindow() {}
    virtual int GetStyleOverride() const { return -1; }
    virtual void Resize(int width, int height);
    virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual int HitTestNonClient(POINT point, int flags);
    virtual void OnTimer(int timerId) {}
    virtual void OnActivationChange(int activateParam);
    virtual void InvalidateContent(const RECT* rect);
    virtual void Move(int x, int y);
    virtual void PlaceNear(juce::Component* component, bool onItsMonitor);
    virtual void EnableWindow(bool toFront);
    virtual void DisableWindow();
    virtual void SetFocus(POINT point);
    virtual void SetFocusObject(KYRGuiObject* object);
    virtual void SetTransparent(bool transparent, float cornerRadius);
    virtual bool Create(HINSTANCE module, HWND parent, int width, int height, int style, bool show, bool onTaskbar);
    virtual KYRGuiWindow* GetThisWindow() { return this; }

    // On the content component.
    void AddChild(KYRGuiObject* object, int x, int y);
    void AddFloatingChild(KYRGuiObject* object, int x, int y);
    bool AddToTabOrder(KYRGuiObject* object, int position);
    void RemoveChild(KYRGuiObject* object);
    bool IsChildObject(const KYRGuiObject* object, bool deep) const;
    KYRGuiObject* GetFocusChild() const;
    int GetTabOrderCount() const;
    KYRGuiObject* GetTabOrderObject(int index) const;
    KYRGuiObject* GetNextInTabOrder(KYRGuiObject* from, int direction) const;
    // Any thread: on the message thread at once, else the area is merged into
    // the pending one and repainted by the window's asynchronous update.
    void RepaintArea(int x, int y, int width, int height);
    void ReleaseMouseState();
    // The area a repaint from another thread is waiting with (empty when none).
    juce::Rectangle<int> GetPendingRepaintArea();

    // One repaint tick (timer 1).
    void RepaintTick();
    int GetStoredWidth() const { return m_width; }
    int GetStoredHeight() const { return m_height; }
    int GetStoredX() const { return m_x; }
    int GetStoredY() const { return m_y; }
    HWND GetParentNativeWindow() const { return m_parentWindow; }
    bool IsTransparentWindow() const { return m_transparent; }
    float GetCornerRadius() const { return m_cornerRadius; }
    // Desktop style flags worked out from a Win32 style (0 stands for the defaults).
    static int StyleFlagsFromWin32Style(int style, bool hasParent, bool onTaskbar, int baseFlags);

protected:
    // For subclasses that paint through an image of their own; deleted with the window.
    juce::Graphics* m_offscreenGraphics = nullptr;
    juce::Image* m_offscreenImage = nullptr;
    juce::Image::BitmapData* m_offscreenBits = nullptr;
    TemporaryImage m_expiringImage;
    void* m_buffer = nullptr;

private:
    bool m_repaintPending = false;
    juce::Rectangle<int> m_pendingArea;
    std::unique_ptr<WindowContainerComponent> m_content;
    int m_width = 0;
    int m_height = 0;
    int m_x = 0;
    int m_y = 0;
    int m_styleFlags = 0;
    HWND m_parentWindow = nullptr;
    bool m_transparent = false;
    float m_cornerRadius = 8.0f;
    HWND m_wrappedHandle = nullptr;
};
