#include "LibraryPage.h"

#include "platform/folders.h"
#include "text/GuiTextHelpers.h"
#include "fileutil/Log.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace pvlibrary
{
namespace
{
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string Normal(const std::string& path)
{
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::path(path), ec);
    if (ec)
        p = fs::path(path).lexically_normal();
    return p.string();
}

bool Under(const std::string& path, const std::string& folder)
{
    const std::string f = Normal(folder);
    const std::string p = Normal(path);
    return p.size() > f.size() && p.compare(0, f.size(), f) == 0 && (p[f.size()] == '/' || f.back() == '/');
}

bool CopyOut(const char* text, char* out, int size)
{
    if (out == nullptr || size <= 0 || static_cast<int>(std::strlen(text)) >= size)
        return false;
    std::memcpy(out, text, std::strlen(text) + 1);
    return true;
}
} // namespace

bool IsSoundFile(const std::string& path)
{
    static const char* const kExtensions[] = {".wav", ".aif", ".aiff", ".flac", ".mp3", ".ogg", ".mid", ".midi"};
    const std::string ext = Lower(fs::path(path).extension().string());
    return std::find(std::begin(kExtensions), std::end(kExtensions), ext) != std::end(kExtensions);
}

bool ListFolder(const std::string& folder, std::vector<LibraryEntry>& out, std::string& error)
{
    out.clear();
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), fs::directory_options::skip_permission_denied, ec);
    if (ec)
    {
        error = ec.message();
        return false;
    }
    std::vector<LibraryEntry> folders, sounds;
    for (const fs::directory_entry& entry : it)
    {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        std::error_code typeError;
        if (entry.is_directory(typeError))
            folders.push_back({name, entry.path().string(), true, 0});
        else if (entry.is_regular_file(typeError) && IsSoundFile(name))
        {
            std::error_code sizeError;
            const auto size = entry.file_size(sizeError);
            sounds.push_back({name, entry.path().string(), false, sizeError ? 0 : static_cast<std::int64_t>(size)});
        }
    }
    auto byName = [](const LibraryEntry& a, const LibraryEntry& b) {
        const std::string la = Lower(a.name), lb = Lower(b.name);
        return la != lb ? la < lb : a.name < b.name;
    };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(sounds.begin(), sounds.end(), byName);
    out = std::move(folders);
    out.insert(out.end(), sounds.begin(), sounds.end());
    return true;
}

SoundLibrary::SoundLibrary(std::string catalogPath) : m_catalog(std::move(catalogPath)) {}

void SoundLibrary::AddRoot(const std::string& name, const std::string& folder)
{
    for (const LibraryRoot& r : m_roots)
        if (r.name == name || Normal(r.folder) == Normal(folder))
            return;
    m_roots.push_back({name, folder});
}

const LibraryRoot* SoundLibrary::RootOf(const std::string& path) const
{
    for (const LibraryRoot& r : m_roots)
        if (Under(path, r.folder))
            return &r;
    return nullptr;
}

bool SoundLibrary::Load(std::string& error)
{
    m_paths.clear();
    m_ids.clear();
    m_nextID = 1;
    m_skipped = 0;
    std::ifstream in(m_catalog);
    if (!in)
    {
        // No catalog yet: an empty library.
        if (!fs::exists(m_catalog))
            return true;
        error = "cannot read " + m_catalog;
        return false;
    }
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty())
            continue;
        const std::size_t tab = line.find('\t');
        char* end = nullptr;
        const long id = tab == std::string::npos ? 0 : std::strtol(line.c_str(), &end, 10);
        if (tab == std::string::npos || end != line.c_str() + tab || id <= 0 || id > 0x7FFFFFFF ||
            tab + 1 >= line.size() || m_paths.count(static_cast<std::int32_t>(id)) != 0)
        {
            ++m_skipped;
            continue;
        }
        const std::string path = line.substr(tab + 1);
        m_paths[static_cast<std::int32_t>(id)] = path;
        m_ids[path] = static_cast<std::int32_t>(id);
        m_nextID = std::max(m_nextID, static_cast<std::int32_t>(id) + 1);
    }
    if (m_skipped > 0)
        LogFmtA("Sound library catalog %s: %d unreadable lines skipped", m_catalog.c_str(), m_skipped);
    return true;
}

bool SoundLibrary::Save(std::string& error) const
{
    std::ostringstream text;
    for (const auto& [id, path] : m_paths)
        text << id << '\t' << path << '\n';
    const juce::File target(juce::String::fromUTF8(m_catalog.c_str()));
    if (!target.getParentDirectory().createDirectory())
    {
        error = "cannot make the folder of " + m_catalog;
        return false;
    }
    juce::TemporaryFile temp(target);
    if (!temp.getFile().replaceWithText(juce::String::fromUTF8(text.str().c_str()), false, false, "\n") ||
        !temp.overwriteTargetFileWithTemporary())
    {
        error = "cannot write " + m_catalog;
        return false;
    }
    return true;
}

std::int32_t SoundLibrary::IdOf(const std::string& path)
{
    const std::string p = Normal(path);
    if (auto it = m_ids.find(p); it != m_ids.end())
        return it->second;
    if (RootOf(p) == nullptr || !IsSoundFile(p) || m_nextID == 0x7FFFFFFF)
        return 0;
    const std::int32_t id = m_nextID++;
    m_ids[p] = id;
    m_paths[id] = p;
    std::string error;
    if (!Save(error))
        LogFmtA("Sound library: %s", error.c_str());
    return id;
}

bool SoundLibrary::Import(const std::string& file, std::string& importedPath, std::string& error)
{
    if (m_roots.empty())
    {
        error = "the sound library has no folder";
        return false;
    }
    if (!fs::is_regular_file(file) || !IsSoundFile(file))
    {
        error = "not a sound file: " + file;
        return false;
    }
    const fs::path folder = fs::path(m_roots.front().folder) / "Imported";
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path source(file);
    fs::path target = folder / source.filename();
    for (int n = 2; fs::exists(target); ++n)
        target = folder / (source.stem().string() + " (" + std::to_string(n) + ")" + source.extension().string());
    // Never over an existing file; the copy is made beside its place first.
    const fs::path partial = target.string() + ".part";
    fs::copy_file(source, partial, fs::copy_options::overwrite_existing, ec);
    if (!ec)
        fs::rename(partial, target, ec);
    if (ec)
    {
        fs::remove(partial);
        error = ec.message();
        return false;
    }
    importedPath = target.string();
    if (IdOf(importedPath) == 0)
    {
        error = "cannot catalog " + importedPath;
        return false;
    }
    return true;
}

bool SoundLibrary::GetPathFromSoundID(std::int32_t soundID, const char* library, char* path, int size)
{
    auto it = m_paths.find(soundID);
    if (it == m_paths.end())
        return false;
    const LibraryRoot* root = RootOf(it->second);
    if (root == nullptr || (library != nullptr && library[0] != '\0' && root->name != library))
        return false;
    if (!fs::is_regular_file(it->second))
        return false;
    return CopyOut(it->second.c_str(), path, size);
}

bool SoundLibrary::FindSoundByPath(const char* path, std::int32_t& soundID, char* library, int size)
{
    if (path == nullptr)
        return false;
    const std::int32_t id = IdOf(path);
    const LibraryRoot* root = RootOf(path);
    if (id == 0 || root == nullptr || !CopyOut(root->name.c_str(), library, size))
        return false;
    soundID = id;
    return true;
}

std::string DefaultLibraryFolder()
{
    const std::string data = pv::UserDataFolder();
    if (data.empty())
        return {};
    const fs::path folder = fs::path(data) / "Sound Library";
    std::error_code ec;
    fs::create_directories(folder, ec);
    return ec ? std::string() : folder.string();
}
}

// ---- the page ----------------------------------------------------------------------------------

namespace
{
const juce::Colour kText(0xFFE4DEDC);
const juce::Colour kBack(0xFF24262A);
const juce::Colour kSelected(0xFF3C5A78);

juce::String SizeText(std::int64_t bytes)
{
    if (bytes >= 1024 * 1024)
        return juce::String(static_cast<double>(bytes) / (1024.0 * 1024.0), 1) + " MB";
    return juce::String(static_cast<double>(bytes) / 1024.0, 1) + " KB";
}
} // namespace

class CLibraryTabV2::Contents : public juce::ListBoxModel
{
public:
    explicit Contents(CLibraryTabV2& owner) : m_owner(owner) {}
    int getNumRows() override { return static_cast<int>(m_owner.m_entries.size()); }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        if (row < 0 || row >= getNumRows())
            return;
        const pvlibrary::LibraryEntry& e = m_owner.m_entries[static_cast<std::size_t>(row)];
        g.fillAll(selected ? kSelected : kBack);
        g.setColour(kText);
        g.setFont(13.0f);
        const juce::String name = (e.folder ? "[" : "") + juce::String::fromUTF8(e.name.c_str()) + (e.folder ? "]" : "");
        g.drawText(name, 6, 0, width - 100, height, juce::Justification::centredLeft, true);
        if (!e.folder)
            g.drawText(SizeText(e.size), width - 90, 0, 84, height, juce::Justification::centredRight, false);
    }
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent&) override { m_owner.ActivateRow(row); }
    void returnKeyPressed(int row) override { m_owner.ActivateRow(row); }

private:
    CLibraryTabV2& m_owner;
};

class CLibraryTabV2::RootsModel : public juce::ListBoxModel
{
public:
    explicit RootsModel(CLibraryTabV2& owner) : m_owner(owner) {}
    int getNumRows() override { return static_cast<int>(m_owner.m_library.Roots().size()); }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        if (row < 0 || row >= getNumRows())
            return;
        g.fillAll(selected ? kSelected : kBack.darker(0.2f));
        g.setColour(kText);
        g.setFont(13.0f);
        g.drawText(juce::String::fromUTF8(m_owner.m_library.Roots()[static_cast<std::size_t>(row)].name.c_str()), 6,
                   0, width - 8, height, juce::Justification::centredLeft, true);
    }
    void selectedRowsChanged(int row) override
    {
        if (row >= 0)
            m_owner.OpenRoot(row);
    }

private:
    CLibraryTabV2& m_owner;
};

CLibraryTabV2::CLibraryTabV2(pvlibrary::SoundLibrary& library) : CDockableGuiTabPage("library"), m_library(library)
{
    std::snprintf(m_szCaption, sizeof m_szCaption, "%s", LoadLocalString("Details_Library").toRawUTF8());
    m_nMinHeight = 160;
    m_nLastHeight = 300;
}

CLibraryTabV2::~CLibraryTabV2()
{
    // The lists go before the models they draw.
    m_contents.reset();
    m_roots.reset();
}

juce::String CLibraryTabV2::GetDockTitle() { return LoadLocalString("Details_Library"); }

juce::ListBox& CLibraryTabV2::ContentsList() { return *m_contents; }
juce::ListBox& CLibraryTabV2::RootsList() { return *m_roots; }

bool CLibraryTabV2::Create(int x, int y, int width, int height)
{
    if (!CGuiTabPage::Create(x, y, width, height))
        return false;
    setName("library");
    m_nWidth = 420;
    m_contentsModel = std::make_unique<Contents>(*this);
    m_rootsModel = std::make_unique<RootsModel>(*this);
    m_contents = std::make_unique<juce::ListBox>("library contents", m_contentsModel.get());
    m_roots = std::make_unique<juce::ListBox>("library navigation", m_rootsModel.get());
    for (juce::ListBox* list : {m_contents.get(), m_roots.get()})
    {
        list->setRowHeight(20);
        list->setColour(juce::ListBox::backgroundColourId, kBack);
        addAndMakeVisible(*list);
    }
    m_path = std::make_unique<juce::Label>("library path");
    m_path->setColour(juce::Label::textColourId, kText);
    addAndMakeVisible(*m_path);
    m_up = std::make_unique<juce::TextButton>(LoadLocalString("Library_Up"));
    m_up->onClick = [this] { OpenParent(); };
    addAndMakeVisible(*m_up);
    Layout();
    return true;
}

void CLibraryTabV2::Resize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    CGuiTabPage::Resize(width, height);
    Layout();
}

void CLibraryTabV2::Layout()
{
    if (m_contents == nullptr)
        return;
    const int w = GetWidth(), h = GetHeight();
    m_roots->setBounds(0, 0, m_navigationWidth, h);
    m_up->setBounds(m_navigationWidth + 4, 2, 60, 22);
    m_path->setBounds(m_up->getRight() + 4, 2, std::max(0, w - m_up->getRight() - 8), 22);
    m_contents->setBounds(m_navigationWidth + 2, 26, std::max(0, w - m_navigationWidth - 2), std::max(0, h - 26));
}

void CLibraryTabV2::Update(bool force)
{
    if (m_contents == nullptr)
        return;
    m_roots->updateContent();
    if (m_folder.empty() && !m_library.Roots().empty())
    {
        m_roots->selectRow(0);
        return;
    }
    if (force && !m_folder.empty())
        OpenFolder(m_folder);
}

bool CLibraryTabV2::OpenFolder(const std::string& folder)
{
    std::vector<pvlibrary::LibraryEntry> entries;
    std::string error;
    if (!pvlibrary::ListFolder(folder, entries, error))
    {
        m_error = error;
        if (m_path != nullptr)
            m_path->setText(LoadLocalString("Library_CannotRead") + ": " + juce::String::fromUTF8(folder.c_str()),
                            juce::dontSendNotification);
        return false;
    }
    m_error.clear();
    m_folder = folder;
    m_entries = std::move(entries);
    if (m_path != nullptr)
        m_path->setText(juce::String::fromUTF8(folder.c_str()), juce::dontSendNotification);
    if (m_contents != nullptr)
    {
        m_contents->updateContent();
        m_contents->deselectAllRows();
        m_contents->repaint();
    }
    if (m_up != nullptr)
        m_up->setEnabled(m_library.RootOf(folder) != nullptr);
    return true;
}

bool CLibraryTabV2::OpenRoot(int index)
{
    const auto& roots = m_library.Roots();
    if (index < 0 || index >= static_cast<int>(roots.size()))
        return false;
    return OpenFolder(roots[static_cast<std::size_t>(index)].folder);
}

bool CLibraryTabV2::OpenParent()
{
    // Never above the library's own folders.
    if (m_folder.empty() || m_library.RootOf(m_folder) == nullptr)
        return false;
    return OpenFolder(std::filesystem::path(m_folder).parent_path().string());
}

void CLibraryTabV2::ActivateRow(int row)
{
    if (row < 0 || row >= static_cast<int>(m_entries.size()))
        return;
    const pvlibrary::LibraryEntry entry = m_entries[static_cast<std::size_t>(row)];
    if (entry.folder)
        OpenFolder(entry.path);
    else if (onSoundChosen)
        onSoundChosen(entry.path);
}

void CLibraryTabV2::paint(juce::Graphics& g) { g.fillAll(kBack.darker(0.3f)); }
