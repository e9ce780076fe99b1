// The skinned dialog of the main program and the base of its dialog classes:
// a toolkit window without native frame that draws its own frame from skin
// elements (border, title bar with title text and close, maximize and help
// buttons, client area), fills itself with controls from a dialog template
// and lets its owner reach every control by its numeric id. Go shows it,
// modally or not; modal dialogs stack process-wide (at most one per
// template, at most 255 deep); closing runs in two phases, the second on the
// dialog's asynchronous update. Dragging the title bar moves it, its edges
// resize it; it can be maximized to its monitor and kept on the monitors.
// Message thread only.
#pragma once

#include "dialogs/DialogControls.h"
#include "display/DisplayHelpers.h"
#include "skin/GuiTexturePanel.h"
#include "utilities/CMyArrayList.h"
#include "utilities/Observable.h"
#include "utilities/Observer.h"
#include "windows/KYRGuiWindow.h"

#include <vector>

class CImageManager;
class CSkin;
class KYRGuiDialog;

// Notification ids the dialog uses.
constexpr int kGuiButtonPressed = 0x60000001;
constexpr int kGuiEditKey = 52012;
constexpr int kDialogCloseButtonId = 0x50000005;
constexpr int kDialogMaximizeButtonId = 0x50000006;
constexpr int kDialogHelpButtonId = 0x50000007;
// Sent through the modal-dialog notifier when the first modal dialog opens
// and when the last one closes.
constexpr int kFirstModalDialogOpened = 5000;
constexpr int kLastModalDialogClosed = 5001;
constexpr int kMaxModalDialogs = 255;

// The process-wide modal record.
bool IsModalDialogShowing();
int ModalDialogDepth();
KYRGuiDialog* TopModalDialog();
// 5000 and 5001 go out through this observable (the GUI globals forward them).
Observable& GetModalDialogNotifier();

class KYRGuiDialog : public KYRGuiWindow,
                     public Observer,
                     public juce::ActionBroadcaster,
                     public juce::ActionListener,
                     public juce::DragAndDropContainer,
                     public juce::FocusChangeListener,
                     public CClientAreaOwner
{
public:
    // Told the new maximize state (0 normal, 2 maximized).
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void DialogStateChanged(KYRGuiDialog* dialog, int state) = 0;
    };

    KYRGuiDialog(bool modal, bool resizable, const char* skinPrefix, int templateId, const juce::String& name);
    ~KYRGuiDialog() override;

    // --- Virtual operations of the dialog ---
    virtual void ResizeTo(int width, int height) { Resize(width, height); }
    virtual bool Go(HINSTANCE module, HWND parent, int width, int height, bool centred, const POINT* position,
                    bool onTaskbar, int style);
    virtual bool OnClose() { return true; }
    virtual int GetMinWidth() const { return m_minWidth; }
    virtual int GetMinHeight() const { return m_minHeight; }
    virtual int GetMaxWidth() const { return m_maxWidth; }
    virtual int GetMaxHeight() const { return m_maxHeight; }
    virtual CResizableGuiTexture* CreateClientAreaTexture(const char* skinName, CImageManager* images, CSkin* skin,
                                                          KYRGuiDialog* dialog);
    virtual void SetTitleFont(const juce::Font& font);
    virtual void SetTitleColorRef(COLORREF colour);
    virtual bool AcceptsReturn() { return true; }
    virtual bool ClosesOnEscape() { return true; }
    virtual void MoveTo(const POINT* point);
    virtual bool HasMaximizeButton() { return false; }
    virtual bool HasHelpButton() { return false; }
    virtual void OnHelp() {}
    virtual bool AllowsDrag() { return true; }
    bool OnClientAreaMouse(int code, POINT point, int keyFlags) override { return false; }
    virtual void GetSize(int& width, int& height) const;
    virtual bool AllowsResizeOnScreenChange() { return false; }
    virtual bool CentresIfOffscreen() { return false; }
    virtual void EndDialog(bool ok);
    virtual bool IsForeground() const;
    virtual void SetInitialFocus();
    virtual bool IsActive() const;
    virtual void CreateFrame(int width, int height);
    virtual bool InitRezGuiControls(int width, int height) { return true; }

    // --- Overrides of the window ---
    void Resize(int width, int height) override;
    void SetTransparent(bool transparent, float cornerRadius) override;
    // The dialog draws its own frame: the content fills the window.
    juce::BorderSize<int> getBorderThickness() override { return {}; }
    juce::BorderSize<int> getContentComponentBorder() override { return {}; }
    void addToDesktop(int windowStyleFlags, void* nativeWindowToAttachTo = nullptr) override;
    void DestroyWindow() override;
    void PlaceNear(juce::Component* component, bool onItsMonitor) override;
    void SetFocus(POINT point) override;
    void OnActivationChange(int activateParam) override { KYRGuiWindow::OnActivationChange(activateParam); }
    bool keyPressed(const juce::KeyPress& key) override;
    bool HandleCommandKey(int kind, int keyCode, int keyFlags, int reserved, const juce::KeyPress& key) override;
    bool DispatchMouse(int type, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    void globalFocusChanged(juce::Component* focused) override;
    void parentSizeChanged() override;
    void handleAsyncUpdate() override;
    void userTriedToCloseWindow() override { Close(); }
    void actionListenerCallback(const juce::String& message) override;
    // While modal dialogs are open only the innermost one hears its
    // notifications: Notify filters, then hands them to HandleNotification,
    // which subclasses override (calling the base first).
    void Notify(int message, void* data, Observable* from) final;
    virtual void HandleNotification(int message, void* data, Observable* from);
    void NotificationsWanted(Observable* from) override { RegisterObservations(from); }

    // --- Life cycle ---
    void Close();
    void RegisterObservations(Observable* observable);
    bool StartTimer(int id, int milliseconds);
    bool StopTimer(int id);
    bool IsTimerRunning(int id) const { return isTimerRunning(id); }
    void SetFocusObject(KYRGuiObject* object) override;
    void SetFocusControl(KYRGuiObject* object);
    void SetFocusControlById(int id);
    bool FocusControlById(int id);
    void FocusDefaultControl();
    bool DoDefaultKeyboardAction();
    void SetDefaultControl(KYRGuiObject* object) { m_defaultControl = object; }
    void SetDefaultButton(KYRGuiObject* object) { m_defaultControl = object; }
    KYRGuiObject* GetFocusControl() const { return m_focusControl; }
    KYRGuiObject* GetDefaultControl() const { return m_defaultControl; }
    bool WasCancelled() const { return m_cancelled; }
    bool WasClosedByCloseButton() const { return m_closedByCloseButton; }
    bool IsShown() const { return m_shown; }
    bool IsFrameReady() const { return m_frameReady; }
    bool IsDestroyed() const { return m_destroyed; }
    bool IsModal() const { return m_modal; }
    int GetTemplateId() const { return m_templateId; }
    bool AddToTabOrder(KYRGuiObject* control, int position);

    // --- Controls by identifier ---
    KYRGuiObject* GetControl(int id) const;
    void EnableControl(int id, bool enable);
    void ShowControl(int id, bool show);
    KYRGuiObject* SetControlText(int id, const char* text);
    void SetControlTextByKey(int id, const char* key, int maxLength);
    void SetControlInt(int id, int value);
    void SetControlDouble(int id, double value, int decimals);
    int GetControlText(int id, char* buffer, int length) const;
    juce::String GetControlTextString(int id) const;
    int GetControlInt(int id) const;
    bool IsButtonChecked(int id) const;
    void SetButtonChecked(int id, bool checked);
    void SetButtonTooltipByKey(int id, const char* key);
    int ReplaceControl(int id, KYRGuiObject* replacement, bool deleteOld, bool owned);
    // Adds a control under its id (sorted); the dialog deletes it unless not owned.
    int AddControl(int id, KYRGuiObject* control, bool owned = true);
    CMyArrayList& GetControlsList() { return m_controls; }

    // --- Title and sizes ---
    void SetTitle(const char* text);
    void SetTitleByKey(const char* key);
    juce::String GetTitle() const;
    int GetTitleTextWidth() const;
    void SetTemplateSize(int width, int height);
    void GetTemplateSize(int& width, int& height) const
    {
        width = m_templateWidth;
        height = m_templateHeight;
    }
    void SetMinimumSize(int width, int height);
    void SetMaximumSize(int width, int height);
    POINT GetClientOffset() const;
    static POINT ClientOffset(int borderWidth, int titleBarHeight);
    int SetClientSize(int width, int height) override;
    RECT GetClientRect() const;
    RECT GetCloseButtonBounds() const;
    int GetRightButtonsLeft() const;
    void ShowWindow() { setVisible(true); }
    void HideWindow() { setVisible(false); }
    HWND GetDialogHwnd() { return GetThisWindow() ? GetThisWindow()->GetHwnd() : nullptr; }
    float GetBorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(float width) { m_borderWidth = width; }
    int GetTitleBarHeight() const { return m_titleBarHeight; }
    const char* GetSkinPrefix() const { return m_skinPrefix; }
    CResizableGuiTexture* GetClientArea() const { return m_clientArea; }
    CResizableGuiTexture* GetTitleBar() const { return m_titleBar; }
    KYRGuiObject* GetTitleTextPanel() const { return m_titleText; }
    KYRGuiObject* GetBorderPanel() const { return m_borderPanel; }
    KYRGuiObject* GetCloseButton() const { return m_closeButton; }

    // --- Title-bar buttons ---
    bool AddTitleBarButton(int id, const char* skinName, const char* caption, const char* tooltip, bool toggle,
                           const char* toggledSkinName, bool toggled, bool displayOnly, bool onLeft);
    bool IsTitleButtonToggled(int id) const;

    // --- Moving, resizing and maximizing ---
    void HandleFrameDrag(const TTextureDragRecord& drag);
    void Maximize();
    void Restore(bool toSavedBounds);
    void ToggleMaximize();
    void UnmaximizeForDrag(RECT& rect);
    void KeepOnMonitors(RECT& rect);
    bool RescaleForMonitor(HMONITOR newMonitor, HMONITOR oldMonitor);
    void RememberMonitorSize(HMONITOR monitor, int width, int height);
    int GetMaximizeState() const { return m_maximizeState; }
    int GetDragPhase() const { return m_dragPhase; }
    void AddMaximizeListener(Listener* listener);
    void RemoveMaximizeListener(Listener* listener);
    void AddResizeTexture(CResizableGuiTexture* texture) { m_resizeTextures.push_back(texture); }
    bool IsResizable() const { return m_resizable; }

    // Set by subclasses.
    bool m_keepOnMonitors = false;
    bool m_rescalePerMonitor = false;
    bool m_nativeFrame = false;
    bool m_titleBarInset = true;
    bool m_borderPanelAdded = true;
    bool m_activeBorder = true;
    bool m_nativeCentring = false;
    int m_dragThreshold = 12;
    CMyArrayList m_thirdList{10};

protected:
    void DoSetControlText(KYRGuiObject* control, const char* text);
    void LayoutFrame();
    void ObserveObject(KYRGuiObject* object);
    void TellMaximizeListeners(int state);
    void UpdateBorderColour(bool active, bool onlyWhenChanged);
    RECT ScreenBoundsRect() const;

private:
    struct TitleButton
    {
        KYRGuiObject* button = nullptr;
        BYTE toggle = 0;
        juce::String skinName;
        juce::String toggledSkinName;
        bool toggled = false;
        int id = 0;
    };
    struct MonitorSize
    {
        HMONITOR monitor;
        int width;
        int height;
    };

    void PhaseTwoDestroy();
    void EndModalChildren();
    KYRGuiObject* FindTitleButton(int id, bool rightOnly) const;

    std::vector<Listener*> m_maximizeListeners;
    int m_templateWidth = 0;
    int m_templateHeight = 0;
    bool m_cancelled = false;
    int m_minHeight = 80;
    int m_minWidth = 80;
    int m_maxWidth = -1;
    int m_maxHeight = -1;
    HWND m_parentWindow = nullptr;
    HINSTANCE m_module = nullptr;
    bool m_modal;
    bool m_frameReady = false;
    bool m_shown = false;
    bool m_resizable;
    bool m_centred = true;
    int m_titleBarHeight = 30;
    int m_templateId;
    char m_title[512] = {};
    COLORREF m_inactiveTitleColour = 0x5A5A5A;
    char m_skinPrefix[256] = {};
    CResizableGuiTexture* m_clientArea = nullptr;
    KYRGuiObject* m_closeButton = nullptr;
    KYRGuiObject* m_maximizeButton = nullptr;
    KYRGuiObject* m_helpButton = nullptr;
    CResizableGuiTexture* m_titleBar = nullptr;
    KYRGuiObject* m_titleText = nullptr;
    KYRGuiObject* m_borderPanel = nullptr;
    KYRGuiObject* m_titleBarLine = nullptr;
    juce::Colour m_borderColour{0x00000000};
    juce::Colour m_activeBorderColour{0x00000000};
    RECT m_dragStartBounds{};
    KYRGuiObject* m_focusControl = nullptr;
    KYRGuiObject* m_defaultControl = nullptr;
    CMyArrayList m_controls{10};
    CMyArrayList m_unownedControls{10};
    float m_borderWidth = 2.0f;
    bool m_closedByCloseButton = false;
    int m_maximizeState = 0;
    RECT m_restoreBounds{};
    std::vector<TitleButton> m_rightButtons;
    std::vector<TitleButton> m_leftButtons;
    std::vector<RECT> m_monitorList;
    int m_dragPhase = 3;
    HMONITOR m_dragStartMonitor = nullptr;
    POINT m_lastMouseDown{0, 0};
    std::vector<MonitorSize> m_monitorSizes;
    float m_desktopScale = 1.0f;
    float m_scaleRatio = 1.0f;
    bool m_destroyRequested = false;
    bool m_destroyScheduled = false;
    bool m_destroyed = false;
    bool m_destroying = false;
    std::vector<CResizableGuiTexture*> m_resizeTextures;
    bool m_transparentFrame = true;
    float m_frameRadius = 8.0f;
    int m_desktopFlags = 0;
};

// The native handle of the dialog's own window, null without one.
HWND GetHwnd(KYRGuiDialog* dialog);
