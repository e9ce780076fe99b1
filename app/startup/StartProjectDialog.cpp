#include "StartProjectDialog.h"

#include "text/GuiTextHelpers.h"
#include "utilities/CMRUList.h"
#include "ProjectFileIO.h"

#include "fileutil/Log.h"
#include "platform/folders.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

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

bool HasProjectExtension(const juce::String& path)
{
    static const char* const extensions[] = {
        "plv10", "plv10template", "plv10lt", "plv9", "plv9template", "plv9lt", "plv8", "plv8template",
        "plv8lt", "plv7", "plv7template", "plv7lt", "plv6", "plv6template", "plv6lt", "plv5",
        "plv5template", "plv4", "plv4template", "plv3", "plv3template", "plvc"};
    const juce::String ext = juce::File(path).getFileExtension().fromFirstOccurrenceOf(".", false, false);
    for (const char* e : extensions)
        if (ext.equalsIgnoreCase(e))
            return true;
    return false;
}

std::string FirstProjectFile(const juce::StringArray& files)
{
    for (const juce::String& f : files)
        if (IsProjectFile(f.toStdString()))
            return f.toStdString();
    return {};
}

bool IsPlainPictureName(const std::string& id)
{
    if (id.empty() || id == "." || id == "..")
        return false;
    return id.find_first_of("/\\:") == std::string::npos && id.find("..") == std::string::npos;
}

bool IsWebLink(const std::string& url)
{
    const juce::String u = juce::String::fromUTF8(url.c_str()).trim();
    return (u.startsWithIgnoreCase("https://") || u.startsWithIgnoreCase("http://")) && u.length() > 8 &&
           !u.containsAnyOf(" \t\r\n\"");
}

namespace
{
const char* const kNewsFile = "news-items.db";
}

NewsCache ReadNewsCache(const std::string& newsFolder)
{
    NewsCache cache;
    cache.lastScan = juce::Time::getCurrentTime();
    const juce::File folder(juce::String::fromUTF8(newsFolder.c_str()));
    folder.createDirectory();
    const juce::File file = folder.getChildFile(kNewsFile);
    if (!file.existsAsFile())
        return cache;
    juce::MemoryBlock data;
    if (!file.loadFileAsData(data))
        return cache;
    // The text ends with a zero byte.
    const juce::String text = juce::String::fromUTF8(static_cast<const char*>(data.getData()),
                                                     static_cast<int>(strnlen(static_cast<const char*>(data.getData()),
                                                                              data.getSize())));
    const juce::ValueTree tree = juce::ValueTree::fromXml(text);
    if (!tree.isValid())
        return cache;
    if (!static_cast<bool>(tree.getProperty("fixed_for_b564", false)))
    {
        // An older cache goes with every picture it named.
        folder.deleteRecursively();
        folder.createDirectory();
        return cache;
    }
    const juce::String scanned = tree.getProperty("lastScanTime").toString();
    if (scanned.isNotEmpty())
        cache.lastScan = juce::Time::fromISO8601(scanned);
    for (int i = 0; i < tree.getNumChildren(); ++i)
    {
        const juce::ValueTree child = tree.getChild(i);
        NewsItem item;
        item.id = child.getProperty("id").toString().toStdString();
        item.description = child.getProperty("description").toString().toStdString();
        item.imageURL = child.getProperty("imageURL").toString().toStdString();
        item.url = child.getProperty("url").toString().toStdString();
        item.dateStr = child.getProperty("dateStr").toString().toStdString();
        item.dateStamp = static_cast<int>(child.getProperty("dateStamp", 0));
        cache.items.push_back(std::move(item));
    }
    if (cache.items.empty())
        cache.lastScan = juce::Time::getCurrentTime();
    return cache;
}

bool WriteNewsCache(const std::string& newsFolder, const NewsCache& cache, std::string& error)
{
    juce::ValueTree tree("tree-of-news");
    tree.setProperty("lastScanTime", cache.lastScan.toISO8601(false), nullptr);
    tree.setProperty("fixed_for_b564", true, nullptr);
    for (size_t i = 0; i < cache.items.size(); ++i)
    {
        const NewsItem& item = cache.items[i];
        juce::ValueTree child("n" + juce::String(static_cast<int>(i)));
        child.setProperty("id", juce::String::fromUTF8(item.id.c_str()), nullptr);
        child.setProperty("description", juce::String::fromUTF8(item.description.c_str()), nullptr);
        child.setProperty("imageURL", juce::String::fromUTF8(item.imageURL.c_str()), nullptr);
        child.setProperty("url", juce::String::fromUTF8(item.url.c_str()), nullptr);
        child.setProperty("dateStr", juce::String::fromUTF8(item.dateStr.c_str()), nullptr);
        child.setProperty("dateStamp", item.dateStamp, nullptr);
        tree.appendChild(child, nullptr);
    }
    const std::string text = tree.toXmlString().toStdString();
    std::string bytes = text;
    bytes.push_back('\0');
    juce::File(juce::String::fromUTF8(newsFolder.c_str())).createDirectory();
    return WriteFileSafely(newsFolder + "/" + kNewsFile, bytes.data(), bytes.size(), error);
}
} // namespace pvstartdlg

std::string IStartProjectActions::NewsFolder()
{
    std::string folder = pv::UserDataFolder();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + "News";
}

void IStartProjectActions::RevealFile(const std::string& path)
{
    juce::File(juce::String::fromUTF8(path.c_str())).revealToUser();
}

void IStartProjectActions::OpenWebPage(const std::string& url)
{
    juce::URL(juce::String::fromUTF8(url.c_str())).launchInDefaultBrowser();
}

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
    void listBoxItemClicked(int row, const juce::MouseEvent& event) override
    {
        if (!event.mods.isPopupMenu() || row < 0 || row >= getNumRows())
            return;
        juce::PopupMenu menu;
        menu.addItem(CStartProjectDialog::kShowInFolder, LoadLocalString("SPD_Show"));
        menu.addSeparator();
        menu.addItem(CStartProjectDialog::kRemoveFromList, LoadLocalString("SPD_RemoveProjectFromRecentList"));
        juce::Component::SafePointer<CStartProjectDialog> owner(&m_owner);
        menu.showMenuAsync(juce::PopupMenu::Options(), [owner, row](int item) {
            if (owner != nullptr)
                owner->RecentMenuChosen(row, item);
        });
    }
    void returnKeyPressed(int row) override { m_owner.ChooseRecent(row); }

private:
    CStartProjectDialog& m_owner;
};

// The news entries as pictures of the news folder; a click opens the entry's page.
class CStartProjectDialog::NewsListModel : public juce::ListBoxModel
{
public:
    explicit NewsListModel(CStartProjectDialog& owner) : m_owner(owner) {}
    int getNumRows() override { return static_cast<int>(m_owner.m_news.items.size()); }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool) override
    {
        if (row < 0 || row >= getNumRows())
            return;
        g.fillAll(juce::Colour(0xFF1E1E1E));
        const juce::Image picture = Picture(row);
        if (picture.isValid())
            g.drawImage(picture, juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)),
                        juce::RectanglePlacement::centred);
        else
        {
            g.setColour(juce::Colours::white);
            const pvstartdlg::NewsItem& item = m_owner.m_news.items[static_cast<size_t>(row)];
            g.drawFittedText(juce::String::fromUTF8(item.description.c_str()), 8, 8, width - 16, height - 16,
                             juce::Justification::centred, 6);
        }
    }
    void listBoxItemClicked(int row, const juce::MouseEvent&) override { m_owner.OpenNews(row); }
    juce::String getTooltipForRow(int row) override
    {
        return row >= 0 && row < getNumRows()
                   ? juce::String::fromUTF8(m_owner.m_news.items[static_cast<size_t>(row)].url.c_str())
                   : juce::String();
    }

private:
    juce::Image Picture(int row)
    {
        const pvstartdlg::NewsItem& item = m_owner.m_news.items[static_cast<size_t>(row)];
        if (!pvstartdlg::IsPlainPictureName(item.id))
            return {};
        auto found = m_pictures.find(item.id);
        if (found == m_pictures.end())
        {
            const juce::File file = juce::File(juce::String::fromUTF8(m_owner.m_newsFolder.c_str()))
                                        .getChildFile(juce::String::fromUTF8(item.id.c_str()));
            juce::Image image = file.getSize() > 0 ? juce::ImageFileFormat::loadFrom(file) : juce::Image();
            if (image.isValid())
                image = image.rescaled(360, 230);
            found = m_pictures.emplace(item.id, image).first;
        }
        return found->second;
    }

    CStartProjectDialog& m_owner;
    std::map<std::string, juce::Image> m_pictures;
};

CStartProjectDialog::CStartProjectDialog(IStartProjectActions& actions)
    : KYRGuiDialog(true, false, "mdgeneric", 0, "Start Project Dialog"), m_actions(actions)
{
    Log("CStartProjectDialog::CStartProjectDialog()");
    m_model = std::make_unique<RecentListModel>(*this);
    m_newsModel = std::make_unique<NewsListModel>(*this);
}

CStartProjectDialog::~CStartProjectDialog()
{
    Log("CStartProjectDialog::~CStartProjectDialog() decon");
    // The entries the user took off the list leave the stored list now.
    CMRUList& recent = m_actions.RecentProjects();
    for (const std::string& path : m_pathsToRemove)
    {
        const int index = recent.IndexOf(path.c_str());
        if (index >= 0)
            recent.RemoveFile(static_cast<unsigned>(index), true);
        LogFmtA(recent.Contains(path.c_str()) ? "CStartProjectDialog::~CStartProjectDialog() FAILED to remove %s from MRU list"
                                              : "CStartProjectDialog::~CStartProjectDialog() removed %s from MRU list",
                path.c_str());
    }
    m_pathsToRemove.clear();
    if (!m_newsFolder.empty())
    {
        std::string error;
        if (!pvstartdlg::WriteNewsCache(m_newsFolder, m_news, error))
            LogFmtA("CStartProjectDialog: the news cache was not written: %s", error.c_str());
    }
    m_recentList.setModel(nullptr);
    m_newsList.setModel(nullptr);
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
    BuildNewsArea();

    if (KYRGuiObject* area = GetClientArea())
        for (juce::Component* part : std::initializer_list<juce::Component*>{
                 &m_newButton, &m_openButton, &m_templatesLabel, &m_templateBox, &m_selectButton, &m_recentLabel,
                 &m_search, &m_recentList, &m_showOnStart, &m_newsLabel, &m_newsList, &m_noNews})
            area->addAndMakeVisible(part);
    m_newsLabel.setVisible(!m_news.items.empty());
    m_newsList.setVisible(!m_news.items.empty());
    m_noNews.setVisible(m_news.items.empty());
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
    m_newsLabel.setBounds(526, 10, 240, 18);
    m_newsList.setBounds(526, 30, 242, 350);
    m_noNews.setBounds(m_newsList.getBounds());
}

juce::Component* CStartProjectDialog::FindPart(const juce::String& name) const
{
    for (const juce::Component* part : std::initializer_list<const juce::Component*>{
             &m_newButton, &m_openButton, &m_templateBox, &m_selectButton, &m_search, &m_recentList,
             &m_showOnStart, &m_newsList})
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
    OpenAfterClosing(m_actions.ChooseProjectFile());
}

void CStartProjectDialog::OpenAfterClosing(const std::string& path)
{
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
    // Entries taken off the list stay off while the dialog shows.
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(),
                                [this](const pvstartdlg::RecentRow& r) {
                                    return std::find(m_pathsToRemove.begin(), m_pathsToRemove.end(), r.path) !=
                                           m_pathsToRemove.end();
                                }),
                 m_rows.end());
    m_recentList.updateContent();
    m_recentList.repaint();
}

void CStartProjectDialog::SetShowOnNewProjects(bool show)
{
    m_actions.SetShowsOnNewProjects(show);
}

void CStartProjectDialog::BuildNewsArea()
{
    m_newsFolder = m_actions.NewsFolder();
    m_news = pvstartdlg::ReadNewsCache(m_newsFolder);
    m_newsLabel.setText(LoadLocalString("SPD_News"), juce::dontSendNotification);
    m_noNews.setText(LoadLocalString("SPD_NoNews"), juce::dontSendNotification);
    m_noNews.setJustificationType(juce::Justification::centred);
    m_newsList.setName("news list");
    m_newsList.setRowHeight(160);
    m_newsList.setModel(m_newsModel.get());
    if (m_news.items.empty())
        Log("CStartProject::InitRezGuiControls() - no news-showing no news art");
}

void CStartProjectDialog::OpenNews(int row)
{
    if (row < 0 || row >= static_cast<int>(m_news.items.size()))
        return;
    const std::string& url = m_news.items[static_cast<size_t>(row)].url;
    if (pvstartdlg::IsWebLink(url))
        m_actions.OpenWebPage(url);
    else
        LogFmtA("CStartProjectDialog: news link not opened: %s", url.c_str());
}

void CStartProjectDialog::RecentMenuChosen(int row, int item)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    const std::string path = m_rows[static_cast<size_t>(row)].path;
    if (item == kShowInFolder)
        m_actions.RevealFile(path);
    else if (item == kRemoveFromList)
    {
        if (std::find(m_pathsToRemove.begin(), m_pathsToRemove.end(), path) == m_pathsToRemove.end())
            m_pathsToRemove.push_back(path);
        m_rows.erase(m_rows.begin() + row);
        m_recentList.updateContent();
        m_recentList.repaint();
    }
    m_recentList.deselectAllRows();
}

bool CStartProjectDialog::isInterestedInFileDrag(const juce::StringArray& files)
{
    for (const juce::String& f : files)
        if (pvstartdlg::HasProjectExtension(f))
            return true;
    return false;
}

void CStartProjectDialog::filesDropped(const juce::StringArray& files, int, int)
{
    // Opened once the dialog is closed, as the Open button does.
    OpenAfterClosing(pvstartdlg::FirstProjectFile(files));
}

std::unique_ptr<IStartProjectDialog> MakeStartProjectDialog(IStartProjectActions& actions)
{
    return std::make_unique<CStartProjectDialog>(actions);
}
