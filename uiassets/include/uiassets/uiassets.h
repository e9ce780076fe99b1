// The GUI resource library: dialog templates, bitmaps and cursors that the
// main program and the video library load by number (UiAssetsIds.h).
#pragma once

#include "platform/wintypes.h"

// The library's module handle, for FindResource, LoadImageA, DialogBoxParamA
// and the other resource functions. Never null once the library is loaded.
HINSTANCE GUIResourceInstance();
