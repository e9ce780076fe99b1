// The ruler's markers: every event of the project's tempo map with the marker
// data that travels with it (name, colour, CD-track flag, ISRC code) and its
// learned MIDI mapping. Adding, changing and deleting markers with their undo
// records, one-step tempo, key and time-signature edits whose runs merge into
// one undo step, snapshots around dialogs and drags, keeping bars when a time
// signature goes, the start marker, and the 'Mark' chunk of the project file.
// The ruler owns one and shows a widget per marker. Message thread only.
#pragma once

#include "SaveLoad.h"

#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoAtom.h"

#include <juce_events/juce_events.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CRIFF;
class Observable;
class TempoEnvelope;
class CTrackEnvelopePoint;
class CTempoTrackEnvelopePoint;

// The data of a marker besides its tempo event.
struct TMarkerData
{
    double time = 0.0; // real time, the event's once laid out
    char name[256] = {};
    std::uint32_t colour = 0; // ARGB
    std::uint8_t cdTrack = 0;
    char isrc[27] = {};
};

// A marker's learned MIDI mapping as the chunk stores it (bytes 336..419).
using TMarkerMapping = std::array<std::uint8_t, 84>;

// A marker as the ruler hands it out and takes it in.
struct TMarkerRecord
{
    TempoEvent event{};
    TMarkerData data;

    // Equal in every stored field (the derived segment fields aside).
    bool SameAs(const TMarkerRecord& other) const;
};

// What the markers ask of the transport bar, the engine, the project and the
// ruler's widgets. The ruler implements it; without one there is no
// playback to keep going and no widget to refresh.
class IRulerMarkerHost
{
public:
    virtual bool IsPlaying() const = 0;
    virtual bool IsRecording() const = 0;
    // Real time of the main playback indicator.
    virtual double GetPlayPositionReal() const = 0;
    virtual void PlayFrom(double adjustedMs) = 0;
    virtual void IgnoreNextStop() = 0;
    virtual void StopTransport() = 0;
    virtual void RefreshTransportDisplays() = 0;
    // The transport bar's return-to-start flag and its two start times.
    struct ReturnState
    {
        bool returnToStart = false;
        double startA = 0.0;
        double startB = 0.0;
    };
    virtual ReturnState GetReturnState() const = 0;
    virtual void SetReturnState(const ReturnState& state) = 0;
    // The mixer's lock, so the engine never mixes a half-built tempo map.
    virtual void LockEngine() = 0;
    virtual void UnlockEngine() = 0;
    // The tempo or key counters moved: tracks that follow tempo or key,
    // sounds that do not follow the tempo, clip layout, the window.
    virtual void TempoMapChanged(bool tempoChanged, bool keyChanged) = 0;
    // The marker set or its places changed: widgets follow, labels re-laid.
    virtual void MarkersLaidOut() = 0;
    virtual void RegisterMapping(std::int32_t markerID, const TMarkerMapping& mapping) = 0;
    virtual void UnregisterMapping(std::int32_t markerID) = 0;
    // An undo record for a tempo-envelope point that an edit removed.
    virtual void RecordTempoPointRemoved(const CTrackEnvelopePoint& point) = 0;

protected:
    ~IRulerMarkerHost() = default;
};

class CRulerMarkers : public SaveLoad, private juce::AsyncUpdater
{
public:
    explicit CRulerMarkers(TempoMap& map, TempoEnvelope* envelope = nullptr);
    ~CRulerMarkers() override;
    CRulerMarkers(const CRulerMarkers&) = delete;
    CRulerMarkers& operator=(const CRulerMarkers&) = delete;

    // The markers the undo records act on (the last made that still lives).
    static CRulerMarkers* Current();

    void SetHost(IRulerMarkerHost* newHost) { host = newHost; }
    void SetNotifier(Observable* observable) { notifier = observable; }
    TempoMap& Map() { return tempoMap; }

    // Settings of a new project's start marker and the marker palette.
    struct StartDefaults
    {
        double tempo = 120.0;
        std::int32_t key = 0;
        std::int32_t scale = 0;
        std::int32_t numerator = 4;
        std::int32_t denominator = 4;
    };
    void SetStartDefaults(const StartDefaults& defaults) { startDefaults = defaults; }
    void SetPalette(std::vector<std::uint32_t> colours) { palette = std::move(colours); }

    // ---- markers ----
    int GetMarkerCount();
    bool GetMarkerAtIndex(int index, TMarkerRecord& out);
    // Index of the marker with that event id, negative when none.
    int GetMarkerByID(std::int32_t id, TMarkerRecord& out);
    int AddTempoMarker(TMarkerRecord& record, bool withUndo, bool updateEnvelope, bool keepId, bool quiet,
                       bool notifyMarkers);
    int ChangeTempoMarker(int index, TMarkerRecord record, bool withUndo, bool resumePlay, bool sync,
                          bool notifyMarkers, const TMarkerRecord* oldRecord = nullptr);
    bool DeleteTempoMarker(int index, bool withUndo, bool sync, bool notifyTempo, bool keepBars, bool notifyMarkers);
    // Deletes every marker but the start marker; stops at the first refusal.
    int DeleteAllMarkers(bool withUndo);
    void RemoveAllMarkers();
    void AddStartMarker();
    void MergeCoincidentMarkers();
    void ChangeTimeSignatureKeepingBars(std::int32_t id, int numerator, int denominator);

    // ---- one-step edits (a run at one marker merges into one undo step) ----
    bool SetTempoAt(double time, double tempo);
    bool SetKeyAt(double time, int key);
    bool SetTimeSignatureAt(double time, int numerator, int denominator);
    // The last marker at or before the time carrying the type; -1 when none.
    int FindMarkerAtOrBefore(double time, TempoEventType type);

    void BeginTempoEdit();
    void EndTempoEdit();
    void SyncWithTempoMap();
    void LayoutMarkers();
    void RefreshMarkers();
    void SetHold(bool on) { hold = on; }

    // ---- snapshots ----
    void TakeMarkerSnapshot();
    void CommitMarkerSnapshot();
    void RestoreMarkerSnapshot(bool force, bool deferred);
    bool IsTempoEnvelopeMode() const { return tempoEnvelopeMode; }
    void SetTempoEnvelopeMode(bool on, bool withUndo);

    // ---- mappings ----
    bool GetMapping(std::int32_t id, TMarkerMapping& out) const;
    void SetMapping(std::int32_t id, const TMarkerMapping& mapping);

    // ---- spans ----
    // Real-time span from the marker at or before the time to the next one;
    // the last marker's span ends at the later of song end and caret, or
    // start + 2000 when that is not after the start.
    bool SpanBetweenMarkers(double time, double songEndReal, double caretReal, double& start, double& end);

    // ---- the 'Mark' chunk ----
    bool Save(CRIFF* riff) override;
    bool Load(CRIFF* riff) override;
    // Texts for the project's error log gathered by the last load.
    const std::vector<std::string>& GetLoadErrors() const { return loadErrors; }
    void SetSaveCancelled(bool cancelled) { saveCancelled = cancelled; }

    // The record kinds of CTimeGridUndo.
    void ApplyUndo(int kind, const TMarkerRecord& before, const TMarkerRecord& after, bool flag, bool redo);

private:
    struct Entry
    {
        TMarkerData data;
        bool hasMapping = false;
        TMarkerMapping mapping{};
    };

    void handleAsyncUpdate() override;
    Entry& EntryFor(std::int32_t id);
    void MoveToMeasureStart(TempoEvent& event);
    void Notify(int code, std::int32_t value);
    void RememberPlay(bool& playing, double& resumeReal);
    void ResumePlay(double resumeReal);
    void ClearEnvelopeAt(const TempoEvent& event);
    void UpdateEnvelopeFor(const TempoEvent& event, bool tempoChanged);
    bool SetValueAt(double time, TempoEventType type, const std::function<void(TMarkerRecord&)>& change,
                    std::int64_t& rememberedNode);
    void AddRecord(int kind, const TMarkerRecord& before, const TMarkerRecord& after, bool flag = false);
    bool CurrentEqualsSnapshot();

    TempoMap& tempoMap;
    TempoEnvelope* envelope;
    IRulerMarkerHost* host = nullptr;
    Observable* notifier = nullptr;
    std::map<std::int32_t, Entry> entries;
    StartDefaults startDefaults;
    std::vector<std::uint32_t> palette;

    std::vector<TMarkerRecord> snapshot;
    std::vector<std::unique_ptr<CTempoTrackEnvelopePoint>> envelopeSnapshot;
    bool tempoEnvelopeMode = false;
    bool changeGuard = false;
    bool hold = false;
    bool deferredRestore = false;
    bool deferredForce = false;
    // BeginTempoEdit's resume state.
    bool resumePending = false;
    double resumeReal = -1.0;
    IRulerMarkerHost::ReturnState savedReturn;
    unsigned lastTempoCounter = 0;
    unsigned lastKeyCounter = 0;
    std::int64_t tempoNode = -1;
    std::int64_t keyNode = -1;
    std::int64_t timeSigNode = -1;
    std::vector<std::string> loadErrors;
    bool saveCancelled = false;
};

// The undo record of marker edits: 0 added, 1 changed, 2 deleted, 3 the
// tempo-envelope mode switched.
class CTimeGridUndo : public CUndoAtom
{
public:
    CTimeGridUndo(int recordKind, const TMarkerRecord& beforeRecord, const TMarkerRecord& afterRecord, bool modeFlag)
        : kind(recordKind), before(beforeRecord), after(afterRecord), flag(modeFlag)
    {
    }
    CTimeGridUndo(const CTimeGridUndo& other)
        : CUndoAtom(other), kind(other.kind), before(other.before), after(other.after), flag(other.flag)
    {
    }
    CUndoAtom* Clone() override { return new CTimeGridUndo(*this); }
    void Apply(bool redo) override;

    std::int32_t kind;
    TMarkerRecord before;
    TMarkerRecord after;
    bool flag;
};
