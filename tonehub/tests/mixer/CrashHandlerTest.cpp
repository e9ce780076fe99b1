#include "tonehub/mixer/CrashHandler.h"

#include "fileutil/Log.h"
#include "tonehub/mixer/EngineStringFile.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
std::string nameOf(DWORD code)
{
    char text[64];
    EngineExceptionName(code, text, sizeof(text));
    return text;
}

// An isolated home with its logs folder, where a crashing child writes its
// log and its report.
struct CrashFolders
{
    pvtest::IsolatedHome home;
    const std::string logs = home.path() + "/logs";
    const std::string logFile = logs + "/Palaveen10-Log.txt";
    const std::string report = logs + "/Palaveen10-Tonehub-Crash.dmp";
    CrashFolders() { std::filesystem::create_directories(logs); }
};

// Runs body in a child process and returns its wait status; a child that
// has not ended after 60 s is killed (and reported as such).
template <typename Body>
int inChild(Body body)
{
    const pid_t child = fork();
    if (child == 0)
    {
        body();
        _exit(0);
    }
    int status = 0;
    for (int waited = 0; waited < 6000; ++waited)
    {
        if (waitpid(child, &status, WNOHANG) == child)
            return status;
        usleep(10000);
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    ADD_FAILURE() << "the child process hung";
    return status;
}

volatile std::uintptr_t gBadAddress = 16;

__attribute__((noinline)) void writeThroughBadPointer()
{
    *reinterpret_cast<volatile int*>(gBadAddress) = 1;
}
volatile bool gDeeper = true;

__attribute__((noinline)) int recurseForever(int depth)
{
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    return (gDeeper ? recurseForever(depth + 1) : 0) + frame[0];
}
} // namespace

TEST(CrashHandler, ExceptionCodesAreNamedAsTheReportNamesThem)
{
    EXPECT_EQ(nameOf(0xC0000005u), "Access Violation");
    EXPECT_EQ(nameOf(0xC00000FDu), "Stack Overflow");
    EXPECT_EQ(nameOf(0xC0000094u), "Int Divide By Zero");
    EXPECT_EQ(nameOf(0xC000008Eu), "Flt Divide By ZERO");
    EXPECT_EQ(nameOf(0x80000003u), "Breakpoint");
    EXPECT_EQ(nameOf(0xE06D7363u), "Exception e06d7363"); // unknown: lower-case hexadecimal

    const struct
    {
        int signal;
        int code;
        DWORD expected;
    } signals[] = {
        {SIGSEGV, SEGV_MAPERR, 0xC0000005u}, {SIGSEGV, SEGV_ACCERR, 0xC0000005u},
        {SIGBUS, BUS_ADRALN, 0x80000002u},   {SIGBUS, BUS_ADRERR, 0xC0000006u},
        {SIGFPE, FPE_INTDIV, 0xC0000094u},   {SIGFPE, FPE_INTOVF, 0xC0000095u},
        {SIGFPE, FPE_FLTDIV, 0xC000008Eu},   {SIGFPE, FPE_FLTINV, 0xC0000090u},
        {SIGILL, ILL_ILLOPC, 0xC000001Du},   {SIGILL, ILL_PRVOPC, 0xC0000096u},
        {SIGTRAP, TRAP_BRKPT, 0x80000003u},  {SIGTRAP, TRAP_TRACE, 0x80000004u},
    };
    for (const auto& s : signals)
        EXPECT_EQ(EngineExceptionCodeOfSignal(s.signal, s.code), s.expected) << s.signal << "/" << s.code;
}

TEST(CrashHandler, AFaultOnAnEngineThreadWritesTheReportAndEndsTheProcess)
{
    CrashFolders crash;

    const int status = inChild([&] {
        LogInit(crash.logFile.c_str(), false);
        Log("before the fault");
        std::thread worker([] {
            InstallEngineSETranslator();
            writeThroughBadPointer();
        });
        worker.join();
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "the process must end by the fault";
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    const std::string text = pvtest::readFile(crash.report);
    ASSERT_FALSE(text.empty()) << "no report at " << crash.report;
    EXPECT_NE(text.find("Access Violation at "), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nRegisters:\r\nRax:"), std::string::npos) << text;
    EXPECT_NE(text.find("Rsp:"), std::string::npos);
    EXPECT_NE(text.find("Rbp:"), std::string::npos);
    EXPECT_NE(text.find("Stack Trace:\r\n"), std::string::npos);
    EXPECT_NE(text.find("tonehub_tests"), std::string::npos) << "the module of the faulting code: " << text;
    EXPECT_NE(text.find("0xC0000005"), std::string::npos);

    const std::string log = pvtest::readFile(crash.logFile);
    EXPECT_NE(log.find("before the fault"), std::string::npos);
    EXPECT_NE(log.find("Exception in module "), std::string::npos) << log;
    EXPECT_NE(log.find("Writing dump file: " + crash.report), std::string::npos) << log;
    EXPECT_NE(log.find("Access Violation at "), std::string::npos);
}

TEST(CrashHandler, AStackOverflowIsReportedFromTheSignalStack)
{
    CrashFolders crash;

    const int status = inChild([&] {
        LogInit(crash.logFile.c_str(), false);
        std::thread worker([] {
            InstallEngineSETranslator();
            recurseForever(0);
        });
        worker.join();
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const std::string text = pvtest::readFile(crash.report);
    EXPECT_NE(text.find("Stack Overflow at "), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("0xC00000FD"), std::string::npos);
}

TEST(CrashHandler, AFaultOnAThreadWithoutTheTranslatorKeepsTheEarlierHandling)
{
    CrashFolders crash;

    const std::string errors = crash.logs + "/stderr.txt";
    const int status = inChild([&] {
        // The earlier handling is the default one, also where a sanitizer had its own.
        std::signal(SIGSEGV, SIG_DFL);
        LogInit(crash.logFile.c_str(), false);
        if (std::freopen(errors.c_str(), "w", stderr) == nullptr)
            _exit(3);
        std::thread([] { InstallEngineSETranslator(); }).join();
        writeThroughBadPointer(); // this thread never installed it
    });
#if defined(__SANITIZE_ADDRESS__)
    // The earlier handler is AddressSanitizer's: it reports the fault and exits.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(pvtest::readFile(errors).find("ERROR: AddressSanitizer: SEGV"), std::string::npos)
        << pvtest::readFile(errors);
#else
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
#endif
    EXPECT_FALSE(std::filesystem::exists(crash.report));
}

TEST(CrashHandler, ThreadGuardsLogWhatTheyCaught)
{
    pvtest::IsolatedHome home;
    // Where a display is up the report shows a message box and opens the log folder.
    pvtest::NoDisplay noDisplay;
    pvtest::TempDir logs;
    LogInit(logs.file("engine.log").c_str(), false);
    // The body's conversions come from a file: only the module and the offset are filled in.
    const std::string strings = logs.file("tonehub-strings.ini");
    pvtest::writeFile(strings, "SE_CRASH_Exception_Title = Engine crash\n"
                               "SE_CRASH_Exception_Body2 = In %s at 0x%x (%s %d %n 100%%)\n");
    SetEngineStringFilePath(strings.c_str());

    try
    {
        SESE_Exception record;
        record.code = 0xC0000005u;
        record.address = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x1234ABCD));
        std::strcpy(record.modulePath, "/usr/lib/libplug.so");
        record.moduleOffset = 0x2F0;
        throw record;
    }
    catch (...)
    {
        ReportEngineThreadException("RenderThreadWorker2");
    }
    try
    {
        throw std::runtime_error("disk full");
    }
    catch (...)
    {
        ReportEngineThreadException("RecordWriteThread");
    }
    try
    {
        throw 42;
    }
    catch (...)
    {
        ReportEngineThreadException("MixRoutine");
    }
    ReportEngineThreadException("NotInACatch");
    LogDeinit();

    const std::string log = pvtest::readFile(logs.file("engine.log"));
    EXPECT_NE(log.find("*** RenderThreadWorker2() Fatal Exception 0xC0000005 caught at address 0x1234ABCD."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("*** RecordWriteThread() Fatal Exception {disk full} caught."), std::string::npos) << log;
    EXPECT_NE(log.find("*** MixRoutine() Fatal Exception caught."), std::string::npos) << log;
    EXPECT_EQ(log.find("NotInACatch"), std::string::npos);
    EXPECT_NE(log.find("Engine crash: In /usr/lib/libplug.so at 0x2f0 (   100%)"), std::string::npos) << log;
    // A key the file lacks is shown as itself.
    EXPECT_NE(log.find("Engine crash: SE_CRASH_Exception_Body1"), std::string::npos) << log;
    SetEngineStringFilePath(nullptr);
}
