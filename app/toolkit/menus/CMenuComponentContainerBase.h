// The components a popup menu shows beside its ordinary items: the common
// base with a result id, a value, listeners and the menu-wide layout grid
// (a 24-pixel icon column, an 8-pixel right margin), a spacer, a persistent
// text item that toggles its tick in place, a slider with caption and value
// text, and a captioned drop-down.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class VyoPopupMenu;

// Result ids the menu keeps for itself.
constexpr int kMenuOwnRowId = 99999;
constexpr int kMenuSpacerId = 99998;

class CMenuComponentContainerBase : public juce::PopupMenu::CustomComponent
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void OnMenuComponentChosen(int id, int value) {}
        virtual void OnMenuComponentValueChanging(int id, double value) {}
    };

    explicit CMenuComponentContainerBase(int id = -1);
    CMenuComponentContainerBase(const CMenuComponentContainerBase& source);
    ~CMenuComponentContainerBase() override;
    CMenuComponentContainerBase& operator=(const CMenuComponentContainerBase& source);

    void getIdealSize(int& width, int& height) override;
    virtual void setHighlighted(bool) {}
    // Lays out children and sets the size before the menu is measured.
    virtual void UpdateLayout() {}
    // Takes the menu's common width.
    virtual void SetMenuWidth(int) {}
    // Called right before the component goes into the toolkit menu.
    virtual void PrepareToShow() {}
    // Runs after the menu has laid out all its items (button rows line up columns).
    virtual void AlignColumns() {}
    virtual void SetOwnerMenu(VyoPopupMenu* menu) { m_ownerMenu = menu; }
    VyoPopupMenu* GetOwnerMenu() const { return m_ownerMenu; }

    // Every choice ends here: closes the menu with this item, or tells the listeners.
    void TriggerOrNotify();
    VyoPopupMenu* FindRootMenu() const;
    int GetValue() const { return m_value; }
    void SetValueField(int value) { m_value = value; }
    int GetId() const { return m_id; }
    void AddListener(Listener* listener);
    void SetTriggerOnChange(bool trigger, Listener* listener);
    bool GetTriggerOnChange() const { return m_triggerOnChange; }
    const juce::Array<Listener*>& GetListeners() const { return m_listeners; }
    void SetContent(juce::Component* content);
    juce::Component* GetContent() const { return m_content; }
    // How the last choice ended (for owners and tests): true when it closed the menu.
    bool LastChoiceClosedMenu() const { return m_lastClosed; }

    void paint(juce::Graphics& g) override;

    int m_rightMargin = 8;
    int m_leftIndent = 24;

protected:
    int m_value = -1;
    int m_id;
    juce::Colour m_background;
    bool m_triggerOnChange = true;
    juce::Array<Listener*> m_listeners;
    VyoPopupMenu* m_ownerMenu = nullptr;
    juce::Component* m_content = nullptr;
    bool m_lastClosed = false;
};

// Icon of a skin section ("enabled fn", then "disabled fn"), through the global image manager.
struct TMenuIcons
{
    TMenuIcons() = default;
    TMenuIcons(const TMenuIcons&) = delete;
    TMenuIcons& operator=(const TMenuIcons&) = delete;
    ~TMenuIcons() { Release(); }
    // False (icons released) when the section names no enabled file that loads.
    bool Load(const juce::String& section);
    // "normal", else "enabled fn" of the section.
    bool LoadSingle(const juce::String& section);
    void Release();
    juce::Drawable* enabled = nullptr;
    juce::Drawable* disabled = nullptr;
};

// The command manager's target that handles the command; null when none does.
inline juce::ApplicationCommandTarget* FindCommandTarget(juce::ApplicationCommandManager* manager, int id)
{
    juce::ApplicationCommandInfo info(id);
    return manager ? manager->getTargetForCommand(id, info) : nullptr;
}

// The mouse position relative to the component lies in 0..width, 0..height-1.
bool IsMouseOverComponent(const juce::Component* component);

class CMenuSpacer : public CMenuComponentContainerBase
{
public:
    explicit CMenuSpacer(int height = 4);
    CMenuSpacer(const CMenuSpacer& source);
    void SetMenuWidth(int width) override { setSize(width, m_height); }
    int GetHeight() const { return m_height; }

private:
    int m_height;
};

class CPersistentPopupTextItem : public CMenuComponentContainerBase
{
public:
    // Ticked, enabled and an empty text come from the application command with the id.
    CPersistentPopupTextItem(int id, const juce::String& text, const juce::String& iconName, VyoPopupMenu* owner);
    CPersistentPopupTextItem(int id, const juce::String& text, const juce::String& iconName, bool enabled,
                             bool ticked, VyoPopupMenu* owner);
    CPersistentPopupTextItem(const CPersistentPopupTextItem& source);

    void getIdealSize(int& width, int& height) override;
    void UpdateLayout() override;
    void SetMenuWidth(int width) override { setSize(width, getHeight()); }
    void paint(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent&) override { repaint(); }
    void mouseExit(const juce::MouseEvent&) override { repaint(); }

    bool IsTicked() const { return m_ticked; }
    bool IsItemEnabled() const { return m_enabled; }
    const juce::String& GetText() const { return m_text; }
    const juce::String& GetShortcutText() const { return m_shortcut; }
    // The click handling of mouseUp (also for keyboard and tests).
    void Click();

private:
    juce::String m_text;
    juce::String m_iconName;
    TMenuIcons m_icons;
    bool m_ticked = false;
    bool m_enabled = true;
    juce::String m_shortcut;
};

class CSliderMenuComponent : public CMenuComponentContainerBase, public juce::Slider::Listener
{
public:
    CSliderMenuComponent(int id, const juce::String& caption, bool showPercent, bool wholeNumbers,
                         const juce::String& iconName);
    CSliderMenuComponent(const CSliderMenuComponent& source);

    void SetRange(double minimum, double maximum);
    void SetValue(double value);
    double GetValue() const { return m_slider.getValue(); }
    void SetIcon(const juce::String& iconName);
    void SetEnabled(bool enabled);
    juce::String GetValueText() const { return m_valueLabel.getText(); }
    bool ShowsDifferentValues() const { return bool(m_slider.getProperties()["show_diff_values"]); }
    juce::Slider& GetSlider() { return m_slider; }
    juce::Label& GetValueLabel() { return m_valueLabel; }
    juce::Label& GetCaptionLabel() { return m_caption; }

    void UpdateLayout() override;
    void SetMenuWidth(int width) override;
    void paint(juce::Graphics& g) override;

    void sliderValueChanged(juce::Slider*) override;
    void sliderDragStarted(juce::Slider*) override;
    void sliderDragEnded(juce::Slider*) override;

    juce::Font m_font{14.0f};
    juce::Colour m_textColour = juce::Colours::white;

private:
    void Init();

    double m_minimum = 0.0;
    double m_maximum = 1.0;
    bool m_showPercent;
    bool m_wholeNumbers;
    juce::Slider m_slider;
    juce::Label m_caption{"description"};
    juce::Label m_valueLabel{"val"};
    juce::String m_iconName;
    TMenuIcons m_icons;
};

// One element of a menu drop-down's items.
struct DropdownMenuItem
{
    enum Kind : int
    {
        kItem = 0,
        kSeparator = 1,
        kCustom = 2,
        kHeading = 3,
    };
    int kind = kItem;
    juce::String text;
    int id = 0;
    bool flag = false;
    // A custom component (kind 2): its display text, enabled and ticked flags.
    struct Custom
    {
        virtual ~Custom() = default;
        virtual juce::PopupMenu::CustomComponent* GetComponent() = 0;
        virtual juce::String GetDisplayText() const = 0;
        virtual bool IsEnabled() const = 0;
        virtual void SetEnabled(bool enabled) = 0;
        virtual bool IsTicked() const = 0;
        virtual void SetTicked(bool ticked) = 0;
    };
    std::shared_ptr<Custom> component;
};

class CMenuDropdown : public juce::ComboBox
{
public:
    class CMenuDropdownListener
    {
    public:
        virtual ~CMenuDropdownListener() = default;
        virtual void OnDropdownValue(CMenuDropdown* dropdown, int id) {}
    };

    void showPopup() override;
    void AddDropdownListener(CMenuDropdownListener* listener) { m_listeners.addIfNotAlreadyThere(listener); }
    VyoPopupMenu* m_ownerMenu = nullptr;
    // The ticked copy of the menu that showPopup shows; tests look at it.
    std::function<int(juce::PopupMenu&)> m_showOverride;

private:
    juce::Array<CMenuDropdownListener*> m_listeners;
};

class CDropdownMenuComponent : public CMenuComponentContainerBase, public CMenuDropdown::CMenuDropdownListener
{
public:
    CDropdownMenuComponent(int id, const juce::String& caption, const juce::String& iconName);
    CDropdownMenuComponent(const CDropdownMenuComponent& source);

    void SetItems(const std::vector<DropdownMenuItem>& items, bool clearFirst);
    void SetSelectedId(int id);
    void SetIcon(const juce::String& iconName);
    void SetEnabled(bool enabled);
    virtual void ItemChosen() { TriggerOrNotify(); }
    void SetOwnerMenu(VyoPopupMenu* menu) override;

    void UpdateLayout() override;
    void SetMenuWidth(int width) override;
    void paint(juce::Graphics& g) override;
    void OnDropdownValue(CMenuDropdown* dropdown, int id) override;

    CMenuDropdown& GetCombo() { return m_combo; }
    bool HasCaption() const { return m_caption != nullptr; }
    int GetWidestItemText() const { return m_widest; }
    int ComboWidth() const;

    int m_minimumComboWidth = 50;
    int m_maximumComboWidth = 300;
    bool m_stretch = false;
    juce::Font m_font{14.0f};
    juce::Colour m_textColour = juce::Colours::white;

private:
    CMenuDropdown m_combo;
    std::unique_ptr<juce::Label> m_caption;
    std::vector<DropdownMenuItem> m_items;
    int m_widest = 0;
    juce::String m_iconName;
    TMenuIcons m_icons;
};

// Draws an icon inside the left column (0, 0, 24, height): centred, shrunk to fit, never enlarged.
void DrawMenuComponentIcon(juce::Graphics& g, const juce::Drawable* icon, int height);
