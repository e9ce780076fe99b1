// The crash record "lastSession.txt" in the user data folder: whether the
// previous run ended cleanly and whether its log was saved. Written whole, CR
// LF line ends, no byte-order mark.
#pragma once

#include <string>

namespace pvcrash
{
enum class SessionRecord
{
    Running,      // written at every start; stays when the process dies
    CrashHandled, // written by the crash handler
    CleanExit,    // written at a clean exit
};

const char* SessionRecordText(SessionRecord record);
std::string SessionRecordPath(const std::string& userDataFolder);
bool WriteSessionRecord(const std::string& userDataFolder, SessionRecord record);

// Only a record holding both "crashed = 1" and "backed up logs = 0" makes
// the next start save the old log.
bool RecordAsksForLogCopy(const std::string& content);
bool RecordSaysCrashed(const std::string& content);
// The record's content; empty when there is none.
std::string ReadSessionRecord(const std::string& userDataFolder);
}
