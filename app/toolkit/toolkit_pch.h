// Precompiled for every source of the toolkit library.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
