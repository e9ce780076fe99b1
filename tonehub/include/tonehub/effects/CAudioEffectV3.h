// The third effect generation: output busses as engine sub-tracks, side
// chains, key input, MIDI output and delay-compensation reset.
#pragma once

#include "tonehub/effects/CAudioEffectV2.h"
#include "tonehub/mixer/CRecordableSource.h"
#include "utilities/CMyList.h"

#include <cstdint>

class CPCMTrack;

// The tap of a track's signal that a reader or side chain takes.
enum TAudioReaderType : std::int32_t
{
    kReaderDry = 1,
    kReaderWet = 2,
    kReaderPostFader = 3,
    kReaderInstrumentDry = 4,
};

class CAudioEffectV3 : public CAudioEffectV2, public CRecordableSource
{
public:
    CAudioEffectV3();
    ~CAudioEffectV3() override;

    int GetNumInputs() const override;
    int GetNumOutputs() const override;
    int GetNumParameters() override;

    virtual void SetPCMTrack(CPCMTrack* track);
    virtual int GetNumOutputBussesAvailable();
    virtual bool QueryOutputBus(int index, char* name, bool& a, bool& b);
    virtual CPCMTrack* AddOutputBus(int index);
    virtual bool DeleteOutputBus(int index, bool flag);
    virtual bool ProcessKey(bool down, int key);
    virtual bool SetSideChain(CPCMTrack* track, TAudioReaderType type, double time);
    virtual bool ReleaseSideChain();
    virtual CPCMTrack* GetSideChainTrack();
    virtual TAudioReaderType GetSideChainType();
    virtual void SkipBuffer(int samples, double time);
    virtual void TurnAllNotesOff();
    virtual void ResetDelayCompensation();

    CPCMTrack* GetPCMTrack() const { return mTrack; }
    void SetWantMIDI(bool want) { mWantMIDI = want; }
    bool GetWantMIDI() const { return mWantMIDI || mVirtualInstrument; }
    void SetProcessor(int processor) { mProcessor = processor; }
    int GetNumSubTracks() const { return mSubTrackCount; }
    CPCMTrack** GetSubTracks() const { return mSubTracks; }
    CPCMTrack* GetSubTrack(int index) const;
    CMyList* ReturnedMidiEvents() { return &mReturnedMidiEvents; }
    int NumReturnedMidiEvents() const { return mReturnedMidiEvents.NumNodes(); }
    bool AcceptsSideChainAudio() const { return mAcceptsSideChainAudio; }
    void SetUseMIDIOutput(bool use) { mUseMIDIOutput = use; }
    bool UsingMIDIOutput() const { return mUseMIDIOutput; }
    void ArmForRecording(bool arm) { mArmedForRecording = arm; }
    bool ArmedForRecording() const { return mArmedForRecording; }
    int GetSelectedPresetNumber() const;
    bool GetDisabledOutput(int n) const;
    // Marks outputs from the sub-track count up to 255 disabled and returns the 32-byte map.
    unsigned char* GetDisabledOutputMap();
    void SetNeedToDestroyWindowBeforeReshowing(bool on) { mNeedToDestroyWindow = on; }
    bool NeedToDestroyWindowBeforeReshowing() const { return mNeedToDestroyWindow; }
    bool SomeOutputBusWithoutTrack() const { return mSomeBusWithoutTrack; }

    // The side chain a loaded project names, linked once the project has loaded.
    void SetSideChainToReattach(std::uint32_t trackID, TAudioReaderType type);
    std::uint32_t GetSideChainTrackIDToReattach() const { return mReattachSideChainTrackID; }
    TAudioReaderType GetSideChainTypeToReattach() const { return mReattachSideChainType; }
    // Links the stored side chain when its track exists and makes no feedback loop.
    bool ReattachSideChain();

protected:
    void SetDisabledOutput(int n);
    void ClearDisabledOutput(int n);

    // Output busses of a multi-output instrument as sub-tracks of the mixer.
    // Creates one track per bus (none for fewer than two busses or an effect).
    void CreateSubTracks(int busses);
    // Ties the existing sub-tracks to the effect's own track (under the engine lock).
    void RouteSubTracksTo(CPCMTrack* track);
    // Gives an empty bus slot a new track fed by the own track; null when refused.
    CPCMTrack* AttachOutputBus(int bus);
    // Empties a bus slot, deleting its track through the mixer when asked.
    bool DetachOutputBus(int bus, bool deleteTrack);
    // Moves every sub-track's dry reader over a block that is not produced.
    void SkipSubTrackBuffers(int frames, double milliseconds);

    std::int64_t mImplementationValue1 = 64;
    std::int32_t mImplementationValue2 = 0;
    bool mWantMIDI = false;
    std::int32_t mProcessor = 0;
    std::int32_t mSubTrackCount = 0;
    CPCMTrack** mSubTracks = nullptr;
    CPCMTrack* mTrack = nullptr;
    std::int32_t mInputCount = -1;
    std::int32_t mOutputCount = -1;
    CMyList mReturnedMidiEvents;
    bool mAcceptsSideChainAudio = false;
    std::int32_t mImplementationValue3 = 0;
    TAudioReaderType mSideChainType = kReaderDry;
    CPCMTrack* mSideChainTrack = nullptr;
    bool mUseMIDIOutput = false;
    bool mArmedForRecording = false;
    unsigned char mDisabledOutputs[32];
    float* mScratch = nullptr;
    std::int32_t mScratchSize = 0;
    CMyList mMidiEvents;
    bool mNeedToDestroyWindow = false;
    bool mSomeBusWithoutTrack = false;
    std::uint32_t mReattachSideChainTrackID = 0;
    TAudioReaderType mReattachSideChainType = static_cast<TAudioReaderType>(0);
};
