#include "CPlaybackIndicator.h"

#include "IndicatorRules.h"
#include "skin/CSkin.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/TempoMap.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace
{
juce::Colour SkinColour(const char* format, const char* prefix, bool& found)
{
    char name[300];
    std::snprintf(name, sizeof name, format, prefix);
    TSkinElement element;
    found = GetGlobalSkin().GetElement(name, element);
    return found ? GetGlobalSkin().GetColour(name, "solid color", juce::Colour(0xFFF0F3F3u)) : juce::Colour();
}

RECT Intersect(const RECT& a, const RECT* b)
{
    if (b == nullptr)
        return a;
    return RECT{std::max(a.left, b->left), std::max(a.top, b->top), std::min(a.right, b->right),
                std::min(a.bottom, b->bottom)};
}
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
} // namespace

CPlaybackIndicator::CPlaybackIndicator(bool realTimeMode, const char* namePrefix, transport::IIndicatorEngine* engine)
    : m_engine(engine), m_realTimeMode(realTimeMode)
{
    const char* prefix = namePrefix != nullptr && *namePrefix != '\0' ? namePrefix : "play indicator";
    bool found = false;
    m_colour = SkinColour("%s color", prefix, found);
    if (!found)
        m_colour = juce::Colour(0xFFF0F3F3u); // opaque: a transparent default would hide the line
    const juce::Colour shadow = SkinColour("%s shadow color", prefix, found);
    if (found)
        m_shadowColour = shadow.withAlpha(0.4f);
    const juce::Colour alt = SkinColour("%s alt color", prefix, found);
    if (found)
        m_altColour = alt;
    m_topImage.LoadElement("%s top", prefix);
    m_altTopImage.LoadElement("%s alt top", prefix);
    SetLayer(kLayer);
    if (m_topImage)
        SetSize(m_topImage.Width(), kTallHeight);
    setOpaque(true);
    setInterceptsMouseClicks(false, false);
}

CPlaybackIndicator::~CPlaybackIndicator() { StopTimerSafe(kTimerId); }

double CPlaybackIndicator::RealOf(double time)
{
    return m_engine != nullptr ? m_engine->GetTempoMap().GetRealTime(time) : time;
}

double CPlaybackIndicator::AdjustedOf(double realTime)
{
    return m_engine != nullptr ? m_engine->GetTempoMap().GetTempoAdjustedTime(realTime) : realTime;
}

int CPlaybackIndicator::TimeToX(double time) { return static_cast<int>(std::max(time, 0.0) * m_scale); }

void CPlaybackIndicator::MoveToX(int x) { SetPosition(x, GetY()); }

void CPlaybackIndicator::SetTime(double time, bool notify)
{
    m_startTime = m_currentTime = time;
    m_realTime = m_realTimeMode ? time : RealOf(time);
    MoveToX(TimeToX(time));
    if (m_drivesEngine && m_engine != nullptr)
        m_engine->SetPlaybackIndicatorTime(m_currentTime);
    if (notify)
        NotifyPosition();
}

void CPlaybackIndicator::SetRealTime(double realTime, bool notify)
{
    const double t = realTime >= 0.0 && !m_realTimeMode ? AdjustedOf(realTime) : realTime;
    m_startTime = m_currentTime = t;
    m_realTime = realTime;
    MoveToX(TimeToX(t));
    if (m_drivesEngine && m_engine != nullptr)
        m_engine->SetPlaybackIndicatorTime(m_currentTime);
    if (notify)
        NotifyPosition();
}

void CPlaybackIndicator::NotifyPosition() { SendNotification(kPlayPositionMoved, &m_realTime); }

void CPlaybackIndicator::SetScale(double pixelsPerMs)
{
    m_scale = pixelsPerMs;
    MoveToX(TimeToX(m_currentTime));
}

void CPlaybackIndicator::SetAltMode(bool alt)
{
    m_altMode = alt;
    Invalidate();
}

void CPlaybackIndicator::Notify(int message, void* data, Observable*)
{
    if (message == kZoomChanged)
    {
        const int msPerPixel = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
        if (msPerPixel > 0)
            SetScale(1.0 / msPerPixel);
    }
    else if (message == kScaleChanged && data != nullptr)
    {
        const double msPerPixel = *static_cast<const double*>(data);
        if (msPerPixel > 0.0)
            SetScale(1.0 / msPerPixel);
    }
}

void CPlaybackIndicator::OnTimer(int id)
{
    if (id != kTimerId || m_engine == nullptr || !m_engine->IsPlaying())
        return;
    const double offset = m_engine->GetOutputLatencyOffset();
    double t;
    if (m_realTimeMode)
    {
        t = AdjustedOf(m_startTime) + m_engine->GetMillisecondsPlayedSoFar();
        if (offset != 0.0)
            t -= offset;
        t = RealOf(t);
    }
    else
    {
        t = m_startTime + m_engine->GetMillisecondsPlayedSoFar();
        if (m_engine->InLoopPlaybackMode())
        {
            int passes = 0;
            t = transport::FoldIntoLoop(t, m_engine->GetLoopStart(), m_engine->GetLoopEnd(), &passes);
            if (m_video != nullptr && m_video->IsPrepared() && passes > m_video->GetLoopPassCount())
                m_video->LoopRestarted(static_cast<int>(t), juce::Time::currentTimeMillis(), passes);
        }
        if (offset != 0.0)
            t -= offset;
    }
    if (t == m_currentTime)
        return;
    m_currentTime = t;
    m_realTime = m_realTimeMode ? t : RealOf(t);
    NotifyPosition();
    const int x = TimeToX(m_currentTime);
    if (x >= 0 && x != GetX())
    {
        Follow(x);
        MoveToX(x);
    }
    if (m_drivesEngine)
        m_engine->SetPlaybackIndicatorTime(t);
}

// Keeps the line near the middle of the view, scrolling only forward while it is in view.
void CPlaybackIndicator::Follow(int x)
{
    if (m_follow == nullptr || !m_follow->FollowsPlayback() || m_follow->IsMousePressInScrollArea())
        return;
    const int scroll = m_follow->GetScrollPosition();
    const int width = m_follow->GetVisibleWidth();
    const int half = width / 2;
    int target = x - half;
    if (x < scroll || x > scroll + width)
    {
        m_follow->ScrollTo(std::max(target, 0));
        return;
    }
    const int previous = GetX();
    if (previous - scroll > half + 3)
        target -= previous - scroll - half - 3;
    if (std::max(target, 0) > scroll)
        m_follow->ScrollTo(std::max(target, 0));
}

int CPlaybackIndicator::TopImageHeight() const
{
    const SkinDrawable& image = m_altMode && m_altTopImage ? m_altTopImage : m_topImage;
    return image ? image.Height() : 0;
}

RECT CPlaybackIndicator::LineRect()
{
    return RECT{0, TopImageHeight(), m_drawShadow ? 2 : 1, GetHeight() - GetBottomInset()};
}

RECT CPlaybackIndicator::ImageRect() const
{
    const SkinDrawable& image = m_altMode && m_altTopImage ? m_altTopImage : m_topImage;
    return RECT{0, 0, image ? image.Width() : 0, TopImageHeight()};
}

void CPlaybackIndicator::Invalidate(const RECT* rect)
{
    for (const RECT& part : {Intersect(LineRect(), rect), Intersect(ImageRect(), rect)})
        if (!IsEmpty(part))
            KYRGuiObject::Invalidate(&part);
}

void CPlaybackIndicator::InvalidateInParent()
{
    KYRGuiObject* parent = GetParent();
    if (parent == nullptr)
        return;
    for (RECT part : {LineRect(), ImageRect()})
    {
        if (IsEmpty(part))
            continue;
        part.left += GetX();
        part.right += GetX();
        part.top += GetY();
        part.bottom += GetY();
        parent->Invalidate(&part);
    }
}

void CPlaybackIndicator::paint(juce::Graphics& g)
{
    const juce::Colour colour = m_altMode ? m_altColour : m_colour;
    const int top = TopImageHeight();
    const int bottom = g.getClipBounds().getBottom();
    g.setColour(colour);
    g.fillRect(0, top, 1, std::max(0, bottom - top));
    if (m_drawShadow)
    {
        g.setColour(m_shadowColour);
        g.fillRect(1, top + 7, 1, std::max(0, bottom - top - 7));
    }
    const SkinDrawable& image = m_altMode && m_altTopImage ? m_altTopImage : m_topImage;
    if (image)
        DrawSkinImage(g, image.get(), 0.0f, 0.0f, 1.0f);
}

namespace transport
{
bool MixerIndicatorEngine::IsPlaying() { return m_mixer.Playing() != 0; }
double MixerIndicatorEngine::GetMillisecondsPlayedSoFar() { return m_mixer.GetMillisecondsPlayedSoFar(); }
bool MixerIndicatorEngine::InLoopPlaybackMode() { return m_mixer.InLoopPlaybackMode() != 0; }
double MixerIndicatorEngine::GetLoopStart() { return m_mixer.GetLoopPlaybackModeStartTime(); }
double MixerIndicatorEngine::GetLoopEnd() { return m_mixer.GetLoopPlaybackModeEndTime(); }
double MixerIndicatorEngine::GetOutputLatencyOffset() { return m_mixer.SoundDeviceLatency(); }
void MixerIndicatorEngine::SetPlaybackIndicatorTime(double ms) { m_mixer.SetPlaybackIndicatorTime(ms); }
TempoMap& MixerIndicatorEngine::GetTempoMap() { return *m_mixer.GetTempoMap(); }
} // namespace transport
