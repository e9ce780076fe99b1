// Passes the MIDI of one track (its host) to the instrument of another (its
// destination): an engine effect in the host track's chain that filters the
// MIDI it is handed, stamps it with the host track's time and queues it; the
// destination track pulls one queued block per mix block with Read.
#pragma once

#include "tonehub/effects/CAudioEffectV3.h"
#include "utilities/CLock.h"
#include "utilities/CMyList.h"
#include "utilities/Observer.h"

#include <cstdint>
#include <vector>

class CPCMTrack;

// Notifications of routers: one registered with (or left) its destination;
// routers look their tracks up again.
constexpr int kMixerRouterRegistered = 55;
constexpr int kMixerRoutersLookUpTracks = 56;

// The settings record kept by the effect chain.
constexpr int kMidiRouterSettingsSize = 24;

class MIDIRouter : public CAudioEffectV3, public Observer
{
public:
    MIDIRouter();
    MIDIRouter(std::uint32_t hostTrackID, std::uint32_t destinationTrackID);
    ~MIDIRouter() override;

    // 4 resets; 56 looks the tracks up again and registers when it can.
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    GUID GetEffectGUID() override;
    const char* GetEffectName() override;
    const char* GetEffectTipName() override { return GetEffectName(); }
    const char* GetEffectDescription() override { return "MIDI Router"; }
    const char* GetEffectManufacturer() override { return "Orvendale Inc."; }
    int GetEffectMajorVersion() override { return 3; }
    int GetEffectMinorVersion() override { return 1; }
    bool HasGUI() override { return false; }
    bool AcceptsLiveMessages() override { return false; }
    bool CanSavePresets() override { return false; }

    bool SetMidiEvents(CMyList* events) override;
    bool SetLiveEvents(CMyList* events) override;
    // The audio passes unchanged; the block's MIDI is queued.
    void ProcessV2(InterlacedAudioBuffer* buffer) override;
    // The oldest queued block for the destination (owned by the router).
    CMyList* Read(int unused);
    void Reset(bool hard) override;
    void Reset() { Reset(true); }
    void OnMute() override;
    bool SetInstrumentSettings(VirtualInstrumentSettings settings) override;
    void SetPCMTrack(CPCMTrack* track) override;

    bool LoadPreset(GUID preset) override;
    std::vector<PresetDescription>* GetPresetDescriptions() override;
    PresetDescription* GetPresetList(int& count) override;
    void DeletePresetList(PresetDescription* list) override;
    void* RetrieveCurrentSettings(int& size) override;
    bool RestoreSettings(void* data, int size) override;

    std::uint32_t GetHostPCMTrackID() const { return mHostTrackID; }
    std::uint32_t GetDestinationPCMTrackID() const { return mDestinationTrackID; }
    int GetChannel() const { return mChannel; }
    bool IsRegistered() const { return mRegistered; }

    static std::vector<PresetDescription> presetDescriptions;

private:
    struct MIDIRouterNode
    {
        double time;
        CMyList events;
        MIDIRouterNode* next = nullptr;
    };

    void LookUpTracks();
    void Register();
    void FilterMidiEvents(CMyList* input, CMyList* output);
    void GenerateNoteOffs(CMyList* list);
    void FreeQueue();

    CLock mLock;
    CMyList mPending;
    CMyList mOutput;
    CMyList mUnused;
    char mName[256] = {};
    std::uint32_t mHostTrackID = 0;
    std::uint32_t mDestinationTrackID = 0;
    CPCMTrack* mHostTrack = nullptr;
    CPCMTrack* mDestinationTrack = nullptr;
    std::int16_t mChannel = 0;
    bool mRegistered = false;
    MIDIRouterNode* mHead = nullptr;
    MIDIRouterNode* mTail = nullptr;
    int mQueued = 0;
    unsigned char mSettings[kMidiRouterSettingsSize] = {};
    bool mSounding[16][128] = {};
    bool mChannelUsed[16] = {};
    bool mNotesOffPending = false;
};
