// The automation lanes of a track in the project file: one "ALnI" record per
// lane, read back through the bounded record reader, and the layout of the
// lanes of tracks whose first lane is drawn in the body.
#include "AutomationLaneRecord.h"
#include "CTrack.h"
#include "IAutomationLane.h"
#include "IAutomationLaneControls.h"

#include "fileutil/CRIFF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

namespace
{
// Lane counts a project file can ask for: ids stay below 100000.
constexpr int kMaxStoredLanes = 99999;
}

bool CTrack::SaveAutomationLanes(int count, CRIFF* riff) const
{
    if (riff == nullptr)
        return false;
    for (int i = 0; i < count; ++i)
    {
        TAutomationLaneRecord record;
        record.position = i;
        if (IAutomationLane* lane = GetAutomationLane(i))
        {
            const TAutomationTarget target = lane->GetTarget();
            record.type = target.type;
            record.effectIndex = CurrentEffectIndexOf(lane);
            record.parameter = target.parameter;
            record.armed = lane->IsArmed();
            auto* controls = dynamic_cast<const IAutomationLaneControls*>(lane);
            const std::int32_t effectID = controls != nullptr ? controls->GetEffectID() : -1;
            record.hasEffectId = effectID >= 0;
            record.effectId = record.hasEffectId ? effectID : 0;
        }
        else
        {
            record.type = GetDefaultAutomationType();
            record.effectIndex = GetDefaultAutomationEffect();
            record.parameter = GetDefaultAutomationParameter();
        }
        BYTE block[kLaneRecordSize];
        record.Encode(block);
        if (riff->WriteSubChunk(kLaneRecordChunkID, block, kLaneRecordSize) == 0)
            return false;
    }
    return true;
}

int CTrack::LoadAutomationLanes(int count, CRIFF* riff, const TLaneEffectMap* effectMap)
{
    if (riff == nullptr)
        return 0;
    if (count > kMaxStoredLanes)
        count = kMaxStoredLanes;
    // Lanes made while reading do not decide whether the lanes are shown; the layout does.
    const bool shownBefore = automationShown;
    int applied = 0;
    for (int i = 0; i < count; ++i)
    {
        if (riff->SeekToChunk(kLaneRecordChunkID, 0, 0) == 0)
            continue;
        _subChunk current{};
        riff->GetCurrentChunkInfo(nullptr, &current);
        if (current.chunkID != kLaneRecordChunkID || current.chunkSize != static_cast<DWORD>(kLaneRecordSize))
        {
            riff->SeekToNextChunk();
            continue;
        }
        BYTE block[kLaneRecordSize] = {};
        const int got = riff->ReadCurrentSubChunk(block, kLaneRecordSize);
        if (got < kLaneRecordSize)
        {
            riff->SeekToNextChunk();
            continue;
        }
        const TAutomationLaneRecord record = TAutomationLaneRecord::Decode(block, got);
        std::int32_t effectIndex =
            record.hasEffectId ? GetEffectIndexByID(record.effectId) : MapStoredEffectIndex(record, effectMap);

        IAutomationLane* lane = GetAutomationLane(i);
        if (lane == nullptr)
            lane = CreateAutomationLane(GetAutomationLaneCount() - 1, true, false, false, 0, 0, -1);
        if (lane == nullptr)
        {
            riff->SeekToNextChunk();
            continue;
        }
        IAutomationLaneControls* controls = LaneControls(lane);
        if (!record.armed && lane->IsArmed() && controls != nullptr && controls->IsWriting())
            controls->CancelWriting();
        lane->SetArmed(record.armed);

        TAutomationTarget target{record.type, effectIndex, record.parameter};
        if (effectIndex < 0)
            target = GetDefaultAutomationTarget();
        lane->SetTarget(target);
        lane->AttachEnvelope(GetAutomationEnvelope(target, false));
        if (controls != nullptr)
            controls->SetEffect(GetAutomatedEffect(target.type, target.effectIndex),
                                GetTargetEffectID(target.type, target.effectIndex));
        ++applied;
        riff->SeekToNextChunk();
    }
    automationShown = shownBefore;
    return applied;
}

void CTrack::LoadAutomationLanesAndLayout(int count, CRIFF* riff, int trackHeight, int lanesHeight,
                                          const TLaneEffectMap* effectMap)
{
    if (count > 0)
        LoadAutomationLanes(count, riff, effectMap);
    if (!AutomationInBody())
        return;
    const int held = GetAutomationLaneCount();
    if (held > 0)
        for (int i = 1; i < held; ++i)
            if (IAutomationLane* lane = automationLanes[static_cast<std::size_t>(i)])
                if (juce::Component* view = lane->GetHeaderView())
                {
                    view->setSize(view->getWidth(), lanesHeight / held);
                    lane->SetHeight(lanesHeight / held);
                }
    const int total = trackHeight + lanesHeight;
    automationShare = total != 0 ? static_cast<double>(lanesHeight) / total : 0.0;
    if (automationShare == 0.0 || (trackHeight == 0 && lanesHeight == 0))
        automationShare = 0.5;
    if (held - 1 > 1)
        automationShown = true;
    ResizeInArrangement(trackHeight, false);
}
