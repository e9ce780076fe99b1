#include "platform/folders.h"

#include "TestEnv.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Sets (or, with nullptr, removes) one environment variable for a scope.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : mName(name)
    {
        if (const char* old = std::getenv(name))
            mOld = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (mOld)
            setenv(mName.c_str(), mOld->c_str(), 1);
        else
            unsetenv(mName.c_str());
    }

private:
    std::string mName;
    std::optional<std::string> mOld;
};

mode_t modeOf(const std::string& path)
{
    struct stat st{};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

std::string sharedTempName(const std::string& tmp) { return tmp + "/palaveen-" + std::to_string(getuid()); }
}

TEST(Folders, PalaveenHomeRelocatesEverything)
{
    pvtest::IsolatedHome home;
    const std::string root = home.path() + "/palaveen";
    EXPECT_EQ(pv::UserConfigFolder(), root + "/config");
    EXPECT_EQ(pv::UserDataFolder(), root + "/data");
    EXPECT_EQ(pv::UserCacheFolder(), root + "/cache");
    EXPECT_EQ(pv::UserTempFolder(), root + "/tmp");
    for (const char* sub : {"config", "data", "cache", "tmp"})
        EXPECT_TRUE(fs::is_directory(root + "/" + sub)) << sub;
    EXPECT_EQ(modeOf(root + "/tmp"), 0700u);
    // Nothing lands in the XDG folders.
    EXPECT_FALSE(fs::exists(home.path() + "/.config/Orvendale"));
    EXPECT_FALSE(fs::exists(home.path() + "/.local/share/Orvendale"));
}

TEST(Folders, RelativePalaveenHomeIsTakenAgainstTheCurrentFolder)
{
    pvtest::IsolatedHome home;
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof(old)), nullptr);
    ASSERT_EQ(chdir(home.path().c_str()), 0);
    ScopedEnv rel("PALAVEEN_HOME", "rel/home");
    const std::string config = pv::UserConfigFolder();
    ASSERT_EQ(chdir(old), 0);
    EXPECT_EQ(config, fs::canonical(home.path()).string() + "/rel/home/config");
}

TEST(Folders, XdgVariablesWithoutPalaveenHome)
{
    pvtest::IsolatedHome home;
    ScopedEnv noRelocation("PALAVEEN_HOME", nullptr);
    const std::string h = home.path();
    const std::string other = h + "/elsewhere";
    ScopedEnv data("XDG_DATA_HOME", other.c_str());
    ScopedEnv config("XDG_CONFIG_HOME", "relative/is/ignored");
    ScopedEnv cache("XDG_CACHE_HOME", nullptr);

    EXPECT_EQ(pv::UserDataFolder(), other + "/Orvendale/Palaveen");
    EXPECT_EQ(pv::UserConfigFolder(), h + "/.config/Orvendale/Palaveen");
    EXPECT_EQ(pv::UserCacheFolder(), h + "/.cache/Orvendale/Palaveen");
    EXPECT_TRUE(fs::is_directory(other + "/Orvendale/Palaveen"));
    EXPECT_EQ(modeOf(other + "/Orvendale"), 0700u); // folders we create are private
}

TEST(Folders, SharedTempFolderIsPrivateAndNotTakenOver)
{
    pvtest::IsolatedHome home;
    ScopedEnv noRelocation("PALAVEEN_HOME", nullptr);
    pvtest::TempDir tmp;
    ScopedEnv tmpdir("TMPDIR", tmp.path().c_str());
    const std::string shared = sharedTempName(tmp.path());
    const std::string fallback = home.path() + "/.cache/Orvendale/Palaveen/tmp";

    // Made fresh, private.
    EXPECT_EQ(pv::UserTempFolder(), shared);
    EXPECT_EQ(modeOf(shared), 0700u);
    EXPECT_EQ(pv::UserTempFolder(), shared); // and found again

    // A folder others can enter is not used (nor changed): our own cache folder serves.
    ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
    EXPECT_EQ(pv::UserTempFolder(), fallback);
    EXPECT_EQ(modeOf(fallback), 0700u);
    EXPECT_EQ(modeOf(shared), 0777u);

    // A symbolic link planted under the name is not followed.
    fs::remove(shared);
    const std::string target = tmp.path() + "/target";
    fs::create_directory(target);
    chmod(target.c_str(), 0700);
    fs::create_directory_symlink(target, shared);
    EXPECT_EQ(pv::UserTempFolder(), fallback);
    EXPECT_TRUE(fs::is_empty(target));
}

TEST(Folders, ExecutableAndModuleFolders)
{
    const std::string exe = pv::ExecutablePath();
    EXPECT_EQ(fs::path(exe).filename(), "platform_tests");
    EXPECT_EQ(exe, fs::canonical("/proc/self/exe").string());
    EXPECT_EQ(pv::ExecutableFolder(), fs::path(exe).parent_path().string());

    static int inProgram = 0;
    EXPECT_EQ(pv::ModulePathOf(&inProgram), exe);
    EXPECT_EQ(pv::ModuleFolderOf(&inProgram), pv::ExecutableFolder());

    // A function of the platform library lies in libvyoplatform.so, beside the program here.
    const std::string lib = pv::ModulePathOf(reinterpret_cast<const void*>(&pv::ModulePathOf));
    EXPECT_EQ(fs::path(lib).filename(), "libvyoplatform.so");
    EXPECT_EQ(pv::ModuleFolderOf(reinterpret_cast<const void*>(&pv::ModulePathOf)), pv::ExecutableFolder());

    int onStack = 0;
    EXPECT_EQ(pv::ModulePathOf(&onStack), "");
    EXPECT_EQ(pv::ModuleFolderOf(nullptr), "");
}
