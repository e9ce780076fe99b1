// What a track asks of one of its automation lanes. The automation subsystem's
// lane (header and body views over an engine envelope) implements it and its
// factory makes lanes for a track.
#pragma once

#include "TrackTypes.h"

#include <cstdint>

namespace juce
{
class Component;
}
class CTrack;
class CTrackEnvelope;

class IAutomationLane
{
public:
    virtual ~IAutomationLane() = default;

    virtual std::int32_t GetLaneID() const = 0;
    virtual void SetLaneID(std::int32_t id) = 0;
    virtual TAutomationTarget GetTarget() const = 0;
    virtual void SetTarget(const TAutomationTarget& target) = 0;
    virtual bool IsArmed() const = 0;
    virtual void SetArmed(bool armed) = 0;

    // Views (none before the track's views are built).
    virtual juce::Component* GetHeaderView() = 0;
    virtual juce::Component* GetBodyView() = 0;
    // The header view's height, else the body's, else 0.
    virtual int GetHeight() const = 0;
    virtual void SetHeight(int height) = 0;

    virtual CTrackEnvelope* GetEnvelope() const = 0;
    // Shows the envelope in the body (none lets go of it).
    virtual void AttachEnvelope(CTrackEnvelope* envelope) = 0;

    // Transport: a pass starts at t (ms) with the project's record mode;
    // FinishSliderEdit writes and thins what was recorded.
    virtual void StartPass(double timeMs, int recordMode) = 0;
    virtual void FinishSliderEdit(double timeMs) = 0;
    virtual void EnableArmButton(bool enable) = 0;
    // The effect an armed lane records, with its unique id (0 for none).
    virtual void SetRecordedEffect(void* effect, std::int32_t effectUniqueID) = 0;
    // Clip-drag preview: the span shifted by offset (never before 0); a
    // negative start clears it.
    virtual void SetHighlightedSpan(double start, double end, double offset) = 0;
    virtual void Invalidate() = 0;
    virtual void RefreshViews() = 0;
};

// Makes the lanes of a track.
class IAutomationLaneFactory
{
public:
    virtual IAutomationLane* CreateLane(CTrack& track, std::int32_t laneID, bool withControls) = 0;

protected:
    ~IAutomationLaneFactory() = default;
};
