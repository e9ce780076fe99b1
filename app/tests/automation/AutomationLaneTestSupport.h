// A track with volume, pan and mute envelopes whose lanes are the real
// automation lanes, for the lane, body, editing and painting tests.
#pragma once

#include "../tracks/TrackTestSupport.h"

#include "AutomationLaneBody.h"
#include "CAutomationLane.h"
#include "TAutomationSelection.h"

#include "utilities/CUndoMgr.h"

#include <memory>
#include <utility>
#include <vector>

namespace lanetest
{
using Points = std::vector<std::pair<double, double>>;

class LaneTrack : public trackstest::PlainTrack
{
public:
    LaneTrack() : PlainTrack(kTrackText, true), volume(0.0, 2.0, 1.0), pan(-1.0, 1.0, 0.0), mute(0.0, 1.0, 0.0)
    {
        mute.SetNumDiscreteValues(1);
    }
    CTrackEnvelope* GetVolumeEnvelope() override { return &volume; }
    CTrackEnvelope* GetPanEnvelope() override { return &pan; }
    CTrackEnvelope* GetAutomationEnvelope(const TAutomationTarget& t, bool) override
    {
        switch (t.type)
        {
        case kAutoVolume: return &volume;
        case kAutoPan: return &pan;
        case kAutoMute: return &mute;
        default: return nullptr;
        }
    }
    // As the track kinds do: the lane takes the target and its envelope.
    void SetAutomationLaneTarget(int laneIndex, const TAutomationTarget& target, bool, bool, bool) override
    {
        if (IAutomationLane* lane = GetAutomationLane(laneIndex))
        {
            lane->SetTarget(target);
            lane->AttachEnvelope(GetAutomationEnvelope(target, false));
        }
    }
    CTrackEnvelope volume;
    CTrackEnvelope pan;
    CTrackEnvelope mute;
};

inline Points PointsOf(const CTrackEnvelope& e)
{
    Points out;
    for (int i = 0; i < e.GetNumPoints(); ++i)
        out.emplace_back(e.GetPointAtIndex(i)->Time, e.GetPointAtIndex(i)->Value);
    return out;
}

// Keeps a picture of the test as a PNG image in the test output.
inline void SaveTestPicture(const juce::Image& image, const char* name)
{
    juce::File folder(PV_AUTOMATION_TEST_OUTPUT);
    folder.createDirectory();
    juce::FileOutputStream out(folder.getChildFile(juce::String(name) + ".png"));
    out.setPosition(0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream(image, out);
}

// One track in a track list with one real lane on its volume envelope; the
// body maps 10 ms to a pixel and is 100 pixels high.
class LaneFixture
{
public:
    LaneFixture()
    {
        CAutomationLaneFactory::Install();
        track = std::make_unique<LaneTrack>();
        environment.list.tracks.push_back(track.get());
        track->trackNumber = 0;
        lane = dynamic_cast<CAutomationLane*>(track->GetAutomationLane(0));
        if (lane != nullptr)
        {
            lane->SetEnvelope(&track->volume, kAutoVolume, *track);
            lane->SetHeight(100);
            Body().setSize(4000, 100);
            Body().SetZoomOverride(10);
        }
        AutomationSelection().Clear();
    }
    ~LaneFixture()
    {
        AutomationSelection().Clear();
        track.reset();
        AutomationLaneFactory() = nullptr;
    }
    CAutomationBody& Body() { return *lane->GetBody(); }
    void NewSet() { environment.undo.NextUndoSet(); }

    trackstest::ScopedTrackEnvironment environment;
    std::unique_ptr<LaneTrack> track;
    CAutomationLane* lane = nullptr;
};
} // namespace lanetest
