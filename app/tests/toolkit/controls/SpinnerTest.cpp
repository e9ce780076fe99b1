#include "ControlsTestSupport.h"

#include "controls/CEditTextPanel.h"
#include "controls/GuiButton.h"
#include "controls/GuiEditSpin.h"
#include "skin/GuiTexturePanel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <memory>

namespace
{
std::unique_ptr<GuiEditSpin> Spin(double minimum, double maximum, bool wrap)
{
    auto spin = std::make_unique<GuiEditSpin>(77, "mdgeneric-spin", juce::Font(13.0f), juce::Colours::white, 0x24, 2,
                                              0, 0);
    spin->SetRange(minimum, maximum, 1.0);
    spin->SetWrap(wrap);
    return spin;
}

void PressAndRelease(GuiButton* button, const std::function<void()>& whileHeld = {})
{
    button->OnMouse(kGuiMouseLeftDown, POINT{3, 3}, 0, ctltest::MouseAt(*button, 3, 3));
    if (whileHeld)
        whileHeld();
    button->OnMouse(kGuiMouseLeftUp, POINT{3, 3}, 0, ctltest::MouseAt(*button, 3, 3));
}
}

TEST(GuiEditSpin, ConstructionPlacesButtonsAndPanelFromTheSkin)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    GuiEditSpin natural(5, "mdgeneric-spin", juce::Font(13.0f), juce::Colours::white, 0x25, 1, 0, 0);
    ASSERT_NE(natural.GetBackground(), nullptr);
    const int backWidth = natural.GetBackground()->GetWidth();
    const int backHeight = natural.GetBackground()->GetHeight();
    GuiButton* up = natural.GetUpButton();
    GuiButton* down = natural.GetDownButton();
    EXPECT_EQ(natural.GetWidth(), backWidth + up->GetWidth()) << "background plus one button";
    EXPECT_EQ(natural.GetHeight(), backHeight);
    EXPECT_EQ(up->GetX(), backWidth) << "the buttons stand right of the background";
    EXPECT_EQ(down->GetX(), backWidth);
    EXPECT_EQ(down->GetY(), up->GetY() + up->GetHeight());
    EXPECT_EQ(natural.GetField()->GetWidth(), backWidth - 2);
    EXPECT_TRUE(natural.GetField()->IsDashShown()) << "a dash until a value is set";
    EXPECT_STREQ(natural.GetField()->GetText(), "");
    EXPECT_EQ(up->GetLayer(), 500);

    GuiEditSpin fixed(6, "mdgeneric-spin", juce::Font(13.0f), juce::Colours::white, 0x25, 1, 60, 22);
    EXPECT_EQ(fixed.GetWidth(), 60);
    EXPECT_EQ(fixed.GetHeight(), 22);
    EXPECT_EQ(fixed.GetBackground()->GetWidth(), 60) << "the background is stretched";
    EXPECT_EQ(fixed.GetUpButton()->GetX(), 60 - fixed.GetUpButton()->GetWidth()) << "the buttons overlap its right end";
    EXPECT_EQ(fixed.GetField()->GetWidth(), 58);
    EXPECT_EQ(fixed.GetField()->GetHeight(), 20);

    fixed.SetSize(90, 22);
    EXPECT_EQ(fixed.GetUpButton()->GetX(), 90 - fixed.GetUpButton()->GetWidth());
    EXPECT_EQ(fixed.GetBackground()->GetWidth(), 90);
    EXPECT_EQ(fixed.GetField()->GetWidth(), 88);

    GuiEditSpin bare(7, "no-such-spin", juce::Font(13.0f), juce::Colours::white, 0x25, 0, 40, 18);
    EXPECT_EQ(bare.GetBackground(), nullptr);
    EXPECT_EQ(bare.GetField()->GetParent(), &bare) << "without a background the panel sits on the spin edit";
    EXPECT_EQ(bare.GetWidth(), 40);
}

TEST(GuiEditSpin, StepTable)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    struct Case
    {
        const char* name;
        bool wrap;
        int start;
        int direction;
        int expected;
    };
    const Case cases[] = {
        {"up inside", false, 4, 1, 5},   {"up at the top stays", false, 10, 1, 10},
        {"up at the top wraps", true, 10, 1, 0}, {"down at the bottom stays", false, 0, -1, 0},
        {"down at the bottom wraps", true, 0, -1, 10},
    };
    for (const auto& c : cases)
    {
        auto spin = Spin(0, 10, c.wrap);
        spin->SetIntValue(c.start);
        spin->Step(c.direction);
        EXPECT_EQ(spin->GetIntValue(), c.expected) << c.name;
    }
    auto fresh = Spin(0, 10, false);
    EXPECT_TRUE(fresh->IsInStartState());
    EXPECT_STREQ(fresh->GetField()->GuiTextPanel::GetText(), "");
    EXPECT_TRUE(fresh->GetField()->IsDashShown());
    fresh->SetStartValue(3);
    fresh->Step(1);
    EXPECT_EQ(fresh->GetIntValue(), 3) << "the first step shows the start value";
}

TEST(GuiEditSpin, DecimalStepsRoundTowardsTheStep)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    for (const auto& [direction, expected] : {std::pair{1, 4.0}, std::pair{-1, 1.0}})
    {
        auto spin = Spin(0, 100, false);
        spin->SetStartValue(2.5);
        spin->SetDecimalMode(true);
        spin->Step(1); // from the start state: shows 2.5
        ASSERT_DOUBLE_EQ(spin->GetNumber(false), 2.5);
        spin->Step(direction);
        EXPECT_DOUBLE_EQ(spin->GetNumber(false), expected) << direction;
    }
}

TEST(GuiEditSpin, HeldButtonRepeatsAfterTheDelay)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    auto spin = Spin(0, 50, false);
    spin->SetIntValue(10);
    RecordingObserver observer({kNotifySpinChanged});
    spin->AddObserver(&observer);

    // A short click steps once and reports once.
    PressAndRelease(spin->GetUpButton());
    EXPECT_EQ(spin->GetIntValue(), 11);
    EXPECT_EQ(observer.Count(kNotifySpinChanged), 1);

    // Held: nothing during the 400 ms delay, then one step per 100 ms tick; the release adds none.
    PressAndRelease(spin->GetUpButton(), [&] {
        EXPECT_TRUE(spin->IsTimerRunning(kSpinTimerDelay));
        EXPECT_EQ(spin->GetIntValue(), 11);
        spin->OnTimer(kSpinTimerDelay);
        EXPECT_FALSE(spin->IsTimerRunning(kSpinTimerDelay));
        EXPECT_TRUE(spin->IsTimerRunning(kSpinTimerRepeat));
        spin->OnTimer(kSpinTimerRepeat);
        spin->OnTimer(kSpinTimerRepeat);
        spin->OnTimer(kSpinTimerRepeat);
        EXPECT_EQ(observer.Count(kNotifySpinChanged), 1) << "repeat steps send nothing";
    });
    EXPECT_EQ(spin->GetIntValue(), 14);
    EXPECT_EQ(observer.Count(kNotifySpinChanged), 2);
    EXPECT_FALSE(spin->IsTimerRunning(kSpinTimerRepeat));
    spin->RemoveObserver(&observer);
}

TEST(GuiEditSpin, TypedValueIsClampedAndKeysStep)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    auto spin = Spin(0, 50, false);
    RecordingObserver observer({kNotifySpinChanged});
    spin->AddObserver(&observer);
    spin->GetField()->SetText("99");
    spin->Notify(9194, nullptr, spin->GetField()); // the field's end of edit
    EXPECT_EQ(spin->GetIntValue(), 50);
    TEditKeyNotification down;
    down.keyCode = juce::KeyPress::downKey;
    spin->Notify(9195, &down, spin->GetField());
    EXPECT_TRUE(down.handled);
    EXPECT_EQ(spin->GetIntValue(), 49);
    TEditKeyNotification other;
    other.keyCode = 'x';
    other.handled = true;
    spin->Notify(9195, &other, spin->GetField());
    EXPECT_FALSE(other.handled);
    EXPECT_EQ(observer.Count(kNotifySpinChanged), 2);
    spin->RemoveObserver(&observer);
}

TEST(GuiKeySpinner, WrapsThroughTheTwelveKeys)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    GuiKeySpinner keys(5, "mdgeneric-spin", juce::Font(13.0f), juce::Colours::white, 0x24, 2);
    keys.SetIntValue(11);
    keys.Step(1);
    EXPECT_EQ(keys.GetIntValue(), 0);
    keys.Step(-1);
    EXPECT_EQ(keys.GetIntValue(), 11);
    keys.GetField()->SetText("nonsense");
    keys.ApplyTypedValue();
    EXPECT_EQ(keys.GetIntValue(), -1);
    keys.Step(1);
    EXPECT_EQ(keys.GetIntValue(), 0);
    std::set<std::string> names;
    for (int k = 0; k < 12; ++k)
    {
        keys.SetIntValue(k);
        names.insert(keys.GetField()->GuiTextPanel::GetText());
    }
    EXPECT_EQ(names.size(), 12u);
    EXPECT_TRUE(names.count("C#") + names.count("Db") == 1);
    EXPECT_TRUE(names.count("Eb") + names.count("D#") == 1);
}

TEST(KYRGuiSpinner, PowersOfTenAndReportOnly)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    KYRGuiSpinner spinner(12, "mdgeneric-spin");
    CEditTextPanel field(60, 20, juce::Font(13.0f), juce::Colours::white, 0x24, nullptr, 40);
    RecordingObserver observer({0x6000000D, 0x6000000E, kNotifyEndEdit});
    spinner.AddObserver(&observer);

    spinner.Step(1); // mode 0: report only
    EXPECT_EQ(observer.messages, std::vector<int>{0x6000000D});

    spinner.SetLinkedField(&field);
    field.SetText("5");
    spinner.SetRange(1, 0, 999999999.9, 2);
    spinner.Step(1);
    EXPECT_STREQ(field.GuiTextPanel::GetText(), "105");
    spinner.SetRange(1, 0, 999999999.9, 8);
    spinner.Step(1);
    EXPECT_STREQ(field.GuiTextPanel::GetText(), "100000105");
    EXPECT_EQ(observer.Count(kNotifyEndEdit), 2);
    EXPECT_EQ(observer.datas.back(), 40);

    spinner.SetRange(2, 0, 10, -1); // steps of 0.1
    field.SetText("2.5");
    spinner.Step(-1);
    EXPECT_STREQ(field.GuiTextPanel::GetText(), "2.4");

    // A held button repeats through the same timers.
    PressAndRelease(spinner.GetUpButton(), [&] {
        spinner.OnTimer(kSpinTimerDelay);
        spinner.OnTimer(kSpinTimerRepeat);
        spinner.OnTimer(kSpinTimerRepeat);
    });
    EXPECT_STREQ(field.GuiTextPanel::GetText(), "2.6");
    spinner.RemoveObserver(&observer);
}
