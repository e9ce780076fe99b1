// The project's smaller operations over its tracks and settings: the default
// project folder, a new project's first save into a folder of its own, media
// collected during a save, housekeeping walks, song information, metronome
// state, focus and the command-line switches.
#include "CProject.h"
#include "CommandLineSwitches.h"
#include "ProjectFileIO.h"
#include "ProjectMedia.h"
#include "ProjectTestSupport.h"
#include "ProjectTracks.h"

#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sys/stat.h>

using namespace projtest;
namespace fs = std::filesystem;

namespace
{
bool Exists(const std::string& p)
{
    struct stat st = {};
    return stat(p.c_str(), &st) == 0;
}

void Touch(const std::string& path, const std::string& text = "x")
{
    fs::create_directories(fs::path(path).parent_path());
    WriteBytes(path, std::vector<BYTE>(text.begin(), text.end()));
}

class Clip : public IProjectClip
{
public:
    Clip(int type, std::int32_t mark) : m_type(type), m_mark(mark) {}
    int ClipType() const override { return m_type; }
    std::int32_t TransferMark() const override { return m_mark; }

private:
    int m_type;
    std::int32_t m_mark;
};

// A strip that records its calls in order.
class Strip : public IProjectTrackStrip
{
public:
    std::vector<std::string> calls;
    void Add(const std::string& what, double v) { calls.push_back(what + "=" + std::to_string(v).substr(0, 4)); }
    void SetVolume(double g) override { Add("volume", g); }
    void SetVolumeSlider(double g) override { Add("slider", g); }
    void SetPan(double p) override { Add("pan", p); }
    void SetPreamp(bool on, double drive) override { Add(on ? "preamp-on" : "preamp-off", drive); }
    void ShowPreampOff() override { calls.push_back("show-preamp-off"); }
    void SetCompressorPeakReduction(double v) override { Add("compressor", v); }
    void ShowCompressorOff() override { calls.push_back("show-compressor-off"); }
    void SetGainKnob(double v) override { Add("gain", v); }
    void SetSimpleEQBand(int band, double v) override { Add("eq" + std::to_string(band), v); }
    void SetParametricEQValue(int index, double v) override { Add("peq" + std::to_string(index), v); }
};

class Track : public IProjectTrack
{
public:
    explicit Track(int kind, std::vector<IProjectClip*> clips = {}) : m_kind(kind), m_clips(std::move(clips)) {}
    int Kind() const override { return m_kind; }
    void ClearControlSurfaceCache() override { ++cacheClears; }
    void InvalidateHeader() override { ++invalidations; }
    void UpdateColors(bool recurse) override { recolours += recurse ? 100 : 1; }
    std::vector<IProjectClip*> Clips() const override { return m_clips; }
    IProjectTrackStrip* Strip() override { return &strip; }
    int cacheClears = 0, invalidations = 0, recolours = 0;
    ::Strip strip;

private:
    int m_kind;
    std::vector<IProjectClip*> m_clips;
};

class Media : public IProjectMediaUser
{
public:
    explicit Media(std::string path) : m_path(std::move(path)) {}
    std::string MediaPath() const override { return m_path; }
    void ReleaseMediaFile() override { ++released; }
    void SetMediaPath(const std::string& path) override { m_path = path; }
    int released = 0;

private:
    std::string m_path;
};

class FakeTracks : public IProjectTracks
{
public:
    std::vector<IProjectTrack*> tracks;
    std::vector<IProjectMediaUser*> clips, frozen, samplers;
    std::vector<std::string> inUse;
    std::vector<IProjectTrack*> Tracks() const override { return tracks; }
    std::vector<IProjectMediaUser*> AudioClipMedia() override { return clips; }
    std::vector<IProjectMediaUser*> FrozenTrackMedia() override { return frozen; }
    std::vector<IProjectMediaUser*> SamplerMedia() override { return samplers; }
    std::vector<std::string> FilesInUse() const override { return inUse; }
    bool HasMIDITrackWithoutInstrument() const override { return false; }
    bool HasUnrenderableInstrument() const override { return false; }
    std::vector<RenderMarker> RulerMarkers() const override { return {}; }
    void StopForRender() override {}
    void ReopenAfterRender() override {}
    bool BeginSelectionRender(RenderSelection&) override { return false; }
    void EndSelectionRender() override {}
};

// A track that stores the path the project gives it for its media during a save.
class MediaTrack : public SaveLoad
{
public:
    MediaTrack(CProject& project, std::string media) : m_project(project), m_media(std::move(media)) {}
    bool Save(CRIFF* riff) override
    {
        std::string stored = m_media;
        if (m_project.IsCollectingMedia() && !m_project.ArchiveFileUsedByProject(m_media, stored, nullptr))
            return false;
        storedPaths.push_back(stored);
        return riff->WriteSubChunk(MakeChunkID('T', 'r', 'k', 'A'), stored.data(), static_cast<DWORD>(stored.size())) != 0;
    }
    std::vector<std::string> storedPaths;

private:
    CProject& m_project;
    std::string m_media;
};
} // namespace

TEST(ProjectOperations, DefaultFolderNumbersSkipFoldersInUseAndReuseEmptyOnes)
{
    TempDir dir;
    std::string english = std::string(PV_PROGRAM_DATA) + "/lang/english.ini";
    SetStringFile(english.data());
    const std::string base = dir / "Projects";
    Touch(base + "/Untitled Project 1/take.wav");
    fs::create_directories(base + "/Untitled Project 2");
    CProject project;
    project.FilePreferences().defaultProjectFolder = base;
    ASSERT_TRUE(project.CreateDefaultProjectFolder(true));
    EXPECT_EQ(project.GetProjectFolder(), base + "/Untitled Project 2");
    EXPECT_EQ(project.GetProjectPath(), base + "/Untitled Project 2/Untitled.plv10");
    Touch(base + "/Untitled Project 2/rec.wav");
    project.NewProject();
    EXPECT_EQ(project.GetProjectFolder(), base + "/Untitled Project 3");
    EXPECT_TRUE(project.NeedsSaveAs());
}

// A new project in its folder for unsaved projects.
struct UnsavedProject : public ::testing::Test
{
    UnsavedProject()
    {
        project.SetTracks(&tracks);
        project.FilePreferences().defaultProjectFolder = dir / "Projects";
        project.NewProject();
        unsaved = project.GetProjectFolder();
    }
    TempDir dir;
    CProject project;
    FakeTracks tracks;
    std::string unsaved;
};

TEST_F(UnsavedProject, FirstSaveMovesTheMediaIntoAFolderNamedAfterTheProject)
{
    Touch(unsaved + "/take.wav", "take");
    Touch(unsaved + "/takes/take2.wav", "take2");
    Touch(dir / "library/loop.wav", "loop");
    Media inside(unsaved + "/take.wav"), nested(unsaved + "/takes/take2.wav"), outside(dir / "library/loop.wav");
    tracks.clips = {&inside, &outside};
    tracks.frozen = {&nested};
    // A recording no clip uses is deleted with the unsaved folder.
    Touch(unsaved + "/unused.wav");
    project.AddNewRecordingFile(unsaved + "/unused.wav");

    std::string error;
    CProject::SaveOptions options;
    ASSERT_TRUE(project.SaveProject(dir / "X/Song.plv10", options, error)) << error;
    EXPECT_EQ(project.GetProjectPath(), dir / "X/Song/Song.plv10");
    EXPECT_TRUE(Exists(dir / "X/Song/Song.plv10"));
    EXPECT_EQ(inside.MediaPath(), dir / "X/Song/take.wav");
    EXPECT_EQ(nested.MediaPath(), dir / "X/Song/takes/take2.wav");
    EXPECT_EQ(inside.released, 1);
    EXPECT_EQ(outside.MediaPath(), dir / "library/loop.wav") << "files outside the project folder stay";
    EXPECT_TRUE(Exists(dir / "library/loop.wav"));
    EXPECT_FALSE(Exists(unsaved)) << "the emptied unsaved folder is gone";
    EXPECT_FALSE(project.NeedsSaveAs());
    EXPECT_EQ(project.FilePreferences().lastSaveProjectFolder, dir / "X/Song");

    // Saved once more elsewhere with its own folder asked for: copies, the old folder stays.
    options.moveToOwnFolder = true;
    ASSERT_TRUE(project.SaveProject(dir / "Y/Mix.plv10", options, error)) << error;
    EXPECT_EQ(inside.MediaPath(), dir / "Y/Mix/take.wav");
    EXPECT_TRUE(Exists(dir / "X/Song/take.wav"));
}

TEST_F(UnsavedProject, UnsavedFolderKeepsWhatCouldNotMove)
{
    // A file nothing in the project uses stays where it is, and so does its folder.
    Touch(unsaved + "/notes.txt");
    std::string error;
    ASSERT_TRUE(project.SaveProject(dir / "X/Song.plv10", CProject::SaveOptions(), error)) << error;
    EXPECT_TRUE(Exists(unsaved + "/notes.txt"));
}

TEST(ProjectOperations, ArchiveSaveStoresEachFileOnceUnderItsArchiveName)
{
    TempDir dir;
    Touch(dir / "a/take.wav", "first");
    Touch(dir / "b/take.wav", "second");
    CProject project;
    auto* first = new MediaTrack(project, dir / "a/take.wav");
    auto* again = new MediaTrack(project, dir / "a/take.wav");
    auto* second = new MediaTrack(project, dir / "b/take.wav");
    for (MediaTrack* t : {first, again, second})
    {
        CProjectTrackEntry e;
        e.chunkID = MakeChunkID('T', 'r', 'k', 'A');
        e.track.reset(t);
        project.Document().tracks.push_back(std::move(e));
    }
    fs::create_directories(dir / "out");
    CZipArchiveWriter zip(dir / "song.zip");
    CProject::SaveOptions options;
    options.asCopy = true;
    options.copyMedia = true;
    options.archive = &zip;
    options.archiveRoot = "Song";
    std::string error;
    ASSERT_TRUE(project.SaveProject(dir / "out/Song.plv10", options, error)) << error;
    ASSERT_TRUE(zip.Finish(error)) << error;
    EXPECT_EQ(first->storedPaths.back(), dir / "out/take.wav");
    EXPECT_EQ(again->storedPaths.back(), dir / "out/take.wav") << "the same file once";
    EXPECT_EQ(second->storedPaths.back(), dir / "out/take~1.wav");
    EXPECT_FALSE(project.IsCollectingMedia()) << "the collection ends with the save";
    int status = -1;
    const std::string names = RunCommand("zipinfo -1 '" + (dir / "song.zip") + "' 2>/dev/null", &status);
    if (status == 0)
    {
        EXPECT_EQ(names, "take.wav\ntake~1.wav\n");
    }
}

TEST(ProjectOperations, HousekeepingWalksTheTracks)
{
    CProject project;
    FakeTracks tracks;
    Clip audioUnmarked(0, 0), midiMarked(1, 5), audioMarked(0, 2);
    Track a(0, {&audioUnmarked, &midiMarked}), b(1, {&audioMarked}), preview(10);
    tracks.tracks = {&a, &b, &preview};
    EXPECT_FALSE(project.HasMarkedAudioClip()) << "no track list";
    project.SetTracks(&tracks);
    EXPECT_TRUE(project.HasMarkedAudioClip());
    b = Track(1, {});
    EXPECT_FALSE(project.HasMarkedAudioClip()) << "a marked MIDI clip does not count";
    EXPECT_EQ(project.GetNumTracks(), 3);

    project.RefreshTrackHeaders();
    project.UpdateAllTrackColors();
    EXPECT_EQ(a.cacheClears, 1);
    EXPECT_EQ(preview.invalidations, 1);
    EXPECT_EQ(a.recolours, 1) << "without recursion";

    project.FilePreferences().previewFaderVolumeVolume = 80;
    project.ResetTrackStrip(&preview);
    project.ResetTrackStrip(&a);
    const std::vector<std::string> tail = {"eq0=0.50", "eq1=0.50", "eq2=0.50", "peq12=0.00", "peq0=0.50", "peq1=0.50",
                                           "peq2=1.00", "peq3=0.50", "peq4=0.50", "peq5=0.50", "peq6=0.50",
                                           "peq7=0.50", "peq8=0.50", "peq9=0.50", "peq10=0.50", "peq11=1.00"};
    std::vector<std::string> expected = {"slider=0.80", "pan=0.00", "preamp-off=0.00", "show-preamp-off",
                                         "compressor=0.00", "show-compressor-off", "gain=0.50"};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(preview.strip.calls, expected) << "the preview track moves only its slider";
    EXPECT_EQ(a.strip.calls.front(), "volume=1.00");
}

TEST(ProjectOperations, AutomationModeNotesRecordAllAndPanelButton)
{
    CProject project;
    CUndoMgr undo;
    project.SetAutomationMode(1, &undo);
    EXPECT_EQ(project.GetAutomationMode(), 1);
    EXPECT_EQ(undo.NumUndoNodes(), 1);
    project.SetAutomationMode(1, &undo);
    EXPECT_EQ(undo.NumUndoNodes(), 1) << "the same mode records nothing";

    TempDir dir;
    std::string error;
    project.SetProjectNotes("Bridge needs work");
    ASSERT_TRUE(project.SaveProject(dir / "a.plv10", error));
    project.SetProjectNotes("");
    ASSERT_TRUE(project.SaveProject(dir / "b.plv10", error));
    const std::vector<BYTE> with = ReadBytes(dir / "a.plv10"), without = ReadBytes(dir / "b.plv10");
    auto holdsNotes = [](const std::vector<BYTE>& b) { return std::string(b.begin(), b.end()).find("Pnot") != std::string::npos; };
    EXPECT_TRUE(holdsNotes(with));
    EXPECT_FALSE(holdsNotes(without)) << "empty notes leave no notes chunk";

    std::vector<std::string> images;
    ProjectUserHooks hooks;
    hooks.setRecordOptionsButtonImage = [&images](const char* image) { images.push_back(image); };
    hooks.setPerformancePanelButtonImage = [&images](const char* image) { images.push_back(image); };
    bool clips = false, shown = false, panel = true;
    hooks.performancePanelState = [&](bool& c, bool& s) {
        c = clips, s = shown;
        return panel;
    };
    project.SetUserHooks(hooks);
    project.SetModified(false);
    project.SetRecordAll(true);
    EXPECT_TRUE(project.IsModified());
    EXPECT_TRUE(project.GetRecordAll());
    for (auto [c, s, p] : {std::tuple{true, true, true}, {true, false, true}, {false, true, true}, {true, true, false}})
    {
        clips = c, shown = s, panel = p;
        project.UpdatePerformancePanelButton();
    }
    EXPECT_EQ(images, (std::vector<std::string>{"master rec-options on", "pp-show-withclips-pushed",
                                                "pp-show-withclips", "pp-show-pushed", "pp-show"}));
}

TEST(ProjectOperations, SongInformationAndMetronomeState)
{
    CProject project;
    struct Genre
    {
        const char* text;
        int index;
        const char* stored;
    };
    for (const Genre& g : {Genre{"Classic Rock", 1, "Classic Rock"}, Genre{"  cLaSsIc rOcK ", 1, "cLaSsIc rOcK"},
                           Genre{"Dance Hall", 125, "Dance Hall"}, Genre{"Goa", 255, "Goa"},
                           Genre{"Chiptune", 255, "Chiptune"}})
    {
        project.SetGenre(g.text);
        EXPECT_EQ(project.SongInfo().genreIndex, g.index) << g.text;
        EXPECT_EQ(project.SongInfo().genre, g.stored);
    }

    project.SetAutoWarp(false);
    project.SetDetectTempo(false);
    project.SetModified(false);
    int dirtyMarks = 0;
    project.SetAutoWarp(true);
    dirtyMarks += project.IsModified() ? 1 : 0;
    EXPECT_TRUE(project.GetDetectTempo()) << "auto-warp switches tempo detection on";
    EXPECT_EQ(dirtyMarks, 1);

    std::vector<std::string> images;
    ProjectUserHooks hooks;
    hooks.setMetronomeButtonImage = [&images](const char* image) { images.push_back(image); };
    project.SetUserHooks(hooks);
    project.FilePreferences().metronomeMeasureSoundFilePath = "/nonexistent/measure.wav";
    project.SetUseMetronome(true, false, true, true);
    EXPECT_EQ(project.GetMeasureClick(), nullptr) << "a click that does not load stays missing";
    project.SetUseMetronome(false, false, false, true);
    EXPECT_EQ(project.GetBeatClick(), nullptr);
    project.FilePreferences().bRecordCountIn = true;
    project.SetUseMetronome(false, false, false, false);
    EXPECT_EQ(images, (std::vector<std::string>{"master metronome-on", "master metronome-off", "master metronome-on"}));
    EXPECT_FALSE(project.FilePreferences().bUseMetronome);
}

TEST(ProjectOperations, FocusFollowsThePaneUnlessAnEditorIsBusy)
{
    CProject project;
    std::vector<std::string> log;
    bool focused = true;
    ProjectUserHooks hooks;
    hooks.showFocusFrame = [&log](int pane, bool shown) { log.push_back(std::to_string(pane) + (shown ? "+" : "-")); };
    hooks.programHasFocus = [&focused] { return focused; };
    hooks.grabFocus = [&log](int pane) { log.push_back("grab" + std::to_string(pane)); };
    project.SetUserHooks(hooks);
    project.SetFocusedPane(1, true);
    EXPECT_EQ(log, (std::vector<std::string>{"0-", "1+", "grab1"}));
    EXPECT_TRUE(project.IsPaneFocusShown());
    log.clear();
    project.SetFocusedPane(1, false);
    EXPECT_EQ(log, std::vector<std::string>{"1+"}) << "the details frame is shown in every case";
    log.clear();
    focused = false;
    project.SetFocusedPane(0, true);
    EXPECT_EQ(log, (std::vector<std::string>{"0-", "1-"}));
    EXPECT_FALSE(project.IsPaneFocusShown());
    log.clear();
    project.SetEditorBusy(true);
    project.SetFocusedPane(1, true);
    project.RestoreFocus();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(project.GetFocusedPane(), 0);
}

TEST(ProjectOperations, CommandLineSwitchesNeedTheSchoolInstall)
{
    struct Targets : ICommandLineTargets
    {
        std::vector<std::string> calls;
        void SetSchoolInstallMode(bool) override { calls.push_back("school"); }
        void ChangeLoopLibraryFolder(const std::string& f) override { calls.push_back("library " + f); }
        void SetAutoInstallMode(bool) override { calls.push_back("auto"); }
        void SetBadWordFilter(bool) override { calls.push_back("filter"); }
    };
    struct Case
    {
        std::vector<std::string> params;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {{"/set_library", "/lib", "/auto_install"}, {}},
        {{"/SCHOOL_INSTALL", "/auto_install"}, {}},
        {{"/school_install", "/SET_LIBRARY", "\"/media/'loops'\"", "/No_Bad_Words"},
         {"school", "library /media/loops", "filter"}},
        {{"/school_install", "/auto_install", "/set_library"}, {"school", "auto"}},
        {{"/auto_install", "", "/school_install"}, {}},
    };
    for (const Case& c : cases)
    {
        Targets t;
        ApplyCommandLineSwitches(c.params, t);
        EXPECT_EQ(t.calls, c.calls) << c.params.front();
    }
}

TEST(ProjectOperations, StandardMIDIFilesAreReadIntoANewProjectThatNeedsSaveAs)
{
    TempDir dir;
    const std::vector<BYTE> smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96};
    std::vector<BYTE> riffOther = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
    WriteBytes(dir / "song.mid", smf);
    WriteBytes(dir / "song.plv10", smf);
    WriteBytes(dir / "wave.wav", riffOther);
    WriteBytes(dir / "text.MIDI", {'h', 'e', 'l', 'l', 'o', '!', '!', '!'});
    struct Case
    {
        const char* name;
        bool import;
    };
    for (const Case& c : {Case{"song.mid", true}, Case{"song.plv10", true}, Case{"wave.wav", false},
                          Case{"text.MIDI", true}, Case{"missing.plv10", false}})
        EXPECT_EQ(CProject::IsMIDIFileToImport(dir / c.name), c.import) << c.name;

    struct Reader : IMidiFileReader
    {
        bool ok = true;
        std::vector<std::string> read;
        bool LoadMIDIFile(const std::string& path, std::string& error) override
        {
            read.push_back(path);
            if (!ok)
                error = "broken track";
            return ok;
        }
    } reader;
    CProject project;
    project.FilePreferences().defaultProjectFolder = dir / "Projects";
    std::string error;
    EXPECT_FALSE(project.LoadProject(dir / "song.mid", error)) << "no reader";
    project.SetMidiFileReader(&reader);
    EXPECT_FALSE(project.LoadProject(dir / "text.MIDI", error)) << "not a MIDI file";
    EXPECT_TRUE(reader.read.empty()) << "refused before the open project changes";
    ASSERT_TRUE(project.LoadProject(dir / "song.mid", error)) << error;
    EXPECT_EQ(project.GetProjectPath(), dir / "song.mid");
    EXPECT_TRUE(project.NeedsSaveAs());
    EXPECT_TRUE(project.IsModified());
    EXPECT_EQ(project.GetProjectFolder().rfind(dir / "Projects/", 0), 0u) << "a fresh unsaved folder";
    reader.ok = false;
    EXPECT_FALSE(project.LoadProject(dir / "song.plv10", error));
    EXPECT_EQ(error, "broken track");
    EXPECT_TRUE(project.GetProjectPath().rfind(dir / "Projects/", 0) == 0) << "an empty new project remains";
}

TEST(ProjectOperations, DefaultTemplateThatFailsIsNotTriedAgain)
{
    TempDir dir;
    CProject project;
    std::vector<std::string> shown;
    ProjectUserHooks hooks;
    hooks.ask = [&shown](const char* body, const char*, unsigned, const std::string& detail) {
        shown.push_back(std::string(body) + " " + detail);
        return 1;
    };
    project.SetUserHooks(hooks);
    project.FilePreferences().defaultProjectFolder = dir / "Projects";
    project.FilePreferences().defaultLoadTemplate = true;

    // A template that loads: the project comes from it and is saved under a new name.
    CProjectFileData file;
    file.notes = "from the template";
    std::string error;
    ASSERT_TRUE(SaveProjectFile(dir / "Band.plv10template", file, error)) << error;
    project.FilePreferences().defaultTemplateFilePath = dir / "Band.plv10template";
    project.NewProject();
    EXPECT_EQ(project.GetProjectNotes(), "from the template");
    EXPECT_TRUE(project.NeedsSaveAs());
    EXPECT_EQ(project.GetProjectFolder().rfind(dir / "Projects/", 0), 0u);
    EXPECT_TRUE(shown.empty());

    // A damaged template: one message, the preference goes off, the new project stays empty.
    WriteBytes(dir / "Band.plv10template", {'R', 'I', 'F', 'F', 1, 0, 0, 0});
    project.NewProject();
    EXPECT_EQ(shown, std::vector<std::string>{"Template_CouldNotLoad_Body Band.plv10template"});
    EXPECT_FALSE(project.FilePreferences().defaultLoadTemplate);
    EXPECT_EQ(project.GetProjectNotes(), "");
    project.NewProject();
    EXPECT_EQ(shown.size(), 1u);

    // A template file that is gone is reported and the preference stays.
    project.FilePreferences().defaultLoadTemplate = true;
    project.FilePreferences().defaultTemplateFilePath = dir / "Gone.plv10template";
    project.NewProject();
    EXPECT_EQ(shown.back(), "Template_FileNotFound_Body Gone.plv10template");
    EXPECT_TRUE(project.FilePreferences().defaultLoadTemplate);
}

namespace
{
// The body keys of the messages the project shows, in order.
void RecordMessageKeys(CProject& project, std::vector<std::string>& shown)
{
    ProjectUserHooks hooks;
    hooks.ask = [&shown](const char* body, const char*, unsigned, const std::string&) {
        shown.push_back(body);
        return 1;
    };
    project.SetUserHooks(hooks);
}

// A start-project dialog that ends as the case says.
class ScriptedStartDialog : public IStartProjectDialog
{
public:
    ScriptedStartDialog(bool ended, std::string chosen, bool wantsNew)
        : m_ended(ended), m_chosen(std::move(chosen)), m_wantsNew(wantsNew)
    {
    }
    bool Go() override { return m_ended; }
    std::string GetChosenFile() const override { return m_chosen; }
    bool WantsNewProject() const override { return m_wantsNew; }

private:
    bool m_ended;
    std::string m_chosen;
    bool m_wantsNew;
};
} // namespace

TEST(ProjectOperations, NewProjectOffersTheStartDialogAndActsOnItsResult)
{
    TempDir dir;
    CProjectFileData file;
    file.notes = "template notes";
    std::string error;
    ASSERT_TRUE(SaveProjectFile(dir / "Band.plv10template", file, error)) << error;
    struct Case
    {
        const char* situation;
        bool noStartDialog, preference, autoInstall;
        bool ended;
        const char* chosen;
        bool wantsNew;
        // Expected: the dialog shown, the file opened, the default template loaded.
        bool shown;
        const char* opened;
        bool templateLoaded;
    };
    const Case cases[] = {
        {"a project chosen in the dialog is opened; no template", false, true, false, true, "Old.plv10", false, true,
         "Old.plv10", false},
        {"dismissed: the default new project follows", false, true, false, false, "", true, true, "", true},
        {"ended without a file and without the new flag: nothing more", false, true, false, false, "", false, true, "",
         false},
        {"the caller asks for no dialog", true, true, false, true, "Old.plv10", false, false, "", true},
        {"the preference is off", false, false, false, true, "Old.plv10", false, false, "", true},
        {"content installs unattended", false, true, true, true, "Old.plv10", false, false, "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.situation);
        CProject project;
        project.FilePreferences().defaultProjectFolder = dir / "Projects";
        project.FilePreferences().bShowNewProjectDialog = c.preference;
        project.FilePreferences().defaultLoadTemplate = true;
        project.FilePreferences().defaultTemplateFilePath = dir / "Band.plv10template";
        bool shown = false;
        std::string opened;
        ProjectLifecycleHooks hooks;
        hooks.makeDialog = [&] {
            shown = true;
            return std::make_unique<ScriptedStartDialog>(c.ended, c.chosen, c.wantsNew);
        };
        hooks.openFile = [&opened](const std::string& path) { opened = path; };
        hooks.isAutoInstalling = [&c] { return c.autoInstall; };
        project.SetLifecycleHooks(hooks);
        project.NewProject(c.noStartDialog, false, false);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(project.GetProjectNotes() == "template notes", c.templateLoaded);
    }
}

TEST(ProjectOperations, DefaultTemplateLoadsWithTheStartDialogStoredOn)
{
    TempDir dir;
    CProjectFileData file;
    std::string error;
    ASSERT_TRUE(SaveProjectFile(dir / "Band.plv10template", file, error)) << error;
    CProject project;
    project.FilePreferences().defaultProjectFolder = dir / "Projects";
    project.FilePreferences().bShowNewProjectDialog = false;
    project.FilePreferences().defaultLoadTemplate = true;
    project.FilePreferences().defaultTemplateFilePath = dir / "Band.plv10template";
    // What the registry holds each time the preferences are written.
    std::vector<bool> written;
    ProjectLifecycleHooks hooks;
    hooks.writePreferences = [&] { written.push_back(project.FilePreferences().bShowNewProjectDialog); };
    project.SetLifecycleHooks(hooks);
    project.NewProject(false, false, false);
    // On while the template loads (a crash then brings the dialog up next time), the user's value after.
    EXPECT_EQ(written, (std::vector<bool>{true, false}));
    EXPECT_FALSE(project.FilePreferences().bShowNewProjectDialog);

    // No template asked for: the preferences are not touched.
    written.clear();
    project.NewProject(true, false, true);
    EXPECT_TRUE(written.empty());
}

TEST(ProjectOperations, NewProjectReportsADeviceThatDoesNotOpen)
{
    TempDir dir;
    struct Case
    {
        bool openDevice, opens;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {true, true, {}},
        {true, false, {"Err_NoOpenPlaybackDevice"}},
        {false, false, {}},
    };
    for (const Case& c : cases)
    {
        CProject project;
        project.FilePreferences().defaultProjectFolder = dir / "Projects";
        std::vector<std::string> shown;
        RecordMessageKeys(project, shown);
        int asked = 0;
        ProjectLifecycleHooks hooks;
        hooks.openDevices = [&] {
            ++asked;
            return c.opens;
        };
        project.SetLifecycleHooks(hooks);
        project.NewProject(true, c.openDevice, true);
        EXPECT_EQ(asked, c.openDevice ? 1 : 0);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(ProjectOperations, UnattendedInstallSwitchKeepsTheStartDialogAway)
{
    TempDir dir;
    for (bool autoInstall : {false, true})
    {
        SCOPED_TRACE(autoInstall ? "/auto_install given" : "no switch");
        ProgramCommandLineModes().autoInstall = autoInstall;
        CProject project;
        project.FilePreferences().defaultProjectFolder = dir / "Projects";
        bool shown = false;
        ProjectLifecycleHooks hooks;
        hooks.makeDialog = [&shown] {
            shown = true;
            return std::make_unique<ScriptedStartDialog>(false, "", true);
        };
        project.SetLifecycleHooks(hooks);
        project.NewProject(false, false, true);
        EXPECT_EQ(shown, !autoInstall);
    }
    ProgramCommandLineModes().autoInstall = false;
}

TEST(ProjectOperations, AFailedSaveShowsOneMessageAndKeepsThePreviousFile)
{
    struct Case
    {
        const char* situation;
        bool backupFolderBlocked;
        bool writeFails;
    };
    const Case cases[] = {
        {"the backup folder cannot be made", true, false},
        {"the write fails", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.situation);
        TempDir dir;
        CProject project;
        project.FilePreferences().defaultProjectFolder = dir / "Projects";
        std::vector<std::string> shown;
        RecordMessageKeys(project, shown);
        const std::string path = dir / "Song.plv10";
        std::string error;
        ASSERT_TRUE(project.SaveProject(path, CProject::SaveOptions{}, error)) << error;
        const std::string saved = project.GetProjectPath();
        const std::vector<BYTE> before = ReadBytes(saved);
        project.SetProjectNotes("changed");
        project.SetModified(true);
        if (c.backupFolderBlocked)
        {
            fs::remove_all(dir / "Song/backup");
            Touch(dir / "Song/backup");
        }
        if (c.writeFails)
            SetSafeWriteFaultHook([](SafeWriteStep step) { return step == SafeWriteStep::Rename; });
        EXPECT_FALSE(project.SaveProject(saved, CProject::SaveOptions{}, error));
        SetSafeWriteFaultHook(nullptr);
        EXPECT_EQ(shown, std::vector<std::string>{"Err_SaveFailedDueToOtherError"});
        EXPECT_EQ(ReadBytes(saved), before) << "the previous file is untouched";
        EXPECT_TRUE(project.IsModified());
    }
}

namespace
{
class MidiContent : public IProjectContent
{
public:
    bool recording = false;
    std::vector<std::string> written;
    int NumTracksOfKind(int) const override { return 0; }
    bool UsesLibraryMedia() const override { return false; }
    std::vector<std::string> MarkerNames() const override { return {}; }
    bool IsRecording() const override { return recording; }
    void EndRecordingIfActive() override {}
    bool SaveMIDIFile(const std::string& path, std::string&) override
    {
        written.push_back(path);
        return true;
    }
};
} // namespace

TEST(ProjectOperations, MidiFileIsWrittenOnlyWhileTheTransportRests)
{
    struct Case
    {
        const char* situation;
        bool playing, recording, playRendered;
        bool written;
        bool opened;
    };
    const Case cases[] = {
        {"at rest", false, false, false, true, false},
        {"at rest, rendered files are played", false, false, true, true, true},
        {"playing", true, false, true, false, false},
        {"recording", false, true, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.situation);
        CProject project;
        MidiContent content;
        content.recording = c.recording;
        project.SetContent(&content);
        ProjectActivityProbe probe;
        probe.isPlaying = [&c] { return c.playing; };
        project.SetActivityProbe(probe);
        project.FilePreferences().bPlayRenderedFiles = c.playRendered;
        std::string opened;
        ProjectUserHooks hooks;
        hooks.openWithShell = [&opened](const std::string& path) { opened = path; };
        project.SetUserHooks(hooks);
        std::string error;
        EXPECT_EQ(project.SaveMIDIFile("/tmp/none/song.mid", error), c.written);
        EXPECT_EQ(content.written.size(), c.written ? 1u : 0u);
        EXPECT_EQ(opened.empty(), !c.opened);
        EXPECT_EQ(error.empty(), c.written);
    }
}
