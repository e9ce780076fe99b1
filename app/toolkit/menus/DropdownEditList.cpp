#include "menus/DropdownEditList.h"

#include "menus/CVyoCustomDropdown.h"

namespace
{
class CustomDropdownList : public GuiDropdownList
{
public:
    explicit CustomDropdownList(GuiEditDrop& owner) : m_owner(owner)
    {
        TDropdownStyle style("mdgeneric-drop");
        style.anchorComponent = &owner;
        style.positionComponent = &owner;
        style.anchorRect = {0, 0, owner.getWidth() - 1, owner.getHeight() - 1};
        style.searchBoxMinimum = 12;
        m_dropdown.ApplyStyle(style);
    }
    // The edit control carries items added on other threads to the message thread before they come here.
    void AddItemText(const juce::String& text, std::int64_t data, bool selected) override
    {
        m_dropdown.AddItemText(text, data, kDropdownItem, -1, -1, selected);
    }
    void SortItems() override { m_dropdown.SortItems(true); }
    std::int64_t ShowDropdown(juce::Rectangle<int>) override { return m_dropdown.ShowDropdown(); }
    void CloseDropdown() override { m_dropdown.CloseDropdown(true); }
    bool IsShown() const override { return m_dropdown.IsOpen(); }

private:
    GuiEditDrop& m_owner;
    CVyoCustomDropdown m_dropdown;
};
}

std::unique_ptr<GuiDropdownList> MakeCustomDropdownList(GuiEditDrop& owner)
{
    return std::make_unique<CustomDropdownList>(owner);
}

void UseCustomDropdownForEditDrops()
{
    SetDropdownListFactory([](GuiEditDrop& owner) { return MakeCustomDropdownList(owner); });
}
