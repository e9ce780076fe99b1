// Reading of the fixed-width 24-character timestamp texts of the plug-in lists.
#pragma once

#include "platform/wintypes.h"

// Fills year to milliseconds of time from "YYYYY-MM-DD hh:mm:ss.mmm" (the
// separators are not read); false, time unchanged, when the text is not 24
// characters long or a field is not numeric. The day of the week is kept.
bool ParseTimestamp(SYSTEMTIME* time, const char* text);
