// Splitting an audio clip at the sounds its silences separate: one clip per
// region laid end to end on the same track, a ruler marker at each region.
#include "CAudioClip.h"
#include "ClipViewServices.h"
#include "CTrack.h"
#include "TrackServices.h"
#include "UndoSets.h"

#include "fileutil/Log.h"
#include "text/GuiUtilities.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/TrackDetection.h"
#include "tonehub/tempo/CEnvelope.h"
#include "tonehub/tempo/TempoMap.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr std::uint32_t kRegionMarkerColour = 0x80FFFF;

// Gives the point at an index another value (points change only through
// removal and insertion).
void SetPointValue(CEnvelope& envelope, int index, double value)
{
    CEnvelopePoint point = *envelope.GetPointAtIndex(index);
    envelope.RemoveByIndex(index, false);
    point.Value = value;
    envelope.Insert(point, true);
}

// The margin ramps of a piece's volume envelope: silent at the piece's
// edge, the envelope's own value margin milliseconds inside.
void RampMargins(CClip& piece, double margin, bool before, bool after)
{
    CEnvelope* volume = piece.GetEnvelope(0);
    if (volume == nullptr || volume->GetNumPoints() < 1)
        return;
    const double start = volume->GetEnvelopeStartMs();
    const double end = volume->GetEnvelopeEndMs();
    if (before)
    {
        const double value = volume->GetValueAtTimeOffset(start + margin);
        SetPointValue(*volume, 0, 0.0);
        volume->Insert(start + margin, value, 0, EnvLineLinear, 0.5, 0.5, true);
    }
    if (after)
    {
        const double value = volume->GetValueAtTimeOffset(end - margin);
        SetPointValue(*volume, volume->GetNumPoints() - 1, 0.0);
        volume->Insert(end - margin, value, 0, EnvLineLinear, 0.5, 0.5, true);
    }
}
}

int CAudioClip::SplitAtSoundRegions(int detect1, double minMinutes, int detect2, bool updateExisting, bool split,
                                    double marginSeconds)
{
    if (sound == nullptr)
        return 0;
    // The clip's part of the sound, in sound time.
    const double crop = std::trunc(GetVirtualTimeStart());
    const double rangeStart = sound->RealTimeToSoundTime(crop);
    double rangeEnd = sound->RealTimeToSoundTime(crop + GetLength());
    if (sound->GetLoopEnd() > 0.0)
        rangeEnd = std::min(rangeEnd, sound->GetLoopEnd());
    if (!(rangeEnd > rangeStart))
        return 0;

    std::vector<TrackInfo>* found = AutoCreateMarkersBasedOnSound(
        sound, static_cast<int>(rangeStart), static_cast<int>(rangeEnd), detect1, minMinutes, detect2);
    if (found == nullptr || found->empty())
        return 0;
    const std::vector<TrackInfo> regions = *found;
    // The detector answers in sound time; its fallback region is relative.
    bool relative = false;
    for (const TrackInfo& r : regions)
        relative = relative || r.startTime < rangeStart;

    IClipEditProject* project = ClipViews().project;
    CTrack* track = GetTrack();
    if (split && (project == nullptr || track == nullptr))
        split = false;
    if (split)
        NewUndoSet(TrackUndoManager(), "UNDO_SplitAtSounds");

    CPCMMixer* mixer = GetCurrentMixer();
    TempoMap* map = mixer != nullptr ? mixer->GetTempoMap() : nullptr;
    const double clipStart = GetAbsoluteOffset(false);
    const double margin = marginSeconds * 1000.0;
    const double rangeLength = rangeEnd - rangeStart;
    const int laneIndex = track != nullptr ? track->FindLaneIndex(GetLaneId()) : 0;
    double next = clipStart;
    int n = 0;
    for (const TrackInfo& region : regions)
    {
        ++n;
        double s = region.startTime - (relative ? 0.0 : rangeStart);
        double e = region.stopTime - (relative ? 0.0 : rangeStart);
        bool marginBefore = false;
        bool marginAfter = false;
        if (split && e - s >= minMinutes * 60000.0 && margin > 0.0)
        {
            if (s - margin >= 0.0)
            {
                s -= margin;
                marginBefore = true;
            }
            if (e + margin <= rangeLength)
            {
                e += margin;
                marginAfter = true;
            }
        }
        const double startOffset = sound->SoundTimeToRealTime(rangeStart + s) - crop;
        const double endOffset = sound->SoundTimeToRealTime(rangeStart + e) - crop;
        double time = clipStart + startOffset;
        if (!GetObeyTempoMap() && map != nullptr)
            time = map->GetRealTime(GetTempoAdjustedStart() + startOffset);
        if (split)
        {
            CClip* piece = Copy(startOffset, endOffset);
            if (piece == nullptr)
                continue;
            RampMargins(*piece, margin, marginBefore, marginAfter);
            time = next;
            if (!project->AddClipToTrack(*track, *piece, next, laneIndex))
            {
                DeleteMyObject(piece);
                continue;
            }
            next += piece->GetLength();
        }
        if (IClipMarkers* markers = ClipViews().markers)
        {
            char format[128] = {};
            LoadCheckedFormat("TMB_TrackStr", "d", "Track %d", format, sizeof(format));
            char name[160] = {};
            std::snprintf(name, sizeof(name), format, n);
            const int existing = markers->FindMarkerAt(time);
            if (existing < 0)
                markers->AddMarker(time, name, kRegionMarkerColour);
            else if (updateExisting)
                markers->TouchMarker(existing);
        }
    }
    if (split)
        project->RemoveClip(*this);
    LogFmtA("CAudioClip::SplitAtSoundRegions: %d regions", n);
    return n;
}
