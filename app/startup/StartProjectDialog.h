// The dialog that greets a new project: start an empty project, open a
// project file, reopen a recent project or start from a template. It opens a
// file the user browses for itself; for the other ways out it only returns a
// result that the new-project code acts on.
#pragma once

#include "ProjectLifecycleHooks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "dialogs/KYRGuiDialog.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMRUList;

namespace pvstartdlg
{
struct RecentRow
{
    int entry = 0;        // index in the recent-project list
    std::string path;
    std::string name;     // file name without extension
    std::int64_t fileTime = 0;
    std::uint32_t lengthMs = 0;
};

// The rows of the recent list: entries without a path are left out; a filter
// keeps the names that hold it (case ignored).
std::vector<RecentRow> RecentRows(const CMRUList& list, const std::string& filter);
// A project length for the list: "-" for 0, else seconds, minutes or hours
// through the formats given (printf patterns of 1, 2 and 3 ints).
std::string LengthText(std::uint32_t ms, const std::string& secs, const std::string& mins, const std::string& hrs);
// The templates offered: the recent templates (empty entries left out), then
// the template files of the folder and its subfolders not already listed.
std::vector<std::string> TemplateChoices(const std::vector<std::string>& recentTemplates,
                                         const std::string& templatesFolder);
} // namespace pvstartdlg

// What the dialog asks of the program around it.
class IStartProjectActions
{
public:
    virtual ~IStartProjectActions() = default;
    virtual const CMRUList& RecentProjects() = 0;
    virtual std::vector<std::string> RecentTemplates() = 0;
    virtual std::string DefaultTemplatePath() = 0;
    // The folder searched for templates (empty: none).
    virtual std::string TemplatesFolder() = 0;
    // Asks for a project or template file; empty when the user cancelled.
    virtual std::string ChooseProjectFile() = 0;
    virtual std::string ChooseTemplateFile() = 0;
    // Loads a project the dialog opened itself and records it in the recent lists.
    virtual bool OpenProject(const std::string& path) = 0;
    // The window the dialog stands over (null: none).
    virtual HWND OwnerWindow() { return nullptr; }
    virtual bool ShowsOnNewProjects() = 0;
    virtual void SetShowsOnNewProjects(bool show) = 0;
};

class CStartProjectDialog : public KYRGuiDialog, public IStartProjectDialog
{
public:
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 420;

    explicit CStartProjectDialog(IStartProjectActions& actions);
    ~CStartProjectDialog() override;

    using KYRGuiDialog::Go;
    // IStartProjectDialog
    bool Go() override;
    std::string GetChosenFile() const override { return m_result; }
    bool WantsNewProject() const override { return m_newProject; }

    bool InitRezGuiControls(int width, int height) override;
    // Closing from the title bar starts the default new project.
    bool OnClose() override;

    // The ways out, as the controls take them.
    void ChooseNewProject();
    void ChooseOpenProject();
    void ChooseRecent(int row);
    void ChooseTemplate(int index);
    void BrowseForTemplate();
    void SetFilter(const std::string& filter);
    void SetShowOnNewProjects(bool show);

    // ---- for tests ----
    const std::vector<pvstartdlg::RecentRow>& Rows() const { return m_rows; }
    const std::vector<std::string>& Templates() const { return m_templates; }
    juce::Component* FindPart(const juce::String& name) const;

private:
    class RecentListModel;

    void Finish(bool ok);
    void LayoutParts();

    IStartProjectActions& m_actions;
    std::string m_result;
    std::string m_openPath;
    bool m_newProject = false;
    std::vector<pvstartdlg::RecentRow> m_rows;
    std::vector<std::string> m_templates;
    std::unique_ptr<RecentListModel> m_model;
    juce::TextButton m_newButton, m_openButton, m_selectButton;
    juce::ComboBox m_templateBox;
    juce::Label m_templatesLabel, m_recentLabel;
    juce::TextEditor m_search;
    juce::ListBox m_recentList;
    juce::ToggleButton m_showOnStart;
};

// Makes the dialog for the new-project code.
std::unique_ptr<IStartProjectDialog> MakeStartProjectDialog(IStartProjectActions& actions);
