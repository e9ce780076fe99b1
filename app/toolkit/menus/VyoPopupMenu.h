// The popup menu of the toolkit's windows: a juce::PopupMenu rebuilt before
// every show from an ordered entry table of its own (items, command items,
// sub-menus, separators, section headers, spacers and custom components),
// measured, shown modally, and its result mapped back for the caller (a colour
// grid gives its id plus the swatch index, a button row its pressed button).
// An optional top row carries a stay-open toggle: while the menu is pinned, a
// choice in a custom component that does not close the menu by itself is
// reported to the component's listeners and the menu stays open.
#pragma once

#include "menus/CButtonRowComponent.h"
#include "menus/CMenuColorComponentContainer.h"
#include "menus/CMenuComponentContainerBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class VyoPopupMenu;

struct TPopupMenuItem
{
    TPopupMenuItem() = default;
    TPopupMenuItem(const TPopupMenuItem& source);
    TPopupMenuItem& operator=(const TPopupMenuItem&) = delete;
    ~TPopupMenuItem();
    // Loads "enabled fn" (and then "disabled fn") of the icon's skin section.
    void LoadIcons(const juce::String& iconName);

    int id = -1;
    juce::String text;
    juce::String iconName;
    TMenuIcons icons;
    VyoPopupMenu* subMenu = nullptr;
    bool ownsSubMenu = false;
    bool commandItem = true;
    bool enabled = true;
    bool ticked = false;
    bool separator = false;
    bool subMenuItem = false;
    bool sectionHeader = false;
    bool persistent = false;
};

class VyoPopupMenu : public juce::PopupMenu,
                     public CButtonRowComponent::ButtonRowListener,
                     public CMenuComponentContainerBase::Listener
{
public:
    struct Entry
    {
        CMenuColorComponentContainer* colourGrid = nullptr;
        CButtonRowComponent* buttonRow = nullptr;
        CSliderMenuComponent* slider = nullptr;
        CDropdownMenuComponent* dropdown = nullptr;
        CPersistentPopupTextItem* persistent = nullptr;
        CMenuComponentContainerBase* container = nullptr;
        TPopupMenuItem* item = nullptr;
        CMenuSpacer* spacer = nullptr;
        bool owned = true;
        void Destroy();
        // The custom component of the entry, when it has one.
        CMenuComponentContainerBase* Component() const;
    };

    explicit VyoPopupMenu(const juce::String& name);
    VyoPopupMenu(const VyoPopupMenu& source);
    VyoPopupMenu& operator=(const VyoPopupMenu& source);
    ~VyoPopupMenu() override;

    void AddItem(int id, const juce::String& text, const juce::String& iconName, bool enabled, bool ticked);
    void AddCommandItem(int commandId, const juce::String& text, const juce::String& iconName);
    int AddSubMenu(const juce::String& text, VyoPopupMenu* subMenu, const juce::String& iconName, bool enabled,
                   bool ticked, bool copy, const juce::Uuid& identity);
    int InsertSubMenu(int index, const juce::String& text, VyoPopupMenu* subMenu, const juce::String& iconName,
                      bool enabled, bool ticked, bool copy, const juce::Uuid& identity);
    void AddSeparator();
    int InsertSeparatorAfter(int itemId);
    void AddSectionHeader(const juce::String& text);
    void AddSpacer(int height);
    void AddColorChooser(const CMenuColorComponentContainer& grid);
    void AddSlider(CSliderMenuComponent* slider);
    void AddDropdown(CDropdownMenuComponent* dropdown);
    void AddPersistentItem(int id, const juce::String& text, const juce::String& iconName,
                           CMenuComponentContainerBase::Listener* listener);
    void AddPersistentItem(int id, const juce::String& text, const juce::String& iconName, bool enabled, bool ticked,
                           CMenuComponentContainerBase::Listener* listener);
    void AddCustomComponent(CButtonRowComponent* row);
    void AddButtonRow();
    void SetStayOpenButton(bool show, bool stayOpen, const juce::String& imageSection);
    void SetItemIcon(int id, const juce::String& iconName);
    void SetItemText(int id, const juce::String& text);
    void SetSubMenuText(const juce::Uuid& identity, const juce::String& text);
    CMenuColorComponentContainer* FindColorChooser(int id) const;
    int FindItemId(int id) const;
    int GetButtonX(int rowId, int buttonId) const;
    int GetNumNonSpacerEntries() const;
    const juce::Uuid& GetUuid() const { return m_identity; }
    void Clear(bool all);
    void BuildMenu();

    int ShowMenu(juce::Component* component, const juce::Rectangle<int>* area);
    int ShowAtArea(const juce::Rectangle<int>* area);
    int ShowAtPoint(juce::Point<int> screenPoint);
    int ShowBelow(juce::Component* component);

    // The open menu keeps out of a slider's drag and a drop-down's list meanwhile.
    void SetIgnoreMouseEvents(bool ignore) { m_ignoreMouseEvents = ignore; }
    void SetDropdownActive(bool active) { m_dropdownActive = active; }
    bool IsIgnoringMouseEvents() const { return m_ignoreMouseEvents; }
    bool IsDropdownActive() const { return m_dropdownActive; }

    // Listeners.
    void OnMenuComponentChosen(int id, int value) override;
    void ButtonStateChanged(CButtonRowComponent* row, CMenuButtonBase* button, const juce::Array<int>& linked) override;

    bool GetStayOpen() const { return m_stayOpen; }
    VyoPopupMenu* GetParentMenu() const { return m_parent; }
    const juce::String& GetName() const { return m_name; }
    int GetMeasuredWidth() const { return m_measuredWidth; }
    int GetMeasuredHeight() const { return m_measuredHeight; }
    int NumEntries() const { return static_cast<int>(m_entries.size()); }
    const Entry& GetEntry(int i) const { return m_entries[size_t(i)]; }
    CButtonRowComponent* GetOwnRow() const { return m_ownRow; }
    bool IsBuilt() const { return m_built; }

    // Maps a toolkit result through the entries (colour grids, button rows).
    int MapResult(int result) const;
    // The screen area ShowBelow shows at, for a component's screen bounds and its monitor's area.
    static juce::Rectangle<int> ShowBelowArea(int menuWidth, int menuHeight, juce::Rectangle<int> component,
                                              juce::Rectangle<int> monitor);

    bool m_placeBelowByArea = true;

private:
    int ShowModal(juce::Component* component, const juce::Rectangle<int>* area);
    void CopyEntriesFrom(const VyoPopupMenu& source);
    void Append(Entry entry) { m_entries.push_back(entry); }
    void AppendPersistent(CPersistentPopupTextItem* component, int id, const juce::String& text,
                          CMenuComponentContainerBase::Listener* listener);

    std::vector<Entry> m_entries;
    int m_measuredWidth = 0;
    int m_measuredHeight = 0;
    bool m_built = false;
    juce::String m_name;
    int m_rowRightMargin = 4;
    bool m_showStayOpenRow = false;
    bool m_stayOpen = true;
    juce::String m_stayOpenImage;
    bool m_rowConfigured = false;
    int m_topSpacerHeight = 4;
    int m_bottomSpacerHeight = 4;
    CButtonRowComponent* m_ownRow = nullptr;
    VyoPopupMenu* m_parent = nullptr;
    juce::Uuid m_identity = juce::Uuid::null();
    bool m_ignoreMouseEvents = false;
    bool m_dropdownActive = false;
};
