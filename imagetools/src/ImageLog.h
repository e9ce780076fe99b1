// The image library's route into the process log.
#pragma once

namespace imglog
{
// True when the process log is on.
bool LoggingNow();
// One formatted line into the process log (printf-style, at most 2046 characters).
void LogFmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
}
