// The sound library: listing a folder, the catalog's lasting ids, the clips'
// lookups both ways and importing a file, on folders made in the test.
#include "LibraryPage.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace pvlibrary;

namespace
{
void Touch(const fs::path& file, const std::string& text = "RIFF")
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

std::string Read(const fs::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST(SoundLibrary, SoundFilesByExtension)
{
    struct Case
    {
        const char* path;
        bool sound;
    };
    for (const Case& c : {Case{"a.wav", true}, Case{"B.WAV", true}, Case{"c.aiff", true}, Case{"d.flac", true},
                          Case{"e.mp3", true}, Case{"f.ogg", true}, Case{"g.mid", true}, Case{"h.txt", false},
                          Case{"wav", false}, Case{"i.wav.bak", false}, Case{"/x/y.Aif", true}})
        EXPECT_EQ(c.sound, IsSoundFile(c.path)) << c.path;
}

TEST(SoundLibrary, AFolderListsItsFoldersThenItsSoundsByName)
{
    pvtest::TempDir temp;
    const fs::path root(temp.path());
    Touch(root / "zeta.wav");
    Touch(root / "Alpha.wav");
    Touch(root / "beta.MP3");
    Touch(root / "readme.txt");
    Touch(root / ".secret.wav");
    fs::create_directories(root / "Loops");
    fs::create_directories(root / "ambient");
    fs::create_directories(root / ".cache");
    std::vector<LibraryEntry> entries;
    std::string error;
    ASSERT_TRUE(ListFolder(root.string(), entries, error)) << error;
    std::vector<std::string> names;
    for (const LibraryEntry& e : entries)
        names.push_back(e.name + (e.folder ? "/" : ""));
    EXPECT_EQ((std::vector<std::string>{"ambient/", "Loops/", "Alpha.wav", "beta.MP3", "zeta.wav"}), names);
    EXPECT_EQ(4, entries[2].size);

    EXPECT_FALSE(ListFolder((root / "missing").string(), entries, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(entries.empty());
}

TEST(SoundLibrary, SoundsUnderItsFoldersKeepTheirIdsAcrossSessions)
{
    pvtest::TempDir temp;
    const fs::path root = fs::path(temp.path()) / "lib";
    const fs::path catalog = fs::path(temp.path()) / "catalog.txt";
    Touch(root / "kick.wav");
    Touch(root / "Drums" / "snare.wav");
    Touch(fs::path(temp.path()) / "elsewhere.wav");
    std::int32_t kick = 0, snare = 0;
    {
        SoundLibrary library(catalog.string());
        library.AddRoot("Sounds", root.string());
        std::string error;
        ASSERT_TRUE(library.Load(error)) << "no catalog yet is an empty library";
        char name[64] = {};
        ASSERT_TRUE(library.FindSoundByPath((root / "kick.wav").c_str(), kick, name, sizeof name));
        EXPECT_STREQ("Sounds", name);
        ASSERT_TRUE(library.FindSoundByPath((root / "Drums" / "snare.wav").c_str(), snare, name, sizeof name));
        EXPECT_NE(kick, snare);
        std::int32_t again = 0;
        ASSERT_TRUE(library.FindSoundByPath((root / "kick.wav").c_str(), again, name, sizeof name));
        EXPECT_EQ(kick, again) << "a sound keeps its id";
        std::int32_t none = 0;
        EXPECT_FALSE(library.FindSoundByPath((fs::path(temp.path()) / "elsewhere.wav").c_str(), none, name, sizeof name))
            << "outside the library's folders";
        char tiny[3] = {};
        EXPECT_FALSE(library.FindSoundByPath((root / "kick.wav").c_str(), none, tiny, sizeof tiny))
            << "a name that does not fit is refused, never cut";
    }
    SoundLibrary library(catalog.string());
    library.AddRoot("Sounds", root.string());
    std::string error;
    ASSERT_TRUE(library.Load(error)) << error;
    char path[512] = {};
    ASSERT_TRUE(library.GetPathFromSoundID(snare, "Sounds", path, sizeof path));
    EXPECT_EQ(fs::weakly_canonical(root / "Drums" / "snare.wav").string(), path);
    EXPECT_FALSE(library.GetPathFromSoundID(snare, "Other Library", path, sizeof path));
    EXPECT_FALSE(library.GetPathFromSoundID(9999, "Sounds", path, sizeof path));
    fs::remove(root / "kick.wav");
    EXPECT_FALSE(library.GetPathFromSoundID(kick, "Sounds", path, sizeof path)) << "the file is gone";
    Touch(root / "new.wav");
    std::int32_t fresh = 0;
    char name[64] = {};
    ASSERT_TRUE(library.FindSoundByPath((root / "new.wav").c_str(), fresh, name, sizeof name));
    EXPECT_GT(fresh, std::max(kick, snare)) << "new ids never reuse old ones";
}

TEST(SoundLibrary, UnreadableCatalogLinesAreSkipped)
{
    pvtest::TempDir temp;
    const fs::path catalog = fs::path(temp.path()) / "catalog.txt";
    const fs::path root = fs::path(temp.path()) / "lib";
    Touch(root / "a.wav");
    Touch(catalog, "3\t" + fs::weakly_canonical(root / "a.wav").string() +
                       "\nnonsense\n-4\t/x.wav\n3\t/dup.wav\n12x\t/y.wav\n7\t\n");
    SoundLibrary library(catalog.string());
    library.AddRoot("Sounds", root.string());
    std::string error;
    ASSERT_TRUE(library.Load(error));
    EXPECT_EQ(5, library.SkippedLines());
    char path[512] = {};
    EXPECT_TRUE(library.GetPathFromSoundID(3, "Sounds", path, sizeof path));
    std::int32_t id = 0;
    char name[64] = {};
    ASSERT_TRUE(library.FindSoundByPath((root / "a.wav").c_str(), id, name, sizeof name));
    EXPECT_EQ(3, id);
}

TEST(SoundLibrary, ImportCopiesWithoutOverwriting)
{
    pvtest::TempDir temp;
    const fs::path root = fs::path(temp.path()) / "lib";
    const fs::path source = fs::path(temp.path()) / "take.wav";
    Touch(source, "first");
    SoundLibrary library((fs::path(temp.path()) / "catalog.txt").string());
    std::string imported, error;
    EXPECT_FALSE(library.Import(source.string(), imported, error)) << "a library without a folder";
    library.AddRoot("Sounds", root.string());
    ASSERT_TRUE(library.Import(source.string(), imported, error)) << error;
    EXPECT_EQ((root / "Imported" / "take.wav").string(), imported);
    Touch(source, "second");
    std::string second;
    ASSERT_TRUE(library.Import(source.string(), second, error)) << error;
    EXPECT_EQ((root / "Imported" / "take (2).wav").string(), second);
    EXPECT_EQ("first", Read(imported)) << "the first copy is untouched";
    EXPECT_EQ("second", Read(second));
    EXPECT_EQ("second", Read(source)) << "the source stays";
    EXPECT_FALSE(fs::exists(second + ".part"));
    EXPECT_FALSE(library.Import((fs::path(temp.path()) / "missing.wav").string(), imported, error));
    Touch(fs::path(temp.path()) / "notes.txt");
    EXPECT_FALSE(library.Import((fs::path(temp.path()) / "notes.txt").string(), imported, error));
    EXPECT_NE(std::string::npos, Read(fs::path(temp.path()) / "catalog.txt").find("take (2).wav"));
}
