#include "KeyRouting.h"

#include <algorithm>
#include <cctype>

namespace pvkeys
{
namespace
{
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

KeyDecision Decide(KeyAction action, bool skipDialogFilter, int command = 0)
{
    KeyDecision decision;
    decision.action = action;
    decision.skipDialogFilter = skipDialogFilter;
    decision.command = command;
    return decision;
}

// Step C: the space bar runs a transport command, anything else is dispatched.
KeyDecision SpaceBarOrDispatch(const KeyFacts& f, bool skip)
{
    if (f.message == KeyMessage::KeyDown && f.virtualKey == kVkSpace && f.hasMainWindow)
        return Decide(KeyAction::RunCommand, skip, SpaceBarCommand(f.ctrlDown, f.shiftDown));
    return Decide(KeyAction::Dispatch, skip);
}
}

int SpaceBarCommand(bool ctrlDown, bool shiftDown)
{
    if (ctrlDown)
        return shiftDown ? 13001 : 13002;
    return shiftDown ? 10027 : 13000;
}

KeyDecision RouteKey(const KeyFacts& f, IKeyServices& services)
{
    if (!f.forFocusedWindow)
        return SpaceBarOrDispatch(f, false);

    const bool skip = !f.focusParentIsPopup;
    if (f.focusClassName.size() < 2)
        return SpaceBarOrDispatch(f, skip);

    const bool keyDown = f.message == KeyMessage::KeyDown;
    const bool keyUpOrDown = keyDown || f.message == KeyMessage::KeyUp;
    if (f.message == KeyMessage::KeyUp && services.MusicalTypingHandleKey(true, f.virtualKey))
        return Decide(KeyAction::Dispatch, skip);

    const std::string lower = Lower(f.focusClassName);
    if (f.focusIsCodeEditor || f.focusIsTextEditor || lower == "edit" || lower.find("edit") != std::string::npos ||
        (f.focusHasOwner && !f.focusIsToolkitWindow) || (!f.focusHasParent && !f.focusIsMainWindow) ||
        (f.cursorIsIBeam && !f.focusIsToolkitWindow))
        return Decide(KeyAction::Dispatch, skip);

    if (f.effectDialogIsCurrent)
    {
        if (services.OfferToEffectDialog(keyDown, f.virtualKey))
            return Decide(KeyAction::Dispatch, skip);
        if (f.focusInsidePluginEditor)
            return Decide(KeyAction::Dispatch, skip);
    }
    else if (f.modalFrontIsLabelOrTextEditor)
    {
        return Decide(KeyAction::Dispatch, skip);
    }

    if (keyUpOrDown && services.MidiMappingMatchesKey(f.virtualKey, keyDown, f.previousKeyDown))
        return Decide(KeyAction::Swallow, skip);

    if (f.musicalTypingOpen && keyUpOrDown && f.virtualKey != kVkSpace)
    {
        if (services.MusicalTypingHandleKey(!keyDown, f.virtualKey) || f.previousKeyDown)
            return Decide(KeyAction::Swallow, skip);
    }
    return SpaceBarOrDispatch(f, skip);
}
}
