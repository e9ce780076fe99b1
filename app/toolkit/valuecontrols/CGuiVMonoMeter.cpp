#include "valuecontrols/CGuiVMonoMeter.h"

#include "tonehub/mixer/CPCMMixer.h"
#include "utilities/Observable.h"

#include <algorithm>

namespace
{
constexpr int kMessagePeaks = 2;
constexpr int kMessagePeaksAlt = 35;
constexpr int kMessageBufferPlayed = 3;
constexpr int kMessageReset = 4;
} // namespace

CGuiVMonoMeter::CGuiVMonoMeter(const char* skinName, bool leftChannel, CPCMMixer* mixer, Observable* project,
                               MeterClock clock)
    : KYRGuiControl(kControlId, 1, 1), m_mixer(mixer), m_project(project), m_levels(leftChannel, std::move(clock))
{
    m_levels.SetDecibelDisplay(GetDecibelDisplayPreference());
    m_bottomBase.LoadElement("%s-bottom-base", skinName);
    m_bottomSound.LoadElement("%s-bottom-sound", skinName);
    m_levelBase.LoadElement("%s-level-base", skinName);
    m_levelSound.LoadElement("%s-level-sound", skinName);
    m_topBase.LoadElement("%s-top-base", skinName);
    m_topSound.LoadElement("%s-top-sound", skinName);
    SetTransparent(true);
    SetSize(std::max(1, m_levelBase.Width()),
            std::max(1, m_topBase.Height() + m_levelBase.Height() + m_bottomBase.Height()));
    if (m_mixer)
        m_mixer->AddObserver(this);
    if (m_project)
        m_project->AddObserver(this);
}

CGuiVMonoMeter::~CGuiVMonoMeter()
{
    if (m_mixer)
        m_mixer->RemoveObserver(this);
    if (m_project)
        m_project->RemoveObserver(this);
}

void CGuiVMonoMeter::SetSize(int width, int height)
{
    // The level images are stretched to the bar's height when they are drawn.
    KYRGuiObject::SetSize(width, height);
}

void CGuiVMonoMeter::SetClip(bool on)
{
    if (on)
        m_levels.SetClip(true);
    else
        m_levels.SetClip(false);
    RepaintRows(0, m_topBase.Height());
}

void CGuiVMonoMeter::RepaintRows(int top, int bottom)
{
    if (bottom > top)
        RepaintArea(0, top, GetWidth(), bottom - top);
}

bool CGuiVMonoMeter::OnMouse(int code, POINT point, int, const juce::MouseEvent&)
{
    if (code == kGuiMouseLeftDown && point.x >= 0 && point.y >= 0 && point.x < m_topBase.Width()
        && point.y < m_topBase.Height())
        SetClip(false);
    return false;
}

void CGuiVMonoMeter::NotificationsWanted(Observable* from)
{
    if (from == m_project)
        from->RegisterObservations(this, kNotifyRefreshTick, -1);
    else if (from == m_mixer)
        from->RegisterObservations(this, kMessagePeaks, kMessagePeaksAlt, kMessageReset, kMessageBufferPlayed, -1);
    else
        from->RegisterObservations(this, kMessagePeaks, kMessagePeaksAlt, -1);
}

void CGuiVMonoMeter::Notify(int message, void* data, Observable* from)
{
    switch (message)
    {
    case kMessagePeaks:
    case kMessagePeaksAlt:
        m_levels.OnPeakPair(static_cast<const float*>(data), m_mixer && m_mixer->IsOpen());
        break;
    case kMessageBufferPlayed:
        m_levels.OnBufferPlayed();
        break;
    case kMessageReset:
        m_levels.Reset();
        RepaintAll();
        break;
    case kNotifyRefreshTick:
    {
        if (from != m_project)
            break;
        const auto r = m_levels.Refresh();
        if (r.lampOut || r.lampLit)
            RepaintRows(0, m_topBase.Height());
        if (r.repaintAll)
            RepaintAll();
        if (!r.refreshed)
            break;
        const int lh = LevelHeight();
        const int bh = m_bottomBase.Height();
        const int low = std::min(r.level, r.previous) * lh / 100;
        const int high = std::max(r.level, r.previous) * lh / 100;
        if (low != high)
            RepaintRows(GetHeight() - bh - high, GetHeight() - bh - low);
        if ((r.previous <= 0) != (r.level <= 0))
            RepaintRows(GetHeight() - bh, GetHeight());
        break;
    }
    default:
        break;
    }
}

void CGuiVMonoMeter::paint(juce::Graphics& g)
{
    const int th = m_topBase.Height(), bh = m_bottomBase.Height();
    const int W = GetWidth(), H = GetHeight();
    const int lh = LevelHeight();
    const int shown = m_levels.GetShownLevel();
    const auto clip = g.getClipBounds();
    if (m_topBase && m_topSound && clip.intersects(juce::Rectangle<int>(0, 0, W, th)))
        DrawSkinImage(g, (m_levels.IsClipLit() ? m_topSound : m_topBase).get(), 0.0f, 0.0f);
    if (m_bottomBase && m_bottomSound && clip.intersects(juce::Rectangle<int>(0, H - bh, W, bh)))
        DrawSkinImage(g, (shown > 0 ? m_bottomSound : m_bottomBase).get(), 0.0f, static_cast<float>(H - bh));
    const float baseScale = m_levelBase.Height() > 0 ? static_cast<float>(lh) / m_levelBase.Height() : 1.0f;
    const float soundScale = m_levelSound.Height() > 0 ? static_cast<float>(lh) / m_levelSound.Height() : 1.0f;
    const int y = static_cast<int>((100 - shown) * lh * 0.01);
    if (m_levelBase && shown < 100)
        DrawSkinImageClipped(g, m_levelBase.get(), 0.0f, static_cast<float>(th), {0, th, W, y}, baseScale);
    if (m_levelSound && shown > 0)
        DrawSkinImageClipped(g, m_levelSound.get(), 0.0f, static_cast<float>(th), {0, th + y, W, H - bh - th - y},
                             soundScale);
    const int peak = m_levels.PeakMarker();
    if (peak >= 0 && m_levelSound)
    {
        const int ry = static_cast<int>((100 - peak) * lh * 0.01);
        // The marker takes the colour of the bar's own row at that height.
        DrawSkinImageClipped(g, m_levelSound.get(), 0.0f, static_cast<float>(th), {0, th + ry, W, 1}, soundScale);
        repaint(0, th, W, lh);
    }
}
