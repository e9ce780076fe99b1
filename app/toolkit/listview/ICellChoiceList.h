// The list of choices a drop-down cell opens under its rectangle. The view
// only needs "show these choices here and tell me the chosen value"; the
// custom drop-down realises it (menus/DropdownChoiceList.h).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

class ICellChoiceList
{
public:
    struct TChoice
    {
        juce::String text;
        std::int64_t value = -1;
        bool separator = false;
        bool current = false;
    };

    virtual ~ICellChoiceList() = default;
    // Shows the choices below the screen rectangle and returns when the list
    // closes: the chosen value, or -1 when nothing was chosen.
    virtual std::int64_t ShowChoices(juce::Component& owner, juce::Rectangle<int> screenArea,
                                      const std::vector<TChoice>& choices, const juce::Font& font) = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
};
