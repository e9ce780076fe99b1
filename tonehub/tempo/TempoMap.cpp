#include "tonehub/tempo/TempoMap.h"

#include "fileutil/Log.h"
#include "utilities/CSmartLock.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

struct TempoMap::TempoSegment
{
    std::int32_t realStart;
    std::int32_t realEnd;
    double adjustedStart;
    double adjustedEnd;
    double ratio120OverTempo;
    double ratioTempoOver120;
    double tempo;
};

struct TempoMap::TransitionaryRecord
{
    std::uint32_t markerId;
    double time; // real ms, a whole number
    double tempo;
    double realEndTime;
    double adjustedStartTime;
    double adjustedEndTime;
    double ticksAtStart;
};

namespace
{
constexpr double kEndOfTime = 2147483647.0;
// 24 clocks per quarter note: ticks per adjusted ms = 24 * tempo / 60000.
constexpr double kTicksPerMsPerBpm = 0.0004;

// The whole-millisecond sort key of a time (NaN sorts at 0).
std::int64_t wholeMs(double t)
{
    if (std::isnan(t))
        return 0;
    if (t >= 9.0e18)
        return INT64_MAX;
    if (t <= -9.0e18)
        return INT64_MIN;
    return static_cast<std::int64_t>(t);
}

std::int32_t wholeMs32(double t)
{
    const std::int64_t v = wholeMs(t);
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// Beat length and beats per measure from a stored signature; an unusable
// value (0 from a damaged file) counts as 4.
double beatLength(int denominator)
{
    return 2000.0 / (denominator > 0 ? denominator : 4);
}

int beatsPerMeasure(int numerator)
{
    return numerator > 0 ? numerator : 4;
}
} // namespace

TempoMap::TempoMap()
    : mEventsByTime(10), mEventsByID(10), mTempoChangeList(10), mSegmentsByAdjustedStart(10),
      mTransitionaryEvents(10)
{
    CSmartLock guard(this);
    RemoveTempoEvent(0.0, false);
    AddTempoEvent(0.0, true, 120.0, true, 0, true, 4, 4, 1, false, -1, palScaleChromatic);
    mLastTempoChangeID = 1;
    mLastKeyChangeID = 1;
}

TempoMap::~TempoMap()
{
    for (int i = 0; i < mEventsByTime.NumNodes(); ++i)
        delete EventAt(i);
    mEventsByTime.RemoveAll();
    mEventsByID.RemoveAll();
    ClearTempoChangeList();
    ClearTransitionaries();
}

TempoEvent* TempoMap::EventAt(int index) const
{
    return static_cast<TempoEvent*>(mEventsByTime.Index(index));
}

TempoMap::TempoSegment* TempoMap::SegmentAt(const CMyArrayList& list, int index) const
{
    return static_cast<TempoSegment*>(list.Index(index));
}

TempoMap::TransitionaryRecord* TempoMap::TransitionaryAt(int index) const
{
    return static_cast<TransitionaryRecord*>(mTransitionaryEvents.Index(index));
}

int TempoMap::LastIndexAtOrBelow(const CMyArrayList& list, std::int64_t v)
{
    int lo = 0, hi = list.NumNodes(); // first index whose value is above v
    while (lo < hi)
    {
        const int mid = (lo + hi) / 2;
        std::int64_t value = 0;
        list.Index(mid, &value);
        if (value <= v)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo - 1;
}

bool TempoMap::Matches(const TempoEvent* e, TempoEventType type)
{
    switch (type)
    {
    case AnyTempoEvent:
        return true;
    case TempoOrKeyChange:
        return e->IsTempoChange || e->IsKeyChange;
    case TempoChange:
        return e->IsTempoChange;
    case KeyChange:
        return e->IsKeyChange;
    case TimeSigChange:
        return e->IsTimeSigChange;
    default:
        return false;
    }
}

int TempoMap::InsertEvent(TempoEvent* event)
{
    mEventsByID.AddSorted(event, event->ID);
    return mEventsByTime.AddSorted(event, wholeMs(event->Time));
}

void TempoMap::RemoveEventAt(int index)
{
    TempoEvent* e = EventAt(index);
    if (!e)
        return;
    mEventsByTime.RemoveByIndex(index);
    mEventsByID.Remove(e, -1);
    delete e;
}

void TempoMap::ClearTempoChangeList()
{
    CSmartLock guard(this);
    mOneTempo.store(false, std::memory_order_release);
    for (int i = 0; i < mTempoChangeList.NumNodes(); ++i)
        delete SegmentAt(mTempoChangeList, i);
    mTempoChangeList.RemoveAll();
    mSegmentsByAdjustedStart.RemoveAll();
    mConversionRevision.fetch_add(1, std::memory_order_acq_rel);
}

void TempoMap::ClearTransitionaries()
{
    for (int i = 0; i < mTransitionaryEvents.NumNodes(); ++i)
        delete TransitionaryAt(i);
    mTransitionaryEvents.RemoveAll();
}

// --- Editing -------------------------------------------------------------------

int TempoMap::AddTempoEvent(double time, bool isTempoChange, double tempo, bool isKeyChange, int key,
                            bool isTimeSigChange, int numerator, int denominator, int extra, bool replaceExisting,
                            int id, _pal_Scales scale)
{
    CSmartLock guard(this);
    if (replaceExisting)
        RemoveTempoEvent(time, false);
    auto* e = new TempoEvent{};
    e->Time = time;
    if (id >= 0)
    {
        e->ID = id;
        if (!(mNextEventID > static_cast<std::uint32_t>(id)))
            mNextEventID = static_cast<std::uint32_t>(id) + 1;
    }
    else
        e->ID = static_cast<std::int32_t>(mNextEventID++);
    e->IsKeyChange = isKeyChange;
    e->IsTimeSigChange = isTimeSigChange;
    e->IsTempoChange = time == 0.0 ? true : isTempoChange;
    if (e->IsTempoChange && tempo != 0.0)
        ++mLastTempoChangeID;
    if (isKeyChange && (key != 0 || scale != 0))
    {
        e->Key = key;
        e->Scale = scale;
        ++mLastKeyChangeID;
    }
    if (isTimeSigChange)
    {
        e->Numerator = numerator;
        e->Denominator = denominator;
        e->TimeSigExtra = extra;
    }
    e->Tempo = tempo;
    const int index = InsertEvent(e);
    UpdateTempoEvents();
    return index;
}

int TempoMap::AddTempoEvent(TempoEvent& event, bool replaceExisting, int id)
{
    return AddTempoEvent(event.Time, event.IsTempoChange, event.Tempo, event.IsKeyChange, event.Key,
                         event.IsTimeSigChange, event.Numerator, event.Denominator, event.TimeSigExtra,
                         replaceExisting, id, event.Scale);
}

int TempoMap::ChangeTempoEvent(int index, double time, bool isTempoChange, double tempo, bool isKeyChange, int key,
                               bool isTimeSigChange, int numerator, int denominator, int extra, _pal_Scales scale)
{
    CSmartLock guard(this);
    TempoEvent* e = EventAt(index);
    if (!e)
        return -1;
    bool tempoChanged = e->IsTempoChange != isTempoChange || e->Tempo != tempo;
    bool keyChanged = e->IsKeyChange != isKeyChange || e->Key != key;
    const bool timeChanged = e->Time != time;
    if ((isTempoChange || isKeyChange) && timeChanged)
        tempoChanged = keyChanged = true;

    e->IsTempoChange = isTempoChange;
    e->Tempo = tempo;
    e->IsKeyChange = isKeyChange;
    e->Key = key;
    e->Scale = scale;
    e->IsTimeSigChange = isTimeSigChange;
    e->Numerator = numerator;
    e->Denominator = denominator;
    e->TimeSigExtra = extra;
    int result = index;
    if (timeChanged)
    {
        mEventsByTime.RemoveByIndex(index);
        e->Time = time;
        result = mEventsByTime.AddSorted(e, wholeMs(time));
    }
    if (tempoChanged)
        ++mLastTempoChangeID;
    if (keyChanged)
        ++mLastKeyChangeID;
    if (!(static_cast<std::uint32_t>(e->ID) < mNextEventID))
        mNextEventID = static_cast<std::uint32_t>(e->ID) + 1;
    UpdateTempoEvents();
    return result;
}

int TempoMap::ChangeTempoEvent(int index, TempoEvent& event)
{
    return ChangeTempoEvent(index, event.Time, event.IsTempoChange, event.Tempo, event.IsKeyChange, event.Key,
                            event.IsTimeSigChange, event.Numerator, event.Denominator, event.TimeSigExtra,
                            event.Scale);
}

bool TempoMap::RemoveTempoEvent(double time, bool update)
{
    CSmartLock guard(this);
    const double whole = static_cast<double>(wholeMs(time));
    for (int i = 0; i < mEventsByTime.NumNodes(); ++i)
    {
        TempoEvent* e = EventAt(i);
        if (e->Time != whole)
            continue;
        if (e->IsTempoChange)
            ++mLastTempoChangeID;
        if (e->IsKeyChange)
            ++mLastKeyChangeID;
        RemoveEventAt(i);
        if (update)
            UpdateTempoEvents();
        return true;
    }
    return false;
}

bool TempoMap::RemoveTempoEventByIndex(int index)
{
    CSmartLock guard(this);
    TempoEvent* e = EventAt(index);
    if (!e)
        return false;
    if (e->IsTempoChange)
        ++mLastTempoChangeID;
    if (e->IsKeyChange)
        ++mLastKeyChangeID;
    RemoveEventAt(index);
    UpdateTempoEvents();
    return true;
}

bool TempoMap::SetTempoEventID(int index, int id)
{
    CSmartLock guard(this);
    TempoEvent* e = EventAt(index);
    if (!e)
        return false;
    mEventsByID.Remove(e, -1);
    e->ID = id;
    mEventsByID.AddSorted(e, id);
    if (!(static_cast<std::uint32_t>(id) < mNextEventID))
        mNextEventID = static_cast<std::uint32_t>(id) + 1;
    return true;
}

int TempoMap::UseNextEventID()
{
    return static_cast<int>(mNextEventID++);
}

void TempoMap::Transpose(int semitones)
{
    CSmartLock guard(this);
    for (int i = 0; i < mEventsByTime.NumNodes(); ++i)
    {
        TempoEvent* e = EventAt(i);
        if (!e->IsKeyChange)
            continue;
        int key = (e->Key + semitones) % 12;
        while (key < 0)
            key += 12;
        e->Key = key;
        ++mLastKeyChangeID;
    }
    UpdateTempoEvents();
}

// --- Transitionary records -------------------------------------------------------

bool TempoMap::AddTransitionaryTempoEvent(unsigned markerId, long time, double tempo, bool update)
{
    CSmartLock guard(this);
    bool added = false;
    int index = -1;
    if (mTransitionaryEvents.FirstOfValue(time, &index) == nullptr)
    {
        auto* r = new TransitionaryRecord{};
        r->markerId = markerId;
        r->time = static_cast<double>(time);
        r->tempo = tempo;
        mTransitionaryEvents.AddSorted(r, time);
        added = true;
    }
    if (update)
        UpdateTempoEvents();
    return added;
}

void TempoMap::RemoveAllTransitionaryEvents()
{
    CSmartLock guard(this);
    ClearTransitionaries();
}

bool TempoMap::RemoveTransitionaryEventsForMarker(long time, unsigned)
{
    CSmartLock guard(this);
    auto* event = static_cast<TempoEvent*>(mEventsByTime.FirstOfValue(time));
    int index = -1;
    if (event == nullptr || mTransitionaryEvents.FirstOfValue(time, &index) == nullptr)
        return true;
    const auto id = static_cast<std::uint32_t>(event->ID);
    while (index < mTransitionaryEvents.NumNodes() && TransitionaryAt(index)->markerId == id)
    {
        delete TransitionaryAt(index);
        mTransitionaryEvents.RemoveByIndex(index);
    }
    return true;
}

// --- Rebuild -------------------------------------------------------------------

void TempoMap::UpdateTempoEvents()
{
    CSmartLock guard(this);
    if (mEventsByTime.NumNodes() == 0)
        return;

    struct Work
    {
        double time;
        double tempo;
        TempoEvent* event;
        TransitionaryRecord* transitionary;
        double realEnd, adjustedStart, adjustedEnd, ticks;
    };
    std::vector<Work> work;
    work.reserve(static_cast<size_t>(mEventsByTime.NumNodes() + mTransitionaryEvents.NumNodes()));
    for (int i = 0; i < mEventsByTime.NumNodes(); ++i)
    {
        TempoEvent* e = EventAt(i);
        work.push_back({e->Time, e->Tempo, e, nullptr, 0, 0, 0, 0});
    }
    for (int i = 0; i < mTransitionaryEvents.NumNodes(); ++i)
    {
        TransitionaryRecord* r = TransitionaryAt(i);
        work.push_back({r->time, r->tempo, nullptr, r, 0, 0, 0, 0});
    }
    if (work.size() >= 2)
        std::stable_sort(work.begin(), work.end(), [](const Work& a, const Work& b) { return a.time < b.time; });

    double tempo = 120.0;
    int numerator = 4, denominator = 4, extra = 1, key = 0;
    _pal_Scales scale = palScaleChromatic;
    double h = 0.0, ticks = 0.0, g = 1.0, s = 0.0;
    double p = 0.0;
    int tempoSetting = 0;

    for (size_t j = 0; j < work.size(); ++j)
    {
        Work& w = work[j];
        const double t = w.time;
        const double sNew = s + (t - p) * g;
        // The clock runs at 24 ticks per quarter note whatever the signature.
        ticks += (h - s) * kTicksPerMsPerBpm * tempo;
        w.adjustedStart = h;
        w.ticks = ticks;

        if (w.event)
        {
            if (w.event->IsTimeSigChange)
            {
                numerator = w.event->Numerator;
                denominator = w.event->Denominator;
                extra = w.event->TimeSigExtra;
            }
            else
            {
                w.event->Numerator = numerator;
                w.event->Denominator = denominator;
                w.event->TimeSigExtra = extra;
            }
        }

        if (w.transitionary || (w.event && w.event->IsTempoChange))
        {
            ++tempoSetting;
            // A tempo that is not positive would stop or reverse the clock:
            // such a record keeps the tempo in force.
            if (w.tempo > 0.0)
                tempo = w.tempo;
            else
                w.tempo = tempo;
            if (w.event && w.event->Denominator == 0)
                w.event->Denominator = 4;
        }
        else
            w.tempo = tempo;

        if (w.event)
        {
            if (w.event->IsKeyChange)
            {
                key = w.event->Key;
                scale = w.event->Scale;
            }
            else
            {
                w.event->Key = key;
                w.event->Scale = scale;
            }
            w.event->Tempo = w.tempo;
        }

        g = 120.0 / tempo;
        if (j + 1 < work.size())
        {
            w.realEnd = work[j + 1].time;
            w.adjustedEnd = (w.realEnd - t) * g + h;
            h = w.adjustedEnd;
        }
        else
        {
            w.realEnd = DBL_MAX;
            w.adjustedEnd = DBL_MAX;
            h = kEndOfTime;
        }
        p = static_cast<double>(wholeMs(t));
        s = sNew;

        if (w.event)
        {
            w.event->RealEndTime = w.realEnd;
            w.event->AdjustedStartTime = w.adjustedStart;
            w.event->AdjustedEndTime = w.adjustedEnd;
            w.event->TicksAtStart = w.ticks;
        }
        else
        {
            w.transitionary->tempo = w.tempo;
            w.transitionary->realEndTime = w.realEnd;
            w.transitionary->adjustedStartTime = w.adjustedStart;
            w.transitionary->adjustedEndTime = w.adjustedEnd;
            w.transitionary->ticksAtStart = w.ticks;
        }
    }

    ClearTempoChangeList();
    for (const Work& w : work)
    {
        auto* seg = new TempoSegment{};
        seg->realStart = wholeMs32(w.time);
        seg->realEnd = w.realEnd >= kEndOfTime ? INT32_MAX : wholeMs32(w.realEnd);
        seg->adjustedStart = w.adjustedStart;
        seg->adjustedEnd = w.adjustedEnd;
        seg->ratio120OverTempo = 120.0 / w.tempo;
        seg->ratioTempoOver120 = w.tempo * 0.008333333333333333;
        seg->tempo = w.tempo;
        mTempoChangeList.AddSorted(seg, seg->realStart);
        mSegmentsByAdjustedStart.AddSorted(seg, wholeMs(seg->adjustedStart));
    }
    mSingleTempo = tempoSetting == 1 ? 1 : 0;
    if (mSingleTempo && mTempoChangeList.NumNodes() > 0 && mSegmentsByAdjustedStart.NumNodes() > 0)
    {
        mOneTempoToAdjusted.store(SegmentAt(mTempoChangeList, 0)->ratio120OverTempo, std::memory_order_relaxed);
        mOneTempoToReal.store(SegmentAt(mSegmentsByAdjustedStart, 0)->ratioTempoOver120, std::memory_order_relaxed);
        mOneTempo.store(true, std::memory_order_release);
    }
    mConversionRevision.fetch_add(1, std::memory_order_acq_rel);
}

// --- Queries -----------------------------------------------------------------------

int TempoMap::GetNumberOfTempoEvents()
{
    CSmartLock guard(this);
    return mEventsByTime.NumNodes();
}

int TempoMap::GetNumTempoEventsIncludingHiddenOnes()
{
    return mTempoChangeList.NumNodes();
}

bool TempoMap::GetTempoEvent(int index, TempoEvent& out)
{
    CSmartLock guard(this);
    TempoEvent* e = EventAt(index);
    if (!e)
        return false;
    out = *e;
    return true;
}

bool TempoMap::GetTempoEvent(int index, long* time, double* tempo, int* key, int* numerator, int* denominator,
                             int* extra, bool* isTempoChange, bool* isKeyChange, bool* isTimeSigChange)
{
    CSmartLock guard(this);
    TempoEvent* e = EventAt(index);
    if (!e)
        return false;
    if (time)
        *time = static_cast<long>(wholeMs(e->Time));
    if (tempo)
        *tempo = e->Tempo;
    if (key)
        *key = e->Key;
    if (numerator)
        *numerator = e->Numerator;
    if (denominator)
        *denominator = e->Denominator;
    if (extra)
        *extra = e->TimeSigExtra;
    if (isTempoChange)
        *isTempoChange = e->IsTempoChange;
    if (isKeyChange)
        *isKeyChange = e->IsKeyChange;
    if (isTimeSigChange)
        *isTimeSigChange = e->IsTimeSigChange;
    return true;
}

int TempoMap::GetTempoEventByID(int id, TempoEvent& out)
{
    CSmartLock guard(this);
    auto* e = static_cast<TempoEvent*>(mEventsByID.FirstOfValue(id));
    if (!e)
        return -1;
    out = *e;
    return mEventsByTime.MemberIndex(e, -1);
}

int TempoMap::GetTempoEventIndexByID(int id)
{
    CSmartLock guard(this);
    auto* e = static_cast<TempoEvent*>(mEventsByID.FirstOfValue(id));
    return e ? mEventsByTime.MemberIndex(e, -1) : -1;
}

bool TempoMap::GetTempoEventAtTime(double time, TempoEvent& out, TempoEventType type)
{
    CSmartLock guard(this);
    time = std::max(time, 0.0);
    for (int i = mEventsByTime.NumNodes() - 1; i >= 0; --i)
    {
        TempoEvent* e = EventAt(i);
        if (e->Time <= time && Matches(e, type))
        {
            out = *e;
            return true;
        }
    }
    return false;
}

int TempoMap::GetTempoMarkerIndexAtExactTime(double time)
{
    CSmartLock guard(this);
    time = std::max(time, 0.0);
    for (int i = 0; i < mEventsByTime.NumNodes(); ++i)
        if (EventAt(i)->Time == time)
            return i;
    return -1;
}

int TempoMap::GetNextMarkerAfterTime(double time, TempoEvent& out)
{
    CSmartLock guard(this);
    for (int i = 0; i < mEventsByTime.NumNodes(); ++i)
        if (EventAt(i)->Time > time)
        {
            out = *EventAt(i);
            return i;
        }
    return -1;
}

int TempoMap::GetPreviousMarkerBeforeTime(double time, TempoEvent& out, TempoEventType type)
{
    CSmartLock guard(this);
    for (int i = mEventsByTime.NumNodes() - 1; i >= 0; --i)
    {
        TempoEvent* e = EventAt(i);
        if (e->Time < time && Matches(e, type))
        {
            out = *e;
            return i;
        }
    }
    return -1;
}

bool TempoMap::GetNextTempoTime(double time, double* next, TempoEventType type)
{
    CSmartLock guard(this);
    time = std::max(time, 0.0);
    for (int i = 0; i < mEventsByTime.NumNodes(); ++i)
    {
        TempoEvent* e = EventAt(i);
        if (e->Time > time && (e->IsTempoChange || e->IsKeyChange || e->IsTimeSigChange) && Matches(e, type))
        {
            if (next)
                *next = e->Time;
            return true;
        }
    }
    if (next)
        *next = 0.0;
    return false;
}

double TempoMap::GetTempoEventTimeIncludingHiddenOnes(int index, double& tempo)
{
    CSmartLock guard(this);
    TempoSegment* seg = SegmentAt(mTempoChangeList, index);
    if (!seg)
    {
        tempo = 0.0;
        return 0.0;
    }
    tempo = seg->tempo;
    return seg->realStart;
}

bool TempoMap::HasTempoEventInRange(double from, double to)
{
    CSmartLock guard(this);
    const int n = mTempoChangeList.NumNodes();
    if (n == 0)
        return false;
    const std::int64_t start = wholeMs(from);
    if (start < SegmentAt(mTempoChangeList, 0)->realStart)
        return false;
    for (int i = LastIndexAtOrBelow(mTempoChangeList, start - 1) + 1; i < n; ++i)
    {
        TempoSegment* seg = SegmentAt(mTempoChangeList, i);
        if (seg->realStart >= start)
            return seg->realStart < to;
    }
    return false;
}

bool TempoMap::GetTempoAtTime(double time, double* tempo)
{
    CSmartLock guard(this);
    const int n = mTempoChangeList.NumNodes();
    if (n == 0)
    {
        if (tempo)
            *tempo = 0.0;
        return false;
    }
    time = std::max(time, 0.0);
    TempoSegment* last = SegmentAt(mTempoChangeList, n - 1);
    double result = last->tempo;
    const int i = LastIndexAtOrBelow(mTempoChangeList, wholeMs(time));
    if (time < kEndOfTime && i >= 0)
    {
        TempoSegment* seg = SegmentAt(mTempoChangeList, i);
        if (time <= seg->realEnd)
            result = seg->tempo;
        else if (i + 1 < n)
            result = SegmentAt(mTempoChangeList, i + 1)->tempo;
    }
    if (tempo)
        *tempo = result;
    return true;
}

double TempoMap::GetTempoRatio(double reference)
{
    double tempo = 0.0;
    GetTempoAtTime(0.0, &tempo);
    return tempo / reference;
}

bool TempoMap::GetKeyAtTime(double time, int* key, _pal_Scales* scale)
{
    CSmartLock guard(this);
    if (mEventsByTime.NumNodes() == 0)
    {
        if (key)
            *key = 0;
        return false;
    }
    int k = 0;
    _pal_Scales s = palScaleChromatic;
    for (int i = mEventsByTime.NumNodes() - 1; i >= 0; --i)
    {
        TempoEvent* e = EventAt(i);
        if (e->IsKeyChange && e->Time <= time)
        {
            k = e->Key;
            s = e->Scale;
            break;
        }
    }
    if (key)
        *key = k;
    if (scale)
        *scale = s;
    return true;
}

bool TempoMap::GetTimeSignatureAtTime(double time, int* numerator, int* denominator)
{
    CSmartLock guard(this);
    int n = 0, d = 0;
    const bool any = mEventsByTime.NumNodes() > 0;
    for (int i = mEventsByTime.NumNodes() - 1; i >= 0; --i)
    {
        TempoEvent* e = EventAt(i);
        if (e->IsTimeSigChange && e->Time <= time)
        {
            n = e->Numerator;
            d = e->Denominator;
            break;
        }
    }
    if (numerator)
        *numerator = n;
    if (denominator)
        *denominator = d;
    return any;
}

bool TempoMap::GetTimeSignatureBeforeEvent(int id, int* numerator, int* denominator)
{
    CSmartLock guard(this);
    int index = 0;
    auto* e = static_cast<TempoEvent*>(mEventsByID.FirstOfValue(id));
    if (e)
        index = std::max(0, mEventsByTime.MemberIndex(e, -1) - 1);
    TempoEvent* before = EventAt(index);
    if (!before)
        return false;
    if (numerator)
        *numerator = before->Numerator;
    if (denominator)
        *denominator = before->Denominator;
    return true;
}

// --- Conversions -------------------------------------------------------------------

double TempoMap::GetTempoAdjustedTime(double x)
{
    if (x == 0.0)
        return 0.0;
    if (mOneTempo.load(std::memory_order_acquire))
        return x * mOneTempoToAdjusted.load(std::memory_order_relaxed);
    CSmartLock guard(this);
    const int n = mTempoChangeList.NumNodes();
    if (n == 0)
        return 0.0;
    if (mSingleTempo)
        return x * SegmentAt(mTempoChangeList, 0)->ratio120OverTempo;
    TempoSegment* seg;
    if (x >= kEndOfTime)
        seg = SegmentAt(mTempoChangeList, n - 1);
    else
    {
        int i = std::max(0, LastIndexAtOrBelow(mTempoChangeList, wholeMs(x)));
        seg = SegmentAt(mTempoChangeList, i);
        if (x > seg->realEnd)
            seg = SegmentAt(mTempoChangeList, std::min(i + 1, n - 1));
    }
    return (x - seg->realStart) * seg->ratio120OverTempo + seg->adjustedStart;
}

double TempoMap::GetRealTime(double x)
{
    if (x == 0.0 || std::isnan(x))
        return 0.0;
    if (mOneTempo.load(std::memory_order_acquire))
        return x * mOneTempoToReal.load(std::memory_order_relaxed);
    CSmartLock guard(this);
    const int n = mSegmentsByAdjustedStart.NumNodes();
    if (n == 0)
        return 0.0;
    if (mSingleTempo)
        return x * SegmentAt(mSegmentsByAdjustedStart, 0)->ratioTempoOver120;
    TempoSegment* seg;
    if (x >= kEndOfTime)
        seg = SegmentAt(mSegmentsByAdjustedStart, n - 1);
    else
    {
        int i = std::max(0, LastIndexAtOrBelow(mSegmentsByAdjustedStart, wholeMs(x)));
        seg = SegmentAt(mSegmentsByAdjustedStart, i);
        if (x > seg->adjustedEnd)
            seg = SegmentAt(mSegmentsByAdjustedStart, std::min(i + 1, n - 1));
    }
    return (x - seg->adjustedStart) * seg->ratioTempoOver120 + seg->realStart;
}

double TempoMap::GetNumberOfTicksAtTime(double x)
{
    CSmartLock guard(this);
    const double r = std::max(GetRealTime(x), 0.0);
    for (int i = mEventsByTime.NumNodes() - 1; i >= 0; --i)
    {
        TempoEvent* e = EventAt(i);
        if (e->Time <= r)
            return kTicksPerMsPerBpm * e->Tempo * (x - e->AdjustedStartTime) + e->TicksAtStart;
    }
    return 0.0;
}

void TempoMap::GetMeasureAndBeat(double x, int* measure, int* beat, double* fraction, int* numerator,
                                 int* denominator)
{
    CSmartLock guard(this);
    const int count = mEventsByTime.NumNodes();
    if (count == 0)
        return;

    // The first time-signature event after t, or the end of time.
    const auto nextSignatureTime = [&](double t) {
        for (int i = 0; i < count; ++i)
        {
            TempoEvent* e = EventAt(i);
            if (e->IsTimeSigChange && e->Time > t)
                return e->Time;
        }
        return kEndOfTime;
    };
    const auto lastSignatureAtOrBefore = [&](double t) -> TempoEvent* {
        for (int i = count - 1; i >= 0; --i)
        {
            TempoEvent* e = EventAt(i);
            if (e->IsTimeSigChange && e->Time <= t)
                return e;
        }
        return nullptr;
    };

    TempoEvent* first = EventAt(0);
    int n = beatsPerMeasure(first->Numerator);
    int d = first->Denominator;
    double length = beatLength(d);
    double f = 0.0;
    double m = 0.0;
    double e = nextSignatureTime(std::max(f, 0.0));
    while (e <= x)
    {
        m += std::trunc((e - f) / (n * length));
        TempoEvent* sig = lastSignatureAtOrBefore(std::max(e, 0.0));
        if (!sig)
            break;
        f = sig->Time;
        n = beatsPerMeasure(sig->Numerator);
        d = sig->Denominator;
        length = beatLength(d);
        e = nextSignatureTime(std::max(f, 0.0));
    }

    const double beats = (x - f) / length;
    const double whole = std::trunc(beats / n);
    m += whole;
    double b = beats - whole * n;
    double frac = std::round((b - std::trunc(b)) * 100000000.0) * 0.00000001;
    if (frac == 1.0)
    {
        frac = 0.0;
        b = std::trunc(b) + 1.0;
        if (b >= n)
        {
            m += 1.0;
            b = 0.0;
        }
    }
    if (measure)
        *measure = static_cast<int>(m) + 1;
    if (beat)
        *beat = static_cast<int>(std::trunc(b)) + 1;
    if (fraction)
        *fraction = frac;
    if (numerator)
        *numerator = n;
    if (denominator)
        *denominator = d;
}

void TempoMap::GetMeasureAndBeatAtTempo(double ms, double tempo, int numerator, int denominator, int* measure,
                                        int* beat, double* fraction)
{
    const int n = beatsPerMeasure(numerator);
    const double beats = 0.000004166666666666667 * tempo * denominator * ms;
    const double m = std::trunc(beats / n);
    const double rem = beats - m * n;
    if (measure)
        *measure = static_cast<int>(m) + 1;
    if (beat)
        *beat = static_cast<int>(std::trunc(rem)) + 1;
    if (fraction)
        *fraction = rem - std::trunc(rem);
}

double TempoMap::GetTimeAtMeasureAndBeat(int measure, int beat, double fraction, int* numerator, int* denominator)
{
    CSmartLock guard(this);
    const int count = mEventsByTime.NumNodes();
    if (beat == 0 || count == 0)
        return 0.0;

    const auto lastSignatureAtOrBefore = [&](double t) -> TempoEvent* {
        for (int i = count - 1; i >= 0; --i)
        {
            TempoEvent* e = EventAt(i);
            if (e->IsTimeSigChange && e->Time <= t)
                return e;
        }
        return nullptr;
    };
    const auto nextSignatureTime = [&](double t) {
        for (int i = 0; i < count; ++i)
        {
            TempoEvent* e = EventAt(i);
            if (e->IsTimeSigChange && e->Time > t)
                return e->Time;
        }
        return kEndOfTime;
    };

    TempoEvent* first = EventAt(0);
    double f = first->Time;
    int n = beatsPerMeasure(first->Numerator);
    int d = first->Denominator;
    double length = beatLength(d);
    double before = 0.0, counted = 0.0, e = 0.0;
    while (measure - 1 >= counted)
    {
        if (TempoEvent* sig = lastSignatureAtOrBefore(std::max(e, 0.0)))
        {
            f = sig->Time;
            n = beatsPerMeasure(sig->Numerator);
            d = sig->Denominator;
        }
        e = nextSignatureTime(std::max(f, 0.0));
        length = beatLength(d);
        before = counted;
        const double measures = std::trunc((e - f) / (n * length));
        counted += measures;
        if (measures <= 0.0 && e >= kEndOfTime)
            break; // nothing further to count
    }

    const double result = (beat - 1 + fraction + n * (measure - 1 - before)) * length + f;
    if (numerator || denominator)
    {
        int outN = n, outD = d;
        if (result == e)
        {
            if (TempoEvent* sig = lastSignatureAtOrBefore(std::max(e, 0.0)))
            {
                outN = sig->Numerator;
                outD = sig->Denominator;
            }
        }
        if (numerator)
            *numerator = outN;
        if (denominator)
            *denominator = outD;
    }
    return result;
}

// --- Diagnostics ----------------------------------------------------------------------

bool TempoMap::SanityCheckList()
{
    CSmartLock guard(this);
    const int n = mEventsByTime.NumNodes();
    if (n != mEventsByID.NumNodes())
        return false;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
        {
            const TempoEvent* a = EventAt(i);
            const TempoEvent* b = EventAt(j);
            if (a->ID == b->ID)
                return false;
            if (a->Time == b->Time || (std::isnan(a->Time) && std::isnan(b->Time)))
                return false;
        }
    return true;
}

void TempoMap::DebugPrintTempoEvents()
{
    CSmartLock guard(this);
    Log("TempoMap::DebugPrintTempoEvents()");
    const int n = mEventsByTime.NumNodes();
    if (n > 399)
        return;
    for (int i = 0; i < n; ++i)
    {
        const TempoEvent* e = EventAt(i);
        LogFmtA("Index %i  ID %i  Time %f  Tempo %f  IsTimeSigChange %i  Numerator %i  Denominator %i", i, e->ID,
                e->Time, e->Tempo, e->IsTimeSigChange ? 1 : 0, e->Numerator, e->Denominator);
    }
}
