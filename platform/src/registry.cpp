// The registry store. Each hive is one text file in <config>/registry/:
//
//   PVREG 1 <token>
//   key \                   (the root key)
//   key \SOFTWARE\Orvendale
//   val Name 4 01000000
//   end <keys> <values>
//
// Names are %XX-escaped so that they hold no spaces or line breaks ("@" is the
// default value's empty name); data is hex ("-" when empty). The token changes
// with every write, so a process reads the file again only when another one
// replaced it. Writers hold an flock on "<hive>.lock" around read-modify-write
// and replace the file by renaming a fully written temporary file.
#include "platform/registry.h"

#include "platform/folders.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace
{
namespace reg
{
constexpr int kHiveCount = 2;
const char* const kHiveNames[kHiveCount] = {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};
const char* const kMagic = "PVREG 1 ";
constexpr std::uint32_t kHandleMagic = 0x52454B59; // "REKY"

struct Value
{
    std::string name; // as first set
    DWORD type = REG_NONE;
    std::string data;
};

struct Node
{
    std::string name;                   // as created
    std::map<std::string, Node> children; // by folded name: case-insensitive order
    std::vector<Value> values;          // in the order first set
};

struct Hive
{
    std::string file;  // the file the cache was read from
    std::string token; // its token; empty when there was no file
    bool loaded = false;
    Node root;
};

struct KeyHandle
{
    std::uint32_t magic = kHandleMagic;
    int hive = 0;
    std::vector<std::string> path; // folded names below the root
    REGSAM access = 0;
};

std::mutex gMutex;
Hive gHives[kHiveCount];
std::unordered_set<KeyHandle*> gHandles;

std::string Fold(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

Value* FindValue(Node& node, std::string_view name)
{
    const std::string folded = Fold(name);
    for (Value& v : node.values)
        if (Fold(v.name) == folded)
            return &v;
    return nullptr;
}

Node* FindNode(Node& root, const std::vector<std::string>& path)
{
    Node* node = &root;
    for (const std::string& part : path)
    {
        auto it = node->children.find(part);
        if (it == node->children.end())
            return nullptr;
        node = &it->second;
    }
    return node;
}

void Report(const std::string& message) { juce::Logger::writeToLog(juce::String::fromUTF8(message.c_str())); }

// ---- text form ----

bool NeedsEscape(unsigned char c) { return c <= 0x20 || c == 0x7F || c == '%' || c == '@' || c == '\\'; }

std::string Escape(std::string_view name)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name)
    {
        if (NeedsEscape(c))
        {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
        else
            out += static_cast<char>(c);
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool Unescape(std::string_view text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
        {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return false;
        const int hi = HexDigit(text[i + 1]);
        const int lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

std::string ToHex(const std::string& data)
{
    if (data.empty())
        return "-";
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (unsigned char c : data)
    {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

bool FromHex(std::string_view text, std::string& out)
{
    out.clear();
    if (text == "-")
        return true;
    if (text.empty() || text.size() % 2 != 0)
        return false;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2)
    {
        const int hi = HexDigit(text[i]);
        const int lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

void WriteNode(const Node& node, const std::string& path, std::string& out, size_t& keys, size_t& values)
{
    out += "key ";
    out += path.empty() ? std::string("\\") : path;
    out += '\n';
    ++keys;
    for (const Value& v : node.values)
    {
        out += "val ";
        out += v.name.empty() ? std::string("@") : Escape(v.name);
        out += ' ';
        out += std::to_string(v.type);
        out += ' ';
        out += ToHex(v.data);
        out += '\n';
        ++values;
    }
    for (const auto& [folded, child] : node.children)
        WriteNode(child, path + "\\" + Escape(child.name), out, keys, values);
}

std::string Serialise(const Node& root, const std::string& token)
{
    std::string out = kMagic + token + "\n";
    size_t keys = 0, values = 0;
    WriteNode(root, std::string(), out, keys, values);
    out += "end " + std::to_string(keys) + " " + std::to_string(values) + "\n";
    return out;
}

std::vector<std::string_view> SplitWords(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t start = 0;
    while (start <= line.size())
    {
        const size_t space = line.find(' ', start);
        const size_t end = space == std::string_view::npos ? line.size() : space;
        words.push_back(line.substr(start, end - start));
        if (space == std::string_view::npos)
            break;
        start = space + 1;
    }
    return words;
}

bool ParseDecimal(std::string_view text, std::uint64_t limit, std::uint64_t& out)
{
    if (text.empty() || text.size() > 20)
        return false;
    out = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        out = out * 10 + static_cast<std::uint64_t>(c - '0');
        if (out > limit)
            return false;
    }
    return true;
}

// Reads the whole text form; false for anything out of shape (also a file cut short).
bool Parse(const std::string& text, Node& root, std::string& token)
{
    root = Node{};
    const size_t magicLen = std::strlen(kMagic);
    if (text.compare(0, magicLen, kMagic) != 0)
        return false;
    size_t pos = text.find('\n');
    if (pos == std::string::npos)
        return false;
    token = text.substr(magicLen, pos - magicLen);
    if (token.empty() || token.size() > 64 || token.find(' ') != std::string::npos)
        return false;
    ++pos;

    Node* current = nullptr;
    std::uint64_t keys = 0, values = 0;
    std::string name, data;
    while (pos < text.size())
    {
        const size_t eol = text.find('\n', pos);
        if (eol == std::string::npos)
            return false; // a last line without its end: cut short
        const std::string_view line(text.data() + pos, eol - pos);
        pos = eol + 1;
        const std::vector<std::string_view> w = SplitWords(line);
        if (w[0] == "key" && w.size() == 2)
        {
            const std::string_view path = w[1];
            if (path.empty() || path[0] != '\\')
                return false;
            current = &root;
            if (path.size() > 1)
            {
                size_t start = 1;
                for (;;)
                {
                    const size_t sep = path.find('\\', start);
                    const std::string_view part =
                        path.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start);
                    if (part.empty() || !Unescape(part, name) || name.empty() || name.size() > kRegMaxKeyNameLength)
                        return false;
                    Node& child = current->children[Fold(name)];
                    if (child.name.empty())
                        child.name = name;
                    current = &child;
                    if (sep == std::string_view::npos)
                        break;
                    start = sep + 1;
                }
            }
            ++keys;
        }
        else if (w[0] == "val" && w.size() == 4)
        {
            std::uint64_t type = 0;
            if (current == nullptr || !ParseDecimal(w[2], 0xFFFFFFFFu, type) || !FromHex(w[3], data))
                return false;
            if (w[1] == "@")
                name.clear();
            else if (!Unescape(w[1], name) || name.empty() || name.size() > kRegMaxValueNameLength)
                return false;
            if (Value* existing = FindValue(*current, name))
            {
                existing->type = static_cast<DWORD>(type);
                existing->data = data;
            }
            else
                current->values.push_back(Value{name, static_cast<DWORD>(type), data});
            ++values;
        }
        else if (w[0] == "end" && w.size() == 3)
        {
            std::uint64_t k = 0, v = 0;
            if (!ParseDecimal(w[1], UINT64_MAX / 10, k) || !ParseDecimal(w[2], UINT64_MAX / 10, v))
                return false;
            return k == keys && v == values && pos == text.size();
        }
        else
            return false;
    }
    return false; // no end line
}

// ---- files ----

std::string HiveFile(int hive)
{
    const std::string config = pv::UserConfigFolder();
    if (config.empty())
        return {};
    return config + "/registry/" + kHiveNames[hive] + ".hive";
}

// A fresh random token for every write. Drawn from the kernel each time, so
// that forked processes never repeat each other's tokens.
std::string NewToken()
{
    std::uint64_t value = 0;
    if (getrandom(&value, sizeof(value), 0) != static_cast<ssize_t>(sizeof(value)))
    {
        static std::atomic<std::uint64_t> counter{0};
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        value = (static_cast<std::uint64_t>(now.tv_sec) << 32) ^ static_cast<std::uint64_t>(now.tv_nsec) ^
                (static_cast<std::uint64_t>(getpid()) << 48) ^ ++counter;
    }
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(value));
    return text;
}

bool ReadAll(int fd, std::string& out)
{
    out.clear();
    char buffer[65536];
    for (;;)
    {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out.append(buffer, static_cast<size_t>(n));
    }
}

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Holds the hive's lock file for the object's lifetime. The file is opened
// anew each time, so that no other process (not even a forked child) shares
// the open file the lock belongs to.
class FileLock
{
public:
    explicit FileLock(const std::string& hiveFile)
    {
        if (hiveFile.empty())
            return;
        const std::string folder = hiveFile.substr(0, hiveFile.rfind('/'));
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return;
        mFd = ::open((hiveFile + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (mFd < 0)
            return;
        while (::flock(mFd, LOCK_EX) != 0)
        {
            if (errno != EINTR)
            {
                ::close(mFd);
                mFd = -1;
                return;
            }
        }
    }
    ~FileLock()
    {
        if (mFd >= 0)
        {
            ::flock(mFd, LOCK_UN);
            ::close(mFd);
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return mFd >= 0; }

private:
    int mFd = -1;
};

// Moves a damaged hive file aside (under the hive lock) so that it is kept for
// inspection and the hive starts empty.
void SetAside(const std::string& file, const struct stat& damaged, bool lockHeld)
{
    std::unique_ptr<FileLock> lock;
    if (!lockHeld)
        lock = std::make_unique<FileLock>(file);
    struct stat now{};
    if (::stat(file.c_str(), &now) != 0 || now.st_dev != damaged.st_dev || now.st_ino != damaged.st_ino)
        return; // already replaced by another process
    char stamp[32];
    const std::time_t t = std::time(nullptr);
    struct tm local{};
    localtime_r(&t, &local);
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
    const std::string aside = file + ".damaged-" + stamp + "-" + std::to_string(getpid());
    if (::rename(file.c_str(), aside.c_str()) == 0)
        Report("Registry: the file " + file + " is damaged; it was moved to " + aside +
               " and its keys start empty.");
    else
        Report("Registry: the file " + file + " is damaged and could not be moved aside (" +
               std::strerror(errno) + "); its keys start empty.");
}

// Brings the cache of a hive up to date with its file. Returns false when the
// per-user folder cannot be found or the file cannot be read (then nothing may
// be written over it).
bool Refresh(int hive, bool lockHeld)
{
    Hive& h = gHives[hive];
    const std::string file = HiveFile(hive);
    if (file.empty())
    {
        h = Hive{};
        return false;
    }
    if (file != h.file)
        h = Hive{file, {}, false, {}};

    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
    {
        if (errno != ENOENT)
        {
            h.loaded = false; // there but unreadable: never written over
            return false;
        }
        if (!h.loaded || !h.token.empty())
            h = Hive{file, {}, true, {}};
        return true;
    }

    // Compare the token in the header first; a whole read only when it changed.
    char head[96];
    ssize_t n;
    do
        n = ::pread(fd, head, sizeof(head), 0);
    while (n < 0 && errno == EINTR);
    const std::string_view headView(head, n > 0 ? static_cast<size_t>(n) : 0);
    const size_t eol = headView.find('\n');
    const size_t magicLen = std::strlen(kMagic);
    if (h.loaded && eol != std::string_view::npos && headView.substr(0, magicLen) == kMagic &&
        headView.substr(magicLen, eol - magicLen) == h.token)
    {
        ::close(fd);
        return true;
    }

    std::string text;
    struct stat st{};
    const bool read = ::fstat(fd, &st) == 0 && ReadAll(fd, text);
    ::close(fd);
    if (!read)
    {
        h.loaded = false;
        return false;
    }
    Node root;
    std::string token;
    if (Parse(text, root, token))
    {
        h.root = std::move(root);
        h.token = token;
        h.loaded = true;
        return true;
    }
    SetAside(file, st, lockHeld);
    h = Hive{file, {}, true, {}};
    return true;
}

// Read-modify-write of a hive under its lock file. change returns the result
// code and sets modified when the tree changed and must be written.
LONG Modify(int hive, const std::function<LONG(Node& root, bool& modified)>& change)
{
    const std::string file = HiveFile(hive);
    FileLock lock(file);
    if (!lock.held())
        return static_cast<LONG>(ERROR_REGISTRY_IO_FAILED);
    if (!Refresh(hive, true))
        return static_cast<LONG>(ERROR_REGISTRY_IO_FAILED);
    Hive& h = gHives[hive];
    bool modified = false;
    const LONG result = change(h.root, modified);
    if (result != static_cast<LONG>(ERROR_SUCCESS) || !modified)
        return result;

    const std::string token = NewToken();
    const std::string text = Serialise(h.root, token);
    const std::string temp = file + ".tmp";
    bool ok = false;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0)
    {
        ok = WriteAll(fd, text) && ::fdatasync(fd) == 0;
        ok = (::close(fd) == 0) && ok;
        ok = ok && ::rename(temp.c_str(), file.c_str()) == 0;
        if (!ok)
            ::unlink(temp.c_str());
    }
    if (!ok)
    {
        h.loaded = false; // the change did not reach the file: read it again next time
        return static_cast<LONG>(ERROR_REGISTRY_IO_FAILED);
    }
    h.token = token;
    return static_cast<LONG>(ERROR_SUCCESS);
}

// ---- handles ----

struct Target
{
    int hive = 0;
    std::vector<std::string> path;
    REGSAM access = 0;
};

bool Resolve(HKEY key, Target& out)
{
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE)
    {
        out.hive = key == HKEY_CURRENT_USER ? 0 : 1;
        out.path.clear();
        out.access = KEY_ALL_ACCESS;
        return true;
    }
    if (key == HKEY_CLASSES_ROOT)
    {
        out.hive = 1;
        out.path = {"SOFTWARE", "Classes"};
        out.access = KEY_ALL_ACCESS;
        return true;
    }
    auto* handle = reinterpret_cast<KeyHandle*>(key);
    if (gHandles.count(handle) == 0 || handle->magic != kHandleMagic)
        return false;
    out.hive = handle->hive;
    out.path = handle->path;
    out.access = handle->access;
    return true;
}

// Splits "a\b\c" into folded names; empty elements (doubled or trailing
// backslashes) are skipped, a leading backslash is refused.
LONG SplitPath(LPCSTR subKey, std::vector<std::string>& folded, std::vector<std::string>& names)
{
    folded.clear();
    names.clear();
    if (subKey == nullptr || subKey[0] == '\0')
        return static_cast<LONG>(ERROR_SUCCESS);
    if (subKey[0] == '\\')
        return static_cast<LONG>(ERROR_BAD_PATHNAME);
    std::string_view rest(subKey);
    while (!rest.empty())
    {
        const size_t sep = rest.find('\\');
        const std::string_view part = rest.substr(0, sep);
        if (!part.empty())
        {
            if (part.size() > kRegMaxKeyNameLength)
                return static_cast<LONG>(ERROR_INVALID_PARAMETER);
            names.emplace_back(part);
            folded.push_back(Fold(part));
        }
        if (sep == std::string_view::npos)
            break;
        rest.remove_prefix(sep + 1);
    }
    return static_cast<LONG>(ERROR_SUCCESS);
}

REGSAM EffectiveAccess(REGSAM desired)
{
    if (desired & MAXIMUM_ALLOWED)
        return KEY_ALL_ACCESS;
    return desired & ~(KEY_WOW64_64KEY | KEY_WOW64_32KEY);
}

HKEY NewHandle(int hive, std::vector<std::string> path, REGSAM access)
{
    auto* handle = new KeyHandle;
    handle->hive = hive;
    handle->path = std::move(path);
    handle->access = EffectiveAccess(access);
    gHandles.insert(handle);
    return reinterpret_cast<HKEY>(handle);
}

LONG Code(DWORD code) { return static_cast<LONG>(code); }

// Copies a name into a caller buffer of *length bytes (terminator included).
LONG CopyName(const std::string& name, LPSTR out, LPDWORD length)
{
    if (name.size() + 1 > *length)
        return Code(ERROR_MORE_DATA);
    std::memcpy(out, name.data(), name.size());
    out[name.size()] = '\0';
    *length = static_cast<DWORD>(name.size());
    return Code(ERROR_SUCCESS);
}

// Type and data of a value as RegQueryValueExA hands them out.
LONG CopyData(const Value& v, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    if (type != nullptr)
        *type = v.type;
    if (dataSize == nullptr)
        return Code(ERROR_SUCCESS);
    const DWORD size = static_cast<DWORD>(v.data.size());
    if (data != nullptr)
    {
        if (*dataSize < size)
        {
            *dataSize = size;
            return Code(ERROR_MORE_DATA);
        }
        std::memcpy(data, v.data.data(), size);
    }
    *dataSize = size;
    return Code(ERROR_SUCCESS);
}

// Runs a read-only look at the node a handle stands for.
LONG WithNode(HKEY key, REGSAM needed, const std::function<LONG(Node&)>& look)
{
    Target t;
    if (!Resolve(key, t))
        return Code(ERROR_INVALID_HANDLE);
    if ((t.access & needed) != needed)
        return Code(ERROR_ACCESS_DENIED);
    if (!Refresh(t.hive, false))
        return Code(ERROR_FILE_NOT_FOUND);
    Node* node = FindNode(gHives[t.hive].root, t.path);
    if (node == nullptr)
        return Code(ERROR_KEY_DELETED);
    return look(*node);
}
}
}

LONG RegCreateKeyExA(HKEY hKey, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM samDesired,
                     const SECURITY_ATTRIBUTES* security, PHKEY result, LPDWORD disposition)
{
    using namespace reg;
    // Keys below the classes root live in the machine's "SOFTWARE\Classes", made on demand.
    std::string classesKey;
    if (hKey == HKEY_CLASSES_ROOT)
    {
        classesKey = std::string("SOFTWARE\\Classes") + (subKey != nullptr && *subKey != '\0' ? "\\" : "") +
                     (subKey != nullptr ? subKey : "");
        hKey = HKEY_LOCAL_MACHINE;
        subKey = classesKey.c_str();
    }
    if (result == nullptr)
        return Code(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    if (options != REG_OPTION_NON_VOLATILE)
        return Code(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> guard(gMutex);
    Target t;
    if (!Resolve(hKey, t))
        return Code(ERROR_INVALID_HANDLE);
    std::vector<std::string> folded, names;
    if (const LONG r = SplitPath(subKey, folded, names); r != Code(ERROR_SUCCESS))
        return r;
    std::vector<std::string> full = t.path;
    full.insert(full.end(), folded.begin(), folded.end());

    // Most calls open a key that exists: no write, no lock file.
    if (!Refresh(t.hive, false))
        return Code(ERROR_REGISTRY_IO_FAILED);
    if (FindNode(gHives[t.hive].root, t.path) == nullptr)
        return Code(ERROR_KEY_DELETED);
    bool created = false;
    if (FindNode(gHives[t.hive].root, full) == nullptr)
    {
        if ((t.access & KEY_CREATE_SUB_KEY) == 0)
            return Code(ERROR_ACCESS_DENIED);
        const LONG r = Modify(t.hive, [&](Node& root, bool& modified) {
            Node* node = FindNode(root, t.path);
            if (node == nullptr)
                return Code(ERROR_KEY_DELETED);
            for (size_t i = 0; i < folded.size(); ++i)
            {
                Node& child = node->children[folded[i]];
                if (child.name.empty())
                {
                    child.name = names[i];
                    modified = true;
                }
                node = &child;
            }
            created = modified;
            return Code(ERROR_SUCCESS);
        });
        if (r != Code(ERROR_SUCCESS))
            return r;
    }
    *result = NewHandle(t.hive, std::move(full), samDesired);
    if (disposition != nullptr)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return Code(ERROR_SUCCESS);
}

LONG RegOpenKeyExA(HKEY hKey, LPCSTR subKey, DWORD options, REGSAM samDesired, PHKEY result)
{
    using namespace reg;
    // Keys below the classes root live in the machine's "SOFTWARE\Classes", made on demand.
    std::string classesKey;
    if (hKey == HKEY_CLASSES_ROOT)
    {
        classesKey = std::string("SOFTWARE\\Classes") + (subKey != nullptr && *subKey != '\0' ? "\\" : "") +
                     (subKey != nullptr ? subKey : "");
        hKey = HKEY_LOCAL_MACHINE;
        subKey = classesKey.c_str();
    }
    if (result == nullptr)
        return Code(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    std::lock_guard<std::mutex> guard(gMutex);
    Target t;
    if (!Resolve(hKey, t))
        return Code(ERROR_INVALID_HANDLE);
    std::vector<std::string> folded, names;
    if (const LONG r = SplitPath(subKey, folded, names); r != Code(ERROR_SUCCESS))
        return r;
    std::vector<std::string> full = t.path;
    full.insert(full.end(), folded.begin(), folded.end());
    if (!Refresh(t.hive, false))
        return Code(ERROR_FILE_NOT_FOUND);
    if (FindNode(gHives[t.hive].root, t.path) == nullptr)
        return Code(ERROR_KEY_DELETED);
    if (FindNode(gHives[t.hive].root, full) == nullptr)
        return Code(ERROR_FILE_NOT_FOUND);
    *result = NewHandle(t.hive, std::move(full), samDesired);
    return Code(ERROR_SUCCESS);
}

LONG RegCloseKey(HKEY hKey)
{
    using namespace reg;
    if (hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CLASSES_ROOT)
        return Code(ERROR_SUCCESS);
    std::lock_guard<std::mutex> guard(gMutex);
    auto* handle = reinterpret_cast<KeyHandle*>(hKey);
    auto it = gHandles.find(handle);
    if (it == gHandles.end())
        return Code(ERROR_INVALID_HANDLE);
    gHandles.erase(it);
    handle->magic = 0;
    delete handle;
    return Code(ERROR_SUCCESS);
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    using namespace reg;
    if (data != nullptr && dataSize == nullptr)
        return Code(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> guard(gMutex);
    return WithNode(hKey, KEY_QUERY_VALUE, [&](Node& node) {
        const Value* v = FindValue(node, valueName == nullptr ? "" : valueName);
        if (v == nullptr)
            return Code(ERROR_FILE_NOT_FOUND);
        return CopyData(*v, type, data, dataSize);
    });
}

LONG RegSetValueExA(HKEY hKey, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize)
{
    using namespace reg;
    if (data == nullptr && dataSize != 0)
        return Code(ERROR_INVALID_PARAMETER);
    const std::string name = valueName == nullptr ? std::string() : std::string(valueName);
    if (name.size() > kRegMaxValueNameLength)
        return Code(ERROR_INVALID_PARAMETER);
    const std::string bytes(reinterpret_cast<const char*>(data), data == nullptr ? 0 : dataSize);
    std::lock_guard<std::mutex> guard(gMutex);
    Target t;
    if (!Resolve(hKey, t))
        return Code(ERROR_INVALID_HANDLE);
    if ((t.access & KEY_SET_VALUE) == 0)
        return Code(ERROR_ACCESS_DENIED);
    return Modify(t.hive, [&](Node& root, bool& modified) {
        Node* node = FindNode(root, t.path);
        if (node == nullptr)
            return Code(ERROR_KEY_DELETED);
        if (Value* v = FindValue(*node, name))
        {
            modified = v->type != type || v->data != bytes;
            v->type = type;
            v->data = bytes;
        }
        else
        {
            node->values.push_back(Value{name, type, bytes});
            modified = true;
        }
        return Code(ERROR_SUCCESS);
    });
}

LONG RegDeleteValueA(HKEY hKey, LPCSTR valueName)
{
    using namespace reg;
    const std::string folded = Fold(valueName == nullptr ? "" : valueName);
    std::lock_guard<std::mutex> guard(gMutex);
    Target t;
    if (!Resolve(hKey, t))
        return Code(ERROR_INVALID_HANDLE);
    if ((t.access & KEY_SET_VALUE) == 0)
        return Code(ERROR_ACCESS_DENIED);
    return Modify(t.hive, [&](Node& root, bool& modified) {
        Node* node = FindNode(root, t.path);
        if (node == nullptr)
            return Code(ERROR_KEY_DELETED);
        auto it = std::find_if(node->values.begin(), node->values.end(),
                               [&](const Value& v) { return Fold(v.name) == folded; });
        if (it == node->values.end())
            return Code(ERROR_FILE_NOT_FOUND);
        node->values.erase(it);
        modified = true;
        return Code(ERROR_SUCCESS);
    });
}

LONG RegDeleteKeyA(HKEY hKey, LPCSTR subKey)
{
    using namespace reg;
    if (subKey == nullptr)
        return Code(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> guard(gMutex);
    Target t;
    if (!Resolve(hKey, t))
        return Code(ERROR_INVALID_HANDLE);
    std::vector<std::string> folded, names;
    if (const LONG r = SplitPath(subKey, folded, names); r != Code(ERROR_SUCCESS))
        return r;
    std::vector<std::string> full = t.path;
    full.insert(full.end(), folded.begin(), folded.end());
    if (full.empty())
        return Code(ERROR_ACCESS_DENIED); // a root key cannot be deleted
    return Modify(t.hive, [&](Node& root, bool& modified) {
        if (FindNode(root, t.path) == nullptr)
            return Code(ERROR_KEY_DELETED);
        const std::vector<std::string> parentPath(full.begin(), full.end() - 1);
        Node* parent = FindNode(root, parentPath);
        if (parent == nullptr)
            return Code(ERROR_FILE_NOT_FOUND);
        auto it = parent->children.find(full.back());
        if (it == parent->children.end())
            return Code(ERROR_FILE_NOT_FOUND);
        if (!it->second.children.empty())
            return Code(ERROR_ACCESS_DENIED);
        parent->children.erase(it);
        modified = true;
        return Code(ERROR_SUCCESS);
    });
}

LONG RegEnumKeyExA(HKEY hKey, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved, LPSTR keyClass,
                   LPDWORD classLength, FILETIME* lastWriteTime)
{
    using namespace reg;
    if (name == nullptr || nameLength == nullptr)
        return Code(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> guard(gMutex);
    return WithNode(hKey, KEY_ENUMERATE_SUB_KEYS, [&](Node& node) {
        if (index >= node.children.size())
            return Code(ERROR_NO_MORE_ITEMS);
        const Node& child = std::next(node.children.begin(), static_cast<std::ptrdiff_t>(index))->second;
        const LONG r = CopyName(child.name, name, nameLength);
        if (r != Code(ERROR_SUCCESS))
            return r;
        if (keyClass != nullptr && classLength != nullptr && *classLength > 0)
            keyClass[0] = '\0';
        if (classLength != nullptr)
            *classLength = 0;
        if (lastWriteTime != nullptr)
            *lastWriteTime = FILETIME{0, 0};
        return Code(ERROR_SUCCESS);
    });
}

LONG RegEnumValueA(HKEY hKey, DWORD index, LPSTR valueName, LPDWORD valueNameLength, LPDWORD reserved, LPDWORD type,
                   LPBYTE data, LPDWORD dataSize)
{
    using namespace reg;
    if (valueName == nullptr || valueNameLength == nullptr || (data != nullptr && dataSize == nullptr))
        return Code(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> guard(gMutex);
    return WithNode(hKey, KEY_QUERY_VALUE, [&](Node& node) {
        if (index >= node.values.size())
            return Code(ERROR_NO_MORE_ITEMS);
        const Value& v = node.values[index];
        const LONG r = CopyName(v.name, valueName, valueNameLength);
        if (r != Code(ERROR_SUCCESS))
            return r;
        return CopyData(v, type, data, dataSize);
    });
}

namespace pv
{
std::string RegistryHiveFile(HKEY root)
{
    using namespace reg;
    if (root == HKEY_CURRENT_USER)
        return reg::HiveFile(0);
    if (root == HKEY_LOCAL_MACHINE)
        return reg::HiveFile(1);
    return {};
}
}
