// The track buffer of a MIDI or instrument track: besides the track's insert
// effects it owns the track's instruments (the instrument chain) and the
// effects after them. Its dry read renders the block: each instrument gets the
// block's MIDI (or what an earlier instrument returned) and its output is mixed
// into the node. Later in the pass the mixer runs the instrument effects and
// applies the block's MIDI-driven volume, pan and filters, captured when the
// block was rendered.
#pragma once

#include "tonehub/effects/CResonantFilter.h"
#include "tonehub/effects/CResonantHPFilter.h"
#include "tonehub/midi/MidiEnvelopeValues.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"
#include "tonehub/mixer/ValueRamp.h"

class CEffectChain;
class CMyList;

class CMidiTrackAudioBuffer : public CTrackAudioBuffer
{
public:
    CMidiTrackAudioBuffer(int size, BufferSizeType type);
    ~CMidiTrackAudioBuffer() override;

    void Reset(int unused) override;
    void OnUnmute() override;
    // 7 and 4 ask for note-offs; 4 also drops the captured envelope values.
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    // Audio thread: renders the block with the given MIDI.
    virtual TAudioBufferSet* ReadDry(int frames, int threadIndex, CMyList* play, CMyList* live);
    // With the track buffer's own event lists (no live input while rendering to a file).
    virtual TAudioBufferSet* ReadDry(int frames, int threadIndex);
    // 1 when `out` holds frames processed frames, 0 while the effects' latency fills.
    virtual int ProcessInstrumentEffects(float* in, float* out, int frames, double blockMs, int threadIndex);
    // Applies the oldest captured values to the block; 0 when none is captured.
    int ProcessInstrumentEnvelopes(float* frames, int count, bool skip);
    // Mixes what the source holds into the node from write position + start.
    int MixBufferTo(InterlacedAudioBuffer* source, int start, int end, int threadIndex);

    MidiEnvelopeValues* GetEnvelopeValues() { return &mEnvelopeValues; }
    CEffectChain* GetInstrumentChain() const { return mInstrumentChain; }
    CEffectChain* GetInstrumentEffectsChain() const { return mInstrumentEffectsChain; }
    void SetAudioTrackMode(bool on) { mAudioTrackMode = on; }
    bool GetAudioTrackMode() const { return mAudioTrackMode; }
    int NumQueuedSnapshots() const;

private:
    struct Snapshot
    {
        MidiEnvelopeValues values;
        Snapshot* next = nullptr;
    };

    void ResetNode();
    void FreeSnapshots(Snapshot*& head);
    double MixerRate() const;

    CEffectChain* mInstrumentChain;
    CEffectChain* mInstrumentEffectsChain;
    bool mAudioTrackMode = false;
    MidiEnvelopeValues mEnvelopeValues;
    Snapshot* mQueueHead = nullptr;
    Snapshot* mQueueTail = nullptr;
    Snapshot* mSpare = nullptr;
    CResonantFilter mLowPass;
    bool mLowPassActive = false;
    CResonantHPFilter mHighPass;
    bool mHighPassActive = false;
    InterlacedAudioBuffer mInstrumentEffectsOutput;
    InterlacedAudioBuffer mInstrumentBuffer;
    ValueRamp mVolumeRamp;
};
