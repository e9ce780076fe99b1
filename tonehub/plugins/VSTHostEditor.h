// The windows of a hosted VST 2 plug-in: the container of the plug-in's own
// editor (an X11 child window the plug-in draws into, idled every 50 ms) and
// the generic dialog with one slider row per parameter.
#pragma once

#include "tonehub/plugins/VstAbi.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class VSTHostWrapper;

// The current modifier keys in the plug-in interface's bits.
unsigned char VSTEditorModifiers();

class VSTEditorWindow : public juce::Component, private juce::Timer
{
public:
    explicit VSTEditorWindow(VSTHostWrapper& owner);
    ~VSTEditorWindow() override;

    // Puts the window on the desktop inside the parent's native window (or on
    // its own without one) at (0, 0).
    void Open(void* parentNativeHandle, int width, int height);
    void StartIdle();
    bool IdleRunning() const { return isTimerRunning(); }
    int IdleCount() const { return mIdleCount; }
    void* NativeHandle() const { return getWindowHandle(); }
    void paint(juce::Graphics&) override {} // the plug-in draws; no erasing

private:
    void timerCallback() override;

    VSTHostWrapper& mOwner;
    int mIdleCount = 0;
};

class VSTHostDialog : public juce::Component
{
public:
    static constexpr int kWidth = 452;
    static constexpr int kRowHeight = 30;

    explicit VSTHostDialog(VSTHostWrapper& owner);
    ~VSTHostDialog() override;

    // The dialog's component, made on first request.
    juce::Component* GetWindow();
    int RowCount() const { return mRowCount; }
    juce::Slider* SliderOfRow(int row);
    // Texts of a row as painted: name, display + label.
    juce::String NameOfRow(int row) const;
    juce::String ValueTextOfRow(int row) const;
    juce::Rectangle<int> LastRepaintArea() const { return mLastRepaint; }
    void paint(juce::Graphics& g) override;

private:
    void SliderMoved(int row);

    VSTHostWrapper& mOwner;
    vst2::AEffect* mPlugin;
    std::vector<std::unique_ptr<juce::Slider>> mRows;
    int mRowCount = 0;
    bool mCreated = false;
    juce::Image mBackground;
    juce::Rectangle<int> mLastRepaint;
};
