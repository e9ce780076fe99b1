#include "TrackHeader.h"

#include "TrackViewServices.h"

#include "CTrack.h"

#include "controls/CEditTextPanel.h"
#include "controls/GuiColorPanel.h"
#include "controls/GuiTextPanel.h"
#include "skin/CSkin.h"
#include "skin/ToolkitSettings.h"

#include "imagetools/CImageManager.h"

#include <memory>

namespace
{
constexpr int kHeaderHeight = 50;

struct SharedMeshHolder
{
    bool tried = false;
    juce::Drawable* drawable = nullptr;
    std::unique_ptr<juce::Drawable> owned;
};

SharedMeshHolder& Mesh()
{
    static SharedMeshHolder holder;
    return holder;
}

// Loads "track-header-mesh" once, for every header of the process.
void LoadSharedMesh()
{
    SharedMeshHolder& mesh = Mesh();
    if (mesh.tried)
        return;
    mesh.tried = true;
    TSkinElement element;
    CSkin& skin = GetGlobalSkin();
    if (!skin.IsLoaded() || !skin.GetElement("track-header-mesh", element) || element.path[0] == 0)
        return;
    if (gGuiToolkit.imageManager != nullptr)
    {
        mesh.drawable = gGuiToolkit.imageManager->AddJuceImage(element.path);
        return;
    }
    mesh.owned.reset(CImageManager::LoadDrawableFile(juce::File(juce::String::fromUTF8(element.path))));
    mesh.drawable = mesh.owned.get();
}

bool StartedInTextEditor(const juce::MouseEvent& e)
{
    return dynamic_cast<EditPanelTextEditor*>(e.originalComponent) != nullptr;
}
}

// ---- column container and corner piece ----

TrackHeaderHeader::TrackHeaderHeader(int width, int height)
    : GuiTexturePanel("main background", juce::Colour(), 0, width, height, gGuiToolkit.imageManager, &GetGlobalSkin())
{
    setName("track headers");
    SetName("track headers");
}

TrackHeaderHeader::~TrackHeaderHeader() = default;

bool TrackHeaderHeader::OnMouse(int code, POINT /*point*/, int /*keyFlags*/, const juce::MouseEvent& /*event*/)
{
    if (code == kGuiMouseRightUp)
        if (ITrackViewHost* host = TrackViewHost())
            host->ShowAddTrackMenu();
    return false;
}

CTrackHeaderHeader::CTrackHeaderHeader()
    : CResizableGuiTexture("header-skin", juce::Colour(), 5, 300, 50, gGuiToolkit.imageManager, &GetGlobalSkin())
{
    setName("track header header container");
    SetName("track header header container");
}

CTrackHeaderHeader::~CTrackHeaderHeader() = default;

void CTrackHeaderHeader::paint(juce::Graphics& g) { GuiTexturePanel::paint(g); }

// ---- relaying mouse events ----

namespace
{
// Qualified calls: an override that relays to here must not be called again.
void CallObjectHandler(KYRGuiObject& target, ObjectMouseHandler handler, const juce::MouseEvent& e)
{
    switch (handler)
    {
    case ObjectMouseHandler::move: target.KYRGuiObject::mouseMove(e); break;
    case ObjectMouseHandler::drag: target.KYRGuiObject::mouseDrag(e); break;
    case ObjectMouseHandler::enter: target.KYRGuiObject::mouseEnter(e); break;
    case ObjectMouseHandler::exit: target.KYRGuiObject::mouseExit(e); break;
    case ObjectMouseHandler::down: target.KYRGuiObject::mouseDown(e); break;
    case ObjectMouseHandler::up: target.KYRGuiObject::mouseUp(e); break;
    case ObjectMouseHandler::doubleClick: target.KYRGuiObject::mouseDoubleClick(e); break;
    }
}
}

void RelayMouseEvent(KYRGuiObject& target, const juce::MouseEvent& e, ObjectMouseHandler handler)
{
    const juce::MouseEvent relative = e.getEventRelativeTo(&target);
    const juce::MouseEvent own(relative.source, relative.position, relative.mods, relative.pressure,
                               relative.orientation, relative.rotation, relative.tiltX, relative.tiltY, &target,
                               &target, relative.eventTime, relative.mouseDownPosition, relative.mouseDownTime,
                               relative.getNumberOfClicks(), relative.mouseWasDraggedSinceMouseDown());
    CallObjectHandler(target, handler, own);
}

void RelayMouseEventFlagged(KYRGuiObject& target, bool& forwarding, const juce::MouseEvent& e,
                            ObjectMouseHandler handler)
{
    if (e.originalComponent == &target)
    {
        CallObjectHandler(target, handler, e);
        return;
    }
    forwarding = true;
    RelayMouseEvent(target, e, handler);
    forwarding = false;
}

// ---- header frame ----

CTrackHeaderFrame::CTrackHeaderFrame(CTrack& track, int width) : KYRGuiObject(width, kHeaderHeight)
{
    setName("track header frame");
    SetName("track header frame");
    SetTrack(&track);
    setSize(width, kHeaderHeight);
}

CTrackHeaderFrame::~CTrackHeaderFrame() = default;

void CTrackHeaderFrame::Relay(const juce::MouseEvent& e, ObjectMouseHandler handler,
                              bool pressOrRelease)
{
    if (pressOrRelease && StartedInTextEditor(e))
        return;
    RelayMouseEventFlagged(*this, forwarding, e, handler);
}

void CTrackHeaderFrame::mouseMove(const juce::MouseEvent& e) { Relay(e, ObjectMouseHandler::move, false); }
void CTrackHeaderFrame::mouseDrag(const juce::MouseEvent& e) { Relay(e, ObjectMouseHandler::drag, false); }
void CTrackHeaderFrame::mouseEnter(const juce::MouseEvent& e) { Relay(e, ObjectMouseHandler::enter, false); }
void CTrackHeaderFrame::mouseExit(const juce::MouseEvent& e) { Relay(e, ObjectMouseHandler::exit, false); }
void CTrackHeaderFrame::mouseDown(const juce::MouseEvent& e) { Relay(e, ObjectMouseHandler::down, true); }
void CTrackHeaderFrame::mouseUp(const juce::MouseEvent& e) { Relay(e, ObjectMouseHandler::up, true); }

bool CTrackHeaderFrame::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event)
{
    switch (code)
    {
    case kGuiMouseMove:
    case kGuiMouseExit:
    case kGuiMouseLeftDown:
    case kGuiMouseLeftUp:
        return HandleMouse(*this, code, point, keyFlags, event.mods.isLeftButtonDown());
    default:
        return false;
    }
}

// ---- header panel ----

CTrackHeader::CTrackHeader(CTrack& owner, int width)
    : GuiTexturePanel(gGuiToolkit.imageManager, &GetGlobalSkin(), width, kHeaderHeight),
      CBorderDrawer(CBorderDrawer::kTrackHeader),
      track(owner)
{
    setName("Track Header");
    SetName("Track Header");
    LoadSharedMesh();
}

CTrackHeader::~CTrackHeader() = default;

const juce::Drawable* CTrackHeader::SharedMesh() { return Mesh().drawable; }

void CTrackHeader::SetMeshShown(bool shown)
{
    if (meshShown == shown)
        return;
    meshShown = shown;
    repaint();
}

bool CTrackHeader::IgnoresPressFrom(const juce::MouseEvent& e) const
{
    return StartedInTextEditor(e) || dynamic_cast<GuiColorPanel*>(e.originalComponent) != nullptr;
}

void CTrackHeader::Relay(const juce::MouseEvent& e, ObjectMouseHandler handler)
{
    RelayMouseEventFlagged(*this, forwarding, e, handler);
}

void CTrackHeader::mouseMove(const juce::MouseEvent& e) { Relay(e, ObjectMouseHandler::move); }
void CTrackHeader::mouseDrag(const juce::MouseEvent& e) { Relay(e, ObjectMouseHandler::drag); }
void CTrackHeader::mouseEnter(const juce::MouseEvent& e) { Relay(e, ObjectMouseHandler::enter); }
void CTrackHeader::mouseExit(const juce::MouseEvent& e) { Relay(e, ObjectMouseHandler::exit); }

void CTrackHeader::mouseDown(const juce::MouseEvent& e)
{
    if (!IgnoresPressFrom(e))
        Relay(e, ObjectMouseHandler::down);
}

void CTrackHeader::mouseUp(const juce::MouseEvent& e)
{
    if (!IgnoresPressFrom(e))
        Relay(e, ObjectMouseHandler::up);
}

void CTrackHeader::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (!IgnoresPressFrom(e))
        Relay(e, ObjectMouseHandler::doubleClick);
}

void CTrackHeader::paint(juce::Graphics& g)
{
    GuiTexturePanel::paint(g);
    if (meshShown)
        if (const juce::Drawable* mesh = SharedMesh())
            DrawTiled(mesh, getLocalBounds().toFloat(), 1.0f, g);
    Draw(*this, g);
}

bool CTrackHeader::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& /*event*/)
{
    ITrackViewHost* host = TrackViewHost();
    if (code == kGuiMouseLeftDoubleClick)
    {
        if (host != nullptr && !host->IsDetailsPageShown(2))
        {
            host->ShowDetailsPage(2);
        }
        else
        {
            TrackClickNotice notice;
            notice.keyFlags = keyFlags;
            SendNotification(1021, &notice);
        }
        return true;
    }
    if (code == kGuiMouseRightUp)
    {
        if (host != nullptr)
            host->FocusMainWindow();
        const juce::Point<int> screen = localPointToGlobal(juce::Point<int>(point.x, point.y));
        POINT at{screen.x, screen.y};
        SendNotification(1043, &at);
        return true;
    }
    return false;
}

juce::String CTrackHeader::getTooltip()
{
    if (namePanel == nullptr)
        return {};
    const POINT last = GetLastMousePoint();
    const juce::Rectangle<int> bounds = namePanel->getBounds();
    if (!bounds.contains(last.x, last.y))
        return {};
    if (namePanel->getWidth() >= namePanel->GetTextWidth())
        return {};
    return juce::String::fromUTF8(namePanel->GetText());
}
