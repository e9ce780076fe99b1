#include "fileutil/CRegKey.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Type and byte count of a value as the registry layer stores it.
struct Stored
{
    LONG result;
    DWORD type;
    DWORD size;
};

Stored StoredValue(CRegKey& key, const char* name)
{
    Stored s{0, 0, 0};
    s.result = RegQueryValueExA(key.Key(), name, nullptr, &s.type, nullptr, &s.size);
    return s;
}

std::string ValueName(CRegKey& key, int index)
{
    char name[64];
    return key.EnumerateValues(index, name, sizeof(name)) ? std::string(name) : std::string("<none>");
}

std::string SubKeyName(CRegKey& key, int index)
{
    char name[64];
    return key.EnumerateSubKeys(index, name, sizeof(name)) ? std::string(name) : std::string("<none>");
}
}

TEST(RegKey, OpeningCreatingAndViews)
{
    pvtest::IsolatedHome home;
    CRegKey user(HKEY_CURRENT_USER);
    EXPECT_EQ(HKEY_CURRENT_USER, user.Key());
    EXPECT_EQ(nullptr, user.GetSubKey("SOFTWARE\\Orvendale\\Palaveen10"));

    CRegKey* created = user.CreateSubKey("SOFTWARE\\Orvendale\\Palaveen10");
    ASSERT_NE(nullptr, created);
    DeleteRegKey(&created);
    EXPECT_EQ(nullptr, created);
    DeleteRegKey(&created); // a null holder value is left alone

    CRegKey* opened = user.GetSubKey("software\\orvendale\\palaveen10");
    ASSERT_NE(nullptr, opened);
    DeleteRegKey(&opened);

    for (unsigned view : {0u, 0x300u, 0x20019u})
    {
        EXPECT_EQ(nullptr, user.GetSubKey("SOFTWARE\\Orvendale", view, true)) << view;
        EXPECT_EQ(nullptr, user.CreateSubKey("SOFTWARE\\Other", view, true)) << view;
    }
    EXPECT_EQ(nullptr, user.GetSubKey("SOFTWARE\\Other")) << "a refused view touches nothing";

    CRegKey* readOnly = user.GetSubKey("SOFTWARE\\Orvendale", KEY_WOW64_64KEY, false);
    ASSERT_NE(nullptr, readOnly);
    EXPECT_EQ(0, readOnly->SetKeyNum("n", 1)) << "read access";
    DeleteRegKey(&readOnly);
    CRegKey* writable = user.CreateSubKey("SOFTWARE\\Orvendale", KEY_WOW64_32KEY, true);
    ASSERT_NE(nullptr, writable);
    EXPECT_EQ(1, writable->SetKeyNum("n", 1));
    DeleteRegKey(&writable);
}

TEST(RegKey, ValuesAsStoredAndReadBack)
{
    pvtest::IsolatedHome home;
    CRegKey root(HKEY_LOCAL_MACHINE);
    CRegKey* key = root.CreateSubKey("SOFTWARE\\Orvendale");
    ASSERT_NE(nullptr, key);

    // A 3-character text: 4 bytes of REG_SZ, read back with its terminator.
    ASSERT_EQ(1, key->SetKeyString("Effects Location", "abc"));
    Stored s = StoredValue(*key, "Effects Location");
    EXPECT_EQ(REG_SZ, s.type);
    EXPECT_EQ(4u, s.size);
    DWORD size = 0;
    const unsigned char* data = key->GetKeyData("Effects Location", &size);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(4u, size);
    EXPECT_EQ(0, std::memcmp(data, "abc", 4));
    EXPECT_STREQ("abc", key->GetKeyString("effects location"));

    // A 3-character wide text: 8 bytes of REG_BINARY, UTF-16LE.
    ASSERT_EQ(1, key->SetKeyStringW("Wide", u"a\u00e9\u4e2d"));
    s = StoredValue(*key, "Wide");
    EXPECT_EQ(REG_BINARY, s.type);
    EXPECT_EQ(8u, s.size);
    data = key->GetKeyData("Wide", &size);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(0, std::memcmp(data, "a\0\xe9\0\x2d\x4e\0\0", 8));
    EXPECT_EQ(std::u16string(u"a\u00e9\u4e2d"), std::u16string(key->GetKeyStringW("Wide")));

    ASSERT_EQ(1, key->SetKeyNum("Number", 0x12345678));
    s = StoredValue(*key, "Number");
    EXPECT_EQ(REG_DWORD, s.type);
    EXPECT_EQ(4u, s.size);
    EXPECT_EQ(0x12345678u, key->GetKeyNum("Number"));
    EXPECT_EQ(0u, key->GetKeyNum("Missing"));

    const unsigned char blob[5] = {0, 1, 2, 0xFE, 0xFF};
    ASSERT_EQ(1, key->SetKeyData("Blob", blob, sizeof(blob)));
    s = StoredValue(*key, "Blob");
    EXPECT_EQ(REG_BINARY, s.type);
    data = key->GetKeyData("Blob", &size);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(5u, size);
    EXPECT_EQ(0, std::memcmp(data, blob, 5));

    // Numbers of other lengths: a short value is read as far as it goes,
    // a longer one is not a number.
    ASSERT_EQ(1, key->SetKeyData("Short", "\x34\x12", 2));
    EXPECT_EQ(0x1234u, key->GetKeyNum("Short"));
    ASSERT_EQ(1, key->SetKeyData("Long", "\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    EXPECT_EQ(0u, key->GetKeyNum("Long"));

    ASSERT_EQ(1, key->SetKeyData("Empty", nullptr, 0));
    EXPECT_EQ(nullptr, key->GetKeyData("Empty", &size));
    EXPECT_EQ(nullptr, key->GetKeyString("Missing"));

    key->DeleteRegValue("Blob");
    EXPECT_EQ(0, key->SubKeyExists("Blob"));
    DeleteRegKey(&key);
}

TEST(RegKey, StringsStoredWithoutTerminatorEndSafely)
{
    pvtest::IsolatedHome home;
    CRegKey root(HKEY_CURRENT_USER);
    CRegKey* key = root.CreateSubKey("Software\\Raw");
    ASSERT_NE(nullptr, key);
    // Written by someone else without the terminator, and with odd byte counts.
    ASSERT_EQ(ERROR_SUCCESS,
              static_cast<DWORD>(RegSetValueExA(key->Key(), "Narrow", 0, REG_SZ,
                                                reinterpret_cast<const BYTE*>("abc"), 3)));
    ASSERT_EQ(1, key->SetKeyData("Wide", "a\0b\0c", 5));
    ASSERT_EQ(1, key->SetKeyData("One", "x", 1));

    DWORD size = 0;
    const char* narrow = reinterpret_cast<const char*>(key->GetKeyData("Narrow", &size));
    ASSERT_NE(nullptr, narrow);
    EXPECT_EQ(3u, size);
    EXPECT_EQ(3u, std::strlen(narrow));
    EXPECT_STREQ("abc", key->GetKeyString("Narrow"));
    EXPECT_EQ(std::u16string(u"abc"), std::u16string(key->GetKeyStringW("Wide")));
    EXPECT_EQ(std::u16string(u"x"), std::u16string(key->GetKeyStringW("One")));
    DeleteRegKey(&key);
}

TEST(RegKey, SubKeyExistsAsksForAValue)
{
    pvtest::IsolatedHome home;
    CRegKey root(HKEY_CURRENT_USER);
    CRegKey* key = root.CreateSubKey("Software\\Check");
    ASSERT_NE(nullptr, key);
    CRegKey* sub = key->CreateSubKey("Plugins");
    ASSERT_NE(nullptr, sub);
    DeleteRegKey(&sub);
    EXPECT_EQ(0, key->SubKeyExists("Plugins")) << "a sub-key of that name is not a value";
    ASSERT_EQ(1, key->SetKeyNum("Plugins", 3));
    EXPECT_EQ(1, key->SubKeyExists("plugins"));
    DeleteRegKey(&key);
}

TEST(RegKey, EnumerationAndDeletingTrees)
{
    pvtest::IsolatedHome home;
    CRegKey root(HKEY_CURRENT_USER);
    CRegKey* key = root.CreateSubKey("Software\\Tree");
    ASSERT_NE(nullptr, key);
    for (const char* path : {"one\\two\\three", "one\\deux", "uno"})
    {
        CRegKey* sub = key->CreateSubKey(path);
        ASSERT_NE(nullptr, sub);
        ASSERT_EQ(1, sub->SetKeyString("v", path));
        DeleteRegKey(&sub);
    }
    ASSERT_EQ(1, key->SetKeyNum("kept", 7));
    ASSERT_EQ(1, key->SetKeyString("also kept", "yes"));

    EXPECT_EQ("one", SubKeyName(*key, 0));
    EXPECT_EQ("uno", SubKeyName(*key, 1));
    EXPECT_EQ("<none>", SubKeyName(*key, 2));
    EXPECT_EQ("kept", ValueName(*key, 0));
    EXPECT_EQ("also kept", ValueName(*key, 1));
    EXPECT_EQ("<none>", ValueName(*key, 2));
    char tiny[3];
    EXPECT_EQ(0, key->EnumerateValues(0, tiny, sizeof(tiny))) << "a name that does not fit";

    EXPECT_EQ(0, key->DeleteSubKeys("one")) << "one has sub-keys of its own";
    EXPECT_EQ(1, key->DeleteSubKeys("uno"));
    EXPECT_EQ(0, key->DeleteSubKeys("uno")) << "already gone";

    EXPECT_EQ(1, key->DeleteSubKeys(nullptr));
    EXPECT_EQ("<none>", SubKeyName(*key, 0));
    EXPECT_EQ(7u, key->GetKeyNum("kept"));
    EXPECT_STREQ("yes", key->GetKeyString("also kept"));
    EXPECT_EQ(1, key->DeleteSubKeys(nullptr)) << "nothing left to delete";

    // A key that vanished under the object ends the walk with a failure.
    CRegKey* doomed = key->CreateSubKey("doomed\\child");
    ASSERT_NE(nullptr, doomed);
    CRegKey* parent = key->GetSubKey("doomed");
    ASSERT_NE(nullptr, parent);
    DeleteRegKey(&doomed);
    ASSERT_EQ(1, key->DeleteSubKeys(nullptr));
    EXPECT_EQ(0, parent->DeleteSubKeys(nullptr));
    DeleteRegKey(&parent);
    DeleteRegKey(&key);
}
