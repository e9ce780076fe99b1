// The arrangement's track list as editing the project reaches it, and the
// factory that makes a new track of each kind for it.
#pragma once

#include "EditTrackList.h"

class CAllTracks;

// Flattened order, one reference per listed track and folders as CAllTracks
// keeps them; the master is shown at index 0 or kept aside by the list.
class CAllTracksEditList final : public IEditTrackList
{
public:
    explicit CAllTracksEditList(CAllTracks& owner) : list(owner) {}
    CAllTracksEditList(const CAllTracksEditList&) = delete;
    CAllTracksEditList& operator=(const CAllTracksEditList&) = delete;

    int GetTrackCount() const override;
    CTrack* GetTrack(int index) const override;
    int IndexOfTrack(const CTrack* track) const override;
    bool InsertTrack(CTrack* track, int index) override;
    CTrack* RemoveTrack(int index) override;
    CTrack* GetParentTrack(const CTrack* track) const override;
    void SetParentTrack(CTrack* track, CTrack* parent) override;
    bool IsTrackShown(const CTrack* track) const override;
    CTrack* GetMasterTrack() const override;
    bool IsMasterShown() const override;
    void SetMasterShown(bool shown) override;
    int GetTrackTop(int index) const override;
    int GetTrackHeight(int index) const override;

private:
    CAllTracks& list;
};

// Audio, MIDI, sub-mix, send, output, master and ReWire tracks; null for the
// kinds made with their owner (video, instrument output, text, preview).
class CArrangementTrackFactory final : public IEditTrackFactory
{
public:
    CTrack* CreateTrack(int kind) override;
};
