#include "CommandLineSwitches.h"

#include "fileutil/Log.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <strings.h>

void ApplyCommandLineSwitches(const std::vector<std::string>& parameters, ICommandLineTargets& targets)
{
    // The parameters end at the first empty one.
    std::vector<std::string> params;
    for (const std::string& p : parameters)
    {
        if (p.empty())
            break;
        params.push_back(p.substr(0, 259));
    }
    if (std::find(params.begin(), params.end(), "/school_install") == params.end())
        return;
    Log("IN SCHOOL INSTALL");
    targets.SetSchoolInstallMode(true);
    auto find = [&params](const char* name) {
        return std::find_if(params.begin(), params.end(),
                            [name](const std::string& p) { return strcasecmp(p.c_str(), name) == 0; });
    };
    const auto library = find("/set_library");
    if (library != params.end() && library + 1 != params.end())
    {
        std::string folder = *(library + 1);
        folder.erase(std::remove_if(folder.begin(), folder.end(), [](char c) { return c == '"' || c == '\''; }),
                     folder.end());
        LogFmtA("Set Library: %s", folder.c_str());
        targets.ChangeLoopLibraryFolder(folder);
    }
    if (find("/auto_install") != params.end())
    {
        Log("AUTO INSTALL");
        targets.SetAutoInstallMode(true);
    }
    if (find("/no_bad_words") != params.end())
    {
        Log("NO BAD WORDS");
        targets.SetBadWordFilter(true);
    }
}

CCommandLineModes& ProgramCommandLineModes()
{
    static CCommandLineModes modes;
    return modes;
}

void ApplyProgramCommandLineOnce()
{
    static bool applied = false;
    if (applied)
        return;
    applied = true;
    std::vector<std::string> parameters;
    for (const juce::String& p : juce::JUCEApplicationBase::getCommandLineParameterArray())
        parameters.push_back(p.toStdString());
    ApplyCommandLineSwitches(parameters, ProgramCommandLineModes());
}
