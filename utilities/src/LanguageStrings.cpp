#include "utilities/LanguageStrings.h"

#include "utilities/CDelimitedTextFile.h"
#include "utilities/CHashTable.h"
#include "utilities/CLock.h"
#include "utilities/CMyArrayList.h"
#include "utilities/CSmartLock.h"
#include "utilities/FileSystemHelpers.h"
#include "utilities/MbString.h"

#include "FileAccess.h"

#include "fileutil/CFileObj.h"
#include "platform/text.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace
{
constexpr size_t kPathSize = 260;
constexpr int kCacheBuckets = 25;

char g_stringFile[kPathSize];
char g_backupStringFile[kPathSize];
char g_languageFolder[kPathSize];
char g_masterFolder[kPathSize];
char g_utilityStringFile[kPathSize];
constinit std::atomic<unsigned> g_codePage{0};

// Created when the library loads and kept for the life of the process, so
// that late lookups during shut-down still find a lock.
CLock& StringLock()
{
    static CLock* lock = new CLock;
    return *lock;
}

// Key copy -> text copy (the whole raw text of the file). Guarded by StringLock.
CHashTable& Cache()
{
    static CHashTable* cache = new CHashTable(kCacheBuckets);
    return *cache;
}

void FreeCache()
{
    CSmartLock guard(&StringLock());
    CHashTable& cache = Cache();
    for (unsigned b = 0; b < cache.GetNumTables(); ++b)
    {
        CMyArrayList* bucket = cache.GetTable(b);
        for (int i = 0; bucket && i < bucket->NumNodes(); ++i)
        {
            std::int64_t value = 0;
            std::free(bucket->Index(i, &value));
            std::free(reinterpret_cast<void*>(static_cast<std::intptr_t>(value)));
        }
    }
    cache.RemoveAll();
}

void SetPath(char* target, const char* path)
{
    pv::CopyBounded(target, kPathSize, path ? path : "");
}

void SetFolder(char* target, const char* folder)
{
    std::string f = folder ? folder : "";
    if (!f.empty() && f.back() != '/' && f.back() != '\\')
        f += '/';
    SetPath(target, f.c_str());
}

// Defaults when the library is loaded; the cache is freed when it is unloaded.
struct LibraryEntry
{
    LibraryEntry()
    {
        StringLock();
        Cache();
        char folder[kPathSize] = {};
        if (GetExeDirectory(folder, static_cast<int>(kPathSize), nullptr))
        {
            SetPath(g_languageFolder, folder);
            SetPath(g_masterFolder, folder);
            SetPath(g_utilityStringFile, (std::string(folder) + "utility-strings.ini").c_str());
        }
    }
    ~LibraryEntry() { FreeCache(); }
};
LibraryEntry g_libraryEntry;

bool ReadLanguageTable(CDelimitedTextFile& table)
{
    const std::string path = std::string(g_masterFolder) + "Languages.csv";
    return table.Open(path.c_str(), ',', true, '"');
}

// The first record of the language that has the column.
const char* LanguageField(CDelimitedTextFile& table, const char* language, unsigned column)
{
    if (!language)
        return nullptr;
    for (unsigned r = 0; r < table.NumRecords(); ++r)
    {
        const char* name = table.GetField(r, 0u);
        if (!name || MbsICmp(name, language) != 0)
            continue;
        if (const char* field = table.GetField(r, column))
            return field;
    }
    return nullptr;
}

std::string ReplaceAllOf(std::string text, const std::string& find, const std::string& replacement)
{
    for (size_t pos = text.find(find); pos != std::string::npos; pos = text.find(find, pos + replacement.size()))
        text.replace(pos, find.size(), replacement);
    return text;
}

std::string ApplyEscapes(std::string text)
{
    text = ReplaceAllOf(text, "\\r\\n", "\n");
    text = ReplaceAllOf(text, "\\n", "\n");
    text = ReplaceAllOf(text, "\\t", "\t");
    text = ReplaceAllOf(text, "\\\"", "\"");
    return ReplaceAllOf(text, "\\#", "#");
}

enum class FileLookup
{
    CannotOpen,
    Missing,
    Found
};

// Reads a string file line by line (1,023 bytes a piece) for the first line whose key matches.
FileLookup LookUpInFile(const char* path, const char* key, std::string& value)
{
    FILE* f = ut::detail::OpenFile(path, "r");
    if (!f)
        return FileLookup::CannotOpen;
    char line[1024];
    FileLookup result = FileLookup::Missing;
    while (std::fgets(line, sizeof(line), f))
    {
        size_t length = std::strlen(line);
        if (length > 0 && line[length - 1] == '\n')
        {
            line[--length] = 0;
            if (length > 0 && line[length - 1] == '\r')
                line[--length] = 0;
        }
        if (length == 0 || line[0] == ';' || line[0] == '[')
            continue;
        char* equals = std::strchr(line, '=');
        if (!equals)
            continue;
        size_t keyEnd = static_cast<size_t>(equals - line);
        while (keyEnd > 0 && (line[keyEnd - 1] == ' ' || line[keyEnd - 1] == '\t'))
            --keyEnd;
        const std::string lineKey(line, keyEnd);
        if (MbsICmp(lineKey.c_str(), key) != 0)
            continue;
        const char* text = equals + 1;
        while (*text == ' ' || *text == '\t')
            ++text;
        value = text;
        result = FileLookup::Found;
        break;
    }
    std::fclose(f);
    return result;
}

std::string FileNameOf(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    return name;
}

std::string FolderOf(const char* path)
{
    const std::string p(path);
    const size_t slash = p.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

int DeliverText(const std::string& text, char* out, int size)
{
    const size_t n = text.size() < static_cast<size_t>(size - 1) ? text.size() : static_cast<size_t>(size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return static_cast<int>(std::strlen(out));
}

// The lookup behind MyLoadString; found tells whether a file held the key.
int LoadText(const char* key, char* out, int size, char* file, bool escapes, bool& found)
{
    found = false;
    if (!out || size < 1)
        return 0;
    out[0] = 0;
    if (!key)
        key = "";
    const bool explicitFile = file && *file;

    CSmartLock guard(&StringLock());
    std::string raw;
    bool cached = false;
    if (!explicitFile)
    {
        std::int64_t value = 0;
        if (Cache().Find(key, value))
        {
            raw = reinterpret_cast<const char*>(static_cast<std::intptr_t>(value));
            cached = true;
        }
    }
    if (!cached)
    {
        const std::string first = explicitFile ? std::string(file) : std::string(g_stringFile);
        FileLookup lookup = LookUpInFile(first.c_str(), key, raw);
        if (lookup == FileLookup::Missing && g_backupStringFile[0] != 0)
        {
            const std::string second =
                explicitFile ? FolderOf(g_backupStringFile) + FileNameOf(file) : std::string(g_backupStringFile);
            lookup = LookUpInFile(second.c_str(), key, raw);
        }
        if (lookup != FileLookup::Found)
            return DeliverText(key, out, size);
        if (!explicitFile && *key)
        {
            char* keyCopy = strdup(key);
            char* textCopy = strdup(raw.c_str());
            if (!keyCopy || !textCopy ||
                !Cache().AddEntry(keyCopy, static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(textCopy))))
            {
                std::free(keyCopy);
                std::free(textCopy);
            }
        }
    }
    found = true;
    std::string text = escapes ? ApplyEscapes(raw) : raw;
    if (!explicitFile && *key && text.size() > 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return DeliverText(text, out, size);
}

// One key of one section of an ini file, the way the system's profile reader
// gives it: names without case, blanks trimmed, one pair of enclosing quotes removed.
void ReadProfileString(const char* path, const char* section, const char* key, const char* fallback, char* out,
                       unsigned long size)
{
    std::string result = fallback ? fallback : "";
    if (FILE* f = ut::detail::OpenFile(path, "r"))
    {
        char line[4096];
        bool inSection = false;
        auto trim = [](std::string s) {
            const size_t a = s.find_first_not_of(" \t\r\n");
            if (a == std::string::npos)
                return std::string();
            const size_t b = s.find_last_not_of(" \t\r\n");
            return s.substr(a, b - a + 1);
        };
        while (std::fgets(line, sizeof(line), f))
        {
            const std::string text = trim(line);
            if (text.empty() || text[0] == ';')
                continue;
            if (text[0] == '[')
            {
                const size_t close = text.find(']');
                inSection = close != std::string::npos && MbsICmp(trim(text.substr(1, close - 1)).c_str(), section) == 0;
                continue;
            }
            const size_t equals = text.find('=');
            if (!inSection || equals == std::string::npos || MbsICmp(trim(text.substr(0, equals)).c_str(), key) != 0)
                continue;
            std::string value = trim(text.substr(equals + 1));
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            result = value;
            break;
        }
        std::fclose(f);
    }
    pv::CopyBounded(out, size, result);
}
}

void SetLanguage(char* language)
{
    const unsigned codePage = GetCodePageFromLanguage(language);
    g_codePage.store(codePage);
    SetCodePageForFiles(static_cast<int>(codePage));
}

void SetStringFile(char* path) { SetPath(g_stringFile, path); }
void SetLanguageFile(const char* path) { SetPath(g_stringFile, path); }
void SetBackupStringFile(char* path) { SetPath(g_backupStringFile, path); }
void SetLanguageFolderLocation(char* folder) { SetFolder(g_languageFolder, folder); }
void SetMasterLanguageFileFolder(char* folder) { SetFolder(g_masterFolder, folder); }
void OverrideUtilitiesStringFile(char* path) { SetPath(g_utilityStringFile, path); }
char* GetUtilitiesStringFile() { return g_utilityStringFile; }
char* GetStringFile() { return g_stringFile; }
unsigned int GetCurrentCodePage() { return g_codePage.load(); }

bool GetStringFileFromLanguage(char* language, StringFileFields field, char* out, bool defaultOnly)
{
    CDelimitedTextFile table;
    if (!out || !ReadLanguageTable(table))
        return false;
    const auto column = static_cast<unsigned>(field);
    const size_t folderLength = std::strlen(g_languageFolder);
    auto qualifies = [&](unsigned record) {
        const char* file = table.GetField(record, column);
        return file && folderLength + std::strlen(file) < kPathSize;
    };
    int answer = -1;
    int lastDefault = -1;
    for (unsigned r = 0; r < table.NumRecords(); ++r)
    {
        const char* name = table.GetField(r, 0u);
        if (!defaultOnly && language && name && MbsICmp(name, language) == 0 && qualifies(r))
        {
            answer = static_cast<int>(r);
            break;
        }
        const char* mark = table.GetField(r, 1u);
        if (mark && MbsICmp(mark, "Y") == 0)
            lastDefault = static_cast<int>(r);
    }
    if (answer < 0)
    {
        if (lastDefault < 0 || !qualifies(static_cast<unsigned>(lastDefault)))
            return false;
        answer = lastDefault;
    }
    std::snprintf(out, kPathSize, "%s%s", g_languageFolder, table.GetField(static_cast<unsigned>(answer), column));
    return true;
}

int GetNumberOfLanguageStringFiles()
{
    CDelimitedTextFile table;
    return ReadLanguageTable(table) ? static_cast<int>(table.NumRecords()) : 0;
}

bool GetLanguageName(int index, char* out, int size)
{
    CDelimitedTextFile table;
    if (!out || size < 1 || !ReadLanguageTable(table) || index < 0 ||
        static_cast<unsigned>(index) >= table.NumRecords())
        return false;
    const char* name = table.GetField(static_cast<unsigned>(index), 0u);
    pv::CopyBounded(out, static_cast<size_t>(size), name ? name : "");
    return true;
}

unsigned char GetCharsetFromLanguage(char* language)
{
    CDelimitedTextFile table;
    if (!ReadLanguageTable(table))
        return 1;
    const char* field = LanguageField(table, language, 8);
    const long value = field ? std::strtol(field, nullptr, 10) : 0;
    return value < 2 ? 1 : static_cast<unsigned char>(value);
}

unsigned int GetCodePageFromLanguage(char* language)
{
    CDelimitedTextFile table;
    if (!ReadLanguageTable(table))
        return 0;
    const char* field = LanguageField(table, language, 9);
    const unsigned long value = field ? std::strtoul(field, nullptr, 10) : 0;
    return value <= 1 ? 0 : static_cast<unsigned>(value);
}

int MyLoadString(const char* key, char* out, int size, char* file, bool escapes)
{
    bool found = false;
    return LoadText(key, out, size, file, escapes, found);
}

int MyLoadStringW(const char* key, wchar_t* out, int size, char* file, bool escapes)
{
    if (!out || size < 1)
        return 0;
    std::string narrow(static_cast<size_t>(size), '\0');
    const int length = MyLoadString(key, narrow.data(), size, file, escapes);
    narrow.resize(static_cast<size_t>(length));
    const std::wstring wide = pv::Utf16ToWide(pv::ToUtf16(narrow, ut::detail::EffectiveCodePage()));
    const size_t n = wide.size() < static_cast<size_t>(size - 1) ? wide.size() : static_cast<size_t>(size - 1);
    std::wmemcpy(out, wide.data(), n);
    out[n] = 0;
    return length;
}

int MyLoadString_ToInt(const char* key, int defaultValue, char* file, bool escapes)
{
    char text[64];
    bool found = false;
    if (LoadText(key, text, sizeof(text), file, escapes, found) == 0 || !found)
        return defaultValue;
    return static_cast<int>(std::strtol(text, nullptr, 10));
}

double MyLoadString_ToDouble(const char* key, double defaultValue, char* file, bool escapes)
{
    char text[64];
    bool found = false;
    if (LoadText(key, text, sizeof(text), file, escapes, found) == 0 || !found)
        return defaultValue;
    return std::strtod(text, nullptr);
}

int LoadLanguageString(const char* key, char* out, unsigned long size)
{
    if (!key || !out || size == 0)
        return 0;
    ReadProfileString(g_stringFile, "Strings", key, key, out, size);
    return out[0] != 0 ? 1 : 0;
}

int LoadLanguageStringFormatted(const char* key, char* out, unsigned long size)
{
    if (!key || !out || size == 0)
        return 0;
    const int result = LoadLanguageString(key, out, size);
    for (char* p = out; *p; ++p)
    {
        if (p[0] != '\\')
            continue;
        if (p[1] == 'n')
        {
            p[0] = '\r';
            p[1] = '\n';
            ++p;
        }
        else if (p[1] == 't')
        {
            p[0] = '\t';
            std::memmove(p + 1, p + 2, std::strlen(p + 2) + 1);
        }
    }
    return result;
}
