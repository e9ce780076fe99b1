#include "TrackEnvelopeEdits.h"

#include "tonehub/tempo/CTrackEnvelope.h"

#include <memory>
#include <vector>

namespace
{
// A copy of the envelope's own point kind (tempo envelopes make tempo points).
std::unique_ptr<CTrackEnvelopePoint> CopyPoint(CTrackEnvelope* envelope, const CTrackEnvelopePoint& point)
{
    std::unique_ptr<CTrackEnvelopePoint> copy(envelope->CreateNewPt());
    copy->CopyFrom(point);
    return copy;
}

void Report(const EnvelopePointEditSink& sink, int op, const CTrackEnvelopePoint* oldPoint,
            const CTrackEnvelopePoint* newPoint)
{
    if (sink)
        sink(op, oldPoint, newPoint);
}

// Replaces the point with `replacement`'s values, keeping the id of the point replaced.
void ReplacePoint(CTrackEnvelope* envelope, int index, CTrackEnvelopePoint& replacement,
                  const EnvelopePointEditSink& sink)
{
    CTrackEnvelopePoint* at = envelope->GetPointAtIndex(index);
    if (at == nullptr)
        return;
    auto old = CopyPoint(envelope, *at);
    replacement.UniqueID = at->UniqueID;
    const int now = envelope->Edit(replacement);
    Report(sink, 2, old.get(), envelope->GetPointAtIndex(now));
}

// Inserts `point` with a new id.
void InsertPoint(CTrackEnvelope* envelope, CTrackEnvelopePoint& point, const EnvelopePointEditSink& sink)
{
    point.UniqueID = envelope->GetNextID(true);
    const int index = envelope->Insert(point);
    Report(sink, 0, nullptr, envelope->GetPointAtIndex(index));
}
} // namespace

void ShiftEnvelopePointsFrom(CTrackEnvelope* envelope, double time, double offset,
                             const EnvelopePointEditSink& sink)
{
    if (envelope == nullptr)
        return;
    for (int i = envelope->GetNumPoints() - 1; i >= 1; --i)
    {
        CTrackEnvelopePoint* point = envelope->GetPointAtIndex(i);
        if (point == nullptr || point->Time < time)
            break;
        auto old = CopyPoint(envelope, *point);
        auto moved = CopyPoint(envelope, *point);
        moved->Time += offset;
        envelope->RemoveByIndex(i);
        const int index = envelope->Insert(*moved);
        if (index >= 0)
            Report(sink, 2, old.get(), envelope->GetPointAtIndex(index));
    }
}

bool RemoveEnvelopeTimeFrom(CTrackEnvelope* envelope, double start, double length,
                            const EnvelopePointEditSink& sink)
{
    if (envelope == nullptr || envelope->IsDefault() || envelope->GetNumPoints() == 1)
        return false;
    const double s = start;
    const double e = s != 0.0 ? s + length + 1.0 : length;

    std::unique_ptr<CTrackEnvelopePoint> p(envelope->CreateNewPt());
    std::unique_ptr<CTrackEnvelopePoint> q(envelope->CreateNewPt());

    // The point before the cut (or the one before that when it lies exactly at
    // the start): filling P may reshape its curve.
    std::unique_ptr<CTrackEnvelopePoint> neighbour;
    if (s > 0.0)
    {
        int before = envelope->GetPointIndexBeforeTime(s);
        CTrackEnvelopePoint* candidate = envelope->GetPointAtIndex(before);
        if (candidate != nullptr && candidate->Time == s)
            candidate = envelope->GetPointAtIndex(--before);
        if (candidate != nullptr && candidate->Time < s)
            neighbour = CopyPoint(envelope, *candidate);
    }
    envelope->FillPointValuesAtTime(s, p.get(), neighbour.get());
    envelope->FillPointValuesAtTime(e, q.get(), nullptr);

    if (s != 0.0)
    {
        const int atStart = envelope->GetEnvelopePointIndexAtTime(s);
        if (atStart >= 0)
            ReplacePoint(envelope, atStart, *p, sink);
        else
            InsertPoint(envelope, *p, sink);
        const int atEnd = envelope->GetEnvelopePointIndexAtTime(e);
        if (atEnd >= 0)
            ReplacePoint(envelope, atEnd, *q, sink);
        else
            InsertPoint(envelope, *q, sink);
        if (neighbour != nullptr)
        {
            const int index = envelope->GetIndexOfPointWithUniqueID(neighbour->UniqueID);
            if (index >= 0)
                ReplacePoint(envelope, index, *neighbour, sink);
        }
    }
    else
    {
        const int atZero = envelope->GetEnvelopePointIndexAtTime(0.0);
        if (atZero >= 0)
        {
            auto q0 = CopyPoint(envelope, *q);
            q0->Time = 0.0;
            ReplacePoint(envelope, atZero, *q0, sink);
            const int atEnd = envelope->GetEnvelopePointIndexAtTime(e);
            if (atEnd > 0)
            {
                auto old = CopyPoint(envelope, *envelope->GetPointAtIndex(atEnd));
                envelope->RemoveByIndex(atEnd);
                Report(sink, 1, old.get(), nullptr);
            }
        }
    }

    // Points strictly inside the cut go.
    for (int i = envelope->GetNumPoints() - 1; i >= 1; --i)
    {
        CTrackEnvelopePoint* point = envelope->GetPointAtIndex(i);
        if (point->Time > s && point->Time < e)
        {
            auto old = CopyPoint(envelope, *point);
            envelope->RemoveByIndex(i);
            Report(sink, 1, old.get(), nullptr);
        }
    }
    // Later points move back by the length; taken first so that moving one
    // never meets it again.
    std::vector<int> later;
    for (int i = 1; i < envelope->GetNumPoints(); ++i)
        if (envelope->GetPointAtIndex(i)->Time >= e)
            later.push_back(envelope->GetPointAtIndex(i)->UniqueID);
    for (int id : later)
    {
        const int index = envelope->GetIndexOfPointWithUniqueID(id);
        if (index < 1)
            continue;
        auto old = CopyPoint(envelope, *envelope->GetPointAtIndex(index));
        auto moved = CopyPoint(envelope, *old);
        moved->Time -= length;
        const int now = envelope->Edit(*moved);
        Report(sink, 2, old.get(), envelope->GetPointAtIndex(now));
    }
    return true;
}

// ---- the track's own envelope edits ----

#include "AudioTrackServices.h"
#include "CPCMAudTrack.h"
#include "IAutomationLane.h"
#include "TrackRoutingUndo.h"
#include "TrackServices.h"

#include "utilities/CUndoMgr.h"

#include "tonehub/effects/CAudioEffectV2.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/CAutomation.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/FXSend.h"


void CPCMAudTrack::RecordEnvelopeChange(int op, const TAutomationTarget& target, const CTrackEnvelopePoint* oldPoint,
                                        const CTrackEnvelopePoint* newPoint)
{
    // Insert: the new point; removal: the point removed; change: the point
    // before, then after.
    if (op == 0)
        AddEnvelopePointUndo(0, target, newPoint, nullptr);
    else if (op == 1)
        AddEnvelopePointUndo(1, target, oldPoint, nullptr);
    else
        AddEnvelopePointUndo(2, target, oldPoint, newPoint);
}

void CPCMAudTrack::ShiftEnvelopePoints(CTrackEnvelope* envelope, double time, double offset,
                                       const TAutomationTarget& target)
{
    ShiftEnvelopePointsFrom(envelope, time, offset,
                            [this, &target](int op, const CTrackEnvelopePoint* o, const CTrackEnvelopePoint* n) {
                                RecordEnvelopeChange(op, target, o, n);
                            });
}

void CPCMAudTrack::RemoveEnvelopeTime(CTrackEnvelope* envelope, double start, double length,
                                      const TAutomationTarget& target)
{
    if (RemoveEnvelopeTimeFrom(envelope, start, length,
                               [this, &target](int op, const CTrackEnvelopePoint* o, const CTrackEnvelopePoint* n) {
                                   RecordEnvelopeChange(op, target, o, n);
                               }))
        RemoveRedundantPoints(target);
}

void CPCMAudTrack::OnTimeChanged(bool inserted, double start, double length)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr || engineTrack == nullptr)
        return;
    auto edit = [&](CTrackEnvelope* envelope, const TAutomationTarget& target) {
        if (envelope == nullptr)
            return;
        if (inserted)
            ShiftEnvelopePoints(envelope, start, length, target);
        else
            RemoveEnvelopeTime(envelope, start, length, target);
    };
    edit(mixer->GetVolumeAutomation(engineTrack), {kAutoVolume, 0, 0});
    edit(mixer->GetPanAutomation(engineTrack), {kAutoPan, 0, 0});
    CMyList* sends = engineTrack->GetSendsOut();
    IAudioTrackProject* project = AudioTracks().project;
    for (int i = 0; project != nullptr && i < sends->NumNodes(); ++i)
    {
        auto* send = static_cast<FXSend*>(sends->Index(i));
        CTrack* sendTrack = send != nullptr ? project->FindTrackByEngineTrack(send->destination) : nullptr;
        if (sendTrack != nullptr)
            edit(mixer->GetSendAutomation(engineTrack, send->destination),
                 {kAutoSend, 0, static_cast<std::int32_t>(sendTrack->GetTrackID())});
    }
    CEffectChain* chain = GetEffectChain();
    for (int i = 0; chain != nullptr && i < mixer->NumAutomations(engineTrack); ++i)
    {
        CAutomation* automation = mixer->GetAutomationByTrack(engineTrack, i);
        const int index = automation != nullptr ? chain->GetEffectsIndex(automation->effect) : -1;
        if (index >= 0)
            edit(automation->envelope, {kAutoEffect, index, static_cast<std::int32_t>(automation->parameter)});
    }
    if (automationShown)
        RetargetAutomationLanes();
}

bool CPCMAudTrack::AddEffectAutomationPoint(int effectIndex, int parameter, double timeMs, double value)
{
    CEffectChain* chain = GetEffectChain();
    return AddEffectAutomationPoint(chain != nullptr ? chain->GetEffect(effectIndex) : nullptr, parameter, timeMs,
                                    value, false, true);
}

bool CPCMAudTrack::AddEffectAutomationPoint(CAudioEffect* effect, int parameter, double timeMs, double value,
                                            bool withStep, bool recordUndo)
{
    const int index = effect != nullptr ? GetEffectIndex(effect) : -1;
    if (index < 0)
        return false;
    const TAutomationTarget target{kAutoEffect, index, parameter};
    CTrackEnvelope* envelope = GetAutomationEnvelope(target, true);
    if (envelope == nullptr)
        return false;
    auto insert = [&](double t, double v) {
        std::unique_ptr<CTrackEnvelopePoint> point(envelope->CreateNewPt());
        point->Time = t;
        point->Value = v;
        point->UniqueID = envelope->GetNextID(true);
        const int at = envelope->Insert(*point);
        if (recordUndo && at >= 0)
            RecordEnvelopeChange(0, target, nullptr, envelope->GetPointAtIndex(at));
    };
    if (withStep)
        if (const CTrackEnvelopePoint* before = envelope->GetLastEnvelopePointAtOrBeforeTime(timeMs - 1.0))
            if (before->Value != value)
                insert(timeMs - 1.0, before->Value);
    insert(timeMs, value);
    return true;
}

void CPCMAudTrack::RecordAutomationForUndo()
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (GetAutomationLaneCount() == 0 || mixer == nullptr || engineTrack == nullptr)
        return;
    auto recordAll = [this](CTrackEnvelope* envelope, const TAutomationTarget& target) {
        for (int i = 0; envelope != nullptr && i < envelope->GetNumPoints(); ++i)
            RecordEnvelopeChange(0, target, nullptr, envelope->GetPointAtIndex(i));
    };
    recordAll(mixer->GetVolumeAutomation(engineTrack), {kAutoVolume, 0, 0});
    recordAll(mixer->GetPanAutomation(engineTrack), {kAutoPan, 0, 0});
    IAudioTrackProject* project = AudioTracks().project;
    for (int n = 0; project != nullptr && n < mixer->GetNumberOfFXSends(); ++n)
    {
        CTrack* sendTrack = project->FindSendTrack(n);
        FXSend* send = GetSend(sendTrack, false);
        if (send == nullptr)
            continue;
        const int tap = GetSendTapPoint(engineTrack, mixer->GetFXSend(n));
        TrackUndoManager().AddUndoNode(new CTrackSendUndo(this, sendTrack, send->level, tap, send->level, tap));
    }
    for (int n = 0; project != nullptr && n < mixer->GetNumberOfFXSends(); ++n)
        if (CTrack* sendTrack = project->FindSendTrack(n))
            recordAll(mixer->GetSendAutomation(engineTrack, mixer->GetFXSend(n)),
                      {kAutoSend, 0, static_cast<std::int32_t>(sendTrack->GetTrackID())});
    CEffectChain* chain = GetEffectChain();
    for (int i = 0; chain != nullptr && i < chain->NumEffects(); ++i)
    {
        auto* effect = dynamic_cast<CAudioEffectV2*>(chain->GetEffect(i));
        if (effect == nullptr || effect->GetEffectMajorVersion() <= 1)
            continue;
        for (int p = 0; p < effect->GetNumAutoParameters(); ++p)
            recordAll(mixer->GetAutomation(engineTrack, effect, static_cast<unsigned>(p)), {kAutoEffect, i, p});
    }
}
