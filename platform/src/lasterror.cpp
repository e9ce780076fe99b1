#include "platform/lasterror.h"

namespace
{
thread_local DWORD tLastError = 0;
}

void SetLastError(DWORD code) { tLastError = code; }
DWORD GetLastError() { return tLastError; }
