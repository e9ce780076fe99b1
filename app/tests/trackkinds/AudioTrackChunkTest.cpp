// The audio track's "TrkA" chunk against records written by an independent
// Python writer (audio_track_fixtures.py) at each version gate, projects
// saved on another machine whose input devices do not exist here,
// truncated and oversized records, failing writes, and a save -> load ->
// save round trip that must give the same bytes.
#include "AudioTrackTestSupport.h"
#include "TestEnv.h"

#include "TrackChunkRecord.h"

#include "fileutil/CMemObj.h"
#include "fileutil/CRIFF.h"
#include "text/GuiUtilities.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/KeyText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdlib.h>

using kindstest::KindsWorld;

namespace
{
std::string RunTool(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r"))
    {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        pclose(pipe);
    }
    return out;
}

std::string Quote(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

using pvtest::TempDir;

std::vector<BYTE> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// The fixture writer's bytes for a JSON description.
std::vector<BYTE> Fixture(const TempDir& dir, const std::string& json)
{
    const std::string out = dir.path() + "/fixture.riff";
    const std::string log = RunTool("python3 " + Quote(PV_TRACKKINDS_FIXTURES) + " write " + Quote(out) + " " + Quote(json));
    EXPECT_EQ("", log);
    return ReadFile(out);
}

// A reader over bytes of a RIFF form.
struct Reader
{
    explicit Reader(const std::vector<BYTE>& bytes)
    {
        stream = new CMemObj();
        stream->Open(bytes.data(), static_cast<DWORD>(bytes.size()));
        _chunkInfo header{};
        opened = riff.Open(stream, &header) == 1;
    }
    ~Reader()
    {
        riff.Close();
        CRefObj* holder = stream;
        DeleteRefObject(&holder);
    }
    CMemObj* stream;
    CRIFF riff;
    bool opened = false;
};

std::vector<BYTE> Saved(CAudioTrack& track, bool asTemplate = false, std::int64_t budget = -1)
{
    return kindstest::SavedTrack(track, asTemplate, budget);
}

struct ChunkWorld : KindsWorld
{
    ChunkWorld() { TrackLoadErrorLog() = &errors; }
    ~ChunkWorld() { TrackLoadErrorLog() = nullptr; }
    // A new track loaded from bytes; false when the load failed.
    bool Load(const std::vector<BYTE>& bytes, CAudioTrack*& out)
    {
        Reader reader(bytes);
        out = &AddAudio();
        return reader.opened && out->Load(&reader.riff);
    }
    TrackLoadErrorList errors;
};

} // namespace

TEST(AudioTrackChunk, VersionGates)
{
    TempDir dir;
    const std::uint32_t offPalette = 0x00123457; // BBGGRR, not a palette colour
    for (const double version : {1.0, 1.1, 1.2, 1.3, 1.4, 1.5})
    {
        SCOPED_TRACE(version);
        ChunkWorld w;
        char json[1024];
        std::snprintf(json, sizeof json,
                      R"({"version": %.1f, "name": "Gtr", "volume": 0.5, "pan": -0.25, "trackID": 77000,
                          "colour": %u, "gainDb": 6.0, "peqOn": 1, "swap": 1, "width": 0.5,
                          "fromEffect": 0, "laneCount": 2, "lanes": [0, 1], "recordMode": 2, "tuner": 0,
                          "eqLow": 0.5, "hiddenInMixer": 1, "preamp": 0.3})",
                      version, offPalette);
        CAudioTrack* t = nullptr;
        ASSERT_TRUE(w.Load(Fixture(dir, json), t));
        EXPECT_STREQ("Gtr", t->GetName());
        EXPECT_DOUBLE_EQ(0.5, t->GetVolume());
        EXPECT_DOUBLE_EQ(-0.25, t->GetPan());
        EXPECT_EQ(version >= 1.1, t->GetTrackID() == 77000u);
        EXPECT_EQ(2, t->GetLaneCount());
        EXPECT_EQ(2, t->GetRecordMode());
        const TAudioTrackState s = t->CaptureState();
        const std::uint32_t expectColour = version >= 1.4 ? offPalette : (GetNearestPaletteColour(offPalette) & 0xFFFFFFu);
        EXPECT_EQ(expectColour, s.track.colour);
        EXPECT_DOUBLE_EQ(0.5, s.track.eqLow);
        EXPECT_TRUE(s.track.hiddenInMixer);
        if (version >= 1.3)
        {
            EXPECT_NEAR(0.7, s.track.gain, 1e-6);
            EXPECT_TRUE(s.track.peqActive);
            EXPECT_NEAR(0.3, s.track.preampDrive, 1e-6);
        }
        else
        {
            EXPECT_NEAR(0.5, s.track.gain, 1e-9);
            EXPECT_FALSE(s.track.peqActive);
        }
        EXPECT_EQ(version >= 1.4, s.track.channels.swap);
        EXPECT_DOUBLE_EQ(version >= 1.4 ? 0.5 : 1.0, s.track.channels.width);
        EXPECT_TRUE(w.errors.Messages().empty());
    }
}

TEST(AudioTrackChunk, DevicesOfAnotherMachineLoadDisarmedWithOneErrorAndKeepTheirNames)
{
    TempDir dir;
    ChunkWorld w;
    const std::string windows =
        R"({"name": "Vox", "engineArmed": 1, "armed": 1, "inputDriver": 0, "inputDevice": 3, "inputChannel": 0,
            "engineDevice": 3, "engineChannel": 0, "deviceName": "Focusrite USB WDM"})";
    CAudioTrack* a = nullptr;
    CAudioTrack* b = nullptr;
    ASSERT_TRUE(w.Load(Fixture(dir, windows), a));
    ASSERT_TRUE(w.Load(Fixture(dir, windows), b));
    for (CAudioTrack* t : {a, b})
    {
        EXPECT_FALSE(t->IsArmed());
        EXPECT_FALSE(t->IsArmedFlag());
        EXPECT_EQ(-1, t->GetInputDevice());
    }
    ASSERT_EQ(1u, w.errors.Messages().size());
    EXPECT_EQ(LoadKeyText("ErrorLog_ProjectLoad_CouldNotArm"), w.errors.Messages()[0]);

    // The next save writes the device's name back.
    const std::vector<BYTE> saved = Saved(*a);
    ASSERT_FALSE(saved.empty());
    const std::string path = dir.path() + "/saved.riff";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(saved.data()),
                                                static_cast<std::streamsize>(saved.size()));
    const std::string dump = RunTool("python3 " + Quote(PV_TRACKKINDS_FIXTURES) + " dump " + Quote(path));
    EXPECT_NE(std::string::npos, dump.find("\"deviceName\": \"Focusrite USB WDM\"")) << dump;
}

TEST(AudioTrackChunk, InputDeviceCheckTable)
{
    TempDir dir;
    struct Case
    {
        const char* what;
        const char* json;
        int driverNow;
        bool armed;
        int device;
        bool error;
    };
    const Case cases[] = {
        {"found by name at another index",
         R"({"engineArmed": 1, "armed": 1, "inputDevice": 0, "engineDevice": 0, "inputChannel": 1, "engineChannel": 1, "deviceName": "Line In 5/6"})",
         0, true, 2, false},
        {"no name, the last device", R"({"engineArmed": 1, "armed": 1, "inputDevice": 2, "engineDevice": 2, "inputChannel": 2})", 0,
         true, 2, false},
        {"no name, one past the last device", R"({"engineArmed": 1, "armed": 1, "inputDevice": 3, "engineDevice": 3})", 0, false,
         -1, true},
        {"saved under ASIO, opened under WaveRT", R"({"engineArmed": 1, "armed": 1, "inputDriver": 1, "inputDevice": 0})", 2,
         false, -1, true},
        {"unarmed track with a missing device: no error", R"({"inputDevice": 9, "engineDevice": 9})", 0, false, -1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ChunkWorld w;
        w.inputs.driver = c.driverNow;
        CAudioTrack* t = nullptr;
        ASSERT_TRUE(w.Load(Fixture(dir, c.json), t));
        EXPECT_EQ(c.armed, t->IsArmed());
        EXPECT_EQ(c.device, t->GetInputDevice());
        EXPECT_EQ(c.error ? 1u : 0u, w.errors.Messages().size());
        if (c.armed)
        {
            EXPECT_EQ(c.device, t->GetEngineTrack()->GetInputDevice());
        }
    }
}

TEST(AudioTrackChunk, ShortLongAndDamagedRecords)
{
    TempDir dir;
    {
        // A 1200-byte record reads as if its tail were zero.
        ChunkWorld w;
        CAudioTrack* t = nullptr;
        ASSERT_TRUE(w.Load(Fixture(dir, R"({"size": 1200, "name": "Short", "gainDb": 6.0, "peqOn": 1})"), t));
        EXPECT_STREQ("Short", t->GetName());
        EXPECT_NEAR(0.5, t->CaptureState().track.gain, 1e-9); // gain lies past 1200
    }
    {
        // A longer record of a later version is read whole.
        ChunkWorld w;
        CAudioTrack* t = nullptr;
        ASSERT_TRUE(w.Load(Fixture(dir, R"({"size": 1500, "version": 1.6, "name": "Long"})"), t));
        EXPECT_STREQ("Long", t->GetName());
    }
    {
        // Counts far past what the file holds.
        ChunkWorld w;
        CAudioTrack* t = nullptr;
        ASSERT_TRUE(w.Load(Fixture(dir, R"({"laneCount": 2000000000, "lanes": [0, 0], "sendCount": 2000000000,
                                           "clipCount": 2000000000, "automationLaneCount": -5})"),
                           t));
        EXPECT_EQ(2, t->GetLaneCount());
    }
    {
        ChunkWorld w;
        CAudioTrack* t = nullptr;
        EXPECT_FALSE(w.Load(Fixture(dir, R"({"size": 7})"), t));
        EXPECT_FALSE(w.Load(Fixture(dir, R"({"chain": false, "extra": [["XXXX", "00"]]})"), t));
    }
    // Every cut of a whole file fails or loads, never crashes.
    const std::vector<BYTE> whole = Fixture(dir, R"({"laneCount": 3, "lanes": [1, 0, 1], "sends": [[1, 0, 0.5, 0]]})");
    for (std::size_t cut = 12; cut < whole.size(); cut += 37)
    {
        std::vector<BYTE> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        const std::uint32_t size = static_cast<std::uint32_t>(cut - 8);
        std::memcpy(part.data() + 4, &size, 4);
        ChunkWorld w;
        CAudioTrack* t = nullptr;
        w.Load(part, t);
    }
}

TEST(AudioTrackChunk, SaveLoadSaveGivesTheSameBytes)
{
    TempDir dir;
    std::vector<BYTE> first;
    {
        ChunkWorld w;
        CAudioTrack& t = w.AddAudio();
        t.SetName("Bass DI", false);
        t.SetVolume(0.8, false);
        t.SetPan(0.4, false);
        t.InsertLane(false, false, -1, false, -1, false, false);
        ASSERT_TRUE(t.ArmTrack(2, 1));
        t.SetMonitoring(true, false);
        t.SetRecordMode(1);
        first = Saved(t);
        ASSERT_GT(first.size(), 1328u);
    }
    // A new project: the ids of the file are free again.
    ChunkWorld w;
    CAudioTrack* loaded = nullptr;
    ASSERT_TRUE(w.Load(first, loaded));
    EXPECT_STREQ("Bass DI", loaded->GetName());
    EXPECT_TRUE(loaded->IsArmed());
    EXPECT_EQ(2, loaded->GetInputDevice());
    EXPECT_EQ(1, loaded->GetInputChannels());
    EXPECT_TRUE(loaded->IsMonitoring());
    EXPECT_EQ(2, loaded->GetLaneCount());
    const std::vector<BYTE> second = Saved(*loaded);
    ASSERT_EQ(first.size(), second.size());
    const auto differ = std::mismatch(first.begin(), first.end(), second.begin());
    EXPECT_TRUE(differ.first == first.end()) << "first difference at byte " << (differ.first - first.begin());

    // The independent reader sees the table's layout.
    const std::string path = dir.path() + "/saved.riff";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(first.data()),
                                                static_cast<std::streamsize>(first.size()));
    const std::string dump = RunTool("python3 " + Quote(PV_TRACKKINDS_FIXTURES) + " dump " + Quote(path));
    for (const char* expected : {"[\"TrkA\", 1328]", "[\"LanI\", 36], [\"LanI\", 36]", "\"version\": 1.5",
                                 "\"name\": \"Bass DI\"", "\"volume\": 0.8", "\"inputDevice\": 2", "\"inputChannel\": 1",
                                 "\"monitoring\": 1", "\"recordMode\": 1", "\"laneCount\": 2",
                                 "\"deviceName\": \"Line In 5/6\""})
        EXPECT_NE(std::string::npos, dump.find(expected)) << expected << "\n" << dump;
}

TEST(AudioTrackChunk, TemplatesAndFailingWrites)
{
    TempDir dir;
    ChunkWorld w;
    CAudioTrack& t = w.AddAudio();
    t.frozen = true;
    std::snprintf(t.frozenFilePath, sizeof t.frozenFilePath, "%s", "/media/Frozen Track 1 [1].wav");
    const std::vector<BYTE> templ = Saved(t, true);
    ASSERT_FALSE(templ.empty());
    Reader reader(templ);
    TrackChunkRecord record;
    ASSERT_EQ(TrackChunkRecord::ReadResult::Ok, record.Read(&reader.riff, MakeChunkID('T', 'r', 'k', 'A'), 1328));
    EXPECT_EQ(0, record.GetU8(568));
    EXPECT_EQ("", record.GetText(569, 260));
    EXPECT_EQ(0, record.GetI32(836));
    t.frozen = false;

    // The record fits, the first take lane does not: the save fails.
    EXPECT_TRUE(Saved(t, false, 12 + 8 + 1328 + 4).empty());
    EXPECT_TRUE(Saved(t, false, 100).empty());
    EXPECT_FALSE(Saved(t, false, -1).empty());
}
