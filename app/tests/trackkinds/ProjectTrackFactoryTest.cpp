// A project file holding tracks of several kinds loads through the track
// factory into objects of those kinds, each reading its own chunks, and is
// written back byte for byte.
#include "MixTrackTestSupport.h"

#include "CAudioTrack.h"
#include "CMIDITrack.h"
#include "FXSendTrack.h"
#include "MasterTrack.h"
#include "ProjectFile.h"
#include "ProjectFileIO.h"
#include "ProjectTrackFactory.h"
#include "SubMixTrack.h"

#include <gtest/gtest.h>

namespace
{
template <typename T>
T* Add(mixkinds::MixWorld& w, CProjectFileData& project, DWORD id, const char* name)
{
    auto* track = new T();
    track->SetMixerTrack(std::make_unique<mixkinds::EngineStrip>(*track));
    w.project.list.AddTrack(track, false);
    if (name != nullptr)
        track->SetName(name, false);
    CProjectTrackEntry entry;
    entry.chunkID = id;
    entry.track.reset(track);
    project.tracks.push_back(std::move(entry));
    return track;
}
} // namespace

TEST(ProjectTrackFactory, TracksOfEachKindLoadAsThatKindAndSaveTheSameBytes)
{
    mixkinds::MixWorld w;
    std::vector<BYTE> first;
    {
        CProjectFileData project;
        CAudioTrack* audio = Add<CAudioTrack>(w, project, MakeChunkID('T', 'r', 'k', 'A'), "Guitar");
        audio->ToggleMute();
        audio->SetGain(0.8, false);
        audio->SetPreampActive(true, false);
        Add<CMIDITrack>(w, project, MakeChunkID('T', 'r', 'k', 'M'), "Keys");
        Add<CFXSendTrack>(w, project, FOURCC_FXSEND_TRACK, "Hall");
        Add<CSubMixTrack>(w, project, FOURCC_SUBMIX_TRACK, "Drums");
        Add<CMasterTrack>(w, project, FOURCC_MASTER_TRACK, nullptr); // its name is the program's own
        std::string error;
        ASSERT_TRUE(SerializeProject(project, first, error)) << error;
        for (const CProjectTrackEntry& e : project.tracks)
            std::erase(w.project.list.tracks, static_cast<CTrack*>(e.track.get()));
    }

    // The engine's send buses come before the tracks that show them.
    w.mixer->AddFXSend();
    ProjectTrackFactory factory;
    CProjectFileData loaded;
    std::string error;
    ASSERT_TRUE(LoadProjectBytes(first.data(), first.size(), &factory, loaded, error)) << error;
    EXPECT_FALSE(loaded.partialLoad);
    // Every chunk of a track went to its track: no bytes kept beside them.
    ASSERT_EQ(loaded.tracks.size(), 5u);
    for (const CProjectTrackEntry& e : loaded.tracks)
        EXPECT_TRUE(e.track != nullptr) << TrackKindName(e.chunkID);
    auto* audio = dynamic_cast<CAudioTrack*>(loaded.tracks[0].track.get());
    ASSERT_NE(audio, nullptr);
    EXPECT_STREQ(audio->name, "Guitar");
    EXPECT_TRUE(audio->IsMute());
    // The strip's values without a mixer view showing the track.
    EXPECT_NEAR(audio->GetGain(), 0.8, 1e-6);
    EXPECT_TRUE(audio->IsPreampActive());
    auto* midi = dynamic_cast<CMIDITrack*>(loaded.tracks[1].track.get());
    ASSERT_NE(midi, nullptr);
    EXPECT_STREQ(midi->name, "Keys");
    EXPECT_NE(dynamic_cast<CFXSendTrack*>(loaded.tracks[2].track.get()), nullptr);
    auto* submix = dynamic_cast<CSubMixTrack*>(loaded.tracks[3].track.get());
    ASSERT_NE(submix, nullptr);
    EXPECT_STREQ(submix->name, "Drums");
    EXPECT_NE(dynamic_cast<CMasterTrack*>(loaded.tracks[4].track.get()), nullptr);

    // Written again and read again, the file comes back byte for byte (the
    // first save may differ: a new MIDI track names an input this machine
    // lacks, and loading clears it).
    std::vector<BYTE> second, third;
    ASSERT_TRUE(SerializeProject(loaded, second, error)) << error;
    CProjectFileData again;
    ASSERT_TRUE(LoadProjectBytes(second.data(), second.size(), &factory, again, error)) << error;
    ASSERT_TRUE(SerializeProject(again, third, error)) << error;
    EXPECT_EQ(second, third);
    EXPECT_EQ(first.size(), second.size());

    // A kind the factory does not make stays bytes.
    EXPECT_EQ(factory.CreateTrackForChunk(MakeChunkID('T', 'r', 'k', 'V')), nullptr);
}
