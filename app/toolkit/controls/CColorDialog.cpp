#include "controls/CColorDialog.h"

#include "controls/ColorSelectorComponent.h"
#include "skin/CSkin.h"
#include "text/GuiTextHelpers.h"

CColorDialog::CColorDialog(juce::Colour initialColour, int sectionFlags, int edgeGap, int colourSpaceGap)
    : KYRGuiDialog(true, false, "mdgeneric", 0, "colour dialog"), m_sectionFlags(sectionFlags), m_edgeGap(edgeGap),
      m_colourSpaceGap(colourSpaceGap), m_initialColour(initialColour)
{
}

CColorDialog::~CColorDialog()
{
    if (m_selector && m_selector->getParentComponent())
        m_selector->getParentComponent()->removeChildComponent(m_selector.get());
    m_selector.reset();
}

bool CColorDialog::InitRezGuiControls(int, int)
{
    if (m_selector && m_selector->getParentComponent())
        m_selector->getParentComponent()->removeChildComponent(m_selector.get());
    m_selector = std::make_unique<ColorSelectorComponent>(m_sectionFlags, m_edgeGap, m_colourSpaceGap);
    m_selector->SetCurrentColour(m_initialColour, juce::sendNotification);
    const CSkin& skin = GetGlobalSkin();
    if (skin.IsLoaded())
    {
        const juce::Colour none(0x00000000);
        m_selector->setColour(kColourSelectorBackgroundId, skin.GetColour("mdgeneric-bg", "solid color", none));
        m_selector->setColour(kColourSelectorLabelTextId,
                              skin.GetColour("mdgeneric-textColor", "solid color", none));
    }
    SetSelectorSize(400, 400 + 8);
    if (KYRGuiObject* content = GetClientArea())
    {
        content->addAndMakeVisible(m_selector.get());
        m_selector->setBounds(0, 0, m_selectorWidth, m_selectorHeight);
    }
    char title[512];
    StringToMultiByteBuf(LoadLocalString("clrDlg.Title"), title, sizeof(title));
    SetTitle(title);
    return true;
}

void CColorDialog::SetSelectorSize(int width, int height)
{
    m_selectorWidth = width;
    m_selectorHeight = height;
    const POINT offset = GetClientOffset();
    SetTemplateSize(width + offset.x, height + offset.y);
    SetClientSize(width, height);
    if (m_selector)
        m_selector->setSize(width, height);
}

juce::Colour CColorDialog::GetColour() const
{
    return m_selector ? m_selector->GetCurrentColour() : juce::Colour(0x00000000);
}
