#include "platform/folders.h"
#include "platform/lasterror.h"
#include "platform/resources.h"
#include "platform/text.h"

#include "TestEnv.h"

#include <algorithm>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The test program embeds tests/resources/PlatformTest.rc; libpvrestestmod.so
// embeds tests/resmodule/ResModule.rc.

namespace
{
const std::string kResourceFolder = PV_PLATFORM_TEST_RESOURCES;

std::string bytesOf(HMODULE module, HRSRC found)
{
    const void* data = LockResource(LoadResource(module, found));
    const DWORD size = SizeofResource(module, found);
    return data != nullptr ? std::string(static_cast<const char*>(data), size) : std::string("<none>");
}

std::string findBytes(HMODULE module, LPCSTR name, LPCSTR type)
{
    const HRSRC found = FindResourceA(module, name, type);
    return found != nullptr ? bytesOf(module, found) : std::string("<not found>");
}

// One .res record as windres writes it: a numeric (0xFFFF + id) or string type and name.
std::string nameField(const std::u16string& name, WORD number)
{
    if (name.empty())
        return std::string("\xFF\xFF", 2) + static_cast<char>(number & 0xFF) + static_cast<char>(number >> 8);
    return pv::Utf16ToLEBytes(name, true);
}

std::string dword(DWORD v)
{
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
            static_cast<char>(v >> 24)};
}

std::string record(const std::string& type, const std::string& name, const std::string& data)
{
    std::string names = type + name;
    while (names.size() % 4 != 0)
        names.push_back('\0');
    const std::string tail = dword(0) + std::string("\x30\x10\x09\x04", 4) + dword(0) + dword(0);
    std::string r = dword(static_cast<DWORD>(data.size())) + dword(static_cast<DWORD>(8 + names.size() + 16)) +
                    names + tail + data;
    while (r.size() % 4 != 0)
        r.push_back('\0');
    return r;
}

std::string emptyRecord() { return record(nameField(u"", 0), nameField(u"", 0), ""); }

// The .res image windres makes of the test program's .rc, made again here.
std::string compileTestRc(const pvtest::TempDir& dir)
{
    const std::string res = dir.file("t.res");
    const int rc = pvtest::run("cd '" + kResourceFolder +
                               "' && x86_64-w64-mingw32-windres --preprocessor=cpp --preprocessor-arg=-xc"
                               " -c 65001 -J rc -O res -i PlatformTest.rc -o '" + res + "'");
    EXPECT_EQ(rc, 0);
    return pvtest::readFile(res);
}
}

TEST(Resources, FoundByTypeAndNameAsWindowsDoes)
{
    const HMODULE self = pv::ThisModule();
    ASSERT_NE(self, nullptr);
    const std::string chirp = pvtest::readFile(kResourceFolder + "/chirp.bin");
    ASSERT_EQ(chirp.size(), 12u);

    struct Case
    {
        LPCSTR name;
        LPCSTR type;
        std::string expected;
    };
    const Case cases[] = {
        {"Chirp", "WAVE", chirp},
        {"CHIRP", "wave", chirp},          // names and types without case
        {"chirp", "Wave", chirp},
        {MAKEINTRESOURCEA(7), "WAVE", chirp},
        {"#7", "WAVE", chirp},             // "#n" is the number n
        {"Greeting", MAKEINTRESOURCEA(10), std::string("hello\x34\x12", 7)},
        {"greeting", RT_RCDATA, std::string("hello\x34\x12", 7)},
        {MAKEINTRESOURCEA(300), "#10", std::string("\1\0\2\0\3\0", 6)},
        {"Chirp", RT_RCDATA, "not a sound"}, // same name, other type
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(IS_INTRESOURCE(c.name) ? std::to_string(reinterpret_cast<std::uintptr_t>(c.name)) : c.name);
        EXPECT_EQ(findBytes(self, c.name, c.type), c.expected);
        EXPECT_EQ(findBytes(nullptr, c.name, c.type), c.expected); // null: the program itself
    }

    const HRSRC wide = FindResourceW(self, L"cHiRp", L"WAVE");
    EXPECT_EQ(bytesOf(self, wide), chirp);
    EXPECT_EQ(bytesOf(self, FindResourceW(self, MAKEINTRESOURCEW(199), RT_DIALOG)).size(),
              bytesOf(self, FindResourceA(self, MAKEINTRESOURCEA(199), RT_DIALOG)).size());

    const pv::ResourceBytes direct = pv::LoadResourceBytes(self, "chirp", "WAVE");
    ASSERT_NE(direct.data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(direct.data), direct.size), chirp);
}

TEST(Resources, DialogTemplateAndStringTableKeepTheirLayout)
{
    const HMODULE self = pv::ThisModule();
    const std::string dlg = findBytes(self, MAKEINTRESOURCEA(199), RT_DIALOG);
    ASSERT_GE(dlg.size(), 26u);
    const auto word = [&](size_t at) { return static_cast<WORD>(static_cast<BYTE>(dlg[at]) | (static_cast<BYTE>(dlg[at + 1]) << 8)); };
    const auto dw = [&](size_t at) { return static_cast<DWORD>(word(at) | (static_cast<DWORD>(word(at + 2)) << 16)); };
    // DLGTEMPLATEEX: version 1, signature 0xFFFF, help id, ex style, style, items, x, y, cx, cy
    EXPECT_EQ(word(0), 1);
    EXPECT_EQ(word(2), 0xFFFF);
    EXPECT_EQ(dw(12) & 0xFFFFFF00u, 0x80C80800u); // the .rc's style (DS_SETFONT added by windres)
    EXPECT_EQ(word(16), 2);                        // two controls
    EXPECT_EQ(word(18), 0);
    EXPECT_EQ(word(20), 0);
    EXPECT_EQ(word(22), 232);
    EXPECT_EQ(word(24), 121);
    // menu 0, class 0, then the caption and the font.
    EXPECT_EQ(word(26), 0);
    EXPECT_EQ(word(28), 0);
    const std::u16string caption = pv::Utf16FromLEBytes(dlg.data() + 30, dlg.size() - 30);
    EXPECT_EQ(caption, u"My Box!");
    const size_t font = 30 + (caption.size() + 1) * 2;
    EXPECT_EQ(word(font), 8);
    EXPECT_EQ(pv::Utf16FromLEBytes(dlg.data() + font + 6, dlg.size() - font - 6), u"MS Sans Serif");

    // String 17 lives in block 17 / 16 + 1 = 2, as entry 1: a count then UTF-16 units.
    const std::string block = findBytes(self, MAKEINTRESOURCEA(2), RT_STRING);
    ASSERT_EQ(block.size() % 2, 0u);
    const std::u16string units = [&] {
        std::u16string u;
        for (size_t i = 0; i + 1 < block.size(); i += 2)
            u.push_back(static_cast<char16_t>(static_cast<BYTE>(block[i]) | (static_cast<BYTE>(block[i + 1]) << 8)));
        return u;
    }();
    ASSERT_GE(units.size(), 11u);
    EXPECT_EQ(units[0], 0);  // string 16 is empty
    EXPECT_EQ(units[1], 9);  // string 17: nine units
    EXPECT_EQ(units.substr(2, 9), u"seventeen");
}

TEST(Resources, EmbeddedImageIsWhatWindresMakes)
{
    ASSERT_TRUE(pvtest::haveTool("x86_64-w64-mingw32-windres"));
    pvtest::TempDir dir;
    const std::string image = compileTestRc(dir);
    std::vector<pv::ResourceEntry> entries;
    ASSERT_TRUE(pv::ParseResFile(image.data(), image.size(), entries));
    ASSERT_EQ(entries.size(), 7u); // the empty leading record is not one

    // windres keeps names in upper case; every record is found in the program, byte for byte.
    const HMODULE self = pv::ThisModule();
    for (const pv::ResourceEntry& e : entries)
    {
        const std::string type = e.type.isNumber ? "#" + std::to_string(e.type.number) : pv::Utf16ToUtf8(e.type.text);
        const std::string name = e.name.isNumber ? "#" + std::to_string(e.name.number) : pv::Utf16ToUtf8(e.name.text);
        SCOPED_TRACE(type + "/" + name);
        EXPECT_EQ(e.language, 0x0409);
        EXPECT_GE(e.data, reinterpret_cast<const BYTE*>(image.data()));
        EXPECT_LE(e.data + e.size, reinterpret_cast<const BYTE*>(image.data()) + image.size());
        EXPECT_EQ(findBytes(self, name.c_str(), type.c_str()), std::string(reinterpret_cast<const char*>(e.data), e.size));
    }
    EXPECT_EQ(pv::Utf16ToUtf8(entries[0].type.text), "WAVE");
    EXPECT_EQ(pv::Utf16ToUtf8(entries[0].name.text), "CHIRP");
}

TEST(Resources, UnknownModuleTypeOrNameFailsCleanly)
{
    const HMODULE self = pv::ThisModule();
    struct Case
    {
        HMODULE module;
        LPCSTR name;
        LPCSTR type;
        DWORD error;
    };
    int notAModule = 0;
    const Case cases[] = {
        {self, "Chirp", "NOSUCHTYPE", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {self, "Nobody", "WAVE", ERROR_RESOURCE_NAME_NOT_FOUND},
        {self, MAKEINTRESOURCEA(8), "WAVE", ERROR_RESOURCE_NAME_NOT_FOUND},
        {self, "Chirp", RT_BITMAP, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {self, "#x7", "WAVE", ERROR_INVALID_PARAMETER},
        {self, "#70000", "WAVE", ERROR_INVALID_PARAMETER},
        {self, nullptr, "WAVE", ERROR_INVALID_PARAMETER},
        {reinterpret_cast<HMODULE>(&notAModule), "Chirp", "WAVE", ERROR_INVALID_HANDLE},
        {reinterpret_cast<HMODULE>(0x1000), "Chirp", "WAVE", ERROR_INVALID_HANDLE},
        // A loaded library without resources.
        {pv::ModuleFromAddress(reinterpret_cast<const void*>(&dlopen)), "Chirp", "WAVE", ERROR_RESOURCE_DATA_NOT_FOUND},
    };
    for (const Case& c : cases)
    {
        SetLastError(0);
        EXPECT_EQ(FindResourceA(c.module, c.name, c.type), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }

    // Handles are checked against the module they are used with.
    const HRSRC chirp = FindResourceA(self, "Chirp", "WAVE");
    ASSERT_NE(chirp, nullptr);
    int fake = 0;
    EXPECT_EQ(LoadResource(self, reinterpret_cast<HRSRC>(&fake)), nullptr);
    EXPECT_EQ(SizeofResource(self, reinterpret_cast<HRSRC>(&fake)), 0u);
    EXPECT_EQ(LoadResource(reinterpret_cast<HMODULE>(&notAModule), chirp), nullptr);
    EXPECT_EQ(LoadResource(self, nullptr), nullptr);
    EXPECT_EQ(LockResource(nullptr), nullptr);
    EXPECT_EQ(pv::LoadResourceBytes(self, "Nobody", "WAVE").data, nullptr);
}

TEST(Resources, EachModuleHasItsOwnAndIsFoundByFileName)
{
    const std::string path = pv::ExecutableFolder() + "/libpvrestestmod.so";
    EXPECT_EQ(GetModuleHandleA("libpvrestestmod.so"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    using ThisModuleFn = HMODULE (*)();
    const auto moduleOfLib = reinterpret_cast<ThisModuleFn>(dlsym(lib, "pvrestest_ThisModule"));
    ASSERT_NE(moduleOfLib, nullptr);

    const HMODULE mod = moduleOfLib();
    const HMODULE self = pv::ThisModule();
    ASSERT_NE(mod, nullptr);
    EXPECT_NE(mod, self);
    EXPECT_EQ(self, GetModuleHandleA(nullptr));
    EXPECT_EQ(self, GetModuleHandleA("platform_tests"));
    EXPECT_EQ(self, GetModuleHandleA("platform_tests.exe"));
    for (const char* name : {"libpvrestestmod.so", "LIBPVRESTESTMOD.SO", "pvrestestmod.dll", "pvrestestmod",
                             "C:\\Program Files\\x\\PvResTestMod.DLL", "/any/folder/libpvrestestmod.so"})
        EXPECT_EQ(GetModuleHandleA(name), mod) << name;
    EXPECT_EQ(GetModuleHandleW(L"pvrestestmod.dll"), mod);
    EXPECT_EQ(GetModuleHandleA("pvrestestmo.dll"), nullptr);

    // The same name in two modules: each module gives its own bytes.
    EXPECT_EQ(findBytes(mod, "Chirp", "WAVE"), "module");
    EXPECT_EQ(findBytes(self, "Chirp", "WAVE"), pvtest::readFile(kResourceFolder + "/chirp.bin"));
    EXPECT_EQ(findBytes(mod, MAKEINTRESOURCEA(7), "WAVE"), "<not found>");
    // A handle from one module is refused by the other.
    EXPECT_EQ(LoadResource(self, FindResourceA(mod, "Chirp", "WAVE")), nullptr);

    // Unloading the module unregisters it.
    ASSERT_EQ(dlclose(lib), 0);
    ASSERT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    EXPECT_EQ(GetModuleHandleA("libpvrestestmod.so"), nullptr);
    SetLastError(0);
    EXPECT_EQ(FindResourceA(mod, "Chirp", "WAVE"), nullptr);
    EXPECT_NE(GetLastError(), 0u);
}

TEST(ResFile, RecordsAreReadWithTheirNamesAndAlignment)
{
    const std::string image = emptyRecord() + record(nameField(u"WAVE", 0), nameField(u"AB", 0), "xyz") +
                              record(nameField(u"", 5), nameField(u"", 199), "12345678") +
                              record(nameField(u"T", 0), nameField(u"", 1), "");
    std::vector<pv::ResourceEntry> entries;
    ASSERT_TRUE(pv::ParseResFile(image.data(), image.size(), entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].type.text, u"WAVE");
    EXPECT_EQ(entries[0].name.text, u"AB");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(entries[0].data), entries[0].size), "xyz");
    EXPECT_TRUE(entries[1].type.isNumber);
    EXPECT_EQ(entries[1].type.number, 5);
    EXPECT_EQ(entries[1].name.number, 199);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(entries[1].data), entries[1].size), "12345678");
    EXPECT_EQ(entries[2].size, 0u);
    EXPECT_EQ(entries[2].language, 0x0409);

    // The last record's padding may be missing.
    const std::string unpadded = emptyRecord() + record(nameField(u"", 10), nameField(u"", 1), "abcde").substr(0, 32 + 5);
    ASSERT_TRUE(pv::ParseResFile(unpadded.data(), unpadded.size(), entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].size, 5u);
}

TEST(ResFile, DamagedImagesAreRefusedWithoutReadingOutside)
{
    const std::string good = emptyRecord() + record(nameField(u"WAVE", 0), nameField(u"LONGERNAME", 0), "0123456789");
    std::vector<pv::ResourceEntry> entries;
    ASSERT_TRUE(pv::ParseResFile(good.data(), good.size(), entries));

    // Every cut: a whole leading record parses, anything cut inside a record fails.
    for (size_t n = 0; n <= good.size(); ++n)
    {
        // A buffer of exactly n bytes, so that a read past it is caught by the sanitizers.
        std::unique_ptr<char[]> cut(new char[n == 0 ? 1 : n]);
        std::copy(good.data(), good.data() + n, cut.get());
        const bool ok = pv::ParseResFile(cut.get(), n, entries);
        const bool wholeRecords = n == 0 || n == 32 || n >= good.size() - 2; // padding of the last may go
        EXPECT_EQ(ok, wholeRecords) << n;
        if (!ok)
        {
            EXPECT_TRUE(entries.empty());
        }
    }

    struct Damage
    {
        const char* what;
        std::string image;
    };
    const std::string rec = record(nameField(u"WAVE", 0), nameField(u"N", 0), "data");
    auto patched = [&](size_t at, DWORD value) {
        std::string r = rec;
        r.replace(at, 4, dword(value));
        return emptyRecord() + r;
    };
    std::string unterminated = dword(4) + dword(32) + pv::Utf16ToLEBytes(u"WAVEWAVEWAVE") + std::string(16, 'x') + "data";
    const Damage cases[] = {
        {"data size past the end", patched(0, 5)},
        {"data size wraps", patched(0, 0xFFFFFFFFu)},
        {"header size past the end", patched(4, 0x10000)},
        {"header size wraps", patched(4, 0xFFFFFFFCu)},
        {"header size too small", patched(4, 8)},
        {"header size not aligned", patched(4, 37)},
        {"name runs into the fixed fields", patched(4, 32)},
        {"string type without terminator", emptyRecord() + unterminated},
        {"bytes after the last record", good + std::string(20, '\0')},
    };
    for (const Damage& d : cases)
    {
        std::unique_ptr<char[]> exact(new char[d.image.size()]);
        std::copy(d.image.begin(), d.image.end(), exact.get());
        EXPECT_FALSE(pv::ParseResFile(exact.get(), d.image.size(), entries)) << d.what;
        EXPECT_TRUE(entries.empty()) << d.what;
    }
    EXPECT_FALSE(pv::ParseResFile(nullptr, 32, entries));
}
