// Docking: a pane (CDockable) can leave its place for a window of its own
// (CDetachedWindow) and be put back; the owner of a docking area
// (CDockableContainer) highlights the docking rectangle under the mouse while
// a detached window is dragged and docks the pane there on release.
// CDragToUndockButton is the button the user presses and drags to tear a pane
// off; UndockButtonTracker is its press-and-drag logic.
// Message thread only.
#pragma once

#include "controls/GuiButton.h"
#include "dialogs/KYRGuiDialog.h"

#include <vector>

class CDockable;
class CDetachedWindow;
class Observable;

// What detached windows use of the program (start-up installs it): the
// project, whose notifications 1194 close and 1195 place every detached
// window again, and the main window, relative to which windows are placed
// while DPI awareness is switched off.
class DockingHost
{
public:
    virtual ~DockingHost() = default;
    virtual Observable* GetProjectObservable() = 0;
    virtual bool IsDpiAwarenessOff() = 0;
    virtual juce::Component* GetMainWindowComponent() = 0;
};
void SetDockingHost(DockingHost* host);
DockingHost* GetDockingHost();

constexpr int kDetachedWindowLockButton = 72;
constexpr int kDetachedWindowDragTimer = 1052;
constexpr int kUndockDragThreshold = 24;

class CDockable : public KYRGuiDialog::Listener,
                  public virtual juce::ActionListener,
                  public virtual juce::ActionBroadcaster
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void OnDockableAboutToUndock(KYRGuiObject* content, int reserved) = 0;
        virtual void OnDockableUndocked(CDockable*) {}
        virtual void OnDockableDocked(KYRGuiObject*, const juce::String&, RECT*, HWND) {}
        virtual void OnDockableMoved(KYRGuiObject*, RECT*) {}
        virtual void OnDockableDropped(CDockable*) {}
        virtual void OnDockableDragStarted(CDockable*, int, int) {}
        virtual void OnDockablePressReleased(CDockable*) {}
    };

    CDockable(const juce::String& name, KYRGuiObject* content);
    ~CDockable() override;

    // --- Virtual operations ---
    void DialogStateChanged(KYRGuiDialog* dialog, int state) override;
    virtual int GetDockWidth() = 0;
    virtual int GetDockHeight() = 0;
    virtual juce::String GetDockTitle() = 0;
    virtual HWND GetOwnerWindow() = 0;
    virtual bool UndocksOnVerticalDrag() { return true; }
    virtual bool UndocksOnHorizontalDrag() { return false; }
    virtual int GetMinDockWidth() { return GetDockWidth(); }
    virtual int GetMinDockHeight() { return GetDockHeight(); }
    virtual int GetMaxDockWidth() { return -1; }
    virtual int GetMaxDockHeight() { return -1; }
    virtual bool CanMinimize() { return true; }
    virtual bool CanMaximize() { return true; }
    virtual float GetBorderWidth() { return 2.0f; }
    virtual bool IsDockTargetAvailable() { return true; }
    virtual bool CanUndock(bool byDrag, RECT* target) { return true; }
    virtual void ResizeContent(int width, int height);
    virtual void AdjustUndockPosition(int& x, int& y) {}
    virtual void Undock(bool atMouse, RECT* target, int windowState, bool maximise);
    virtual void Dock(RECT* target);
    virtual CDetachedWindow* CreateDetachedWindow();
    // The mouse in screen coordinates (the desktop's; tests replace it).
    virtual juce::Point<int> GetMousePosition() const;

    void actionListenerCallback(const juce::String& message) override;

    // --- Other operations ---
    void CloseDetachedWindow();
    bool IsRectUsable(const RECT& rect, bool wasMinimised, bool wasMaximised);
    void GetDetachedContentSize(int& width, int& height) const;
    bool TrackUndockDrag();
    void OnDetachedWindowMoved();
    // The press on the undock button (screen position, position inside the button) and its end.
    void BeginUndockPress(juce::Point<int> screen, juce::Point<int> inButton);
    void EndUndockPress();
    void AddListener(Listener* listener) { m_listeners.addIfNotAlreadyThere(listener); }
    void RemoveListener(Listener* listener) { m_listeners.removeFirstMatchingValue(listener); }
    void SetLocked(bool locked);

    bool IsUndocked() const { return m_undocked; }
    bool IsLocked() const { return m_locked; }
    bool IsMovingWithCapture() const { return m_movingWithCapture; }
    bool IsDropTracking() const { return m_dropTracking; }
    bool IsUndockButtonPressed() const { return m_undockButtonPressed; }
    CDetachedWindow* GetDetachedWindow() const { return m_window; }
    KYRGuiObject* GetContent() const { return m_content; }
    const juce::String& GetName() const { return m_name; }
    HWND GetWindowHandle() const { return m_windowHandle; }
    // The native window the content object stands for (a window of the window
    // layer over it), null for a plain toolkit object.
    HWND GetContentNativeWindow() const;

    // Optional settings of subclasses.
    RECT* m_rememberedRect = nullptr;
    bool* m_lockedMirror = nullptr;
    int* m_windowStateMirror = nullptr;
    bool m_fixedOffset = false;
    int m_fixedOffsetX = 0;
    int m_fixedOffsetY = 0;
    HCURSOR m_cursor = nullptr;
    int m_resizeInterval = 50;
    bool m_hasHelpButton = false;
    juce::String m_helpPage;
    juce::String m_helpAnchor;
    void (*m_helpCallback)(const juce::String&, const juce::String&, void*) = nullptr;
    void* m_helpData = nullptr;

protected:
    template <typename Call>
    void TellListeners(Call call)
    {
        for (int i = m_listeners.size() - 1; i >= 0; --i)
            if (i < m_listeners.size())
                call(m_listeners.getUnchecked(i));
    }
    RECT WindowScreenRect() const;

    friend class CDetachedWindow;
    bool m_undocked = false;
    bool m_undockButtonPressed = false;
    bool m_dropTracking = false;
    juce::Array<Listener*> m_listeners;
    CDetachedWindow* m_window = nullptr;
    KYRGuiObject* m_content;
    HWND m_windowHandle = nullptr;
    bool m_pressStartedOnButton = false;
    juce::Point<int> m_pressPosition;
    juce::Point<int> m_undockMouse;
    juce::Point<int> m_undockWindowPosition;
    juce::Point<int> m_pressOffset;
    bool m_movingWithCapture = false;
    bool m_locked = false;
    juce::String m_name;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    bool m_movedSinceUndock = false;
    std::vector<RECT> m_monitors;
    HWND m_windowToDestroy = nullptr;
};

class CDetachedWindow : public KYRGuiDialog
{
public:
    CDetachedWindow(CDockable* dockable, bool canMaximize);
    ~CDetachedWindow() override;

    void resized() override;
    void moved() override;
    void Resize(int width, int height) override;
    void Move(int x, int y) override;
    bool Go(HINSTANCE module, HWND parent, int width, int height, bool centred, const POINT* position,
            bool onTaskbar, int style) override;
    bool OnClose() override;
    bool ClosesOnEscape() override { return false; }
    bool HasMaximizeButton() override { return m_canMaximize; }
    bool HasHelpButton() override { return m_hasHelpButton; }
    void OnHelp() override;
    void timerCallback(int timerID) override;
    bool HandleCommandKey(int kind, int keyCode, int keyFlags, int reserved, const juce::KeyPress& key) override;
    bool DispatchMouse(int type, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    void HandleNotification(int message, void* data, Observable* from) override;

    // Starts following the dragging mouse (timer 1052).
    void FollowMouse();
    bool m_hasHelpButton = false;
    juce::String m_helpPage;
    juce::String m_helpAnchor;
    void (*m_helpCallback)(const juce::String&, const juce::String&, void*) = nullptr;
    void* m_helpData = nullptr;
    HCURSOR m_cursorToApply = nullptr;
    int NumLayouts() const { return m_layouts; }

private:
    CDockable* m_dockable;
    HCURSOR m_replacedCursor = nullptr;
    bool m_canMaximize;
    juce::uint32 m_lastLayout = 0;
    std::int64_t m_created;
    juce::Point<float> m_dragStart;
    juce::Point<float> m_dragLast;
    juce::Rectangle<int> m_dragStartBounds;
    int m_layouts = 0;
    bool m_dragPhaseActive = false;
    Observable* m_project = nullptr;
};

// A docking area: collects its docking rectangles when a drag starts,
// highlights the one under the mouse and docks the pane there on release.
class CDockableContainer : public CDockable::Listener
{
public:
    CDockableContainer();
    void OnDockableAboutToUndock(KYRGuiObject*, int) override {}
    void OnDockableMoved(KYRGuiObject* content, RECT* rect) override;
    void OnDockableDropped(CDockable* dockable) override;
    void OnDockableDragStarted(CDockable* dockable, int width, int height) override;

    virtual HWND GetHostWindow() = 0;
    virtual void CollectDockRects(juce::Array<RECT>& rects, const juce::String& name, int width, int height) {}
    virtual void PaintDockHighlight(juce::Graphics& g);
    virtual int GetHighlightThickness() { return 2; }
    virtual juce::Colour GetHighlightColour() { return m_highlightColour; }
    virtual RECT GetHostScreenRect();
    virtual bool HandlesHighlightRepaint() { return false; }
    virtual juce::Point<int> GetMousePosition() const;

    int GetHighlightedIndex() const { return m_highlighted; }
    const juce::Array<RECT>& GetDockRects() const { return m_rects; }

protected:
    juce::Component* m_host = nullptr;
    juce::Array<RECT> m_rects;
    int m_highlighted = -1;
    RECT m_hostOrigin{0, 0, -1, -1};
    juce::Colour m_highlightColour;
};

// The press-and-drag logic of the undock button (the button's own handling
// runs first and its answer is kept). Mouse codes of the object base.
class UndockButtonTracker
{
public:
    explicit UndockButtonTracker(CDockable* dockable) : m_dockable(dockable) {}
    void OnMouse(int code, juce::Point<int> screen, juce::Point<int> inButton);
    bool IsDragging() const { return m_dragging; }

    juce::Array<CDockable::Listener*> m_listeners;

private:
    CDockable* m_dockable;
    bool m_dragging = false;
};

// The button that tears a pane off: pressed and dragged 24 pixels (up or
// down, or sideways where the pane says so) it undocks the pane at the mouse.
// Shows the hand cursor.
class CDragToUndockButton : public GuiButton
{
public:
    CDragToUndockButton(CDockable* dockable, int controlId, const char* skinName, const char* tooltipKey,
                        int buttonStyle);

    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    // The button's own listeners hear the mouse entering (OnDockableAboutToUndock
    // with no content) and leaving without a drag (OnDockableUndocked).
    void AddListener(CDockable::Listener* listener) { m_tracker.m_listeners.addIfNotAlreadyThere(listener); }
    void RemoveListener(CDockable::Listener* listener) { m_tracker.m_listeners.removeFirstMatchingValue(listener); }
    bool IsDragging() const { return m_tracker.IsDragging(); }
    CDockable* GetDockable() const { return m_dockable; }

private:
    void UpdateHandCursor();

    CDockable* m_dockable;
    UndockButtonTracker m_tracker;
};
