// Items, tables, looks, opening, closing and placement of the custom drop-down.
#include "menus/CVyoCustomDropdown.h"

#include "fileutil/Log.h"
#include "imagetools/CImageManager.h"
#include "menus/DragTextWindow.h"
#include "skin/CSkin.h"
#include "skin/GuiScrollbar.h"
#include "skin/ToolkitSettings.h"
#include "text/GuiTextHelpers.h"

#include <algorithm>
#include <cstring>


namespace
{
CSkin* SkinOrGlobal(CSkin* skin)
{
    return skin ? skin : (gGuiToolkit.skin ? gGuiToolkit.skin : &GetGlobalSkin());
}

TDropdownItemInfo* InfoOf(const TSearchableRow* row)
{
    return row ? reinterpret_cast<TDropdownItemInfo*>(static_cast<std::intptr_t>(row->data)) : nullptr;
}

juce::Rectangle<int> ToJuce(const RECT& r)
{
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}
}

// --- Image holders ---

TSkinImage& TSkinImage::operator=(const TSkinImage& other)
{
    if (this == &other)
        return *this;
    Release();
    manager = other.manager;
    fileName = other.fileName;
    if (!other.drawable)
        return *this;
    if (!other.owned)
        drawable = other.drawable;
    else if (other.fromManager && manager && juce::File(fileName).existsAsFile())
    {
        drawable = manager->AddJuceImage(fileName);
        owned = fromManager = drawable != nullptr;
    }
    else
    {
        drawable = other.drawable->createCopy().release();
        owned = true;
    }
    return *this;
}

bool TSkinImage::Load(CImageManager* images)
{
    if (drawable && owned)
        return true;
    if (drawable && drawable->getWidth() > 0)
    {
        drawable = drawable->createCopy().release();
        drawable->setBounds(0, 0, drawable->getWidth(), drawable->getHeight());
        fileName = {};
        owned = true;
        fromManager = false;
        return true;
    }
    manager = images ? images : gGuiToolkit.imageManager;
    if (!manager || fileName.isEmpty() || !juce::File(fileName).existsAsFile())
        return false;
    drawable = manager->AddJuceImage(fileName);
    owned = fromManager = drawable != nullptr;
    return owned;
}

void TSkinImage::Release()
{
    if (drawable && owned)
    {
        if (fromManager && manager)
            manager->RemoveJuceImage(drawable);
        else
            delete drawable;
    }
    drawable = nullptr;
    owned = fromManager = false;
}

bool TSkinImage::HasSize() const
{
    if (!drawable)
        return false;
    const auto b = drawable->getDrawableBounds();
    return b.getWidth() > 0.0f && b.getHeight() > 0.0f;
}

juce::Point<int> SkinImageSize(const TSkinImage& image)
{
    const auto b = image.drawable ? image.drawable->getDrawableBounds() : juce::Rectangle<float>();
    return {juce::roundToInt(b.getWidth()), juce::roundToInt(b.getHeight())};
}

static juce::Point<int> ImageSize(const TSkinImage& image)
{
    return SkinImageSize(image);
}

// --- Style ---

TDropdownStyle::TDropdownStyle(const char* skinElement, CSkin* skinIn, CImageManager* images)
    : skin(SkinOrGlobal(skinIn)), imageManager(images ? images : gGuiToolkit.imageManager)
{
    ReadSkin(skinElement);
    const char* names[4] = {"search-icon", "clear-search-up", "clear-search-down", "clear-search-hot"};
    TSkinImage* holders[4] = {&searchIcon, &clearUp, &clearDown, &clearHot};
    if (skin && skin->IsLoaded())
        for (int i = 0; i < 4; ++i)
        {
            TSkinElement element;
            if (skin->GetElement(names[i], element) &&
                (element.kind == TSkinElement::kImageFile || element.kind == TSkinElement::kTiledFile) &&
                element.path[0])
                holders[i]->fileName = element.path;
        }
}

bool TDropdownStyle::ReadSkin(const char* element)
{
    if (!element || !*element)
        return true;
    if (!skin || !skin->IsLoaded() || !imageManager)
        return false;
    const juce::String s(element);
    auto colour = [&](const char* key, juce::Colour def) { return skin->GetColour(s, juce::String(key), def); };
    background = colour("bg color", {55, 55, 55});
    textColour = colour("text color", {255, 255, 255});
    nonItemBackground = colour("non item bg color", background);
    subMenuHeaderText = colour("submenu header text", textColour);
    subMenuHeaderBackground = colour("submenu header bg", background);
    selectedText = colour("selected item text color", textColour);
    selectedBackground = colour("selected item bg color", background);
    hotBackground = colour("highlite item bg color", background);
    hotText = colour("highlite item text color", textColour);
    unselectableText = colour("unselectable item text color", textColour);
    disabledText = colour("disabled item text color", textColour);
    borderColour = colour("border color", {122, 122, 122});
    subMenuArrow = colour("submenu arrow color", borderColour);
    oddRowColour = colour("odd row color", background);
    evenRowColour = colour("even row color", background);
    hasDataText = colour("has-data item text color", juce::Colour(0x00000000));
    hasDataHoverText = colour("has-data item hover text color", juce::Colour(0x00000000));
    return true;
}

void TDropdownStyle::SetCompactSpacing()
{
    extraRowHeight = 2;
    subMenuTopMargin = listTopMargin = subMenuBottomMargin = listBottomMargin = 0;
}

// --- Container ---

CDropdownContainer::CDropdownContainer(CVyoCustomDropdown& owner) : m_owner(owner)
{
    setName("dropdown window");
    setInterceptsMouseClicks(false, true);
}

void CDropdownContainer::focusLost(juce::Component::FocusChangeType cause)
{
    m_owner.focusLost(cause);
}

bool CDropdownContainer::canModalEventBeSentToComponent(const juce::Component* component)
{
    return m_owner.canModalEventBeSentToComponent(component);
}

void CDropdownContainer::inputAttemptWhenModal()
{
    m_owner.inputAttemptWhenModal();
}

void CDropdownContainer::resized()
{
    KYRGuiObject::resized();
    if (m_owner.getParentComponent() == this)
        m_owner.setSize(getWidth(), getHeight());
}

// --- Construction ---

CVyoCustomDropdown::CVyoCustomDropdown() : m_style("mdgeneric-drop")
{
    setName("CustomDropdown");
    SetName("CustomDropdown");
    setBufferedToImage(true);
    setWantsKeyboardFocus(true);
    addActionListener(this);
    m_renameLabel.addListener(this);
    ApplyLooks();
}

CVyoCustomDropdown::~CVyoCustomDropdown()
{
    LogFmtA("dtor for VyoCustomDropdown %s", getName().toRawUTF8());
    removeActionListener(this);
    m_renameLabel.removeListener(this);
    for (int i = m_listeners.size(); --i >= 0;)
        m_listeners[i]->DropdownChanged(this, 0);
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    StopTimerSafe(1483);
    StopTimerSafe(1482);
    if (m_container.isCurrentlyModal())
    {
        Trace("CVyoCustomDropdown exitModalState: destructor");
        ExitModal(-1);
    }
    if (m_subMenu)
        m_subMenu->removeFromDesktop();
    m_singleImages.clear();
    m_imageSets.clear();
    m_toggleImages.clear();
    RemoveAllItems();
    ClearSearch();
    if (m_searchBox && m_searchBox->getParentComponent())
        m_searchBox->getParentComponent()->removeChildComponent(m_searchBox.get());
    if (getParentComponent() == &m_container)
        m_container.removeChildComponent(this);
}

CRITICAL_SECTION* CVyoCustomDropdown::GetLock()
{
    return m_sharedLock ? m_sharedLock : GetCriticalSection();
}

// --- Style and looks ---

bool CVyoCustomDropdown::ApplyStyle(const TDropdownStyle& style)
{
    Locked lock(*this);
    m_style = style;
    m_styleApplied = true;
    m_selection = nullptr;
    RemoveAllItems();
    ClearSearch();
    m_headerHeight = 0;
    m_rowHeight = 0;
    m_hotRow = -1;
    m_multiColumnKeys = false;
    m_lastMouse = {-1, -1};
    m_visibleColumns = 1;
    m_firstColumn = 0;
    m_columnTable.clear();
    if (m_style.fixedImageColumnWidth > 0)
        m_imageColumnWidth = m_style.fixedImageColumnWidth;
    SetBorder(m_style.borderWidth > 0.0f && !m_style.borderColour.isTransparent() ? 1 : 0, m_style.borderWidth,
              m_style.borderColour, m_style.borderColour);
    ApplyLooks();
    if (m_style.inlineMode)
    {
        m_style.maxColumns = 1;
        setWantsKeyboardFocus(true);
    }
    return true;
}

void CVyoCustomDropdown::ApplyLooks()
{
    const auto& f = m_style.fonts;
    m_looks[0].font = m_looks[6].font = f[0];
    m_looks[2].font = f[1];
    m_looks[1].font = f[2];
    m_looks[3].font = f[3];
    m_looks[4].font = f[4];
    m_looks[5].font = f[5];
    m_looks[0].text = m_style.textColour;
    m_looks[3].text = m_style.selectedText;
    m_looks[2].text = m_style.unselectableText;
    m_looks[4].text = m_style.hotText;
    m_looks[6].text = m_style.hintText;
    m_looks[5].text = m_style.subMenuHeaderText;
    m_looks[0].background = m_style.background;
    m_looks[5].background = m_style.subMenuHeaderBackground;
    m_looks[6].background = m_style.hintBackground;
    m_looks[4].background = m_style.hotBackground;
    if (!m_style.headingBackground.isTransparent())
        m_looks[2].background = m_style.headingBackground;
    m_looks[3].background = m_style.selectedBackground;
    const int looks[3] = {0, 2, 5};
    for (int i = 0; i < 3; ++i)
    {
        m_looks[looks[i]].dx = m_style.textOffsets[2 * i];
        m_looks[looks[i]].dy = m_style.textOffsets[2 * i + 1];
    }
    m_rowHeight = GetRowHeight();
}

// --- Images ---

static void AfterImageAdded(CVyoCustomDropdown& d, int& columnWidth, const TDropdownStyle& style, int width)
{
    if (style.fixedImageColumnWidth <= 0)
        columnWidth = juce::jmax(columnWidth, width + style.imageMarginLeft + style.imageMarginRight);
    d.ContentsChanged(3);
}

bool CVyoCustomDropdown::AddImage(int id, const TSkinImage& holder)
{
    auto entry = std::make_unique<TDropdownImage>();
    entry->id = id;
    entry->image = holder;
    if (!entry->image.drawable)
        entry->image.fileName = holder.fileName;
    if (!entry->image.Load(m_style.imageManager) || !entry->image.HasSize())
        return false;
    const int w = ImageSize(entry->image).x;
    {
        Locked lock(*this);
        m_singleImages.push_back(std::move(entry));
    }
    AfterImageAdded(*this, m_imageColumnWidth, m_style, w);
    return true;
}

bool CVyoCustomDropdown::AddImageSet(int id, const TSkinImage* first, const TSkinImage* second,
                                     const TSkinImage* third, const TSkinImage* fourth)
{
    if (!first)
        return false;
    auto set = std::make_unique<TDropdownImageSet>();
    set->id = id;
    const TSkinImage* given[4] = {first, second, third, fourth};
    for (int i = 0; i < 4; ++i)
    {
        if (!given[i])
            continue;
        set->states[i] = *given[i];
        if (!set->states[i].drawable)
            set->states[i].fileName = given[i]->fileName;
        const bool loaded = set->states[i].Load(m_style.imageManager);
        if (i == 0 && (!loaded || ImageSize(set->states[0]).x <= 0))
            return false;
        if (i > 0 && (!loaded || ImageSize(set->states[i]) != ImageSize(set->states[0])))
            set->states[i].Release();
    }
    const int w = ImageSize(set->states[0]).x;
    {
        Locked lock(*this);
        m_imageSets.push_back(std::move(set));
    }
    AfterImageAdded(*this, m_imageColumnWidth, m_style, w);
    return true;
}

bool LoadToggleImageEntry(TDropdownToggleImage& entry, const TDropdownToggleImage& source, CImageManager* images)
{
    entry.id = source.id;
    for (int s = 0; s < 4; ++s)
    {
        entry.off[s] = source.off[s];
        entry.on[s] = source.on[s];
        if (!entry.off[s].drawable)
            entry.off[s].fileName = source.off[s].fileName;
        if (!entry.on[s].drawable)
            entry.on[s].fileName = source.on[s].fileName;
        entry.off[s].Load(images);
        entry.on[s].Load(images);
    }
    const auto size = SkinImageSize(entry.off[0]);
    if (size.x <= 0 || size.y <= 0 || SkinImageSize(entry.on[0]) != size)
        return false;
    for (int s = 1; s < 4; ++s)
    {
        if (SkinImageSize(entry.off[s]) != size)
            entry.off[s].Release();
        if (SkinImageSize(entry.on[s]) != size)
            entry.on[s].Release();
    }
    return true;
}

int CVyoCustomDropdown::AddToggleImage(const TDropdownToggleImage& source)
{
    auto entry = std::make_unique<TDropdownToggleImage>();
    if (!LoadToggleImageEntry(*entry, source, m_style.imageManager))
        return -1;
    const auto size = ImageSize(entry->off[0]);
    int index = 0;
    {
        Locked lock(*this);
        m_toggleImages.push_back(std::move(entry));
        index = static_cast<int>(m_toggleImages.size()) - 1;
    }
    AfterImageAdded(*this, m_imageColumnWidth, m_style, size.x);
    return index;
}

juce::String SkinImageFile(CSkin* skin, const char* element, const juce::String& key)
{
    char path[520] = {};
    if (!skin || !element || !skin->GetFilePath(juce::String(element), key, path, sizeof(path)))
        return {};
    return path;
}

bool CVyoCustomDropdown::AddImageFromSkin(int id, CSkin* skin, const char* element)
{
    const juce::String file = SkinImageFile(SkinOrGlobal(skin), element, "image fn");
    if (file.isEmpty() || !juce::File(file).existsAsFile())
        return false;
    TSkinImage holder;
    holder.fileName = file;
    return AddImage(id, holder);
}

bool CVyoCustomDropdown::AddImageSetFromSkin(int id, CSkin* skin, const char* element)
{
    if (!element)
        return false;
    TSkinImage h[4];
    const char* keys[4] = {"normal", "hot", "pressed", "disabled"};
    for (int i = 0; i < 4; ++i)
        h[i].fileName = SkinImageFile(SkinOrGlobal(skin), element, keys[i]);
    return AddImageSet(id, &h[0], h[1].fileName.isEmpty() ? nullptr : &h[1], h[2].fileName.isEmpty() ? nullptr : &h[2],
                       h[3].fileName.isEmpty() ? nullptr : &h[3]);
}

TDropdownToggleImage ToggleImageFromSkin(int id, CSkin* skin, const char* element)
{
    TDropdownToggleImage entry;
    entry.id = id;
    entry.on[0].fileName = SkinImageFile(skin, element, "checked");
    entry.off[0].fileName = SkinImageFile(skin, element, "unchecked");
    const char* states[3] = {"hot", "pressed", "disabled"};
    for (int s = 0; s < 3; ++s)
    {
        entry.on[s + 1].fileName = SkinImageFile(skin, element, juce::String("checked-") + states[s]);
        entry.off[s + 1].fileName = SkinImageFile(skin, element, juce::String("unchecked-") + states[s]);
    }
    return entry;
}

int CVyoCustomDropdown::AddSkinnedItem(int id, CSkin* skin, const char* element)
{
    return AddToggleImage(ToggleImageFromSkin(id, SkinOrGlobal(skin), element));
}

void CVyoCustomDropdown::SetImageColumns(int firstKind, bool firstShown, int secondKind, bool secondShown)
{
    m_columnKind[0] = firstKind;
    m_columnShown[0] = firstShown;
    m_columnKind[1] = secondKind;
    m_columnShown[1] = secondShown;
}

// --- Items ---

int CVyoCustomDropdown::AddItem(const TDropdownItem& source)
{
    Locked lock(*this);
    TDropdownItem copy = source;
    if (m_style.inlineMode && (source.parentText.isNotEmpty() || source.parentData != 0 || source.kind == kDropdownSubMenu))
        return -1;
    auto* info = new TDropdownItemInfo();
    info->userData = source.data;
    copy.data = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(info));
    if (source.kind == kDropdownSeparator || source.kind == kDropdownHeading)
        copy.searchable = false;
    info->enabled = source.enabled;
    info->hasData = source.hasData;
    info->highlightOnOpen = source.highlightOnOpen;
    info->scrollToOnOpen = source.scrollToOnOpen;
    info->identity = source.identity;
    info->text = source.text;
    if (juce::Colour(source.colour).getAlpha() != 0)
    {
        info->ownColour = true;
        info->textColour = juce::Colour(source.colour);
    }
    bool parentFound = false;
    if (source.parentData != 0)
    {
        if (TDropdownItemInfo* parent = FindItemByData(source.parentData))
        {
            copy.parentData = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(parent));
            info->parent = parent;
            parentFound = true;
            if (source.highlightOnOpen)
                parent->highlightChild = info;
            if (source.scrollToOnOpen)
                parent->scrollChild = info;
        }
        else
            copy.parentData = 0;
    }
    if (!parentFound && source.parentText.isEmpty() && source.scrollToOnOpen)
        m_scrollToData = source.data;
    const bool wasSuspended = m_sortingSuspended;
    m_sortingSuspended = true;
    CVyoSearchableTextTable::SuspendSorting(true);
    int index = -1;
    TSearchableRow* row = FindNext(copy, &index);
    if (!row)
    {
        delete info;
        m_sortingSuspended = wasSuspended;
        CVyoSearchableTextTable::SuspendSorting(wasSuspended);
        return -1;
    }
    info->entry = row;
    if (source.parentText.isNotEmpty() && !info->parent)
        info->parent = FindIn(GetRows(), [&](TDropdownItemInfo* i) {
            for (auto& c : i->entry->children)
                if (c.get() == row)
                    return true;
            return false;
        });
    const int ids[2] = {source.firstImageId, source.secondImageId};
    const bool states[2] = {source.firstImageState, source.secondImageState};
    for (int c = 0; c < 2; ++c)
    {
        if (ids[c] < 0)
            continue;
        switch (m_columnKind[c])
        {
        case 0:
            for (auto& e : m_singleImages)
                if (e->id == ids[c])
                {
                    info->images[c].single = e.get();
                    break;
                }
            break;
        case 1:
            for (auto& e : m_imageSets)
                if (e->id == ids[c])
                {
                    info->images[c].set = e.get();
                    break;
                }
            break;
        default:
            for (auto& e : m_toggleImages)
                if (e->id == ids[c])
                {
                    info->images[c].toggle = e.get();
                    info->images[c].state = states[c];
                    break;
                }
            break;
        }
    }
    info->images[0].clickable = source.firstImageClickable;
    info->images[1].clickable = source.secondImageClickable;
    info->kind = source.kind;
    if (source.select)
        m_selection = info;
    if (!wasSuspended)
    {
        m_sortingSuspended = false;
        CVyoSearchableTextTable::SuspendSorting(false);
    }
    ContentsChanged(2);
    m_lastFound = info;
    m_lastFoundData = source.data;
    return index;
}

int CVyoCustomDropdown::AddItemText(const juce::String& text, std::int64_t data, int kind, int firstImageId,
                                    int secondImageId, bool select, bool hasData, const juce::Uuid& identity)
{
    TDropdownItem item;
    item.text = text;
    item.data = data;
    item.kind = kind;
    item.firstImageId = firstImageId;
    item.secondImageId = secondImageId;
    item.select = select;
    item.hasData = hasData;
    item.identity = identity;
    return AddItem(item);
}

int CVyoCustomDropdown::AddItemA(const char* text, std::int64_t data, int kind)
{
    return AddItemText(StringFromMultiByte(text ? text : ""), data, kind);
}

int CVyoCustomDropdown::AddSeparator(std::int64_t data)
{
    return AddItemA("", data, kDropdownSeparator);
}

void CVyoCustomDropdown::FreeItems(std::vector<std::unique_ptr<TSearchableRow>>& rows)
{
    for (auto& row : rows)
    {
        FreeItems(row->children);
        TDropdownItemInfo* info = InfoOf(row.get());
        if (info == m_selection)
            m_selection = nullptr;
        if (info == m_selectionAtOpen)
            m_selectionAtOpen = nullptr;
        if (info == m_lastFound)
            m_lastFound = nullptr;
        if (info == m_subHeader)
            m_subHeader = nullptr;
        delete info;
        row->data = 0;
    }
}

bool CVyoCustomDropdown::RemoveItem(TSearchableRow* entry)
{
    Locked lock(*this);
    for (auto& row : GetRows())
        if (row.get() == entry)
        {
            std::vector<std::unique_ptr<TSearchableRow>> children;
            children.swap(row->children);
            FreeItems(children);
            std::vector<std::unique_ptr<TSearchableRow>> self;
            TDropdownItemInfo* info = InfoOf(entry);
            if (info == m_selection)
                m_selection = nullptr;
            if (info == m_lastFound)
                m_lastFound = nullptr;
            if (info == m_subHeader)
                m_subHeader = nullptr;
            m_shown.clear();
            m_searchHits.reset();
            CVyoSearchableTextTable::RemoveItem(entry);
            delete info;
            ContentsChanged(0);
            return true;
        }
    return false;
}

bool CVyoCustomDropdown::RemoveItemByData(std::int64_t data)
{
    Locked lock(*this);
    TDropdownItemInfo* item = FindItemByData(data);
    if (!item)
        return false;
    if (!item->parent)
        return RemoveItem(item->entry);
    auto& siblings = item->parent->entry->children;
    for (auto it = siblings.begin(); it != siblings.end(); ++it)
        if (it->get() == item->entry)
        {
            std::vector<std::unique_ptr<TSearchableRow>> one;
            one.push_back(std::move(*it));
            siblings.erase(it);
            m_shown.clear();
            m_searchHits.reset();
            FreeItems(one);
            ContentsChanged(0);
            return true;
        }
    return false;
}

void CVyoCustomDropdown::RemoveAllItems()
{
    Locked lock(*this);
    m_shown.clear();
    m_searchHits.reset();
    auto& rows = const_cast<std::vector<std::unique_ptr<TSearchableRow>>&>(GetRows());
    FreeItems(rows);
    RemoveItems(rows);
    m_selection = nullptr;
    m_topRow = 0;
    m_firstColumn = 0;
    m_pressedImageRow = m_hoverImageRow = -1;
    m_lastFound = nullptr;
    m_subHeader = nullptr;
    ContentsChanged(1);
}

void CVyoCustomDropdown::ClearSearch()
{
    Locked lock(*this);
    m_searchHits.reset();
    m_lastFound = nullptr;
    SetQuery(nullptr);
    RebuildShown();
}

void CVyoCustomDropdown::SuspendSorting(bool suspend)
{
    const bool changed = suspend != m_sortingSuspended;
    m_sortingSuspended = suspend;
    CVyoSearchableTextTable::SuspendSorting(suspend);
    if (changed && !suspend && m_pendingFilter)
    {
        m_pendingFilter = false;
        ApplySearchFilter(m_searchBox ? m_searchBox->GetSearchText().toRawUTF8() : "");
    }
    if (changed && !suspend)
    {
        if (m_pendingVertical)
            UpdateVerticalScrollBar();
        if (m_pendingHorizontal)
            UpdateHorizontalScrollBar(false);
        repaint();
    }
}

TDropdownItemInfo* CVyoCustomDropdown::FindIn(const std::vector<std::unique_ptr<TSearchableRow>>& rows,
                                              const std::function<bool(TDropdownItemInfo*)>& test)
{
    for (const auto& row : rows)
        if (TDropdownItemInfo* info = InfoOf(row.get()); info && test(info))
            return info;
    for (const auto& row : rows)
        if (TDropdownItemInfo* found = FindIn(row->children, test))
            return found;
    return nullptr;
}

TDropdownItemInfo* CVyoCustomDropdown::FindItemByData(std::int64_t data)
{
    Locked lock(*this);
    if (m_lastFound && m_lastFoundData == data)
        return m_lastFound;
    TDropdownItemInfo* found = FindIn(GetRows(), [data](TDropdownItemInfo* i) { return i->userData == data; });
    if (found)
    {
        m_lastFound = found;
        m_lastFoundData = data;
    }
    return found;
}

TDropdownItemInfo* CVyoCustomDropdown::FindItemByText(const juce::String& text)
{
    if (text.isEmpty())
        return nullptr;
    Locked lock(*this);
    return FindIn(GetRows(), [&](TDropdownItemInfo* i) {
        return (i->text.isNotEmpty() ? i->text : i->entry->displayText).equalsIgnoreCase(text);
    });
}

TDropdownItemInfo* CVyoCustomDropdown::FindItemByTextA(const char* text)
{
    if (!text || !*text)
        return nullptr;
    Locked lock(*this);
    const juce::String t = StringFromMultiByte(text);
    return FindIn(GetRows(), [&](TDropdownItemInfo* i) {
        return i->entry->hasText && StringFromMultiByte(i->entry->text.c_str()).equalsIgnoreCase(t);
    });
}

TDropdownItemInfo* CVyoCustomDropdown::FindItemByUuid(const juce::Uuid& identity)
{
    Locked lock(*this);
    TDropdownItemInfo* found = FindIn(GetRows(), [&](TDropdownItemInfo* i) { return i->identity == identity; });
    if (found)
    {
        m_lastFound = found;
        m_lastFoundData = found->userData;
    }
    return found;
}

std::int64_t CVyoCustomDropdown::FindDataByAttribute(const juce::String& name, const juce::String& value)
{
    Locked lock(*this);
    TDropdownItemInfo* found = FindIn(GetRows(), [&](TDropdownItemInfo* i) {
        return i->attributes.hasProperty(name) && i->attributes[name].toString() == value;
    });
    return found ? found->userData : 0;
}

std::vector<CVyoCustomDropdown::Row> CVyoCustomDropdown::ShownRows()
{
    Locked lock(*this);
    return m_shown;
}

void CVyoCustomDropdown::RebuildShown()
{
    m_shown.clear();
    if (m_searchHits)
    {
        for (const auto& hit : *m_searchHits)
            if (hit.index >= 0 && hit.index < static_cast<int>(GetRows().size()))
                m_shown.push_back({InfoOf(GetRows()[size_t(hit.index)].get()), &hit});
    }
    else
        for (const auto& row : GetRows())
            m_shown.push_back({InfoOf(row.get()), nullptr});
}

int CVyoCustomDropdown::GetShownCount()
{
    Locked lock(*this);
    return static_cast<int>(m_shown.size());
}

TDropdownItemInfo* CVyoCustomDropdown::GetItemAt(int index)
{
    Locked lock(*this);
    return index >= 0 && index < static_cast<int>(m_shown.size()) ? m_shown[size_t(index)].item : nullptr;
}

std::int64_t CVyoCustomDropdown::GetItemData(int index)
{
    Locked lock(*this);
    if (index < 0 || index >= static_cast<int>(GetRows().size()))
        return 0;
    return InfoOf(GetRows()[size_t(index)].get())->userData;
}

juce::String CVyoCustomDropdown::GetItemText(int index)
{
    TDropdownItemInfo* item = GetItemAt(index);
    if (!item)
        return {};
    return item->text.isNotEmpty() ? item->text : StringFromMultiByte(item->entry->text.c_str());
}

int CVyoCustomDropdown::IndexOfData(std::int64_t data)
{
    Locked lock(*this);
    for (size_t i = 0; i < m_shown.size(); ++i)
        if (m_shown[i].item && m_shown[i].item->userData == data)
            return static_cast<int>(i);
    return -1;
}

std::uint64_t CVyoCustomDropdown::GetItemValue(std::int64_t data, int key)
{
    Locked lock(*this);
    if (TDropdownItemInfo* item = FindItemByData(data))
        for (const auto& k : item->keyed)
            if (k.key == key)
                return k.value;
    return static_cast<std::uint64_t>(-16);
}

juce::String CVyoCustomDropdown::GetItemKeyText(int index, int key)
{
    if (TDropdownItemInfo* item = GetItemAt(index))
        for (const auto& k : item->keyed)
            if (k.key == key)
                return k.text;
    return {};
}

int CVyoCustomDropdown::GetSelectedIndex()
{
    Locked lock(*this);
    for (size_t i = 0; i < m_shown.size(); ++i)
        if (m_shown[i].item == m_selection && m_selection)
            return static_cast<int>(i);
    return -1;
}

std::int64_t CVyoCustomDropdown::GetSelectedData()
{
    Locked lock(*this);
    return m_selection ? m_selection->userData : 0;
}

bool CVyoCustomDropdown::HasSearchBox()
{
    return m_style.showSearchBox && GetTotalItemCount() >= m_style.searchBoxMinimum;
}

bool CVyoCustomDropdown::SelectItemByData(std::int64_t data)
{
    Locked lock(*this);
    TDropdownItemInfo* found = nullptr;
    if (m_searchHits)
    {
        for (auto& row : m_shown)
            if (row.item && row.item->userData == data)
                found = row.item;
    }
    else
        found = FindItemByData(data);
    const bool changed = found != m_selection;
    m_selection = found;
    if (changed)
        repaint();
    return found != nullptr;
}

bool CVyoCustomDropdown::SelectItemByText(const char* text)
{
    Locked lock(*this);
    TDropdownItemInfo* found =
        text ? FindIn(GetRows(), [&](TDropdownItemInfo* i) { return i->entry->hasText && i->entry->text == text; })
             : nullptr;
    const bool changed = found != m_selection;
    m_selection = found;
    if (changed)
    {
        ScrollToItem(found, true);
        repaint();
    }
    return found != nullptr;
}

void CVyoCustomDropdown::SetItemText(std::int64_t data, const juce::String& text)
{
    Locked lock(*this);
    if (TDropdownItemInfo* item = FindItemByData(data))
    {
        item->text = text;
        item->entry->displayText = text;
        item->entry->text = text.isEmpty() ? std::string() : std::string(StringToMultiByte(text).get());
        item->entry->hasText = !item->entry->text.empty();
        ContentsChanged(6);
    }
}

void CVyoCustomDropdown::SetItemColourByData(std::int64_t data, juce::Colour colour)
{
    Locked lock(*this);
    if (TDropdownItemInfo* item = FindItemByData(data))
    {
        item->ownColour = true;
        item->textColour = colour;
    }
}

void CVyoCustomDropdown::SetItemAttributeByData(std::int64_t data, int key, std::uint64_t value)
{
    Locked lock(*this);
    if (TDropdownItemInfo* item = FindItemByData(data))
    {
        for (auto& k : item->keyed)
            if (k.key == key)
            {
                k.value = value;
                return;
            }
        item->keyed.push_back({key, {}, value});
    }
}

void CVyoCustomDropdown::SetItemEditable(int index, bool editable)
{
    if (!m_style.inlineMode)
        return;
    if (TDropdownItemInfo* item = GetItemAt(index))
        item->editable = editable;
}

void CVyoCustomDropdown::SetItemEnabled(std::int64_t data, bool enabled)
{
    Locked lock(*this);
    if (TDropdownItemInfo* item = FindItemByData(data))
        item->enabled = enabled;
}

// --- Geometry ---

int CVyoCustomDropdown::GetRowHeight()
{
    float h = 0.0f;
    for (int look : {0, 2, 3, 4, 5})
        h = juce::jmax(h, m_looks[look].font.getHeight());
    int height = static_cast<int>(std::ceil(h));
    for (auto& e : m_singleImages)
        if (e->image.HasSize())
            height = juce::jmax(height, ImageSize(e->image).y + 4);
    for (auto& e : m_imageSets)
        if (e->states[0].HasSize())
            height = juce::jmax(height, ImageSize(e->states[0]).y + 4);
    for (auto& e : m_toggleImages)
        if (e->off[0].HasSize() && e->on[0].HasSize())
            height = juce::jmax(height, ImageSize(e->off[0]).y + 4);
    height += m_style.extraRowHeight;
    if (m_arrow)
        height = juce::jmax(height, juce::roundToInt(m_arrow->getDrawableBounds().getHeight()) + 4);
    return height;
}

int CVyoCustomDropdown::MeasureTextWidth(int extra, int minimum, int maximum)
{
    Locked lock(*this);
    if (!m_styleApplied || GetRows().empty())
        return 0;
    int largest = 0;
    bool measured = false;
    for (const auto& row : GetRows())
    {
        TDropdownItemInfo* info = InfoOf(row.get());
        const juce::String text = info->text.isNotEmpty() ? info->text : StringFromMultiByte(row->text.c_str());
        if (text.isEmpty())
            continue;
        measured = true;
        largest = juce::jmax(largest, m_looks[0].font.getStringWidth(text));
        for (int look : {2, 3, 4, 5})
            if (!(m_looks[look].font == m_looks[0].font))
                largest = juce::jmax(largest, m_looks[look].font.getStringWidth(text));
    }
    if (!measured)
        return 0;
    int width = extra + largest;
    if (m_imageColumnWidth > 0 && (m_columnShown[0]))
        width += m_imageColumnWidth;
    if (m_imageColumnWidth > 0 && m_columnShown[1])
        width += m_imageColumnWidth;
    width += m_arrowColumnWidth + 2 * m_style.textInset + m_style.extraColumnWidth;
    if (minimum > 0)
        width = juce::jmax(width, minimum);
    if (maximum > 0)
        width = juce::jmin(width, maximum);
    m_style.columnWidth = width;
    m_columnWidth = width;
    return width;
}

int CVyoCustomDropdown::GetHeaderHeight(bool withSearchBar, bool)
{
    const int doubled = static_cast<int>(2.0f * GetBorderWidth() * (HasBorder() ? 1.0f : 0.0f));
    return doubled + m_style.listBottomMargin + (withSearchBar ? m_headerHeight : m_style.listTopMargin);
}

int CVyoCustomDropdown::GetSearchBarHeight()
{
    if (!HasSearchBox())
        return 0;
    int picture = 0;
    for (TSkinImage* image : {&m_style.searchIcon, &m_style.clearUp, &m_style.clearDown})
        if (image->Load(m_style.imageManager))
            picture = juce::jmax(picture, ImageSize(*image).y + 4);
    const int font = static_cast<int>(std::ceil(m_looks[1].font.getHeight())) + 6;
    return font < picture ? picture + 2 : font + 2;
}

int CVyoCustomDropdown::RowsInView()
{
    if (m_rowHeight < 1)
        return 0;
    const int b = HasBorder() ? int(GetBorderWidth()) : 0;
    const int top = (m_upward ? m_style.listTopMargin : m_headerHeight) + b;
    const int bottom = (m_upward ? m_headerHeight : m_style.listBottomMargin) + b + HorizontalBarSpace();
    return juce::jmax(0, (getHeight() - top - bottom) / m_rowHeight);
}

int CVyoCustomDropdown::HorizontalBarSpace() const
{
    return m_horizontalBar && m_horizontalBarShown ? m_horizontalBar->GetHeight() : 0;
}

RECT CVyoCustomDropdown::GetItemRect(int row)
{
    RECT r{0, 0, 0, -1};
    if (m_rowHeight <= 0 || row < 0)
        return r;
    const int b = HasBorder() ? int(GetBorderWidth()) : 0;
    if (m_visibleColumns <= 1)
    {
        const int listTop = b + (m_style.inlineMode ? 0 : (m_upward ? m_style.listTopMargin : m_headerHeight));
        const int listBottom = getHeight() - b - HorizontalBarSpace() -
                               (m_style.inlineMode ? 0 : (m_upward ? m_headerHeight : m_style.listBottomMargin));
        if (row < m_topRow)
            return r;
        const int top = listTop + (row - m_topRow) * m_rowHeight;
        const int bottom = top + m_rowHeight;
        if (bottom < 0 || top >= listBottom)
            return r;
        return {b, top, getWidth() - b - (m_verticalBar && m_verticalBar->IsShown() ? m_verticalBar->GetWidth() : 0),
                bottom};
    }
    for (int c = m_firstColumn; c < m_firstColumn + m_visibleColumns; ++c)
    {
        const int first = FirstRowOfColumn(c);
        if (row >= first && row < first + RowsOfColumn(c))
        {
            const RECT column = GetColumnRect(c);
            const int top = column.top + (row - first) * m_rowHeight;
            return {column.left, top, column.right, top + m_rowHeight};
        }
    }
    return r;
}

int CVyoCustomDropdown::ColumnRows(bool band)
{
    if (m_rowHeight < 1)
        return 0;
    const int b = HasBorder() ? int(GetBorderWidth()) : 0;
    const int inner = getHeight() - 2 * b - HorizontalBarSpace();
    const int height = band && m_headerHeight > 0
                           ? inner - m_headerHeight - (m_upward ? m_style.listTopMargin : m_style.listBottomMargin)
                           : inner - m_style.listTopMargin - m_style.listBottomMargin;
    return juce::jmax(0, height / m_rowHeight);
}

RECT CVyoCustomDropdown::GetColumnRect(int column)
{
    const int b = HasBorder() ? int(GetBorderWidth()) : 0;
    const int bar = m_verticalBar && m_verticalBar->IsShown() ? m_verticalBar->GetWidth() : 0;
    const int bandColumn = m_growRight ? m_firstColumn : m_firstColumn + m_visibleColumns - 1;
    RECT r{b, b + m_style.listTopMargin, getWidth() - b - bar,
           getHeight() - b - HorizontalBarSpace() - m_style.listBottomMargin};
    if (m_headerHeight > 0 && column == bandColumn)
    {
        if (m_upward)
            r.bottom = getHeight() - b - HorizontalBarSpace() - m_headerHeight;
        else
            r.top = b + m_headerHeight;
    }
    r.left = b + (column - m_firstColumn) * (m_columnWidth + 5);
    r.right = juce::jmin(r.left + m_columnWidth, r.right);
    return r;
}

int CVyoCustomDropdown::RowsOfColumn(int column)
{
    // Growing left, the band moves with the page: every column keeps the band column's rows.
    const int bandColumn = m_growRight ? m_firstColumn : m_firstColumn + m_visibleColumns - 1;
    return ColumnRows(!m_growRight || column == bandColumn);
}

int CVyoCustomDropdown::FirstRowOfColumn(int column)
{
    if (m_visibleColumns < 2)
        return m_topRow;
    if (column <= 0)
        return 0;
    const int f = ColumnRows(true);
    const int o = m_growRight ? ColumnRows(false) : f;
    int first = f + (column - 1) * o;
    // The first visible column is the band's: it shows its last rows.
    if (column == m_firstColumn && o > f)
        first += o - f;
    return juce::jmax(0, first);
}

int CVyoCustomDropdown::LastRowShown()
{
    const int count = GetShownCount();
    if (m_visibleColumns < 2)
        return juce::jmin(m_topRow + RowsInView(), count) - 1;
    const int last = m_firstColumn + m_visibleColumns - 1;
    return juce::jmin(FirstRowOfColumn(last) + RowsOfColumn(last), count) - 1;
}

RECT CVyoCustomDropdown::GetItemTextRect(int row)
{
    RECT r = GetItemRect(row);
    r.right -= m_arrowColumnWidth + m_style.textInset + (m_columnShown[1] ? m_imageColumnWidth : 0);
    r.left += m_style.textInset + m_looks[0].dx + (m_columnShown[0] ? m_imageColumnWidth : 0);
    return r;
}

RECT CVyoCustomDropdown::GetItemImageRect(int row, bool firstColumn)
{
    RECT empty{0, 0, 0, -1};
    const int c = firstColumn ? 0 : 1;
    TDropdownItemInfo* item = GetItemAt(row);
    if (!m_columnShown[c] || m_imageColumnWidth <= 0 || !item || !item->images[c].Any())
        return empty;
    RECT r = GetItemRect(row);
    if (r.bottom < r.top)
        return empty;
    if (firstColumn)
        return {r.left + m_style.imageMarginLeft, r.top, r.left + m_imageColumnWidth - m_style.imageMarginRight,
                r.bottom};
    return {r.right - m_imageColumnWidth + m_style.imageMarginLeft, r.top, r.right - m_style.imageMarginRight,
            r.bottom};
}

int CVyoCustomDropdown::ItemAtPoint(int x, int y)
{
    Locked lock(*this);
    if (m_rowHeight < 1 || x < 0 || y < 0 || x >= getWidth() || y >= getHeight())
        return -1;
    const int count = static_cast<int>(m_shown.size());
    const int last = m_visibleColumns > 1 ? LastRowShown() + 1 : m_topRow + RowsInView() + 1;
    for (int row = m_topRow; row < juce::jmin(count, last); ++row)
    {
        const RECT r = GetItemRect(row);
        if (r.bottom >= r.top && x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return row;
    }
    return -1;
}

int CVyoCustomDropdown::CountColumns(bool hideBarWhenOne)
{
    m_visibleColumns = 1;
    if (m_style.maxColumns < 2 || m_rowHeight <= 0)
        return 1;
    const TDropdownGeometry g = CurrentGeometry();
    bool bar = false;
    const int answer = CountColumnsFor(g, getHeight(), bar);
    if (answer > 1)
        ShowHorizontalScrollBar(bar);
    else if (hideBarWhenOne)
        ShowHorizontalScrollBar(false);
    return answer;
}

TDropdownGeometry CVyoCustomDropdown::CurrentGeometry()
{
    TDropdownGeometry g(m_style);
    g.anchor = AnchorScreenRect();
    g.monitor = MonitorArea(g.anchor.getTopLeft());
    g.centreMonitor = MonitorArea(g.anchor.getCentre());
    g.rowHeight = m_rowHeight;
    g.rowsShown = static_cast<int>(m_shown.size());
    g.topLevelRows = static_cast<int>(GetRows().size());
    g.columnWidth = m_columnWidth;
    g.doubledBorder = HasBorder() ? int(2.0f * GetBorderWidth()) : 0;
    g.searchBarHeight = m_headerHeight;
    g.searchBox = HasSearchBox();
    g.horizontalBarHeight = m_horizontalBar ? m_horizontalBar->GetHeight() : 0;
    g.haveMonitor = m_style.anchorComponent || m_style.positionComponent;
    return g;
}

juce::Rectangle<int> CVyoCustomDropdown::MonitorArea(juce::Point<int> point) const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForPoint(point);
    if (!display)
        display = displays.getPrimaryDisplay();
    if (!display)
        return {0, 0, 1280, 1024};
    return m_style.useWorkArea ? display->userArea : display->totalArea;
}

juce::Rectangle<int> CVyoCustomDropdown::AnchorScreenRect() const
{
    juce::Rectangle<int> r(m_style.anchorRect.left, m_style.anchorRect.top,
                           m_style.anchorRect.right - m_style.anchorRect.left + 1,
                           m_style.anchorRect.bottom - m_style.anchorRect.top + 1);
    juce::Component* c = m_style.positionComponent ? m_style.positionComponent : m_style.anchorComponent;
    if (c)
    {
        if (m_style.anchorRect.right < m_style.anchorRect.left)
            r = c->getLocalBounds();
        r = r + c->getScreenPosition();
    }
    return r;
}

juce::Rectangle<int> CVyoCustomDropdown::PlaceSingleColumn(juce::Rectangle<int> c, juce::Rectangle<int> anchor,
                                                           juce::Rectangle<int> m, int rows, int rowHeight,
                                                           int headerHeight, int h, bool keepBelow,
                                                           int minRowsBelow, int topLevelRows, bool& upward)
{
    upward = false;
    const int mBottom = m.getBottom() - 1;
    const int mTop = m.getY();
    if (mBottom >= c.getY() + rows * rowHeight + h + 2)
        return c.withHeight(rows * rowHeight + h);
    const int below = mBottom - c.getY() - 2;
    const int above = anchor.getY() - 1 - mTop - 2;
    bool up = below < above;
    if (up && keepBelow && rowHeight > 0)
    {
        const int fit = (below - headerHeight) / rowHeight;
        if (fit >= minRowsBelow || fit >= topLevelRows)
            up = false;
    }
    int top, bottom;
    if (up && rowHeight > 0)
    {
        bottom = anchor.getY() - 1;
        const int rem = (above - h) % rowHeight;
        top = mTop + 2 + (rem < 1 ? 0 : rem);
        upward = true;
    }
    else
    {
        bottom = mBottom - 2;
        const int rem = rowHeight > 0 ? (bottom - c.getY() - h + 1) % rowHeight : 0;
        if (rem > 0)
            bottom -= rem;
        top = c.getY();
    }
    return {c.getX(), top, c.getWidth(), bottom - top + 1};
}

void CVyoCustomDropdown::CreateSubmenuArrow()
{
    Locked lock(*this);
    if (m_arrow)
        return;
    juce::Path triangle;
    triangle.addTriangle(0.0f, 0.0f, 6.0f, 3.0f, 0.0f, 6.0f);
    auto path = std::make_unique<juce::DrawablePath>();
    path->setPath(triangle);
    path->setFill(m_style.subMenuArrow);
    m_arrow = std::move(path);
    m_arrowColumnWidth = 6 + 12;
    m_rowHeight = juce::jmax(m_rowHeight, 6 + 4);
}

void CVyoCustomDropdown::CreateSearchBox(int width, int height)
{
    if (m_searchBox && m_searchBox->getParentComponent())
        m_searchBox->getParentComponent()->removeChildComponent(m_searchBox.get());
    m_searchBox = std::make_unique<CDropdownSearchBox>(*this, m_style.fonts[2]);
    m_searchBox->AddObserver(this);
    addAndMakeVisible(*m_searchBox);
    // With columns growing to the left the band heads the last column.
    const int x = m_visibleColumns > 1 && !m_growRight ? getWidth() - width - 1 : 1;
    m_searchBox->setBounds(x, m_upward ? getHeight() - height - 1 : 1, juce::jmax(1, width - 2), height);
    m_searchBox->toFront(false);
}

// --- Opening ---

std::int64_t CVyoCustomDropdown::ShowDropdown()
{
    if (m_style.inlineMode || m_open || m_container.isCurrentlyModal() ||
        (m_style.canOpenCallback && !m_style.canOpenCallback(m_style.canOpenValue)))
        return -1;
    m_selectionAtOpen = m_selection;
    m_closeRequested = false;
    m_container.addAndMakeVisible(this);
    setTopLeftPosition(0, 0);
    ApplyLooks();
    if (m_style.columnWidth == -1)
    {
        MeasureTextWidth(12, -1, -1);
        m_columnWidth = juce::jmax(m_columnWidth, m_style.minColumnWidth) + 2 * m_style.textInset;
    }
    else
        m_columnWidth = m_style.columnWidth;
    const auto anchor = AnchorScreenRect();
    if (m_columnWidth < 1 || (m_style.positionComponent && m_columnWidth < anchor.getWidth() && m_style.maxColumns < 2))
        m_columnWidth = juce::jmax(anchor.getWidth(), m_style.minColumnWidth);
    ClearSearch();
    m_rowHeight = GetRowHeight();
    m_headerHeight = GetSearchBarHeight();
    m_visibleColumns = 1;
    m_usedColumns = 1;
    m_multiColumnKeys = false;
    m_lastMouse = {-1, -1};
    m_columnTable.clear();
    m_openSubRow = -1;
    m_subHot = -1;
    m_subTimerArmed = false;
    m_topRow = 0;
    m_firstColumn = 0;
    m_growRight = true;
    m_upward = false;
    m_hotRow = -1;
    m_trackingLatch = false;

    bool anyHeader = false;
    for (const auto& row : GetRows())
        if (InfoOf(row.get())->kind == kDropdownSubMenu && !row->children.empty())
            anyHeader = true;
    if (anyHeader)
    {
        CreateSubmenuArrow();
        m_columnWidth += m_arrowColumnWidth;
    }
    GetHorizontalBarHeight(); // the bar's thickness enters the placement above the anchor
    const TDropdownGeometry geometry = CurrentGeometry();
    const TDropdownPlacement placed = PlaceList(geometry);
    m_upward = placed.upward;
    m_growRight = placed.growRight;
    m_columnWidth = placed.columnWidth;
    m_visibleColumns = placed.visibleColumns;
    m_multiColumnKeys = placed.visibleColumns > 1;
    m_keyboardNavigation = m_multiColumnKeys;
    m_container.addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowHasDropShadow);
    m_container.setBounds(placed.bounds);
    setBounds(m_container.getLocalBounds());
    if (m_style.maxColumns >= 2 && m_visibleColumns > 1)
    {
        ComputeColumnLayout();
        UpdateHorizontalScrollBar(false);
    }
    const int columns = m_visibleColumns;
    if (HasSearchBox())
        CreateSearchBox(columns > 1 ? m_columnWidth : getWidth(), m_headerHeight);
    UpdateScrollBars();
    if (m_selection)
        ScrollToItem(m_selection, false);
    else if (m_scrollToData != 0)
        ScrollToItem(FindItemByData(m_scrollToData), false);
    m_open = true;
    m_listOpen = true;
    repaint();
    if (m_style.repaintPeriod > 0)
        StartTimerSafe(3730, m_style.repaintPeriod);
    LogFmtA("ShowDropdown: colW %d w %d container: l %d, t %d, w %d, h %d", m_columnWidth, getWidth(),
            m_container.getX(), m_container.getY(), m_container.getWidth(), m_container.getHeight());

    m_showing = true;
    m_container.setVisible(true);
    juce::Desktop::getInstance().addGlobalMouseListener(this);
    StartTimerSafe(1482, 20);
    m_container.enterModalState(false);
    m_container.toFront(true);
    if (m_searchBox)
        m_searchBox->StartEditing();
    else
        grabKeyboardFocus();
    juce::Desktop::getInstance().addFocusChangeListener(this);
    int result = -1;
#if JUCE_MODAL_LOOPS_PERMITTED
    // An owner may delete the drop-down from inside the loop: its destructor ends the loop with -1, and nothing
    // of it may be touched afterwards.
    juce::Component::SafePointer<juce::Component> alive(this);
    result = m_container.runModalLoop();
    if (alive == nullptr)
        return -1;
#endif
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
    m_container.removeFromDesktop();
    const std::int64_t chosen = m_selection && result >= 0 ? m_selection->userData : -1;
    StopTimerSafe(3730);
    StopTimerSafe(1482);
    StopTimerSafe(1483);
    CloseSubmenu();
    ClearSearch();
    if (m_searchBox)
    {
        removeChildComponent(m_searchBox.get());
        m_searchBox.reset();
    }
    m_open = false;
    m_listOpen = false;
    if (m_deleteRequested || !m_style.anchorComponent)
        if (m_deleteRequested)
            sendActionMessage("DeleteThis");
    m_showing = false;
    return chosen;
}

void CVyoCustomDropdown::CloseDropdown(bool cancel)
{
    if (m_style.inlineMode || !m_container.isCurrentlyModal())
        return;
    Trace("CVyoCustomDropdown::CloseDropdown: closing");
    if (cancel)
        m_selection = nullptr;
    if (IsSubmenuVisible())
        CloseSubmenu();
    ExitModal(m_selection ? 0 : -1);
}

void CVyoCustomDropdown::RequestClose(bool cancel)
{
    if (m_style.inlineMode || !m_container.isCurrentlyModal())
        return;
    if (cancel)
        m_selection = nullptr;
    if (m_closeRequested)
        return;
    m_closeRequested = true;
    ++m_closeRequests;
    sendActionMessage("killKillKill");
}

void CVyoCustomDropdown::ExitModal(int result)
{
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
    m_container.exitModalState(result);
}

bool CVyoCustomDropdown::Shutdown()
{
    KYRGuiObject::Shutdown();
    m_listeners.clear();
    m_style.anchorComponent = nullptr;
    m_style.selectionCallback = nullptr;
    m_style.rightClickCallback = nullptr;
    m_style.imageClickCallback = nullptr;
    m_style.editKeyCallback = nullptr;
    m_style.canOpenCallback = nullptr;
    if (!m_showing)
        return false;
    if (m_container.isCurrentlyModal())
        ExitModal(-1);
    m_deleteRequested = true;
    return true;
}

void CVyoCustomDropdown::actionListenerCallback(const juce::String& message)
{
    if (message == "FOCUS_SEARCH")
    {
        if (isShowing() && m_searchBox)
            m_searchBox->StartEditing();
        return;
    }
    if (message == "update scrollbars")
        UpdateScrollBars();
    else if (message == "killKillKill")
    {
        Trace("CVyoCustomDropdown exitModalState: actionListenerCallback");
        m_closeRequested = false;
        CloseDropdown(false);
    }
    else if (message == "take focus")
        grabKeyboardFocus();
    else if (message == "searchStartEdit")
    {
        if (m_searchBox)
            m_searchBox->StartEditing();
    }
    else if (message == "setSubmenuFocus")
    {
        if (m_subMenu && m_subMenu->isShowing())
            m_subMenu->grabKeyboardFocus();
    }
    else if (message == "dropdownComplete")
        m_listOpen = false;
    else if (message == "DeleteThis")
        delete this;
}
