// The arrangement's views tell the project what the user did through their
// own notice records: a track's header and body (click, resize, double
// click, caret, press flags, solo after a move) through the track, the ruler
// markers' tempo changes, scroll requests, toolbar refreshes and splitters
// through the project. This observer takes each from where it is sent and
// hands the project's view observer its own record for it. Clip clicks,
// drags and deletes go through the clips' own observer (the program model).
// Message thread only, except the toolbar notices (the observer moves them).
#pragma once

#include "utilities/Observer.h"

#include <cstdint>
#include <vector>

class CProjectEditor;
class CProjectObserver;
class CTrack;
class Observable;
struct TrackCaretNotice;
struct TrackClickNotice;
struct TrackResizeNotice;
struct TTrackResizeEvent;
struct TCaretEvent;

// A track's click as the observer's track-click hook receives it.
struct TProgramTrackClick
{
    int trackIndex = -1;
    int keyFlags = 0;
    int automationLane = -1;
};

namespace pvnotices
{
// Translations of the views' records (index: the sending track's place in the list).
TTrackResizeEvent ResizeEventOf(const TrackResizeNotice& notice, int trackIndex, bool trackSelected);
TCaretEvent CaretEventOf(const TrackCaretNotice& notice, int trackIndex);
TProgramTrackClick ClickOf(const TrackClickNotice& notice, int trackIndex);
bool HasSelectionModifier(int keyFlags);
} // namespace pvnotices

class CProgramViewNotices : public Observer
{
public:
    // project: the observable the track list and the ruler markers notify through.
    CProgramViewNotices(CProjectObserver& observer, CProjectEditor& editor, Observable& project);
    virtual ~CProgramViewNotices();
    CProgramViewNotices(const CProgramViewNotices&) = delete;
    CProgramViewNotices& operator=(const CProgramViewNotices&) = delete;

    // Listens to every track of the list (and the master track) again: after
    // tracks were added, shown, moved or removed, and after a load.
    void ObserveTracks();

    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

private:
    void FromTrack(CTrack& track, int message, void* data);
    void Forget();

    CProjectObserver& m_observer;
    CProjectEditor& m_editor;
    Observable& m_project;
    std::vector<CTrack*> m_tracks;
};
