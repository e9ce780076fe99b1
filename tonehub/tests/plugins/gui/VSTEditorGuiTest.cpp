// Editors of hosted VST 2 plug-ins on a real X server: the container window
// the plug-in draws into, its size, the idle timer, closing.
#include "../PluginTestSupport.h"
#include "../fixtures/FakeVstConfig.h"
#include "../../../plugins/VSTHostEditor.h"
#include "tonehub/plugins/VST3HostWrapper.h"
#include "tonehub/plugins/VSTHostWrapper.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

using namespace plugintest;

namespace
{
class VSTEditorGuiTest : public PluginTest
{
protected:
    void TearDown() override
    {
        delete mWrapper;
        mWrapper = nullptr;
        PluginTest::TearDown();
    }
    VSTHostWrapper* Make(const std::string& path)
    {
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (module == nullptr)
            return nullptr;
        auto entry = reinterpret_cast<vst2::EntryProc>(dlsym(module, "VSTPluginMain"));
        if (entry == nullptr)
            entry = reinterpret_cast<vst2::EntryProc>(dlsym(module, "main"));
        vst2::AEffect* effect = entry ? entry(&CVstPlugInInventory::audioMaster) : nullptr;
        mWrapper = effect ? new VSTHostWrapper(effect, "Editor test", false) : nullptr;
        return mWrapper;
    }
    static void Pump(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }
    // Runs the message loop until the editor has idled `count` times, at most 10 s on a busy machine.
    static void PumpUntilIdled(VSTEditorWindow* editor, int count)
    {
        for (int waited = 0; editor->IdleCount() < count && waited < 10000; waited += 50)
            Pump(50);
    }
    VSTHostWrapper* mWrapper = nullptr;
};
} // namespace

TEST_F(VSTEditorGuiTest, EditorWindowTakesTheSizeThePluginAsksFor)
{
    FakeConfig().flags = vst2::effFlagsHasEditor;
    FakeConfig().editorGrowsTo = 500; // the second rectangle is wider
    VSTHostWrapper* w = Make(FixturePath("fakevst.so"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->HasGUI());
    HWND first = w->ShowGUI(nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(w->GetEditorWindow(), nullptr);
    EXPECT_EQ(w->GetEditorWindow()->getWidth(), 500);
    EXPECT_EQ(w->GetEditorWindow()->getHeight(), 200);
    EXPECT_NE(w->GetEditorWindow()->NativeHandle(), nullptr) << "the plug-in gets a native window";
    // Showing again keeps one window and one timer.
    w->ShowGUI(nullptr);
    EXPECT_EQ(FakeConfig().editOpens, 1);
    EXPECT_TRUE(w->GetEditorWindow()->IdleRunning());
    PumpUntilIdled(w->GetEditorWindow(), 3);
    EXPECT_GE(w->GetEditorWindow()->IdleCount(), 3) << "idles on a 50 ms timer";
    w->DestroyGuiWindow();
    EXPECT_EQ(FakeConfig().editCloses, 1);
    EXPECT_EQ(w->GetEditorWindow(), nullptr);
}

TEST_F(VSTEditorGuiTest, PluginWithoutEditorGetsTheGenericDialog)
{
    VSTHostWrapper* w = Make(FixturePath("fakevst.so"));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->ShowGUI(nullptr), nullptr);
    ASSERT_NE(w->GetGenericDialog(), nullptr);
    EXPECT_EQ(w->GetGenericDialog()->getHeight(), 90);
    EXPECT_TRUE(w->GetGenericDialog()->isOnDesktop());
}

TEST_F(VSTEditorGuiTest, RealPluginEditorOpensInsideTheContainer)
{
    const std::string path = "/usr/lib/lxvst/DragonflyHallReverb-vst.so";
    if (!juce::File(path).existsAsFile())
        GTEST_SKIP() << path << " is not installed";
    VSTHostWrapper* w = Make(path);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->ShowGUI(nullptr), nullptr);
    ASSERT_NE(w->GetEditorWindow(), nullptr);
    EXPECT_GT(w->GetEditorWindow()->getWidth(), 100) << "the plug-in's own editor size";
    PumpUntilIdled(w->GetEditorWindow(), 3);
    EXPECT_GE(w->GetEditorWindow()->IdleCount(), 3);
    w->DestroyGuiWindow();
    EXPECT_TRUE(w->isActive()) << "opening the editor did not fail";
}

// The view of our VST 3 test plug-in, asked through its edit controller: it
// can be resized by the host, not below 200 x 120.
TEST_F(VSTEditorGuiTest, Vst3ViewCapabilitiesComeFromThePluginsView)
{
    const std::string path = TestGainVST3();
    ASSERT_TRUE(Inventory().LoadVST3Module(path.c_str(), true, nullptr, nullptr, false));
    std::unique_ptr<VST3HostWrapper> w;
    for (const auto& e : Inventory().GetPluginGUIDTable())
        if (juce::String(e.path) == juce::String(path))
            w.reset(dynamic_cast<VST3HostWrapper*>(Inventory().CreateVST3PlugIn(e.guid, false, false)));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->IsResizableByHost());
    w->QueryViewCapabilities();
    EXPECT_TRUE(w->IsResizableByHost());
    EXPECT_EQ(w->GetMinResizableWidth(), 200);
    EXPECT_EQ(w->GetMinResizableHeight(), 120);
    // The editor the wrapper then makes takes the answer.
    ASSERT_NE(w->CreateEditor(), nullptr);
    EXPECT_TRUE(w->GetAudioPluginEditor()->isResizable());
    w->DeleteAudioProcessorEditor();
}
