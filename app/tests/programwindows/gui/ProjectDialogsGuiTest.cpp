// The project's dialogs on a display: made once through the project and kept,
// shown and hidden again; the control surface's rows; the installer's list,
// an install that works and one that fails; a build without the store says
// installing is not available. Screenshots under test-output/programwindows/.
#include "../../toolkit/controls/ControlsTestSupport.h"
#include "../../toolkit/object/ObjectTestSupport.h"

#include "ProjectDialogWindows.h"

#include "CProject.h"

#include "text/GuiTextHelpers.h"
#include "utilities/LanguageStrings.h"

#include <gtest/gtest.h>

namespace
{
void SavePng(juce::Component& component, const char* name)
{
    EXPECT_TRUE(objtest::SaveComponentPng(component, name)) << name;
}

struct SurfaceRows : IControlSurfaceRows
{
    std::vector<ControlSurfaceRow> rows;
    int reads = 0;
    std::vector<ControlSurfaceRow> Rows() override
    {
        ++reads;
        return rows;
    }
};

struct Installer : IUpdateInstaller
{
    std::vector<std::string> pending;
    std::vector<int> installed;
    bool fails = false;
    std::vector<std::string> PendingUpdates() override { return pending; }
    bool Install(int index, std::string& error) override
    {
        if (fails)
        {
            error = "disk full";
            return false;
        }
        installed.push_back(index);
        pending.erase(pending.begin() + index);
        return true;
    }
};

struct DialogWorld : ::testing::Test
{
    void SetUp() override
    {
        SetLanguageFile(PV_ENGLISH_TEXTS);
        ASSERT_TRUE(ctltest::UseDefaultSkin());
        ProjectDialogMakers makers;
        makers.controlSurfaceDialog = [this] {
            ++made;
            return std::make_unique<CMIDIControlSurfaceDialog>(rows);
        };
        makers.installDialog = [this] {
            ++made;
            return std::make_unique<CInstallDialog>(installer);
        };
        project.SetDialogMakers(std::move(makers));
    }
    CProject project;
    SurfaceRows rows;
    Installer installer;
    int made = 0;
};

TEST_F(DialogWorld, ControlSurfaceDialogIsMadeOnceListsTheCommandsAndHidesForANewProject)
{
    CProject bare;
    EXPECT_EQ(bare.GetMIDIControlSurfaceDialog(), nullptr) << "no maker: no dialog";

    rows.rows = {{"Play", "Note On 60, channel 1"}, {"Stop", ""}, {"Fader 1", "CC 7, channel 2"}};
    IProjectDialog* dialog = project.GetMIDIControlSurfaceDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(project.GetMIDIControlSurfaceDialog(), dialog) << "kept for later calls";
    EXPECT_EQ(made, 1);
    dialog->Show(nullptr);
    auto* window = dynamic_cast<CMIDIControlSurfaceDialog*>(dialog);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    ASSERT_EQ(window->ShownRows().size(), 3u);
    EXPECT_EQ(window->ShownRows()[1].command, "Stop");
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    SavePng(*window, "midi-control-surfaces-dialog.png");

    // Hidden by a new project; shown again, it reads the surface anew.
    project.NewProject(true, false, true);
    EXPECT_FALSE(dialog->IsShown());
    rows.rows.push_back({"Record", "Note On 64, channel 1"});
    dialog->Show(nullptr);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(window->ShownRows().size(), 4u);
    EXPECT_EQ(project.GetMIDIControlSurfaceDialog(), dialog);
    dialog->Hide();
    EXPECT_FALSE(dialog->IsShown());
}

TEST_F(DialogWorld, InstallDialogInstallsTheChosenUpdateAndReportsFailures)
{
    installer.pending = {"Update 10.0.2", "Update 10.0.3"};
    IProjectDialog* dialog = project.GetInstallDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(project.GetInstallDialog(), dialog);
    auto* window = dynamic_cast<CInstallDialog*>(dialog);
    ASSERT_NE(window, nullptr);
    dialog->Show(nullptr);
    EXPECT_EQ(window->NumUpdates(), 2);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    SavePng(*window, "install-dialog.png");

    struct Case
    {
        const char* what;
        bool fails;
        int choose;
        bool result;
        std::vector<int> installed;
        const char* statusKey;
        int left;
    };
    const Case cases[] = {
        {"the installer fails", true, 1, false, {}, "Install_Failed", 2},
        {"the second update", false, 1, true, {1}, "Install_Done", 1},
        {"the one left", false, 0, true, {1, 0}, "Install_Done", 0},
        {"nothing left to choose", false, 0, false, {1, 0}, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        installer.fails = c.fails;
        window->Choose(c.choose);
        EXPECT_EQ(window->InstallChosen(), c.result);
        EXPECT_EQ(installer.installed, c.installed);
        window->Refill();
        EXPECT_EQ(window->NumUpdates(), c.left);
        if (c.fails)
        {
            EXPECT_TRUE(window->StatusText().startsWith(LoadLocalString(c.statusKey)));
            EXPECT_TRUE(window->StatusText().contains("disk full"));
        }
        else if (c.statusKey != nullptr)
        {
            EXPECT_EQ(window->StatusText(), LoadLocalString(c.statusKey));
        }
    }
    dialog->Hide();
    EXPECT_FALSE(dialog->IsShown());

    CNoUpdateInstaller none;
    std::string error;
    EXPECT_TRUE(none.PendingUpdates().empty());
    EXPECT_FALSE(none.Install(0, error));
    EXPECT_EQ(error, LoadLocalString("Install_NotAvailable").toStdString());
}
} // namespace
