// What a new or loaded project asks of the start-project dialog and of the
// program around it. The dialog itself (recent projects, templates, news) and
// the error-log window belong to the start-up subsystem, which implements
// IStartProjectDialog and sets the hooks.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class IStartProjectDialog
{
public:
    virtual ~IStartProjectDialog() = default;
    // Shows the dialog modally (300 x 180); true when it ended with a result.
    virtual bool Go() = 0;
    // The project or template the user chose (empty for none).
    virtual std::string GetChosenFile() const = 0;
    // The user dismissed it through its close operation: start the default new project.
    virtual bool WantsNewProject() const = 0;
};

struct ProjectLifecycleHooks
{
    // Makes the dialog (unset: no dialog is shown).
    std::function<std::unique_ptr<IStartProjectDialog>()> makeDialog;
    // The main window opens the chosen file.
    std::function<void(const std::string& path)> openFile;
    // The store client installs content unattended: no dialog then (unset: the "/auto_install" switch says).
    std::function<bool()> isAutoInstalling;
    // Writes the preferences to the registry now.
    std::function<void()> writePreferences;
    // Opens the audio device (and the MIDI inputs) when it is closed; false when it does not open.
    std::function<bool()> openDevices;
    // Shows the problems a load met (300 x 180) under the title and body keys;
    // with checkboxKey, also that check box, ticked. Returns whether it was left ticked.
    std::function<bool(const char* titleKey, const char* bodyKey, const std::vector<std::string>& entries,
                       const char* checkboxKey)>
        showErrorLog;
};
