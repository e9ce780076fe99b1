#include "ClipEnvelopeEditorStore.h"

#include "ClipEnvelopeChunks.h"

#include "CClip.h"
#include "ClipViewServices.h"

std::int32_t CClipEnvelopeHost::GetClipID() const { return clip.GetClipID(); }

CEnvelope* CClipEnvelopeHost::GetClipEnvelope(int envelopeNumber)
{
    if (!clip.HasEnvelopes() || envelopeNumber < 0 || envelopeNumber >= kClipEnvelopeCount)
        return nullptr;
    return clip.GetEnvelope(envelopeNumber);
}

void CClipEnvelopeHost::OnClipEnvelopeChanged(int envelopeNumber) { clip.OnEnvelopeChanged(envelopeNumber); }

bool CClipEnvelopeHost::ShowsEnvelopes() const { return clip.UsesEnvelopeEditor(); }

void CClipEnvelopeHost::RefreshEnvelopeEditor()
{
    if (IClipEnvelopeEditor* editor = clip.GetEnvelopeEditor())
        editor->Repaint();
    clip.repaint();
}

double CClipEnvelopeHost::GetEnvelopeReferenceStart() const { return clip.GetVirtualTimeStart(); }

bool CClipEnvelopeStore::SaveClipEnvelope(CClip& clip, CRIFF* riff)
{
    CClipEnvelopeHost host(clip);
    return SaveClipEnvelopes(riff, host, false);
}

bool CClipEnvelopeStore::LoadClipEnvelope(CClip& clip, CRIFF* riff)
{
    CClipEnvelopeHost host(clip);
    return LoadClipEnvelopes(riff, host, false);
}

void CClipEnvelopeStore::Install()
{
    static CClipEnvelopeStore store;
    Clips().envelopes = &store;
}
