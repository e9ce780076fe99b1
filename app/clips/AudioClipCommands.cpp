// The processing an audio clip applies to its sound without changing the
// file (noise reduction, normalizing, channels and phase, quick fades,
// warping, pitch-editor data), the edits of which part of the sound plays
// (trim silence, reset crop, loop to trim) and the audio clip's menu commands.
#include "AudioClipCommands.h"
#include "AudioClipPeakScan.h"
#include "AudioClipServices.h"
#include "CAudioClip.h"
#include "ClipEngineLock.h"
#include "MidiClipTiming.h"
#include "TrackServices.h"
#include "UndoSets.h"

#include "fileutil/Log.h"
#include "menus/CButtonRowComponent.h"
#include "tonehub/mixer/CClipAudioBuffer.h"
#include "tonehub/sounds/CPCMBuffer.h"
#include "tonehub/sounds/CPCMSound.h"
#include "utilities/FileSystemHelpers.h"
#include "text/GuiUtilities.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr unsigned kMessageBoxInformation = 0x40;

CClipAudioBuffer* ClipBuffer(CPCMSound* sound)
{
    return sound != nullptr ? dynamic_cast<CClipAudioBuffer*>(sound->GetClipBuffer()) : nullptr;
}

IAudioClipCommandHost* Host()
{
    return AudioClips().commands;
}

bool IsStereoSound(CPCMSound* sound)
{
    tWAVEFORMATEX format{};
    return sound != nullptr && sound->GetFormat(&format) != 0 && format.nChannels == 2;
}
}

double CAudioClip::SoundScale() const
{
    if (sound != nullptr && sound->GetObeyTempoMap() && tempo > 0.0)
        return tempo / 120.0;
    return GetRate();
}

// ---- noise reduction ----

void CAudioClip::SetNoiseReduction(bool on, std::int32_t printStart, std::int32_t printEnd, double amount,
                                   bool withUndo)
{
    if (sound == nullptr)
        return;
    if (withUndo)
        SaveUndoState();
    {
        ClipEngineLock lock;
        if (on)
        {
            const bool wasOff = !sound->IsNoiseReductionOn();
            if (wasOff)
                sound->TurnOnNoiseReduction();
            if (wasOff || printStart != noisePrintStart || printEnd != noisePrintEnd)
            {
                sound->FeedNoisePrint(printStart, printEnd);
                noisePrintStart = printStart;
                noisePrintEnd = printEnd;
            }
            if (amount != sound->GetNoiseReductionAmount())
                sound->SetNoiseReductionAmount(amount);
        }
        else if (sound->IsNoiseReductionOn())
        {
            sound->TurnOffNoiseReduction();
        }
        NotifySoundChanged();
        previewStale = true;
    }
    if (withUndo)
        AddUndo(true, "UNDO_ClipNoiseReduction", false);
}

double CAudioClip::GetNoiseReductionAmount() const
{
    return sound != nullptr && sound->IsNoiseReductionOn() ? sound->GetNoiseReductionAmount() : 0.0;
}

bool CAudioClip::FindNoisePrint(int after, int& start, int& end)
{
    if (sound == nullptr)
        return false;
    juce::MouseCursor::showWaitCursor();
    const bool found = FindNoisePrintWindow(ReadSoundPeaks(*sound), after, start, end);
    juce::MouseCursor::hideWaitCursor();
    return found;
}

// ---- normalizing, channels, phase, quick fades ----

void CAudioClip::SetNormalized(bool on, bool withUndo)
{
    if (sound == nullptr || IsRecording() || on == normalized)
        return;
    if (withUndo)
        SaveUndoState();
    if (on)
    {
        const double gain = sound->CalculateNormalizedVolume(1.0);
        if (gain != 1.0)
            sound->SetNormalizeVolume(gain);
    }
    else
    {
        sound->SetNormalizeVolume(0.0);
    }
    normalized = on;
    UpdateTextDisplay();
    Invalidate();
    if (withUndo)
        AddUndo(true, "UNDO_NormalizeClips", false);
}

std::int32_t CAudioClip::GetChannelFlags() const
{
    if (sound == nullptr)
        return 3;
    const std::int32_t flags = sound->GetChannelFlags() & 3;
    return flags == 0 ? 3 : flags;
}

void CAudioClip::SetChannelFlags(std::int32_t flags, bool withUndo)
{
    flags &= 3;
    if (sound == nullptr || sound->IsMono() || flags == 0 || flags == GetChannelFlags())
        return;
    if (withUndo)
        SaveUndoState();
    sound->SetChannelFlags(flags);
    if (withUndo)
        AddUndo(true, "UNDO_ClipChannels", false);
    Invalidate();
    UpdateTextDisplay();
    NotifySoundChanged();
}

std::int32_t CAudioClip::GetPhaseInvertFlags() const
{
    CClipAudioBuffer* buffer = ClipBuffer(sound);
    return buffer != nullptr ? buffer->GetInvertPhase() & 3 : 0;
}

void CAudioClip::SetPhaseInvertFlags(std::int32_t flags, bool withUndo)
{
    flags &= 3;
    CClipAudioBuffer* buffer = ClipBuffer(sound);
    if (buffer == nullptr || flags == GetPhaseInvertFlags())
        return;
    if (withUndo)
        SaveUndoState();
    {
        ClipEngineLock lock;
        buffer->SetInvertPhase(flags);
    }
    if (withUndo)
        AddUndo(true, "UNDO_ClipPhase", false);
    Invalidate();
    UpdateTextDisplay();
    NotifySoundChanged();
}

void CAudioClip::SetQuickFade(bool fadeIn, bool on, bool withUndo)
{
    if (sound == nullptr || (fadeIn ? sound->UsingQuickFadeIn() : sound->UsingQuickFadeOut()) == on)
        return;
    if (withUndo)
        SaveUndoState();
    {
        ClipEngineLock lock;
        if (fadeIn)
            sound->SetQuickFadeIn(on);
        else
            sound->SetQuickFadeOut(on);
    }
    if (withUndo)
        AddUndo(true, fadeIn ? "UNDO_ClipQuickFadeIn" : "UNDO_ClipQuickFadeOut", false);
    Invalidate();
    previewStale = true;
}

// ---- warping and pitch-editor data ----

bool CAudioClip::SetWarping(bool on, bool withUndo)
{
    IAudioClipCommandHost* host = Host();
    const bool held = host != nullptr && host->HoldWarpView();
    bool result = true;
    if (sound != nullptr)
    {
        if (withUndo)
            SaveUndoState();
        if (on && sound->GetBeatMap() == nullptr && !ParseBeatDataIfMissing())
        {
            result = false;
        }
        else
        {
            {
                ClipEngineLock lock;
                sound->UseWarpMarkers(on);
            }
            Invalidate();
            if (withUndo)
            {
                NewUndoSet(TrackUndoManager(), on ? "UNDO_EnableWarping" : "UNDO_DisableWarping");
                AddUndo(false, nullptr, false);
            }
            previewStale = true;
        }
    }
    if (held)
        host->ReleaseWarpView();
    if (host != nullptr)
        host->RefreshDetailPages();
    return result;
}

bool CAudioClip::UsesWarpMarkers() const
{
    return sound != nullptr && sound->GetUseWarpMarkers();
}

void CAudioClip::RemoveAllWarpMarkers()
{
    if (sound != nullptr && sound->NumWarpMarkers() > 0)
    {
        ClipEngineLock lock;
        sound->RemoveAllMarkers(true);
    }
}

bool CAudioClip::HasPitchEditorData() const
{
    if (sound == nullptr)
        return false;
    CPCMBuffer* buffer = sound->GetBuffer();
    return pitchEditorData != 0 || (buffer != nullptr && buffer->IsMelodyne());
}

void CAudioClip::DestroyMelodyne(bool withEditorUndo)
{
    if (pitchEditorView == 1)
    {
        if (IAudioClipCommandHost* host = Host())
            host->ClosePitchEditorView(*this);
        pitchEditorView = 0;
    }
    if (sound != nullptr)
        if (CPCMBuffer* buffer = sound->GetBuffer())
            buffer->DestroyMelodyne(withEditorUndo);
    pitchEditorData = 0;
    pitchEditorSourceID = 0;
    pitchEditorModificationID = 0;
}

void CAudioClip::RemoveMelodyne(bool withUndo)
{
    if (sound == nullptr || !HasPitchEditorData())
        return;
    if (!withUndo)
    {
        DestroyMelodyne(false);
        return;
    }
    if (IAudioClipCommandHost* host = Host())
        host->PushPitchEditorRemoveUndo(*this);
    DestroyMelodyne(true);
}

// ---- which part of the sound plays ----

void CAudioClip::TrimSilence()
{
    if (sound == nullptr)
        return;
    const std::vector<std::uint8_t> peaks = ReadSoundPeaks(*sound);
    if (peaks.empty())
        return;
    const double scale = SoundScale() > 0.0 ? SoundScale() : 1.0;
    const double oldCrop = GetVirtualTimeStart();
    const auto spanStart = static_cast<std::int64_t>(oldCrop / scale);
    const auto spanEnd = static_cast<std::int64_t>((oldCrop + GetLength()) / scale);
    std::int64_t first = 0;
    std::int64_t end = 0;
    if (FindLoudSpan(peaks, spanStart, spanEnd, first, end) && first < end &&
        !(first == spanStart && end == spanEnd))
    {
        const double head = static_cast<double>(first - spanStart) * scale;
        const bool following = sound->GetObeyTempoMap();
        const double oldReal = GetAbsoluteOffset(false);
        const double oldAdjusted = GetTempoAdjustedStart();
        SaveUndoState();
        {
            ClipEngineLock lock;
            sound->SetVirtualTimeStart(static_cast<double>(first) * scale, 1, 1);
            sound->SetVirtualLength(static_cast<double>(end - first) * scale, 1, 1);
        }
        if (GetTrack() != nullptr && GetPlacement() == kClipOnTrack)
        {
            if (following)
                SetAbsoluteOffset(oldReal + head, false);
            else
                SetAbsoluteOffset(RealTimeOf(oldAdjusted + static_cast<double>(first - spanStart) * GetRate()), false);
        }
        FinishGeometry(true);
        AddUndo(true, "UNDO_TrimClips", false);
    }
    RealignEnvelope();
    NotifySoundChanged();
}

void CAudioClip::ResetCrop()
{
    if (sound == nullptr)
        return;
    CClip::ResetCrop();
}

void CAudioClip::SetLoopToTrim()
{
    Log("CAudioClip::SetLoopToTrim() ENTER");
    if (sound != nullptr)
    {
        SaveUndoState();
        double start = 0.0;
        double end = 0.0;
        LoopToTrim(GetVirtualTimeStart(), GetLength(), SoundScale(), sound->GetLoopEnd(), sound->DataLength(), start,
                   end);
        if (start != sound->GetLoopStart() || end != sound->GetLoopEnd())
        {
            {
                ClipEngineLock lock;
                sound->SetLoopStart(start);
                sound->SetLoopEnd(end);
            }
            AddUndo(true, "UNDO_LoopToTrim", false);
            Invalidate();
            NotifySoundChanged();
        }
    }
    Log("CAudioClip::SetLoopToTrim() EXIT");
}

bool CAudioClip::HasProcessing() const
{
    if (sound == nullptr)
        return false;
    if (sound->IsNoiseReductionOn() && sound->GetNoiseReductionAmount() != 0.0)
        return true;
    if (normalized || GetRate() != 1.0 || sound->IsVocalReducerOn())
        return true;
    // Playing one channel of two renders differently from the file.
    if (GetChannelFlags() != 3 && !sound->IsMono())
        return true;
    if (CClipAudioBuffer* buffer = ClipBuffer(sound))
        return (buffer->GetInvertPhase() & 3) != 0 || buffer->GetPreserveFormants();
    return sound->GetUseWarpMarkers() || GetVirtualTimeStart() != 0.0 || GetMediaLength() != GetLength();
}

// ---- menu commands ----

bool CAudioClip::IsCommandEnabled(int commandId)
{
    if (CClip::IsCommandEnabled(commandId))
        return true;
    static const int kAlways[] = {1, 6, 7, 8, 9, 13, 20, 21, 32, 33, 34, 35, 15003, 15004, 15008, 15018,
                                  15024, 15025, 15046, 15047, 19022};
    if (std::find(std::begin(kAlways), std::end(kAlways), commandId) != std::end(kAlways))
        return true;
    if ((commandId >= 15010 && commandId <= 15017) || (commandId >= 15037 && commandId <= 15044))
        return true;
    if (commandId >= 3 && commandId <= 5)
        return GetSlot() != nullptr;
    if (commandId == 15006 || commandId == 15007)
        return IsStereoSound(sound);
    IAudioClipCommandHost* host = Host();
    if (commandId == 15019)
        return host != nullptr && host->CanConvertAudioToMIDI();
    if (commandId == 15020)
        return host == nullptr || !host->IsSoundLibraryBusy();
    return false;
}

bool CAudioClip::HandleMenuCommand(int commandId)
{
    if (CClip::HandleMenuCommand(commandId))
        return true;
    IAudioClipCommandHost* host = Host();
    const std::int32_t channels = GetChannelFlags();
    const std::int32_t phase = GetPhaseInvertFlags();
    switch (commandId)
    {
    case 15003:
    case 15004:
        if (host != nullptr && sound != nullptr && host->HasSelectedClips())
        {
            if (commandId == 15003)
                host->QuickFadeInSelectedClips(!sound->UsingQuickFadeIn());
            else
                host->QuickFadeOutSelectedClips(!sound->UsingQuickFadeOut());
        }
        return true;
    case 15005:
        if (host != nullptr)
            host->SetSelectClipChannelFlags(3);
        return true;
    case 15006:
    case 15007:
    {
        const int own = commandId == 15006 ? 1 : 2;
        const int other = 3 - own;
        int flags = own;
        if (sound != nullptr)
        {
            if ((channels & own) != 0)
            {
                flags = other;
                if (CButtonRowComponent* row = GetMenuButtonRow())
                    row->SetButtonState(commandId == 15006 ? 15007 : 15006, true, true);
            }
            else
            {
                flags = channels | own;
            }
        }
        if (host != nullptr)
            host->SetSelectClipChannelFlags(flags);
        return true;
    }
    case 15008:
        if (host != nullptr && sound != nullptr && host->HasSelectedClips())
            host->NormalizeSelectedClips(!normalized);
        return true;
    case 15018:
        if (host != nullptr)
            host->ReverseClip(*this);
        return true;
    case 15019:
        if (host != nullptr)
            host->ConvertAudioClipToMIDI(*this);
        return true;
    case 15020:
        if (host != nullptr)
            if (CClip* editor = host->GetEditorClip(); editor != nullptr && editor->GetKind() == kClipAudio)
                host->ImportIntoSoundLibrary(*static_cast<CAudioClip*>(editor));
        return true;
    case 15024:
        if (host != nullptr && !host->GetExternalEditorPath().empty())
        {
            EditInExternalEditor();
        }
        else
        {
            ShowMessageBoxByKey("IDS_NEED_EDITOR", "IDS_ERRORTITLE", kMessageBoxInformation, GetMainWindowHandle());
            if (host != nullptr)
                host->OpenPreferences(1);
        }
        return true;
    case 15025:
        if (const char* path = GetFilePath(); path != nullptr && path[0] != '\0')
            OpenContainingFolder(path, nullptr);
        return true;
    case 15026:
        if (host != nullptr)
            host->RunStemSeparation(*this);
        return true;
    case 15045:
        if (host != nullptr)
            host->SetSelectClipPhase(0);
        return true;
    case 15046:
        if (host != nullptr)
            host->SetSelectClipPhase((phase & 2) | (~phase & 1));
        return true;
    case 15047:
        if (host != nullptr)
            host->SetSelectClipPhase((~phase & 2) | (phase & 1));
        return true;
    case 15048:
        if (host != nullptr)
            host->SetSelectClipPhase(3);
        return true;
    case 19022:
        if (host != nullptr && sound != nullptr)
        {
            NewUndoSet(TrackUndoManager(), "UNDO_CopyToTarn");
            host->MakeIntoSample(*this);
        }
        return true;
    default:
        return false;
    }
}
