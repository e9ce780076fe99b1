#include "RulerMarkers.h"

#include "TrackServices.h"

#include "fileutil/Log.h"
#include "tonehub/tempo/TempoEnvelope.h"
#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"
#include "utilities/Observable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace
{
CRulerMarkers* g_currentMarkers = nullptr;

constexpr int kTempoMapChanged = 1039;
constexpr int kMarkersChanged = 1040;

std::int32_t WholeMs(double time) { return static_cast<std::int32_t>(time); }

bool SameEvent(const TempoEvent& a, const TempoEvent& b)
{
    return a.ID == b.ID && a.Time == b.Time && a.Tempo == b.Tempo && a.Key == b.Key && a.Numerator == b.Numerator &&
           a.Denominator == b.Denominator && a.TimeSigExtra == b.TimeSigExtra && a.IsTempoChange == b.IsTempoChange &&
           a.IsKeyChange == b.IsKeyChange && a.IsTimeSigChange == b.IsTimeSigChange && a.Scale == b.Scale;
}

bool SameData(const TMarkerData& a, const TMarkerData& b)
{
    return a.time == b.time && std::strncmp(a.name, b.name, sizeof a.name) == 0 && a.colour == b.colour &&
           a.cdTrack == b.cdTrack && std::strncmp(a.isrc, b.isrc, sizeof a.isrc) == 0;
}

struct EngineLock
{
    explicit EngineLock(IRulerMarkerHost* h) : host(h)
    {
        if (host != nullptr)
            host->LockEngine();
    }
    ~EngineLock()
    {
        if (host != nullptr)
            host->UnlockEngine();
    }
    EngineLock(const EngineLock&) = delete;
    EngineLock& operator=(const EngineLock&) = delete;
    IRulerMarkerHost* host;
};
}

bool TMarkerRecord::SameAs(const TMarkerRecord& other) const
{
    return SameEvent(event, other.event) && SameData(data, other.data);
}

CRulerMarkers::CRulerMarkers(TempoMap& map, TempoEnvelope* tempoEnvelope) : tempoMap(map), envelope(tempoEnvelope)
{
    lastTempoCounter = tempoMap.GetLastTempoChange_CRC_ID();
    lastKeyCounter = tempoMap.GetLastKeyChange_CRC_ID();
    g_currentMarkers = this;
}

CRulerMarkers::~CRulerMarkers()
{
    cancelPendingUpdate();
    if (g_currentMarkers == this)
        g_currentMarkers = nullptr;
}

CRulerMarkers* CRulerMarkers::Current() { return g_currentMarkers; }

// ---- reading ----

CRulerMarkers::Entry& CRulerMarkers::EntryFor(std::int32_t id)
{
    auto [it, added] = entries.try_emplace(id);
    return it->second;
}

int CRulerMarkers::GetMarkerCount() { return tempoMap.GetNumberOfTempoEvents(); }

bool CRulerMarkers::GetMarkerAtIndex(int index, TMarkerRecord& out)
{
    TempoEvent event{};
    if (index < 0 || !tempoMap.GetTempoEvent(index, event))
        return false;
    out.event = event;
    out.data = EntryFor(event.ID).data;
    out.data.time = event.Time;
    return true;
}

int CRulerMarkers::GetMarkerByID(std::int32_t id, TMarkerRecord& out)
{
    const int index = tempoMap.GetTempoEventIndexByID(id);
    if (index < 0 || !GetMarkerAtIndex(index, out))
        return -1;
    return index;
}

int CRulerMarkers::FindMarkerAtOrBefore(double time, TempoEventType type)
{
    // The last marker at or before the time, a marker exactly at it included.
    int found = -1;
    TempoEvent event{};
    for (int i = 0; tempoMap.GetTempoEvent(i, event); ++i)
    {
        if (event.Time > time)
            break;
        const bool carries = type == AnyTempoEvent || (type == TempoChange && event.IsTempoChange) ||
                             (type == KeyChange && event.IsKeyChange) ||
                             (type == TimeSigChange && event.IsTimeSigChange) ||
                             (type == TempoOrKeyChange && (event.IsTempoChange || event.IsKeyChange));
        if (carries)
            found = i;
    }
    return found;
}

bool CRulerMarkers::GetMapping(std::int32_t id, TMarkerMapping& out) const
{
    const auto it = entries.find(id);
    if (it == entries.end() || !it->second.hasMapping)
        return false;
    out = it->second.mapping;
    return true;
}

void CRulerMarkers::SetMapping(std::int32_t id, const TMarkerMapping& mapping)
{
    Entry& entry = EntryFor(id);
    entry.hasMapping = true;
    entry.mapping = mapping;
    if (host != nullptr)
        host->RegisterMapping(id, mapping);
}

// ---- helpers ----

void CRulerMarkers::Notify(int code, std::int32_t value)
{
    if (notifier != nullptr)
        notifier->SendNotification(code, &value);
}

void CRulerMarkers::MoveToMeasureStart(TempoEvent& event)
{
    int measure = 1, beat = 1, numerator = 4, denominator = 4;
    double fraction = 0.0;
    tempoMap.GetMeasureAndBeat(event.Time, &measure, &beat, &fraction, &numerator, &denominator);
    const int target = beat > numerator / 2 ? measure + 1 : measure;
    if (beat == 1 && fraction == 0.0)
        return;
    event.Time = tempoMap.GetTimeAtMeasureAndBeat(target, 1, 0.0, &numerator, &denominator);
}

void CRulerMarkers::RememberPlay(bool& playing, double& resumeAt)
{
    playing = host != nullptr && host->IsPlaying();
    resumeAt = playing ? host->GetPlayPositionReal() : -1.0;
}

void CRulerMarkers::ResumePlay(double resumeAt)
{
    if (host != nullptr && resumeAt >= 0.0 && !host->IsRecording())
        host->PlayFrom(static_cast<double>(WholeMs(tempoMap.GetTempoAdjustedTime(resumeAt))));
}

void CRulerMarkers::ClearEnvelopeAt(const TempoEvent& event)
{
    if (envelope == nullptr || tempoEnvelopeMode || !event.IsTempoChange || event.Time <= 0.0)
        return;
    for (const double t : {event.Time, event.Time - 1.0})
    {
        if (t <= 0.0)
            continue;
        for (int i = envelope->GetNumPoints() - 1; i >= 0; --i)
        {
            CTempoTrackEnvelopePoint* point = envelope->GetTempoPointAtIndex(i);
            if (point != nullptr && point->Time == t && !point->IsMarkerPoint && !point->IsMarkerEndPoint)
                envelope->RemoveByIndex(i, false);
        }
    }
}

void CRulerMarkers::UpdateEnvelopeFor(const TempoEvent& event, bool tempoChanged)
{
    if (envelope == nullptr || tempoEnvelopeMode)
        return;
    envelope->UpdatePtsForTempoEvent(static_cast<unsigned>(event.ID), tempoChanged, true);
    envelope->CorrectTempoEnvelopeForFlatLinesForTempoMarkers();
}

void CRulerMarkers::AddRecord(int kind, const TMarkerRecord& before, const TMarkerRecord& after, bool flag)
{
    auto* record = new CTimeGridUndo(kind, before, after, flag);
    if (TrackUndoManager().AddUndoNode(record) < 0)
        delete record;
}

// ---- adding, changing, deleting ----

int CRulerMarkers::AddTempoMarker(TMarkerRecord& record, bool withUndo, bool updateEnvelope, bool keepId, bool quiet,
                                  bool notifyMarkers)
{
    if (tempoMap.GetTempoMarkerIndexAtExactTime(record.event.Time) >= 0)
        return -1;
    if (withUndo)
    {
        TakeMarkerSnapshot();
        if (record.event.IsTimeSigChange)
            MoveToMeasureStart(record.event);
        if (tempoMap.GetTempoMarkerIndexAtExactTime(record.event.Time) >= 0)
            return -1; // the measure start is taken
    }
    bool playing = false;
    double resumeAt = -1.0;
    RememberPlay(playing, resumeAt);
    const bool audible =
        !quiet && (record.event.IsTempoChange || record.event.IsKeyChange || record.event.IsTimeSigChange);

    TempoEvent event = record.event;
    if (event.TimeSigExtra < 1)
        event.TimeSigExtra = 1;
    const int added = tempoMap.AddTempoEvent(event, true, keepId ? record.event.ID : -1);
    int index = -1;
    if (added >= 0)
    {
        index = tempoMap.GetTempoMarkerIndexAtExactTime(record.event.Time);
        tempoMap.GetTempoEvent(index, record.event);
        record.data.time = record.event.Time;
        Entry& entry = EntryFor(record.event.ID);
        entry.data = record.data;
        if (entry.hasMapping && host != nullptr)
            host->RegisterMapping(record.event.ID, entry.mapping);
        ClearEnvelopeAt(record.event);
        if (updateEnvelope)
            UpdateEnvelopeFor(record.event, true);
        if (audible && updateEnvelope)
        {
            SyncWithTempoMap();
            Notify(kTempoMapChanged, WholeMs(record.event.Time));
        }
        LayoutMarkers();
        if (notifyMarkers)
            Notify(kMarkersChanged, record.event.ID);
    }
    if (audible && playing && index >= 0)
        ResumePlay(resumeAt);
    if (withUndo)
        CommitMarkerSnapshot();
    return index;
}

int CRulerMarkers::ChangeTempoMarker(int index, TMarkerRecord record, bool withUndo, bool resumePlay, bool sync,
                                     bool notifyMarkers, const TMarkerRecord* oldRecord)
{
    if (changeGuard)
        return -1;
    TMarkerRecord current;
    if (!GetMarkerAtIndex(index, current))
        return -1;
    if (withUndo)
        TakeMarkerSnapshot();
    changeGuard = true;

    if (record.event.IsTimeSigChange && !current.event.IsTimeSigChange)
        MoveToMeasureStart(record.event);
    bool playing = false;
    double resumeAt = -1.0;
    if (resumePlay)
        RememberPlay(playing, resumeAt);

    record.event.ID = current.event.ID;
    if (record.event.TimeSigExtra < 1)
        record.event.TimeSigExtra = 1;
    const TMarkerRecord old = oldRecord != nullptr ? *oldRecord : current;
    const TempoEvent& was = old.event;
    const TempoEvent& now = record.event;
    const bool timeChanged = now.Time != was.Time;
    const bool tempoChanged = now.IsTempoChange != was.IsTempoChange || now.Tempo != was.Tempo ||
                              (timeChanged && now.IsTempoChange);
    const bool audible = tempoChanged || now.Key != was.Key || (timeChanged && now.IsKeyChange);
    const bool shaping = now.IsTempoChange != was.IsTempoChange || now.Tempo != was.Tempo || now.Key != was.Key ||
                         now.IsKeyChange != was.IsKeyChange ||
                         (timeChanged && (now.IsTempoChange || now.IsKeyChange));

    if (resumePlay && audible && playing && host != nullptr)
    {
        host->IgnoreNextStop();
        if (host->IsRecording())
        {
            host->StopTransport();
            playing = false;
        }
    }

    int result = -1;
    if (now.Time != current.event.Time)
    {
        if (tempoMap.GetTempoMarkerIndexAtExactTime(now.Time) < 0)
        {
            tempoMap.RemoveTempoEventByIndex(index);
            if (envelope != nullptr && !tempoEnvelopeMode)
                envelope->CorrectTempoEnvelopeForFlatLinesForTempoMarkers();
            TempoEvent moved = now;
            if (tempoMap.AddTempoEvent(moved, true, now.ID) >= 0)
                result = tempoMap.GetTempoEventIndexByID(now.ID);
            else
                tempoMap.AddTempoEvent(current.event, true, current.event.ID); // put it back
        }
    }
    else
    {
        TempoEvent changed = now;
        result = tempoMap.ChangeTempoEvent(index, changed);
    }

    if (result >= 0)
    {
        Entry& entry = EntryFor(now.ID);
        entry.data = record.data;
        entry.data.time = now.Time;
        TempoEvent stored{};
        tempoMap.GetTempoEvent(result, stored);
        ClearEnvelopeAt(stored);
        if (envelope != nullptr && !tempoEnvelopeMode)
        {
            envelope->UpdatePtsForTempoEvent(static_cast<unsigned>(stored.ID), tempoChanged, true);
            envelope->CorrectTempoEnvelopeForFlatLinesForTempoMarkers();
            envelope->GenerateTransitionaryEvents();
        }
    }
    if (!shaping)
    {
        lastTempoCounter = tempoMap.GetLastTempoChange_CRC_ID();
        lastKeyCounter = tempoMap.GetLastKeyChange_CRC_ID();
    }
    bool tempoSent = false;
    if (sync)
    {
        SyncWithTempoMap();
        if (shaping && result >= 0)
        {
            TempoEvent stored{};
            tempoMap.GetTempoEvent(result, stored);
            if (stored.Time != was.Time || stored.Tempo != was.Tempo || stored.Key != was.Key ||
                stored.Numerator != was.Numerator || stored.Denominator != was.Denominator)
            {
                Notify(kTempoMapChanged, WholeMs(std::min(stored.Time, was.Time)));
                tempoSent = true;
            }
        }
        if (host != nullptr)
            host->RefreshTransportDisplays();
    }
    LayoutMarkers();
    if (notifyMarkers)
        Notify(kMarkersChanged, old.event.ID);
    if (resumePlay && audible && playing && result >= 0)
        ResumePlay(resumeAt);
    if (withUndo)
        CommitMarkerSnapshot();
    if (tempoChanged && !tempoSent)
        Notify(kTempoMapChanged, 0);
    changeGuard = false;
    return result;
}

bool CRulerMarkers::DeleteTempoMarker(int index, bool withUndo, bool sync, bool notifyTempo, bool keepBars,
                                      bool notifyMarkers)
{
    bool playing = false;
    double resumeAt = -1.0;
    RememberPlay(playing, resumeAt);
    TMarkerRecord marker;
    if (!GetMarkerAtIndex(index, marker))
        return false;
    const TempoEvent& event = marker.event;
    const bool audible = event.IsTempoChange || event.IsKeyChange || event.IsTimeSigChange;
    if (withUndo)
        TakeMarkerSnapshot();

    if (keepBars && event.IsTimeSigChange)
    {
        int numerator = 4, denominator = 4;
        if (tempoMap.GetTimeSignatureBeforeEvent(event.ID, &numerator, &denominator) &&
            (numerator != event.Numerator || denominator != event.Denominator))
        {
            ChangeTimeSignatureKeepingBars(event.ID, numerator, denominator);
            index = tempoMap.GetTempoEventIndexByID(event.ID);
        }
    }

    if (host != nullptr)
        host->UnregisterMapping(event.ID);
    const bool removed = index >= 0 && tempoMap.RemoveTempoEventByIndex(index);
    if (removed)
        entries.erase(event.ID);
    if (removed && envelope != nullptr && !tempoEnvelopeMode)
    {
        envelope->UpdatePtsForTempoEvent(static_cast<unsigned>(event.ID), true, false);
        envelope->CorrectTempoEnvelopeForFlatLinesForTempoMarkers();
    }
    if (sync)
        SyncWithTempoMap();
    if (audible && notifyTempo && GetMarkerCount() > 0)
        Notify(kTempoMapChanged, WholeMs(event.Time));
    if (withUndo)
        CommitMarkerSnapshot();
    LayoutMarkers();
    if (notifyMarkers)
        Notify(kMarkersChanged, 0);
    if (audible && playing && removed)
        ResumePlay(resumeAt);
    return removed;
}

int CRulerMarkers::DeleteAllMarkers(bool withUndo)
{
    // At most count - 1 deletions, and none after a refusal, so a marker that
    // will not go cannot keep the loop running.
    const int count = GetMarkerCount();
    int deleted = 0;
    if (withUndo)
        TakeMarkerSnapshot();
    for (int i = 1; i < count; ++i)
    {
        const bool last = i == count - 1;
        if (!DeleteTempoMarker(1, false, last, last, last, last))
            break;
        ++deleted;
    }
    if (withUndo)
        CommitMarkerSnapshot();
    return deleted;
}

void CRulerMarkers::RemoveAllMarkers()
{
    while (GetMarkerCount() > 0)
    {
        TempoEvent event{};
        tempoMap.GetTempoEvent(0, event);
        if (host != nullptr)
            host->UnregisterMapping(event.ID);
        if (!tempoMap.RemoveTempoEventByIndex(0))
            break;
    }
    entries.clear();
}

void CRulerMarkers::AddStartMarker()
{
    TMarkerRecord start;
    start.event.Time = 0.0;
    start.event.Tempo = startDefaults.tempo;
    start.event.Key = startDefaults.key;
    start.event.Scale = static_cast<_pal_Scales>(startDefaults.scale);
    start.event.Numerator = startDefaults.numerator;
    start.event.Denominator = startDefaults.denominator;
    start.event.TimeSigExtra = 1;
    start.event.IsTempoChange = start.event.IsKeyChange = start.event.IsTimeSigChange = true;
    char name[256] = {};
    if (MyLoadString("TM_Start", name, sizeof name) <= 0)
        std::snprintf(name, sizeof name, "%s", "Start");
    std::snprintf(start.data.name, sizeof start.data.name, "%s", name);
    start.data.colour = palette.empty() ? 0xFF000000u : palette[palette.size() >= 5 ? 4 : 0];
    start.data.cdTrack = 1;
    // Only a marker standing at 0 becomes the start marker; a first marker
    // later in the song keeps its place and the start marker is added before it.
    TMarkerRecord first;
    if (GetMarkerAtIndex(0, first) && first.event.Time == 0.0)
        ChangeTempoMarker(0, start, false, true, true, true);
    else
        AddTempoMarker(start, false, true, false, false, true);
    SyncWithTempoMap();
}

void CRulerMarkers::ChangeTimeSignatureKeepingBars(std::int32_t id, int numerator, int denominator)
{
    TempoEvent changed{};
    const int changedIndex = tempoMap.GetTempoEventByID(id, changed);
    if (changedIndex < 0)
        return;
    struct Noted
    {
        std::int32_t id;
        int measure;
        int numerator;
        int denominator;
    };
    std::vector<Noted> noted;
    TempoEvent event{};
    for (int i = 1; tempoMap.GetTempoEvent(i, event); ++i)
    {
        if (event.Time <= changed.Time || !event.IsTimeSigChange)
            continue;
        int measure = 1, beat = 1, n = 4, d = 4;
        double fraction = 0.0;
        tempoMap.GetMeasureAndBeat(event.Time, &measure, &beat, &fraction, &n, &d);
        noted.push_back({event.ID, measure, event.Numerator, event.Denominator});
    }
    for (const Noted& n : noted)
    {
        const int i = tempoMap.GetTempoEventByID(n.id, event);
        event.IsTimeSigChange = false;
        tempoMap.ChangeTempoEvent(i, event);
    }
    changed.Numerator = numerator;
    changed.Denominator = denominator;
    tempoMap.ChangeTempoEvent(tempoMap.GetTempoEventIndexByID(id), changed);
    tempoMap.UpdateTempoEvents();
    for (const Noted& n : noted)
    {
        const int i = tempoMap.GetTempoEventByID(n.id, event);
        if (i < 0)
            continue;
        int num = 4, den = 4;
        const double at = tempoMap.GetTimeAtMeasureAndBeat(n.measure, 1, 0.0, &num, &den);
        event.Numerator = n.numerator;
        event.Denominator = n.denominator;
        event.IsTimeSigChange = true;
        if (at != event.Time && tempoMap.GetTempoMarkerIndexAtExactTime(at) < 0)
        {
            tempoMap.RemoveTempoEventByIndex(i);
            event.Time = at;
            tempoMap.AddTempoEvent(event, true, n.id);
            EntryFor(n.id).data.time = at;
        }
        else
        {
            tempoMap.ChangeTempoEvent(i, event);
        }
        tempoMap.UpdateTempoEvents();
    }
    RefreshMarkers();
    MergeCoincidentMarkers();
    LayoutMarkers();
    SyncWithTempoMap();
}

void CRulerMarkers::MergeCoincidentMarkers()
{
    for (int i = 0; i < GetMarkerCount(); ++i)
    {
        TMarkerRecord first;
        if (!GetMarkerAtIndex(i, first))
            break;
        bool merged = false;
        for (int j = i + 1; j < GetMarkerCount();)
        {
            TMarkerRecord other;
            if (!GetMarkerAtIndex(j, other) || other.event.Time != first.event.Time)
                break;
            first.data.cdTrack |= other.data.cdTrack;
            if (first.data.name[0] == 0)
                std::memcpy(first.data.name, other.data.name, sizeof first.data.name);
            if (first.data.isrc[0] == 0)
                std::memcpy(first.data.isrc, other.data.isrc, sizeof first.data.isrc);
            if (!first.event.IsTempoChange && other.event.IsTempoChange)
            {
                first.event.IsTempoChange = true;
                first.event.Tempo = other.event.Tempo;
            }
            if (!first.event.IsKeyChange && other.event.IsKeyChange)
            {
                first.event.IsKeyChange = true;
                first.event.Key = other.event.Key;
                first.event.Scale = other.event.Scale;
            }
            if (!first.event.IsTimeSigChange && other.event.IsTimeSigChange)
            {
                first.event.IsTimeSigChange = true;
                first.event.Numerator = other.event.Numerator;
                first.event.Denominator = other.event.Denominator;
                first.event.TimeSigExtra = other.event.TimeSigExtra;
            }
            if (host != nullptr)
                host->UnregisterMapping(other.event.ID);
            tempoMap.RemoveTempoEventByIndex(j);
            entries.erase(other.event.ID);
            merged = true;
        }
        if (merged)
        {
            tempoMap.ChangeTempoEvent(i, first.event);
            EntryFor(first.event.ID).data = first.data;
        }
    }
}

// ---- one-step edits ----

bool CRulerMarkers::SetValueAt(double time, TempoEventType type, const std::function<void(TMarkerRecord&)>& change,
                               std::int64_t& rememberedNode)
{
    const int index = FindMarkerAtOrBefore(time, type);
    TMarkerRecord record;
    if (index < 0 || !GetMarkerAtIndex(index, record))
        return false;
    change(record);

    CUndoMgr& undo = TrackUndoManager();
    CUndoAtom* last = undo.GetLastNode();
    auto* previous = dynamic_cast<CTimeGridUndo*>(last);
    // A run of edits at one marker stays one undo step; an undone step is never extended.
    const bool merge = previous != nullptr && rememberedNode >= 0 && last->GetNodeID() == rememberedNode &&
                       undo.CanRedo() == 0 && previous->before.event.ID == record.event.ID;
    const int result = ChangeTempoMarker(index, record, !merge, true, true, true);
    if (merge && result >= 0)
    {
        TMarkerRecord stored;
        GetMarkerAtIndex(result, stored);
        previous->after = stored;
    }
    rememberedNode = undo.LastUndoNodeID();
    return result >= 0;
}

bool CRulerMarkers::SetTempoAt(double time, double tempo)
{
    BeginTempoEdit();
    const bool changed = SetValueAt(time, TempoChange,
                                    [tempo](TMarkerRecord& r) {
                                        r.event.Tempo = std::clamp(tempo, 20.0, 400.0);
                                        r.event.IsTempoChange = true;
                                    },
                                    tempoNode);
    EndTempoEdit();
    SyncWithTempoMap();
    Notify(kMarkersChanged, 0);
    return changed;
}

bool CRulerMarkers::SetKeyAt(double time, int key)
{
    return SetValueAt(time, KeyChange,
                      [key](TMarkerRecord& r) {
                          r.event.Key = ((key % 12) + 12) % 12;
                          r.event.IsKeyChange = true;
                      },
                      keyNode);
}

bool CRulerMarkers::SetTimeSignatureAt(double time, int numerator, int denominator)
{
    if (numerator < 1 || denominator < 1)
        return false;
    // The signature in force at the time changes (the start marker carries one).
    return SetValueAt(time, TimeSigChange,
                      [numerator, denominator](TMarkerRecord& r) {
                          r.event.Numerator = numerator;
                          r.event.Denominator = denominator;
                          r.event.IsTimeSigChange = true;
                      },
                      timeSigNode);
}

void CRulerMarkers::BeginTempoEdit()
{
    if (resumePending)
        return;
    EngineLock lock(host);
    resumeReal = -1.0;
    if (host != nullptr && !host->IsRecording() && host->IsPlaying())
    {
        savedReturn = host->GetReturnState();
        resumeReal = host->GetPlayPositionReal();
        host->IgnoreNextStop();
        resumePending = true;
    }
}

void CRulerMarkers::EndTempoEdit()
{
    LayoutMarkers();
    Notify(kTempoMapChanged, 0);
    if (!resumePending)
        return;
    if (host != nullptr)
    {
        // Converted again: the new tempo map places playback at the same musical position.
        host->PlayFrom(tempoMap.GetTempoAdjustedTime(resumeReal));
        host->SetReturnState(savedReturn);
    }
    resumePending = false;
}

void CRulerMarkers::SyncWithTempoMap()
{
    if (hold)
    {
        LayoutMarkers();
        return;
    }
    const unsigned tempoCounter = tempoMap.GetLastTempoChange_CRC_ID();
    const unsigned keyCounter = tempoMap.GetLastKeyChange_CRC_ID();
    const bool tempoChanged = tempoCounter != lastTempoCounter;
    const bool keyChanged = keyCounter != lastKeyCounter;
    if ((tempoChanged || keyChanged) && host != nullptr)
        host->TempoMapChanged(tempoChanged, keyChanged);
    if (tempoChanged)
        LayoutMarkers();
    lastTempoCounter = tempoCounter;
    lastKeyCounter = keyCounter;
}

void CRulerMarkers::LayoutMarkers()
{
    TempoEvent event{};
    for (int i = 0; tempoMap.GetTempoEvent(i, event); ++i)
        EntryFor(event.ID).data.time = event.Time;
    if (host != nullptr)
        host->MarkersLaidOut();
}

void CRulerMarkers::RefreshMarkers()
{
    // Every event has its data; data of events that went is dropped.
    std::map<std::int32_t, Entry> kept;
    TempoEvent event{};
    for (int i = 0; tempoMap.GetTempoEvent(i, event); ++i)
    {
        Entry entry = EntryFor(event.ID);
        entry.data.time = event.Time;
        kept[event.ID] = entry;
    }
    entries.swap(kept);
    if (host != nullptr)
        host->MarkersLaidOut();
}

// ---- snapshots ----

void CRulerMarkers::TakeMarkerSnapshot()
{
    snapshot.clear();
    TMarkerRecord record;
    for (int i = 0; GetMarkerAtIndex(i, record); ++i)
        snapshot.push_back(record);
    envelopeSnapshot.clear();
    if (envelope != nullptr && !tempoEnvelopeMode)
        for (int i = 0; i < envelope->GetNumPoints(); ++i)
            if (CTempoTrackEnvelopePoint* point = envelope->GetTempoPointAtIndex(i))
                envelopeSnapshot.push_back(std::make_unique<CTempoTrackEnvelopePoint>(*point));
}

void CRulerMarkers::CommitMarkerSnapshot()
{
    if (envelope != nullptr && !tempoEnvelopeMode && host != nullptr)
        for (const auto& point : envelopeSnapshot)
            if (point->MarkerID == 0 && envelope->GetIndexOfPointWithUniqueID(point->UniqueID) < 0)
                host->RecordTempoPointRemoved(*point);

    std::vector<TMarkerRecord> current;
    TMarkerRecord record;
    for (int i = 0; GetMarkerAtIndex(i, record); ++i)
        current.push_back(record);
    auto findIn = [](const std::vector<TMarkerRecord>& list, std::int32_t id) -> const TMarkerRecord* {
        for (const TMarkerRecord& r : list)
            if (r.event.ID == id)
                return &r;
        return nullptr;
    };
    for (const TMarkerRecord& old : snapshot)
        if (findIn(current, old.event.ID) == nullptr)
            AddRecord(2, old, old);
    for (const TMarkerRecord& now : current)
    {
        const TMarkerRecord* old = findIn(snapshot, now.event.ID);
        if (old == nullptr)
            AddRecord(0, now, now);
        else if (!old->SameAs(now))
            AddRecord(1, *old, now);
    }
    if (envelope != nullptr)
        envelope->GenerateTransitionaryEvents();
}

bool CRulerMarkers::CurrentEqualsSnapshot()
{
    if (GetMarkerCount() != static_cast<int>(snapshot.size()))
        return false;
    TMarkerRecord record;
    for (std::size_t i = 0; i < snapshot.size(); ++i)
        if (!GetMarkerAtIndex(static_cast<int>(i), record) || !record.SameAs(snapshot[i]))
            return false;
    if (envelope != nullptr && !tempoEnvelopeMode)
    {
        if (envelope->GetNumPoints() != static_cast<int>(envelopeSnapshot.size()))
            return false;
        for (std::size_t i = 0; i < envelopeSnapshot.size(); ++i)
        {
            CTempoTrackEnvelopePoint* point = envelope->GetTempoPointAtIndex(static_cast<int>(i));
            if (point == nullptr || !(*point == *envelopeSnapshot[i]))
                return false;
        }
    }
    return true;
}

void CRulerMarkers::RestoreMarkerSnapshot(bool force, bool deferred)
{
    if (deferred)
    {
        deferredRestore = true;
        deferredForce = force;
        triggerAsyncUpdate();
        return;
    }
    {
        EngineLock lock(host);
        if (!force && CurrentEqualsSnapshot())
            return;
        RemoveAllMarkers();
        if (envelope != nullptr && !tempoEnvelopeMode)
            envelope->RemoveAll();
        for (TMarkerRecord record : snapshot)
            AddTempoMarker(record, false, false, true, true, true);
        if (envelope != nullptr && !tempoEnvelopeMode)
            for (const auto& point : envelopeSnapshot)
                envelope->InsertFromPtr(point->Clone());
        tempoMap.ForceLastTempoChange_CRC_ID(lastTempoCounter);
        tempoMap.ForceLastKeyChange_CRC_ID(lastKeyCounter);
    }
    tempoMap.UpdateTempoEvents();
    SyncWithTempoMap();
    Notify(kTempoMapChanged, 0);
    LayoutMarkers();
}

void CRulerMarkers::handleAsyncUpdate()
{
    if (!deferredRestore)
        return;
    deferredRestore = false;
    RestoreMarkerSnapshot(deferredForce, false);
}

void CRulerMarkers::SetTempoEnvelopeMode(bool on, bool withUndo)
{
    if (withUndo)
        AddRecord(3, TMarkerRecord{}, TMarkerRecord{}, on);
    tempoEnvelopeMode = on;
}

// ---- spans ----

bool CRulerMarkers::SpanBetweenMarkers(double time, double songEndReal, double caretReal, double& start, double& end)
{
    const int index = FindMarkerAtOrBefore(time, AnyTempoEvent);
    TMarkerRecord marker, next;
    if (index < 0 || !GetMarkerAtIndex(index, marker))
        return false;
    start = marker.event.Time;
    if (GetMarkerAtIndex(index + 1, next))
    {
        end = next.event.Time;
        return true;
    }
    end = std::max(songEndReal, caretReal);
    if (end <= start)
        end = start + 2000.0;
    return true;
}

// ---- undo ----

void CRulerMarkers::ApplyUndo(int kind, const TMarkerRecord& before, const TMarkerRecord& after, bool flag, bool redo)
{
    TMarkerRecord scratch;
    switch (kind)
    {
    case 0:
    case 2:
        if ((kind == 0) == redo)
        {
            TMarkerRecord record = before;
            AddTempoMarker(record, false, true, true, false, true);
        }
        else
        {
            const int index = GetMarkerByID(before.event.ID, scratch);
            if (index >= 0)
                DeleteTempoMarker(index, false, true, true, kind == 2, true);
        }
        break;
    case 1:
    {
        const int index = GetMarkerByID(before.event.ID, scratch);
        if (index >= 0)
            ChangeTempoMarker(index, redo ? after : before, false, true, true, true);
        break;
    }
    case 3:
        tempoEnvelopeMode = redo ? flag : !flag;
        break;
    default:
        break;
    }
    if (before.event.Tempo != after.event.Tempo || before.event.Numerator != after.event.Numerator ||
        before.event.Denominator != after.event.Denominator)
        LayoutMarkers();
    else if (host != nullptr)
        host->MarkersLaidOut();
}

void CTimeGridUndo::Apply(bool redo)
{
    if (CRulerMarkers* markers = CRulerMarkers::Current())
        markers->ApplyUndo(kind, before, after, flag, redo);
}
