// Auditioning an audio clip: its private preview sound, playing its sound
// alone through the mixer, and the play position of its play cursor.
#include "CAudioClip.h"
#include "ClipEngineLock.h"
#include "ClipServices.h"
#include "ClipViewServices.h"

#include "fileutil/Log.h"
#include "tonehub/mixer/CClipAudioBuffer.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/tempo/TempoMap.h"

#include <algorithm>

namespace
{
constexpr double kPreviewLength = 1073741823.0;

double RealOf(double adjusted)
{
    CPCMMixer* mixer = GetCurrentMixer();
    TempoMap* map = mixer != nullptr ? mixer->GetTempoMap() : nullptr;
    return map != nullptr ? map->GetRealTime(adjusted) : adjusted;
}

bool MixerPlaysSoundAlone(CPCMMixer* mixer, CPCMSound* sound)
{
    return mixer != nullptr && sound != nullptr && mixer->Playing() != 0 && mixer->IsPlayingGroup() == 0
           && sound->Playing() != 0;
}

void StopTransportIfPlaying()
{
    IClipEditProject* project = ClipViews().project;
    if (project != nullptr && project->IsTransportPlaying())
        project->StopTransport();
}

// The loop of the preview sound in real time.
void PreviewLoop(CPCMSound& preview, double& start, double& end)
{
    start = preview.SoundTimeToRealTime(preview.GetLoopStart());
    end = preview.SoundTimeToRealTime(preview.GetLoopEnd());
}
}

CPCMSound* CAudioClip::CreatePreviewSound(double start, double end)
{
    if (sound == nullptr)
        return nullptr;
    CleanUpPreviewSound();
    auto* copy = new CPCMSound(*sound);
    if (copy->GetClipBuffer() == nullptr)
    {
        LogFmtA("Failed to create preview sound for clip %s - aborting", GetClipName());
        CAudioAtom* atom = copy;
        DeleteAtom(&atom);
        return nullptr;
    }
    copy->SetPrivateData(this);
    if (start >= 0.0)
    {
        copy->SetLoopStart(start);
        copy->SetLoopEnd(end);
    }
    copy->SetVirtualLength(kPreviewLength, 0, 1);
    if (GetObeyTempoMap())
    {
        copy->ObeyTempoMap(false);
        copy->Rate(1.0);
    }
    if (GetObeyKeyMap())
    {
        copy->ObeyKeyMap(false);
        copy->SetPitchShift(0.0, GetPitchRateCorrect());
    }
    else
        copy->SetPitchShift(GetPitchShift(), GetPitchRateCorrect());
    copy->SetVirtualTimeStart(copy->SoundTimeToRealTime(copy->GetLoopStart()), 0, 0);
    if (IClipAudioBuffer* buffer = copy->GetClipBuffer())
        buffer->ResetEnvelopes();
    if (CPCMMixer* mixer = GetCurrentMixer())
        copy->SetTrackIDWithoutLocking(static_cast<int>(mixer->PreviewTrackID()));
    if (copy->Muted() != 0)
        copy->Mute(0);
    previewSound = copy;
    previewStale = false;
    return copy;
}

void CAudioClip::CleanUpPreviewSound()
{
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
        playCursorX = -1;
    }
    previewStale = false;
}

bool CAudioClip::IsPreviewPlaying()
{
    return previewSound != nullptr && previewSound->Playing() != 0;
}

bool CAudioClip::IsPlaying()
{
    if (sound == nullptr)
        return false;
    if (IsPreviewPlaying())
        return true;
    if (GetSlot() != nullptr)
        return ClipViews().live != nullptr && ClipViews().live->IsSoundPlaying(*this);
    return sound->Playing() != 0;
}

bool CAudioClip::PlayPreview()
{
    if (previewSound == nullptr && CreatePreviewSound(-1.0, -1.0) == nullptr)
        return false;
    StopTransportIfPlaying();
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
        return false;
    if (mixer->Playing() != 0)
        mixer->Stop(0);
    double loopStart = 0.0;
    double loopEnd = 0.0;
    PreviewLoop(*previewSound, loopStart, loopEnd);
    double offset = playStartPosition - loopStart;
    if (offset < 0.0 || offset >= loopEnd - loopStart)
    {
        playStartPosition = loopStart;
        offset = 0.0;
    }
    if (!GetObeyTempoMap())
    {
        offset *= GetRate();
        playStartPosition = offset;
    }
    previewSound->SetPlayMode(2, 0);
    return mixer->Play(previewSound, offset, 0.0, 0, 0) != 0;
}

bool CAudioClip::Play(bool forceGlobalSnap, bool select, double position)
{
    CleanUpPreviewSound();
    if (GetTrack() != nullptr && GetSlot() == nullptr)
    {
        StopTransportIfPlaying();
        CPCMMixer* mixer = GetCurrentMixer();
        if (mixer == nullptr || sound == nullptr)
            return false;
        if (mixer->Playing() != 0)
            mixer->Stop(0);
        if (mixer->Play(sound, position, 0.0, 0, 0) == 0)
            return false;
    }
    return CClip::Play(forceGlobalSnap, select, position);
}

bool CAudioClip::Stop(bool forceGlobalSnap, bool immediately, double position)
{
    const bool result = CClip::Stop(forceGlobalSnap, immediately, position);
    if (previewSound != nullptr)
        CleanUpPreviewSound();
    else if (GetTrack() != nullptr && GetSlot() == nullptr && MixerPlaysSoundAlone(GetCurrentMixer(), sound))
        StopTransportIfPlaying();
    return result;
}

double CAudioClip::GetPlayPosition()
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (IsPreviewPlaying() && mixer != nullptr)
    {
        double loopStart = 0.0;
        double loopEnd = 0.0;
        PreviewLoop(*previewSound, loopStart, loopEnd);
        const double loop = loopEnd - loopStart;
        if (!(loop > 0.0))
            return 0.0;
        const double played = mixer->GetMillisecondsPlayedSoFar();
        if (GetObeyTempoMap())
            return (played + playStartPosition - loopStart) / loop;
        return (played + playStartPosition) / loop;
    }
    if (MixerPlaysSoundAlone(mixer, sound))
    {
        const double length = GetTempoAdjustedLength();
        if (!(length > 0.0))
            return 0.0;
        const double reached = std::min(length, mixer->GetMillisecondsPlayedSoFar() + playStartPosition);
        return std::clamp(reached / length, 0.0, 1.0);
    }
    return CClip::GetPlayPosition();
}

void CAudioClip::SetPlayStartPosition(double position)
{
    playStartPosition = position;
}

double CAudioClip::GetSnapOffsetInClip(double /*time*/)
{
    const double point = GetSnapOffset();
    if (sound == nullptr)
        return point;
    if (!(point > 0.0) || point < GetLoopStart() || point > GetLoopEnd())
        return 0.0;
    const double real = sound->SoundTimeToRealTime(point);
    double offset = real - GetVirtualTimeStart();
    if (offset < 0.0 && GetNumLoopPoints() > 0)
        offset = RealOf(GetTempoAdjustedStart() + GetLoopPoint(0, true)) - GetAbsoluteOffset(false) + real;
    return std::max(offset, 0.0);
}
