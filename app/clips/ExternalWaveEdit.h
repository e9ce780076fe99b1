// Editing an audio clip's sound in an external wave editor: the editor
// program is started with the file's path as its one argument (no shell),
// the file is watched while the user works and re-read when it changes, and
// the clip is reloaded from it at the end. Editing a copy never writes to the
// source file and removes only a copy this run made.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CAudioClip;

// "512.23 (KB)": the size in thousands of bytes with two decimals.
std::string ExternalEditSizeText(std::uint64_t bytes);

// The first free "<folder><base> n<extension>" (n from 2) next to the path;
// a path without a folder comes back unchanged.
std::string ExternalEditAutoCopyName(const std::string& path);

// The questions and waits of a run. The program's dialogs implement it; the
// keys are language keys.
class IExternalEditPrompts
{
public:
    virtual ~IExternalEditPrompts() = default;
    virtual bool AskYesNo(const char* textKey, const char* titleKey) = 0;
    virtual bool AskOkCancel(const char* textKey, const char* titleKey) = 0;
    virtual void ShowError(const char* textKey, const char* titleKey) = 0;
    // Shows the wait until the user presses Done (true) or Cancel (false);
    // calls poll about four times a second meanwhile.
    virtual bool WaitForEdit(const std::function<void()>& poll) = 0;
};

struct TExternalEditChoice
{
    bool editCopy = false;
    // The copy's path (edit a copy).
    std::string copyPath;
};

class CExternalWaveEdit
{
public:
    enum Result
    {
        kNotStarted,   // a question was answered No or the input was refused: nothing changed
        kEdited,       // the clip plays the edited file
        kCancelled,    // the user gave up waiting: the clip is as before
        kFailed,       // the editor could not start or the file could not be copied
        kLost,         // the edited file could not be reopened: the sounds left the engine
    };

    CExternalWaveEdit(CAudioClip& clip, std::string editorPath, IExternalEditPrompts& prompts);
    Result Run(const TExternalEditChoice& choice);

    // Number of times the file was re-read while the editor ran.
    int GetRefreshCount() const { return refreshes; }
    // Starts a program with one argument, without a shell; false when it is
    // not an executable file or could not start.
    static bool IsRunnableEditor(const std::string& program);
    static bool StartEditor(const std::string& editor, const std::string& file);

private:
    bool AskAboutWarpAndPitchData();
    Result EditActual(const std::string& path);
    Result EditCopy(const std::string& source, const std::string& copy);
    // The clips on tracks that play the file.
    std::vector<CAudioClip*> ClipsOfFile(const std::string& path) const;
    void WatchWhileWaiting(const std::string& path, const std::function<void()>& reload, bool& done);

    CAudioClip& clip;
    std::string editor;
    IExternalEditPrompts& prompts;
    int refreshes = 0;
};
