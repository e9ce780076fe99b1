// The start-project dialog's news column, recent-row menu and file drops on a
// display: cached news pictures shown and their pages opened (web pages only),
// "no news" without a cache, a row taken off the list at once and off the
// stored list when the dialog goes, "show in folder", and the first project
// file of a drop opened. Screenshots under test-output/programwindows/.
#include "../../toolkit/controls/ControlsTestSupport.h"
#include "../../toolkit/object/ObjectTestSupport.h"

#include "StartProjectDialog.h"

#include "TestEnv.h"

#include "utilities/CMRUList.h"
#include "utilities/LanguageStrings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
void SavePng(juce::Component& component, const char* name)
{
    EXPECT_TRUE(objtest::SaveComponentPng(component, name)) << name;
}

struct Actions : IStartProjectActions
{
    explicit Actions(std::string news) : recent("mru"), newsFolder(std::move(news))
    {
        recent.Init(HKEY_CURRENT_USER, "Software\\Orvendale\\Palaveen10");
    }
    CMRUList& RecentProjects() override { return recent; }
    std::vector<std::string> RecentTemplates() override { return {}; }
    std::string DefaultTemplatePath() override { return {}; }
    std::string TemplatesFolder() override { return {}; }
    std::string ChooseProjectFile() override { return {}; }
    std::string ChooseTemplateFile() override { return {}; }
    bool OpenProject(const std::string& path) override
    {
        opened.push_back(path);
        return true;
    }
    bool ShowsOnNewProjects() override { return true; }
    void SetShowsOnNewProjects(bool) override {}
    std::string NewsFolder() override { return newsFolder; }
    void RevealFile(const std::string& path) override { revealed.push_back(path); }
    void OpenWebPage(const std::string& url) override { pages.push_back(url); }

    CMRUList recent;
    std::string newsFolder;
    std::vector<std::string> opened, revealed, pages;
};

class StartDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!objtest::HaveDisplay())
            GTEST_SKIP() << "no display";
        SetLanguageFile(PV_ENGLISH_TEXTS);
        ASSERT_TRUE(ctltest::UseDefaultSkin());
    }
    // Runs the dialog; act gets it once it shows.
    void Run(Actions& actions, const std::function<void(CStartProjectDialog&)>& act)
    {
        bool acted = false;
        juce::MessageManager::callAsync([&] {
            auto* dialog = dynamic_cast<CStartProjectDialog*>(TopModalDialog());
            ASSERT_NE(dialog, nullptr);
            acted = true;
            act(*dialog);
            juce::Component::SafePointer<CStartProjectDialog> left(dialog);
            juce::Timer::callAfterDelay(3000, [left] {
                if (left != nullptr)
                    left->EndDialog(false);
            });
        });
        auto dialog = MakeStartProjectDialog(actions);
        dialog->Go();
        EXPECT_TRUE(acted);
    }
    pvtest::IsolatedHome home;
};

TEST_F(StartDialog, CachedNewsShowsAndOpensOnlyWebPages)
{
    const std::string news = home.path() + "/News";
    fs::create_directories(news);
    juce::Image picture(juce::Image::RGB, 360, 230, true);
    juce::Graphics(picture).fillAll(juce::Colours::orange);
    {
        juce::FileOutputStream out(juce::File(news + "/n1"));
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(picture, out));
    }
    pvstartdlg::NewsCache cache;
    cache.lastScan = juce::Time::getCurrentTime();
    cache.items = {{"n1", "Orange", "https://example.org/1.png", "https://example.org/one", "", 1},
                   {"../n2", "Escaping id", "https://example.org/2.png", "javascript:alert(1)", "", 2}};
    std::string error;
    ASSERT_TRUE(pvstartdlg::WriteNewsCache(news, cache, error)) << error;

    Actions actions(news);
    Run(actions, [&](CStartProjectDialog& d) {
        ASSERT_EQ(d.News().size(), 2u);
        EXPECT_FALSE(d.ShowsNoNews());
        juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
        SavePng(d, "start-project-dialog-news.png");
        d.OpenNews(0);
        d.OpenNews(1);
        d.OpenNews(7);
        d.ChooseNewProject();
    });
    EXPECT_EQ(actions.pages, std::vector<std::string>{"https://example.org/one"});
    // The cache is written back when the dialog goes.
    EXPECT_EQ(pvstartdlg::ReadNewsCache(news).items.size(), 2u);
}

TEST_F(StartDialog, WithoutNewsItSaysSo)
{
    Actions actions(home.path() + "/News");
    Run(actions, [&](CStartProjectDialog& d) {
        EXPECT_TRUE(d.News().empty());
        EXPECT_TRUE(d.ShowsNoNews());
        d.ChooseNewProject();
    });
}

TEST_F(StartDialog, RecentRowMenuShowsOrRemovesTheProject)
{
    Actions actions(home.path() + "/News");
    const std::string a = home.path() + "/A Song.plv10", b = home.path() + "/B Song.plv10";
    std::ofstream(a) << "RIFF";
    std::ofstream(b) << "RIFF";
    actions.recent.AddFile(a.c_str(), 1000);
    actions.recent.AddFile(b.c_str(), 2000);
    std::string first, second;
    Run(actions, [&](CStartProjectDialog& d) {
        ASSERT_EQ(d.Rows().size(), 2u);
        first = d.Rows()[0].path;
        second = d.Rows()[1].path;
        d.RecentMenuChosen(0, CStartProjectDialog::kShowInFolder);
        EXPECT_EQ(actions.revealed, std::vector<std::string>{first});
        EXPECT_EQ(d.Rows().size(), 2u);
        d.RecentMenuChosen(0, CStartProjectDialog::kRemoveFromList);
        ASSERT_EQ(d.Rows().size(), 1u) << "gone from the dialog at once";
        EXPECT_EQ(d.Rows()[0].path, second);
        EXPECT_TRUE(actions.recent.Contains(first.c_str())) << "the stored list changes when the dialog goes";
        d.SetFilter("");
        EXPECT_EQ(d.Rows().size(), 1u) << "a new search does not bring it back";
        d.RecentMenuChosen(5, CStartProjectDialog::kRemoveFromList);
        EXPECT_EQ(d.Rows().size(), 1u);
        d.Close();
    });
    ASSERT_EQ(actions.recent.NumMRUFiles(), 1u) << "removed when the dialog went, whichever way it closed";
    EXPECT_FALSE(actions.recent.Contains(first.c_str()));
    EXPECT_TRUE(actions.recent.Contains(second.c_str()));
}

TEST_F(StartDialog, DroppedProjectFileIsOpened)
{
    Actions actions(home.path() + "/News");
    const std::string song = home.path() + "/Dropped.plv10";
    Run(actions, [&](CStartProjectDialog& d) {
        juce::StringArray notProjects{"/tmp/a.wav", "/tmp/b.txt"};
        EXPECT_FALSE(d.isInterestedInFileDrag(notProjects));
        d.filesDropped(notProjects, 10, 10);
        juce::StringArray files{"/tmp/a.wav", juce::String(song), "/tmp/Other.plv10"};
        EXPECT_TRUE(d.isInterestedInFileDrag(files));
        d.filesDropped(files, 10, 10);
    });
    EXPECT_EQ(actions.opened, std::vector<std::string>{song});
}
} // namespace
