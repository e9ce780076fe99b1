// The colour chooser of popup menus: a grid of swatches and one extra swatch
// that stands for a default colour (an id of its own) or for a random colour
// (-5), with frames around the selected swatch and the swatch under the mouse.
#pragma once

#include "menus/CMenuComponentContainerBase.h"

class CMenuColorComponentContainer;

class CColorComponent : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void SwatchClicked(CColorComponent*) {}
        virtual void SwatchEntered(CColorComponent*) {}
        virtual void SwatchExited(CColorComponent*) {}
    };

    CColorComponent(juce::uint32 argb, int index, CMenuColorComponentContainer* grid);
    void AddListener(Listener* listener) { m_listeners.addIfNotAlreadyThere(listener); }
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    // A left release at a screen point after a left press.
    void ReleaseAt(juce::Point<int> screenPoint);

    juce::uint32 m_colour;
    int m_index;
    bool m_selected = false;
    bool m_hover = false;
    bool m_pressed = false;

protected:
    CMenuColorComponentContainer* m_grid;
    juce::Array<Listener*> m_listeners;
};

class CDefaultColorComponent : public CColorComponent, public juce::SettableTooltipClient
{
public:
    CDefaultColorComponent(int index, CMenuColorComponentContainer* grid);
    void paint(juce::Graphics& g) override;

    juce::Colour m_backgroundColour;
    juce::Colour m_diagonalColour;
    juce::Colour m_borderColour;
    float m_borderThickness = 2.0f;
    float m_diagonalThickness = 2.0f;
    bool m_random = false;
};

class CColorOverlaysLayer : public juce::Component
{
public:
    explicit CColorOverlaysLayer(CMenuColorComponentContainer& grid) : m_grid(grid) {}
    void paint(juce::Graphics& g) override;

private:
    CMenuColorComponentContainer& m_grid;
};

class CMenuColorComponentContainer : public CMenuComponentContainerBase, public CColorComponent::Listener
{
public:
    CMenuColorComponentContainer(int id, const juce::String& skinSection);
    explicit CMenuColorComponentContainer(const juce::String& skinSection);
    CMenuColorComponentContainer(const CMenuColorComponentContainer& source);
    CMenuColorComponentContainer& operator=(const CMenuColorComponentContainer& source);
    ~CMenuColorComponentContainer() override;

    void LoadSkin(const juce::String& section);
    void SetColors(const std::vector<juce::uint32>& colours);
    void SetSelectedIndex(int index);
    void SetDefaultSwatch(bool show, int id);
    void SetRandomSwatch(bool on);
    void SetColumns(int count);
    void Layout();

    void UpdateLayout() override;
    void SetMenuWidth(int width) override;
    void resized() override;

    void SwatchClicked(CColorComponent* swatch) override;
    void SwatchEntered(CColorComponent* swatch) override;
    void SwatchExited(CColorComponent* swatch) override;

    static const std::vector<juce::uint32>& BuiltInPalette();

    int NumSwatches() const { return static_cast<int>(m_swatches.size()); }
    CColorComponent* GetSwatch(int i) const { return m_swatches[size_t(i)].get(); }
    int GetRows() const { return m_rows; }
    int GetColumns() const { return m_columns; }
    int GetHoverIndex() const { return m_hoverIndex; }
    int GetSelectedIndex() const { return m_selectedIndex; }
    int GetDefaultSwatchId() const { return m_defaultSwatchId; }
    bool IsRandomMode() const { return m_randomMode; }
    bool ShowsDefaultSwatch() const { return m_showDefault; }
    // The frames the overlay draws: the selected then the hover swatch bounds (empty when none).
    juce::Rectangle<float> SelectedFrame() const;
    juce::Rectangle<float> HoverFrame() const;
    const juce::Drawable* RandomImage(int state) const { return m_randomImages[state]; }

    int m_topMargin = 4, m_bottomMargin = 4, m_leftMargin = 10, m_rightMargin = 10;
    int m_verticalInset = 1, m_horizontalInset = 1;
    int m_cellWidth = 18, m_cellHeight = 18;
    juce::Colour m_hoverColour{95, 185, 249};
    juce::Colour m_selectedColour{255, 255, 255};
    juce::Colour m_defaultBackground{255, 255, 255};
    juce::Colour m_defaultDiagonal{185, 0, 45};
    juce::Colour m_defaultBorder{35, 31, 32};
    float m_frameInset = 1.0f;
    float m_frameExtraThickness = 1.0f;
    juce::String m_defaultTooltip;

private:
    juce::Rectangle<float> FrameOf(int swatch) const;
    void ReleaseRandomImages();

    std::vector<juce::uint32> m_colours;
    int m_columns = 5;
    int m_rows = 0;
    std::vector<std::unique_ptr<CColorComponent>> m_swatches;
    int m_hoverIndex = -1;
    int m_selectedIndex = -1;
    int m_defaultSwatchId = -2;
    bool m_showDefault = true;
    bool m_randomMode = false;
    CColorOverlaysLayer m_overlay{*this};
    juce::Drawable* m_randomImages[4] = {};
    juce::String m_randomPaths[4];
};
