#include "menus/CMenuComponentContainerBase.h"

#include "imagetools/CImageManager.h"
#include "menus/VyoPopupMenu.h"
#include "skin/CSkin.h"
#include "skin/ToolkitSettings.h"
#include "skin/ToolkitUtilities.h"

#include <cstdio>

namespace
{
juce::Drawable* LoadSkinFile(const juce::String& section, const char* key)
{
    CSkin* skin = gGuiToolkit.skin ? gGuiToolkit.skin : &GetGlobalSkin();
    CImageManager* images = gGuiToolkit.imageManager;
    if (section.isEmpty() || !images || !skin->IsLoaded())
        return nullptr;
    char path[1040] = {};
    if (!skin->GetFilePath(section, juce::String(key), path, sizeof(path)))
        return nullptr;
    return images->AddJuceImage(path);
}

void ReleaseDrawable(juce::Drawable*& drawable)
{
    if (drawable && gGuiToolkit.imageManager)
        gGuiToolkit.imageManager->RemoveJuceImage(drawable);
    drawable = nullptr;
}

juce::String Format(const char* format, double value, bool whole)
{
    char buffer[64];
    if (whole)
        std::snprintf(buffer, sizeof(buffer), format, static_cast<int>(value));
    else
        std::snprintf(buffer, sizeof(buffer), format, value);
    return buffer;
}

juce::ApplicationCommandTarget* CommandTarget(int id, juce::ApplicationCommandInfo* info)
{
    auto* manager = gGuiToolkit.commandManager;
    if (!manager)
        return nullptr;
    auto* target = FindCommandTarget(manager, id);
    if (target && info)
    {
        juce::ApplicationCommandInfo found(id);
        target->getCommandInfo(id, found);
        *info = found;
    }
    return target;
}
}

// --- Icons ---

bool TMenuIcons::Load(const juce::String& section)
{
    Release();
    enabled = LoadSkinFile(section, "enabled fn");
    if (enabled)
        disabled = LoadSkinFile(section, "disabled fn");
    return enabled != nullptr;
}

bool TMenuIcons::LoadSingle(const juce::String& section)
{
    Release();
    enabled = LoadSkinFile(section, "normal");
    if (!enabled)
        enabled = LoadSkinFile(section, "enabled fn");
    return enabled != nullptr;
}

void TMenuIcons::Release()
{
    ReleaseDrawable(enabled);
    ReleaseDrawable(disabled);
}

void DrawMenuComponentIcon(juce::Graphics& g, const juce::Drawable* icon, int height)
{
    if (!icon)
        return;
    icon->drawWithin(g, juce::Rectangle<float>(0.0f, 0.0f, 24.0f, float(height)),
                     juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
}

bool IsMouseOverComponent(const juce::Component* component)
{
    if (!component)
        return false;
    const auto p = component->getMouseXYRelative();
    return p.x >= 0 && p.x <= component->getWidth() && p.y >= 0 && p.y <= component->getHeight() - 1;
}

// --- Base ---

CMenuComponentContainerBase::CMenuComponentContainerBase(int id)
    : juce::PopupMenu::CustomComponent(false), m_id(id),
      m_background(juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::PopupMenu::backgroundColourId))
{
    // The owner's own reference: the toolkit menu never deletes a component it only borrowed.
    incReferenceCount();
}

CMenuComponentContainerBase::CMenuComponentContainerBase(const CMenuComponentContainerBase& source)
    : CMenuComponentContainerBase(source.m_id)
{
    *this = source;
}

CMenuComponentContainerBase& CMenuComponentContainerBase::operator=(const CMenuComponentContainerBase& source)
{
    if (this == &source)
        return *this;
    m_id = source.m_id;
    m_value = source.m_value;
    m_triggerOnChange = source.m_triggerOnChange;
    m_content = source.m_content;
    if (m_content)
        setSize(m_content->getWidth(), m_content->getHeight());
    m_listeners = source.m_listeners;
    setSize(source.getWidth(), source.getHeight());
    return *this;
}

CMenuComponentContainerBase::~CMenuComponentContainerBase()
{
    m_listeners.clear();
    decReferenceCountWithoutDeleting();
}

void CMenuComponentContainerBase::getIdealSize(int& width, int& height)
{
    width = getWidth();
    height = getHeight();
}

VyoPopupMenu* CMenuComponentContainerBase::FindRootMenu() const
{
    VyoPopupMenu* menu = m_ownerMenu;
    while (menu && menu->GetParentMenu())
        menu = menu->GetParentMenu();
    return menu;
}

void CMenuComponentContainerBase::TriggerOrNotify()
{
    m_lastClosed = false;
    if (m_triggerOnChange)
    {
        m_lastClosed = true;
        triggerMenuItem();
        return;
    }
    VyoPopupMenu* root = FindRootMenu();
    if (root && !root->GetStayOpen() && m_id != kMenuOwnRowId && m_id != kMenuSpacerId)
    {
        m_lastClosed = true;
        triggerMenuItem();
        return;
    }
    for (int i = m_listeners.size(); --i >= 0;)
        if (i < m_listeners.size())
            m_listeners[i]->OnMenuComponentChosen(m_id, m_value);
}

void CMenuComponentContainerBase::AddListener(Listener* listener)
{
    if (listener)
        m_listeners.addIfNotAlreadyThere(listener);
}

void CMenuComponentContainerBase::SetTriggerOnChange(bool trigger, Listener* listener)
{
    m_triggerOnChange = trigger;
    AddListener(listener);
}

void CMenuComponentContainerBase::SetContent(juce::Component* content)
{
    m_content = content;
    if (content)
        setSize(content->getWidth(), content->getHeight());
}

void CMenuComponentContainerBase::paint(juce::Graphics& g)
{
    g.fillAll(m_background);
}

// --- Spacer ---

CMenuSpacer::CMenuSpacer(int height) : CMenuComponentContainerBase(kMenuSpacerId), m_height(height)
{
    setSize(4, height);
}

CMenuSpacer::CMenuSpacer(const CMenuSpacer& source) : CMenuComponentContainerBase(source), m_height(source.m_height)
{
    setSize(source.getWidth(), m_height);
}

// --- Persistent text item ---

CPersistentPopupTextItem::CPersistentPopupTextItem(int id, const juce::String& text, const juce::String& iconName,
                                                   VyoPopupMenu* owner)
    : CMenuComponentContainerBase(id), m_text(text), m_iconName(iconName)
{
    m_icons.Load(iconName);
    setRepaintsOnMouseActivity(true);
    SetOwnerMenu(owner);
    m_shortcut = GetCommandHotKeyMenuText(id);
    juce::ApplicationCommandInfo info(id);
    if (CommandTarget(id, &info))
    {
        m_ticked = (info.flags & juce::ApplicationCommandInfo::isTicked) != 0;
        if (m_text.isEmpty())
            m_text = info.shortName;
        m_enabled = (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    }
}

CPersistentPopupTextItem::CPersistentPopupTextItem(int id, const juce::String& text, const juce::String& iconName,
                                                   bool enabled, bool ticked, VyoPopupMenu* owner)
    : CMenuComponentContainerBase(id), m_text(text), m_iconName(iconName), m_ticked(ticked), m_enabled(enabled)
{
    m_icons.Load(iconName);
    setRepaintsOnMouseActivity(true);
    SetOwnerMenu(owner);
    m_shortcut = GetCommandHotKeyMenuText(id);
}

CPersistentPopupTextItem::CPersistentPopupTextItem(const CPersistentPopupTextItem& source)
    : CMenuComponentContainerBase(source), m_text(source.m_text), m_iconName(source.m_iconName),
      m_ticked(source.m_ticked), m_enabled(source.m_enabled), m_shortcut(source.m_shortcut)
{
    m_icons.Load(m_iconName);
    setRepaintsOnMouseActivity(true);
}

void CPersistentPopupTextItem::getIdealSize(int& width, int& height)
{
    auto& lf = getLookAndFeel();
    width = lf.getPopupMenuBorderSize() + lf.getPopupMenuFont().getStringWidth(m_text) + 8 +
            (m_icons.enabled ? int(m_icons.enabled->getWidth()) : 0);
    height = 20;
}

void CPersistentPopupTextItem::UpdateLayout()
{
    int w = 0, h = 0;
    getIdealSize(w, h);
    setSize(w, h);
}

void CPersistentPopupTextItem::paint(juce::Graphics& g)
{
    const auto* hosting = getItem();
    const bool active = hosting ? hosting->isEnabled : true;
    const juce::Drawable* icon = active ? m_icons.enabled : m_icons.disabled;
    getLookAndFeel().drawPopupMenuItem(g, getLocalBounds(), false, active, IsMouseOverComponent(this), m_ticked,
                                       false, m_text, m_shortcut, icon, nullptr);
}

void CPersistentPopupTextItem::mouseUp(const juce::MouseEvent& e)
{
    CMenuComponentContainerBase::mouseUp(e);
    Click();
}

void CPersistentPopupTextItem::Click()
{
    m_value = m_id;
    m_ticked = !m_ticked;
    repaint();
    TriggerOrNotify();
}

// --- Slider ---

CSliderMenuComponent::CSliderMenuComponent(int id, const juce::String& caption, bool showPercent, bool wholeNumbers,
                                           const juce::String& iconName)
    : CMenuComponentContainerBase(id), m_showPercent(showPercent), m_wholeNumbers(wholeNumbers)
{
    m_triggerOnChange = false;
    m_value = id;
    Init();
    m_caption.setText(caption, juce::dontSendNotification);
    if (iconName.isNotEmpty())
        SetIcon(iconName);
}

CSliderMenuComponent::CSliderMenuComponent(const CSliderMenuComponent& source)
    : CMenuComponentContainerBase(source), m_showPercent(source.m_showPercent), m_wholeNumbers(source.m_wholeNumbers)
{
    Init();
    SetRange(source.m_minimum, source.m_maximum);
    m_slider.setValue(source.m_slider.getValue(), juce::dontSendNotification);
    m_slider.getProperties().set("show_diff_values", source.m_slider.getProperties()["show_diff_values"]);
    m_caption.setText(source.m_caption.getText(), juce::dontSendNotification);
    m_valueLabel.setText(source.m_valueLabel.getText(), juce::dontSendNotification);
    m_font = source.m_font;
    m_textColour = source.m_textColour;
    if (source.m_iconName.isNotEmpty())
        SetIcon(source.m_iconName);
}

void CSliderMenuComponent::Init()
{
    m_slider.setSliderStyle(juce::Slider::LinearHorizontal);
    m_slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    m_slider.setSliderSnapsToMousePosition(false);
    m_slider.setRange(m_minimum, m_maximum);
    m_slider.addListener(this);
    m_caption.setJustificationType(juce::Justification::centredLeft);
    m_valueLabel.setJustificationType(juce::Justification::centredLeft);
    addAndMakeVisible(m_slider);
    addAndMakeVisible(m_caption);
    addAndMakeVisible(m_valueLabel);
}

void CSliderMenuComponent::SetRange(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    m_slider.setRange(minimum, maximum);
}

void CSliderMenuComponent::SetValue(double x)
{
    juce::String text;
    if (x >= m_minimum)
    {
        m_slider.setValue(x, juce::dontSendNotification);
        m_slider.getProperties().set("show_diff_values", false);
        text = m_wholeNumbers ? Format("%d", x, true) : Format("%g", x, false);
        if (m_showPercent)
            text << "%";
    }
    else
    {
        m_slider.setValue((m_maximum - m_minimum) / 2.0 + m_minimum, juce::dontSendNotification);
        text = "-";
        m_slider.getProperties().set("show_diff_values", true);
    }
    m_valueLabel.setText(text, juce::dontSendNotification);
}

void CSliderMenuComponent::SetIcon(const juce::String& iconName)
{
    m_iconName = iconName;
    m_icons.LoadSingle(iconName);
    repaint();
}

void CSliderMenuComponent::SetEnabled(bool enabled)
{
    m_slider.setEnabled(enabled);
    m_caption.setEnabled(enabled);
    m_valueLabel.setEnabled(enabled);
}

void CSliderMenuComponent::UpdateLayout()
{
    const int c = m_font.getStringWidth(m_caption.getText());
    const int wmax = m_font.getStringWidth(Format("%g", m_maximum, false));
    const int wmin = m_font.getStringWidth(Format("%g", m_minimum, false));
    const int v = m_font.getStringWidth(m_valueLabel.getText());
    const int s = juce::jmax(50, m_slider.getWidth());
    const int needed = m_leftIndent + s + v + c + 30;
    const int w = juce::jmax(getWidth(), needed);
    m_caption.setBounds(24, 0, c + 8, 20);
    const int vw = juce::jmax(wmin, wmax) + 19;
    m_valueLabel.setBounds(w - m_rightMargin - vw, 0, vw, 20);
    m_valueLabel.setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    m_valueLabel.setColour(juce::Label::outlineColourId, juce::Colours::transparentBlack);
    m_slider.setBounds(m_caption.getRight(), 3, s, 16);
    m_slider.setMouseDragSensitivity(juce::jmax(1, s - 4 * getLookAndFeel().getSliderThumbRadius(m_slider)));
    for (juce::Label* label : {&m_caption, &m_valueLabel})
    {
        label->setFont(m_font);
        label->setColour(juce::Label::textColourId, m_textColour);
    }
    m_caption.setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    m_caption.setColour(juce::Label::outlineColourId, juce::Colours::transparentBlack);
    setSize(w, 20);
}

void CSliderMenuComponent::SetMenuWidth(int width)
{
    m_valueLabel.setTopLeftPosition(width - 8 - m_valueLabel.getWidth(), m_valueLabel.getY());
    m_slider.setSize(juce::jmax(0, m_valueLabel.getX() - m_caption.getRight() - 20), m_slider.getHeight());
    setSize(width, getHeight());
}

void CSliderMenuComponent::paint(juce::Graphics& g)
{
    CMenuComponentContainerBase::paint(g);
    DrawMenuComponentIcon(g, m_icons.enabled, getHeight());
}

void CSliderMenuComponent::sliderValueChanged(juce::Slider*)
{
    SetValue(m_slider.getValue());
    const double value = m_slider.getValue();
    for (int i = m_listeners.size(); --i >= 0;)
        m_listeners[i]->OnMenuComponentValueChanging(m_id, value);
}

void CSliderMenuComponent::sliderDragStarted(juce::Slider*)
{
    if (m_ownerMenu)
        m_ownerMenu->SetIgnoreMouseEvents(true);
}

void CSliderMenuComponent::sliderDragEnded(juce::Slider*)
{
    SetValue(m_slider.getValue());
    VyoPopupMenu* owner = m_ownerMenu;
    TriggerOrNotify();
    if (owner)
        owner->SetIgnoreMouseEvents(false);
}

// --- Drop-down ---

void CMenuDropdown::showPopup()
{
    auto* menu = getRootMenu();
    if (!menu || menu->getNumItems() == 0)
        return;
    juce::PopupMenu copy(*menu);
    for (auto* parent = getParentComponent(); parent; parent = parent->getParentComponent())
        if (parent->getName().equalsIgnoreCase("menu"))
        {
            juce::Desktop::getInstance().removeGlobalMouseListener(parent);
            break;
        }
    if (m_ownerMenu)
        m_ownerMenu->SetDropdownActive(true);
    const int selected = getSelectedId();
    for (juce::PopupMenu::MenuItemIterator it(copy); it.next();)
        if (it.getItem().itemID != 0)
            it.getItem().isTicked = it.getItem().itemID == selected;
    copy.setLookAndFeel(&getLookAndFeel());
    int result = 0;
    if (m_showOverride)
        result = m_showOverride(copy);
    else
    {
#if JUCE_MODAL_LOOPS_PERMITTED
        std::unique_ptr<juce::Label> box(getLookAndFeel().createComboBoxTextBox(*this));
        result = copy.showMenu(getLookAndFeel().getOptionsForComboBoxPopupMenu(*this, *box));
#endif
    }
    if (result > 0)
        for (int i = m_listeners.size(); --i >= 0;)
            m_listeners[i]->OnDropdownValue(this, result);
    if (m_ownerMenu && m_ownerMenu->GetStayOpen())
        m_ownerMenu->SetDropdownActive(false);
    hidePopup();
}

CDropdownMenuComponent::CDropdownMenuComponent(int id, const juce::String& caption, const juce::String& iconName)
    : CMenuComponentContainerBase(id)
{
    m_combo.AddDropdownListener(this);
    if (caption.isNotEmpty())
    {
        m_caption = std::make_unique<juce::Label>("description", caption);
        m_caption->setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        m_caption->setColour(juce::Label::outlineColourId, juce::Colours::transparentBlack);
        addAndMakeVisible(*m_caption);
    }
    m_combo.m_ownerMenu = m_ownerMenu;
    addAndMakeVisible(m_combo);
    m_combo.setTextWhenNothingSelected("-");
    if (iconName.isNotEmpty())
        SetIcon(iconName);
}

CDropdownMenuComponent::CDropdownMenuComponent(const CDropdownMenuComponent& source)
    : CMenuComponentContainerBase(source)
{
    m_combo.AddDropdownListener(this);
    m_combo.m_ownerMenu = m_ownerMenu;
    m_items = source.m_items;
    SetItems(source.m_items, false);
    m_font = source.m_font;
    m_textColour = source.m_textColour;
    m_minimumComboWidth = source.m_minimumComboWidth;
    m_maximumComboWidth = source.m_maximumComboWidth;
    m_widest = source.m_widest;
    if (source.m_caption)
    {
        m_caption = std::make_unique<juce::Label>("description", source.m_caption->getText());
        m_caption->setFont(m_font);
        m_caption->setColour(juce::Label::textColourId, m_textColour);
        m_caption->setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        m_caption->setColour(juce::Label::outlineColourId, juce::Colours::transparentBlack);
        addAndMakeVisible(*m_caption);
    }
    m_combo.setColour(juce::ComboBox::textColourId, m_textColour);
    m_combo.setTextWhenNothingSelected("-");
    addAndMakeVisible(m_combo);
    if (source.m_iconName.isNotEmpty())
        SetIcon(source.m_iconName);
}

void CDropdownMenuComponent::SetOwnerMenu(VyoPopupMenu* menu)
{
    CMenuComponentContainerBase::SetOwnerMenu(menu);
    m_combo.m_ownerMenu = menu;
}

void CDropdownMenuComponent::SetItems(const std::vector<DropdownMenuItem>& items, bool clearFirst)
{
    if (clearFirst)
    {
        m_combo.clear(juce::dontSendNotification);
        m_widest = 0;
    }
    if (&items != &m_items)
        m_items = items;
    for (const auto& item : m_items)
    {
        switch (item.kind)
        {
        case DropdownMenuItem::kItem:
            m_combo.addItem(item.text, item.id);
            m_widest = juce::jmax(m_widest, m_font.getStringWidth(item.text));
            break;
        case DropdownMenuItem::kSeparator:
            m_combo.addSeparator();
            break;
        case DropdownMenuItem::kCustom:
            if (item.component && item.component->GetComponent())
            {
                auto* custom = item.component->GetComponent();
                int w = 0, h = 0;
                custom->getIdealSize(w, h);
                custom->setSize(w, h);
                juce::ApplicationCommandInfo info(item.id);
                if (auto* manager = gGuiToolkit.commandManager)
                    if (auto* target = FindCommandTarget(manager, item.id))
                    {
                        target->getCommandInfo(item.id, info);
                        item.component->SetTicked((info.flags & juce::ApplicationCommandInfo::isTicked) != 0);
                        item.component->SetEnabled((info.flags & juce::ApplicationCommandInfo::isDisabled) == 0);
                    }
                m_combo.getRootMenu()->addCustomItem(item.id, *custom, w, h, item.component->IsEnabled(), nullptr,
                                                     item.text);
                if (item.component->IsTicked())
                    m_combo.setText(item.component->GetDisplayText(), juce::dontSendNotification);
            }
            break;
        case DropdownMenuItem::kHeading:
            m_combo.addSectionHeading(item.text);
            break;
        default:
            break;
        }
    }
}

void CDropdownMenuComponent::SetSelectedId(int id)
{
    juce::String text;
    for (const auto& item : m_items)
        if (item.id == id)
        {
            if (item.component)
                text = item.component->GetDisplayText();
            break;
        }
    m_combo.setSelectedId(id, juce::dontSendNotification);
    if (text.isNotEmpty())
        m_combo.setText(text, juce::dontSendNotification);
}

void CDropdownMenuComponent::SetIcon(const juce::String& iconName)
{
    m_iconName = iconName;
    m_icons.LoadSingle(iconName);
    repaint();
}

void CDropdownMenuComponent::SetEnabled(bool enabled)
{
    m_combo.setEnabled(enabled);
    if (m_caption)
        m_caption->setEnabled(enabled);
}

int CDropdownMenuComponent::ComboWidth() const
{
    return juce::jlimit(m_minimumComboWidth, m_maximumComboWidth, m_widest + 25);
}

void CDropdownMenuComponent::UpdateLayout()
{
    const int c = m_caption ? m_font.getStringWidth(m_caption->getText()) : 0;
    const int k = ComboWidth();
    const int w = juce::jmax(getWidth(), 24 + k + c + 12);
    const int h = juce::jmax(getHeight(), 26);
    if (m_caption)
        m_caption->setBounds(24, 0, c + 8, h);
    m_combo.setSize(m_combo.getWidth(), 22);
    setSize(w, h);
}

void CDropdownMenuComponent::SetMenuWidth(int width)
{
    const int k = m_stretch ? width - 24 - 8 : ComboWidth();
    m_combo.setBounds(width - 8 - k, (getHeight() - 22) / 2, k, 22);
    setSize(width, getHeight());
}

void CDropdownMenuComponent::paint(juce::Graphics& g)
{
    CMenuComponentContainerBase::paint(g);
    DrawMenuComponentIcon(g, m_icons.enabled, getHeight());
}

void CDropdownMenuComponent::OnDropdownValue(CMenuDropdown*, int id)
{
    m_value = id;
    bool matched = false;
    for (auto& item : m_items)
        if (item.component)
        {
            const bool hit = item.id == id;
            item.component->SetTicked(hit);
            if (hit)
            {
                matched = true;
                m_combo.setText(item.component->GetDisplayText(), juce::dontSendNotification);
            }
        }
    if (!matched && m_combo.indexOfItemId(id) >= 0)
        m_combo.setSelectedId(id, juce::dontSendNotification);
    ItemChosen();
}
