// A recording pass's change records handed to the real track as undo entries:
// one undo step takes the envelope back, redo brings the pass again.
#include "../tracks/TrackTestSupport.h"

#include "CAutomationLaneRecorder.h"
#include "LaneChangeUndo.h"

#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

namespace
{
using Points = std::vector<std::pair<double, double>>;

class VolumeTrack : public trackstest::PlainTrack
{
public:
    VolumeTrack() : PlainTrack(kTrackText, true), volume(0.0, 2.0, 1.0)
    {
        volume.Insert(4000.0, 1.0, TrackEnvLineLinear, 0.5, 0.5, -1);
    }
    CTrackEnvelope* GetAutomationEnvelope(const TAutomationTarget& t, bool) override
    {
        return t.type == kAutoVolume ? &volume : nullptr;
    }
    Points Now() const
    {
        Points out;
        for (int i = 0; i < volume.GetNumPoints(); ++i)
            out.emplace_back(volume.GetPointAtIndex(i)->Time, volume.GetPointAtIndex(i)->Value);
        return out;
    }
    CTrackEnvelope volume;
};

// The lane side of a pass over the track's first lane.
class TrackLaneHost : public IAutomationRecordingHost
{
public:
    explicit TrackLaneHost(VolumeTrack& t) : track(t) {}
    CTrackEnvelope* GetEnvelope() override { return &track.volume; }
    bool HasBody() const override { return true; }
    bool HasTrack() const override { return true; }
    bool GetControlValue(double& value) override
    {
        value = 1.5;
        return true;
    }
    double GetLeadInRemaining() override { return 0.0; }
    void SetBodyRecording(bool) override {}
    void RepaintBody() override {}
    void RepaintSameTargetLanes() override {}
    void UpdateLockButton() override {}
    void FlushChangeRecords(std::vector<TEnvPointChange>& records) override
    {
        FlushLaneChangeRecords(track, *track.GetAutomationLane(0), records);
    }
    VolumeTrack& track;
};
} // namespace

TEST(LaneChangeUndo, OnePassIsOneUndoStep)
{
    trackstest::ScopedTrackEnvironment environment;
    trackstest::TestLaneFactory factory;
    AutomationLaneFactory() = &factory;
    VolumeTrack track;
    AutomationLaneFactory() = nullptr;
    ASSERT_NE(track.GetAutomationLane(0), nullptr);
    const Points original = track.Now();

    TrackLaneHost host(track);
    CAutomationLaneRecorder recorder(host);
    environment.undo.NextUndoSet();
    recorder.BeginRecordingPass(0.0, kAutoRecordOverwrite);
    for (double t = 500.0; t <= 1500.0; t += 250.0)
        recorder.OnSliderMoveDuringRecording(0.5 + t / 2000.0, t);
    recorder.FinishRecordingPass(2000.0);
    const Points recorded = track.Now();
    ASSERT_NE(recorded, original);
    EXPECT_GT(environment.undo.NumUndoNodes(), 3);

    environment.undo.Undo();
    EXPECT_EQ(track.Now(), original);
    environment.undo.Redo();
    EXPECT_EQ(track.Now(), recorded);
}
