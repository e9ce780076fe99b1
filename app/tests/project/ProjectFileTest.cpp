// Project files written by an independent writer load with their header
// values; what we write is walked by an independent reader; chunks this build
// cannot interpret come back byte for byte.
#include "ProjectFileIO.h"
#include "ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace projtest;

namespace
{
struct VersionCase
{
    const char* version;
    double masterVolume;
    int snap;
    int detailsPage;
    int zoom;
    double previewVolume;
    double previewGain;
    const char* notes;
    const char* language;
    bool perfPanelShown;
    size_t trailing;
};

// Fixture values: master volume 0.5, snap 3, details page 2, zoom 12,
// preview volume 0.75, preview gain stored 3.0 (0.6), notes "hello".
const VersionCase kVersions[] = {
    {"1.0", 1.0, 0, 1, 10, 1.0, 0.5, "", "", false, 0},
    {"1.5", 0.5, 9, 1, 10, 1.0, 0.5, "", "", false, 0},
    {"1.6", 0.5, 9, 2, 10, 1.0, 0.5, "", "", false, 0},
    {"1.7", 0.5, 3, 2, 10, 1.0, 0.5, "hello", "", false, 2},
    {"1.91", 0.5, 3, 2, 10, 0.75, 0.6, "hello", "", false, 3},
    {"1.95", 0.5, 3, 2, 12, 0.75, 0.6, "hello", "", false, 3},
    {"2.0", 0.5, 3, 2, 12, 0.75, 0.6, "hello", "english", true, 4},
};
} // namespace

TEST(ProjectFile, FixturesOfEachVersionLoadWithTheirHeaderValues)
{
    TempDir dir;
    for (const VersionCase& c : kVersions)
    {
        SCOPED_TRACE(c.version);
        const std::string path = WriteFixture(dir, c.version);
        CProjectFileData project;
        AudioTrackFactory factory;
        std::string error;
        ASSERT_TRUE(LoadProjectFile(path, &factory, project, error)) << error;
        const ProjectSettings& s = project.settings;
        EXPECT_DOUBLE_EQ(s.loadedVersion, std::stod(c.version));
        EXPECT_EQ(s.author, "Ann");
        EXPECT_EQ(s.title, "Song");
        EXPECT_EQ(s.comments, "Comments");
        EXPECT_DOUBLE_EQ(s.masterVolume, c.masterVolume);
        // Below 1.7 snap levels were numbered six lower (1.0 does not store one); 1.5 pages were one higher.
        EXPECT_EQ(s.snapLevel, c.snap);
        EXPECT_EQ(s.detailsPage, c.detailsPage);
        EXPECT_EQ(s.zoomLevel, c.zoom);
        EXPECT_DOUBLE_EQ(s.previewVolume, c.previewVolume);
        EXPECT_NEAR(s.previewGain, c.previewGain, 1e-12);
        EXPECT_EQ(project.notes, c.notes);
        EXPECT_EQ(s.language, c.language);
        EXPECT_EQ(s.performancePanelShown, c.perfPanelShown);
        EXPECT_TRUE(s.loopOn);
        EXPECT_EQ(s.loopStart, 1000);
        EXPECT_EQ(s.loopEnd, 5000);

        // Audio (through its slot), MIDI, the master; the unknown chunks kept uncounted.
        ASSERT_EQ(project.tracks.size(), 5u);
        EXPECT_EQ(project.tracks[0].chunkID, MakeChunkID('T', 'r', 'k', 'A'));
        ASSERT_TRUE(project.tracks[0].track != nullptr);
        EXPECT_EQ(static_cast<ChunkTrack*>(project.tracks[0].track.get())->Data(),
                  std::vector<BYTE>({'a', 'u', 'd', 'i', 'o', '-', '7'}));
        EXPECT_FALSE(project.tracks[1].isTrack);
        EXPECT_EQ(project.tracks[2].chunkID, MakeChunkID('T', 'r', 'k', 'M'));
        EXPECT_FALSE(project.tracks[3].isTrack);
        EXPECT_EQ(project.tracks[4].chunkID, FOURCC_MASTER_TRACK);
        EXPECT_EQ(project.trailing.size(), c.trailing);

        // The master chain: the unknown effect with its envelope, kept whole.
        ASSERT_EQ(project.masterChain.size(), 3u);
        CEffectRecordInfo info;
        std::string why;
        ASSERT_TRUE(ParseEffectRecord(project.masterChain[1].data, info, why)) << why;
        EXPECT_EQ(info.name, "Far Away");
        EXPECT_EQ(info.settingsLength, 5u);
        EXPECT_EQ(info.engineId, 42);
        EXPECT_EQ(project.masterChain[2].data, std::vector<BYTE>({'e', 'n', 'v'}));

        std::vector<CMarkerRecordInfo> markers;
        ASSERT_TRUE(ParseMarkers(project.markers, markers, why)) << why;
        ASSERT_EQ(markers.size(), 1u);
        EXPECT_EQ(markers[0].title, "Start");
        EXPECT_DOUBLE_EQ(markers[0].tempo, 400.0);
        EXPECT_EQ(markers[0].key, 11);
    }
}

TEST(ProjectFile, ShortAndRefusedHeaders)
{
    TempDir dir;
    struct Case
    {
        const char* version;
        int size;
        bool loads;
    } cases[] = {
        {"2.0", 3158, true}, {"2.0", 2000, true}, {"2.0", 8, true}, {"2.01", 3256, false}, {"0.9", 3256, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.version) + " / " + std::to_string(c.size));
        CProjectFileData project;
        std::string error;
        const bool ok = LoadProjectFile(WriteFixture(dir, c.version, "", c.size), nullptr, project, error);
        EXPECT_EQ(ok, c.loads) << error;
        if (!ok)
            EXPECT_NE(error.find("format version"), std::string::npos) << error;
        else if (c.size == 3158)
        {
            EXPECT_EQ(project.settings.language, "");
            EXPECT_EQ(project.settings.zoomLevel, 12);
        }
        else if (c.size <= 2000)
        {
            // Fields past the chunk read as zero: no track counts, so the track chunks are kept as trailing chunks.
            EXPECT_EQ(project.tracks.size(), 0u);
            EXPECT_EQ(project.trailing.size(), 9u);
            EXPECT_EQ(project.settings.masterVolume, 0.0);
            EXPECT_EQ(project.notes, "hello");
        }
    }
}

TEST(ProjectFile, SavedFileIsWalkedByAnIndependentReader)
{
    TempDir dir;
    CProjectFileData project;
    AudioTrackFactory factory;
    std::string error;
    ASSERT_TRUE(LoadProjectFile(WriteFixture(dir, "2.0"), &factory, project, error)) << error;
    const std::string saved = dir / "saved.plv10";
    ASSERT_TRUE(SaveProjectFile(saved, project, error)) << error;

    const std::string script =
        "import json,sys\n"
        "a=json.load(open(sys.argv[1])); b=json.load(open(sys.argv[2]))\n"
        "assert a['riff_size']==a['file_size']-8, 'riff size'\n"
        "assert a['form']=='PLC3'\n"
        "ids=[c['id'] for c in a['chunks']]\n"
        "assert ids==['PROJ','Pnot','LIST','Mark','ppdA','SsdA','TrkA','ZZZZ','TrkM','LIST','MSTA','MLSH','MLSD','EACh','Mdyn'], ids\n"
        "h=a['header']\n"
        "assert h['version']==2.0 and h['audio']==1 and h['midi']==1 and h['has_master']==1, h\n"
        "assert h['writer']==2 and h['pitch_data']==1 and h['language']=='english', h\n"
        "for x,y in zip(a['chunks'][1:],b['chunks'][1:]): assert x['hex']==y['hex'], (x['id'],y['id'])\n"
        "print('ok')\n";
    WriteBytes(dir / "check.py", std::vector<BYTE>(script.begin(), script.end()));
    const std::string walkA = RunCommand(Fixtures() + "walk '" + saved + "'");
    const std::string walkB = RunCommand(Fixtures() + "walk '" + WriteFixture(dir, "2.0") + "'");
    WriteBytes(dir / "a.json", std::vector<BYTE>(walkA.begin(), walkA.end()));
    WriteBytes(dir / "b.json", std::vector<BYTE>(walkB.begin(), walkB.end()));
    const std::string out =
        RunCommand("/usr/bin/python3 '" + dir / "check.py" + "' '" + dir / "a.json" + "' '" + dir / "b.json" + "' 2>&1");
    EXPECT_EQ(out, "ok\n");

    // Save, load, save again: byte-identical.
    CProjectFileData again;
    ASSERT_TRUE(LoadProjectFile(saved, &factory, again, error)) << error;
    const std::string second = dir / "second.plv10";
    ASSERT_TRUE(SaveProjectFile(second, again, error)) << error;
    EXPECT_EQ(ReadBytes(saved), ReadBytes(second));
}

TEST(ProjectFile, UnpaddedOldFileIsWrittenPaddedWithItsChunksIntact)
{
    TempDir dir;
    CProjectFileData project;
    std::string error;
    ASSERT_TRUE(LoadProjectFile(WriteFixture(dir, "1.0"), nullptr, project, error)) << error;
    const std::string saved = dir / "from-1.0.plv10";
    ASSERT_TRUE(SaveProjectFile(saved, project, error)) << error;
    const std::string walk = RunCommand(Fixtures() + "walk '" + saved + "'");
    EXPECT_NE(walk.find("\"id\": \"TrkA\", \"size\": 7"), std::string::npos) << walk;
    EXPECT_NE(walk.find("\"version\": 2.0"), std::string::npos);
    // The unknown list of an unpadded file reads the same in a padded one.
    CProjectFileData reread;
    ASSERT_TRUE(LoadProjectFile(saved, nullptr, reread, error)) << error;
    ASSERT_EQ(reread.tracks.size(), 5u);
    const std::vector<BYTE>& list = reread.tracks[3].raw.data;
    ASSERT_GE(list.size(), 4u + 9 + 1 + 10);
    EXPECT_EQ(std::memcmp(list.data(), "Zlst", 4), 0);
    EXPECT_EQ(std::memcmp(list.data() + 4 + 8, "x\0", 2), 0);  // pad byte added
    EXPECT_EQ(std::memcmp(list.data() + 14, "Odd2", 4), 0);
    EXPECT_DOUBLE_EQ(reread.settings.masterVolume, 1.0);
}

TEST(ProjectFile, NotesArePaddedToEvenLength)
{
    struct Case
    {
        const char* notes;
        DWORD size;
    } cases[] = {{"abcd", 6}, {"abcde", 6}, {"", 0}};
    for (const Case& c : cases)
    {
        CProjectFileData project;
        project.notes = c.notes;
        std::vector<BYTE> bytes;
        std::string error;
        ASSERT_TRUE(SerializeProject(project, bytes, error)) << error;
        // The chunk after 'PROJ' (12 + 8 + 3256).
        const BYTE* next = bytes.data() + 12 + 8 + kProjectHeaderSize;
        if (c.size == 0)
            EXPECT_EQ(std::memcmp(next, "LIST", 4), 0) << "no notes: the master chain follows the header";
        else
        {
            EXPECT_EQ(std::memcmp(next, "Pnot", 4), 0);
            EXPECT_EQ(next[4], c.size);
        }
    }
}

TEST(ProjectFile, LegacyProjectLoadsAndIsNotOverwrittenWithLessThanItHolds)
{
    TempDir dir;
    const std::string path = dir / "old.plv5";
    RunCommand(Fixtures() + "write-legacy '" + path + "'");
    CProjectFileData project;
    std::string error;
    ASSERT_TRUE(LoadProjectFile(path, nullptr, project, error)) << error;
    ASSERT_TRUE(project.legacy != nullptr);
    const CLegacyProject& old = *project.legacy;
    EXPECT_EQ(old.masterVolume, 80);
    ASSERT_EQ(old.tracks.size(), 2u);
    EXPECT_EQ(old.tracks[0].name, "Drums");
    EXPECT_EQ(old.tracks[0].volume, 90);
    EXPECT_EQ(old.tracks[1].pan, 10);
    EXPECT_TRUE(old.tracks[1].mute);
    ASSERT_EQ(old.effects.size(), 1u);
    EXPECT_EQ(old.effects[0].trackIndex, -1);
    EXPECT_EQ(old.effects[0].settings, std::vector<BYTE>({'a', 'b', 'c', 'd'}));
    ASSERT_EQ(old.markers.size(), 2u);
    EXPECT_EQ(old.markers[1].title, "Chorus");
    EXPECT_EQ(old.markers[1].timeMs, 4000);
    EXPECT_EQ(old.markers[1].isrc, "ISRC");
    EXPECT_EQ(old.comments, "Old comments");
    EXPECT_EQ(old.sounds.size(), 1u);

    std::vector<BYTE> bytes;
    EXPECT_FALSE(SerializeProject(project, bytes, error));
    EXPECT_FALSE(error.empty());
}

TEST(ProjectFile, TruncatedAndDamagedFilesFailWithAReasonAndNeverCrash)
{
    TempDir dir;
    const std::string path = WriteFixture(dir, "2.0");
    const std::vector<BYTE> whole = ReadBytes(path);
    // Chunk boundaries from the independent reader.
    const std::string walk = RunCommand(Fixtures() + "walk '" + path + "'");
    std::vector<size_t> cuts;
    for (size_t at = walk.find("\"offset\": "); at != std::string::npos; at = walk.find("\"offset\": ", at + 1))
    {
        const size_t offset = std::stoul(walk.substr(at + 10));
        for (size_t d : {0, 4, 8, 9})
            cuts.push_back(offset + d);
    }
    for (size_t n = 0; n < whole.size(); n += 37)
        cuts.push_back(n);
    ASSERT_GT(cuts.size(), 40u);
    for (size_t cut : cuts)
    {
        if (cut >= whole.size())
            continue;
        CProjectFileData project;
        std::string error;
        const bool ok = LoadProjectBytes(whole.data(), cut, nullptr, project, error);
        EXPECT_FALSE(ok) << "cut at " << cut;
        EXPECT_FALSE(error.empty()) << "cut at " << cut;
    }
    // Every chunk's size made huge, one at a time.
    for (size_t at = walk.find("\"offset\": "); at != std::string::npos; at = walk.find("\"offset\": ", at + 1))
    {
        const size_t offset = std::stoul(walk.substr(at + 10));
        std::vector<BYTE> damaged = whole;
        damaged[offset + 4] = 0xF0, damaged[offset + 5] = 0xFF, damaged[offset + 6] = 0xFF, damaged[offset + 7] = 0x7F;
        CProjectFileData project;
        std::string error;
        EXPECT_FALSE(LoadProjectBytes(damaged.data(), damaged.size(), nullptr, project, error)) << offset;
        EXPECT_FALSE(error.empty());
    }
}

TEST(ProjectFile, EffectRecordsOfEveryLayoutAreBounded)
{
    std::vector<BYTE> v10 = MakeEffectRecord(CEffectRecordInfo{}, {1, 2, 3});
    CEffectRecordInfo info;
    std::string why;
    ASSERT_TRUE(ParseEffectRecord(v10, info, why));
    EXPECT_EQ(info.settingsOffset, 464u);
    EXPECT_EQ(info.settingsLength, 3u);
    // A settings length past the chunk.
    v10[460] = 0xFF;
    EXPECT_FALSE(ParseEffectRecord(v10, info, why));
    // Version 1.0: settings length at 48, settings from 52.
    std::vector<BYTE> v1(56, 0);
    const double one = 1.0;
    std::memcpy(v1.data(), &one, 8);
    v1[48] = 4;
    ASSERT_TRUE(ParseEffectRecord(v1, info, why)) << why;
    EXPECT_EQ(info.settingsOffset, 52u);
    v1[48] = 5;
    EXPECT_FALSE(ParseEffectRecord(v1, info, why));
    // Version 5.0: head of 204 bytes.
    std::vector<BYTE> v5(204, 0);
    const double five = 5.0;
    std::memcpy(v5.data(), &five, 8);
    ASSERT_TRUE(ParseEffectRecord(v5, info, why)) << why;
    EXPECT_EQ(info.settingsOffset, 204u);
    v5.resize(150);
    EXPECT_FALSE(ParseEffectRecord(v5, info, why));
}

namespace
{
// A track whose record is followed by chunks of its own: it reads them after
// its record and writes them back after it.
class TrackWithOwnChunks : public SaveLoad
{
public:
    TrackWithOwnChunks(int ownChunks, bool seekAfterLast) : m_own(ownChunks), m_seekAfterLast(seekAfterLast) {}
    bool Save(CRIFF* riff) override
    {
        for (const CRawChunk& c : m_chunks)
            if (riff->WriteSubChunk(c.id, c.data.data(), static_cast<DWORD>(c.data.size())) == 0)
                return false;
        return true;
    }
    bool Load(CRIFF* riff) override
    {
        for (int i = 0; i <= m_own; ++i)
        {
            if (i > 0 && riff->SeekToNextChunk() == 0)
                return false;
            _subChunk c;
            riff->GetCurrentChunkInfo(nullptr, &c);
            CRawChunk chunk;
            chunk.id = c.chunkID;
            chunk.data.assign(c.chunkSize, 0);
            if (c.chunkSize != 0 &&
                riff->ReadCurrentSubChunk(chunk.data.data(), static_cast<int>(c.chunkSize)) != static_cast<int>(c.chunkSize))
                return false;
            m_chunks.push_back(std::move(chunk));
        }
        if (m_seekAfterLast)
            riff->SeekToNextChunk();
        return true;
    }
    std::vector<CRawChunk> m_chunks;

private:
    int m_own;
    bool m_seekAfterLast;
};

class OwnChunksFactory : public IProjectTrackFactory
{
public:
    OwnChunksFactory(DWORD id, int own, bool seek) : m_id(id), m_own(own), m_seek(seek) {}
    SaveLoad* CreateTrackForChunk(unsigned id) override
    {
        return id == m_id ? new TrackWithOwnChunks(m_own, m_seek) : nullptr;
    }

private:
    DWORD m_id;
    int m_own;
    bool m_seek;
};
} // namespace

TEST(ProjectFile, ChunksATrackReadAsItsOwnAreNotKeptOrWrittenTwice)
{
    TempDir dir;
    const DWORD audio = MakeChunkID('T', 'r', 'k', 'A');
    // 2.0: TrkA ZZZZ TrkM LIST MSTA, then trailing chunks; 1.0: MSTA is the file's last chunk.
    struct Case
    {
        const char* version;
        DWORD id;
        int own;
        bool seekAfterLast;
        size_t entries;
    } cases[] = {
        {"2.0", audio, 1, true, 4},   // reader left on the next track's record
        {"2.0", audio, 1, false, 4},  // reader left on its last chunk
        {"2.0", audio, 0, true, 5},   // record only: the unknown chunk stays the project's
        {"1.0", FOURCC_MASTER_TRACK, 0, true, 5},
        {"1.0", FOURCC_MASTER_TRACK, 0, false, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.version) + " own " + std::to_string(c.own) + (c.seekAfterLast ? " seek" : ""));
        const std::string fixture = WriteFixture(dir, c.version);
        OwnChunksFactory factory(c.id, c.own, c.seekAfterLast);
        CProjectFileData project;
        std::string error;
        ASSERT_TRUE(LoadProjectFile(fixture, &factory, project, error)) << error;
        ASSERT_EQ(project.tracks.size(), c.entries);
        size_t owned = 0;
        for (const CProjectTrackEntry& e : project.tracks)
            if (e.track)
                owned += static_cast<TrackWithOwnChunks*>(e.track.get())->m_chunks.size();
        EXPECT_EQ(owned, static_cast<size_t>(c.own) + 1);
        EXPECT_EQ(project.tracks.back().chunkID, FOURCC_MASTER_TRACK);

        // Written back, the file walks as the one read (each chunk once).
        const std::string saved = dir / "own.plv10";
        ASSERT_TRUE(SaveProjectFile(saved, project, error)) << error;
        CProjectFileData plainA, plainB;
        ASSERT_TRUE(LoadProjectFile(saved, nullptr, plainA, error)) << error;
        ASSERT_TRUE(LoadProjectFile(fixture, nullptr, plainB, error)) << error;
        ASSERT_EQ(plainA.tracks.size(), plainB.tracks.size());
        for (size_t i = 0; i < plainA.tracks.size(); ++i)
        {
            EXPECT_EQ(plainA.tracks[i].chunkID, plainB.tracks[i].chunkID);
            EXPECT_EQ(plainA.tracks[i].raw.data, plainB.tracks[i].raw.data);
        }
        EXPECT_EQ(plainA.trailing.size(), plainB.trailing.size());
    }
}
