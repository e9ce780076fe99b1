// Handle and record types that the image library's signatures carry (device
// contexts, DIB sections, palettes, fonts, windows): the window layer's.
#pragma once

#include "platform/win32/wingdi.h"
