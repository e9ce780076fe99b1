// The engine's crash handling.
//
// A hardware fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP) on a thread that
// installed the engine's translator is handled on that thread's own signal
// stack: a text report (the fault by its exception name, the code bytes at the
// faulting address, the registers and the stack trace with the module of each
// address) goes into "Palaveen10-Tonehub-Crash.dmp" in the log folder (once per
// process, with the engine's crash-dump flag) and into the log, the module is
// kept as the engine's crash module, and the process ends. Nothing is uploaded.
// The log folder is the mix callback's crash folder, else the log file's.
//
// C++ exceptions that reach an engine thread's guard are handed over with
// ReportEngineThreadException:
//
//     try { InstallEngineSETranslator(); return Work(); }
//     catch (...) { ReportEngineThreadException("MixRoutine"); return 0; }
#pragma once

#include "platform/wintypes.h"

// The thrown record of a translated fault.
struct SESE_Exception
{
    DWORD code = 0;            // exception code (0xC0000005 access violation, ...)
    void* address = nullptr;   // faulting instruction
    char modulePath[260] = {}; // module holding the address; empty when unknown
    ULONGLONG moduleOffset = 0; // address minus the module's load address
};

// The signal-level translator: signal number, its siginfo_t and ucontext_t.
using EngineSETranslatorFunction = void (*)(int signal, void* info, void* context);

// Installs the engine's fault handlers (process-wide, once) and gives the
// calling thread its own signal stack; returns the translator this thread had
// before (null the first time). Faults on threads without the translator go
// to whatever handler was installed before the engine's.
EngineSETranslatorFunction InstallEngineSETranslator();

// Writes the report of a fault and ends the process; never returns.
[[noreturn]] void EngineSETranslator(int signal, void* info, void* context);

// Tells the user about a caught crash ("SE_CRASH_Exception_Title" with
// "SE_CRASH_Exception_Body2" for a record, "SE_CRASH_Exception_Body1"
// without), logs the memory state and opens the log folder. The message box
// is shown only where a display and a message loop exist.
void ReportEngineCrash(const SESE_Exception* record);

// The hand-off of an engine thread's guard; call it inside a catch block.
// Logs "*** <threadName>() Fatal Exception 0x%0.8X caught at address
// 0x%0.8X." for an SESE_Exception, "... Fatal Exception {%s} caught." for a
// text exception (std::exception, std::string, const char*) and "... Fatal
// Exception caught." for anything else, then calls ReportEngineCrash (with
// the record, or null). Outside a catch block it does nothing.
void ReportEngineThreadException(const char* threadName);

// The report's name of an exception code ("Access Violation", ...; "Exception
// %x" for codes it does not know). Safe inside a signal handler.
void EngineExceptionName(DWORD code, char* out, int size);

// The exception code of a fault signal, as the report names it.
DWORD EngineExceptionCodeOfSignal(int signal, int signalCode);
