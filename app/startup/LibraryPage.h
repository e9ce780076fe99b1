// The sound library and its page in the details panel. The library is a set
// of folders (its roots) and a catalog that gives every sound file under them
// a lasting id; clips keep that id and the library's name, and find their file
// through it again. The page browses the roots' folders and sounds: the roots
// on the left, the chosen folder's subfolders and sounds on the right.
// Message thread only.
#pragma once

#include "AudioClipServices.h"

#include "tabpages/CGuiTabPage.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pvlibrary
{
struct LibraryEntry
{
    std::string name;
    std::string path;
    bool folder = false;
    std::int64_t size = 0;
};

// Sound files the library lists, by extension (case does not matter).
bool IsSoundFile(const std::string& path);
// The folder's subfolders, then its sounds, each in name order (case does
// not matter); hidden entries are left out. False with a message when the
// folder cannot be read.
bool ListFolder(const std::string& folder, std::vector<LibraryEntry>& out, std::string& error);

struct LibraryRoot
{
    std::string name;   // the library's name clips keep
    std::string folder;
};

class SoundLibrary : public IClipSoundLibrary
{
public:
    // The catalog file keeps the ids between sessions.
    explicit SoundLibrary(std::string catalogPath);

    void AddRoot(const std::string& name, const std::string& folder);
    const std::vector<LibraryRoot>& Roots() const { return m_roots; }
    // The root a path lies under; null when none.
    const LibraryRoot* RootOf(const std::string& path) const;

    // Reads the catalog; lines it cannot read are skipped and counted.
    bool Load(std::string& error);
    int SkippedLines() const { return m_skipped; }
    // Writes the catalog through a temporary file.
    bool Save(std::string& error) const;

    // The sound's id, given a new one when the sound lies under a root; 0 otherwise.
    std::int32_t IdOf(const std::string& path);
    // Copies a file into the first root's "Imported" folder (a free name) and gives it an id.
    bool Import(const std::string& file, std::string& importedPath, std::string& error);

    // IClipSoundLibrary
    bool GetPathFromSoundID(std::int32_t soundID, const char* library, char* path, int size) override;
    bool FindSoundByPath(const char* path, std::int32_t& soundID, char* library, int size) override;

private:
    std::string m_catalog;
    std::vector<LibraryRoot> m_roots;
    std::map<std::int32_t, std::string> m_paths;
    std::map<std::string, std::int32_t> m_ids;
    std::int32_t m_nextID = 1;
    int m_skipped = 0;
};

// The library's folder in the user's data folder, made when missing.
std::string DefaultLibraryFolder();
}

class CLibraryTabV2 : public CDockableGuiTabPage
{
public:
    explicit CLibraryTabV2(pvlibrary::SoundLibrary& library);
    ~CLibraryTabV2() override;

    bool Create(int x, int y, int width, int height) override;
    void Resize(int width, int height) override;
    void Update(bool force) override;
    juce::String GetDockName() override { return "library"; }
    juce::String GetDockTitle() override;
    juce::String GetHelpPage() const override { return "library-tab"; }
    void paint(juce::Graphics& g) override;

    // Shows a folder's contents (false with the error shown when it cannot be read).
    bool OpenFolder(const std::string& folder);
    bool OpenRoot(int index);
    bool OpenParent();
    // Opens the entry at a row: a folder is entered, a sound is handed on.
    void ActivateRow(int row);
    const std::string& CurrentFolder() const { return m_folder; }
    const std::vector<pvlibrary::LibraryEntry>& Entries() const { return m_entries; }
    const std::string& LastError() const { return m_error; }
    int NavigationWidth() const { return m_navigationWidth; }

    // A sound chosen in the list (double-click or Return).
    std::function<void(const std::string& path)> onSoundChosen;

    juce::ListBox& ContentsList();
    juce::ListBox& RootsList();

private:
    class Contents;
    class RootsModel;
    void Layout();

    pvlibrary::SoundLibrary& m_library;
    std::string m_folder;
    std::vector<pvlibrary::LibraryEntry> m_entries;
    std::string m_error;
    int m_navigationWidth = 200;
    std::unique_ptr<Contents> m_contentsModel;
    std::unique_ptr<RootsModel> m_rootsModel;
    std::unique_ptr<juce::ListBox> m_contents, m_roots;
    std::unique_ptr<juce::Label> m_path;
    std::unique_ptr<juce::TextButton> m_up;
};
