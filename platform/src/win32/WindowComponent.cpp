#include "WindowComponent.h"

namespace pv::win32
{
WindowComponent::WindowComponent(HWND window) : mWindow(window), mCursor(juce::MouseCursor::NormalCursor)
{
    setWantsKeyboardFocus(true);
    setMouseClickGrabsKeyboardFocus(false);
    setPaintingIsUnclipped(false);
}

void WindowComponent::SetCursor(const juce::MouseCursor& cursor)
{
    mCursor = cursor;
    updateMouseCursor();
}

void WindowComponent::paint(juce::Graphics& g)
{
    auto w = FindWindowObject(mWindow);
    if (!w || !w->store.isValid())
        return;
    g.drawImageAt(w->store, 0, 0);
}

bool WindowComponent::hitTest(int, int)
{
    auto w = FindWindowObject(mWindow);
    if (!w)
        return false;
    // See-through windows let JUCE components beneath them take the mouse.
    return !w->transparentStore;
}

void WindowComponent::mouseMove(const juce::MouseEvent& e) { RouteMouse(*this, e, 0); }
void WindowComponent::mouseEnter(const juce::MouseEvent& e) { RouteMouse(*this, e, 3); }
void WindowComponent::mouseExit(const juce::MouseEvent& e) { RouteMouse(*this, e, 4); }
void WindowComponent::mouseDown(const juce::MouseEvent& e) { RouteMouse(*this, e, 1); }
void WindowComponent::mouseDrag(const juce::MouseEvent& e) { RouteMouse(*this, e, 0); }
void WindowComponent::mouseUp(const juce::MouseEvent& e) { RouteMouse(*this, e, 2); }

void WindowComponent::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    RouteWheel(*this, e, wheel);
}

bool WindowComponent::keyPressed(const juce::KeyPress& key)
{
    return RouteKey(mWindow, key);
}

bool WindowComponent::keyStateChanged(bool isKeyDown)
{
    if (!isKeyDown)
        RouteKeyState();
    return false;
}

void WindowComponent::modifierKeysChanged(const juce::ModifierKeys& mods)
{
    RouteModifiers(mWindow, mods);
}

void WindowComponent::focusGained(FocusChangeType)
{
    FocusChangedFromJuce(mWindow, true);
}

void WindowComponent::focusLost(FocusChangeType)
{
    FocusChangedFromJuce(mWindow, false);
}

void WindowComponent::userTriedToCloseWindow()
{
    PostMessageA(mWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
}
}
