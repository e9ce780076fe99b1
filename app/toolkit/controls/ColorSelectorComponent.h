// The colour picker's body: a preview of the colour, red, green, blue (and
// opacity) sliders showing hexadecimal bytes, a saturation-and-brightness
// square and a hue strip. Sections are chosen by flags; a change of the
// colour is announced as a JUCE change message.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Section flags of the selector.
constexpr int kColourSelectorOpacity = 1;
constexpr int kColourSelectorPreview = 2;
constexpr int kColourSelectorEditablePreview = 4;
constexpr int kColourSelectorSliders = 8;
constexpr int kColourSelectorColourSpace = 16;

// The selector's own colour ids.
constexpr int kColourSelectorBackgroundId = 0x1007000;
constexpr int kColourSelectorLabelTextId = 0x1007001;

// A byte slider that shows and reads its value as two hexadecimal digits.
class ColourComponentSlider : public juce::Slider
{
public:
    explicit ColourComponentSlider(const juce::String& name);
    double getValueFromText(const juce::String& text) override;
    juce::String getTextFromValue(double value) override;
};

class ColorSelectorComponent : public juce::Component, public juce::ChangeBroadcaster
{
public:
    class ColourPreviewComp;
    class ColourSpaceView;
    class HueSelectorComp;

    ColorSelectorComponent(int sectionFlags, int edgeGap, int colourSpaceGap);
    ~ColorSelectorComponent() override;

    juce::Colour GetCurrentColour() const;
    void SetCurrentColour(juce::Colour colour, juce::NotificationType notification);
    // The colour from the slider values.
    void ChangeColour();
    void Update(juce::NotificationType notification);
    // Saturation and brightness (colour space) or hue (hue strip) picked by the user.
    void SetSaturationBrightness(float saturation, float brightness);
    void SetHue(float hue);

    virtual int GetNumSwatches() const { return 0; }
    virtual juce::Colour GetSwatchColour(int) const { return juce::Colour(0xFF000000); }
    virtual void SetSwatchColour(int, const juce::Colour&) const {}

    void paint(juce::Graphics& g) override;
    void resized() override;

    float GetHue() const { return m_hue; }
    float GetSaturation() const { return m_saturation; }
    float GetBrightness() const { return m_brightness; }
    ColourComponentSlider* GetSlider(int index) const { return index >= 0 && index < 4 ? m_sliders[index].get() : nullptr; }
    ColourSpaceView* GetColourSpace() const { return m_colourSpace.get(); }
    HueSelectorComp* GetHueStrip() const { return m_hueStrip.get(); }
    ColourPreviewComp* GetPreview() const { return m_preview.get(); }
    // The preview's label text (the colour's display string).
    juce::String GetPreviewText() const;

private:
    int SliderCount() const { return (m_flags & kColourSelectorOpacity) ? 4 : 3; }
    juce::Colour Forced(juce::Colour colour) const;
    void ColourFromHsb();

    juce::Colour m_colour{0xFFFFFFFF};
    float m_hue = 0.0f;
    float m_saturation = 0.0f;
    float m_brightness = 1.0f;
    int m_flags;
    int m_edgeGap;
    std::unique_ptr<ColourComponentSlider> m_sliders[4];
    std::unique_ptr<ColourSpaceView> m_colourSpace;
    std::unique_ptr<HueSelectorComp> m_hueStrip;
    std::unique_ptr<ColourPreviewComp> m_preview;
};

class ColorSelectorComponent::ColourPreviewComp : public juce::Component
{
public:
    ColourPreviewComp(ColorSelectorComponent& owner, bool editable);
    void SetColour(juce::Colour colour, bool withOpacity);
    juce::Colour GetColour() const { return m_colour; }
    void paint(juce::Graphics& g) override;
    void resized() override;

    juce::Label m_label;

private:
    ColorSelectorComponent& m_owner;
    juce::Colour m_colour;
    juce::Font m_font{14.0f, juce::Font::bold};
    int m_textWidth = 0;
};

class ColorSelectorComponent::ColourSpaceView : public juce::Component
{
public:
    class ColourSpaceMarker : public juce::Component
    {
    public:
        ColourSpaceMarker() { setInterceptsMouseClicks(false, false); }
        void paint(juce::Graphics& g) override;
    };

    ColourSpaceView(ColorSelectorComponent& owner, float hue, int gap);
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override { mouseDrag(e); }
    void mouseDrag(const juce::MouseEvent& e) override;
    void resized() override { UpdateMarker(); }
    // A new hue drops the image made for the old one.
    void SetHue(float hue);
    void UpdateMarker();
    // The saturation and brightness of a point of the view.
    juce::Point<float> PickAt(juce::Point<float> point) const;
    const juce::Image& GetImage() const { return m_image; }
    ColourSpaceMarker& GetMarker() { return m_marker; }

private:
    ColorSelectorComponent& m_owner;
    float m_imageHue;
    int m_gap;
    juce::Image m_image;
    ColourSpaceMarker m_marker;
};

class ColorSelectorComponent::HueSelectorComp : public juce::Component
{
public:
    class HueSelectorMarker : public juce::Component
    {
    public:
        HueSelectorMarker() { setInterceptsMouseClicks(false, false); }
        void paint(juce::Graphics& g) override;
    };

    HueSelectorComp(ColorSelectorComponent& owner, int gap);
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override { mouseDrag(e); }
    void mouseDrag(const juce::MouseEvent& e) override;
    void resized() override { UpdateMarker(); }
    void UpdateMarker();
    float PickAt(float y) const;
    HueSelectorMarker& GetMarker() { return m_marker; }

private:
    ColorSelectorComponent& m_owner;
    int m_gap;
    HueSelectorMarker m_marker;
};
