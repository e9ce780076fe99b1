// The engine's handle on one running VST 3 host program: starts it over
// three inherited channels, checks its handshake, turns operations into
// requests, carries the audio exchange and serves its notifications. When
// the program dies every request gives its neutral result and the crash is
// reported once.
#pragma once

#include "platform/wintypes.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vst3shell
{
class Frame;
}

class VST3ShellHost
{
public:
    VST3ShellHost(bool forScanning, GUID uid, const juce::String& pluginPath, juce::PluginDescription* description,
                  double sampleRate);
    ~VST3ShellHost();
    VST3ShellHost(const VST3ShellHost&) = delete;
    VST3ShellHost& operator=(const VST3ShellHost&) = delete;

    // Deletes the host at once; called on its own notifications thread, it
    // asks that thread to delete the host once its loop has ended.
    static void RequestDeletion(VST3ShellHost* host);
    bool LaunchShellApp(juce::PluginDescription* description, double sampleRate, const juce::String& pluginPath);
    bool RestartShellAppIfNeeded();
    bool IsShellProcessRunning() const;
    bool Launched() const { return mLaunched; }
    pid_t GetProcessId() const { return mHostPid; }

    // The effect this host serves: crash notices carry its identifier, preset
    // changes its address.
    void SetEffect(int effectId, void* effect);
    bool CrashReported() const { return mCrashReported; }

    bool OpenPlugin(const juce::PluginDescription& description);
    bool ScanPlugin(juce::OwnedArray<juce::PluginDescription>& results, const juce::String& pluginPath);
    const juce::PluginDescription& GetDescription() const { return mDescription; }
    juce::PluginDescription GetPluginDescription() const { return mDescription; }
    bool IsNotificationsThreadRunning() const { return mNotificationsRunning; }
    bool ShouldDeleteSelfFromNotificationsThread() const { return mDeleteFromNotifications; }
    void ResetPlugin(double sampleRate, int blockSize);
    void ResetVST3();
    // The plug-in's settings blob; after the program died, the last one it gave.
    void* RetrieveCurrentSettings(int& size);
    bool RestoreSettings(const void* data, std::int64_t size);
    int GetNumAutoParameters();
    juce::String GetAutoParameterName(int index);
    float GetAutoParameterValue(int index);
    void SetAutoParameter(int index, float value);
    int GetLatencySamples();
    int GetNumInputBuses();
    int GetNumOutputBuses();
    int GetNumOutputChannels();
    int GetTotalNumInputChannels();
    int GetTotalNumOutputChannels();
    int GetChannelCountOfBus(bool isInput, int bus);
    int GetChannelIndexInProcessBlockBuffer(bool isInput, int bus, int channel);
    bool QueryOutputBus(int bus, juce::String& name, bool& isStereo);
    void QuerySubTrackChannelInfo();
    const juce::Array<int>& GetChannelIndicesInProcessBlockBuffers() const { return mChannelIndices; }
    const juce::Array<int>& GetChannelCountsOfBuses() const { return mChannelCounts; }
    juce::StringArray GetFactoryPresetsList();
    bool LoadFactoryPreset(int index);
    bool LoadEffectsBank(const char* path);
    void SetShouldReleaseOnReset(bool on);
    bool HasGUI();

    // The editor in the host program. Window handles are native (X11) window ids.
    // ShowGUI: parent = the window the editor follows, anchor = the engine's
    // window object (in child mode the editor's container is placed inside it).
    bool ShowGUI(std::uint64_t parent, std::uint64_t anchor, int overlayMode, std::uint64_t& container,
                 std::uint64_t& editor);
    bool CreateEditor(std::uint64_t* editorWindow = nullptr);
    void DeleteAudioProcessorEditor();
    bool BringToFront(bool withFocus);
    void TakeFocus();
    void SetVisible(bool visible);
    void HideEffectGUI();
    void UnhideEffectGUI();
    void DisablePluginDialog();
    void EnablePluginDialog();
    void OnEffectDialogClosing();
    void OnParentDialogMoved(int x, int y);
    void UpdatePosition();
    void UpdatePluginWindowZOrder(bool capture, bool foreground, std::uint64_t window);
    juce::Rectangle<int> GetEditorWdoBounds();
    juce::Rectangle<int> GetContainerWdoBounds();
    int GetEditorWdoX();
    int GetEditorWdoY();
    int GetEditorWdoWidth();
    int GetEditorWdoHeight();
    void SetTopLeftPosition(int x, int y);
    void SetEditorSize(int w, int h);
    void SendSizeNotification(const juce::Rectangle<int>& bounds);
    void SetEditorScaleFactor(float scale);
    void SetHostScaleFactor(float scale);
    bool HasEditor() const { return mHasEditor; }
    std::uint64_t GetPluginContainerWindow() const { return mContainerWindow; }
    std::uint64_t GetPluginWindow() const { return mEditorWindow; }
    // Editor news from the program (notifications thread): code 42 with a size, 41 lost focus.
    void SetEditorListener(std::function<void(int code, int w, int h)> listener);
    void SetTrackProperties(const juce::String& name, juce::uint32 argb);

    // One audio exchange; the buffers keep their contents when it fails.
    bool ProcessData(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    static std::atomic<int> nextPipeNumber;

private:
    bool Request(vst3shell::Frame& request, int expected, vst3shell::Frame& reply, int timeoutMs = 60000);
    bool LongRequest(vst3shell::Frame& request, vst3shell::Frame& reply);
    void Command(vst3shell::Frame& request);
    int IntRequest(std::int32_t code, int expected);
    void ReportCrash();
    void CloseChannels();
    void NotificationsLoop();
    bool Handshake();
    void IntCommand(std::int32_t code, std::initializer_list<std::int32_t> values);
    juce::Rectangle<int> RectRequest(std::int32_t code);
    void FloatCommand(std::int32_t code, float value);

    int mMain = -1, mAudio = -1, mNotify = -1;
    pid_t mHostPid = 0;
    std::int64_t mHostThread = 0;
    bool mLaunched = false;
    bool mForScanning = false;
    GUID mUid{};
    juce::String mPluginPath;
    juce::PluginDescription mDescription;
    std::recursive_mutex mRequestLock;
    std::thread mNotifications;
    std::atomic<bool> mNotificationsRunning{false};
    std::atomic<bool> mDeleteFromNotifications{false};
    std::atomic<bool> mAbort{false};
    std::atomic<bool> mCrashReported{false};
    std::atomic<int> mEffectId{0};
    std::atomic<void*> mEffect{nullptr};
    juce::MemoryBlock mSettings;
    std::vector<char> mAudioRequest;
    std::vector<char> mAudioReply;
    juce::Array<int> mChannelIndices, mChannelCounts;
    int mComModel = -1;
    bool mHasEditor = false;
    std::uint64_t mContainerWindow = 0, mEditorWindow = 0;
    std::mutex mEditorListenerLock;
    std::function<void(int, int, int)> mEditorListener;
};
