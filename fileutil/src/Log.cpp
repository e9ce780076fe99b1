#include "fileutil/Log.h"

#include "fileutil/CFileObj.h"
#include "fileutil/JucedLogger.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <locale.h>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
namespace plog
{
constexpr size_t kPathSize = 260;
constexpr size_t kNarrowMessageSize = 2048; // at most 2046 characters are kept
constexpr size_t kWideMessageSize = 2048;   // at most 2047 UTF-16 units
constexpr size_t kBackupsKept = 10;

std::atomic<int> gLoggingOn{1};
std::atomic<int> gInitialised{0};
std::atomic<int> gSaving{0};
char gPath[kPathSize] = {};
CFileObj* gFile = nullptr;
JucedLogger* gBridge = nullptr;

// The log lock lives as long as the process: a thread that logs while
// LogDeinit runs must still find it, and then finds the log closed.
std::recursive_mutex& Lock()
{
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

juce::StringArray& MemoryLines()
{
    static juce::StringArray lines;
    return lines;
}

void RemoveBridge()
{
    if (gBridge == nullptr)
        return;
    if (juce::Logger::getCurrentLogger() == gBridge)
        juce::Logger::setCurrentLogger(nullptr);
    delete gBridge;
    gBridge = nullptr;
}

// A bridge still installed when the library is unloaded goes with it.
struct BridgeRemover
{
    ~BridgeRemover() { RemoveBridge(); }
} gBridgeRemover;

struct Stamp
{
    char text[64];
    size_t length;
};

Stamp TimeStamp()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local{};
    localtime_r(&now.tv_sec, &local);
    Stamp s{};
    const int n = std::snprintf(s.text, sizeof(s.text), "%02d:%02d:%02d [%3d mils] : ", local.tm_hour, local.tm_min,
                                local.tm_sec, static_cast<int>(now.tv_nsec / 1000000));
    s.length = n > 0 ? std::min(static_cast<size_t>(n), sizeof(s.text) - 1) : 0;
    return s;
}

int Clamp(size_t n) { return static_cast<int>(std::min<size_t>(n, 0x7FFFFFFF)); }

// Creates (empties) the log file when it is not open yet. Caller holds the lock.
bool EnsureFileOpen(bool wideMark)
{
    if (gFile == nullptr)
        return false;
    if (!gFile->IsOpen() && gFile->Create(gPath) && wideMark)
    {
        static const unsigned char mark[2] = {0xFF, 0xFE};
        gFile->Write(mark, 2);
    }
    return gFile->IsOpen() != 0;
}

// One line: to memory while saving, else three flushed writes. Caller holds the lock.
void EmitNarrow(const Stamp& stamp, const char* text, size_t length)
{
    if (gSaving)
    {
        MemoryLines().add(juce::String::fromUTF8(stamp.text, static_cast<int>(stamp.length)) +
                          juce::String::fromUTF8(text, Clamp(length)) + "\r\n");
        return;
    }
    gFile->SetFlushWriting();
    gFile->Write(stamp.text, static_cast<int>(stamp.length));
    gFile->Write(text, Clamp(length));
    gFile->Write("\r\n", 2);
}

// ---- UTF-16 formatting ----

// The conversions of the wide format, read as the wide printf of the stored
// notation does: %s, %ls and %ws take UTF-16 text, %hs and %S narrow text.
class WideFormatter
{
public:
    WideFormatter(std::u16string& out, size_t limit) : mOut(out), mLimit(limit) {}

    void Run(const char16_t* format, va_list arguments)
    {
        va_list args;
        va_copy(args, arguments);
        const char16_t* p = format;
        while (*p != 0 && !Full())
        {
            if (*p != u'%')
            {
                Put(*p++);
                continue;
            }
            const char16_t* specStart = p++;
            if (*p == u'%')
            {
                Put(u'%');
                ++p;
                continue;
            }
            std::string flags;
            while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0')
                flags += static_cast<char>(*p++);
            int width = -1;
            if (*p == u'*')
            {
                width = va_arg(args, int);
                if (width < 0)
                {
                    flags += '-';
                    width = width == INT32_MIN ? INT32_MAX : -width;
                }
                ++p;
            }
            else
                width = ReadNumber(p);
            int precision = -1;
            if (*p == u'.')
            {
                ++p;
                if (*p == u'*')
                {
                    precision = va_arg(args, int);
                    ++p;
                }
                else
                    precision = std::max(ReadNumber(p), 0);
            }
            // Nothing longer than the message buffer can ever be kept.
            width = std::min(width, static_cast<int>(mLimit));
            precision = std::min(precision, static_cast<int>(mLimit));

            const Length length = ReadLength(p);
            const char16_t conversion = *p;
            if (conversion == 0)
            {
                PutRange(specStart, p);
                break;
            }
            ++p;
            if (!Convert(conversion, length, flags, width, precision, &args))
                PutRange(specStart, p);
        }
        va_end(args);
    }

private:
    enum class Length
    {
        None,
        Char,     // hh
        Short,    // h
        Long,     // l, w
        LongLong, // ll, I64, q
        Int32,    // I32
        SizeT,    // I, z
        IntMax,   // j
        PtrDiff,  // t
        LongDouble
    };

    static int ReadNumber(const char16_t*& p)
    {
        if (*p < u'0' || *p > u'9')
            return -1;
        long long value = 0;
        while (*p >= u'0' && *p <= u'9')
        {
            value = std::min<long long>(value * 10 + (*p - u'0'), INT32_MAX);
            ++p;
        }
        return static_cast<int>(value);
    }

    static Length ReadLength(const char16_t*& p)
    {
        switch (*p)
        {
        case u'h':
            ++p;
            if (*p == u'h')
            {
                ++p;
                return Length::Char;
            }
            return Length::Short;
        case u'l':
            ++p;
            if (*p == u'l')
            {
                ++p;
                return Length::LongLong;
            }
            return Length::Long;
        case u'w':
            ++p;
            return Length::Long;
        case u'q':
            ++p;
            return Length::LongLong;
        case u'L':
            ++p;
            return Length::LongDouble;
        case u'z':
            ++p;
            return Length::SizeT;
        case u'j':
            ++p;
            return Length::IntMax;
        case u't':
            ++p;
            return Length::PtrDiff;
        case u'I':
            if (p[1] == u'6' && p[2] == u'4')
            {
                p += 3;
                return Length::LongLong;
            }
            if (p[1] == u'3' && p[2] == u'2')
            {
                p += 3;
                return Length::Int32;
            }
            ++p;
            return Length::SizeT;
        default:
            return Length::None;
        }
    }

    bool Full() const { return mOut.size() >= mLimit; }

    void Put(char16_t c)
    {
        if (!Full())
            mOut += c;
    }

    void PutRange(const char16_t* from, const char16_t* to)
    {
        for (; from < to; ++from)
            Put(*from);
    }

    void PutText(std::u16string_view text, const std::string& flags, int width, int precision)
    {
        if (precision >= 0 && text.size() > static_cast<size_t>(precision))
            text = text.substr(0, static_cast<size_t>(precision));
        const size_t pad = width > 0 && static_cast<size_t>(width) > text.size() ? width - text.size() : 0;
        const bool left = flags.find('-') != std::string::npos;
        if (!left)
            for (size_t i = 0; i < pad && !Full(); ++i)
                Put(u' ');
        for (char16_t c : text)
            Put(c);
        if (left)
            for (size_t i = 0; i < pad && !Full(); ++i)
                Put(u' ');
    }

    // One number through the narrow printf with the matching C type.
    template <typename T>
    void PutNumber(const std::string& flags, int width, int precision, const char* lengthText, char conversion,
                   T value)
    {
        std::string directive = "%" + flags;
        if (width >= 0)
            directive += std::to_string(width);
        if (precision >= 0)
            directive += "." + std::to_string(precision);
        directive += lengthText;
        directive += conversion;
        char text[4200];
        const int n = std::snprintf(text, sizeof(text), directive.c_str(), value);
        if (n <= 0)
            return;
        const size_t length = std::min(static_cast<size_t>(n), sizeof(text) - 1);
        for (size_t i = 0; i < length; ++i)
            Put(static_cast<char16_t>(static_cast<unsigned char>(text[i])));
    }

    bool Convert(char16_t conversion, Length length, const std::string& flags, int width, int precision,
                 va_list* ap)
    {
        switch (conversion)
        {
        case u'd':
        case u'i':
        {
            const char c = static_cast<char>(conversion);
            switch (length)
            {
            case Length::Long:
                PutNumber(flags, width, precision, "l", c, va_arg(*ap, long));
                break;
            case Length::LongLong:
                PutNumber(flags, width, precision, "ll", c, va_arg(*ap, long long));
                break;
            case Length::SizeT:
            case Length::PtrDiff:
                PutNumber(flags, width, precision, "t", c, va_arg(*ap, std::ptrdiff_t));
                break;
            case Length::IntMax:
                PutNumber(flags, width, precision, "j", c, va_arg(*ap, intmax_t));
                break;
            case Length::Char:
                PutNumber(flags, width, precision, "hh", c, va_arg(*ap, int));
                break;
            case Length::Short:
                PutNumber(flags, width, precision, "h", c, va_arg(*ap, int));
                break;
            default:
                PutNumber(flags, width, precision, "", c, va_arg(*ap, int));
                break;
            }
            return true;
        }
        case u'u':
        case u'o':
        case u'x':
        case u'X':
        {
            const char c = static_cast<char>(conversion);
            switch (length)
            {
            case Length::Long:
                PutNumber(flags, width, precision, "l", c, va_arg(*ap, unsigned long));
                break;
            case Length::LongLong:
                PutNumber(flags, width, precision, "ll", c, va_arg(*ap, unsigned long long));
                break;
            case Length::SizeT:
            case Length::PtrDiff:
                PutNumber(flags, width, precision, "z", c, va_arg(*ap, size_t));
                break;
            case Length::IntMax:
                PutNumber(flags, width, precision, "j", c, va_arg(*ap, uintmax_t));
                break;
            case Length::Char:
                PutNumber(flags, width, precision, "hh", c, va_arg(*ap, unsigned int));
                break;
            case Length::Short:
                PutNumber(flags, width, precision, "h", c, va_arg(*ap, unsigned int));
                break;
            default:
                PutNumber(flags, width, precision, "", c, va_arg(*ap, unsigned int));
                break;
            }
            return true;
        }
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            if (length == Length::LongDouble)
                PutNumber(flags, width, precision, "L", static_cast<char>(conversion), va_arg(*ap, long double));
            else
                PutNumber(flags, width, precision, "", static_cast<char>(conversion), va_arg(*ap, double));
            return true;
        case u'p':
            PutNumber(flags, width, -1, "", 'p', va_arg(*ap, void*));
            return true;
        case u'c':
        case u'C':
        {
            const int value = va_arg(*ap, int);
            const bool narrow = length == Length::Short || (conversion == u'C' && length != Length::Long);
            std::u16string text;
            if (narrow)
            {
                const char byte = static_cast<char>(value);
                text = pv::ToUtf16(std::string_view(&byte, 1));
            }
            else
                text.assign(1, static_cast<char16_t>(value));
            PutText(text, flags, width, -1);
            return true;
        }
        case u's':
        case u'S':
        {
            const bool narrow = length == Length::Short || (conversion == u'S' && length != Length::Long);
            if (narrow)
            {
                const char* text = va_arg(*ap, const char*);
                PutText(text == nullptr ? u"(null)" : pv::ToUtf16(text), flags, width, precision);
            }
            else
            {
                const char16_t* text = va_arg(*ap, const char16_t*);
                if (text == nullptr)
                    PutText(u"(null)", flags, width, precision);
                else
                {
                    // Never read further than the precision allows.
                    size_t n = 0;
                    while ((precision < 0 || n < static_cast<size_t>(precision)) && text[n] != 0)
                        ++n;
                    PutText(std::u16string_view(text, n), flags, width, precision);
                }
            }
            return true;
        }
        case u'n':
            va_arg(*ap, void*); // writing through an argument is not supported
            return true;
        default:
            return false;
        }
    }

    std::u16string& mOut;
    size_t mLimit;
};

// ---- memory and power figures ----

// "Name:   1234 kB" lines of /proc files, in bytes.
unsigned long long FieldBytes(const std::string& text, const char* name)
{
    const std::string key = std::string("\n") + name + ":";
    const std::string padded = "\n" + text;
    const size_t at = padded.find(key);
    if (at == std::string::npos)
        return 0;
    return std::strtoull(padded.c_str() + at + key.size(), nullptr, 10) * 1024ull;
}

std::string ReadSmallFile(const std::string& path)
{
    std::ifstream in(path);
    std::string text, line;
    while (std::getline(in, line))
        text += line + "\n";
    return text;
}

std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

struct PowerStatus
{
    int acLine = 255;      // 0 off, 1 on, 255 unknown
    int batteryFlag = 128; // as the platform's battery flag
};

PowerStatus ReadPowerStatus(const std::string& root)
{
    PowerStatus status;
    bool sawMains = false, mainsOnline = false, sawBattery = false, discharging = false, charging = false;
    int capacity = -1;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root, ec))
    {
        const std::string dir = entry.path().string();
        const std::string type = Trimmed(ReadSmallFile(dir + "/type"));
        if (type == "Mains" || type.rfind("USB", 0) == 0)
        {
            const std::string online = Trimmed(ReadSmallFile(dir + "/online"));
            if (online.empty())
                continue;
            sawMains = true;
            mainsOnline = mainsOnline || online == "1";
        }
        else if (type == "Battery")
        {
            const std::string present = Trimmed(ReadSmallFile(dir + "/present"));
            if (present == "0")
                continue;
            sawBattery = true;
            const std::string state = Trimmed(ReadSmallFile(dir + "/status"));
            discharging = discharging || state == "Discharging";
            charging = charging || state == "Charging";
            const std::string cap = Trimmed(ReadSmallFile(dir + "/capacity"));
            if (!cap.empty())
                capacity = std::atoi(cap.c_str());
        }
    }
    if (sawMains)
        status.acLine = mainsOnline ? 1 : 0;
    else if (sawBattery && discharging)
        status.acLine = 0;
    if (sawBattery)
    {
        if (capacity < 0)
            status.batteryFlag = 255;
        else
        {
            status.batteryFlag = capacity < 5 ? 4 : capacity < 33 ? 2 : capacity > 66 ? 1 : 0;
            if (charging)
                status.batteryFlag |= 8;
        }
    }
    return status;
}

// ---- backups ----

// Birth time when the file system keeps it, else the modification time.
struct Aged
{
    fs::path path;
    std::int64_t born;
    std::int64_t modified;
};

std::int64_t Nanoseconds(const statx_timestamp& t) { return t.tv_sec * 1000000000ll + t.tv_nsec; }

bool AgeOf(const fs::path& path, Aged& out)
{
    struct statx sx{};
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME | STATX_TYPE, &sx) != 0)
        return false;
    if (!S_ISREG(sx.stx_mode))
        return false;
    out.path = path;
    out.modified = Nanoseconds(sx.stx_mtime);
    out.born = (sx.stx_mask & STATX_BTIME) ? Nanoseconds(sx.stx_btime) : out.modified;
    return true;
}

bool IsOwnBackupName(const std::string& name)
{
    return name.size() > 8 && name.compare(0, 4, "PLB-") == 0 && name.compare(name.size() - 4, 4, ".txt") == 0;
}

// Keeps the newest copies of the log in the backup folder; other files stay.
void TrimBackupFolder(const fs::path& folder)
{
    std::vector<Aged> copies;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
    {
        Aged aged;
        if (IsOwnBackupName(entry.path().filename().string()) && AgeOf(entry.path(), aged))
            copies.push_back(aged);
    }
    if (copies.size() <= kBackupsKept)
        return;
    std::sort(copies.begin(), copies.end(), [](const Aged& a, const Aged& b) {
        if (a.born != b.born)
            return a.born > b.born;
        return a.modified > b.modified;
    });
    for (size_t i = kBackupsKept; i < copies.size(); ++i)
        fs::remove(copies[i].path, ec);
}

fs::path BackupFolderFor(const char* logPath)
{
    const fs::path file(pv::ToNativePath(logPath));
    const fs::path parent = file.parent_path();
    return (parent.empty() ? fs::path(".") : parent) / "LogBackup";
}
}
}

void JucedLogger::logMessage(const juce::String& message) { Log(message.toRawUTF8()); }

void LogInit(const char* path, bool installBridge)
{
    using namespace plog;
    if (path == nullptr)
        return;
    const size_t length = std::strlen(path);
    if (length >= kPathSize)
        return; // a path that does not fit is refused: the log stays off
    std::memcpy(gPath, path, length + 1);

    CFileObj* file = new (std::nothrow) CFileObj;
    if (file == nullptr)
        return;
    {
        std::lock_guard<std::recursive_mutex> guard(Lock());
        if (gFile != nullptr)
            DeleteRefObject(&gFile);
        gFile = file;
        gInitialised = 1;
    }

    if (installBridge)
    {
        auto* bridge = new (std::nothrow) JucedLogger;
        if (bridge != nullptr)
        {
            RemoveBridge();
            gBridge = bridge;
            juce::Logger::setCurrentLogger(gBridge);
        }
    }
}

void Log(const char* text)
{
    using namespace plog;
    if (!gLoggingOn && !gSaving)
        return;
    if (!gInitialised || text == nullptr || text[0] == '\0')
        return;
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!gInitialised || !EnsureFileOpen(false))
        return;
    EmitNarrow(TimeStamp(), text, std::strlen(text));
}

void LogFmtA(const char* format, ...)
{
    using namespace plog;
    if (!gLoggingOn && !gSaving)
        return;
    if (!gInitialised || format == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!gInitialised)
        return;
    char message[kNarrowMessageSize];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(message, kNarrowMessageSize - 1, format, args);
    va_end(args);
    if (n < 0)
        message[0] = '\0';
    const Stamp stamp = TimeStamp();
    if ((gLoggingOn || gSaving) && EnsureFileOpen(false))
        EmitNarrow(stamp, message, std::strlen(message));
}

void LogFmtW(const char16_t* format, ...)
{
    using namespace plog;
    if (!gLoggingOn && !gSaving)
        return;
    if (!gInitialised || format == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!gInitialised)
        return;
    std::u16string message;
    va_list args;
    va_start(args, format);
    WideFormatter(message, kWideMessageSize - 1).Run(format, args);
    va_end(args);
    // A cut must not leave half of a surrogate pair at the end.
    if (message.size() >= kWideMessageSize - 1 && !message.empty() && message.back() >= 0xD800 &&
        message.back() <= 0xDBFF)
        message.pop_back();

    const Stamp narrowStamp = TimeStamp();
    const std::u16string stamp = pv::Utf8ToUtf16(std::string_view(narrowStamp.text, narrowStamp.length));
    if (!(gLoggingOn || gSaving) || !EnsureFileOpen(true))
        return;
    if (gSaving)
    {
        MemoryLines().add(juce::String::fromUTF8(pv::Utf16ToUtf8(stamp + message + u"\r\n").c_str()));
        return;
    }
    gFile->SetFlushWriting();
    const std::string stampBytes = pv::Utf16ToLEBytes(stamp);
    const std::string messageBytes = pv::Utf16ToLEBytes(message);
    const std::string endBytes = pv::Utf16ToLEBytes(u"\r\n");
    gFile->Write(stampBytes.data(), Clamp(stampBytes.size()));
    gFile->Write(messageBytes.data(), Clamp(messageBytes.size()));
    gFile->Write(endBytes.data(), Clamp(endBytes.size()));
}

void LogOn(int on)
{
    using namespace plog;
    const int old = gLoggingOn;
    if (old != 0 && on != old)
    {
        Log("Turning Logging OFF!");
        gLoggingOn = on;
        if (on != 0)
            Log("Turning Logging ON!");
        return;
    }
    gLoggingOn = on;
    if (on != old && on != 0)
        Log("Turning Logging ON!");
}

int LoggingNow() { return plog::gLoggingOn; }

void SaveLogStringsInMemory(int on)
{
    using namespace plog;
    gSaving = on;
    if (on == 0)
    {
        // Under the lock: other threads may be appending lines.
        std::lock_guard<std::recursive_mutex> guard(Lock());
        MemoryLines().clear();
    }
}

int SavingLogStringsInMemory() { return plog::gSaving; }

void LogStringsInMemory()
{
    using namespace plog;
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (gFile == nullptr || !gFile->IsOpen())
        return;
    gFile->SetFlushWriting();
    for (const juce::String& line : MemoryLines())
    {
        const char* bytes = line.toRawUTF8();
        gFile->Write(bytes, Clamp(std::strlen(bytes)));
    }
}

void LogTimeFor(const char* what, DWORD start, DWORD end)
{
    using namespace plog;
    if (!gLoggingOn || !gInitialised)
        return;
    char line[272];
    std::snprintf(line, sizeof(line), "time for %s: %u ms", what != nullptr ? what : "",
                  static_cast<unsigned>(static_cast<DWORD>(end - start)));
    Log(line);
}

void LogCurrentMemory()
{
    using namespace plog;
    if (!gLoggingOn || !gInitialised)
        return;
    constexpr double kMegabyte = 1024000.0;
    char line[256];

    const std::string meminfo = ReadSmallFile("/proc/meminfo");
    const unsigned long long total = FieldBytes(meminfo, "MemTotal");
    unsigned long long available = FieldBytes(meminfo, "MemAvailable");
    if (available == 0)
        available = FieldBytes(meminfo, "MemFree");
    const unsigned long long swapTotal = FieldBytes(meminfo, "SwapTotal");
    const unsigned long long swapFree = FieldBytes(meminfo, "SwapFree");
    const int load = total > 0 ? static_cast<int>((total - std::min(available, total)) * 100 / total) : 0;

    std::snprintf(line, sizeof(line), "Mem in use percentage = %d %%", load);
    Log(line);
    std::snprintf(line, sizeof(line), "Free physical : %0.2f MB, Total physical : %0.2f MB", available / kMegabyte,
                  total / kMegabyte);
    Log(line);
    // The page file's counterpart: physical memory and swap together.
    std::snprintf(line, sizeof(line), "Free paging file : %0.2f MB, Total paging file : %0.2f MB",
                  (available + swapFree) / kMegabyte, (total + swapTotal) / kMegabyte);
    Log(line);

    const std::string status = ReadSmallFile("/proc/self/status");
    const unsigned long long virtualSize = FieldBytes(status, "VmSize");
    // The user address space of an x86-64 process: 128 TiB.
    const unsigned long long addressSpace = 1ull << 47;
    std::snprintf(line, sizeof(line), "Free virtual : %0.2f MB, Total virtual : %0.2f MB",
                  (addressSpace - std::min(virtualSize, addressSpace)) / kMegabyte, addressSpace / kMegabyte);
    Log(line);
    if (status.find("\nVmRSS:") != std::string::npos)
    {
        std::snprintf(line, sizeof(line), "Cur Process -> Working Set Size : %0.2f MB",
                      FieldBytes(status, "VmRSS") / kMegabyte);
        Log(line);
    }
    // There are no GDI objects here.
    Log("Cur Process -> GDI Objects In Use: 0");

    const PowerStatus power = ReadPowerStatus("/sys/class/power_supply");
    std::snprintf(line, sizeof(line), "Power: AC (plugged in) = %d", power.acLine);
    Log(line);
    if (power.acLine != 1)
    {
        switch (power.batteryFlag)
        {
        case 1:
            Log("Battery: High");
            break;
        case 2:
            Log("Battery: Low");
            break;
        case 4:
            Log("Battery: Critical");
            break;
        case 8:
            Log("Battery: Charging");
            break;
        case 128:
            Log("Battery: No system battery");
            break;
        default:
            Log("Battery: Unknown status");
            break;
        }
    }
}

char* GetLogFilePath() { return plog::gPath; }

std::string LogBackupFileName(std::time_t when)
{
    using namespace plog;
    struct tm local{};
    localtime_r(&when, &local);
    // Month names as the C locale spells them, whatever locale the program set.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    char name[64];
    const size_t n = cLocale != nullptr ? strftime_l(name, sizeof(name), "%b-%d %I_%M_%S.txt", &local, cLocale)
                                        : std::strftime(name, sizeof(name), "%b-%d %I_%M_%S.txt", &local);
    return "PLB-" + std::string(name, n);
}

void CopyLogFileToBackupFolder(const char* path)
{
    using namespace plog;
    if (path == nullptr || path[0] == '\0')
        return;
    const fs::path source(pv::ToNativePath(path));
    const fs::path folder = BackupFolderFor(path);
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::copy_file(source, folder / LogBackupFileName(std::time(nullptr)), fs::copy_options::overwrite_existing, ec);
}

void LogDeinit()
{
    using namespace plog;
    if (!gInitialised)
        return;
    RemoveBridge();
    {
        std::lock_guard<std::recursive_mutex> guard(Lock());
        gInitialised = 0;
        if (gFile != nullptr)
        {
            if (gFile->IsOpen())
                gFile->Close();
            DeleteRefObject(&gFile);
            gFile = nullptr;
        }
    }
    CopyLogFileToBackupFolder(gPath);
    TrimBackupFolder(BackupFolderFor(gPath));
}
