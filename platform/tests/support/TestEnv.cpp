#include "TestEnv.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace pvtest
{
namespace fs = std::filesystem;

TempDir::TempDir()
{
    std::string tmpl = (fs::temp_directory_path() / "pvtest-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    mPath = tmpl;
}

TempDir::~TempDir()
{
    std::error_code ec;
    fs::remove_all(mPath, ec);
}

namespace
{
const char* const kVars[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "PALAVEEN_HOME"};
}

struct IsolatedHome::Saved
{
    std::map<std::string, std::optional<std::string>> values;
};

IsolatedHome::IsolatedHome() : mSaved(new Saved)
{
    for (const char* v : kVars)
    {
        const char* old = std::getenv(v);
        mSaved->values[v] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    const std::string home = mDir.path();
    fs::create_directories(home + "/.config");
    fs::create_directories(home + "/.local/share");
    fs::create_directories(home + "/.cache");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv("PALAVEEN_HOME", (home + "/palaveen").c_str(), 1);
}

IsolatedHome::~IsolatedHome()
{
    for (auto& [name, value] : mSaved->values)
    {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    delete mSaved;
}

NoDisplay::NoDisplay()
{
    if (const char* d = std::getenv("DISPLAY"))
    {
        mHadDisplay = true;
        mDisplay = d;
    }
    if (const char* w = std::getenv("WAYLAND_DISPLAY"))
    {
        mHadWayland = true;
        mWayland = w;
    }
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
}

NoDisplay::~NoDisplay()
{
    if (mHadDisplay)
        setenv("DISPLAY", mDisplay.c_str(), 1);
    if (mHadWayland)
        setenv("WAYLAND_DISPLAY", mWayland.c_str(), 1);
}

std::string testDataDir()
{
    if (const char* d = std::getenv("PV_TESTDATA"))
        return d;
    return "testdata";
}

bool canExecute(const std::string& path)
{
    // posix_spawn reports a failed exec (ENOEXEC for a foreign architecture) as its result.
    std::string program = path;
    char* argv[] = {program.data(), nullptr};
    char* envp[] = {nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp) != 0)
        return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return true;
}

int run(const std::string& command)
{
    int status = std::system(command.c_str());
    if (status == -1)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string capture(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    pclose(p);
    return out;
}

bool haveTool(const std::string& name)
{
    return run("command -v '" + name + "' >/dev/null 2>&1") == 0;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
}
