// The program's model over a real project on the null device: a project made
// here (three audio tracks with clips of sox-made files, a MIDI track,
// markers and a loop) is saved, walked by the project tests' independent
// reader, loaded back as real tracks of their kinds and saved to the same
// bytes; edits through the editor and their undo, list edits, and a new
// project.
#include "ProgramModelTestSupport.h"

#include "CAllTracks.h"
#include "CAudioClip.h"
#include "CAudioTrack.h"
#include "CMIDITrack.h"
#include "CProject.h"
#include "ProjectFile.h"
#include "ProjectEditor.h"
#include "RulerMarkers.h"
#include "TrackServices.h"
#include "AudioTrackServices.h"
#include "TransportServices.h"

#include "tonehub/mixer/CPCMMixer.h"
#include "utilities/CUndoMgr.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;
using modeltest::Bytes;

namespace
{
using modeltest::Run;

// The top-level chunk identifiers of a saved project, read by the independent reader.
std::vector<std::string> ChunkIDs(const std::string& path, juce::var* header = nullptr)
{
    const juce::var walked =
        juce::JSON::parse(juce::String(Run("python3 '" PV_PROJECT_FIXTURES "' walk '" + path + "'")));
    std::vector<std::string> ids;
    if (const juce::Array<juce::var>* chunks = walked["chunks"].getArray())
        for (const juce::var& c : *chunks)
            ids.push_back(c["id"].toString().toStdString());
    if (header != nullptr)
        *header = walked["header"];
    return ids;
}

std::vector<std::string> TrackChunks(const std::vector<std::string>& ids)
{
    std::vector<std::string> tracks;
    for (const std::string& id : ids)
        if (id == "TrkA" || id == "TrkM" || id == "FXSD" || id == "FSMD" || id == "MSTA" || id == "OPTA")
            tracks.push_back(id);
    return tracks;
}

// The kinds of the listed tracks, in list order.
std::vector<int> Kinds(CAllTracks& list)
{
    std::vector<int> kinds;
    for (int i = 0; i < list.GetTrackCount(); ++i)
        kinds.push_back(list.GetTrackAtIndex(i)->GetKind());
    return kinds;
}

class ProgramModelTest : public modeltest::ModelFixture
{
};
} // namespace

TEST_F(ProgramModelTest, TheModelIsTheTracksEnvironment)
{
    EXPECT_EQ(model.get(), CProgramModel::Current());
    EXPECT_EQ(project.get(), Tracks().project);
    EXPECT_EQ(&undo, Tracks().undo);
    EXPECT_EQ(&model->AllTracks().AsTrackList(), Tracks().trackList);
    EXPECT_NE(nullptr, Tracks().projectServices);
    EXPECT_NE(nullptr, Tracks().trackGroups);
    EXPECT_NE(nullptr, AudioTracks().project);
    EXPECT_NE(nullptr, AutomationLaneFactory());
    model.reset();
    EXPECT_EQ(nullptr, CProgramModel::Current());
    EXPECT_EQ(nullptr, Tracks().trackList);
    EXPECT_EQ(nullptr, AudioTracks().project);
}

TEST_F(ProgramModelTest, AProjectLoadsAsRealTracksAndSavesToTheSameBytes)
{
    MakeProject();
    const std::string made = Save("Made.plv10");

    juce::var header;
    const std::vector<std::string> ids = ChunkIDs(made, &header);
    EXPECT_EQ((std::vector<std::string>{"TrkA", "TrkA", "TrkA", "TrkM"}), TrackChunks(ids));
    EXPECT_EQ(3, static_cast<int>(header["audio"]));
    EXPECT_EQ(1, static_cast<int>(header["midi"]));

    // What the program writes after opening a project is what it opens again.
    model->NewProject();
    ASSERT_EQ(0, model->AllTracks().GetTrackCount());
    Load(made);
    const std::string first = Save("Song.plv10");
    EXPECT_EQ(ids, ChunkIDs(first));
    Load(first);

    CAllTracks& list = model->AllTracks();
    ASSERT_EQ((std::vector<int>{kTrackAudio, kTrackAudio, kTrackAudio, kTrackMIDI}), Kinds(list));
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NE(nullptr, dynamic_cast<CAudioTrack*>(list.GetTrackAtIndex(i)));
        CAudioClip* clip = FirstClipOf(i);
        ASSERT_NE(nullptr, clip);
        EXPECT_EQ(fs::path(waves[static_cast<std::size_t>(i)]).filename(), fs::path(clip->GetFilePath()).filename());
        EXPECT_NEAR(1000.0 * (i + 1), clip->GetStartTime(false), 0.5);
    }
    EXPECT_NE(nullptr, dynamic_cast<CMIDITrack*>(list.GetTrackAtIndex(3)));
    EXPECT_EQ((std::vector<std::string>{"", "Verse", "Chorus"}), project->MarkerNames());
    EXPECT_TRUE(model->LoopRange().IsShown());
    EXPECT_DOUBLE_EQ(2000.0, model->LoopRange().GetStart());
    EXPECT_DOUBLE_EQ(6000.0, model->LoopRange().GetEnd());
    EXPECT_EQ(4, project->GetNumTracks());
    EXPECT_EQ(3, project->NumTracksOfKind(kTrackAudio));

    const std::string second = Save("Song again.plv10");
    EXPECT_EQ(Bytes(first), Bytes(second));
}

TEST_F(ProgramModelTest, AnEditAndItsUndoSaveTheBytesOfBefore)
{
    MakeProject();
    const std::string made = Save("Made.plv10");
    // Opened with no other project open, the tracks keep the ids of the file.
    model->NewProject();
    Load(made);

    CAudioClip* clip = FirstClipOf(1);
    ASSERT_NE(nullptr, clip);
    const double start = clip->GetStartTime(false);
    CProjectEditor& editor = model->Editor();
    // The selection is stored in the file and is not an edit of its own.
    editor.SelectClip(clip, true);
    const std::string before = Save("Before.plv10");
    editor.MoveClips(500, 0, false);
    EXPECT_NEAR(start + 500.0, clip->GetStartTime(false), 0.5);
    const std::string moved = Save("Moved.plv10");
    EXPECT_NE(Bytes(before), Bytes(moved)) << "the move reaches the file";

    undo.Undo();
    EXPECT_NEAR(start, clip->GetStartTime(false), 0.5);
    const std::string undone = Save("Undone.plv10");
    EXPECT_EQ(Bytes(before), Bytes(undone));
}

TEST_F(ProgramModelTest, ListEditsReachTheSavedFile)
{
    struct Case
    {
        const char* name;
        void (*edit)(CProgramModel&);
        std::vector<std::string> tracks;
    };
    const Case cases[] = {
        {"the MIDI track moved to the top",
         [](CProgramModel& m) { m.AllTracks().MoveTrack(m.AllTracks().GetTrackAtIndex(3), 0, false); },
         {"TrkM", "TrkA", "TrkA", "TrkA"}},
        {"the second audio track deleted", [](CProgramModel& m) { m.AllTracks().RemoveTrack(1, false); },
         {"TrkA", "TrkA", "TrkM"}},
        {"a MIDI track added at the end", [](CProgramModel& m) { m.Editor().AddMIDITrack(4, false); },
         {"TrkA", "TrkA", "TrkA", "TrkM", "TrkM"}},
    };
    MakeProject();
    const std::string made = Save("Song.plv10");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Load(made);
        c.edit(*model);
        const std::string saved = Save("Edited.plv10");
        EXPECT_EQ(c.tracks, TrackChunks(ChunkIDs(saved)));
        // The file loads back with the list as it was edited.
        const std::vector<int> edited = Kinds(model->AllTracks());
        Load(saved);
        EXPECT_EQ(edited, Kinds(model->AllTracks()));
    }
}

TEST_F(ProgramModelTest, ANewProjectEmptiesTheListAndTheRuler)
{
    MakeProject();
    Save("Song.plv10");
    ASSERT_EQ(4, model->AllTracks().GetTrackCount());
    model->NewProject();
    EXPECT_EQ(0, model->AllTracks().GetTrackCount());
    EXPECT_EQ(0, project->GetNumTracks());
    EXPECT_EQ((std::vector<std::string>{""}), project->MarkerNames());
    EXPECT_FALSE(model->LoopRange().IsShown());
    // The empty project saves without tracks.
    EXPECT_TRUE(TrackChunks(ChunkIDs(Save("Empty.plv10"))).empty());
}

TEST_F(ProgramModelTest, AFailedLoadLeavesTheOpenProjectsTracks)
{
    MakeProject();
    const std::string made = Save("Made.plv10");
    Load(made);
    const std::string opened = Save("Song.plv10");
    const std::string broken = (dir / "Broken.plv10").string();
    {
        std::vector<char> bytes = Bytes(made);
        bytes.resize(bytes.size() / 2);
        std::ofstream out(broken, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::string error;
    EXPECT_FALSE(model->LoadProject(broken, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ((std::vector<int>{kTrackAudio, kTrackAudio, kTrackAudio, kTrackMIDI}), Kinds(model->AllTracks()));
    EXPECT_FALSE(Tracks().projectServices->IsLoading());
    EXPECT_EQ(Bytes(opened), Bytes(Save("Still.plv10")));
}

TEST_F(ProgramModelTest, RecordingRangesAreTheShownLoopAndPunch)
{
    struct Case
    {
        const char* name;
        bool shown;
        double start, end;
        bool answers;
    };
    const Case cases[] = {
        {"shown", true, 1000.0, 3000.0, true},
        {"hidden", false, 1000.0, 3000.0, false},
        {"empty", true, 2000.0, 2000.0, false},
        {"reversed", true, 3000.0, 1000.0, false},
    };
    ITrackProjectServices& services = *Tracks().projectServices;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (transport::SectionRange* range : {&model->LoopRange(), &model->PunchRange()})
        {
            range->SetRange(c.start, c.end);
            range->Show(c.shown);
        }
        double start = -1.0, end = -1.0;
        EXPECT_EQ(c.answers, services.GetLoopRecording(start, end));
        if (c.answers)
            EXPECT_EQ(std::make_pair(c.start, c.end), std::make_pair(start, end));
        start = end = -1.0;
        EXPECT_EQ(c.answers, services.GetPunchRegion(start, end));
        if (c.answers)
            EXPECT_EQ(std::make_pair(c.start, c.end), std::make_pair(start, end));
    }
    // A loop moved in the program is what the next save stores.
    model->LoopRange().SetRange(1500.0, 4500.0);
    model->LoopRange().Show(true);
    const std::string saved = Save("Ranges.plv10");
    model->NewProject();
    Load(saved);
    EXPECT_TRUE(model->LoopRange().IsShown());
    EXPECT_DOUBLE_EQ(1500.0, model->LoopRange().GetStart());
    EXPECT_DOUBLE_EQ(4500.0, model->LoopRange().GetEnd());
}
