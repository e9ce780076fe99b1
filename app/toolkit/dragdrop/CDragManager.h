// The program's own drag and drop: drag sources (CDraggable), destinations
// that register themselves (CDropDestination), and the one drag manager that
// on every step finds the destination under the mouse, tells destinations
// when the drag enters, moves over, leaves or drops on them, chooses the drag
// cursor and shows a small window beside the mouse with a picture of the
// dragged thing or a label. Message thread only.
#pragma once

#include "object/KYRGuiObject.h"
#include "utilities/CMyArrayList.h"
#include "windows/KYRGuiWindow.h"

class KYRGuiWindowBase;

// Event kinds of CDropDestination::OnDragEvent.
constexpr int kDragEnter = 1;
constexpr int kDragOver = 2;
constexpr int kDragLeave = 3;
constexpr int kDragDrop = 4;

// Cursor ids of the cursor manager for the drag.
constexpr int kDragCursorId = 5;
constexpr int kNoDragCursorId = 15;

class CDraggable
{
public:
    virtual ~CDraggable() = default;
    int m_dragKind = 0;
};

class CDropDestination
{
public:
    // Unregisters the destination from the drag manager.
    virtual ~CDropDestination();
    virtual bool OnDragEvent(POINT screenPoint, CDraggable* source, int kind) = 0;
    virtual void GetDropRect(RECT* rect) = 0;
    virtual juce::Component* GetDropComponent() = 0;
    virtual bool AcceptsDragKind(int kind) { return true; }
};

// The small window beside the mouse during a drag.
class DragDescriptionWindow : public KYRGuiWindow
{
public:
    DragDescriptionWindow();
    int getDesktopWindowStyleFlags() const override { return 0x20000406; }
    int GetStyleOverride() const override { return 0x20000406; }
};

// Which native window a drag's target really is, where other subsystems host
// one kind of window inside another: the effect editor that an effect dialog
// hosts, and the sampler windows.
class DragWindowQueries
{
public:
    virtual ~DragWindowQueries() = default;
    // The native window of the editor an effect dialog hosts, when the
    // component is the client area of such a dialog; null otherwise.
    virtual HWND HostedEditorWindow(juce::Component* componentUnderMouse) = 0;
    // The native window of a sampler interface that is a destination's drop
    // component; null otherwise.
    virtual HWND SamplerWindow(juce::Component* dropComponent) = 0;
};

class CDragManager
{
public:
    CDragManager();
    virtual ~CDragManager();

    // Creates the description window (start-up, with the main window's handle as parent).
    void CreateDescriptionWindow(HINSTANCE module, HWND parent);

    void AddDestination(CDropDestination* destination);
    void RemoveDestination(CDropDestination* destination);

    // Step 1 start, 2 move, 3 end.
    void TrackDrag(CDraggable* source, POINT screenPoint, int step);
    HCURSOR GetDragCursor();
    void ResetDrag();
    void ShowDescriptionWindow(bool show);
    void ShowDragImage(KYRGuiWindowBase* window, RECT rect, double scale, bool showNow);
    void ShowDragLabel(const char* text, bool showNow);

    void SetWindowQueries(DragWindowQueries* queries) { m_queries = queries; }
    // Finds the component at a screen point (the desktop's by default; tests replace it).
    void SetComponentFinder(std::function<juce::Component*(juce::Point<int>)> finder) { m_finder = std::move(finder); }

    CDropDestination* GetCurrentDestination() const { return m_current; }
    CDraggable* GetSource() const { return m_source; }
    int GetLastStep() const { return m_lastStep; }
    bool IsDropAllowed() const { return m_dropAllowed; }
    DragDescriptionWindow* GetDescriptionWindow() const { return m_window.get(); }
    KYRGuiObject* GetDragPicture() const { return m_picture; }
    KYRGuiObject* GetLabelText() const { return m_labelText; }
    KYRGuiObject* GetLabelBackground() const { return m_labelBackground; }
    POINT GetWindowOffset() const { return m_offset; }
    int NumDestinations() const { return m_destinations.NumNodes(); }

private:
    CDropDestination* ChooseDestination(POINT point);
    void Tell(CDropDestination* destination, POINT point, int kind);
    void DeleteDescriptionContent();

    CMyArrayList m_destinations{10};
    CDropDestination* m_current = nullptr;
    CDraggable* m_source = nullptr;
    int m_lastStep = 0;
    bool m_dropAllowed = false;
    bool m_acceptingCalls = true;
    std::unique_ptr<DragDescriptionWindow> m_window;
    KYRGuiObject* m_picture = nullptr;
    KYRGuiObject* m_labelText = nullptr;
    KYRGuiObject* m_labelBackground = nullptr;
    POINT m_offset{15, 15};
    DragWindowQueries* m_queries = nullptr;
    std::function<juce::Component*(juce::Point<int>)> m_finder;
};

// The program's drag manager (null before start-up made it and after it is gone).
CDragManager* GetDragManager();
