#include "TrackTestSupport.h"

#include "AutomationServices.h"
#include "CAutomationUndo.h"
#include "IAutomationLane.h"

#include "tonehub/tempo/CTrackEnvelope.h"
#include "tonehub/tempo/TempoEnvelope.h"
#include "tonehub/tempo/TempoMap.h"

#include <gtest/gtest.h>

#include <memory>

using namespace trackstest;

namespace
{
// Records every automation undo it is asked to apply, and keeps one volume
// envelope for the point edits.
class RecordingTrack : public PlainTrack
{
public:
    RecordingTrack() : volume(0.0, 2.0, 1.0) {}

    struct Call
    {
        int kind;
        double first;
        double second;
    };
    bool ApplyAutomationUndo(int kind, const TEnvPointInfo& record, const TEnvPointInfo& other) override
    {
        if (recordOnly)
        {
            calls.push_back({kind, record.point != nullptr ? record.point->Value : -1,
                             other.point != nullptr ? other.point->Value : -1});
            return true;
        }
        return PlainTrack::ApplyAutomationUndo(kind, record, other);
    }
    CTrackEnvelope* GetAutomationEnvelope(const TAutomationTarget& target, bool) override
    {
        return target.type == kAutoVolume ? &volume : nullptr;
    }

    bool recordOnly = true;
    std::vector<Call> calls;
    CTrackEnvelope volume;
};

TEnvPointInfo Info(const CTrack& track, double value)
{
    TEnvPointInfo info;
    info.ownerTrackID = track.GetTrackID();
    CTrackEnvelopePoint point;
    point.Time = 100;
    point.Value = value;
    info.SetPoint(&point);
    return info;
}

std::vector<double> Values(const CTrackEnvelope& envelope)
{
    std::vector<double> values;
    for (int i = 0; i < envelope.GetNumPoints(); ++i)
        values.push_back(envelope.GetPointAtIndex(i)->Value);
    return values;
}

CTrackEnvelopePoint Point(double time, double value)
{
    CTrackEnvelopePoint point;
    point.Time = time;
    point.Value = value;
    return point;
}
}

TEST(AutomationUndo, InverseTable)
{
    const int inverse[12] = {1, 0, 2, 3, 4, 6, 5, 8, 7, 9, 10, 11};
    for (int op = 0; op < 12; ++op)
        EXPECT_EQ(CAutomationUndo::InverseOperation(op), inverse[op]) << op;
}

TEST(AutomationUndo, UndoAppliesTheInverseInStoredOrderRedoSwaps)
{
    RecordingTrack track;
    struct Case
    {
        int op;
        int undoKind;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 0}, Case{2, 2}, Case{5, 6}, Case{7, 8}, Case{3, 3}})
    {
        track.calls.clear();
        CAutomationUndo record(c.op, Info(track, 0.25), Info(track, 0.75));
        record.Apply(false);
        record.Apply(true);
        ASSERT_EQ(track.calls.size(), 2u);
        EXPECT_EQ(track.calls[0].kind, c.undoKind) << c.op;
        EXPECT_EQ(track.calls[0].first, 0.25);
        EXPECT_EQ(track.calls[0].second, 0.75);
        EXPECT_EQ(track.calls[1].kind, c.op);
        EXPECT_EQ(track.calls[1].first, 0.75);
        EXPECT_EQ(track.calls[1].second, 0.25);
    }
}

TEST(AutomationUndo, OneStateAppliesInBothDirectionsAndClonesOwnTheirPoints)
{
    RecordingTrack track;
    auto record = std::make_unique<CAutomationUndo>(2, Info(track, 0.5));
    std::unique_ptr<CUndoAtom> clone(record->Clone());
    record.reset();
    clone->Apply(false);
    clone->Apply(true);
    ASSERT_EQ(track.calls.size(), 2u);
    for (const auto& call : track.calls)
    {
        EXPECT_EQ(call.first, 0.5);
        EXPECT_EQ(call.second, 0.5);
    }
}

TEST(AutomationUndo, ARecordOfAGoneTrackAppliesNothing)
{
    auto track = std::make_unique<RecordingTrack>();
    CAutomationUndo record(0, Info(*track, 0.5));
    track.reset();
    record.Apply(false); // must not reach freed memory
    SUCCEED();
}

TEST(AutomationUndo, LaneStateRecordsKeepOneStateForBothDirections)
{
    ScopedTrackEnvironment env;
    RecordingTrack track;
    TEnvPointInfo state;
    state.ownerTrackID = track.GetTrackID();
    state.type = kAutoEffect;
    state.effectIndex = 2;
    state.parameter = 7;
    state.laneID = 4;

    env.undo.NextUndoSet();
    EXPECT_FALSE(track.AddAutomationUndo(2, state)) << "a change needs two points";
    EXPECT_FALSE(track.AddAutomationUndo(4, state));
    ASSERT_TRUE(track.AddAutomationUndo(3, state));
    env.undo.Undo();
    env.undo.Redo();
    ASSERT_EQ(track.calls.size(), 2u) << "only the lane-state record was added";
    for (const auto& call : track.calls)
        EXPECT_EQ(call.kind, 3);
}

TEST(AutomationEdits, PointEditsUndoAndRedoThroughTheUndoManager)
{
    ScopedTrackEnvironment env;
    RecordingTrack track;
    track.recordOnly = false;
    const TAutomationTarget volume{kAutoVolume, 0, 0};

    env.undo.NextUndoSet();
    CTrackEnvelopePoint p = Point(500, 1.5);
    ASSERT_GE(track.AddOrEditEnvelopePoint(p, volume), 0);
    const int pointsAfterInsert = track.volume.GetNumPoints();
    env.undo.NextUndoSet();
    CTrackEnvelopePoint changed = Point(500, 0.5);
    track.AddOrEditEnvelopePoint(changed, volume);
    ASSERT_NE(track.volume.GetEnvelopePointAtTime(500), nullptr);
    EXPECT_EQ(track.volume.GetEnvelopePointAtTime(500)->Value, 0.5);

    env.undo.Undo();
    ASSERT_NE(track.volume.GetEnvelopePointAtTime(500), nullptr);
    EXPECT_EQ(track.volume.GetEnvelopePointAtTime(500)->Value, 1.5);
    env.undo.Undo();
    EXPECT_EQ(track.volume.GetEnvelopePointAtTime(500), nullptr);
    env.undo.Redo();
    ASSERT_NE(track.volume.GetEnvelopePointAtTime(500), nullptr);
    EXPECT_EQ(track.volume.GetNumPoints(), pointsAfterInsert);
    env.undo.Redo();
    EXPECT_EQ(track.volume.GetEnvelopePointAtTime(500)->Value, 0.5);

    env.undo.NextUndoSet();
    const std::int32_t id = track.volume.GetEnvelopePointAtTime(500)->UniqueID;
    ASSERT_TRUE(track.RemoveEnvelopePointById(id, volume));
    EXPECT_EQ(track.volume.GetEnvelopePointAtTime(500), nullptr);
    env.undo.Undo();
    ASSERT_NE(track.volume.GetEnvelopePointAtTime(500), nullptr);
    EXPECT_TRUE(track.volume.HasBeenEdited());
}

TEST(AutomationEdits, ThePointAtTimeZeroIsResetNotRemoved)
{
    ScopedTrackEnvironment env;
    RecordingTrack track;
    track.recordOnly = false;
    const TAutomationTarget volume{kAutoVolume, 0, 0};
    CTrackEnvelopePoint zero = Point(0, 1.8);
    track.AddOrEditEnvelopePoint(zero, volume);
    CTrackEnvelopePoint* first = track.volume.GetEnvelopePointAtTime(0);
    ASSERT_NE(first, nullptr);
    const int count = track.volume.GetNumPoints();
    EXPECT_TRUE(track.RemoveEnvelopePointById(first->UniqueID, volume));
    ASSERT_NE(track.volume.GetEnvelopePointAtTime(0), nullptr);
    EXPECT_EQ(track.volume.GetEnvelopePointAtTime(0)->Value, 1.0);
    EXPECT_EQ(track.volume.GetNumPoints(), count);
    EXPECT_FALSE(track.RemoveEnvelopePointById(0, volume));
    EXPECT_FALSE(track.RemoveEnvelopePointById(424242, volume));
    EXPECT_FALSE(track.RemoveEnvelopePointById(1, {kAutoPan, 0, 0}));
}

TEST(AutomationEdits, RedundantPoints)
{
    struct Case
    {
        std::vector<double> values;
        std::vector<double> kept;
    };
    const Case cases[] = {
        {{0.5, 0.5, 0.5}, {0.5, 0.5}},                 // the middle of three equal goes
        {{0.2, 0.8, 0.2, 0.8, 0.2}, {0.2, 0.8, 0.2, 0.8, 0.2}}, // alternating: nothing
        {{0.5, 0.5, 0.5, 0.5, 0.9}, {0.5, 0.5, 0.9}},  // a plateau keeps its ends
        {{0.1, 0.5, 0.5}, {0.1, 0.5}},                 // a step at the end: the last point goes
        {{0.3, 0.3 + 1e-6, 0.3}, {0.3, 0.3}},          // within the tolerance
    };
    for (const Case& c : cases)
    {
        ScopedTrackEnvironment env;
        RecordingTrack track;
        track.recordOnly = false;
        track.volume.RemoveAll();
        for (std::size_t i = 0; i < c.values.size(); ++i)
        {
            CTrackEnvelopePoint p = Point(1000.0 * (i + 1), c.values[i]);
            track.volume.Insert(p);
        }
        track.RemoveRedundantPoints({kAutoVolume, 0, 0});
        std::vector<double> values = Values(track.volume);
        if (!values.empty() && track.volume.GetPointAtIndex(0)->Time == 0.0)
            values.erase(values.begin());
        EXPECT_EQ(values, c.kept);
    }
}

TEST(AutomationEdits, DirtyRangesMergeOnlyWhenTheyOverlap)
{
    PlainTrack track;
    track.AddDirtyRange(10, 20);
    track.AddDirtyRange(15, 30);
    ASSERT_EQ(track.GetDirtyRanges().size(), 1u);
    EXPECT_EQ(track.GetDirtyRanges()[0].start, 10);
    EXPECT_EQ(track.GetDirtyRanges()[0].end, 30);
    track.AddDirtyRange(30, 40); // touching stays apart
    EXPECT_EQ(track.GetDirtyRanges().size(), 2u);
    track.AddDirtyRange(50.4, 49.6); // rounded, an end before the start becomes the start
    ASSERT_EQ(track.GetDirtyRanges().size(), 3u);
    EXPECT_EQ(track.GetDirtyRanges()[2].start, 50);
    EXPECT_EQ(track.GetDirtyRanges()[2].end, 50);
    track.AddDirtyRange(5, 45); // swallows the first two
    EXPECT_EQ(track.GetDirtyRanges().size(), 2u);
}

TEST(AutomationEdits, MovesGoRightmostFirstWhenMovingRight)
{
    class MovingTrack : public RecordingTrack
    {
    public:
        std::vector<TAutomationTarget> GetAutomationTargets(bool) override { return {{kAutoVolume, 0, 0}}; }
    };
    MovingTrack track;
    std::vector<double> starts;
    track.SetAutomationMover([&](CTrack&, const TAutomationTarget&, CTrackEnvelope*, double start, double, double,
                                 bool) { starts.push_back(start); });
    track.AddDirtyRange(100, 200);
    track.AddDirtyRange(500, 600);
    track.CommitAutomationMove(50, false, false);
    EXPECT_EQ(starts, (std::vector<double>{500, 100}));
    EXPECT_TRUE(track.GetDirtyRanges().empty());
    starts.clear();
    track.AddDirtyRange(100, 200);
    track.AddDirtyRange(500, 600);
    track.CommitAutomationMove(-50, false, false);
    EXPECT_EQ(starts, (std::vector<double>{100, 500}));
}

namespace
{
// The project's selection and time grid as the track drives them, as a log.
class SelectionLog : public IAutomationServices
{
public:
    SelectionLog() { AutomationServices() = this; }
    ~SelectionLog() { AutomationServices() = nullptr; }
    bool GetCurrentTime(double&) const override { return false; }
    bool IsTransportRecording() const override { return false; }
    bool IsAutomationRecordingOn() const override { return false; }
    void RefreshDockPage(int) override {}
    void ReselectAutomationInRegion() override {}
    void UpdateSelectionOverlays() override { calls.push_back("overlays"); }
    bool GetPluginName(const GUID&, std::string&) const override { return false; }
    bool HasEffectMapping(CAudioEffect*) const override { return false; }
    void AddEffectMapping(CAudioEffect*, CTrack*) override {}
    std::vector<int> GetMappedParameters(CAudioEffect*) const override { return {}; }
    void ClearAutomationSelection() override { calls.push_back("clear"); }
    void MoveSelectedSpan(CTrack&, const TAutomationTarget& target, double start, double end,
                          double destination) override
    {
        calls.push_back("span " + std::to_string(target.type) + " " + std::to_string(static_cast<int>(start)) + "-" +
                        std::to_string(static_cast<int>(end)) + ">" + std::to_string(static_cast<int>(destination)));
    }
    void BeginTempoEdit() override { calls.push_back("begin"); }
    void SyncWithTempoMap() override { calls.push_back("sync"); }
    void EndTempoEdit() override { calls.push_back("end"); }
    void UpdateTempoMarker(std::uint32_t id) override { calls.push_back("marker " + std::to_string(id)); }

    std::vector<std::string> calls;
};

struct LaneFactoryScope
{
    LaneFactoryScope() { AutomationLaneFactory() = &factory; }
    ~LaneFactoryScope() { AutomationLaneFactory() = nullptr; }
    TestLaneFactory factory;
};
} // namespace

TEST(AutomationEdits, TheSelectionFollowsTheMovedRangesOnTheMovedLanes)
{
    class MovingTrack : public RecordingTrack
    {
    public:
        std::vector<TAutomationTarget> GetAutomationTargets(bool) override
        {
            return {{kAutoVolume, 0, 0}, {kAutoPan, 0, 0}};
        }
    };
    LaneFactoryScope lanes;
    SelectionLog log;
    MovingTrack track;
    track.CreateAutomationLane(0, false, false, true);
    track.CreateAutomationLane(1, false, false, true);
    ASSERT_EQ(track.GetAutomationLaneCount(), 2);
    track.GetAutomationLane(0)->SetTarget({kAutoVolume, 0, 0});
    track.GetAutomationLane(1)->SetTarget({kAutoPan, 0, 0});
    int moves = 0;
    track.SetAutomationMover([&](CTrack&, const TAutomationTarget&, CTrackEnvelope*, double, double, double, bool) {
        ++moves;
    });
    track.AddDirtyRange(100, 200);
    track.AddDirtyRange(500, 600);
    track.CommitAutomationMove(50, false, false);
    // The pan target has no envelope: nothing of it moves, its lane's selection stays.
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"span 0 500-600>550", "span 0 100-200>150", "overlays"}));

    // Moving left before time 0 lands at 0.
    log.calls.clear();
    track.MoveAutomationRange({100, 200}, -300, false, nullptr);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"span 0 100-200>0", "overlays"}));
    log.calls.clear();
    track.MoveAutomationRange({100, 200}, 0, false, nullptr);
    EXPECT_TRUE(log.calls.empty());
}

TEST(AutomationEdits, UndoingATempoPointBracketsTheTimeGridsTempoEdit)
{
    class TempoTrack : public RecordingTrack
    {
    public:
        CTrackEnvelope* GetAutomationEnvelope(const TAutomationTarget& target, bool) override
        {
            return target.type == kAutoVolume || target.type == kAutoTempo ? &volume : nullptr;
        }
    };
    SelectionLog log;
    TempoTrack track;
    track.recordOnly = false;
    CTrackEnvelopePoint point;
    point.Time = 500.0;
    point.Value = 0.5;
    point.UniqueID = 77;
    struct Case
    {
        int type;
        std::vector<std::string> calls;
    } cases[] = {
        {kAutoVolume, {"clear"}},
        {kAutoTempo, {"clear", "begin", "sync", "end"}},
        {kAutoPan, {"clear"}}, // no envelope: nothing else
    };
    for (const Case& c : cases)
    {
        log.calls.clear();
        TEnvPointInfo info;
        info.ownerTrackID = track.GetTrackID();
        info.type = c.type;
        info.SetPoint(&point);
        track.ApplyAutomationUndo(0, info, TEnvPointInfo());
        EXPECT_EQ(log.calls, c.calls) << c.type;
    }
}

TEST(AutomationEdits, RemovingAMarkersTempoPointUpdatesTheMarker)
{
    LaneFactoryScope lanes;
    SelectionLog log;
    RecordingTrack track;
    track.CreateAutomationLane(0, false, false, true);
    IAutomationLane* lane = track.GetAutomationLane(0);
    ASSERT_NE(lane, nullptr);
    lane->SetTarget({kAutoTempo, 0, 0});
    TempoMap map;
    TempoEnvelope tempo(&map);
    for (double time : {0.0, 1000.0, 2000.0})
    {
        CTempoTrackEnvelopePoint point;
        point.Time = time;
        point.Value = 0.5;
        point.IsMarkerPoint = time != 2000.0;
        point.MarkerID = static_cast<std::uint32_t>(time / 1000.0) + 10;
        tempo.InsertFromPtr(&point);
    }
    lane->AttachEnvelope(&tempo);
    struct Case
    {
        double time;
        std::vector<std::string> calls;
    } cases[] = {
        {1000.0, {"marker 11"}},
        {2000.0, {}}, // not a marker's point
        {0.0, {}},    // the first marker stays
    };
    for (const Case& c : cases)
    {
        log.calls.clear();
        track.AddLaneUndo(1, c.time, 0.5, c.time, 0.5, 0, false, 1);
        EXPECT_EQ(log.calls, c.calls) << c.time;
    }
    lane->AttachEnvelope(nullptr);
}
