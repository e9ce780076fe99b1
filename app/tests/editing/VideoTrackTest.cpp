// The video track kind with videos and pictures made by ffmpeg: a video
// loaded onto it with its sound beside the project, the track saved to a
// project file and read back to the same bytes, its media found again when
// the project moved, damaged records refused, undo and redo of every edit,
// and the track's pictures exported to MP4 checked with ffprobe.
#include "EditTestSupport.h"

#include "VideoEditing.h"
#include "VideoExport.h"
#include "VideoTrackHost.h"

#include "UndoSets.h"

#include "fileutil/CFileObj.h"
#include "utilities/LanguageStrings.h"

#include "VideoTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace
{
using videotest::RunTool;
using videotest::ToolOutput;

std::vector<std::uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The track written into a project-like RIFF file.
bool SaveTrack(CTrack& track, const fs::path& path)
{
    auto* file = new CFileObj();
    if (file->Create(path.string().c_str()) == 0)
    {
        DeleteRefObject(&file);
        return false;
    }
    CRIFF riff;
    bool saved = false;
    if (riff.Create(file, MakeChunkID('P', 'L', 'V', '1')) != 0)
        saved = track.Save(&riff);
    riff.Close();
    DeleteRefObject(&file);
    return saved;
}

bool LoadTrack(CTrack& track, const fs::path& path)
{
    auto* file = new CFileObj();
    if (file->Open(path.string().c_str(), 0, 0) == 0)
    {
        DeleteRefObject(&file);
        return false;
    }
    CRIFF riff;
    _chunkInfo info{};
    bool loaded = false;
    if (riff.Open(file, &info) != 0)
        loaded = track.Load(&riff);
    riff.Close();
    DeleteRefObject(&file);
    return loaded;
}

// A RIFF file of raw chunks (the damaged and older files).
void WriteChunks(const fs::path& path, const std::vector<std::pair<DWORD, std::vector<std::uint8_t>>>& chunks)
{
    auto* file = new CFileObj();
    ASSERT_NE(0, file->Create(path.string().c_str()));
    CRIFF riff;
    ASSERT_NE(0, riff.Create(file, MakeChunkID('P', 'L', 'V', '1')));
    for (const auto& [id, data] : chunks)
        riff.WriteSubChunk(id, data.data(), static_cast<DWORD>(data.size()));
    riff.Close();
    DeleteRefObject(&file);
}

// The test's own reference on a track, released at the end of the scope.
template <class T>
class Held
{
public:
    explicit Held(T* object) : object(object) { object->IncrementRefCount(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { DeleteMyObject(object); }
    T* operator->() const { return object; }
    T& operator*() const { return *object; }

private:
    T* object;
};

template <typename T>
void Put(std::vector<std::uint8_t>& r, int offset, T value)
{
    std::memcpy(r.data() + offset, &value, sizeof value);
}

struct VideoTrackWorld : edittest::SoundWorld
{
    VideoTrackWorld() : SoundWorld("Unused", "-c 1", "synth 0.5 sine 220"), host(editor), video(editor, host)
    {
        project = dir / "project";
        fs::create_directories(project);
        editor.SetProjectFolder(project.string() + "/");
        VideoEditHooks hooks;
        hooks.warn = [this](const char* title, const std::string&) { warnings.emplace_back(title); };
        video.SetHooks(hooks);
    }
    CTrack* CreateTrack(int kind) override
    {
        return kind == kTrackVideo ? new CVideoTrack() : EditWorld::CreateTrack(kind);
    }

    std::string MakeVideo(const std::string& name, bool withSound, double seconds = 1.5)
    {
        const fs::path file = dir / name;
        EXPECT_TRUE(videotest::MakeTestVideo(file.string(), withSound, seconds)) << file;
        return file.string();
    }
    std::string MakePicture(const std::string& name, const std::string& colour = "red")
    {
        const fs::path file = dir / name;
        EXPECT_TRUE(RunTool("ffmpeg -y -v error -f lavfi -i color=c=" + colour + ":size=40x30 -frames:v 1 '" +
                            file.string() + "'"));
        return file.string();
    }
    CVideoTrack* Track() { return host.VideoTrack(); }

    fs::path project;
    CVideoTrackHost host;
    CVideoEditing video;
    std::vector<std::string> warnings;
};
} // namespace

TEST(VideoTrack, AVideoIsPlacedWithItsLengthAndSizeAndItsSoundLinkedBesideIt)
{
    VideoTrackWorld w;
    ASSERT_TRUE(w.ok);
    w.Append(kTrackAudio);
    const std::string file = w.MakeVideo("Holiday.mp4", true);
    const auto before = w.SavedTracks();
    const std::int32_t id = w.video.LoadVideoClip(file, 2.0, true);
    ASSERT_GT(id, 0);
    ASSERT_NE(nullptr, w.Track());
    EXPECT_EQ(0, w.editList.IndexOfTrack(w.Track()));
    auto* clip = dynamic_cast<CVideoClip*>(CClip::FindByID(id));
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(w.Track(), clip->GetTrack());
    EXPECT_EQ(64, clip->Media().width);
    EXPECT_EQ(48, clip->Media().height);
    EXPECT_NEAR(1.5, clip->Media().length, 0.11);
    EXPECT_DOUBLE_EQ(2.0, clip->Media().start);
    EXPECT_NEAR(3.5, w.host.GetClipEnd(*w.Track(), id), 0.11);
    EXPECT_STREQ("Holiday", clip->GetClipName());
    // The sound on a new audio track right below, in the same clip group.
    CTrack* sound = w.editList.GetTrack(1);
    ASSERT_EQ(kTrackAudio, sound->GetKind());
    ASSERT_EQ(1, sound->GetClipCount());
    auto* soundClip = dynamic_cast<CClip*>(sound->GetClip(0));
    EXPECT_NE(0u, clip->GetGroup());
    EXPECT_EQ(clip->GetGroup(), soundClip->GetGroup());
    EXPECT_TRUE(fs::exists(w.project / "Holiday.wav"));
    EXPECT_TRUE(w.warnings.empty());
    const auto after = w.SavedTracks();
    w.ExpectUndoRedo(before, after);
}

TEST(VideoTrack, FilesThatShowNoPictureAddNothingAndTheTrackMadeForThemGoes)
{
    VideoTrackWorld w;
    ASSERT_TRUE(w.ok);
    w.Append(kTrackAudio);
    const fs::path noise = w.dir / "noise.mp4";
    WriteAll(noise, std::vector<std::uint8_t>(4096, 0x5A));
    const fs::path fakePicture = w.dir / "fake.png";
    WriteAll(fakePicture, std::vector<std::uint8_t>(100, 0x11));
    struct Case
    {
        const char* what;
        std::function<std::int32_t()> add;
        std::int32_t expected;
        const char* warning;
    } cases[] = {
        {"a file of noise as a video", [&] { return w.video.LoadVideoClip(noise.string(), 0.0, false); }, -1,
         "UnhandledVideoCodecTitle"},
        {"a picture as a video", [&] { return w.video.LoadVideoClip(w.MakePicture("still.png"), 0.0, false); }, -1,
         "UnhandledVideoCodecTitle"},
        {"a damaged picture", [&] { return w.video.AddStillImage(fakePicture.string(), true, 0.0); }, 0,
         "UnhandledImageTitle"},
        {"a video as a picture", [&] { return w.video.AddStillImage(w.MakeVideo("v.mp4", false), true, 0.0); }, 0,
         "UnhandledImageTitle"},
        {"a missing file", [&] { return w.video.LoadVideoClip((w.dir / "none.mp4").string(), 0.0, false); }, -1,
         nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        w.warnings.clear();
        EXPECT_EQ(c.expected, c.add());
        EXPECT_EQ(nullptr, w.Track());
        EXPECT_EQ(1, w.editList.GetTrackCount());
        if (c.warning != nullptr)
            EXPECT_EQ(std::vector<std::string>{c.warning}, w.warnings);
        else
            EXPECT_TRUE(w.warnings.empty());
    }
}

TEST(VideoTrack, PicturesLastFourSecondsAndAreRemovedAndPutBackByUndo)
{
    VideoTrackWorld w;
    ASSERT_TRUE(w.ok);
    const std::vector<std::string> files = {w.MakePicture("b.png", "blue"), w.MakePicture("a.png", "red")};
    const auto before = w.SavedTracks();
    ASSERT_TRUE(w.video.AddStillImages(files));
    ASSERT_NE(nullptr, w.Track());
    const std::vector<CVideoClip*> clips = w.Track()->VideoClips();
    ASSERT_EQ(2u, clips.size());
    EXPECT_EQ(fs::path(files[1]), fs::path(clips[0]->Media().path)); // name order
    EXPECT_DOUBLE_EQ(0.0, clips[0]->Media().start);
    EXPECT_DOUBLE_EQ(4.0, clips[1]->Media().start);
    EXPECT_TRUE(clips[0]->Media().still);
    EXPECT_DOUBLE_EQ(kStillImageSeconds, clips[0]->GetLength() / 1000.0);
    EXPECT_TRUE(w.Track()->HasStillImages());
    EXPECT_DOUBLE_EQ(8.0, w.Track()->VideoLengthSeconds());
    const auto added = w.SavedTracks();
    w.ExpectUndoRedo(before, added);

    // Removing one, then undoing, gives the same track back.
    NewUndoSet(w.undo, "UNDO_Delete");
    w.host.RemoveClip(*w.Track(), w.Track()->VideoClips()[1]->GetID32());
    ASSERT_EQ(1u, w.Track()->VideoClips().size());
    w.ExpectUndoRedo(added, w.SavedTracks());

    // A picture stretched and a video clip's rate are undone as clip edits.
    CVideoClip* first = w.Track()->VideoClips()[0];
    const auto beforeEdit = w.SavedTracks();
    NewUndoSet(w.undo, "UNDO_ResizeClip");
    first->SetLength(6500.0, true);
    EXPECT_DOUBLE_EQ(6.5, first->Media().length);
    w.ExpectUndoRedo(beforeEdit, w.SavedTracks());
}

TEST(VideoTrack, SavedAndReadBackGivesTheSameBytesAndFindsMovedMedia)
{
    VideoTrackWorld w;
    ASSERT_TRUE(w.ok);
    const std::string movie = w.MakeVideo("Scene.mp4", true);
    const std::string picture = w.MakePicture("Title.png");
    ASSERT_GT(w.video.LoadVideoClip(movie, 1.0, false), 0);
    ASSERT_GT(w.video.AddStillImage(picture, true, 5.0), 0);
    CVideoTrack* track = w.Track();
    track->SetBackgroundColour(0x00336699, true);
    TVideoExportMemory memory;
    memory.width = 640;
    memory.height = 480;
    memory.frameRate = 29.97;
    memory.bitRate = 2000000;
    track->SetExportMemory(memory);
    // The selection comes back through the project's notices, which this world has not.
    w.editor.DeselectClips();

    const fs::path first = w.project / "first.plv10";
    ASSERT_TRUE(SaveTrack(*track, first));
    Held<CVideoTrack> loaded(new CVideoTrack());
    ASSERT_TRUE(LoadTrack(*loaded, first));
    const fs::path second = w.project / "second.plv10";
    ASSERT_TRUE(SaveTrack(*loaded, second));
    EXPECT_TRUE(ReadAll(first) == ReadAll(second))
        << edittest::EditWorld::FirstDifference(ReadAll(first), ReadAll(second));
    ASSERT_EQ(2u, loaded->VideoClips().size());
    EXPECT_EQ(track->GetTrackID(), loaded->GetTrackID());
    EXPECT_EQ(0x00336699u, loaded->GetBackgroundColour());
    EXPECT_EQ(640u, loaded->GetExportMemory().width);
    EXPECT_DOUBLE_EQ(29.97, loaded->GetExportMemory().frameRate);
    EXPECT_EQ(track->VideoClips()[0]->Media(), loaded->VideoClips()[0]->Media());
    EXPECT_EQ(track->VideoClips()[1]->Media(), loaded->VideoClips()[1]->Media());

    // The project and its media moved together: found through the relative path.
    const fs::path moved = w.dir / "moved";
    fs::create_directories(moved);
    fs::copy_file(first, moved / "first.plv10");
    fs::rename(movie, moved / "Scene.mp4");
    fs::rename(picture, moved / "Title.png");
    Held<CVideoTrack> relocated(new CVideoTrack());
    ASSERT_TRUE(LoadTrack(*relocated, moved / "first.plv10"));
    ASSERT_EQ(2u, relocated->VideoClips().size());
    EXPECT_EQ(moved / "Scene.mp4", fs::path(relocated->VideoClips()[0]->Media().path));

    // Media that cannot be found: the clip's record is kept and written back.
    fs::remove(moved / "Title.png");
    Held<CVideoTrack> partial(new CVideoTrack());
    ASSERT_TRUE(LoadTrack(*partial, moved / "first.plv10"));
    EXPECT_EQ(1u, partial->VideoClips().size());
    const fs::path third = moved / "third.plv10";
    ASSERT_TRUE(SaveTrack(*partial, third));
    fs::copy_file(w.MakePicture("Title.png"), moved / "Title.png");
    Held<CVideoTrack> whole(new CVideoTrack());
    ASSERT_TRUE(LoadTrack(*whole, third));
    EXPECT_EQ(2u, whole->VideoClips().size());
}

TEST(VideoTrack, DamagedAndOlderRecordsAreReadWithinTheirChunks)
{
    VideoTrackWorld w;
    ASSERT_TRUE(w.ok);
    auto record = [](double version, std::size_t size) {
        std::vector<std::uint8_t> r(std::max<std::size_t>(size, 8), 0);
        Put(r, 0, version);
        r.resize(size);
        return r;
    };
    std::vector<std::uint8_t> withClips = record(1.3, kVideoTrackRecordSize);
    Put<std::uint32_t>(withClips, 808, 3); // three clips announced, none follows
    std::vector<std::uint8_t> hugeCount = record(1.3, kVideoTrackRecordSize);
    Put<std::uint32_t>(hugeCount, 812, 0xFFFFFFFFu);
    std::vector<std::uint8_t> shortClip(100, 0);
    std::vector<std::uint8_t> withOneClip = record(1.3, kVideoTrackRecordSize);
    Put<std::uint32_t>(withOneClip, 808, 1);
    std::vector<std::uint8_t> badClip(kVideoClipRecordSize, 0);
    Put(badClip, 0, 1.5);
    std::vector<std::uint8_t> withTransition = record(1.2, kVideoTrackRecordSize);
    Put<std::uint32_t>(withTransition, 812, 1);
    const std::uint32_t storedID = CTrack::PeekNextTrackID() + 500;
    Put<std::uint32_t>(withTransition, 924, storedID);
    std::vector<std::uint8_t> transition(1064, 0x42);

    struct Case
    {
        const char* what;
        std::vector<std::pair<DWORD, std::vector<std::uint8_t>>> chunks;
        bool loads;
    } cases[] = {
        {"an 8-byte record of version 1.0", {{FOURCC_VIDEO_TRACK, record(1.0, 8)}}, true},
        {"a record under 8 bytes", {{FOURCC_VIDEO_TRACK, record(1.0, 4)}}, false},
        {"version 1.31", {{FOURCC_VIDEO_TRACK, record(1.31, kVideoTrackRecordSize)}}, false},
        {"version 0.9", {{FOURCC_VIDEO_TRACK, record(0.9, kVideoTrackRecordSize)}}, false},
        {"clips announced that do not follow", {{FOURCC_VIDEO_TRACK, withClips}}, false},
        {"a count beyond any file", {{FOURCC_VIDEO_TRACK, hugeCount}}, false},
        {"another chunk first", {{FOURCC_VIDEO_CLIP, shortClip}}, false},
        {"a clip of an unknown version is skipped",
         {{FOURCC_VIDEO_TRACK, withOneClip}, {FOURCC_VIDEO_CLIP, badClip}},
         true},
        {"a clip record too short is skipped", {{FOURCC_VIDEO_TRACK, withOneClip}, {FOURCC_VIDEO_CLIP, shortClip}},
         true},
        {"a transition is kept", {{FOURCC_VIDEO_TRACK, withTransition}, {FOURCC_VIDEO_TRANSITION, transition}}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const fs::path file = w.dir / "damaged.plv10";
        WriteChunks(file, c.chunks);
        Held<CVideoTrack> track(new CVideoTrack());
        EXPECT_EQ(c.loads, LoadTrack(*track, file));
        if (!c.loads)
            continue;
        EXPECT_TRUE(track->VideoClips().empty());
        EXPECT_EQ(0u, track->GetBackgroundColour());
    }

    // The kept transition goes back unchanged, and the stored id is taken.
    const fs::path file = w.dir / "transition.plv10";
    WriteChunks(file, {{FOURCC_VIDEO_TRACK, withTransition}, {FOURCC_VIDEO_TRANSITION, transition}});
    Held<CVideoTrack> track(new CVideoTrack());
    ASSERT_TRUE(LoadTrack(*track, file));
    EXPECT_EQ(storedID, track->GetTrackID());
    EXPECT_LT(storedID, CTrack::PeekNextTrackID());
    const fs::path again = w.dir / "again.plv10";
    ASSERT_TRUE(SaveTrack(*track, again));
    const auto bytes = ReadAll(again);
    const auto at = std::search(bytes.begin(), bytes.end(), transition.begin(), transition.end());
    EXPECT_NE(bytes.end(), at);
}

TEST(VideoTrack, DroppedPicturesAndVideosFollowOneAnotherInOneUndoSet)
{
    VideoTrackWorld w;
    ASSERT_TRUE(w.ok);
    w.Append(kTrackAudio);
    w.editor.SetVideoDropper(
        [&w](const std::vector<std::string>& paths, double time) { return w.video.DropFiles(paths, time); });
    const std::vector<std::string> files = {w.MakePicture("one.png"), w.MakePicture("two.jpg"),
                                            w.MakeVideo("three.mp4", false, 1.0)};
    const auto before = w.SavedTracks();
    NewUndoSet(w.undo, "UNDO_Drop");
    EXPECT_EQ(3, w.editor.DropFiles(files, 0, 2000.0, false));
    ASSERT_NE(nullptr, w.Track());
    const std::vector<CVideoClip*> clips = w.Track()->VideoClips();
    ASSERT_EQ(3u, clips.size());
    EXPECT_DOUBLE_EQ(2.0, clips[0]->Media().start);
    EXPECT_DOUBLE_EQ(5.0, clips[1]->Media().start); // one second before the first ends
    EXPECT_DOUBLE_EQ(8.0, clips[2]->Media().start);
    EXPECT_TRUE(clips[1]->Media().still);
    EXPECT_FALSE(clips[2]->Media().still);
    w.ExpectUndoRedo(before, w.SavedTracks());
    w.editor.SetVideoDropper({});
}

TEST(VideoTrack, OneVideoTrackPerProjectAndItsAddingIsUndone)
{
    VideoTrackWorld w;
    ASSERT_TRUE(w.ok);
    w.Append(kTrackAudio);
    const auto before = w.SavedTracks();
    NewUndoSet(w.undo, "UNDO_AddVideoTrack");
    CTrack* track = w.editor.AddVideoTrack(0, true);
    ASSERT_NE(nullptr, track);
    EXPECT_NE(nullptr, dynamic_cast<CVideoTrack*>(track));
    char name[64] = {};
    MyLoadString("DEF_Video_Name", name, sizeof name);
    EXPECT_STREQ(name, track->GetName());
    EXPECT_EQ(nullptr, w.editor.AddVideoTrack(1, true));
    const auto after = w.SavedTracks();
    w.ExpectUndoRedo(before, after);
    // The background colour is one undo step of its own.
    w.Track()->SetBackgroundColour(0x0000FF00, true);
    w.ExpectUndoRedo(after, w.SavedTracks());
    EXPECT_EQ(0x0000FF00u, w.Track()->GetBackgroundColour());
}

TEST(VideoTrack, TheTracksPicturesExportToAnMp4ThatFfprobeReads)
{
    VideoTrackWorld w;
    ASSERT_TRUE(w.ok);
    ASSERT_GT(w.video.LoadVideoClip(w.MakeVideo("Clip.mp4", true, 1.0), 0.5, false), 0);
    ASSERT_GT(w.video.AddStillImage(w.MakePicture("End.png"), true, 1.5), 0);
    w.Track()->SetBackgroundColour(0x000000FF, false); // red where nothing plays
    std::string error;
    std::unique_ptr<CVideoClipFrames> frames = MakeVideoTrackFrames(*w.Track(), error);
    ASSERT_NE(nullptr, frames) << error;
    EXPECT_EQ(64, frames->Width());
    EXPECT_EQ(48, frames->Height());
    EXPECT_NEAR(5.5, frames->LengthSeconds(), 0.05);
    // Before the first clip: the background.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(64 * 48 * 3));
    ASSERT_TRUE(frames->FrameAt(0.1, rgb.data()));
    EXPECT_EQ(255, rgb[0]);
    EXPECT_EQ(0, rgb[1]);
    EXPECT_EQ(0, rgb[2]);

    VideoExportJob job;
    job.target = (w.dir / "out.mp4").string();
    job.format = TVideoExportFormat::MP4;
    job.audioWav = (w.project / "Clip.wav").string();
    job.framesPerSecond = 10;
    ASSERT_EQ(TVideoExportResult::Done, ExportVideo(job, *frames, [](double) { return true; }, error)) << error;
    const std::string streams = ToolOutput("ffprobe -v error -show_entries stream=codec_name,width,height "
                                           "-of csv=p=0 '" + job.target + "'");
    EXPECT_NE(std::string::npos, streams.find("h264,64,48")) << streams;
    EXPECT_NE(std::string::npos, streams.find("aac")) << streams;
    const double seconds = std::atof(
        ToolOutput("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + job.target + "'").c_str());
    EXPECT_NEAR(5.5, seconds, 0.3);

    // A track without pictures has nothing to export.
    Held<CVideoTrack> empty(new CVideoTrack());
    EXPECT_EQ(nullptr, MakeVideoTrackFrames(*empty, error));
    EXPECT_FALSE(error.empty());
}
