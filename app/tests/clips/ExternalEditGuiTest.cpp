// The edit dialog of external wave editing on screen: its file lines, the
// radio handling that enables the copy's controls, the automatic copy name,
// and a screenshot.
#include "AudioClipTestSupport.h"
#include "ClipGuiTestSupport.h"
#include "ExternalEditDialogs.h"

#include "dialogs/KYRGuiDialog.h"

#include <sys/stat.h>

using namespace clipstest;

namespace
{
template <class T>
T* Find(KYRGuiDialog& dialog, const char* id)
{
    juce::Component* area = dialog.GetClientArea();
    return area != nullptr ? dynamic_cast<T*>(area->findChildWithID(id)) : nullptr;
}
}

TEST(ExternalEditGui, TheDialogShowsTheFileAndEnablesTheCopyControlsWithItsRadio)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display";
    ASSERT_TRUE(UseDarkSkin());
    AudioFixture fixture;
    const std::string path = fixture.MakeWave("Take.wav", 0.5);
    fixture.MakeWave("Take 2.wav", 0.2);
    Held<CAudioClip> clip(new CAudioClip());
    ASSERT_TRUE(clip->LoadFromFile(path.c_str(), false, false, true));
    struct stat info{};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);

    std::unique_ptr<KYRGuiDialog> dialog = CreateExternalEditDialog(*clip, "/bin/true", false);
    ASSERT_TRUE(dialog->Go(nullptr, nullptr, 480, 338, true, nullptr, false, 0));

    auto* file = Find<juce::Label>(*dialog, "1083");
    auto* size = Find<juce::Label>(*dialog, "1111");
    auto* copy = Find<juce::Button>(*dialog, "1092");
    auto* actual = Find<juce::Button>(*dialog, "1089");
    auto* autoName = Find<juce::Button>(*dialog, "1251");
    auto* name = Find<juce::TextEditor>(*dialog, "1046");
    auto* browse = Find<juce::Button>(*dialog, "1067");
    auto* warning = Find<juce::Label>(*dialog, "1246");
    ASSERT_TRUE(file && size && copy && actual && autoName && name && browse && warning);
    EXPECT_EQ(file->getText().toStdString(), path);
    const auto bytes = static_cast<std::uint64_t>(info.st_size);
    EXPECT_EQ(size->getText().toStdString(),
              std::to_string(bytes / 1000) + "." + (bytes % 1000 * 100 / 1000 < 10 ? "0" : "") +
                  std::to_string(bytes % 1000 * 100 / 1000) + " (KB)");

    struct Step
    {
        juce::Button* press;
        bool copyControls;
    };
    const Step steps[] = {{actual, false}, {copy, true}, {actual, false}, {copy, true}};
    for (const Step& s : steps)
    {
        s.press->setToggleState(true, juce::sendNotificationSync);
        EXPECT_EQ(autoName->isEnabled(), s.copyControls);
        EXPECT_EQ(name->isEnabled(), s.copyControls);
        EXPECT_EQ(browse->isEnabled(), s.copyControls);
        EXPECT_EQ(warning->isEnabled(), !s.copyControls);
        EXPECT_NE(copy->getToggleState(), actual->getToggleState());
    }
    autoName->setToggleState(true, juce::sendNotificationSync);
    EXPECT_EQ(name->getText().toStdString(), (fixture.folder / "Take 3.wav").string());

    SavePng(dialog->createComponentSnapshot(dialog->getLocalBounds(), true, 1.0f), "external-edit-dialog.png");
    dialog->EndDialog(false);
}

TEST(ExternalEditGui, TheWaitDialogPollsTheFileUntilDoneOrCancel)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display";
    ASSERT_TRUE(UseDarkSkin());
    struct Case
    {
        const char* name;
        const char* press;
        bool cancelled;
        const char* screenshot;
    };
    const Case cases[] = {
        {"done", "1", false, "external-edit-wait-dialog.png"},
        {"cancel", "2", true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int polls = 0;
        std::unique_ptr<KYRGuiDialog> dialog = CreateExternalEditWaitDialog([&polls] { ++polls; }, false);
        ASSERT_TRUE(dialog->Go(nullptr, nullptr, 360, 104, true, nullptr, false, 0));
        auto* notice = Find<juce::Label>(*dialog, "1419");
        auto* done = Find<juce::Button>(*dialog, "1");
        auto* cancel = Find<juce::Button>(*dialog, "2");
        ASSERT_TRUE(notice && done && cancel);
        char text[512] = {};
        MyLoadString("WD_Notice", text, sizeof text);
        EXPECT_EQ(juce::String::fromUTF8(text), notice->getText());
        EXPECT_TRUE(dialog->isShowing());

        // The file is looked at while the dialog stays open.
        for (int i = 0; i < 40 && polls < 2; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        EXPECT_GE(polls, 2);
        if (c.screenshot != nullptr)
        {
            // The toolkit's start-up badge covers the buttons until it has faded.
            auto badge = [&dialog] {
                for (juce::Component* child : dialog->getChildren())
                    if (dynamic_cast<juce::JUCESplashScreen*>(child) != nullptr)
                        return true;
                return false;
            };
            for (int i = 0; i < 120 && badge(); ++i)
                juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
            SavePng(dialog->createComponentSnapshot(dialog->getLocalBounds(), true, 1.0f), c.screenshot);
        }

        Find<juce::Button>(*dialog, c.press)->triggerClick();
        for (int i = 0; i < 40 && dialog->isShowing(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        EXPECT_FALSE(dialog->isShowing());
        EXPECT_EQ(c.cancelled, dialog->WasCancelled());
        // Closed, it looks at the file no more.
        const int after = polls;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(300);
        EXPECT_EQ(after, polls);
    }
}
