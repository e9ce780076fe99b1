#include "Vst2BridgeProtocol.h"

#include <cerrno>
#include <cstdlib>

namespace vst2bridge
{
namespace
{
bool ParseUnsigned(const std::string& s, unsigned long long& v)
{
    if (s.empty() || s[0] < '0' || s[0] > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    v = std::strtoull(s.c_str(), &end, 10);
    return errno == 0 && end && *end == 0;
}

bool ParseSigned(const std::string& s, long long& v)
{
    if (s.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    v = std::strtoll(s.c_str(), &end, 10);
    return errno == 0 && end && *end == 0;
}

bool IsComOption(const std::string& s) { return s.rfind("COM:", 0) == 0; }
} // namespace

std::vector<std::string> CommandLine::ToArguments() const
{
    std::vector<std::string> a{std::to_string(shellId), std::to_string(enginePid), std::to_string(scanFlag)};
    if (logging > 0 && !scanFlag)
    {
        a.push_back("1");
        a.push_back(logName.empty() ? "ShellID" : logName);
        a.push_back(logFolder);
    }
    else
        a.push_back("0");
    if (comModel == 2)
        a.push_back("COM:COINIT_APARTMENTTHREADED");
    else if (comModel == 0)
        a.push_back("COM:COINIT_MULTITHREADED");
    return a;
}

bool CommandLine::Parse(const std::vector<std::string>& args, CommandLine& out)
{
    out = {};
    std::vector<std::string> values;
    bool apartment = false, multi = false;
    for (const auto& a : args)
    {
        if (IsComOption(a))
        {
            apartment = apartment || a == "COM:COINIT_APARTMENTTHREADED";
            multi = multi || a == "COM:COINIT_MULTITHREADED";
        }
        else
            values.push_back(a);
    }
    out.comModel = apartment ? 2 : multi ? 0 : -1;
    if (values.size() < 4)
        return false;
    long long pid = 0, scan = 0, logging = 0;
    if (!ParseUnsigned(values[0], out.shellId) || !ParseSigned(values[1], pid) || !ParseSigned(values[2], scan) ||
        !ParseSigned(values[3], logging))
        return false;
    out.enginePid = pid;
    out.scanFlag = scan > 0 ? 1 : 0;
    out.logging = logging > 0 ? 1 : 0;
    if (values.size() >= 6)
    {
        out.logName = values[4];
        out.logFolder = values[5];
    }
    return true;
}

std::string CommandLine::LogFilePath() const
{
    std::string folder = logFolder;
    if (!folder.empty() && folder.back() == '"')
        folder.back() = '/';
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + logName + "-" + std::to_string(shellId) + "-VST2.txt";
}
} // namespace vst2bridge
