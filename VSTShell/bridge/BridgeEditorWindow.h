// The plug-in's editor in the bridge: an X11 window of the bridge placed
// inside the engine's editor window, which the plug-in opens its editor in.
#pragma once

#include "tonehub/plugins/VstAbi.h"

#include <cstdint>

namespace bridge
{
// effEditOpen with the engine's window (an X11 window id) as parent; the
// plug-in's answer, 0 when there is no display or the parent is not a window.
std::intptr_t OpenEditorWindow(vst2::AEffect* effect, std::int32_t index, std::intptr_t value, float opt,
                               std::uint32_t engineWindow);
// After effEditClose: the bridge's window goes.
void CloseEditorWindow();
// audioMasterSizeWindow: the window takes the plug-in's new size.
void ResizeEditorWindow(int width, int height);
} // namespace bridge
