// The effect the engine sees for a VST 3 plug-in running in the host
// program: the in-process wrapper's pipeline over a plug-in instance whose
// calls all go to a VST3ShellHost. Its editor lives in the host program,
// placed inside the wrapper's container window.
#pragma once

#include "tonehub/plugins/VST3HostWrapper.h"
#include "utilities/Observable.h"

#include <juce_events/juce_events.h>

#include <mutex>

class VST3ShellHost;

class VST3ShellHostWrapper : public VST3HostWrapper,
                             public Observable,
                             public juce::ActionBroadcaster,
                             public juce::ActionListener
{
public:
    // Takes the host over (released with VST3ShellHost::RequestDeletion).
    VST3ShellHostWrapper(VST3ShellHost* host, GUID uid);
    ~VST3ShellHostWrapper() override;

    GUID GetEffectGUID() override { return mUid; }
    GUID GetGUID() const { return mUid; }
    bool IsSafeMode() const override { return true; }
    // The block goes to the host program; a failed exchange leaves it as it came (the track plays on dry).
    bool LetShellProcessData(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void ForceID(int id, bool updateCounter) override;
    VST3ShellHost* GetShellHost() const { return mHost; }
    bool IsShellProcessRunning() const;

    // Editor (GUI thread).
    bool HasGUI() override;
    HWND ShowGUI(HWND parent) override { return ShowGUI(parent, 0, nullptr); }
    HWND ShowGUI(HWND parent, unsigned nonChildWindow, void* instance);
    bool IsPluginNonChildWindow() const { return mNonChildWindow; }
    juce::AudioProcessorEditor* CreateEditor() override;
    void DeleteAudioProcessorEditor() override;
    HWND GetVSTGuiHWND() override { return mPluginGuiWindow; }
    HWND GetShellWrapperHWND() const { return mPluginGuiWindow; }
    std::uint64_t GetPluginContainerHWND() const;
    std::uint64_t GetPluginHWND() const;
    void ResizeEditor(int w, int h) override;
    void SetEditorSize(int w, int h) { ResizeEditor(w, h); }
    void SendSizeNotification(const juce::Rectangle<int>& bounds) override;
    void SetHostScaleFactor(float scale) override;
    void SetEditorScaleFactor(float scale);
    void QueryViewCapabilities() override {}
    bool BringToFront(bool withFocus);
    void TakeFocus();
    void SetVisible(bool visible);
    void OnDialogVisibilityChanged(bool visible) { SetVisible(visible); }
    void HideEffectGUI();
    void UnhideEffectGUI();
    void DisablePluginDialog();
    void EnablePluginDialog();
    void OnEffectDialogClosing();
    void OnParentDialogMoved(int x, int y);
    void UpdatePluginWindowZOrder(bool first, bool second, HWND window);
    juce::Rectangle<int> GetContainerWdoBounds();
    juce::Rectangle<int> GetEditorWdoBounds();
    int GetEditorWdoX();
    int GetEditorWdoY();
    int GetEditorWdoWidth();
    int GetEditorWdoHeight();
    void SetEditorWdoTopLeftPosition(int x, int y, bool resetShellPosition);

    // News from the host program (its notifications thread).
    void OnPluginSizeChanged(int w, int h);
    void OnPluginLostFocus();
    void actionListenerCallback(const juce::String& message) override;

    // Builds the instance the base class runs: every call goes to the host.
    static juce::AudioPluginInstance* MakeInstance(VST3ShellHost* host);

private:
    VST3ShellHost* mHost;
    GUID mUid;
    HWND mPluginGuiWindow = nullptr;
    bool mNonChildWindow = false;
    bool mHasGuiKnown = false;
    bool mHasGui = false;
    std::mutex mSizeLock;
    int mPendingWidth = 0, mPendingHeight = 0;
};
