// A track's MIDI input taken from another track survives save and load: the
// file names the source by its list index, the load gives the engine track its
// reader again, and a name that is no MIDI track is dropped.
#include "ProgramModelTestSupport.h"

#include "CAllTracks.h"
#include "CPCMAudTrack.h"
#include "ProjectEditor.h"

#include "tonehub/mixer/CPCMTrack.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using modeltest::Run;

// Where a track chunk's stored MIDI source sits, read by the independent reader.
struct StoredSource
{
    std::string id;
    std::int64_t fileOffset; // of the chunk's body
    bool flagged;
    std::int32_t index;
};

// The MIDI source fields of every "TrkA" and "TrkM" chunk, in file order.
std::vector<StoredSource> StoredSources(const std::string& path)
{
    const juce::var walked =
        juce::JSON::parse(juce::String(Run("python3 '" PV_PROJECT_FIXTURES "' walk '" + path + "'")));
    std::vector<StoredSource> out;
    if (const juce::Array<juce::var>* chunks = walked["chunks"].getArray())
        for (const juce::var& c : *chunks)
        {
            const std::string id = c["id"].toString().toStdString();
            const int at = id == "TrkA" ? 964 : id == "TrkM" ? 2092 : -1;
            if (at < 0)
                continue;
            juce::MemoryBlock body;
            body.loadFromHexString(c["hex"].toString());
            if (body.getSize() < static_cast<size_t>(at + 8))
                continue;
            const auto* b = static_cast<const std::uint8_t*>(body.getData());
            std::int32_t index = 0;
            for (int i = 3; i >= 0; --i)
                index = static_cast<std::int32_t>((static_cast<std::uint32_t>(index) << 8) | b[at + 4 + i]);
            out.push_back({id, c["offset"].toString().getLargeIntValue() + 8 + at, b[at] != 0, index});
        }
    return out;
}

void PatchIndex(const std::string& path, std::int64_t flagOffset, std::int32_t index)
{
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(flagOffset + 4);
    const auto u = static_cast<std::uint32_t>(index);
    const char bytes[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                           static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF)};
    f.write(bytes, 4);
    ASSERT_TRUE(f.good());
}

class ProgramLoadedTracksTest : public modeltest::ModelFixture
{
protected:
    CPCMAudTrack* At(int index) { return dynamic_cast<CPCMAudTrack*>(model->AllTracks().GetTrackAtIndex(index)); }

    // The engine track a track's engine reads MIDI from (null: none).
    static CPCMTrack* EngineInput(CPCMAudTrack* t) { return t->GetEngineTrack()->GetMidiInputTrack(); }

    // Three audio tracks, a MIDI track at 3 and a second MIDI track at 4; audio
    // track 0 and the MIDI track 4 read the MIDI track 3.
    void MakeRouted()
    {
        MakeProject();
        ASSERT_NE(nullptr, model->Editor().AddMIDITrack(4, false));
        ASSERT_EQ(kTrackMIDI, At(3)->GetKind());
        ASSERT_EQ(kTrackMIDI, At(4)->GetKind());
        At(0)->SetMIDIInput(At(3), false);
        At(4)->SetMIDIInput(At(3), false);
        ASSERT_EQ(At(3)->GetEngineTrack(), EngineInput(At(0)));
    }
};
} // namespace

TEST_F(ProgramLoadedTracksTest, AMidiInputSurvivesSaveAndLoadInTheFileAndTheEngine)
{
    MakeRouted();
    const std::string made = Save("Routed.plv10");
    const std::vector<StoredSource> stored = StoredSources(made);
    ASSERT_EQ(5u, stored.size());
    // The file names the source by its place in the list; unrouted tracks name none.
    const bool flagged[] = {true, false, false, false, true};
    for (std::size_t i = 0; i < stored.size(); ++i)
    {
        SCOPED_TRACE(stored[i].id + " " + std::to_string(i));
        EXPECT_EQ(flagged[i], stored[i].flagged);
        if (flagged[i])
            EXPECT_EQ(3, stored[i].index);
    }

    // Loaded, saved, loaded and saved again: the routing holds and the bytes stay.
    std::vector<char> previous;
    for (const char* name : {"First.plv10", "Second.plv10"})
    {
        SCOPED_TRACE(name);
        model->NewProject();
        Load(previous.empty() ? made : (dir / "First.plv10").string());
        for (int i = 0; i < 5; ++i)
        {
            SCOPED_TRACE(i);
            CPCMAudTrack* source = i == 0 || i == 4 ? At(3) : nullptr;
            EXPECT_EQ(source, At(i)->midiInputTrack);
            EXPECT_EQ(source != nullptr ? source->GetEngineTrack() : nullptr, EngineInput(At(i)));
        }
        const std::vector<char> bytes = modeltest::Bytes(Save(name));
        if (!previous.empty())
            EXPECT_EQ(previous, bytes);
        previous = bytes;
    }
}

TEST_F(ProgramLoadedTracksTest, TheLoadedRoutingIsTheUndoBaseline)
{
    MakeRouted();
    const std::string made = Save("Routed.plv10");
    model->NewProject();
    Load(made);
    // An audio track and a MIDI track reading the MIDI track.
    for (const int index : {0, 4})
    {
        SCOPED_TRACE(index);
        CPCMAudTrack* reader = At(index);
        reader->SetMIDIInput(nullptr, true);
        ASSERT_EQ(nullptr, EngineInput(reader));
        undo.Undo();
        EXPECT_EQ(At(3), reader->midiInputTrack);
        EXPECT_EQ(At(3)->GetEngineTrack(), EngineInput(reader));
        undo.Redo();
        EXPECT_EQ(nullptr, reader->midiInputTrack);
        EXPECT_EQ(nullptr, EngineInput(reader));
    }
}

TEST_F(ProgramLoadedTracksTest, AStoredIndexThatNamesNoMidiTrackGivesNoInput)
{
    MakeRouted();
    const std::string made = Save("Routed.plv10");
    const std::vector<StoredSource> stored = StoredSources(made);
    ASSERT_EQ(5u, stored.size());
    // An audio track, the track itself, past the end of the list, negative.
    for (const std::int32_t index : {1, 4, 9, -7})
    {
        SCOPED_TRACE(index);
        const std::string path = (dir / ("Patched " + std::to_string(index) + ".plv10")).string();
        std::filesystem::copy_file(made, path, std::filesystem::copy_options::overwrite_existing);
        PatchIndex(path, stored[4].fileOffset, index);
        model->NewProject();
        Load(path);
        ASSERT_EQ(5, model->AllTracks().GetTrackCount());
        EXPECT_EQ(nullptr, At(4)->midiInputTrack);
        EXPECT_EQ(nullptr, EngineInput(At(4)));
        // The other track's routing is untouched.
        EXPECT_EQ(At(3)->GetEngineTrack(), EngineInput(At(0)));
    }
}
