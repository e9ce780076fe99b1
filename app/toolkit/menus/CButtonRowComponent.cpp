#include "menus/CButtonRowComponent.h"

#include "imagetools/CImageManager.h"
#include "skin/CSkin.h"
#include "skin/ToolkitSettings.h"

namespace
{
// A private copy of a skin file of the section; null when no key names a file that loads.
std::unique_ptr<juce::Drawable> SkinDrawable(const juce::String& section, std::initializer_list<const char*> keys)
{
    CSkin* skin = gGuiToolkit.skin ? gGuiToolkit.skin : &GetGlobalSkin();
    if (section.isEmpty() || !skin->IsLoaded() || !gGuiToolkit.imageManager)
        return nullptr;
    for (const char* key : keys)
    {
        char path[1040] = {};
        if (!skin->GetFilePath(section, juce::String(key), path, sizeof(path)))
            continue;
        if (juce::Drawable* shared = gGuiToolkit.imageManager->AddJuceImage(path))
        {
            auto copy = shared->createCopy();
            gGuiToolkit.imageManager->RemoveJuceImage(shared);
            return copy;
        }
    }
    return nullptr;
}
}

struct CButtonRowComponent::Button : juce::DrawableButton
{
    Button(const juce::String& name, int buttonId, int buttonGroup)
        : juce::DrawableButton(name, juce::DrawableButton::ImageFitted), id(buttonId), group(buttonGroup)
    {
    }
    int id;
    int group;
};

CButtonRowComponent::CButtonRowComponent(int id) : CMenuComponentContainerBase(id)
{
    m_rightMargin = 12;
    m_title.setJustificationType(juce::Justification::centredLeft);
    m_title.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(m_title);
    setSize(m_leftIndent, m_topMargin + m_bottomMargin);
}

CButtonRowComponent::CButtonRowComponent(const CButtonRowComponent& source) : CButtonRowComponent(source.m_id)
{
    CMenuComponentContainerBase::operator=(source);
    m_rightMargin = source.m_rightMargin;
    m_topMargin = source.m_topMargin;
    m_bottomMargin = source.m_bottomMargin;
    m_font = source.m_font;
    m_textColour = source.m_textColour;
    m_linkedRowIds = source.m_linkedRowIds;
    for (size_t i = 0; i < source.m_specs.size(); ++i)
    {
        const ButtonSpec& s = source.m_specs[i];
        AddImageButton(s.id, s.section, s.text, s.toggle, source.m_buttons[i]->getToggleState(), s.tooltip, s.title,
                       s.group);
    }
    SetTitle(source.m_title.getText());
}

CButtonRowComponent::~CButtonRowComponent()
{
    m_buttons.clear();
}

bool CButtonRowComponent::AddImageButton(int id, const juce::String& imageSection, const juce::String& text,
                                         bool toggle, bool initialState, const juce::String& tooltip,
                                         const juce::String& title, int radioGroup)
{
    auto normal = SkinDrawable(imageSection, {"normal", "enabled fn"});
    if (!normal)
        return false;
    auto hover = SkinDrawable(imageSection, {"hover", "hot"});
    auto down = SkinDrawable(imageSection, {"pushed", "pressed"});
    auto on = SkinDrawable(imageSection, {"on", "checked"});
    auto button = std::make_unique<Button>(text.isNotEmpty() ? text : imageSection, id, radioGroup);
    button->setImages(normal.get(), hover.get(), down.get(), nullptr, on ? on.get() : down.get(), nullptr, nullptr);
    button->setClickingTogglesState(toggle);
    button->setToggleState(initialState, juce::dontSendNotification);
    button->setTooltip(tooltip);
    button->setTitle(title);
    button->getProperties().set("group", radioGroup);
    auto bounds = normal->getDrawableBounds();
    const int w = bounds.getWidth() >= 1.0f ? juce::roundToInt(bounds.getWidth()) : 20;
    const int h = bounds.getHeight() >= 1.0f ? juce::roundToInt(bounds.getHeight()) : 20;
    const int x = m_buttons.empty() ? juce::jmax(getWidth() - m_rightMargin, m_leftIndent)
                                    : m_buttons.back()->getRight() + m_buttonSpacing;
    button->setBounds(x, m_topMargin, w, h);
    Button* raw = button.get();
    button->onClick = [this, raw] { OnButtonClicked(raw); };
    addAndMakeVisible(*button);
    m_buttons.push_back(std::move(button));
    m_specs.push_back({id, imageSection, text, toggle, tooltip, title, radioGroup});
    setSize(juce::jmax(getWidth(), raw->getRight() + m_rightMargin),
            juce::jmax(getHeight(), m_topMargin + h + m_bottomMargin));
    return true;
}

void CButtonRowComponent::SetTitle(const juce::String& text)
{
    m_title.setText(text, juce::dontSendNotification);
    m_title.setFont(m_font);
    m_title.setColour(juce::Label::textColourId, m_textColour);
    const int w = m_buttons.empty() ? getWidth() - m_leftIndent : m_buttons.front()->getX() - m_leftIndent;
    m_title.setBounds(m_leftIndent, m_topMargin, juce::jmax(0, w), juce::jmax(0, getHeight() - m_topMargin));
}

int CButtonRowComponent::GetMaxButtonHeight() const
{
    int h = 0;
    for (const auto& b : m_buttons)
        h = juce::jmax(h, b->getHeight());
    return h;
}

int CButtonRowComponent::GetButtonX(int buttonId) const
{
    for (const auto& b : m_buttons)
        if (b->id == buttonId)
            return b->getX();
    return -1;
}

juce::Button* CButtonRowComponent::FindButton(int buttonId) const
{
    for (const auto& b : m_buttons)
        if (b->id == buttonId)
            return b.get();
    return nullptr;
}

void CButtonRowComponent::ClearGroupButtons(juce::Button* button)
{
    // The group of the pressed button, also when it belongs to a linked row.
    const int group = button ? int(button->getProperties().getWithDefault("group", -1)) : -1;
    for (const auto& b : m_buttons)
        if (b.get() != button && b->getClickingTogglesState() && b->group == group)
        {
            b->setToggleState(false, juce::dontSendNotification);
            b->repaint();
        }
}

void CButtonRowComponent::OnButtonClicked(juce::Button* button)
{
    auto* b = static_cast<Button*>(button);
    m_value = b->id;
    if (b->group < 0)
    {
        TriggerOrNotify();
        return;
    }
    ClearGroupButtons(button);
    if (!m_linkedRowIds.isEmpty())
        for (int i = m_rowListeners.size(); --i >= 0;)
            m_rowListeners[i]->ButtonStateChanged(this, button, m_linkedRowIds);
    TriggerOrNotify();
}

void CButtonRowComponent::LayoutButtons()
{
    if (m_buttons.empty())
        return;
    int x = getWidth() - m_rightMargin;
    for (auto it = m_buttons.rbegin(); it != m_buttons.rend(); ++it)
    {
        x -= (*it)->getWidth();
        (*it)->setTopLeftPosition(x, m_topMargin);
        x -= m_buttonSpacing;
    }
    setSize(getWidth(), juce::jmax(getHeight(), m_topMargin + GetMaxButtonHeight() + m_bottomMargin));
}

void CButtonRowComponent::UpdateLayout()
{
    int right = m_leftIndent + (m_title.getText().isNotEmpty() ? m_font.getStringWidth(m_title.getText()) + 8 : 0);
    for (const auto& b : m_buttons)
        right += b->getWidth() + m_buttonSpacing;
    setSize(juce::jmax(getWidth(), right + m_rightMargin), m_topMargin + GetMaxButtonHeight() + m_bottomMargin);
    LayoutButtons();
    SetTitle(m_title.getText());
}

void CButtonRowComponent::SetMenuWidth(int width)
{
    if (getWidth() < width)
        setSize(width, getHeight());
    LayoutButtons();
    SetTitle(m_title.getText());
}

void CButtonRowComponent::PrepareToShow()
{
    for (const auto& b : m_buttons)
        b->repaint();
}
