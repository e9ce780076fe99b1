// The undo record of one clip envelope point: added, removed or changed.
// Undo and redo keep the point's id, so later records naming it still find it.
#pragma once

#include "IClipEnvelopeHost.h"

#include "tonehub/tempo/CEnvelope.h"
#include "utilities/CUndoAtom.h"

#include <cstdint>

class CEnvPoint2Undo : public CUndoAtom
{
public:
    enum Action : std::int32_t
    {
        kPointAdded = 0,
        kPointRemoved = 1,
        kPointChanged = 2,
    };

    // A changed point.
    CEnvPoint2Undo(IClipEnvelopeHost& clip, int envelopeNumber, const CEnvelopePoint& before,
                   const CEnvelopePoint& after, bool refreshClip);
    // An added (0) or removed (1) point.
    CEnvPoint2Undo(int action, IClipEnvelopeHost& clip, int envelopeNumber, const CEnvelopePoint& point,
                   bool refreshClip);

    CUndoAtom* Clone() override;
    void Apply(bool redo) override;

    int GetAction() const { return action; }
    std::int32_t GetClipID() const { return clipID; }
    int GetEnvelopeNumber() const { return envelopeNumber; }
    const CEnvelopePoint& GetBefore() const { return before; }
    const CEnvelopePoint& GetAfter() const { return after; }

private:
    CEnvPoint2Undo(const CEnvPoint2Undo& other) = default;

    std::int32_t action;
    std::int32_t clipID;
    std::int32_t envelopeNumber;
    CEnvelopePoint before;
    CEnvelopePoint after;
    bool refreshClip;
};
