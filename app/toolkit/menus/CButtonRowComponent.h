// A row of small skinned buttons and check boxes shown as one custom item of a
// popup menu. A click either closes the menu with the row's item (the clicked
// button's id as value) or tells the container's listeners and keeps the menu
// open; buttons of one radio group release each other, also across rows whose
// container ids are in the notify ids. Buttons flow from the left in cells of
// one width, right-end buttons follow a group gap, column buttons line up
// under an anchor button (of this row or of another row of the menu).
#pragma once

#include "menus/CMenuButtonBase.h"
#include "menus/CMenuComponentContainerBase.h"

#include <memory>
#include <vector>

class CButtonRowComponent : public CMenuComponentContainerBase, public CMenuButtonBase::Listener
{
public:
    class ButtonRowListener
    {
    public:
        virtual ~ButtonRowListener() = default;
        virtual void ButtonStateChanged(CButtonRowComponent* row, CMenuButtonBase* button,
                                        const juce::Array<int>& notifyIds) = 0;
    };

    // Text placements of an entry.
    static constexpr int kTextBelow = 0;
    static constexpr int kTextLeft = 1;
    static constexpr int kNoText = 2;

    struct Entry
    {
        std::unique_ptr<CMenuButtonBase> button;
        bool enabled = true;
        bool toggled = false;
        int id = 0;
        juce::String text;
        int textPlacement = kNoText;
        std::unique_ptr<juce::Label> label;
        // What re-creates the button in a copy of the row.
        bool checkbox = false;
        juce::String section, caption, iconSection;
        bool togglesOnClick = true;
    };
    struct TextEntry
    {
        juce::String text;
        int justification = 1;
        int buttonId = -1;
        float x = 0.0f, y = 0.0f;
    };

    explicit CButtonRowComponent(int containerId);
    CButtonRowComponent(const CButtonRowComponent& source);
    CButtonRowComponent& operator=(const CButtonRowComponent& source);
    ~CButtonRowComponent() override;

    bool AddImageButton(int id, const juce::String& skinSection, const juce::String& caption, bool enabled,
                        bool toggled, const juce::String& helpText, const juce::String& entryText, int textPlacement,
                        const juce::String& iconSection, bool togglesOnClick, int group,
                        const TMenuButtonLayout* layout);
    bool AddCheckbox(int id, bool enabled, bool toggled, const juce::String& caption, const juce::String& skinSection,
                     const juce::String& helpText, int group, const TMenuButtonLayout* layout);
    bool AddCommandButton(int commandId, const juce::String& skinSection, juce::String caption, bool useCommandName,
                          juce::String shortcutText, juce::String entryText, int textPlacement,
                          const juce::String& iconSection, bool togglesOnClick, int group,
                          const TMenuButtonLayout* layout);
    bool AddCommandCheckbox(int commandId, juce::String caption, const juce::String& skinSection,
                            juce::String shortcutText, int group, bool useCaption, const TMenuButtonLayout* layout);
    // False without a command manager or a target for the command.
    static bool GetCommandState(int commandId, bool& enabled, bool& ticked, juce::String& caption,
                                juce::String& shortcut);

    void SetButtonState(int id, bool enabled, bool toggled);
    void SetButtonComponent(int id, juce::Component* component, int x, int y, int gap);
    void AddText(const juce::String& text, int buttonId, bool above);
    void SetTitle(const juce::String& text, int buttonStart = 0);
    juce::String GetTitle() const { return m_title ? m_title->getText() : juce::String(); }
    void SetFont(const juce::Font& font);
    void ClearButtons();
    CImageButton* FindImageButton(int id) const;
    CMenuButtonBase* FindButton(int id) const;
    int GetButtonX(int id) const;
    int GetMaxButtonHeight() const;
    int NumButtons() const { return static_cast<int>(m_entries.size()); }
    const Entry& GetEntry(int index) const { return m_entries[static_cast<size_t>(index)]; }
    const std::vector<TextEntry>& GetTopTexts() const { return m_topTexts; }
    const std::vector<TextEntry>& GetBottomTexts() const { return m_bottomTexts; }
    void ClearGroup(CMenuButtonBase* button);
    void AddButtonRowListener(ButtonRowListener* listener) { m_rowListeners.addIfNotAlreadyThere(listener); }

    void Layout(bool computeWidth);
    void SetMinimumWidth(int width);
    void AlignColumns() override;
    void OnButtonClicked(CMenuButtonBase* button) override;

    // Container slots.
    void getIdealSize(int& width, int& height) override;
    void UpdateLayout() override { Layout(true); }
    void SetMenuWidth(int width) override { SetMinimumWidth(width); }
    void paint(juce::Graphics& g) override;

    // Set directly by owners before the first layout.
    int m_topMargin = 2;
    int m_bottomMargin = 2;
    int m_leftMargin = 12;
    int m_spacing = 4;
    int m_groupGap = 16;
    int m_textGap = 4;
    int m_labelGap = 4;
    bool m_uniformCells = true;
    int m_cellSize = 30;
    int m_headingGap = 4;
    int m_buttonStart = 0;
    juce::Font m_font;
    juce::Colour m_textColour;
    juce::Colour m_disabledTextColour;
    juce::Array<int> m_notifyIds;
    int GetCellWidth() const { return m_cellWidth; }

private:
    bool AppendEntry(std::unique_ptr<CMenuButtonBase> button, Entry entry, const TMenuButtonLayout* layout);
    void CopyFrom(const CButtonRowComponent& source);
    int FontHeight() const { return static_cast<int>(m_font.getHeight()); }
    juce::Label* MakeEntryLabel(Entry& entry);

    std::vector<Entry> m_entries;
    std::unique_ptr<juce::Label> m_title;
    juce::Array<ButtonRowListener*> m_rowListeners;
    std::vector<TextEntry> m_topTexts;
    std::vector<TextEntry> m_bottomTexts;
    int m_cellWidth = 0;
    bool m_ordered = false;
};
