#include "KeyRouting.h"

#include <gtest/gtest.h>

using namespace pvkeys;

namespace
{
class FakeServices : public IKeyServices
{
public:
    bool typingTakes = false;
    bool dialogHandles = false;
    bool mappingMatches = false;
    int typingCalls = 0;
    int mappingCalls = 0;
    bool MusicalTypingHandleKey(bool, int) override
    {
        ++typingCalls;
        return typingTakes;
    }
    bool OfferToEffectDialog(bool, int) override { return dialogHandles; }
    bool MidiMappingMatchesKey(int, bool, bool) override
    {
        ++mappingCalls;
        return mappingMatches;
    }
};

KeyFacts Space(bool ctrl, bool shift)
{
    KeyFacts f;
    f.virtualKey = kVkSpace;
    f.ctrlDown = ctrl;
    f.shiftDown = shift;
    f.focusClassName = "KYRGuiWindow";
    f.focusIsToolkitWindow = true;
    return f;
}
}

TEST(KeyRouting, SpaceBarCommandsByModifier)
{
    struct Case
    {
        bool ctrl;
        bool shift;
        int command;
    };
    const Case cases[] = {{false, false, 13000}, {false, true, 10027}, {true, false, 13002}, {true, true, 13001}};
    for (const Case& c : cases)
    {
        FakeServices services;
        const KeyDecision d = RouteKey(Space(c.ctrl, c.shift), services);
        EXPECT_EQ(d.action, KeyAction::RunCommand);
        EXPECT_EQ(d.command, c.command);
    }
}

TEST(KeyRouting, TextFieldsAndForeignWindowsKeepTheirKeys)
{
    struct Case
    {
        const char* situation;
        void (*set)(KeyFacts&);
    };
    const Case cases[] = {
        {"JUCE text editor", [](KeyFacts& f) { f.focusIsTextEditor = true; }},
        {"code editor", [](KeyFacts& f) { f.focusIsCodeEditor = true; }},
        {"class Edit", [](KeyFacts& f) { f.focusClassName = "Edit"; }},
        {"class containing edit", [](KeyFacts& f) { f.focusClassName = "RichEdit20W"; }},
        {"owned foreign window", [](KeyFacts& f) { f.focusHasOwner = true; f.focusIsToolkitWindow = false; }},
        {"top-level foreign window", [](KeyFacts& f) { f.focusHasParent = false; }},
        {"I-beam over a foreign window", [](KeyFacts& f) { f.cursorIsIBeam = true; f.focusIsToolkitWindow = false; }},
        {"modal label", [](KeyFacts& f) { f.modalFrontIsLabelOrTextEditor = true; }},
    };
    for (const Case& c : cases)
    {
        FakeServices services;
        KeyFacts f = Space(false, false);
        c.set(f);
        EXPECT_EQ(RouteKey(f, services).action, KeyAction::Dispatch) << c.situation;
    }
    // A character message for a space never runs a command.
    FakeServices services;
    KeyFacts f = Space(false, false);
    f.message = KeyMessage::Char;
    EXPECT_EQ(RouteKey(f, services).action, KeyAction::Dispatch);
}

TEST(KeyRouting, MappingsPluginEditorsAndMusicalTyping)
{
    FakeServices services;
    KeyFacts f = Space(false, false);
    f.virtualKey = 'A';
    services.mappingMatches = true;
    EXPECT_EQ(RouteKey(f, services).action, KeyAction::Swallow) << "a MIDI-learn key goes nowhere";
    f.message = KeyMessage::KeyUp;
    EXPECT_EQ(RouteKey(f, services).action, KeyAction::Swallow);

    services = FakeServices();
    f = Space(false, false);
    f.virtualKey = 'A';
    f.musicalTypingOpen = true;
    EXPECT_EQ(RouteKey(f, services).action, KeyAction::Dispatch) << "first key-down it did not take";
    f.previousKeyDown = true;
    EXPECT_EQ(RouteKey(f, services).action, KeyAction::Swallow) << "its repeats";
    services.typingTakes = true;
    f.previousKeyDown = false;
    EXPECT_EQ(RouteKey(f, services).action, KeyAction::Swallow) << "a played key";

    // Key releases reach musical typing before any text-field test.
    services = FakeServices();
    services.typingTakes = true;
    f = Space(false, false);
    f.virtualKey = 'A';
    f.message = KeyMessage::KeyUp;
    f.focusIsTextEditor = true;
    EXPECT_EQ(RouteKey(f, services).action, KeyAction::Dispatch);
    EXPECT_EQ(services.typingCalls, 1);

    // A plug-in editor that handles the key keeps it; space never runs Play there.
    services = FakeServices();
    services.dialogHandles = true;
    f = Space(false, false);
    f.effectDialogIsCurrent = true;
    EXPECT_EQ(RouteKey(f, services).action, KeyAction::Dispatch);
    services.dialogHandles = false;
    f.focusInsidePluginEditor = true;
    EXPECT_EQ(RouteKey(f, services).action, KeyAction::Dispatch);
    f.focusInsidePluginEditor = false;
    EXPECT_EQ(RouteKey(f, services).action, KeyAction::RunCommand);
}

TEST(KeyRouting, DialogFilterIsSkippedUnlessTheParentIsAPopup)
{
    FakeServices services;
    KeyFacts f = Space(false, false);
    f.virtualKey = 'B';
    EXPECT_TRUE(RouteKey(f, services).skipDialogFilter);
    f.focusParentIsPopup = true;
    EXPECT_FALSE(RouteKey(f, services).skipDialogFilter);
}
