#include "controls/GuiVarWidthButton.h"

#include "display/DisplayHelpers.h"
#include "imagetools/CImageManager.h"
#include "skin/CSkin.h"
#include "skin/DataPaths.h"
#include "windows/KYRGuiWindowBase.h"

#include <cstdio>
#include <cstring>

namespace
{
const char* const kStateNames[4] = {"normal", "hover", "pushed", "disabled"};

// Reads "<prefix><state>" for the four states; hover, pushed and disabled default to normal.
void ReadStateColours(const CSkin& skin, const char* section, const char* prefix, juce::Colour normalDefault,
                      juce::Colour* out)
{
    const juce::String key(prefix);
    out[0] = skin.GetColour(juce::String(section), key + kStateNames[0], normalDefault);
    for (int s = 1; s < 4; ++s)
        out[s] = skin.GetColour(juce::String(section), key + kStateNames[s], out[0]);
}

juce::Drawable* BorrowElementImage(const char* name)
{
    TSkinElement element;
    CImageManager* images = GetControlImageManager();
    if (!images || !GetGlobalSkin().GetElement(name, element, 1) || !element.path[0])
        return nullptr;
    return images->AddJuceImage(juce::String(ResolveDataPath(element.path)));
}
}

GuiVarWidthButton::GuiVarWidthButton(int controlId, const char* skinName, const char* captionKey,
                                     const char* tooltipKey, int width, int height)
    : GuiButton(controlId, skinName, captionKey, tooltipKey, kNotifyClick, kNotifyRightClick, -1, false)
{
    const juce::Colour black(0xFF000000);
    for (int s = 0; s < 4; ++s)
    {
        m_captionColours[s] = m_toggledCaptionColours[s] = black;
        m_backgroundColours[s] = m_borderColours[s] = black;
        m_toggledBackgroundColours[s] = m_toggledBorderColours[s] = black;
        m_textRects[s] = {0, 0, width, height};
    }
    LoadSkin(skinName);
    SetSize(width, height);
}

GuiVarWidthButton::~GuiVarWidthButton()
{
    ReleaseCaps();
}

void GuiVarWidthButton::ReleaseCaps()
{
    CImageManager* images = GetControlImageManager();
    for (auto* caps : {m_leftCaps, m_rightCaps})
        for (int n = 0; n < 4; ++n)
        {
            if (!caps[n])
                continue;
            if (m_ownsImages)
                delete caps[n];
            else if (images)
                images->RemoveJuceImage(caps[n]);
            caps[n] = nullptr;
        }
}

void GuiVarWidthButton::ReadTextColours(const char* section)
{
    const CSkin& skin = GetGlobalSkin();
    ReadStateColours(skin, section, "text ", juce::Colour(0x00000000), m_captionColours);
    ReadStateColours(skin, section, "toggled text ", m_captionColours[0], m_toggledCaptionColours);
}

void GuiVarWidthButton::LoadSkin(const char* skinName)
{
    if (!skinName || std::strncmp(skinName, m_loadedSkin, 255) == 0)
        return;
    const CSkin& skin = GetGlobalSkin();
    m_plainImageMode = true;
    const juce::Colour bgNormal = skin.GetColour(juce::String(skinName), "bg normal", juce::Colour(0x00000000));
    if (!bgNormal.isTransparent())
    {
        ReadStateColours(skin, skinName, "bg ", bgNormal, m_backgroundColours);
        ReadStateColours(skin, skinName, "border ", juce::Colour(0x00000000), m_borderColours);
        m_activeBorderColour = skin.GetColour(juce::String(skinName), "border active", m_activeBorderColour);
        ReadTextColours(skinName);
        ReadStateColours(skin, skinName, "toggled bg ", m_backgroundColours[0], m_toggledBackgroundColours);
        ReadStateColours(skin, skinName, "toggled border ", m_borderColours[0], m_toggledBorderColours);
        const float radius = float(skin.GetDouble(skinName, "corner size", 4.0));
        if (skin.GetInt(skinName, "rounded corners", 0) != 0)
            SetRounded(true, radius);
        SetBorderStyle(1);
        SetBorderWidth(float(skin.GetDouble(skinName, "border size", 1.0)));
        m_colourMode = true;
        m_plainImageMode = false;
        return;
    }
    m_colourMode = false;

    CImageManager* images = GetControlImageManager();
    if (m_focusImage)
    {
        if (images)
            images->RemoveJuceImage(m_focusImage);
        m_focusImage = nullptr;
    }
    char name[300];
    std::snprintf(name, sizeof(name), "%s-keyboard-default", skinName);
    m_focusImage = BorrowElementImage(name);

    ReleaseCaps();
    bool capsFound = false;
    for (int n = 0; n < 4; ++n)
    {
        std::snprintf(name, sizeof(name), "%s-left-%d", skinName, n);
        if ((m_leftCaps[n] = BorrowElementImage(name)) != nullptr)
        {
            m_leftCapWidth = juce::roundToInt(m_leftCaps[n]->getDrawableBounds().getRight());
            m_plainImageMode = false;
            capsFound = true;
        }
        std::snprintf(name, sizeof(name), "%s-right-%d", skinName, n);
        if ((m_rightCaps[n] = BorrowElementImage(name)) != nullptr)
        {
            m_rightCapWidth = juce::roundToInt(m_rightCaps[n]->getDrawableBounds().getRight());
            m_plainImageMode = false;
            capsFound = true;
        }
    }
    m_hasBackground = skin.GetInt(skinName, "has bg", 1) != 0;
    if (!m_hasBackground)
    {
        ReadTextColours(skinName);
        SetTransparent(true);
        return;
    }
    const int width = GetWidth();
    const int height = GetHeight();
    // Three-slice buttons tile their state images ("<name>-0" ...) between the caps: load them with the caps.
    GuiButton::LoadSkin(skinName);
    if (capsFound)
    {
        // GuiButton::LoadSkin sized the button to an image; a free-width button keeps its size.
        KYRGuiObject::SetSize(width, height);
        CopyTextCut(m_loadedSkin, sizeof(m_loadedSkin), skinName);
    }
    m_fading = false;
    Invalidate();
}

void GuiVarWidthButton::LoadBorderColours(const char* baseName)
{
    char name[300];
    for (int n = 0; n < 4; ++n)
    {
        std::snprintf(name, sizeof(name), "%s-%d", baseName, n);
        TSkinElement element;
        if (GetGlobalSkin().GetElement(name, element, 1))
        {
            SetBorderStyle(1);
            m_borderColours[n] = ColourFromCOLORREF(element.solidColour);
        }
    }
    std::snprintf(name, sizeof(name), "%s-default-keyboard", baseName);
    TSkinElement focus;
    if (GetGlobalSkin().GetElement(name, focus, 1))
        m_focusColour = ColourFromCOLORREF(focus.solidColour);
    Invalidate();
}

void GuiVarWidthButton::SetSize(int width, int height)
{
    KYRGuiObject::SetSize(width, height);
    for (auto* caps : {m_leftCaps, m_rightCaps, m_drawables})
        for (int n = 0; n < 4; ++n)
            if (caps[n])
                FitDrawableToSize(*caps[n], juce::roundToInt(caps[n]->getDrawableBounds().getWidth()), height);
}

void GuiVarWidthButton::mouseEnter(const juce::MouseEvent& e)
{
    if (m_hasBackground)
    {
        GuiButton::mouseEnter(e);
        return;
    }
    SetState(kButtonHover);
    Invalidate();
}

void GuiVarWidthButton::mouseExit(const juce::MouseEvent& e)
{
    if (m_hasBackground)
    {
        GuiButton::mouseExit(e);
        return;
    }
    SetState(kButtonNormal);
    Invalidate();
}

juce::Rectangle<int> GuiVarWidthButton::GetMiddleArea() const
{
    return {m_leftCapWidth, 0, juce::jmax(0, GetWidth() - m_leftCapWidth - m_rightCapWidth), GetHeight()};
}

void GuiVarWidthButton::PaintColours(juce::Graphics& g)
{
    if (HasRoundedCorner())
        ClipToShape(g);
    const int s = juce::jlimit(0, 3, m_state);
    const bool toggled = m_hasToggleSkin && m_toggledOn;
    g.fillAll(toggled ? m_toggledBackgroundColours[s] : m_backgroundColours[s]);
    if (m_icon)
        DrawDrawableWithin(this, g, m_icon.get(), m_useIconRect ? m_iconRect : getLocalBounds().toFloat(),
                           juce::RectanglePlacement(juce::RectanglePlacement::centred), 1.0f, false);
    if (m_showCaption)
        DrawCaption(g);
    juce::Colour border = toggled ? m_toggledBorderColours[s] : m_borderColours[s];
    if (!m_activeBorderColour.isTransparent() && GetTabOrderOwner()
        && GetTabOrderOwner()->QueryLinkedObject() == this)
        border = m_activeBorderColour;
    KYRGuiObject::SetBorderColour(border);
    PaintBorder(g);
}

void GuiVarWidthButton::paint(juce::Graphics& g)
{
    if (!m_hasBackground)
    {
        DrawCaption(g);
        return;
    }
    if (m_plainImageMode)
    {
        GuiButton::paint(g);
        return;
    }
    if (m_colourMode)
    {
        PaintColours(g);
        return;
    }
    PixelSnapGraphics snap(g, this);
    const juce::Rectangle<int> visible = g.getClipBounds().getIntersection(getLocalBounds());
    const int s = juce::jlimit(0, 3, m_state);
    juce::Drawable* middle = m_drawables[s] ? m_drawables[s] : m_drawables[0];
    juce::Drawable* left = m_leftCaps[s] ? m_leftCaps[s] : m_leftCaps[0];
    juce::Drawable* right = m_rightCaps[s] ? m_rightCaps[s] : m_rightCaps[0];
    if (!visible.isEmpty() && middle)
    {
        const juce::Rectangle<int> leftArea(0, 0, m_leftCapWidth, GetHeight());
        const juce::Rectangle<int> rightArea(GetWidth() - m_rightCapWidth, 0, m_rightCapWidth, GetHeight());
        const juce::Rectangle<int> middleArea = GetMiddleArea();
        if (middleArea.intersects(visible))
            DrawTiled(middle, middleArea.toFloat(), 1.0f, g);
        if (left && leftArea.intersects(visible))
            DrawDrawableAt(this, left, 0.0f, 0.0f, 1.0f, &g, false);
        if (right && rightArea.intersects(visible))
            DrawDrawableAt(this, right, float(rightArea.getX()), 0.0f, 1.0f, &g, false);
        if (m_icon)
        {
            const auto b = m_icon->getDrawableBounds();
            DrawDrawableAt(this, m_icon.get(), GetWidth() / 2.0f - b.getWidth() / 2.0f,
                           GetHeight() / 2.0f - b.getHeight() / 2.0f, 1.0f, &g, false);
        }
        if (GetFocusMark())
        {
            g.setColour(m_focusColour);
            g.drawRect(getLocalBounds(), 2);
        }
        if (HasBorder() && !GetBorderColour().isTransparent() && GetBorderWidth() > 0.0f)
        {
            g.setColour(m_borderColours[s]);
            g.drawRect(getLocalBounds(), 1);
        }
    }
    if (m_showCaption)
        DrawCaption(g);
}
