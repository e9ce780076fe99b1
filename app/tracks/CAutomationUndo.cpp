#include "CAutomationUndo.h"

#include "CTrack.h"

#include "tonehub/tempo/CTrackEnvelope.h"

#include <utility>

TEnvPointInfo::TEnvPointInfo(const TEnvPointInfo& other) { *this = other; }

TEnvPointInfo& TEnvPointInfo::operator=(const TEnvPointInfo& other)
{
    if (this == &other)
        return *this;
    CTrackEnvelopePoint* keep = point;
    ownerTrackID = other.ownerTrackID;
    type = other.type;
    effectIndex = other.effectIndex;
    parameter = other.parameter;
    sendReaderType = other.sendReaderType;
    laneIndex = other.laneIndex;
    laneID = other.laneID;
    armed = other.armed;
    edited = other.edited;
    flag = other.flag;
    point = other.point != nullptr ? other.point->Clone() : nullptr;
    delete keep;
    return *this;
}

TEnvPointInfo::TEnvPointInfo(TEnvPointInfo&& other) noexcept { *this = std::move(other); }

TEnvPointInfo& TEnvPointInfo::operator=(TEnvPointInfo&& other) noexcept
{
    if (this == &other)
        return *this;
    delete point;
    ownerTrackID = other.ownerTrackID;
    type = other.type;
    effectIndex = other.effectIndex;
    parameter = other.parameter;
    sendReaderType = other.sendReaderType;
    laneIndex = other.laneIndex;
    laneID = other.laneID;
    armed = other.armed;
    edited = other.edited;
    flag = other.flag;
    point = other.point;
    other.point = nullptr;
    return *this;
}

TEnvPointInfo::~TEnvPointInfo() { delete point; }

void TEnvPointInfo::SetPoint(const CTrackEnvelopePoint* source)
{
    delete point;
    point = source != nullptr ? source->Clone() : nullptr;
}

CAutomationUndo::CAutomationUndo(int op, TEnvPointInfo state) : operation(op), before(state), after(std::move(state))
{
}

CAutomationUndo::CAutomationUndo(int op, TEnvPointInfo first, TEnvPointInfo second)
    : operation(op), before(std::move(first)), after(std::move(second))
{
}

CUndoAtom* CAutomationUndo::Clone() { return new CAutomationUndo(operation, before, after); }

int CAutomationUndo::InverseOperation(int op)
{
    switch (op)
    {
    case 0:
        return 1;
    case 1:
        return 0;
    case 5:
        return 6;
    case 6:
        return 5;
    case 7:
        return 8;
    case 8:
        return 7;
    default:
        return op;
    }
}

void CAutomationUndo::Apply(bool redo)
{
    // The owner is found by its id: a track that has gone applies nothing.
    CTrack* track = CTrack::FindByTrackID(before.ownerTrackID);
    if (track == nullptr)
        return;
    if (redo)
        track->ApplyAutomationUndo(operation, after, before);
    else
        track->ApplyAutomationUndo(InverseOperation(operation), before, after);
}
