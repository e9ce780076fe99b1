#include "tonehub/sounds/CMap.h"

#include "fileutil/CRIFF.h"
#include "fileutil/CRefObj.h"
#include "platform/lasterror.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace
{
constexpr DWORD kErrorOutOfMemory = 0x20000001;
constexpr int kSingleTypes[] = {kMapVolume, kMapPan, kMapRate};

double SimpleValue(const _tvol_pan_data* event)
{
    double value = 0.0;
    if (event && event->data && event->length >= sizeof(double))
        std::memcpy(&value, event->data, sizeof(double));
    return value;
}

void SetSimpleValue(_tvol_pan_data* event, double value)
{
    if (event && event->data && event->length >= sizeof(double))
        std::memcpy(event->data, &value, sizeof(double));
}

// The value at t on the line through (t0, v0) and (t1, v1); flat lines and
// t at the first point give v0.
double Interpolate(int t0, double v0, int t1, double v1, int t)
{
    if (t == t0 || t1 == t0 || v1 == v0)
        return v0;
    return v0 + (v1 - v0) / static_cast<double>(static_cast<std::int64_t>(t1) - t0) *
                    static_cast<double>(static_cast<std::int64_t>(t) - t0);
}

void* CopyBlock(const _tvol_pan_data* event)
{
    void* block = std::malloc(std::max<std::uint32_t>(event->length, 1));
    if (block && event->length && event->data)
        std::memcpy(block, event->data, event->length);
    return block;
}

template <typename T>
void Put(CRIFF* writer, T value, int& ok)
{
    if (writer->WriteStreamData(&value, sizeof(value)) != static_cast<int>(sizeof(value)))
        ok = 0;
}
} // namespace

CMap::CMap() : m_events(10) {}

CMap::CMap(const CMap& source) : m_events(10)
{
    Copy(source, kMapAllTypes);
}

CMap::CMap(const CMap& source, int from, int to) : m_events(10)
{
    Copy(source, kMapAllTypes, from, to);
    m_legacyRate = source.m_legacyRate;
}

CMap::~CMap()
{
    RemoveAllSimpleEvents(kMapAllTypes);
    // Events of other kinds added through AddEvent are owned as well.
    while (m_events.NumNodes() > 0)
        FreeEventAt(m_events.NumNodes() - 1);
}

int CMap::NumEvents(int type)
{
    if (type == -1)
        return m_events.NumNodes();
    int count = 0;
    for (int i = 0; i < m_events.NumNodes(); ++i)
        if (static_cast<_tvol_pan_data*>(m_events.FastIndex(i))->type == type)
            ++count;
    return count;
}

int CMap::AddEvent(int type, int time, void* data, std::uint32_t length)
{
    m_lastIndex = -1;
    int before = 0;
    if (GetDataBefore(time, type, &before) && before == time)
        return -1;
    auto* event = new (std::nothrow) _tvol_pan_data{type, 0, data, length, 0};
    if (!event)
    {
        SetLastError(kErrorOutOfMemory);
        return -1;
    }
    const int index = m_events.AddSorted(event, time);
    if (index < 0)
    {
        delete event;
        SetLastError(kErrorOutOfMemory);
        return -1;
    }
    m_lastIndex = index;
    return index;
}

int CMap::AddSimpleEvent(int type, int time, double value)
{
    void* block = std::malloc(sizeof(double));
    if (!block)
    {
        SetLastError(kErrorOutOfMemory);
        return 0;
    }
    std::memcpy(block, &value, sizeof(double));
    if (AddEvent(type, time, block, sizeof(double)) < 0)
    {
        std::free(block);
        return 0;
    }
    return 1;
}

int CMap::AddCalcSimplePoint(int type, int time, double a, double b)
{
    double value = 0.0;
    switch (type)
    {
    case kMapVolume:
        value = a * b;
        break;
    case kMapPan:
        value = std::clamp(a + b, -1.0, 1.0);
        break;
    case kMapRate:
        value = std::max(a * b, 0.01);
        break;
    default:
        break;
    }
    return AddSimpleEvent(type, time, value);
}

void CMap::SetDefaultMap(int length, int type)
{
    if (type == kMapVolume || type == kMapAllTypes)
    {
        AddSimpleEvent(kMapVolume, 0, 1.0);
        AddSimpleEvent(kMapVolume, length, 1.0);
    }
    if (type == kMapPan || type == kMapAllTypes)
    {
        AddSimpleEvent(kMapPan, 0, 0.0);
        AddSimpleEvent(kMapPan, length, 0.0);
    }
    if (type == kMapRate || type == kMapAllTypes)
    {
        AddSimpleEvent(kMapRate, 0, 1.0);
        AddSimpleEvent(kMapRate, length, 1.0);
    }
}

double CMap::GetSimpleValueAtTime(int time, int type) const
{
    int s = 0;
    int index = -1;
    const _tvol_pan_data* previous = GetDataBefore(time, type, &s, &index);
    if (!previous)
    {
        // Before the first event the envelope holds the first value.
        int first = 0;
        return SimpleValue(GetNextEvent(type, first));
    }
    const double a = SimpleValue(previous);
    if (s == time)
        return a;
    int next = index + 1;
    int u = 0;
    const _tvol_pan_data* following = GetNextEvent(type, next, &u);
    if (!following)
        return a;
    return Interpolate(s, a, u, SimpleValue(following), time);
}

_tvol_pan_data* CMap::GetEventData(int index, int* time) const
{
    std::int64_t value = 0;
    auto* event = static_cast<_tvol_pan_data*>(m_events.Index(index, &value));
    if (event && time)
        *time = static_cast<int>(value);
    return event;
}

_tvol_pan_data* CMap::GetNextEvent(int type, int& index, int* time) const
{
    for (int i = std::max(index, 0); i < m_events.NumNodes(); ++i)
    {
        std::int64_t value = 0;
        auto* event = static_cast<_tvol_pan_data*>(m_events.Index(i, &value));
        if (event->type == type)
        {
            index = i;
            if (time)
                *time = static_cast<int>(value);
            return event;
        }
    }
    return nullptr;
}

_tvol_pan_data* CMap::GetDataBefore(int time, int type, int* eventTime, int* index) const
{
    for (int i = m_events.NumNodes() - 1; i >= 0; --i)
    {
        std::int64_t value = 0;
        auto* event = static_cast<_tvol_pan_data*>(m_events.Index(i, &value));
        if (event->type == type && static_cast<int>(value) <= time)
        {
            if (eventTime)
                *eventTime = static_cast<int>(value);
            if (index)
                *index = i;
            return event;
        }
    }
    return nullptr;
}

int CMap::EventNumberToIndex(int number, int type) const
{
    if (number < 0)
        return -1;
    int index = 0;
    if (!GetNextEvent(type, index))
        return -1;
    for (int n = 0; n < number; ++n)
    {
        ++index;
        if (!GetNextEvent(type, index))
            return -1;
    }
    return index;
}

int CMap::IndexToEventNumber(int index, TMapType& type) const
{
    const _tvol_pan_data* event = GetEventData(index);
    if (!event)
        return -1;
    type = static_cast<TMapType>(event->type);
    int number = 0;
    for (int i = 0; i < index; ++i)
        if (static_cast<_tvol_pan_data*>(m_events.FastIndex(i))->type == event->type)
            ++number;
    return number;
}

void CMap::RemoveEvent(int index)
{
    auto* event = static_cast<_tvol_pan_data*>(m_events.Index(index));
    if (event)
    {
        m_events.RemoveByIndex(index);
        delete event;
    }
    m_lastIndex = -1;
}

void CMap::FreeEventAt(int index)
{
    auto* event = static_cast<_tvol_pan_data*>(m_events.Index(index));
    if (!event)
        return;
    m_events.RemoveByIndex(index);
    std::free(event->data);
    delete event;
    m_lastIndex = -1;
}

void CMap::RemoveSimpleEvent(int type, int time)
{
    int at = 0;
    int index = -1;
    if (GetDataBefore(time, type, &at, &index) && at == time)
        FreeEventAt(index);
}

void CMap::RemoveSimpleEventByIndex(int index)
{
    FreeEventAt(index);
}

void CMap::RemoveAllSimpleEvents(int type)
{
    if (type == kMapAllTypes)
    {
        for (int t : kSingleTypes)
            RemoveAllSimpleEvents(t);
        return;
    }
    const int count = NumEvents(type);
    int index = 0;
    for (int n = 0; n < count; ++n)
    {
        if (!GetNextEvent(type, index))
            break;
        FreeEventAt(index);
    }
}

void CMap::CopyType(const CMap& source, int type, int from, int to)
{
    int index = 0;
    if (!source.GetNextEvent(type, index))
        return;
    AddSimpleEvent(type, 0, source.GetSimpleValueAtTime(from, type));
    bool later = false;
    for (int i = 0;; ++i)
    {
        int time = 0;
        const _tvol_pan_data* event = source.GetNextEvent(type, i, &time);
        if (!event)
            break;
        if (time > to)
        {
            later = true;
            break;
        }
        if (time > from)
        {
            void* block = CopyBlock(event);
            if (!block)
            {
                SetLastError(kErrorOutOfMemory);
                continue;
            }
            if (AddEvent(type, time - from, block, event->length) < 0)
                std::free(block);
        }
    }
    if (later)
        AddSimpleEvent(type, to - from, source.GetSimpleValueAtTime(to, type));
}

int CMap::Copy(const CMap& source, int type, int from, int to)
{
    if (type == kMapAllTypes)
    {
        for (int t : kSingleTypes)
            CopyType(source, t, from, to);
    }
    else
        CopyType(source, type, from, to);
    m_legacyRate = source.m_legacyRate;
    return 1;
}

int CMap::Copy(const CMap& source, int type)
{
    int first = 0;
    int last = 0;
    if (!source.GetEventData(0, &first))
        return 0;
    source.GetEventData(source.m_events.NumNodes() - 1, &last);
    return Copy(source, type, first, last);
}

void CMap::CombineMap(const CMap& other, int offset, int type)
{
    if (type != kMapVolume && type != kMapPan && type != kMapRate)
        return;
    if (const_cast<CMap&>(other).NumEvents(type) < 2)
        return;

    CMap own;
    own.Copy(*this, type);
    RemoveAllSimpleEvents(type);

    int prevOtherIndex = -1;
    int prevOtherTime = 0;
    const _tvol_pan_data* prevOther = other.GetDataBefore(offset, type, &prevOtherTime, &prevOtherIndex);
    if (!prevOther)
        return;
    int curOtherIndex = prevOtherIndex + 1;
    int curOtherTime = 0;
    const _tvol_pan_data* curOther = other.GetNextEvent(type, curOtherIndex, &curOtherTime);

    int prevOwnIndex = 0;
    int prevOwnTime = 0;
    const _tvol_pan_data* prevOwn = own.GetNextEvent(type, prevOwnIndex, &prevOwnTime);
    if (!prevOwn)
        return;
    int curOwnIndex = prevOwnIndex + 1;
    int curOwnTime = 0;
    const _tvol_pan_data* curOwn = own.GetNextEvent(type, curOwnIndex, &curOwnTime);
    if (!curOther || !curOwn)
        return;

    auto otherAt = [&](int t) {
        return Interpolate(prevOtherTime, SimpleValue(prevOther), curOtherTime, SimpleValue(curOther), t);
    };
    auto ownAt = [&](int t) {
        return Interpolate(prevOwnTime + offset, SimpleValue(prevOwn), curOwnTime + offset, SimpleValue(curOwn), t);
    };
    auto advanceOwn = [&] {
        prevOwn = curOwn;
        prevOwnTime = curOwnTime;
        prevOwnIndex = curOwnIndex;
        curOwnIndex = prevOwnIndex + 1;
        curOwn = own.GetNextEvent(type, curOwnIndex, &curOwnTime);
    };
    auto advanceOther = [&] {
        prevOther = curOther;
        prevOtherTime = curOtherTime;
        prevOtherIndex = curOtherIndex;
        curOtherIndex = prevOtherIndex + 1;
        curOther = other.GetNextEvent(type, curOtherIndex, &curOtherTime);
    };

    AddCalcSimplePoint(type, prevOwnTime, SimpleValue(prevOwn), otherAt(prevOwnTime + offset));
    while (curOwn)
    {
        const int ownTime = curOwnTime + offset;
        if (ownTime == curOtherTime)
        {
            AddCalcSimplePoint(type, curOwnTime, SimpleValue(curOwn), SimpleValue(curOther));
            advanceOwn();
            advanceOther();
            if (!curOther)
                break;
        }
        else if (ownTime < curOtherTime)
        {
            AddCalcSimplePoint(type, curOwnTime, SimpleValue(curOwn), otherAt(ownTime));
            advanceOwn();
        }
        else
        {
            AddCalcSimplePoint(type, curOtherTime - offset, ownAt(curOtherTime), SimpleValue(curOther));
            advanceOther();
            if (!curOther)
                break;
        }
    }
}

void CMap::OffsetType(int type, int offset)
{
    std::vector<_tvol_pan_data*> events;
    for (int i = 0; i < m_events.NumNodes(); ++i)
    {
        auto* event = static_cast<_tvol_pan_data*>(m_events.FastIndex(i));
        if (event->type == type)
            events.push_back(event);
    }
    // Move towards the offset's side first so a moved event meets no unmoved one.
    if (offset > 0)
        std::reverse(events.begin(), events.end());
    for (_tvol_pan_data* event : events)
    {
        const int index = m_events.MemberIndex(event, -1);
        std::int64_t time = 0;
        if (index < 0 || !m_events.Index(index, &time))
            continue;
        void* data = event->data;
        const std::uint32_t length = event->length;
        RemoveEvent(index);
        if (AddEvent(type, static_cast<int>(time) + offset, data, length) < 0)
            std::free(data);
    }
}

void CMap::OffsetEvents(int type, int offset, int, int)
{
    if (offset == 0)
        return;
    if (type == kMapAllTypes)
    {
        for (int t : kSingleTypes)
            OffsetType(t, offset);
    }
    else
        OffsetType(type, offset);
}

void CMap::AdjustEndPointOfType(int type, int newTime)
{
    int endTime = 0;
    int endIndex = -1;
    _tvol_pan_data* end = GetDataBefore(INT_MAX, type, &endTime, &endIndex);
    if (!end || newTime == endTime)
        return;
    int previousTime = 0;
    if (newTime < endTime && GetDataBefore(endTime - 1, type, &previousTime) && newTime < previousTime)
        newTime = previousTime + 20;
    void* data = end->data;
    const std::uint32_t length = end->length;
    RemoveEvent(endIndex);
    if (AddEvent(type, newTime, data, length) < 0)
        std::free(data);
}

void CMap::AdjustEndPoint(int type, int newTime)
{
    if (newTime == 0)
        return;
    if (type == kMapAllTypes)
    {
        for (int t : kSingleTypes)
            AdjustEndPointOfType(t, newTime);
    }
    else
        AdjustEndPointOfType(type, newTime);
}

void CMap::ScaleEvents(double factor)
{
    m_events.ScaleAllSortValues(factor);
}

void CMap::InvertSimpleEvents(int type)
{
    for (int i = 0; i < m_events.NumNodes(); ++i)
    {
        auto* event = static_cast<_tvol_pan_data*>(m_events.FastIndex(i));
        if (type != kMapAllTypes && event->type != type)
            continue;
        const double v = SimpleValue(event);
        switch (event->type)
        {
        case kMapVolume:
            SetSimpleValue(event, std::clamp(2.0 - v, 0.0, 2.0));
            break;
        case kMapPan:
            SetSimpleValue(event, -v);
            break;
        case kMapRate:
            SetSimpleValue(event, std::clamp(1.0 / v, 0.01, 2.0));
            break;
        default:
            break;
        }
    }
}

void CMap::MultiplySimpleEvents(int type, double factor)
{
    for (int i = 0; i < m_events.NumNodes(); ++i)
    {
        auto* event = static_cast<_tvol_pan_data*>(m_events.FastIndex(i));
        const bool all = type == kMapAllTypes &&
                         (event->type == kMapVolume || event->type == kMapPan || event->type == kMapRate);
        if (all || event->type == type)
            SetSimpleValue(event, SimpleValue(event) * factor);
    }
}

// The integral of the (reciprocal) rate from the first rate event to the time;
// before the first event, and past the last one, the time runs at rate 1 and
// at the last rate.
double CMap::RateIntegral(int time, bool reciprocal) const
{
    int index = 0;
    int t0 = 0;
    const _tvol_pan_data* event = GetNextEvent(kMapRate, index, &t0);
    if (!event || time <= t0)
        return time;
    auto rate = [reciprocal](const _tvol_pan_data* e) {
        const double r = SimpleValue(e);
        return reciprocal ? 1.0 / r : r;
    };
    double sum = t0;
    int tk = t0;
    double rk = rate(event);
    for (;;)
    {
        ++index;
        int tn = 0;
        const _tvol_pan_data* next = GetNextEvent(kMapRate, index, &tn);
        if (!next)
            return sum + rk * static_cast<double>(static_cast<std::int64_t>(time) - tk);
        const double rn = rate(next);
        const double span = static_cast<double>(static_cast<std::int64_t>(tn) - tk);
        if (time <= tn)
        {
            const double delta = static_cast<double>(static_cast<std::int64_t>(time) - tk);
            if (rn == rk || span == 0.0)
                return sum + rk * delta;
            const double m = (rn - rk) / span;
            return sum + (rk + m * delta / 2.0) * delta;
        }
        sum += (rk + rn) / 2.0 * span;
        tk = tn;
        rk = rn;
    }
}

double CMap::GetRateMapAdjustedTime(int time) const
{
    return RateIntegral(time, false);
}

double CMap::GetRateTime(int time) const
{
    return RateIntegral(time, true);
}

std::uint32_t CMap::MapSaveSize() const
{
    std::uint32_t size = 0;
    for (int i = 0; i < m_events.NumNodes(); ++i)
        size += 12 + static_cast<_tvol_pan_data*>(m_events.FastIndex(i))->length;
    return size;
}

int CMap::WriteMap(CRIFF* writer) const
{
    if (!writer || !writer->StartWriteStream(FOURCC_SMAP))
        return 0;
    int ok = 1;
    Put<std::int32_t>(writer, m_events.NumNodes(), ok);
    for (int i = 0; i < m_events.NumNodes(); ++i)
    {
        std::int64_t time = 0;
        auto* event = static_cast<_tvol_pan_data*>(m_events.Index(i, &time));
        Put<std::int32_t>(writer, event->type, ok);
        Put<std::int32_t>(writer, static_cast<std::int32_t>(time), ok);
        Put<std::uint32_t>(writer, event->length, ok);
        if (event->length &&
            writer->WriteStreamData(event->data, static_cast<int>(event->length)) != static_cast<int>(event->length))
            ok = 0;
    }
    const int closed = writer->EndWriteStream();
    return ok ? closed : 0;
}

int CMap::ReadMap(CRIFF* reader)
{
    if (!reader)
        return 0;
    _chunkInfo master{};
    _subChunk current{};
    reader->GetCurrentChunkInfo(&master, &current);
    // A size past the end of the stream is read only as far as the stream goes.
    std::int64_t size = current.chunkSize;
    if (CRefObj* stream = reader->GetRefObj())
    {
        const std::int64_t available = stream->Size() - (reader->GetCurrentSubChunkOffset() + 8);
        size = std::clamp<std::int64_t>(std::min(size, available), 0, INT_MAX);
    }
    size = std::min<std::int64_t>(size, INT_MAX);
    auto* buffer = static_cast<BYTE*>(std::malloc(static_cast<std::size_t>(std::max<std::int64_t>(size, 1))));
    if (!buffer)
    {
        SetLastError(kErrorOutOfMemory);
        return 0;
    }
    const int got = size > 0 ? std::max(reader->ReadCurrentSubChunk(buffer, static_cast<int>(size)), 0) : 0;
    if (got >= 4)
    {
        std::int32_t count = 0;
        std::memcpy(&count, buffer, 4);
        std::int64_t pos = 4;
        for (std::int32_t n = 0; n < count && pos + 12 <= got; ++n)
        {
            std::int32_t type = 0;
            std::int32_t time = 0;
            std::uint32_t length = 0;
            std::memcpy(&type, buffer + pos, 4);
            std::memcpy(&time, buffer + pos + 4, 4);
            std::memcpy(&length, buffer + pos + 8, 4);
            if (length > static_cast<std::uint64_t>(got - pos - 12))
                break;
            void* block = std::malloc(std::max<std::uint32_t>(length, 1));
            if (!block)
            {
                SetLastError(kErrorOutOfMemory);
                break;
            }
            std::memcpy(block, buffer + pos + 12, length);
            if (type == kMapRate && length >= sizeof(double))
            {
                double rate = 0.0;
                std::memcpy(&rate, block, sizeof(double));
                if (rate != 1.0 && m_legacyRate == 1.0)
                    m_legacyRate = rate;
                const double unity = 1.0;
                std::memcpy(block, &unity, sizeof(double));
            }
            if (AddEvent(type, time, block, length) < 0)
                std::free(block);
            pos += 12 + static_cast<std::int64_t>(length);
        }
    }
    std::free(buffer);
    reader->SeekToNextChunk();
    return 1;
}

void CMap::SetTypeCombineCallback(int, TypeCombineCallback) {}
