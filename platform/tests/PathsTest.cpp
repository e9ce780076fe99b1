#include "platform/lasterror.h"
#include "platform/paths.h"

#include "TestEnv.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
// Runs the test body in a known current folder and restores the old one.
class InFolder
{
public:
    explicit InFolder(const std::string& folder)
    {
        char buffer[4096];
        mOld = getcwd(buffer, sizeof(buffer)) ? buffer : "/";
        EXPECT_EQ(chdir(folder.c_str()), 0);
    }
    ~InFolder() { EXPECT_EQ(chdir(mOld.c_str()), 0); }

private:
    std::string mOld;
};

std::string fullPath(const std::string& path)
{
    std::string out;
    EXPECT_TRUE(pv::FullPath(path, out, 4096)) << path;
    return out;
}
}

TEST(Paths, NativeAndStoredNotation)
{
    struct Case
    {
        const char* in;
        const char* native;
    };
    const Case cases[] = {
        {"C:\\a\\b.wav", "/a/b.wav"},
        {"d:/a\\b", "/a/b"},
        {"C:", "/"},
        {"\\..\\c\\s.wav", "/../c/s.wav"},
        {"rel\\x", "rel/x"},
        {"/already/native", "/already/native"},
        {"a:b", "a:b"}, // a file name, not a drive
        {"1:\\x", "1:/x"}, // not a drive letter
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pv::ToNativePath(c.in), c.native) << c.in;

    EXPECT_EQ(pv::ToStoredPath("/a/b/c.wav"), "\\a\\b\\c.wav");
    EXPECT_EQ(pv::ToStoredPath("../c/s.wav"), "..\\c\\s.wav");
    EXPECT_EQ(pv::ToStoredPath(pv::ToNativePath("\\..\\c\\s.wav")), "\\..\\c\\s.wav");
}

TEST(Paths, FullPathFoldsLikeRealpathWithoutResolvingLinks)
{
    ASSERT_TRUE(pvtest::haveTool("realpath"));
    pvtest::TempDir dir;
    InFolder here(dir.path());
    // realpath -m -s: lexical, missing parts allowed, symbolic links not followed.
    const char* inputs[] = {
        "a/b/c.wav", "./a/./b", "a/../../x", "../../../../../../..", "/x/y/../z", "//x///y",
        "/..", "/", ".", "..", "a/b/..", "sub/.hidden/..name",
    };
    for (const char* in : inputs)
    {
        const std::string expected = pvtest::capture(std::string("realpath -m -s -- '") + in + "'");
        EXPECT_EQ(fullPath(in) + "\n", expected) << in;
    }
}

TEST(Paths, FullPathTakesBackslashesAndDrives)
{
    pvtest::TempDir dir;
    InFolder here(dir.path());
    std::string cwd = fullPath(".");
    EXPECT_EQ(fullPath("C:\\a\\.\\b\\..\\c.wav"), "/a/c.wav");
    EXPECT_EQ(fullPath("sub\\x.wav"), cwd + "/sub/x.wav");
    EXPECT_EQ(fullPath("sub\\dir\\"), cwd + "/sub/dir/"); // a folder path keeps its separator
    EXPECT_EQ(fullPath("/a/b/../"), "/a/");
}

TEST(Paths, FullPathIsBounded)
{
    std::string out = "unchanged";
    const std::string path = "/abc/def"; // 8 bytes + terminator
    EXPECT_TRUE(pv::FullPath(path, out, 9));
    EXPECT_EQ(out, path);

    out = "unchanged";
    SetLastError(0);
    EXPECT_FALSE(pv::FullPath(path, out, 8));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(out, "unchanged");

    EXPECT_FALSE(pv::FullPath("/" + std::string(300, 'x'), out)); // MAX_PATH by default
    EXPECT_FALSE(pv::FullPath("/", out, 0));
    SetLastError(0);
    EXPECT_FALSE(pv::FullPath("", out));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(out, "unchanged");
}
