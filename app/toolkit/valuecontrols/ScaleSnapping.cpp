#include "valuecontrols/ScaleSnapping.h"

#include "tonehub/midi/MidiScales.h"
#include "tonehub/tempo/TempoMap.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kLowestPitch = 0;
constexpr int kHighestPitch = 127;

bool HasNoScale(_pal_Scales scale) { return scale == palScaleChromatic || scale == palScaleDrums; }

// First scale pitch within 0-127 strictly above (step 1) or below (step -1)
// pitch; -1 when there is none.
int ScalePitchBeyond(int pitch, int step, _pal_Scales scale, int root)
{
    for (int p = pitch + step;; p += step)
    {
        if ((step > 0 && p > kHighestPitch) || (step < 0 && p < kLowestPitch))
            return -1;
        if (p >= kLowestPitch && p <= kHighestPitch && NoteInScale(p, scale, root))
            return p;
    }
}

// The nearer of the two neighbours; tie answers upper when takeUpperOnTie.
int NearerNeighbour(int pitch, _pal_Scales scale, int root, bool takeUpperOnTie)
{
    const int up = ScalePitchBeyond(pitch, 1, scale, root);
    const int down = ScalePitchBeyond(pitch, -1, scale, root);
    if (up < 0)
        return down < 0 ? pitch : down;
    if (down < 0)
        return up;
    const int du = up - pitch, dd = pitch - down;
    if (du != dd)
        return du < dd ? up : down;
    return takeUpperOnTie ? up : down;
}

int ClampPitch(int pitch) { return std::clamp(pitch, kLowestPitch, kHighestPitch); }
} // namespace

int NearestNoteInScale(_pal_Scales scale, int root, const TMidiSndNoteData& note, int direction, bool preferLower)
{
    const int pitch = note.noteValue;
    if (HasNoScale(scale) || NoteInScale(pitch, scale, root))
        return pitch;
    if (direction != 0)
    {
        const int wanted = ScalePitchBeyond(pitch, direction < 0 ? -1 : 1, scale, root);
        if (wanted >= 0)
            return wanted;
        const int other = ScalePitchBeyond(pitch, direction < 0 ? 1 : -1, scale, root);
        return other >= 0 ? other : pitch;
    }
    const bool lowerOnTie = note.start >= 0.0 && preferLower;
    return NearerNeighbour(pitch, scale, root, !lowerOnTie);
}

std::vector<TMidiSndNoteData> TransposeNotesInScale(const IScaleSnapClip& clip,
                                                    const std::vector<TMidiSndNoteData>& notes, int steps)
{
    std::vector<TMidiSndNoteData> out;
    if (notes.empty())
        return out;
    out.reserve(notes.size());
    for (size_t i = 0; i < notes.size(); ++i)
    {
        TMidiSndNoteData n = notes[i];
        const _pal_Scales scale = clip.GetScaleSnapScale();
        const int root = clip.GetScaleSnapKeyRoot();
        if (!HasNoScale(scale) && !NoteInScale(n.noteValue, scale, root))
        {
            const bool upperOnTie = i == 0 || n.start < 0.0;
            n.noteValue = NearerNeighbour(n.noteValue, scale, root, upperOnTie);
        }
        out.push_back(n);
    }
    if (steps == 0)
        return out;

    const _pal_Scales scale = clip.GetScaleSnapScale();
    const int root = clip.GetScaleSnapKeyRoot();
    TMidiSndNoteData raised = out.front();
    const int first = raised.noteValue;
    raised.noteValue = first + steps;
    const int target = NearestNoteInScale(scale, root, raised, steps, false);
    int degrees = 0;
    for (int p = std::min(first, target) + 1; p <= std::max(first, target); ++p)
        if (NoteInScale(p, scale, root))
            ++degrees;
    const int count = target < first ? -degrees : degrees;
    if (count == 0)
        return out;

    const int dir = count < 0 ? -1 : 1;
    for (TMidiSndNoteData& n : out)
    {
        const int x = n.noteValue - root + 3;
        int octave = static_cast<int>(std::floor(x / 12.0));
        int pos = x - 12 * octave;
        int passed = 0;
        while (passed < std::abs(count))
        {
            pos += dir;
            if (pos > 11)
            {
                pos = 0;
                ++octave;
            }
            else if (pos < 0)
            {
                pos = 11;
                --octave;
            }
            if (IsValidScaleRelativeNote(pos, scale))
                ++passed;
        }
        n.noteValue = ClampPitch(pos + 12 * octave + root - 3);
    }
    return out;
}

int SnapNotesToKey(IScaleSnapClip& clip, TempoMap* tempoMap)
{
    const double origin = clip.GetScaleSnapOrigin();
    _pal_Scales scale = clip.GetScaleSnapScale();
    int root = clip.GetScaleSnapKeyRoot();
    int changed = 0;
    const int count = clip.GetScaleSnapNoteCount();
    for (int i = 0; i < count; ++i)
    {
        TMidiSndNoteData note = clip.GetScaleSnapNote(i);
        if (tempoMap)
        {
            TempoEvent key{};
            if (tempoMap->GetPreviousMarkerBeforeTime(std::max(origin + note.start, 1.0), key, KeyChange) >= 0)
            {
                scale = key.Scale;
                root = key.Key;
            }
        }
        if (HasNoScale(scale) || NoteInScale(note.noteValue, scale, root))
            continue;
        const int target = NearerNeighbour(note.noteValue, scale, root, true);
        if (target == note.noteValue)
            continue;
        note.noteValue = target;
        if (clip.SetScaleSnapNote(i, note))
            ++changed;
    }
    return changed;
}
