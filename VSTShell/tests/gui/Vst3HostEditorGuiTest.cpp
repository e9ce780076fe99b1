// Editors of plug-ins in the host programs, on a real X server: a VST 3
// editor opens in the host program's container window, which sits inside the
// engine's window object (the engine reads its bounds, shows, hides and sizes
// it, and hears its size); a VST 2 editor opens in the bridge's window inside
// the engine's editor window.
#include "platform/win32/juce_bridge.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/plugins/CVstPlugInInventory.h"
#include "tonehub/plugins/VstAbi.h"
#include "tonehub/plugins/shell/ShellHostProcesses.h"
#include "tonehub/plugins/shell/VST3ShellHost.h"
#include "tonehub/plugins/shell/VST3ShellHostWrapper.h"
#include "utilities/Observer.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace
{
class SizeNotices : public Observer
{
public:
    void Notify(int message, void* data, Observable*) override
    {
        if (message != 60 || data == nullptr)
            return;
        ++count;
        width = static_cast<const std::int32_t*>(data)[0];
        height = static_cast<const std::int32_t*>(data)[1];
    }
    void NotificationsWanted(Observable* from) override { from->RegisterObservations(this, 60, -1); }
    int count = 0, width = 0, height = 0;
};

juce::PluginDescription TestGain()
{
    juce::OwnedArray<juce::PluginDescription> found;
    juce::VST3PluginFormat format;
    format.findAllTypesForFile(found, TESTGAIN_VST3);
    return found.isEmpty() ? juce::PluginDescription() : *found[0];
}

bool PumpUntil(const std::function<bool()>& done, int ms)
{
    for (int waited = 0; waited < ms; waited += 20)
    {
        if (done())
            return true;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    return done();
}

// The X windows directly inside window.
std::vector<::Window> ChildrenOf(::Display* d, ::Window window)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    std::vector<::Window> out;
    if (XQueryTree(d, window, &root, &parent, &children, &n) && children)
    {
        out.assign(children, children + n);
        XFree(children);
    }
    return out;
}

class Vst3HostEditorGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::setenv("PALAVEEN_AUDIO", "null", 1);
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "needs an X server (run under xvfb-run)";
        mixer = std::make_unique<CPCMMixer>(nullptr, true);
        const juce::PluginDescription description = TestGain();
        ASSERT_TRUE(description.fileOrIdentifier.isNotEmpty()) << "test plug-in not found";
        GUID guid{};
        guid.Data1 = static_cast<DWORD>(description.deprecatedUid);
        effect.reset(ShellHostProcesses::Instance().CreateVST3(guid, description, 48000));
        wrapper = dynamic_cast<VST3ShellHostWrapper*>(effect.get());
        ASSERT_NE(wrapper, nullptr);
        wrapper->AddObserver(&sizes);
        dialog = std::make_unique<juce::DocumentWindow>("Effect", juce::Colours::darkgrey, 0, true);
        dialog->setUsingNativeTitleBar(false);
        dialog->setBounds(40, 40, 700, 500);
        dialog->setVisible(true);
        parent = pv::win32::WrapComponent(*dialog, nullptr, nullptr, 0);
    }
    void TearDown() override
    {
        if (wrapper)
            wrapper->RemoveObserver(&sizes);
        effect.reset();
        dialog.reset();
        mixer.reset();
        if (display)
            XCloseDisplay(display);
    }
    void Screenshot(const char* name, std::uint64_t window)
    {
        const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile("test-output/vstshell");
        out.createDirectory();
        const juce::String command = "/usr/bin/import -window " + juce::String(static_cast<juce::int64>(window)) + " " +
                                     out.getChildFile(name).getFullPathName().quoted();
        EXPECT_EQ(std::system(command.toRawUTF8()), 0) << command;
    }

    ::Display* display = nullptr;
    std::unique_ptr<CPCMMixer> mixer;
    std::unique_ptr<CAudioEffectV3> effect;
    VST3ShellHostWrapper* wrapper = nullptr;
    std::unique_ptr<juce::DocumentWindow> dialog;
    HWND parent = nullptr;
    SizeNotices sizes;
};
} // namespace

TEST_F(Vst3HostEditorGuiTest, EditorOpensInTheHostProgramInsideTheEngineWindow)
{
    ASSERT_TRUE(wrapper->HasGUI());
    HWND shown = wrapper->ShowGUI(parent);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(wrapper->isActive());
    const std::uint64_t container = wrapper->GetPluginContainerHWND();
    ASSERT_NE(container, 0u) << "the host program names its container window";
    juce::Component* windowObject = pv::win32::ComponentOfWindow(shown);
    ASSERT_NE(windowObject, nullptr);
    const auto engineWindow = reinterpret_cast<::Window>(windowObject->getWindowHandle());
    ASSERT_NE(engineWindow, 0u);

    // The container is a window of the host program placed inside the engine's window object.
    EXPECT_TRUE(PumpUntil(
        [&] {
            for (::Window w : ChildrenOf(display, engineWindow))
                if (w == static_cast<::Window>(container))
                    return true;
            return false;
        },
        3000))
        << "container " << container << " is not inside the engine's window " << engineWindow;

    // Hidden until shown; shown on command.
    XWindowAttributes a{};
    wrapper->SetVisible(true);
    EXPECT_TRUE(PumpUntil(
        [&] {
            return XGetWindowAttributes(display, static_cast<::Window>(container), &a) && a.map_state == IsViewable;
        },
        3000));
    const juce::Rectangle<int> editor = wrapper->GetEditorWdoBounds();
    EXPECT_GT(editor.getWidth(), 0);
    EXPECT_GT(editor.getHeight(), 0);
    EXPECT_EQ(wrapper->GetEditorWdoWidth(), editor.getWidth());
    EXPECT_EQ(wrapper->GetContainerWdoBounds().getWidth(), editor.getWidth()) << "the container fits the editor";
    Screenshot("vst3host-editor.png", container);

    // A new size from the engine: the editor takes it and the host program reports it back (notification 60).
    wrapper->ResizeEditor(520, 330);
    EXPECT_TRUE(PumpUntil([&] { return sizes.width == 520 && sizes.height == 330; }, 3000))
        << "last size heard " << sizes.width << " x " << sizes.height;
    EXPECT_EQ(wrapper->GetEditorWdoBounds().getWidth(), 520);

    // Hidden on command, and the editor deleted: the container stays, empty.
    wrapper->SetVisible(false);
    EXPECT_TRUE(PumpUntil(
        [&] {
            return XGetWindowAttributes(display, static_cast<::Window>(container), &a) && a.map_state != IsViewable;
        },
        3000));
    wrapper->DeleteAudioProcessorEditor();
    EXPECT_EQ(wrapper->GetEditorWdoWidth(), 0);
    EXPECT_EQ(wrapper->GetShellHost()->GetPluginWindow(), 0u);

}

TEST_F(Vst3HostEditorGuiTest, EditorShownAgainAfterItWasDeleted)
{
    ASSERT_NE(wrapper->ShowGUI(parent), nullptr);
    wrapper->DeleteAudioProcessorEditor();
    // Shown again: a new editor in the container, put back inside the engine's
    // window object (both are new X windows once taken off the desktop).
    HWND again = wrapper->ShowGUI(parent);
    ASSERT_NE(again, nullptr);
    const auto engineWindow2 = reinterpret_cast<::Window>(pv::win32::ComponentOfWindow(again)->getWindowHandle());
    const std::uint64_t container2 = wrapper->GetPluginContainerHWND();
    EXPECT_TRUE(PumpUntil(
        [&] {
            for (::Window w : ChildrenOf(display, engineWindow2))
                if (w == static_cast<::Window>(container2))
                    return true;
            return false;
        },
        3000));
    EXPECT_GT(wrapper->GetEditorWdoWidth(), 0);
}

// Overlay mode: the container is a top-level window of the host program, not a
// child of the engine's window, placed over the engine's dialog.
TEST_F(Vst3HostEditorGuiTest, OverlayEditorIsATopLevelWindowOverTheDialog)
{
    HWND shown = wrapper->ShowGUI(parent, 1, nullptr);
    ASSERT_NE(shown, nullptr);
    const auto container = static_cast<::Window>(wrapper->GetPluginContainerHWND());
    ASSERT_NE(container, 0u);
    const auto engineWindow = reinterpret_cast<::Window>(pv::win32::ComponentOfWindow(shown)->getWindowHandle());
    wrapper->SetVisible(true);
    XWindowAttributes a{};
    EXPECT_TRUE(PumpUntil(
        [&] { return XGetWindowAttributes(display, container, &a) && a.map_state == IsViewable; }, 3000));
    for (::Window w : ChildrenOf(display, engineWindow))
        EXPECT_NE(w, container) << "an overlay container is not inside the engine's window";
    ::Window root = 0, xparent = 0, *children = nullptr;
    unsigned n = 0;
    ASSERT_TRUE(XQueryTree(display, container, &root, &xparent, &children, &n));
    if (children)
        XFree(children);
    EXPECT_EQ(xparent, root) << "a top-level window (no window manager under Xvfb)";

    // Placed at the dialog's top left on the screen.
    const auto dialogWindow = reinterpret_cast<::Window>(dialog->getWindowHandle());
    int dx = -1, dy = -1, cx = -2, cy = -2;
    ::Window child = 0;
    EXPECT_TRUE(PumpUntil(
        [&] {
            XTranslateCoordinates(display, dialogWindow, root, 0, 0, &dx, &dy, &child);
            XTranslateCoordinates(display, container, root, 0, 0, &cx, &cy, &child);
            return dx == cx && dy == cy;
        },
        3000))
        << "dialog at " << dx << "," << dy << ", container at " << cx << "," << cy;
    wrapper->DeleteAudioProcessorEditor();
}

TEST_F(Vst3HostEditorGuiTest, WindowCommandsAnswerNeutrallyWithoutAnEditor)
{
    EXPECT_FALSE(wrapper->BringToFront(true)) << "no editor and no container yet";
    EXPECT_TRUE(wrapper->GetEditorWdoBounds().isEmpty());
    EXPECT_TRUE(wrapper->GetContainerWdoBounds().isEmpty());
    EXPECT_EQ(wrapper->GetEditorWdoX(), 0);
    EXPECT_EQ(wrapper->GetEditorWdoHeight(), 0);
    // The position command is answered whether or not anything moves.
    wrapper->SetEditorWdoTopLeftPosition(100, 50, false);
    EXPECT_TRUE(wrapper->IsShellProcessRunning());
}

// A VST 2 plug-in's editor through the bridge: the bridge opens an X11 window
// inside the engine's editor window and the plug-in draws its editor there.
TEST_F(Vst3HostEditorGuiTest, BridgedVst2EditorOpensInsideTheEngineWindow)
{
    // An LSP plug-in: its editor draws with cairo on plain X11 (no OpenGL needed on Xvfb).
    const char* hall = "/usr/lib/vst/lsp-plugins/para-equalizer-x16-stereo.so";
    ASSERT_TRUE(juce::File(hall).existsAsFile()) << "lsp-plugins-vst is not installed";
    void* host = nullptr;
    vst2::AEffect* e =
        ShellHostProcesses::Instance().OpenVST2(false, false, hall, GUID{}, &CVstPlugInInventory::audioMaster, &host);
    ASSERT_NE(e, nullptr);
    if ((e->flags & vst2::effFlagsHasEditor) == 0)
    {
        ShellHostProcesses::Instance().ReleaseVST2(host, false);
        GTEST_SKIP() << "this build of the plug-in has no editor";
    }
    const auto engineWindow = reinterpret_cast<::Window>(dialog->getWindowHandle());
    ASSERT_NE(engineWindow, 0u);
    const std::size_t before = ChildrenOf(display, engineWindow).size();
    e->dispatcher(e, vst2::effEditOpen, 0, 0, reinterpret_cast<void*>(engineWindow), 0.0f);
    ::Window bridgeWindow = 0;
    EXPECT_TRUE(PumpUntil(
        [&] {
            e->dispatcher(e, vst2::effEditIdle, 0, 0, nullptr, 0.0f);
            const auto now = ChildrenOf(display, engineWindow);
            if (now.size() > before)
                bridgeWindow = now.back();
            return bridgeWindow != 0;
        },
        5000))
        << "no window of the bridge inside the engine's window";
    vst2::ERect* rect = nullptr;
    e->dispatcher(e, vst2::effEditGetRect, 0, 0, &rect, 0.0f);
    ASSERT_NE(rect, nullptr);
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(display, bridgeWindow, &a));
    EXPECT_EQ(a.width, rect->right - rect->left) << "the bridge's window takes the editor's size";
    EXPECT_EQ(a.height, rect->bottom - rect->top);
    for (int i = 0; i < 10; ++i)
    {
        e->dispatcher(e, vst2::effEditIdle, 0, 0, nullptr, 0.0f);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
    }
    Screenshot("bridge-editor.png", engineWindow);
    e->dispatcher(e, vst2::effEditClose, 0, 0, nullptr, 0.0f);
    EXPECT_TRUE(PumpUntil([&] { return ChildrenOf(display, engineWindow).size() == before; }, 3000))
        << "the bridge's window goes with the editor";
    ShellHostProcesses::Instance().ReleaseVST2(host, false);
}
