// The combo box: an edit box beside an arrow button, with a list of items
// (text, data, optional full record) shown in a drop-down list when the
// button (or, when not editable, the whole control) is clicked. A choice goes
// into the edit box and is announced as 0x6000000A with the control id. Items
// may be added from any thread: the call is carried to the message thread.
#pragma once

#include "controls/CEditTextPanel.h"
#include "controls/CVyoSearchableTextTable.h"
#include "controls/KYRGuiControl.h"
#include "utilities/Observer.h"

#include <cstdint>
#include <functional>
#include <memory>

class GuiEditDrop;

// The drop-down list a GuiEditDrop shows; the list subsystem provides it
// through SetDropdownListFactory.
class GuiDropdownList
{
public:
    virtual ~GuiDropdownList() = default;
    virtual void AddItemText(const juce::String& text, std::int64_t data, bool selected) = 0;
    virtual void SortItems() = 0;
    // Shows the list under the area (screen coordinates) until the user chooses or
    // cancels; the chosen item's data, or -1.
    virtual std::int64_t ShowDropdown(juce::Rectangle<int> anchor) = 0;
    virtual void CloseDropdown() = 0;
    virtual bool IsShown() const = 0;
};
using GuiDropdownListFactory = std::function<std::unique_ptr<GuiDropdownList>(GuiEditDrop&)>;
void SetDropdownListFactory(GuiDropdownListFactory factory);

class GuiEditDropCallback
{
public:
    virtual void BeforeFill(GuiEditDrop*) {}
    virtual void ItemChosen(GuiEditDrop*, const char* text, std::int64_t data, int index) {}
    virtual void TextChanged(GuiEditDrop*, juce::String text) {}

protected:
    ~GuiEditDropCallback() = default;
};

struct TEditDropItem
{
    juce::String text;
    juce::String secondText;
    std::int64_t data = 0;
    bool selected = false;
    std::unique_ptr<TDropdownItem> record;
    bool hasColour = false;
    COLORREF colour = 0xFFFFFF;
};

class GuiEditDrop : public KYRGuiObject,
                    public Observable,
                    public Observer,
                    public GuiTextPanel::Listener,
                    public EditPanelLabel::VyoLabelListener,
                    public juce::ActionListener,
                    public DialogControl
{
public:
    GuiEditDrop(int controlId, int width, const char* skinName, GuiEditDropCallback* callback,
                const juce::Font& editFont, juce::Font listFont, juce::uint32 editTextColour, bool searchBox);
    ~GuiEditDrop() override;

    // Items (AddItem: any thread).
    int AddItem(const juce::String& text, bool selected, std::int64_t data, int index);
    int AddItemA(const char* text, bool selected, std::int64_t data, int index);
    int AddItemByKey(const char* key, bool selected, std::int64_t data, int index);
    int AddDropdownItem(const TDropdownItem& item, int index);
    void RemoveAllItems();
    bool RemoveItemByText(const juce::String& text);
    bool SelectIndex(int index, bool select, bool clearOthers);
    bool SelectByData(std::int64_t data, bool select, bool clearOthers);
    void ClearSelection(bool clearFlags);
    std::int64_t GetSelectedData() const { return m_selectedData; }
    std::int64_t GetItemData(int index) const;
    int FindIndexByData(std::int64_t data) const;
    juce::String GetItemTextByData(std::int64_t data) const;
    juce::String GetItemTextAt(int index) const;
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    void SetEditText(const juce::String& text);
    juce::String GetEditTextString() const;
    void SetEditable(bool editable);
    void SetCallback(GuiEditDropCallback* callback) { m_callback = callback; }
    void SetSorted(bool sorted) { m_sorted = sorted; }
    void SetWheelMode(int mode) { m_wheelMode = mode; }

    // Drop-down.
    void DropDown();
    void DoSearchDropDown();
    void PrepareDropdown();
    bool IsBusy() const { return m_busy; }
    bool IsListOpen() const { return m_listOpen; }
    GuiEditBox* GetEditPart() const { return m_edit.get(); }
    // Moves the selection one item up (-1) or down (+1) and announces the choice.
    bool MoveSelection(int delta);

    // KYRGuiObject
    void paint(juce::Graphics& g) override;
    void SetSize(int width, int height) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    bool HandleKey(bool up, int keyCode, int keyFlags, int reserved, const juce::KeyPress& key) override;
    bool DispatchVerticalWheel(POINT point, int amount, int keyFlags) override;
    void Activate() override { DropDown(); }
    void Enable() override;
    void Disable() override;
    bool Shutdown() override;
    // Owners that delete the control call this: while a drop-down runs the control deletes itself afterwards.
    static void Destroy(GuiEditDrop* drop);

    // Listeners.
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;
    void TextPanelMouseUp(GuiTextPanel*, int& code, int x, int y, int keyFlags, bool onText) override;
    void LabelMouseUp(EditPanelLabel*, const juce::MouseEvent&) override;
    void actionListenerCallback(const juce::String& message) override;

    // DialogControl
    void SetControlText(const char* text) override { SetEditText(juce::String::fromUTF8(text ? text : "")); }
    int GetControlText(char* buffer, int length) const override;
    bool TakesFocusMark() const override { return true; }
    bool IsPopupOpen() const override { return m_listOpen; }

private:
    int AddItemOnMessageThread(const juce::String& text, bool selected, std::int64_t data, int index);
    void Choose(int index);
    bool InEditingMode() const;
    void SetDrawState(int state);

    int m_controlId;
    std::unique_ptr<GuiEditBox> m_edit;
    char m_skinName[256] = {};
    bool m_searchBox;
    int m_searchThreshold = 0;
    bool m_sorted = true;
    std::vector<std::unique_ptr<TEditDropItem>> m_items;
    std::unique_ptr<GuiDropdownList> m_list;
    int m_state = 0;
    GuiEditDropCallback* m_callback;
    std::int64_t m_selectedData = 0;
    juce::Font m_listFont;
    int m_buttonWidth = 20;
    juce::Colour m_fill[4];
    juce::Colour m_border[4];
    bool m_editable = true;
    int m_wheelMode = 0;
    bool m_listOpen = false;
    bool m_busy = false;
    bool m_deleteRequested = false;
    bool m_pressed = false;
    std::shared_ptr<GuiEditDrop> m_self;
};
