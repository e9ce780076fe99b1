// Look, layout, scrolling and painting of the custom list view.
#include "listview/CCustomListView.h"

#include "menus/VyoPopupMenu.h"

#include "fileutil/Log.h"
#include "imagetools/CImageManager.h"
#include "skin/CSkin.h"
#include "skin/GuiScrollbar.h"
#include "skin/ToolkitSettings.h"
#include "text/GuiTextHelpers.h"
#include "utilities/LanguageStrings.h"

#include <cmath>

bool CCustomListView::s_verboseLogging = false;

namespace
{
constexpr double kPi = 3.14159265358979323846;

juce::Justification JustificationOf(int alignment)
{
    return alignment == 1 ? juce::Justification(36) : (alignment == 2 ? juce::Justification(34) : juce::Justification(33));
}

int Width(const juce::Drawable* d)
{
    return d != nullptr ? juce::roundToInt(d->getDrawableBounds().getWidth()) : 0;
}

int Height(const juce::Drawable* d)
{
    return d != nullptr ? juce::roundToInt(d->getDrawableBounds().getHeight()) : 0;
}

void DrawAt(juce::Graphics& g, const juce::Drawable* d, float x, float y)
{
    if (d == nullptr)
        return;
    const auto b = d->getDrawableBounds();
    d->draw(g, 1.0f, juce::AffineTransform::translation(x - b.getX(), y - b.getY()));
}

juce::Rectangle<int> ToJuce(const TListRect& r)
{
    return {r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1};
}
}

CCustomListView::CCustomListView()
{
    addActionListener(this);
    setWantsKeyboardFocus(true);
    SetAcceptsKeys(true);
    m_clipboard.put = [](const juce::String& text) { juce::SystemClipboard::copyTextToClipboard(text); };
    m_clipboard.get = [] { return juce::SystemClipboard::getTextFromClipboard(); };
    m_showMenu = [](VyoPopupMenu& menu) { return menu.ShowAtPoint(juce::Desktop::getMousePosition()); };
    m_disabledText = ColourFromCOLORREF(m_style.disabledTextColour);
    ApplyStyle(m_style);
}

CCustomListView::~CCustomListView()
{
    removeActionListener(this);
    StopTimerSafe(kAutoScrollTimer);
    if (m_editor)
        m_editor->removeListener(this);
    m_editor.reset();
    if (CImageManager* images = Images())
        for (juce::Drawable* d : m_managerImages)
            images->RemoveJuceImage(d);
}

CImageManager* CCustomListView::Images() const
{
    return m_style.imageManager != nullptr ? m_style.imageManager : gGuiToolkit.imageManager;
}

void CCustomListView::Repaint()
{
    if (!m_noRepaint)
        repaint();
}

void CCustomListView::SendChange(const TListViewNotification& n, int column)
{
    if (!m_notificationsSuppressed && m_style.callbacks.changed != nullptr)
        m_style.callbacks.changed(m_style.callbacks.changedUser, &n, column);
}

// --- Look -----------------------------------------------------------------------------------

bool CCustomListView::ApplyStyle(const TListViewStyle& style)
{
    m_style = style;
    m_styleFlags = style.flags;
    m_disabledText = ColourFromCOLORREF(style.disabledTextColour);
    m_notify = [this](const TListViewNotification& n) { SendChange(n, n.column); };
    if (style.callbacks.rowGroup != nullptr)
        m_rowGroup = [this](const char* a, const char* b) {
            return m_style.callbacks.rowGroup(m_style.callbacks.rowGroupUser, a, b);
        };
    else
        m_rowGroup = nullptr;
    if (style.rowsMovable)
        m_styleFlags |= kStyleRowsMovable;
    CSkin* skin = style.skin != nullptr ? style.skin : gGuiToolkit.skin;
    const char* barSkin = style.scrollbarElement[0] != '\0' ? style.scrollbarElement : "flat-scroll";
    if (m_vbar == nullptr)
    {
        m_vbar = new GuiScrollbar(style.verticalScrollbarId, true, barSkin, Images(), skin, kVerticalBarMessage);
        AddChild(m_vbar, 0, 0);
        m_vbar->SetLayer(kGuiContainerBarLayer);
        m_vbar->AddObserver(this);
        m_vbar->Hide(false);
    }
    if (m_hbar == nullptr && (m_styleFlags & kStyleNoHorizontalScroll) == 0)
    {
        m_hbar = new GuiScrollbar(style.horizontalScrollbarId, false, barSkin, Images(), skin, kHorizontalBarMessage);
        AddChild(m_hbar, 0, 0);
        m_hbar->SetLayer(kGuiContainerBarLayer);
        m_hbar->AddObserver(this);
        m_hbar->Hide(false);
    }
    m_font = style.font;
    m_linkFont = m_font.withStyle(m_font.getStyleFlags() | juce::Font::underlined);
    m_emphasisFont = (m_styleFlags & kStyleBoldFonts) != 0 ? m_font.boldened() : m_font;
    m_emphasisLinkFont = m_emphasisFont.withStyle(m_emphasisFont.getStyleFlags() | juce::Font::underlined);
    const float h = m_font.getHeight();
    m_layout.headerHeight = (m_styleFlags & kStyleNoHeader) != 0
                                ? 0
                                : static_cast<int>(h + std::max(h / 2.0f, 2.0f * m_font.getDescent()));
    m_textInset = m_font.getStringWidth("0");
    UpdateRowHeight();
    m_horizontalOffset = 0;
    if (!style.borderColour.isTransparent())
        SetBorder(1, 1.0f, style.borderColour, style.borderColour);
    SyncLayout();
    return true;
}

juce::Drawable* CCustomListView::LoadSkinDrawable(CSkin* skin, const char* element, const char* key)
{
    CImageManager* images = Images();
    if (skin == nullptr || images == nullptr)
        return nullptr;
    char path[520] = {};
    if (!skin->GetFilePath(element, key, path, static_cast<int>(sizeof(path))) || path[0] == '\0')
        return nullptr;
    juce::Drawable* d = images->AddJuceImage(path);
    if (d != nullptr)
        m_managerImages.push_back(d);
    return d;
}

juce::Drawable* CCustomListView::Own(juce::Drawable* drawable)
{
    if (drawable == nullptr)
        return nullptr;
    m_ownedImages.push_back(drawable->createCopy());
    return m_ownedImages.back().get();
}

void CCustomListView::SetRowHeight(int height)
{
    m_baseRowHeight = height;
    if (m_layout.rowHeight < height)
    {
        m_layout.rowHeight = height;
        UpdateScrollbars();
        Repaint();
    }
}

void CCustomListView::UpdateRowHeight()
{
    const ScopedObjectLock guard(*this);
    int h = std::max(m_baseRowHeight, static_cast<int>(std::ceil(m_font.getHeight())));
    auto raise = [&](const juce::Drawable* d) {
        if (d != nullptr)
            h = std::max(h, Height(d) + 2 * m_cellMargin);
    };
    raise(m_defaultButton.normal), raise(m_defaultButton.pressed), raise(m_defaultButton.hot),
        raise(m_defaultButton.disabled);
    for (const auto& t : m_textButtons)
        for (int s = 0; s < 4; ++s)
            raise(t.left[s]), raise(t.centre[s]), raise(t.right[s]);
    for (const auto& b : m_buttonSets)
        raise(b.normal), raise(b.pressed), raise(b.hot), raise(b.disabled);
    for (const auto& c : m_checkboxSets)
        raise(c.checked), raise(c.unchecked), raise(c.checkedHot), raise(c.uncheckedHot), raise(c.checkedDisabled),
            raise(c.uncheckedDisabled);
    for (const auto& s : m_sliderSets)
        for (const auto& part : s.images)
            for (const juce::Drawable* d : part)
                raise(d);
    for (const juce::Drawable* d : m_singleImages)
        raise(d);
    for (const auto& r : m_ringSets)
        raise(r.knob != nullptr ? r.knob : (r.extraWidth >= 1 ? r.extra : nullptr));
    m_layout.rowHeight = h;
}

void CCustomListView::SetDefaultImageButtonSkin(CSkin* skin, const char* element)
{
    if (element == nullptr || element[0] == '\0' || Images() == nullptr)
        return;
    TCellButtonImages set;
    set.normal = LoadSkinDrawable(skin, element, "normal");
    set.pressed = LoadSkinDrawable(skin, element, "pressed");
    set.hot = LoadSkinDrawable(skin, element, "hot");
    set.disabled = LoadSkinDrawable(skin, element, "disabled");
    if (set.normal == nullptr)
    {
        m_hasDefaultButton = false;
        m_defaultButton = {};
        return;
    }
    m_defaultButton = set;
    m_hasDefaultButton = true;
    for (const juce::Drawable* d : {set.normal, set.pressed, set.hot, set.disabled})
        if (d != nullptr && Height(d) + 4 > m_baseRowHeight)
            SetRowHeight(Height(d) + 4);
    UpdateRowHeight();
}

void CCustomListView::SetHeaderImages(juce::Drawable* background, juce::Drawable* separator)
{
    m_headerBackground = Own(background);
    m_headerSeparator = Own(separator);
    if (m_headerBackground != nullptr)
    {
        m_layout.headerHeight = Height(m_headerBackground);
        if (m_headerSeparator != nullptr && Height(m_headerSeparator) != m_layout.headerHeight)
            m_headerSeparator = nullptr;
    }
}

int CCustomListView::LoadImageButtonSkin(CSkin* skin, const char* element)
{
    if (element == nullptr || element[0] == '\0' || Images() == nullptr)
        return -1;
    TCellButtonImages set;
    set.normal = LoadSkinDrawable(skin, element, "normal");
    if (set.normal == nullptr)
        return -1;
    set.pressed = LoadSkinDrawable(skin, element, "pressed");
    set.hot = LoadSkinDrawable(skin, element, "hot");
    set.disabled = LoadSkinDrawable(skin, element, "disabled");
    m_buttonSets.push_back(set);
    if (Height(set.normal) + 2 * m_cellMargin > m_baseRowHeight)
        SetRowHeight(Height(set.normal) + 2 * m_cellMargin);
    for (const juce::Drawable* d : {set.pressed, set.hot, set.disabled})
        if (d != nullptr && (Width(d) != Width(set.normal) || Height(d) != Height(set.normal)))
            LogFmtA("CCustomListView::LoadImageButtonSkin: image size conflict for skin %s", element);
    return static_cast<int>(m_buttonSets.size()) - 1;
}

int CCustomListView::LoadImageButtonSkinFromImage(juce::Drawable* normal, juce::Drawable* hot, juce::Drawable* pressed,
                                                  juce::Drawable* disabled)
{
    TCellButtonImages set;
    set.normal = Own(normal);
    set.hot = Own(hot);
    set.pressed = Own(pressed);
    set.disabled = Own(disabled);
    m_buttonSets.push_back(set);
    const int h = Height(set.normal) + 2 * m_cellMargin;
    if (h > m_baseRowHeight)
        m_baseRowHeight = h;
    if (h > m_layout.rowHeight)
        SetRowHeight(h);
    for (const juce::Drawable* d : {set.pressed, set.hot, set.disabled})
        if (d != nullptr && (Width(d) != Width(set.normal) || Height(d) != Height(set.normal)))
            LogFmtA("CCustomListView::LoadImageButtonSkin: image size conflict for "
                    "CCustomListView::LoadImageButtonSkinFromImage");
    return static_cast<int>(m_buttonSets.size()) - 1;
}

int CCustomListView::LoadTextButtonSkin(CSkin* skin, const char* element)
{
    if (skin == nullptr || element == nullptr || element[0] == '\0')
        return -1;
    TTextButtonStyle look;
    const juce::Colour none(0x00000000);
    const juce::Colour bg = skin->ReadColour(element, "bg normal", none);
    static const char* const kStates[4] = {"normal", "pushed", "hover", "disabled"};
    if (bg.getARGB() != 0)
    {
        auto read = [&](const char* prefix, juce::Colour (&out)[4], juce::Colour def) {
            out[0] = skin->ReadColour(element, juce::String(prefix) + " normal", def);
            for (int s = 1; s < 4; ++s)
                out[s] = skin->ReadColour(element, juce::String(prefix) + " " + kStates[s], out[0]);
        };
        read("bg", look.background, none);
        read("border", look.border, none);
        read("text", look.text, none);
        read("toggled bg", look.toggledBackground, look.background[0]);
        read("toggled border", look.toggledBorder, look.border[0]);
        read("toggled text", look.toggledText, look.text[0]);
        look.cornerSize = static_cast<float>(skin->GetDouble(element, "corner size", 4.0));
        look.roundedCorners = skin->GetInt(element, "rounded corners", 0) != 0;
        look.borderSize = static_cast<float>(skin->GetDouble(element, "border size", 1.0));
        look.drawn = true;
    }
    else
    {
        static const char* const kImageStates[4] = {"", "pressed", "hot", "disabled"};
        for (int s = 0; s < 4; ++s)
        {
            auto key = [&](const char* part) {
                return s == 0 ? juce::String(part) : juce::String(part) + "-" + kImageStates[s];
            };
            look.left[s] = LoadSkinDrawable(skin, element, key("left").toRawUTF8());
            look.centre[s] = LoadSkinDrawable(skin, element, key("center").toRawUTF8());
            look.right[s] = LoadSkinDrawable(skin, element, key("right").toRawUTF8());
            look.text[s] = GetGlobalSkin().ReadColour(element, s == 0 ? juce::String("text-color")
                                                                       : "text-color-" + juce::String(kImageStates[s]),
                                                      juce::Colours::black);
        }
    }
    return AddTextButton(look);
}

int CCustomListView::AddTextButton(const TTextButtonStyle& look)
{
    if (Images() == nullptr)
        return -1;
    if (!look.drawn && (look.left[0] == nullptr || look.centre[0] == nullptr || look.right[0] == nullptr ||
                        Height(look.right[0]) != Height(look.left[0])))
        return -1;
    m_textButtons.push_back(look);
    if (look.drawn)
    {
        const int h = static_cast<int>(2 * look.borderSize + m_font.getHeight() + 8);
        if (h > m_baseRowHeight)
            m_baseRowHeight = h;
    }
    else
    {
        for (int s = 0; s < 4; ++s)
        {
            if (look.left[s] == nullptr || look.centre[s] == nullptr || look.right[s] == nullptr ||
                Height(look.left[s]) != Height(look.right[s]))
            {
                if (s == 0)
                {
                    m_textButtons.pop_back();
                    return -1;
                }
                break;
            }
            const int h = Height(look.left[s]) + 2 * m_cellMargin;
            if (h > m_baseRowHeight)
                m_baseRowHeight = h;
            if (h > m_layout.rowHeight)
                SetRowHeight(h);
        }
    }
    UpdateRowHeight();
    return static_cast<int>(m_textButtons.size()) - 1;
}

int CCustomListView::LoadCheckboxImages(CSkin* skin, const char* element)
{
    if (element == nullptr || element[0] == '\0' || Images() == nullptr)
        return -1;
    TCheckboxImages set;
    set.checked = LoadSkinDrawable(skin, element, "checked");
    set.checkedHot = LoadSkinDrawable(skin, element, "checked-hot");
    set.checkedDisabled = LoadSkinDrawable(skin, element, "checked-disabled");
    set.unchecked = LoadSkinDrawable(skin, element, "unchecked");
    set.uncheckedHot = LoadSkinDrawable(skin, element, "unchecked-hot");
    set.uncheckedDisabled = LoadSkinDrawable(skin, element, "unchecked-disabled");
    return AppendCheckboxSet(set);
}

int CCustomListView::AppendCheckboxSet(const TCheckboxImages& set)
{
    if (set.checked == nullptr || set.unchecked == nullptr)
        return -1;
    m_checkboxSets.push_back(set);
    for (const juce::Drawable* d : {set.checked, set.unchecked, set.checkedHot, set.uncheckedHot, set.checkedDisabled,
                                    set.uncheckedDisabled})
        if (d != nullptr && Height(d) + 4 > m_baseRowHeight)
            SetRowHeight(Height(d) + 4);
    UpdateRowHeight();
    return static_cast<int>(m_checkboxSets.size()) - 1;
}

int CCustomListView::AddCheckboxImages(const TCheckboxImages& images)
{
    if (images.checked == nullptr || images.unchecked == nullptr)
        return -1;
    TCheckboxImages set;
    set.checked = Own(images.checked);
    set.unchecked = Own(images.unchecked);
    set.checkedHot = Own(images.checkedHot);
    set.uncheckedHot = Own(images.uncheckedHot);
    set.checkedDisabled = Own(images.checkedDisabled);
    set.uncheckedDisabled = Own(images.uncheckedDisabled);
    return AppendCheckboxSet(set);
}

int CCustomListView::AddSkinImage(CSkin* skin, const char* element)
{
    if (element == nullptr || element[0] == '\0' || Images() == nullptr)
        return -1;
    const ScopedObjectLock guard(*this);
    char path[520] = {};
    if (skin == nullptr || !skin->GetFilePath(element, "image fn", path, static_cast<int>(sizeof(path))) ||
        path[0] == '\0')
        return 0;
    if (juce::Drawable* d = LoadSkinDrawable(skin, element, "image fn"))
        m_singleImages.push_back(d);
    UpdateRowHeight();
    return static_cast<int>(m_singleImages.size()) - 1;
}

int CCustomListView::AddRingImages(CSkin* skin, const char* element)
{
    if (element == nullptr || element[0] == '\0' || Images() == nullptr)
        return -1;
    TRingImages set;
    if ((set.knob = LoadSkinDrawable(skin, element, "top")) == nullptr ||
        (set.ringOn = LoadSkinDrawable(skin, element, "ring on")) == nullptr ||
        (set.ringOff = LoadSkinDrawable(skin, element, "ring off")) == nullptr)
        return -1;
    set.state = 0;
    m_ringSets.push_back(set);
    UpdateRowHeight();
    return static_cast<int>(m_ringSets.size()) - 1;
}

int CCustomListView::AddSliderImages(const TSliderImages& images)
{
    TSliderImages set;
    for (int p = 0; p < 4; ++p)
        for (int s = 0; s < 4; ++s)
            set.images[p][s] = Own(images.images[p][s]);
    m_sliderSets.push_back(set);
    UpdateRowHeight();
    return static_cast<int>(m_sliderSets.size()) - 1;
}

int CCustomListView::GetDefaultButtonWidth() const
{
    return m_hasDefaultButton ? Width(m_defaultButton.normal) : 14;
}

int CCustomListView::GetImageButtonWidth(int index) const
{
    return index >= 0 && index < static_cast<int>(m_buttonSets.size()) ? Width(m_buttonSets[static_cast<size_t>(index)].normal) : 0;
}

int CCustomListView::GetCheckboxWidth(int index) const
{
    return index >= 0 && index < static_cast<int>(m_checkboxSets.size())
               ? Width(m_checkboxSets[static_cast<size_t>(index)].checked)
               : 14;
}

int CCustomListView::GetSingleImageWidth(int index) const
{
    return index >= 0 && index < static_cast<int>(m_singleImages.size()) ? Width(m_singleImages[static_cast<size_t>(index)])
                                                                         : 14;
}

int CCustomListView::GetDropdownCellExtraWidth(int column) const
{
    const CCustomListViewColumn* c = GetColumn(column);
    return GetDefaultButtonWidth() + (c != nullptr ? c->m_buttonMargin : 0) + 2;
}

int CCustomListView::GetRingExtraWidth(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_ringSets.size()))
        return 0;
    const TRingImages& r = m_ringSets[static_cast<size_t>(index)];
    return r.extra != nullptr && r.extraWidth > 0 ? r.extraWidth : 0;
}

int CCustomListView::MeasureText(const juce::String& text) const
{
    return text.isEmpty() ? 0 : m_font.getStringWidth(text);
}

int CCustomListView::MeasureCellWidth(int look, const juce::String& text) const
{
    if (text.isEmpty())
        return 0;
    if (look >= 0 && look < static_cast<int>(m_textButtons.size()) && m_textButtons[static_cast<size_t>(look)].right[0] != nullptr)
        return MeasureText(text) + Width(m_textButtons[static_cast<size_t>(look)].left[0]) +
               Width(m_textButtons[static_cast<size_t>(look)].right[0]);
    return MeasureText(text) + 8;
}

void CCustomListView::SetColumnImage(int column, int index)
{
    if (CCustomListViewColumn* c = GetColumn(column))
        c->m_imageIndex = index;
}

void CCustomListView::SetEmptyText(const char* text)
{
    m_hasEmptyText = text != nullptr && text[0] != '\0';
    m_emptyText = m_hasEmptyText ? juce::String::fromUTF8(text) : juce::String();
}

void CCustomListView::SetBackgroundTexture(juce::Drawable* texture, int)
{
    m_texture = Own(texture);
    m_textureReady = true;
}

// --- Layout and scrolling ---------------------------------------------------------------------

void CCustomListView::SyncLayout()
{
    m_layout.bounds = {0, 0, GetWidth() - 1, GetHeight() - 1};
    m_layout.verticalBar = m_vbar != nullptr && m_vbar->IsShown();
    m_layout.verticalBarWidth = m_vbar != nullptr ? m_vbar->GetWidth() : 0;
    m_layout.horizontalBar = m_hbar != nullptr && m_hbar->IsShown();
    m_layout.horizontalBarHeight = m_hbar != nullptr ? m_hbar->GetHeight() : 0;
    if (m_vbar != nullptr)
    {
        const int h = GetHeight() - (m_layout.horizontalBar ? m_layout.horizontalBarHeight : 0);
        m_vbar->KYRGuiObject::SetPosition(GetWidth() - m_vbar->GetWidth(), 0);
        m_vbar->SetSize(m_vbar->GetWidth(), std::max(1, h));
    }
    if (m_hbar != nullptr)
    {
        const int w = GetWidth() - (m_layout.verticalBar ? m_layout.verticalBarWidth : 0);
        m_hbar->KYRGuiObject::SetPosition(0, GetHeight() - m_hbar->GetHeight());
        m_hbar->SetSize(std::max(1, w), m_hbar->GetHeight());
    }
}

bool CCustomListView::UpdateVerticalScrollbar()
{
    const int p = GetRowPitch();
    if (p < 1 || m_vbar == nullptr)
        return false;
    const bool was = m_vbar->IsShown();
    const int n = std::max(GetShownCount(), m_minimumRowCount);
    const int usable = GetHeight() - (m_layout.horizontalBar ? m_layout.horizontalBarHeight : 0);
    const int v = std::max(1, (usable - GetHeaderHeight() - 1) / p);
    if (n - 1 < v)
    {
        SetTopRow(0);
        m_vbar->Hide(false);
    }
    else
    {
        // The toolkit's bars end their page at the maximum: a range of n rows
        // lets the last page start at row n - v.
        m_vbar->SetRange(0, n);
        m_vbar->SetPageSize(v);
        m_vbar->SetStepSizes(1, v < 2 ? 1 : v - 1);
        m_vbar->SetPosition(std::min(GetTopRow(), n - 1), false);
        m_vbar->Show(false);
    }
    const bool changed = was != m_vbar->IsShown();
    SyncLayout();
    if (changed)
        OnVerticalScrollbarShown(m_vbar->IsShown());
    return changed;
}

void CCustomListView::UpdateHorizontalScrollbar()
{
    if (m_hbar == nullptr || GetRowPitch() < 1 || (m_styleFlags & kStyleNoHorizontalScroll) != 0)
        return;
    const int total = GetTotalColumnWidth();
    const int r = GetWidth() - (m_layout.verticalBar ? m_layout.verticalBarWidth : 0) - 1;
    if (total < r)
    {
        m_hbar->Hide(false);
        m_horizontalOffset = 0;
    }
    else
    {
        m_hbar->SetRange(0, total);
        m_hbar->SetPageSize(r);
        m_hbar->SetStepSizes(r, r);
        m_hbar->SetPosition(std::min(m_horizontalOffset, total - 1), false);
        m_hbar->Show(false);
    }
    SyncLayout();
}

bool CCustomListView::UpdateScrollbars()
{
    if (GetWidth() < 2 || GetHeight() < 2)
        return true;
    const bool vWas = m_vbar != nullptr && m_vbar->IsShown();
    const bool hWas = m_hbar != nullptr && m_hbar->IsShown();
    bool result = UpdateVerticalScrollbar();
    UpdateHorizontalScrollbar();
    if (vWas != (m_vbar != nullptr && m_vbar->IsShown()) || hWas != (m_hbar != nullptr && m_hbar->IsShown()))
    {
        SyncLayout();
        result = UpdateVerticalScrollbar();
        UpdateHorizontalScrollbar();
    }
    return result;
}

void CCustomListView::SetTopRowAndBar(int row)
{
    if (m_vbar == nullptr || !m_vbar->IsShown())
    {
        SetTopRow(0);
        return;
    }
    SetTopRow(row);
    const int old = static_cast<int>(m_vbar->GetPosition());
    m_vbar->SetPosition(GetTopRow(), true);
    if (m_scrollNotification != 0)
    {
        int pair[2] = {old, GetTopRow()};
        SendNotification(m_scrollNotification, pair);
    }
}

void CCustomListView::ScrollTo(int bar, int position)
{
    if (bar == 1 && m_vbar != nullptr)
        m_vbar->SetPosition(position, true);
    else if (bar == 0 && m_hbar != nullptr)
        m_hbar->SetPosition(position, true);
    ReadScrollPositions();
    Repaint();
}

void CCustomListView::SetHorizontalOffset(int x)
{
    if (x >= 0 && m_hbar != nullptr)
    {
        m_hbar->SetPosition(x, false);
        m_horizontalOffset = x;
    }
}

void CCustomListView::EnsureRowVisibleAndBar(int row, int mode)
{
    const int visible = GetVisibleRowCount();
    if (row < 0 || row >= GetShownCount() || GetShownCount() <= visible || IsRowShown(row))
        return;
    const int top = mode == 0 ? row : (mode == 2 ? row - visible + 1 : row - visible / 2);
    SetTopRowAndBar(std::clamp(top, 0, GetMaxTopRow()));
}

void CCustomListView::ReadScrollPositions()
{
    if (m_vbar != nullptr && m_vbar->IsShown())
    {
        const auto maxTop = m_vbar->GetMaximum() - m_vbar->GetPageSize();
        SetTopRow(static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(m_vbar->GetPosition(), 0), maxTop)));
    }
    else
        SetTopRow(0);
    m_horizontalOffset = m_hbar != nullptr && m_hbar->IsShown() ? static_cast<int>(m_hbar->GetPosition()) : 0;
}

void CCustomListView::Notify(int message, void* data, Observable* from)
{
    juce::ignoreUnused(data);
    if (message == kVerticalBarMessage && from == m_vbar)
    {
        ReadScrollPositions();
        const int position = static_cast<int>(m_vbar->GetPosition());
        if (m_scrollNotification != 0 && position != m_lastSentPosition)
        {
            int pair[2] = {m_lastSentPosition, position};
            SendNotification(m_scrollNotification, pair);
        }
        m_lastSentPosition = position;
        Repaint();
    }
    else if (message == kHorizontalBarMessage && from == m_hbar)
    {
        ReadScrollPositions();
        Repaint();
    }
}

void CCustomListView::RefreshLayout()
{
    if ((m_styleFlags & kStyleStretchColumns) != 0)
        FitColumns();
    CollectTruncatedCells(0);
    const bool vWas = m_vbar != nullptr && m_vbar->IsShown();
    UpdateScrollbars();
    Repaint();
    if ((m_styleFlags & kStyleStretchColumns) != 0 && vWas != (m_vbar != nullptr && m_vbar->IsShown()))
        FitColumns();
}

void CCustomListView::FitColumns()
{
    SyncLayout();
    // Image-kind stretching columns count with their own width.
    for (int c = 0; c < GetColumnCount(); ++c)
    {
        CCustomListViewColumn* col = GetColumn(c);
        const int k = col->m_kind;
        if (col->m_shown && col->m_stretches &&
            (k == kListCheckbox || k == kListTextButton || k == kListImageButton || k == kListImage || k == kListRing))
            AutoSizeColumn(c, 0, false, true, 9999999);
    }
    FitColumnsToWidth();
    if (m_editing && m_editor != nullptr)
    {
        TListRect r;
        if (GetCellRect(m_editRow, m_editColumn, r))
            m_editor->setBounds(ToJuce(r));
    }
}

void CCustomListView::SetColumnWidth(int column, int width)
{
    if (CCustomListViewColumn* c = GetColumn(column))
    {
        c->m_width = width;
        if (m_editing && column == m_editColumn && m_editor != nullptr)
        {
            TListRect r;
            if (GetCellRect(m_editRow, m_editColumn, r))
                m_editor->setBounds(ToJuce(r));
        }
        Repaint();
    }
}

void CCustomListView::AutoSizeColumn(int column, int minimum, bool withTitle, bool force, int maximum)
{
    CCustomListViewColumn* c = GetColumn(column);
    if (c == nullptr || c->m_kind == kListSlider)
        return;
    if (!force && c->m_kind != kListText && c->m_kind != kListNumber)
        return;
    const juce::Font headerFont = (m_styleFlags & kStyleBoldFonts) != 0 ? m_font.boldened() : m_font;
    int width = minimum;
    if (withTitle)
        width = std::max(width, headerFont.getStringWidth(c->m_caption));
    auto limited = [&](int w) {
        return (c->m_kind == kListText || c->m_kind == kListNumber) && c->m_maxAutoWidth > 0 ? std::min(w, c->m_maxAutoWidth)
                                                                                          : w;
    };
    const int look = c->m_imageIndex;
    auto textWidth = [&](const juce::String& t) {
        switch (c->m_kind)
        {
        case kListDropdown:
            return MeasureText(t) + GetDropdownCellExtraWidth(column);
        case kListTextButton:
            return MeasureCellWidth(look, t);
        default:
            return limited(MeasureText(t));
        }
    };
    if (c->m_kind == kListText || c->m_kind == kListDropdown || c->m_kind == kListTextButton || c->m_kind == kListNumber)
        for (const juce::String& t : c->m_altTexts)
            width = std::max(width, textWidth(t));
    for (int row = 0; row < GetShownCount(); ++row)
    {
        const CCustomListViewCell* cell = FindSubItem(row, column);
        switch (c->m_kind)
        {
        case kListCheckbox:
            width = std::max(width, GetCheckboxWidth(look));
            break;
        case kListImageButton:
            width = std::max(width, GetImageButtonWidth(cell != nullptr && cell->m_imageIndex >= 0 ? cell->m_imageIndex : look));
            break;
        case kListImage:
            width = std::max(width, GetSingleImageWidth(cell != nullptr ? cell->m_imageIndex : -1));
            break;
        case kListRing:
        {
            const int set = cell != nullptr && cell->m_imageIndex >= 0 ? cell->m_imageIndex : look;
            if (set >= 0 && set < static_cast<int>(m_ringSets.size()))
                width = std::max(width, Width(m_ringSets[static_cast<size_t>(set)].knob));
            break;
        }
        default:
        {
            const juce::String t = c->m_rowNumberColumn ? juce::String(GetRow(row)->m_sequence) : GetItemText(row, column);
            width = std::max(width, textWidth(t));
        }
        }
    }
    if (width > 0)
    {
        SetColumnWidth(column, std::min(width + 2 * m_textInset + 1, maximum));
        CollectTruncatedCells(column);
        UpdateHorizontalScrollbar();
        Repaint();
    }
    UpdateHorizontalScrollbar();
}

void CCustomListView::AutoSizeAllColumns(int minimum, bool withTitle, bool force, int maximum)
{
    for (int c = 0; c < GetColumnCount(); ++c)
        AutoSizeColumn(c, minimum, withTitle, force, maximum);
    actionListenerCallback("BATCH_MODE_EXIT");
}

void CCustomListView::InvalidateCell(int row, int column)
{
    if (m_noRepaint)
        return;
    TListRect r;
    if (IsRowShown(row) && GetCellRect(row, column, r))
        repaint(ToJuce(r));
    else
        repaint();
}

void CCustomListView::InvalidateRow(int row)
{
    if (m_noRepaint)
        return;
    TListRect r;
    if (IsRowShown(row) && GetRowRect(row, r))
        repaint(ToJuce(r));
}

bool CCustomListView::TextFitsCell(int row, int column, const juce::String& text)
{
    TListRect r;
    if (!GetCellRect(row, column, r))
        return true;
    return MeasureText(text) <= (r.right - r.left + 1) - 2 * m_textInset;
}

void CCustomListView::CollectTruncatedCells(int firstColumn)
{
    if (!m_markTruncated)
        return;
    const TListRect content = GetContentRect();
    for (int row = GetTopRow(); row < GetShownCount(); ++row)
    {
        TListRect rr;
        if (!GetRowRect(row, rr) || rr.top > content.bottom)
            break;
        if (rr.bottom < 0)
            continue;
        for (int column = std::max(firstColumn, 0); column < GetColumnCount(); ++column)
        {
            const CCustomListViewColumn* c = GetColumn(column);
            if (!c->m_shown)
                continue;
            CCustomListViewCell* cell = FindSubItem(row, column);
            if (cell == nullptr)
                continue;
            cell->m_tooltipMark = 0;
            const juce::String text = c->m_rowNumberColumn ? juce::String(GetRow(row)->m_sequence) : cell->m_text;
            if (cell->m_iconTooltip.isNotEmpty() || (c->m_headerTooltip.isNotEmpty() && cell->m_enabled) ||
                (text.isNotEmpty() && !TextFitsCell(row, column, text)))
            {
                cell->m_tooltipMark = 1;
                m_marked.left = m_marked.left < 0 ? column : std::min(m_marked.left, column);
                m_marked.right = std::max(m_marked.right, column);
                m_marked.top = m_marked.top < 0 ? row : std::min(m_marked.top, row);
                m_marked.bottom = std::max(m_marked.bottom, row);
            }
        }
    }
}

void CCustomListView::SetSize(int width, int height)
{
    const int top = GetTopRow();
    KYRGuiObject::SetSize(std::max(1, width), std::max(1, height));
    SyncLayout();
    const std::int64_t v = m_vbar != nullptr ? m_vbar->GetPosition() : 0;
    const std::int64_t h = m_hbar != nullptr ? m_hbar->GetPosition() : 0;
    RefreshLayout();
    if (m_vbar != nullptr)
        m_vbar->SetPosition(std::min(v, m_vbar->GetMaximum()), false);
    if (m_hbar != nullptr)
        m_hbar->SetPosition(std::min(h, m_hbar->GetMaximum()), false);
    UpdateScrollbars();
    if (m_vbar != nullptr && m_vbar->IsShown())
        SetTopRowAndBar(top);
    sendActionMessage("WM_SIZE_UPDATE_REQUESTED");
}

// --- Painting ---------------------------------------------------------------------------------

juce::Colour CCustomListView::RowTextColour(int row) const
{
    return ColourFromCOLORREF(row % 2 == 0 ? m_style.oddRowTextColour : m_style.evenRowTextColour);
}

bool CCustomListView::HasFocus() const
{
    return hasKeyboardFocus(true);
}

bool CCustomListView::IsWindowActive() const
{
    const juce::Component* top = getTopLevelComponent();
    return top != nullptr && top->isShowing() && juce::Process::isForegroundProcess();
}

bool CCustomListView::IsMouseOverRow(int row) const
{
    return m_hover.row == row && row >= 0;
}

bool CCustomListView::IsMouseOverCell(int row, int column) const
{
    return m_hover.row == row && m_hover.column == column && row >= 0;
}

bool CCustomListView::IsCellHot(int row, int column) const
{
    if (!IsMouseOverCell(row, column))
        return false;
    const CCustomListViewColumn* c = GetColumn(column);
    if (c != nullptr && c->m_hoverByHitRect)
        if (const CCustomListViewCell* cell = FindSubItem(row, column))
            return cell->m_hitRect.left - 2 <= m_lastPoint.x && m_lastPoint.x <= cell->m_hitRect.right + 2 &&
                   cell->m_hitRect.top - 2 <= m_lastPoint.y && m_lastPoint.y <= cell->m_hitRect.bottom + 2;
    return true;
}

void CCustomListView::DrawText(juce::Graphics& g, const juce::String& text, const TListRect& area,
                               juce::Justification j, juce::Colour colour, bool ellipsis)
{
    if (GetCurrentCodePage() > 0)
    {
        juce::AttributedString s;
        s.setJustification(j);
        s.setWordWrap(juce::AttributedString::none);
        s.append(text, g.getCurrentFont(), colour);
        s.draw(g, ToJuce(area).toFloat());
        return;
    }
    g.setColour(colour);
    g.drawText(text, ToJuce(area), j, ellipsis);
}

void CCustomListView::paint(juce::Graphics& g)
{
    ReadScrollPositions();
    PaintRows(g, getLocalBounds());
    const juce::Colour border = m_style.borderColour;
    if (m_vbar != nullptr && m_vbar->IsShown())
    {
        g.setColour(border);
        g.fillRect(m_vbar->GetX(), 0, GetWidth() - m_vbar->GetX(), GetHeight());
    }
    if (m_hbar != nullptr && m_hbar->IsShown())
    {
        g.setColour(border);
        g.fillRect(0, m_hbar->GetY(), GetWidth(), GetHeight() - m_hbar->GetY());
    }
    if (m_borderShown)
    {
        g.setColour(border);
        g.drawRect(0, 0, GetWidth(), GetHeight(), 1);
    }
}

bool CCustomListView::GetRowRectWhileDragging(int row, TListRect& rect) const
{
    if (!GetRowRect(row, rect))
        return false;
    if (!m_dragging || m_dragSource < 0)
        return true;
    const int p = GetRowPitch();
    int shift = 0;
    if (m_dragSource < m_dragTarget && row > m_dragSource && row <= m_dragTarget)
        shift = -p;
    else if (m_dragSource > m_dragTarget && row < m_dragSource && row >= m_dragTarget)
        shift = p;
    if (row == m_dragSource)
        shift = m_dragOffset;
    rect.top += shift;
    rect.bottom += shift;
    return true;
}

void CCustomListView::PaintRows(juce::Graphics& g, juce::Rectangle<int> bounds)
{
    juce::Graphics::ScopedSaveState save(g);
    g.setFont(m_font);
    const auto mouse = getMouseXYRelative();
    int hr = -2, hc = -2;
    HitTest(mouse.x, mouse.y, hr, hc);
    m_paintedHover = {hr, hc};
    const int shown = GetShownCount();
    g.fillAll(ColourFromCOLORREF(shown > 0 ? m_style.defaultBackground : m_style.noRowsBackground));
    const TListRect header = GetHeaderRect();
    if ((m_styleFlags & kStyleNoHeader) == 0 && header.right >= header.left && header.bottom >= header.top && shown > 0)
        DrawRows(g, header);
    const bool stripes = m_style.oddRowColour != 0xFFFFFF || m_style.evenRowColour != 0xFFFFFF;
    const int w = GetWidth() - 1, h = GetHeight();
    if (m_hasEmptyText && shown == 0)
    {
        g.setColour(ColourFromCOLORREF(m_style.oddRowTextColour));
        DrawText(g, m_emptyText, {w / 4, (h - 1) / 4, w - w / 4, h - 1 - (h - 1) / 4}, juce::Justification(36),
                 ColourFromCOLORREF(m_style.oddRowTextColour), false);
    }
    if (m_dragging && stripes)
        for (int row = GetTopRow(); row < shown; ++row)
        {
            TListRect r;
            if (!GetRowRect(row, r) || r.top >= h - 1)
                break;
            g.setColour(ColourFromCOLORREF(row % 2 == 0 ? m_style.oddRowColour : m_style.evenRowColour));
            g.fillRect(ToJuce(r));
        }
    int clipRight = w + 1, clipBottom = h;
    if (m_vbar != nullptr && m_vbar->IsShown())
        clipRight = m_vbar->GetX();
    if (m_hbar != nullptr && m_hbar->IsShown())
        clipBottom = m_hbar->GetY();
    g.reduceClipRegion(0, 0, clipRight, clipBottom);
    const bool active = IsWindowActive();
    const bool focused = HasFocus();
    const juce::Colour frame = active ? m_style.selectedRowFrame : m_style.selectedRowFrameInactive;
    const auto clip = g.getClipBounds().getIntersection(bounds);
    auto paintRow = [&](int row) -> bool {
        TListRect rr;
        if (!GetRowRectWhileDragging(row, rr))
            return false;
        if (rr.top >= h - 1 || rr.top > clip.getBottom())
            return row == m_dragSource;
        if (rr.bottom < clip.getY())
            return true;
        const CCustomListViewRow* r = GetRow(row);
        if (r == nullptr)
            return true;
        const bool hoverRow = m_style.hoverRowHighlight && row == hr;
        if (hoverRow)
        {
            g.setColour(m_style.rowHoverBackground);
            g.fillRect(ToJuce(rr));
        }
        else if (stripes)
        {
            g.setColour(ColourFromCOLORREF(row % 2 == 0 ? m_style.oddRowColour : m_style.evenRowColour));
            g.fillRect(ToJuce(rr));
        }
        if (!r->m_colour.isTransparent())
        {
            g.setColour(r->m_colour);
            g.fillRect(ToJuce(rr));
        }
        const bool selectionLook = r->m_selected && (m_styleFlags & (kStyleNoSelectionLook | kStyleNoSelectionFill)) == 0;
        bool frameAfter = false;
        if (selectionLook)
        {
            if (m_style.fillSelection && !hoverRow)
            {
                if (!frame.isTransparent())
                {
                    g.setColour(frame);
                    g.fillRect(ToJuce(rr));
                }
            }
            else
                frameAfter = true;
        }
        for (int column = 0; column < GetColumnCount(); ++column)
        {
            const CCustomListViewColumn* c = GetColumn(column);
            if (!c->m_shown)
                continue;
            TListRect cr;
            if (!GetCellRect(row, column, cr))
                continue;
            cr.top = rr.top;
            cr.bottom = rr.bottom;
            if (cr.left >= w || cr.left > clip.getRight())
                break;
            if (cr.right < clip.getX())
                continue;
            CCustomListViewCell* cell = GetSubItem(row, column, true);
            if (cell != nullptr)
                cell->m_cellRect = cr;
            juce::Colour text = hoverRow ? m_style.rowHoverText : RowTextColour(row);
            const bool isActiveCell =
                !c->m_readOnly && r->m_selected && row == GetActiveRow() &&
                (m_styleFlags & (kStyleNoSelectionLook | kStyleNoActiveCellLook)) == 0 && c->m_kind != kListCheckbox &&
                ((m_styleFlags & kStyleRowMode) != 0 ||
                 (column == GetActiveColumn() && (c->m_editable || (IsColumnEditable(row, column) && m_style.doubleClickEdits))));
            if (isActiveCell)
            {
                g.setColour(focused ? m_style.selectedRowFrame : m_style.selectedRowFrameInactive);
                g.fillRect(ToJuce(cr));
                text = focused ? m_style.selectedRowText : m_style.selectedRowTextInactive;
            }
            const int k = c->m_kind;
            const bool imageKind = k == kListCheckbox || k == kListTextButton || k == kListImageButton ||
                                   k == kListImage || k == kListRing;
            if (!(cr.left + 2 * m_textInset < cr.right || (imageKind && cr.left < cr.right)))
                continue;
            TListRect content = cr;
            if (!imageKind)
                content.left += m_textInset, content.right -= m_textInset;
            const bool hot = IsCellHot(row, column);
            const bool pressed = m_leftDown && row == m_downRow && column == m_downColumn;
            const bool disabled = !IsCellEnabled(row, column);
            bool drew;
            {
                juce::Graphics::ScopedSaveState s2(g);
                drew = DrawCustomCell(g, row, column, c->m_caption, content);
            }
            if (!drew)
            {
                const int look = cell != nullptr && cell->m_imageIndex >= 0 ? cell->m_imageIndex : c->m_imageIndex;
                switch (k)
                {
                case kListCheckbox:
                    DrawCheckboxCell(g, row, column, GetCellFlag(row, column) != 0, hot, disabled);
                    break;
                case kListDropdown:
                    DrawDropdownCell(g, row, column, pressed, hot, disabled, true, 2);
                    break;
                case kListTextButton:
                    DrawTextButtonCell(g, row, column, look, c->m_alignment, c->m_fitButtonsToText, pressed, hot,
                                       disabled);
                    break;
                case kListImageButton:
                    DrawImageButtonCell(g, row, column, look, c->m_alignment, pressed, hot, disabled);
                    break;
                case kListSlider:
                    DrawSliderCell(g, row, column, pressed, hot, disabled);
                    break;
                case kListImage:
                    if (cell != nullptr && cell->m_imageIndex >= 0 && cell->m_imageIndex < static_cast<int>(m_singleImages.size()))
                        DrawImageInCell(g, m_singleImages[static_cast<size_t>(cell->m_imageIndex)], 1, cr);
                    break;
                case kListRing:
                    DrawRingCell(g, row, column, look);
                    break;
                default:
                    DrawTextCell(g, row, column, disabled || r->m_disabled, false, text,
                                 c->m_rowNumberColumn ? juce::String(r->m_sequence) : GetCellDisplayText(row, column));
                }
                if ((m_styleFlags & kStyleCellHoverFrame) != 0 && hot && !disabled && k != kListCheckbox &&
                    k != kListTextButton && k != kListImageButton && k != kListSlider && k != kListRing)
                    DrawCellFrame(g, row, column);
            }
            DrawCellOverlay(g, row, column, c->m_caption, content);
        }
        if (!m_gridColour.isTransparent() && (!r->m_selected || (m_styleFlags & kStyleNoSelectionLook) != 0))
        {
            g.setColour(m_gridColour);
            g.drawHorizontalLine(rr.bottom, static_cast<float>(rr.left), static_cast<float>(rr.right + 1));
        }
        if (frameAfter && !frame.isTransparent())
        {
            g.setColour(frame);
            g.drawRect(ToJuce(rr), 1);
        }
        return true;
    };
    for (int row = GetTopRow(); row < shown; ++row)
    {
        if (m_dragging && row == m_dragSource)
            continue;
        if (!paintRow(row))
            break;
    }
    if (m_dragging && m_dragSource >= 0 && m_dragSource < shown)
        paintRow(m_dragSource);
    if (m_resizeMode)
    {
        g.setColour(juce::Colours::black);
        g.drawVerticalLine(m_lastPoint.x, 0.0f, static_cast<float>(h - 1));
    }
}

void CCustomListView::DrawRows(juce::Graphics& g, const TListRect& header)
{
    if (GetColumnCount() == 0 || (m_styleFlags & kStyleNoHeader) != 0)
        return;
    const juce::Graphics::ScopedSaveState save(g);
    if (m_headerBackground != nullptr)
        DrawTiled(m_headerBackground, ToJuce(header).toFloat(), 1.0f, g);
    else if (m_texture != nullptr && Width(m_texture) > 0 && m_textureReady)
        DrawAt(g, m_texture, 0.0f, 0.0f);
    else
    {
        g.setColour(m_style.header);
        g.fillRect(ToJuce(header));
    }
    const auto mouse = getMouseXYRelative();
    const juce::Font headerFont = (m_styleFlags & kStyleBoldFonts) != 0 ? m_font.boldened() : m_font;
    g.setFont(headerFont);
    bool first = true;
    for (int column = 0; column < GetColumnCount(); ++column)
    {
        const CCustomListViewColumn* c = GetColumn(column);
        if (!c->m_shown)
            continue;
        TListRect r;
        if (!GetCellRect(-1, column, r))
            continue;
        if (r.left > GetWidth())
            break;
        if (r.right < 0)
            continue;
        const bool pressed = c->m_headerPressed && r.Contains(mouse.x, mouse.y);
        if (m_headerSeparator == nullptr)
        {
            if (pressed)
            {
                g.setColour(m_style.headerPressed);
                g.fillRect(ToJuce(r));
            }
            g.setColour(m_style.headerSeparator);
            g.drawVerticalLine(r.right, static_cast<float>(r.top), static_cast<float>(r.bottom + 1));
        }
        else if (!first)
            DrawAt(g, m_headerSeparator, static_cast<float>(r.left - Width(m_headerSeparator) / 2), static_cast<float>(r.top));
        first = false;
        if (c->m_headerImageIndex >= 0 && c->m_headerImageIndex < static_cast<int>(m_singleImages.size()))
        {
            DrawImageInCell(g, m_singleImages[static_cast<size_t>(c->m_headerImageIndex)], 1,
                            {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2});
            continue;
        }
        if (c->m_showTitle && c->m_caption.isNotEmpty() && r.left + 2 * m_textInset < r.right)
        {
            TListRect t{r.left + m_textInset, r.top, r.right - m_textInset, r.bottom};
            if (pressed)
                t.left += 1, t.right += 1, t.top += 1, t.bottom += 1;
            DrawText(g, c->m_caption, t, JustificationOf(c->m_alignment), m_style.headerText, true);
        }
    }
}

// --- Cell painters ----------------------------------------------------------------------------

TListRect CCustomListView::DrawImageInCell(juce::Graphics& g, const juce::Drawable* image, int alignment,
                                           const TListRect& cell)
{
    if (image == nullptr || Width(image) <= 0)
        return {};
    const int iw = Width(image), ih = Height(image);
    const int W = cell.right - cell.left, H = cell.bottom - cell.top;
    int x = cell.left + 1;
    if (iw < W - 1)
    {
        if (alignment == 1)
            x = cell.left + (W - iw + 1) / 2;
        else if (alignment == 2 && cell.right - iw - 1 >= cell.left + 1)
            x = cell.right - iw - 1;
    }
    const int y = ih < H + 1 ? cell.top + (H - ih + 1) / 2 : cell.top + 1;
    juce::Graphics::ScopedSaveState save(g);
    g.reduceClipRegion(ToJuce(cell));
    DrawAt(g, image, static_cast<float>(x), static_cast<float>(y));
    return {x, y, std::min(x + iw - 1, cell.right), std::min(y + ih - 1, cell.bottom)};
}

void CCustomListView::DrawCheckboxCell(juce::Graphics& g, int row, int column, bool checked, bool hot, bool disabled)
{
    CCustomListViewCell* cell = GetSubItem(row, column, true);
    TListRect r;
    if (cell == nullptr || !GetCellRect(row, column, r))
        return;
    r = cell->m_cellRect;
    const CCustomListViewColumn* c = GetColumn(column);
    const int set = c->m_imageIndex;
    if (set >= 0 && set < static_cast<int>(m_checkboxSets.size()))
    {
        const TCheckboxImages& s = m_checkboxSets[static_cast<size_t>(set)];
        const juce::Drawable* image =
            checked ? (disabled && s.checkedDisabled ? s.checkedDisabled : (hot && s.checkedHot ? s.checkedHot : s.checked))
                    : (disabled && s.uncheckedDisabled ? s.uncheckedDisabled
                                                       : (hot && s.uncheckedHot ? s.uncheckedHot : s.unchecked));
        cell->m_hitRect = DrawImageInCell(g, image, 1, r);
        return;
    }
    const TListRect inset{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    g.setColour(juce::Colours::black);
    g.drawRect(ToJuce(inset), 1);
    if (checked)
        g.fillRect(ToJuce(inset).reduced(3));
    cell->m_hitRect = inset;
}

void CCustomListView::DrawDropdownCell(juce::Graphics& g, int row, int column, bool pressed, bool hot, bool disabled,
                                       bool showButton, int kind)
{
    CCustomListViewCell* cell = GetSubItem(row, column, true);
    if (cell == nullptr)
        return;
    TListRect r = cell->m_cellRect;
    const CCustomListViewColumn* c = GetColumn(column);
    TListRect text = {r.left + m_textInset, r.top, r.right - m_textInset, r.bottom};
    if (showButton && m_hasDefaultButton)
    {
        const TCellButtonImages& b = m_defaultButton;
        const juce::Drawable* image = disabled && b.disabled ? b.disabled
                                      : pressed && b.pressed ? b.pressed
                                      : hot && b.hot         ? b.hot
                                                             : b.normal;
        const bool hidden = (c->m_buttonOnHoveredRow && !IsMouseOverRow(row)) ||
                            (c->m_buttonOnHoveredCell && !IsMouseOverCell(row, column)) || cell->m_noDropdown;
        const int iw = Width(image);
        if (!hidden)
            DrawAt(g, image, static_cast<float>(r.right - iw - 1),
                   static_cast<float>(r.top + (r.bottom - r.top + 1 - Height(image)) / 2));
        text.right = r.right - (c->m_buttonMargin + iw + 1);
    }
    else
        text.right = r.right - (c->m_buttonMargin + 15);
    const juce::String t = GetItemText(row, column);
    if (t.isEmpty())
        return;
    const juce::Colour colour = disabled ? m_disabledText : RowTextColour(row);
    const juce::Justification j((kind & 2) != 0 ? 34 : 36);
    if (m_highlightMatches && cell->m_matchStart >= 0 && cell->m_matchLength > 0 && GetFilterText().isNotEmpty())
        DrawHighlightedText(g, t, cell, text, j, colour);
    else
        DrawText(g, t, text, j, colour, true);
}

TListRect CCustomListView::DrawTextButtonCell(juce::Graphics& g, int row, int column, int look, int alignment, bool fit,
                                              bool pressed, bool hot, bool disabled)
{
    CCustomListViewCell* cell = GetSubItem(row, column, true);
    if (cell == nullptr || cell->m_text.isEmpty())
        return {};
    const TListRect r = cell->m_cellRect;
    const CCustomListViewColumn* c = GetColumn(column);
    int textWidth = g.getCurrentFont().getStringWidth(cell->m_text);
    if (c->m_sizeButtonsToWidest && !c->m_altTexts.isEmpty())
    {
        textWidth = 0;
        for (const auto& t : c->m_altTexts)
            textWidth = std::max(textWidth, g.getCurrentFont().getStringWidth(t));
    }
    TListRect area{r.left + 1, r.top, r.right - 1, r.bottom};
    TListRect result;
    juce::Colour textColour = disabled ? m_disabledText : juce::Colours::black;
    const TTextButtonStyle* s = look >= 0 && look < static_cast<int>(m_textButtons.size()) ? &m_textButtons[static_cast<size_t>(look)] : nullptr;
    const int cellW = r.right - r.left + 1, cellH = r.bottom - r.top + 1;
    if (s != nullptr && s->drawn)
    {
        const int state = disabled ? 3 : (pressed ? 1 : (hot ? 2 : 0));
        const int bh = std::min(static_cast<int>(2 * s->borderSize + g.getCurrentFont().getHeight() + 4), cellH);
        const int bw = std::min(static_cast<int>(2 * s->borderSize + textWidth + 8), cellW - 2);
        int ox = (cellW - bw) / 2, oy = (cellH - bh) / 2;
        ox = ox < 1 ? 0 : ox, oy = oy < 1 ? 0 : oy;
        result = {r.left + ox, r.top + oy, r.left + ox + bw - 1, r.top + oy + bh - 1};
        g.setColour(s->background[state]);
        g.fillRect(ToJuce(result));
        if (s->borderSize > 0)
        {
            g.setColour(s->border[state]);
            g.drawRect(ToJuce(result).toFloat(), s->borderSize);
        }
        area = result;
        textColour = s->text[state];
    }
    else if (s != nullptr && s->left[0] != nullptr && s->centre[0] != nullptr && s->right[0] != nullptr)
    {
        auto complete = [&](int st) { return s->left[st] && s->centre[st] && s->right[st]; };
        const int st = disabled && complete(3) ? 3 : pressed && complete(1) ? 1 : hot && complete(2) ? 2 : 0;
        textColour = s->text[st];
        const int lw = Width(s->left[st]), rw = Width(s->right[st]);
        const int bh = std::min({cellH, Height(s->left[st]), Height(s->centre[st]), Height(s->right[st])});
        int bw = cellW - 2;
        if (fit && textWidth < bw - lw - rw)
            bw = textWidth + lw + rw;
        int x = r.left + 1;
        if (alignment == 1 && bw < cellW)
            x = r.left + (cellW - bw) / 2;
        else if (alignment == 2)
            x = std::max(r.left + 1, r.right - 1 - bw);
        const int y = r.top + (cellH - bh) / 2;
        result = {x, y, x + bw - 1, y + bh - 1};
        juce::Graphics::ScopedSaveState save(g);
        g.reduceClipRegion(ToJuce(r));
        DrawTiled(s->centre[st], juce::Rectangle<float>(static_cast<float>(x + lw), static_cast<float>(y),
                                                        static_cast<float>(std::max(0, bw - lw - rw)), static_cast<float>(bh)),
                  1.0f, g);
        DrawAt(g, s->left[st], static_cast<float>(x), static_cast<float>(y));
        DrawAt(g, s->right[st], static_cast<float>(x + bw - rw), static_cast<float>(y));
        area = {x + lw, y, x + bw - rw - 1, y + bh - 1};
    }
    else
    {
        result = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        g.setColour(juce::Colours::black);
        g.drawRect(ToJuce(result), 1);
        area = result;
    }
    const bool wide = textWidth > area.right - area.left + 1;
    DrawText(g, cell->m_text, area, juce::Justification(wide ? 33 : 36), textColour, true);
    cell->m_hitRect = result;
    return result;
}

TListRect CCustomListView::DrawImageButtonCell(juce::Graphics& g, int row, int column, int index, int alignment,
                                               bool pressed, bool hot, bool disabled)
{
    CCustomListViewCell* cell = GetSubItem(row, column, true);
    if (cell == nullptr || index < 0 || index >= static_cast<int>(m_buttonSets.size()))
        return {};
    const TCellButtonImages& b = m_buttonSets[static_cast<size_t>(index)];
    if (Width(b.normal) <= 0)
        return {};
    const juce::Drawable* image = disabled && b.disabled ? b.disabled
                                  : pressed && b.pressed ? b.pressed
                                  : hot && b.hot         ? b.hot
                                                         : b.normal;
    const TListRect result = DrawImageInCell(g, image, alignment, cell->m_cellRect);
    if (result.right >= result.left)
        cell->m_hitRect = result;
    return result;
}

bool CCustomListView::GetSliderThumbRect(int row, int column, TListRect& rect) const
{
    const CCustomListViewColumn* c = GetColumn(column);
    const CCustomListViewCell* cell = FindSubItem(row, column);
    if (c == nullptr || cell == nullptr)
        return false;
    const int look = c->m_sliderLook;
    if (look < 0 || look >= static_cast<int>(m_sliderSets.size()))
        return false;
    const juce::Drawable* thumb = m_sliderSets[static_cast<size_t>(look)].images[3][0];
    if (thumb == nullptr)
        return false;
    TListRect r;
    if (!GetCellRect(row, column, r))
        return false;
    const int tw = Width(thumb), th = Height(thumb);
    const int track = (r.right - r.left + 1) - tw - 5;
    const int range = c->m_sliderMax - c->m_sliderMin;
    const int value = GetSliderValue(row, column);
    const int x = r.left + 3 + (range > 0 && track > 0 ? (value - c->m_sliderMin) * track / range : 0);
    const int y = r.top + (r.bottom - r.top + 1 - th) / 2;
    rect = {x, y, x + tw - 1, y + th - 1};
    return true;
}

bool CCustomListView::SliderValueFromPoint(int row, int column, int x, int& value) const
{
    const CCustomListViewColumn* c = GetColumn(column);
    TListRect r, thumb;
    if (c == nullptr || c->m_sliderMax <= c->m_sliderMin || !GetCellRect(row, column, r) ||
        !GetSliderThumbRect(row, column, thumb))
        return false;
    const int tw = thumb.right - thumb.left + 1;
    const int track = (r.right - r.left + 1) - tw - 5;
    if (track < 1)
        return false;
    const int pos = std::clamp(x - r.left - 3 - tw / 2, 0, track);
    value = c->m_sliderMin + pos * (c->m_sliderMax - c->m_sliderMin) / track;
    return true;
}

void CCustomListView::DrawSliderCell(juce::Graphics& g, int row, int column, bool pressed, bool hot, bool disabled)
{
    const CCustomListViewColumn* c = GetColumn(column);
    CCustomListViewCell* cell = GetSubItem(row, column, true);
    if (c == nullptr || cell == nullptr || c->m_sliderLook < 0 || c->m_sliderLook >= static_cast<int>(m_sliderSets.size()))
        return;
    const TSliderImages& s = m_sliderSets[static_cast<size_t>(c->m_sliderLook)];
    auto complete = [&](int st) { return s.images[0][st] && s.images[1][st] && s.images[2][st] && s.images[3][st]; };
    if (!complete(0))
        return;
    const int st = disabled && complete(3) ? 3 : pressed && complete(1) ? 1 : hot && complete(2) ? 2 : 0;
    const TListRect r = cell->m_cellRect;
    if (r.right - 3 < r.left + 3)
        return;
    const juce::Drawable* left = s.images[0][st];
    const juce::Drawable* track = s.images[1][st];
    const juce::Drawable* right = s.images[2][st];
    const int y = r.top + (r.bottom - r.top + 1 - Height(left)) / 2;
    const int rx = r.right - Width(right) - 3;
    DrawAt(g, left, static_cast<float>(r.left + 3), static_cast<float>(y));
    DrawAt(g, right, static_cast<float>(rx), static_cast<float>(y));
    {
        juce::Graphics::ScopedSaveState save(g);
        g.reduceClipRegion(ToJuce(r));
        const int th = std::min(r.bottom - r.top + 1, Height(track));
        const int tx = r.left + 3 + Width(left);
        DrawTiled(track, juce::Rectangle<float>(static_cast<float>(tx), static_cast<float>(r.top + (r.bottom - r.top + 1 - th) / 2),
                                                static_cast<float>(std::max(0, rx - tx)), static_cast<float>(th)),
                  1.0f, g);
    }
    TListRect thumb;
    if (GetSliderThumbRect(row, column, thumb))
        DrawAt(g, s.images[3][st], static_cast<float>(thumb.left), static_cast<float>(thumb.top));
}

TListRect CCustomListView::DrawRingCell(juce::Graphics& g, int row, int column, int set)
{
    CCustomListViewCell* cell = GetSubItem(row, column, true);
    if (cell == nullptr)
        return {};
    cell->m_hitRect = {};
    if (set < 0 || set >= static_cast<int>(m_ringSets.size()) || m_ringSets[static_cast<size_t>(set)].knob == nullptr)
        return {};
    const TRingImages& ring = m_ringSets[static_cast<size_t>(set)];
    const TListRect r = cell->m_cellRect;
    const double value = std::clamp(GetRingValue(row, column), 0.0, 1.0);
    const int kw = Width(ring.knob), kh = Height(ring.knob);
    const int cw = r.right - r.left + 1, ch = r.bottom - r.top + 1;
    const int x = r.left + (kw < cw ? (cw - kw) / 2 : 0);
    const int y = r.top + (kh < ch ? (ch - kh) / 2 : 0);
    const TListRect knob{x, y, x + kw - 1, y + kh - 1};
    const auto kb = ToJuce(knob).toFloat();
    if (ring.ringOn != nullptr && ring.ringOff != nullptr)
    {
        juce::Graphics::ScopedSaveState save(g);
        g.reduceClipRegion(ToJuce(knob));
        const double a = 5 * kPi / 4 + value * (2 * kPi - 5 * kPi / 4 + 3 * kPi / 4);
        auto drawSegment = [&](const juce::Drawable* image, double from, double to) {
            juce::Path pie;
            pie.addPieSegment(kb.expanded(kb.getWidth()), static_cast<float>(from), static_cast<float>(to), 0.0f);
            juce::Graphics::ScopedSaveState s2(g);
            g.reduceClipRegion(pie);
            DrawAt(g, image, kb.getX(), kb.getY());
        };
        const CCustomListViewColumn* c = GetColumn(column);
        if (c != nullptr && c->m_centredRing)
        {
            DrawAt(g, ring.ringOff, kb.getX(), kb.getY());
            if (std::abs(a - 2 * kPi) > 1e-9)
                drawSegment(ring.ringOn, 2 * kPi, a);
        }
        else
        {
            if (a - 5 * kPi / 4 > 0.01)
                drawSegment(ring.ringOn, 5 * kPi / 4, a);
            if (3 * kPi / 4 + 2 * kPi - a > 0.01)
                drawSegment(ring.ringOff, a, 3 * kPi / 4 + 2 * kPi);
        }
    }
    const double angle = m_knobStart + (m_knobEnd - m_knobStart) * value;
    const auto b = ring.knob->getDrawableBounds();
    auto t = juce::AffineTransform::translation(static_cast<float>(x) - b.getX(), static_cast<float>(y) - b.getY());
    if (angle != 0.0)
        t = t.rotated(static_cast<float>(angle), kb.getCentreX(), kb.getCentreY());
    ring.knob->draw(g, 1.0f, t);
    cell->m_hitRect = knob;
    return knob;
}

bool CCustomListView::DrawTextCell(juce::Graphics& g, int row, int column, bool disabled, bool emphasis,
                                   juce::Colour colour, const juce::String& given)
{
    CCustomListViewCell* cell = GetSubItem(row, column, true);
    if (cell == nullptr)
        return false;
    const TListRect r = cell->m_cellRect;
    TListRect area{r.left + m_textInset, r.top, r.right - m_textInset, r.bottom};
    const juce::String text = given.isNotEmpty() ? given : cell->m_text;
    if (text.isEmpty())
        return false;
    juce::Colour c = disabled ? m_disabledText : (!colour.isTransparent() ? colour : RowTextColour(row));
    const juce::Graphics::ScopedSaveState save(g);
    if (cell->m_link.isNotEmpty())
        g.setFont((m_styleFlags & kStyleBoldFonts) != 0 ? m_emphasisLinkFont : m_linkFont);
    else if (emphasis)
        g.setFont(m_emphasisFont);
    const CCustomListViewColumn* col = GetColumn(column);
    const juce::Justification j = JustificationOf(col->m_alignment == 1 || col->m_alignment == 2 ? col->m_alignment : 0);
    const bool icon = col->m_alignment == 0 && cell->m_iconShown && cell->m_iconIndex >= 0 &&
                      cell->m_iconIndex < static_cast<int>(m_singleImages.size());
    const juce::Drawable* image = icon ? m_singleImages[static_cast<size_t>(cell->m_iconIndex)] : nullptr;
    if (icon && cell->m_iconBeforeText)
    {
        const int iy = std::max(area.top, area.top + (area.bottom - area.top + 1 - Height(image)) / 2);
        DrawAt(g, image, static_cast<float>(area.left), static_cast<float>(iy));
        cell->m_iconLeft = area.left;
        area.left += Width(image) + cell->m_iconGap;
    }
    if (m_highlightMatches && GetFilterText().isNotEmpty() && cell->m_matchStart >= 0 && cell->m_matchLength > 0)
        DrawHighlightedText(g, text, cell, area, j, c);
    else
        DrawText(g, text, area, j, c, true);
    if (icon && !cell->m_iconBeforeText)
    {
        const int tw = g.getCurrentFont().getStringWidth(text);
        if (tw + area.left + Width(image) + 2 * cell->m_iconGap < area.right)
        {
            const int ix = area.left + tw + cell->m_iconGap;
            DrawAt(g, image, static_cast<float>(ix),
                   static_cast<float>(std::max(area.top, area.top + (area.bottom - area.top + 1 - Height(image)) / 2)));
            cell->m_iconLeft = ix;
        }
        else
            cell->m_iconLeft = -999999;
    }
    return true;
}

void CCustomListView::DrawHighlightedText(juce::Graphics& g, const juce::String& text, const CCustomListViewCell* cell,
                                          const TListRect& area, juce::Justification j, juce::Colour colour)
{
    if (cell == nullptr)
        return;
    const juce::Graphics::ScopedSaveState save(g);
    g.reduceClipRegion(ToJuce(area));
    const juce::Font f = g.getCurrentFont();
    const int width = area.right - area.left + 1;
    const int tw = f.getStringWidth(text);
    int x = area.left;
    if (tw < width)
    {
        if (j.testFlags(juce::Justification::horizontallyCentred))
            x = area.left + (width - tw) / 2;
        else if (j.testFlags(juce::Justification::right))
            x = area.right + 1 - tw;
    }
    const juce::String before = text.substring(0, cell->m_matchStart);
    const juce::String match = text.substring(cell->m_matchStart, cell->m_matchStart + cell->m_matchLength);
    const juce::String after = text.substring(cell->m_matchStart + cell->m_matchLength);
    const int ml = x + f.getStringWidth(before);
    const int mr = std::min(area.right, ml + f.getStringWidth(match));
    const auto vertical = juce::Justification(juce::Justification::left | (j.getFlags() & juce::Justification::verticallyCentred));
    const int h = area.bottom - area.top + 1;
    if (mr > ml)
    {
        g.setColour(m_style.searchMatchBackground);
        g.fillRect(ml, area.top, mr - ml, h);
    }
    if (before.isNotEmpty())
    {
        g.setColour(colour);
        g.drawText(before, x, area.top, ml - x, h, vertical, false);
    }
    g.setColour(m_style.searchMatchText);
    g.drawText(match, ml, area.top, f.getStringWidth(match) + 1, h, vertical, false);
    if (after.isNotEmpty())
    {
        g.setColour(colour);
        g.drawText(after, mr, area.top, std::max(0, area.right + 1 - mr), h, vertical, false);
    }
}

void CCustomListView::DrawCellFrame(juce::Graphics& g, int row, int column)
{
    if (const CCustomListViewCell* cell = FindSubItem(row, column))
    {
        g.setColour(ColourFromCOLORREF(m_style.cellHoverColour));
        g.drawRect(ToJuce(cell->m_cellRect), 1);
    }
}

juce::String CCustomListView::GetCellTooltip(int row, int column)
{
    const CCustomListViewCell* cell = FindSubItem(row, column);
    if (cell == nullptr)
        return {};
    if (cell->m_iconShown && cell->m_iconIndex >= 0 && cell->m_iconIndex < static_cast<int>(m_singleImages.size()) &&
        cell->m_iconTooltip.isNotEmpty())
    {
        const int x = getMouseXYRelative().x;
        const int iw = Width(m_singleImages[static_cast<size_t>(cell->m_iconIndex)]);
        if (!cell->m_iconBeforeText)
        {
            if (cell->m_iconLeft != -999999 && x >= cell->m_iconLeft && x <= cell->m_iconLeft + iw + cell->m_iconGap)
                return cell->m_iconTooltip;
            return cell->m_tooltip;
        }
        if (x >= cell->m_cellRect.left && x <= cell->m_cellRect.left + m_textInset + iw + cell->m_iconGap)
            return cell->m_iconTooltip;
    }
    return cell->m_tooltip;
}

// --- The product look ---------------------------------------------------------------------------

void CPalaveenCustomListViewBase::LoadSkinImages()
{
    CSkin* skin = &GetGlobalSkin();
    LoadCheckboxImages(skin, "listview-power-button");
    SetDefaultImageButtonSkin(skin, "listview-combo-arrow");
    m_genericButtonImage = LoadTextButtonSkin(skin, "mdgeneric-button-generic");
    m_deleteButtonImage = LoadImageButtonSkin(skin, "listview-delete-button");
    m_dragButtonImage = LoadImageButtonSkin(skin, "listview-drag-button");
}

void CPalaveenCustomListViewBase::SetColumnValue(unsigned column, int value)
{
    if (column < static_cast<unsigned>(GetColumnCount()))
        SetColumnImage(static_cast<int>(column), value);
}
