#include "menus/VyoPopupMenu.h"

#include "skin/CSkin.h"
#include "skin/ToolkitSettings.h"
#include "skin/ToolkitUtilities.h"
#include "text/GuiTextHelpers.h"
#include "utilities/LanguageStrings.h"

namespace
{
constexpr int kRandomValue = -5;

std::unique_ptr<juce::Drawable> IconCopy(const juce::Drawable* drawable)
{
    return drawable ? drawable->createCopy() : nullptr;
}

bool IsVector(const juce::Drawable* drawable)
{
    return drawable && dynamic_cast<const juce::DrawableImage*>(drawable) == nullptr;
}

bool SkinReady()
{
    return (gGuiToolkit.skin ? gGuiToolkit.skin : &GetGlobalSkin())->IsLoaded();
}
}

// --- Item records ---

void TPopupMenuItem::LoadIcons(const juce::String& name)
{
    if (name.isEmpty())
        return;
    icons.Load(name.substring(0, 256));
}

TPopupMenuItem::TPopupMenuItem(const TPopupMenuItem& source)
    : id(source.id), text(source.text), iconName(source.iconName), commandItem(source.commandItem),
      enabled(source.enabled), ticked(source.ticked), separator(source.separator), subMenuItem(source.subMenuItem),
      sectionHeader(source.sectionHeader), persistent(source.persistent)
{
    LoadIcons(iconName);
    if (source.subMenu)
    {
        subMenu = new VyoPopupMenu(*source.subMenu);
        ownsSubMenu = true;
    }
}

TPopupMenuItem::~TPopupMenuItem()
{
    icons.Release();
    if (ownsSubMenu)
        delete subMenu;
}

void VyoPopupMenu::Entry::Destroy()
{
    delete colourGrid;
    delete buttonRow;
    delete slider;
    delete dropdown;
    delete persistent;
    delete container;
    delete item;
    delete spacer;
    *this = Entry();
}

CMenuComponentContainerBase* VyoPopupMenu::Entry::Component() const
{
    if (colourGrid)
        return colourGrid;
    if (buttonRow)
        return buttonRow;
    if (slider)
        return slider;
    if (dropdown)
        return dropdown;
    if (persistent)
        return persistent;
    if (container)
        return container;
    return spacer;
}

// --- Construction ---

VyoPopupMenu::VyoPopupMenu(const juce::String& name) : m_name(name)
{
    AddButtonRow();
}

VyoPopupMenu::VyoPopupMenu(const VyoPopupMenu& source) : juce::PopupMenu(), m_name(source.m_name)
{
    AddButtonRow();
    *this = source;
}

VyoPopupMenu& VyoPopupMenu::operator=(const VyoPopupMenu& source)
{
    if (this == &source)
        return *this;
    m_measuredWidth = source.m_measuredWidth;
    m_measuredHeight = source.m_measuredHeight;
    m_rowRightMargin = source.m_rowRightMargin;
    m_showStayOpenRow = source.m_showStayOpenRow;
    m_stayOpen = source.m_stayOpen;
    m_stayOpenImage = source.m_stayOpenImage;
    m_rowConfigured = source.m_rowConfigured;
    m_topSpacerHeight = source.m_topSpacerHeight;
    m_bottomSpacerHeight = source.m_bottomSpacerHeight;
    m_built = false;
    Clear(true);
    AddButtonRow();
    CopyEntriesFrom(source);
    return *this;
}

void VyoPopupMenu::CopyEntriesFrom(const VyoPopupMenu& source)
{
    for (size_t i = 2; i < source.m_entries.size(); ++i)
    {
        const Entry& s = source.m_entries[i];
        Entry e;
        if (s.colourGrid)
            e.colourGrid = new CMenuColorComponentContainer(*s.colourGrid);
        else if (s.buttonRow)
            e.buttonRow = new CButtonRowComponent(*s.buttonRow);
        else if (s.slider)
            e.slider = new CSliderMenuComponent(*s.slider);
        else if (s.dropdown)
            e.dropdown = new CDropdownMenuComponent(*s.dropdown);
        else if (s.persistent)
            e.persistent = new CPersistentPopupTextItem(*s.persistent);
        else if (s.container)
            e.container = new CMenuComponentContainerBase(*s.container);
        else if (s.spacer)
            e.spacer = new CMenuSpacer(*s.spacer);
        if (s.item)
            e.item = new TPopupMenuItem(*s.item);
        if (auto* c = e.Component())
            c->SetOwnerMenu(this);
        if (e.item && e.item->subMenu)
            e.item->subMenu->m_parent = this;
        e.owned = true;
        Append(e);
    }
}

VyoPopupMenu::~VyoPopupMenu()
{
    Clear(true);
    delete m_ownRow;
    m_ownRow = nullptr;
}

// --- Adding ---

void VyoPopupMenu::AddItem(int id, const juce::String& text, const juce::String& iconName, bool enabled, bool ticked)
{
    Entry e;
    e.item = new TPopupMenuItem();
    e.item->id = id;
    e.item->text = text;
    e.item->iconName = iconName;
    e.item->commandItem = false;
    e.item->enabled = enabled;
    e.item->ticked = ticked;
    if (iconName.isNotEmpty() && SkinReady())
        e.item->LoadIcons(iconName);
    Append(e);
}

void VyoPopupMenu::AddCommandItem(int commandId, const juce::String& text, const juce::String& iconName)
{
    Entry e;
    e.item = new TPopupMenuItem();
    e.item->id = commandId;
    e.item->text = text;
    e.item->iconName = iconName;
    if (iconName.isNotEmpty() && SkinReady())
        e.item->LoadIcons(iconName);
    Append(e);
}

int VyoPopupMenu::AddSubMenu(const juce::String& text, VyoPopupMenu* subMenu, const juce::String& iconName,
                             bool enabled, bool ticked, bool copy, const juce::Uuid& identity)
{
    return InsertSubMenu(-1, text, subMenu, iconName, enabled, ticked, copy, identity);
}

int VyoPopupMenu::InsertSubMenu(int index, const juce::String& text, VyoPopupMenu* subMenu, const juce::String&,
                                bool enabled, bool ticked, bool copy, const juce::Uuid& identity)
{
    if (!subMenu)
        return -1;
    Entry e;
    e.item = new TPopupMenuItem();
    e.item->commandItem = false;
    e.item->subMenuItem = true;
    e.item->enabled = enabled;
    e.item->ticked = ticked;
    e.item->text = text;
    if (copy)
    {
        e.item->subMenu = new VyoPopupMenu(*subMenu);
        e.item->ownsSubMenu = true;
    }
    else
        e.item->subMenu = subMenu;
    e.item->subMenu->m_parent = this;
    e.item->subMenu->m_identity = identity;
    if (index >= 0)
    {
        const size_t at = std::min(size_t(index), m_entries.size());
        m_entries.insert(m_entries.begin() + std::ptrdiff_t(at), e);
        return index;
    }
    Append(e);
    return static_cast<int>(m_entries.size()) - 1;
}

void VyoPopupMenu::AddSeparator()
{
    Entry e;
    e.item = new TPopupMenuItem();
    e.item->separator = true;
    Append(e);
}

int VyoPopupMenu::InsertSeparatorAfter(int itemId)
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].item && m_entries[i].item->id == itemId)
        {
            Entry e;
            e.item = new TPopupMenuItem();
            e.item->separator = true;
            m_entries.insert(m_entries.begin() + std::ptrdiff_t(i + 1), e);
            return static_cast<int>(i + 1);
        }
    return -1;
}

void VyoPopupMenu::AddSectionHeader(const juce::String& text)
{
    Entry e;
    e.item = new TPopupMenuItem();
    e.item->sectionHeader = true;
    e.item->text = text;
    Append(e);
}

void VyoPopupMenu::AddSpacer(int height)
{
    if (height <= 0)
        return;
    Entry e;
    e.spacer = new CMenuSpacer(height);
    e.spacer->SetOwnerMenu(this);
    Append(e);
}

void VyoPopupMenu::AddColorChooser(const CMenuColorComponentContainer& grid)
{
    Entry e;
    e.colourGrid = new CMenuColorComponentContainer("color chooser");
    *e.colourGrid = grid;
    e.colourGrid->SetOwnerMenu(this);
    Append(e);
}

void VyoPopupMenu::AddSlider(CSliderMenuComponent* slider)
{
    if (!slider)
        return;
    Entry e;
    e.slider = slider;
    e.owned = false;
    slider->SetOwnerMenu(this);
    Append(e);
}

void VyoPopupMenu::AddDropdown(CDropdownMenuComponent* dropdown)
{
    if (!dropdown)
        return;
    Entry e;
    e.dropdown = dropdown;
    e.owned = false;
    dropdown->SetOwnerMenu(this);
    Append(e);
}

void VyoPopupMenu::AddPersistentItem(int id, const juce::String& text, const juce::String& iconName,
                                     CMenuComponentContainerBase::Listener* listener)
{
    AppendPersistent(new CPersistentPopupTextItem(id, text, iconName, this), id, text, listener);
}

void VyoPopupMenu::AddPersistentItem(int id, const juce::String& text, const juce::String& iconName, bool enabled,
                                     bool ticked, CMenuComponentContainerBase::Listener* listener)
{
    AppendPersistent(new CPersistentPopupTextItem(id, text, iconName, enabled, ticked, this), id, text, listener);
}

void VyoPopupMenu::AppendPersistent(CPersistentPopupTextItem* component, int id, const juce::String& text,
                                    CMenuComponentContainerBase::Listener* listener)
{
    Entry e;
    e.persistent = component;
    e.persistent->SetTriggerOnChange(false, listener);
    e.item = new TPopupMenuItem();
    e.item->id = id;
    e.item->text = text;
    e.item->persistent = true;
    Append(e);
}

void VyoPopupMenu::AddCustomComponent(CButtonRowComponent* row)
{
    if (!row)
        return;
    Entry e;
    e.buttonRow = row;
    e.owned = false;
    row->SetOwnerMenu(this);
    row->AddButtonRowListener(this);
    Append(e);
}

void VyoPopupMenu::AddButtonRow()
{
    AddSpacer(m_topSpacerHeight);
    delete m_ownRow;
    m_ownRow = new CButtonRowComponent(kMenuOwnRowId);
    AddCustomComponent(m_ownRow);
}

void VyoPopupMenu::SetStayOpenButton(bool show, bool stayOpen, const juce::String& imageSection)
{
    m_showStayOpenRow = show;
    m_stayOpen = stayOpen;
    m_stayOpenImage = imageSection;
}

// --- Changing and finding ---

void VyoPopupMenu::SetItemIcon(int id, const juce::String& iconName)
{
    for (auto& e : m_entries)
        if (e.item && e.item->id == id)
        {
            if (iconName.isNotEmpty() && SkinReady())
            {
                TMenuIcons fresh;
                if (fresh.Load(iconName))
                {
                    e.item->icons.Release();
                    std::swap(e.item->icons.enabled, fresh.enabled);
                    std::swap(e.item->icons.disabled, fresh.disabled);
                }
                e.item->iconName = iconName;
            }
            else
            {
                e.item->icons.Release();
                e.item->iconName = {};
            }
            return;
        }
}

void VyoPopupMenu::SetItemText(int id, const juce::String& text)
{
    for (auto& e : m_entries)
        if (e.item && e.item->id == id)
        {
            e.item->text = text;
            return;
        }
}

void VyoPopupMenu::SetSubMenuText(const juce::Uuid& identity, const juce::String& text)
{
    if (identity.isNull())
        return;
    for (auto& e : m_entries)
        if (e.item && e.item->subMenu && e.item->subMenu->m_identity == identity)
        {
            e.item->text = text;
            return;
        }
}

CMenuColorComponentContainer* VyoPopupMenu::FindColorChooser(int id) const
{
    if (id < 0)
        return nullptr;
    for (const auto& e : m_entries)
        if (e.colourGrid && e.colourGrid->GetId() == id)
            return e.colourGrid;
    return nullptr;
}

int VyoPopupMenu::FindItemId(int id) const
{
    for (const auto& e : m_entries)
    {
        if (e.item)
        {
            if (e.item->id == id)
                return id;
            if (e.item->subMenu)
                if (const int found = e.item->subMenu->FindItemId(id); found >= 0)
                    return found;
        }
        if (e.colourGrid && e.colourGrid->GetId() == id)
            return e.colourGrid->GetValue();
        if (e.buttonRow && e.buttonRow->GetId() == id)
            return e.buttonRow->GetValue();
        if (e.dropdown && e.dropdown->GetId() == id)
            return e.dropdown->GetValue();
        if (e.persistent && e.persistent->GetId() == id)
            return id;
    }
    return -1;
}

int VyoPopupMenu::GetButtonX(int rowId, int buttonId) const
{
    for (const auto& e : m_entries)
        if (e.buttonRow && e.buttonRow->GetId() == rowId)
            return e.buttonRow->GetButtonX(buttonId);
    return -1;
}

int VyoPopupMenu::GetNumNonSpacerEntries() const
{
    int n = 0;
    for (const auto& e : m_entries)
        n += e.spacer == nullptr;
    return n;
}

void VyoPopupMenu::Clear(bool all)
{
    juce::PopupMenu::clear();
    const size_t from = all ? 0 : 2;
    for (size_t i = from; i < m_entries.size(); ++i)
        if (m_entries[i].owned)
        {
            if (m_entries[i].buttonRow == m_ownRow)
                continue; // deleted by the destructor or replaced by AddButtonRow
            m_entries[i].Destroy();
        }
    if (all)
    {
        m_entries.clear();
        m_entries.shrink_to_fit();
    }
    else if (m_entries.size() > 2)
    {
        m_entries.resize(2);
        m_entries.shrink_to_fit();
    }
}

// --- Building ---

void VyoPopupMenu::BuildMenu()
{
    juce::PopupMenu::clear();
    if (m_entries.size() < 3)
        return;
    size_t start = 0;
    size_t skip = 1;
    if (m_showStayOpenRow)
    {
        start = 1;
        skip = m_entries[2].item && m_entries[2].item->sectionHeader ? 2 : size_t(-1);
    }
    if (m_showStayOpenRow && !m_rowConfigured && m_ownRow)
    {
        char tip[512] = {};
        MyLoadString("stayOpenButton.tooltip", tip, sizeof(tip));
        TMenuButtonLayout rightEnd;
        rightEnd.placement = 1;
        m_ownRow->AddImageButton(kMenuOwnRowId, m_stayOpenImage, {}, true, m_stayOpen, StringFromMultiByte(tip), {},
                                 CButtonRowComponent::kNoText, {}, true, -1, &rightEnd);
        m_ownRow->SetTriggerOnChange(false, this);
        m_ownRow->m_rightMargin = m_rowRightMargin;
        if (m_entries[2].item && m_entries[2].item->sectionHeader)
        {
            m_ownRow->SetTitle(m_entries[2].item->text);
            const int t = m_ownRow->GetMaxButtonHeight();
            const int f = static_cast<int>(m_ownRow->m_font.getHeight());
            m_ownRow->m_topMargin = f <= t ? 8 : juce::jmax(6, 8 - t - f);
            m_ownRow->m_bottomMargin = 8;
        }
        else
        {
            m_ownRow->m_topMargin = 4;
            m_ownRow->m_bottomMargin = 4;
        }
        m_rowConfigured = true;
    }
    if (!m_built)
        AddSpacer(m_bottomSpacerHeight);

    auto& lf = juce::LookAndFeel::getDefaultLookAndFeel();
    auto* commands = gGuiToolkit.commandManager;
    m_measuredWidth = 0;
    m_measuredHeight = 0;
    auto shown = [&](size_t i) { return i >= start && i != skip; };
    for (size_t i = start; i < m_entries.size(); ++i)
    {
        if (!shown(i))
            continue;
        Entry& e = m_entries[i];
        if (e.buttonRow || e.colourGrid || e.dropdown || e.slider || e.persistent)
        {
            CMenuComponentContainerBase* c = e.Component();
            c->UpdateLayout();
            m_measuredWidth = juce::jmax(m_measuredWidth, c->getWidth());
            m_measuredHeight += c->getHeight();
        }
        else if (e.spacer)
            m_measuredHeight += e.spacer->getHeight();
        else if (e.item)
        {
            juce::String text = e.item->text;
            if (e.item->commandItem && !e.item->separator && text.isEmpty() && commands)
                if (auto* target = FindCommandTarget(commands, e.item->id))
                {
                    juce::ApplicationCommandInfo info(e.item->id);
                    target->getCommandInfo(e.item->id, info);
                    if (info.shortName.isNotEmpty())
                        text = info.shortName;
                }
            int w = 0, h = 0;
            lf.getIdealPopupMenuItemSize(text, e.item->separator, 0, w, h);
            w = w + w / 4;
            if (!e.item->separator)
                h = h + h / 2;
            m_measuredWidth = juce::jmax(m_measuredWidth, w);
            m_measuredHeight += h;
        }
        else if (e.container)
        {
            m_measuredWidth = juce::jmax(m_measuredWidth, e.container->getWidth());
            m_measuredHeight += e.container->getHeight();
        }
    }
    for (size_t i = start; i < m_entries.size(); ++i)
        if (shown(i))
        {
            Entry& e = m_entries[i];
            if (e.buttonRow || e.colourGrid || e.dropdown || e.slider || e.spacer)
                e.Component()->SetMenuWidth(m_measuredWidth);
        }
    for (size_t i = start; i < m_entries.size(); ++i)
        if (shown(i) && m_entries[i].buttonRow)
            m_entries[i].buttonRow->AlignColumns();

    for (size_t i = start; i < m_entries.size(); ++i)
    {
        if (!shown(i))
            continue;
        Entry& e = m_entries[i];
        if (e.buttonRow)
        {
            e.buttonRow->AddButtonRowListener(this);
            e.buttonRow->PrepareToShow();
            addCustomItem(e.buttonRow->GetId(), *e.buttonRow, e.buttonRow->getWidth(), e.buttonRow->getHeight(), false,
                          nullptr, {});
        }
        else if (e.container)
        {
            if (auto* content = e.container->GetContent())
            {
                e.container->addAndMakeVisible(content);
                content->setTopLeftPosition(0, 0);
            }
            addCustomItem(e.container->GetId(), *e.container, e.container->getWidth(), e.container->getHeight(), false,
                          nullptr, {});
        }
        else if (e.colourGrid || e.dropdown || e.persistent)
        {
            CMenuComponentContainerBase* c = e.Component();
            c->PrepareToShow();
            addCustomItem(c->GetId(), *c, c->getWidth(), c->getHeight(), false, nullptr, {});
        }
        else if (e.slider)
        {
            const bool hidden = !e.slider->isVisible();
            e.slider->PrepareToShow();
            addCustomItem(e.slider->GetId(), *e.slider, e.slider->getWidth(), e.slider->getHeight(), false, nullptr,
                          {});
            if (hidden)
                e.slider->setVisible(false);
        }
        else if (e.spacer)
            addCustomItem(kMenuSpacerId, *e.spacer, e.spacer->getWidth(), e.spacer->getHeight(), false, nullptr, {});
        else if (e.item)
        {
            TPopupMenuItem& r = *e.item;
            if (r.separator)
                addSeparator();
            else if (r.sectionHeader)
                addSectionHeader(r.text);
            else if (r.subMenuItem)
            {
                if (!r.subMenu)
                    continue;
                r.subMenu->BuildMenu();
                addSubMenu(r.text, juce::PopupMenu(*r.subMenu), r.enabled, nullptr, r.ticked);
            }
            else if (r.commandItem)
            {
                std::unique_ptr<juce::Drawable> icon;
                if (r.icons.enabled)
                {
                    bool disabled = false;
                    if (commands)
                        if (auto* target = FindCommandTarget(commands, r.id))
                        {
                            juce::ApplicationCommandInfo info(r.id);
                            target->getCommandInfo(r.id, info);
                            disabled = (info.flags & juce::ApplicationCommandInfo::isDisabled) != 0;
                        }
                    icon = IconCopy(disabled && r.icons.disabled ? r.icons.disabled : r.icons.enabled);
                }
                if (commands)
                {
                    juce::PopupMenu::Item item;
                    item.itemID = r.id;
                    item.text = r.text;
                    item.commandManager = commands;
                    if (auto* target = FindCommandTarget(commands, r.id))
                    {
                        juce::ApplicationCommandInfo info(r.id);
                        target->getCommandInfo(r.id, info);
                        if (item.text.isEmpty())
                            item.text = info.shortName;
                        item.isEnabled = (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
                        item.isTicked = (info.flags & juce::ApplicationCommandInfo::isTicked) != 0;
                        item.shortcutKeyDescription = GetCommandHotKeyMenuText(r.id);
                    }
                    item.image = std::move(icon);
                    addItem(std::move(item));
                }
                else
                    addItem(r.id, r.text, r.enabled, r.ticked, std::move(icon));
            }
            else
            {
                std::unique_ptr<juce::Drawable> icon;
                if (IsVector(r.icons.enabled))
                    icon = IconCopy(!r.enabled && IsVector(r.icons.disabled) ? r.icons.disabled : r.icons.enabled);
                addItem(r.id, r.text, r.enabled, r.ticked, std::move(icon));
            }
        }
    }
    m_built = true;
}

// --- Showing ---

int VyoPopupMenu::MapResult(int result) const
{
    for (const auto& e : m_entries)
    {
        if (e.colourGrid && e.colourGrid->GetId() == result)
        {
            const int v = e.colourGrid->GetValue();
            if (v == e.colourGrid->GetDefaultSwatchId())
                return v;
            if (v == kRandomValue)
                return e.colourGrid->IsRandomMode() ? kRandomValue : result - 5;
            return result + v;
        }
        if (e.buttonRow && e.buttonRow->GetId() == result)
            return e.buttonRow->GetValue();
    }
    return result;
}

int VyoPopupMenu::ShowModal(juce::Component* component, const juce::Rectangle<int>* area)
{
#if JUCE_MODAL_LOOPS_PERMITTED
    if (area)
        return showAt(*area);
    if (component)
        return showAt(component);
    return show();
#else
    juce::ignoreUnused(component, area);
    return 0;
#endif
}

int VyoPopupMenu::ShowMenu(juce::Component* component, const juce::Rectangle<int>* area)
{
    if (m_entries.empty())
        return 0;
    BuildMenu();
    RefreshMouseUnderCursor();
    // The component takes no clicks while its menu is open.
    std::vector<std::pair<juce::Component::SafePointer<juce::Component>, std::pair<bool, bool>>> saved;
    if (component)
    {
        std::function<void(juce::Component*)> save = [&](juce::Component* c) {
            bool self = false, children = false;
            c->getInterceptsMouseClicks(self, children);
            saved.push_back({c, {self, children}});
            c->setInterceptsMouseClicks(false, false);
            for (auto* child : c->getChildren())
                save(child);
        };
        save(component);
    }
    const int result = ShowModal(component, area);
    for (auto& [c, flags] : saved)
        if (c)
            c->setInterceptsMouseClicks(flags.first, flags.second);
    return MapResult(result);
}

int VyoPopupMenu::ShowAtArea(const juce::Rectangle<int>* area)
{
    return ShowMenu(nullptr, area);
}

int VyoPopupMenu::ShowAtPoint(juce::Point<int> screenPoint)
{
    if (!m_built)
        BuildMenu();
    const juce::Rectangle<int> area(screenPoint.x, screenPoint.y, m_measuredWidth + 4, 1);
    return ShowAtArea(&area);
}

juce::Rectangle<int> VyoPopupMenu::ShowBelowArea(int w, int h, juce::Rectangle<int> b, juce::Rectangle<int> m)
{
    juce::Rectangle<int> area(b.getX(), b.getBottom(), w + 4, 1);
    if (h + 4 + b.getBottom() >= m.getBottom() - 24)
    {
        area.setY(b.getY());
        area.setHeight(juce::jmax(0, b.getHeight() + 1));
    }
    if (w + 4 + b.getX() >= m.getRight() - 24)
        area.setX(juce::jmin(m.getRight() - 8, b.getRight()) - w - 4);
    return area;
}

int VyoPopupMenu::ShowBelow(juce::Component* component)
{
    if (!component)
        return ShowAtArea(nullptr);
    if (!m_placeBelowByArea)
        return ShowMenu(component, nullptr);
    if (!m_built)
        BuildMenu();
    const auto bounds = component->getScreenBounds();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(bounds);
    const auto monitor = display ? display->userArea : bounds;
    const auto area = ShowBelowArea(m_measuredWidth, m_measuredHeight, bounds, monitor);
    return ShowMenu(component, &area);
}

// --- Listeners ---

void VyoPopupMenu::OnMenuComponentChosen(int, int)
{
    m_stayOpen = !m_stayOpen;
}

void VyoPopupMenu::ButtonStateChanged(CButtonRowComponent* row, CMenuButtonBase* button, const juce::Array<int>& linked)
{
    for (int id : linked)
        for (auto& e : m_entries)
            if (e.buttonRow && e.buttonRow != row && e.buttonRow->GetId() == id)
                e.buttonRow->ClearGroup(button);
}
