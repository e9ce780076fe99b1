// The 'Mark' chunk: an 80-byte header {double version, int count, zeros}
// and count records of 504 bytes (328 below version 2.0).
#include "RulerMarkers.h"

#include "fileutil/CRIFF.h"
#include "fileutil/CRefObj.h"
#include "fileutil/Log.h"
#include "text/GuiUtilities.h"
#include "utilities/TextHelpers.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
constexpr DWORD kMarkChunk = MakeChunkID('M', 'a', 'r', 'k');
constexpr int kHeaderSize = 80;
constexpr int kRecordSize = 504;
constexpr int kOldRecordSize = 328;
constexpr double kWrittenVersion = 3.0;
// Marker times past this (about eleven days) or below zero are damaged.
constexpr double kLatestMarkerMs = 1.0e9;

bool TimeIsValid(double ms)
{
    return ms >= 0.0 && ms <= kLatestMarkerMs;
}

template <typename T>
void Put(std::vector<unsigned char>& buffer, std::size_t offset, T value)
{
    std::memcpy(buffer.data() + offset, &value, sizeof value);
}

template <typename T>
T Get(const unsigned char* record, std::size_t offset)
{
    T value{};
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

// A fixed text field, cut to fit and NUL-terminated.
void CopyField(char* out, std::size_t size, const unsigned char* field, std::size_t fieldSize)
{
    const std::size_t n = std::min(size - 1, fieldSize);
    std::memcpy(out, field, n);
    out[n] = 0;
    out[strnlen(out, n)] = 0;
}

std::string ClockText(double ms)
{
    char text[64] = {};
    MakeLengthString(static_cast<std::int64_t>(TimeIsValid(ms) ? ms : 0.0), text, 0, 0);
    return text;
}

// A mapping whose kind and condition are known; anything else is not applied.
bool MappingIsValid(const TMarkerMapping& mapping)
{
    const auto kind = Get<std::int32_t>(mapping.data(), 0);
    const auto condition = Get<std::int32_t>(mapping.data(), 80);
    return kind >= 0 && kind <= 4 && condition >= 0 && condition <= 2;
}
}

bool CRulerMarkers::Save(CRIFF* riff)
{
    if (riff == nullptr)
        return false;
    if (SaveLoad::Save(riff) || saveCancelled)
    {
        LogFmtA("Project Save cancelled.\n");
        return false;
    }
    const int count = GetMarkerCount();
    std::vector<unsigned char> buffer(static_cast<std::size_t>(kHeaderSize + kRecordSize * count), 0);
    Put(buffer, 0, kWrittenVersion);
    Put(buffer, 8, static_cast<std::int32_t>(count));
    for (int i = 0; i < count; ++i)
    {
        TRulerMarkerRecord marker;
        if (!GetMarkerAtIndex(i, marker))
            return false;
        const std::size_t at = static_cast<std::size_t>(kHeaderSize + kRecordSize * i);
        const TempoEvent& e = marker.event;
        std::memcpy(buffer.data() + at + 4, marker.data.name, strnlen(marker.data.name, 255));
        Put(buffer, at + 260, marker.data.colour);
        buffer[at + 264] = marker.data.cdTrack;
        std::memcpy(buffer.data() + at + 265, marker.data.isrc, strnlen(marker.data.isrc, 26));
        Put(buffer, at + 292, static_cast<std::int32_t>(e.Time));
        Put(buffer, at + 296, e.Tempo);
        Put(buffer, at + 304, static_cast<std::int32_t>(e.Key));
        Put(buffer, at + 308, static_cast<std::int32_t>(e.Numerator));
        Put(buffer, at + 312, static_cast<std::int32_t>(e.Denominator));
        buffer[at + 316] = e.IsTempoChange ? 1 : 0;
        buffer[at + 317] = e.IsKeyChange ? 1 : 0;
        buffer[at + 318] = e.IsTimeSigChange ? 1 : 0;
        Put(buffer, at + 320, static_cast<double>(e.TimeSigExtra));
        Put(buffer, at + 328, static_cast<std::int32_t>(e.ID));
        TMarkerMapping mapping{};
        if (GetMapping(e.ID, mapping))
        {
            buffer[at + 332] = Get<std::int32_t>(mapping.data(), 0) != 0 ? 1 : 0;
            std::memcpy(buffer.data() + at + 336, mapping.data(), mapping.size());
        }
        Put(buffer, at + 424, marker.data.time);
        Put(buffer, at + 432, e.Time);
        Put(buffer, at + 440, static_cast<std::int32_t>(e.Scale));
    }
    return riff->WriteSubChunk(kMarkChunk, buffer.data(), static_cast<DWORD>(buffer.size())) != 0;
}

bool CRulerMarkers::Load(CRIFF* riff)
{
    loadErrors.clear();
    if (riff == nullptr || SaveLoad::Load(riff))
        return false;
    if (riff->SeekToChunk(kMarkChunk, 0, 0) == 0)
        return false;
    _subChunk current{};
    riff->GetCurrentChunkInfo(nullptr, &current);
    // The chunk must lie within the stream before anything is made for it.
    CRefObj* stream = riff->GetRefObj();
    if (current.chunkSize < 8 || stream == nullptr ||
        riff->GetCurrentSubChunkOffset() + 8 + static_cast<std::int64_t>(current.chunkSize) > stream->Size())
        return false;
    std::vector<unsigned char> chunk(std::max<std::size_t>(current.chunkSize, kHeaderSize), 0);
    if (riff->ReadCurrentSubChunk(chunk.data(), static_cast<int>(current.chunkSize)) !=
        static_cast<int>(current.chunkSize))
        return false;
    riff->SeekToNextChunk();

    const double version = Get<double>(chunk.data(), 0);
    if (!(version >= 1.0))
        return false;
    const int recordSize = version >= 2.0 ? kRecordSize : kOldRecordSize;
    const std::int32_t claimed = Get<std::int32_t>(chunk.data(), 8);
    // The count is bounded by the whole records the chunk holds.
    const std::size_t body = current.chunkSize > kHeaderSize ? current.chunkSize - kHeaderSize : 0;
    const int fits = static_cast<int>(body / static_cast<std::size_t>(recordSize));
    const int count = std::clamp(claimed, 0, fits);
    if (count != claimed)
    {
        LogFmtA("CTimeGrid::Load - the 'Mark' chunk claims %d markers and holds %d.\n", claimed, count);
        char format[256];
        LoadCheckedFormat("ErrorLog_ProjectLoad_MarkerCount", "dd",
                          "Only %d of the %d markers of this project could be read.", format, sizeof format);
        char text[512];
        std::snprintf(text, sizeof text, format, count, claimed);
        loadErrors.push_back(text);
    }

    const auto notLoaded = [this](int i, const char* name, double ms) {
        char format[256];
        LoadCheckedFormat("ErrorLog_ProjectLoad_MarkerProblem1", "dss", "Marker %d (%s) at %s could not be loaded.",
                          format, sizeof format);
        char text[768];
        std::snprintf(text, sizeof text, format, i + 1, name, ClockText(ms).c_str());
        loadErrors.push_back(text);
    };
    RemoveAllMarkers();
    bool startRead = false;
    for (int i = 0; i < count; ++i)
    {
        std::vector<unsigned char> record(kRecordSize, 0);
        const std::size_t at = kHeaderSize + static_cast<std::size_t>(recordSize) * static_cast<std::size_t>(i);
        std::memcpy(record.data(), chunk.data() + at, static_cast<std::size_t>(recordSize));
        const unsigned char* r = record.data();

        double eventTime = 0.0, markerTime = 0.0;
        if (version >= 2.0)
        {
            markerTime = Get<double>(r, 424);
            eventTime = Get<double>(r, 432);
        }
        else
        {
            markerTime = Get<std::int32_t>(r, 0);
            eventTime = Get<std::int32_t>(r, 292);
        }
        LogFmtA("Loading marker %i at time %f\n", i, eventTime);

        TRulerMarkerRecord marker;
        CopyField(marker.data.name, sizeof marker.data.name, r + 4, 256);
        marker.data.colour = Get<std::uint32_t>(r, 260);
        marker.data.cdTrack = r[264];
        CopyField(marker.data.isrc, sizeof marker.data.isrc, r + 265, 27);
        // A damaged event time falls back on the marker's own time.
        const bool eventDamaged = !TimeIsValid(eventTime);
        if (eventDamaged && !TimeIsValid(markerTime))
        {
            notLoaded(i, marker.data.name, markerTime);
            continue;
        }
        if (eventDamaged)
            eventTime = markerTime;
        marker.data.time = markerTime;
        if (eventDamaged || markerTime != eventTime)
        {
            marker.data.time = eventTime;
            char format[256];
            LoadCheckedFormat("ErrorLog_ProjectLoad_MarkerProblem2", "ds",
                              "Marker %d had a damaged time; it was placed at %s.", format, sizeof format);
            char text[512];
            std::snprintf(text, sizeof text, format, i + 1, ClockText(eventTime).c_str());
            loadErrors.push_back(text);
        }

        TempoEvent& e = marker.event;
        e.Time = eventTime;
        e.Tempo = std::clamp(Get<double>(r, 296), 20.0, 400.0);
        if (!(e.Tempo == e.Tempo))
            e.Tempo = 120.0; // not a number
        e.Key = std::clamp(Get<std::int32_t>(r, 304), 0, 11);
        e.Numerator = Get<std::int32_t>(r, 308);
        e.Denominator = Get<std::int32_t>(r, 312);
        e.IsTempoChange = r[316] != 0;
        e.IsKeyChange = r[317] != 0;
        e.IsTimeSigChange = r[318] != 0;
        if (e.IsTimeSigChange && (e.Numerator < 1 || e.Denominator < 1))
        {
            e.Numerator = 4;
            e.Denominator = 4;
        }
        const double third = Get<double>(r, 320);
        e.TimeSigExtra = third >= 1.0 && third < 1.0e6 ? static_cast<std::int32_t>(third) : 1;
        bool keepId = version >= 2.0;
        if (keepId)
            e.ID = Get<std::int32_t>(r, 328);
        TempoEvent taken{};
        if (keepId && (e.ID < 1 || tempoMap.GetTempoEventByID(e.ID, taken) >= 0))
            keepId = false; // a damaged or repeated id gets a fresh one
        if (version >= 3.0)
        {
            const std::int32_t scale = Get<std::int32_t>(r, 440);
            e.Scale = static_cast<_pal_Scales>(scale >= 0 && scale <= palScaleDrums ? scale : 0);
        }

        const int index = AddTempoMarker(marker, false, true, keepId, false, false);
        if (index < 0)
        {
            notLoaded(i, marker.data.name, markerTime);
            continue;
        }
        if (marker.event.Time == 0.0)
            startRead = true;
        if (version >= 2.0 && r[332] != 0)
        {
            TMarkerMapping mapping{};
            std::memcpy(mapping.data(), r + 336, mapping.size());
            if (MappingIsValid(mapping))
                SetMapping(marker.event.ID, mapping);
            else
                LogFmtA("CTimeGrid::Load - marker %d has a mapping of unknown kind; it is dropped.\n", i + 1);
        }
    }
    if (!startRead || GetMarkerCount() == 0)
    {
        LogFmtA("Warning!  This project has no markers to load and is probably corrupt.\n");
        AddStartMarker();
    }
    SyncWithTempoMap();
    Notify(1039, 0);
    RefreshMarkers();
    Notify(1040, 0);
    return true;
}
