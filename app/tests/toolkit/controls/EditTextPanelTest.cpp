#include "ControlsTestSupport.h"

#include "controls/CEditTextPanel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace
{
constexpr int kEndEdit = 0x60000009;
constexpr int kKeys = 0x70000001;

struct EditFixture
{
    EditFixture() : panel(120, 20, juce::Font(14.0f), juce::Colours::white, 0x24, nullptr, 5), observer({kEndEdit, kKeys})
    {
        panel.SetNotifications(kEndEdit, kKeys, 0, -1);
        // On the desktop, so that the editor holds the keyboard focus while the test types.
        if (ctltest::HaveDisplay())
        {
            panel.addToDesktop(juce::ComponentPeer::windowIsTemporary);
            panel.setVisible(true);
            panel.toFront(true);
        }
        panel.AddObserver(&observer);
        observer.onNotify = [this](int message, void*) {
            if (message == kEndEdit)
                textsAtEndEdit.push_back(panel.GetText());
        };
    }
    ~EditFixture() { panel.RemoveObserver(&observer); }

    juce::TextEditor* Editor() { return panel.GetEditLabel()->getCurrentTextEditor(); }
    void Type(const char* text)
    {
        ASSERT_NE(Editor(), nullptr);
        ASSERT_TRUE(panel.GetEditLabel()->hasKeyboardFocus(true)) << "the editor needs the focus";
        Editor()->setText(text, true);
        ctltest::RunMessageLoop(200, [&] { return std::strcmp(panel.GetText(), text) == 0; });
    }
    void Return() { panel.GetEditLabel()->textEditorReturnKeyPressed(*Editor()); }
    void Escape() { panel.GetEditLabel()->textEditorEscapeKeyPressed(*Editor()); }
    void Settle() { ctltest::RunMessageLoop(100); }

    CEditTextPanel panel;
    RecordingObserver observer;
    std::vector<std::string> textsAtEndEdit;
};
}

TEST(CEditTextPanel, IntegerFieldClampsBeforeTheOneNotification)
{
    EditFixture f;
    f.panel.SetIntegerRange(0, 100);
    f.panel.SetText("7");
    f.panel.BeginEdit();
    ASSERT_TRUE(f.panel.IsBeingEdited());
    f.Type("250");
    f.Return();
    f.Settle();
    EXPECT_FALSE(f.panel.IsBeingEdited());
    EXPECT_STREQ(f.panel.GetText(), "100");
    EXPECT_EQ(f.observer.Count(kEndEdit), 1);
    EXPECT_EQ(f.textsAtEndEdit, std::vector<std::string>{"100"}) << "observers never see the unclamped 250";
    EXPECT_EQ(f.panel.GetEndReason(), 1);
}

TEST(CEditTextPanel, NumberFieldShowsRoundedKeepsExact)
{
    EditFixture f;
    f.panel.SetValue(1.5, 1, 3);
    EXPECT_STREQ(f.panel.GetText(), "1.5");
    f.panel.BeginEdit();
    ASSERT_NE(f.Editor(), nullptr);
    EXPECT_EQ(f.Editor()->getText(), "1.5") << "editing decimals 3, trailing zeros trimmed";
    f.Type("2.26");
    f.Return();
    f.Settle();
    EXPECT_STREQ(f.panel.GetText(), "2.3");
    EXPECT_DOUBLE_EQ(f.panel.GetNumber(false), 2.26);
    f.panel.m_tooltipOnlyOverText = false;
    char tip[256] = {};
    ASSERT_TRUE(f.panel.GetTooltipText(POINT{5, 5}, tip));
    EXPECT_STREQ(tip, "2.26");
    EXPECT_EQ(f.observer.Count(kEndEdit), 1);
}

TEST(CEditTextPanel, NumberFieldKeepsTheValueForADashAlone)
{
    EditFixture f;
    f.panel.SetValue(3.0, 1, 3);
    f.panel.BeginEdit();
    f.Type("-");
    f.Return();
    f.Settle();
    EXPECT_DOUBLE_EQ(f.panel.GetNumber(false), 3.0);
    EXPECT_STREQ(f.panel.GetText(), "3.0");
}

TEST(CEditTextPanel, EscapeRestoresTheTextOfTheEditStart)
{
    EditFixture f;
    f.panel.SetText("Bass");
    f.panel.BeginEdit();
    f.Type("Drums");
    EXPECT_STREQ(f.panel.GetText(), "Drums") << "typing shows live";
    f.Escape();
    f.Settle();
    EXPECT_FALSE(f.panel.IsBeingEdited());
    EXPECT_STREQ(f.panel.GetText(), "Bass");
    EXPECT_EQ(f.panel.GetEndReason(), 3);
}

TEST(CEditTextPanel, TabMovesTheEditThroughTheTabOrder)
{
    KYRGuiObject owner(400, 100);
    CEditTextPanel first(120, 20, juce::Font(14.0f), juce::Colours::white, 0x24, nullptr, 1);
    CEditTextPanel second(120, 20, juce::Font(14.0f), juce::Colours::white, 0x24, nullptr, 2);
    owner.AddChild(&first, 0, 0);
    owner.AddChild(&second, 0, 30);
    owner.AddToTabOrder(&first, 1);
    owner.AddToTabOrder(&second, 2);
    first.SetText("one");
    first.BeginEdit();
    first.GetEditLabel()->getCurrentTextEditor()->setText("uno", true);
    EXPECT_TRUE(first.SetTabFocus(false));
    ctltest::RunMessageLoop(100);
    EXPECT_FALSE(first.IsBeingEdited());
    EXPECT_EQ(first.GetEndReason(), 2);
    EXPECT_STREQ(first.GetText(), "uno");
    EXPECT_TRUE(second.IsBeingEdited());
    second.GetEditLabel()->hideEditor(true);
    owner.RemoveChild(&first, true);
    owner.RemoveChild(&second, true);
}

TEST(CEditTextPanel, WheelFilterHalvesRapidSteps)
{
    EditFixture f;
    f.panel.SetWheelMode(1);
    const juce::Time t0(1000000);
    EXPECT_TRUE(f.panel.HandleWheelStep(1.0f, false, t0));
    EXPECT_FALSE(f.panel.HandleWheelStep(1.0f, false, t0 + juce::RelativeTime::milliseconds(50)));
    EXPECT_TRUE(f.panel.HandleWheelStep(-1.0f, false, t0 + juce::RelativeTime::milliseconds(250)));
    EXPECT_EQ(f.observer.Count(kKeys), 2);
}

TEST(CEditTextPanel, WorkerTextReachesTheLabel)
{
    EditFixture f;
    std::thread worker([&] {
        f.panel.SetText("a");
        f.panel.SetText("b");
    });
    worker.join();
    ctltest::RunMessageLoop(500, [&] { return std::strcmp(f.panel.GetText(), "b") == 0; });
    EXPECT_STREQ(f.panel.GetText(), "b");
    EXPECT_EQ(f.panel.GetEditLabel()->getText(), "b");
}

TEST(CEditTextPanel, PlaceholderReadsAsEmpty)
{
    EditFixture f;
    f.panel.SetPlaceholderText("Name");
    EXPECT_STREQ(f.panel.GetText(), "");
    f.panel.SetText("x");
    EXPECT_STREQ(f.panel.GetText(), "x");
}

TEST(CEditTextPanel, PasswordStaysOutOfNamesTooltipsAndAccessibility)
{
    EditFixture f;
    f.panel.SetPasswordMode(true);
    f.panel.SetText("hunter2");
    EXPECT_TRUE(f.panel.getName().isEmpty());
    EXPECT_TRUE(f.panel.getTitle().isEmpty());
    EXPECT_FALSE(f.panel.GetEditLabel()->isAccessible());
    f.panel.m_tooltipOnlyOverText = false;
    char tip[256] = {};
    f.panel.GetTooltipText(POINT{1, 1}, tip);
    EXPECT_EQ(std::strstr(tip, "hunter2"), nullptr);
    EXPECT_EQ(f.panel.GetDisplayString(), "*******");
    f.panel.BeginEdit();
    ASSERT_NE(f.Editor(), nullptr);
    EXPECT_EQ(f.Editor()->getPasswordCharacter(), juce::juce_wchar('*'));
    EXPECT_FALSE(f.Editor()->isAccessible());
}
