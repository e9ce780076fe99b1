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

// The switches as the program holds them, for the store client and the sound
// library to read when they start (and for a new project: no start dialog
// while content installs unattended).
class CCommandLineModes : public ICommandLineTargets
{
public:
    void SetSchoolInstallMode(bool on) override { schoolInstall = on; }
    void ChangeLoopLibraryFolder(const std::string& folder) override { libraryFolder = folder; }
    void SetAutoInstallMode(bool on) override { autoInstall = on; }
    void SetBadWordFilter(bool on) override { badWordFilter = on; }

    bool schoolInstall = false;
    bool autoInstall = false;
    bool badWordFilter = false;
    // Empty unless "/set_library" named one.
    std::string libraryFolder;
};
CCommandLineModes& ProgramCommandLineModes();
// Applies the program's own arguments to ProgramCommandLineModes, once per process.
void ApplyProgramCommandLineOnce();
