// Record modes and the track's side of a recording pass: the record lane of a
// loop recording, takes moved into free lanes, what a take mutes, and what the
// end of a pass unmutes, keeps muted or cuts away.
#include "CLane.h"
#include "CTrack.h"
#include "ITrackClip.h"
#include "TrackServices.h"

#include "UndoSets.h"
#include "menus/VyoPopupMenu.h"
#include "valuecontrols/CSelectedItemsUndo.h"
#include "text/GuiTextHelpers.h"

#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoMgr.h"
#include "utilities/CUndoSetFreezer.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
constexpr double kLargest = std::numeric_limits<double>::max();

double Adjusted(double realTime)
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr ? mixer->GetTempoMap()->GetTempoAdjustedTime(realTime) : realTime;
}

bool Contains(const std::vector<ITrackClip*>& list, ITrackClip* clip)
{
    return std::find(list.begin(), list.end(), clip) != list.end();
}

const char* RecordModeKey(int mode)
{
    if (mode == kRecordTakes)
        return "MENUC_Track_Rec_Mode_Takes";
    if (mode == kRecordOverdub)
        return "MENUC_Track_Rec_Mode_Overdub";
    return "MENUC_Track_Rec_Mode_Replace";
}
}

bool SetRecordModeForSelectedTracks(int commandID)
{
    if (commandID < 14059 || commandID > 14061)
        return false;
    const int mode = commandID - 14059;
    static const char* const keys[] = {"UNDO_TrackRecModeTakes", "UNDO_TrackRecModeOverdub",
                                       "UNDO_TrackRecModeReplace"};
    CUndoMgr& undo = TrackUndoManager();
    char name[512] = {};
    MyLoadString(keys[mode], name, sizeof name);
    CUndoSetFreezer freezer(&undo, name);
    ISelectionUndoProject* selection = GetSelectionUndoProject();
    if (selection == nullptr)
        return true;
    CSelectedItemsUndo record(CSelectedItemsUndo::kSelectedTracks, selection);
    undo.AddUndoNode(record);
    for (std::int32_t id : selection->GetSelectedTrackIds())
    {
        CTrack* track = CTrack::FindByTrackID(static_cast<std::uint32_t>(id));
        if (track == nullptr || track->GetKind() >= kTrackVideo || track->GetRecordMode() == mode)
            continue;
        track->SnapshotState();
        track->SetRecordMode(mode);
        track->AddStateUndo(true, "UNDO_TrackRecMode", 0);
    }
    return true;
}

void CTrack::BuildRecordModeMenu(VyoPopupMenu& menu)
{
    for (int mode = 0; mode < 3; ++mode)
        menu.AddCommandItem(14059 + mode, LoadLocalStringNoMnemonic(RecordModeKey(mode)), {});
}

void CTrack::GetRecordModeName(char* out, int size) const
{
    if (out == nullptr || size <= 0)
        return;
    const juce::String text = LoadLocalStringNoMnemonic(RecordModeKey(recordMode));
    std::snprintf(out, static_cast<std::size_t>(size), "%s", text.toRawUTF8());
}

int CTrack::ChooseRecordLane() const
{
    const int count = GetLaneCount();
    if (count == 0)
        return -1;
    double start = 0.0;
    double end = kLargest;
    if (ITrackProjectServices* project = Tracks().projectServices)
    {
        double punchStart = 0.0;
        double punchEnd = 0.0;
        double loopStart = 0.0;
        double loopEnd = 0.0;
        const bool punch = project->GetPunchRegion(punchStart, punchEnd);
        const bool loop = project->GetLoopRecording(loopStart, loopEnd);
        if (punch)
        {
            start = punchStart;
            end = punchEnd;
        }
        if (loop)
        {
            start = std::max(start, loopStart);
            if (end < 0 || end >= loopEnd)
                end = loopEnd;
        }
    }
    start = Adjusted(start);
    if (end != kLargest)
        end = Adjusted(end);

    int lowest = 0;
    if (Tracks().projectServices != nullptr && Tracks().projectServices->GetCaretTrack() == this)
        lowest = std::max(0, Tracks().projectServices->GetCaretLane());
    if (lowest > count - 1)
        return count - 1;

    int lastFree = -1;
    for (int i = count - 1; i >= lowest; --i)
    {
        const CLane* lane = GetLane(i);
        bool occupied = false;
        for (int c = 0; c < lane->NumClips() && !occupied; ++c)
        {
            const ITrackClip* clip = lane->ClipAt(c);
            const double s = clip->GetAdjustedStart();
            const double e = clip->GetAdjustedEnd();
            occupied = (e > start && e < end) || (s > start && s < end) || (s < start && e > end);
        }
        if (occupied)
            break;
        lastFree = i;
    }
    return lastFree >= 0 ? lastFree : count - 1;
}

void CTrack::AddRecordedClip(ITrackClip* clip)
{
    if (clip == nullptr)
        return;
    recordedClips.push_back(clip);
    if (mutedForRecording != nullptr && !Contains(*mutedForRecording, clip))
        mutedForRecording->push_back(clip);
}

void CTrack::ApplyRecordMode(ITrackClip* clip, int phase, int /*unused*/, std::int64_t punchIn, std::int64_t punchOut,
                             bool firstPass, bool useLanes, double /*recordStart*/)
{
    if (phase == 0)
        recordPassActive = true;
    else if (!recordPassActive)
        return;
    double h = punchIn >= 0 ? Adjusted(static_cast<double>(punchIn)) : -1.0;
    double l = punchOut >= 0 ? Adjusted(static_cast<double>(punchOut)) : kLargest;

    if (clip != nullptr && phase == 1 && clip->GetAdjustedStart() == clip->GetAdjustedEnd())
        return;

    // Take placement: a take that collides in its candidate lanes moves to a free one.
    if (clip != nullptr && useLanes && (recordMode == kRecordTakes || recordMode == kRecordOverdub) &&
        GetLaneCount() > 0)
    {
        const std::int64_t takeStart = static_cast<std::int64_t>(clip->GetAdjustedStart()) + 1;
        const std::int64_t takeEnd = static_cast<std::int64_t>(clip->GetAdjustedEnd()) - 1;
        const int first = std::max(0, recordLane);
        const CLane* recordLaneObject = GetLane(recordLane);
        const int channel = recordLaneObject != nullptr ? recordLaneObject->midiChannel : 0;
        std::vector<bool> occupied(static_cast<std::size_t>(GetLaneCount()), false);
        bool anyOccupied = false;
        for (int i = first; i < GetLaneCount(); ++i)
        {
            const CLane* lane = GetLane(i);
            for (int c = 0; c < lane->NumClips(); ++c)
            {
                const ITrackClip* other = lane->ClipAt(c);
                if (other == clip)
                    continue;
                const std::int64_t s = static_cast<std::int64_t>(other->GetAdjustedStart()) + 1;
                const std::int64_t e = static_cast<std::int64_t>(other->GetAdjustedEnd()) - 1;
                if (s <= takeEnd && e >= takeStart)
                {
                    occupied[static_cast<std::size_t>(i)] = true;
                    anyOccupied = true;
                }
            }
        }
        if (anyOccupied)
        {
            int chosen = -1;
            for (int i = first; i < GetLaneCount() && chosen < 0; ++i)
                if (!occupied[static_cast<std::size_t>(i)] && (channel == -1 || GetLane(i)->midiChannel == channel))
                    chosen = i;
            if (chosen < 0)
            {
                const bool createColumn =
                    Tracks().projectServices != nullptr && Tracks().projectServices->CreatesPerformanceColumns();
                CLane* created = InsertLane(true, true, -1, true, -1, true, createColumn);
                chosen = GetLaneCount() - 1;
                created->midiChannel = channel;
            }
            CLane* target = GetLane(chosen);
            if (!target->HoldsClip(clip))
            {
                if (juce::Component* view = clip->GetView())
                    view->setTopLeftPosition(view->getX(), target->top);
                RemoveFromLane(clip);
                AddToLane(clip, chosen);
                recordLane = chosen;
            }
        }
    }

    if (phase == 0)
    {
        mutedForRecording = std::make_unique<std::vector<ITrackClip*>>();
        recordedClips.clear();
    }

    const bool takes = recordMode == kRecordTakes;
    const bool replace = recordMode == kRecordReplace;
    if (!takes && !replace)
    {
        if (phase == 2)
        {
            recordedClips.clear();
            if (mutedForRecording != nullptr)
                for (ITrackClip* c : *mutedForRecording)
                    if (c->GetTrack() != nullptr)
                        c->SetMuted(false, true, true);
            mutedForRecording.reset();
        }
        return;
    }
    ITrackProjectServices* project = Tracks().projectServices;
    auto inRecordLane = [&](ITrackClip* c) {
        const CLane* lane = GetLane(recordLane);
        return lane != nullptr ? lane->HoldsClip(c) : GetLaneCount() == 0;
    };
    auto remember = [&](ITrackClip* c, bool wasMuted) {
        if (!wasMuted && mutedForRecording != nullptr && !Contains(*mutedForRecording, c))
            mutedForRecording->push_back(c);
    };

    if (phase == 0)
    {
        auto takesPart = [&](ITrackClip* c) { return c != clip && (!replace || inRecordLane(c)); };
        if (h >= 0 || punchOut >= 0)
        {
            const std::vector<ITrackClip*> snapshot = clips;
            for (ITrackClip* c : snapshot)
            {
                if (!takesPart(c) || project == nullptr)
                    continue;
                ITrackClip* after = c;
                if (h >= 0 && c->GetAdjustedStart() < h - 2 && c->GetAdjustedEnd() > h + 2)
                    if (ITrackClip* part = project->SplitClipAt(c, h))
                        after = part;
                if (punchOut >= 0 && after->GetAdjustedStart() < l - 2 && after->GetAdjustedEnd() > l + 2)
                    project->SplitClipAt(after, l);
            }
        }
        const std::vector<ITrackClip*> snapshot = clips;
        for (ITrackClip* c : snapshot)
        {
            if (!takesPart(c))
                continue;
            const bool wasMuted = c->IsMuted();
            if (h < 0)
            {
                c->SetMuted(true, true, true);
                remember(c, wasMuted);
                continue;
            }
            if (c->GetAdjustedEnd() < h + 6 || (punchOut >= 0 && c->GetAdjustedStart() > l - 6))
                continue;
            if (firstPass && punchOut >= 0 && c->GetAdjustedStart() < h - 3 && c->GetAdjustedEnd() > l + 6)
            {
                ITrackClip* middle = project != nullptr ? project->SplitClipAt(c, h) : nullptr;
                if (middle == nullptr)
                    continue;
                project->SplitClipAt(middle, l);
                middle->SetMuted(true, true, true);
                remember(middle, wasMuted);
                continue;
            }
            if (wasMuted)
                continue;
            c->SetMuted(true, true, true);
            remember(c, false);
        }
        return;
    }
    if (phase == 1)
        return;

    // Phase 2: the pass ends.
    if (replace && !recordedClips.empty() && project != nullptr)
    {
        double o = kLargest;
        double m = -kLargest;
        for (ITrackClip* r : recordedClips)
        {
            o = std::min(o, r->GetAdjustedStart());
            m = std::max(m, r->GetAdjustedEnd());
        }
        std::vector<ITrackClip*> candidates;
        for (ITrackClip* c : clips)
        {
            if (Contains(recordedClips, c) || !inRecordLane(c))
                continue;
            const double s = c->GetAdjustedStart();
            const double e = c->GetAdjustedEnd();
            if ((s >= o && s <= m) || (e >= o && e <= m) || (s < o && e > m))
                candidates.push_back(c);
        }
        for (ITrackClip* r : recordedClips)
        {
            candidates.push_back(r);
            if (mutedForRecording != nullptr && !Contains(*mutedForRecording, r))
                mutedForRecording->push_back(r);
        }
        // Claimed parts of o..m, newest clip first.
        std::vector<std::pair<double, double>> claimed;
        for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
        {
            ITrackClip* c = *it;
            const double s = c->GetAdjustedStart();
            const double e = c->GetAdjustedEnd();
            std::vector<std::pair<double, double>> cuts;
            for (const auto& [a, b] : claimed)
                if (a < e && b > s)
                    cuts.push_back({std::max(a, s), std::min(b, e)});
            std::sort(cuts.begin(), cuts.end());
            const bool inWindow = s >= o - 2 && e <= m + 2;
            double covered = 0.0;
            for (const auto& [a, b] : cuts)
                covered += b - a;
            const bool wasListed = mutedForRecording != nullptr && Contains(*mutedForRecording, c);
            std::vector<ITrackClip*> kept;
            if (!cuts.empty() && inWindow && covered >= (e - s) - 2 * 2)
            {
                project->RemoveClip(c);
            }
            else if (!cuts.empty())
            {
                ITrackClip* rest = c;
                for (const auto& [a, b] : cuts)
                {
                    if (rest == nullptr)
                        break;
                    ITrackClip* piece = rest;
                    if (a > rest->GetAdjustedStart() + 2)
                    {
                        kept.push_back(rest);
                        piece = project->SplitClipAt(rest, a);
                        if (piece == nullptr)
                        {
                            rest = nullptr;
                            break;
                        }
                    }
                    ITrackClip* after = nullptr;
                    if (b < piece->GetAdjustedEnd() - 2)
                        after = project->SplitClipAt(piece, b);
                    project->RemoveClip(piece);
                    rest = after;
                }
                if (rest != nullptr)
                    kept.push_back(rest);
            }
            else
            {
                kept.push_back(c);
            }
            if (wasListed && mutedForRecording != nullptr)
            {
                auto& list = *mutedForRecording;
                list.erase(std::remove(list.begin(), list.end(), c), list.end());
                for (ITrackClip* k : kept)
                    if (!Contains(list, k))
                        list.push_back(k);
            }
            claimed.push_back({std::max(s, o), std::min(e, m)});
        }
    }
    else if (takes && mutedForRecording != nullptr && !recordedClips.empty())
    {
        if (firstPass)
        {
            h = recordedClips.back()->GetAdjustedStart();
            l = recordedClips.back()->GetAdjustedEnd();
        }
        auto& list = *mutedForRecording;
        std::vector<ITrackClip*> keepMuted;
        for (ITrackClip* c : list)
        {
            if (Contains(recordedClips, c))
                continue;
            const double s = c->GetAdjustedStart();
            const double e = c->GetAdjustedEnd();
            bool stays = s >= h && e > h && e < l;
            if (firstPass)
                stays = stays || (s >= h && s <= l) || (e > h && e < l);
            if (stays)
                keepMuted.push_back(c);
        }
        for (std::size_t i = 0; i + 1 < recordedClips.size(); ++i)
            keepMuted.push_back(recordedClips[i]);
        list.erase(std::remove_if(list.begin(), list.end(), [&](ITrackClip* c) { return Contains(keepMuted, c); }),
                   list.end());
    }
    recordedClips.clear();
    if (mutedForRecording != nullptr)
        for (ITrackClip* c : *mutedForRecording)
            if (c->GetTrack() != nullptr)
                c->SetMuted(false, true, true);
    mutedForRecording.reset();
}

bool ParseInputChannelPair(const char* name, std::string& first, std::string& second)
{
    if (name == nullptr)
        return false;
    const std::size_t length = std::strlen(name);
    // The next run of digits from position i whose value lies in 1..64;
    // lastAllowed: whether the run may reach the last character.
    auto findRun = [&](std::size_t i, bool lastAllowed, std::size_t& runEnd, std::string& number) {
        while (i < length)
        {
            if (!std::isdigit(static_cast<unsigned char>(name[i])))
            {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < length && std::isdigit(static_cast<unsigned char>(name[j])))
                ++j;
            const std::string run(name + i, j - i);
            const long value = run.size() <= 3 ? std::strtol(run.c_str(), nullptr, 10) : 0;
            if (value >= 1 && value <= 64 && (lastAllowed || j < length))
            {
                runEnd = j;
                number = run;
                return true;
            }
            i = j + 1;
        }
        return false;
    };
    std::size_t end = 0;
    std::string a;
    std::string b;
    if (!findRun(0, false, end, a))
        return false;
    std::size_t unused = 0;
    if (!findRun(end + 1, true, unused, b))
        return false;
    first = a;
    second = b;
    return true;
}
