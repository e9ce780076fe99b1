// The window mix-in every toolkit window carries beside its JUCE component:
// what the toolkit's objects ask their window for (the process-wide hover
// object, the mouse capture, cursors, tooltips), the queue of object repaints
// flushed by the host window's repaint tick, deferred deletion of objects,
// command-key routing and keeping the window on its monitor. Message thread only.
#pragma once

#include "platform/win32/winuser.h"
#include "utilities/CMyArrayList.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KYRGuiObject;

class KYRGuiWindowBase : public juce::MultiTimer
{
public:
    KYRGuiWindowBase();
    ~KYRGuiWindowBase() override;

    void timerCallback(int timerID) override {}

    // The host's components and native handle.
    virtual juce::Component* GetTopComponent() const = 0;
    virtual KYRGuiObject* GetContentComponent() const = 0;
    virtual HWND GetNativeWindow() const = 0;
    virtual HWND GetHwnd() const = 0;

    // Hover object (process-wide) and capture (per window).
    virtual void SetHoverObject(KYRGuiObject* object);
    virtual KYRGuiObject* GetHoverObject() const;
    // The process-wide hover object, with or without a window.
    static KYRGuiObject* GetGlobalHoverObject();
    static void ClearGlobalHoverObject(const KYRGuiObject* object);
    virtual void SetCapture(KYRGuiObject* object, bool keep = false);
    virtual KYRGuiObject* GetCapture() const { return m_capture; }
    virtual void ReleaseCapture();
    bool IsCaptureHeld() const { return m_captureHeld; }

    // Tooltips (one tooltip window shared by all windows).
    virtual void SetTooltipDelay(int milliseconds);
    virtual void ShowTooltip();
    virtual bool IsTooltipShown() const;
    virtual void SuppressTooltips(bool suppress);
    int GetTooltipDelay() const { return m_tooltipDelay; }
    static juce::TooltipWindow* GetSharedTooltipWindow();

    // Thread-safe repaint of a window rectangle; nothing here.
    virtual void RepaintRect(const RECT& rect) {}
    // Cursors: the default cursor is the one the window goes back to.
    virtual HCURSOR SetDefaultCursor(HCURSOR cursor);
    virtual void SetCursor(HCURSOR cursor);
    virtual void SetOverrideCursor(HCURSOR cursor);
    virtual HCURSOR GetDefaultCursor() const { return m_defaultCursor; }
    HCURSOR GetOverrideCursor() const { return m_overrideCursor; }
    bool WasCursorApplied() const { return m_cursorApplied; }
    // The same as SetDefaultCursor and GetDefaultCursor.
    HCURSOR SetFocusObject(HCURSOR cursor) { return SetDefaultCursor(cursor); }
    HCURSOR GetFocusObject() const { return GetDefaultCursor(); }

    virtual void SetReturnCode(bool code) { m_returnCode = code; }
    virtual bool GetReturnCode() const { return m_returnCode; }

    // Wheel and mouse dispatch into the content object.
    virtual int DispatchMouseAtScreen(POINT screenPoint, int amount, int keyFlags);
    // Vertical wheel from a screen point (the same as DispatchMouseAtScreen).
    int ClientToScreen(POINT screenPoint, int amount, int keyFlags)
    {
        return DispatchMouseAtScreen(screenPoint, amount, keyFlags);
    }
    virtual int DispatchMouseWheel(POINT point, int amount, int keyFlags);
    virtual bool HandleCommandKey(int kind, int keyCode, int keyFlags, int reserved, const juce::KeyPress& key);
    virtual bool DispatchMouse(int type, POINT point, int keyFlags, const juce::MouseEvent& event);

    // Queued object repaints: one entry per object (by serial), the union of its rectangles.
    virtual void InvalidateObject(const KYRGuiObject* object, const RECT* rect);
    // Same as InvalidateObject with the object's rectangle merged in.
    void PaintRegion(const KYRGuiObject* object, const RECT* rect) { InvalidateObject(object, rect); }
    // Drops the queued repaint of an object (its serial number).
    void ForgetObjectRecord(const KYRGuiObject* object);
    void ForgetObjectRecord(int serial);
    // Repaints every queued entry whose object is still in the content and empties the queue.
    void FlushObjectRepaints();
    int NumQueuedRepaints() const { return m_queued.size(); }
    bool GetQueuedRepaint(int serial, RECT& rect) const;

    virtual bool HasKeyboardFocus() const;
    virtual void ValidateSizeAndPosition(int minWidth, int minHeight, bool centerIfOffscreen, int horzMargin,
                                         int vertMargin, bool allowResize);
    virtual juce::Rectangle<int> GetScreenBounds() const = 0;
    virtual juce::Rectangle<int> GetParentMonitorArea() const = 0;
    virtual juce::Image CreateSnapshot(juce::Rectangle<int> area);
    virtual KYRGuiObject* DeleteObjectLater(KYRGuiObject* object);
    // Native update region: rectangles still to be invalidated on the native window.
    void AddToUpdateRegion(const RECT& rect);
    virtual void InvalidateRegion();
    virtual RECT GetSavedBounds() const { return RECT{0, 0, 0, 0}; }
    virtual int SetClientSize(int width, int height);
    virtual int SetClientPosition(int x, int y);
    virtual int GetClientX() const;
    virtual int GetClientY() const;
    virtual int GetClientWidth() const;
    virtual int GetClientHeight() const;
    virtual float GetScaleFactor() const { return 1.0f; }
    virtual const juce::Displays::Display* GetDisplay() const { return nullptr; }
    virtual bool OwnsHwnd(HWND window) const;
    virtual void CollectGarbage();
    int NumGarbageObjects() const { return m_garbage.NumNodes(); }

    bool IsOnMonitor() const;
    bool IsOffscreen(int minVisibleWidth, int minVisibleHeight) const;
    KYRGuiObject* GetObjectUnderMouse() const;

    // Read by the host window's repaint tick.
    int m_repaintHoldCount = 0;
    int m_repaintInterval = 40;
    bool m_objectRepaintsEnabled = true;
    bool m_childWindow = false;
    virtual void SetRepaintInterval(int milliseconds);

protected:
    struct QueuedRepaint
    {
        int serial;
        int x;
        int y;
        int width;
        int height;
    };

    CMyArrayList m_garbage{10};
    KYRGuiObject* m_capture = nullptr;
    bool m_captureHeld = false;
    HCURSOR m_defaultCursor = nullptr;
    bool m_cursorApplied = false;
    HCURSOR m_overrideCursor = nullptr;
    bool m_returnCode = false;
    juce::Array<QueuedRepaint> m_queued;
    juce::RectangleList<int> m_updateRegion;
    int m_tooltipDelay = 700;
    juce::TooltipWindow* m_tooltipWindow = nullptr;

    JUCE_DECLARE_NON_COPYABLE(KYRGuiWindowBase)
};

// A scope guard for paint routines: saves the graphics state and, when the clip
// starts left of or above the origin, moves the origin by the sub-pixel offset
// of the object's position in its top-level component so painting lands on
// whole pixels; restores the state when it goes out of scope.
class PixelSnapGraphics
{
public:
    PixelSnapGraphics(juce::Graphics& g, const KYRGuiObject* object);
    ~PixelSnapGraphics();

private:
    juce::Graphics& m_graphics;
};

// The juce::MouseCursor an HCURSOR stands for (the cursor manager's cursors and
// the system ones); the normal cursor for anything else.
juce::MouseCursor MouseCursorFromHandle(HCURSOR cursor);
