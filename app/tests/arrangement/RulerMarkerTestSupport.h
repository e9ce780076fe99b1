// A tempo map with its markers, an undo manager and a transport stand-in
// that records what the markers asked of it.
#pragma once

#include "RulerMarkers.h"
#include "TrackServices.h"

#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"
#include "utilities/Observable.h"
#include "utilities/Observer.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace rulertest
{
// The source tree (CTest names its test data folder).
inline std::string SourceFolder()
{
    const char* data = std::getenv("PV_TESTDATA");
    return data != nullptr ? std::string(data) + "/.." : std::string(".");
}

inline void UseEnglishTexts()
{
    static const std::string path = SourceFolder() + "/app/data/lang/english.ini";
    SetLanguageFile(path.c_str());
}

class RecordingHost : public IRulerMarkerHost
{
public:
    bool IsPlaying() const override { return playing; }
    bool IsRecording() const override { return recording; }
    double GetPlayPositionReal() const override { return playReal; }
    void PlayFrom(double adjustedMs) override { playedFrom.push_back(adjustedMs); }
    void IgnoreNextStop() override { ++ignoredStops; }
    void StopTransport() override { ++stops; }
    void RefreshTransportDisplays() override {}
    ReturnState GetReturnState() const override { return returnState; }
    void SetReturnState(const ReturnState& state) override { returnState = state; }
    void LockEngine() override { ++locks; }
    void UnlockEngine() override { --locks; }
    void TempoMapChanged(bool tempo, bool key) override { syncs.emplace_back(tempo, key); }
    void MarkersLaidOut() override { ++layouts; }
    void RegisterMapping(std::int32_t id, const TMarkerMapping&) override { registered.push_back(id); }
    void UnregisterMapping(std::int32_t id) override { unregistered.push_back(id); }
    void RecordTempoPointRemoved(const CTrackEnvelopePoint&) override { ++removedPoints; }

    bool playing = false;
    bool recording = false;
    double playReal = 0.0;
    std::vector<double> playedFrom;
    int ignoredStops = 0;
    int stops = 0;
    int locks = 0;
    int layouts = 0;
    int removedPoints = 0;
    ReturnState returnState;
    std::vector<std::pair<bool, bool>> syncs;
    std::vector<std::int32_t> registered, unregistered;
};

class CodeLog : public Observable, public Observer
{
public:
    CodeLog() { AddObserver(this); }
    ~CodeLog() override { RemoveObserver(this); }
    void NotificationsWanted(Observable* from) override { from->RegisterObservations(this, 1039, 1040, -1); }
    void Notify(int message, void* data, Observable*) override
    {
        codes.emplace_back(message, data != nullptr ? *static_cast<std::int32_t*>(data) : -1);
    }
    std::vector<std::pair<int, std::int32_t>> codes;
};

struct MarkerEnvironment
{
    MarkerEnvironment()
    {
        UseEnglishTexts();
        Tracks().undo = &undo;
        markers.SetHost(&host);
        markers.SetNotifier(&log);
    }
    ~MarkerEnvironment() { Tracks() = TrackEnvironment(); }

    // A marker record at a time with a name and whatever the caller sets.
    static TMarkerRecord Record(double time, const char* name)
    {
        TMarkerRecord r;
        r.event.Time = time;
        r.event.Tempo = 120.0;
        r.event.Numerator = 4;
        r.event.Denominator = 4;
        r.event.TimeSigExtra = 1;
        std::snprintf(r.data.name, sizeof r.data.name, "%s", name);
        r.data.time = time;
        return r;
    }
    TMarkerRecord At(int index)
    {
        TMarkerRecord r;
        markers.GetMarkerAtIndex(index, r);
        return r;
    }
    std::vector<double> Times()
    {
        std::vector<double> out;
        for (int i = 0; i < markers.GetMarkerCount(); ++i)
            out.push_back(At(i).event.Time);
        return out;
    }

    CUndoMgr undo{1000};
    TempoMap map;
    RecordingHost host;
    CodeLog log;
    CRulerMarkers markers{map};
};
}
