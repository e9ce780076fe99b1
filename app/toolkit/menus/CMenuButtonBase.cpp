#include "menus/CMenuButtonBase.h"

#include "imagetools/CImageManager.h"
#include "skin/CSkin.h"
#include "skin/ToolkitSettings.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
constexpr int kTextColourId = 0x103E802;
constexpr int kDisabledTextColourId = 0x103E803;
constexpr int kToggledTextColourId = 0x103E804;
constexpr int kPressedTextColourId = 0x103E805;
constexpr int kHelpTextColourId = 0x103E807;

const char* const kStateKeys[CMenuButtonBase::kStateCount] = {
    "normal", "hover", "pushed", "disabled", "toggled normal", "toggled hover", "toggled pushed", "toggled disabled"};

CSkin& RowSkin() { return gGuiToolkit.skin ? *gGuiToolkit.skin : GetGlobalSkin(); }

juce::Colour LookAndFeelColour(const juce::Component& c, int id, juce::Colour fallback)
{
    auto& lf = c.getLookAndFeel();
    return lf.isColourSpecified(id) ? lf.findColour(id) : fallback;
}

int ImageWidth(const juce::Drawable* d) { return d ? d->getWidth() : 0; }
int ImageHeight(const juce::Drawable* d) { return d ? d->getHeight() : 0; }

// The image at its own size (an SVG's viewBox) fitted into the area, centred;
// placement 256 only ever reduces it.
void DrawImageWithin(juce::Graphics& g, const juce::Drawable* d, juce::Rectangle<float> area, int placement)
{
    const float w = static_cast<float>(ImageWidth(d)), h = static_cast<float>(ImageHeight(d));
    if (!d || area.isEmpty() || w <= 0.0f || h <= 0.0f)
        return;
    float scale = juce::jmin(area.getWidth() / w, area.getHeight() / h);
    if ((placement & juce::RectanglePlacement::onlyReduceInSize) != 0)
        scale = juce::jmin(scale, 1.0f);
    const float x = area.getX() + (area.getWidth() - w * scale) * 0.5f;
    const float y = area.getY() + (area.getHeight() - h * scale) * 0.5f;
    d->draw(g, 1.0f, juce::AffineTransform::scale(scale).translated(x, y));
}
} // namespace

// --- Base -------------------------------------------------------------------------

CMenuButtonBase::CMenuButtonBase(const juce::String& skinSection) : m_skinSection(skinSection) {}

CMenuButtonBase::~CMenuButtonBase()
{
    stopTimer();
    m_helpBubble.reset();
    for (juce::Drawable*& image : m_images)
        ReleaseImage(image);
}

juce::Drawable* CMenuButtonBase::LoadSectionImage(const juce::String& section, const char* key)
{
    CImageManager* images = gGuiToolkit.imageManager;
    if (!images || section.isEmpty() || !RowSkin().IsLoaded())
        return nullptr;
    char path[1040] = {};
    if (!RowSkin().GetFilePath(section, juce::String(key), path, sizeof(path)))
        return nullptr;
    return images->AddJuceImage(path);
}

void CMenuButtonBase::ReleaseImage(juce::Drawable*& image)
{
    if (image && gGuiToolkit.imageManager)
        gGuiToolkit.imageManager->RemoveJuceImage(image);
    image = nullptr;
}

void CMenuButtonBase::LoadImages()
{
    if (!gGuiToolkit.imageManager || m_skinSection.isEmpty())
        return;
    m_images[kNormal] = LoadSectionImage(m_skinSection, "normal");
    if (!m_images[kNormal])
        return;
    for (int state : {kDisabled, kHover, kPushed, kToggledNormal, kToggledDisabled, kToggledHover, kToggledPushed})
        m_images[state] = LoadSectionImage(m_skinSection, kStateKeys[state]);
    CSkin& skin = RowSkin();
    textColour = skin.ReadColour(m_skinSection, "text color", textColour);
    disabledTextColour = skin.ReadColour(m_skinSection, "disabled text color", disabledTextColour);
    pressedTextColour = skin.ReadColour(m_skinSection, "pressed text color", pressedTextColour);
    toggledTextColour = skin.ReadColour(m_skinSection, "toggled text color", toggledTextColour);
    toggledPressedTextColour = skin.ReadColour(m_skinSection, "toggled pressed text color", toggledPressedTextColour);
}

void CMenuButtonBase::ReleaseImages()
{
    for (juce::Drawable*& image : m_images)
        ReleaseImage(image);
}

void CMenuButtonBase::SetText(const juce::String& caption)
{
    m_caption = caption;
    repaint();
    setTitle(caption);
}

const juce::Drawable* CMenuButtonBase::GetStateImage() const
{
    const juce::Drawable* const* img = m_images;
    if (!toggled)
    {
        const juce::Drawable* chosen = !enabled ? img[kDisabled] : pressed ? img[kPushed]
                                                 : hovering  ? img[kHover]
                                                             : img[kNormal];
        return chosen ? chosen : img[kNormal];
    }
    const juce::Drawable* base = img[kToggledNormal] ? img[kToggledNormal] : img[kNormal];
    const juce::Drawable* chosen = !enabled ? img[kToggledDisabled] : pressed ? img[kToggledPushed]
                                                     : hovering  ? img[kToggledHover]
                                                                 : base;
    return chosen ? chosen : base;
}

juce::Colour CMenuButtonBase::CaptionColour() const
{
    if (!enabled)
        return disabledTextColour;
    if (togglesOnClick && toggled)
        return pressed ? toggledPressedTextColour : toggledTextColour;
    return pressed ? pressedTextColour : textColour;
}

void CMenuButtonBase::HideHelp()
{
    stopTimer();
    m_helpBubble.reset();
}

void CMenuButtonBase::mouseDown(const juce::MouseEvent& e)
{
    if (!enabled)
        return;
    HideHelp();
    if (e.mods.isLeftButtonDown())
    {
        pressed = true;
        repaint();
    }
}

void CMenuButtonBase::Release(bool inside)
{
    if (pressed && inside)
    {
        if (togglesOnClick)
            toggled = group < 0 ? !toggled : true;
        for (int i = m_listeners.size(); --i >= 0;)
            if (i < m_listeners.size())
                m_listeners[i]->OnButtonClicked(this);
    }
    pressed = false;
    repaint();
}

void CMenuButtonBase::mouseUp(const juce::MouseEvent& e)
{
    if (!enabled)
        return;
    // The released button is still in the event's modifiers.
    Release(e.mods.isLeftButtonDown() && getScreenBounds().contains(e.getScreenPosition()));
}

void CMenuButtonBase::Click()
{
    if (!enabled)
        return;
    pressed = true;
    Release(true);
}

void CMenuButtonBase::mouseEnter(const juce::MouseEvent&)
{
    hovering = true;
    repaint();
}

void CMenuButtonBase::mouseExit(const juce::MouseEvent&)
{
    hovering = false;
    repaint();
    HideHelp();
}

void CMenuButtonBase::mouseMove(const juce::MouseEvent& e)
{
    if (helpText.isEmpty() || e.position == m_lastMouse)
        return;
    m_lastMouse = e.position;
    HideHelp();
    startTimer(kHelpDelayMs);
}

void CMenuButtonBase::timerCallback()
{
    stopTimer();
    juce::Component* parent = getParentComponent();
    juce::Component* grand = parent ? parent->getParentComponent() : nullptr;
    juce::Component* menuWindow = grand ? grand->getParentComponent() : nullptr;
    if (!menuWindow)
        return;
    const juce::Colour colour = LookAndFeelColour(*this, kHelpTextColourId, juce::Colours::white);
    m_helpBubble = std::make_unique<juce::BubbleMessageComponent>(kHelpFadeMs);
    m_helpBubble->setColour(juce::BubbleComponent::backgroundColourId, colour);
    menuWindow->addChildComponent(*m_helpBubble);
    juce::AttributedString text;
    text.append(helpText, font, colour);
    m_helpBubble->showAt(this, text, kHelpShowMs, true, false);
    m_helpBubble->setBounds(m_helpBubble->getBounds().constrainedWithin(menuWindow->getLocalBounds()));
}

// --- Image button -------------------------------------------------------------------

CImageButton::CImageButton(const juce::String& skinSection) : CMenuButtonBase(skinSection)
{
    textColour = LookAndFeelColour(*this, kTextColourId, textColour);
    disabledTextColour = LookAndFeelColour(*this, kDisabledTextColourId, disabledTextColour);
    pressedTextColour = LookAndFeelColour(*this, kPressedTextColourId, pressedTextColour);
    toggledTextColour = LookAndFeelColour(*this, kToggledTextColourId, toggledTextColour);
    LoadImages();
}

CImageButton::~CImageButton()
{
    for (juce::Drawable*& icon : m_icons)
        ReleaseImage(icon);
}

void CImageButton::ReleaseImages()
{
    CMenuButtonBase::ReleaseImages();
    for (juce::Drawable*& icon : m_icons)
        ReleaseImage(icon);
}

void CImageButton::LoadIcon(const juce::String& iconSection, int iconMode)
{
    for (juce::Drawable*& icon : m_icons)
        ReleaseImage(icon);
    m_iconSection = iconSection;
    m_iconMode = iconMode;
    for (int state : {kNormal, kHover, kPushed, kDisabled})
    {
        m_icons[state] = LoadSectionImage(iconSection, kStateKeys[state]);
        if (!m_icons[state])
            m_icons[state] = LoadSectionImage(iconSection, "enabled fn");
    }
    for (int state : {kToggledNormal, kToggledHover, kToggledPushed, kToggledDisabled})
        m_icons[state] = LoadSectionImage(iconSection, kStateKeys[state]);
}

const juce::Drawable* CImageButton::GetIconImage() const
{
    const int index = !enabled ? kDisabled : pressed ? kPushed : hovering ? kHover : kNormal;
    if (toggled)
    {
        if (m_icons[kToggledNormal + index])
            return m_icons[kToggledNormal + index];
        if (m_icons[kToggledNormal])
            return m_icons[kToggledNormal];
    }
    return m_icons[index] ? m_icons[index] : m_icons[kNormal];
}

void CImageButton::SetExtraComponent(juce::Component* component, int x, int y, int gap)
{
    if (m_extra)
        removeChildComponent(m_extra.get());
    m_extra.reset(component);
    if (m_extra)
    {
        addAndMakeVisible(*m_extra);
        m_extra->setTopLeftPosition(x, y);
    }
    m_extraGap = gap;
}

void CImageButton::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    DrawImageWithin(g, GetStateImage(), bounds, 36);
    const juce::Drawable* icon = GetIconImage();
    int textLeft = 0;
    if (icon && m_iconMode == 1)
        DrawImageWithin(g, icon, bounds, 256);
    else if (icon && m_iconMode == 2)
    {
        const int w = juce::jmin(getHeight(), ImageWidth(icon));
        DrawImageWithin(g, icon, juce::Rectangle<int>(m_extraGap + 2, 0, w, getHeight()).toFloat(), 256);
        textLeft = m_extraGap + 2 + w + m_extraGap;
    }
    if (m_caption.isEmpty())
        return;
    g.setColour(CaptionColour());
    g.setFont(font);
    if (m_iconMode == 2 && icon)
    {
        if (m_extra)
            textLeft = juce::jmax(textLeft, m_extra->getRight() + m_extraGap);
        g.drawText(m_caption, juce::Rectangle<int>(textLeft, 0, juce::jmax(0, getWidth() - textLeft), getHeight()),
                   juce::Justification(33), true);
    }
    else
        g.drawText(m_caption, getLocalBounds(), juce::Justification(36), true);
}

// --- Check box ------------------------------------------------------------------------

CMenuCheckbox::CMenuCheckbox() : CMenuButtonBase({}) {}

void CMenuCheckbox::SetSkinSection(const juce::String& section)
{
    ReleaseImages();
    m_skinSection = section;
    LoadImages();
}

void CMenuCheckbox::SetText(const juce::String& caption)
{
    CMenuButtonBase::SetText(caption);
    UpdateSize();
}

void CMenuCheckbox::UpdateSize()
{
    const juce::Drawable* box = m_images[kNormal];
    if (!box)
        return;
    int width = ImageWidth(box);
    if (m_caption.isNotEmpty())
        width += boxToTextGap + rightMargin + font.getStringWidth(m_caption);
    const int height = juce::jmax(ImageHeight(box), static_cast<int>(textTop + font.getHeight() + textTop));
    setSize(width, height);
}

void CMenuCheckbox::paint(juce::Graphics& g)
{
    const juce::Drawable* image = GetStateImage();
    const int boxW = ImageWidth(m_images[kNormal]);
    if (image)
    {
        const int w = ImageWidth(image), h = ImageHeight(image);
        const int y = h < getHeight() ? (getHeight() - h) / 2 : 0;
        DrawImageWithin(g, image, juce::Rectangle<int>(0, y, w, h).toFloat(), 256);
    }
    if (m_caption.isEmpty())
        return;
    g.setColour(enabled ? textColour : disabledTextColour);
    g.setFont(font);
    g.drawText(m_caption,
               juce::Rectangle<float>(static_cast<float>(boxW + boxToTextGap), textTop,
                                      static_cast<float>(font.getStringWidth(m_caption)), font.getHeight()),
               juce::Justification(36), true);
}
