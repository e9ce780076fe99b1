// The VST 3 host program's one plug-in and its three channels: the main
// channel (commands and replies), the audio channel (one block in, one out)
// and the notifications channel (the plug-in's news for the engine).
#pragma once

#include "Vst3ShellProtocol.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class Vst3HostApplication
{
public:
    explicit Vst3HostApplication(const vst3shell::CommandLine& args);
    ~Vst3HostApplication();
    // Starts the channel threads and says hello to the engine; false when a channel is unusable.
    bool Start();
    // Runs on the message thread until Close, a lost channel or the engine's end.
    void Run();

    // Used by the play head and the listener.
    bool SendNotification(vst3shell::Frame& f);
    bool AskEngine(vst3shell::Frame& request, vst3shell::Frame& reply);

    // Editor windows (message thread).
    void ReportEditorSize(int w, int h);
    void ReportFocus();
    bool OverlayMode() const { return mOverlayMode != 0; }

private:
    class PlayHead;
    class Listener;
    class PluginWindow;

    bool HandleEditorMessage(vst3shell::Frame& f);
    bool ShowGUI();
    void* ContainerParent() const;
    bool CreateEditor(bool sendReply);
    void DeleteEditor();
    void UpdateContainerPosition();
    void PlaceAboveAnchor();
    void UpdateContainerZOrder(int capture, int foreground, std::uint64_t window);
    void EditorCommand(std::int32_t code, const std::int32_t* v, float factor);
    bool HasEditorMuted();

    void MainPipeThread();
    void AudioThread();
    void HandleMessage(vst3shell::Frame& f);
    void RunOnMessageThread(std::function<void()> work);
    bool Reply(vst3shell::Frame& f);
    bool ReplyCode(std::int32_t code);
    bool ReplyInt(std::int32_t code, std::int32_t value);
    void Quit();

    void OpenPlugin(const juce::PluginDescription& description, double rate);
    void ResetPlugin(double rate, int block, bool sendAck);
    void ProcessData(const char* body, std::size_t size);
    void RetrieveCurrentSettings();
    void RestoreSettings(const std::vector<char>& blob, bool returnAck);
    void LoadEffectsBank(const juce::String& path);
    void ScanPlugin(const juce::String& path);
    void GetAutoParameterName(int index);
    void GetAutoParameterValue(int index);
    juce::AudioProcessorParameter* ParameterAt(int index) const;

    vst3shell::CommandLine mArgs;
    int mMain = -1, mAudio = -1, mNotify = -1;
    pid_t mParent = 0;
    std::mutex mMainWrite, mNotifyWrite, mNotifyExchange;
    std::atomic<bool> mPipeThreadStop{false};
    std::atomic<bool> mQuitting{false};
    std::thread mMainThread, mAudioThread;

    std::recursive_mutex mPluginLock;
    std::unique_ptr<juce::AudioPluginFormatManager> mFormatManager;
    std::unique_ptr<juce::AudioPluginInstance> mVST3;
    std::unique_ptr<juce::PluginDescription> mDescription;
    std::unique_ptr<PlayHead> mPlayHead;
    std::unique_ptr<Listener> mListener;
    double mSampleRate = 0;
    int mBlockSize = 0;
    bool mReleaseOnReset = false;
    juce::AudioBuffer<float> mProcessBuffer;
    juce::MidiBuffer mProcessMidi;
    std::vector<char> mReplyBuffer;

    std::unique_ptr<juce::AudioProcessorEditor> mEditor;
    std::unique_ptr<PluginWindow> mPluginWindow;
    std::uint64_t mContainerHandle = 0, mEditorHandle = 0;
    std::uint64_t mParentWindow = 0, mZOrderAnchorWindow = 0, mFourthValue = 0;
    std::int32_t mOverlayMode = 0;
    bool mShownOnce = false;
    float mEditorScaleFactor = 1.0f;
    bool mListenerMuted = false;
};
