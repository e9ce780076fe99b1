#include "AllTracksEditList.h"

#include "CAllTracks.h"
#include "CAudioTrack.h"
#include "CMIDITrack.h"
#include "CTrack.h"
#include "FXSendTrack.h"
#include "MasterTrack.h"
#include "OutputTrack.h"
#include "ReWireTrack.h"
#include "SubMixTrack.h"
#include "TrackTypes.h"

#include "fileutil/Log.h"

int CAllTracksEditList::GetTrackCount() const { return list.GetTrackCount(); }

CTrack* CAllTracksEditList::GetTrack(int index) const
{
    return index >= 0 && index < list.GetTrackCount() ? list.GetTrackAtIndex(index) : nullptr;
}

int CAllTracksEditList::IndexOfTrack(const CTrack* track) const { return list.GetFlatIndex(track); }

bool CAllTracksEditList::InsertTrack(CTrack* track, int index)
{
    return list.InsertAtFlatIndex(track, index < 0 ? list.GetTrackCount() : index);
}

CTrack* CAllTracksEditList::RemoveTrack(int index) { return list.TakeTrackAt(index); }

CTrack* CAllTracksEditList::GetParentTrack(const CTrack* track) const { return list.GetParentTrack(track); }

void CAllTracksEditList::SetParentTrack(CTrack* track, CTrack* parent)
{
    if (!list.SetParentKeepingPlace(track, parent))
        LogFmtA("CAllTracksEditList::SetParentTrack - track %s refused by folder %s\n",
                track != nullptr ? track->GetName() : "(none)", parent != nullptr ? parent->GetName() : "(top)");
}

bool CAllTracksEditList::IsTrackShown(const CTrack* track) const { return list.IsUnfolded(track); }

CTrack* CAllTracksEditList::GetMasterTrack() const
{
    if (CTrack* shown = list.GetMasterTrack())
        return shown;
    return list.FindHiddenTrackOfKind(kTrackMaster);
}

bool CAllTracksEditList::IsMasterShown() const { return list.GetMasterTrack() != nullptr; }

void CAllTracksEditList::SetMasterShown(bool shown)
{
    if (shown == IsMasterShown())
        return;
    if (shown)
    {
        if (CTrack* aside = list.FindHiddenTrackOfKind(kTrackMaster))
            list.ShowTrack(aside, 0, false);
    }
    else
    {
        list.HideTrack(list.GetFlatIndex(list.GetMasterTrack()), false);
    }
}

int CAllTracksEditList::GetTrackTop(int index) const { return list.GetTrackTopAt(index); }

int CAllTracksEditList::GetTrackHeight(int index) const { return list.GetTrackHeightAt(index); }

CTrack* CArrangementTrackFactory::CreateTrack(int kind)
{
    switch (kind)
    {
    case kTrackAudio:
        return new CAudioTrack();
    case kTrackMIDI:
        return new CMIDITrack();
    case kTrackSubmix:
        return new CSubMixTrack();
    case kTrackSend:
        return new CFXSendTrack();
    case kTrackOutput:
        return new COutputTrack();
    case kTrackMaster:
        return new CMasterTrack();
    case kTrackRewire:
        return new CReWireTrack();
    default:
        return nullptr;
    }
}
