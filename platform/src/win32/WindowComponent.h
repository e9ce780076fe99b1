// The JUCE component that shows one window: it draws the window's pixels and
// turns JUCE input into window messages.
#pragma once

#include "WindowInternal.h"

namespace pv::win32
{
class WindowComponent : public juce::Component
{
public:
    explicit WindowComponent(HWND window);

    HWND Handle() const { return mWindow; }
    void SetCursor(const juce::MouseCursor& cursor);

    void paint(juce::Graphics& g) override;
    bool hitTest(int x, int y) override;
    juce::MouseCursor getMouseCursor() override { return mCursor; }

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent&) override {}
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    bool keyPressed(const juce::KeyPress& key) override;
    bool keyStateChanged(bool isKeyDown) override;
    void modifierKeysChanged(const juce::ModifierKeys& mods) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void userTriedToCloseWindow() override;

private:
    HWND mWindow;
    juce::MouseCursor mCursor;
};
}
