// What the automation code asks of a clip that carries envelopes of its own
// (volume, pan, filters, pitch). The clip classes implement it and register a
// directory through which undo records find a clip again by its id, so a
// record never reaches a clip that has gone.
#pragma once

#include <cstdint>

class CEnvelope;

// Clip envelope numbers.
enum ClipEnvelopeType : std::int32_t
{
    kClipEnvVolume = 0,
    kClipEnvPan = 1,
    kClipEnvLowPassCutoff = 2,
    kClipEnvLowPassResonance = 3,
    kClipEnvHighPassCutoff = 4,
    kClipEnvHighPassResonance = 5,
    kClipEnvPitch = 6,
};
constexpr int kClipEnvelopeCount = 7;

class IClipEnvelopeHost
{
public:
    virtual std::int32_t GetClipID() const = 0;
    // The envelope of that number (none when the clip has no such envelope).
    virtual CEnvelope* GetClipEnvelope(int envelopeNumber) = 0;
    // The clip reacts to a changed envelope (an audio clip recomputes its
    // rate changes after a pitch envelope change).
    virtual void OnClipEnvelopeChanged(int envelopeNumber) = 0;
    virtual bool ShowsEnvelopes() const = 0;
    // Refreshes the clip's envelope editor and repaints the clip.
    virtual void RefreshEnvelopeEditor() = 0;
    // Where envelope times begin: the clip's start in its sound (ms).
    virtual double GetEnvelopeReferenceStart() const = 0;

protected:
    ~IClipEnvelopeHost() = default;
};

// Finds clips by id (the clips subsystem registers one).
class IClipEnvelopeDirectory
{
public:
    virtual IClipEnvelopeHost* FindClipEnvelopeHost(std::int32_t clipID) = 0;

protected:
    ~IClipEnvelopeDirectory() = default;
};

IClipEnvelopeDirectory*& ClipEnvelopeDirectory();
