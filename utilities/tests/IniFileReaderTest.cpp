// Settings files: quoting and comments, sections, inheritance, UTF-16 input,
// lookups and the saved layout.
#include "utilities/CIniFileReader.h"
#include "utilities/CIniSection.h"
#include "utilities/CIniValue.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
bool Parse(CIniFileReader& ini, const std::string& text, bool sort = false)
{
    return ini.InitFromBuffer(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned>(text.size()),
                              sort);
}

std::string Get(const CIniFileReader& ini, const char* section, const char* key, const char* def = "<none>")
{
    char out[512];
    ini.GetString(section, key, def, out, sizeof(out));
    return out;
}

// The value as stored (null shown as "<null>").
std::string Raw(CIniFileReader& ini, const char* section, const char* key)
{
    CIniSection* s = ini.GetSection(section);
    if (!s)
        return "<no section>";
    for (unsigned i = 0; i < s->NumValues(); ++i)
        if (std::string(s->GetValue(i)->Key()) == key)
            return s->GetValue(i)->Value() ? s->GetValue(i)->Value() : "<null>";
    return "<no key>";
}
}

TEST(IniFileReader, ValuesQuotesAndComments)
{
    struct Case
    {
        const char* line;
        const char* key;
        const char* value;
    } cases[] = {
        {"a\tb = value  ; comment", "a b", "value"},
        {"k=\" spaced \"", "k", " spaced "},
        {"k=\"say \"hi\" now\"", "k", "say \"hi\" now"},
        {"k=\"quoted\" ; comment", "k", "\"quoted\""},  // the closing quote is not last on the line
        {"k=\"a;b\"", "k", "a"},                         // ';' ends a value, quoted or not
        {"k=abc;", "k", "abc"},                          // also as the last byte of the data
        {"k=last", "k", "last"},                         // no final line break
        {"k =   \t x y  ", "k", "x y"},
        {"k=\"open", "k", "\"open"},
        {"k=", "k", "<null>"},
        {"  k  =v", "k", "v"},
    };
    for (const Case& c : cases)
    {
        CIniFileReader ini;
        ASSERT_TRUE(Parse(ini, std::string("[s]\r\n") + c.line)) << c.line;
        EXPECT_EQ(c.value, Raw(ini, "s", c.key)) << c.line;
    }
}

TEST(IniFileReader, SectionsThatStayAndGo)
{
    CIniFileReader ini;
    ASSERT_TRUE(Parse(ini, "[empty]\r\n\r\n\n[kept]\nno equals sign\n[full]\nk=v\n[]\nlead=1\n"));
    EXPECT_FALSE(ini.SectionExists("empty"));
    ASSERT_TRUE(ini.SectionExists("kept"));
    EXPECT_EQ(0u, ini.GetSection("kept")->NumValues());
    EXPECT_EQ("v", Get(ini, "FULL", "K"));
    // "[]" sends the following keys to the unnamed leading section.
    ASSERT_EQ(3u, ini.NumSections());
    EXPECT_STREQ("", ini.SectionName(0));
    EXPECT_STREQ("lead", ini.GetValue(0, 0)->Key());
    EXPECT_STREQ("1", ini.GetValue(0, 0)->Value());
}

TEST(IniFileReader, FailuresOfTheParse)
{
    CIniFileReader ini;
    EXPECT_FALSE(Parse(ini, "[s]\n=abc\n"));   // a value for an entry without key
    EXPECT_TRUE(Parse(ini, "[s]\n=  \nk=v\n"));  // only blanks after '=': dropped
    EXPECT_EQ("v", Get(ini, "s", "k"));
    EXPECT_FALSE(Parse(ini, "[s]\n" + std::string(8192, 'k') + "=v\n"));
    EXPECT_FALSE(Parse(ini, "[s]\nk=" + std::string(8191, 'v') + "\n"));
    EXPECT_TRUE(Parse(ini, "[s]\nk=" + std::string(8189, 'v') + "\n"));
}

TEST(IniFileReader, LookupsRememberSectionsAndApplyDefaults)
{
    CIniFileReader ini;
    ASSERT_TRUE(Parse(ini, "top=1\n[a]\nx=1\nempty=\n[b]\ny=2\n"));
    char out[8];
    EXPECT_TRUE(ini.GetString("a", "missing", "def", out, sizeof(out)));
    EXPECT_STREQ("def", out);
    EXPECT_FALSE(ini.GetString("nosuch", "x", "def", out, sizeof(out)));
    EXPECT_STREQ("def", out);
    EXPECT_TRUE(ini.GetString("a", "x", "def", out, 1));
    EXPECT_STREQ("", out);
    EXPECT_FALSE(ini.GetString("a", nullptr, "def", out, sizeof(out)));
    EXPECT_TRUE(ini.KeyExists("a", "x"));
    EXPECT_FALSE(ini.KeyExists("a", "empty"));  // an empty value counts as absent
    EXPECT_FALSE(ini.KeyExists("a", "nope"));
    EXPECT_EQ("2", Get(ini, "b", "y"));
    EXPECT_EQ("1", Get(ini, "a", "x"));
    // The unnamed section has no name to ask for; its keys are reached by index.
    EXPECT_FALSE(ini.GetString(nullptr, "top", "def", out, sizeof(out)));
    EXPECT_STREQ("1", ini.GetValue(0, 0)->Value());
}

TEST(IniFileReader, InheritanceWithCycleGuard)
{
    pvtest::TempDir dir;
    const std::string path = dir.file("skin.ini");
    pvtest::writeFile(path,
                      "[base]\ncolor=red\nsize=10\nfont=sans\n"
                      "[mid] : [base]\nsize=12\n"
                      "[child] :[ mid ] : [missing] junk\ncolor=\nown=1\n"
                      "[one] : [two]\na=1\n[two] : [one]\nb=2\n");
    CIniFileReader ini;
    ASSERT_TRUE(ini.Init(path.c_str(), false));
    EXPECT_TRUE(ini.Initialized());
    EXPECT_EQ("red", Get(ini, "child", "color"));  // empty in the child: the parent's value
    EXPECT_EQ("12", Get(ini, "child", "size"));    // the nearer ancestor wins
    EXPECT_EQ("sans", Get(ini, "child", "font"));  // through two levels
    EXPECT_EQ("1", Get(ini, "child", "own"));
    EXPECT_EQ("2", Get(ini, "one", "b"));
    EXPECT_EQ("1", Get(ini, "two", "a"));
    for (unsigned i = 0; i < ini.NumSections(); ++i)
        EXPECT_EQ(0, ini.GetSection(static_cast<int>(i))->NumParents());

    CIniFileReader raw;
    const std::string text = pvtest::readFile(path);
    ASSERT_TRUE(Parse(raw, text));
    CIniSection* child = raw.GetSection("child");
    ASSERT_EQ(2, child->NumParents());
    EXPECT_STREQ("mid", child->GetParent(0));
    EXPECT_STREQ("missing", child->GetParent(1));
    EXPECT_EQ("<none>", Get(raw, "child", "font"));
    EXPECT_FALSE(raw.Initialized());
}

TEST(IniFileReader, Utf16FilesLoadLikeTheirAnsiForm)
{
    if (!pvtest::haveTool("iconv"))
        GTEST_SKIP() << "iconv missing";
    pvtest::TempDir dir;
    auto utf16 = [&](const std::string& name, const std::string& text, bool mark) {
        pvtest::writeFile(dir.file("src.txt"), text);
        const std::string target = "'" + dir.file(name) + "'";
        pvtest::run(mark ? "printf '\\377\\376' > " + target : ": > " + target);
        return pvtest::run("iconv -f UTF-8 -t UTF-16LE '" + dir.file("src.txt") + "' >> " + target);
    };
    // Without the mark a text is taken as UTF-16 only while no character has two
    // non-zero bytes, so the unmarked file keeps to Latin-1 characters.
    const std::string euro = "[Strings]\r\nname = Caf\xC3\xA9 \xE2\x82\xAC 5\r\nquoted=\" x \"\r\n";
    const std::string latin = "[Strings]\r\nname = Caf\xC3\xA9 5\r\nquoted=\" x \"\r\n";
    pvtest::writeFile(dir.file("utf8.ini"), euro);
    ASSERT_EQ(0, utf16("marked.ini", euro, true));
    ASSERT_EQ(0, utf16("bare.ini", latin, false));
    const struct
    {
        const char* file;
        const char* name;
    } cases[] = {{"utf8.ini", "Caf\xC3\xA9 \xE2\x82\xAC 5"},
                 {"marked.ini", "Caf\xC3\xA9 \xE2\x82\xAC 5"},
                 {"bare.ini", "Caf\xC3\xA9 5"}};
    for (const auto& c : cases)
    {
        CIniFileReader ini;
        ASSERT_TRUE(ini.Init(dir.file(c.file).c_str(), false)) << c.file;
        EXPECT_EQ(c.name, Get(ini, "strings", "name")) << c.file;
        EXPECT_EQ(" x ", Get(ini, "strings", "quoted")) << c.file;
        EXPECT_EQ(1u, ini.NumSections()) << c.file;
    }

    // A UTF-8 mark is not recognised: the header line becomes a keyless entry.
    pvtest::writeFile(dir.file("bom.ini"), "\xEF\xBB\xBF[s]\nk=v\n");
    CIniFileReader ini;
    ASSERT_TRUE(ini.Init(dir.file("bom.ini").c_str(), false));
    EXPECT_FALSE(ini.SectionExists("s"));
    ASSERT_EQ(1u, ini.GetNumValues(0));
    EXPECT_STREQ("k", ini.GetValue(0, 0)->Key());
}

TEST(IniFileReader, SaveLayoutKeepsLeadingKeys)
{
    pvtest::TempDir dir;
    const std::string path = dir.file("out.ini");
    pvtest::writeFile(path, "lead = 1\n[b]\nk2= v \n[a]\nk1=\" padded \"\nnone=\n");
    CIniFileReader ini;
    ASSERT_TRUE(ini.Init(path.c_str(), false));
    ASSERT_TRUE(ini.SetValue("new", "n", "x"));
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ("lead = 1\r\n\r\n\r\n"
              "[b]\r\nk2 = v\r\n\r\n\r\n"
              "[a]\r\nk1 = \" padded \"\r\nnone = \r\n\r\n\r\n"
              "[new]\r\nn = x\r\n\r\n\r\n",
              pvtest::readFile(path));

    CIniFileReader back;
    ASSERT_TRUE(back.Init(path.c_str(), false));
    EXPECT_STREQ("lead", back.GetValue(0, 0)->Key());
    EXPECT_EQ(" padded ", Get(back, "a", "k1"));
    EXPECT_EQ("x", Get(back, "new", "n"));

    // Sorted readers save sorted, with the unnamed section first.
    back.Sort();
    ASSERT_TRUE(back.Save());
    const std::string sorted = pvtest::readFile(path);
    EXPECT_EQ(0u, sorted.find("lead = 1\r\n"));
    EXPECT_LT(sorted.find("[a]"), sorted.find("[b]"));
    EXPECT_LT(sorted.find("[b]"), sorted.find("[new]"));
}

TEST(IniFileReader, SortedLookupsAndEdits)
{
    CIniFileReader ini;
    ASSERT_TRUE(Parse(ini, "[zeta]\nb=2\na=1\n[Alpha]\nc=3\n[mid]\nno equals\n", true));
    EXPECT_TRUE(ini.KeepSorted());
    EXPECT_STREQ("Alpha", ini.SectionName(0));
    EXPECT_STREQ("zeta", ini.SectionName(ini.NumSections() - 1));
    EXPECT_STREQ("a", ini.GetSection("ZETA")->GetValue(0u)->Key());
    EXPECT_EQ("2", Get(ini, "zeta", "B"));
    EXPECT_EQ("<none>", Get(ini, "mid", "x"));  // an empty sorted section finds nothing

    ASSERT_TRUE(ini.SetValue("beta", "k", "v"));
    EXPECT_STREQ("beta", ini.SectionName(1));
    ASSERT_TRUE(ini.SetValue("zeta", "aa", "x"));
    EXPECT_STREQ("aa", ini.GetSection("zeta")->GetValue(1u)->Key());
    EXPECT_FALSE(ini.SetValue(nullptr, "k", "v"));
    EXPECT_FALSE(ini.SetValue("s", "", "v"));

    // Index edits change values in place.
    EXPECT_TRUE(ini.SetValue(0, 0, "changed"));
    EXPECT_STREQ("changed", ini.GetValue(0, 0)->Value());
    EXPECT_FALSE(ini.SetValue(99, 0, "x"));
    EXPECT_EQ(nullptr, ini.GetValue(0, 99));
}

TEST(IniFileReader, FailedInitKeepsContentAndTakesThePath)
{
    CIniFileReader ini;
    ASSERT_TRUE(Parse(ini, "[s]\nk=v\n"));
    EXPECT_FALSE(ini.Init("/nonexistent/file.ini", false));
    EXPECT_STREQ("/nonexistent/file.ini", ini.FileName());
    EXPECT_EQ("v", Get(ini, "s", "k"));
    EXPECT_FALSE(ini.Initialized());
    EXPECT_FALSE(ini.Save());
}
