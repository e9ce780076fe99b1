// The command-line switches the project applies when it is made: a school
// installation sets the sound library's folder, installs content without
// asking and filters the words of online sound searches.
#pragma once

#include <string>
#include <vector>

// What the switches change (the store client and the sound library implement it).
class ICommandLineTargets
{
public:
    virtual ~ICommandLineTargets() = default;
    virtual void SetSchoolInstallMode(bool on) = 0;
    virtual void ChangeLoopLibraryFolder(const std::string& folder) = 0;
    virtual void SetAutoInstallMode(bool on) = 0;
    virtual void SetBadWordFilter(bool on) = 0;
};

// Applies the switches of the parameters (the program's arguments after its
// name). Without "/school_install" (compared with case) nothing changes.
void ApplyCommandLineSwitches(const std::vector<std::string>& parameters, ICommandLineTargets& targets);
