// Language string files: MyLoadString's files, fall-backs, cache and escapes,
// and the language table "Languages.csv".
#include "utilities/LanguageStrings.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <list>
#include <string>

namespace
{
// Every test sets the whole state; keys are unique per test because the
// cache lives as long as the process.
class LanguageStrings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetStringFile(Path("main.ini"));
        SetBackupStringFile(Path("backup/main.ini"));
    }
    void TearDown() override
    {
        SetStringFile(const_cast<char*>(""));
        SetBackupStringFile(const_cast<char*>(""));
    }
    char* Path(const std::string& name)
    {
        mPaths.push_back(dir.file(name));
        return mPaths.back().data();
    }
    std::string Load(const char* key, int size = 256, char* file = nullptr, bool escapes = false)
    {
        char out[256];
        const int n = MyLoadString(key, out, size, file, escapes);
        EXPECT_EQ(static_cast<int>(std::string(out).size()), n);
        return out;
    }

    pvtest::TempDir dir;
    std::list<std::string> mPaths;
};
}

TEST_F(LanguageStrings, CurrentFileCacheAndBackupFile)
{
    pvtest::run("mkdir -p '" + dir.file("backup") + "'");
    pvtest::writeFile(dir.file("main.ini"),
                      "[Strings]\r\n; comment\r\nCF_Title  =   Hello there  \r\nCF_Two=2\r\nCF_Pad= \"x\"  \r\n");
    pvtest::writeFile(dir.file("backup/main.ini"), "CF_Backup = from backup\nCF_Title = wrong file\n");
    EXPECT_EQ("Hello there  ", Load("cf_title"));  // keys match without case; trailing blanks stay
    EXPECT_EQ("\"x\"  ", Load("CF_Pad"));          // not enclosed in quotes: kept
    EXPECT_EQ("2", Load("CF_Two"));
    EXPECT_EQ("from backup", Load("CF_Backup"));
    EXPECT_EQ("CF_Missing", Load("CF_Missing"));  // no file holds it: the key itself

    // Served from the cache once the files are gone (the key compared exactly).
    std::remove(dir.file("main.ini").c_str());
    std::remove(dir.file("backup/main.ini").c_str());
    EXPECT_EQ("2", Load("CF_Two"));
    EXPECT_EQ("from backup", Load("CF_Backup"));
    EXPECT_EQ("CF_TWO", Load("CF_TWO"));
    EXPECT_EQ("CF_Missing", Load("CF_Missing"));
}

TEST_F(LanguageStrings, QuotesCuttingAndEscapes)
{
    pvtest::writeFile(dir.file("main.ini"), "QC_Quoted=\"quoted text\"\nQC_TwoQuotes=\"\"\nQC_Esc=a\\nb\\tc\\\"d\\#e\\r\\nf\n"
                                            "QC_Long=abcdefghij\n  QC_Indented=no\n");
    EXPECT_EQ("quoted text", Load("QC_Quoted"));
    EXPECT_EQ("\"\"", Load("QC_TwoQuotes"));
    EXPECT_EQ("a\\nb\\tc\\\"d\\#e\\r\\nf", Load("QC_Esc"));
    EXPECT_EQ("a\nb\tc\"d#e\nf", Load("QC_Esc", 256, nullptr, true));  // escapes per call, from the cache
    EXPECT_EQ("abcd", Load("QC_Long", 5));
    EXPECT_EQ("abcdefghij", Load("QC_Long"));  // the cache keeps the whole text
    EXPECT_EQ("", Load("QC_Long", 1));
    EXPECT_EQ("QC_Indented", Load("QC_Indented"));  // leading blanks belong to the key
}

TEST_F(LanguageStrings, MissingCurrentFileSkipsTheBackup)
{
    pvtest::run("mkdir -p '" + dir.file("backup") + "'");
    pvtest::writeFile(dir.file("backup/main.ini"), "MC_Key=backup\n");
    EXPECT_EQ("MC_Key", Load("MC_Key"));
}

TEST_F(LanguageStrings, ExplicitFileFallsBackToTheSameNameBesideTheBackup)
{
    pvtest::run("mkdir -p '" + dir.file("x") + "' '" + dir.file("backup") + "'");
    pvtest::writeFile(dir.file("x/mod-strings.ini"), "EF_Own=\"own\"\n");
    pvtest::writeFile(dir.file("backup/mod-strings.ini"), "EF_Fallback=fallback\n");
    char* file = Path("x/mod-strings.ini");
    EXPECT_EQ("\"own\"", Load("EF_Own", 256, file));  // explicit files keep their quotes
    EXPECT_EQ("fallback", Load("EF_Fallback", 256, file));
    EXPECT_EQ("EF_None", Load("EF_None", 256, file));
    std::remove(dir.file("backup/mod-strings.ini").c_str());
    EXPECT_EQ("EF_Fallback", Load("EF_Fallback", 256, file));  // explicit lookups are never cached
}

TEST_F(LanguageStrings, NumbersWideTextAndProfileReads)
{
    pvtest::writeFile(dir.file("main.ini"),
                      "[Other]\nNW_Int=99\n[Strings]\nNW_Int = 42px\nNW_Px= 17px\nNW_Double=2.5\nNW_Empty=\n"
                      "NW_Wide=Caf\xC3\xA9\nNW_Formatted=a\\nb\\tc\n");
    EXPECT_EQ(99, MyLoadString_ToInt("NW_Int", 7));  // the first line of the key, whatever its section
    EXPECT_EQ(17, MyLoadString_ToInt("NW_Px", 7));
    EXPECT_EQ(7, MyLoadString_ToInt("NW_Absent", 7));
    EXPECT_EQ(7, MyLoadString_ToInt("NW_Empty", 7));
    EXPECT_DOUBLE_EQ(2.5, MyLoadString_ToDouble("NW_Double", 1.0));
    EXPECT_DOUBLE_EQ(1.0, MyLoadString_ToDouble("NW_Absent", 1.0));

    wchar_t wide[16];
    EXPECT_EQ(5, MyLoadStringW("NW_Wide", wide, 16));
    EXPECT_STREQ(L"Caf\u00e9", wide);

    char out[32];
    EXPECT_EQ(1, LoadLanguageString("nw_int", out, sizeof(out)));
    EXPECT_STREQ("42px", out);
    EXPECT_EQ(1, LoadLanguageString("NW_Nothing", out, sizeof(out)));
    EXPECT_STREQ("NW_Nothing", out);
    EXPECT_EQ(1, LoadLanguageStringFormatted("NW_Formatted", out, sizeof(out)));
    EXPECT_STREQ("a\r\nb\tc", out);
    EXPECT_EQ(0, LoadLanguageStringFormatted(nullptr, out, sizeof(out)));
}

TEST_F(LanguageStrings, LanguageTable)
{
    pvtest::writeFile(dir.file("Languages.csv"),
                      "Name,Default,Main,Utility,Engine,Engine2,x,y,Charset,CodePage\r\n"
                      "English,Y,en.ini,en-u.ini,en-e.ini,en-e2.ini,,,0,1252\r\n"
                      "Short,N,short.ini\r\n"
                      "Deutsch,n,de.ini,de-u.ini,de-e.ini,de-e2.ini,,,1,1\r\n"
                      "Nihongo,Y,ja.ini,ja-u.ini,ja-e.ini,ja-e2.ini,,,128,932\r\n");
    SetMasterLanguageFileFolder(Path(""));
    SetLanguageFolderLocation(Path("lang"));
    EXPECT_EQ(3, GetNumberOfLanguageStringFiles());  // the short record is dropped
    char name[8];
    EXPECT_TRUE(GetLanguageName(1, name, sizeof(name)));
    EXPECT_STREQ("Deutsch", name);
    EXPECT_TRUE(GetLanguageName(2, name, 4));
    EXPECT_STREQ("Nih", name);
    EXPECT_FALSE(GetLanguageName(3, name, sizeof(name)));

    char file[260];
    ASSERT_TRUE(GetStringFileFromLanguage(const_cast<char*>("DEUTSCH"), kStringFileUtilities, file, false));
    EXPECT_EQ(dir.file("lang/de-u.ini"), file);
    // A language the table lacks, or the default asked for: the last record marked "Y".
    ASSERT_TRUE(GetStringFileFromLanguage(const_cast<char*>("Klingon"), kStringFileMain, file, false));
    EXPECT_EQ(dir.file("lang/ja.ini"), file);
    ASSERT_TRUE(GetStringFileFromLanguage(const_cast<char*>("Deutsch"), kStringFileEngine, file, true));
    EXPECT_EQ(dir.file("lang/ja-e.ini"), file);

    EXPECT_EQ(1252u, GetCodePageFromLanguage(const_cast<char*>("english")));
    EXPECT_EQ(0u, GetCodePageFromLanguage(const_cast<char*>("Deutsch")));  // "1" means none
    EXPECT_EQ(0u, GetCodePageFromLanguage(const_cast<char*>("Klingon")));
    EXPECT_EQ(1, GetCharsetFromLanguage(const_cast<char*>("English")));    // "0" gives the default 1
    EXPECT_EQ(128, GetCharsetFromLanguage(const_cast<char*>("Nihongo")));

    SetLanguage(const_cast<char*>("Nihongo"));
    EXPECT_EQ(932u, GetCurrentCodePage());
    SetLanguage(const_cast<char*>("Klingon"));
    EXPECT_EQ(0u, GetCurrentCodePage());

    SetMasterLanguageFileFolder(Path("nowhere"));
    EXPECT_EQ(0, GetNumberOfLanguageStringFiles());
    EXPECT_FALSE(GetStringFileFromLanguage(const_cast<char*>("English"), kStringFileMain, file, false));
    EXPECT_EQ(1, GetCharsetFromLanguage(const_cast<char*>("English")));
}

TEST_F(LanguageStrings, StringFilesInALanguageCodePage)
{
    if (!pvtest::haveTool("iconv"))
        GTEST_SKIP() << "iconv missing";
    pvtest::writeFile(dir.file("utf8.ini"), "CP_Text=Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC\n");
    ASSERT_EQ(0, pvtest::run("iconv -f UTF-8 -t CP1252 '" + dir.file("utf8.ini") + "' > '" + dir.file("main.ini") + "'"));
    pvtest::writeFile(dir.file("Languages.csv"), "Name,D,M,U,E,E2,x,y,C,P\nWest,Y,a,b,c,d,,,0,1252\n");
    SetMasterLanguageFileFolder(Path(""));
    SetLanguage(const_cast<char*>("West"));
    wchar_t wide[16];
    MyLoadStringW("CP_Text", wide, 16);
    EXPECT_STREQ(L"Gr\u00fc\u00dfe \u20ac", wide);
    char narrow[16];
    MyLoadString("CP_Text", narrow, sizeof(narrow));
    EXPECT_EQ("Gr\xFC\xDF" "e \x80", std::string(narrow));  // the file's own bytes
    SetLanguage(const_cast<char*>("nobody"));
    EXPECT_EQ(0u, GetCurrentCodePage());
}
