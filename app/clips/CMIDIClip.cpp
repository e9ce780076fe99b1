#include "CMIDIClip.h"

#include "CTrack.h"
#include "ClipEngineLock.h"
#include "ClipServices.h"
#include "ITrackRegionView.h"
#include "MidiClipTiming.h"
#include "TrackServices.h"

#include "fileutil/Log.h"
#include "tonehub/midi/CMidiSound.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int kMinClipWidth = 3;
constexpr double kLengthLimit = 2147483647.0;
constexpr int kTempoMapChanged = 1039;
constexpr int kSoundStopped = 4;

void LogClip(const char* format, const void* clip)
{
    char line[96];
    std::snprintf(line, sizeof line, format, static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(clip)));
    Log(line);
}

TempoMap* CurrentTempoMap()
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr ? mixer->GetTempoMap() : nullptr;
}

double ToAdjusted(double real)
{
    TempoMap* map = CurrentTempoMap();
    return map != nullptr ? map->GetTempoAdjustedTime(real) : real;
}

double ToReal(double adjusted)
{
    TempoMap* map = CurrentTempoMap();
    return map != nullptr ? map->GetRealTime(adjusted) : adjusted;
}
} // namespace

// ---- construction ----

void CMIDIClip::InitDefaults()
{
    std::memset(&undoState, 0, sizeof undoState);
    undoState.viewA = undoState.viewB = undoState.viewC = DefaultMidiViewPair();
    undoState.colourIndex = -1;
    undoState.useTrackColour = true;
    undoState.pianoRollSetting = 1;
    voices = MakeMidiVoiceSet();
}

CMIDIClip::CMIDIClip() : CClip(kClipMIDI)
{
    LogClip("CMIDIClip 0x%0.8X", this);
    InitDefaults();
    sound = new CMidiSound();
    sound->SetPrivateData(this);
    sound->ObeyTempoMap(true);
}

CMIDIClip::CMIDIClip(CMidiSound* existing, bool recordingClip) : CClip(kClipMIDI)
{
    LogClip("CMIDIClip 0x%0.8X", this);
    InitDefaults();
    sound = existing;
    if (sound != nullptr)
    {
        sound->AddReference();
        sound->ObeyTempoMap(true);
        sound->SetPrivateData(this);
    }
    recording = recordingClip;
}

CMIDIClip::CMIDIClip(CMIDIClip& source, double from, double to) : CClip(source)
{
    LogClip("CMIDIClip copy 0x%0.8X", this);
    InitDefaults();
    kind = kClipMIDI;
    sharps = source.sharps;
    flats = source.flats;
    snapLevel = source.snapLevel;
    locked = source.locked;
    muted = source.muted;
    lastRate = source.lastRate;
    drumMapId = source.drumMapId;
    drumMapOn = source.drumMapOn;
    pianoRollSetting = source.pianoRollSetting;
    editorViewMode = source.editorViewMode;
    if (source.voices != nullptr)
        voices = source.voices->Clone();
    if (source.sound != nullptr)
    {
        sound = from >= 0.0 && to >= 0.0 ? new CMidiSound(*source.sound, from, to) : new CMidiSound(*source.sound);
        sound->SetParent(nullptr);
        sound->SetPrivateData(this);
    }
}

CMIDIClip::CMIDIClip(CMIDIClip& source) : CMIDIClip(source, -1.0, -1.0) {}

CMIDIClip::~CMIDIClip()
{
    LogClip("~CMIDIClip 0x%0.8X", this);
    voices.reset();
    if (sound != nullptr)
    {
        if (sound->Parent() != nullptr)
        {
            ClipEngineLock lock;
            sound->Parent()->RemoveSubAtom(sound, 0, 0);
        }
        sound->SetPrivateData(nullptr);
        CAudioAtom* atom = sound;
        DeleteAtom(&atom);
        sound = nullptr;
    }
    if (previewSound != nullptr)
    {
        previewSound->Stop();
        CAudioAtom* atom = previewSound;
        DeleteAtom(&atom);
        previewSound = nullptr;
    }
}

CClip* CMIDIClip::Copy(double startOffset, double endOffset)
{
    if (startOffset >= 0.0 && endOffset >= 0.0)
        return new CMIDIClip(*this, startOffset, endOffset);
    return new CMIDIClip(*this);
}

// ---- helpers ----

void CMIDIClip::MarkPreviewStale()
{
    if (previewSound != nullptr)
        previewStale = true;
}

void CMIDIClip::RequestEditorRefresh()
{
    if (Tracks().projectServices != nullptr && Tracks().projectServices->GetSoundPageClipID() == GetClipID())
        if (IMidiClipHost* host = GetMidiClipHost())
            host->RefreshEditor();
}

CAudioAtom* CMIDIClip::DetachFromGroup()
{
    CAudioAtom* group = sound != nullptr ? sound->Parent() : nullptr;
    if (group != nullptr)
        group->RemoveSubAtom(sound, 0, 0);
    return group;
}

void CMIDIClip::ReattachToGroup(CAudioAtom* group)
{
    if (group != nullptr && sound != nullptr)
        group->AddSubAtom(sound, sound->AbsoluteOffset(), 0, 0);
}

double CMIDIClip::ClipTimeFactor() const
{
    return GetObeyTempoMap() ? 1.0 : GetRate();
}

void CMIDIClip::RepositionOnTrack(bool minimumWidth)
{
    if (GetTrack() == nullptr || GetSlot() != nullptr)
        return;
    const double perPixel = GetTimePerPixel();
    if (!(perPixel > 0.0))
        return;
    int width = static_cast<int>(GetTempoAdjustedLength() / perPixel);
    if (minimumWidth)
        width = std::max(kMinClipWidth, width);
    SetPosition(static_cast<int>(GetTempoAdjustedStart() / perPixel), GetY());
    SetClipSize(width, GetHeight(), true);
}

int CMIDIClip::TrackIndexOf(CTrack* owner) const
{
    ITrackList* list = Tracks().trackList;
    if (owner == nullptr || list == nullptr)
        return -1;
    for (int i = 0; i < list->GetTrackCount(); ++i)
        if (list->GetTrack(i) == owner)
            return i;
    return -1;
}

// ---- forwarders to the sound ----

bool CMIDIClip::GetObeyTempoMap() const { return sound != nullptr && sound->GetObeyTempoMap(); }

double CMIDIClip::GetTempo() const { return sound != nullptr ? sound->GetSoundTempo() : 120.0; }

bool CMIDIClip::GetObeyKeyMap() const { return sound != nullptr && sound->GetObeyKeyMap(); }

std::int32_t CMIDIClip::GetKey() const { return sound != nullptr ? sound->GetSoundRootNote() : 0; }

int CMIDIClip::GetTimeSigNumerator() const
{
    const int n = sound != nullptr ? sound->GetSoundMeterNumerator() : 0;
    return n != 0 ? n : 4;
}

int CMIDIClip::GetTimeSigDenominator() const
{
    const int d = sound != nullptr ? sound->GetSoundMeterDenominator() : 0;
    return d != 0 ? d : 4;
}

double CMIDIClip::GetRate() const { return sound != nullptr ? sound->Rate() : 1.0; }

double CMIDIClip::GetPitchShift() const { return sound != nullptr ? sound->GetTranspose() : 0.0; }

double CMIDIClip::GetLoopStart() const { return sound != nullptr ? sound->GetLoopStart() : 0.0; }

double CMIDIClip::GetLoopEnd() const { return sound != nullptr ? sound->GetLoopEnd() : 0.0; }

bool CMIDIClip::IsMinorKey() const { return sound == nullptr || !sound->GetSoundIsMajor(); }

void CMIDIClip::SetMidiChannel(int channel)
{
    if (sound != nullptr)
        sound->SetMIDIChannel(channel);
}

int CMIDIClip::GetMidiChannel() const { return sound != nullptr ? sound->GetMIDIChannel() : -1; }

double CMIDIClip::GetAbsoluteOffset(bool raw) const
{
    if (GetTrack() == nullptr)
        return 0.0;
    if (!raw && sound != nullptr)
        return sound->AbsoluteOffset();
    return ToReal(GetX() * GetTimePerPixel());
}

double CMIDIClip::GetLength() const
{
    if (sound != nullptr)
        return sound->Length(0, 0.0, 0);
    return GetTrack() != nullptr ? GetWidth() * GetTimePerPixel() : 0.0;
}

double CMIDIClip::GetMediaLength() const
{
    return sound != nullptr ? sound->GetMediaLength() : GetWidth() * GetTimePerPixel();
}

double CMIDIClip::GetTempoAdjustedLength() const
{
    return sound != nullptr ? sound->Length(1, 0.0, 0) : GetWidth() * GetTimePerPixel();
}

double CMIDIClip::GetTempoAdjustedStart() const
{
    if (GetTrack() == nullptr)
        return 0.0;
    if (sound != nullptr)
        return ToAdjusted(sound->AbsoluteOffset());
    return GetX() * GetTimePerPixel();
}

double CMIDIClip::GetVirtualTimeStart() const { return sound != nullptr ? sound->GetVirtualTimeStart() : 0.0; }

double CMIDIClip::GetNumLoops()
{
    const double loop = (GetLoopEnd() - GetLoopStart()) * ClipTimeFactor();
    return loop > 0.0 ? GetLength() / loop : -1.0;
}

CEnvelope* CMIDIClip::GetEnvelope(std::int32_t type)
{
    if (sound == nullptr)
        return nullptr;
    switch (type)
    {
    case kMidiEnvVolume: return sound->GetVolumeEnv();
    case kMidiEnvPan: return sound->GetPanEnv();
    case kMidiEnvLowPassCutoff: return sound->GetLowPassCutOffEnvelope();
    case kMidiEnvLowPassResonance: return sound->GetLowPassResonanceEnvelope();
    case kMidiEnvHighPassCutoff: return sound->GetHighPassCutOffEnvelope();
    case kMidiEnvHighPassResonance: return sound->GetHighPassResonanceEnvelope();
    default: return nullptr;
    }
}

int CMIDIClip::GetNumLoopPoints() { return sound != nullptr ? sound->GetNumLoopPoints(false) : 0; }

double CMIDIClip::GetLoopPoint(int index, bool inBeats)
{
    if (sound == nullptr)
        return 0.0;
    double point = sound->GetLoopPoint(index, inBeats);
    if (GetSlot() != nullptr)
    {
        if (inBeats)
            point *= tempo > 0.0 ? 120.0 / tempo : 1.0;
        else if (GetRate() != 0.0)
            point /= GetRate();
    }
    return point;
}

// ---- setters ----

void CMIDIClip::SetObeyTempoMap(bool value, bool withUndo)
{
    if (sound == nullptr || value == sound->GetObeyTempoMap())
        return;
    if (withUndo)
        SaveUndoState();
    {
        ClipEngineLock lock;
        CAudioAtom* group = DetachFromGroup();
        sound->ObeyTempoMap(value);
        ReattachToGroup(group);
    }
    if (!value)
        SetRate(lastRate, false);
    MarkPreviewStale();
    NotifySoundChanged();
    const double perPixel = GetTimePerPixel();
    if (GetTrack() != nullptr && GetSlot() == nullptr && perPixel > 0.0)
    {
        const int width = std::max(kMinClipWidth, static_cast<int>(GetTempoAdjustedLength() / perPixel));
        if (width != GetWidth())
            SetClipSize(width, GetHeight(), true);
    }
    if (withUndo)
        AddUndo(false, nullptr, false);
    RefreshTrackRegions();
    Invalidate();
}

void CMIDIClip::SetTempo(double newTempo, bool withUndo)
{
    if (sound == nullptr || newTempo == sound->GetSoundTempo() || !(newTempo > 0.0))
        return;
    if (withUndo)
        SaveUndoState();
    {
        ClipEngineLock lock;
        CAudioAtom* group = DetachFromGroup();
        sound->ForceSoundTempo(newTempo);
        ReattachToGroup(group);
    }
    tempo = newTempo;
    MarkPreviewStale();
    RepositionOnTrack(true);
    NotifySoundChanged();
    if (withUndo)
        AddUndo(false, nullptr, false);
}

void CMIDIClip::SetObeyKeyMap(bool value, bool withUndo)
{
    if (sound == nullptr || value == sound->GetObeyKeyMap())
        return;
    if (withUndo)
        SaveUndoState();
    sound->ObeyKeyMap(value);
    NotifySoundChanged();
    MarkPreviewStale();
    Invalidate();
    if (withUndo)
        AddUndo(false, nullptr, false);
}

void CMIDIClip::SetMuted(bool value, bool withUndo)
{
    CClip::SetMuted(value, withUndo);
    if (value == muted)
        return;
    if (withUndo)
        SaveUndoState();
    if (sound != nullptr)
        sound->Mute(value ? 1 : 0);
    muted = value;
    UpdateColours();
    if (withUndo)
        AddUndo(false, nullptr, false);
    UpdateTextDisplay();
    NotifySoundChanged();
}

void CMIDIClip::SetKey(std::int32_t newKey, bool withUndo)
{
    if (sound == nullptr || newKey == GetKey() || newKey < 0 || newKey > 11)
        return;
    if (withUndo)
        SaveUndoState();
    {
        ClipEngineLock lock;
        sound->ForceKey(newKey);
    }
    key = newKey;
    UpdateKeySignatureAccidentals();
    NotifySoundChanged();
    if (withUndo)
        AddUndo(false, nullptr, false);
}

void CMIDIClip::SetMinorKey(bool minor, bool withUndo)
{
    if (sound == nullptr || minor == IsMinorKey())
        return;
    if (withUndo)
        SaveUndoState();
    sound->SetSoundIsMajor(!minor);
    UpdateKeySignatureAccidentals();
    if (withUndo)
        AddUndo(false, nullptr, false);
}

void CMIDIClip::SetTimeSig(int numerator, int denominator, bool withUndo)
{
    if (sound == nullptr)
        return;
    if (numerator == sound->GetSoundMeterNumerator() && denominator == sound->GetSoundMeterDenominator())
        return;
    if (withUndo)
        SaveUndoState();
    sound->SetSoundMeterNumerator(numerator);
    sound->SetSoundMeterDenominator(denominator);
    if (withUndo)
        AddUndo(false, nullptr, false);
}

void CMIDIClip::SetRate(double rate, bool withUndo)
{
    if (sound == nullptr || !(rate > 0.0) || !std::isfinite(rate))
        return;
    const double oldRate = sound->Rate() > 0.0 ? sound->Rate() : 1.0;
    if (rate == oldRate && !sound->GetObeyTempoMap())
        return;
    if (withUndo)
        SaveUndoState();
    {
        ClipEngineLock lock;
        CAudioAtom* group = DetachFromGroup();
        sound->ObeyTempoMap(false);
        const double factor = rate / oldRate;
        sound->Scale(factor);
        lastRate = rate;
        sound->SetVirtualTimeStart(sound->GetVirtualTimeStart() * factor, 1, 0);
        sound->SetVirtualLength(sound->Length(0, 0.0, 0) * factor, 1, 0);
        sound->Rate(rate);
        ReattachToGroup(group);
    }
    MarkPreviewStale();
    RepositionOnTrack(true);
    NotifySoundChanged();
    if (withUndo)
        AddUndo(false, nullptr, false);
    RefreshTrackRegions();
    Invalidate();
}

void CMIDIClip::SetPitchShift(double semitones, bool withUndo)
{
    if (sound == nullptr)
        return;
    const int whole = static_cast<int>(semitones);
    if (whole == sound->GetTranspose())
        return;
    if (withUndo)
        SaveUndoState();
    {
        ClipEngineLock lock;
        sound->SetTranspose(whole, true);
        sound->ObeyKeyMap(false);
    }
    MarkPreviewStale();
    NotifySoundChanged();
    Invalidate();
    if (withUndo)
        AddUndo(false, nullptr, false);
}

void CMIDIClip::SetMediaLength(double length, bool withUndo)
{
    if (sound == nullptr || length == sound->GetMediaLength())
        return;
    if (withUndo)
        SaveUndoState();
    sound->SetMediaLength(length);
    if (withUndo)
        AddUndo(false, nullptr, false);
    Invalidate();
    RequestEditorRefresh();
    NotifySoundChanged();
}

void CMIDIClip::SetLoopPoints(double start, double end, bool withUndo, bool shiftEnvelopes)
{
    if (sound == nullptr)
        return;
    WidenShortLoop(start, end, sound->GetMediaLength());
    if (start == sound->GetLoopStart() && end == sound->GetLoopEnd())
        return;
    if (withUndo)
        SaveUndoState();
    sound->Lock();
    const double oldStart = sound->GetLoopStart();
    if (shiftEnvelopes && start != oldStart)
    {
        const double length = sound->Length(0, 0.0, 0);
        sound->SetVirtualTimeStart(start * ClipTimeFactor(), 1, 0);
        sound->OffsetEnvelopes(oldStart - start);
        sound->SetVirtualLength(length, 1, 0);
    }
    sound->SetLoopStart(start);
    sound->SetLoopEnd(end);
    sound->Unlock();
    NotifySoundChanged();
    MarkPreviewStale();
    RequestEditorRefresh();
    if (withUndo)
        AddUndo(false, nullptr, false);
    Invalidate();
}

void CMIDIClip::SetLength(double length, bool withUndo)
{
    if (sound == nullptr || !(length >= 0.0) || length >= kLengthLimit)
        return;
    length = std::max(length, kMinMidiLoopMs);
    if (length == sound->Length(0, 0.0, 0))
        return;
    if (withUndo)
        SaveUndoState();
    sound->SetVirtualLength(length, 1, 0);
    const double perPixel = GetTimePerPixel();
    if (perPixel > 0.0 && GetSlot() == nullptr)
    {
        const int width = std::max(kMinClipWidth, static_cast<int>(GetTempoAdjustedLength() / perPixel + 0.5));
        SetClipSize(width, GetHeight(), true);
    }
    if (withUndo)
    {
        NotifySoundChanged();
        AddUndo(false, nullptr, false);
    }
    RefreshTrackRegions();
}

void CMIDIClip::SetTempoAdjustedLength(double length, bool withUndo)
{
    if (!GetObeyTempoMap())
    {
        SetLength(length, withUndo);
        return;
    }
    double real = length;
    if (GetTempo() > 0.0 && GetTrack() != nullptr)
        real = ToReal(GetTempoAdjustedStart() + length) - GetAbsoluteOffset(false);
    SetLength(real, withUndo);
}

void CMIDIClip::SetLengthInLoops(double loops, bool withUndo)
{
    double length = loops * (GetLoopEnd() - GetLoopStart()) * ClipTimeFactor();
    if (GetTrack() != nullptr && GetObeyTempoMap())
        length = ToAdjusted(GetAbsoluteOffset(false) + length) - GetTempoAdjustedStart();
    SetTempoAdjustedLength(length, withUndo);
}

void CMIDIClip::SetVirtualTimeStart(double offset, bool withUndo, bool /*flag*/)
{
    if (sound == nullptr)
        return;
    const double factor = ClipTimeFactor();
    offset = WrapIntoLoop(offset, GetLoopStart() * factor, GetLoopEnd() * factor);
    if (offset == sound->GetVirtualTimeStart())
        return;
    if (withUndo)
        SaveUndoState();
    sound->SetVirtualTimeStart(offset, 1, 0);
    Invalidate();
    if (withUndo)
    {
        AddUndo(false, nullptr, false);
        RequestEditorRefresh();
    }
}

void CMIDIClip::SetAbsoluteOffset(double start, bool withUndo)
{
    if (sound == nullptr)
        return;
    if (!(start >= 0.0))
        start = 0.0;
    if (start == sound->AbsoluteOffset())
        return;
    if (withUndo)
        SaveUndoState();
    {
        ClipEngineLock lock;
        if (sound->Parent() != nullptr)
            sound->Move(start);
        else
            sound->SetAbsoluteOffset(start);
    }
    const double perPixel = GetTimePerPixel();
    if (GetTrack() != nullptr && GetSlot() == nullptr && perPixel > 0.0)
        SetPosition(static_cast<int>(GetTempoAdjustedStart() / perPixel), GetY());
    if (withUndo)
        AddUndo(false, nullptr, false);
    RefreshTrackRegions();
}

void CMIDIClip::SetLoopToTrim()
{
    Log("CMIDIClip::SetLoopToTrim() ENTER");
    if (sound != nullptr)
    {
        SaveUndoState();
        double start = 0.0;
        double end = 0.0;
        LoopToTrim(GetVirtualTimeStart(), GetLength(), ClipTimeFactor(), GetLoopEnd(), GetMediaLength(), start, end);
        if (start != GetLoopStart() || end != GetLoopEnd())
        {
            sound->SetLoopStart(start);
            sound->SetLoopEnd(end);
            AddUndo(false, nullptr, false);
            Invalidate();
            NotifySoundChanged();
        }
    }
    Log("CMIDIClip::SetLoopToTrim() EXIT");
}

// ---- undo ----

bool CMIDIClip::GetUndoState(TMIDIClipState& state) const
{
    std::memset(&state, 0, sizeof state);
    if (sound == nullptr)
        return false;
    state.start = sound->AbsoluteOffset();
    state.length = sound->Length(0, 0.0, 0);
    state.cropOffset = sound->GetVirtualTimeStart();
    state.loopStart = sound->GetLoopStart();
    state.loopEnd = sound->GetLoopEnd();
    state.mediaLength = sound->GetMediaLength();
    state.timeSigDenominator = sound->GetSoundMeterDenominator();
    state.timeSigNumerator = sound->GetSoundMeterNumerator();
    CTrack* owner = GetTrack();
    state.trackIndex = owner != nullptr ? std::max(0, TrackIndexOf(owner)) : 0;
    state.laneIndex = owner != nullptr ? owner->FindLaneIndex(GetLaneID()) : -1;
    state.rate = sound->Rate();
    state.transpose = sound->GetTranspose();
    state.tempo = GetTempo();
    state.key = sound->GetSoundRootNote();
    state.minor = !sound->GetSoundIsMajor();
    state.obeyKeyMap = sound->GetObeyKeyMap();
    state.obeyTempoMap = sound->GetObeyTempoMap();
    CopyTextField(state.name, sizeof state.name, sizeof state.name - 1, name);
    state.selected = selected;
    state.locked = locked;
    const bool transportRecording = GetMidiClipHost() != nullptr && GetMidiClipHost()->IsTransportRecording();
    state.muted = transportRecording ? muted : sound->Muted() != 0;
    state.isEditorClip = Tracks().projectServices != nullptr &&
                         Tracks().projectServices->GetSoundPageClipID() == GetClipID();
    state.groupKey = GetGroup();
    state.placement = placement;
    state.slotId = GetSlot() != nullptr ? GetSlot()->GetNumber() : 0;
    state.perfTriggerMode = triggerMode;
    state.perfSnapInterval = snapInterval;
    state.perfUseGlobalSnap = useGlobalSnap;
    state.perfControlMode = controlMode;
    state.perfLoop = loop ? 1 : 0;
    state.snapLevel = snapLevel;
    state.drumMapId = drumMapId;
    state.scale = musicalScale;
    state.drumMapOn = drumMapOn;
    state.viewA.large.flag = editorViewA.flag != 0 ? 1 : 0;
    state.viewA.large.value[0] = editorViewA.factorA;
    state.viewA.large.value[1] = editorViewA.factorB;
    state.viewA.large.value[2] = editorViewA.valueA;
    state.viewA.large.value[3] = editorViewA.valueB;
    state.viewA.small.flag = editorViewB.flag != 0 ? 1 : 0;
    state.viewA.small.value[0] = editorViewB.valueA;
    state.viewA.small.value[1] = editorViewB.valueB;
    std::memcpy(&state.viewB, &viewB, sizeof viewB);
    std::memcpy(&state.viewC, &viewC, sizeof viewC);
    state.editorViewMode = editorViewMode;
    state.colourIndex = colourIndex;
    state.useTrackColour = useTrackColour;
    state.pianoRollSetting = pianoRollSetting;
    state.detached = detached;
    return true;
}

void CMIDIClip::SaveUndoState()
{
    GetUndoState(undoState);
}

bool CMIDIClip::AddUndo(bool newSet, const char* undoKey, bool force)
{
    TMIDIClipState now;
    bool pushed = false;
    if (GetUndoState(now) && (force || std::memcmp(&now, &undoState, sizeof now) != 0))
    {
        CUndoMgr& undo = TrackUndoManager();
        if (newSet && undoKey != nullptr)
            undo.NextUndoSet(undoKey);
        auto* record = new CMIDIClipUndo(2, this, undoState);
        std::memcpy(&record->after, &now, sizeof now);
        record->editTag = editTag;
        if (undo.AddUndoNode(record) < 0)
            delete record;
        else
            pushed = true;
    }
    editTag = 0;
    return pushed;
}

void CMIDIClip::AddUndoSnapshot()
{
    TMIDIClipState now;
    if (!GetUndoState(now))
        return;
    auto* record = new CMIDIClipUndo(0, this, now);
    if (TrackUndoManager().AddUndoNode(record) < 0)
        delete record;
}

void CMIDIClip::RestoreUndoState()
{
    RestoreToUndoState(undoState);
}

bool CMIDIClip::RestoreToUndoState(const TMIDIClipState& state)
{
    LogClip("RestoreToUndoState called on CMIDIClip 0x%0.8X", this);
    if (sound == nullptr)
        return false;
    const bool oldMuted = muted;
    const std::uint64_t oldGroup = GetGroup();
    {
        ClipEngineLock lock;
        CAudioAtom* group = DetachFromGroup();
        sound->SetMediaLength(state.mediaLength);
        SetLoopPoints(state.loopStart, state.loopEnd, false, true);
        if (!state.obeyTempoMap && !sound->GetObeyTempoMap() && sound->Rate() > 0.0 && state.rate > 0.0)
            sound->Scale(state.rate / sound->Rate());
        sound->ObeyTempoMap(state.obeyTempoMap);
        sound->Rate(state.rate > 0.0 ? state.rate : 1.0);
        sound->SetTranspose(state.transpose, true);
        if (state.tempo > 0.0)
        {
            sound->ForceSoundTempo(state.tempo);
            tempo = state.tempo;
        }
        sound->ForceKey(state.key);
        key = state.key;
        sound->SetSoundIsMajor(!state.minor);
        sound->ObeyKeyMap(state.obeyKeyMap);
        SetMusicalScale(state.scale, false);
        sound->SetAbsoluteOffset(state.start);
        ReattachToGroup(group);
        sound->SetVirtualLength(state.length, 1, 0);
        sound->SetVirtualTimeStart(state.cropOffset, 1, 0);
        sound->SetSoundMeterNumerator(state.timeSigNumerator);
        sound->SetSoundMeterDenominator(state.timeSigDenominator);

        const std::string stateName = ReadTextField(state.name, sizeof state.name, sizeof state.name - 1);
        if (stateName != name)
            SetName(stateName.c_str(), false);
        drumMapOn = state.drumMapOn;
        drumMapId = state.drumMapId;
        sound->Mute(state.muted ? 1 : 0);
        muted = state.muted;
        SetLocked(state.locked, false);
        SetGroup(state.groupKey);

        CTrack* target = nullptr;
        if (state.trackIndex >= 0 && Tracks().trackList != nullptr &&
            state.trackIndex < Tracks().trackList->GetTrackCount())
            target = Tracks().trackList->GetTrack(state.trackIndex);
        if (!state.detached && target != nullptr)
        {
            if (state.placement == kClipOnTrack)
            {
                if (GetSlot() != nullptr)
                    SetSlot(nullptr, false);
                target->AddClip(this, state.start, false, state.laneIndex);
            }
            else if (state.placement == kClipInPanelSlot)
            {
                IMidiClipHost* host = GetMidiClipHost();
                IClipSlot* wanted = host != nullptr ? host->FindSlot(state.slotId) : nullptr;
                const std::int32_t currentSlot = GetSlot() != nullptr ? GetSlot()->GetNumber() : 0;
                if (wanted != nullptr && currentSlot != state.slotId)
                {
                    if (CTrack* current = CClip::GetTrack(); current != nullptr && GetSlot() == nullptr)
                        current->RemoveClip(this, false);
                    SetSlot(wanted, false);
                }
            }
            else if (Tracks().projectServices != nullptr)
                Tracks().projectServices->RemoveClip(this);
        }
        // Placed only where the target exists: a clip on no track is not "on a track".
        if (!state.detached && target != nullptr)
            placement = state.placement;

        detached = state.detached;
        triggerMode = state.perfTriggerMode;
        snapInterval = state.perfSnapInterval;
        useGlobalSnap = state.perfUseGlobalSnap;
        controlMode = state.perfControlMode;
        loop = state.perfLoop != 0;
        snapLevel = state.snapLevel;
        editorViewA.flag = state.viewA.large.flag;
        editorViewA.factorA = state.viewA.large.value[0];
        editorViewA.factorB = state.viewA.large.value[1];
        editorViewA.valueA = state.viewA.large.value[2];
        editorViewA.valueB = state.viewA.large.value[3];
        editorViewB.flag = state.viewA.small.flag;
        editorViewB.valueA = state.viewA.small.value[0];
        editorViewB.valueB = state.viewA.small.value[1];
        std::memcpy(&viewB, &state.viewB, sizeof viewB);
        std::memcpy(&viewC, &state.viewC, sizeof viewC);
        editorViewMode = state.editorViewMode;
        pianoRollSetting = state.pianoRollSetting;
        UpdateKeySignatureAccidentals();
    }
    MarkPreviewStale();

    if (placement != kClipPlacedNowhere)
    {
        if (!state.selected)
            SendNotification(1025, this);
        else if (!selected)
            SendNotification(1024, this);
    }

    bool recoloured = false;
    if (state.colourIndex == colourIndex && state.useTrackColour == useTrackColour)
    {
        if (oldMuted != muted || oldGroup != GetGroup())
            UpdateColours();
        else
            Invalidate();
    }
    else
    {
        if (state.colourIndex >= 0 && state.colourIndex < 64)
            colourIndex = state.colourIndex;
        useTrackColour = state.useTrackColour;
        UpdateColours();
        recoloured = true;
    }
    NotifySoundChanged();

    ITrackProjectServices* project = Tracks().projectServices;
    const bool shown = project != nullptr && project->GetSoundPageClipID() == GetClipID();
    bool refresh = recoloured && shown;
    if (project != nullptr && shown != state.isEditorClip && state.isEditorClip)
    {
        LogClip("SetEditorClip =  0x%0.8X", this);
        if (CClip* previous = CClip::FindByID(project->GetEditorClipID()); previous != nullptr && previous != this)
            previous->Invalidate();
        project->SetEditorClipID(GetClipID());
        project->SelectClip(this);
        if (IMidiClipHost* host = GetMidiClipHost())
            host->ShowInSoundTab(this);
        refresh = true;
    }
    if (refresh)
        if (IMidiClipHost* host = GetMidiClipHost())
            host->RefreshEditor();
    Log("RestoreToUndoState exiting.");
    return true;
}

// ---- observer ----

void CMIDIClip::NotificationsWanted(Observable* from)
{
    if (from != nullptr)
        from->RegisterObservations(this, kSoundStopped, kTempoMapChanged, -1);
    CClip::NotificationsWanted(from);
}

void CMIDIClip::Notify(int message, void* data, Observable* from)
{
    if (message == kSoundStopped)
    {
        if (GetTrack() == nullptr || data == sound)
            CClip::Stop(false, true, 0.0);
        return;
    }
    if (message == kTempoMapChanged)
    {
        if (GetTrack() != nullptr && sound != nullptr && !recording && isVisible())
            RepositionOnTrack(false);
        return;
    }
    CClip::Notify(message, data, from);
}

// ---- the undo record ----

CMIDIClipUndo::CMIDIClipUndo(int recordKind, CMIDIClip* owner, const TMIDIClipState& state)
    : kind(recordKind), clip(owner)
{
    std::memcpy(&before, &state, sizeof state);
    std::memcpy(&after, &state, sizeof state);
    if (clip != nullptr)
    {
        clip->IncrementRefCount();
        name = clip->getName().toStdString();
    }
}

CMIDIClipUndo::CMIDIClipUndo(const CMIDIClipUndo& other)
    : CUndoAtom(other), kind(other.kind), clip(other.clip), editTag(other.editTag), name(other.name)
{
    std::memcpy(&before, &other.before, sizeof before);
    std::memcpy(&after, &other.after, sizeof after);
    if (clip != nullptr)
        clip->IncrementRefCount();
}

CMIDIClipUndo::~CMIDIClipUndo()
{
    Log(("Deleting " + name).c_str());
    DeleteMyObject(clip);
}

void CMIDIClipUndo::Apply(bool redo)
{
    if (clip == nullptr)
        return;
    ITrackProjectServices* project = Tracks().projectServices;
    switch (kind)
    {
    case 0:
        if (redo)
            clip->RestoreToUndoState(after);
        else if (project != nullptr)
            project->RemoveClip(clip);
        break;
    case 1:
        if (!redo)
            clip->RestoreToUndoState(before);
        else if (project != nullptr)
            project->RemoveClip(clip);
        break;
    case 2:
        clip->RestoreToUndoState(redo ? after : before);
        break;
    default:
        break;
    }
}
