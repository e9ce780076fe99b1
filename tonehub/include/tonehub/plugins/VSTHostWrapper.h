// One VST 2 plug-in as an engine effect or instrument: the effect interface
// on top of the plug-in's dispatcher, process and parameter entry points,
// with sample-rate adaptation, MIDI, output busses, side chain, latency
// trimming, the settings blob, presets and banks, and the editor window.
#pragma once

#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/plugins/PluginSideChain.h"
#include "tonehub/plugins/VstAbi.h"
#include "utilities/CLock.h"
#include "utilities/Observer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AudioTrackReader;
class AudioReaderToken;
class CEffectPresetPersistance;
class OstraResampler;
class VSTHostDialog;
class VSTEditorWindow;
class PluginPresetStore;

namespace juce
{
class String;
}

class VSTHostWrapper : public CAudioEffectV3, public Observer
{
public:
    VSTHostWrapper(vst2::AEffect* plugin, const char* name, bool runningInShell);
    ~VSTHostWrapper() override;

    // --- Identity ------------------------------------------------------------------------
    GUID GetEffectGUID() override;
    const char* GetEffectName() override;
    const char* GetEffectTipName() override;
    const char* GetEffectDescription() override;
    const char* GetEffectManufacturer() override;
    int GetEffectMajorVersion() override { return 3; }
    int GetEffectMinorVersion() override { return 0; }
    EffectType GetEffectType() override;
    bool IsVST() override { return true; }
    void SetHMODULE(HMODULE module) override;
    void ForceID(int id, bool updateCounter) override;
    bool Is32Bit() const;
    // The bridge the plug-in runs in; is32Bit: the 32-bit bridge program.
    void SetShellHost(void* shellHost, bool is32Bit)
    {
        mShellHost = shellHost;
        mShellIs32Bit = is32Bit;
    }
    void* GetShellHost() const { return mShellHost; }
    bool IsRunningInShell() const { return mRunningInShell; }
    void SetFriendlyName(const char* name);
    vst2::AEffect* GetAEffect() const { return aEffect; }
    std::intptr_t VendorSpecific(int index, std::intptr_t value, void* ptr, float opt);

    // --- Processing (mixing threads) ---------------------------------------------------
    void ProcessV2(InterlacedAudioBuffer* buffer) override;
    void Process(std::vector<_tabuffer*>& buffers) override;
    void SkipBuffer(int frames, double milliseconds) override;
    void Reset(bool full) override;
    void ResetPlugin(bool flush);
    void ResetDelayCompensation() override;
    bool IsDone() override;
    int GetLatencySamples() override;
    float GetEffectTailLength() override { return 0.0f; }

    // --- Set-up ------------------------------------------------------------------------------
    void ChangeSampleRate(float rate);
    // Sizes the channel buffers for blocks of up to frames (outside the audio path).
    void ChangeBufferSize(int frames);
    int CalculateAdjustedNumSamplesForResampling(int frames) const;
    void AllocateHandOffBuffer(int frames);
    void AllocateResamplerHandOffBuffer(int count, int frames);
    void SetActive(bool active) override;
    int GetPluginSampleRate() const;
    int GetFixedSampleRate() const { return mFixedSampleRate; }
    int GetMaxSampleRateLimit() const { return mMaxSampleRate; }
    bool IsResampling() const { return mResampling; }
    int GetAllocatedFrames() const { return mAllocatedFrames; }

    // --- MIDI ------------------------------------------------------------------------------
    bool SetMidiEvents(CMyList* events) override;
    bool SetLiveEvents(CMyList* events) override;
    bool SetInstrumentSettings(VirtualInstrumentSettings settings) override;
    void ProcessReturnedMIDIEvents(vst2::VstEvents* events);
    void AllNotesOff();
    void TurnAllNotesOff() override;
    int NumPendingMidi() const { return mPendingMidi.NumNodes(); }

    // --- Parameters -----------------------------------------------------------------------
    int GetNumParameters() override;
    float* GetParameter(int index) override;
    int GetNumAutomatableParameters() override { return 0; }
    CEnvelope* GetAutomatableEnvelope(int) override { return nullptr; }
    float MinParamValue(int) override { return 0.0f; }
    float MaxParamValue(int) override { return 0.0f; }
    int GetNumAutoParameters() override;
    char* GetAutoParameterName(int index) override;
    virtual char* GetParameterName(int index);
    float GetAutoParameterValue(int index) override;
    float GetAutoParameterMin(int) override { return 0.0f; }
    float GetAutoParameterMax(int) override { return 1.0f; }
    void SetAutoParameter(int index, float value) override;

    // --- Outputs and side chain --------------------------------------------------------------
    int GetNumAudioOutputs() override;
    int GetNumOutputBussesAvailable() override { return GetNumSubTracks(); }
    bool QueryOutputBus(int bus, char* name, bool& stereo, bool& hasTrack) override;
    CPCMTrack* AddOutputBus(int bus) override;
    bool DeleteOutputBus(int bus, bool deleteTrack) override;
    bool IsPinConnected(int pin);
    void SetPCMTrack(CPCMTrack* track) override;
    bool SetSideChain(CPCMTrack* track, TAudioReaderType type, double milliseconds) override;
    bool ReleaseSideChain() override;
    int GetSideChainPin() const { return mSideChainPin; }

    // --- Keys ------------------------------------------------------------------------------------
    bool ProcessKey(bool down, int virtualKey) override;
    static void ConvertToVstKeyCode(unsigned key, vst2::VstKeyCode& code);

    // --- Settings ----------------------------------------------------------------------------
    bool GetSaveData(unsigned char** data, int* length);
    // Applies a settings blob of length bytes (all three stored forms).
    bool RestoreSaveData(const unsigned char* data, int length);
    void* RetrieveCurrentSettings(int& length) override;
    bool RestoreSettings(void* data, int length) override;

    // --- Presets and banks ---------------------------------------------------------------------
    std::vector<PresetDescription>* GetPresetDescriptions() override;
    void DeletePresetDescriptions(std::vector<PresetDescription>* list) override;
    PresetDescription* GetPresetList(int& count) override;
    void DeletePresetList(PresetDescription* list) override;
    GUID GetPresetGuid(const char* name);
    bool LoadPreset(GUID preset) override;
    bool LoadPresetVST(GUID preset);
    bool LoadVersion1PresetVST(GUID preset);
    GUID SavePreset(const char* name) override;
    GUID SavePresetWithControllers(const char* name, void* controllers) override;
    bool SavePresetVST(GUID preset, const char* name, void* controllers);
    GUID SaveVersion1Preset(const char* name);
    bool SaveVersion1PresetVST(GUID preset);
    bool IsV1Preset(GUID preset);
    bool DeletePreset(GUID preset) override;
    bool DeleteV1Preset(GUID preset);
    bool DeleteV2Preset(GUID preset);
    int GetNumControllersInPreset(GUID preset) override;
    bool CanSaveWithControllers() const override { return true; }
    bool CanSavePresets() override { return true; }
    void AddPresetToPresetsPersistance(GUID preset, const char* name);
    void DoUserPresetsInitialLoad();
    bool LoadEffectsBank(char* path) override;
    void SetLoadControllersCallback(void* callback) override { mLoadControllersCallback = callback; }
    CEffectPresetPersistance* GetPresetPersistance() const { return mPresetPersistance.get(); }
    // The GUID of a factory program ("DXFX", 1, 0, index in bytes 12..15).
    static GUID FactoryPresetGUID(int program);
    static bool IsFactoryPresetGUID(const GUID& guid, int* program);

    // --- Editor -----------------------------------------------------------------------------------
    bool HasGUI() override;
    HWND ShowGUI(HWND parent) override;
    void DestroyGuiWindow() override;
    void RefreshGui();
    bool IsEditorOpen() const { return mEditorWindow != nullptr; }
    VSTEditorWindow* GetEditorWindow() const { return mEditorWindow.get(); }
    VSTHostDialog* GetGenericDialog() const { return mGenericDialog.get(); }

    // --- Host callback's side ---------------------------------------------------------------------
    void Notify(int code, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;
    void SetNeedsIdle(bool on) { mNeedsIdle = on ? 1 : 0; }
    bool NeedsIdle() const { return mNeedsIdle != 0; }
    vst2::VstTimeInfo* GetTimeInfo() { return &mTimeInfo; }
    std::uint32_t GetVstTransport() const { return mTransport; }
    void SetVstTransport(std::uint32_t word) { mTransport = word; }
    CLock* GetWrapperLock() { return &mLock; }

    static int mForceSingleCPUCount;
    static CLock mSingleCPULock;

private:
    std::intptr_t Dispatch(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                           void* ptr = nullptr, float opt = 0.0f);
    void ReadPins();
    void FreeChannelBuffers();
    void ProcessBlock(InterlacedAudioBuffer* buffer, int frames);
    void ProcessChunk(InterlacedAudioBuffer* buffer, int u, int midiFrom, bool lastChunk);
    void DeliverMidi(int u, int midiFrom, bool lastChunk);
    void RunSilence(int blocks);
    void TakeSnapshot(int program);
    void RestorePendingSnapshot();
    void SelectProgram(int program);
    void EnsureCapacity(int frames);

    CLock mLock;
    std::unique_ptr<VSTEditorWindow> mEditorWindow;
    std::unique_ptr<VSTHostDialog> mGenericDialog;
    std::int32_t mNeedsIdle = 0;
    vst2::AEffect* aEffect = nullptr;
    char mName[256] = {};
    std::int32_t mVstVersion = 0;
    bool mIsVst2 = false;
    std::int32_t mSampleRate = 0;
    std::vector<float*> mInputs;
    std::int32_t mAllocatedFrames = 0;
    std::int32_t mNumInputChannels = 0;
    std::vector<float*> mOutputs;
    std::int32_t mNumOutputChannels = 0;
    std::vector<vst2::VstPinProperties> mInputPins;
    std::vector<vst2::VstPinProperties> mOutputPins;
    std::vector<bool> mOutputPinKnown;
    std::int32_t mBlockSize = 0;
    std::int32_t mMaxSampleRate = 0;
    std::int32_t mFixedSampleRate = 0;
    std::vector<std::unique_ptr<OstraResampler>> mInputResamplers;
    std::vector<std::unique_ptr<OstraResampler>> mOutputResamplers;
    bool mResampling = false;
    std::vector<float*> mResampledInputs;
    std::vector<float*> mResampledOutputs;
    std::int32_t mResampledFrames = 0;
    std::vector<unsigned char> mSettingsSnapshot;
    std::int32_t mSnapshotProgram = -1;
    std::vector<unsigned char> mSaveData;
    bool mSilent = false;
    std::int32_t mSilentFrames = 0;
    bool mProcessedSinceReset = false;
    bool mNotesOn = false;
    bool mAllNotesOffPending = false;
    std::int32_t mLatencyToSkip = 0;
    CMyList mPendingMidi;
    std::vector<unsigned char> mVstEventsBlock; // VstEvents header and pointers
    std::vector<vst2::VstMidiEvent> mMidiEvents;
    std::int32_t mEventCapacity = 0;
    std::int16_t mNoteCounts[16][128] = {};
    CLock* mInstrumentLock = nullptr;
    bool mNeedsSingleCPULock = false;
    bool mNoOutputs = false;
    vst2::VstTimeInfo mTimeInfo{};
    std::uint32_t mTransport = 0xFFFFFFFFu;
    std::vector<float> mBusScratch;
    std::vector<float> mBusScratch2;
    std::vector<float> mSilence;
    bool mRunningInShell = false;
    void* mShellHost = nullptr;
    bool mShellIs32Bit = false;
    PluginSideChain mSideChain;
    std::int32_t mSideChainPin = -1;
    std::int32_t mSideChainChannels = 0;
    void* mLoadControllersCallback = nullptr;
    std::unique_ptr<CEffectPresetPersistance> mPresetPersistance;
    // Presets: the user preset descriptions and the factory program cache.
    std::unique_ptr<PluginPresetStore> mPresets;
    std::vector<PresetDescription> mProgramCache;
    std::map<std::string, GUID> mFactoryGuids;
    bool mTreatAsVst2Names = true;
    std::vector<unsigned char> mChunkScratch;
};
