#include "ControlsTestSupport.h"

#include "controls/GuiButton.h"
#include "controls/GuiTextSearchControl.h"
#include "skin/CSkin.h"
#include "skin/ToolkitSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
constexpr int kSearch = 0x71000001;
constexpr int kEnded = 0x71000002;
constexpr int kCancel = 0x71000003;
constexpr int kGo = 0x71000004;

CSkin* DefaultSkin()
{
    ctltest::UseDefaultSkin();
    return &GetGlobalSkin();
}

void Click(GuiButton* button)
{
    ASSERT_NE(button, nullptr);
    const int x = button->GetWidth() / 2, y = button->GetHeight() / 2;
    button->OnMouse(kGuiMouseLeftDown, POINT{x, y}, 0, ctltest::MouseAt(*button, x, y));
    button->OnMouse(kGuiMouseLeftUp, POINT{x, y}, 0, ctltest::MouseAt(*button, x, y));
}

template <class Control>
struct SearchFixture
{
    // The skin is set up first: it also installs the toolkit's image manager that the control takes.
    explicit SearchFixture(const char* section)
        : skin(DefaultSkin()),
          control(skin, gGuiToolkit.imageManager, section, juce::Font(13.0f), 0x24, kSearch, kEnded),
          observer({kSearch, kEnded, kCancel, kGo})
    {
        control.SetCancelNotification(kCancel);
        control.SetSearchButtonNotification(kGo);
        control.AddObserver(&observer);
        if (ctltest::HaveDisplay())
        {
            control.addToDesktop(juce::ComponentPeer::windowIsTemporary);
            control.setVisible(true);
            control.toFront(true);
        }
    }
    ~SearchFixture() { control.RemoveObserver(&observer); }

    CSkin* skin;

    juce::TextEditor* Editor() { return control.GetField()->GetEditLabel()->getCurrentTextEditor(); }
    // Types into the open field as the user would: the text reaches the field through the editor.
    void Type(const char* text)
    {
        if (!Editor())
            control.StartEditing();
        ASSERT_NE(Editor(), nullptr);
        Editor()->setText(text, true);
        ctltest::RunMessageLoop(300, [&] { return std::strcmp(control.GetSearchText(), text) == 0; });
        ASSERT_STREQ(control.GetSearchText(), text);
    }

    Control control;
    RecordingObserver observer;
};

struct OpenList : SearchListTarget
{
    bool IsListOpen() const override { return open; }
    bool open = false;
};
}

TEST(GuiTextSearchControl, InstantSearchReportsEachTypedChangeAndCancelEmpties)
{
    SearchFixture<GuiTextSearchControl> f("mdgeneric-search");
    ASSERT_NE(f.control.GetField(), nullptr);
    EXPECT_FALSE(f.control.GetSearchButton()->IsShown()) << "instant search has no search button";
    EXPECT_FALSE(f.control.GetCancelButton()->IsShown()) << "nothing to cancel while empty";

    f.Type("a");
    f.Type("ab");
    EXPECT_EQ(f.observer.Count(kSearch), 2) << "after 'a' and after 'ab'";
    EXPECT_TRUE(f.control.GetCancelButton()->IsShown());

    Click(f.control.GetCancelButton());
    EXPECT_STREQ(f.control.GetSearchText(), "");
    EXPECT_EQ(f.observer.Count(kSearch), 3) << "cancel sends the search notification once more";
    EXPECT_EQ(f.observer.Count(kCancel), 1);
    EXPECT_FALSE(f.control.GetCancelButton()->IsShown());
}

TEST(GuiTextSearchControl, OnDemandSearchOffersTheButtonTheStateAsks)
{
    SearchFixture<GuiTextSearchControl> f("mdgeneric-search");
    f.control.SetInstantSearch(false);
    EXPECT_TRUE(f.control.GetSearchButton()->IsShown());
    EXPECT_FALSE(f.control.GetSearchButton()->IsEnabled()) << "disabled while the field is empty";
    EXPECT_FALSE(f.control.GetCancelButton()->IsShown());

    f.Type("drums");
    EXPECT_TRUE(f.control.GetSearchButton()->IsShown());
    EXPECT_TRUE(f.control.GetSearchButton()->IsEnabled());
    Click(f.control.GetSearchButton());
    EXPECT_EQ(f.observer.Count(kGo), 1);

    f.control.SetSearchState(1);
    EXPECT_TRUE(f.control.GetCancelButton()->IsShown()) << "a running search offers cancel";
    EXPECT_FALSE(f.control.GetSearchButton()->IsShown());

    f.control.SetSearchText("DRUMS");
    EXPECT_EQ(f.control.GetSearchState(), 1) << "the same text in other case keeps the state";
    f.control.SetSearchText("bass");
    EXPECT_EQ(f.control.GetSearchState(), 0);
    EXPECT_TRUE(f.control.GetSearchButton()->IsShown());

    f.control.SetInstantSearch(true);
    f.control.SetSearchState(2);
    EXPECT_EQ(f.control.GetSearchState(), 0) << "ignored with instant search";
}

TEST(GuiTextSearchControl, LayoutFromTheSkin)
{
    SearchFixture<GuiTextSearchControl> f("mdgeneric-search");
    // The background image gives the size; a visible border insets the field by one pixel.
    EXPECT_EQ(f.control.GetWidth(), 200);
    EXPECT_EQ(f.control.GetHeight(), 22);
    const auto* field = f.control.GetField();
    EXPECT_EQ(field->GetY(), 1);
    EXPECT_EQ(field->GetHeight(), 20);
    const auto* cancel = f.control.GetCancelButton();
    EXPECT_EQ(cancel->GetX(), 200 - 4 - cancel->GetWidth());
    EXPECT_EQ(f.control.GetSearchButton()->GetX(), cancel->GetX()) << "the two buttons share one place";
    EXPECT_EQ(field->GetX(), 4);
    EXPECT_EQ(field->GetWidth(), cancel->GetX() - 8);

    f.control.SetShowIcon(true);
    EXPECT_TRUE(f.control.GetIconButton()->IsShown());
    EXPECT_EQ(field->GetX(), 4 + f.control.GetIconButton()->GetRight());

    f.control.SetSize(300, 30);
    EXPECT_EQ(cancel->GetX(), 300 - 4 - cancel->GetWidth());
    EXPECT_EQ(cancel->GetY(), (30 - cancel->GetHeight()) / 2);
    EXPECT_EQ(field->GetHeight(), 28);
}

TEST(GuiTextSearchAndResultsControl, ResultLineBesideTheField)
{
    SearchFixture<GuiTextSearchAndResultsControl> f("mdgeneric-search-results");
    EXPECT_EQ(f.control.GetWidth(), 320);
    EXPECT_EQ(f.control.GetSearchWidth(), 200);
    GuiTextPanel* results = f.control.GetResultsPanel();
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->GetX(), 4 + 210);
    EXPECT_EQ(results->GetWidth(), 320 - 4 - 210 - 4);
    f.control.SetResultsText("12 matches");
    EXPECT_STREQ(results->GetText(), "12 matches");
    // Measured against the search width, without a border inset.
    const auto* cancel = f.control.GetCancelButton();
    EXPECT_EQ(cancel->GetX(), 200 - 4 - cancel->GetWidth());
    EXPECT_EQ(f.control.GetField()->GetY(), 0);
    EXPECT_EQ(f.control.GetField()->GetHeight(), 22);
}

TEST(GuiTextSearchControl, OpenListTakesArrowsAndReturn)
{
    SearchFixture<GuiTextSearchControl> f("mdgeneric-search");
    OpenList list;
    f.control.SetSearchTarget(&list);
    f.Type("abc");
    juce::TextEditor* editor = f.Editor();
    ASSERT_NE(dynamic_cast<SearchControlTextEditor*>(editor), nullptr);
    editor->setCaretPosition(3);

    list.open = true;
    EXPECT_TRUE(editor->keyPressed(juce::KeyPress(juce::KeyPress::leftKey)));
    EXPECT_EQ(editor->getCaretPosition(), 3) << "swallowed while the list is open";
    list.open = false;
    editor->keyPressed(juce::KeyPress(juce::KeyPress::leftKey));
    EXPECT_EQ(editor->getCaretPosition(), 2);
    f.control.SetSearchTarget(nullptr);
}

TEST(GuiTextSearchControl, WithoutASkinThereAreNoParts)
{
    GuiTextSearchControl control(nullptr, nullptr, "mdgeneric-search", juce::Font(13.0f), 0x24, kSearch, kEnded);
    EXPECT_EQ(control.GetField(), nullptr);
    EXPECT_EQ(control.GetSearchText(), nullptr);
    control.SetSearchText("x");
    control.SetInstantSearch(false);
    control.SetSize(50, 20);
    control.StartEditing();
}
