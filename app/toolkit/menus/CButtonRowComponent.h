// A row of image buttons shown as one custom item of a popup menu: the value
// is the id of the last pressed button; toggle buttons of one radio group
// release each other, also across rows linked by id.
#pragma once

#include "menus/CMenuComponentContainerBase.h"

class CButtonRowComponent : public CMenuComponentContainerBase
{
public:
    class ButtonRowListener
    {
    public:
        virtual ~ButtonRowListener() = default;
        virtual void ButtonStateChanged(CButtonRowComponent* row, juce::Button* button,
                                        const juce::Array<int>& linkedRowIds)
        {
        }
    };

    explicit CButtonRowComponent(int id);
    CButtonRowComponent(const CButtonRowComponent& source);
    ~CButtonRowComponent() override;

    // Adds a button at the right end; false when the skin section gives no image.
    bool AddImageButton(int id, const juce::String& imageSection, const juce::String& text, bool toggle,
                        bool initialState, const juce::String& tooltip, const juce::String& title, int radioGroup);
    void SetTitle(const juce::String& text);
    juce::String GetTitle() const { return m_title.getText(); }
    int GetMaxButtonHeight() const;
    int GetButtonX(int buttonId) const;
    juce::Button* FindButton(int buttonId) const;
    int NumButtons() const { return static_cast<int>(m_buttons.size()); }
    void ClearGroupButtons(juce::Button* button);
    void OnButtonClicked(juce::Button* button);
    void AddButtonRowListener(ButtonRowListener* listener) { m_rowListeners.addIfNotAlreadyThere(listener); }

    void UpdateLayout() override;
    void SetMenuWidth(int width) override;
    void PrepareToShow() override;

    int m_topMargin = 2;
    int m_bottomMargin = 2;
    int m_buttonSpacing = 2;
    juce::Font m_font{14.0f};
    juce::Colour m_textColour = juce::Colours::white;
    juce::Array<int> m_linkedRowIds;

private:
    struct Button;
    struct ButtonSpec
    {
        int id;
        juce::String section;
        juce::String text;
        bool toggle;
        juce::String tooltip;
        juce::String title;
        int group;
    };
    void LayoutButtons();

    std::vector<std::unique_ptr<Button>> m_buttons;
    std::vector<ButtonSpec> m_specs;
    juce::Label m_title;
    juce::Array<ButtonRowListener*> m_rowListeners;
};
