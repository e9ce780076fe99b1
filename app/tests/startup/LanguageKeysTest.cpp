// Every key that the sources and resources look up has an English text, and
// every text used as a format has the conversions its caller passes.
#include "CommandStates.h"
#include "CommandTable.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Comments removed, literals kept.
std::string StripComments(const std::string& t)
{
    std::string out;
    out.reserve(t.size());
    size_t i = 0;
    while (i < t.size())
    {
        if (t.compare(i, 2, "//") == 0)
        {
            const size_t j = t.find('\n', i);
            i = j == std::string::npos ? t.size() : j;
            continue;
        }
        if (t.compare(i, 2, "/*") == 0)
        {
            const size_t j = t.find("*/", i + 2);
            i = j == std::string::npos ? t.size() : j + 2;
            continue;
        }
        if (t[i] == '"' || t[i] == '\'')
        {
            const char quote = t[i];
            size_t j = i + 1;
            while (j < t.size() && t[j] != quote)
                j += t[j] == '\\' ? 2 : 1;
            out.append(t, i, j + 1 - i);
            i = j + 1;
            continue;
        }
        out += t[i++];
    }
    return out;
}

// "IDS_MONO", "hotkey:Play": words joined by '_' or ':', no blanks.
bool LooksLikeKey(const std::string& text)
{
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    bool joined = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '_' || c == ':')
        {
            if (i + 1 >= text.size() || !std::isalnum(static_cast<unsigned char>(text[i + 1])))
                return false;
            joined = true;
        }
        else if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    }
    return joined;
}

bool IsIdent(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string Trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

// Arguments of the call whose '(' is at open; end receives the ')'.
std::vector<std::string> SplitArgs(const std::string& t, size_t open, size_t* end = nullptr)
{
    std::vector<std::string> args;
    int depth = 1;
    size_t start = open + 1;
    for (size_t j = open + 1; j < t.size(); ++j)
    {
        const char c = t[j];
        if (c == '"' || c == '\'')
        {
            const char quote = c;
            ++j;
            while (j < t.size() && t[j] != quote)
                j += t[j] == '\\' ? 2 : 1;
        }
        else if (c == '(' || c == '[' || c == '{')
            ++depth;
        else if (c == ')' || c == ']' || c == '}')
        {
            if (--depth == 0)
            {
                args.push_back(Trim(t.substr(start, j - start)));
                if (end)
                    *end = j;
                return args;
            }
        }
        else if (c == ',' && depth == 1)
        {
            args.push_back(Trim(t.substr(start, j - start)));
            start = j + 1;
        }
    }
    return args;
}

std::vector<std::string> Literals(const std::string& text)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\'')
        {
            i += text[i + 1] == '\\' ? 3 : 2;
            continue;
        }
        if (text[i] != '"')
            continue;
        size_t j = i + 1;
        std::string value;
        while (j < text.size() && text[j] != '"')
        {
            if (text[j] == '\\' && j + 1 < text.size())
            {
                value += text[j + 1];
                j += 2;
                continue;
            }
            value += text[j++];
        }
        out.push_back(value);
        i = j;
    }
    return out;
}

// The conversion letters of a printf text ("%s %d" -> "sd"), length modifiers dropped.
std::string Conversions(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
            continue;
        size_t j = i + 1;
        if (j < text.size() && text[j] == '%')
        {
            i = j;
            continue;
        }
        while (j < text.size() && std::strchr("-+ #0123456789.*lhqjzt", text[j]) != nullptr)
            ++j;
        if (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j])))
        {
            char c = text[j];
            if (c == 'i' || c == 'u')
                c = 'd';
            if (c == 'X')
                c = 'x';
            out += c;
        }
        i = j;
    }
    return out;
}

// A look-up function: where its key arguments stand and what a format key expects.
struct Lookup
{
    std::vector<int> keyPositions;
    int formatPosition = -1;   // the key whose text is a format
    int firstVariadic = -1;    // its arguments start here (count compared)
    int conversionsArg = -1;   // or a literal here names the conversions
    std::string fixedConversions;
    bool hasFixed = false;
    std::string definedIn;     // stem of the defining file; empty: everywhere
    int fileArg = -1;          // a file named here is read instead of the language file
};

struct KeyUse
{
    std::set<std::string> files;
    std::set<std::string> expected; // conversion strings callers expect ("" none)
    std::set<int> expectedCounts;   // variadic argument counts
};

class SourceScan
{
public:
    explicit SourceScan(const fs::path& root)
    {
        for (const char* dir : {"fileutil", "utilities", "imagetools", "tonehub", "uiassets", "app", "platform",
                                "videotools", "VSTShell"})
        {
            const fs::path base = root / dir;
            if (!fs::exists(base))
                continue;
            for (const auto& entry : fs::recursive_directory_iterator(base))
            {
                const std::string p = entry.path().string();
                if (!entry.is_regular_file() || p.find("/tests/") != std::string::npos ||
                    p.find("/build") != std::string::npos)
                    continue;
                const std::string ext = entry.path().extension().string();
                if (ext == ".cpp" || ext == ".h")
                    m_sources[fs::relative(entry.path(), root).string()] = StripComments(ReadFile(entry.path()));
                else if (ext == ".rc")
                    m_resources[fs::relative(entry.path(), root).string()] = ReadFile(entry.path());
            }
        }
        auto add = [&](const char* name, std::vector<int> keys, int format = -1, int variadic = -1,
                       int conversionsArg = -1) {
            Lookup l;
            l.keyPositions = std::move(keys);
            l.formatPosition = format;
            l.firstVariadic = variadic;
            l.conversionsArg = conversionsArg;
            m_lookups[name].push_back(l);
        };
        for (const char* name : {"MyLoadString", "MyLoadStringW", "MyLoadString_ToInt", "MyLoadString_ToDouble",
                                 "SndEngLoadString", "LoadLanguageString", "LoadLanguageStringFormatted"})
            add(name, {0});
        m_lookups["MyLoadString"].back().fileArg = 3;
        add("ShowMessageBoxByKey", {0, 1});
        add("ShowMessageBoxByKeyFmt", {0, 1}, 0, 3);
        add("LoadTextFmt", {0}, 0, 1);
        add("NewUndoSet", {-1});
        add("SetUndoSetName", {-1});
        add("NewUndoSetFmt", {0}, 0, 1);
        add("NewUndoSetFmtOn", {1}, 1, 2);
        add("EnginePattern", {0}, 0, -1, 1);
        add("LoadCheckedFormat", {0}, 0, -1, 1);
        FindWrappers();
    }

    std::map<std::string, KeyUse> Keys()
    {
        std::map<std::string, KeyUse> keys;
        for (const auto& [file, text] : m_sources)
        {
            ForEachCall(file, text, [&](const std::string&, const Lookup& l, const std::vector<std::string>& args) {
                if (l.fileArg >= 0 && l.fileArg < static_cast<int>(args.size()))
                {
                    const std::string f = Trim(args[static_cast<size_t>(l.fileArg)]);
                    if (f != "nullptr" && f != "NULL" && f != "0")
                        return; // read from a file of its own, not the language file
                }
                for (int pos : l.keyPositions)
                {
                    const int index = pos < 0 ? static_cast<int>(args.size()) + pos : pos;
                    if (index < 0 || index >= static_cast<int>(args.size()))
                        continue;
                    const std::string& a = args[static_cast<size_t>(index)];
                    if (a.rfind("const ", 0) == 0 || a.rfind("char", 0) == 0)
                        continue; // a declaration
                    for (const std::string& key : Literals(a))
                    {
                        if (key.empty())
                            continue;
                        KeyUse& use = keys[key];
                        use.files.insert(file);
                        if (pos != l.formatPosition)
                            continue;
                        if (l.hasFixed)
                            use.expected.insert(l.fixedConversions);
                        else if (l.conversionsArg >= 0 && l.conversionsArg < static_cast<int>(args.size()))
                        {
                            const auto lits = Literals(args[static_cast<size_t>(l.conversionsArg)]);
                            if (!lits.empty())
                                use.expected.insert(lits.front());
                        }
                        else if (l.firstVariadic >= 0)
                            use.expectedCounts.insert(static_cast<int>(args.size()) - l.firstVariadic);
                    }
                }
            });
            // A looked-up text used as snprintf's format: its conversions are
            // counted against the arguments after it.
            for (size_t at = text.find("snprintf"); at != std::string::npos; at = text.find("snprintf", at + 8))
            {
                if ((at > 0 && IsIdent(text[at - 1])) || (at + 8 < text.size() && IsIdent(text[at + 8])))
                    continue;
                size_t open = at + 8;
                while (open < text.size() && std::isspace(static_cast<unsigned char>(text[open])))
                    ++open;
                if (open >= text.size() || text[open] != '(')
                    continue;
                const std::vector<std::string> args = SplitArgs(text, open);
                if (args.size() < 3)
                    continue;
                const int count = static_cast<int>(args.size()) - 3;
                ForEachCall(file, args[2], [&](const std::string&, const Lookup& l, const std::vector<std::string>& inner) {
                    if (l.formatPosition >= 0)
                        return; // formats by itself
                    for (int pos : l.keyPositions)
                        if (pos >= 0 && pos < static_cast<int>(inner.size()))
                            for (const std::string& key : Literals(inner[static_cast<size_t>(pos)]))
                                if (!key.empty())
                                    keys[key].expectedCounts.insert(count);
                }, &text);
            }
            // Tables of keys: "...Keys[] = { ... };"
            size_t at = 0;
            while ((at = text.find("Keys", at)) != std::string::npos)
            {
                size_t j = at + 4;
                const bool wordEnd = j >= text.size() || !IsIdent(text[j]);
                // "...ValueKeys" tables name stored values, not texts.
                const bool valueNames = at >= 5 && text.compare(at - 5, 5, "Value") == 0;
                at = j;
                if (!wordEnd || valueNames)
                    continue;
                while (j < text.size() && (std::isspace(static_cast<unsigned char>(text[j])) || text[j] == '[' ||
                                           text[j] == ']' || IsIdent(text[j])))
                    ++j;
                if (j >= text.size() || text[j] != '=')
                    continue;
                // The table's braces follow the '=' directly ("kKeys = 9;" is no table).
                size_t brace = j + 1;
                while (brace < text.size() && std::isspace(static_cast<unsigned char>(text[brace])))
                    ++brace;
                if (brace >= text.size() || text[brace] != '{')
                    continue;
                const size_t open = text.find('{', j);
                const size_t close = text.find("};", j);
                if (open == std::string::npos || close == std::string::npos || open > close)
                    continue;
                for (const std::string& key : Literals(text.substr(open, close - open)))
                    if (!key.empty())
                        keys[key].files.insert(file);
            }
        }
        // Dialog templates: a caption or control text written as a key
        // ("IDS_MONO", "hotkey:Play"); plain texts ("Left:") stand as they are.
        for (const auto& [file, text] : m_resources)
        {
            std::istringstream lines(text);
            std::string line;
            while (std::getline(lines, line))
            {
                const std::string t = Trim(line);
                static const char* const kStatements[] = {"CAPTION", "LTEXT", "RTEXT", "CTEXT", "PUSHBUTTON",
                                                          "DEFPUSHBUTTON", "GROUPBOX", "CONTROL", "CHECKBOX",
                                                          "AUTOCHECKBOX", "AUTORADIOBUTTON", "RADIOBUTTON"};
                bool statement = false;
                for (const char* s : kStatements)
                    statement = statement || (t.rfind(s, 0) == 0 && t.size() > std::strlen(s) &&
                                              std::isspace(static_cast<unsigned char>(t[std::strlen(s)])));
                if (!statement)
                    continue;
                const std::vector<std::string> lits = Literals(t);
                if (!lits.empty() && LooksLikeKey(lits.front()))
                    keys[lits.front()].files.insert(file);
            }
        }
        return keys;
    }

    size_t NumSources() const { return m_sources.size(); }
    bool IsLookup(const std::string& name) const { return m_lookups.count(name) != 0; }

private:
    using CallFn = std::function<void(const std::string&, const Lookup&, const std::vector<std::string>&)>;

    static std::string Stem(const std::string& path) { return fs::path(path).stem().string(); }

    bool Visible(const Lookup& l, const std::string& file, const std::string& text) const
    {
        if (l.definedIn.empty() || Stem(file) == l.definedIn)
            return true;
        return text.find(l.definedIn + ".h\"") != std::string::npos;
    }

    // Calls in text, a part of file's source whole (which decides what is visible).
    void ForEachCall(const std::string& file, const std::string& text, const CallFn& fn,
                     const std::string* whole = nullptr) const
    {
        for (size_t i = 0; i < text.size(); ++i)
        {
            if (!IsIdent(text[i]) || (i > 0 && IsIdent(text[i - 1])))
                continue;
            size_t j = i;
            while (j < text.size() && IsIdent(text[j]))
                ++j;
            const std::string name = text.substr(i, j - i);
            size_t k = j;
            while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k])))
                ++k;
            auto it = m_lookups.find(name);
            if (k < text.size() && text[k] == '(' && it != m_lookups.end())
            {
                const std::vector<std::string> args = SplitArgs(text, k);
                for (const Lookup& l : it->second)
                    if (Visible(l, file, whole != nullptr ? *whole : text))
                        fn(name, l, args);
            }
            i = j - 1;
        }
    }

    // Functions that hand one of their text parameters on as a key.
    void FindWrappers()
    {
        bool changed = true;
        while (changed)
        {
            changed = false;
            for (const auto& [file, text] : m_sources)
            {
                for (size_t brace = text.find('{'); brace != std::string::npos; brace = text.find('{', brace + 1))
                {
                    size_t p = brace;
                    while (p > 0 && std::isspace(static_cast<unsigned char>(text[p - 1])))
                        --p;
                    for (const char* word : {"override", "const", "noexcept"})
                    {
                        const size_t n = std::strlen(word);
                        if (p >= n && text.compare(p - n, n, word) == 0)
                        {
                            p -= n;
                            while (p > 0 && std::isspace(static_cast<unsigned char>(text[p - 1])))
                                --p;
                        }
                    }
                    if (p == 0 || text[p - 1] != ')')
                        continue;
                    int depth = 0;
                    size_t open = p - 1;
                    for (;; --open)
                    {
                        if (text[open] == ')')
                            ++depth;
                        else if (text[open] == '(' && --depth == 0)
                            break;
                        if (open == 0)
                            break;
                    }
                    if (depth != 0)
                        continue;
                    size_t nameEnd = open;
                    while (nameEnd > 0 && std::isspace(static_cast<unsigned char>(text[nameEnd - 1])))
                        --nameEnd;
                    size_t nameStart = nameEnd;
                    while (nameStart > 0 && IsIdent(text[nameStart - 1]))
                        --nameStart;
                    const std::string name = text.substr(nameStart, nameEnd - nameStart);
                    if (name.empty() || name == "if" || name == "while" || name == "for" || name == "switch" ||
                        name == "catch" || m_lookups.count(name))
                        continue;
                    const std::vector<std::string> params = SplitArgs(text, open);
                    std::vector<std::string> names;
                    for (const std::string& param : params)
                    {
                        std::string decl = param.substr(0, param.find('='));
                        decl = Trim(decl);
                        size_t e = decl.size();
                        size_t s = e;
                        while (s > 0 && IsIdent(decl[s - 1]))
                            --s;
                        const bool text = decl.find("char") != std::string::npos ||
                                          decl.find("string") != std::string::npos;
                        names.push_back(text ? decl.substr(s, e - s) : std::string());
                    }
                    // The body.
                    int level = 1;
                    size_t end = brace + 1;
                    while (end < text.size() && level > 0)
                    {
                        if (text[end] == '"' || text[end] == '\'')
                        {
                            const char quote = text[end++];
                            while (end < text.size() && text[end] != quote)
                                end += text[end] == '\\' ? 2 : 1;
                        }
                        else if (text[end] == '{')
                            ++level;
                        else if (text[end] == '}')
                            --level;
                        ++end;
                    }
                    const std::string body = text.substr(brace + 1, end - brace - 1);
                    Lookup found;
                    bool isWrapper = false;
                    ForEachCall(file, body, [&](const std::string&, const Lookup& l, const std::vector<std::string>& args) {
                        for (int pos : l.keyPositions)
                        {
                            const int index = pos < 0 ? static_cast<int>(args.size()) + pos : pos;
                            if (index < 0 || index >= static_cast<int>(args.size()))
                                continue;
                            std::string a = args[static_cast<size_t>(index)];
                            for (const char* suffix : {".c_str()", ".data()"})
                                if (a.size() > std::strlen(suffix) &&
                                    a.compare(a.size() - std::strlen(suffix), std::strlen(suffix), suffix) == 0)
                                    a.resize(a.size() - std::strlen(suffix));
                            for (size_t n = 0; n < names.size(); ++n)
                            {
                                if (names[n].empty() || a != names[n])
                                    continue;
                                found.keyPositions.push_back(static_cast<int>(n));
                                isWrapper = true;
                                if (pos == l.formatPosition && l.conversionsArg >= 0 &&
                                    l.conversionsArg < static_cast<int>(args.size()))
                                {
                                    const auto lits = Literals(args[static_cast<size_t>(l.conversionsArg)]);
                                    if (!lits.empty())
                                    {
                                        found.formatPosition = static_cast<int>(n);
                                        found.fixedConversions = lits.front();
                                        found.hasFixed = true;
                                    }
                                }
                            }
                        }
                    });
                    if (!isWrapper)
                        continue;
                    found.definedIn = Stem(file);
                    m_lookups[name].push_back(found);
                    changed = true;
                }
            }
        }
    }

    std::map<std::string, std::string> m_sources;
    std::map<std::string, std::string> m_resources;
    std::map<std::string, std::vector<Lookup>> m_lookups;
};

std::map<std::string, std::string> ReadLanguageFile(const fs::path& path)
{
    std::map<std::string, std::string> texts;
    std::istringstream in(ReadFile(path));
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';' || line[0] == '[')
            continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = Trim(line.substr(0, eq));
        if (texts.count(key) == 0)
            texts[key] = Trim(line.substr(eq + 1));
    }
    return texts;
}

// Texts that the code checks for their conversions by other means.
const std::map<std::string, std::string> kCheckedPatterns = {
    {"FS_WAVE_FORMAT", "sddds"}, {"FS_WAVE_FLOAT_FORMAT", "sddds"}, {"MIDI_OneChannel", "d"},
    {"SE_CRASH_Exception_Body2", "sx"}, {"RW_ErrFile", "s"},
};

// Texts that are read as settings, not shown.
const std::set<std::string> kSettings = {"FontAdjuster"};
}

TEST(LanguageFile, EveryLookedUpKeyHasAnEnglishTextWithTheRightConversions)
{
    SourceScan scan(PV_SOURCE_ROOT);
    ASSERT_GT(scan.NumSources(), 100u);
    std::map<std::string, KeyUse> keys = scan.Keys();
    EXPECT_TRUE(scan.IsLookup("ShowItemKey")) << "wrappers are found";
    EXPECT_TRUE(keys.count("GE_DialogMP3")) << "tables of keys are found";
    EXPECT_TRUE(keys.count("IDS_PRESET_QUALITY"));

    // The command texts the program loads at start-up and per query.
    pvcmd::CommandTexts texts;
    texts.LoadCommandTexts([&](const char* key) {
        keys[key].files.insert("command table");
        return std::string(key);
    });
    pvcmd::ShortNameContext context;
    context.soundPageHasSelectedNotes = true;
    for (int i = 0; i < pvcmd::kNumCommandEntries; ++i)
    {
        const int id = pvcmd::kCommandEntries[i].id;
        pvcmd::GetCommandShortName(id, texts, context, [&](const char* key) {
            keys[key].files.insert("command table");
            return std::string(key);
        });
        pvcmd::GetCommandDescription(id, [&](const char* key) {
            keys[key].files.insert("command table");
            return std::string(key);
        });
        if (const char* reason = pvcmd::GetCommandUnavailableReason(id))
            keys[reason].files.insert("command states");
    }

    const std::map<std::string, std::string> english = ReadLanguageFile(fs::path(PV_PROGRAM_DATA) / "lang/english.ini");
    // The built-in effect modules look their texts up in their own file first.
    const std::map<std::string, std::string> effects =
        ReadLanguageFile(fs::path(PV_SOURCE_ROOT) / "tonehub/fx/efxstrings.ini");
    auto onlyInEffects = [](const KeyUse& use) {
        for (const std::string& f : use.files)
            if (f.rfind("tonehub/fx/", 0) != 0)
                return false;
        return true;
    };
    for (const auto& [key, use] : keys)
    {
        const auto& texts = onlyInEffects(use) && effects.count(key) ? effects : english;
        auto it = texts.find(key);
        if (it == texts.end())
        {
            ADD_FAILURE() << "no English text for \"" << key << "\" (used in " << *use.files.begin() << ")";
            continue;
        }
        if (it->second.empty() && kSettings.count(key) == 0)
            ADD_FAILURE() << "empty English text for \"" << key << "\"";
        const std::string found = Conversions(it->second);
        auto checked = kCheckedPatterns.find(key);
        if (checked != kCheckedPatterns.end())
        {
            EXPECT_EQ(found, checked->second) << key;
            continue;
        }
        for (const std::string& expected : use.expected)
            EXPECT_EQ(found, expected) << "\"" << key << "\" = " << it->second;
        for (int count : use.expectedCounts)
            EXPECT_EQ(static_cast<int>(found.size()), count) << "\"" << key << "\" = " << it->second;
        if (use.expected.empty() && use.expectedCounts.empty())
            EXPECT_EQ(found, "") << "\"" << key << "\" is shown as it stands: " << it->second;
    }
}

TEST(LanguageFile, TheLanguageTableNamesTheEnglishFileForEveryColumn)
{
    const std::string table = ReadFile(fs::path(PV_PROGRAM_DATA) / "lang/Languages.csv");
    EXPECT_NE(table.find("English,Y,english.ini,english.ini,english.ini,english.ini"), std::string::npos);
}

TEST(LanguageFile, ConversionsOfATextAreRead)
{
    EXPECT_EQ(Conversions("%s %d.%03d kHz, %d Bit, %s"), "sddds");
    EXPECT_EQ(Conversions("100% sure"), "s") << "printf reads \"% s\" as a conversion";
    EXPECT_EQ(Conversions("%% and %llx"), "x");
    EXPECT_EQ(Conversions("Volume 200%"), "");
}
