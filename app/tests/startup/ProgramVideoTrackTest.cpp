// A video made by ffmpeg loaded onto the video track of a project of the
// program's model: saved as a whole project, opened again as a real video
// track with its clip, saved to the same bytes; undoing the load takes the
// video track and the sound track away again.
#include "ProgramModelTestSupport.h"

#include "VideoEditing.h"
#include "VideoTrackHost.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{
class ProgramVideoTrackTest : public modeltest::ModelFixture
{
protected:
    std::string MakeVideo(const std::string& name)
    {
        const std::string file = (dir / name).string();
        const std::string command =
            "ffmpeg -y -v error -f lavfi -i testsrc=size=80x60:rate=10:duration=2 -f lavfi -i "
            "sine=frequency=330:sample_rate=44100:duration=2 -c:v mpeg4 -c:a aac -shortest '" + file + "'";
        EXPECT_EQ(0, std::system(command.c_str())) << command;
        return file;
    }
    std::vector<int> Kinds()
    {
        std::vector<int> kinds;
        for (int i = 0; i < model->AllTracks().GetTrackCount(); ++i)
            kinds.push_back(model->AllTracks().GetTrackAtIndex(i)->GetKind());
        return kinds;
    }
};
} // namespace

TEST_F(ProgramVideoTrackTest, AVideoProjectSavesOpensAndSavesToTheSameBytes)
{
    MakeProject();
    CProjectEditor& editor = model->Editor();
    editor.SetProjectFolder(dir.string() + "/");
    CVideoTrackHost host(editor);
    CVideoEditing video(editor, host);
    const std::vector<int> before = Kinds();
    const std::int32_t id = video.LoadVideoClip(MakeVideo("Trailer.mp4"), 1.0, false);
    ASSERT_GT(id, 0);
    ASSERT_NE(nullptr, host.VideoTrack());
    EXPECT_EQ(kTrackVideo, Kinds().front());
    EXPECT_EQ(before.size() + 2, Kinds().size()); // the video track and its sound's audio track

    editor.DeselectClips();
    const std::string first = Save("Film.plv10");
    model->NewProject();
    Load(first);
    CVideoTrackHost reopened(model->Editor());
    CVideoTrack* track = reopened.VideoTrack();
    ASSERT_NE(nullptr, track);
    ASSERT_EQ(1u, track->VideoClips().size());
    const TVideoClipMedia& media = track->VideoClips()[0]->Media();
    EXPECT_EQ(80, media.width);
    EXPECT_NEAR(2.0, media.length, 0.15);
    EXPECT_DOUBLE_EQ(1.0, media.start);
    EXPECT_EQ(1, project->NumTracksOfKind(kTrackVideo));
    // What the program writes after opening the project is what it opens again.
    const std::string second = Save("Film again.plv10");
    Load(second);
    ASSERT_NE(nullptr, CVideoTrackHost(model->Editor()).VideoTrack());
    const std::string third = Save("Film third.plv10");
    EXPECT_EQ(modeltest::Bytes(second), modeltest::Bytes(third));

    // The load was one undo set: undone, the project is as it was made.
    model->NewProject();
    MakeProject();
    const std::string plain = Save("Plain.plv10");
    model->Editor().SetProjectFolder(dir.string() + "/");
    CVideoTrackHost again(model->Editor());
    CVideoEditing load(model->Editor(), again);
    ASSERT_GT(load.LoadVideoClip((dir / "Trailer.mp4").string(), 0.0, false), 0);
    undo.Undo();
    EXPECT_EQ(nullptr, again.GetVideoTrack());
    const std::string undone = Save("Undone.plv10");
    EXPECT_EQ(modeltest::Bytes(plain), modeltest::Bytes(undone));
}
