#include "menus/DropdownChoiceList.h"

#include "menus/CVyoCustomDropdown.h"

namespace
{
class CustomDropdownChoiceList : public ICellChoiceList
{
public:
    explicit CustomDropdownChoiceList(const juce::String& element) : m_element(element) {}

    std::int64_t ShowChoices(juce::Component& owner, juce::Rectangle<int> screenArea,
                              const std::vector<TChoice>& choices, const juce::Font& font) override
    {
        TDropdownStyle style(m_element.toRawUTF8());
        for (juce::Font& f : style.fonts)
            f = font;
        const auto local = owner.getLocalArea(nullptr, screenArea);
        style.anchorComponent = &owner;
        style.anchorRect = {local.getX(), local.getY(), local.getRight() - 1, local.getBottom() - 1};
        m_dropdown.RemoveAllItems();
        m_dropdown.ApplyStyle(style);
        for (const TChoice& choice : choices)
        {
            if (choice.separator)
                m_dropdown.AddSeparator(choice.value);
            else
                m_dropdown.AddItemText(choice.text, choice.value, kDropdownItem, -1, -1, choice.current, true);
        }
        return m_dropdown.ShowDropdown();
    }
    bool IsOpen() const override { return m_dropdown.IsOpen(); }
    void Close() override { m_dropdown.CloseDropdown(true); }

private:
    juce::String m_element;
    CVyoCustomDropdown m_dropdown;
};
}

std::unique_ptr<ICellChoiceList> MakeCustomDropdownChoiceList(const juce::String& skinElement)
{
    return std::make_unique<CustomDropdownChoiceList>(skinElement);
}
