// Menus: popup menus built with AppendMenu/InsertMenu and shown as JUCE
// popup menus by TrackPopupMenu (a nested modal loop).
#include "WindowComponent.h"

#include "platform/lasterror.h"
#include "platform/text.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace pv::win32
{
namespace
{
std::mutex gMenuMutex;
std::unordered_map<std::uintptr_t, std::shared_ptr<MenuObject>> gMenus;
std::uintptr_t gNextMenu = 0x100;

HMENU AddMenu(bool popup)
{
    auto m = std::make_shared<MenuObject>();
    m->popup = popup;
    std::lock_guard<std::mutex> lock(gMenuMutex);
    const std::uintptr_t value = (gNextMenu++) * 16 + 2;
    gMenus[value] = m;
    return reinterpret_cast<HMENU>(value);
}

int IndexOf(const MenuObject& m, UINT item, UINT flags)
{
    if (flags & MF_BYPOSITION)
        return item < m.items.size() ? static_cast<int>(item) : -1;
    for (size_t i = 0; i < m.items.size(); ++i)
        if (!(m.items[i].flags & MF_POPUP) && m.items[i].id == item)
            return static_cast<int>(i);
    return -1;
}

// Finds the item (searching sub-menus too, for commands).
MenuItem* FindItem(HMENU menu, UINT item, UINT flags)
{
    auto m = FindMenu(menu);
    if (!m)
        return nullptr;
    const int i = IndexOf(*m, item, flags);
    if (i >= 0)
        return &m->items[static_cast<size_t>(i)];
    if (flags & MF_BYPOSITION)
        return nullptr;
    for (auto& it : m->items)
        if (it.flags & MF_POPUP)
            if (auto* found = FindItem(it.popup, item, flags))
                return found;
    return nullptr;
}

MenuItem MakeItem(UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    MenuItem it;
    it.flags = flags;
    if (flags & MF_POPUP)
        it.popup = reinterpret_cast<HMENU>(idOrPopup);
    else
        it.id = idOrPopup;
    if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text)
        it.text = text;
    return it;
}

// Menu text: "&x" marks a mnemonic ("&&" is "&"); a tab leads the shortcut text.
void SplitText(const std::string& text, juce::String& label, juce::String& shortcut)
{
    const juce::String t = JuceText(text);
    const int tab = t.indexOfChar('\t');
    juce::String main = tab >= 0 ? t.substring(0, tab) : t;
    shortcut = tab >= 0 ? t.substring(tab + 1) : juce::String();
    label.clear();
    for (int i = 0; i < main.length(); ++i)
    {
        if (main[i] == '&')
        {
            if (i + 1 < main.length() && main[i + 1] == '&')
            {
                label << "&";
                ++i;
            }
            continue;
        }
        label += juce::String::charToString(main[i]);
    }
}

juce::PopupMenu BuildMenu(HMENU menu, std::vector<UINT_PTR>& ids, int depth)
{
    juce::PopupMenu result;
    auto m = FindMenu(menu);
    if (!m || depth > 16)
        return result;
    for (const auto& it : m->items)
    {
        if (it.flags & MF_SEPARATOR)
        {
            result.addSeparator();
            continue;
        }
        juce::String label, shortcut;
        SplitText(it.text, label, shortcut);
        const bool enabled = !(it.flags & (MF_GRAYED | MF_DISABLED));
        if (it.flags & MF_POPUP)
        {
            result.addSubMenu(label, BuildMenu(it.popup, ids, depth + 1), enabled);
            continue;
        }
        ids.push_back(it.id);
        juce::PopupMenu::Item item(label);
        item.itemID = static_cast<int>(ids.size());
        item.isEnabled = enabled;
        item.isTicked = (it.flags & MF_CHECKED) != 0;
        item.shortcutKeyDescription = shortcut;
        result.addItem(std::move(item));
    }
    return result;
}
}

std::shared_ptr<MenuObject> FindMenu(HMENU menu)
{
    std::lock_guard<std::mutex> lock(gMenuMutex);
    auto it = gMenus.find(reinterpret_cast<std::uintptr_t>(menu));
    return it == gMenus.end() ? nullptr : it->second;
}
}

using namespace pv::win32;

HMENU CreateMenu()
{
    return AddMenu(false);
}

HMENU CreatePopupMenu()
{
    return AddMenu(true);
}

BOOL DestroyMenu(HMENU menu)
{
    auto m = FindMenu(menu);
    if (!m)
    {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    for (auto& it : m->items)
        if (it.flags & MF_POPUP)
            DestroyMenu(it.popup);
    std::lock_guard<std::mutex> lock(gMenuMutex);
    gMenus.erase(reinterpret_cast<std::uintptr_t>(menu));
    return TRUE;
}

BOOL IsMenu(HMENU menu)
{
    return FindMenu(menu) ? TRUE : FALSE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    auto m = FindMenu(menu);
    if (!m || ((flags & MF_POPUP) && !FindMenu(reinterpret_cast<HMENU>(idOrPopup))))
    {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    m->items.push_back(MakeItem(flags, idOrPopup, text));
    return TRUE;
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    auto m = FindMenu(menu);
    if (!m || ((flags & MF_POPUP) && !FindMenu(reinterpret_cast<HMENU>(idOrPopup))))
    {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    int index = IndexOf(*m, position, flags);
    if (index < 0)
        index = static_cast<int>(m->items.size());
    m->items.insert(m->items.begin() + index, MakeItem(flags & ~MF_BYPOSITION, idOrPopup, text));
    return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    auto m = FindMenu(menu);
    if (!m)
        return FALSE;
    const int index = IndexOf(*m, position, flags);
    if (index < 0)
        return FALSE;
    m->items.erase(m->items.begin() + index);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    auto m = FindMenu(menu);
    if (!m)
        return FALSE;
    const int index = IndexOf(*m, position, flags);
    if (index < 0)
        return FALSE;
    if (m->items[static_cast<size_t>(index)].flags & MF_POPUP)
        DestroyMenu(m->items[static_cast<size_t>(index)].popup);
    m->items.erase(m->items.begin() + index);
    return TRUE;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags)
{
    MenuItem* it = FindItem(menu, item, flags);
    if (!it)
        return static_cast<DWORD>(-1);
    const DWORD old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    MenuItem* it = FindItem(menu, item, flags);
    if (!it)
        return -1;
    const BOOL old = static_cast<BOOL>(it->flags & (MF_GRAYED | MF_DISABLED));
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

int GetMenuItemCount(HMENU menu)
{
    auto m = FindMenu(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    auto m = FindMenu(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size()))
        return static_cast<UINT>(-1);
    const auto& it = m->items[static_cast<size_t>(position)];
    return (it.flags & MF_POPUP) ? static_cast<UINT>(-1) : static_cast<UINT>(it.id);
}

HMENU GetSubMenu(HMENU menu, int position)
{
    auto m = FindMenu(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size()))
        return nullptr;
    const auto& it = m->items[static_cast<size_t>(position)];
    return (it.flags & MF_POPUP) ? it.popup : nullptr;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    MenuItem* it = FindItem(menu, item, flags);
    if (!it)
        return static_cast<UINT>(-1);
    UINT state = it->flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP);
    if (it->flags & MF_POPUP)
        if (auto sub = FindMenu(it->popup))
            state |= static_cast<UINT>(sub->items.size()) << 8;
    return state;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR out, int size, UINT flags)
{
    MenuItem* it = FindItem(menu, item, flags);
    if (!it)
        return 0;
    if (out && size > 0)
    {
        pv::CopyBounded(out, static_cast<size_t>(size), it->text);
        return static_cast<int>(std::strlen(out));
    }
    return static_cast<int>(it->text.size());
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    if (!FindMenu(menu))
    {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    const bool notify = !(flags & TPM_NONOTIFY);
    if (notify && IsWindow(owner))
    {
        SendMessageA(owner, WM_ENTERMENULOOP, TRUE, 0);
        SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    }
    std::vector<UINT_PTR> ids;
    juce::PopupMenu popup = BuildMenu(menu, ids, 0);
    int chosen = 0;
    RunOnMessageThread([&] {
        auto options = juce::PopupMenu::Options().withTargetScreenArea(juce::Rectangle<int>(x, y, 1, 1));
        if (auto w = FindWindowObject(owner); w && w->Comp())
            options = options.withParentComponent(nullptr);
        chosen = popup.showMenu(options);
    });
    if (notify && IsWindow(owner))
        SendMessageA(owner, WM_EXITMENULOOP, TRUE, 0);
    const UINT_PTR id = chosen > 0 && chosen <= static_cast<int>(ids.size()) ? ids[static_cast<size_t>(chosen - 1)] : 0;
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(id);
    if (chosen > 0 && IsWindow(owner))
        PostMessageA(owner, WM_COMMAND, MAKEWPARAM(static_cast<int>(id), 0), 0);
    return chosen > 0 ? TRUE : FALSE;
}
