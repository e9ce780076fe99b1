#include "listview/ICellChoiceList.h"

std::int64_t PopupMenuChoiceList::ShowChoices(juce::Component& owner, juce::Rectangle<int> screenArea,
                                              const std::vector<TChoice>& choices, const juce::Font& font)
{
    juce::PopupMenu menu;
    // Menu ids start at 1; the index of a choice is its id - 1.
    for (size_t i = 0; i < choices.size(); ++i)
    {
        const TChoice& c = choices[i];
        if (c.separator)
            menu.addSeparator();
        else
            menu.addItem(static_cast<int>(i) + 1, c.text, true, c.current);
    }
    juce::ignoreUnused(font, owner);
    m_open = true;
    const int id = menu.showMenu(juce::PopupMenu::Options()
                                     .withTargetScreenArea(screenArea)
                                     .withMinimumWidth(screenArea.getWidth())
                                     .withParentComponent(nullptr));
    m_open = false;
    if (id < 1 || id > static_cast<int>(choices.size()))
        return -1;
    return choices[static_cast<size_t>(id - 1)].value;
}

void PopupMenuChoiceList::Close()
{
    if (m_open)
        juce::PopupMenu::dismissAllActiveMenus();
}
