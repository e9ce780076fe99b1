// The base of every on-screen object of the program: a JUCE component with a
// toolkit tree of its own (children sorted by layer, floating children always
// on top), positions in the parent's scrolled content and in the window's
// content, its own painting and invalidation, borders and rounded corners,
// scrolling with optional container scroll bars, mouse codes, key and wheel
// dispatch, timers that any thread may start and stop, auto-scroll, bounds
// animation, fading, a help menu and tooltips.
//
// A parent never deletes its children: whoever creates an object deletes it.
// Only the message thread changes the tree; repaint requests (RepaintArea,
// RepaintAll) and timer requests (StartTimerSafe, StopTimerSafe) may come from
// any thread and are handed to the message thread in the order they were made.
#pragma once

#include "platform/win32/winuser.h"
#include "utilities/CLock.h"
#include "utilities/CMyArrayList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

class KYRGuiWindowBase;
class CSkin;
class CImageManager;
class GuiTexturePanel;
class GuiContainerScrollbar;
class GuiScrollbar;

// Mouse codes of KYRGuiObject::OnMouse.
enum TGuiMouseCode : int
{
    kGuiMouseMove = 0,
    kGuiMouseEnter = 1,
    kGuiMouseExit = 2,
    kGuiMouseLeftDown = 3,
    kGuiMouseLeftUp = 4,
    kGuiMouseLeftDoubleClick = 5,
    kGuiMouseRightDown = 6,
    kGuiMouseRightUp = 7,
    kGuiMouseRightDoubleClick = 8,
};

// Key flags of mouse and key handlers.
constexpr int kGuiKeyShift = 4;
constexpr int kGuiKeyCtrl = 8;
constexpr int kGuiKeyAlt = 16;

// Timer ids the object base keeps for itself.
constexpr int kGuiTimerAutoScrollX = 23273828;
constexpr int kGuiTimerAutoScrollY = 23273829;
constexpr int kGuiTimerAnimateBounds = 44641;
constexpr int kGuiTimerFade = 40921;

constexpr int kGuiDefaultLayer = 32;
constexpr int kGuiContainerBarLayer = 10000;
constexpr int kGuiContainerCornerLayer = 20000;

// Shift 4, ctrl 8, alt 16 of the modifier keys.
int MouseEventKeyFlags(const juce::ModifierKeys& modifiers);

class KYRGuiObject : public CLock,
                     public juce::Component,
                     public juce::AsyncUpdater,
                     public juce::MultiTimer,
                     public virtual juce::ActionBroadcaster,
                     public juce::TooltipClient
{
public:
    KYRGuiObject();
    KYRGuiObject(int width, int height);
    ~KYRGuiObject() override;

    // --- JUCE overrides (subclasses override the toolkit's handlers instead) ---
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void handleAsyncUpdate() override;
    void timerCallback(int timerID) override;
    juce::String getTooltip() override;

    // --- Identity and simple state ---
    virtual int GetID() const { return m_kind; }
    virtual void SetID(int kind) { m_kind = kind; }
    int GetSerial() const { return m_serial; }
    const juce::String& GetName() const { return m_name; }
    void SetName(const juce::String& name) { m_name = name; }
    virtual BYTE GetStyle() const { return m_style; }
    void SetStyle(BYTE style) { m_style = style; }
    virtual void SetFocusMark(BYTE mark) { m_focusMark = mark; }
    BYTE GetFocusMark() const { return m_focusMark; }
    virtual void SetOwnerObject(void* owner) { m_owner = owner; }
    void* GetOwnerObject() const { return m_owner; }
    virtual void SetLinkedObject(KYRGuiObject* object) { m_linked = object; }
    virtual KYRGuiObject* GetLinkedObject() const { return m_linked; }
    virtual KYRGuiObject* QueryLinkedObject() const { return m_linked; }
    virtual int GetDrawState() const { return IsEnabled() ? 0 : 3; }
    virtual bool IsTransparent() const { return m_transparent; }
    virtual void SetTransparent(bool transparent);
    void SetTitle(const juce::String& title);
    const juce::String& GetTitle() const { return m_title; }
    virtual bool Shutdown() { return false; }
    virtual void Dismiss() {}
    // The owning dialog is closing.
    virtual void OnOwnerClosing() {}
    // True when the object arranged its own deletion (windows then leave it alone).
    virtual bool DeferDeletion() { return false; }
    // Non-client hit code of a window point made relative to the object; 0 here.
    virtual int HitTestNonClient(POINT point, int flags) { return 0; }
    bool IsSettled() const { return m_settled; }
    void SetSettled(bool settled) { m_settled = settled; }
    void SetAcceptsKeys(bool accepts) { m_acceptsKeys = accepts; }
    bool AcceptsKeys() const { return m_acceptsKeys; }
    void SetAddAsMouseListener(bool add) { m_addAsMouseListener = add; }

    // --- Enabling ---
    virtual void SetEnabled(bool enabled);
    virtual void Enable() { SetEnabled(true); }
    virtual void Disable() { SetEnabled(false); }
    virtual bool IsEnabled() const { return isEnabled(); }

    // --- Geometry ---
    virtual int GetWidth() const { return m_width; }
    virtual int GetHeight() const { return m_height; }
    virtual int GetX() const { return m_x; }
    virtual int GetY() const { return m_y; }
    virtual float GetScale() const;
    virtual int GetBottom() const { return GetY() + GetHeight(); }
    virtual int GetRight() const { return GetX() + GetWidth(); }
    virtual RECT GetLocalRect() const;
    virtual juce::Rectangle<int> GetLocalRectAlt() const;
    virtual juce::Rectangle<float> GetLocalRectFloat() const;
    virtual RECT GetRectInParent() const;
    // The same area as GetRectInParent (x less the parent's scroll).
    virtual juce::Rectangle<int> GetRectInParentAlt() const;
    virtual bool HitTest(POINT point) const;
    virtual int GetAbsX() const { return m_absX; }
    virtual int GetAbsY() const { return m_absY; }
    virtual RECT GetAbsRect() const;
    virtual void LocalToAbsRect(RECT& rect) const;
    virtual void LocalToAbsPoint(POINT& point) const;
    virtual void LocalToParentRect(RECT& rect) const;
    virtual void LocalToParentPoint(POINT& point) const;
    // Part of the rectangle (the local one when null) that no ancestor clips away.
    virtual RECT GetVisibleRect(const RECT* rect) const;
    bool LocalToAncestorRect(const KYRGuiObject* ancestor, RECT& rect) const;
    bool ContainsPoint(POINT point, bool absolute) const;
    void CentreInParent(bool horizontally, bool vertically);
    juce::Point<int> GetOffsetScreenPosition() const;
    int GetIndexInParent() const;

    virtual void SetSize(int width, int height);
    virtual void ApplySize(int width, int height);
    virtual void SetPosition(int x, int y);
    virtual void UpdateAbsPosition(bool childrenOnly);

    // --- Tree ---
    virtual KYRGuiObject* GetParent() const { return m_parent; }
    virtual KYRGuiObject* GetNextAncestor() const { return m_parent; }
    virtual void SetParent(KYRGuiObject* parent, int x, int y, bool release);
    virtual int GetLayer() const { return m_layer; }
    virtual void SetLayer(int layer);
    virtual void Show(bool deep = false);
    virtual void Hide(bool deep = false);
    virtual bool IsShown() const { return m_shown; }
    virtual void OnHidden() {}
    virtual bool IsChild(const KYRGuiObject* object, bool deep) const;
    virtual bool IsAncestor(const KYRGuiObject* object) const;
    virtual bool IsParentOf(const juce::Component* component) const { return isParentOf(component); }
    virtual void Detach();
    virtual KYRGuiWindowBase* GetWindow() const;
    virtual KYRGuiWindowBase* GetHostWindow() const;
    virtual HWND GetWindowHandle() const;
    virtual void AddChild(KYRGuiObject* child, int x, int y);
    virtual void AddFloatingChild(KYRGuiObject* child, int x, int y);
    virtual bool IsFloatingChild(const KYRGuiObject* child) const;
    virtual void RemoveChild(KYRGuiObject* child, bool release);
    void RestackFloatingChildren();
    // A rectangle of this object's coordinates in the child's (changed in place).
    virtual void RectToChild(const KYRGuiObject* child, RECT& rect) const;
    virtual POINT ChildToContentPoint(const KYRGuiObject* child, POINT point) const;
    KYRGuiObject* FindChildAt(POINT point, bool deep) const;
    KYRGuiObject* FindBySerial(int serial, bool deep) const;
    bool IsCaptureHeldElsewhere() const;
    bool IsFloating() const { return m_floating; }
    int NumChildren() const { return m_children.NumNodes(); }
    KYRGuiObject* ChildAt(int index) const { return static_cast<KYRGuiObject*>(m_children.Index(index)); }
    int NumFloatingChildren() const { return m_floatingChildren.NumNodes(); }
    KYRGuiObject* FloatingChildAt(int index) const
    {
        return static_cast<KYRGuiObject*>(m_floatingChildren.Index(index));
    }
    // The JUCE component that holds ordinary children: the content component when there is one.
    juce::Component* GetChildHolder();

    // --- Tab order ---
    bool AddToTabOrder(KYRGuiObject* object, int position);
    void RemoveFromTabOrder(KYRGuiObject* object);
    KYRGuiObject* GetNextInTabOrder(KYRGuiObject* from, int step) const;
    int GetTabPosition(const KYRGuiObject* object) const;
    int GetTabOrderCount() const { return m_tabOrder ? m_tabOrder->NumNodes() : 0; }
    KYRGuiObject* GetTabOrderObject(int index) const;
    void MakeCurrentTabItem();
    KYRGuiObject* GetTabOrderOwner() const { return m_tabOrderOwner; }

    // --- Painting and invalidation ---
    virtual void RepaintRect(const RECT* rect);
    virtual bool OnRectRedrawn(const RECT* rect) { return false; }
    virtual void Invalidate(const RECT* rect = nullptr);
    virtual void InvalidateInParent();
    virtual bool IsRectVisible(const RECT* rect);
    virtual void Redraw(const RECT* rect);
    virtual int PaintChildren(const RECT* rect);
    virtual void DrawRect(const RECT* rect) {}
    virtual void PaintNow();
    void UpdateNow(bool invalidateFirst);
    // Any thread.
    void RepaintArea(int x, int y, int width, int height);
    void RepaintAll();
    // Repaint areas and timer requests of other threads not yet handed over.
    juce::Array<juce::Rectangle<int>> GetQueuedRepaints();
    int GetQueuedTimerRequestCount();
    void SetPaintSuspended(bool suspended);
    bool IsPaintSuspended() const { return m_paintSuspended; }
    void SetRounded(bool rounded, float radius);
    void SetRoundedCorners(bool topLeft, bool topRight, bool bottomLeft, bool bottomRight, float radius);
    bool IsRounded() const { return m_rounded; }
    bool HasRoundedCorner() const;
    float GetCornerRadius() const { return m_cornerRadius; }
    void ClipToShape(juce::Graphics& g, int width = 0, int height = 0) const;
    static juce::Rectangle<int> GetClipBounds(juce::Graphics& g) { return g.getClipBounds(); }
    virtual void SetBorder(BYTE on, float width, juce::Colour colour, juce::Colour hoverColour);
    virtual void SetBorderWidth(float width);
    virtual void SetBorderColour(juce::Colour colour);
    virtual void SetBorderStyle(BYTE on);
    void SetBorderSides(int sides) { m_borderSides = sides; }
    bool HasBorder() const;
    float GetBorderWidth() const { return m_borderWidth; }
    juce::Colour GetBorderColour() const { return m_borderColour; }
    float GetBorderOpacity() const { return m_borderOpacity; }
    void PaintBorder(juce::Graphics& g, int width = 0, int height = 0);
    void DrawTiled(const juce::Drawable* drawable, juce::Rectangle<float> area, float opacity, juce::Graphics& g,
                   const juce::AffineTransform& transform = {});
    virtual void SetScrollX(int x);
    virtual void SetScrollY(int y);
    virtual int GetScrollX() const { return m_scrollX; }
    virtual int GetScrollY() const { return m_scrollY; }
    virtual void ClipAgainstObject(const KYRGuiObject* object, const RECT& rect);
    virtual void SetClipObject(KYRGuiObject* object) { m_clipObject = object; }
    virtual bool HasFloatingChildIn(const RECT& rect) const;

    // --- Container scroll bars ---
    virtual GuiContainerScrollbar* CreateContainerScrollbar(int id, bool vertical, const char* skinName,
                                                            CImageManager* images, CSkin* skin, int message);
    void CreateContainerScrollbars(int id, int orientation, const char* skinName, CImageManager* images,
                                   CSkin* skin, int message, bool keepWhenNotNeeded);
    void LayoutContainerScrollbars();
    juce::Rectangle<int> GetContentBounds();
    void UpdateContentLayout();
    virtual bool EnsureVisible(const RECT& rect);
    GuiContainerScrollbar* GetHorizontalBar() const { return m_horizontalBar; }
    GuiContainerScrollbar* GetVerticalBar() const { return m_verticalBar; }
    GuiTexturePanel* GetDeadSpaceCorner() const { return m_deadSpace; }
    juce::Component* GetContentComponent() const { return m_content.get(); }
    bool IsContainerPart(const KYRGuiObject* object) const;

    // --- Input ---
    virtual bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) { return false; }
    virtual bool HandleKey(bool up, int keyCode, int keyFlags, int reserved, const juce::KeyPress& key);
    virtual bool HandleKeyUp(int keyCode, int keyFlags);
    virtual bool GetTooltipText(POINT point, char* buffer) { return false; }
    virtual bool DispatchVerticalWheel(POINT point, int amount, int keyFlags);
    virtual bool DispatchHorizontalWheel(POINT point, int amount, int keyFlags);
    virtual void Activate() {}
    virtual bool GetMnemonic(char c) { return false; }
    virtual bool SetTabFocus(bool focus);
    virtual void SetWantsMouseExit(bool wants) { m_wantsMouseExit = wants; }
    bool IsHovering() const { return m_hovering; }
    bool IsLeftPressed() const { return m_leftPressed; }
    POINT GetLastMousePoint() const { return m_lastMouse; }
    POINT GetLastMouseDownPoint() const { return m_lastMouseDown; }

    // --- Timers (start and stop: any thread) ---
    bool StartTimerSafe(int id, int intervalMs);
    bool StopTimerSafe(int id);
    bool IsTimerRunning(int id) const { return isTimerRunning(id); }
    virtual void OnTimer(int id) {}

    // --- Auto-scroll, animation, fading ---
    void SetAutoScrollHorizontal(bool on, int nearEdge, int farEdge, int delayMs);
    void SetAutoScrollVertical(bool on, int nearEdge, int farEdge, int delayMs);
    void SetAutoScrollLimitsX(int minimum, int maximum);
    void SetAutoScrollLimitsY(int minimum, int maximum);
    virtual int GetAutoScrollX() { return GetScrollX(); }
    virtual int GetAutoScrollY() { return GetScrollY(); }
    virtual void AutoScrollToX(int x) {}
    virtual void AutoScrollToY(int y) {}
    // One tick of an axis (also what the timers run); the mouse position is relative to the object.
    void AutoScrollTick(bool horizontal, int mousePosition);
    void AnimateBounds(juce::Rectangle<int> target, int durationMs);
    bool IsAnimatingBounds() const { return isTimerRunning(kGuiTimerAnimateBounds); }
    void AnimateBoundsTick();
    void FadeTo(float opacity, int durationMs);
    void FadeTick();
    float GetFadeOpacity() const { return m_fadeCurrent; }

    // --- Help and tooltips ---
    virtual juce::String GetHelpPage() const { return m_helpPage; }
    virtual juce::String GetHelpAnchor() const { return m_helpAnchor; }
    virtual juce::String GetHelpMenuText() const { return m_helpMenuText; }
    juce::String m_helpPage;
    juce::String m_helpAnchor;
    juce::String m_helpMenuText;
    bool m_helpEnabled = false;
    // The address the help item opens: base "/" page ["#" anchor]; empty when no base is set.
    juce::String GetHelpAddress() const;

    // --- Cursor and capture (through the window) ---
    HCURSOR ApplyCursor(HCURSOR cursor);
    HCURSOR UpdateCursor(HCURSOR cursor);
    HCURSOR GetWindowCursor() const;
    void SetCapture();
    bool HasCapture() const;
    KYRGuiObject* ReleaseCapture();

    // Process-wide counter of serial numbers (the next object gets this value).
    static int PeekNextSerial();

protected:
    void mouseMoveOrDrag(const juce::MouseEvent& e);
    // Shows the help menu (an item id 12) at the mouse and opens the help address when chosen.
    virtual void ShowHelpMenu();

    // Strip invalidation of ApplySize.
    void InvalidateResizeStrips(int oldWidth, int oldHeight, int newWidth, int newHeight);

private:
    void InitDefaults();
    void InsertChild(CMyArrayList& list, KYRGuiObject* child);
    void AddMouseListenerDeep(KYRGuiObject* child);
    void RemoveFromLists(KYRGuiObject* child);
    void DrainTimerRequests();
    void SetAutoScroll(bool horizontal, bool on, int nearEdge, int farEdge, int delayMs);

    // Identity and tree.
    int m_kind = 0;
    int m_x = 0;
    int m_y = 0;
    int m_width = 1;
    int m_height = 1;
    int m_absX = 0;
    int m_absY = 0;
    KYRGuiObject* m_parent = nullptr;
    void* m_owner = nullptr;
    bool m_floating = false;
    bool m_transparent = false;
    int m_layer = kGuiDefaultLayer;
    bool m_shown = true;
    int m_serial = 0;
    BYTE m_style = 1;
    BYTE m_focusMark = 0;
    KYRGuiObject* m_tabOrderOwner = nullptr;
    juce::String m_name;
    CMyArrayList m_children{10};
    CMyArrayList m_floatingChildren{10};
    int m_scrollX = 0;
    int m_scrollY = 0;
    std::unique_ptr<juce::Component> m_content;
    KYRGuiObject* m_clipObject = nullptr;
    GuiContainerScrollbar* m_horizontalBar = nullptr;
    GuiContainerScrollbar* m_verticalBar = nullptr;
    GuiTexturePanel* m_deadSpace = nullptr;
    bool m_keepHorizontalBar = false;
    bool m_keepVerticalBar = false;
    CMyArrayList* m_tabOrder = nullptr;
    KYRGuiObject* m_linked = nullptr;
    bool m_addAsMouseListener = false;
    bool m_settled = true;
    bool m_acceptsKeys = false;
    bool m_paintSuspended = false;
    juce::String m_title;

    // Painting.
    bool m_rounded = false;
    bool m_corners[4] = {false, false, false, false};
    float m_cornerRadius = 8.0f;
    BYTE m_borderOn = 0;
    float m_borderWidth = 2.0f;
    juce::Colour m_borderColour{0x00000000};
    juce::Colour m_borderHoverColour{0x00000000};
    int m_borderSides = 15;
    float m_borderOpacity = 1.0f;

    // Cross-thread hand-off, under the object's lock: repaint areas and timer
    // requests, each list kept in the order of the requests.
    struct TimerRequest
    {
        bool start;
        int id;
        int interval;
    };
    juce::Array<juce::Rectangle<int>> m_repaintQueue;
    bool m_repaintPending = false;
    std::vector<TimerRequest> m_timerRequests;
    bool m_timerRequestsPending = false;

    // Input.
    bool m_leftPressed = false;
    bool m_rightPressed = false;
    bool m_hovering = false;
    POINT m_lastMouseDown{0, 0};
    POINT m_lastMouse{0, 0};
    bool m_wantsMouseExit = false;

    // Auto-scroll.
    int m_scrollNearX = 0;
    int m_scrollFarX = 0;
    int m_scrollNearY = 0;
    int m_scrollFarY = 0;
    int m_scrollMinX = -100000000;
    int m_scrollMaxX = 10000000;
    int m_scrollMinY = -100000000;
    int m_scrollMaxY = 10000000;
    int m_autoScrollDelayX = 0;
    int m_autoScrollDelayY = 0;
    std::int64_t m_autoScrollStartX = 0;
    std::int64_t m_autoScrollStartY = 0;

    // Bounds animation and fade.
    juce::Rectangle<int> m_animStart;
    juce::Rectangle<int> m_animTarget;
    float m_animStep = 0.0f;
    float m_animProgress = 0.0f;
    float m_fadeTarget = 1.0f;
    float m_fadeStep = 0.0f;
    float m_fadeCurrent = 1.0f;
    float m_fadeStart = 1.0f;

    JUCE_DECLARE_NON_COPYABLE(KYRGuiObject)
};

// --- Drawing helpers that controls call from their paint ---
// Sides: 1 left, 2 right, 4 top, 8 bottom.
void DrawBorderLines(juce::Colour colour, juce::Graphics& g, juce::Rectangle<int> r, juce::Rectangle<int> clip,
                     int sides, float thickness);
void DrawTiledInArea(juce::Graphics& g, const juce::Drawable* drawable, juce::Rectangle<float> area, float xOrigin,
                     float yOrigin, float opacity, const juce::AffineTransform& transform = {});
bool DrawDrawableAt(const juce::Component* component, const juce::Drawable* drawable, float x, float y, float opacity,
                    juce::Graphics* g, bool clipComposite);
bool DrawDrawableWithin(const KYRGuiObject* object, juce::Graphics& g, const juce::Drawable* drawable,
                        juce::Rectangle<float> area, juce::RectanglePlacement placement, float opacity,
                        bool clipComposite);

// --- Screen and display helpers ---
POINT LocalPointToScreen(const juce::Component* component, POINT point);
RECT LocalRectToScreen(const juce::Component* component, const RECT& rect);
POINT ScreenPointToLocal(const juce::Component* component, POINT point);
POINT GetLocalPointFromScreen(const juce::Component* component, POINT point);
void LocalPointToPhysicalScreen(const juce::Component* component, POINT& point);
POINT PhysicalScreenPointToLocal(const juce::Component* component, POINT point);
const juce::Displays::Display* GetDisplayForComponent(const juce::Component* component);
juce::DragAndDropContainer* FindDragAndDropContainer(KYRGuiObject* object);
juce::MouseEvent MouseEventRelativeTo(juce::Component* component, const juce::MouseEvent& event, bool recompute);

// The process-wide base address of the online manual that help items open
// (empty: help items open nothing). Only http and https addresses are accepted.
bool SetOnlineManualAddress(const juce::String& address);
juce::String GetOnlineManualAddress();
