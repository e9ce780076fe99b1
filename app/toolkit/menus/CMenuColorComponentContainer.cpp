#include "menus/CMenuColorComponentContainer.h"

#include "imagetools/CImageManager.h"
#include "skin/CSkin.h"
#include "skin/ToolkitSettings.h"

namespace
{
constexpr int kRandomValue = -5;
// Skin keys of the random button pictures.
const char* const kRandomImageNames[4] = {"random button normal", "random button hover", "random button pressed",
                                          "random button disabled"};
}

// --- Swatches ---

CColorComponent::CColorComponent(juce::uint32 argb, int index, CMenuColorComponentContainer* grid)
    : m_colour(argb), m_index(index), m_grid(grid)
{
}

void CColorComponent::paint(juce::Graphics& g)
{
    const int ix = m_grid ? m_grid->m_horizontalInset : 1;
    const int iy = m_grid ? m_grid->m_verticalInset : 1;
    g.setColour(juce::Colour(m_colour));
    g.fillRect(ix, iy, getWidth() - 2 * ix, getHeight() - 2 * iy);
}

void CColorComponent::mouseDown(const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        m_pressed = true;
}

void CColorComponent::mouseUp(const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        ReleaseAt(e.getScreenPosition());
}

void CColorComponent::ReleaseAt(juce::Point<int> screenPoint)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    if (getScreenBounds().contains(screenPoint))
        for (int i = m_listeners.size(); --i >= 0;)
            m_listeners[i]->SwatchClicked(this);
}

void CColorComponent::mouseEnter(const juce::MouseEvent&)
{
    m_hover = true;
    for (int i = m_listeners.size(); --i >= 0;)
        m_listeners[i]->SwatchEntered(this);
}

void CColorComponent::mouseExit(const juce::MouseEvent&)
{
    m_hover = false;
    for (int i = m_listeners.size(); --i >= 0;)
        m_listeners[i]->SwatchExited(this);
}

CDefaultColorComponent::CDefaultColorComponent(int index, CMenuColorComponentContainer* grid)
    : CColorComponent(0xFF000000, index, grid)
{
}

void CDefaultColorComponent::paint(juce::Graphics& g)
{
    if (m_random)
    {
        const juce::Drawable* image = m_grid ? m_grid->RandomImage(0) : nullptr;
        if (image && dynamic_cast<const juce::DrawableComposite*>(image))
        {
            const auto b = image->getDrawableBounds();
            image->drawAt(g, juce::jmax(0.0f, (getWidth() - b.getWidth()) / 2.0f),
                          juce::jmax(0.0f, (getHeight() - b.getHeight()) / 2.0f), 1.0f);
        }
        return;
    }
    const int ix = m_grid ? m_grid->m_horizontalInset : 1;
    const int iy = m_grid ? m_grid->m_verticalInset : 1;
    const juce::Rectangle<float> inner(float(ix), float(iy), float(getWidth() - 2 * ix), float(getHeight() - 2 * iy));
    g.setColour(m_backgroundColour);
    g.fillRect(inner);
    g.setColour(m_borderColour);
    g.drawRect(getLocalBounds().toFloat(), m_borderThickness);
    g.setColour(m_diagonalColour);
    g.drawLine(inner.getRight(), inner.getY(), inner.getX(), inner.getBottom(), m_diagonalThickness);
}

void CColorOverlaysLayer::paint(juce::Graphics& g)
{
    const float thickness = m_grid.m_frameInset + m_grid.m_frameExtraThickness;
    const auto selected = m_grid.SelectedFrame();
    if (!selected.isEmpty())
    {
        g.setColour(m_grid.m_selectedColour);
        g.drawRect(selected, thickness);
    }
    const auto hover = m_grid.HoverFrame();
    if (!hover.isEmpty())
    {
        g.setColour(m_grid.m_hoverColour);
        g.drawRect(hover, thickness);
    }
}

// --- Grid ---

const std::vector<juce::uint32>& CMenuColorComponentContainer::BuiltInPalette()
{
    static const std::vector<juce::uint32> palette = [] {
        const int rgb[38][3] = {{41, 98, 101},   {42, 99, 86},    {43, 101, 74},   {44, 102, 60},   {65, 146, 77},
                                {56, 110, 72},   {48, 73, 67},    {39, 38, 62},    {33, 84, 159},   {66, 129, 180},
                                {100, 175, 201}, {133, 220, 222}, {162, 252, 221}, {178, 226, 231}, {196, 199, 240},
                                {213, 173, 250}, {173, 148, 233}, {133, 123, 216}, {94, 98, 199},   {98, 56, 188},
                                {89, 47, 150},   {80, 38, 113},   {71, 29, 75},    {112, 48, 144},  {126, 41, 99},
                                {140, 32, 55},   {158, 58, 81},   {194, 108, 134}, {203, 63, 77},   {204, 0, 0},
                                {157, 41, 53},   {174, 49, 52},   {207, 71, 44},   {240, 89, 38},   {245, 146, 32},
                                {249, 191, 67},  {253, 241, 81},  {247, 211, 141}};
        std::vector<juce::uint32> out;
        for (const auto& c : rgb)
            out.push_back(juce::Colour(juce::uint8(c[0]), juce::uint8(c[1]), juce::uint8(c[2])).getARGB());
        return out;
    }();
    return palette;
}

CMenuColorComponentContainer::CMenuColorComponentContainer(int id, const juce::String& skinSection)
    : CMenuComponentContainerBase(id)
{
    LoadSkin(skinSection);
}

CMenuColorComponentContainer::CMenuColorComponentContainer(const juce::String& skinSection)
    : CMenuColorComponentContainer(-1, skinSection)
{
}

CMenuColorComponentContainer::CMenuColorComponentContainer(const CMenuColorComponentContainer& source)
    : CMenuComponentContainerBase(source.m_id)
{
    m_defaultBackground = source.m_defaultBackground;
    m_defaultDiagonal = source.m_defaultDiagonal;
    m_defaultBorder = source.m_defaultBorder;
    *this = source;
}

CMenuColorComponentContainer::~CMenuColorComponentContainer()
{
    m_swatches.clear();
    ReleaseRandomImages();
}

void CMenuColorComponentContainer::ReleaseRandomImages()
{
    for (int i = 0; i < 4; ++i)
    {
        if (m_randomImages[i] && gGuiToolkit.imageManager)
            gGuiToolkit.imageManager->RemoveJuceImage(m_randomImages[i]);
        m_randomImages[i] = nullptr;
        m_randomPaths[i] = {};
    }
}

CMenuColorComponentContainer& CMenuColorComponentContainer::operator=(const CMenuColorComponentContainer& source)
{
    if (this == &source)
        return *this;
    CMenuComponentContainerBase::operator=(source);
    m_topMargin = source.m_topMargin;
    m_bottomMargin = source.m_bottomMargin;
    m_leftMargin = source.m_leftMargin;
    m_rightMargin = source.m_rightMargin;
    m_verticalInset = source.m_verticalInset;
    m_horizontalInset = source.m_horizontalInset;
    m_cellWidth = source.m_cellWidth;
    m_cellHeight = source.m_cellHeight;
    m_columns = source.m_columns;
    m_rows = source.m_rows;
    m_hoverColour = source.m_hoverColour;
    m_selectedColour = source.m_selectedColour;
    m_hoverIndex = source.m_hoverIndex;
    m_selectedIndex = source.m_selectedIndex;
    m_defaultSwatchId = source.m_defaultSwatchId;
    m_showDefault = source.m_showDefault;
    m_randomMode = source.m_randomMode;
    m_defaultTooltip = source.m_defaultTooltip;
    m_swatches.clear();
    m_colours.clear();
    SetColors(source.m_colours);
    for (size_t i = 0; i < source.m_swatches.size(); ++i)
        if (source.m_swatches[i]->m_selected)
        {
            m_selectedIndex = static_cast<int>(i);
            break;
        }
    // The random-button images are shared: another reference of the same files.
    ReleaseRandomImages();
    for (int i = 0; i < 4; ++i)
        if (source.m_randomPaths[i].isNotEmpty() && gGuiToolkit.imageManager)
        {
            m_randomPaths[i] = source.m_randomPaths[i];
            m_randomImages[i] = gGuiToolkit.imageManager->AddJuceImage(m_randomPaths[i]);
        }
    setSize(source.getWidth(), source.getHeight());
    return *this;
}

void CMenuColorComponentContainer::LoadSkin(const juce::String& section)
{
    CSkin* skin = gGuiToolkit.skin ? gGuiToolkit.skin : &GetGlobalSkin();
    if (skin->IsLoaded() && section.isNotEmpty())
    {
        m_hoverColour = skin->ReadColour(section, "hover color", m_hoverColour);
        m_selectedColour = skin->ReadColour(section, "selected color", m_selectedColour);
        m_defaultBackground = skin->ReadColour(section, "default swatch bg", m_defaultBackground);
        m_defaultDiagonal = skin->ReadColour(section, "default swatch diagonal", m_defaultDiagonal);
        m_defaultBorder = skin->ReadColour(section, "default swatch border", m_defaultBorder);
        ReleaseRandomImages();
        for (int i = 0; i < 4; ++i)
        {
            char path[520] = {};
            if (gGuiToolkit.imageManager && skin->GetFilePath(section, juce::String(kRandomImageNames[i]), path, sizeof(path)))
            {
                m_randomImages[i] = gGuiToolkit.imageManager->AddJuceImage(path);
                if (m_randomImages[i])
                    m_randomPaths[i] = path;
            }
        }
    }
    SetColors(BuiltInPalette());
}

void CMenuColorComponentContainer::SetColors(const std::vector<juce::uint32>& colours)
{
    m_swatches.clear();
    if (&colours != &m_colours)
        m_colours = colours;
    const int n = static_cast<int>(m_colours.size());
    if (n < 1)
        return;
    m_rows = (n + 1) / m_columns + ((n + 1) % m_columns ? 1 : 0);
    for (int i = 0; i < n; ++i)
        m_swatches.push_back(std::make_unique<CColorComponent>(m_colours[size_t(i)], i, this));
    auto extra = std::make_unique<CDefaultColorComponent>(m_randomMode ? kRandomValue : m_defaultSwatchId, this);
    extra->m_backgroundColour = m_defaultBackground;
    extra->m_diagonalColour = m_defaultDiagonal;
    extra->m_borderColour = m_defaultBorder;
    extra->m_random = m_randomMode;
    extra->setTooltip(m_defaultTooltip);
    m_swatches.push_back(std::move(extra));
    for (auto& swatch : m_swatches)
    {
        swatch->setSize(m_cellWidth, m_cellHeight);
        addAndMakeVisible(*swatch);
        swatch->AddListener(this);
    }
    m_swatches.back()->setVisible(m_showDefault || m_randomMode);
    SetSelectedIndex(m_selectedIndex);
    Layout();
}

void CMenuColorComponentContainer::SetSelectedIndex(int k)
{
    m_selectedIndex = k;
    for (size_t i = 0; i < m_swatches.size(); ++i)
        m_swatches[i]->m_selected = static_cast<int>(i) == k;
    if (k == kRandomValue && !m_swatches.empty())
        if (auto* extra = dynamic_cast<CDefaultColorComponent*>(m_swatches.back().get()))
            extra->m_selected = extra->m_random;
    repaint();
}

void CMenuColorComponentContainer::SetDefaultSwatch(bool show, int id)
{
    m_showDefault = show;
    m_defaultSwatchId = id;
    if (m_swatches.empty())
        return;
    if (auto* extra = dynamic_cast<CDefaultColorComponent*>(m_swatches.back().get()))
    {
        extra->m_index = id;
        extra->setVisible(show || m_randomMode);
        extra->m_random = false;
    }
    if (show)
        m_randomMode = false;
}

void CMenuColorComponentContainer::SetRandomSwatch(bool on)
{
    m_randomMode = on;
    if (!m_swatches.empty())
        if (auto* extra = dynamic_cast<CDefaultColorComponent*>(m_swatches.back().get()))
        {
            extra->m_index = kRandomValue;
            extra->m_random = on;
            extra->setVisible(m_showDefault || on);
        }
    if (on)
        m_showDefault = false;
}

void CMenuColorComponentContainer::SetColumns(int count)
{
    if (count <= 0)
        return;
    m_columns = count;
    Layout();
}

void CMenuColorComponentContainer::Layout()
{
    int c = 0, r = 0;
    for (auto& swatch : m_swatches)
    {
        swatch->setSize(m_cellWidth, m_cellHeight);
        if (c >= m_columns)
            ++r;
        const int x = m_leftMargin + (c < m_columns ? c * m_cellWidth : 0);
        const int y = m_topMargin + r * m_cellHeight;
        swatch->setTopLeftPosition(x, y);
        c = c < m_columns ? c + 1 : 1;
    }
    setSize(m_columns * m_cellWidth + m_leftMargin + m_rightMargin, m_rows * m_cellHeight + m_topMargin + m_bottomMargin);
}

void CMenuColorComponentContainer::UpdateLayout()
{
    addAndMakeVisible(m_overlay);
    m_overlay.toFront(false);
    m_overlay.setOpaque(false);
    m_overlay.setInterceptsMouseClicks(false, false);
    m_overlay.setBounds(getLocalBounds());
}

void CMenuColorComponentContainer::SetMenuWidth(int width)
{
    const int old = getWidth();
    if (old >= width)
        return;
    const int shift = (width - old) / 2;
    for (auto& swatch : m_swatches)
        swatch->setTopLeftPosition(swatch->getX() + shift, swatch->getY());
    setSize(width, getHeight());
}

void CMenuColorComponentContainer::resized()
{
    m_overlay.setBounds(getLocalBounds());
}

juce::Rectangle<float> CMenuColorComponentContainer::FrameOf(int swatch) const
{
    if (swatch < 0 || swatch >= NumSwatches())
        return {};
    return m_swatches[size_t(swatch)]->getBounds().toFloat().expanded(m_frameInset);
}

juce::Rectangle<float> CMenuColorComponentContainer::SelectedFrame() const
{
    if (m_colours.empty() || m_columns < 1)
        return {};
    return FrameOf(m_selectedIndex);
}

juce::Rectangle<float> CMenuColorComponentContainer::HoverFrame() const
{
    if (m_colours.empty() || m_columns < 1)
        return {};
    if (m_hoverIndex >= 0 && m_hoverIndex < NumSwatches())
        return FrameOf(m_hoverIndex);
    if (m_hoverIndex == m_defaultSwatchId || m_hoverIndex == kRandomValue)
        return FrameOf(NumSwatches() - 1);
    return {};
}

void CMenuColorComponentContainer::SwatchClicked(CColorComponent* swatch)
{
    m_value = swatch->m_index;
    if (!m_triggerOnChange)
    {
        SetSelectedIndex(swatch->m_index);
        repaint();
    }
    TriggerOrNotify();
}

void CMenuColorComponentContainer::SwatchEntered(CColorComponent* swatch)
{
    m_hoverIndex = swatch->m_index;
    m_overlay.repaint();
    repaint();
}

void CMenuColorComponentContainer::SwatchExited(CColorComponent* swatch)
{
    if (m_hoverIndex == swatch->m_index)
        m_hoverIndex = -1;
    m_overlay.repaint();
    repaint();
}
