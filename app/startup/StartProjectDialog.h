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

// The project files a drop may hold (by extension, case ignored).
bool HasProjectExtension(const juce::String& path);
// The first dropped file that is a project file (empty when none).
std::string FirstProjectFile(const juce::StringArray& files);

// One news entry of the cache "news-items.db" in the news folder.
struct NewsItem
{
    std::string id, description, imageURL, url, dateStr;
    int dateStamp = 0;
};
struct NewsCache
{
    std::vector<NewsItem> items;
    juce::Time lastScan;
};
// Reads the cache (the folder is made when missing). A cache of an older
// layout is dropped with every picture of the folder; an unreadable or empty
// one gives no items and the current time.
NewsCache ReadNewsCache(const std::string& newsFolder);
// Writes it whole or not at all.
bool WriteNewsCache(const std::string& newsFolder, const NewsCache& cache, std::string& error);
// An id names a picture file of the folder only when it is a plain file name.
bool IsPlainPictureName(const std::string& id);
// Only web pages are opened from news entries.
bool IsWebLink(const std::string& url);
} // namespace pvstartdlg

// What the dialog asks of the program around it.
class IStartProjectActions
{
public:
    virtual ~IStartProjectActions() = default;
    // The dialog removes entries the user took off the list when it closes.
    virtual CMRUList& RecentProjects() = 0;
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
    // The folder of the news cache and its pictures.
    virtual std::string NewsFolder();
    // Shows a file in the system's file browser.
    virtual void RevealFile(const std::string& path);
    // Opens a news entry's web page.
    virtual void OpenWebPage(const std::string& url);
};

class CStartProjectDialog : public KYRGuiDialog, public IStartProjectDialog, public juce::FileDragAndDropTarget
{
public:
    static constexpr int kWidth = 780;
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
    // The recent row's context menu: show the file, or take it off the list
    // (at once in the dialog, in the stored list when the dialog goes).
    enum RecentMenuItem
    {
        kShowInFolder = 123020,
        kRemoveFromList = 123021,
    };
    void RecentMenuChosen(int row, int item);
    // Project files dropped onto the dialog: the first one is opened.
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    // The news entry's page (a click on its picture).
    void OpenNews(int row);

    // ---- for tests ----
    const std::vector<pvstartdlg::RecentRow>& Rows() const { return m_rows; }
    const std::vector<std::string>& Templates() const { return m_templates; }
    const std::vector<pvstartdlg::NewsItem>& News() const { return m_news.items; }
    bool ShowsNoNews() const { return m_noNews.isVisible(); }
    juce::Component* FindPart(const juce::String& name) const;

private:
    class RecentListModel;
    class NewsListModel;
    void BuildNewsArea();

    void Finish(bool ok);
    // A project file chosen or dropped: the dialog closes and then opens it.
    void OpenAfterClosing(const std::string& path);
    void LayoutParts();

    IStartProjectActions& m_actions;
    std::string m_result;
    std::string m_openPath;
    bool m_newProject = false;
    std::vector<pvstartdlg::RecentRow> m_rows;
    std::vector<std::string> m_templates;
    std::unique_ptr<RecentListModel> m_model;
    std::unique_ptr<NewsListModel> m_newsModel;
    std::vector<std::string> m_pathsToRemove;
    pvstartdlg::NewsCache m_news;
    std::string m_newsFolder;
    juce::Label m_newsLabel, m_noNews;
    juce::ListBox m_newsList;
    juce::TextButton m_newButton, m_openButton, m_selectButton;
    juce::ComboBox m_templateBox;
    juce::Label m_templatesLabel, m_recentLabel;
    juce::TextEditor m_search;
    juce::ListBox m_recentList;
    juce::ToggleButton m_showOnStart;
};

// Makes the dialog for the new-project code.
std::unique_ptr<IStartProjectDialog> MakeStartProjectDialog(IStartProjectActions& actions);
