#include "valuecontrols/GuiSimpleMeter.h"

#include "tonehub/mixer/CPCMMixer.h"
#include "utilities/Observable.h"

#include <algorithm>

GuiSimpleMeter::GuiSimpleMeter(int controlId, const char* skinName, bool horizontal, AudioMetering* source,
                               bool ownerRepaints, int channelMode, Observable* project, CPCMMixer* mixer)
    : KYRGuiControl(controlId, 1, 1), m_horizontal(horizontal), m_mode(channelMode), m_ownerRepaints(ownerRepaints),
      m_project(project), m_mixer(mixer)
{
    m_levels.SetDecibelDisplay(GetDecibelDisplayPreference());
    m_levels.SetSource(source);
    m_bottomBase.LoadElement("%s-bottom-base", skinName);
    m_bottomSound.LoadElement("%s-bottom-sound", skinName);
    m_levelBase.LoadElement("%s-level-base", skinName);
    m_levelSound.LoadElement("%s-level-sound", skinName);
    m_topBase.LoadElement("%s-top-base", skinName);
    m_topSound.LoadElement("%s-top-sound", skinName);
    SetTransparent(true);
    if (horizontal)
        SetSize(std::max(1, m_bottomBase.Width() + m_levelBase.Width() + m_topBase.Width()),
                std::max(1, m_levelBase.Height()));
    else
        SetSize(std::max(1, m_levelBase.Width()),
                std::max(1, m_bottomBase.Height() + m_levelBase.Height() + m_topBase.Height()));
    if (m_project)
        m_project->AddObserver(this);
}

GuiSimpleMeter::~GuiSimpleMeter()
{
    if (m_levels.GetSource())
        m_levels.SetSource(nullptr);
    else if (m_mixer)
        m_mixer->RemoveMeteringClient(&m_levels);
    if (m_project)
        m_project->RemoveObserver(this);
}

juce::Rectangle<int> GuiSimpleMeter::LevelRect(int percent, int channel) const
{
    const int lw = m_levelBase.Width(), lh = m_levelBase.Height();
    const int L = m_horizontal ? lw : lh;
    const int p = std::clamp(percent, 0, 100);
    int d = L * p / 100;
    if (p > 0 && p < 100)
        d = std::max(d, 2);
    const bool split = m_mode == 2;
    if (m_horizontal)
    {
        const int top = split && channel == 1 ? lh / 2 : 0;
        const int bottom = split && channel == 0 ? lh / 2 : lh;
        return {0, top, d, bottom - top};
    }
    const int left = split && channel == 1 ? lw / 2 : 0;
    const int right = split && channel == 0 ? lw / 2 : lw;
    return juce::Rectangle<int>(left, L - d, right - left, d).translated(0, m_topBase.Height());
}

juce::Rectangle<int> GuiSimpleMeter::ClipRect(int channel) const
{
    const int w = GetWidth(), h = GetHeight();
    const bool split = m_mode == 2;
    if (m_horizontal)
    {
        const int top = split ? (channel == 0 ? 0 : h / 2) : 0;
        const int bottom = split ? (channel == 0 ? h / 2 : h) : h;
        return {m_levelBase.Width(), top, w - m_levelBase.Width(), bottom - top};
    }
    if (!m_topBase)
        return {};
    const int left = split ? (channel == 0 ? 0 : w / 2) : 0;
    const int right = split ? (channel == 0 ? w / 2 : w) : w;
    return {left, 0, right - left, m_topBase.Height()};
}

void GuiSimpleMeter::RepaintLamp(int channel)
{
    if (m_ownerRepaints)
        return;
    const auto r = ClipRect(channel);
    RECT rect{r.getX(), r.getY(), r.getRight(), r.getBottom()};
    Invalidate(&rect);
}

void GuiSimpleMeter::SetRightClip(bool on)
{
    m_levels.SetLamp(1, on);
    RepaintLamp(1);
}

bool GuiSimpleMeter::OnMouse(int code, POINT point, int, const juce::MouseEvent&)
{
    if (code == kGuiMouseLeftDown && m_topBase && point.x >= 0 && point.y >= 0 && point.x < m_topBase.Width()
        && point.y < m_topBase.Height())
    {
        SetRightClip(false);
        m_levels.SetLamp(0, false);
        RepaintLamp(0);
    }
    return false;
}

void GuiSimpleMeter::NotificationsWanted(Observable* from)
{
    if (from == m_project)
        from->RegisterObservations(this, kNotifyRefreshTick, kNotifyDecibelDisplayChanged, kNotifyPlaybackStopped, -1);
}

void GuiSimpleMeter::Notify(int message, void*, Observable*)
{
    switch (message)
    {
    case kNotifyRefreshTick:
    {
        const auto result = m_levels.Refresh(m_topBase.get() != nullptr);
        for (int c = 0; c < 2; ++c)
            if (result.lampChanged[c])
                RepaintLamp(c);
        if (result.levelsChanged && !m_ownerRepaints)
            Invalidate();
        break;
    }
    case kNotifyPlaybackStopped:
        m_levels.Stop();
        Invalidate();
        break;
    case kNotifyDecibelDisplayChanged:
        m_levels.SetDecibelDisplay(GetDecibelDisplayPreference());
        Invalidate();
        break;
    default:
        break;
    }
}

void GuiSimpleMeter::DrawMeter(juce::Graphics& g, int x, int y)
{
    const int th = m_topBase.Height();
    const int channels[2] = {m_mode == 1 ? 1 : 0, 1};
    const int count = m_mode == 2 ? 2 : 1;
    const float barX = static_cast<float>(x);
    const float barY = static_cast<float>(m_horizontal ? y : y + th);
    for (int i = 0; i < count; ++i)
    {
        const int c = channels[i];
        const int level = m_levels.GetLevel(c);
        const auto full = LevelRect(100, c).translated(x, y);
        const auto lamp = ClipRect(c).translated(x, y);
        if (level <= 100)
            DrawSkinImageClipped(g, m_levelBase.get(), barX, barY, full);
        if (level > 0)
            DrawSkinImageClipped(g, m_levelSound.get(), barX, barY, LevelRect(level, c).translated(x, y));
        if (m_topBase && m_topSound)
        {
            const SkinDrawable& image = m_levels.IsLampLit(c) ? m_topSound : m_topBase;
            DrawSkinImageClipped(g, image.get(), static_cast<float>(m_horizontal ? lamp.getX() : x),
                                 static_cast<float>(m_horizontal ? y : lamp.getY()), lamp);
        }
    }
}

// --- AudioMeterComboItem -------------------------------------------------------------

AudioMeterComboItem::AudioMeterComboItem(int itemId, int value, juce::String caption, juce::LookAndFeel* lookAndFeel,
                                         const char* skinName, AudioMetering* source, int channelMode,
                                         Observable* project)
    : m_value(value), m_lookAndFeel(lookAndFeel)
{
    itemText = caption;
    m_meter = std::make_unique<GuiSimpleMeter>(itemId, skinName, false, source, false, channelMode, project);
    addAndMakeVisible(m_meter.get());
    startTimer(25);
}

AudioMeterComboItem::~AudioMeterComboItem()
{
    stopTimer();
    removeChildComponent(m_meter.get());
}

void AudioMeterComboItem::resized()
{
    m_meter->SetPosition(getWidth() - m_meter->GetWidth() - 2, getHeight() / 2 - m_meter->GetHeight() / 2);
}

void AudioMeterComboItem::paint(juce::Graphics& g)
{
    if (!m_lookAndFeel)
        return;
    const auto mouse = getMouseXYRelative();
    const bool highlighted = mouse.x >= 0 && mouse.x <= getWidth() && mouse.y >= 0 && mouse.y < getHeight();
    m_lookAndFeel->drawPopupMenuItem(g, getLocalBounds(), false, enabled, highlighted, ticked, false, itemText, {},
                                     nullptr, nullptr);
}

void AudioMeterComboItem::getIdealSize(int& width, int& height)
{
    if (m_lookAndFeel)
        m_lookAndFeel->getIdealPopupMenuItemSize(itemText, false, 0, width, height);
}
