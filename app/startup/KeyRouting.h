// Where a key goes, decided in one function that the key listener of every
// top-level window calls: text fields and foreign windows keep their keys,
// the focused plug-in editor is offered them, then MIDI-learn key mappings,
// the musical-typing keyboard and the space-bar transport commands.
#pragma once

#include <string>

namespace pvkeys
{
enum class KeyMessage
{
    KeyDown,
    KeyUp,
    Char,
};

constexpr int kVkSpace = 0x20;

// What is known about the key and the focus when it arrives.
struct KeyFacts
{
    KeyMessage message = KeyMessage::KeyDown;
    int virtualKey = 0;
    bool previousKeyDown = false; // bit 30: auto-repeat of a key-down, and every key-up
    bool ctrlDown = false;
    bool shiftDown = false;
    bool forFocusedWindow = true;    // the key's window is the focused one
    bool hasMainWindow = true;
    bool focusParentIsPopup = false; // the focused window's parent has WS_POPUP
    bool focusIsCodeEditor = false;
    bool focusIsTextEditor = false;
    std::string focusClassName;      // class name of the focused window
    bool focusHasOwner = false;
    bool focusIsToolkitWindow = false;
    bool focusHasParent = true;
    bool focusIsMainWindow = false;
    bool cursorIsIBeam = false;
    bool effectDialogIsCurrent = false;   // the current modeless dialog is the focused effect dialog
    bool focusInsidePluginEditor = false; // focused window is a child of the plug-in's editor
    bool modalFrontIsLabelOrTextEditor = false;
    bool musicalTypingOpen = false;
};

// The services the routing asks in its order; each may take the key.
class IKeyServices
{
public:
    virtual ~IKeyServices() = default;
    virtual bool MusicalTypingHandleKey(bool released, int virtualKey) = 0;
    // The hand-over record {keyDown, virtualKey, handled}: returns handled.
    virtual bool OfferToEffectDialog(bool keyDown, int virtualKey) = 0;
    virtual bool MidiMappingMatchesKey(int virtualKey, bool pressed, bool previousKeyDown) = 0;
};

enum class KeyAction
{
    Dispatch,   // the key goes on to its window
    Swallow,    // dropped
    RunCommand, // the space-bar command in KeyDecision::command
};

struct KeyDecision
{
    KeyAction action = KeyAction::Dispatch;
    int command = 0;
    bool skipDialogFilter = false;
};

KeyDecision RouteKey(const KeyFacts& facts, IKeyServices& services);
// The command of the space bar for the modifier state (13000, 10027, 13002, 13001).
int SpaceBarCommand(bool ctrlDown, bool shiftDown);
}
