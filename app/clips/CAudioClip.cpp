// The audio clip: construction variants, the state record and its undo
// record, and the audio clip's versions of the clip operations.
#include "CAudioClip.h"

#include "AudioClipServices.h"
#include "ClipEngineLock.h"
#include "ClipServices.h"

#include "CLane.h"
#include "CTrack.h"
#include "ITrackRegionView.h"
#include "TrackServices.h"
#include "UndoSets.h"

#include "fileutil/CFileObj.h"
#include "fileutil/Log.h"
#include "tonehub/mixer/CClipAudioBuffer.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/CSoundGroup.h"
#include "tonehub/sounds/NewPeaks.h"
#include "tonehub/tempo/CEnvelope.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoMgr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr double kMinClipLength = 20.0;
constexpr double kMaxClipLength = 2147483647.0;
constexpr int kMinClipWidth = 3;
constexpr int kNumClipEnvelopes = 7;

std::vector<CAudioClip*>& LiveAudioClips()
{
    static std::vector<CAudioClip*> clips;
    return clips;
}

TempoMap* CurrentTempoMap()
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr ? mixer->GetTempoMap() : nullptr;
}

double RealTime(double adjusted)
{
    TempoMap* map = CurrentTempoMap();
    return map != nullptr ? map->GetRealTime(adjusted) : adjusted;
}

double AdjustedTime(double real)
{
    TempoMap* map = CurrentTempoMap();
    return map != nullptr ? map->GetTempoAdjustedTime(real) : real;
}

CClipAudioBuffer* ClipBufferOf(CPCMSound* sound)
{
    return sound != nullptr ? dynamic_cast<CClipAudioBuffer*>(sound->GetClipBuffer()) : nullptr;
}

void CopyText(char* target, std::size_t size, const char* source)
{
    std::size_t length = source != nullptr ? strnlen(source, size - 1) : 0;
    if (source != nullptr && length == size - 1 && source[length] != '\0')
        while (length > 0 && (static_cast<unsigned char>(source[length]) & 0xC0) == 0x80)
            --length;
    if (length > 0)
        std::memcpy(target, source, length);
    target[length] = '\0';
}

bool UsableNumber(double value)
{
    return std::isfinite(value);
}
}

// ---- the state record ----

void MakeEmptyAudioClipState(TAudioClipState& state)
{
    std::memset(static_cast<void*>(&state), 0, sizeof state);
    state.editorViewA.factorA = 1.0;
    state.editorViewA.factorB = 1.0;
    state.colourIndex = -1;
    state.useTrackColour = 1;
}

bool AudioClipStatesEqual(const TAudioClipState& a, const TAudioClipState& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// ---- the undo record ----

CAudioClipUndo::CAudioClipUndo(std::int32_t recordKind, const TAudioClipState& beforeState,
                               const TAudioClipState& afterState, CAudioClip* recordClip)
    : kind(recordKind), clip(recordClip)
{
    std::memcpy(static_cast<void*>(&before), &beforeState, sizeof before);
    std::memcpy(static_cast<void*>(&after), &afterState, sizeof after);
    if (clip != nullptr)
        clip->IncrementRefCount();
}

CAudioClipUndo::CAudioClipUndo(const CAudioClipUndo& other) : CUndoAtom(other), kind(other.kind), clip(other.clip)
{
    std::memcpy(static_cast<void*>(&before), &other.before, sizeof before);
    std::memcpy(static_cast<void*>(&after), &other.after, sizeof after);
    if (clip != nullptr)
        clip->IncrementRefCount();
}

CAudioClipUndo::~CAudioClipUndo()
{
    DeleteMyObject(clip);
}

CUndoAtom* CAudioClipUndo::Clone()
{
    return new CAudioClipUndo(*this);
}

void CAudioClipUndo::Apply(bool redo)
{
    if (clip == nullptr)
        return;
    auto refresh = [this](bool withClip)
    {
        CTrack* track = clip->GetTrack();
        if (track != nullptr && clip->GetPlacement() == kClipOnTrack && AudioClips().project != nullptr)
            AudioClips().project->UpdateAutoCrossfades(track, clip->GetTempoAdjustedStart(),
                                                       clip->GetTempoAdjustedEnd(), withClip ? clip : nullptr);
    };
    refresh(true);
    auto takeOut = [this]
    {
        if (AudioClips().project != nullptr)
            AudioClips().project->RemoveClipFromProject(clip);
        else if (CTrack* track = clip->GetTrack(); track != nullptr && clip->GetPlacement() == kClipOnTrack)
            track->RemoveClip(clip, false);
    };
    switch (kind)
    {
    case kAdded:
        if (redo)
            clip->RestoreToUndoState(after);
        else
            takeOut();
        break;
    case kRemoved:
        if (redo)
            takeOut();
        else
            clip->RestoreToUndoState(before);
        break;
    default:
        clip->RestoreToUndoState(redo ? after : before);
        break;
    }
    refresh(false);
}

// ---- construction ----

CAudioClip::CAudioClip() : CClip(kClipAudio)
{
    LogFmtA("CAudioClip 0x%llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(this)));
    InitAudioFields();
}

void CAudioClip::InitAudioFields()
{
    MakeEmptyAudioClipState(savedState);
    LiveAudioClips().push_back(this);
}

CAudioClip* CAudioClip::CreateForSound(CPCMSound* givenSound)
{
    auto* clip = new CAudioClip();
    if (givenSound == nullptr)
        return clip;
    clip->sound = givenSound;
    givenSound->SetPrivateData(clip);
    givenSound->AddReference();
    clip->recording = true;
    clip->tempo = givenSound->GetSoundTempo(true, false);
    if (givenSound->GetSoundHasRootNote())
        clip->key = givenSound->GetSoundRootNote();
    if (const char* path = clip->GetFilePath())
    {
        const juce::String stem = NameFromPath(path);
        if (stem != juce::String::fromUTF8(clip->name))
            clip->SetName(stem.toRawUTF8(), false);
    }
    clip->SetLocked(true, false);
    if (clip->GetSlot() == nullptr)
        clip->KYRGuiObject::SetLayer(INT_MAX);
    clip->UpdateColours();
    return clip;
}

CAudioClip* CAudioClip::CreateCopy(CAudioClip& source)
{
    return new CAudioClip(CopyTag{}, source, false, -1.0, -1.0);
}

CAudioClip* CAudioClip::CreateRangeCopy(CAudioClip& source, double startOffset, double endOffset)
{
    return new CAudioClip(CopyTag{}, source, true, startOffset, endOffset);
}

CAudioClip::CAudioClip(CopyTag, CAudioClip& source, bool range, double startOffset, double endOffset)
    : CClip(static_cast<const CClip&>(source))
{
    LogFmtA("CAudioClip copy 0x%llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(this)));
    InitAudioFields();
    if (source.missing != nullptr)
        missing = std::make_unique<TMissingMedia>(*source.missing);
    muted = source.muted;
    locked = source.locked;
    normalized = source.normalized;
    manualRate = source.manualRate;
    pitchEditorView = source.pitchEditorView;
    pitchEditorData = source.pitchEditorData;
    pitchEditorSourceID = source.pitchEditorSourceID;
    pitchEditorModificationID = source.pitchEditorModificationID;
    if (source.sound == nullptr)
        return;
    CPCMSound* copy = range ? new CPCMSound(*source.sound, startOffset, endOffset) : new CPCMSound(*source.sound);
    sound = copy;
    if (!copy->IsValid())
        return;
    copy->SetPrivateData(this);
    if (range)
        snapPoint = source.snapPoint;
    CopySoundSettings(source);
}

void CAudioClip::CopySoundSettings(CAudioClip& source)
{
    noisePrintStart = source.noisePrintStart;
    noisePrintEnd = source.noisePrintEnd;
    if (source.sound->IsNoiseReductionOn())
    {
        sound->TurnOnNoiseReduction();
        sound->SetNoiseReductionAmount(source.sound->GetNoiseReductionAmount());
        if (IClipAudioBuffer* target = sound->GetClipBuffer())
            target->CopyNoisePrint(source.sound->GetClipBuffer());
    }
    sound->SetChannelFlags(source.sound->GetChannelFlags());
    CClipAudioBuffer* from = ClipBufferOf(source.sound);
    CClipAudioBuffer* to = ClipBufferOf(sound);
    if (from != nullptr && to != nullptr)
    {
        to->SetInvertPhase(from->GetInvertPhase());
        to->SetPreserveFormants(from->GetPreserveFormants());
    }
    sound->SetQuickFadeIn(source.sound->UsingQuickFadeIn());
    sound->SetQuickFadeOut(source.sound->UsingQuickFadeOut());
}

CAudioClip::~CAudioClip()
{
    LogFmtA("~CAudioClip 0x%llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(this)));
    if (sound != nullptr)
    {
        ClipEngineLock lock;
        if (sound->Parent() != nullptr)
            sound->Remove();
        if (sound->GetPrivateData() == this)
            sound->SetPrivateData(nullptr);
        CAudioAtom* atom = sound;
        DeleteAtom(&atom);
        sound = nullptr;
    }
    if (previewSound != nullptr)
    {
        CAudioAtom* atom = previewSound;
        DeleteAtom(&atom);
        previewSound = nullptr;
    }
    auto& clips = LiveAudioClips();
    clips.erase(std::remove(clips.begin(), clips.end(), this), clips.end());
}

int CAudioClip::LiveAudioClipCount()
{
    return static_cast<int>(LiveAudioClips().size());
}

CAudioClip* CAudioClip::GetLiveAudioClip(int index)
{
    auto& clips = LiveAudioClips();
    return index >= 0 && index < static_cast<int>(clips.size()) ? clips[static_cast<std::size_t>(index)] : nullptr;
}

void CAudioClip::TakeSound(CPCMSound* newSound)
{
    if (newSound == sound)
        return;
    CPCMSound* old = sound;
    {
        ClipEngineLock lock;
        sound = newSound;
        if (old != nullptr)
        {
            if (old->Parent() != nullptr)
                old->Remove();
            CAudioAtom* atom = old;
            DeleteAtom(&atom);
        }
    }
    if (newSound != nullptr)
        newSound->SetPrivateData(this);
}

bool CAudioClip::IsValid()
{
    return sound != nullptr && sound->IsValid();
}

CClip* CAudioClip::Copy(double startOffset, double endOffset)
{
    if (!IsValid())
        return nullptr;
    CAudioClip* copy = startOffset >= 0.0 && endOffset >= 0.0 ? CreateRangeCopy(*this, startOffset, endOffset)
                                                                 : CreateCopy(*this);
    if (!copy->IsValid())
    {
        delete copy;
        return nullptr;
    }
    return copy;
}

// ---- state ----

bool CAudioClip::GetUndoState(TAudioClipState& state) const
{
    MakeEmptyAudioClipState(state);
    if (sound == nullptr || sound->GetClipBuffer() == nullptr)
        return false;
    IClipAudioBuffer* buffer = sound->GetClipBuffer();
    CClipAudioBuffer* clipBuffer = ClipBufferOf(sound);
    state.position = sound->AbsoluteOffset();
    state.length = sound->Length(0, 0, 0);
    state.cropOffset = sound->GetVirtualTimeStart();
    state.loopStart = sound->GetLoopStart();
    state.loopEnd = sound->GetLoopEnd();
    CTrack* track = GetTrack();
    state.trackIndex = track != nullptr && AudioClips().project != nullptr
                           ? AudioClips().project->GetTrackIndex(track)
                           : (track != nullptr ? track->GetTrackNumber() : -1);
    state.laneIndex = track != nullptr ? track->FindLaneIndex(GetLaneID()) : -1;
    state.rate = sound->Rate();
    state.pitchShift = buffer->GetPitchShift();
    CopyText(state.name, sizeof state.name, name);
    state.snapPoint = snapPoint;
    state.followsKey = sound->GetObeyKeyMap() ? 1 : 0;
    state.key = key;
    state.tempo = tempo;
    state.followsTempo = sound->GetObeyTempoMap() ? 1 : 0;
    state.pitchRateCorrect = buffer->GetRatePitchCorrect() ? 1 : 0;
    state.major = sound->GetSoundIsMajor() ? 1 : 0;
    state.selected = selected ? 1 : 0;
    state.editorClip = IsShownInDetails() ? 1 : 0;
    state.locked = locked ? 1 : 0;
    state.muted = muted ? 1 : 0;
    state.channelFlags = sound->GetChannelFlags();
    state.phaseInvertFlags = clipBuffer != nullptr ? clipBuffer->GetInvertPhase() : 0;
    state.vocalReducer = sound->IsVocalReducerOn() ? 1 : 0;
    state.normalizeVolume = sound->GetNormalizeVolume();
    state.normalized = normalized ? 1 : 0;
    state.tempoForced = sound->IsForceTempo() ? 1 : 0;
    state.forcedTempo = sound->GetForceTempo();
    state.keyForced = sound->IsForceKey() ? 1 : 0;
    state.forcedKey = sound->GetForceKey();
    state.preserveFormants = buffer->GetPreserveFormants() ? 1 : 0;
    state.noiseReductionOn = sound->IsNoiseReductionOn() ? 1 : 0;
    state.noiseReductionAmount = sound->GetNoiseReductionAmount();
    state.noisePrintStart = noisePrintStart;
    state.noisePrintEnd = noisePrintEnd;
    state.group = GetGroup();
    state.placement = GetPlacement();
    state.slotNumber = GetSlotNumber();
    state.triggerMode = triggerMode;
    state.snapInterval = snapInterval;
    state.useGlobalSnap = useGlobalSnap ? 1 : 0;
    state.controlMode = controlMode;
    state.loop = loop ? 1 : 0;
    state.timeSigDenominator = sound->GetSoundMeterDenominator();
    state.timeSigNumerator = sound->GetSoundMeterNumerator();
    state.usesWarpMarkers = sound->GetUseWarpMarkers() ? 1 : 0;
    // Field by field: the groups' own padding stays zero.
    state.editorViewA.flag = editorViewA.flag;
    state.editorViewA.factorA = editorViewA.factorA;
    state.editorViewA.factorB = editorViewA.factorB;
    state.editorViewA.valueA = editorViewA.valueA;
    state.editorViewA.valueB = editorViewA.valueB;
    state.editorViewB.flag = editorViewB.flag;
    state.editorViewB.valueA = editorViewB.valueA;
    state.editorViewB.valueB = editorViewB.valueB;
    state.pitchEditorView = pitchEditorView;
    state.quickFadeIn = sound->UsingQuickFadeIn() ? 1 : 0;
    state.quickFadeOut = sound->UsingQuickFadeOut() ? 1 : 0;
    state.colourIndex = colourIndex;
    state.useTrackColour = useTrackColour ? 1 : 0;
    state.detached = detached ? 1 : 0;
    state.musicalScale = musicalScale;
    return true;
}

void CAudioClip::SaveUndoState()
{
    GetUndoState(savedState);
}

bool CAudioClip::AddUndo(bool newSet, const char* undoKey, bool force)
{
    TAudioClipState now;
    if (!GetUndoState(now))
        return false;
    if (!force && AudioClipStatesEqual(now, savedState))
        return false;
    CUndoMgr& undo = TrackUndoManager();
    if (newSet && undoKey != nullptr)
        NewUndoSet(undo, undoKey);
    CAudioClipUndo record(CAudioClipUndo::kChanged, savedState, now, this);
    undo.AddUndoNode(record);
    return true;
}

void CAudioClip::AddUndoSnapshot()
{
    TAudioClipState now;
    if (!GetUndoState(now))
        return;
    CAudioClipUndo record(CAudioClipUndo::kAdded, now, now, this);
    TrackUndoManager().AddUndoNode(record);
}

void CAudioClip::RestoreUndoState()
{
    TAudioClipState saved;
    std::memcpy(static_cast<void*>(&saved), &savedState, sizeof saved);
    RestoreToUndoState(saved);
}

bool CAudioClip::RestoreToUndoState(const TAudioClipState& state)
{
    LogFmtA("RestoreToUndoState called on CAudioClip 0x%llX",
            static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(this)));
    if (sound == nullptr || sound->GetClipBuffer() == nullptr)
        return false;
    const bool wasMuted = muted;
    const std::uint64_t oldGroup = GetGroup();
    CTrack* track = nullptr;
    {
        ClipEngineLock lock;
        CAudioAtom* parent = sound->Parent();
        if (parent != nullptr)
            parent->RemoveSubAtom(sound, 0, 0);
        SetLoopPoints(state.loopStart, state.loopEnd, false, true);
        sound->ObeyTempoMap(state.followsTempo != 0);
        if (state.followsTempo == 0 && !sound->GetObeyTempoMap() && sound->Rate() != 0.0 && state.rate > 0.0)
            sound->GetClipBuffer()->Scale(state.rate / sound->Rate());
        if (state.tempoForced != 0)
            sound->ForceSoundTempo(true, state.forcedTempo);
        else if (sound->IsForceTempo() && state.tempo > 0.0)
        {
            sound->ForceSoundTempo(true, state.tempo);
            sound->ForceSoundTempo(false, 0.0);
        }
        if (state.keyForced != 0)
            sound->ForceKey(true, state.forcedKey);
        else
            sound->ForceKey(false, -1);
        sound->ObeyTempoMap(state.followsTempo != 0);
        sound->ObeyKeyMap(state.followsKey != 0);
        musicalScale = state.musicalScale;
        sound->SetMusicalScale(static_cast<_pal_Scales>(state.musicalScale));
        sound->SetVirtualLength(state.length, 1, 1);
        sound->SetVirtualTimeStart(state.cropOffset, 1, 1);
        if (state.rate > 0.0)
            sound->Rate(state.rate);
        if (parent != nullptr)
            parent->AddSubAtom(sound, sound->AbsoluteOffset(), 0, 0);
        sound->SetPitchShift(state.pitchShift, state.pitchRateCorrect != 0);
        char stateName[256];
        CopyText(stateName, sizeof stateName, state.name);
        if (std::strcmp(stateName, name) != 0)
            SetName(stateName, false);
        snapPoint = state.snapPoint;
        key = state.key;
        tempo = state.tempo;
        sound->Mute(state.muted);
        muted = state.muted != 0;
        sound->SetChannelFlags(state.channelFlags);
        if (CClipAudioBuffer* clipBuffer = ClipBufferOf(sound))
        {
            clipBuffer->SetInvertPhase(state.phaseInvertFlags);
            clipBuffer->SetPreserveFormants(state.preserveFormants != 0);
        }
        sound->SetNormalizeVolume(state.normalizeVolume);
        normalized = state.normalized != 0;
        SetGroup(state.group);
        CClip::SetLocked(state.locked != 0, false);
        if (AudioClips().project != nullptr)
            track = AudioClips().project->GetTrackByIndex(state.trackIndex);
        else
            track = GetTrack();
        sound->RecalculateRateChangeList();
        noisePrintStart = state.noisePrintStart;
        noisePrintEnd = state.noisePrintEnd;
        if (state.noiseReductionOn != 0 && state.noiseReductionAmount > 0.0)
        {
            sound->TurnOnNoiseReduction();
            sound->SetNoiseReductionAmount(state.noiseReductionAmount);
            sound->FeedNoisePrint(noisePrintStart, noisePrintEnd);
        }
        else if (sound->IsNoiseReductionOn())
        {
            sound->TurnOffNoiseReduction();
            previewStale = true;
        }
    }
    NotifySoundChanged();

    const double position = state.position > 0.0 && UsableNumber(state.position) ? state.position : 0.0;
    if (state.detached == 0 && track != nullptr)
    {
        if (state.placement == kClipOnTrack)
        {
            if (GetSlot() != nullptr)
                SetSlot(nullptr, false, true);
            sound->SetAbsoluteOffset(position);
            track->AddClip(this, position, false, state.laneIndex);
            SetAbsoluteOffset(position, false);
        }
        else if (state.placement == kClipPlacedNowhere)
        {
            if (AudioClips().project != nullptr)
                AudioClips().project->RemoveClipFromProject(this);
            else if (GetTrack() != nullptr && GetPlacement() == kClipOnTrack)
                GetTrack()->RemoveClip(this, false);
        }
        // Slots are found again by the performance panel (state.slotNumber).
        SetPlacement(state.placement);
    }
    else
    {
        // Not placed by a track here: the sound keeps the recorded start.
        ClipEngineLock lock;
        sound->SetAbsoluteOffset(position);
    }
    {
        ClipEngineLock lock;
        detached = state.detached != 0;
        triggerMode = state.triggerMode;
        snapInterval = state.snapInterval;
        useGlobalSnap = state.useGlobalSnap != 0;
        controlMode = state.controlMode;
        loop = state.loop != 0;
        sound->ForceTimeSig(state.timeSigNumerator, state.timeSigDenominator);
        sound->UseWarpMarkers(state.usesWarpMarkers != 0);
        sound->SetQuickFadeIn(state.quickFadeIn != 0);
        sound->SetQuickFadeOut(state.quickFadeOut != 0);
        sound->SetSoundIsMajor(state.major != 0);
    }
    editorViewA = state.editorViewA;
    editorViewB = state.editorViewB;
    pitchEditorView = state.pitchEditorView;
    previewStale = true;

    if (GetPlacement() != kClipPlacedNowhere)
    {
        if (state.selected != 0 && !selected)
            SendNotification(1024, this);
        else if (state.selected == 0 && selected)
            SendNotification(1025, this);
    }

    if (state.colourIndex == colourIndex && (state.useTrackColour != 0) == useTrackColour)
    {
        if (wasMuted != muted || oldGroup != GetGroup())
            UpdateColours();
        else
            Invalidate();
    }
    else
    {
        const int paletteSize = AudioClips().project != nullptr ? AudioClips().project->GetPaletteSize() : 0;
        if (state.colourIndex >= 0 && state.colourIndex < paletteSize)
            colourIndex = state.colourIndex;
        useTrackColour = state.useTrackColour != 0;
        UpdateColours();
    }
    NotifySoundChanged();
    Log("RestoreToUndoState exiting.");
    return true;
}

double CAudioClip::RealTimeOf(double adjusted)
{
    return RealTime(adjusted);
}

// ---- the engine-edit pattern ----

// Steps 2 to 7 of an engine edit: remembers the region, takes the before
// state, locks the engine and takes the sound out of its group; the
// destructor puts it back and unlocks.
struct CAudioClip::EditScope
{
    EditScope(CAudioClip& owner, bool withUndo, bool regroup)
        : clip(owner), oldStart(owner.GetTempoAdjustedStart()), oldEnd(owner.GetTempoAdjustedEnd())
    {
        if (withUndo)
            clip.SaveUndoState();
        lock = std::make_unique<ClipEngineLock>();
        if (regroup)
        {
            parent = clip.sound->Parent();
            if (parent != nullptr)
                parent->RemoveSubAtom(clip.sound, 0, 0);
        }
    }
    void Release()
    {
        if (lock == nullptr)
            return;
        clip.NotifySoundChanged();
        if (parent != nullptr)
            parent->AddSubAtom(clip.sound, clip.sound->AbsoluteOffset(), 0, 0);
        lock.reset();
    }
    ~EditScope() { Release(); }

    CAudioClip& clip;
    double oldStart;
    double oldEnd;
    CAudioAtom* parent = nullptr;
    std::unique_ptr<ClipEngineLock> lock;
};

void CAudioClip::FinishGeometry(bool moveToo)
{
    if (GetTrack() == nullptr || GetPlacement() != kClipOnTrack)
        return;
    const double perPixel = GetTimePerPixel();
    if (perPixel <= 0.0)
        return;
    const int width = std::max(kMinClipWidth, static_cast<int>(GetTempoAdjustedLength() / perPixel));
    SetClipSize(width, GetHeight(), true);
    if (moveToo)
        SetPosition(static_cast<int>(GetTempoAdjustedStart() / perPixel), GetY());
}

void CAudioClip::RepaintRegion(double oldStart, double oldEnd)
{
    if (previewSound != nullptr)
        previewStale = true;
    CTrack* track = GetTrack();
    if (track == nullptr)
        return;
    const double from = std::min(oldStart, GetTempoAdjustedStart());
    const double to = std::max(oldEnd, GetTempoAdjustedEnd());
    if (AudioClips().project != nullptr)
        AudioClips().project->UpdateAutoCrossfades(track, from, to, nullptr);
    RefreshTrackRegions(from, to);
}

// ---- properties ----

bool CAudioClip::GetObeyTempoMap() const
{
    return sound != nullptr && sound->GetObeyTempoMap();
}

void CAudioClip::SetObeyTempoMap(bool on, bool withUndo)
{
    if (sound == nullptr || on == sound->GetObeyTempoMap())
        return;
    if (on)
    {
        if (!sound->IsForceTempo() && sound->GetAcidTempo() <= 0.0 && sound->GetBeatMap() == nullptr)
            if (!ParseBeatDataIfMissing())
                return;
        if (tempo == 0.0)
            tempo = sound->GetSoundTempo(true, false);
    }
    EditScope scope(*this, withUndo, true);
    sound->ObeyTempoMap(on);
    if (on)
        sound->ForceSoundTempo(true, GetTempo());
    scope.Release();
    if (!on)
        SetRate(manualRate, false);
    FinishGeometry(true);
    if (withUndo)
        AddUndo(true, "UNDO_ClipFollowTempo", false);
    RepaintRegion(scope.oldStart, scope.oldEnd);
}

bool CAudioClip::HasDetectedTempo()
{
    if (sound == nullptr)
        return false;
    return sound->GetAcidTempo() > 0.0 || (sound->GetBeatMap() != nullptr && sound->GetSoundTempo(false, true) > 0.0);
}

double CAudioClip::GetDetectedTempo()
{
    if (sound != nullptr)
    {
        if (sound->GetAcidTempo() > 0.0)
            return sound->GetAcidTempo();
        if (sound->GetBeatMap() != nullptr)
        {
            const double mapTempo = sound->GetSoundTempo(false, true);
            if (mapTempo > 0.0)
                return mapTempo;
        }
    }
    return tempo;
}

void CAudioClip::SetTempo(double value, bool withUndo)
{
    if (sound == nullptr || value == GetTempo() || !UsableNumber(value))
        return;
    EditScope scope(*this, withUndo, true);
    tempo = value;
    if (value > 0.0)
        sound->ForceSoundTempo(true, value);
    scope.Release();
    FinishGeometry(true);
    if (withUndo)
        AddUndo(true, "UNDO_ClipTempo", false);
    RepaintRegion(scope.oldStart, scope.oldEnd);
}

bool CAudioClip::GetObeyKeyMap() const
{
    return sound != nullptr && sound->GetObeyKeyMap();
}

void CAudioClip::SetObeyKeyMap(bool on, bool withUndo)
{
    if (sound == nullptr || on == sound->GetObeyKeyMap())
        return;
    if (on && !sound->IsForceTempo() && sound->GetAcidTempo() <= 0.0 && sound->GetBeatMap() == nullptr)
        if (!ParseBeatDataIfMissing())
            return;
    if (withUndo)
        SaveUndoState();
    {
        ClipEngineLock lock;
        sound->SetPitchShift(GetPitchShift(), sound->PitchRateCorrect());
        sound->ObeyKeyMap(on);
    }
    NotifySoundChanged();
    previewStale = previewSound != nullptr;
    if (withUndo)
        AddUndo(true, "UNDO_ClipFollowKey", false);
}

bool CAudioClip::GetPitchRateCorrect() const
{
    return sound == nullptr || sound->PitchRateCorrect();
}

void CAudioClip::SetPitchRateCorrect(bool on, bool withUndo)
{
    if (sound == nullptr || (on == sound->PitchRateCorrect() && !sound->GetObeyKeyMap()))
        return;
    if (withUndo)
        SaveUndoState();
    {
        ClipEngineLock lock;
        sound->ObeyKeyMap(false);
        sound->SetPitchShift(0.0, on);
    }
    NotifySoundChanged();
    if (withUndo)
        AddUndo(true, "UNDO_ClipPitchRateCorrect", false);
}

void CAudioClip::SetMutedSound(bool on, bool withUndo, bool toSound)
{
    if (on != IsMuted())
        muteButtonShowsMuted = on;
    if (sound == nullptr || on == muted)
        return;
    if (withUndo)
        SaveUndoState();
    if (toSound)
    {
        ClipEngineLock lock;
        sound->Mute(on ? 1 : 0);
    }
    muted = on;
    UpdateColours();
    UpdateTextDisplay();
    NotifySoundChanged();
    if (withUndo)
        AddUndo(true, on ? "UNDO_MuteClip" : "UNDO_UnmuteClip", false);
    if (CTrack* track = GetTrack(); track != nullptr && GetPlacement() == kClipOnTrack)
    {
        if (track->regionView != nullptr)
            track->regionView->UpdateRegions(false, GetTempoAdjustedStart(), GetTempoAdjustedEnd());
        UpdateParentTrackSummaries(track, this);
    }
}

void CAudioClip::SetKey(std::int32_t value, bool withUndo)
{
    if (sound == nullptr || value == key)
        return;
    if (withUndo)
        SaveUndoState();
    key = value;
    {
        ClipEngineLock lock;
        sound->ForceKey(true, value);
    }
    NotifySoundChanged();
    previewStale = previewSound != nullptr;
    if (withUndo)
        AddUndo(true, "UNDO_ClipKey", false);
}

int CAudioClip::GetTimeSigNumerator() const
{
    const int value = sound != nullptr ? sound->GetSoundMeterNumerator() : 0;
    return value != 0 ? value : 4;
}

int CAudioClip::GetTimeSigDenominator() const
{
    const int value = sound != nullptr ? sound->GetSoundMeterDenominator() : 0;
    return value != 0 ? value : 4;
}

void CAudioClip::SetTimeSig(int numerator, int denominator, bool withUndo)
{
    if (sound == nullptr ||
        (numerator == sound->GetSoundMeterNumerator() && denominator == sound->GetSoundMeterDenominator()))
        return;
    if (withUndo)
        SaveUndoState();
    {
        ClipEngineLock lock;
        sound->ForceTimeSig(numerator, denominator);
    }
    NotifySoundChanged();
    if (withUndo)
        AddUndo(true, "UNDO_ClipTimeSig", false);
}

double CAudioClip::GetRate() const
{
    return sound != nullptr ? sound->Rate() : 1.0;
}

void CAudioClip::SetRate(double rate, bool withUndo)
{
    if (sound == nullptr || !(rate > 0.0) || !UsableNumber(rate))
        return;
    manualRate = rate;
    const double oldRate = sound->Rate();
    if (rate == oldRate && !sound->GetObeyTempoMap())
        return;
    Invalidate();
    EditScope scope(*this, withUndo, true);
    const double factor = oldRate != 0.0 ? rate / oldRate : 1.0;
    sound->ObeyTempoMap(false);
    if (IClipAudioBuffer* buffer = sound->GetClipBuffer())
        buffer->Scale(factor);
    const double crop = sound->GetVirtualTimeStart();
    const double length = sound->Length(0, 0, 0);
    sound->SetVirtualTimeStart(crop * factor, 1, 1);
    sound->SetVirtualLength(length * factor, 1, 1);
    sound->Rate(rate);
    sound->RecalculateRateChangeList();
    scope.Release();
    FinishGeometry(true);
    if (withUndo)
        AddUndo(true, "UNDO_ClipRate", false);
    RepaintRegion(scope.oldStart, scope.oldEnd);
}

double CAudioClip::GetPitchShift() const
{
    if (sound == nullptr)
        return 0.0;
    IClipAudioBuffer* buffer = sound->GetClipBuffer();
    return buffer != nullptr ? buffer->GetPitchShift() : 0.0;
}

void CAudioClip::SetPitchShift(double semitones, bool withUndo)
{
    if (sound == nullptr || !UsableNumber(semitones))
        return;
    semitones = std::clamp(semitones, -24.0, 24.0);
    if (semitones == GetPitchShift())
        return;
    if (withUndo)
        SaveUndoState();
    {
        ClipEngineLock lock;
        sound->ObeyKeyMap(false);
        sound->SetPitchShift(semitones, sound->PitchRateCorrect());
    }
    NotifySoundChanged();
    previewStale = previewSound != nullptr;
    if (withUndo)
        AddUndo(true, "UNDO_ClipPitch", false);
}

void CAudioClip::SetMusicalScale(std::int32_t scale, bool withUndo)
{
    if (scale == musicalScale)
        return;
    if (withUndo)
        SaveUndoState();
    musicalScale = scale;
    if (sound != nullptr)
    {
        ClipEngineLock lock;
        sound->SetMusicalScale(static_cast<_pal_Scales>(scale));
    }
    if (withUndo)
        AddUndo(true, "UNDO_ClipScale", false);
}

bool CAudioClip::GetIsMajor() const
{
    return sound == nullptr || sound->GetSoundIsMajor();
}

void CAudioClip::SetIsMajor(bool value, bool withUndo)
{
    if (sound == nullptr || value == sound->GetSoundIsMajor())
        return;
    if (withUndo)
        SaveUndoState();
    sound->SetSoundIsMajor(value);
    if (withUndo)
        AddUndo(true, "UNDO_ClipScale", false);
}

void CAudioClip::NotifySoundChanged()
{
    if (sound == nullptr)
        return;
    IAudioClipProject* project = AudioClips().project;
    // Never wait for the play list: a busy lock hands the restart to the message thread.
    if (project == nullptr || project->TryLockPlayList())
    {
        if (IsPlaying() || sound->Playing() != 0)
        {
            if (sound->Playing() != 0)
                sound->SetMixerFlag(0x10);
            if (GetSlot() != nullptr)
                sound->SetMixerFlag(0x40);
        }
        if (project != nullptr)
            project->UnlockPlayList();
        return;
    }
    if (!soundRestartPending)
    {
        soundRestartPending = true;
        triggerAsyncUpdate();
    }
}

bool CAudioClip::IsUntrimmed()
{
    if (sound == nullptr)
        return false;
    const double media = GetMediaLength();
    if (GetVirtualTimeStart() > 0.0 || GetLoopStart() > 0.0 || GetLoopEnd() != media || GetLength() != media)
        return false;
    if (sound->GetObeyKeyMap() && AudioClips().project != nullptr &&
        key == AudioClips().project->GetKeyAtTime(GetAbsoluteOffset(false)))
        return true;
    return GetPitchShift() == 0.0;
}

void CAudioClip::ResetProperties()
{
    CClip::ResetProperties();
    if (sound == nullptr)
        return;
    sound->ResetEnvelopes();
    if (sound->IsNoiseReductionOn())
        sound->TurnOffNoiseReduction();
    sound->SetChannelFlags(3);
    Invalidate();
    NotifySoundChanged();
}

// ---- fades ----

void CAudioClip::SetFadeIn(std::int32_t length)
{
    ApplyFade(true, length);
}

void CAudioClip::SetFadeOut(std::int32_t length)
{
    ApplyFade(false, length);
}

// A fade in the clip's time base; the clip buffer takes it in real ms.
void CAudioClip::ApplyFade(bool fadeIn, std::int32_t length)
{
    length = std::max(0, length);
    std::int32_t& stored = fadeIn ? fadeInLength : fadeOutLength;
    const std::int32_t old = stored;
    stored = length;
    std::int32_t real = length;
    if (GetObeyTempoMap())
        real = std::max(0, static_cast<std::int32_t>(
                               fadeIn ? RealTime(GetTempoAdjustedStart() + length) - GetAbsoluteOffset(false)
                                      : GetEndTime(false) - RealTime(GetTempoAdjustedEnd() - length)));
    (fadeIn ? fadeInMs : fadeOutMs) = real;
    if (length != old)
    {
        const double perPixel = GetTimePerPixel();
        const int pixels = perPixel > 0.0 ? static_cast<int>(std::max(old, length) / perPixel) + 1 : GetWidth();
        const int span = std::min(GetWidth(), pixels);
        RECT area{fadeIn ? 0 : GetWidth() - span, 0, fadeIn ? span : GetWidth(), GetHeight()};
        KYRGuiObject::Invalidate(&area);
    }
    if (recording)
        return;
    if (CClipAudioBuffer* buffer = ClipBufferOf(sound))
    {
        sound->Lock();
        if (fadeIn)
            buffer->SetFadeInMs(static_cast<float>(real));
        else
            buffer->SetFadeOutMs(static_cast<float>(real));
        sound->Unlock();
    }
}

// ---- times and geometry ----

KYRGuiObject* CAudioClip::GetTrackBody() const
{
    KYRGuiObject* parent = GetParent();
    return parent != nullptr ? parent->GetParent() : nullptr;
}

double CAudioClip::GetAbsoluteOffset(bool fromPixels) const
{
    if (GetPlacement() != kClipOnTrack)
        return 0.0;
    if (!fromPixels && sound != nullptr)
        return sound->AbsoluteOffset();
    return std::max(0.0, RealTime(GetX() * GetTimePerPixel()));
}

double CAudioClip::GetLength() const
{
    if (sound != nullptr)
    {
        if (recording)
            if (NewPeaks* peaks = sound->GetNewPeaks())
                return static_cast<double>(peaks->NumPeaks());
        return sound->Length(0, 0, 0);
    }
    return GetTrack() != nullptr && GetPlacement() == kClipOnTrack ? GetWidth() * GetTimePerPixel() : 0.0;
}

double CAudioClip::GetMediaLength() const
{
    if (sound != nullptr)
        return sound->GetMediaLength();
    return GetTrack() != nullptr && GetPlacement() == kClipOnTrack ? GetWidth() * GetTimePerPixel() : 0.0;
}

double CAudioClip::GetTempoAdjustedStart() const
{
    if (GetSlot() != nullptr)
        return 0.0;
    if (sound != nullptr)
        return AdjustedTime(sound->AbsoluteOffset());
    return GetX() * GetTimePerPixel();
}

double CAudioClip::GetTempoAdjustedLength() const
{
    if (sound != nullptr)
    {
        if (recording)
            if (NewPeaks* peaks = sound->GetNewPeaks())
                return static_cast<double>(peaks->NumPeaks());
        const bool inTempo = sound->GetObeyTempoMap() && sound->GetSoundTempo(true, false) > 0.0 &&
                             GetPlacement() == kClipOnTrack;
        return sound->Length(inTempo ? 1 : 0, 0, 0);
    }
    return GetTrack() != nullptr && GetPlacement() == kClipOnTrack ? GetWidth() * GetTimePerPixel() : 0.0;
}

double CAudioClip::GetVirtualTimeStart() const
{
    return sound != nullptr ? sound->GetVirtualTimeStart() : 0.0;
}

void CAudioClip::SetAbsoluteOffset(double start, bool withUndo)
{
    if (sound == nullptr || !UsableNumber(start))
        return;
    start = std::max(0.0, start);
    if (start == sound->AbsoluteOffset())
        return;
    const double oldStart = GetTempoAdjustedStart();
    const double oldEnd = GetTempoAdjustedEnd();
    if (withUndo)
        SaveUndoState();
    {
        ClipEngineLock lock;
        sound->Move(start);
    }
    const double perPixel = GetTimePerPixel();
    if (perPixel > 0.0 && GetPlacement() == kClipOnTrack)
        SetPosition(static_cast<int>(GetTempoAdjustedStart() / perPixel), GetY());
    if (withUndo)
        AddUndo(true, "UNDO_MoveClip", false);
    RepaintRegion(oldStart, oldEnd);
}

void CAudioClip::SetTempoAdjustedStart(double start, bool withUndo)
{
    SetAbsoluteOffset(RealTime(start), withUndo);
}

void CAudioClip::SetTempoAdjustedLength(double length, bool withUndo)
{
    if (!(length >= 0.0) || length >= kMaxClipLength)
        return;
    if (!GetObeyTempoMap())
    {
        SetLength(length, withUndo);
        return;
    }
    double realLength = length;
    if (tempo > 0.0 && GetPlacement() == kClipOnTrack)
        realLength = RealTime(GetTempoAdjustedStart() + length) - GetAbsoluteOffset(false);
    SetLength(realLength, withUndo);
}

void CAudioClip::SetLength(double length, bool withUndo)
{
    if (sound == nullptr || !(length >= 0.0) || length >= kMaxClipLength)
        return;
    length = std::max(kMinClipLength, length);
    if (length == GetLength())
        return;
    const double oldStart = GetTempoAdjustedStart();
    const double oldEnd = GetTempoAdjustedEnd();
    if (withUndo)
        SaveUndoState();
    {
        ClipEngineLock lock;
        sound->SetVirtualLength(length, 1, 1);
    }
    if (GetTrack() != nullptr && GetPlacement() == kClipOnTrack)
    {
        const double perPixel = GetTimePerPixel();
        if (perPixel > 0.0)
            SetClipSize(std::max(kMinClipWidth, static_cast<int>(GetTempoAdjustedLength() / perPixel + 0.5)),
                        GetHeight(), true);
    }
    else
    {
        Invalidate();
    }
    if (withUndo)
    {
        AddUndo(true, "UNDO_ResizeClip", false);
        NotifySoundChanged();
    }
    RepaintRegion(oldStart, oldEnd);
}

void CAudioClip::SetVirtualTimeStart(double offset, bool withUndo, bool flag)
{
    if (sound == nullptr || !UsableNumber(offset))
        return;
    const double loopStart = sound->SoundTimeToRealTime(sound->GetLoopStart());
    const double loopEnd = sound->SoundTimeToRealTime(sound->GetLoopEnd());
    const double loopLength = loopEnd - loopStart;
    // Wrapped into the loop; a loop of no length leaves the offset as given.
    if (loopLength > 0.0 && (offset < loopStart || offset >= loopEnd))
    {
        offset = loopStart + std::fmod(offset - loopStart, loopLength);
        if (offset < loopStart)
            offset += loopLength;
    }
    if (offset == sound->GetVirtualTimeStart())
        return;
    if (withUndo)
        SaveUndoState();
    {
        ClipEngineLock lock;
        sound->SetVirtualTimeStart(offset, flag ? 1 : 0, flag ? 1 : 0);
    }
    Invalidate();
    if (withUndo)
        AddUndo(true, "UNDO_CropClip", false);
    NotifySoundChanged();
}

void CAudioClip::SetLengthInLoops(double loops, bool withUndo)
{
    if (sound == nullptr || !UsableNumber(loops))
        return;
    const double loopLength = sound->SoundTimeToRealTime(sound->GetLoopEnd() - sound->GetLoopStart());
    double length = loopLength * loops;
    if (GetPlacement() == kClipOnTrack && GetObeyTempoMap())
        length = AdjustedTime(GetAbsoluteOffset(false) + length) - GetTempoAdjustedStart();
    SetTempoAdjustedLength(length, withUndo);
}

double CAudioClip::GetNumLoops()
{
    if (sound == nullptr)
        return -1.0;
    const double loop = sound->GetLoopEnd() - sound->GetLoopStart();
    if (!(loop > 0.0))
        return -1.0;
    return sound->RealTimeToSoundTime(GetLength()) / loop;
}

void CAudioClip::SetLoopPoints(double start, double end, bool withUndo, bool shiftEnvelopes)
{
    if (sound == nullptr || !UsableNumber(start) || !UsableNumber(end))
        return;
    if (start == sound->GetLoopStart() && end == sound->GetLoopEnd())
        return;
    if (withUndo)
        SaveUndoState();
    {
        ClipEngineLock lock;
        if (end - start < kMinClipLength)
        {
            end = start + kMinClipLength;
            const double media = sound->GetMediaLength();
            if (end > media)
            {
                end = media;
                start = std::max(0.0, media - kMinClipLength);
            }
        }
        const double oldStart = sound->GetLoopStart();
        sound->SetLoopStart(start);
        sound->SetLoopEnd(end);
        if (shiftEnvelopes && start != oldStart)
        {
            const double realStart = sound->SoundTimeToRealTime(start);
            if (IClipAudioBuffer* buffer = sound->GetClipBuffer())
                buffer->OffsetEnvelopes(realStart - sound->GetVirtualTimeStart());
            const double length = sound->Length(0, 0, 0);
            sound->SetVirtualTimeStart(realStart, 1, 1);
            sound->SetVirtualLength(length, 1, 1);
        }
        NotifySoundChanged();
    }
    if (previewSound != nullptr)
    {
        SetPlayStartPosition(playStartPosition);
        previewStale = true;
    }
    if (withUndo)
        AddUndo(true, "UNDO_SetLoopPoints", false);
    Invalidate();
}

double CAudioClip::GetLoopStart() const
{
    return sound != nullptr ? sound->GetLoopStart() : 0.0;
}

double CAudioClip::GetLoopEnd() const
{
    return sound != nullptr ? sound->GetLoopEnd() : 0.0;
}

int CAudioClip::GetNumLoopPoints()
{
    return sound != nullptr ? sound->GetNumLoopPoints() : 0;
}

double CAudioClip::GetLoopPoint(int index, bool inBeats)
{
    if (sound == nullptr)
        return 0.0;
    if (GetSlot() == nullptr)
        return sound->GetLoopPoint(index, inBeats);
    const double real = sound->GetLoopPointReal(index, false);
    if (inBeats)
        return tempo > 0.0 ? real * 120.0 / tempo : real;
    const double rate = GetRate();
    return rate != 0.0 ? real / rate : real;
}

// ---- placement, recording, lock ----

void CAudioClip::SetSlot(IClipSlot* newSlot, bool holdReference)
{
    SetSlot(newSlot, holdReference, false);
}

void CAudioClip::SetSlot(IClipSlot* newSlot, bool holdReference, bool nameUndoSet)
{
    if (newSlot != nullptr && newSlot->GetClip() != nullptr && newSlot->GetClip() != this)
    {
        CClip* other = newSlot->GetClip();
        if (auto* audio = dynamic_cast<CAudioClip*>(other))
            audio->SetSlot(nullptr, holdReference, true);
        else
            other->SetSlot(nullptr, holdReference);
    }
    if (holdReference)
        SaveUndoState();
    CClip::SetSlot(newSlot, holdReference);
    if (newSlot != nullptr && sound != nullptr)
    {
        CTrack* laneTrack = newSlot->GetLaneTrack();
        if (laneTrack != nullptr)
            sound->SetTrackID(static_cast<int>(laneTrack->GetTrackID()));
        sound->SetAbsoluteOffset(0.0);
    }
    if (holdReference)
    {
        if (nameUndoSet)
            SetUndoSetName(TrackUndoManager(), "UNDO_PPDragClip");
        AddUndo(false, nullptr, false);
    }
}

const char* CAudioClip::GetFilePath() const
{
    if (sound == nullptr)
        return nullptr;
    auto* file = dynamic_cast<CFileObj*>(sound->GetRefObj());
    return file != nullptr && file->FilePath()[0] != '\0' ? file->FilePath() : nullptr;
}

void CAudioClip::SetRecording(bool on)
{
    recording = on;
    if (on)
    {
        SetLocked(true, false);
        if (GetSlot() == nullptr)
            KYRGuiObject::SetLayer(INT_MAX);
    }
    else
    {
        if (Clips().project != nullptr)
            shownEnvelopeType = Clips().project->GetCurrentEnvelopeType();
        SetLocked(false, false);
        const bool wasSelected = selected;
        selected = !wasSelected;
        SetSelected(wasSelected);
        if (GetSlot() == nullptr)
            KYRGuiObject::SetLayer(GetX() + (selected ? 10000000 : 250));
    }
    LayoutTitleBar();
    UpdateColours();
}

void CAudioClip::SetLocked(bool value, bool withUndo)
{
    CClip::SetLocked(value, withUndo);
    UpdateTextDisplay();
}

// ---- envelopes ----

CEnvelope* CAudioClip::GetEnvelope(std::int32_t type)
{
    CClipAudioBuffer* buffer = ClipBufferOf(sound);
    if (buffer == nullptr)
        return nullptr;
    switch (type)
    {
    case 0:
        return buffer->GetVolumeEnv();
    case 1:
        return buffer->GetPanEnv();
    case 2:
        return buffer->GetLowPassCutOffEnvelope();
    case 3:
        return buffer->GetLowPassResonanceEnvelope();
    case 4:
        return buffer->GetHighPassCutOffEnvelope();
    case 5:
        return buffer->GetHighPassResonanceEnvelope();
    case 6:
        return buffer->GetPitchEnvelope(true);
    default:
        return nullptr;
    }
}

void CAudioClip::OnEnvelopeChanged(std::int32_t type)
{
    if (sound == nullptr)
        return;
    if (type == 6)
        if (IClipAudioBuffer* buffer = sound->GetClipBuffer(); buffer != nullptr && buffer->GetPitchEnvelope(false))
        {
            sound->RecalculateRateChangeList();
            if (sound->Playing() != 0)
                sound->SetMixerFlag(0x10);
        }
    if (GetSlot() != nullptr && IsPlaying())
        sound->SetMixerFlag(0x40);
}

// ---- copying ----

void CAudioClip::CopyFrom(CAudioClip* source, bool withEnvelopes)
{
    if (source == nullptr)
        return;
    CopyPropertiesFrom(source);
    shownEnvelopeType = source->shownEnvelopeType;
    pitchEditorView = source->pitchEditorView;
    if (source->sound == nullptr || sound == nullptr)
        return;
    if (withEnvelopes)
    {
        for (int type = 0; type < kNumClipEnvelopes; ++type)
        {
            CEnvelope* from = type == 6 ? (source->sound->GetClipBuffer() != nullptr
                                               ? source->sound->GetClipBuffer()->GetPitchEnvelope(false)
                                               : nullptr)
                                        : source->GetEnvelope(type);
            if (from == nullptr)
                continue;
            if (CEnvelope* to = GetEnvelope(type))
                to->CopyEnvelope(from);
        }
        if (Clips().project != nullptr)
            shownEnvelopeType = Clips().project->GetCurrentEnvelopeType();
    }
    CopySoundSettings(*source);
}

// ---- notifications ----

void CAudioClip::Notify(int message, void* data, Observable* from)
{
    switch (message)
    {
    case 4:
        if (GetTrack() == nullptr || data == sound)
            Stop(false, true, 0.0);
        return;
    case 1039:
        if (sound != nullptr && !recording && IsShown())
        {
            sound->RecalculateRateChangeList();
            FinishGeometry(true);
        }
        return;
    case 1111:
        if (sound != nullptr && sound->IsNoiseReductionOn())
            sound->FeedNoisePrint(noisePrintStart, noisePrintEnd);
        CClip::Notify(message, data, from);
        return;
    default:
        CClip::Notify(message, data, from);
        return;
    }
}
