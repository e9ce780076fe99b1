// The 'Mark' chunk against an independent Python writer and reader: the old
// 328-byte records and the 504-byte ones, clamps, repairs, a missing start
// marker, counts that claim more than the chunk holds, and our own output
// read back field by field.
#include "RulerMarkerTestSupport.h"

#include "ByteStreams.h"
#include "fileutil/CRIFF.h"
#include "fileutil/CRefObj.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

using rulertest::MarkerEnvironment;

namespace
{
constexpr DWORD kTail = MakeChunkID('T', 'a', 'i', 'l');

std::string Script() { return "/usr/bin/python3 '" + rulertest::SourceFolder() + "/app/tests/arrangement/ruler_marker_fixtures.py'"; }

std::string Run(const std::string& command, int* status = nullptr)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        const int rc = pclose(pipe);
        if (status != nullptr)
            *status = rc;
    }
    return out;
}

struct Folder
{
    Folder() : dir(juce::File::createTempFile("marks")) { dir.createDirectory(); }
    ~Folder() { dir.deleteRecursively(); }
    std::string operator/(const char* name) const { return dir.getChildFile(name).getFullPathName().toStdString(); }
    juce::File dir;
};

std::vector<unsigned char> Fixture(const Folder& folder, const std::string& json)
{
    const std::string path = folder / "fixture.riff";
    int status = -1;
    Run(Script() + " write '" + path + "' '" + json + "'", &status);
    EXPECT_EQ(status, 0) << json;
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct LoadResult
{
    bool loaded = false;
    DWORD chunkAfter = 0;
};

LoadResult LoadInto(CRulerMarkers& markers, const std::vector<unsigned char>& bytes)
{
    LoadResult result;
    auto* stream = new CByteViewStream(bytes.data(), bytes.size());
    CRIFF riff;
    _chunkInfo info{};
    if (riff.Open(stream, &info) != 0)
    {
        result.loaded = markers.Load(&riff);
        _subChunk current{};
        riff.GetCurrentChunkInfo(nullptr, &current);
        result.chunkAfter = current.chunkID;
    }
    riff.Close();
    DeleteRefObject(&stream);
    return result;
}

std::vector<unsigned char> SaveBytes(CRulerMarkers& markers, bool* saved)
{
    auto* stream = new CByteVectorStream();
    stream->SetWriteMode(1);
    {
        CRIFF writer;
        writer.Create(stream, MakeChunkID('P', 'T', 'S', 'T'));
        *saved = markers.Save(&writer);
        const char tail[2] = {1, 2};
        writer.WriteSubChunk(kTail, tail, sizeof tail);
        writer.Close();
    }
    std::vector<unsigned char> bytes = stream->bytes;
    DeleteRefObject(&stream);
    return bytes;
}

juce::var ReadBack(const Folder& folder, const std::vector<unsigned char>& bytes)
{
    const std::string path = folder / "saved.riff";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return juce::JSON::parse(juce::String(Run(Script() + " read '" + path + "'")));
}
}

TEST(RulerMarkerChunk, OldRecordsLoadWithClampsAndFreshIds)
{
    MarkerEnvironment env;
    Folder folder;
    const auto bytes = Fixture(folder, R"({"version": 1.0, "markers": [
        {"eventTime": 0, "name": "Start", "hasTempo": 1, "tempo": 100, "hasTimeSig": 1, "numerator": 3, "denominator": 4},
        {"eventTime": 4000, "name": "Verse", "hasKey": 1, "key": 14, "colour": 4278190335, "cd": 1, "isrc": "ABC"},
        {"eventTime": 8000, "name": "Bridge", "hasTempo": 1, "tempo": 10, "third": 0}]})");
    const LoadResult result = LoadInto(env.markers, bytes);
    ASSERT_TRUE(result.loaded);
    EXPECT_EQ(result.chunkAfter, kTail) << "the reader moves on to the next chunk";
    EXPECT_TRUE(env.markers.GetLoadErrors().empty());
    ASSERT_EQ(env.Times(), (std::vector<double>{0, 4000, 8000}));

    struct Row
    {
        int index;
        const char* name;
        double tempo;
        int key;
    };
    for (const Row& row : {Row{0, "Start", 100, -1}, Row{1, "Verse", -1, 11}, Row{2, "Bridge", 20, -1}})
    {
        const TRulerMarkerRecord m = env.At(row.index);
        EXPECT_STREQ(m.data.name, row.name);
        if (row.tempo > 0)
        {
            EXPECT_EQ(m.event.Tempo, row.tempo) << row.name;
        }
        if (row.key >= 0)
        {
            EXPECT_EQ(m.event.Key, row.key) << row.name;
        }
        EXPECT_GE(m.event.TimeSigExtra, 1) << row.name;
    }
    EXPECT_EQ(env.At(0).event.Numerator, 3);
    EXPECT_EQ(env.At(1).data.colour, 4278190335u);
    EXPECT_EQ(env.At(1).data.cdTrack, 1);
    EXPECT_STREQ(env.At(1).data.isrc, "ABC");
    EXPECT_NE(env.At(1).event.ID, env.At(2).event.ID);
}

TEST(RulerMarkerChunk, NewRecordsKeepIdsAndMappingsAndRepairTimes)
{
    MarkerEnvironment env;
    Folder folder;
    const auto bytes = Fixture(folder, R"({"version": 3.0, "markers": [
        {"eventTime": 1000.5, "name": "A", "id": 40, "scale": 2, "hasKey": 1, "key": 7,
         "mapping": {"kind": 3, "device": 2, "deviceName": "Keys", "channel": 1, "number": 64, "condition": 1}},
        {"eventTime": 3000, "markerTime": 2999, "name": "B", "id": 41},
        {"eventTime": 5000, "name": "C", "id": 42, "mapping": {"kind": 9, "condition": 0}}]})");
    ASSERT_TRUE(LoadInto(env.markers, bytes).loaded);
    ASSERT_EQ(env.Times(), (std::vector<double>{0, 1000.5, 3000, 5000})) << "a start marker was added";
    EXPECT_STREQ(env.At(0).data.name, "Start");
    EXPECT_EQ(env.At(1).event.ID, 40);
    EXPECT_EQ(env.At(1).event.Scale, 2);
    EXPECT_EQ(env.At(2).event.ID, 41);
    EXPECT_EQ(env.At(2).data.time, 3000.0) << "the marker time follows the event";
    TMarkerMapping mapping{};
    ASSERT_TRUE(env.markers.GetMapping(40, mapping));
    EXPECT_EQ(mapping[0], 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapping.data() + 8)), "Keys");
    EXPECT_FALSE(env.markers.GetMapping(42, mapping)) << "an unknown mapping kind is not applied";
    EXPECT_EQ(env.host.registered, (std::vector<std::int32_t>{40}));
    ASSERT_EQ(env.markers.GetLoadErrors().size(), 1u);
    EXPECT_EQ(env.markers.GetLoadErrors()[0], "Marker 2 had a damaged time; it was placed at 00:03.");
}

TEST(RulerMarkerChunk, CountsAreBoundedByTheChunk)
{
    struct Case
    {
        const char* json;
        bool loads;
        int markers;
        int errors;
    };
    const Case cases[] = {
        // Three records claiming fifty.
        {R"({"count": 50, "markers": [{"eventTime": 0, "id": 1}, {"eventTime": 10, "id": 2}, {"eventTime": 20, "id": 3}]})",
         true, 3, 1},
        // The last record cut short is not read.
        {R"({"truncate": 100, "markers": [{"eventTime": 0, "id": 1}, {"eventTime": 10, "id": 2}]})", true, 1, 1},
        // A negative count reads nothing; the start marker stands in.
        {R"({"count": -4, "markers": [{"eventTime": 10, "id": 2}]})", true, 1, 1},
        // Repeated ids get fresh ones.
        {R"({"markers": [{"eventTime": 0, "id": 5}, {"eventTime": 10, "id": 5}]})", true, 2, 0},
        {R"({"truncate": 76, "markers": []})", false, -1, 0},
        {R"({"version": 0.5, "markers": [{"eventTime": 0}]})", false, -1, 0},
    };
    for (const Case& c : cases)
    {
        MarkerEnvironment env;
        Folder folder;
        const LoadResult result = LoadInto(env.markers, Fixture(folder, c.json));
        EXPECT_EQ(result.loaded, c.loads) << c.json;
        if (!c.loads)
            continue;
        EXPECT_EQ(env.markers.GetMarkerCount(), c.markers) << c.json;
        EXPECT_EQ(static_cast<int>(env.markers.GetLoadErrors().size()), c.errors) << c.json;
        EXPECT_EQ(env.At(0).event.Time, 0.0);
        if (c.markers == 2)
        {
            EXPECT_NE(env.At(0).event.ID, env.At(1).event.ID);
        }
    }
    MarkerEnvironment env;
    const std::vector<unsigned char> noMarks = {'R', 'I', 'F', 'F', 12, 0, 0, 0, 'P', 'T', 'S', 'T',
                                                'T', 'a', 'i', 'l', 0, 0, 0, 0};
    EXPECT_FALSE(LoadInto(env.markers, noMarks).loaded);
}

TEST(RulerMarkerChunk, SavedChunkReadsBackFieldByFieldAndRoundTrips)
{
    MarkerEnvironment env;
    Folder folder;
    TRulerMarkerRecord verse = MarkerEnvironment::Record(4000.75, "Verse");
    verse.event.IsTempoChange = true;
    verse.event.Tempo = 96.5;
    verse.event.IsKeyChange = true;
    verse.event.Key = 9;
    verse.event.Scale = palScaleMinor;
    verse.data.colour = 0xFF102030u;
    verse.data.cdTrack = 1;
    std::snprintf(verse.data.isrc, sizeof verse.data.isrc, "%s", "GBAYE0601498");
    ASSERT_EQ(env.markers.AddTempoMarker(verse, false, true, false, false, true), 1);
    TMarkerMapping mapping{};
    const std::int32_t fields[] = {1, -1};
    std::memcpy(mapping.data(), fields, sizeof fields);
    std::memcpy(mapping.data() + 8, "Pads", 4);
    const std::int32_t tailFields[] = {2, 60, 0};
    std::memcpy(mapping.data() + 72, tailFields, sizeof tailFields);
    env.markers.SetMapping(verse.event.ID, mapping);

    bool saved = false;
    const auto bytes = SaveBytes(env.markers, &saved);
    ASSERT_TRUE(saved);
    const juce::var read = ReadBack(folder, bytes);
    ASSERT_TRUE(read.isObject()) << "the reader found the chunk";
    EXPECT_EQ(static_cast<double>(read["version"]), 3.0);
    EXPECT_EQ(static_cast<int>(read["count"]), 2);
    EXPECT_EQ(static_cast<int>(read["size"]), 80 + 2 * 504);
    EXPECT_TRUE(static_cast<bool>(read["headerZero"]));
    const juce::var m = read["markers"][1];
    EXPECT_EQ(m["name"].toString(), "Verse");
    EXPECT_EQ(static_cast<int>(m["intMarkerTime"]), 0);
    EXPECT_EQ(static_cast<int>(m["intEventTime"]), 4000);
    EXPECT_EQ(static_cast<double>(m["eventTime"]), 4000.75);
    EXPECT_EQ(static_cast<double>(m["markerTime"]), 4000.75);
    EXPECT_EQ(static_cast<double>(m["tempo"]), 96.5);
    EXPECT_EQ(static_cast<int>(m["key"]), 9);
    EXPECT_EQ(static_cast<int>(m["scale"]), 2);
    EXPECT_EQ(static_cast<int>(m["hasTempo"]), 1);
    EXPECT_EQ(static_cast<int>(m["hasKey"]), 1);
    EXPECT_EQ(static_cast<int>(m["hasTimeSig"]), 0);
    EXPECT_EQ(static_cast<double>(m["third"]), 1.0);
    EXPECT_EQ(static_cast<juce::int64>(m["colour"]), 0xFF102030LL);
    EXPECT_EQ(static_cast<int>(m["cd"]), 1);
    EXPECT_EQ(m["isrc"].toString(), "GBAYE0601498");
    EXPECT_EQ(static_cast<int>(m["id"]), verse.event.ID);
    EXPECT_EQ(static_cast<int>(m["hasMapping"]), 1);
    EXPECT_EQ(m["mapping"]["deviceName"].toString(), "Pads");
    EXPECT_EQ(static_cast<int>(m["mapping"]["channel"]), 2);
    EXPECT_EQ(static_cast<int>(m["mapping"]["number"]), 60);
    EXPECT_TRUE(static_cast<bool>(m["zeroTail"]));
    EXPECT_EQ(static_cast<int>(read["markers"][0]["hasMapping"]), 0);

    // Load what we wrote and write it again: the same bytes.
    MarkerEnvironment again;
    ASSERT_TRUE(LoadInto(again.markers, bytes).loaded);
    EXPECT_TRUE(again.markers.GetLoadErrors().empty());
    bool savedAgain = false;
    EXPECT_EQ(SaveBytes(again.markers, &savedAgain), bytes);
    EXPECT_TRUE(savedAgain);

    env.markers.SetSaveCancelled(true);
    EXPECT_FALSE(env.markers.Save(nullptr));
    SaveBytes(env.markers, &saved);
    EXPECT_FALSE(saved);
}

// Times that are not numbers, negative or far past any project: the marker
// falls back on its own time, or is not loaded when that is damaged too.
TEST(RulerMarkerChunk, DamagedTimesFallBackOrDropTheMarker)
{
    struct Case
    {
        const char* json;
        std::vector<double> times;
        const char* error;
    };
    const Case cases[] = {
        {R"({"version": 3.0, "markers": [{"eventTime": 0, "id": 1}, {"eventTime": NaN, "markerTime": 2000, "id": 2}]})",
         {0, 2000}, "Marker 2 had a damaged time; it was placed at 00:02."},
        {R"({"version": 3.0, "markers": [{"eventTime": 0, "id": 1}, {"eventTime": 1e300, "markerTime": 3000, "id": 2}]})",
         {0, 3000}, "Marker 2 had a damaged time; it was placed at 00:03."},
        {R"({"version": 3.0, "markers": [{"eventTime": 0, "id": 1}, {"eventTime": -5, "markerTime": 1000, "id": 2}]})",
         {0, 1000}, "Marker 2 had a damaged time; it was placed at 00:01."},
        {R"({"version": 3.0, "markers": [{"eventTime": 0, "id": 1},
             {"eventTime": Infinity, "markerTime": -Infinity, "name": "Lost", "id": 2}]})",
         {0}, "Marker 2 (Lost) at 00:00 could not be loaded."},
        {R"({"version": 3.0, "markers": [{"eventTime": 0, "id": 1}, {"eventTime": 8e20, "markerTime": 8e20, "name": "Far", "id": 2}]})",
         {0}, "Marker 2 (Far) at 00:00 could not be loaded."},
    };
    for (const Case& c : cases)
    {
        MarkerEnvironment env;
        Folder folder;
        ASSERT_TRUE(LoadInto(env.markers, Fixture(folder, c.json)).loaded) << c.json;
        EXPECT_EQ(env.Times(), c.times) << c.json;
        ASSERT_EQ(env.markers.GetLoadErrors().size(), 1u) << c.json;
        EXPECT_EQ(env.markers.GetLoadErrors()[0], c.error) << c.json;
    }
}

// Inputs the fuzzer found (testdata/arrangement/): a 'Mark' chunk claiming a
// gigabyte in a file of a hundred bytes, and a marker time past any clock.
TEST(RulerMarkerChunk, FuzzFindingsFailOrLoadCleanly)
{
    const struct
    {
        const char* name;
        bool loads;
    } cases[] = {{"mark-claims-a-gigabyte.riff", false}, {"mark-far-time.riff", true}};
    for (const auto& c : cases)
    {
        std::ifstream in(rulertest::SourceFolder() + "/testdata/arrangement/" + c.name, std::ios::binary);
        const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(bytes.empty()) << c.name;
        MarkerEnvironment env;
        EXPECT_EQ(LoadInto(env.markers, bytes).loaded, c.loads) << c.name;
        if (c.loads)
            for (double t : env.Times())
                EXPECT_TRUE(t >= 0.0 && t <= 1.0e9) << c.name << " " << t;
    }
}
