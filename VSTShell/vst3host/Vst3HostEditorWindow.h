// The container window of the plug-in's editor in the host program.
#pragma once

#include "Vst3HostApplication.h"

// 1024: JUCE's ignores-key-presses flag alone, so no title bar, border or task bar entry.
constexpr int kStyleFlags = juce::ComponentPeer::windowIgnoresKeyPresses;

class Vst3HostApplication::PluginWindow : public juce::ResizableWindow
{
public:
    PluginWindow(juce::AudioProcessorEditor& editor, Vst3HostApplication& app, void* nativeParent)
        : juce::ResizableWindow(editor.getName(), false), mApp(app)
    {
        setBounds(getX(), getY(), 400, 300);
        setDropShadowEnabled(false);
        addToDesktop(styleFlags, nativeParent);
        setContentNonOwned(&editor, true);
        setVisible(true);
    }
    ~PluginWindow() override { removeFromDesktop(); }

    void visibilityChanged() override {}
    float getDesktopScaleFactor() const override { return 1.0f; }
    void focusOfChildComponentChanged(FocusChangeType) override
    {
        if (mApp.OverlayMode())
            mApp.ReportFocus();
    }
    void resized() override
    {
        if (getWidth() != lastNotifiedWidth || getHeight() != lastNotifiedHeight)
            mApp.ReportEditorSize(getWidth(), getHeight());
        juce::ResizableWindow::resized();
    }
    void childBoundsChanged(juce::Component* child) override
    {
        juce::ResizableWindow::childBoundsChanged(child);
        if (keepPosition && getPosition() != juce::Point<int>(topLeftX, topLeftY))
            setTopLeftPosition(topLeftX, topLeftY);
        if (child != nullptr && child == getContentComponent())
            mApp.ReportEditorSize(child->getWidth(), child->getHeight());
    }
    int getDesktopWindowStyleFlags() const override { return styleFlags; }
    juce::BorderSize<int> getBorderThickness() override { return {}; }

    const int lastNotifiedWidth = 400, lastNotifiedHeight = 300;
    int topLeftX = 0, topLeftY = 0;
    int styleFlags = kStyleFlags;
    bool keepPosition = true;

private:
    Vst3HostApplication& mApp;
};

