// Whole-clip edits of a MIDI clip: doubling, extending to bar lines, key
// signature, drum maps and scales; and the undo record of the notes and
// controllers those edits add or move.
#include "CMIDIClip.h"

#include "CPCMAudTrack.h"
#include "CTrack.h"
#include "MidiClipKeySignature.h"
#include "MidiClipTiming.h"
#include "TrackServices.h"

#include "tonehub/effects/CAudioEffect.h"
#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/midi/CMidiSound.h"
#include "tonehub/midi/MidiController.h"
#include "tonehub/midi/MidiControllerList.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoMgr.h"

#include <cmath>

namespace
{
constexpr std::int32_t kDrumScale = 10;
constexpr int kControllerLists = 132;
constexpr int kInstrumentChain = 3;

// The sound's own critical section for the lifetime of a local object.
class SoundLock
{
public:
    explicit SoundLock(CMidiSound* locked) : sound(locked) { sound->Lock(); }
    ~SoundLock() { sound->Unlock(); }
    SoundLock(const SoundLock&) = delete;
    SoundLock& operator=(const SoundLock&) = delete;

private:
    CMidiSound* sound;
};

void PushContentUndo(CMIDIClipContentUndo* record)
{
    if (record->added.empty() && record->moved.empty())
    {
        delete record;
        return;
    }
    if (TrackUndoManager().AddUndoNode(record) < 0)
        delete record;
}
} // namespace

void CMIDIClip::Double()
{
    if (sound == nullptr)
        return;
    auto* content = new CMIDIClipContentUndo(this);
    sound->Lock();
    SaveUndoState();
    const double m = sound->GetMediaLength();
    const double loops = GetNumLoops();
    SetMediaLength(2.0 * m, false);
    if (loops > 0.0)
        SetLengthInLoops(2.0 * loops, false);
    SetLoopPoints(GetLoopStart(), 2.0 * m, false, false);
    AddUndo(false, nullptr, false);
    MidiNoteList* notes = sound->GetMidiNoteList();
    for (int i = notes->NumNodes() - 1; i >= 0; --i)
    {
        TMidiSndNoteData data = notes->Index(i)->GetNoteData();
        data.start += m;
        data.end += m;
        if (MidiNote* added = sound->AddMidiNote(data))
        {
            data.id = added->GetNoteID();
            content->added.push_back({data});
        }
    }
    sound->Unlock();
    PushContentUndo(content);
    MarkPreviewStale();
    NotifySoundChanged();
    Invalidate();
}

double CMIDIClip::ExtendToTime(double ms)
{
    if (sound == nullptr)
        return 0.0;
    const double beatTempo = GetObeyTempoMap() ? 120.0 : GetTempo();
    const int bar = BarLineAtOrAfter(ms, GetTimeSigNumerator(), GetTimeSigDenominator(), beatTempo);
    const double length = std::trunc(BarsBeatsToMs(bar, 1.0, 0.0));
    // A time before the clip's first bar line leaves it as it is.
    if (!(length > 0.0))
        return GetLength();
    SetMediaLength(length, false);
    SetLoopPoints(GetLoopStart(), length, false, false);
    if (GetVirtualTimeStart() == 0.0 && GetLength() < length * ClipTimeFactor())
        SetLength(length * ClipTimeFactor(), false);
    return GetLength();
}

void CMIDIClip::ExtendStartToMeasure(double ms)
{
    if (sound == nullptr)
        return;
    const double s = GetAbsoluteOffset(false);
    const double target = std::max(0.0, s - ms);
    double b = 0.0;
    CPCMMixer* mixer = GetCurrentMixer();
    if (TempoMap* map = mixer != nullptr ? mixer->GetTempoMap() : nullptr)
    {
        int measure = 0;
        int beat = 0;
        double fraction = 0.0;
        int numerator = 4;
        int denominator = 4;
        map->GetMeasureAndBeat(target, &measure, &beat, &fraction, &numerator, &denominator);
        b = std::trunc(map->GetTimeAtMeasureAndBeat(measure, 1, 0.0, &numerator, &denominator));
    }
    else
    {
        // No tempo map: the clip's own meter at 120 bpm.
        int measure = 1;
        TempoMap::GetMeasureAndBeatAtTempo(target, 120.0, GetTimeSigNumerator(), GetTimeSigDenominator(), &measure,
                                           nullptr, nullptr);
        b = std::trunc(4.0 / GetTimeSigDenominator() * GetTimeSigNumerator() * (measure - 1) * 500.0);
    }
    if (s <= b)
        return;
    const double d = s - b;
    const double f = (d - GetVirtualTimeStart()) / ClipTimeFactor();
    auto* content = new CMIDIClipContentUndo(this);
    SaveUndoState();
    SetMediaLength(GetMediaLength() + f, false);
    SetLoopPoints(0.0, GetLoopEnd() + f, false, false);
    SetLength(GetLength() + d, false);
    SetVirtualTimeStart(0.0, false, false);
    SetAbsoluteOffset(b, false);
    AddUndo(false, nullptr, false);
    {
        SoundLock guard(sound);
        MidiNoteList* notes = sound->GetMidiNoteList();
        for (int i = notes->NumNodes() - 1; i >= 0; --i)
            content->moved.push_back({-1, notes->Index(i)->GetNoteID()});
        for (int list = 0; list < kControllerLists; ++list)
            if (MidiControllerList* controllers = sound->GetMidiControllerList(list))
                for (int i = 0; i < controllers->NumNodes(); ++i)
                    content->moved.push_back({list, controllers->GetController(i)->GetID()});
    }
    content->moveDelta = f;
    CMIDIClipContentUndo::MoveItems(sound, content->moved, f);
    PushContentUndo(content);
    MarkPreviewStale();
    NotifySoundChanged();
    Invalidate();
}

void CMIDIClip::UpdateKeySignatureAccidentals()
{
    const TKeySignatureAccidentals accidentals = KeySignatureAccidentals(GetKey(), IsMinorKey());
    sharps = accidentals.sharps;
    flats = accidentals.flats;
}

void CMIDIClip::SetDrumMap(std::int32_t mapId)
{
    if (mapId < 0)
        mapId = 0;
    if (mapId == drumMapId && musicalScale == kDrumScale)
        return;
    if (musicalScale == kDrumScale && mapId != drumMapId && voices != nullptr && voices->NumShown() == 0)
        voices->SetDefaultDrumVoices();
    drumMapId = mapId;
    if (sound != nullptr)
        sound->SetMusicalScale(static_cast<_pal_Scales>(0));
    musicalScale = kDrumScale;
    drumMapOn = true;
}

void CMIDIClip::SetMusicalScale(std::int32_t scale, bool withUndo)
{
    if (scale == musicalScale && drumMapId == 0)
        return;
    if (withUndo)
        SaveUndoState();
    if (drumMapId != 0 && musicalScale == kDrumScale && voices != nullptr && voices->NumShown() == 0)
        voices->SetDefaultDrumVoices();
    drumMapId = 0;
    musicalScale = scale;
    if (sound != nullptr)
        sound->SetMusicalScale(static_cast<_pal_Scales>(scale));
    if (withUndo)
        AddUndo(false, nullptr, false);
}

void CMIDIClip::AutoAssignDrumMap()
{
    IMidiDrumMaps* maps = GetMidiDrumMaps();
    if (drumMapOn || GetTrack() == nullptr || maps == nullptr || maps->AutoAssignSuppressed())
        return;
    CEffectChain* chain = GetTrack()->GetEffectChainByType(kInstrumentChain);
    if (chain == nullptr)
        return;
    std::int32_t hit = 0;
    for (int i = 0; i < chain->NumEffects() && hit == 0; ++i)
    {
        CAudioEffect* effect = chain->GetEffect(i, true);
        if (effect == nullptr)
            continue;
        const GUID guid = effect->GetEffectGUID();
        if (maps->IsPadSampler(guid))
        {
            TrackUndoManager().NextUndoSet("UNDO_QuellDrumMap");
            bool pads[128] = {};
            const std::int32_t samplerMap = maps->PadSamplerDrumMap(effect, pads);
            if (samplerMap > 0 && voices != nullptr && voices->NumShown() == 0)
                for (int note = 0; note < 128; ++note)
                    if (pads[note])
                        voices->AddVoice(note, -1, true);
            hit = samplerMap;
            if (hit > 0)
                break;
        }
        auto* v3 = dynamic_cast<CAudioEffectV3*>(effect);
        const char* effectName = effect->GetEffectName();
        hit = maps->FindIdForEffect(guid, effectName != nullptr ? effectName : "",
                                    v3 != nullptr ? v3->GetSelectedPresetNumber() : -1);
        if (hit > 0 && voices != nullptr && voices->NumShown() == 0)
            voices->SetDefaultDrumVoices();
    }
    if (hit > 0)
    {
        if (hit == drumMapId)
            return;
        if (musicalScale == kDrumScale && voices != nullptr && voices->NumShown() == 0)
            voices->SetDefaultDrumVoices();
        drumMapId = hit;
        if (sound != nullptr)
            sound->SetMusicalScale(static_cast<_pal_Scales>(0));
        musicalScale = kDrumScale;
        drumMapOn = true;
    }
    else if (drumMapId > 0)
    {
        SetMusicalScale(musicalScale, false);
        drumMapOn = false;
    }
}

// ---- the content record ----

CMIDIClipContentUndo::CMIDIClipContentUndo(CMIDIClip* owner) : clip(owner)
{
    if (clip != nullptr)
        clip->IncrementRefCount();
}

CMIDIClipContentUndo::CMIDIClipContentUndo(const CMIDIClipContentUndo& other)
    : CUndoAtom(other), clip(other.clip), added(other.added), moved(other.moved), moveDelta(other.moveDelta)
{
    if (clip != nullptr)
        clip->IncrementRefCount();
}

CMIDIClipContentUndo::~CMIDIClipContentUndo() { DeleteMyObject(clip); }

void CMIDIClipContentUndo::MoveItems(CMidiSound* sound, const std::vector<MovedItem>& items, double delta)
{
    if (sound == nullptr || delta == 0.0)
        return;
    SoundLock guard(sound);
    for (const MovedItem& item : items)
    {
        if (item.list < 0)
        {
            if (MidiNote* note = sound->GetNoteByID(item.id))
            {
                TMidiSndNoteData data = note->GetNoteData();
                note->SetNoteStartEndTime(data.start + delta, data.end + delta);
            }
        }
        else if (MidiControllerList* list = sound->GetMidiControllerList(item.list))
        {
            if (MidiController* controller = list->ControllerFromID(item.id))
            {
                _TMidiControllerInfo info{};
                controller->GetInfo(info);
                info.time += delta;
                sound->EditControllerByID(item.list, item.id, info);
            }
        }
    }
}

void CMIDIClipContentUndo::Apply(bool redo)
{
    CMidiSound* sound = clip != nullptr ? clip->GetSound() : nullptr;
    if (sound == nullptr)
        return;
    {
        SoundLock guard(sound);
        for (const AddedNote& note : added)
        {
            if (redo)
                sound->AddMidiNoteWithID(note.data, note.data.id);
            else
                sound->RemoveMidiNoteByID(note.data.id);
        }
    }
    MoveItems(sound, moved, redo ? moveDelta : -moveDelta);
    clip->NotifySoundChanged();
    clip->Invalidate();
}
