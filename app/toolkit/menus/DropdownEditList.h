// The list of the drop-down edit control (GuiEditDrop) shown by the custom
// drop-down. UseCustomDropdownForEditDrops() installs it as the edit
// controls' list factory (start-up calls it once).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/GuiEditDrop.h"

void UseCustomDropdownForEditDrops();
std::unique_ptr<GuiDropdownList> MakeCustomDropdownList(GuiEditDrop& owner);
