#include "StorePage.h"

#include "text/GuiTextHelpers.h"

#include <cstdio>

PalaveenStoreTab::PalaveenStoreTab() : CDockableGuiTabPage("store")
{
    std::snprintf(m_szCaption, sizeof m_szCaption, "%s", LoadLocalString("TAB_STORE").toRawUTF8());
    m_nMinHeight = 160;
    m_nLastHeight = 300;
}

juce::String PalaveenStoreTab::GetDockTitle() { return LoadLocalString("TAB_STORE"); }

bool PalaveenStoreTab::Create(int x, int y, int width, int height)
{
    if (!CGuiTabPage::Create(x, y, width, height))
        return false;
    setName("store");
    m_nWidth = 300;
    return true;
}

void PalaveenStoreTab::Resize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    CGuiTabPage::Resize(width, height);
    repaint();
}

void PalaveenStoreTab::Update(bool)
{
    m_products = m_client != nullptr && m_client->IsLoggedIn() ? m_client->DefaultProducts() : std::vector<std::string>{};
    repaint();
}

void PalaveenStoreTab::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF1F2124));
    g.setColour(juce::Colour(0xFFE4DEDC));
    g.setFont(13.0f);
    if (m_client == nullptr || !m_client->IsLoggedIn())
    {
        g.drawText(LoadLocalString("Store_NotAvailable"), 8, 8, getWidth() - 16, 20, juce::Justification::centredLeft,
                   true);
        return;
    }
    int y = 8;
    for (const std::string& product : m_products)
    {
        if (y > getHeight())
            break;
        g.drawText(juce::String::fromUTF8(product.c_str()), 8, y, getWidth() - 16, 20,
                   juce::Justification::centredLeft, true);
        y += 22;
    }
}
