// The fader's tuner mode (marks, reading, tooltip, mouse) and the key-range
// dialog (mouse, MIDI and drop-down ranges, preview notes); screenshots of both.
#include "../controls/ControlsTestSupport.h"
#include "controls/GuiButton.h"
#include "controls/GuiEditDrop.h"
#include "controls/KYRGuiCheckbox.h"
#include "controls/ToolkitControlFactory.h"
#include "tonehub/effects/GuitarTuner.h"
#include "utilities/Observable.h"
#include "valuecontrols/CKeyboardControl.h"
#include "valuecontrols/CSlidevil.h"
#include "valuecontrols/KeyRangeSelectionDialog.h"
#include "windows/KYRGuiWindow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void SavePng(const juce::Image& image, const char* name)
{
    juce::File file = ctltest::OutputFolder().getChildFile(name);
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    ASSERT_TRUE(png.writeImageToStream(image, out));
}

struct Preview : IKeyPreviewOutput
{
    std::vector<std::string>* log;
    explicit Preview(std::vector<std::string>* l) : log(l) {}
    void NoteOn(int note, int, int) override { log->push_back("on " + std::to_string(note)); }
    void NoteOff(int note, int) override { log->push_back("off " + std::to_string(note)); }
    void AllNotesOff(int) override { log->push_back("all off"); }
};

TKeyboardNoteEvent KeyEvent(int note, bool held)
{
    TKeyboardNoteEvent e{};
    e.controlId = KeyRangeSelectionDialog::kKeyboardId;
    e.note = note;
    e.velocity = 100;
    e.leftButton = held ? 1 : 0;
    return e;
}

bool Contains(const std::vector<std::string>& log, const std::string& s)
{
    return std::find(log.begin(), log.end(), s) != log.end();
}
} // namespace

TEST(Tuner, MarksFollowTheDeviation)
{
    struct Case
    {
        double cents;
        int from, to;
    } cases[] = {{-10.0, 35, 40}, {10.0, 80, 85}, {3.0, 45, 75}, {-4.0, 45, 75}, {4.0, 45, 75},
                 {-4.5, 40, 45}, {25.0, 95, 100}};
    for (const Case& c : cases)
    {
        const auto mark = CSlidevil::TunerMark(c.cents);
        EXPECT_EQ(mark.getStart(), c.from) << c.cents;
        EXPECT_EQ(mark.getEnd(), c.to) << c.cents;
    }
}

TEST(Tuner, FaderShowsTheTunersReadingAndIgnoresDrags)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    KYRGuiWindow window{"tuner"};
    Observable project;
    CSlidevil fader("slidevil", nullptr, nullptr, &project);
    window.AddChild(&fader, 0, 0);
    char tip[1024] = {};
    auto tuner = std::make_unique<GuitarTuner>(44100);
    GuitarTuner* raw = tuner.get();
    fader.AttachTuner(std::move(tuner));
    EXPECT_FALSE(fader.GetTooltipText(POINT{0, 0}, tip));   // no reading yet

    // A tone ten cents above A4.
    const double frequency = 440.0 * std::pow(2.0, 10.0 / 1200.0);
    for (int i = 0; i < 3 * GuitarTuner::FrameLengthForRate(44100); ++i)
        raw->AddSample(0.5 * std::sin(2.0 * juce::MathConstants<double>::pi * frequency * i / 44100.0));
    project.SendNotification(kNotifyRefreshTick, nullptr);
    ASSERT_TRUE(fader.HasTuningInfo());
    EXPECT_NEAR(fader.GetTunerDeviation(), 10.0, 1.5);
    EXPECT_NEAR(fader.GetTunerFrequency(), 440.0, 0.01);
    EXPECT_STREQ(fader.GetTunerNoteName(), "A");
    ASSERT_TRUE(fader.GetTooltipText(POINT{0, 0}, tip));
    EXPECT_EQ(std::string(tip).rfind("440.0 Hz", 0), 0u) << tip;

    // The mouse changes nothing but the pressed look.
    const double gain = fader.GetGain();
    fader.OnMouse(kGuiMouseLeftDown, POINT{5, 5}, 0, ctltest::MouseAt(fader, 5, 5));
    EXPECT_TRUE(fader.IsPressed());
    fader.OnMouse(kGuiMouseLeftUp, POINT{5, 5}, 0, ctltest::MouseAt(fader, 5, 5));
    EXPECT_FALSE(fader.IsPressed());
    EXPECT_EQ(fader.GetGain(), gain);

    if (ctltest::HaveDisplay())
        SavePng(fader.createComponentSnapshot(fader.getLocalBounds(), true, 1.0f), "toolkit-fader-tuner.png");
    fader.RemoveTuner();
    EXPECT_EQ(fader.GetTuner(), nullptr);
    window.RemoveChild(&fader);
}

TEST(KeyRange, NoteNamesReadBothWays)
{
    EXPECT_EQ(KeyRangeSelectionDialog::NoteName(60), "C4");
    EXPECT_EQ(KeyRangeSelectionDialog::NoteName(0), "C-1");
    EXPECT_EQ(KeyRangeSelectionDialog::NoteName(70), "Bb4");
    EXPECT_EQ(KeyRangeSelectionDialog::NoteName(127), "G9");
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ(KeyRangeSelectionDialog::NoteFromName(KeyRangeSelectionDialog::NoteName(note)), note);
    EXPECT_EQ(KeyRangeSelectionDialog::NoteFromName("H2"), -1);
    EXPECT_EQ(KeyRangeSelectionDialog::NoteFromName("C"), -1);
    EXPECT_EQ(KeyRangeSelectionDialog::NoteFromName("G#9"), -1);   // above 127
}

TEST(KeyRange, MouseMidiAndListsSetTheRange)
{
    if (!ctltest::HaveDisplay())
        GTEST_SKIP() << "no display";
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    RegisterToolkitControls();
    KeyRangeSelectionDialog::SetRemembered(true, false);
    std::vector<std::string> log;
    Observable project;
    auto dialog = std::make_unique<KeyRangeSelectionDialog>(40, 80, std::make_unique<Preview>(&log), &project, false);
    ASSERT_TRUE(dialog->Open(nullptr));
    CKeyboardControl* keys = dialog->GetKeyboard();
    ASSERT_NE(keys, nullptr);
    auto* startDrop = dynamic_cast<GuiEditDrop*>(dialog->GetControl(KeyRangeSelectionDialog::kStartDrop));
    auto* endDrop = dynamic_cast<GuiEditDrop*>(dialog->GetControl(KeyRangeSelectionDialog::kEndDrop));
    ASSERT_NE(startDrop, nullptr);
    ASSERT_NE(endDrop, nullptr);
    EXPECT_EQ(startDrop->GetItemCount(), 128);
    EXPECT_EQ(startDrop->GetEditTextString(), "E2");
    EXPECT_EQ(keys->GetKeyState(39), KeyRangeSelectionDialog::kKeyDimmed);
    EXPECT_EQ(keys->GetKeyState(40), KeyRangeSelectionDialog::kKeyInRange);

    // Press on 48, release over 60.
    auto press = KeyEvent(48, true);
    keys->SendNotification(kKeyboardNoteOn, &press);
    EXPECT_TRUE(Contains(log, "on 48"));
    auto hover = KeyEvent(55, true);
    keys->SendNotification(kKeyboardHover, &hover);
    EXPECT_EQ(keys->GetKeyState(55), KeyRangeSelectionDialog::kKeyInRange);
    auto release = KeyEvent(60, false);
    keys->SendNotification(kKeyboardNoteOff, &release);
    EXPECT_EQ(dialog->GetStartNote(), 48);
    EXPECT_EQ(dialog->GetEndNote(), 60);
    EXPECT_EQ(startDrop->GetEditTextString(), "C3");
    EXPECT_EQ(endDrop->GetEditTextString(), "C4");
    EXPECT_EQ(keys->GetKeyState(47), KeyRangeSelectionDialog::kKeyDimmed);
    EXPECT_EQ(keys->GetKeyState(61), KeyRangeSelectionDialog::kKeyDimmed);
    EXPECT_TRUE(dialog->GetTitleText().endsWith("C3 to C4")) << dialog->GetTitleText();
    EXPECT_TRUE(Contains(log, "off 48"));
    EXPECT_TRUE(Contains(log, "off 60"));
    dialog->OnTimer(KeyRangeSelectionDialog::kPreviewTimerB);   // the second's end
    EXPECT_EQ(dialog->GetPreviewNoteB(), -1);

    // A clicked key sounds at most until its timer.
    log.clear();
    auto click = KeyEvent(50, true);
    keys->SendNotification(kKeyboardNoteOn, &click);
    EXPECT_EQ(dialog->GetPreviewNoteA(), 50);
    dialog->OnTimer(KeyRangeSelectionDialog::kPreviewTimerA);
    EXPECT_EQ(dialog->GetPreviewNoteA(), -1);
    EXPECT_TRUE(Contains(log, "off 50"));
    auto up = KeyEvent(50, false);
    keys->SendNotification(kKeyboardNoteOff, &up);

    // Without set by MIDI an input note only lights its key.
    TMidiInputNoteEvent on100{1, 100, 90, 0, 0, 0};
    project.SendNotification(KeyRangeSelectionDialog::kMidiInputNote, &on100);
    EXPECT_EQ(keys->GetKeyState(100), KeyRangeSelectionDialog::kKeyPlayed);
    EXPECT_EQ(dialog->GetEndNote(), 50);

    // Set by MIDI: 72 then 36.
    auto* byMidi = dynamic_cast<GuiTwoStateControl*>(dialog->GetControl(KeyRangeSelectionDialog::kSetByMidiBox));
    ASSERT_NE(byMidi, nullptr);
    byMidi->Toggle();
    EXPECT_TRUE(dialog->IsSetByMidi());
    TMidiInputNoteEvent on72{1, 72, 90, 0, 0, 0}, on36{1, 36, 90, 0, 0, 0}, ignored{1, 100, -1, 0, 0, 0};
    project.SendNotification(KeyRangeSelectionDialog::kMidiInputNote, &on72);
    EXPECT_EQ(dialog->GetStartNote(), 72);
    project.SendNotification(KeyRangeSelectionDialog::kMidiInputNote, &on36);
    project.SendNotification(KeyRangeSelectionDialog::kMidiInputNote, &ignored);
    EXPECT_EQ(dialog->GetStartNote(), 36);
    EXPECT_EQ(dialog->GetEndNote(), 72);
    TMidiInputNoteEvent off100{0, 100, 0, 0, 0, 0};
    project.SendNotification(KeyRangeSelectionDialog::kMidiInputNote, &off100);
    EXPECT_EQ(keys->GetKeyState(100), KeyRangeSelectionDialog::kKeyDimmed);

    // An end below the start moves the start down to it.
    endDrop->SetEditText("C1");
    endDrop->SendNotification(kNotifyDropChoice,
                              reinterpret_cast<void*>(static_cast<std::intptr_t>(KeyRangeSelectionDialog::kEndDrop)));
    EXPECT_EQ(dialog->GetStartNote(), 24);
    EXPECT_EQ(dialog->GetEndNote(), 24);

    if (ctltest::HaveDisplay())
        SavePng(dialog->createComponentSnapshot(dialog->getLocalBounds(), true, 1.0f), "toolkit-key-range-dialog.png");

    // Reset: the whole keyboard, no dimmed key.
    auto* reset = dynamic_cast<GuiButton*>(dialog->GetControl(KeyRangeSelectionDialog::kResetButton));
    ASSERT_NE(reset, nullptr);
    reset->SendClick();
    EXPECT_EQ(dialog->GetStartNote(), 0);
    EXPECT_EQ(dialog->GetEndNote(), 127);
    for (int note = 0; note < 128; ++note)
        ASSERT_NE(keys->GetKeyState(note), KeyRangeSelectionDialog::kKeyDimmed) << note;

    log.clear();
    dialog->Close();
    EXPECT_TRUE(Contains(log, "all off"));
    ctltest::RunMessageLoop(3000, [&] { return dialog->IsDestroyed(); });
    dialog.reset();
    EXPECT_TRUE(KeyRangeSelectionDialog::RememberedSetByMidi());
    KeyRangeSelectionDialog::SetRemembered(true, false);
}
