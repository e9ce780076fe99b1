#include "tonehub/mixer/CrashHandler.h"

#include "fileutil/Log.h"
#include "platform/folders.h"
#include "platform/win32/winuser.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/EngineGlobals.h"
#include "tonehub/mixer/EngineStringFile.h"
#include "tonehub/mixer/SoundEngine.h"
#include "utilities/FileSystemHelpers.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <string>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

namespace
{
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};
constexpr const char* kCrashFileName = "Palaveen10-Tonehub-Crash.dmp";
constexpr size_t kPathBytes = 4096;
constexpr size_t kReportBytes = 5000;   // the report text of the trace
constexpr size_t kTraceRoom = 4000;     // the trace stops growing here
constexpr int kMaxFrames = 64;
constexpr size_t kAltStackBytes = 256 * 1024;

// ---- State shared with the signal handler: plain memory set up beforehand ----

struct sigaction gPrevious[sizeof(kFaultSignals) / sizeof(kFaultSignals[0])];
std::atomic<bool> gHandlersInstalled{false};
std::mutex gInstallLock;

// Two slots of the paths the handler writes to, switched atomically so that
// a handler never reads a half-written path.
struct CrashPaths
{
    char crashFile[kPathBytes];
    char logFile[kPathBytes];
};
CrashPaths gPaths[2];
std::atomic<int> gPathSlot{-1};

std::atomic<pid_t> gTranslatingThread{0};
char gReport[kReportBytes];

// Per thread: the translator installed, and its stack's lowest address (for
// telling a stack overflow). Initial-exec TLS: reading it in a handler never
// allocates.
struct ThreadFaultState
{
    EngineSETranslatorFunction translator;
    std::uintptr_t stackLow;
    std::uintptr_t stackHigh;
};
thread_local ThreadFaultState tFault __attribute__((tls_model("initial-exec"))) = {nullptr, 0, 0};

// Owns the thread's signal stack; released with the thread.
struct AltStackOwner
{
    void* memory = nullptr;
    ~AltStackOwner()
    {
        if (memory == nullptr)
            return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        std::free(memory);
    }
};
thread_local AltStackOwner tAltStack;

// ---- Async-signal-safe text building ----

class TextOut
{
public:
    TextOut(char* buffer, size_t size) : mBuffer(buffer), mSize(size) { mBuffer[0] = 0; }

    void Add(const char* text)
    {
        for (; text != nullptr && *text != 0 && mLength + 1 < mSize; ++text)
            mBuffer[mLength++] = *text;
        mBuffer[mLength] = 0;
    }
    void Hex(std::uint64_t value, int minDigits, bool upper)
    {
        const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        char tmp[17];
        int n = 0;
        do
        {
            tmp[n++] = digits[value & 0xF];
            value >>= 4;
        } while (value != 0 && n < 16);
        while (n < minDigits && n < 16)
            tmp[n++] = '0';
        char out[17];
        for (int i = 0; i < n; ++i)
            out[i] = tmp[n - 1 - i];
        out[n] = 0;
        Add(out);
    }
    void Dec(long long value)
    {
        char tmp[24];
        int n = 0;
        const bool negative = value < 0;
        unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
        do
        {
            tmp[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        if (negative)
            tmp[n++] = '-';
        char out[24];
        for (int i = 0; i < n; ++i)
            out[i] = tmp[n - 1 - i];
        out[n] = 0;
        Add(out);
    }
    size_t Length() const { return mLength; }
    const char* Text() const { return mBuffer; }

private:
    char* mBuffer;
    size_t mSize;
    size_t mLength = 0;
};

void writeAll(int fd, const char* text, size_t length)
{
    while (length > 0)
    {
        const ssize_t n = ::write(fd, text, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

const CrashPaths* currentPaths()
{
    const int slot = gPathSlot.load(std::memory_order_acquire);
    return slot < 0 ? nullptr : &gPaths[slot];
}

// One line appended to the log file, outside the log's own lock (the faulting
// thread may hold it).
void logLineRaw(const char* text)
{
    const CrashPaths* paths = currentPaths();
    if (paths == nullptr || paths->logFile[0] == 0)
        return;
    const int fd = ::open(paths->logFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return;
    writeAll(fd, text, std::strlen(text));
    writeAll(fd, "\r\n", 2);
    ::close(fd);
}

// Copies up to size bytes at address; false when the address cannot be read.
bool readMemory(const void* address, void* out, size_t size)
{
    iovec local{out, size};
    iovec remote{const_cast<void*>(address), size};
    const ssize_t n = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    return n == static_cast<ssize_t>(size);
}

const char* baseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

void copyBounded(char* out, size_t size, const char* text)
{
    size_t i = 0;
    for (; text != nullptr && text[i] != 0 && i + 1 < size; ++i)
        out[i] = text[i];
    out[i] = 0;
}

// ---- Installation (normal thread context) ----

std::string crashFolder()
{
    if (CPCMMixer* mixer = GetCurrentMixer())
        if (MixCallbackClass* callback = mixer->GetMixCallback())
            if (const char* folder = callback->GetCrashFolder(); folder != nullptr && folder[0] != 0)
                return folder;
    const char* log = GetLogFilePath();
    if (log != nullptr && log[0] != 0)
    {
        std::string folder(log);
        const size_t slash = folder.find_last_of("/\\");
        if (slash != std::string::npos)
            return folder.substr(0, slash + 1);
    }
    const std::string data = pv::UserDataFolder();
    return data.empty() ? std::string() : data + "/logs/";
}

void refreshPaths()
{
    std::lock_guard<std::mutex> guard(gInstallLock);
    std::string folder = crashFolder();
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    const int next = gPathSlot.load(std::memory_order_relaxed) == 0 ? 1 : 0;
    CrashPaths& slot = gPaths[next];
    const std::string crashFile = folder.empty() ? std::string() : folder + kCrashFileName;
    copyBounded(slot.crashFile, sizeof(slot.crashFile), crashFile.size() < kPathBytes ? crashFile.c_str() : "");
    const char* log = GetLogFilePath();
    copyBounded(slot.logFile, sizeof(slot.logFile), log != nullptr && std::strlen(log) < kPathBytes ? log : "");
    gPathSlot.store(next, std::memory_order_release);
}

void chainToPrevious(int signal, siginfo_t* info, void* context)
{
    for (size_t i = 0; i < sizeof(kFaultSignals) / sizeof(kFaultSignals[0]); ++i)
    {
        if (kFaultSignals[i] != signal)
            continue;
        const struct sigaction& before = gPrevious[i];
        if ((before.sa_flags & SA_SIGINFO) != 0 && before.sa_sigaction != nullptr)
        {
            before.sa_sigaction(signal, info, context);
            return;
        }
        if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN && before.sa_handler != nullptr)
        {
            before.sa_handler(signal);
            return;
        }
    }
    // Default action: returning re-runs the faulting instruction and ends the
    // process; a signal sent by a process is raised again.
    struct sigaction fallback{};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    if (info == nullptr || info->si_code <= 0)
        raise(signal);
}

void engineFaultHandler(int signal, siginfo_t* info, void* context)
{
    if (tFault.translator != nullptr)
        tFault.translator(signal, info, context);
    else
        chainToPrevious(signal, info, context);
}

void installProcessHandlers()
{
    std::lock_guard<std::mutex> guard(gInstallLock);
    if (gHandlersInstalled.load())
        return;
    // The unwinder loads its helper library on first use: do that now, not in a handler.
    void* frames[4];
    backtrace(frames, 4);
    for (size_t i = 0; i < sizeof(kFaultSignals) / sizeof(kFaultSignals[0]); ++i)
    {
        struct sigaction action{};
        action.sa_sigaction = engineFaultHandler;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(kFaultSignals[i], &action, &gPrevious[i]);
    }
    gHandlersInstalled.store(true);
}

void giveThreadSignalStack()
{
    stack_t current{};
    const bool haveStack = sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0 &&
                           current.ss_size >= 64 * 1024;
    // A stack the thread already has (a sanitizer's, say) serves as well.
    if (tAltStack.memory == nullptr && !haveStack)
    {
        void* memory = std::malloc(kAltStackBytes);
        if (memory == nullptr)
            return;
        stack_t stack{};
        stack.ss_sp = memory;
        stack.ss_size = kAltStackBytes;
        if (sigaltstack(&stack, nullptr) != 0)
        {
            std::free(memory);
            return;
        }
        tAltStack.memory = memory;
    }
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0)
    {
        void* low = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attributes, &low, &size) == 0)
        {
            tFault.stackLow = reinterpret_cast<std::uintptr_t>(low);
            tFault.stackHigh = tFault.stackLow + size;
        }
        pthread_attr_destroy(&attributes);
    }
}

// ---- The report ----

// The trace of the faulting thread, starting at the faulting instruction.
void appendStackTrace(TextOut& text, std::uintptr_t pc)
{
    text.Add("Stack Trace:\r\n");
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    int first = -1;
    for (int i = 0; i < count; ++i)
        if (reinterpret_cast<std::uintptr_t>(frames[i]) == pc)
        {
            first = i;
            break;
        }
    // Without the faulting frame in the walk (a signal sent by a process),
    // the faulting address leads and the whole walk follows.
    void* listed[kMaxFrames + 1];
    int listedCount = 0;
    if (first < 0)
    {
        listed[listedCount++] = reinterpret_cast<void*>(pc);
        first = 0;
    }
    for (int i = first; i < count; ++i)
        listed[listedCount++] = frames[i];

    for (int i = 0; i < listedCount; ++i)
    {
        if (text.Length() > kTraceRoom)
        {
            text.Add("No more room for trace\r\n");
            break;
        }
        const auto address = reinterpret_cast<std::uintptr_t>(listed[i]);
        text.Hex(address, 16, false);
        text.Add(":");
        Dl_info where{};
        // Return addresses point after the call: look up the call itself.
        const void* lookup = i == 0 ? listed[i] : reinterpret_cast<void*>(address - 1);
        if (dladdr(lookup, &where) != 0 && where.dli_fbase != nullptr)
        {
            if (where.dli_fname != nullptr && where.dli_fname[0] != 0)
            {
                text.Add(" ");
                text.Add(baseName(where.dli_fname));
            }
            if (where.dli_sname != nullptr)
            {
                text.Add(" ");
                text.Add(where.dli_sname);
                text.Add("() + 0x");
                text.Hex(address - reinterpret_cast<std::uintptr_t>(where.dli_saddr), 1, false);
                text.Add("\r\n");
            }
            else
            {
                text.Add(": 0x");
                text.Hex(address - reinterpret_cast<std::uintptr_t>(where.dli_fbase), 1, false);
                text.Add("\r\n");
            }
        }
        else
        {
            text.Add("\n");
        }
    }
}

void appendRegisters(TextOut& text, const ucontext_t* uc)
{
    text.Add("\r\nRegisters:\r\n");
#if defined(__x86_64__)
    const struct
    {
        const char* name;
        int index;
    } registers[] = {{"Rax", REG_RAX}, {"Rbx", REG_RBX}, {"Rcx", REG_RCX}, {"Rdx", REG_RDX},
                     {"Rsi", REG_RSI}, {"Rdi", REG_RDI}, {"Rsp", REG_RSP}, {"Rbp", REG_RBP}};
    for (const auto& r : registers)
    {
        const auto value = uc != nullptr ? static_cast<std::uint64_t>(uc->uc_mcontext.gregs[r.index]) : 0;
        text.Add(r.name);
        text.Add(":");
        text.Hex(value, 16, false);
        text.Add(r.index == REG_RBP ? "\r\n\r\n" : "\r\n");
    }
#else
    (void)uc;
    text.Add("\r\n");
#endif
}

std::uintptr_t faultingInstruction(const ucontext_t* uc, const siginfo_t* info)
{
#if defined(__x86_64__)
    if (uc != nullptr)
        return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#else
    (void)uc;
#endif
    return info != nullptr ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0;
}

[[noreturn]] void endProcess(int signal)
{
    struct sigaction fallback{};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal);
    _exit(128 + signal);
}

// Replaces the first %s of a translated text by the module path and the first
// integer conversion by the offset; every other conversion is dropped, so the
// string file cannot make the report read arguments that are not there.
std::string formatCrashBody(const char* pattern, const char* module, ULONGLONG offset)
{
    std::string out;
    bool moduleUsed = false;
    bool offsetUsed = false;
    for (const char* p = pattern; *p != 0; ++p)
    {
        if (*p != '%')
        {
            out += *p;
            continue;
        }
        if (p[1] == '%')
        {
            out += '%';
            ++p;
            continue;
        }
        const char* q = p + 1;
        while (*q != 0 && std::strchr("-+ #0123456789.lhIqjzt", *q) != nullptr)
            ++q;
        if (*q == 0)
            break;
        char number[32];
        switch (*q)
        {
        case 's':
        case 'S':
            if (!moduleUsed)
                out += module;
            moduleUsed = true;
            break;
        case 'x':
        case 'X':
        case 'p':
            if (!offsetUsed)
            {
                std::snprintf(number, sizeof(number), *q == 'X' ? "%llX" : "%llx",
                              static_cast<unsigned long long>(offset));
                out += number;
            }
            offsetUsed = true;
            break;
        case 'd':
        case 'i':
        case 'u':
            if (!offsetUsed)
            {
                std::snprintf(number, sizeof(number), "%llu", static_cast<unsigned long long>(offset));
                out += number;
            }
            offsetUsed = true;
            break;
        default:
            break;
        }
        p = q;
    }
    return out;
}

} // namespace

void EngineExceptionName(DWORD code, char* out, int size)
{
    if (out == nullptr || size <= 0)
        return;
    static const struct
    {
        DWORD code;
        const char* name;
    } kNames[] = {
        {0x80000001u, "Guard Page"},
        {0x80000002u, "Datatype Misalignment"},
        {0x80000003u, "Breakpoint"},
        {0x80000004u, "Single Step"},
        {0xC0000005u, "Access Violation"},
        {0xC0000006u, "In Page Error"},
        {0xC0000008u, "Invalid Handle"},
        {0xC000001Du, "Illegal Instruction"},
        {0xC0000025u, "Noncontinuable Exception"},
        {0xC0000026u, "Invalid Disposition"},
        {0xC000008Cu, "Array Bounds Exceeded"},
        {0xC000008Du, "Flt Denormal Operand"},
        {0xC000008Eu, "Flt Divide By ZERO"},
        {0xC000008Fu, "Flt Inexact Result"},
        {0xC0000090u, "Flt Invalid Operation"},
        {0xC0000091u, "Flt Overflow"},
        {0xC0000092u, "Flt Stack Check"},
        {0xC0000093u, "Flt Underflow"},
        {0xC0000094u, "Int Divide By Zero"},
        {0xC0000095u, "Int Overflow"},
        {0xC0000096u, "Priv Instruction"},
        {0xC00000FDu, "Stack Overflow"},
    };
    TextOut text(out, static_cast<size_t>(size));
    for (const auto& entry : kNames)
        if (entry.code == code)
        {
            text.Add(entry.name);
            return;
        }
    text.Add("Exception ");
    text.Hex(code, 1, false);
}

DWORD EngineExceptionCodeOfSignal(int signal, int signalCode)
{
    switch (signal)
    {
    case SIGSEGV:
        return 0xC0000005u;
    case SIGBUS:
        return signalCode == BUS_ADRALN ? 0x80000002u : 0xC0000006u;
    case SIGFPE:
        switch (signalCode)
        {
        case FPE_INTDIV: return 0xC0000094u;
        case FPE_INTOVF: return 0xC0000095u;
        case FPE_FLTDIV: return 0xC000008Eu;
        case FPE_FLTOVF: return 0xC0000091u;
        case FPE_FLTUND: return 0xC0000093u;
        case FPE_FLTRES: return 0xC000008Fu;
        case FPE_FLTINV: return 0xC0000090u;
        case FPE_FLTSUB: return 0xC000008Cu;
        default: return 0xC0000090u;
        }
    case SIGILL:
        return (signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG) ? 0xC0000096u : 0xC000001Du;
    case SIGTRAP:
        return signalCode == TRAP_TRACE ? 0x80000004u : 0x80000003u;
    default:
        return 0xE0000000u | static_cast<DWORD>(signal & 0xFF);
    }
}

EngineSETranslatorFunction InstallEngineSETranslator()
{
    installProcessHandlers();
    refreshPaths();
    giveThreadSignalStack();
    const EngineSETranslatorFunction previous = tFault.translator;
    tFault.translator = EngineSETranslator;
    return previous;
}

void EngineSETranslator(int signal, void* infoPointer, void* contextPointer)
{
    const auto* info = static_cast<const siginfo_t*>(infoPointer);
    const auto* uc = static_cast<const ucontext_t*>(contextPointer);
    const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));

    // A fault inside the report ends the process without one; a second thread
    // that faults meanwhile waits for the first to end it.
    pid_t expected = 0;
    if (!gTranslatingThread.compare_exchange_strong(expected, self))
    {
        if (expected == self)
            endProcess(signal);
        for (;;)
            pause();
    }
    // Whatever hangs below (a lock held by the faulting code), the process ends.
    struct sigaction alarmDefault{};
    alarmDefault.sa_handler = SIG_DFL;
    sigemptyset(&alarmDefault.sa_mask);
    sigaction(SIGALRM, &alarmDefault, nullptr);
    alarm(10);

    const std::uintptr_t pc = faultingInstruction(uc, info);
    const std::uintptr_t faultAddress = info != nullptr ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0;
    DWORD code = EngineExceptionCodeOfSignal(signal, info != nullptr ? info->si_code : 0);
    // A fault just below the thread's stack is the stack running out.
    if (signal == SIGSEGV && tFault.stackLow != 0 && faultAddress + 65536 >= tFault.stackLow &&
        faultAddress < tFault.stackLow + 65536)
        code = 0xC00000FDu;

    // The module of the faulting address.
    char line[1024];
    Dl_info where{};
    std::uintptr_t moduleBase = 0;
    if (dladdr(reinterpret_cast<void*>(pc), &where) != 0 && where.dli_fname != nullptr)
    {
        moduleBase = reinterpret_cast<std::uintptr_t>(where.dli_fbase);
        SetCrashModuleFullPath(where.dli_fname);
        SetCrashModule(baseName(where.dli_fname));
        TextOut moduleLine(line, sizeof(line));
        moduleLine.Add("Exception in module ");
        moduleLine.Add(where.dli_fname);
        moduleLine.Add(" (loaded at 0x");
        moduleLine.Hex(moduleBase, 8, true);
        moduleLine.Add(") at location 0x");
        moduleLine.Hex(pc - moduleBase, 8, true);
        moduleLine.Add(", line number 0x");
        moduleLine.Hex(pc - moduleBase - 4096, 8, true);
        logLineRaw(line);
    }

    // The report text: the fault, the code bytes, the registers, the trace.
    TextOut text(gReport, sizeof(gReport));
    char name[64];
    EngineExceptionName(code, name, sizeof(name));
    text.Add(name);
    text.Add(" at ");
    text.Hex(pc, 16, false);
    text.Add(":");
    for (int i = 0; i < 12; ++i)
    {
        unsigned char byte = 0;
        if (!readMemory(reinterpret_cast<const void*>(pc + static_cast<std::uintptr_t>(i)), &byte, 1))
        {
            text.Add(" Invalid Address");
            break;
        }
        text.Add(" ");
        text.Hex(byte, 2, false);
    }
    text.Add("\r\n");
    appendRegisters(text, uc);
    appendStackTrace(text, pc);

    // The crash file, once per process.
    const CrashPaths* paths = currentPaths();
    const bool firstReport = !HasCrashDumpFileBeenWritten();
    SetCrashDumpFileWritten();
    if (firstReport && paths != nullptr && paths->crashFile[0] != 0)
    {
        const int fd = ::open(paths->crashFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0)
        {
            TextOut dumpLine(line, sizeof(line));
            dumpLine.Add("Writing dump file: ");
            dumpLine.Add(paths->crashFile);
            logLineRaw(line);

            TextOut header(line, sizeof(line));
            header.Add("Tonehub crash report\r\nProcess ");
            header.Dec(getpid());
            header.Add(", thread ");
            header.Dec(self);
            header.Add(", signal ");
            header.Dec(signal);
            header.Add(" (code ");
            header.Dec(info != nullptr ? info->si_code : 0);
            header.Add("), exception code 0x");
            header.Hex(code, 8, true);
            header.Add(", fault address 0x");
            header.Hex(faultAddress, 16, false);
            header.Add("\r\nModule: ");
            header.Add(moduleBase != 0 && where.dli_fname != nullptr ? where.dli_fname : "(unknown)");
            if (moduleBase != 0)
            {
                header.Add(" + 0x");
                header.Hex(pc - moduleBase, 1, false);
            }
            header.Add("\r\n\r\n");
            writeAll(fd, header.Text(), header.Length());
            writeAll(fd, text.Text(), text.Length());
            ::close(fd);
        }
    }
    writeAll(STDERR_FILENO, text.Text(), text.Length());
    logLineRaw(text.Text());
    endProcess(signal);
}

void ReportEngineCrash(const SESE_Exception* record)
{
    char caption[512] = {};
    SndEngLoadString("SE_CRASH_Exception_Title", caption, sizeof(caption));
    char body[2048] = {};
    std::string message;
    if (record != nullptr)
    {
        SndEngLoadString("SE_CRASH_Exception_Body2", body, sizeof(body));
        char module[261];
        copyBounded(module, sizeof(module), record->modulePath);
        message = formatCrashBody(body, module, record->moduleOffset);
    }
    else
    {
        SndEngLoadString("SE_CRASH_Exception_Body1", body, sizeof(body));
        message = body;
    }
    LogFmtA("%s: %s", caption, message.c_str());
    const bool windows = EngineCanShowWindows();
    if (windows)
        MessageBoxA(nullptr, message.c_str(), caption, MB_OK | MB_ICONSTOP);
    LogCurrentMemory();
    if (windows)
        OpenContainingFolder(GetLogFilePath(), nullptr);
}

void ReportEngineThreadException(const char* threadName)
{
    const std::exception_ptr caught = std::current_exception();
    if (!caught)
        return;
    const char* name = threadName != nullptr ? threadName : "";
    try
    {
        std::rethrow_exception(caught);
    }
    catch (const SESE_Exception& e)
    {
        LogFmtA("*** %s() Fatal Exception 0x%.8X caught at address 0x%.8llX.", name, static_cast<unsigned>(e.code),
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(e.address)));
        const SESE_Exception copy = e;
        ReportEngineCrash(&copy);
    }
    catch (const std::exception& e)
    {
        LogFmtA("*** %s() Fatal Exception {%s} caught.", name, e.what());
        ReportEngineCrash(nullptr);
    }
    catch (const std::string& e)
    {
        LogFmtA("*** %s() Fatal Exception {%s} caught.", name, e.c_str());
        ReportEngineCrash(nullptr);
    }
    catch (const char* e)
    {
        LogFmtA("*** %s() Fatal Exception {%s} caught.", name, e != nullptr ? e : "");
        ReportEngineCrash(nullptr);
    }
    catch (...)
    {
        LogFmtA("*** %s() Fatal Exception caught.", name);
        ReportEngineCrash(nullptr);
    }
}
