#include "controls/ColorSelectorComponent.h"

#include "text/GuiTextHelpers.h"

#include <cmath>

// --- ColourComponentSlider ---

ColourComponentSlider::ColourComponentSlider(const juce::String& name) : juce::Slider(name)
{
    setRange(0.0, 255.0, 1.0);
    setSliderStyle(juce::Slider::LinearHorizontal);
    setTextBoxStyle(juce::Slider::TextBoxLeft, false, 35, 20);
}

double ColourComponentSlider::getValueFromText(const juce::String& text)
{
    return double(text.trim().getHexValue32());
}

juce::String ColourComponentSlider::getTextFromValue(double value)
{
    return juce::String::toHexString(int(value)).toUpperCase().paddedLeft('0', 2);
}

// --- ColorSelectorComponent ---

ColorSelectorComponent::ColorSelectorComponent(int sectionFlags, int edgeGap, int colourSpaceGap)
    : m_flags(sectionFlags), m_edgeGap(edgeGap)
{
    m_colour.getHSB(m_hue, m_saturation, m_brightness);
    if (m_flags & kColourSelectorPreview)
    {
        m_preview = std::make_unique<ColourPreviewComp>(*this, (m_flags & kColourSelectorEditablePreview) != 0);
        addAndMakeVisible(m_preview.get());
    }
    if (m_flags & kColourSelectorSliders)
    {
        const char* const keys[4] = {"clrDlg.red", "clrDlg.green", "clrDlg.blue", "clrDlg.alpha"};
        for (int i = 0; i < 4; ++i)
        {
            m_sliders[i] = std::make_unique<ColourComponentSlider>(LoadLocalString(keys[i]));
            m_sliders[i]->onValueChange = [this] { ChangeColour(); };
            addChildComponent(m_sliders[i].get());
            m_sliders[i]->setVisible(i < 3 || (m_flags & kColourSelectorOpacity));
        }
    }
    if (m_flags & kColourSelectorColourSpace)
    {
        m_colourSpace = std::make_unique<ColourSpaceView>(*this, m_hue, colourSpaceGap);
        m_hueStrip = std::make_unique<HueSelectorComp>(*this, colourSpaceGap);
        addAndMakeVisible(m_colourSpace.get());
        addAndMakeVisible(m_hueStrip.get());
    }
    Update(juce::dontSendNotification);
}

ColorSelectorComponent::~ColorSelectorComponent()
{
    // Pending change messages reach nobody.
    removeAllChangeListeners();
    m_preview.reset();
    m_hueStrip.reset();
    m_colourSpace.reset();
    for (auto& slider : m_sliders)
        slider.reset();
}

juce::Colour ColorSelectorComponent::Forced(juce::Colour colour) const
{
    return (m_flags & kColourSelectorOpacity) ? colour : colour.withAlpha(1.0f);
}

juce::Colour ColorSelectorComponent::GetCurrentColour() const
{
    return Forced(m_colour);
}

void ColorSelectorComponent::SetCurrentColour(juce::Colour colour, juce::NotificationType notification)
{
    if (colour == m_colour)
        return;
    m_colour = Forced(colour);
    m_colour.getHSB(m_hue, m_saturation, m_brightness);
    Update(notification);
}

void ColorSelectorComponent::ChangeColour()
{
    if (!m_sliders[0])
        return;
    auto byte = [](const std::unique_ptr<ColourComponentSlider>& s) { return juce::uint8(int(s->getValue())); };
    SetCurrentColour(juce::Colour(byte(m_sliders[0]), byte(m_sliders[1]), byte(m_sliders[2]), byte(m_sliders[3])),
                     juce::sendNotification);
}

void ColorSelectorComponent::ColourFromHsb()
{
    m_colour = juce::Colour(m_hue, m_saturation, m_brightness, m_colour.getFloatAlpha());
    Update(juce::sendNotification);
}

void ColorSelectorComponent::SetSaturationBrightness(float saturation, float brightness)
{
    saturation = juce::jlimit(0.0f, 1.0f, saturation);
    brightness = juce::jlimit(0.0f, 1.0f, brightness);
    if (saturation == m_saturation && brightness == m_brightness)
        return;
    m_saturation = saturation;
    m_brightness = brightness;
    ColourFromHsb();
}

void ColorSelectorComponent::SetHue(float hue)
{
    hue = juce::jlimit(0.0f, 1.0f, hue);
    if (hue == m_hue)
        return;
    m_hue = hue;
    ColourFromHsb();
}

void ColorSelectorComponent::Update(juce::NotificationType notification)
{
    if (m_sliders[0])
    {
        m_sliders[0]->setValue(m_colour.getRed(), notification);
        m_sliders[1]->setValue(m_colour.getGreen(), notification);
        m_sliders[2]->setValue(m_colour.getBlue(), notification);
        m_sliders[3]->setValue(m_colour.getAlpha(), notification);
    }
    if (m_colourSpace)
    {
        m_colourSpace->SetHue(m_hue);
        m_colourSpace->UpdateMarker();
        m_hueStrip->UpdateMarker();
    }
    if (m_preview && m_preview->GetColour() != GetCurrentColour())
        m_preview->SetColour(GetCurrentColour(), (m_flags & kColourSelectorOpacity) != 0);
    if (notification != juce::dontSendNotification)
    {
        sendChangeMessage();
        if (notification == juce::sendNotificationSync)
            dispatchPendingMessages();
    }
}

juce::String ColorSelectorComponent::GetPreviewText() const
{
    return m_preview ? m_preview->m_label.getText() : juce::String();
}

void ColorSelectorComponent::paint(juce::Graphics& g)
{
    g.fillAll(findColour(kColourSelectorBackgroundId));
    if (!m_sliders[0])
        return;
    g.setColour(findColour(kColourSelectorLabelTextId));
    g.setFont(11.0f);
    for (const auto& slider : m_sliders)
        if (slider->isVisible())
            g.drawText(slider->getName(), 0, slider->getY(), slider->getX() - 8, slider->getHeight(),
                       juce::Justification::centredRight, false);
}

void ColorSelectorComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int e = m_edgeGap;
    const int n = SliderCount();
    const int sliderSpace = m_sliders[0] ? juce::jmin(22 * n + e, juce::roundToInt(h * 0.3f)) : 0;
    const int topSpace = m_preview ? juce::jmin(30 + 2 * e, juce::roundToInt(h * 0.2f)) : e;
    if (m_preview)
        m_preview->setBounds(e, e, w - 2 * e, topSpace - 2 * e);
    int y = topSpace;
    if (m_colourSpace)
    {
        const int hueWidth = juce::jmin(50, juce::roundToInt(w * 0.15f));
        m_colourSpace->setBounds(e, topSpace, w - hueWidth - e - 4, h - topSpace - sliderSpace - e);
        const int hueX = m_colourSpace->getRight() + 4;
        m_hueStrip->setBounds(hueX, topSpace, w - e - hueX, m_colourSpace->getHeight());
        y = h - sliderSpace - e;
    }
    if (m_sliders[0])
    {
        const int sliderHeight = juce::jmax(4, sliderSpace / n);
        for (int i = 0; i < n; ++i)
        {
            m_sliders[i]->setBounds(juce::roundToInt(w * 0.2f), y, juce::roundToInt(w * 0.72f), sliderHeight - 2);
            y += sliderHeight;
        }
    }
}

// --- Preview ---

ColorSelectorComponent::ColourPreviewComp::ColourPreviewComp(ColorSelectorComponent& owner, bool editable)
    : m_owner(owner)
{
    m_label.setFont(m_font);
    m_label.setJustificationType(juce::Justification::centred);
    m_label.setEditable(editable);
    m_label.onTextChange = [this] {
        m_owner.SetCurrentColour(juce::Colour::fromString(m_label.getText()), juce::sendNotification);
    };
    addAndMakeVisible(m_label);
}

void ColorSelectorComponent::ColourPreviewComp::SetColour(juce::Colour colour, bool withOpacity)
{
    m_colour = colour;
    const juce::Colour text = juce::Colours::white.overlaidWith(colour).contrasting(1.0f);
    m_label.setColour(juce::Label::textColourId, text);
    m_label.setColour(juce::Label::textWhenEditingColourId, text);
    m_label.setText(colour.toDisplayString(withOpacity), juce::dontSendNotification);
    m_textWidth = m_font.getStringWidth(m_label.getText());
    resized();
    repaint();
}

void ColorSelectorComponent::ColourPreviewComp::paint(juce::Graphics& g)
{
    g.fillCheckerBoard(getLocalBounds().toFloat(), 10.0f, 10.0f, juce::Colour(0xFFDDDDDD).overlaidWith(m_colour),
                       juce::Colour(0xFFFFFFFF).overlaidWith(m_colour));
}

void ColorSelectorComponent::ColourPreviewComp::resized()
{
    m_label.centreWithSize(m_textWidth + 10, juce::roundToInt(m_font.getHeight()) + 10);
}

// --- Colour space ---

ColorSelectorComponent::ColourSpaceView::ColourSpaceView(ColorSelectorComponent& owner, float hue, int gap)
    : m_owner(owner), m_imageHue(hue), m_gap(gap)
{
    addAndMakeVisible(m_marker);
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
}

void ColorSelectorComponent::ColourSpaceView::SetHue(float hue)
{
    if (hue == m_imageHue)
        return;
    m_imageHue = hue;
    m_image = juce::Image();
    repaint();
}

void ColorSelectorComponent::ColourSpaceView::paint(juce::Graphics& g)
{
    if (m_image.isNull())
    {
        const int iw = juce::jmax(1, getWidth() / 2);
        const int ih = juce::jmax(1, getHeight() / 2);
        m_image = juce::Image(juce::Image::RGB, iw, ih, false);
        juce::Image::BitmapData pixels(m_image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < ih; ++y)
            for (int x = 0; x < iw; ++x)
                pixels.setPixelColour(x, y, juce::Colour(m_imageHue, float(x) / float(iw),
                                                         1.0f - float(y) / float(ih), 1.0f));
    }
    g.setOpacity(1.0f);
    g.drawImage(m_image, getLocalBounds().reduced(m_gap).toFloat(), juce::RectanglePlacement::stretchToFit);
}

juce::Point<float> ColorSelectorComponent::ColourSpaceView::PickAt(juce::Point<float> p) const
{
    const float w = float(getWidth() - 2 * m_gap);
    const float h = float(getHeight() - 2 * m_gap);
    const float s = w > 0 ? (p.x - float(m_gap)) / w : 0.0f;
    const float b = h > 0 ? 1.0f - (p.y - float(m_gap)) / h : 0.0f;
    return {juce::jlimit(0.0f, 1.0f, s), juce::jlimit(0.0f, 1.0f, b)};
}

void ColorSelectorComponent::ColourSpaceView::mouseDrag(const juce::MouseEvent& e)
{
    const auto sb = PickAt(e.position);
    m_owner.SetSaturationBrightness(sb.x, sb.y);
}

void ColorSelectorComponent::ColourSpaceView::UpdateMarker()
{
    const int side = juce::jmax(14, 2 * m_gap);
    const float x = float(m_gap) + m_owner.GetSaturation() * float(getWidth() - 2 * m_gap);
    const float y = float(m_gap) + (1.0f - m_owner.GetBrightness()) * float(getHeight() - 2 * m_gap);
    m_marker.setBounds(juce::Rectangle<int>(side, side).withCentre({juce::roundToInt(x), juce::roundToInt(y)}));
}

void ColorSelectorComponent::ColourSpaceView::ColourSpaceMarker::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour::greyLevel(0.1f));
    g.drawEllipse(getLocalBounds().toFloat().reduced(1.0f), 1.0f);
    g.setColour(juce::Colour::greyLevel(0.9f));
    g.drawEllipse(getLocalBounds().toFloat().reduced(2.0f), 1.0f);
}

// --- Hue strip ---

ColorSelectorComponent::HueSelectorComp::HueSelectorComp(ColorSelectorComponent& owner, int gap)
    : m_owner(owner), m_gap(gap)
{
    addAndMakeVisible(m_marker);
}

void ColorSelectorComponent::HueSelectorComp::paint(juce::Graphics& g)
{
    juce::ColourGradient gradient;
    gradient.isRadial = false;
    gradient.point1 = {0.0f, float(m_gap)};
    gradient.point2 = {0.0f, float(getHeight())};
    for (int i = 0; i <= 50; ++i)
    {
        const float t = float(i) * 0.02f;
        gradient.addColour(t, juce::Colour(t, 1.0f, 1.0f, 1.0f));
    }
    g.setGradientFill(gradient);
    g.fillRect(getLocalBounds().reduced(m_gap));
}

float ColorSelectorComponent::HueSelectorComp::PickAt(float y) const
{
    const float h = float(getHeight() - 2 * m_gap);
    return juce::jlimit(0.0f, 1.0f, h > 0 ? (y - float(m_gap)) / h : 0.0f);
}

void ColorSelectorComponent::HueSelectorComp::mouseDrag(const juce::MouseEvent& e)
{
    m_owner.SetHue(PickAt(e.position.y));
}

void ColorSelectorComponent::HueSelectorComp::UpdateMarker()
{
    const int height = juce::jmax(14, 2 * m_gap);
    const int y = juce::roundToInt(float(m_gap) + m_owner.GetHue() * float(getHeight() - 2 * m_gap));
    m_marker.setBounds(0, y - height / 2, getWidth(), height);
}

void ColorSelectorComponent::HueSelectorComp::HueSelectorMarker::paint(juce::Graphics& g)
{
    const float w = float(getWidth());
    const float h = float(getHeight());
    juce::Path arrows;
    arrows.addTriangle(1.0f, 1.0f, w * 0.3f, h * 0.5f, 1.0f, h - 1.0f);
    arrows.addTriangle(w - 1.0f, 1.0f, w * 0.7f, h * 0.5f, w - 1.0f, h - 1.0f);
    g.setColour(juce::Colours::white.withAlpha(0.75f));
    g.fillPath(arrows);
    g.setColour(juce::Colours::black.withAlpha(0.75f));
    g.strokePath(arrows, juce::PathStrokeType(1.2f));
}
