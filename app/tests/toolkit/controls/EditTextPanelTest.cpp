#include "ControlsTestSupport.h"

#include "controls/CEditTextPanel.h"
#include "skin/ToolkitSettings.h"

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

TEST(CEditTextPanel, MultiLineEditorIsWritableAndTakesTheTextOnFocusLoss)
{
    EditFixture f;
    f.panel.SetText("first");
    f.panel.SetEditable(true, true, false);
    auto* editor = dynamic_cast<EditableMultiLineTextEditor*>(f.panel.GetEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isReadOnly());
    EXPECT_TRUE(editor->getReturnKeyStartsNewLine());
    EXPECT_EQ(editor->findColour(juce::TextEditor::highlightColourId), f.panel.GetSelectionColour());

    f.panel.SetEditable(false);
    EXPECT_TRUE(editor->isReadOnly()) << "the editable switch reaches the multi-line editor";
    EXPECT_EQ(editor->findColour(juce::TextEditor::highlightColourId), juce::Colour(0x00FFFFFF));
    f.panel.SetEditable(true);

    // The edit as the editor runs it: focus gained, typing, focus lost.
    editor->focusGained(juce::Component::focusChangedDirectly);
    editor->setText("first\nsecond", false);
    editor->focusLost(juce::Component::focusChangedDirectly);
    EXPECT_STREQ(f.panel.GetText(), "first\nsecond");
    EXPECT_EQ(f.observer.Count(kEndEdit), 1);
    editor->focusGained(juce::Component::focusChangedDirectly);
    editor->focusLost(juce::Component::focusChangedDirectly);
    EXPECT_EQ(f.observer.Count(kEndEdit), 1) << "an unchanged text sends nothing";

    // Escape returns to the text of the edit start.
    editor->focusGained(juce::Component::focusChangedDirectly);
    editor->setText("changed", false);
    f.panel.textEditorEscapeKeyPressed(*editor);
    EXPECT_STREQ(f.panel.GetText(), "first\nsecond");
    EXPECT_EQ(editor->getText(), "first\nsecond");
}

TEST(CEditTextPanel, CommandKeysTakeTheEditedTextFirst)
{
    juce::ApplicationCommandManager manager;
    juce::ApplicationCommandInfo save(0x2001);
    save.setInfo("Save", "Save", "File", 0);
    save.addDefaultKeypress('s', juce::ModifierKeys::ctrlModifier);
    manager.registerCommand(save);
    juce::ApplicationCommandManager* before = gGuiToolkit.commandManager;
    gGuiToolkit.commandManager = &manager;

    {
        // Single-line: Ctrl+S while typing takes the text before the command runs.
        EditFixture f;
        f.panel.SetText("old");
        f.panel.BeginEdit();
        f.Type("new");
        f.observer.messages.clear();
        f.Editor()->keyPressed(juce::KeyPress('s', juce::ModifierKeys::ctrlModifier, 's'));
        EXPECT_EQ(f.observer.Count(kEndEdit), 1);
        EXPECT_EQ(f.textsAtEndEdit.back(), "new");
        f.Editor()->keyPressed(juce::KeyPress('q', juce::ModifierKeys::ctrlModifier, 'q'));
        EXPECT_EQ(f.observer.Count(kEndEdit), 1) << "a key no command owns takes nothing";
    }
    {
        // Multi-line: the same through the text panel's editor keys.
        EditFixture f;
        f.panel.SetEditable(true, true, false);
        auto* editor = f.panel.GetEditor();
        editor->setText("notes", false);
        editor->keyPressed(juce::KeyPress('s', juce::ModifierKeys::ctrlModifier, 's'));
        EXPECT_STREQ(f.panel.GetText(), "notes");
        EXPECT_EQ(f.observer.Count(kEndEdit), 1);
    }
    gGuiToolkit.commandManager = before;
}

TEST(CEditTextPanel, EditorMenuInTheProgramsWords)
{
    struct Probe : MenuTranslatingTextEditor
    {
        std::vector<int> Items()
        {
            juce::PopupMenu menu;
            addPopupMenuItems(menu, nullptr);
            std::vector<int> ids;
            for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
                ids.push_back(it.getItem().isSeparator ? 0 : it.getItem().itemID);
            return ids;
        }
    };
    Probe editor;
    EXPECT_EQ(editor.Items(), (std::vector<int>{0x1003, 0x1004, 0x1005, 0x1002, 0, 0x1006}));
    editor.setPasswordCharacter('*');
    EXPECT_EQ(editor.Items(), (std::vector<int>{0x1005, 0x1002, 0, 0x1006})) << "no cut or copy of a masked text";
}

TEST(CEditTextPanel, SkinColoursAndAlwaysEditing)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    EditFixture f;
    f.panel.LoadSkinColours("mdgeneric-search");
    f.panel.SetAlwaysEditing(true, true);
    if (ctltest::HaveDisplay())
    {
        EXPECT_TRUE(f.panel.IsBeingEdited()) << "a panel on screen begins at once";
        ASSERT_NE(f.Editor(), nullptr);
    }
    f.panel.StartEditing();
    if (f.Editor())
    {
        // The section's text and border colours; it has no "bg color", so the editor has no background.
        EXPECT_EQ(f.Editor()->findColour(juce::TextEditor::textColourId), juce::Colour(232, 234, 238));
        EXPECT_EQ(f.Editor()->findColour(juce::TextEditor::outlineColourId), juce::Colour(58, 61, 68));
        EXPECT_TRUE(f.Editor()->findColour(juce::TextEditor::backgroundColourId).isTransparent());
    }
}
