// The process log: one text file per process, one time-stamped line per call.
// Lines look like "07:05:09 [ 42 mils] : text\r\n" and are flushed one by one.
// Every thread may log; lines written before LogInit or after LogDeinit are dropped.
#pragma once

#include "platform/wintypes.h"

#include <ctime>
#include <string>

#if defined(__GNUC__)
#define PV_LOG_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define PV_LOG_PRINTF(fmt, args)
#endif

// Names the log file (it is created, emptied, by the first line) and, when
// installBridge is true, routes JUCE's log lines into it (JucedLogger).
void LogInit(const char* path, bool installBridge);
// Writes one line with a fixed text; an empty or null text writes nothing.
void Log(const char* text);
// Writes one printf-formatted line; messages are cut to 2046 characters.
void LogFmtA(const char* format, ...) PV_LOG_PRINTF(1, 2);
// Writes one line from a UTF-16 format as UTF-16LE; a file that this call creates
// starts with the byte-order mark FF FE. In the format, %s / %ls / %ws take a
// UTF-16 string (const char16_t*), %hs / %S a narrow one, %c a UTF-16 unit and
// %hc a narrow character; numbers take the usual C types. %n is not supported.
void LogFmtW(const char16_t* format, ...);
// Switches logging off (0) or on, with "Turning Logging OFF!" / "Turning Logging ON!".
void LogOn(int on);
int LoggingNow();
// Parks lines in memory instead of the file while on; 0 throws the parked lines away.
void SaveLogStringsInMemory(int on);
int SavingLogStringsInMemory();
// Writes the parked lines (as UTF-8) into the log file; the lines stay parked.
void LogStringsInMemory();
// Writes "time for <what>: <end - start> ms" (unsigned, wrapping difference).
void LogTimeFor(const char* what, DWORD start, DWORD end);
// Writes the memory-use and power lines.
void LogCurrentMemory();
// The path given to LogInit (empty before).
char* GetLogFilePath();
// Copies the file into the "LogBackup" folder beside it, named after the
// current local time (see LogBackupFileName). Failures are ignored.
void CopyLogFileToBackupFolder(const char* path);
// Closes the log, copies it into "LogBackup" and keeps the 10 newest copies there.
void LogDeinit();

// "PLB-" + the local time when formatted with "%b-%d %I_%M_%S.txt" (C locale).
std::string LogBackupFileName(std::time_t when);
