// Files dropped on the arrangement: kinds told by content as well as name,
// plug-in files refused or handed to the inventory, a project file ending
// the drop, and audio files placed across tracks or one after another.
#include "EditTestSupport.h"

#include "DropFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using edittest::EditWorld;

namespace
{
struct DropFolder
{
    DropFolder()
    {
        dir = fs::temp_directory_path() / ("pv-editing-drop-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~DropFolder() { fs::remove_all(dir); }
    std::string Bytes(const std::string& name, const std::string& bytes)
    {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string Sox(const std::string& name, const std::string& effects)
    {
        const std::string path = (dir / name).string();
        std::system(("sox -n -r 44100 -c 1 '" + path + "' " + effects + " >/dev/null 2>&1").c_str());
        return path;
    }
    fs::path dir;
};
} // namespace

TEST(DropTargets, FilesAreToldByContentAsWellAsName)
{
    DropFolder d;
    struct Case
    {
        std::string path;
        TDropFileKind kind;
    };
    const Case cases[] = {
        {d.Sox("a.wav", "synth 0.1 sine 440"), TDropFileKind::Audio},
        {d.Sox("b.flac", "synth 0.1 sine 440"), TDropFileKind::Audio},
        {d.Sox("upper.WAV", "synth 0.1 sine 440"), TDropFileKind::Audio},
        {d.Bytes("song.mid", std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14)), TDropFileKind::MIDI},
        {d.Bytes("pic.png", "\x89PNG\r\n\x1a\n...."), TDropFileKind::StillImage},
        {d.Bytes("clip.mp4", std::string("\0\0\0\x18" "ftypmp42", 12)), TDropFileKind::Video},
        {d.Bytes("fx.dll", "MZ\x90\0 windows module"), TDropFileKind::WindowsPlugin},
        {d.Bytes("fx.so", "\x7F" "ELF linux module"), TDropFileKind::LinuxPlugin},
        {d.Bytes("fake.wav", "#!/bin/sh\necho not audio\n"), TDropFileKind::Mismatch},
        {d.Bytes("fake.dll", "plain text"), TDropFileKind::Mismatch},
        {d.Bytes("notes.txt", "RIFF....WAVE"), TDropFileKind::Unknown},
        {(d.dir / "missing.wav").string(), TDropFileKind::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.kind, ClassifyDroppedFile(c.path)) << c.path;

    // A VST 3 bundle: a Linux binary inside, or none.
    fs::create_directories(d.dir / "Good.vst3/Contents/x86_64-linux");
    d.Bytes("Good.vst3/Contents/x86_64-linux/Good.so", "\x7F" "ELF");
    fs::create_directories(d.dir / "Win.vst3/Contents/x86_64-win");
    d.Bytes("Win.vst3/Contents/x86_64-win/Win.vst3", "MZ");
    EXPECT_EQ(TDropFileKind::LinuxPlugin, ClassifyDroppedFile((d.dir / "Good.vst3").string()));
    EXPECT_EQ(TDropFileKind::WindowsPlugin, ClassifyDroppedFile((d.dir / "Win.vst3").string()));
}

TEST(DropTargets, AudioFilesGoDownTheAudioTracksOrAlongOneWithShift)
{
    struct Case
    {
        bool shift;
        std::vector<int> clipsPerTrack;
    };
    const Case cases[] = {{false, {0, 1, 1, 1}}, {true, {0, 3, 0, 0}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shift ? "Shift" : "no Shift");
        DropFolder d;
        EditWorld w;
        std::vector<CTrack*> tracks;
        for (int i = 0; i < 4; ++i)
            tracks.push_back(w.Append(kTrackAudio));
        const std::vector<std::string> files = {d.Sox("one.wav", "synth 0.5 sine 300"),
                                                d.Sox("two.wav", "synth 0.5 sine 400"),
                                                d.Sox("three.wav", "synth 0.5 sine 500")};
        const auto before = w.SavedTracks();
        EXPECT_EQ(3, w.editor.DropFiles(files, 1, 1000.0, c.shift));
        std::vector<int> counts;
        for (CTrack* t : tracks)
            counts.push_back(t->GetClipCount());
        EXPECT_EQ(c.clipsPerTrack, counts);
        EXPECT_EQ(4, w.editList.GetTrackCount()) << "no track was added";
        if (c.shift)
        {
            auto* second = dynamic_cast<CClip*>(tracks[1]->GetClip(1));
            ASSERT_NE(nullptr, second);
            EXPECT_NEAR(1500.0, second->GetStartTime(false), 1.0) << "follows the first clip";
        }
        else
        {
            for (int i = 1; i < 4; ++i)
                EXPECT_NEAR(1000.0, dynamic_cast<CClip*>(tracks[static_cast<std::size_t>(i)]->GetClip(0))->GetStartTime(false),
                            1.0);
        }
        const auto after = w.SavedTracks();
        w.ExpectUndoRedo(before, after);
    }
}

TEST(DropTargets, PluginAndProjectFilesAddNoClips)
{
    DropFolder d;
    EditWorld w;
    w.Append(kTrackAudio);
    std::vector<std::string> messages;
    std::vector<std::string> inventory;
    std::vector<std::string> opened;
    EditUserHooks hooks;
    hooks.showError = [&](const char* title, const std::string&) { messages.push_back(title); };
    hooks.addPluginThroughInventory = [&](const std::string& path) {
        inventory.push_back(path);
        return true;
    };
    hooks.openProject = [&](const std::string& path) {
        opened.push_back(path);
        return true;
    };
    w.editor.SetUserHooks(hooks);
    const std::string audio = d.Sox("a.wav", "synth 0.2 sine 300");

    EXPECT_EQ(0, w.editor.DropFiles({d.Bytes("win.dll", "MZ module"), audio}, 0, 0.0, false));
    EXPECT_EQ((std::vector<std::string>{"DragAndDropVST_FailedTitle"}), messages) << "a Windows module is refused";
    EXPECT_TRUE(inventory.empty()) << "and never reaches the inventory";

    const std::string linux = d.Bytes("fx.so", "\x7F" "ELF");
    EXPECT_EQ(0, w.editor.DropFiles({linux}, 0, 0.0, false));
    EXPECT_EQ((std::vector<std::string>{linux}), inventory);

    const std::string project = d.Bytes("song.plv10", std::string("RIFF\0\0\0\0PLC3", 12));
    EXPECT_EQ(0, w.editor.DropFiles({audio, project, audio}, 0, 0.0, false));
    EXPECT_EQ((std::vector<std::string>{project}), opened);
    EXPECT_EQ(0, w.editList.GetTrack(0)->GetClipCount());

    messages.clear();
    EXPECT_EQ(0, w.editor.DropFiles({d.Bytes("fake.wav", "text, not audio")}, 0, 0.0, false));
    EXPECT_EQ(1u, messages.size());
}
