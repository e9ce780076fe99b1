// What the system asks about the machine: processor clock rate, the system
// version code and text, and whether desktop themes are in use.
#pragma once

// The processor's nominal clock rate in MHz; 0 when it cannot be read.
int CPUSpeed();
// The version code: 8 here (a system that is none of the listed Windows
// versions; codes 0 to 13 name those). The description (kernel name, release
// and machine, at most 127 bytes) is appended to what the buffer holds.
int GetWindowsSystemVersion(char* description);
bool OSIsNativeUnicode();
// False only when the visual-effects setting "VisualFXSetting" (registry,
// HKEY_CURRENT_USER) asks for best performance (2).
bool SystemUsesXPThemes();
// There is no composition interface to ask here: false.
bool SystemUsesAeroThemes();
