// The mixing-graph node of an engine track: the track's clips are mixed into
// it, and once per pass the mixer runs the track's effects over the block
// (ProcessEffects), applies volume and pan (ProcessVolumePan) and feeds the
// analysers (ProcessPostEffects). It owns the track's three effect chains (a
// fixed channel strip, the user's inserts, the analysers) and follows the MIDI
// that passes the track so that stopping silences every open note.
#pragma once

#include "tonehub/mixer/CAudioBuffer.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"
#include "utilities/CMyList.h"

#include <cstdint>
#include <vector>

class CAudioEffect;
class CEffectChain;

using TEffectChainType = std::int32_t;
// Chain types the buffer classes choose.
constexpr TEffectChainType kChainTrackInserts = 0;
constexpr TEffectChainType kChainInstruments = 1;
constexpr TEffectChainType kChainInstrumentEffects = 2;
constexpr TEffectChainType kChainPermanent = 3;
constexpr TEffectChainType kChainClip = 4;

class CTrackAudioBuffer : public CAudioBuffer
{
public:
    CTrackAudioBuffer(int size, BufferSizeType type);
    ~CTrackAudioBuffer() override;

    void Reset(int unused) override;

    // Audio thread. 1 when `out` holds `frames` processed frames, 0 when not
    // (the effects have not yet delivered a full block).
    virtual int ProcessEffects(float* in, float* out, int frames, double blockMs, int threadIndex);
    // The analysers see a copy of `in`; `out` is never written.
    virtual int ProcessPostEffects(float* in, float* out, int frames, double blockMs, int threadIndex);
    virtual void OnUnmute();
    virtual void SetLiveEvents(CMyList* events);
    virtual void SetPlayEvents(CMyList* events);
    virtual void SetFXEvents(CMyList* events);
    virtual void SetMIDIReset();
    virtual void SetLiveReset();
    virtual void StoreNoteData(CMyList* events, bool live);
    virtual void GenerateNoteOffs(bool play, bool live);

    // 4 stop, 8 reset of all effects, then the node's own handling.
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    // Volume and pan of `DoVolumePanOneBufferOpt` on each form of block.
    void ProcessVolumePan(TAudioBufferSet* set);
    void ProcessVolumePan(float* frames, int count);
    void ProcessVolumePan(InterlacedAudioBuffer* buffer);
    bool ProcessAudio() { return true; }

    double GetVolume() const { return mVolume; }
    void SetVolume(double volume) { mVolume = volume; }
    float GetPan() const { return static_cast<float>(mPan); }
    void SetPan(float pan) { mPan = pan; }
    bool GetMute() const { return mMute; }
    void SetMute(bool mute) { mMute = mute; }
    bool GetSolo() const { return mSolo; }
    void SetSolo(bool solo) { mSolo = solo; }
    CEffectChain* GetPermanentEffectsChain() const { return mPermanentChain; }
    CEffectChain* GetPermanentPostEffectsChain() const { return mPermanentPostChain; }
    CEffectChain* GetEffectsChain() const { return mEffectsChain; }
    void SetFXSends(CMyList* sends) { mFXSends = sends; }
    CMyList* GetFXSends() const { return mFXSends; }
    CMyList* GetLiveEvents() const { return mLiveEvents; }
    CMyList* GetPlayEvents() const { return mPlayEvents; }
    CMyList* GetFXEvents() const { return mFXEvents; }
    CMyList* GetGeneratedEvents() { return &mGeneratedEvents; }
    bool GetMIDIResetFlag() const { return mMidiReset; }
    bool GetLiveResetFlag() const { return mLiveReset; }
    int GetPlayNoteCount(int channel, int note) const { return mPlayNotes[channel & 15][note & 127]; }
    int GetLiveNoteCount(int channel, int note) const { return mLiveNotes[channel & 15][note & 127]; }
    bool GetPlaySustain(int channel) const { return mPlaySustain[channel & 15]; }
    bool GetLiveSustain(int channel) const { return mLiveSustain[channel & 15]; }
    bool GetPlayModulation(int channel) const { return mPlayModulation[channel & 15]; }
    bool GetLiveModulation(int channel) const { return mLiveModulation[channel & 15]; }
    InterlacedAudioBuffer* GetWorkBuffer() { return &mWorkBuffer; }
    InterlacedAudioBuffer* GetOutputBuffer() { return &mOutputBuffer; }

protected:
    // Runs one effect over the work buffer; false when it left the buffer empty.
    bool RunEffect(CAudioEffect* effect, int threadIndex, bool midi);
    void ClearEventPointers();
    void AddGenerated(std::uint32_t message);

    double mVolume = 1.0;
    double mPan = 0.0;
    bool mMute = false;
    bool mSolo = false;
    CEffectChain* mPermanentChain = nullptr;
    CEffectChain* mPermanentPostChain = nullptr;
    CEffectChain* mEffectsChain = nullptr;
    InterlacedAudioBuffer mWorkBuffer;
    InterlacedAudioBuffer mOutputBuffer;
    CMyList* mFXSends = nullptr;
    CMyList* mLiveEvents = nullptr;
    CMyList* mPlayEvents = nullptr;
    CMyList* mFXEvents = nullptr;
    CMyList mGeneratedEvents;
    bool mMidiReset = false;
    bool mLiveReset = false;
    std::uint8_t mPlayNotes[16][128] = {};
    bool mPlayChannelUsed[16] = {};
    bool mPlaySustain[16] = {};
    bool mPlayModulation[16] = {};
    std::uint8_t mLiveNotes[16][128] = {};
    bool mLiveChannelUsed[16] = {};
    bool mLiveSustain[16] = {};
    bool mLiveModulation[16] = {};
    // The one-record list that first-generation effects process.
    std::vector<_tabuffer*> mPieceList;
};
