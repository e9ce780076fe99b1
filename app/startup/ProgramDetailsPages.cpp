#include "ProgramDetailsPages.h"

#include "AudioClipServices.h"
#include "CAudioClip.h"
#include "CProject.h"
#include "LibraryPage.h"
#include "ProgramModel.h"
#include "ProjectEditor.h"
#include "SoundLibraryPageService.h"

#include "fileutil/Log.h"
#include "platform/folders.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace
{
class LibraryService : public ISoundLibraryPageService
{
public:
    bool ImportClipFile(CAudioClip& clip) override
    {
        std::string error;
        m_busy = true;
        const bool ok = ImportClipIntoLibrary(ProgramSoundLibrary(), clip, error);
        m_busy = false;
        if (!ok)
        {
            LogFmtA("Importing into the sound library failed: %s", error.c_str());
            if (report)
                report(error);
        }
        return ok;
    }
    bool IsBusy() const override { return m_busy; }

    std::function<void(const std::string&)> report;

private:
    bool m_busy = false;
};

LibraryService& Service()
{
    static LibraryService service;
    return service;
}
} // namespace

pvlibrary::SoundLibrary& ProgramSoundLibrary()
{
    static std::unique_ptr<pvlibrary::SoundLibrary> library;
    if (library == nullptr)
    {
        const std::string data = pv::UserDataFolder();
        library = std::make_unique<pvlibrary::SoundLibrary>(
            data.empty() ? std::string() : (std::filesystem::path(data) / "soundLibrary.txt").string());
        const std::string folder = pvlibrary::DefaultLibraryFolder();
        if (!folder.empty())
            library->AddRoot("Sound Library", folder);
        std::string error;
        if (!library->Load(error))
            LogFmtA("Sound library: %s", error.c_str());
    }
    return *library;
}

bool ImportClipIntoLibrary(pvlibrary::SoundLibrary& library, CAudioClip& clip, std::string& error)
{
    const char* file = clip.GetFilePath();
    if (file == nullptr || file[0] == '\0')
    {
        error = "the clip has no file";
        return false;
    }
    std::string imported;
    if (!library.Import(file, imported, error))
        return false;
    std::int32_t id = 0;
    char name[kClipLibraryNameSize] = {};
    if (!library.FindSoundByPath(imported.c_str(), id, name, sizeof name))
    {
        error = "cannot catalog " + imported;
        return false;
    }
    clip.librarySoundID = id;
    std::snprintf(clip.libraryName, sizeof clip.libraryName, "%s", name);
    return true;
}

void FillDetailsPageHooks(DetailsPanelHooks& hooks, CProject& project,
                          std::function<void(const std::string& error)> report)
{
    hooks.tracks = []() -> CAllTracks* {
        CProgramModel* model = CProgramModel::Current();
        return model != nullptr ? &model->AllTracks() : nullptr;
    };
    hooks.projectEvents = &project;
    hooks.editorClip = []() -> CClip* {
        CProgramModel* model = CProgramModel::Current();
        return model != nullptr ? model->Editor().GetEditorClip() : nullptr;
    };
    hooks.library = &ProgramSoundLibrary();
    // Clips find their library sounds, and are taken into the library, through it.
    AudioClips().library = hooks.library;
    Service().report = std::move(report);
    SoundLibraryPageService() = &Service();
}
