// External wave editing with a real editor: a shell script that changes the
// file's gain in place with sox and records the arguments it was given.
#include "AudioClipTestSupport.h"
#include "ExternalWaveEdit.h"

#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/NewPeaks.h"
#include "utilities/CUndoMgr.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <deque>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using namespace clipstest;
namespace fs = std::filesystem;

namespace
{
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The answers of a run, given in advance; the keys of what was shown.
class ScriptedPrompts : public IExternalEditPrompts
{
public:
    explicit ScriptedPrompts(fs::path mark) : editorMark(std::move(mark)) {}
    bool AskYesNo(const char* textKey, const char*) override
    {
        shown.push_back(textKey);
        return Next(yesNo);
    }
    bool AskOkCancel(const char* textKey, const char*) override
    {
        shown.push_back(textKey);
        return Next(okCancel);
    }
    void ShowError(const char* textKey, const char*) override { shown.push_back(textKey); }
    // Polls like the wait dialog until the editor left its mark, a few
    // rounds more, then answers.
    bool WaitForEdit(const std::function<void()>& poll) override
    {
        ++waits;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists(editorMark) && std::chrono::steady_clock::now() < limit)
        {
            poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        for (int i = 0; i < 4; ++i)
        {
            poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return done;
    }
    static bool Next(std::deque<bool>& answers)
    {
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    fs::path editorMark;
    std::deque<bool> yesNo;
    std::deque<bool> okCancel;
    std::vector<std::string> shown;
    bool done = true;
    int waits = 0;
};

struct EditorFixture : AudioFixture
{
    EditorFixture()
    {
        mark = folder / "editor-args.txt";
        editor = (folder / "gain editor.sh").string();
        WriteEditor("sox \"$1\" \"$1.tmp.wav\" gain -6 && mv \"$1.tmp.wav\" \"$1\"");
    }
    // The script runs the command on its first argument and then writes the
    // number of its arguments and each argument on a line of its own.
    void WriteEditor(const std::string& command)
    {
        std::ofstream script(editor);
        script << "#!/bin/sh\n" << command << "\n"
               << "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > " << Quote(mark.string())
               << ".part && mv " << Quote(mark.string()) << ".part " << Quote(mark.string()) << "\n";
        script.close();
        ::chmod(editor.c_str(), 0755);
    }
    Held<CAudioClip> OnTrack(const std::string& path, PlainTrack& track)
    {
        Held<CAudioClip> clip(new CAudioClip());
        EXPECT_TRUE(clip->LoadFromFile(path.c_str(), false, false, true)) << path;
        EXPECT_TRUE(track.AddClip(clip.get(), 0.0, true, 0));
        return clip;
    }
    static float Level(CAudioClip& clip)
    {
        NewPeaks* peaks = clip.GetSound() != nullptr ? clip.GetSound()->GetNewPeaks() : nullptr;
        return peaks != nullptr ? std::max(peaks->GetMaxLeft(), peaks->GetMaxRight()) : -1.0f;
    }
    fs::path mark;
    std::string editor;
};
}

TEST(ExternalWaveEditText, SizeLineAndAutomaticCopyName)
{
    struct SizeCase
    {
        std::uint64_t bytes;
        const char* text;
    };
    const SizeCase sizes[] = {{512234, "512.23 (KB)"},
                              {512034, "512.03 (KB)"},
                              {999, "0.99 (KB)"},
                              {0, "0.00 (KB)"},
                              {3000000000ULL, "3000000.00 (KB)"}};
    for (const SizeCase& c : sizes)
        EXPECT_EQ(ExternalEditSizeText(c.bytes), c.text) << c.bytes;

    AudioFixture fixture;
    const std::string take = fixture.MakeWave("Take.wav", 0.2);
    EXPECT_EQ(ExternalEditAutoCopyName(take), (fixture.folder / "Take 2.wav").string());
    fixture.MakeWave("Take 2.wav", 0.2);
    EXPECT_EQ(ExternalEditAutoCopyName(take), (fixture.folder / "Take 3.wav").string());
    EXPECT_EQ(ExternalEditAutoCopyName("Take.wav"), "Take.wav");
    EXPECT_EQ(ExternalEditAutoCopyName((fixture.folder / "Loop").string()), (fixture.folder / "Loop 2").string());
}

TEST(ExternalWaveEdit, EditingTheFileReloadsEveryClipThatPlaysIt)
{
    EditorFixture fixture;
    const std::string path = fixture.MakeWave("shared take.wav", 1.0);
    PlainTrack track;
    auto first = fixture.OnTrack(path, track);
    auto second = fixture.OnTrack(path, track);
    const float before = EditorFixture::Level(*first);
    ASSERT_GT(before, 0.5f);

    ScriptedPrompts prompts(fixture.mark);
    CExternalWaveEdit run(*first, fixture.editor, prompts);
    EXPECT_EQ(run.Run({}), CExternalWaveEdit::kEdited);
    EXPECT_GE(run.GetRefreshCount(), 1); // re-read while the editor was still "open"
    EXPECT_TRUE(prompts.shown.empty());
    // -6 dB: half the level, in both clips, and in the file as sox reads it.
    EXPECT_NEAR(EditorFixture::Level(*first), before / 2.0f, 0.03f);
    EXPECT_NEAR(EditorFixture::Level(*second), before / 2.0f, 0.03f);
    EXPECT_EQ(ReadFile(fixture.mark), "1\n" + path + "\n");
    track.RemoveClip(first.get(), false);
    track.RemoveClip(second.get(), false);
}

TEST(ExternalWaveEdit, TheEditorGetsAHostilePathAsOneArgument)
{
    EditorFixture fixture;
    const char* names[] = {"it's a \"take\".wav", "a;touch pwned;b.wav", "$(touch pwned).wav", "-rf.wav"};
    for (const char* name : names)
    {
        fs::remove(fixture.mark);
        const std::string path = fixture.MakeWave(name, 0.3);
        PlainTrack track;
        auto clip = fixture.OnTrack(path, track);
        ScriptedPrompts prompts(fixture.mark);
        CExternalWaveEdit run(*clip, fixture.editor, prompts);
        EXPECT_EQ(run.Run({}), CExternalWaveEdit::kEdited) << name;
        EXPECT_EQ(ReadFile(fixture.mark), "1\n" + path + "\n") << name;
        EXPECT_FALSE(fs::exists(fixture.folder / "pwned")) << name;
        EXPECT_FALSE(fs::exists("pwned")) << name;
        track.RemoveClip(clip.get(), false);
    }
}

TEST(ExternalWaveEdit, EditingACopyLeavesTheSourceAndUndoes)
{
    EditorFixture fixture;
    // An editor that writes into the file it was given, over a read-only source.
    fixture.WriteEditor("sox \"$1\" \"$1.tmp.wav\" gain -6 && cat \"$1.tmp.wav\" > \"$1\" && rm \"$1.tmp.wav\"");
    const std::string source = fixture.MakeWave("Take.wav", 0.5);
    ::chmod(source.c_str(), 0444);
    const std::string sourceBytes = ReadFile(source);
    PlainTrack track;
    auto clip = fixture.OnTrack(source, track);
    const float before = EditorFixture::Level(*clip);

    TExternalEditChoice choice;
    choice.editCopy = true;
    choice.copyPath = ExternalEditAutoCopyName(source);
    ScriptedPrompts prompts(fixture.mark);
    EXPECT_EQ(CExternalWaveEdit(*clip, fixture.editor, prompts).Run(choice), CExternalWaveEdit::kEdited);
    EXPECT_EQ(ReadFile(source), sourceBytes);
    EXPECT_EQ(std::string(clip->GetFilePath()), choice.copyPath);
    EXPECT_STREQ(clip->GetClipName(), "Take 2");
    EXPECT_NEAR(EditorFixture::Level(*clip), before / 2.0f, 0.03f);
    // The copy is writable and private to the user.
    struct stat info{};
    ASSERT_EQ(::stat(choice.copyPath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ASSERT_GE(fixture.undo.CanUndo(), 1);
    fixture.undo.Undo();
    EXPECT_EQ(std::string(clip->GetFilePath()), source);
    EXPECT_NEAR(EditorFixture::Level(*clip), before, 0.03f);
    fixture.undo.Redo();
    EXPECT_EQ(std::string(clip->GetFilePath()), choice.copyPath);
    fixture.undo.ClearUndoHistory();
    ::chmod(source.c_str(), 0644);
    track.RemoveClip(clip.get(), false);
}

TEST(ExternalWaveEdit, CancelAndRefusedInputChangeNothing)
{
    EditorFixture fixture;
    const std::string source = fixture.MakeWave("Take.wav", 0.5);
    const std::string sourceBytes = ReadFile(source);
    PlainTrack track;
    auto clip = fixture.OnTrack(source, track);
    ::chmod(source.c_str(), 0444); // a read-only source still gives an editable copy

    struct Case
    {
        const char* what;
        std::string copyPath;
        std::string editor;
        bool done;
        CExternalWaveEdit::Result result;
        const char* shown;
    };
    const std::string folder = fixture.folder.string();
    const Case cases[] = {
        {"cancel in the wait", folder + "/Take copy.wav", fixture.editor, false, CExternalWaveEdit::kCancelled, ""},
        {"the source itself", source, fixture.editor, true, CExternalWaveEdit::kNotStarted, "EFD_BadCopyName"},
        {"the source by another path", folder + "/./Take.wav", fixture.editor, true, CExternalWaveEdit::kNotStarted,
         "EFD_BadCopyName"},
        {"another format", folder + "/Take copy.mp3", fixture.editor, true, CExternalWaveEdit::kNotStarted,
         "EFD_BadCopyName"},
        {"no editor", folder + "/Take copy.wav", folder + "/none.sh", true, CExternalWaveEdit::kFailed,
         "IDS_EDPROBLEM"},
        {"editor is a folder", folder + "/Take copy.wav", folder, true, CExternalWaveEdit::kFailed, "IDS_EDPROBLEM"},
        {"editor not executable", folder + "/Take copy.wav", source, true, CExternalWaveEdit::kFailed,
         "IDS_EDPROBLEM"},
    };
    for (const Case& c : cases)
    {
        fs::remove(fixture.mark);
        TExternalEditChoice choice;
        choice.editCopy = true;
        choice.copyPath = c.copyPath;
        ScriptedPrompts prompts(fixture.mark);
        prompts.done = c.done;
        EXPECT_EQ(CExternalWaveEdit(*clip, c.editor, prompts).Run(choice), c.result) << c.what;
        EXPECT_EQ(std::string(clip->GetFilePath()), source) << c.what;
        EXPECT_EQ(ReadFile(source), sourceBytes) << c.what;
        EXPECT_FALSE(fs::exists(folder + "/Take copy.wav")) << c.what;
        EXPECT_FALSE(fs::exists(folder + "/Take copy.mp3")) << c.what;
        if (c.shown[0] != '\0')
            EXPECT_EQ(prompts.shown, std::vector<std::string>{c.shown}) << c.what;
        EXPECT_EQ(fixture.undo.CanUndo(), 0) << c.what;
    }

    // An existing target is replaced only when the user agrees, and a
    // cancelled run never removes a file it did not make.
    const std::string existing = fixture.MakeWave("Other.wav", 0.2);
    const std::string existingBytes = ReadFile(existing);
    for (bool agree : {false, true})
    {
        TExternalEditChoice choice;
        choice.editCopy = true;
        choice.copyPath = existing;
        ScriptedPrompts prompts(fixture.mark);
        prompts.yesNo = {agree};
        prompts.done = false;
        const auto result = CExternalWaveEdit(*clip, fixture.editor, prompts).Run(choice);
        EXPECT_EQ(result, agree ? CExternalWaveEdit::kCancelled : CExternalWaveEdit::kNotStarted);
        EXPECT_TRUE(fs::exists(existing));
        if (!agree)
            EXPECT_EQ(ReadFile(existing), existingBytes);
        EXPECT_EQ(std::string(clip->GetFilePath()), source);
    }
    ::chmod(source.c_str(), 0644);
    track.RemoveClip(clip.get(), false);
}

TEST(ExternalWaveEdit, WarpMarkersAreDroppedOnlyWhenTheUserAgrees)
{
    EditorFixture fixture;
    const std::string path = fixture.MakeWave("warped.wav", 0.5);
    PlainTrack track;
    auto clip = fixture.OnTrack(path, track);
    ASSERT_TRUE(clip->SetWarping(true, false));
    clip->GetSound()->AddWarpMarker(100.0, 150.0, 0);
    const int markers = clip->GetSound()->NumWarpMarkers();

    ScriptedPrompts no(fixture.mark);
    no.yesNo = {false};
    EXPECT_EQ(CExternalWaveEdit(*clip, fixture.editor, no).Run({}), CExternalWaveEdit::kNotStarted);
    EXPECT_EQ(no.shown, std::vector<std::string>{"EFD_RemoveWarpMarkers"});
    EXPECT_TRUE(clip->UsesWarpMarkers());
    EXPECT_EQ(clip->GetSound()->NumWarpMarkers(), markers);
    EXPECT_EQ(no.waits, 0);
    EXPECT_FALSE(fs::exists(fixture.mark));

    ScriptedPrompts yes(fixture.mark);
    yes.yesNo = {true};
    EXPECT_EQ(CExternalWaveEdit(*clip, fixture.editor, yes).Run({}), CExternalWaveEdit::kEdited);
    EXPECT_FALSE(clip->UsesWarpMarkers());
    EXPECT_EQ(clip->GetSound()->NumWarpMarkers(), 0);
    track.RemoveClip(clip.get(), false);
}

TEST(ExternalWaveEdit, AFileThatDoesNotComeBackIsReportedAndTheHistoryCleared)
{
    EditorFixture fixture;
    fixture.WriteEditor("rm -f \"$1\"");
    const std::string path = fixture.MakeWave("gone.wav", 0.5);
    PlainTrack track;
    auto clip = fixture.OnTrack(path, track);
    clip->SetPitchShift(2.0, true);
    ASSERT_EQ(fixture.undo.CanUndo(), 1);

    ScriptedPrompts prompts(fixture.mark);
    prompts.okCancel = {true, false}; // try again once, then give up
    EXPECT_EQ(CExternalWaveEdit(*clip, fixture.editor, prompts).Run({}), CExternalWaveEdit::kLost);
    EXPECT_EQ(prompts.shown, (std::vector<std::string>{"IDS_OPENAGAIN", "IDS_OPENAGAIN", "IDS_CANTREOPEN"}));
    EXPECT_EQ(fixture.undo.CanUndo(), 0);
    EXPECT_TRUE(clip->HasSound()); // the clip stays, silent until the file is back
    track.RemoveClip(clip.get(), false);
}
