#include "menus/CButtonRowComponent.h"

#include "menus/VyoPopupMenu.h"
#include "skin/ToolkitSettings.h"
#include "text/GuiTextHelpers.h"

namespace
{
constexpr int kTextColourId = 0x103E802;
constexpr int kDisabledTextColourId = 0x103E803;

// The image's own size (an SVG's viewBox).
int ImageSize(const juce::Drawable* d, bool width)
{
    return d ? (width ? d->getWidth() : d->getHeight()) : 0;
}

juce::Colour LookAndFeelColour(int id, juce::Colour fallback)
{
    auto& lf = juce::LookAndFeel::getDefaultLookAndFeel();
    return lf.isColourSpecified(id) ? lf.findColour(id) : fallback;
}

void MakeTransparent(juce::Label& label)
{
    label.setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setColour(juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label.setColour(juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    label.setInterceptsMouseClicks(false, false);
}
} // namespace

CButtonRowComponent::CButtonRowComponent(int containerId) : CMenuComponentContainerBase(containerId)
{
    m_rightMargin = 12;
    m_font = gGuiToolkit.controlFont;
    m_textColour = LookAndFeelColour(kTextColourId, juce::Colours::white);
    m_disabledTextColour = LookAndFeelColour(kDisabledTextColourId, juce::Colour(0xFF808080));
    setSize(m_leftMargin + m_rightMargin, m_topMargin + m_bottomMargin);
}

CButtonRowComponent::CButtonRowComponent(const CButtonRowComponent& source)
    : CButtonRowComponent(source.m_id)
{
    CopyFrom(source);
}

CButtonRowComponent& CButtonRowComponent::operator=(const CButtonRowComponent& source)
{
    if (this != &source)
        CopyFrom(source);
    return *this;
}

CButtonRowComponent::~CButtonRowComponent()
{
    ClearButtons();
    m_title.reset();
}

void CButtonRowComponent::CopyFrom(const CButtonRowComponent& source)
{
    CMenuComponentContainerBase::operator=(source);
    ClearButtons();
    m_topMargin = source.m_topMargin;
    m_bottomMargin = source.m_bottomMargin;
    m_leftMargin = source.m_leftMargin;
    m_rightMargin = source.m_rightMargin;
    m_spacing = source.m_spacing;
    m_cellSize = source.m_cellSize;
    m_uniformCells = source.m_uniformCells;
    m_font = source.m_font;
    m_textColour = source.m_textColour;
    m_buttonStart = source.m_buttonStart;
    for (const Entry& e : source.m_entries)
    {
        const CMenuButtonBase* b = e.button.get();
        if (e.checkbox)
            AddCheckbox(e.id, e.enabled, b->toggled, e.caption, e.section, b->helpText, b->group, &b->layout);
        else
            AddImageButton(e.id, e.section, e.caption, e.enabled, b->toggled, b->helpText, e.text, e.textPlacement,
                           e.iconSection, e.togglesOnClick, b->group, &b->layout);
    }
    m_title.reset();
    if (source.m_title)
    {
        m_title = std::make_unique<juce::Label>("titleText", source.m_title->getText());
        m_title->setJustificationType(juce::Justification(9));
        m_title->setFont(m_font);
        m_title->setColour(juce::Label::textColourId, m_textColour);
        MakeTransparent(*m_title);
        m_title->setBounds(source.m_title->getBounds());
        addAndMakeVisible(*m_title);
    }
    m_notifyIds = source.m_notifyIds;
}

// --- Adding -------------------------------------------------------------------------

bool CButtonRowComponent::AppendEntry(std::unique_ptr<CMenuButtonBase> button, Entry entry,
                                      const TMenuButtonLayout* layout)
{
    CMenuButtonBase* b = button.get();
    const int x = m_entries.empty() ? m_leftMargin : m_entries.back().button->getRight() + m_spacing;
    b->setTopLeftPosition(x, m_topMargin);
    setSize(b->getRight() + m_rightMargin, juce::jmax(getHeight(), m_topMargin + b->getHeight() + m_bottomMargin));
    if (layout)
        b->layout = *layout;
    b->AddListener(this);
    addAndMakeVisible(*b);
    entry.button = std::move(button);
    m_entries.push_back(std::move(entry));
    return true;
}

bool CButtonRowComponent::AddImageButton(int id, const juce::String& skinSection, const juce::String& caption,
                                         bool enabled, bool toggled, const juce::String& helpText,
                                         const juce::String& entryText, int textPlacement,
                                         const juce::String& iconSection, bool togglesOnClick, int group,
                                         const TMenuButtonLayout* layout)
{
    auto button = std::make_unique<CImageButton>(skinSection);
    if (!button->HasNormalImage())
        return false;
    button->group = group;
    button->toggled = toggled;
    button->enabled = enabled;
    button->togglesOnClick = togglesOnClick;
    button->font = m_font;
    button->helpText = helpText;
    button->SetText(caption);
    if (caption.isEmpty() && entryText.isNotEmpty())
        button->setTitle(entryText);
    if (iconSection.isNotEmpty())
        button->LoadIcon(iconSection, caption.isEmpty() ? 1 : 2);
    const juce::Drawable* normal = button->GetImage(CMenuButtonBase::kNormal);
    button->setSize(ImageSize(normal, true), ImageSize(normal, false));
    Entry entry;
    entry.enabled = enabled;
    entry.toggled = toggled;
    entry.id = id;
    entry.text = entryText;
    entry.textPlacement = textPlacement;
    entry.section = skinSection;
    entry.caption = caption;
    entry.iconSection = iconSection;
    entry.togglesOnClick = togglesOnClick;
    return AppendEntry(std::move(button), std::move(entry), layout);
}

bool CButtonRowComponent::AddCheckbox(int id, bool enabled, bool toggled, const juce::String& caption,
                                      const juce::String& skinSection, const juce::String& helpText, int group,
                                      const TMenuButtonLayout* layout)
{
    auto box = std::make_unique<CMenuCheckbox>();
    box->font = m_font;
    box->SetSkinSection(skinSection);
    box->SetText(caption);
    if (!box->HasNormalImage())
        return false;
    box->group = group;
    box->toggled = toggled;
    box->enabled = enabled;
    box->helpText = helpText;
    box->textColour = enabled ? m_textColour : m_disabledTextColour;
    box->disabledTextColour = box->textColour.darker(0.4f);
    box->UpdateSize();
    m_cellSize = juce::jmax(m_cellSize, box->getWidth());
    Entry entry;
    entry.enabled = enabled;
    entry.toggled = toggled;
    entry.id = id;
    entry.textPlacement = kNoText;
    entry.checkbox = true;
    entry.section = skinSection;
    entry.caption = caption;
    return AppendEntry(std::move(box), std::move(entry), layout);
}

bool CButtonRowComponent::GetCommandState(int commandId, bool& enabled, bool& ticked, juce::String& caption,
                                          juce::String& shortcut)
{
    juce::ApplicationCommandManager* manager = gGuiToolkit.commandManager;
    juce::ApplicationCommandTarget* target = FindCommandTarget(manager, commandId);
    if (!target)
        return false;
    juce::ApplicationCommandInfo info(commandId);
    target->getCommandInfo(commandId, info);
    if (const juce::ApplicationCommandInfo* registered = manager->getCommandForID(commandId))
        if (info.defaultKeypresses.isEmpty())
            info.defaultKeypresses = registered->defaultKeypresses;
    enabled = (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    ticked = (info.flags & juce::ApplicationCommandInfo::isTicked) != 0;
    if (caption.isEmpty())
        caption = info.shortName;
    if (shortcut.isEmpty())
    {
        juce::Array<juce::KeyPress> keys = manager->getKeyMappings()->getKeyPressesAssignedToCommand(commandId);
        if (keys.isEmpty())
            keys = info.defaultKeypresses;
        juce::StringArray texts;
        for (const juce::KeyPress& key : keys)
        {
            const juce::String text = key.getTextDescription();
            if (text.length() == 1 && text[0] < 0x80)
                texts.add(LoadLocalString("hot key shortcut") + ": '" + text + "'");
            else
                texts.add(text);
        }
        shortcut = texts.joinIntoString(", ");
    }
    return true;
}

bool CButtonRowComponent::AddCommandButton(int commandId, const juce::String& skinSection, juce::String caption,
                                           bool useCommandName, juce::String shortcutText, juce::String entryText,
                                           int textPlacement, const juce::String& iconSection, bool togglesOnClick,
                                           int group, const TMenuButtonLayout* layout)
{
    bool enabled = true, ticked = false;
    juce::String name;
    GetCommandState(commandId, enabled, ticked, name, shortcutText);
    if (caption.isEmpty() && useCommandName)
        caption = name;
    if (entryText.isEmpty() && textPlacement == kTextLeft)
        entryText = name;
    return AddImageButton(commandId, skinSection, caption, enabled, ticked, shortcutText, entryText, textPlacement,
                          iconSection, togglesOnClick, group, layout);
}

bool CButtonRowComponent::AddCommandCheckbox(int commandId, juce::String caption, const juce::String& skinSection,
                                             juce::String shortcutText, int group, bool useCaption,
                                             const TMenuButtonLayout* layout)
{
    bool enabled = true, ticked = false;
    GetCommandState(commandId, enabled, ticked, caption, shortcutText);
    if (!useCaption)
        caption.clear();
    return AddCheckbox(commandId, enabled, ticked, caption, skinSection, shortcutText, group, layout);
}

// --- Changing -----------------------------------------------------------------------

void CButtonRowComponent::SetButtonState(int id, bool enabled, bool toggled)
{
    for (Entry& e : m_entries)
        if (e.id == id)
        {
            e.enabled = enabled;
            e.toggled = toggled;
            e.button->enabled = enabled;
            e.button->toggled = toggled;
            e.button->repaint();
            repaint();
            return;
        }
}

void CButtonRowComponent::SetButtonComponent(int id, juce::Component* component, int x, int y, int gap)
{
    if (CImageButton* button = FindImageButton(id))
        button->SetExtraComponent(component, x, y, gap);
    else
        delete component;
}

void CButtonRowComponent::AddText(const juce::String& text, int buttonId, bool above)
{
    if (text.isEmpty())
        return;
    TextEntry t;
    t.text = text;
    t.buttonId = buttonId;
    (above ? m_topTexts : m_bottomTexts).push_back(t);
}

void CButtonRowComponent::SetTitle(const juce::String& text, int buttonStart)
{
    if (!m_title)
    {
        m_title = std::make_unique<juce::Label>("optTitle");
        m_title->setJustificationType(juce::Justification(9));
        m_title->setFont(m_font);
        m_title->setColour(juce::Label::textColourId, m_textColour);
        MakeTransparent(*m_title);
        addAndMakeVisible(*m_title);
        m_title->setTopLeftPosition(m_leftMargin, m_topMargin);
    }
    setSize(getWidth(), juce::jmax(getHeight(), m_topMargin + FontHeight() + m_bottomMargin));
    m_title->setText(text, juce::dontSendNotification);
    m_title->setSize(m_font.getStringWidth(text) + 15, juce::jmax(0, getHeight() - m_topMargin));
    m_buttonStart = buttonStart;
}

void CButtonRowComponent::SetFont(const juce::Font& font)
{
    m_font = font;
    const bool titled = m_title && m_title->getText().isNotEmpty();
    int height = titled ? static_cast<int>(font.getHeight() + m_topMargin + m_bottomMargin) : 0;
    if (m_title)
        m_title->setFont(font);
    for (Entry& e : m_entries)
    {
        if (e.label)
            e.label->setFont(font);
        e.button->font = font;
        e.button->repaint();
        int h = m_topMargin + m_bottomMargin + e.button->getHeight();
        if (e.textPlacement == kTextBelow && e.text.isNotEmpty())
            h += static_cast<int>(font.getHeight() + m_textGap);
        if ((e.textPlacement == kTextLeft && e.text.isNotEmpty()) || (e.checkbox && e.caption.isNotEmpty()))
            h = juce::jmax(h, static_cast<int>(font.getHeight()));
        height = juce::jmax(height, h);
    }
    setSize(getWidth(), height);
    if (m_title)
        m_title->setSize(m_title->getWidth(), juce::jmax(0, height - m_topMargin));
}

void CButtonRowComponent::ClearButtons()
{
    for (Entry& e : m_entries)
    {
        if (e.label)
            removeChildComponent(e.label.get());
        removeChildComponent(e.button.get());
    }
    m_entries.clear();
}

CMenuButtonBase* CButtonRowComponent::FindButton(int id) const
{
    for (const Entry& e : m_entries)
        if (e.id == id)
            return e.button.get();
    return nullptr;
}

CImageButton* CButtonRowComponent::FindImageButton(int id) const
{
    for (const Entry& e : m_entries)
        if (e.id == id && !e.checkbox)
            return static_cast<CImageButton*>(e.button.get());
    return nullptr;
}

int CButtonRowComponent::GetButtonX(int id) const
{
    const CMenuButtonBase* b = FindButton(id);
    return b ? b->getX() : -1;
}

int CButtonRowComponent::GetMaxButtonHeight() const
{
    int h = 0;
    for (const Entry& e : m_entries)
        h = juce::jmax(h, e.button->getHeight());
    return h;
}

// --- Clicks -------------------------------------------------------------------------

void CButtonRowComponent::ClearGroup(CMenuButtonBase* button)
{
    if (!button)
        return;
    const int group = button->group;
    for (Entry& e : m_entries)
        if (e.button->group == group)
        {
            e.button->toggled = false;
            e.toggled = false;
            e.button->repaint();
        }
}

void CButtonRowComponent::OnButtonClicked(CMenuButtonBase* button)
{
    for (Entry& e : m_entries)
    {
        if (e.button.get() == button)
        {
            m_value = e.id;
            e.toggled = button->toggled;
        }
        else if (button->group > 0 && e.button->group == button->group)
        {
            e.button->toggled = false;
            e.toggled = false;
            e.button->repaint();
        }
    }
    if (button->group >= 0 && !m_notifyIds.isEmpty())
        for (int i = m_rowListeners.size(); --i >= 0;)
            if (i < m_rowListeners.size())
                m_rowListeners[i]->ButtonStateChanged(this, button, m_notifyIds);
    TriggerOrNotify();
}

// --- Layout -------------------------------------------------------------------------

void CButtonRowComponent::getIdealSize(int& width, int& height)
{
    width = getWidth();
    height = getHeight();
}

juce::Label* CButtonRowComponent::MakeEntryLabel(Entry& e)
{
    if (!e.label)
    {
        e.label = std::make_unique<juce::Label>(e.text, e.text);
        e.label->setFont(m_font);
        e.label->setColour(juce::Label::textColourId, e.enabled ? m_textColour : m_disabledTextColour);
        e.label->setJustificationType(juce::Justification(36));
        e.label->setBorderSize(juce::BorderSize<int>(0));
        MakeTransparent(*e.label);
        addAndMakeVisible(*e.label);
    }
    return e.label.get();
}

void CButtonRowComponent::Layout(bool computeWidth)
{
    const int fontHeight = FontHeight();
    const int heightBefore = getHeight();
    // 1. Right-end buttons go last (the last added first), once.
    if (!m_ordered)
    {
        std::vector<Entry> flow, rightEnd;
        for (Entry& e : m_entries)
            (e.button->layout.placement == 1 ? rightEnd : flow).push_back(std::move(e));
        for (auto it = rightEnd.rbegin(); it != rightEnd.rend(); ++it)
            flow.push_back(std::move(*it));
        m_entries = std::move(flow);
        m_ordered = true;
    }
    // 2. Cells.
    m_cellWidth = 0;
    bool textsBelow = false, flowButtons = false, rightButtons = false;
    int counts[3] = {0, 0, 0};
    for (Entry& e : m_entries)
    {
        if (!e.button->HasListener(this))
            e.button->AddListener(this);
        m_cellWidth = juce::jmax(m_cellWidth, juce::jmin(m_cellSize, e.button->getWidth()));
        if (e.textPlacement == kTextBelow && e.text.isNotEmpty())
        {
            m_cellWidth = juce::jmax(m_cellWidth, m_font.getStringWidth(e.text));
            textsBelow = true;
        }
        const int p = e.button->layout.placement;
        ++counts[p == 0 ? 0 : p == 1 ? 1 : 2];
        flowButtons = flowButtons || p == 0;
        rightButtons = rightButtons || p == 1;
    }
    // 3. Height.
    int h = 0;
    for (const Entry& e : m_entries)
        h = juce::jmax(h, juce::jmin(m_cellSize, e.button->getHeight()));
    if (m_title)
        h = juce::jmax(h, fontHeight);
    int height = m_topMargin + h + m_bottomMargin;
    if (textsBelow)
        height += static_cast<int>(m_font.getHeight() + m_textGap);
    // 4. Start.
    int start = m_leftMargin;
    if (m_title)
    {
        m_title->setTopLeftPosition(m_leftMargin, m_topMargin);
        start = m_buttonStart > 0 ? m_buttonStart : m_leftMargin + m_title->getWidth();
    }
    // 5. Button top.
    const int y0 = m_topMargin + (m_topTexts.empty() ? 0 : static_cast<int>(m_font.getHeight() + m_headingGap));
    // 6. Width.
    int width = getWidth();
    if (computeWidth)
    {
        width = start + m_rightMargin;
        for (const Entry& e : m_entries)
        {
            if (e.textPlacement == kTextBelow && e.text.isNotEmpty())
                width += m_cellWidth;
            else
                width += juce::jmin(m_cellSize, e.button->getWidth());
            if (e.textPlacement == kTextLeft && e.text.isNotEmpty())
                width += m_font.getStringWidth(e.text) + m_labelGap;
        }
        for (int n : counts)
            if (n - 1 > 0)
                width += m_spacing * (n - 1);
        if (flowButtons && rightButtons)
            width += m_groupGap;
    }
    // 7. Placing.
    const bool uniform = m_uniformCells && !rightButtons;
    int cursor = start;
    int rightCursor = width - m_rightMargin;
    for (Entry& e : m_entries)
    {
        CMenuButtonBase* b = e.button.get();
        if (b->getWidth() > m_cellSize || b->getHeight() >= m_cellSize)
            b->setSize(m_cellSize, b->getHeight());
        if (b->getHeight() > m_cellSize)
            b->setSize(b->getWidth(), m_cellSize);
        if (uniform)
        {
            const int w = juce::jmin(m_cellSize, b->getWidth());
            b->setTopLeftPosition(w < m_cellWidth ? cursor + (m_cellWidth - w) / 2 : cursor, y0);
        }
        else
        {
            int y = y0;
            if (b->layout.centreVertically)
                y += juce::jmax(0, (heightBefore - m_bottomMargin - y0 - b->getHeight()) / 2);
            if (b->layout.placement == 1)
            {
                b->setTopLeftPosition(rightCursor - b->getWidth(), y);
                rightCursor = b->getX() - m_spacing;
            }
            else
                b->setTopLeftPosition(cursor, y);
        }
        if ((e.textPlacement == kTextBelow || e.textPlacement == kTextLeft) && e.text.isNotEmpty())
        {
            juce::Label* label = MakeEntryLabel(e);
            if (e.textPlacement == kTextBelow)
                label->setBounds(cursor, b->getBottom() + m_textGap, m_cellWidth, fontHeight);
            else
            {
                const int textWidth = m_font.getStringWidth(e.text);
                const int y = juce::jmax(b->getY(), static_cast<int>(b->getY() + (b->getHeight() - m_font.getHeight()) * 0.5));
                label->setBounds(b->getX() - m_labelGap - textWidth, y, textWidth, fontHeight);
            }
        }
        cursor += m_spacing + (m_uniformCells ? m_cellWidth : b->getWidth());
    }
    // 8. Columns.
    AlignColumns();
    // 9. Heading lines.
    if (!m_topTexts.empty())
        height += static_cast<int>(m_headingGap + m_font.getHeight());
    if (!m_bottomTexts.empty())
        height += static_cast<int>(m_headingGap + m_font.getHeight());
    // 10. Heading texts.
    auto placeText = [this](TextEntry& t, int y) {
        const int x = t.buttonId > 0 ? GetButtonX(t.buttonId) : -1;
        t.x = static_cast<float>(x >= 0 ? x : m_leftMargin);
        t.y = static_cast<float>(y);
    };
    for (TextEntry& t : m_topTexts)
        placeText(t, m_topMargin);
    for (TextEntry& t : m_bottomTexts)
        placeText(t, heightBefore - m_bottomMargin - fontHeight);
    // 11. Size.
    setSize(width, height);
}

void CButtonRowComponent::SetMinimumWidth(int width)
{
    if (getWidth() < width)
    {
        if (m_title)
            m_title->setSize(m_title->getWidth(), juce::jmax(0, getHeight() - m_topMargin));
        setSize(width, getHeight());
    }
    Layout(false);
}

void CButtonRowComponent::AlignColumns()
{
    struct Anchor
    {
        int buttonId, rowId, nextX;
    };
    std::vector<Anchor> anchors;
    bool anyMoved = false;
    for (Entry& e : m_entries)
    {
        CMenuButtonBase* b = e.button.get();
        if (b->layout.placement != 2)
            continue;
        int x = -1;
        Anchor* found = nullptr;
        for (Anchor& a : anchors)
            if (a.buttonId == b->layout.anchorButtonId && a.rowId == b->layout.anchorRowId)
                found = &a;
        if (found)
        {
            x = found->nextX;
            found->nextX += b->getWidth() + m_spacing;
        }
        else if (m_ownerMenu && b->layout.anchorButtonId >= 0)
        {
            x = b->layout.anchorRowId < 0 ? GetButtonX(b->layout.anchorButtonId)
                                          : m_ownerMenu->GetButtonX(b->layout.anchorRowId, b->layout.anchorButtonId);
            if (x >= 0)
                anchors.push_back({b->layout.anchorButtonId, b->layout.anchorRowId, x + b->getWidth() + m_spacing});
        }
        if (x < 0)
            continue;
        const int delta = x - b->getX();
        b->setTopLeftPosition(x, b->getY());
        if (e.label && e.text.isNotEmpty())
            e.label->setTopLeftPosition(e.label->getX() + delta, e.label->getY());
        anyMoved = true;
    }
    if (!anyMoved)
        return;
    for (std::vector<TextEntry>* texts : {&m_topTexts, &m_bottomTexts})
        for (TextEntry& t : *texts)
            if (t.buttonId >= 0)
            {
                const int x = GetButtonX(t.buttonId);
                if (x >= 0)
                    t.x = static_cast<float>(x);
            }
}

// --- Painting -----------------------------------------------------------------------

void CButtonRowComponent::paint(juce::Graphics& g)
{
    CMenuComponentContainerBase::paint(g);
    g.setFont(m_font);
    g.setColour(m_textColour);
    for (const std::vector<TextEntry>* texts : {&m_topTexts, &m_bottomTexts})
        for (const TextEntry& t : *texts)
            g.drawText(t.text,
                       juce::Rectangle<float>(t.x, t.y, static_cast<float>(getWidth() - m_rightMargin) - t.x,
                                              m_font.getHeight()),
                       juce::Justification(9), true);
}
