// Recent-file lists stored as numbered registry values.
#include "utilities/CMRUList.h"
#include "utilities/FileSystemHelpers.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
const char* const kKey = "Software\\Orvendale\\Palaveen10";

std::string Value(const std::string& name, const char* key = kKey)
{
    char buffer[512];
    if (!GetRegistryString(HKEY_CURRENT_USER, key, name.c_str(), buffer, sizeof(buffer)))
        return "<no key>";
    return buffer;
}

class MRUList : public ::testing::Test
{
protected:
    std::string File(const char* name)
    {
        const std::string path = files.file(name);
        pvtest::writeFile(path, "x");
        return path;
    }
    pvtest::IsolatedHome home;
    pvtest::TempDir files;
};
}

TEST_F(MRUList, AddingMovesToTheTopWithoutDuplicates)
{
    const std::string a = File("A.prj"), b = File("b.prj");
    CMRUList list;
    list.Init(HKEY_CURRENT_USER, kKey);
    EXPECT_TRUE(list.Initialized());
    list.AddFile(a.c_str(), 10);
    list.AddFile(b.c_str(), 20);
    std::string upper = a;
    upper.replace(upper.size() - 5, 5, "a.PRJ");  // the same name in other case
    list.AddFile(a.c_str(), 30);
    ASSERT_EQ(2u, list.NumMRUFiles());
    EXPECT_EQ(a, list.GetFileWithPath(0));
    EXPECT_EQ(b, list.GetFileWithPath(1));
    EXPECT_TRUE(list.Contains(upper.c_str()));
    EXPECT_EQ(1, list.IndexOf(b.c_str()));
    EXPECT_STREQ("A.prj", list.GetFileNameOnly(0));
    EXPECT_EQ(nullptr, list.GetFileNameOnly(2));
    EXPECT_EQ(nullptr, list.GetFileWithPath(2));

    EXPECT_EQ(a, Value("mru.1"));
    EXPECT_EQ("30", Value("mru-last-length.1"));
    EXPECT_EQ(b, Value("mru.2"));
    EXPECT_EQ("20", Value("mru-last-length.2"));
    for (int n = 3; n <= 7; ++n)
        EXPECT_EQ("", Value("mru." + std::to_string(n))) << n;
    const unsigned long long time = std::stoull(Value("mru-last-time.1"));
    EXPECT_GT(time, (1700000000ULL + 11644473600ULL) * 10000000ULL);  // a FILETIME of now
    const _MRUData item = list.GetMRUItem(0);
    EXPECT_EQ(time, (static_cast<unsigned long long>(item.lastTime.dwHighDateTime) << 32) | item.lastTime.dwLowDateTime);
    EXPECT_TRUE(item.exists);
    EXPECT_EQ(30u, item.lastLength);
    EXPECT_EQ(0, list.GetMRUItem(5).path[0]);

    list.AddFile(files.file("missing.prj").c_str(), 1);  // a missing file changes nothing
    EXPECT_EQ(2u, list.NumMRUFiles());
}

TEST_F(MRUList, MissingFilesAreSkippedOnSaveAndLoad)
{
    const std::string a = File("a.prj"), b = File("b.prj"), c = File("c.prj");
    {
        CMRUList list("temp-mru");
        list.Init(HKEY_CURRENT_USER, kKey);
        list.AddFile(c.c_str(), 3);
        list.AddFile(b.c_str(), 2);
        std::remove(b.c_str());
        list.AddFile(a.c_str(), 1);  // saves A, C; B is gone
        EXPECT_EQ(3u, list.NumMRUFiles());
        EXPECT_FALSE(list.GetMRUItem(1).exists);
    }
    EXPECT_EQ(a, Value("temp-mru.1"));
    EXPECT_EQ("1", Value("temp-mru-last-length.1"));
    EXPECT_EQ(c, Value("temp-mru.2"));
    EXPECT_EQ("3", Value("temp-mru-last-length.2"));
    for (int n = 3; n <= 8; ++n)
        EXPECT_EQ("", Value("temp-mru." + std::to_string(n))) << n;

    CMRUList loaded("temp-mru");
    loaded.Init(HKEY_CURRENT_USER, kKey);
    ASSERT_EQ(2u, loaded.NumMRUFiles());
    EXPECT_EQ(a, loaded.GetFileWithPath(0));
    EXPECT_EQ(c, loaded.GetFileWithPath(1));
    EXPECT_EQ(3u, loaded.GetMRUItem(1).lastLength);

    loaded.RemoveFile(0, false);
    EXPECT_EQ(a, Value("temp-mru.1"));  // not saved
    loaded.ClearMRUList(true);
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ("", Value("temp-mru." + std::to_string(n))) << n;
}

TEST_F(MRUList, EntryWithoutTimeTakesTheFilesAccessTime)
{
    const std::string a = File("a.prj");
    ASSERT_EQ(0, pvtest::run("touch -a -d @1600000000 '" + a + "'"));
    WriteRegistryString(HKEY_CURRENT_USER, kKey, "mru.1", a.c_str());
    WriteRegistryString(HKEY_CURRENT_USER, kKey, "mru-last-length.1", "77");
    CMRUList list;
    list.Init(HKEY_CURRENT_USER, kKey);
    ASSERT_EQ(1u, list.NumMRUFiles());
    const _MRUData item = list.GetMRUItem(0);
    const unsigned long long time = (static_cast<unsigned long long>(item.lastTime.dwHighDateTime) << 32) |
                                    item.lastTime.dwLowDateTime;
    EXPECT_EQ((1600000000ULL + 11644473600ULL) * 10000000ULL, time);
    EXPECT_EQ(77u, item.lastLength);
}

TEST_F(MRUList, TakesOverAnOlderKey)
{
    const std::string old = File("old.prj"), mine = File("mine.prj");
    const char* oldKey = "Software\\Orvendale\\Palaveen9";
    WriteRegistryString(HKEY_CURRENT_USER, oldKey, "mru.1", old.c_str());
    WriteRegistryString(HKEY_CURRENT_USER, oldKey, "mru-last-time.1", "123");
    CMRUList list;
    list.Init(HKEY_CURRENT_USER, kKey);
    list.AddFile(mine.c_str(), 5);
    list.LoadFrom(HKEY_CURRENT_USER, oldKey);
    ASSERT_EQ(2u, list.NumMRUFiles());
    EXPECT_EQ(mine, Value("mru.1"));
    EXPECT_EQ(old, Value("mru.2"));
    EXPECT_EQ("123", Value("mru-last-time.2"));
    EXPECT_EQ("0", Value("mru-last-length.2"));

    CMRUList unplaced;  // no registry place before Init: nothing is written
    unplaced.AddFile(old.c_str(), 1);
    EXPECT_EQ(1u, unplaced.NumMRUFiles());
    EXPECT_EQ(mine, Value("mru.1"));
}
