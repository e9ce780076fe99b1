// Per-test isolation: a fresh temporary folder that HOME, the XDG folders and
// PALAVEEN_HOME point into, removed again when the test ends.
#pragma once

#include <string>

namespace pvtest
{
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return mPath; }
    std::string file(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

// Points HOME, XDG_* and PALAVEEN_HOME at a fresh temporary folder for the
// lifetime of the object and restores the old values afterwards.
class IsolatedHome
{
public:
    IsolatedHome();
    ~IsolatedHome();
    const std::string& path() const { return mDir.path(); }

private:
    TempDir mDir;
    struct Saved;
    Saved* mSaved;
};

// Hides the display (DISPLAY, WAYLAND_DISPLAY) for the lifetime of the
// object, so that code which would open a window or a message box where a
// display is up runs as on a machine without one.
class NoDisplay
{
public:
    NoDisplay();
    ~NoDisplay();
    NoDisplay(const NoDisplay&) = delete;
    NoDisplay& operator=(const NoDisplay&) = delete;

private:
    std::string mDisplay;
    std::string mWayland;
    bool mHadDisplay = false;
    bool mHadWayland = false;
};

// Folder of the repository's shared test data (testdata/).
std::string testDataDir();

// Runs a shell command; returns its exit status (-1 when it could not run).
int run(const std::string& command);
// Runs a shell command and returns what it printed on standard output.
std::string capture(const std::string& command);
// True when a program is on PATH (for tests that call real tools).
bool haveTool(const std::string& name);
// True when the kernel can start the program file (false for one of an
// architecture it cannot run, such as i386 without emulation).
bool canExecute(const std::string& path);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
}
