// One VST 3 plug-in (a JUCE plug-in instance) as an engine effect or
// instrument: bus layout, side chain, MIDI in and out, latency trimming,
// the settings blob, presets, and the editor in a borderless child window.
#pragma once

#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/plugins/PluginSideChain.h"
#include "utilities/CLock.h"
#include "utilities/Observer.h"

#include <cstdint>
#include <memory>
#include <vector>

class AudioTrackReader;
class AudioReaderToken;
class CEffectPresetPersistance;
class PluginPresetStore;
class PluginWindow;
class VST3PlayHead;
class VST3Listener;

namespace juce
{
class AudioPluginInstance;
class AudioProcessorEditor;
class PluginDescription;
class MidiBuffer;
template <typename> class AudioBuffer;
class String;
class Component;
class ValueTree;
template <typename> class Rectangle;
} // namespace juce

class VST3HostWrapper : public CAudioEffectV3, public Observer
{
public:
    explicit VST3HostWrapper(juce::AudioPluginInstance* instance);
    ~VST3HostWrapper() override;

    GUID GetEffectGUID() override;
    const char* GetEffectName() override;
    const char* GetEffectTipName() override;
    const char* GetEffectDescription() override;
    const char* GetEffectManufacturer() override;
    int GetEffectMajorVersion() override { return 3; }
    int GetEffectMinorVersion() override { return 0; }
    bool IsVST3() const override { return true; }
    bool IsVST() override { return true; }
    bool IsScalable() override { return mScalable; }

    void Reset(bool clearBuffers) override;
    virtual void ResetPlugin();
    bool IsDone() override;
    void ProcessV2(InterlacedAudioBuffer* buffer) override;
    void SkipBuffer(int frames, double milliseconds) override;
    int GetLatencySamples() override;
    void ResetDelayCompensation() override;
    void SetActive(bool active) override;

    bool SetInstrumentSettings(VirtualInstrumentSettings settings) override;
    bool SetMidiEvents(CMyList* events) override;
    bool SetLiveEvents(CMyList* events) override { return SetMidiEvents(events); }
    virtual void AllNotesOff();
    void TurnAllNotesOff() override { mAllNotesOffPending = true; }

    int GetNumAutoParameters() override;
    char* GetAutoParameterName(int index) override;
    float GetAutoParameterValue(int index) override;
    void SetAutoParameter(int index, float value) override;
    int GetNumAudioOutputs() override;

    bool SetSideChain(CPCMTrack* track, TAudioReaderType type, double milliseconds) override;
    bool ReleaseSideChain() override;
    bool QueryOutputBus(int bus, char* name, bool& stereo, bool& inUse) override;
    void SetPCMTrack(CPCMTrack* track) override;
    int GetNumOutputBussesAvailable() override { return GetNumSubTracks(); }
    CPCMTrack* AddOutputBus(int bus) override;
    bool DeleteOutputBus(int bus, bool deleteTrack) override;

    void* RetrieveCurrentSettings(int& size) override;
    bool RestoreSettings(void* data, int size) override;

    bool HasGUI() override;
    HWND ShowGUI(HWND parent) override;
    virtual juce::AudioProcessorEditor* CreateEditor();
    virtual void DeleteAudioProcessorEditor();
    void DestroyGuiWindow() override { DeleteAudioProcessorEditor(); }
    juce::AudioPluginInstance* GetAudioPluginInstance() const { return mInstance; }
    juce::AudioProcessorEditor* GetAudioPluginEditor() const { return mEditor; }
    PluginWindow* GetPluginWindow() const { return mWindow; }
    bool WindowIsInitialized() const { return mWindowInitialized; }
    bool GetEditorSize(int& w, int& h) const;
    void SetEditorSize(int w, int h);
    virtual bool IsSafeMode() const { return false; }
    // Hands one block to a plug-in that runs in another process; true when it
    // took the block. In process there is nobody to hand it to.
    virtual bool LetShellProcessData(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    virtual void ResetVST3();

    // Editor window and sizes (GUI thread). The window is the borderless
    // container, the editor the plug-in's own component inside it.
    HWND GetVSTContainerHWND() const;
    virtual HWND GetVSTGuiHWND();
    bool GetVSTGuiHWNDSize(int& w, int& h);
    bool GetContainerWindowSize(int& w, int& h) const;
    int GetShellWindowWidth() const;
    int GetShellWindowHeight() const;
    float GetEditorScale() const;
    float GetLastParentSizeChangeScale() const { return GetEditorScale(); }
    int GetPrevScaleEditorWidth() const;
    int GetPrevScaleEditorHeight() const;
    juce::Component* GetVST3GuiComponent() const;
    void SetEditorBounds(int x, int y, int w, int h);
    void SetContainerWindowBounds(int x, int y, int w, int h);
    void SetEditorPosition(int x, int y);
    void MoveShellWindow(int x, int y) { SetEditorPosition(x, y); }
    virtual void ResizeEditor(int w, int h);
    void ResizeShellWindow(int w, int h, bool alsoEditor);
    virtual void SendSizeNotification(const juce::Rectangle<int>& bounds);
    virtual void SetHostScaleFactor(float scale);
    void SetPluginWindowManuallyScaled(bool manual);
    void SetVST3GuiComponentAutomaticallyResizesShellComponent(bool resizes);
    // Asks the plug-in's view whether it scales and resizes, and its minimum size.
    virtual void QueryViewCapabilities();
    // Reports the container's new size to the program (FX callback), once the window is shown.
    void ReportEditorResize(int w, int h);

    juce::ValueTree& GetValueTree();
    void SetIsScalable(bool on) { mScalable = on; }
    bool IsResizableByHost() const { return mResizableByHost; }
    void SetResizableByHost(bool on) { mResizableByHost = on; }
    int GetMinResizableWidth() const { return mMinResizableWidth; }
    int GetMinResizableHeight() const { return mMinResizableHeight; }
    void SetMinResizableSize(int w, int h)
    {
        mMinResizableWidth = w;
        mMinResizableHeight = h;
    }
    int GetLastUnscaledWidth() const { return mLastUnscaledWidth; }
    int GetLastUnscaledHeight() const { return mLastUnscaledHeight; }
    float GetLastAppScale() const { return mLastAppScale; }
    float GetLastMonitorScale() const { return mLastMonitorScale; }
    void SetLastUnscaledSize(int w, int h, float appScale, float monitorScale)
    {
        mLastUnscaledWidth = w;
        mLastUnscaledHeight = h;
        mLastAppScale = appScale;
        mLastMonitorScale = monitorScale;
    }
    bool ProhibitShellWindowSizeChangesWhenGuiChanges() const { return mProhibitShellWindowSizeChanges; }
    void SetProhibitShellWindowSizeChanges(bool on) { mProhibitShellWindowSizeChanges = on; }
    void SetAlwaysInactive(bool on) { mAlwaysInactive = on; }

    // Presets.
    std::vector<PresetDescription>* GetPresetDescriptions() override;
    void DeletePresetDescriptions(std::vector<PresetDescription>* list) override { delete list; }
    PresetDescription* GetPresetList(int& count) override;
    void DeletePresetList(PresetDescription* list) override { delete[] list; }
    bool LoadPreset(GUID preset) override;
    // The name of the property a user preset's data is kept under: "dataVST3:" + the effect's GUID.
    juce::String GetSavedPresetDataBlockName() const;
    virtual bool LoadFactoryPreset(int program);
    bool LoadPresetVST3(GUID preset);
    bool LoadVersion1PresetVST3(GUID preset);
    GUID SavePreset(const char* name) override;
    GUID SavePresetWithControllers(const char* name, void* controllers) override;
    bool SavePresetVST3(GUID preset, const char* name, void* controllers);
    bool SaveVersion1PresetVST3(GUID preset);
    bool DeletePreset(GUID preset) override;
    int GetNumControllersInPreset(GUID preset) override;
    bool CanSaveWithControllers() const override { return true; }
    bool CanSavePresets() override { return true; }
    bool LoadEffectsBank(char* path) override;
    void SetLoadControllersCallback(void* callback) override { mLoadControllersCallback = callback; }
    void SetTrackProperties(void* name, void* colour) override;

    // Play head (audio thread): fills the transport position for the plug-in.
    bool GetCurrentPosition(void* positionInfo);
    void HandleParameterChanged(int index, float value);
    void HandleProcessorChanged();

    void Notify(int code, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

protected:
    // The container window, created or put on the desktop again as child of parent.
    PluginWindow* PlaceWindowIn(HWND parent);
    void* NativeWindowOf(PluginWindow* window) const;
    // The container window as a window handle under parent; null without one.
    HWND ContainerHandle(HWND parent);
    void SetContainerVisible(bool visible);
    void MarkWindowInitialized() { mWindowInitialized = true; }

private:
    void PrepareBuffers(int frames);
    bool ProcessPart(InterlacedAudioBuffer* buffer, int frames, int midiFrom, bool last, float& pl, float& pr);

    CLock mLock;
    juce::AudioPluginInstance* mInstance = nullptr;
    std::unique_ptr<juce::PluginDescription> mDescription;
    double mSampleRate = 44100.0;
    int mBlockSize = 512;
    std::unique_ptr<VST3PlayHead> mPlayHead;
    juce::AudioProcessorEditor* mEditor = nullptr;
    PluginWindow* mWindow = nullptr;
    std::unique_ptr<VST3Listener> mListener;
    bool mWindowInitialized = false;
    int mMaxChannels = 0;
    int mLastBlockFrames = 0;
    int mLatencyToSkip = 0;
    std::unique_ptr<juce::AudioBuffer<float>> mAudioBuffer;
    std::unique_ptr<juce::MidiBuffer> mMidiBuffer;
    std::vector<unsigned char> mSettingsBlob;
    CMyList mPendingMidi;
    std::int16_t mNoteCounts[16][128] = {};
    bool mAlwaysInactive = false;
    bool mDone = true;
    int mSilentFrames = 0;
    bool mHasProcessedAudio = false;
    bool mNotesSounding = false;
    bool mAllNotesOffPending = false;
    PluginSideChain mSideChain;
    int mSideChainFirstChannel = 0;
    int mSideChainChannels = 0;
    std::vector<float> mScratch;
    bool mScalable = false;
    bool mHasEditorCached = false;
    bool mHasEditor = false;
    int mEditorWidth = 0;
    int mEditorHeight = 0;
    void* mLoadControllersCallback = nullptr;
    std::unique_ptr<CEffectPresetPersistance> mPresetPersistance;
    std::unique_ptr<PluginPresetStore> mPresets;
    char mName[256] = {};
    char mDescriptiveName[256] = {};
    char mManufacturer[256] = {};
    char mParameterName[64] = {};
    std::vector<float> mBusSum;
    std::vector<float> mSilence;
    bool mResizableByHost = false;
    int mMinResizableWidth = 0;
    int mMinResizableHeight = 0;
    int mLastUnscaledWidth = 0;
    int mLastUnscaledHeight = 0;
    float mLastAppScale = 1.0f;
    float mLastMonitorScale = 1.0f;
    bool mProhibitShellWindowSizeChanges = false;
    std::unique_ptr<juce::ValueTree> mValueTree;
};
