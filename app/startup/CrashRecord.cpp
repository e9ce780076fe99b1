#include "CrashRecord.h"

#include <juce_core/juce_core.h>

namespace pvcrash
{
const char* SessionRecordText(SessionRecord record)
{
    switch (record)
    {
    case SessionRecord::Running:
        return "crashed = 1\nbacked up logs = 0\n";
    case SessionRecord::CrashHandled:
        return "crashed = 1\nbacked up logs = 1\n";
    case SessionRecord::CleanExit:
    default:
        return "crashed = 0\nbacked up logs = 1\n";
    }
}

std::string SessionRecordPath(const std::string& userDataFolder)
{
    return juce::File(userDataFolder).getChildFile("lastSession.txt").getFullPathName().toStdString();
}

bool WriteSessionRecord(const std::string& userDataFolder, SessionRecord record)
{
    return juce::File(SessionRecordPath(userDataFolder))
        .replaceWithText(SessionRecordText(record), false, false, "\r\n");
}

bool RecordAsksForLogCopy(const std::string& content)
{
    return content.find("crashed = 1") != std::string::npos &&
           content.find("backed up logs = 0") != std::string::npos;
}

bool RecordSaysCrashed(const std::string& content) { return content.find("crashed = 1") != std::string::npos; }

std::string ReadSessionRecord(const std::string& userDataFolder)
{
    const juce::File file(SessionRecordPath(userDataFolder));
    return file.existsAsFile() ? file.loadFileAsString().toStdString() : std::string();
}
}
