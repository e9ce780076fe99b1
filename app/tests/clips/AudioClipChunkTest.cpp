// The audio clip's chunks against fixtures from an independent writer
// (clip_fixtures.py, Python's struct): version gates, Windows paths from old
// projects, missing files, bounded counts, truncation, and save -> load ->
// save byte for byte.
#include "AudioClipTestSupport.h"

#include "fileutil/CFileObj.h"
#include "fileutil/CRIFF.h"
#include "tonehub/sounds/CPCMSound.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

using namespace clipstest;

namespace
{
class ListedErrors : public IProjectErrorLog
{
public:
    void AddMessage(const char* text) override { messages.push_back(text); }
    std::vector<std::string> messages;
};

// Reads the first clip of a fixture file into a new clip.
bool LoadFixture(const std::string& path, Held<CAudioClip>& clip, bool legacy = false)
{
    auto* file = new CFileObj();
    if (file->Open(path.c_str(), 0, 0) == 0)
    {
        DeleteRefObject(&file);
        return false;
    }
    CRIFF riff;
    _chunkInfo info{};
    bool loaded = false;
    if (riff.Open(file, &info) != 0)
        loaded = legacy ? clip->LegacyLoad(&riff) : clip->Load(&riff);
    riff.Close();
    DeleteRefObject(&file);
    return loaded;
}

bool SaveClip(CAudioClip& clip, const std::string& path)
{
    auto* file = new CFileObj();
    if (file->Create(path.c_str()) == 0)
    {
        DeleteRefObject(&file);
        return false;
    }
    CRIFF riff;
    bool saved = false;
    if (riff.Create(file, MakeChunkID('P', 'L', 'V', '1')) != 0)
        saved = clip.Save(&riff);
    riff.Close();
    DeleteRefObject(&file);
    return saved;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Capture(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        out += buffer;
    ::pclose(pipe);
    return out;
}

struct ChunkFixture : AudioFixture
{
    ChunkFixture()
    {
        sound = MakeWave("Beat 01.wav", 2.0);
        project = (folder / "song.plv").string();
    }
    std::string Fixture(double version, const std::string& absolute, const std::string& relative,
                        const std::string& options = "")
    {
        char v[32];
        std::snprintf(v, sizeof v, "%.2f", version);
        RunFixture("clpa " + Quote(project) + " " + v + " " + Quote(absolute) + " " + Quote(relative) + " " +
                   options);
        return project;
    }
    std::string sound;
    std::string project;
};
}

TEST(AudioClipChunk, EveryVersionGateReadsItsLayout)
{
    ChunkFixture fixture;
    struct Case
    {
        double version;
        bool reads;
    };
    const Case cases[] = {{1.0, true}, {1.1, true}, {1.2, true}, {1.3, true}, {1.4, true},
                          {1.5, true}, {1.6, true}, {2.0, true}, {1.15, false}, {0.9, false}};
    for (const Case& c : cases)
    {
        fixture.Fixture(c.version, fixture.sound, "", "name=Groove position=1500 length=800 tempo=96 key=5 snap=40");
        Held<CAudioClip> clip(new CAudioClip());
        EXPECT_EQ(LoadFixture(fixture.project, clip), c.reads) << c.version;
        if (!c.reads)
            continue;
        EXPECT_STREQ(clip->GetClipName(), "Groove") << c.version;
        EXPECT_DOUBLE_EQ(clip->GetSound()->AbsoluteOffset(), 1500.0) << c.version;
        EXPECT_NEAR(clip->GetLength(), 800.0, 0.5) << c.version;
        EXPECT_DOUBLE_EQ(clip->GetTempo(), 96.0) << c.version;
        EXPECT_EQ(clip->GetKey(), 5) << c.version;
        if (c.version >= 1.3)
        {
            EXPECT_DOUBLE_EQ(clip->GetSnapOffset(), 40.0) << c.version;
        }
    }
}

TEST(AudioClipChunk, StoredDefaultsAndClampsOnLoad)
{
    ChunkFixture fixture;
    // Tempo 0 loads as 120, channel flags 0 as both; loops past the data end
    // become the whole data.
    fixture.Fixture(1.6, fixture.sound, "", "tempo=0 channels=0 loopstart=5000 loopend=9000");
    Held<CAudioClip> clip(new CAudioClip());
    ASSERT_TRUE(LoadFixture(fixture.project, clip));
    EXPECT_DOUBLE_EQ(clip->GetTempo(), 120.0);
    EXPECT_EQ(clip->GetSound()->GetChannelFlags(), 3);
    EXPECT_DOUBLE_EQ(clip->GetLoopStart(), 0.0);
    EXPECT_NEAR(clip->GetLoopEnd(), clip->GetSound()->DataLength(), 1e-6);

    // A following clip's crop is reduced modulo the data length at its tempo.
    fixture.Fixture(1.6, fixture.sound, "", "followtempo=1 tempo=120 crop=4500");
    Held<CAudioClip> following(new CAudioClip());
    ASSERT_TRUE(LoadFixture(fixture.project, following));
    EXPECT_NEAR(following->GetVirtualTimeStart(), std::fmod(4500.0, following->GetSound()->DataLength()), 1.0);
}

TEST(AudioClipChunk, WindowsPathsOfOldProjectsResolveThroughThePathLayer)
{
    ChunkFixture fixture;
    std::filesystem::create_directories(fixture.folder / "Media");
    std::filesystem::rename(fixture.sound, fixture.folder / "Media" / "Beat 01.wav");
    // The absolute path names another machine's drive; the relative one
    // finds the file.
    fixture.Fixture(1.6, "C:\\Users\\pat\\Songs\\Media\\Beat 01.wav", "\\Media\\Beat 01.wav");
    Held<CAudioClip> clip(new CAudioClip());
    ASSERT_TRUE(LoadFixture(fixture.project, clip));
    EXPECT_EQ(std::string(clip->GetFilePath()), (fixture.folder / "Media" / "Beat 01.wav").string());

    // Neither resolves, but the file lies beside the project.
    const std::string beside = fixture.MakeWave("kick.wav", 0.5);
    fixture.Fixture(1.2, "D:\\Old\\kick.wav", "..\\..\\gone\\kick.wav");
    Held<CAudioClip> second(new CAudioClip());
    ASSERT_TRUE(LoadFixture(fixture.project, second));
    EXPECT_EQ(std::string(second->GetFilePath()), beside);
}

// The size field and bytes of the first chunk of that id in a file.
std::string ChunkBytes(const std::string& bytes, const char* id)
{
    const std::size_t at = bytes.find(id);
    if (at == std::string::npos || at + 8 > bytes.size())
        return {};
    std::uint32_t size = 0;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    return bytes.substr(at + 4, std::min<std::size_t>(4 + size, bytes.size() - at - 4));
}

TEST(AudioClipChunk, AClipWhoseFileIsMissingStaysAndWritesItsRecordBackAtEveryVersion)
{
    ChunkFixture fixture;
    ListedErrors errors;
    AudioClips().errorLog = &errors;
    for (double version : {1.0, 1.1, 1.2, 1.3, 1.6})
    {
        SCOPED_TRACE(version);
        errors.messages.clear();
        fixture.Fixture(version, "C:\\Gone\\lost.wav", "\\Gone\\lost.wav",
                        "name=Lost position=1500 length=800 crop=100 markers=3");
        const std::string stored = ChunkBytes(ReadAll(fixture.project), "ClpA");
        ASSERT_FALSE(stored.empty());
        Held<CAudioClip> clip(new CAudioClip());
        ASSERT_TRUE(LoadFixture(fixture.project, clip));
        EXPECT_TRUE(clip->IsMediaMissing());
        EXPECT_STREQ(clip->GetClipName(), "Lost");
        EXPECT_NEAR(clip->GetSound()->AbsoluteOffset(), 1500.0, 0.5);
        EXPECT_NEAR(clip->GetLength(), 800.0, 0.5);
        EXPECT_NEAR(clip->GetVirtualTimeStart(), 100.0, 0.5);
        if (version >= 1.2)
        {
            ASSERT_EQ(errors.messages.size(), 1u);
            EXPECT_EQ(errors.messages[0], "Unable to find sound C:\\Gone\\lost.wav.");
        }

        const std::string a = (fixture.folder / "a.plv").string();
        ASSERT_TRUE(SaveClip(*clip, a));
        EXPECT_EQ(ChunkBytes(ReadAll(a), "ClpA"), stored) << "the record is written back as it was read";

        // A copy keeps the record too; its edits are written into it.
        Held<CAudioClip> copy(static_cast<CAudioClip*>(clip->Copy(-1.0, -1.0)));
        ASSERT_NE(copy.get(), nullptr);
        EXPECT_TRUE(copy->IsMediaMissing());
        copy->SetMuted(true, false);
        const std::vector<unsigned char> record = copy->MissingMediaRecord();
        ASSERT_EQ(record.size() + 4, stored.size());
        const int muted = version < 1.05 ? 868 : version < 1.15 ? 876 : 884;
        EXPECT_EQ(record[static_cast<std::size_t>(muted)], 1);
        std::string unmuted(record.begin(), record.end());
        unmuted[static_cast<std::size_t>(muted)] = stored[4 + static_cast<std::size_t>(muted)];
        EXPECT_EQ(unmuted, stored.substr(4));
    }
}

TEST(AudioClipChunk, AMissingFileOfTheOlderAtomRunIsWrittenAsARecordNamingIt)
{
    ChunkFixture fixture;
    fixture.RunFixture("legacy " + Quote(fixture.project) + " 'Gone.wav' Oldie 3000 1500 140");
    Held<CAudioClip> clip(new CAudioClip());
    ASSERT_TRUE(LoadFixture(fixture.project, clip, true));
    EXPECT_TRUE(clip->IsMediaMissing());
    EXPECT_STREQ(clip->GetClipName(), "Oldie");
    EXPECT_NEAR(clip->GetSound()->AbsoluteOffset(), 3000.0, 0.5);
    EXPECT_NEAR(clip->GetLength(), 1500.0, 0.5);
    const std::string a = (fixture.folder / "a.plv").string();
    ASSERT_TRUE(SaveClip(*clip, a));
    const std::string dump = Capture("/usr/bin/python3 " + Quote(FixtureScript().string()) + " dump " + Quote(a));
    EXPECT_NE(dump.find("size=1416 version=1.6"), std::string::npos) << dump;
    EXPECT_NE(dump.find("absolute=Gone.wav"), std::string::npos) << dump;
    EXPECT_NE(dump.find("position=3000.0 length=1500.0 name=Oldie"), std::string::npos) << dump;
}

TEST(AudioClipChunk, WarpMarkersSkipTheFirstEntryAndCountsAreBoundedByTheirChunk)
{
    ChunkFixture fixture;
    Held<CAudioClip> plain(new CAudioClip());
    fixture.Fixture(1.6, fixture.sound, "", "markers=0");
    ASSERT_TRUE(LoadFixture(fixture.project, plain));
    EXPECT_EQ(plain->GetSound()->NumWarpMarkers(), 0);

    fixture.Fixture(1.6, fixture.sound, "", "markers=3");
    Held<CAudioClip> marked(new CAudioClip());
    ASSERT_TRUE(LoadFixture(fixture.project, marked));
    // Entries after the first are added; the engine makes the first itself.
    EXPECT_EQ(marked->GetSound()->NumWarpMarkers(), 3);
    WarpMarker second{};
    ASSERT_TRUE(marked->GetSound()->GetWarpMarkerInfo(1, &second));
    EXPECT_DOUBLE_EQ(second.originalTime, 500.0);
    EXPECT_DOUBLE_EQ(second.warpedTime, 450.0);

    fixture.Fixture(1.6, fixture.sound, "", "markers=1");
    Held<CAudioClip> one(new CAudioClip());
    ASSERT_TRUE(LoadFixture(fixture.project, one));
    EXPECT_EQ(one->GetSound()->NumWarpMarkers(), 0);

    // A count the list chunk cannot hold.
    fixture.Fixture(1.6, fixture.sound, "", "markers=3");
    std::string bytes = ReadAll(fixture.project);
    const std::size_t at = bytes.find("AcWh");
    ASSERT_NE(at, std::string::npos);
    const std::int32_t huge = 50000000;
    std::memcpy(&bytes[at + 8], &huge, 4);
    std::ofstream(fixture.project, std::ios::binary | std::ios::trunc) << bytes;
    Held<CAudioClip> hostile(new CAudioClip());
    EXPECT_FALSE(LoadFixture(fixture.project, hostile));
}

TEST(AudioClipChunk, ShortAndTruncatedRecordsNeverCrash)
{
    ChunkFixture fixture;
    // A 1.6 record cut to 1100 bytes: the missing fields read as zero.
    fixture.Fixture(1.6, fixture.sound, "", "size=1100 name=Short");
    Held<CAudioClip> shortRecord(new CAudioClip());
    ASSERT_TRUE(LoadFixture(fixture.project, shortRecord));
    EXPECT_STREQ(shortRecord->GetClipName(), "Short");
    EXPECT_EQ(shortRecord->musicalScale, 0);

    // A chunk below 8 bytes is refused.
    fixture.Fixture(1.6, fixture.sound, "", "size=6");
    Held<CAudioClip> tiny(new CAudioClip());
    EXPECT_FALSE(LoadFixture(fixture.project, tiny));

    // The file cut at every 97th byte of the record.
    fixture.Fixture(1.6, fixture.sound, "", "markers=3");
    const std::string whole = ReadAll(fixture.project);
    const std::string cut = (fixture.folder / "cut.plv").string();
    for (std::size_t size = 0; size < whole.size(); size += 97)
    {
        std::ofstream(cut, std::ios::binary | std::ios::trunc) << whole.substr(0, size);
        Held<CAudioClip> clip(new CAudioClip());
        LoadFixture(cut, clip);   // any result, never a crash
    }
}

TEST(AudioClipChunk, SaveLoadSaveIsByteIdenticalAndReadsBackInPython)
{
    ChunkFixture fixture;
    fixture.Fixture(1.6, fixture.sound, "", "name=Groove position=250 length=1200 tempo=100 colour=4 scale=2 markers=3 ara=77");
    Held<CAudioClip> first(new CAudioClip());
    ASSERT_TRUE(LoadFixture(fixture.project, first));
    const std::string a = (fixture.folder / "a.plv").string();
    const std::string b = (fixture.folder / "b.plv").string();
    ASSERT_TRUE(SaveClip(*first, a));
    Held<CAudioClip> second(new CAudioClip());
    ASSERT_TRUE(LoadFixture(a, second));
    ASSERT_TRUE(SaveClip(*second, b));
    EXPECT_EQ(ReadAll(a), ReadAll(b));

    const std::string dump = Capture("/usr/bin/python3 " + Quote(FixtureScript().string()) + " dump " + Quote(a));
    EXPECT_NE(dump.find("size=1416 version=1.6"), std::string::npos) << dump;
    EXPECT_NE(dump.find("absolute=" + fixture.sound), std::string::npos) << dump;
    EXPECT_NE(dump.find("relative=\\Beat 01.wav"), std::string::npos) << dump;
    EXPECT_NE(dump.find("position=250.0 length=1200.0 name=Groove tempo=100.0"), std::string::npos) << dump;
    // Pitch-editor ids of another system are carried unchanged.
    EXPECT_NE(dump.find("colour=4 ara=1/77/78/2 pad=0"), std::string::npos) << dump;
    EXPECT_NE(dump.find("chunk=AcWh size=4"), std::string::npos) << dump;
    EXPECT_NE(dump.find("chunk=AcWm size=48"), std::string::npos) << dump;
}

TEST(AudioClipChunk, TheOlderAtomRunLoads)
{
    ChunkFixture fixture;
    fixture.RunFixture("legacy " + Quote(fixture.project) + " 'Beat 01.wav' Oldie 3000 1500 140");
    Held<CAudioClip> clip(new CAudioClip());
    ASSERT_TRUE(LoadFixture(fixture.project, clip, true));
    EXPECT_STREQ(clip->GetClipName(), "Oldie");
    EXPECT_DOUBLE_EQ(clip->GetSound()->AbsoluteOffset(), 3000.0);
    EXPECT_NEAR(clip->GetLength(), 1500.0, 0.5);
    EXPECT_DOUBLE_EQ(clip->GetTempo(), 120.0);
    TAudioClipState state;
    ASSERT_TRUE(clip->GetUndoState(state));
    EXPECT_EQ(clip->librarySoundID, 0);

    // Truncated after the atom: refused without a crash.
    const std::string whole = ReadAll(fixture.project);
    std::ofstream(fixture.project, std::ios::binary | std::ios::trunc) << whole.substr(0, 12 + 8 + 552 + 8 + 100);
    Held<CAudioClip> cut(new CAudioClip());
    EXPECT_FALSE(LoadFixture(fixture.project, cut, true));
}
