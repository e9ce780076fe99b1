// The 'ClpM' list of a MIDI clip against the independent Python writer and
// reader: fields at each version gate, the position after a failure, drum
// voices, truncated files.
#include "CMIDIClip.h"
#include "ClipTestSupport.h"
#include "MidiClipTestSupport.h"

#include "ByteStreams.h"
#include "fileutil/CRIFF.h"
#include "fileutil/CRefObj.h"
#include "tonehub/midi/CMidiSound.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace clipstest;
using miditest::HeldClip;

namespace
{
constexpr DWORD kTailChunk = MakeChunkID('E', 'n', 'v', 'x');

struct LoadResult
{
    bool loaded = false;
    DWORD chunkAfter = 0;
};

// Loads the first clip list of the bytes into the clip; reports the chunk the
// reader stands on afterwards.
LoadResult LoadInto(CMIDIClip& clip, const std::vector<unsigned char>& bytes)
{
    LoadResult result;
    auto* stream = new CByteViewStream(bytes.data(), bytes.size());
    CRIFF riff;
    _chunkInfo info{};
    if (riff.Open(stream, &info) != 0)
    {
        result.loaded = clip.Load(&riff);
        _chunkInfo master{};
        _subChunk current{};
        riff.GetCurrentChunkInfo(&master, &current);
        result.chunkAfter = current.chunkID;
    }
    riff.Close();
    DeleteRefObject(&stream);
    return result;
}

std::vector<unsigned char> Fixture(const miditest::TempDir& dir, const std::string& json)
{
    const std::string path = dir / "fixture.riff";
    int status = 0;
    miditest::RunCommand(miditest::FixtureScript() + " write '" + path + "' '" + json + "'", &status);
    EXPECT_EQ(status, 0) << json;
    return miditest::ReadBytes(path);
}

// Saves the clip, then a tail chunk, into a RIFF file; the reader's JSON.
std::string SaveAndRead(const miditest::TempDir& dir, CMIDIClip& clip, bool* saved)
{
    auto* stream = new CByteVectorStream();
    stream->SetWriteMode(1);
    {
        CRIFF writer;
        writer.Create(stream, MakeChunkID('P', 'T', 'S', 'T'));
        *saved = clip.Save(&writer);
        const char tail[2] = {1, 2};
        writer.WriteSubChunk(kTailChunk, tail, sizeof tail);
        writer.Close();
    }
    const std::string path = dir / "saved.riff";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(stream->bytes.data()), static_cast<std::streamsize>(stream->bytes.size()));
    }
    DeleteRefObject(&stream);
    return miditest::RunCommand(miditest::FixtureScript() + " read '" + path + "'");
}
} // namespace

TEST(MidiClipChunk, SavedListReadsBackInTheIndependentReader)
{
    ScopedClipEnvironment env;
    miditest::TempDir dir;
    HeldClip clip;
    clip->GetSound()->SetMediaLength(4000.0);
    clip->GetSound()->SetLoopEnd(4000.0);
    clip->GetSound()->SetVirtualLength(4000.0, 1, 0);
    clip->GetSound()->AddMidiNote(60, 0, 100, 64, 0.0, 500.0, -1);
    clip->SetName("Bass line", false);
    clip->snapLevel = 6;
    clip->editorViewMode = 1;
    clip->pianoRollSetting = 2;
    clip->colourIndex = 12;
    clip->useTrackColour = false;
    clip->loop = false;
    clip->viewB.large.value[3] = 4.5;
    clip->viewC.small.flag = 1;
    clip->GetVoices()->AddVoice(42, -1, false);
    clip->GetVoices()->AddVoice(36, -1, false);
    bool saved = false;
    const std::string json = SaveAndRead(dir, *clip.clip, &saved);
    EXPECT_TRUE(saved);
    for (const char* expected :
         {"\"cpmdSize\": 664", "\"version\": 10.0", "\"name\": \"Bass line\"", "\"snapLevel\": 6",
          "\"editorViewMode\": 1", "\"pianoRollSetting\": 2", "\"colourIndex\": 12", "\"useTrackColour\": 0",
          "\"playOnce\": 1", "\"perfLoop\": 0", "\"viewBLarge\": [0, 1.0, 1.0, 0.0, 4.5]",
          "\"viewCSmall\": [1, 0.0, 0.0]", "\"voiceCount\": 2", "\"voices\": [42, 36]", "\"gapsZero\": true",
          "\"soundChunks\": [\"ClhM\", \"CleM\"]", "\"afterList\": [\"Envx\"]", "\"trackIndex\": 0"})
        EXPECT_NE(json.find(expected), std::string::npos) << expected << "\n" << json;
}

TEST(MidiClipChunk, SaveThenLoadKeepsTheClip)
{
    ScopedClipEnvironment env;
    miditest::TempDir dir;
    HeldClip clip;
    clip->GetSound()->SetMediaLength(4000.0);
    clip->GetSound()->SetLoopEnd(4000.0);
    clip->GetSound()->SetVirtualLength(3000.0, 1, 0);
    clip->GetSound()->AddMidiNote(62, 0, 100, 64, 250.0, 500.0, -1);
    clip->SetName("Keys", false);
    clip->SetKey(9, false);
    clip->SetMinorKey(true, false);
    clip->viewC.large.value[0] = 2.0;
    bool saved = false;
    SaveAndRead(dir, *clip.clip, &saved);
    ASSERT_TRUE(saved);
    const std::vector<unsigned char> bytes = miditest::ReadBytes(dir / "saved.riff");

    HeldClip loaded;
    const LoadResult result = LoadInto(*loaded.clip, bytes);
    EXPECT_TRUE(result.loaded);
    EXPECT_EQ(result.chunkAfter, kTailChunk);
    EXPECT_STREQ(loaded->GetClipName(), "Keys");
    EXPECT_EQ(loaded->GetKey(), 9);
    EXPECT_TRUE(loaded->IsMinorKey());
    EXPECT_EQ(loaded->GetSharps(), 0); // A minor
    EXPECT_DOUBLE_EQ(loaded->GetLength(), 3000.0);
    EXPECT_EQ(loaded->GetNumNotes(), 1);
    EXPECT_DOUBLE_EQ(loaded->viewC.large.value[0], 2.0);
}

TEST(MidiClipChunk, VersionGates)
{
    ScopedClipEnvironment env;
    miditest::TempDir dir;
    const std::string later =
        R"("placement":1,"snapLevel":7,"scale":4,"editorViewMode":2,"colourIndex":12,"useTrackColour":0,)"
        R"("pianoRollSetting":3,"playOnce":1,"perfSnapInterval":6,"viewALarge":[1,2,3,4,5],)"
        R"("viewASmall":[1,6,7],"viewCSmall":[1,8,9])";
    {
        // 6.9: none of the later fields.
        HeldClip clip;
        const LoadResult r = LoadInto(*clip.clip, Fixture(dir, R"({"version":6.9,"name":"Old",)" + later + "}"));
        EXPECT_TRUE(r.loaded);
        EXPECT_STREQ(clip->GetClipName(), "Old");
        EXPECT_EQ(clip->snapLevel, 11);
        EXPECT_EQ(clip->editorViewMode, 0);
        EXPECT_EQ(clip->GetMusicalScale(), 0);
        EXPECT_TRUE(clip->loop);
        EXPECT_EQ(clip->snapInterval, 10);
        EXPECT_EQ(clip->colourIndex, 9);
        EXPECT_EQ(clip->pianoRollSetting, 0);
        EXPECT_DOUBLE_EQ(clip->editorViewA.factorA, 0.0);
    }
    {
        // 9.0: large blocks, no small blocks, the clip's colour.
        HeldClip clip;
        const LoadResult r = LoadInto(*clip.clip, Fixture(dir, R"({"version":9.0,)" + later + "}"));
        EXPECT_TRUE(r.loaded);
        EXPECT_EQ(clip->snapLevel, 7);
        EXPECT_EQ(clip->GetMusicalScale(), 4);
        EXPECT_FALSE(clip->loop);
        EXPECT_EQ(clip->snapInterval, 6);
        EXPECT_DOUBLE_EQ(clip->editorViewA.factorA, 2.0);
        EXPECT_DOUBLE_EQ(clip->editorViewB.valueA, 0.0);
        EXPECT_EQ(clip->colourIndex, 9);
        EXPECT_TRUE(clip->useTrackColour);
    }
    {
        // 10.0: everything.
        HeldClip clip;
        const LoadResult r = LoadInto(*clip.clip, Fixture(dir, R"({"version":10.0,)" + later + "}"));
        EXPECT_TRUE(r.loaded);
        EXPECT_DOUBLE_EQ(clip->editorViewB.valueA, 6.0);
        EXPECT_DOUBLE_EQ(clip->viewC.small.value[1], 9.0);
        EXPECT_EQ(clip->colourIndex, 12);
        EXPECT_FALSE(clip->useTrackColour);
        EXPECT_EQ(clip->pianoRollSetting, 3);
    }
}

TEST(MidiClipChunk, StoredVoicesSkipBadAndRepeatedNotes)
{
    ScopedClipEnvironment env;
    miditest::TempDir dir;
    HeldClip clip;
    const LoadResult r = LoadInto(*clip.clip, Fixture(dir, R"({"voices":[-1,128,38,38,42,36]})"));
    EXPECT_TRUE(r.loaded);
    ASSERT_EQ(clip->GetVoices()->NumShown(), 3);
    EXPECT_EQ(clip->GetVoices()->ShownNoteAt(0), 38);
    EXPECT_EQ(clip->GetVoices()->ShownNoteAt(1), 42);
    EXPECT_EQ(clip->GetVoices()->ShownNoteAt(2), 36);

    // A count that does not match the data shows nothing.
    HeldClip mismatch;
    LoadInto(*mismatch.clip, Fixture(dir, R"({"voices":[36,38],"voiceCount":5})"));
    EXPECT_EQ(mismatch->GetVoices()->NumShown(), 0);
}

TEST(MidiClipChunk, AFailedLoadLeavesTheReaderAfterTheList)
{
    ScopedClipEnvironment env;
    miditest::TempDir dir;
    const char* const cases[] = {
        R"({"cpmdSize":600,"tail":[{"tag":"Envx","hex":"00"}]})",   // record of another size
        R"({"cpmdSize":700,"tail":[{"tag":"Envx","hex":"00"}]})",
        R"({"cpmdSize":664,"tail":[{"tag":"Envx","hex":"00"}]})",    // the good case for comparison
    };
    for (int i = 0; i < 3; ++i)
    {
        HeldClip clip;
        const LoadResult r = LoadInto(*clip.clip, Fixture(dir, cases[i]));
        EXPECT_EQ(r.loaded, i == 2) << cases[i];
        EXPECT_EQ(r.chunkAfter, kTailChunk) << cases[i];
    }
}

TEST(MidiClipChunk, TruncatedFilesNeverCrash)
{
    ScopedClipEnvironment env;
    miditest::TempDir dir;
    const std::vector<unsigned char> whole =
        Fixture(dir, R"({"name":"Cut","voices":[36,38],"events":[[0.0,6569104],[500.0,4209792]]})");
    ASSERT_GT(whole.size(), 100u);
    for (size_t size = 0; size < whole.size(); size += 7)
    {
        std::vector<unsigned char> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        HeldClip clip;
        const LoadResult r = LoadInto(*clip.clip, cut);
        (void)r;
    }
    HeldClip full;
    EXPECT_TRUE(LoadInto(*full.clip, whole).loaded);
    EXPECT_EQ(full->GetNumNotes(), 1);
}
