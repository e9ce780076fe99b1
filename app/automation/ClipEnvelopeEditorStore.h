// The clip side's store of clip envelopes in the project file: a clip's
// envelopes are written as one 'Env4' chunk right after the clip's own chunk
// and read back from 'Env4' or the oldest 'Envl'.
#pragma once

#include "IClipEnvelopeHost.h"

#include "ClipServices.h"

class CClip;

// A clip seen through what the envelope code asks of it.
class CClipEnvelopeHost : public IClipEnvelopeHost
{
public:
    explicit CClipEnvelopeHost(CClip& clip) : clip(clip) {}
    std::int32_t GetClipID() const override;
    CEnvelope* GetClipEnvelope(int envelopeNumber) override;
    void OnClipEnvelopeChanged(int envelopeNumber) override;
    bool ShowsEnvelopes() const override;
    void RefreshEnvelopeEditor() override;
    double GetEnvelopeReferenceStart() const override;

private:
    CClip& clip;
};

class CClipEnvelopeStore : public IClipEnvelopeStore
{
public:
    bool SaveClipEnvelope(CClip& clip, CRIFF* riff) override;
    bool LoadClipEnvelope(CClip& clip, CRIFF* riff) override;
    // Makes the one store the clips' environment uses.
    static void Install();
};
