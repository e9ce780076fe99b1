// The play-position line of an editor: while the engine plays, timer 556 reads
// the played time, folds it into the loop, moves the line, tells observers
// (1042 with the real time) and, for the arrangement's indicator, scrolls the
// view forward to follow. Editors derive their indicators from it and map
// time to x themselves. Message thread only.
#pragma once

#include "object/KYRGuiObject.h"
#include "utilities/Observable.h"
#include "utilities/Observer.h"
#include "valuecontrols/ValueControlSupport.h"

#include <cstdint>

class TempoMap;

namespace transport
{
// What the indicator reads of the engine (the mixer answers it).
class IIndicatorEngine
{
public:
    virtual ~IIndicatorEngine() = default;
    virtual bool IsPlaying() = 0;
    virtual double GetMillisecondsPlayedSoFar() = 0;
    virtual bool InLoopPlaybackMode() = 0;
    // Tempo-adjusted milliseconds.
    virtual double GetLoopStart() = 0;
    virtual double GetLoopEnd() = 0;
    // How far the heard sound lags the played position, in milliseconds.
    virtual double GetOutputLatencyOffset() = 0;
    virtual void SetPlaybackIndicatorTime(double ms) = 0;
    virtual TempoMap& GetTempoMap() = 0;
};

// The arrangement's horizontal scrolling, for following playback.
class IPlaybackFollowView
{
public:
    virtual ~IPlaybackFollowView() = default;
    // bAutoScrollingDuringPlayback and bAutoScrollingDuringPlaybackCentered.
    virtual bool FollowsPlayback() = 0;
    virtual bool IsMousePressInScrollArea() = 0;
    virtual int GetScrollPosition() = 0;
    virtual int GetVisibleWidth() = 0;
    virtual void ScrollTo(int x) = 0;
};

// The project's video track, told when the loop wraps.
class IIndicatorVideo
{
public:
    virtual ~IIndicatorVideo() = default;
    virtual bool IsPrepared() = 0;
    // The pass count the video track last saw.
    virtual int GetLoopPassCount() = 0;
    // position in milliseconds, clock the current time in milliseconds.
    virtual void LoopRestarted(int position, std::int64_t clock, int passes) = 0;
};
} // namespace transport

class CPlaybackIndicator : public KYRGuiObject, public Observer, public Observable
{
public:
    static constexpr int kTimerId = 556;
    static constexpr int kPlayPositionMoved = 1042;
    static constexpr int kZoomChanged = 1038;
    static constexpr int kScaleChanged = 1113;
    static constexpr int kLayer = 350;
    static constexpr int kTallHeight = 33554432;

    // namePrefix names the skin elements ("play indicator" when empty).
    CPlaybackIndicator(bool realTimeMode, const char* namePrefix, transport::IIndicatorEngine* engine);
    ~CPlaybackIndicator() override;

    virtual void SetTime(double time, bool notify);
    virtual void SetRealTime(double realTime, bool notify);
    virtual void NotifyPosition();
    virtual int GetBottomInset() { return 0; }
    virtual int TimeToX(double time);

    void paint(juce::Graphics& g) override;
    void Invalidate(const RECT* rect = nullptr) override;
    void InvalidateInParent() override;
    void OnTimer(int id) override;
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable*) override {}

    void SetFollowView(transport::IPlaybackFollowView* view) { m_follow = view; }
    void SetVideo(transport::IIndicatorVideo* video) { m_video = video; }
    void SetDrivesEngine(bool drives) { m_drivesEngine = drives; }
    void SetDrawShadow(bool shadow) { m_drawShadow = shadow; }
    void SetAltMode(bool alt);
    void SetScale(double pixelsPerMs);

    double GetStartTime() const { return m_startTime; }
    double GetCurrentTime() const { return m_currentTime; }
    double GetRealTime() const { return m_realTime; }
    double GetPixelsPerMs() const { return m_scale; }
    bool IsRealTimeMode() const { return m_realTimeMode; }
    juce::Colour GetColour() const { return m_colour; }
    juce::Colour GetShadowColour() const { return m_shadowColour; }

private:
    double RealOf(double time);
    double AdjustedOf(double realTime);
    void MoveToX(int x);
    void Follow(int x);
    int TopImageHeight() const;
    // The line column and the image rectangle, local coordinates.
    RECT LineRect();
    RECT ImageRect() const;

    transport::IIndicatorEngine* m_engine;
    transport::IPlaybackFollowView* m_follow = nullptr;
    transport::IIndicatorVideo* m_video = nullptr;
    double m_startTime = 0.0;
    double m_currentTime = 0.0;
    double m_realTime = 0.0;
    double m_scale = 1.0;
    bool m_altMode = false;
    bool m_realTimeMode;
    bool m_drawShadow = false;
    bool m_drivesEngine = false;
    juce::Colour m_colour;
    juce::Colour m_altColour;
    juce::Colour m_shadowColour;
    SkinDrawable m_topImage;
    SkinDrawable m_altTopImage;
};

class CPCMMixer;
namespace transport
{
// The mixer as the indicator's engine; the latency offset is the output
// device's latency.
class MixerIndicatorEngine : public IIndicatorEngine
{
public:
    explicit MixerIndicatorEngine(CPCMMixer& mixer) : m_mixer(mixer) {}
    bool IsPlaying() override;
    double GetMillisecondsPlayedSoFar() override;
    bool InLoopPlaybackMode() override;
    double GetLoopStart() override;
    double GetLoopEnd() override;
    double GetOutputLatencyOffset() override;
    void SetPlaybackIndicatorTime(double ms) override;
    TempoMap& GetTempoMap() override;

private:
    CPCMMixer& m_mixer;
};
} // namespace transport
