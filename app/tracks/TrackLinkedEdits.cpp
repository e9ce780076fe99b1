// Linked edits: a move of a strip control of one track repeated on the other
// members of its group and, when it is selected, on every selected track and
// their groups. Volume follows by ratio, every other control by offset from
// each linked track's own value at the start of the gesture; each linked
// track keeps its own undo step, merged over one gesture.
#include "CPCMAudTrack.h"

#include "AudioTrackServices.h"
#include "TrackRoutingUndo.h"
#include "TrackServices.h"

#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/FXSend.h"
#include "utilities/CUndoMgr.h"

#include <algorithm>

namespace
{
const char* const kEqBandKeys[3] = {"UNDO_EditEQLow", "UNDO_EditEQMid", "UNDO_EditEQHigh"};
const char* const kParametricKeys[13] = {
    "UNDO_EditPEQLow",   "UNDO_EditPEQLowFrequency",  "UNDO_EditPEQLowShelf",  "UNDO_EditPEQMid1",
    "UNDO_EditPEQMid1Frequency", "UNDO_EditPEQMid1Q", "UNDO_EditPEQMid2",      "UNDO_EditPEQMid2Frequency",
    "UNDO_EditPEQMid2Q", "UNDO_EditPEQHigh",          "UNDO_EditPEQHighFrequency", "UNDO_EditPEQHighShelf",
    "UNDO_EditPEQActive"};

bool SkipNone(const CPCMAudTrack&)
{
    return false;
}

} // namespace

double LinkedVolumeFromRatio(double startVolume, double ratio)
{
    double volume;
    if (ratio >= 1000.0)
    {
        const double n = ratio - 1000.0;
        volume = startVolume == 0.0 ? n : startVolume * (n + 1.0);
    }
    else
        volume = startVolume * ratio;
    return std::clamp(volume, 0.0, 2.0);
}

std::vector<CPCMAudTrack*> CPCMAudTrack::GetLinkedTracks() const
{
    std::vector<CTrack*> listed;
    IAudioTrackProject* project = AudioTracks().project;
    auto add = [&listed](CTrack* track) {
        if (track != nullptr && std::find(listed.begin(), listed.end(), track) == listed.end())
            listed.push_back(track);
    };
    if (project != nullptr && groupID != 0)
        for (CTrack* member : project->GetGroupMembers(groupID))
            add(member);
    if (project != nullptr && selected)
        for (std::uint32_t id : project->GetSelectedTrackIDs())
        {
            CTrack* track = CTrack::FindByTrackID(id);
            if (track == nullptr)
                continue;
            add(track);
            if (track->GetGroupID() != 0)
                for (CTrack* member : project->GetGroupMembers(track->GetGroupID()))
                    add(member);
        }
    std::vector<CPCMAudTrack*> linked;
    for (CTrack* track : listed)
        if (auto* audio = dynamic_cast<CPCMAudTrack*>(track); audio != nullptr && audio != this)
            linked.push_back(audio);
    return linked;
}

void CPCMAudTrack::ApplyLinked(int phase, bool merge, const char* undoKey, TrackEditMerge CPCMAudTrack::*mergeField,
                               std::int32_t mergeIndex, bool (*skip)(const CPCMAudTrack&),
                               const std::function<void(CPCMAudTrack&)>& takeStart,
                               const std::function<void(CPCMAudTrack&)>& apply)
{
    CUndoMgr& undo = TrackUndoManager();
    for (CPCMAudTrack* t : GetLinkedTracks())
    {
        if (skip(*t))
            continue;
        if (phase == 1)
        {
            t->SnapshotState();
            takeStart(*t);
        }
        apply(*t);
        TrackEditMerge& m = t->*mergeField;
        if (merge)
        {
            if (m.undoSet != 0 && m.undoSet == undo.CurrentUndoID() && m.index == mergeIndex)
                t->UpdateTrackUndo(m.undoSet, m.recordID);
            else
                // The linked tracks' records join the dragged track's set: one undo step in all.
                t->AddMergedStateUndo(undoKey, m, mergeIndex, false);
        }
        else if (phase == 3)
            t->AddStateUndo(false, nullptr, 0);
    }
}

void CPCMAudTrack::ApplyLinkedVolume(double ratio, int phase, bool merge)
{
    ApplyLinked(
        phase, merge, "UNDO_EditTrackVol", &CPCMAudTrack::volumeEditMerge, 0,
        [](const CPCMAudTrack& t) { return t.volumeLocked; },
        [](CPCMAudTrack& t) { t.volumeAtGestureStart = t.GetVolume(); },
        [ratio](CPCMAudTrack& t) {
            const double volume = LinkedVolumeFromRatio(t.volumeAtGestureStart, ratio);
            t.SetVolume(volume, false);
            if (t.mixerStrip != nullptr)
                t.mixerStrip->ShowVolume(volume);
        });
}

void CPCMAudTrack::ApplyLinkedPan(double offset, int phase, bool merge)
{
    ApplyLinked(
        phase, merge, "UNDO_EditTrackPan", &CPCMAudTrack::panEditMerge, 0,
        [](const CPCMAudTrack& t) { return t.kind == kTrackMaster || t.kind == kTrackOutput; },
        [](CPCMAudTrack& t) { t.panAtGestureStart = t.GetPan(); },
        [offset](CPCMAudTrack& t) {
            const double pan = std::clamp(t.panAtGestureStart + offset, -1.0, 1.0);
            t.SetPan(pan, false);
            if (t.mixerStrip != nullptr)
                t.mixerStrip->ShowPan(pan);
        });
}

void CPCMAudTrack::ApplyLinkedSendLevel(double offset, int phase, bool merge, CTrack* sendTrack)
{
    if (sendTrack == nullptr)
        return;
    CUndoMgr& undo = TrackUndoManager();
    const auto sendID = static_cast<std::int32_t>(sendTrack->GetTrackID());
    for (CPCMAudTrack* t : GetLinkedTracks())
    {
        FXSend* send = t->GetSend(sendTrack, false);
        if (send == nullptr)
        {
            if (!t->CanAutomateSends())
                continue;
            send = t->GetSend(sendTrack, true);
            if (send == nullptr)
                continue;
        }
        if (phase == 1)
            t->sendLevelAtDragStart = t->GetSendLevel(sendTrack);
        const double level = std::clamp(t->sendLevelAtDragStart + offset, 0.0, 2.0);
        const double before = t->GetSendLevel(sendTrack);
        t->SetSendLevel(level, !merge && phase == 3, sendTrack);
        if (!merge)
            continue;
        TrackEditMerge& m = t->sendEditMerge;
        if (m.undoSet != 0 && m.undoSet == undo.CurrentUndoID() && m.index == sendID)
        {
            if (auto* record = dynamic_cast<CTrackSendUndo*>(undo.GetUndoNodeByID(m.recordID)))
                record->SetNewLevel(level);
        }
        else if (before != level)
        {
            const int tap = GetSendTapPoint(t->engineTrack, static_cast<CPCMAudTrack*>(sendTrack)->engineTrack);
            undo.AddUndoNode(new CTrackSendUndo(t, sendTrack, before, tap, level, tap));
            m.undoSet = undo.CurrentUndoID();
            m.gestureStamp = GestureStamp();
            m.recordID = undo.LastUndoNodeID();
            m.index = sendID;
        }
    }
}

void CPCMAudTrack::ApplyLinkedEqBand(int band, double offset, int phase, bool merge)
{
    if (band < 0 || band > 2)
        return;
    ApplyLinked(
        phase, merge, kEqBandKeys[band], &CPCMAudTrack::eqEditMerge, band, SkipNone,
        [band](CPCMAudTrack& t) { t.eqBandValues[band] = t.GetEQBand(band); },
        [band, offset](CPCMAudTrack& t) {
            t.SetEQBand(band, std::clamp(t.eqBandValues[band] + offset, 0.0, 1.0), false);
        });
}

void CPCMAudTrack::ApplyLinkedParametricEq(int index, double offset, int phase, bool merge)
{
    if (index < 0 || index > kParametricEQSwitch)
        return;
    ApplyLinked(
        phase, merge, kParametricKeys[index], &CPCMAudTrack::peqEditMerge, index, SkipNone,
        [index](CPCMAudTrack& t) { t.parametricEQValues[index] = t.GetParametricEQValue(index); },
        [index, offset](CPCMAudTrack& t) {
            t.SetParametricEQValue(index, std::clamp(t.parametricEQValues[index] + offset, 0.0, 1.0), false);
        });
}

void CPCMAudTrack::ApplyLinkedGain(double offset, int phase, bool merge)
{
    ApplyLinked(
        phase, merge, "UNDO_GainAmount", &CPCMAudTrack::gainEditMerge, 0, SkipNone,
        [](CPCMAudTrack& t) { t.gainAtGestureStart = t.GetGain(); },
        [offset](CPCMAudTrack& t) { t.SetGain(std::clamp(t.gainAtGestureStart + offset, 0.0, 1.0), false); });
}

void CPCMAudTrack::ApplyLinkedPreampDrive(double offset, int phase, bool merge, int selector)
{
    ApplyLinked(
        phase, merge, "UNDO_PreampDrive", &CPCMAudTrack::preampEditMerge, 0, SkipNone,
        [selector](CPCMAudTrack& t) {
            if (selector == 0)
                t.preampDriveAtGestureStart = t.GetPreampDrive();
            else
                t.preampActiveAtGestureStart = t.IsPreampActive() ? 1.0 : 0.0;
        },
        [selector, offset](CPCMAudTrack& t) {
            if (selector == 0)
                t.SetPreampDrive(std::clamp(t.preampDriveAtGestureStart + offset, 0.0, 1.0), false);
            else
                t.SetPreampActive(std::clamp(t.preampActiveAtGestureStart + offset, 0.0, 1.0) > 0.5, false);
        });
}

void CPCMAudTrack::ApplyLinkedCompressor(double offset, int phase, bool merge, int selector)
{
    ApplyLinked(
        phase, merge, "UNDO_CompressorPeakReduction", &CPCMAudTrack::compressorEditMerge, 0, SkipNone,
        [selector](CPCMAudTrack& t) {
            if (selector == 0)
                t.compressorPeakReductionAtGestureStart = t.GetCompressorPeakReduction();
            else
                t.compressorActiveAtGestureStart = t.IsCompressorActive() ? 1.0 : 0.0;
        },
        [selector, offset](CPCMAudTrack& t) {
            if (selector == 0)
                t.SetCompressorPeakReduction(
                    std::clamp(t.compressorPeakReductionAtGestureStart + offset, 0.0, 1.0), false);
            else
                t.SetCompressorActive(std::clamp(t.compressorActiveAtGestureStart + offset, 0.0, 1.0) > 0.5,
                                      false);
        });
}
