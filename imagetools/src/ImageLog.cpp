#include "ImageLog.h"

#include "fileutil/Log.h"

#include <cstdarg>
#include <cstdio>

namespace imglog
{
bool LoggingNow()
{
    return ::LoggingNow() != 0;
}

void LogFmt(const char* format, ...)
{
    char line[2047];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    ::Log(line);
}
}
