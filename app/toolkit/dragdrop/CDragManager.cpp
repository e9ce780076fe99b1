#include "dragdrop/CDragManager.h"

#include "dialogs/DialogControls.h"
#include "display/DisplayHelpers.h"

#include "platform/win32/juce_bridge.h"
#include "skin/CursorManager.h"

namespace
{
CDragManager* gDragManager = nullptr;

// The picture of the dragged thing inside the description window.
class DragPicture : public KYRGuiObject
{
public:
    DragPicture(int width, int height) : KYRGuiObject(width, height) { setInterceptsMouseClicks(false, false); }
    void paint(juce::Graphics& g) override
    {
        if (image.isValid())
            g.drawImage(image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }
    juce::Image image;
};

HWND NativeWindowOf(juce::Component* component)
{
    if (component == nullptr)
        return nullptr;
    if (HWND own = pv::win32::WindowOfComponent(component))
        return own;
    return pv::win32::WindowOfComponent(component->getTopLevelComponent());
}

bool Contains(juce::Component* outer, juce::Component* inner)
{
    return outer != nullptr && inner != nullptr && outer->isParentOf(inner);
}
}

CDragManager* GetDragManager() { return gDragManager; }

CDropDestination::~CDropDestination()
{
    if (gDragManager != nullptr)
        gDragManager->RemoveDestination(this);
}

DragDescriptionWindow::DragDescriptionWindow() : KYRGuiWindow("drag description window") {}

CDragManager::CDragManager()
{
    gDragManager = this;
    m_finder = [](juce::Point<int> point) { return juce::Desktop::getInstance().findComponentAt(point); };
}

CDragManager::~CDragManager()
{
    DeleteDescriptionContent();
    m_window.reset();
    if (gDragManager == this)
        gDragManager = nullptr;
    m_destinations.RemoveAll();
}

void CDragManager::CreateDescriptionWindow(HINSTANCE module, HWND parent)
{
    m_window = std::make_unique<DragDescriptionWindow>();
    m_window->Initialize(module, parent, 100, 10, static_cast<int>(0x8E000000u), false, false);
    m_window->setWantsKeyboardFocus(false);
    m_window->setInterceptsMouseClicks(false, false);
    if (HWND handle = m_window->GetHwnd())
        ::EnableWindow(handle, FALSE);
    m_window->setVisible(false);
}

void CDragManager::AddDestination(CDropDestination* destination)
{
    if (destination != nullptr && m_destinations.MemberIndex(destination, 0) < 0)
        m_destinations.AppendToTail(destination, 0);
}

void CDragManager::RemoveDestination(CDropDestination* destination)
{
    if (m_current == destination)
        m_current = nullptr;
    m_destinations.Remove(destination, 0);
}

void CDragManager::Tell(CDropDestination* destination, POINT point, int kind)
{
    m_acceptingCalls = false;
    const bool allowed = destination->OnDragEvent(point, m_source, kind);
    m_acceptingCalls = true;
    if (kind != kDragLeave)
        m_dropAllowed = allowed;
}

CDropDestination* CDragManager::ChooseDestination(POINT point)
{
    juce::Component* c = m_finder ? m_finder({point.x, point.y}) : nullptr;
    const HWND e = (m_queries != nullptr && c != nullptr) ? m_queries->HostedEditorWindow(c) : nullptr;
    const int kind = m_source != nullptr ? m_source->m_dragKind : 0;
    CDropDestination* choice = nullptr;
    for (int i = m_destinations.NumNodes() - 1; i >= 0; --i)
    {
        auto* destination = static_cast<CDropDestination*>(m_destinations.Index(i));
        if (destination == nullptr)
            continue;
        juce::Component* d = destination->GetDropComponent();
        if (d == nullptr || !destination->AcceptsDragKind(kind))
            continue;
        RECT rect{};
        destination->GetDropRect(&rect);
        if (!PtInRect(&rect, point))
            continue;
        const HWND s = m_queries != nullptr ? m_queries->SamplerWindow(d) : nullptr;
        const bool hostedEditor = s != nullptr && s == e;
        if (choice == nullptr)
        {
            auto* asComponent = dynamic_cast<juce::Component*>(destination);
            if (c == nullptr || c == d || Contains(d, c) || Contains(c, d) || hostedEditor || Contains(asComponent, c))
                choice = destination;
            continue;
        }
        if (hostedEditor || d == c)
        {
            choice = destination;
            continue;
        }
        if (!Contains(c, d))
            continue;
        auto* previous = dynamic_cast<juce::Component*>(choice);
        if (Contains(previous, d))
        {
            choice = destination;
            continue;
        }
        const HWND under = WindowFromPoint(point);
        const HWND native = NativeWindowOf(d);
        if (native != nullptr && (under == native || IsChild(native, under)))
            choice = destination;
    }
    return choice;
}

void CDragManager::TrackDrag(CDraggable* source, POINT point, int step)
{
    if (!m_acceptingCalls)
        return;
    m_source = source;
    if (auto* object = dynamic_cast<KYRGuiObject*>(source))
    {
        if (step == 1)
            object->SetSettled(false);
        else if (step == 3)
            object->SetSettled(true);
    }
    if (m_window != nullptr && m_window->isVisible())
        m_window->Move(point.x + m_offset.x, point.y + m_offset.y);

    CDropDestination* choice = ChooseDestination(point);
    if (step == 1)
        m_current = nullptr;
    bool changed = step == 1;
    if (choice != m_current)
    {
        if (m_current != nullptr)
        {
            CDropDestination* old = m_current;
            m_current = nullptr;
            Tell(old, point, kDragLeave);
        }
        changed = true;
    }
    int kind;
    if (step == 3)
    {
        kind = kDragDrop;
        if (m_window != nullptr)
            m_window->setVisible(false);
    }
    else
    {
        kind = changed ? kDragEnter : kDragOver;
    }
    m_lastStep = step;
    if (choice != nullptr)
    {
        m_current = choice;
        Tell(choice, point, kind);
    }
    else
    {
        m_dropAllowed = false;
    }
    if (step == 3)
        ResetDrag();
}

HCURSOR CDragManager::GetDragCursor()
{
    return GetCursorManager().GetCursor(m_current != nullptr && m_dropAllowed ? kDragCursorId : kNoDragCursorId);
}

void CDragManager::DeleteDescriptionContent()
{
    for (KYRGuiObject** part : {&m_picture, &m_labelText, &m_labelBackground})
    {
        if (*part != nullptr)
        {
            if (KYRGuiObject* parent = (*part)->GetParent())
                parent->RemoveChild(*part, true);
            delete *part;
            *part = nullptr;
        }
    }
}

void CDragManager::ResetDrag()
{
    m_source = nullptr;
    m_current = nullptr;
    m_lastStep = 0;
    DeleteDescriptionContent();
    if (m_window != nullptr)
        m_window->setVisible(false);
}

void CDragManager::ShowDescriptionWindow(bool show)
{
    if (m_window == nullptr)
        return;
    m_window->setVisible(show);
    if (show)
        m_window->toFront(false);
}

void CDragManager::ShowDragImage(KYRGuiWindowBase* window, RECT rect, double scale, bool showNow)
{
    if (m_window == nullptr)
        return;
    const int width = static_cast<int>((rect.right - rect.left) * scale);
    const int height = static_cast<int>((rect.bottom - rect.top) * scale);
    m_window->Resize(width, height);
    DeleteDescriptionContent();
    auto* picture = new DragPicture(std::max(1, width), std::max(1, height));
    if (window != nullptr && rect.left >= 0 && rect.right >= 0)
        picture->image = window->CreateSnapshot(RECTToRectangle(rect));
    m_picture = picture;
    m_offset = {15, 15};
    m_window->AddChild(m_picture, 0, 0);
    if (showNow)
    {
        m_window->setAlwaysOnTop(true);
        m_window->setVisible(true);
    }
}

void CDragManager::ShowDragLabel(const char* text, bool showNow)
{
    if (m_window == nullptr)
        return;
    m_window->Resize(120, 20);
    DeleteDescriptionContent();
    m_offset = {15, 15};
    if (GuiControlFactory* factory = GetGuiControlFactory())
    {
        m_labelBackground = factory->CreateColourPanel(120, 20, juce::Colours::white, 1.0f, juce::Colours::black);
        if (m_labelBackground != nullptr)
        {
            m_labelBackground->SetBorder(1, 1.0f, juce::Colours::black, juce::Colour(0x00000000));
            m_labelBackground->setWantsKeyboardFocus(false);
            m_labelBackground->setInterceptsMouseClicks(false, false);
            m_window->AddChild(m_labelBackground, 0, 0);
            m_labelText = factory->CreateTextPanel(116, 116, 20, 0x000000, 0x000000, text, 0x8824);
            if (m_labelText != nullptr)
            {
                m_labelText->SetTransparent(true);
                m_labelText->setWantsKeyboardFocus(false);
                m_labelText->setInterceptsMouseClicks(false, false);
                m_labelBackground->AddChild(m_labelText, 4, 0);
            }
        }
    }
    if (showNow)
    {
        m_window->setVisible(true);
        m_window->toFront(false);
    }
}
