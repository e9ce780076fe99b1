#include "platform/registry.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr LONG kOk = static_cast<LONG>(ERROR_SUCCESS);

LONG Code(DWORD code) { return static_cast<LONG>(code); }

HKEY Create(HKEY parent, const char* path, REGSAM access = KEY_ALL_ACCESS, DWORD* disposition = nullptr)
{
    HKEY key = nullptr;
    EXPECT_EQ(kOk, RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key,
                                   disposition))
        << path;
    return key;
}

HKEY Open(HKEY parent, const char* path, REGSAM access = KEY_ALL_ACCESS)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(parent, path, 0, access, &key) != kOk)
        return nullptr;
    return key;
}

LONG Set(HKEY key, const char* name, DWORD type, const std::string& bytes)
{
    return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<DWORD>(bytes.size()));
}

// Reads a value whole: returns the result code, fills type and bytes.
LONG Get(HKEY key, const char* name, DWORD& type, std::string& bytes)
{
    DWORD size = 0;
    LONG r = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
    if (r != kOk)
        return r;
    bytes.assign(size, '\0');
    r = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size);
    bytes.resize(size);
    return r;
}

std::vector<std::string> SubKeyNames(HKEY key)
{
    std::vector<std::string> names;
    char name[256];
    for (DWORD i = 0;; ++i)
    {
        DWORD length = sizeof(name);
        const LONG r = RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (r == Code(ERROR_NO_MORE_ITEMS))
            break;
        EXPECT_EQ(kOk, r);
        if (r != kOk)
            break;
        EXPECT_EQ(std::strlen(name), length);
        names.emplace_back(name);
    }
    return names;
}

std::vector<std::string> ValueNames(HKEY key)
{
    std::vector<std::string> names;
    char name[256];
    for (DWORD i = 0;; ++i)
    {
        DWORD length = sizeof(name);
        const LONG r = RegEnumValueA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (r == Code(ERROR_NO_MORE_ITEMS))
            break;
        EXPECT_EQ(kOk, r);
        if (r != kOk)
            break;
        names.emplace_back(name);
    }
    return names;
}

// Makes this process read the hive from its file: a fresh home with a copy of
// the file (or the given bytes) as its hive.
struct FreshHomeWithHive
{
    explicit FreshHomeWithHive(const std::string& hiveBytes)
    {
        const std::string file = pv::RegistryHiveFile(HKEY_CURRENT_USER);
        fs::create_directories(fs::path(file).parent_path());
        pvtest::writeFile(file, hiveBytes);
    }
    pvtest::IsolatedHome home;
};

struct TypedValue
{
    const char* name;
    DWORD type;
    std::string bytes;
};

const std::vector<TypedValue>& TypedValues()
{
    static const std::vector<TypedValue> values = {
        {"Text", REG_SZ, std::string("Palaveen\0", 9)},
        {"Blob", REG_BINARY, std::string("\x00\x01\xFF\x7F\n\r \x00", 8)},
        {"Number", REG_DWORD, std::string("\x78\x56\x34\x12", 4)},
        {"Expand", REG_EXPAND_SZ, std::string("%HOME%\\x\0", 9)},
        {"Multi", REG_MULTI_SZ, std::string("one\0two\0\0", 9)},
        {"Quad", REG_QWORD, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
        {"Empty", REG_BINARY, std::string()},
        {"", REG_SZ, std::string("default\0", 8)},
        {"with space % @ \\ and\nbreak \xC3\xA9", REG_DWORD, std::string("\x01\x00\x00\x00", 4)},
        {"Unterminated", REG_SZ, std::string("abc")},
    };
    return values;
}
}

TEST(Registry, EveryTypeRoundTripsThroughTheFile)
{
    pvtest::IsolatedHome home;
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Orvendale\\Types");
    for (const TypedValue& v : TypedValues())
        ASSERT_EQ(kOk, Set(key, v.name, v.type, v.bytes)) << v.name;
    ASSERT_EQ(kOk, RegCloseKey(key));

    // Once from this process's view, once read back from the file alone.
    const std::string file = pvtest::readFile(pv::RegistryHiveFile(HKEY_CURRENT_USER));
    ASSERT_FALSE(file.empty());
    for (int pass = 0; pass < 2; ++pass)
    {
        std::unique_ptr<FreshHomeWithHive> fresh;
        if (pass == 1)
            fresh = std::make_unique<FreshHomeWithHive>(file);
        key = Open(HKEY_CURRENT_USER, "Software\\Orvendale\\Types", KEY_READ);
        ASSERT_NE(nullptr, key);
        for (const TypedValue& v : TypedValues())
        {
            DWORD type = 0;
            std::string bytes;
            ASSERT_EQ(kOk, Get(key, v.name, type, bytes)) << v.name;
            EXPECT_EQ(v.type, type) << v.name;
            EXPECT_EQ(v.bytes, bytes) << v.name;
        }
        std::vector<std::string> expected;
        for (const TypedValue& v : TypedValues())
            expected.emplace_back(v.name);
        EXPECT_EQ(expected, ValueNames(key)) << "values enumerate in the order they were set";
        RegCloseKey(key);
    }
}

TEST(Registry, NamesIgnoreCaseAndKeepIt)
{
    pvtest::IsolatedHome home;
    DWORD disposition = 0;
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Orvendale\\Palaveen10", KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(REG_CREATED_NEW_KEY, disposition);
    HKEY again = Create(HKEY_CURRENT_USER, "SOFTWARE\\orvendale\\PALAVEEN10", KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(REG_OPENED_EXISTING_KEY, disposition);
    ASSERT_EQ(kOk, Set(key, "MyValue", REG_SZ, std::string("a\0", 2)));
    ASSERT_EQ(kOk, Set(again, "MYVALUE", REG_SZ, std::string("b\0", 2)));
    DWORD type = 0;
    std::string bytes;
    ASSERT_EQ(kOk, Get(key, "myvalue", type, bytes));
    EXPECT_EQ(std::string("b\0", 2), bytes);
    EXPECT_EQ(std::vector<std::string>{"MyValue"}, ValueNames(key));

    HKEY software = Open(HKEY_CURRENT_USER, "software");
    ASSERT_NE(nullptr, software);
    EXPECT_EQ(std::vector<std::string>{"Orvendale"}, SubKeyNames(software));
    RegCloseKey(software);
    RegCloseKey(again);
    RegCloseKey(key);
}

TEST(Registry, QueriesReportSizesAndEnds)
{
    pvtest::IsolatedHome home;
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Q");
    ASSERT_EQ(kOk, Set(key, "Long", REG_BINARY, std::string(100, 'x')));

    DWORD type = 0, size = 0;
    EXPECT_EQ(kOk, RegQueryValueExA(key, "Long", nullptr, &type, nullptr, &size));
    EXPECT_EQ(100u, size);
    EXPECT_EQ(REG_BINARY, type);
    BYTE small[10];
    size = sizeof(small);
    EXPECT_EQ(Code(ERROR_MORE_DATA), RegQueryValueExA(key, "Long", nullptr, nullptr, small, &size));
    EXPECT_EQ(100u, size);
    EXPECT_EQ(kOk, RegQueryValueExA(key, "Long", nullptr, nullptr, nullptr, nullptr)) << "exists";
    EXPECT_EQ(Code(ERROR_FILE_NOT_FOUND), RegQueryValueExA(key, "Missing", nullptr, nullptr, nullptr, &size));
    EXPECT_EQ(Code(ERROR_FILE_NOT_FOUND), RegDeleteValueA(key, "Missing"));
    EXPECT_EQ(nullptr, Open(HKEY_CURRENT_USER, "Software\\Missing"));

    for (const char* name : {"beta", "Alpha", "gamma"})
        RegCloseKey(Create(key, name));
    EXPECT_EQ((std::vector<std::string>{"Alpha", "beta", "gamma"}), SubKeyNames(key)) << "sorted without case";
    char name[4];
    DWORD length = sizeof(name);
    EXPECT_EQ(Code(ERROR_MORE_DATA), RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr));
    length = sizeof(name);
    EXPECT_EQ(Code(ERROR_NO_MORE_ITEMS), RegEnumKeyExA(key, 3, name, &length, nullptr, nullptr, nullptr, nullptr));
    length = sizeof(name);
    EXPECT_EQ(Code(ERROR_NO_MORE_ITEMS), RegEnumValueA(key, 1, name, &length, nullptr, nullptr, nullptr, nullptr));

    EXPECT_EQ(kOk, RegDeleteValueA(key, "LONG"));
    EXPECT_TRUE(ValueNames(key).empty());
    RegCloseKey(key);
}

TEST(Registry, AccessRightsViewsAndHandles)
{
    pvtest::IsolatedHome home;
    RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\A"));
    HKEY readOnly = Open(HKEY_CURRENT_USER, "Software\\A", KEY_READ | KEY_WOW64_64KEY);
    ASSERT_NE(nullptr, readOnly);
    EXPECT_EQ(Code(ERROR_ACCESS_DENIED), Set(readOnly, "x", REG_SZ, std::string("1\0", 2)));
    HKEY sub = nullptr;
    EXPECT_EQ(Code(ERROR_ACCESS_DENIED),
              RegCreateKeyExA(readOnly, "New", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr));
    RegCloseKey(readOnly);

    HKEY writable = Open(HKEY_CURRENT_USER, "Software\\A", KEY_ALL_ACCESS | KEY_WOW64_32KEY);
    ASSERT_NE(nullptr, writable);
    EXPECT_EQ(kOk, Set(writable, "x", REG_SZ, std::string("1\0", 2)));
    EXPECT_EQ(kOk, RegCloseKey(writable));
    EXPECT_EQ(Code(ERROR_INVALID_HANDLE), RegCloseKey(writable)) << "a closed handle is refused, not freed twice";
    EXPECT_EQ(kOk, RegCloseKey(HKEY_CURRENT_USER));

    // The two roots are separate trees in separate files.
    HKEY machine = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvendale");
    EXPECT_EQ(kOk, Set(machine, "Effects Location", REG_SZ, std::string("/fx\0", 4)));
    RegCloseKey(machine);
    EXPECT_EQ(nullptr, Open(HKEY_CURRENT_USER, "SOFTWARE\\Orvendale"));
    EXPECT_NE(pv::RegistryHiveFile(HKEY_CURRENT_USER), pv::RegistryHiveFile(HKEY_LOCAL_MACHINE));
    EXPECT_TRUE(fs::exists(pv::RegistryHiveFile(HKEY_LOCAL_MACHINE)));
}

TEST(Registry, DeleteKeyRefusesSubKeysAndTreesDeleteBottomUp)
{
    pvtest::IsolatedHome home;
    HKEY top = Create(HKEY_CURRENT_USER, "Software\\Tree");
    RegCloseKey(Create(top, "a\\b\\c"));
    RegCloseKey(Create(top, "a\\d"));
    HKEY c = Open(top, "a\\b\\c");
    ASSERT_NE(nullptr, c);
    ASSERT_EQ(kOk, Set(c, "v", REG_DWORD, std::string(4, '\0')));

    EXPECT_EQ(Code(ERROR_ACCESS_DENIED), RegDeleteKeyA(top, "a")) << "a has sub-keys";
    EXPECT_EQ(kOk, RegDeleteKeyA(top, "A\\B\\C")) << "a key with values only goes";
    EXPECT_EQ(Code(ERROR_KEY_DELETED), Set(c, "v", REG_DWORD, std::string(4, '\0')));
    RegCloseKey(c);
    EXPECT_EQ(Code(ERROR_FILE_NOT_FOUND), RegDeleteKeyA(top, "a\\b\\c"));
    EXPECT_EQ(kOk, RegDeleteKeyA(top, "a\\b"));
    EXPECT_EQ(kOk, RegDeleteKeyA(top, "a\\d"));
    EXPECT_EQ(kOk, RegDeleteKeyA(top, "a"));
    EXPECT_TRUE(SubKeyNames(top).empty());
    RegCloseKey(top);
    EXPECT_EQ(Code(ERROR_ACCESS_DENIED), RegDeleteKeyA(HKEY_CURRENT_USER, "")) << "a root key stays";
}

TEST(Registry, DamagedFileIsSetAsideAndTheHiveStartsEmpty)
{
    pvtest::IsolatedHome outer;
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Orvendale");
    ASSERT_EQ(kOk, Set(key, "Value", REG_BINARY, std::string(40, 'z')));
    RegCloseKey(key);
    const std::string good = pvtest::readFile(pv::RegistryHiveFile(HKEY_CURRENT_USER));

    std::string badHex = good;
    badHex.replace(badHex.find("7a7a"), 4, "7g7a");
    std::string wrongCount = good;
    wrongCount.replace(wrongCount.rfind("end "), 5, "end 9");
    const std::vector<std::pair<const char*, std::string>> damaged = {
        {"cut in the middle", good.substr(0, good.size() / 2)},
        {"cut before the end line", good.substr(0, good.rfind("end "))},
        {"last byte missing", good.substr(0, good.size() - 1)},
        {"bad hex digit", badHex},
        {"wrong key count", wrongCount},
        {"binary garbage", std::string("\x00\xFF\x13PVREG\n\n\x7F", 10)},
        {"empty file", std::string()},
    };
    for (const auto& [what, bytes] : damaged)
    {
        SCOPED_TRACE(what);
        FreshHomeWithHive fresh(bytes);
        const std::string file = pv::RegistryHiveFile(HKEY_CURRENT_USER);
        EXPECT_EQ(nullptr, Open(HKEY_CURRENT_USER, "Software\\Orvendale"));

        // The damaged file is kept beside, with its bytes as they were.
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(fs::path(file).parent_path()))
            if (entry.path().filename().string().find(".damaged-") != std::string::npos)
                aside.push_back(entry.path());
        ASSERT_EQ(1u, aside.size());
        EXPECT_EQ(bytes, pvtest::readFile(aside[0].string()));

        // And the hive works again from empty.
        key = Create(HKEY_CURRENT_USER, "Software\\New");
        EXPECT_EQ(kOk, Set(key, "x", REG_DWORD, std::string(4, '\1')));
        RegCloseKey(key);
        HKEY software = Open(HKEY_CURRENT_USER, "Software");
        EXPECT_EQ(std::vector<std::string>{"New"}, SubKeyNames(software));
        RegCloseKey(software);
    }
}

TEST(Registry, TwoProcessesWritingAtOnceLoseNothing)
{
    pvtest::IsolatedHome home;
    RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Shared"));
    constexpr int kWriters = 3;
    constexpr int kValues = 60;

    // All writers wait on one pipe and start together when it is closed.
    int gate[2];
    ASSERT_EQ(0, pipe(gate));
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w)
    {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            close(gate[1]);
            char c;
            while (read(gate[0], &c, 1) > 0)
            {
            }
            int failures = 0;
            for (int i = 0; i < kValues; ++i)
            {
                HKEY shared = nullptr;
                if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Shared", 0, KEY_ALL_ACCESS, &shared) != kOk)
                {
                    ++failures;
                    continue;
                }
                const std::string name = "w" + std::to_string(w) + "-" + std::to_string(i);
                const DWORD number = static_cast<DWORD>(w * 1000 + i);
                failures += RegSetValueExA(shared, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                           4) != kOk;
                HKEY own = nullptr;
                failures += RegCreateKeyExA(shared, ("k" + name).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &own,
                                            nullptr) != kOk;
                RegCloseKey(own);
                RegCloseKey(shared);
            }
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);
    for (pid_t pid : children)
    {
        int status = 0;
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    HKEY shared = Open(HKEY_CURRENT_USER, "Software\\Shared");
    ASSERT_NE(nullptr, shared);
    EXPECT_EQ(static_cast<size_t>(kWriters * kValues), ValueNames(shared).size());
    EXPECT_EQ(static_cast<size_t>(kWriters * kValues), SubKeyNames(shared).size());
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kValues; ++i)
        {
            DWORD type = 0;
            std::string bytes;
            const std::string name = "w" + std::to_string(w) + "-" + std::to_string(i);
            ASSERT_EQ(kOk, Get(shared, name.c_str(), type, bytes)) << name;
            DWORD number = 0;
            std::memcpy(&number, bytes.data(), 4);
            EXPECT_EQ(static_cast<DWORD>(w * 1000 + i), number);
        }
    RegCloseKey(shared);
}
