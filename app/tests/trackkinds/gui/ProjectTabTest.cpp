// The project page of the details panel over a real project: its fields
// write the project (cut to their limits, the year only when above 0) and
// mark it modified, the notes, the location buttons revealing the project
// file's folder, the revisions button following the project's backups, and
// the hover highlight.
#include "KindsGuiSupport.h"

#include "../AudioTrackTestSupport.h"

#include "CProjectTab2.h"
#include "TestEnv.h"

#include "CProject.h"
#include "UndoSets.h"

#include "controls/CEditTextPanel.h"
#include "controls/GuiButton.h"
#include "controls/GuiColorPanel.h"
#include "controls/GuiVarWidthButton.h"
#include "skin/CSkin.h"
#include "skin/GuiTexturePanel.h"
#include "utilities/CUndoMgr.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdlib.h>

namespace
{
struct Host : IProjectTabHost
{
    CProject* project = nullptr;
    bool active = true;
    bool live = false;
    std::vector<std::string> revealed;
    int revertOpened = 0;
    CProject* GetProject() override { return project; }
    bool IsMainWindowActive() override { return active; }
    bool AreDockedPagesLive() override { return live; }
    void OpenRevertDialog(CProject&) override { ++revertOpened; }
    void RevealInFileBrowser(const std::string& path) override { revealed.push_back(path); }
};

struct TempDir : pvtest::TempDir
{
    void Touch(const std::string& name) const { std::ofstream(file(name)) << "x"; }
};

struct Page
{
    Page()
    {
        kindsgui::SetUpTexts();
        host.project = &project;
        tab = std::make_unique<CProjectTab2>(host);
        tab->Create(0, 0, 900, 240);
        tab->Show();
        GetGlobalUndoManager().SetDirty(0);
    }
    // Types text into an editor as the editor reports it.
    void Type(CEditTextPanel* editor, const std::string& text)
    {
        editor->SetText(text.c_str());
        editor->OnEditorTextChanged(juce::String::fromUTF8(text.c_str()));
    }
    CProject project;
    Host host;
    std::unique_ptr<CProjectTab2> tab;
};

COLORREF ColourOf(GuiTexturePanel* panel)
{
    return panel->GetElement().solidColour;
}
} // namespace

TEST(ProjectTab, EachFieldWritesItsProjectValueAndMarksTheProjectModified)
{
    const std::string longTitle(300, 't');
    const std::string longComment(1100, 'c');
    struct Case
    {
        const char* name;
        int field;
        std::string typed;
        std::function<std::string(const ProjectSongInfo&)> stored;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"title", 0, "Night Drive", [](const ProjectSongInfo& i) { return i.title; }, "Night Drive"},
        {"title cut to 255", 0, longTitle, [](const ProjectSongInfo& i) { return i.title; }, longTitle.substr(0, 255)},
        {"author", 1, "Ada", [](const ProjectSongInfo& i) { return i.author; }, "Ada"},
        {"album", 2, "Lights", [](const ProjectSongInfo& i) { return i.album; }, "Lights"},
        {"genre", 3, "Jazz", [](const ProjectSongInfo& i) { return i.genre; }, "Jazz"},
        {"year", 4, "1999", [](const ProjectSongInfo& i) { return std::to_string(i.year); }, "1999"},
        {"copyright", 5, "(c) Ada", [](const ProjectSongInfo& i) { return i.copyright; }, "(c) Ada"},
        {"comments keep lines", 6, "one\ntwo", [](const ProjectSongInfo& i) { return i.comments; }, "one\ntwo"},
        {"comments cut to 1023", 6, longComment, [](const ProjectSongInfo& i) { return i.comments; },
         longComment.substr(0, 1023)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Page p;
        p.Type(p.tab->GetFieldEditor(c.field), c.typed);
        EXPECT_EQ(c.expected, c.stored(p.project.SongInfo()));
        EXPECT_EQ(1, GetGlobalUndoManager().Dirty());
    }
}

TEST(ProjectTab, TheYearTakesOnlyNumbersAboveZeroAndShowsTheStoredYearOtherwise)
{
    struct Case
    {
        const char* typed;
        int stored;
        const char* shown;
    };
    for (const Case& c : {Case{"2024", 2024, "2024"}, Case{"abc", 1987, "1987"}, Case{"0", 1987, "1987"},
                          Case{"-5", 1987, "1987"}, Case{"", 1987, "1987"}, Case{"2001x", 2001, "2001"}})
    {
        SCOPED_TRACE(c.typed);
        Page p;
        p.project.SongInfo().year = 1987;
        CEditTextPanel* year = p.tab->GetFieldEditor(4);
        p.Type(year, c.typed);
        EXPECT_EQ(c.stored, p.project.SongInfo().year);
        EXPECT_STREQ(c.shown, year->GetText());
    }
}

TEST(ProjectTab, UpdateFromProjectFillsTheFieldsNotesAndLocation)
{
    Page p;
    ProjectSongInfo& info = p.project.SongInfo();
    info.title = "T";
    info.author = "A";
    info.album = "B";
    info.genre = "G";
    info.year = 2010;
    info.copyright = "C";
    info.comments = "K";
    p.project.SetProjectNotes("remember the bridge");
    p.tab->UpdateFromProject();
    const char* expected[] = {"T", "A", "B", "G", "2010", "C", "K"};
    for (int i = 0; i < CProjectTab2::kFieldCount; ++i)
        EXPECT_STREQ(expected[i], p.tab->GetFieldEditor(i)->GetText()) << "field " << i;
    EXPECT_STREQ("remember the bridge", p.tab->GetNotesEditor()->GetText());
    EXPECT_EQ(p.project.GetProjectFolder(), p.tab->GetLocationButton()->GetCaption());
    EXPECT_EQ(p.project.GetProjectFolder(), p.tab->GetLocationButton()->GetTooltip());
}

TEST(ProjectTab, ClearedNotesLeaveTheProjectWithoutNotesAndTheAreaItsSize)
{
    Page p;
    p.Type(p.tab->GetNotesEditor(), "verse twice");
    EXPECT_EQ("verse twice", p.project.GetProjectNotes());
    const juce::Rectangle<int> area = p.tab->GetNotesBackground()->getBounds();
    GetGlobalUndoManager().SetDirty(0);
    p.Type(p.tab->GetNotesEditor(), "");
    EXPECT_EQ("", p.project.GetProjectNotes());
    EXPECT_EQ(1, GetGlobalUndoManager().Dirty());
    EXPECT_EQ(area, p.tab->GetNotesBackground()->getBounds());
    EXPECT_EQ(area.getWidth(), p.tab->GetNotesEditor()->getWidth());
}

TEST(ProjectTab, ResizeFollowsThePageAndIgnoresAZeroSide)
{
    Page p;
    p.tab->Resize(1000, 300);
    EXPECT_EQ(1000 - 630 - 15, p.tab->GetNotesBackground()->getWidth());
    EXPECT_EQ(300 - 45 - 15, p.tab->GetNotesBackground()->getHeight());
    EXPECT_EQ(p.tab->GetNotesBackground()->getHeight(), p.tab->GetNotesEditor()->getHeight());
    p.tab->Resize(0, 500);
    p.tab->Resize(700, 0);
    EXPECT_EQ(1000 - 630 - 15, p.tab->GetNotesBackground()->getWidth());
    // A page lower than the notes' top keeps a notes area of at least 1 pixel.
    p.tab->Resize(1000, 50);
    EXPECT_EQ(1, p.tab->GetNotesBackground()->getHeight());
}

TEST(ProjectTab, TheLocationRevealsTheFirstProjectFileOrTheFolder)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> files;
        std::string revealed;
    };
    const std::vector<Case> cases = {
        {"two project files: the first by name", {"b.plv10", "a.plv10", "notes.txt"}, "a.plv10"},
        {"upper-case extension", {"Song.PLV10"}, "Song.PLV10"},
        {"no project file: the folder", {"take1.wav"}, ""},
        {"a project file in a sub-folder is not looked for", {"sub/deep.plv10"}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const std::string& f : c.files)
        {
            std::filesystem::create_directories(std::filesystem::path(dir.path() + "/" + f).parent_path());
            dir.Touch(f);
        }
        const std::string expected = c.revealed.empty() ? dir.path() : dir.path() + "/" + c.revealed;
        EXPECT_EQ(expected, ProjectFileToReveal(dir.path()));
    }

    // Both location buttons reveal through the host.
    TempDir dir;
    dir.Touch("Song.plv10");
    Page p;
    std::string error;
    ASSERT_TRUE(p.project.SaveProject(dir.path() + "/Song.plv10", error)) << error;
    p.tab->GetLocationButton()->Activate();
    p.tab->GetLocationIcon()->Activate();
    EXPECT_EQ((std::vector<std::string>{dir.path() + "/Song.plv10", dir.path() + "/Song.plv10"}), p.host.revealed);
}

TEST(ProjectTab, TheRevisionsButtonFollowsTheProjectsBackups)
{
    TempDir dir;
    Page p;
    EXPECT_FALSE(p.tab->GetRevisionsButton()->IsEnabled());
    p.project.FilePreferences().bSaveProjectBackup = true;
    const std::string path = dir.path() + "/Song.plv10";
    std::string error;
    ASSERT_TRUE(p.project.SaveProject(path, error)) << error;
    EXPECT_FALSE(p.tab->GetRevisionsButton()->IsEnabled()) << "no earlier revision yet";
    p.project.SetProjectNotes("second version");
    ASSERT_TRUE(p.project.SaveProject(path, error)) << error;
    ASSERT_TRUE(p.project.IsBackupAvailableFlag());
    EXPECT_TRUE(p.tab->GetRevisionsButton()->IsEnabled());
    p.tab->GetRevisionsButton()->Activate();
    EXPECT_EQ(1, p.host.revertOpened);
}

TEST(ProjectTab, HoverHighlightsOneFieldOrTheNotesAndOnlyWhileTheWindowIsLive)
{
    Page p;
    const COLORREF normal = GetSkinElementColour("proj-tab-text-back-normal", 0);
    const COLORREF hi = GetSkinElementColour("proj-tab-text-back-hi", 0);
    const COLORREF smallHi = GetSkinElementColour("proj-tab-text-back-small-hi", 0);
    ASSERT_NE(normal, hi);
    struct Case
    {
        const char* name;
        POINT point;
        int field;
        COLORREF image;
    };
    const std::vector<Case> cases = {
        {"author's edit panel", {200, 70}, 1, hi},
        {"genre's caption", {20, 115}, 3, smallHi},
        {"comments", {400, 100}, 6, GetSkinElementColour("proj-tab-text-back-comment-hi", 0)},
        {"notes", {700, 100}, -1, 0},
        {"nothing", {10, 230}, -1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(p.tab->OnMouse(0, c.point, 0, kindsgui::NoEvent())) << "a move is never handled";
        for (int i = 0; i < CProjectTab2::kFieldCount; ++i)
            if (i == c.field)
                EXPECT_EQ(c.image, ColourOf(p.tab->GetFieldBackground(i))) << "field " << i;
            else
                EXPECT_NE(ColourOf(p.tab->GetFieldBackground(i)), hi) << "field " << i;
        const bool notes = std::string(c.name) == "notes";
        const COLORREF notesColour = GetSkinElementColour(notes ? "project-notes-back-hi" : "project-notes-back", 0);
        EXPECT_EQ(juce::Colour(GetRValue(notesColour), GetGValue(notesColour), GetBValue(notesColour)),
                  p.tab->GetNotesColour());
    }
    // With the main window inactive and no live docked pages nothing changes.
    p.tab->OnMouse(0, {200, 70}, 0, kindsgui::NoEvent());
    p.host.active = false;
    EXPECT_FALSE(p.tab->OnMouse(0, {200, 92}, 0, kindsgui::NoEvent()));
    EXPECT_EQ(hi, ColourOf(p.tab->GetFieldBackground(1)));
    EXPECT_NE(hi, ColourOf(p.tab->GetFieldBackground(2)));
    p.host.live = true;
    p.tab->OnMouse(0, {200, 92}, 0, kindsgui::NoEvent());
    EXPECT_EQ(hi, ColourOf(p.tab->GetFieldBackground(2)));
    // A move reported by a part of the page lands in page coordinates.
    p.host.live = false;
    p.host.active = true;
    GuiTexturePanel* copyright = p.tab->GetFieldBackground(5);
    p.tab->DispatchMouse(0, ctltest::MouseAt(*copyright, 100, 10));
    EXPECT_EQ(hi, ColourOf(copyright));
    EXPECT_NE(hi, ColourOf(p.tab->GetFieldBackground(2)));
    // Right presses and releases are handled; left releases are not.
    EXPECT_TRUE(p.tab->OnMouse(6, {10, 230}, 0, kindsgui::NoEvent()));
    EXPECT_TRUE(p.tab->OnMouse(7, {10, 230}, 0, kindsgui::NoEvent()));
    EXPECT_FALSE(p.tab->OnMouse(4, {10, 230}, 0, kindsgui::NoEvent()));
}

TEST(ProjectTab, Screenshot)
{
    Page p;
    ProjectSongInfo& info = p.project.SongInfo();
    info.title = "Night Drive";
    info.author = "Ada";
    info.year = 2024;
    p.project.SetProjectNotes("Bridge twice, then the outro.");
    p.tab->UpdateFromProject();
    p.tab->OnMouse(0, {200, 70}, 0, kindsgui::NoEvent());
    kindsgui::SavePng(*p.tab, "project-page.png");
}
