// How a MIDI clip sounds and looks outside the normal mix: its preview copy
// for the editors, playing it alone, the engine restart after a change, and
// the drawing of its notes.
#include "CMIDIClip.h"

#include "ClipServices.h"
#include "CPCMAudTrack.h"
#include "CTrack.h"
#include "MidiClipNoteRows.h"
#include "TrackServices.h"

#include "fileutil/Log.h"
#include "tonehub/midi/CMidiSound.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CMyArrayList.h"
#include "utilities/CUndoMgr.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
constexpr double kPreviewLength = 1073741823.0;
constexpr DWORD kPanelRestartFlag = 0x40;
constexpr int kRecordingLayer = INT_MAX;
constexpr int kTitleBarBottom = 18;
constexpr int kMaxNotesForRangeFetch = 999;

// Whether the mixer plays this sound alone (not the arrangement).
bool MixerPlaysAlone(CPCMMixer* mixer, CMidiSound* sound)
{
    return mixer != nullptr && sound != nullptr && mixer->Playing() != 0 && mixer->IsPlayingGroup() == 0 &&
           sound->Playing() != 0;
}
} // namespace

// ---- preview ----

CMidiSound* CMIDIClip::CreatePreviewSound()
{
    Log("CMIDIClip::CreatePreviewSound() ENTER");
    if (sound == nullptr)
        return nullptr;
    CleanUpPreviewSound();
    auto* copy = new CMidiSound(*sound);
    copy->SetParent(nullptr);
    copy->SetVirtualLength(kPreviewLength, 0, 1);
    copy->SetPrivateData(this);
    double start = 0.0;
    if (sound->GetObeyTempoMap())
    {
        copy->ObeyTempoMap(false);
        copy->Rate(1.0);
        start = copy->GetLoopStart();
    }
    else
        start = GetLoopStart() * sound->Rate();
    if (sound->GetObeyKeyMap())
    {
        copy->ObeyKeyMap(false);
        copy->SetTranspose(0, false);
    }
    else
        copy->SetTranspose(static_cast<int>(GetPitchShift()), false);
    copy->ResetEnvelopes();
    copy->SetVirtualTimeStart(start, 0, 0);
    copy->SetTrackIDWithoutLocking(sound->GetTrackID());
    if (copy->Muted() != 0)
        copy->Mute(0);
    previewSound = copy;
    previewStale = false;
    Log("CMIDIClip::CreatePreviewSound() EXIT");
    return copy;
}

void CMIDIClip::CleanUpPreviewSound()
{
    Log("CMIDIClip::CleanUpPreviewSound() ENTER");
    if (previewSound != nullptr)
    {
        if (previewSound->Playing() != 0)
        {
            if (CPCMMixer* mixer = GetCurrentMixer())
                mixer->StopAtom(previewSound, 1);
            previewSound->Stop();
        }
        CAudioAtom* atom = previewSound;
        DeleteAtom(&atom);
        previewSound = nullptr;
    }
    playCursorX = -1;
    previewStale = false;
    Log("CMIDIClip::CleanUpPreviewSound() EXIT");
}

bool CMIDIClip::PlayPreview()
{
    if (previewSound == nullptr && CreatePreviewSound() == nullptr)
        return false;
    IMidiClipHost* host = GetMidiClipHost();
    if (host != nullptr && host->IsTransportPlaying())
        host->StopTransport();
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
        return false;
    if (mixer->Playing() != 0)
        mixer->Stop(0);
    const double factor = GetObeyTempoMap() ? (GetTempo() > 0.0 ? 120.0 / GetTempo() : 1.0) : GetRate();
    const double start = std::max(0.0, playStartPosition * factor - previewSound->GetLoopStart());
    previewSound->SetPlayMode(2, 0);
    return mixer->Play(previewSound, start, 0.0, 0, 0) != 0;
}

bool CMIDIClip::IsPreviewPlaying() { return previewSound != nullptr && previewSound->Playing() != 0; }

bool CMIDIClip::IsPlaying()
{
    if (IsPreviewPlaying())
        return true;
    if (GetSlot() != nullptr)
    {
        IMidiClipHost* host = GetMidiClipHost();
        return host != nullptr && host->IsPlayingInPanel(this);
    }
    return sound != nullptr && sound->Playing() != 0;
}

bool CMIDIClip::Play(bool forceGlobalSnap, bool select, double position)
{
    CleanUpPreviewSound();
    const bool result = CClip::Play(forceGlobalSnap, select, position);
    IMidiClipHost* host = GetMidiClipHost();
    if (GetTrack() != nullptr && GetSlot() == nullptr && (host == nullptr || !host->IsTransportRecording()))
    {
        if (host != nullptr && host->IsTransportPlaying())
            host->StopTransport();
        if (CPCMMixer* mixer = GetCurrentMixer())
        {
            mixer->Stop(0);
            return mixer->Play(sound, position, 0.0, 0, 0) != 0;
        }
    }
    return result;
}

bool CMIDIClip::Stop(bool forceGlobalSnap, bool immediately, double position)
{
    const bool result = CClip::Stop(forceGlobalSnap, immediately, position);
    if (previewSound != nullptr)
        CleanUpPreviewSound();
    else if (GetTrack() != nullptr && GetSlot() == nullptr && MixerPlaysAlone(GetCurrentMixer(), sound))
        if (IMidiClipHost* host = GetMidiClipHost())
            host->StopTransport();
    return result;
}

double CMIDIClip::GetPlayPosition()
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (IsPreviewPlaying() && mixer != nullptr)
    {
        const double factor = GetObeyTempoMap() ? (GetTempo() > 0.0 ? 120.0 / GetTempo() : 1.0) : GetRate();
        double loopLength = previewSound->GetLoopEnd() - previewSound->GetLoopStart();
        if (!GetObeyTempoMap())
            loopLength *= GetRate();
        if (!(loopLength > 0.0))
            return 0.0;
        return (mixer->GetMillisecondsPlayedSoFar() + playStartPosition * factor - previewSound->GetLoopStart()) /
               loopLength;
    }
    if (MixerPlaysAlone(mixer, sound))
    {
        const double length = GetTempoAdjustedLength();
        if (!(length > 0.0))
            return 0.0;
        return std::clamp(std::min(mixer->GetMillisecondsPlayedSoFar(), length) / length, 0.0, 1.0);
    }
    return CClip::GetPlayPosition();
}

void CMIDIClip::NotifySoundChanged()
{
    if (sound == nullptr)
        return;
    IMidiClipHost* host = GetMidiClipHost();
    if (host == nullptr || host->TryLockRestart())
    {
        if (IsPlaying())
        {
            if (sound->Playing() != 0)
                sound->SetMixerFlagSoundRestarting();
            if (GetSlot() != nullptr)
                sound->SetMixerFlag(kPanelRestartFlag);
        }
        if (host != nullptr)
            host->UnlockRestart();
        return;
    }
    if (!soundRestartPending)
    {
        soundRestartPending = true;
        triggerAsyncUpdate();
    }
}

bool CMIDIClip::IsUntrimmed()
{
    if (sound == nullptr)
        return false;
    const double media = GetMediaLength();
    if (GetVirtualTimeStart() != 0.0 || GetLoopStart() != 0.0 || GetLoopEnd() != media || GetLength() != media)
        return false;
    if (GetObeyKeyMap())
    {
        CPCMMixer* mixer = GetCurrentMixer();
        int projectKey = 0;
        if (mixer != nullptr)
            mixer->GetTempoMap()->GetKeyAtTime(GetAbsoluteOffset(false), &projectKey, nullptr);
        return projectKey == GetKey();
    }
    return sound->GetTranspose() == 0;
}

// ---- layout overrides ----

void CMIDIClip::SetRecording(bool value)
{
    CClip::SetRecording(value);
    if (value)
    {
        locked = true;
        if (GetSlot() == nullptr)
            KYRGuiObject::SetLayer(kRecordingLayer);
    }
    else
    {
        locked = false;
        if (GetSlot() == nullptr)
            KYRGuiObject::SetLayer(GetX() + 250);
    }
    UpdateColours();
}

void CMIDIClip::SetSlot(IClipSlot* newSlot, bool holdReference)
{
    if (newSlot != nullptr && newSlot->GetClip() != nullptr && newSlot->GetClip() != this)
        if (auto* other = dynamic_cast<CMIDIClip*>(newSlot->GetClip()))
            other->SetSlot(nullptr, false);
    CClip::SetSlot(newSlot, holdReference);
    if (newSlot != nullptr && sound != nullptr)
    {
        if (CTrack* laneTrack = newSlot->GetLaneTrack())
            if (auto* audioTrack = dynamic_cast<CPCMAudTrack*>(laneTrack))
                sound->SetTrackID(audioTrack->engineTrackID);
        sound->SetAbsoluteOffset(0.0);
    }
}

void CMIDIClip::SetSlotWithUndo(IClipSlot* newSlot, bool withUndo, bool nameSet)
{
    if (withUndo)
        SaveUndoState();
    SetSlot(newSlot, true);
    if (withUndo)
    {
        if (nameSet)
            TrackUndoManager().SetCurrentUndoSetName("UNDO_PPDragMIDIClip");
        AddUndo(false, nullptr, false);
    }
}

void CMIDIClip::CopyPropertiesFrom(CClip* source)
{
    CClip::CopyPropertiesFrom(source);
    auto* midi = dynamic_cast<CMIDIClip*>(source);
    if (midi == nullptr)
        return;
    shownEnvelopeType = midi->shownEnvelopeType;
    editTag = midi->editTag;
    if (midi->sound != nullptr && sound != nullptr)
        sound->CopyEnvelopes(midi->sound);
}

void CMIDIClip::ResetProperties()
{
    CClip::ResetProperties();
    if (sound != nullptr)
        sound->ResetEnvelopes();
    Invalidate();
}

// ---- drawing ----

int CMIDIClip::GetNumNotes() const
{
    if (sound == nullptr)
        return 0;
    sound->Lock();
    const int count = sound->GetMidiNoteList()->NumNodes();
    sound->Unlock();
    return count;
}

void CMIDIClip::PaintData(const juce::Rectangle<int>& visibleRect, juce::Graphics& graphics)
{
    if (GetParent() == nullptr && getParentComponent() == nullptr)
        return;
    juce::Rectangle<int> area = getLocalBounds().reduced(1, 0);
    area.setTop(kTitleBarBottom);
    if (MidiClipContentsShown() && area.intersects(visibleRect))
    {
        juce::Rectangle<int> part = visibleRect.expanded(5, 0).getIntersection(area);
        part.setBottom(part.getBottom() - 1);
        const double startTime = GetTempoAdjustedStart();
        PaintNotes(graphics, part.withY(area.getY()).withHeight(area.getHeight() - 1), noteColour, startTime);
    }
    if (playCursorX > 0)
    {
        graphics.setColour(playCursorColour);
        graphics.fillRect(juce::Rectangle<int>(playCursorX, 1, 1, std::max(0, getHeight() - 2)).getIntersection(visibleRect));
    }
}

void CMIDIClip::PaintNotes(juce::Graphics& graphics, const juce::Rectangle<int>& area, juce::Colour colour,
                           double /*startTime*/)
{
    if (sound == nullptr || area.isEmpty())
        return;
    const int transpose = GetObeyKeyMap() ? 0 : sound->GetTranspose();
    sound->Lock();
    const int lowestInUse = sound->LowestNote();
    const int highestInUse = sound->HighestNote();
    sound->Unlock();
    if (highestInUse < lowestInUse)
        return;
    const TMidiNoteRows rows = MidiNoteRows(lowestInUse + transpose, highestInUse + transpose, area.getHeight());
    const int baseLine = area.getY() + area.getHeight();

    // Times of the visible columns in the sound's own time.
    const double perPixel = GetTimePerPixel();
    if (!(perPixel > 0.0))
        return;
    double factor = ClipTimeFactor();
    if (GetSlot() != nullptr && GetObeyTempoMap() && GetTempo() > 0.0)
        factor = GetTempo() / 120.0;
    const double crop = GetVirtualTimeStart();
    const double visibleFrom = crop + (area.getX()) * perPixel * factor;
    const double visibleTo = crop + (area.getRight()) * perPixel * factor;
    const double loopStart = GetLoopStart();
    const double loopEnd = GetLoopEnd();
    double loopLength = loopEnd - loopStart;
    if (!(loopLength > 0.0))
        loopLength = 1e9;
    const int firstPass = std::max(0, static_cast<int>(std::floor((visibleFrom - loopStart) / loopLength)));
    const int lastPass = std::max(firstPass, static_cast<int>(std::floor((visibleTo - loopStart) / loopLength)));

    graphics.saveState();
    graphics.setColour(colour);
    sound->Lock();
    MidiNoteList* list = sound->GetMidiNoteList();
    const bool fetchRange = visibleTo - visibleFrom <= GetMediaLength() * 0.5 && list->NumNodes() <= kMaxNotesForRangeFetch;
    for (int pass = firstPass; pass <= lastPass; ++pass)
    {
        const double shift = pass * loopLength;
        auto drawNote = [&](MidiNote* note) {
            const int pitch = note->GetNoteValue() + transpose;
            if (pitch < 0 || pitch > 127)
                return;
            double start = note->GetNoteStartTime();
            double end = note->GetNoteEndTime();
            if (end <= 0.0 || end < loopStart || start > loopEnd)
                return;
            start = std::max(start, loopStart);
            end = std::min(end, loopEnd);
            if (end <= start)
                end = start + 1.0;
            const double x0 = (start + shift - crop) / factor / perPixel;
            const double x1 = (end + shift - crop) / factor / perPixel;
            const int y = MidiNoteRowY(rows, pitch, baseLine);
            const int left = static_cast<int>(std::floor(x0));
            const int width = std::max(1, static_cast<int>(std::ceil(x1)) - left);
            graphics.fillRect(left, y - 2, width, 2);
        };
        if (fetchRange)
        {
            CMyArrayList found(64);
            const double from = visibleFrom - shift;
            const double to = visibleTo - shift;
            sound->GetNotes(from, to, found, true);
            for (int i = 0; i < found.NumNodes(); ++i)
                drawNote(static_cast<MidiNote*>(found.Index(i)));
        }
        else
        {
            for (int i = 0; i < list->NumNodes(); ++i)
            {
                MidiNote* note = list->Index(i);
                if (note->GetNoteStartTime() + shift > visibleTo)
                    break;
                drawNote(note);
            }
        }
    }
    sound->Unlock();
    graphics.restoreState();
}
