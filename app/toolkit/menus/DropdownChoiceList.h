// The choices of a list view's drop-down cell shown by the custom drop-down.
#pragma once

#include "listview/ICellChoiceList.h"

#include <memory>

// A list of choices on one custom drop-down made from the skin element (the
// look record's drop-down element).
std::unique_ptr<ICellChoiceList> MakeCustomDropdownChoiceList(const juce::String& skinElement);
