#include "dialogs/GuiProgress.h"

#include "display/DisplayHelpers.h"
#include "text/GuiTextHelpers.h"

#include "imagetools/CImageManager.h"
#include "skin/CSkin.h"
#include "skin/ToolkitSettings.h"

#include <cstdio>
#include <cstring>

GuiProgress::GuiProgress(const char* skinName, int width, int height) : KYRGuiObject(width, height)
{
    m_images = gGuiToolkit.imageManager;
    m_skin = gGuiToolkit.skin != nullptr ? gGuiToolkit.skin : &GetGlobalSkin();
    m_font = gGuiToolkit.controlFont;
    m_textRect = {4, 0, width, height};
    LoadSkin(skinName, true);
    setOpaque(true);
}

GuiProgress::~GuiProgress() = default;

void GuiProgress::Changed()
{
    ++m_repaintRequests;
    Invalidate(nullptr);
}

void GuiProgress::LoadSkin(const char* skinName, bool force)
{
    const char* name = skinName != nullptr ? skinName : "";
    if (!force && std::strcmp(name, m_skinName) == 0)
        return;
    if (name != m_skinName)
    {
        std::strncpy(m_skinName, name, sizeof m_skinName - 1);
        m_skinName[sizeof m_skinName - 1] = '\0';
    }
    const std::string base = m_skinName;
    const char* roles[] = {"-back", "-progress"};
    for (int role = 0; role < 2; ++role)
    {
        std::unique_ptr<juce::Drawable>& drawable = role == 0 ? m_backDrawable : m_progressDrawable;
        drawable.reset();
        TSkinElement element;
        if (m_skin == nullptr || !m_skin->GetElement((base + roles[role]).c_str(), element))
            continue;
        if (element.kind == TSkinElement::kSolidColour)
        {
            m_useColours = true;
            (role == 0 ? m_backColour : m_progressColour) = ColourFromCOLORREF(element.solidColour);
        }
        else if ((element.kind == TSkinElement::kImageFile || element.kind == TSkinElement::kTiledFile) &&
                 m_images != nullptr && element.path[0] != '\0')
        {
            if (juce::Drawable* shared = m_images->AddJuceImage(element.path))
            {
                drawable = shared->createCopy();
                m_images->RemoveJuceImage(shared);
            }
        }
    }
    if (m_progressDrawable)
    {
        if (force)
        {
            FitDrawableToSize(*m_progressDrawable, GetWidth(), GetHeight());
            if (m_backDrawable)
                FitDrawableToSize(*m_backDrawable, GetWidth(), GetHeight());
        }
        else
        {
            KYRGuiObject::SetSize(m_progressDrawable->getWidth(), m_progressDrawable->getHeight());
        }
    }
    TSkinElement text;
    if (m_skin != nullptr && m_skin->GetElement((base + "-text-color").c_str(), text) &&
        text.kind == TSkinElement::kSolidColour)
        m_textColour = ColourFromCOLORREF(text.solidColour);
    Changed();
}

void GuiProgress::SetRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    Changed();
}

void GuiProgress::SetPercent(int value)
{
    if (value == m_position)
        return;
    m_position = value;
    if (m_percentText)
    {
        std::snprintf(m_text, sizeof m_text, "%d%%", value);
        m_textLength = static_cast<int>(std::strlen(m_text));
    }
    Changed();
}

void GuiProgress::SetText(const char* text)
{
    const char* t = text != nullptr ? text : "";
    if (std::strcmp(t, m_text) == 0)
        return;
    std::strncpy(m_text, t, 255);
    m_text[255] = '\0';
    m_textLength = static_cast<int>(std::strlen(m_text));
    Changed();
}

void GuiProgress::SetTextColorRef(COLORREF colour) { m_textColour = ColourFromCOLORREF(colour); }

void GuiProgress::SetSize(int width, int height)
{
    if (width == GetWidth() && height == GetHeight())
        return;
    KYRGuiObject::SetSize(width, height);
    m_textRect = {4, 0, width, height};
    if (!m_useColours && (m_progressDrawable || m_backDrawable))
        LoadSkin(m_skinName, true);
}

int GuiProgress::GetFillWidth() const
{
    const int width = GetWidth();
    if (m_maximum == m_minimum)
        return width;
    // The range's start counts: the fill is the part of the range the position has passed.
    const double fraction = static_cast<double>(m_position - m_minimum) / (m_maximum - m_minimum);
    return static_cast<int>(width * juce::jlimit(0.0, 1.0, fraction));
}

void GuiProgress::paint(juce::Graphics& g)
{
    const int width = GetWidth();
    const int height = GetHeight();
    const int fill = GetFillWidth();
    if (m_position < m_maximum)
    {
        if (m_useColours)
        {
            g.setColour(m_backColour);
            g.fillRect(fill, 0, width - fill, height);
        }
        else if (m_backDrawable)
        {
            m_backDrawable->drawAt(g, 0.0f, 0.0f, 1.0f);
        }
    }
    if (m_minimum < m_position)
    {
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(0, 0, fill, height);
        if (m_useColours)
        {
            g.setColour(m_progressColour);
            g.fillRect(0, 0, fill, height);
        }
        else if (m_progressDrawable)
        {
            m_progressDrawable->drawAt(g, 0.0f, 0.0f, 1.0f);
        }
    }
    if (m_showText && m_textLength > 0)
    {
        juce::AttributedString text;
        text.append(StringFromMultiByte(m_text), m_font, m_textColour);
        text.setJustification(JustificationFromDrawTextFlags(m_textFormat));
        text.setWordWrap(juce::AttributedString::none);
        DrawAttributedText(text, g, m_font, RECTToRectangleFloat(m_textRect));
    }
}
