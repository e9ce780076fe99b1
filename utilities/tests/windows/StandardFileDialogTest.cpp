// The standard file dialog over the window layer's chooser: a chosen file
// fills both buffers, Cancel returns 0, and the filter index comes back
// through its pointer either way.
#include "Win32TestSupport.h"
#include "TestEnv.h"

#include "utilities/WindowHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
template <typename T>
T* FindChild(juce::Component* root)
{
    if (root == nullptr)
        return nullptr;
    if (auto* hit = dynamic_cast<T*>(root))
        return hit;
    for (auto* child : root->getChildren())
        if (auto* hit = FindChild<T>(child))
            return hit;
    return nullptr;
}

juce::Button* ButtonNamed(juce::Component* root, const juce::String& text)
{
    if (root == nullptr)
        return nullptr;
    if (auto* b = dynamic_cast<juce::Button*>(root); b && b->getButtonText() == text)
        return b;
    for (auto* child : root->getChildren())
        if (auto* hit = ButtonNamed(child, text))
            return hit;
    return nullptr;
}

// Once the chooser is up: optionally types a file name, then presses a button.
void WhenChooserUp(const juce::String& fileName, const juce::String& button, const char* shot = nullptr)
{
    const juce::String shotName = shot ? shot : "";
    juce::MessageManager::callAsync([fileName, button, shotName] {
        auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent(0);
        ASSERT_NE(modal, nullptr);
        if (shotName.isNotEmpty())
        {
            const juce::Image image = modal->createComponentSnapshot(modal->getLocalBounds());
            const juce::File file = juce::File(w32test::OutputFolder()).getChildFile(shotName);
            file.deleteFile();
            juce::FileOutputStream out(file);
            juce::PNGImageFormat().writeImageToStream(image, out);
        }
        if (fileName.isNotEmpty())
        {
            auto* browser = FindChild<juce::FileBrowserComponent>(modal);
            ASSERT_NE(browser, nullptr);
            browser->setFileName(fileName);
        }
        auto* b = ButtonNamed(modal, button);
        ASSERT_NE(b, nullptr) << button;
        b->triggerClick();
    });
}

bool NativeChooserPresent()
{
    return pvtest::haveTool("zenity") || pvtest::haveTool("kdialog");
}
}

TEST(StandardFileDialog, ChoosingAFileFillsTheBuffersAndKeepsTheFilterIndex)
{
    if (NativeChooserPresent())
        GTEST_SKIP() << "a desktop file chooser would open instead of the built-in one";
    pvtest::TempDir dir;
    pvtest::writeFile(dir.file("take.wav"), "RIFF");
    char file[260] = "";
    char title[260] = "";
    char filter[] = "Sounds (*.wav)\0*.wav\0All files\0*.*\0";
    char extension[] = "wav";
    char caption[] = "Open a sound";
    std::vector<char> folder(dir.path().begin(), dir.path().end());
    folder.push_back(0);
    unsigned filterIndex = 1;
    WhenChooserUp("take.wav", "Open", "standard_file_dialog.png");
    const int chosen = DoStandardFileDialog(nullptr, nullptr, file, title, sizeof file, 1, filter, extension, caption,
                                            folder.data(), &filterIndex, 0);
    EXPECT_NE(chosen, 0);
    EXPECT_EQ(std::string(file), dir.file("take.wav"));
    EXPECT_STREQ(title, "take.wav");
    EXPECT_EQ(filterIndex, 1u);
}

TEST(StandardFileDialog, CancelReturnsZeroAndWritesTheFilterIndexBack)
{
    if (NativeChooserPresent())
        GTEST_SKIP() << "a desktop file chooser would open instead of the built-in one";
    pvtest::TempDir dir;
    char file[260] = "";
    char title[260] = "";
    char filter[] = "Projects (*.pvp)\0*.pvp\0All files\0*.*\0";
    char extension[] = "pvp";
    char caption[] = "Save the project";
    std::vector<char> folder(dir.path().begin(), dir.path().end());
    folder.push_back(0);
    unsigned filterIndex = 2;
    WhenChooserUp("", "Cancel");
    EXPECT_EQ(DoStandardFileDialog(nullptr, nullptr, file, title, sizeof file, 0, filter, extension, caption,
                                   folder.data(), &filterIndex, 0),
              0);
    EXPECT_EQ(filterIndex, 2u);
    EXPECT_STREQ(file, "");
}
