// The volume, pan and rate event map: editing, evaluation, rate integrals and
// its "smap" chunk.
#include "fileutil/CMemObj.h"
#include "fileutil/CRIFF.h"
#include "tonehub/sounds/CMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <algorithm>
#include <utility>
#include <vector>

namespace
{
struct Event
{
    int type;
    int time;
    double value;
    bool operator==(const Event& o) const
    {
        return type == o.type && time == o.time && std::fabs(value - o.value) < 1e-12;
    }
};

void PrintTo(const Event& e, std::ostream* os)
{
    *os << "{" << e.type << ", " << e.time << ", " << e.value << "}";
}

std::vector<Event> Events(const CMap& map)
{
    std::vector<Event> out;
    int time = 0;
    for (int i = 0; const _tvol_pan_data* e = map.GetEventData(i, &time); ++i)
    {
        double v = 0.0;
        std::memcpy(&v, e->data, 8);
        out.push_back({e->type, time, v});
    }
    return out;
}

double ValueAt(const CMap& map, int index)
{
    double v = 0.0;
    std::memcpy(&v, map.GetEventData(index)->data, 8);
    return v;
}

// A RIFF tree in memory holding one chunk with the given bytes.
CMemObj* TreeWithChunk(const std::vector<BYTE>& bytes, DWORD id = FOURCC_SMAP)
{
    auto* stream = new CMemObj();
    stream->Create();
    CRIFF writer;
    writer.Create(stream, MakeChunkID('T', 'E', 'S', 'T'));
    writer.WriteSubChunk(id, bytes.data(), static_cast<DWORD>(bytes.size()));
    writer.WriteSubChunk(MakeChunkID('n', 'e', 'x', 't'), "ab", 2);
    return stream;
}

template <typename T>
void Append(std::vector<BYTE>& out, T value)
{
    const auto* p = reinterpret_cast<const BYTE*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

void AppendRecord(std::vector<BYTE>& out, int type, int time, double value)
{
    Append<std::int32_t>(out, type);
    Append<std::int32_t>(out, time);
    Append<std::uint32_t>(out, 8);
    Append<double>(out, value);
}

// Reads the first chunk of the tree into map; returns the id the reader then stands on.
DWORD ReadInto(CMap& map, CMemObj* stream, int* result)
{
    stream->Seek(0, 0);
    CRIFF reader;
    _chunkInfo header;
    EXPECT_EQ(reader.Open(stream, &header), 1);
    *result = map.ReadMap(&reader);
    _subChunk current{};
    reader.GetCurrentChunkInfo(&header, &current);
    reader.Close();
    return current.chunkID;
}
} // namespace

TEST(CMap, AddingKeepsOneEventPerTypeAndTime)
{
    CMap map;
    EXPECT_EQ(map.AddSimpleEvent(kMapVolume, 100, 0.5), 1);
    EXPECT_EQ(map.AddSimpleEvent(kMapVolume, 0, 1.0), 1);
    EXPECT_EQ(map.LastIndex(), 0);
    EXPECT_EQ(map.AddSimpleEvent(kMapVolume, 100, 0.7), 0);
    EXPECT_EQ(map.LastIndex(), -1);
    EXPECT_EQ(map.NumEvents(kMapVolume), 2);
    EXPECT_EQ(map.AddSimpleEvent(kMapPan, 100, 0.25), 1);
    EXPECT_EQ(map.NumEvents(-1), 3);
    EXPECT_EQ(ValueAt(map, 1), 0.5);

    // Numbering by type.
    EXPECT_EQ(map.EventNumberToIndex(0, kMapPan), 2);
    EXPECT_EQ(map.EventNumberToIndex(1, kMapVolume), 1);
    EXPECT_EQ(map.EventNumberToIndex(2, kMapVolume), -1);
    TMapType type = kMapRate;
    EXPECT_EQ(map.IndexToEventNumber(2, type), 0);
    EXPECT_EQ(type, kMapPan);
    EXPECT_EQ(map.IndexToEventNumber(3, type), -1);

    map.RemoveSimpleEvent(kMapVolume, 99);
    EXPECT_EQ(map.NumEvents(kMapVolume), 2);
    map.RemoveSimpleEvent(kMapVolume, 100);
    EXPECT_EQ(map.NumEvents(kMapVolume), 1);
}

TEST(CMap, DefaultMapAndInterpolation)
{
    CMap map;
    map.SetDefaultMap(1000, kMapAllTypes);
    // Equal times go before the head but after the tail.
    EXPECT_EQ(Events(map), (std::vector<Event>{{2, 0, 1.0}, {1, 0, 0.0}, {0, 0, 1.0},
                                                {0, 1000, 1.0}, {1, 1000, 0.0}, {2, 1000, 1.0}}));
    CMap fade;
    fade.AddSimpleEvent(kMapVolume, 0, 1.0);
    fade.AddSimpleEvent(kMapVolume, 200, 0.0);
    fade.AddSimpleEvent(kMapVolume, 400, 0.0);
    EXPECT_EQ(fade.GetSimpleValueAtTime(100, kMapVolume), 0.5);
    EXPECT_EQ(fade.GetSimpleValueAtTime(0, kMapVolume), 1.0);
    EXPECT_EQ(fade.GetSimpleValueAtTime(200, kMapVolume), 0.0);
    EXPECT_EQ(fade.GetSimpleValueAtTime(300, kMapVolume), 0.0);
    EXPECT_EQ(fade.GetSimpleValueAtTime(50, kMapVolume), 0.75);
}

TEST(CMap, CombinationRulesAndInversion)
{
    struct Case
    {
        int type;
        double a, b, expected;
    };
    const Case cases[] = {{kMapVolume, 0.5, 0.5, 0.25}, {kMapPan, 0.8, 0.5, 1.0}, {kMapPan, -0.8, -0.5, -1.0},
                          {kMapRate, 0.05, 0.1, 0.01}, {kMapRate, 2.0, 1.5, 3.0}, {5, 2.0, 2.0, 0.0}};
    for (const Case& c : cases)
    {
        CMap map;
        EXPECT_EQ(map.AddCalcSimplePoint(c.type, 10, c.a, c.b), 1);
        EXPECT_DOUBLE_EQ(ValueAt(map, 0), c.expected) << c.type << " " << c.a << " " << c.b;
    }

    CMap map;
    map.AddSimpleEvent(kMapVolume, 0, 2.5);
    map.AddSimpleEvent(kMapPan, 0, 0.3);
    map.AddSimpleEvent(kMapRate, 0, 0.25);
    map.AddSimpleEvent(kMapRate, 10, 200.0);
    map.AddSimpleEvent(kMapRate, 20, 0.8);
    map.InvertSimpleEvents(kMapAllTypes);
    EXPECT_EQ(Events(map), (std::vector<Event>{{2, 0, 2.0}, {1, 0, -0.3}, {0, 0, 0.0}, {2, 10, 0.01}, {2, 20, 1.25}}));
    map.MultiplySimpleEvents(kMapRate, 10.0);
    EXPECT_EQ(ValueAt(map, 0), 20.0);
    EXPECT_EQ(ValueAt(map, 1), -0.3);
}

TEST(CMap, MovingAndScalingEvents)
{
    CMap map;
    for (int t : {0, 100, 200, 300})
        map.AddSimpleEvent(kMapVolume, t, t / 100.0);
    map.AddSimpleEvent(kMapPan, 150, 0.0);

    map.OffsetEvents(kMapVolume, 100, 7, 9);
    EXPECT_EQ(map.NumEvents(kMapVolume), 4);
    EXPECT_EQ(map.GetSimpleValueAtTime(400, kMapVolume), 3.0);
    EXPECT_EQ(map.GetSimpleValueAtTime(100, kMapVolume), 0.0);
    map.OffsetEvents(kMapVolume, -150);
    EXPECT_EQ(map.GetSimpleValueAtTime(-50, kMapVolume), 0.0);
    EXPECT_EQ(map.GetSimpleValueAtTime(250, kMapVolume), 3.0);

    // End point before the previous point lands 20 after it.
    CMap ends;
    for (int t : {0, 500, 1000})
        ends.AddSimpleEvent(kMapVolume, t, 1.0);
    ends.AdjustEndPoint(kMapVolume, 300);
    EXPECT_EQ((std::vector<int>{0, 500, 520}), [&] {
        std::vector<int> times;
        for (const Event& e : Events(ends))
            times.push_back(e.time);
        return times;
    }());
    ends.AdjustEndPoint(kMapVolume, 800);
    int time = 0;
    ends.GetEventData(2, &time);
    EXPECT_EQ(time, 800);
    ends.AdjustEndPoint(kMapVolume, 0);
    ends.GetEventData(2, &time);
    EXPECT_EQ(time, 800);

    ends.ScaleEvents(0.5);
    ends.GetEventData(2, &time);
    EXPECT_EQ(time, 400);
    ends.GetEventData(1, &time);
    EXPECT_EQ(time, 250);
}

TEST(CMap, RateIntegrals)
{
    CMap map;
    EXPECT_EQ(map.GetRateMapAdjustedTime(77), 77.0);
    map.AddSimpleEvent(kMapRate, 0, 1.0);
    map.AddSimpleEvent(kMapRate, 100, 2.0);
    map.AddSimpleEvent(kMapRate, 200, 2.0);
    EXPECT_DOUBLE_EQ(map.GetRateMapAdjustedTime(100), 150.0);
    EXPECT_DOUBLE_EQ(map.GetRateMapAdjustedTime(50), 62.5);
    EXPECT_DOUBLE_EQ(map.GetRateMapAdjustedTime(150), 250.0);
    EXPECT_DOUBLE_EQ(map.GetRateTime(100), 75.0);
    EXPECT_DOUBLE_EQ(map.GetRateTime(200), 125.0);
    EXPECT_DOUBLE_EQ(map.GetRateMapAdjustedTime(0), 0.0);
}

TEST(CMap, CopiesOfRanges)
{
    CMap source;
    source.AddSimpleEvent(kMapVolume, 0, 0.0);
    source.AddSimpleEvent(kMapVolume, 100, 1.0);
    source.AddSimpleEvent(kMapVolume, 300, 0.0);
    source.AddSimpleEvent(kMapPan, 0, 0.5);
    source.SetLegacyRate(1.25);

    CMap range(source, 50, 200);
    EXPECT_EQ(Events(range), (std::vector<Event>{{1, 0, 0.5}, {0, 0, 0.5}, {0, 50, 1.0}, {0, 150, 0.5}}));
    EXPECT_EQ(range.GetLegacyRate(), 1.25);

    CMap whole(source);
    EXPECT_EQ(Events(whole), Events(source));
    CMap empty;
    EXPECT_EQ(whole.Copy(empty, kMapAllTypes), 0);
}

TEST(CMap, CombiningTwoEnvelopes)
{
    CMap own;
    own.AddSimpleEvent(kMapVolume, 0, 1.0);
    own.AddSimpleEvent(kMapVolume, 100, 0.0);
    CMap other;
    other.AddSimpleEvent(kMapVolume, 0, 0.5);
    other.AddSimpleEvent(kMapVolume, 100, 0.5);
    other.AddSimpleEvent(kMapVolume, 150, 1.0);
    // The other map's time is ours + 50: its point at 100 falls at our 50.
    own.CombineMap(other, 50, kMapVolume);
    EXPECT_EQ(Events(own), (std::vector<Event>{{0, 0, 0.5}, {0, 50, 0.25}, {0, 100, 0.0}}));

    CMap pans;
    pans.AddSimpleEvent(kMapPan, 0, 0.5);
    pans.AddSimpleEvent(kMapPan, 100, 0.5);
    CMap shift;
    shift.AddSimpleEvent(kMapPan, 0, 0.8);
    shift.AddSimpleEvent(kMapPan, 100, -0.8);
    pans.CombineMap(shift, 0, kMapPan);
    EXPECT_EQ(Events(pans), (std::vector<Event>{{1, 0, 1.0}, {1, 100, -0.3}}));

    CMap single;
    single.AddSimpleEvent(kMapPan, 0, 0.1);
    pans.CombineMap(single, 0, kMapPan);
    EXPECT_EQ(pans.NumEvents(kMapPan), 2);
}

TEST(CMap, ChunkRoundTrip)
{
    CMap map;
    map.AddSimpleEvent(kMapVolume, 0, 0.75);
    map.AddSimpleEvent(kMapPan, 0, -0.5);
    map.AddSimpleEvent(kMapVolume, 480, 0.25);
    map.AddSimpleEvent(kMapRate, 480, 1.0);
    EXPECT_EQ(map.MapSaveSize(), 4u * 20);

    auto* stream = new CMemObj();
    ASSERT_EQ(stream->Create(), 1);
    {
        CRIFF writer;
        ASSERT_EQ(writer.Create(stream, MakeChunkID('T', 'E', 'S', 'T')), 1);
        EXPECT_NE(map.WriteMap(&writer), 0);
        writer.WriteSubChunk(MakeChunkID('n', 'e', 'x', 't'), "ab", 2);
    }
    // Layout: header at 12, count, then {type, time, length, value} records.
    std::vector<BYTE> bytes(static_cast<std::size_t>(stream->Size()));
    stream->Seek(0, 0);
    stream->Read(bytes.data(), static_cast<int>(bytes.size()));
    auto at = [&](std::size_t offset) {
        std::int32_t v = 0;
        std::memcpy(&v, &bytes[offset], 4);
        return v;
    };
    EXPECT_EQ(static_cast<DWORD>(at(12)), FOURCC_SMAP);
    EXPECT_EQ(at(16), 4 + 80);
    EXPECT_EQ(at(20), 4);
    EXPECT_EQ(at(24), kMapPan);
    EXPECT_EQ(at(28), 0);
    EXPECT_EQ(at(32), 8);
    EXPECT_EQ(at(24 + 40), kMapVolume);
    EXPECT_EQ(at(24 + 44), 480);

    CMap loaded;
    int result = 0;
    EXPECT_EQ(ReadInto(loaded, stream, &result), MakeChunkID('n', 'e', 'x', 't'));
    EXPECT_EQ(result, 1);
    // Re-adding puts equal times at the head in reverse: compare by time and type.
    auto sorted = [](std::vector<Event> v) {
        std::sort(v.begin(), v.end(), [](const Event& a, const Event& b) {
            return std::pair(a.time, a.type) < std::pair(b.time, b.type);
        });
        return v;
    };
    EXPECT_EQ(sorted(Events(loaded)), sorted(Events(map)));
    DeleteRefObject(&stream);
}

TEST(CMap, ChunkRatesBecomeTheLegacyRate)
{
    std::vector<BYTE> bytes;
    Append<std::int32_t>(bytes, 2);
    AppendRecord(bytes, kMapRate, 0, 1.5);
    AppendRecord(bytes, kMapVolume, 0, 0.5);
    CMemObj* stream = TreeWithChunk(bytes);
    CMap map;
    int result = 0;
    ReadInto(map, stream, &result);
    EXPECT_EQ(map.GetLegacyRate(), 1.5);
    EXPECT_EQ(Events(map), (std::vector<Event>{{0, 0, 0.5}, {2, 0, 1.0}}));
    DeleteRefObject(&stream);

    std::vector<BYTE> second;
    Append<std::int32_t>(second, 1);
    AppendRecord(second, kMapRate, 100, 0.5);
    stream = TreeWithChunk(second);
    ReadInto(map, stream, &result);
    EXPECT_EQ(map.GetLegacyRate(), 1.5);
    DeleteRefObject(&stream);
}

TEST(CMap, HostileChunksReadOnlyWhatIsThere)
{
    struct Case
    {
        const char* name;
        std::vector<BYTE> bytes;
        std::size_t events;
    };
    std::vector<Case> cases;
    {
        std::vector<BYTE> b;
        Append<std::int32_t>(b, 1000000);
        AppendRecord(b, kMapVolume, 5, 0.5);
        cases.push_back({"count beyond the chunk", b, 1});
    }
    {
        std::vector<BYTE> b;
        Append<std::int32_t>(b, 2);
        AppendRecord(b, kMapVolume, 5, 0.5);
        Append<std::int32_t>(b, kMapPan);
        Append<std::int32_t>(b, 9);
        Append<std::uint32_t>(b, 0xFFFFFFF0u);
        Append<double>(b, 0.0);
        cases.push_back({"record length past the end", b, 1});
    }
    {
        std::vector<BYTE> b;
        Append<std::int32_t>(b, -5);
        AppendRecord(b, kMapVolume, 5, 0.5);
        cases.push_back({"negative count", b, 0});
    }
    cases.push_back({"too short for a count", {1, 0}, 0});
    for (const Case& c : cases)
    {
        CMemObj* stream = TreeWithChunk(c.bytes);
        CMap map;
        int result = 0;
        ReadInto(map, stream, &result);
        EXPECT_EQ(result, 1) << c.name;
        EXPECT_EQ(Events(map).size(), c.events) << c.name;
        DeleteRefObject(&stream);
    }

    // A chunk header that claims far more than the file holds.
    std::vector<BYTE> b;
    Append<std::int32_t>(b, 3);
    AppendRecord(b, kMapVolume, 5, 0.5);
    CMemObj* stream = TreeWithChunk(b);
    const std::uint32_t huge = 0x7FFFFFF0u;
    stream->Seek(16, 0);
    stream->Write(&huge, 4);
    CMap map;
    stream->Seek(0, 0);
    CRIFF reader;
    _chunkInfo header;
    ASSERT_EQ(reader.Open(stream, &header), 1);
    EXPECT_EQ(map.ReadMap(&reader), 1);
    EXPECT_EQ(Events(map), (std::vector<Event>{{0, 5, 0.5}}));
    reader.Close();
    DeleteRefObject(&stream);
}
