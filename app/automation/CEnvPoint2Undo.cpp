#include "CEnvPoint2Undo.h"

IClipEnvelopeDirectory*& ClipEnvelopeDirectory()
{
    static IClipEnvelopeDirectory* directory = nullptr;
    return directory;
}

CEnvPoint2Undo::CEnvPoint2Undo(IClipEnvelopeHost& clip, int envelopeNumber_, const CEnvelopePoint& before_,
                               const CEnvelopePoint& after_, bool refreshClip_)
    : action(kPointChanged), clipID(clip.GetClipID()), envelopeNumber(envelopeNumber_), before(before_),
      after(after_), refreshClip(refreshClip_)
{
}

CEnvPoint2Undo::CEnvPoint2Undo(int action_, IClipEnvelopeHost& clip, int envelopeNumber_,
                               const CEnvelopePoint& point, bool refreshClip_)
    : action(action_), clipID(clip.GetClipID()), envelopeNumber(envelopeNumber_), before(point), after(point),
      refreshClip(refreshClip_)
{
}

CUndoAtom* CEnvPoint2Undo::Clone() { return new CEnvPoint2Undo(*this); }

void CEnvPoint2Undo::Apply(bool redo)
{
    int op = action;
    const CEnvelopePoint& point = redo ? after : before;
    if (redo && op != kPointChanged)
        op = op == kPointAdded ? kPointRemoved : kPointAdded;

    IClipEnvelopeDirectory* directory = ClipEnvelopeDirectory();
    IClipEnvelopeHost* clip = directory != nullptr ? directory->FindClipEnvelopeHost(clipID) : nullptr;
    if (clip == nullptr)
        return;
    CEnvelope* envelope = clip->GetClipEnvelope(envelopeNumber);
    if (envelope == nullptr)
        return;

    switch (op)
    {
    case kPointAdded:
        envelope->RemoveByID(point.PointID, true);
        break;
    case kPointRemoved:
        envelope->Insert(point.Time, point.Value, point.PointID, point.LineType, point.PivotY, point.PivotX, true);
        break;
    case kPointChanged:
        envelope->RemoveByID(point.PointID, true);
        envelope->Insert(point.Time, point.Value, point.PointID, point.LineType, point.PivotY, point.PivotX, true);
        break;
    default:
        return;
    }

    if (refreshClip)
    {
        clip->OnClipEnvelopeChanged(envelopeNumber);
        if (clip->ShowsEnvelopes())
            clip->RefreshEnvelopeEditor();
    }
}
