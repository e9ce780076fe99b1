// What an audio-file sound and its sample buffer use of the clip buffer: the
// mixing-graph node that takes the sound's raw PCM ahead of playback and
// applies rate, pitch, envelopes and per-clip processing. The node itself
// belongs to the mixer; it is made through the factory below, which the mixer
// installs at start-up (tests install their own).
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

class CAudioBuffer;
class CEnvelope;

class IClipAudioBuffer
{
public:
    virtual ~IClipAudioBuffer() = default;

    // The graph node the mixer reads (CAudioBuffer::MixTo); null when the
    // clip buffer is not part of a graph.
    virtual CAudioBuffer* GetNode() = 0;

    // Fill side (the sample buffer's thread).
    virtual int GetMaxBufferSamples() = 0;
    virtual int GetNumWritableSamples() = 0;
    // Free frames counted in frames of the given format.
    virtual int GetNumWritableSamples(WAVEFORMATEX format) = 0;
    // Processed frames ready to be read (buffered frames times the rate).
    virtual int GetNumReadableSamples() = 0;
    virtual int AddSilence(int frames) = 0;
    // Appends frames of the format, converted to the internal format.
    virtual int AddRawData(WAVEFORMATEX format, const char* bytes, int frames) = 0;
    virtual WAVEFORMATEX GetInternalFormat() = 0;
    // Drops buffered and processed frames.
    virtual void Reset(int unused) = 0;
    virtual void NotifySoundPlaybackComplete() = 0;
    virtual void InitializeTimeVariables(double start, double virtualStart, double end, double timeFactor) = 0;
    // A rate change (percent) at a frame of the clip's output.
    virtual void WarpEventPush(std::uint64_t frame, double ratePercent) = 0;
    virtual void TempoEventPush(std::uint64_t frame, bool tempoChanged, double tempoPercent, bool pitchChanged,
                                double pitchPercent) = 0;
    virtual bool IsTimeOrPitchStretching() = 0;

    // Rate and pitch.
    virtual double GetRate() = 0;
    virtual void SetRate(double rate) = 0;
    virtual bool GetRatePitchCorrect() = 0;
    virtual void SetRatePitchCorrect(bool on) = 0;
    virtual double GetPitchShift() = 0;
    virtual void SetPitchShift(double semitones) = 0;
    virtual bool GetPreserveFormants() = 0;
    virtual void SetPreserveFormants(bool on) = 0;
    virtual void SetTempoFactor(double factor) = 0;
    virtual void Scale(double factor) = 0;

    // Envelopes.
    virtual void SetEnvelopeStart(float start, int setEnd, int flag) = 0;
    virtual float GetEnvelopeStart() = 0;
    virtual void SetEnvelopeEnd(float end, int flag) = 0;
    virtual float GetEnvelopeEnd() = 0;
    virtual void ResetEnvelopes() = 0;
    virtual void CopyEnvelopes(IClipAudioBuffer* other) = 0;
    virtual void OffsetEnvelopes(double offset) = 0;
    // The pitch envelope; null when there is none and create is false.
    virtual CEnvelope* GetPitchEnvelope(bool create) = 0;

    // Per-clip processing.
    virtual void TurnOnNoiseReduction() = 0;
    virtual void TurnOffNoiseReduction() = 0;
    virtual bool IsNoiseReductionOn() = 0;
    virtual void SetNoiseReductionAmount(double amount) = 0;
    virtual double GetNoiseReductionAmount() = 0;
    virtual void ResetNoiseReductionNoisePrint() = 0;
    // Copies the other clip's noise print into this clip's noise reduction.
    virtual void CopyNoisePrint(IClipAudioBuffer* other) = 0;
    virtual bool IsVocalReducerOn() = 0;
    virtual void SetVocalReducer(bool on) = 0;
    virtual void SetNormalizeVolume(double factor) = 0;
    virtual double GetNormalizeVolume() = 0;
    virtual LONG GetChannelFlags() = 0;
    virtual void SetChannelFlags(LONG flags) = 0;
    virtual void SetMicroFadeIn(bool on) = 0;
    virtual void SetMicroFadeOut(bool on) = 0;
};

// Makes a clip buffer of that many frames with that envelope span (ms) and
// size type; simple clips have no volume and pan envelope effects.
using ClipAudioBufferFactory = IClipAudioBuffer* (*)(int frames, double envelopeSpan, int sizeType, bool simple);

// Installs the maker (null removes it).
void SetClipAudioBufferFactory(ClipAudioBufferFactory factory);
ClipAudioBufferFactory GetClipAudioBufferFactory();
// A new clip buffer; null when no maker is installed or it fails.
IClipAudioBuffer* NewClipAudioBuffer(int frames, double envelopeSpan, int sizeType, bool simple);
