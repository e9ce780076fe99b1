#include "fileutil/PathHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
const char* const kBase = "C:\\a\\b\\p.dat";
const char* const kUntouched = "<untouched>";

struct Result
{
    int code;
    std::string out;
};

template <typename F>
Result Call(F f)
{
    char out[kPathBufferSize];
    std::strcpy(out, kUntouched);
    const int code = f(out);
    return {code, out};
}
}

TEST(PathHelpers, RelativeNotationBothWays)
{
    // Against the base file C:\a\b\p.dat: absolute target, its stored form.
    const struct
    {
        const char* target;
        const char* relative;
    } cases[] = {
        {"C:\\a\\c\\s.wav", "\\..\\c\\s.wav"},
        {"C:\\a\\b\\s.wav", "\\s.wav"},
        {"C:\\a\\b\\sub\\s.wav", "\\sub\\s.wav"},
        {"C:\\x.wav", "\\..\\..\\x.wav"},
        {"C:\\a\\bc\\x.wav", "\\..\\bc\\x.wav"},
        {"C:\\a\\b\\.hidden", "\\.hidden"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.target);
        const Result rel = Call([&](char* out) { return AbsoluteToRelative(kBase, c.target, out); });
        EXPECT_EQ(1, rel.code);
        EXPECT_EQ(c.relative, rel.out);
        const Result abs = Call([&](char* out) { return RelativeToAbsolute(kBase, c.relative, out); });
        EXPECT_EQ(1, abs.code);
        EXPECT_EQ(c.target, abs.out);
    }

    // A partial match of a folder name is not a shared folder.
    EXPECT_EQ("\\..\\ab\\x.wav",
              Call([](char* out) { return AbsoluteToRelative("C:\\abc\\p.dat", "C:\\ab\\x.wav", out); }).out);

    // The same network share.
    const char* share = "\\\\srv\\share\\dir\\p.dat";
    const Result rel = Call([&](char* out) { return AbsoluteToRelative(share, "\\\\srv\\share\\other\\x.wav", out); });
    EXPECT_EQ(1, rel.code);
    EXPECT_EQ("\\..\\other\\x.wav", rel.out);
    EXPECT_EQ("\\\\srv\\share\\other\\x.wav",
              Call([&](char* out) { return RelativeToAbsolute(share, rel.out.c_str(), out); }).out);
}

TEST(PathHelpers, AbsoluteToRelativeFailsOnAnotherDrive)
{
    for (const char* target : {"D:\\a\\x.wav", "c:\\a\\b\\x.wav", ""})
    {
        SCOPED_TRACE(target);
        const Result r = Call([&](char* out) { return AbsoluteToRelative(kBase, target, out); });
        EXPECT_EQ(0, r.code);
        EXPECT_EQ("", r.out);
    }
    // A base without a folder gives nothing, and reads nothing outside the strings.
    EXPECT_EQ(0, Call([](char* out) { return AbsoluteToRelative("p.dat", "C:\\x.wav", out); }).code);
}

TEST(PathHelpers, RelativeToAbsoluteTable)
{
    const struct
    {
        const char* relative;
        int code;
        const char* absolute;
    } cases[] = {
        {"\\..\\..\\..\\x.wav", 1, "C:\\x.wav"}, // one level past the folders: the drive's root
        {"\\..\\..\\..\\..\\x.wav", 0, ""},
        {".\\x.wav", 1, "C:\\a\\b\\x.wav"},       // ".\" is this folder
        {"s.wav", 1, "C:\\a\\b\\s.wav"},          // no leading backslash: beside the base
        {"sub\\s.wav", 1, "C:\\a\\b\\sub\\s.wav"},
        {"..\\x.wav", 1, "C:\\a\\x.wav"},
        {"\\.\\..\\x.wav", 1, "C:\\a\\x.wav"},
        {"\\..\\", 0, ""},                        // nothing after the levels
        {"\\..\\..", 0, ""},
        {"\\", 0, ""},
        {"", 0, ""},
        {"C:\\x.wav", 0, ""},                     // not relative
        {"\\\\srv\\x.wav", 0, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.relative);
        const Result r = Call([&](char* out) { return RelativeToAbsolute(kBase, c.relative, out); });
        EXPECT_EQ(c.code, r.code);
        EXPECT_EQ(c.absolute, r.out);
    }
}

TEST(PathHelpers, FolderAndNameParts)
{
    const struct
    {
        const char* path;
        int code;
        const char* folder;
    } folders[] = {
        {"C:\\a\\b.wav", 1, "C:\\a\\"},
        {"C:\\a\\", 1, "C:\\a\\"},
        {"b.wav", 0, kUntouched},
        {"\\b.wav", 0, kUntouched},
        {"\\", 0, kUntouched},
        {"", 1, ""},
    };
    for (const auto& c : folders)
    {
        SCOPED_TRACE(c.path);
        const Result r = Call([&](char* out) { return ExtractDirectory(c.path, out); });
        EXPECT_EQ(c.code, r.code);
        EXPECT_EQ(c.folder, r.out);
    }

    const struct
    {
        const char* path;
        bool alsoSlash;
        int code;
        const char* name;
    } names[] = {
        {"C:\\a/b.wav", false, 1, "a/b.wav"},
        {"C:\\a/b.wav", true, 1, "b.wav"},
        {"C:\\a\\", false, 1, ""},
        {"b.wav", false, 1, "b.wav"},
        {"", false, 0, kUntouched},
    };
    for (const auto& c : names)
    {
        SCOPED_TRACE(c.path);
        const Result r = Call([&](char* out) { return ExtractFileName(c.path, out, c.alsoSlash); });
        EXPECT_EQ(c.code, r.code);
        EXPECT_EQ(c.name, r.out);
    }
}

TEST(PathHelpers, ExtensionsStopAtTheFileName)
{
    const struct
    {
        const char* path;
        int code;
        const char* withoutDot;
        const char* withDot;
    } cases[] = {
        {"C:\\a\\b.wav", 1, "wav", ".wav"},
        {"C:\\a.d\\b", 0, kUntouched, kUntouched}, // the dot of a folder does not count
        {"/home/u/my.folder/file", 0, kUntouched, kUntouched},
        {"C:\\a\\b.tar.gz", 1, "gz", ".gz"},
        {".wav", 0, kUntouched, kUntouched},
        {"b.", 1, "", "."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const Result plain = Call([&](char* out) { return ExtractExtension(c.path, out, 0); });
        EXPECT_EQ(c.code, plain.code);
        EXPECT_EQ(c.withoutDot, plain.out);
        const Result dotted = Call([&](char* out) { return ExtractExtension(c.path, out, 1); });
        EXPECT_EQ(c.code, dotted.code);
        EXPECT_EQ(c.withDot, dotted.out);
    }

    EXPECT_EQ(1, HasFileExtension("C:\\a\\b.WAV", "wav"));
    EXPECT_EQ(1, HasFileExtension(".wav", "wav"));
    EXPECT_EQ(0, HasFileExtension("C:\\a\\b.wave", "wav"));
    EXPECT_EQ(0, HasFileExtension("C:\\x.wav\\b", "wav"));
    EXPECT_EQ(0, HasFileExtension("C:\\a\\b", "wav"));

    const struct
    {
        const char* path;
        bool removeDot;
        int code;
        const char* result;
    } removals[] = {
        {"C:\\a\\b.wav", false, 1, "C:\\a\\b."},
        {"C:\\a\\b.wav", true, 1, "C:\\a\\b"},
        {"C:\\a.d\\b", true, 0, "C:\\a.d\\b"}, // unchanged: the name has no extension
        {".wav", true, 0, ".wav"},
        {"b", true, 0, "b"},
    };
    for (const auto& c : removals)
    {
        SCOPED_TRACE(c.path);
        char path[kPathBufferSize];
        std::strcpy(path, c.path);
        EXPECT_EQ(c.code, RemoveExtensionFromFile(path, c.removeDot));
        EXPECT_STREQ(c.result, path);
    }
}

TEST(PathHelpers, DrivesAndNetworkPaths)
{
    EXPECT_EQ(1, IsNetworkPath("\\\\srv\\share"));
    EXPECT_EQ(0, IsNetworkPath("\\\\"));
    EXPECT_EQ(0, IsNetworkPath("\\\\C:\\x"));
    EXPECT_EQ(0, IsNetworkPath("\\srv\\share"));

    EXPECT_EQ(1, IsRelativePath(""));
    EXPECT_EQ(1, IsRelativePath("\\..\\x.wav"));
    EXPECT_EQ(0, IsRelativePath("C:\\x.wav"));
    EXPECT_EQ(0, IsRelativePath("\\\\srv\\x.wav"));

    EXPECT_EQ(1, HasSameDrive("C:\\a", "C:\\b"));
    EXPECT_EQ(0, HasSameDrive("C:\\a", "c:\\b"));
    EXPECT_EQ(0, HasSameDrive("", ""));

    Result r = Call([](char* out) { return StripDriveLetter("C:\\a\\b.wav", out); });
    EXPECT_EQ(1, r.code);
    EXPECT_EQ("\\a\\b.wav", r.out);
    r = Call([](char* out) { return StripDriveLetter("b.wav", out); });
    EXPECT_EQ(0, r.code);
    EXPECT_EQ(kUntouched, r.out);

    r = Call([](char* out) { return AddDriveLetter("D:\\x\\y", "\\a\\b.wav", out); });
    EXPECT_EQ(1, r.code);
    EXPECT_EQ("D:\\a\\b.wav", r.out);
    r = Call([](char* out) { return AddDriveLetter("D:", "\\a\\b.wav", out); });
    EXPECT_EQ(0, r.code);
    EXPECT_EQ("", r.out);
}

TEST(PathHelpers, ResultsThatDoNotFitFail)
{
    const std::string longName(300, 'n');
    const std::string longPath = "C:\\a\\" + longName;
    Result r = Call([&](char* out) { return ExtractFileName(longPath.c_str(), out); });
    EXPECT_EQ(0, r.code);
    EXPECT_EQ(kUntouched, r.out);
    r = Call([&](char* out) { return AbsoluteToRelative(kBase, ("C:\\a\\b\\" + longName).c_str(), out); });
    EXPECT_EQ(0, r.code);
    EXPECT_EQ("", r.out);
    r = Call([&](char* out) { return RelativeToAbsolute(kBase, ("\\" + longName).c_str(), out); });
    EXPECT_EQ(0, r.code);
    EXPECT_EQ("", r.out);
    r = Call([&](char* out) { return AddDriveLetter("C:\\", ("\\" + longName).c_str(), out); });
    EXPECT_EQ(0, r.code);
    EXPECT_EQ("", r.out);
}
