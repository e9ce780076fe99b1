#include "controls/GuiEditDrop.h"

#include "display/DisplayHelpers.h"
#include "fileutil/Log.h"
#include "skin/CSkin.h"
#include "text/GuiTextHelpers.h"
#include "windows/KYRGuiWindowBase.h"

#include <mutex>

namespace
{
constexpr int kEditKeyMessage = 24;
constexpr int kEditTextMessage = 25;
constexpr int kDropHeight = 23;

std::mutex gListFactoryLock;
GuiDropdownListFactory gListFactory;

juce::Colour SkinColour(const char* section, const char* key, juce::Colour def)
{
    return GetGlobalSkin().GetColour(juce::String(section), juce::String(key), def);
}
}

void SetDropdownListFactory(GuiDropdownListFactory factory)
{
    std::lock_guard<std::mutex> lock(gListFactoryLock);
    gListFactory = std::move(factory);
}

GuiEditDrop::GuiEditDrop(int controlId, int width, const char* skinName, GuiEditDropCallback* callback,
                         const juce::Font& editFont, juce::Font listFont, juce::uint32 editTextColour, bool searchBox)
    : KYRGuiObject(width, kDropHeight), m_controlId(controlId), m_searchBox(searchBox), m_callback(callback),
      m_listFont(listFont)
{
    CopyTextCut(m_skinName, sizeof(m_skinName), skinName ? skinName : "mdgeneric-drop");
    m_edit = std::make_unique<GuiEditBox>(width, kDropHeight, editFont, juce::Colour(editTextColour), 0x24, controlId);
    m_edit->SetNotifications(kNotifyEndEdit, kEditKeyMessage, kEditTextMessage, -1);
    m_edit->AddObserver(this);
    setName("GuiEditDrop");
    addActionListener(this);
    m_edit->m_disabledTextColour =
        ColourFromCOLORREF(GetGlobalSkin().GetCOLORREF(m_skinName, "disabled item text color", 0x5A5A5A));
    m_edit->SetOwnerObject(this);
    m_edit->AddListener(this);
    m_edit->AddLabelListener(this);

    const juce::Colour normal = SkinColour(m_skinName, "combo box color normal", juce::Colour());
    const char* fillNames[4] = {"combo box color normal", "combo box color hover", "combo box color pushed",
                               "combo box color disabled"};
    const char* borderNames[4] = {"combo box border color normal", "combo box border color hover",
                                 "combo box border color pushed", "combo box border color disabled"};
    for (int s = 0; s < 4; ++s)
        m_fill[s] = SkinColour(m_skinName, fillNames[s], normal);
    m_border[0] = SkinColour(m_skinName, borderNames[0], normal);
    for (int s = 1; s < 4; ++s)
        m_border[s] = SkinColour(m_skinName, borderNames[s], m_border[0]);
    if (!normal.isTransparent())
    {
        m_edit->SetBackgroundColour(true, m_fill[0]);
        m_edit->SetTextColour(SkinColour(m_skinName, "combo box text color", juce::Colour(editTextColour)));
    }
    AddChild(m_edit.get(), 2, 2);
    SetSize(width, kDropHeight);
    SetTransparent(true);
    SetEditable(true);
}

GuiEditDrop::~GuiEditDrop()
{
    removeActionListener(this);
    m_list.reset();
    m_edit->RemoveObserver(this);
    m_edit->RemoveListener(this);
    RemoveChild(m_edit.get(), true);
    RemoveAllObservers();
}

// --- Items ---

int GuiEditDrop::AddItem(const juce::String& text, bool selected, std::int64_t data, int index)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm && !mm->currentThreadHasLockedMessageManager())
    {
        // The whole call goes to the message thread: the item list is the message thread's alone.
        juce::Component::SafePointer<GuiEditDrop> safe(this);
        juce::MessageManager::callAsync([safe, text, selected, data, index] {
            if (safe)
                safe->AddItemOnMessageThread(text, selected, data, index);
        });
        return index < 0 ? -1 : index;
    }
    return AddItemOnMessageThread(text, selected, data, index);
}

int GuiEditDrop::AddItemOnMessageThread(const juce::String& text, bool selected, std::int64_t data, int index)
{
    auto item = std::make_unique<TEditDropItem>();
    item->text = text;
    item->data = data;
    item->selected = selected;
    const int n = static_cast<int>(m_items.size());
    const int at = index < 0 || index > n ? n : index;
    m_items.insert(m_items.begin() + at, std::move(item));
    if (selected)
    {
        m_edit->SetTextString(text);
        m_selectedData = data;
    }
    return at;
}

int GuiEditDrop::AddItemA(const char* text, bool selected, std::int64_t data, int index)
{
    return AddItem(StringFromMultiByte(text), selected, data, index);
}

int GuiEditDrop::AddItemByKey(const char* key, bool selected, std::int64_t data, int index)
{
    char buffer[512];
    LoadControlString(key, buffer, sizeof(buffer));
    return AddItemA(buffer, selected, data, index);
}

int GuiEditDrop::AddDropdownItem(const TDropdownItem& record, int index)
{
    const int at = AddItemOnMessageThread(record.text, false, record.data, index);
    m_items[size_t(at)]->record = std::make_unique<TDropdownItem>(record);
    return at;
}

void GuiEditDrop::RemoveAllItems()
{
    m_items.clear();
}

bool GuiEditDrop::RemoveItemByText(const juce::String& text)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it)
        if ((*it)->text.equalsIgnoreCase(text))
        {
            m_items.erase(it);
            return true;
        }
    return false;
}

bool GuiEditDrop::SelectIndex(int index, bool select, bool clearOthers)
{
    if (clearOthers)
        for (auto& item : m_items)
            item->selected = false;
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return false;
    TEditDropItem& item = *m_items[size_t(index)];
    item.selected = select;
    if (select)
    {
        m_edit->SetTextString(item.text);
        if (item.hasColour)
            m_edit->SetBackgroundColorRef(true, item.colour);
        m_selectedData = item.data;
    }
    return true;
}

bool GuiEditDrop::SelectByData(std::int64_t data, bool select, bool clearOthers)
{
    if (clearOthers || m_items.empty())
        for (auto& item : m_items)
            item->selected = false;
    if (select)
        m_selectedData = data;
    const int index = FindIndexByData(data);
    if (index < 0)
        return false;
    return SelectIndex(index, select, false);
}

void GuiEditDrop::ClearSelection(bool clearFlags)
{
    m_selectedData = -1;
    if (clearFlags)
        for (auto& item : m_items)
            item->selected = false;
}

std::int64_t GuiEditDrop::GetItemData(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return -9999999;
    return m_items[size_t(index)]->data;
}

int GuiEditDrop::FindIndexByData(std::int64_t data) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->data == data)
            return static_cast<int>(i);
    return -1;
}

juce::String GuiEditDrop::GetItemTextByData(std::int64_t data) const
{
    for (const auto& item : m_items)
        if (item->data == data && !(item->record && item->record->text.isEmpty() && item->text.isEmpty()))
            return item->text;
    return {};
}

juce::String GuiEditDrop::GetItemTextAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return {};
    return m_items[size_t(index)]->text;
}

void GuiEditDrop::SetEditText(const juce::String& text)
{
    if (text.isEmpty())
        m_edit->ClearText(true);
    else
        m_edit->SetTextString(text);
}

juce::String GuiEditDrop::GetEditTextString() const
{
    return m_edit->GetTextAsString();
}

int GuiEditDrop::GetControlText(char* buffer, int length) const
{
    return m_edit->GetControlText(buffer, length);
}

void GuiEditDrop::SetEditable(bool editable)
{
    m_editable = editable;
    m_edit->SetEditable(editable);
}

bool GuiEditDrop::InEditingMode() const
{
    return m_editable;
}

// --- Drop-down ---

void GuiEditDrop::PrepareDropdown()
{
    m_list.reset();
    {
        std::lock_guard<std::mutex> lock(gListFactoryLock);
        if (gListFactory)
            m_list = gListFactory(*this);
    }
    if (!m_list)
        return;
    if (m_callback)
        m_callback->BeforeFill(this);
    const juce::String current = m_edit->GetTextAsString();
    int lastMatch = -1;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->text == current)
            lastMatch = static_cast<int>(i);
    for (size_t i = 0; i < m_items.size(); ++i)
        m_list->AddItemText(m_items[i]->text, m_items[i]->data,
                            m_items[i]->selected || static_cast<int>(i) == lastMatch);
    if (m_sorted)
        m_list->SortItems();
}

void GuiEditDrop::DoSearchDropDown()
{
    if (m_listOpen || (m_list && m_list->IsShown()))
    {
        if (m_list)
            m_list->CloseDropdown();
        return;
    }
    LogFmtA(" GuiEditDrop::DoSearchDropDown() - Enter");
    PrepareDropdown();
    if (!m_list)
    {
        LogFmtA(" GuiEditDrop::DoSearchDropDown() - no drop-down list available");
        return;
    }
    m_listOpen = true;
    setInterceptsMouseClicks(false, false);
    const std::int64_t chosen = m_list->ShowDropdown(getScreenBounds().translated(0, 1));
    setInterceptsMouseClicks(true, true);
    m_listOpen = false;
    if (chosen != -1)
    {
        repaint();
        const int index = FindIndexByData(chosen);
        if (index >= 0)
            Choose(index);
    }
    LogFmtA(" GuiEditDrop::DoSearchDropDown() - Exit");
}

void GuiEditDrop::Choose(int index)
{
    TEditDropItem& item = *m_items[size_t(index)];
    m_edit->SetTextString(item.text);
    m_selectedData = item.data;
    SelectByData(item.data, true, true);
    if (m_callback)
        m_callback->ItemChosen(this, StringToMultiByte(item.text).get(), item.data, index);
    SendNotification(kNotifyDropChoice, reinterpret_cast<void*>(static_cast<std::intptr_t>(m_controlId)));
}

void GuiEditDrop::DropDown()
{
    if (!isEnabled())
        return;
    m_busy = true;
    if (!m_items.empty() || m_callback)
        DoSearchDropDown();
    m_busy = false;
    if (m_deleteRequested)
        sendActionMessage("DeleteThis");
}

bool GuiEditDrop::MoveSelection(int delta)
{
    if (m_items.empty())
        return false;
    int current = FindIndexByData(m_selectedData);
    const int n = static_cast<int>(m_items.size());
    const int next = current < 0 ? (delta > 0 ? 0 : n - 1) : juce::jlimit(0, n - 1, current + delta);
    if (next == current)
        return false;
    Choose(next);
    return true;
}

bool GuiEditDrop::Shutdown()
{
    if (!m_busy)
        return false;
    // Deleted after the drop-down ends ("DeleteThis").
    m_self.reset(this, [](GuiEditDrop* drop) { delete drop; });
    m_deleteRequested = true;
    if (m_list)
        m_list->CloseDropdown();
    return true;
}

void GuiEditDrop::Destroy(GuiEditDrop* drop)
{
    if (drop && !drop->Shutdown())
        delete drop;
}

void GuiEditDrop::actionListenerCallback(const juce::String& message)
{
    if (message.startsWith("SET_TEXT:"))
    {
        m_edit->SetTextString(message.fromFirstOccurrenceOf("SET_TEXT:", false, false));
        return;
    }
    if (message.equalsIgnoreCase("DeleteThis"))
    {
        auto self = std::move(m_self); // the last reference: deletes the control
        self.reset();
    }
}

// --- Look and input ---

void GuiEditDrop::paint(juce::Graphics& g)
{
    const int s = juce::jlimit(0, 3, m_state);
    if (!m_fill[s].isTransparent())
        g.fillAll(m_fill[s]);
    if (!m_border[s].isTransparent())
    {
        g.setColour(m_border[s]);
        g.drawRect(getLocalBounds(), 1);
    }
    // The arrow of the button area.
    const float cx = float(getWidth() - m_buttonWidth / 2);
    const float cy = getHeight() / 2.0f;
    juce::Path arrow;
    arrow.addTriangle(cx - 4.0f, cy - 2.0f, cx + 4.0f, cy - 2.0f, cx, cy + 3.0f);
    g.setColour(m_state == 3 ? m_edit->m_disabledTextColour : juce::Colour(0xFFDCDEE4));
    g.fillPath(arrow);
}

void GuiEditDrop::SetSize(int width, int height)
{
    KYRGuiObject::SetSize(width, height);
    if (m_edit)
        m_edit->SetSize(juce::jmax(0, width - m_buttonWidth), height - 4);
    repaint();
}

void GuiEditDrop::SetDrawState(int state)
{
    if (state != m_state)
    {
        m_state = state;
        repaint();
    }
}

bool GuiEditDrop::OnMouse(int code, POINT point, int, const juce::MouseEvent&)
{
    if (!isEnabled())
        return false;
    KYRGuiWindowBase* window = GetWindow();
    switch (code)
    {
    case kGuiMouseMove:
        SetDrawState(window && window->GetCapture() == this ? 2 : 1);
        break;
    case kGuiMouseEnter:
        if (window && window->GetCapture() == nullptr)
            window->SetCapture(this, true);
        break;
    case kGuiMouseExit:
        if (window && window->GetCapture() == this)
            window->ReleaseCapture();
        SetDrawState(0);
        break;
    case kGuiMouseLeftDown:
        m_pressed = true;
        if (window)
            window->SetCapture(this, false);
        SetDrawState(2);
        break;
    case kGuiMouseLeftUp:
        if (GetTabOrderOwner())
            MakeCurrentTabItem();
        if (window && window->GetCapture() == this)
            window->ReleaseCapture();
        if (m_pressed && (!InEditingMode() || point.x >= GetWidth() - m_buttonWidth))
        {
            SetDrawState(2);
            SetDrawState(0);
            m_pressed = false;
            DropDown();
            return InEditingMode();
        }
        m_pressed = false;
        break;
    default:
        return false;
    }
    return InEditingMode();
}

bool GuiEditDrop::HandleKey(bool up, int keyCode, int keyFlags, int reserved, const juce::KeyPress& key)
{
    if (!up && (keyCode == 38 || keyCode == 40 || keyCode == juce::KeyPress::upKey
                || keyCode == juce::KeyPress::downKey))
    {
        MoveSelection(keyCode == 38 || keyCode == juce::KeyPress::upKey ? -1 : 1);
        return true;
    }
    return KYRGuiObject::HandleKey(up, keyCode, keyFlags, reserved, key);
}

bool GuiEditDrop::DispatchVerticalWheel(POINT point, int amount, int keyFlags)
{
    if (m_wheelMode == 1 || (m_wheelMode == 2 && m_edit->IsBeingEdited()))
    {
        MoveSelection(amount > 0 ? -1 : 1);
        return true;
    }
    return KYRGuiObject::DispatchVerticalWheel(point, amount, keyFlags);
}

void GuiEditDrop::Enable()
{
    KYRGuiObject::SetEnabled(true);
    m_edit->Enable();
    SetDrawState(0);
}

void GuiEditDrop::Disable()
{
    KYRGuiObject::SetEnabled(false);
    m_edit->Disable();
    SetDrawState(3);
}

// --- Listeners ---

void GuiEditDrop::Notify(int message, void* data, Observable*)
{
    switch (message)
    {
    case kEditKeyMessage:
    {
        auto* record = static_cast<TEditKeyNotification*>(data);
        if (!isEnabled() || !record)
            return;
        if (record->keyCode == juce::KeyPress::upKey || record->keyCode == juce::KeyPress::downKey)
        {
            record->handled = true;
            MoveSelection(record->keyCode == juce::KeyPress::upKey ? -1 : 1);
        }
        return;
    }
    case kEditTextMessage:
        if (m_callback)
            m_callback->TextChanged(this, m_edit->GetTextAsString());
        return;
    case kNotifyEndEdit:
        SendNotification(kNotifyEndEdit, data);
        return;
    case kNotifyDropChoice:
        SelectByData(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(data)), true, true);
        SendNotification(kNotifyDropChoice, data);
        return;
    default:
        return;
    }
}

void GuiEditDrop::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kNotifyEndEdit, kNotifyDropChoice, kEditKeyMessage, kEditTextMessage, -1);
}

void GuiEditDrop::TextPanelMouseUp(GuiTextPanel*, int&, int, int, int, bool)
{
    if (isEnabled() && !InEditingMode())
        DropDown();
}

void GuiEditDrop::LabelMouseUp(EditPanelLabel*, const juce::MouseEvent&)
{
    if (isEnabled() && !InEditingMode())
        DropDown();
}
