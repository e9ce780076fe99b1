#include "ExternalWaveEdit.h"

#include "AudioClipCommands.h"
#include "AudioClipServices.h"
#include "CAudioClip.h"
#include "ClipEngineLock.h"
#include "CTrack.h"
#include "TrackServices.h"
#include "UndoSets.h"

#include "fileutil/Log.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/NewPeaks.h"
#include "utilities/CUndoAtom.h"
#include "utilities/CUndoMgr.h"

#include <juce_core/juce_core.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
const char* const kAudioExtensions[] = {".wav", ".wave", ".aif", ".aiff", ".flac", ".mp3", ".ogg"};

std::string LowerExtension(const std::string& path)
{
    std::string ext = fs::path(path).extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool IsAudioExtension(const std::string& ext)
{
    for (const char* known : kAudioExtensions)
        if (ext == known)
            return true;
    return false;
}

bool CanOpen(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

struct FileStamp
{
    bool exists = false;
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && size == o.size && mtimeNs == o.mtimeNs;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

FileStamp StampOf(const std::string& path)
{
    FileStamp stamp;
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.size = static_cast<std::int64_t>(info.st_size);
    stamp.mtimeNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    return stamp;
}

// The sound's file was changed under the engine: its peak file goes before the
// sound is read again, rather than trusting file times, which a file system
// may keep only to the second.
void ForgetPeakFile(CPCMSound* sound)
{
    NewPeaks* peaks = sound != nullptr ? sound->GetNewPeaks() : nullptr;
    if (peaks == nullptr)
        return;
    const std::string file = peaks->GetPeakFileName();
    peaks->Sleep();
    std::error_code ignored;
    if (!file.empty())
        fs::remove(file, ignored);
}

std::string Canonical(const std::string& path)
{
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(path, error);
    return error ? path : canonical.string();
}

// Undo of taking an edited copy: the clip plays the source file again; redo
// plays the copy. Holds one reference on the clip.
class CExternalEditUndo : public CUndoAtom
{
public:
    CExternalEditUndo(CAudioClip& target, std::string before, std::string after)
        : clip(&target), beforePath(std::move(before)), afterPath(std::move(after))
    {
        clip->IncrementRefCount();
    }
    CExternalEditUndo(const CExternalEditUndo& other)
        : CUndoAtom(other), clip(other.clip), beforePath(other.beforePath), afterPath(other.afterPath)
    {
        clip->IncrementRefCount();
    }
    ~CExternalEditUndo() override { DeleteMyObject(clip); }
    CUndoAtom* Clone() override { return new CExternalEditUndo(*this); }
    void Apply(bool redo) override
    {
        const std::string& path = redo ? afterPath : beforePath;
        if (CanOpen(path))
            clip->Reload(false, true, path.c_str());
    }

private:
    CAudioClip* clip;
    std::string beforePath;
    std::string afterPath;
};
}

std::string ExternalEditSizeText(std::uint64_t bytes)
{
    char text[64];
    std::snprintf(text, sizeof text, "%llu.%02d (KB)", static_cast<unsigned long long>(bytes / 1000),
                  static_cast<int>((bytes % 1000) * 100 / 1000));
    return text;
}

std::string ExternalEditAutoCopyName(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos)
        return path;
    const std::string folder = path.substr(0, slash + 1);
    const std::string file = path.substr(slash + 1);
    const size_t dot = file.find_last_of('.');
    const std::string base = dot == std::string::npos ? file : file.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : file.substr(dot);
    for (int n = 2; n < 100000; ++n)
    {
        const std::string candidate = folder + base + " " + std::to_string(n) + extension;
        if (!CanOpen(candidate) && !fs::exists(candidate))
            return candidate;
    }
    return path;
}

CExternalWaveEdit::CExternalWaveEdit(CAudioClip& target, std::string editorPath, IExternalEditPrompts& ui)
    : clip(target), editor(std::move(editorPath)), prompts(ui)
{
}

bool CExternalWaveEdit::IsRunnableEditor(const std::string& program)
{
    struct stat info{};
    return !program.empty() && ::stat(program.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(program.c_str(), X_OK) == 0;
}

bool CExternalWaveEdit::StartEditor(const std::string& program, const std::string& file)
{
    if (!IsRunnableEditor(program))
        return false;
    auto* process = new juce::ChildProcess();
    if (!process->start(juce::StringArray{juce::String::fromUTF8(program.c_str()), juce::String::fromUTF8(file.c_str())},
                        0))
    {
        delete process;
        return false;
    }
    // The editor may live on after the wait; a thread reaps it.
    std::thread([process] {
        process->waitForProcessToFinish(-1);
        delete process;
    }).detach();
    return true;
}

bool CExternalWaveEdit::AskAboutWarpAndPitchData()
{
    const bool warp = clip.UsesWarpMarkers();
    const bool pitch = clip.HasPitchEditorData();
    if (!warp && !pitch)
        return true;
    const char* text = warp && pitch ? "EFD_RemoveWarpMarkersAndMelodyne" : warp ? "EFD_RemoveWarpMarkers" : "EFD_RemoveMelodyne";
    const char* title = warp && pitch ? "EFD_RemoveWarpMarkersAndMelodyneTitle"
                        : warp        ? "EFD_RemoveWarpMarkersTitle"
                                      : "EFD_RemoveMelodyneTitle";
    if (!prompts.AskYesNo(text, title))
        return false;
    if (pitch)
        clip.DestroyMelodyne(false);
    if (warp)
    {
        clip.SetWarping(false, false);
        clip.RemoveAllWarpMarkers();
    }
    if (IAudioClipCommandHost* host = AudioClips().commands)
        if (host->GetEditorClip() == &clip)
            host->RefreshDetails();
    return true;
}

std::vector<CAudioClip*> CExternalWaveEdit::ClipsOfFile(const std::string& path) const
{
    std::vector<CAudioClip*> clips;
    const std::string wanted = Canonical(path);
    for (int i = 0; i < CAudioClip::LiveAudioClipCount(); ++i)
    {
        CAudioClip* other = CAudioClip::GetLiveAudioClip(i);
        const char* file = other != nullptr ? other->GetFilePath() : nullptr;
        if (file != nullptr && (other == &clip || Canonical(file) == wanted))
            clips.push_back(other);
    }
    return clips;
}

void CExternalWaveEdit::WatchWhileWaiting(const std::string& path, const std::function<void()>& reload, bool& done)
{
    FileStamp seen = StampOf(path);
    FileStamp pending;
    bool changing = false;
    done = prompts.WaitForEdit([&] {
        const FileStamp now = StampOf(path);
        if (!now.exists || now == seen)
        {
            changing = false;
            return;
        }
        // Re-read only once the file stood still between two looks.
        if (!changing || now != pending)
        {
            changing = true;
            pending = now;
            return;
        }
        changing = false;
        seen = now;
        if (CanOpen(path))
        {
            reload();
            ++refreshes;
        }
    });
}

CExternalWaveEdit::Result CExternalWaveEdit::Run(const TExternalEditChoice& choice)
{
    CPCMSound* sound = clip.GetSound();
    const char* file = clip.GetFilePath();
    if (sound == nullptr || file == nullptr || file[0] == '\0')
    {
        prompts.ShowError("EFD_NotFile", "IDS_ERRORTITLE");
        return kNotStarted;
    }
    if (!IsRunnableEditor(editor))
    {
        prompts.ShowError("IDS_EDPROBLEM", "IDS_ERRORTITLE");
        return kFailed;
    }
    if (!AskAboutWarpAndPitchData())
        return kNotStarted;
    const std::string path = file;
    return choice.editCopy ? EditCopy(path, choice.copyPath) : EditActual(path);
}

CExternalWaveEdit::Result CExternalWaveEdit::EditActual(const std::string& path)
{
    const std::vector<CAudioClip*> clips = ClipsOfFile(path);
    // The engine lets go of the file and its peaks before the editor gets it.
    for (CAudioClip* c : clips)
        if (CPCMSound* s = c->GetSound())
        {
            ClipEngineLock lock;
            s->Sleep(true);
        }
    LogFmtA("Editing '%s' in external editor '%s'", path.c_str(), editor.c_str());
    auto reloadAll = [&] {
        juce::MouseCursor::showWaitCursor();
        for (CAudioClip* c : clips)
            ForgetPeakFile(c->GetSound());
        for (CAudioClip* c : clips)
            if (c->GetTrack() != nullptr)
                c->Reload(true, true, nullptr);
        juce::MouseCursor::hideWaitCursor();
    };
    if (!StartEditor(editor, path))
    {
        prompts.ShowError("IDS_EDPROBLEM", "IDS_ERRORTITLE");
        return kFailed;
    }
    bool done = false;
    WatchWhileWaiting(path, reloadAll, done);
    for (;;)
    {
        if (CanOpen(path))
        {
            reloadAll();
            return kEdited;
        }
        if (prompts.AskOkCancel("IDS_OPENAGAIN", "IDS_OPENAGAIN_TITLE"))
            continue;
        prompts.ShowError("IDS_CANTREOPEN", "IDS_ERRORTITLE");
        for (CAudioClip* c : clips)
            if (CPCMSound* s = c->GetSound())
            {
                ClipEngineLock lock;
                s->Remove();
            }
        TrackUndoManager().ClearUndoHistory();
        return kLost;
    }
}

CExternalWaveEdit::Result CExternalWaveEdit::EditCopy(const std::string& source, const std::string& copy)
{
    // The copy is an audio file of the source's kind and never the source itself.
    if (copy.empty() || LowerExtension(copy) != LowerExtension(source) || !IsAudioExtension(LowerExtension(copy)) ||
        Canonical(copy) == Canonical(source))
    {
        prompts.ShowError("EFD_BadCopyName", "IDS_ERRORTITLE");
        return kNotStarted;
    }
    const bool existed = fs::exists(copy);
    if (existed && !prompts.AskYesNo("EFD_OverwriteCopy", "EFD_Title"))
        return kNotStarted;
    std::error_code error;
    juce::MouseCursor::showWaitCursor();
    const bool copied = fs::copy_file(source, copy, fs::copy_options::overwrite_existing, error);
    juce::MouseCursor::hideWaitCursor();
    if (!copied || error)
    {
        prompts.ShowError("IDS_SOUND_NOT_COPIED", "IDS_ERRORTITLE");
        return kFailed;
    }
    // A read-only source still gives a copy the editor can write.
    fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, error);
    LogFmtA("Editing '%s' in external editor '%s'", copy.c_str(), editor.c_str());

    bool reloaded = false;
    auto reloadCopy = [&] {
        if (reloaded)
            ForgetPeakFile(clip.GetSound());
        juce::MouseCursor::showWaitCursor();
        if (clip.Reload(true, true, copy.c_str()))
            reloaded = true;
        juce::MouseCursor::hideWaitCursor();
    };
    bool done = false;
    const bool started = StartEditor(editor, copy);
    if (started)
        WatchWhileWaiting(copy, reloadCopy, done);
    else
        prompts.ShowError("IDS_EDPROBLEM", "IDS_ERRORTITLE");
    if (done)
    {
        for (;;)
        {
            if (CanOpen(copy))
            {
                if (reloaded)
                    ForgetPeakFile(clip.GetSound());
                juce::MouseCursor::showWaitCursor();
                const bool ok = clip.Reload(true, true, copy.c_str());
                juce::MouseCursor::hideWaitCursor();
                if (!ok)
                {
                    prompts.ShowError("IDS_FATAL_RELOAD", "IDS_ERRORTITLE");
                    break;
                }
                NewUndoSet(TrackUndoManager(), "UNDO_ExternalEdit");
                CExternalEditUndo record(clip, source, copy);
                TrackUndoManager().AddUndoNode(record);
                return kEdited;
            }
            if (!prompts.AskOkCancel("IDS_OPENAGAIN", "IDS_OPENAGAIN_TITLE"))
                break;
        }
    }
    // Given up: the clip plays the source again and a copy made here goes.
    if (reloaded || (clip.GetFilePath() != nullptr && Canonical(clip.GetFilePath()) == Canonical(copy)))
        clip.Reload(false, true, source.c_str());
    if (!existed)
        fs::remove(copy, error);
    return started ? kCancelled : kFailed;
}
