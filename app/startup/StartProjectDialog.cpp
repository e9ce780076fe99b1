#include "StartProjectDialog.h"

#include "text/GuiTextHelpers.h"
#include "utilities/CMRUList.h"
#include "fileutil/Log.h"

#include <algorithm>
#include <cstdio>

namespace pvstartdlg
{
namespace
{
std::string NameWithoutExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

std::string Format(const std::string& pattern, int a, int b = 0, int c = 0)
{
    char text[128] = {};
    std::snprintf(text, sizeof text, pattern.c_str(), a, b, c);
    return text;
}

const char* const kTemplateExtensions[] = {
    "plv10template",   "plv9template",   "plv8template",   "plv7template",   "plv6template",
    "plv5template",    "plv4template",   "plv3template",   "plv10lttemplate", "plv9lttemplate",
    "plv8lttemplate",  "plv7lttemplate", "plv6lttemplate"};
} // namespace

std::vector<RecentRow> RecentRows(const CMRUList& list, const std::string& filter)
{
    std::vector<RecentRow> rows;
    const juce::String wanted = juce::String::fromUTF8(filter.c_str());
    for (unsigned i = 0; i < list.NumMRUFiles(); ++i)
    {
        const char* path = list.GetFileWithPath(i);
        // An entry without a path names nothing to open.
        if (path == nullptr || path[0] == 0)
            continue;
        RecentRow row;
        row.entry = static_cast<int>(i);
        row.path = path;
        row.name = NameWithoutExtension(row.path);
        if (wanted.isNotEmpty() && !juce::String::fromUTF8(row.name.c_str()).containsIgnoreCase(wanted))
            continue;
        const _MRUData item = list.GetMRUItem(i);
        row.fileTime = (static_cast<std::int64_t>(item.lastTime.dwHighDateTime) << 32) | item.lastTime.dwLowDateTime;
        row.lengthMs = item.lastLength;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string LengthText(std::uint32_t ms, const std::string& secs, const std::string& mins, const std::string& hrs)
{
    if (ms == 0)
        return "-";
    const std::uint32_t seconds = ms / 1000;
    if (ms < 60000)
        return Format(secs, static_cast<int>(seconds));
    if (ms < 3600000)
        return Format(mins, static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
    return Format(hrs, static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                  static_cast<int>(seconds % 60));
}

std::vector<std::string> TemplateChoices(const std::vector<std::string>& recentTemplates,
                                         const std::string& templatesFolder)
{
    std::vector<std::string> choices;
    for (const std::string& path : recentTemplates)
        if (!path.empty() && std::find(choices.begin(), choices.end(), path) == choices.end())
            choices.push_back(path);
    const juce::File folder(juce::String::fromUTF8(templatesFolder.c_str()));
    if (templatesFolder.empty() || !folder.isDirectory())
        return choices;
    for (const char* extension : kTemplateExtensions)
    {
        juce::Array<juce::File> found =
            folder.findChildFiles(juce::File::findFiles, true, juce::String("*.") + extension);
        found.sort();
        for (const juce::File& file : found)
        {
            // The pattern ignores case; the extension must match as a whole.
            if (!file.getFileExtension().equalsIgnoreCase(juce::String(".") + extension))
                continue;
            const std::string path = file.getFullPathName().toStdString();
            if (std::find(choices.begin(), choices.end(), path) == choices.end())
                choices.push_back(path);
        }
    }
    return choices;
}
} // namespace pvstartdlg

class CStartProjectDialog::RecentListModel : public juce::ListBoxModel
{
public:
    explicit RecentListModel(CStartProjectDialog& owner) : m_owner(owner) {}
    int getNumRows() override { return static_cast<int>(m_owner.m_rows.size()); }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        if (row < 0 || row >= getNumRows())
            return;
        const pvstartdlg::RecentRow& r = m_owner.m_rows[static_cast<std::size_t>(row)];
        g.fillAll(selected ? juce::Colour(0xFF3A5A80) : juce::Colour(0xFF262626));
        g.setColour(juce::Colours::white);
        g.setFont(14.0f);
        const int nameWidth = width * 55 / 100;
        g.drawText(juce::String::fromUTF8(r.name.c_str()), 6, 0, nameWidth - 6, height,
                   juce::Justification::centredLeft, true);
        const std::string length =
            pvstartdlg::LengthText(r.lengthMs, LoadLocalString("UTIL_Secs").toStdString(),
                                   LoadLocalString("UTIL_Mins").toStdString(),
                                   LoadLocalString("UTIL_Hrs").toStdString());
        g.drawText(juce::String(length), nameWidth, 0, width - nameWidth - 6, height,
                   juce::Justification::centredRight, true);
    }
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent&) override { m_owner.ChooseRecent(row); }
    void returnKeyPressed(int row) override { m_owner.ChooseRecent(row); }

private:
    CStartProjectDialog& m_owner;
};

CStartProjectDialog::CStartProjectDialog(IStartProjectActions& actions)
    : KYRGuiDialog(true, false, "mdgeneric", 0, "Start Project Dialog"), m_actions(actions)
{
    Log("CStartProjectDialog::CStartProjectDialog()");
    m_model = std::make_unique<RecentListModel>(*this);
}

CStartProjectDialog::~CStartProjectDialog()
{
    Log("CStartProjectDialog::~CStartProjectDialog() decon");
    m_recentList.setModel(nullptr);
}

bool CStartProjectDialog::Go()
{
    Log("CStartProjectDialog::Show() - showing dialog");
    const bool ended = KYRGuiDialog::Go(nullptr, m_actions.OwnerWindow(), kWidth, kHeight, true, nullptr, false, 0);
    // The dialog opens a file it was given itself, once it is closed; a failed
    // load reports its own message.
    if (!m_openPath.empty() && !m_actions.OpenProject(m_openPath))
        LogFmtA("CStartProjectDialog: opening %s failed", m_openPath.c_str());
    return ended;
}

bool CStartProjectDialog::InitRezGuiControls(int, int)
{
    SetTitleByKey("SPD_Title");
    m_newButton.setName("new project");
    m_newButton.setButtonText(LoadLocalString("SPD_NewProject"));
    m_newButton.onClick = [this] { ChooseNewProject(); };
    m_openButton.setName("open project");
    m_openButton.setButtonText(LoadLocalString("SPD_OpenProject"));
    m_openButton.onClick = [this] { ChooseOpenProject(); };
    m_templatesLabel.setText(LoadLocalString("SPD_Templates"), juce::dontSendNotification);
    m_templateBox.setName("templates");
    m_selectButton.setName("select template");
    m_selectButton.setButtonText(LoadLocalString("SPD_Select"));
    m_selectButton.onClick = [this] { ChooseTemplate(m_templateBox.getSelectedId() - 2); };
    m_recentLabel.setText(LoadLocalString("SPD_Recent"), juce::dontSendNotification);
    m_search.setName("search");
    m_search.setTextToShowWhenEmpty(LoadLocalString("SPD_Search"), juce::Colours::grey);
    m_search.onTextChange = [this] { SetFilter(m_search.getText().toStdString()); };
    m_recentList.setName("Recent projects list");
    m_recentList.setRowHeight(32);
    m_showOnStart.setName("show on new projects");
    m_showOnStart.setButtonText(LoadLocalString("SPD_ShowOnNewProjects"));
    m_showOnStart.setToggleState(m_actions.ShowsOnNewProjects(), juce::dontSendNotification);
    m_showOnStart.onClick = [this] { SetShowOnNewProjects(m_showOnStart.getToggleState()); };

    // The templates: "Browse" first, then one item per template (ids from 2).
    m_templates = pvstartdlg::TemplateChoices(m_actions.RecentTemplates(), m_actions.TemplatesFolder());
    m_templateBox.addItem(LoadLocalString("Browse"), 1);
    if (!m_templates.empty())
        m_templateBox.addSeparator();
    const std::string defaultTemplate = m_actions.DefaultTemplatePath();
    for (std::size_t i = 0; i < m_templates.size(); ++i)
    {
        const juce::File file(juce::String::fromUTF8(m_templates[i].c_str()));
        m_templateBox.addItem(file.getFileNameWithoutExtension(), static_cast<int>(i) + 2);
        if (m_templates[i] == defaultTemplate)
            m_templateBox.setSelectedId(static_cast<int>(i) + 2, juce::dontSendNotification);
    }
    if (m_templateBox.getSelectedId() == 0)
        m_templateBox.setTextWhenNothingSelected(LoadLocalString("SPD_Select_Drop_Down"));
    m_templateBox.onChange = [this] {
        if (m_templateBox.getSelectedId() == 1)
            BrowseForTemplate();
        m_selectButton.setEnabled(m_templateBox.getSelectedId() >= 2);
    };
    m_selectButton.setEnabled(!m_templates.empty() && m_templateBox.getSelectedId() >= 2);

    m_rows = pvstartdlg::RecentRows(m_actions.RecentProjects(), {});
    m_recentList.setModel(m_model.get());

    if (KYRGuiObject* area = GetClientArea())
        for (juce::Component* part : std::initializer_list<juce::Component*>{
                 &m_newButton, &m_openButton, &m_templatesLabel, &m_templateBox, &m_selectButton, &m_recentLabel,
                 &m_search, &m_recentList, &m_showOnStart})
            area->addAndMakeVisible(part);
    LayoutParts();
    const POINT offset = GetClientOffset();
    SetTemplateSize(kWidth + offset.x, kHeight + offset.y);
    SetClientSize(kWidth, kHeight);
    return true;
}

void CStartProjectDialog::LayoutParts()
{
    m_newButton.setBounds(12, 10, 160, 40);
    m_openButton.setBounds(184, 10, 160, 40);
    m_templatesLabel.setBounds(12, 60, 200, 20);
    m_templateBox.setBounds(12, 82, 380, 26);
    m_selectButton.setBounds(400, 82, 108, 26);
    m_recentLabel.setBounds(12, 118, 200, 22);
    m_search.setBounds(260, 118, 248, 22);
    m_recentList.setBounds(12, 144, 496, 236);
    m_showOnStart.setBounds(12, 388, 400, 24);
}

juce::Component* CStartProjectDialog::FindPart(const juce::String& name) const
{
    for (const juce::Component* part : std::initializer_list<const juce::Component*>{
             &m_newButton, &m_openButton, &m_templateBox, &m_selectButton, &m_search, &m_recentList,
             &m_showOnStart})
        if (part->getName() == name)
            return const_cast<juce::Component*>(part);
    return nullptr;
}

void CStartProjectDialog::Finish(bool ok)
{
    EndDialog(ok);
}

bool CStartProjectDialog::OnClose()
{
    m_newProject = true;
    return true;
}

void CStartProjectDialog::ChooseNewProject()
{
    m_newProject = true;
    m_result.clear();
    Finish(true);
}

void CStartProjectDialog::ChooseOpenProject()
{
    const std::string path = m_actions.ChooseProjectFile();
    if (path.empty())
        return;
    m_newProject = false;
    m_result.clear();
    m_openPath = path;
    Finish(true);
}

void CStartProjectDialog::ChooseRecent(int row)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || m_rows[static_cast<std::size_t>(row)].path.empty())
        return;
    m_result = m_rows[static_cast<std::size_t>(row)].path;
    m_newProject = false;
    Finish(true);
}

void CStartProjectDialog::ChooseTemplate(int index)
{
    if (index < 0 || index >= static_cast<int>(m_templates.size()))
        return;
    m_result = m_templates[static_cast<std::size_t>(index)];
    m_newProject = false;
    Finish(true);
}

void CStartProjectDialog::BrowseForTemplate()
{
    const std::string path = m_actions.ChooseTemplateFile();
    if (path.empty())
    {
        // Cancelled: back to the default template's item, else the first template.
        const std::string defaultTemplate = m_actions.DefaultTemplatePath();
        int id = m_templates.empty() ? 0 : 2;
        for (std::size_t i = 0; i < m_templates.size(); ++i)
            if (m_templates[i] == defaultTemplate)
                id = static_cast<int>(i) + 2;
        m_templateBox.setSelectedId(id, juce::dontSendNotification);
        return;
    }
    m_result = path;
    m_newProject = false;
    Finish(true);
}

void CStartProjectDialog::SetFilter(const std::string& filter)
{
    m_rows = pvstartdlg::RecentRows(m_actions.RecentProjects(), filter);
    m_recentList.updateContent();
    m_recentList.repaint();
}

void CStartProjectDialog::SetShowOnNewProjects(bool show)
{
    m_actions.SetShowsOnNewProjects(show);
}

std::unique_ptr<IStartProjectDialog> MakeStartProjectDialog(IStartProjectActions& actions)
{
    return std::make_unique<CStartProjectDialog>(actions);
}
