// The engine's authority on musical time: tempo, time-signature and key
// events, conversion between real time (ms at 120 quarter notes per minute)
// and tempo-adjusted time (the playback clock), measures and beats, and MIDI
// clock ticks (24 per quarter note).
#pragma once

#include "tonehub/tempo/PalScales.h"
#include "utilities/CLock.h"
#include "utilities/CMyArrayList.h"

#include <atomic>
#include <cstdint>

// A tempo event; crosses the library boundary by value.
struct TempoEvent
{
    std::int32_t ID;
    double Time;     // real time, ms
    double Tempo;    // quarter notes per minute
    std::int32_t Key; // 0..11
    std::int32_t Numerator;
    std::int32_t Denominator;
    std::int32_t TimeSigExtra;
    bool IsTempoChange;
    bool IsKeyChange;
    bool IsTimeSigChange;
    _pal_Scales Scale;
    // Derived by every rebuild.
    double RealEndTime;
    double AdjustedStartTime;
    double AdjustedEndTime;
    double TicksAtStart;
};

// Which events a search considers.
enum TempoEventType : std::int32_t
{
    AnyTempoEvent = 0,
    TempoOrKeyChange = 1,
    TempoChange = 2,
    KeyChange = 3,
    TimeSigChange = 4,
};

class TempoMap : public CLock
{
public:
    TempoMap();
    virtual ~TempoMap();
    TempoMap(const TempoMap&) = delete;
    TempoMap& operator=(const TempoMap&) = delete;

    // Editing events.
    int AddTempoEvent(double time, bool isTempoChange, double tempo, bool isKeyChange, int key, bool isTimeSigChange,
                      int numerator, int denominator, int extra, bool replaceExisting, int id, _pal_Scales scale);
    int AddTempoEvent(TempoEvent& event, bool replaceExisting, int id);
    int ChangeTempoEvent(int index, double time, bool isTempoChange, double tempo, bool isKeyChange, int key,
                         bool isTimeSigChange, int numerator, int denominator, int extra, _pal_Scales scale);
    int ChangeTempoEvent(int index, TempoEvent& event);
    bool RemoveTempoEvent(double time, bool update);
    bool RemoveTempoEventByIndex(int index);
    bool SetTempoEventID(int index, int id);
    int UseNextEventID();
    void Transpose(int semitones);
    void UpdateTempoEvents();
    void ClearTempoChangeList();

    // Ramp steps of the tempo envelope.
    bool AddTransitionaryTempoEvent(unsigned markerId, long time, double tempo, bool update);
    void RemoveAllTransitionaryEvents();
    bool RemoveTransitionaryEventsForMarker(long time, unsigned id);

    // Queries (real times unless said otherwise).
    int GetNumberOfTempoEvents();
    int GetNumTempoEventsIncludingHiddenOnes();
    bool GetTempoEvent(int index, TempoEvent& out);
    bool GetTempoEvent(int index, long* time, double* tempo, int* key, int* numerator, int* denominator, int* extra,
                       bool* isTempoChange, bool* isKeyChange, bool* isTimeSigChange);
    int GetTempoEventByID(int id, TempoEvent& out);
    int GetTempoEventIndexByID(int id);
    bool GetTempoEventAtTime(double time, TempoEvent& out, TempoEventType type);
    int GetTempoMarkerIndexAtExactTime(double time);
    int GetNextMarkerAfterTime(double time, TempoEvent& out);
    int GetPreviousMarkerBeforeTime(double time, TempoEvent& out, TempoEventType type);
    bool GetNextTempoTime(double time, double* next, TempoEventType type);
    double GetTempoEventTimeIncludingHiddenOnes(int index, double& tempo);
    bool HasTempoEventInRange(double from, double to);
    bool GetTempoAtTime(double time, double* tempo);
    double GetTempoRatio(double reference);
    bool GetKeyAtTime(double time, int* key, _pal_Scales* scale);
    bool GetTimeSignatureAtTime(double time, int* numerator, int* denominator);
    bool GetTimeSignatureBeforeEvent(int id, int* numerator, int* denominator);

    // Time conversions.
    double GetRealTime(double adjustedTime);
    double GetTempoAdjustedTime(double realTime);
    void GetMeasureAndBeat(double realTime, int* measure, int* beat, double* fraction, int* numerator,
                           int* denominator);
    static void GetMeasureAndBeatAtTempo(double ms, double tempo, int numerator, int denominator, int* measure,
                                         int* beat, double* fraction);
    double GetTimeAtMeasureAndBeat(int measure, int beat, double fraction, int* numerator, int* denominator);
    // MIDI clock ticks elapsed at a tempo-adjusted time: 24 per quarter note.
    double GetNumberOfTicksAtTime(double adjustedTime);

    // Change counters (no lock).
    unsigned GetLastTempoChange_CRC_ID() const { return mLastTempoChangeID; }
    void IncrementLastTempoChange_CRC_ID() { ++mLastTempoChangeID; }
    void ForceLastTempoChange_CRC_ID(unsigned id) { mLastTempoChangeID = id; }
    unsigned GetLastKeyChange_CRC_ID() const { return mLastKeyChangeID; }
    void IncrementLastKeyChange_CRC_ID() { ++mLastKeyChangeID; }
    void ForceLastKeyChange_CRC_ID(unsigned id) { mLastKeyChangeID = id; }

    // Moves on whenever the segments behind the time conversions are rebuilt or cleared.
    std::uint32_t GetConversionRevision() const { return mConversionRevision.load(std::memory_order_acquire); }

    // Diagnostics.
    bool SanityCheckList();
    void DebugPrintTempoEvents();

private:
    struct TempoSegment;
    struct TransitionaryRecord;

    TempoEvent* EventAt(int index) const;
    TempoSegment* SegmentAt(const CMyArrayList& list, int index) const;
    TransitionaryRecord* TransitionaryAt(int index) const;
    // Index of the last entry whose sort value is at or below v, -1 when none.
    static int LastIndexAtOrBelow(const CMyArrayList& list, std::int64_t v);
    static bool Matches(const TempoEvent* event, TempoEventType type);
    int InsertEvent(TempoEvent* event);
    void RemoveEventAt(int index);
    void ClearTransitionaries();

    CMyArrayList mEventsByTime;
    CMyArrayList mEventsByID;
    CMyArrayList mTempoChangeList;
    CMyArrayList mSegmentsByAdjustedStart;
    CMyArrayList mTransitionaryEvents;
    std::int32_t mSingleTempo = 1;
    std::uint32_t mNextEventID = 1;
    std::uint32_t mLastTempoChangeID = 0;
    std::uint32_t mLastKeyChangeID = 0;
    std::atomic<std::uint32_t> mConversionRevision{1};
    // The ratios of a map of one tempo, read without the lock while mOneTempo is set.
    std::atomic<bool> mOneTempo{false};
    std::atomic<double> mOneTempoToAdjusted{0.0};
    std::atomic<double> mOneTempoToReal{0.0};
};
