// The plug-in's editor in the host program: a borderless container window that
// sits inside the engine's window object (child mode) or floats over the
// engine's effect dialog and follows it (overlay mode), and the editor and
// window commands of the engine. Everything here runs on the message thread.
#include "Vst3HostApplication.h"
#include "Vst3HostEditorWindow.h"

#include <X11/Xlib.h>

#include <cstdio>

using namespace vst3shell;

namespace
{
// A window of the engine that is gone (its window object re-made, its process
// ended) must not end this program.
int IgnoreXErrors(::Display*, XErrorEvent* e)
{
    std::fprintf(stderr, "X error %d (request %d) ignored\n", e ? e->error_code : 0, e ? e->request_code : 0);
    return 0;
}

::Display* XDisplay()
{
    static ::Display* display = XOpenDisplay(nullptr);
    return display;
}

bool IsLiveWindow(std::uint64_t window)
{
    ::Display* d = XDisplay();
    XWindowAttributes a;
    return d && window && XGetWindowAttributes(d, static_cast<::Window>(window), &a) != 0;
}
} // namespace

void Vst3HostApplication::ReportEditorSize(int w, int h)
{
    Frame f;
    f.Begin(PluginSizeChanged, 8);
    f.AppendInt32(w);
    f.AppendInt32(h);
    if (SendNotification(f))
        std::fprintf(stderr, "childBoundsChanged: w %d, h %d\n", w, h);
}

void Vst3HostApplication::ReportFocus()
{
    if (!mPluginWindow)
        return;
    Frame f;
    f.Begin(mPluginWindow->hasKeyboardFocus(true) ? PluginGainedFocus : PluginLostFocus);
    SendNotification(f);
}

bool Vst3HostApplication::CreateEditor(bool sendReply)
{
    if (!mVST3 || !mVST3->hasEditor())
    {
        if (sendReply)
            ReplyCode(CreateEditorFailed);
        return false;
    }
    juce::AudioProcessorEditor* editor = nullptr;
    try
    {
        editor = mVST3->createEditorIfNeeded();
    }
    catch (const char* text)
    {
        std::fprintf(stderr, "CreateEditor: VST3 Exception {%s} caught in call to createEditorIfNeeded\n", text);
        if (sendReply)
            ReplyCode(CreateEditorFailed);
        return false;
    }
    catch (...)
    {
        std::fprintf(stderr, "CreateEditor: VST3 Unknown Exception caught in call to createEditorIfNeeded\n");
        if (sendReply)
            ReplyCode(CreateEditorFailed);
        return false;
    }
    if (editor != mEditor.get())
    {
        if (mPluginWindow)
            mPluginWindow->clearContentComponent();
        mEditor.reset(editor);
    }
    if (mEditor)
    {
        mEditor->setVisible(false);
        mEditor->setResizable(false, false);
    }
    if (sendReply)
    {
        Frame r;
        r.Begin(CreateEditorSucceeded, 8);
        if (mEditor)
            r.AppendInt64(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(mEditor->getWindowHandle())));
        Reply(r);
    }
    return true;
}

// Child mode: inside the engine's window object; overlay mode: a top-level window of its own.
void* Vst3HostApplication::ContainerParent() const
{
    return mOverlayMode == 0 && IsLiveWindow(mZOrderAnchorWindow)
               ? reinterpret_cast<void*>(static_cast<std::uintptr_t>(mZOrderAnchorWindow))
               : nullptr;
}

bool Vst3HostApplication::ShowGUI()
{
    XSetErrorHandler(&IgnoreXErrors);
    if (!mVST3 || !HasEditorMuted() || !CreateEditor(false) || !mEditor)
        return false;
    void* nativeParent = ContainerParent();
    mEditor->setVisible(true);
    if (mPluginWindow)
    {
        mPluginWindow->removeFromDesktop();
        mPluginWindow->setVisible(false);
        mPluginWindow->styleFlags = kStyleFlags;
        mPluginWindow->addToDesktop(kStyleFlags, nativeParent);
        mPluginWindow->setContentNonOwned(mEditor.get(), true);
    }
    else
        mPluginWindow = std::make_unique<PluginWindow>(*mEditor, *this, nativeParent);
    mContainerHandle = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(mPluginWindow->getWindowHandle()));
    mEditorHandle = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(mEditor->getWindowHandle()));
    mPluginWindow->setVisible(false);
    mPluginWindow->keepPosition = mOverlayMode == 0;
    if (auto* peer = mPluginWindow->getPeer())
        peer->setTitle("VST3Shell editor container");
    if (mOverlayMode != 0)
    {
        UpdateContainerPosition();
        PlaceAboveAnchor();
    }
    return true;
}

void Vst3HostApplication::DeleteEditor()
{
    if (!mEditor)
        return;
    if (mPluginWindow)
        mPluginWindow->clearContentComponent();
    mEditor->removeFromDesktop();
    mEditor.reset();
    mEditorHandle = 0;
}

void Vst3HostApplication::UpdateContainerPosition()
{
    if (!mPluginWindow)
        return;
    ::Display* d = XDisplay();
    if (d && mContainerHandle && IsLiveWindow(mParentWindow))
    {
        int x = 0, y = 0;
        ::Window child = 0;
        if (XTranslateCoordinates(d, static_cast<::Window>(mParentWindow), DefaultRootWindow(d), 0, 0, &x, &y,
                                  &child))
            mPluginWindow->setTopLeftPosition(x, y);
    }
    if (!mShownOnce)
    {
        mPluginWindow->setVisible(true);
        mShownOnce = true;
    }
    PlaceAboveAnchor();
}

void Vst3HostApplication::PlaceAboveAnchor()
{
    ::Display* d = XDisplay();
    if (!d || !mContainerHandle || !IsLiveWindow(mZOrderAnchorWindow) || mOverlayMode == 0)
        return;
    // Only a top-level container is restacked; inside the engine's window it is the only child.
    XRaiseWindow(d, static_cast<::Window>(mContainerHandle));
    XFlush(d);
}

void Vst3HostApplication::UpdateContainerZOrder(int capture, int foreground, std::uint64_t window)
{
    if (!mContainerHandle || !mZOrderAnchorWindow)
        return;
    PlaceAboveAnchor();
    (void)capture;
    if (foreground != 0 && mPluginWindow)
        mPluginWindow->toFront(window == 0);
}

// Editor commands; true when the frame was one of them.
bool Vst3HostApplication::HandleEditorMessage(Frame& f)
{
    const std::int32_t code = f.GetCode();
    std::int32_t v[4] = {};
    float factor = 0.0f;
    switch (code)
    {
    case ShowGui:
    {
        std::int64_t parent = 0, anchor = 0, fourth = 0;
        std::int32_t overlay = 0;
        if (!f.ReadInt64(parent) || !f.ReadInt64(anchor) || !f.ReadInt32(overlay) || !f.ReadInt64(fourth))
        {
            ReplyCode(ShowGuiFailure);
            return true;
        }
        RunOnMessageThread([&] {
            mParentWindow = static_cast<std::uint64_t>(parent);
            mZOrderAnchorWindow = static_cast<std::uint64_t>(anchor);
            mOverlayMode = overlay;
            mFourthValue = static_cast<std::uint64_t>(fourth);
            if (!ShowGUI())
            {
                std::fprintf(stderr, "ShowGUI failed\n");
                ReplyCode(ShowGuiFailure);
                return;
            }
            Frame r;
            r.Begin(ShowGui, 16);
            r.AppendInt64(static_cast<std::int64_t>(mContainerHandle));
            r.AppendInt64(static_cast<std::int64_t>(mEditorHandle));
            Reply(r);
        });
        return true;
    }
    case UpdateZOrder:
    {
        std::int64_t window = 0;
        if (!f.ReadInt32(v[0]) || !f.ReadInt32(v[1]) || !f.ReadInt64(window))
            return true;
        RunOnMessageThread([&] { UpdateContainerZOrder(v[0], v[1], static_cast<std::uint64_t>(window)); });
        return true;
    }
    case SetEditorScaleFactor:
    case SetHostScaleFactor:
        if (!f.ReadFloat(factor))
            return true;
        break;
    case SendSizeNotification:
        for (auto& x : v)
            if (!f.ReadInt32(x))
                return true;
        break;
    case SetTopLeftPosition:
    case SetEditorSize:
    case ParentDlgMoved:
        if (!f.ReadInt32(v[0]) || !f.ReadInt32(v[1]))
        {
            if (code == SetTopLeftPosition)
                ReplyCode(SetTopLeftPosition);
            return true;
        }
        break;
    case BringToFront:
    case vst3shell::SetVisible:
    case WdoMessage:
        f.ReadInt32(v[0]);
        break;
    case HasGui:
    case TakeFocus:
    case HideGui:
    case UnhideGui:
    case Disable:
    case Enable:
    case GetX:
    case GetY:
    case GetWidth:
    case GetHeight:
    case GetEditorWdoBounds:
    case GetContainerWdoBounds:
    case UpdatePosition:
    case EffectDialogClosing:
    case vst3shell::CreateEditor:
    case DeleteAudioProcessorEditor:
        break;
    default:
        return false;
    }
    RunOnMessageThread([&] { EditorCommand(code, v, factor); });
    return true;
}

void Vst3HostApplication::EditorCommand(std::int32_t code, const std::int32_t* v, float factor)
{
    PluginWindow* window = mPluginWindow.get();
    juce::AudioProcessorEditor* editor = mEditor.get();
    const bool overlay = mOverlayMode != 0;
    auto replyRect = [&](juce::Rectangle<int> r) {
        Frame out;
        out.Begin(code, 16);
        out.AppendInt32(r.getX());
        out.AppendInt32(r.getY());
        out.AppendInt32(r.getWidth());
        out.AppendInt32(r.getHeight());
        Reply(out);
    };
    switch (code)
    {
    case HasGui: ReplyInt(code, HasEditorMuted() ? 1 : 0); break;
    case vst3shell::CreateEditor: CreateEditor(true); break;
    case DeleteAudioProcessorEditor:
        DeleteEditor();
        ReplyCode(DeleteAudioProcessorEditor);
        break;
    case BringToFront:
        if (window)
            window->toFront(v[0] != 0);
        else if (editor)
            editor->toFront(v[0] != 0);
        ReplyInt(code, window || editor ? 1 : 0);
        break;
    case TakeFocus:
        if (editor)
            editor->toFront(true);
        break;
    case vst3shell::SetVisible:
        if (window)
        {
            if (window->getPeer() == nullptr)
            {
                window->styleFlags = kStyleFlags;
                window->addToDesktop(kStyleFlags, ContainerParent());
            }
            window->setVisible(v[0] != 0);
        }
        if (editor)
            editor->setVisible(v[0] != 0);
        break;
    case HideGui:
    case UnhideGui:
        if (overlay && window)
            window->setVisible(code == UnhideGui);
        break;
    case Disable:
    case Enable:
        if (overlay && window)
            window->setEnabled(code == Enable);
        break;
    case GetX: ReplyInt(code, editor ? editor->getX() : 0); break;
    case GetY: ReplyInt(code, editor ? editor->getY() : 0); break;
    case GetWidth: ReplyInt(code, editor ? editor->getWidth() : 0); break;
    case GetHeight: ReplyInt(code, editor ? editor->getHeight() : 0); break;
    case GetEditorWdoBounds: replyRect(editor ? editor->getBounds() : juce::Rectangle<int>()); break;
    case GetContainerWdoBounds: replyRect(window ? window->getBounds() : juce::Rectangle<int>()); break;
    case SetTopLeftPosition:
        if (!overlay && editor)
        {
            if (window)
            {
                window->setTopLeftPosition(v[0], v[1]);
                window->topLeftX = v[0];
                window->topLeftY = v[1];
                editor->setTopLeftPosition(0, 0);
            }
            else
                editor->setTopLeftPosition(v[0], v[1]);
        }
        ReplyCode(SetTopLeftPosition);
        break;
    case SetEditorSize:
        if (editor)
            editor->setSize(v[0], v[1]);
        break;
    case SendSizeNotification:
        if (editor)
            editor->setBoundsConstrained({v[0], v[1], v[2], v[3]});
        break;
    case SetEditorScaleFactor:
        mEditorScaleFactor = factor;
        if (editor && factor > 0.0f)
            editor->setScaleFactor(factor);
        break;
    case SetHostScaleFactor:
        if (editor)
            editor->setScaleFactor(factor);
        break;
    case ParentDlgMoved:
        UpdateContainerPosition();
        PlaceAboveAnchor();
        break;
    case UpdatePosition:
        if (overlay)
            UpdateContainerPosition();
        break;
    case WdoMessage:
        UpdateContainerPosition();
        PlaceAboveAnchor();
        break;
    case EffectDialogClosing:
        if (window)
            window->removeFromDesktop();
        break;
    default: break;
    }
}
