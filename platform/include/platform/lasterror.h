// The per-thread last-error value that stream, RIFF and download code report through.
#pragma once

#include "platform/wintypes.h"

void SetLastError(DWORD code);
DWORD GetLastError();
