// The metronome: click sounds copied and started on the preview track on the
// beats of the tempo map, window by window as the mix pass asks.
#include "tonehub/mixer/CPCMMixer.h"

#include "tonehub/mixer/CClipAudioBuffer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/tempo/CEnvelope.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kNoTempoChange = 2147483647.0;

// The time-signature event in force at a real time; 4/4 at 120 from 0 without one.
TempoEvent signatureAt(TempoMap& map, double realTime)
{
    TempoEvent event{};
    if (!map.GetTempoEventAtTime(realTime, event, TimeSigChange))
    {
        event = TempoEvent{};
        event.Numerator = 4;
        event.Denominator = 4;
        event.TimeSigExtra = 1;
    }
    if (event.Numerator <= 0)
        event.Numerator = 4;
    if (event.Denominator <= 0)
        event.Denominator = 4;
    if (event.TimeSigExtra < 1)
        event.TimeSigExtra = 1;
    if (event.Tempo <= 0.0)
    {
        double tempo = 120.0;
        if (!map.GetTempoAtTime(std::max(realTime, 0.0), &tempo) || tempo <= 0.0)
            tempo = 120.0;
        event.Tempo = tempo;
    }
    return event;
}

// The 0-based position in its bar of the beat at a real time.
int barPosition(TempoMap& map, double realTime)
{
    int measure = 0;
    int beat = 1;
    double fraction = 0.0;
    int numerator = 4;
    int denominator = 4;
    // A hair past the beat so that rounding cannot land on the beat before.
    map.GetMeasureAndBeat(std::max(realTime, 0.0) + 1e-6, &measure, &beat, &fraction, &numerator, &denominator);
    return std::max(beat - 1, 0);
}
} // namespace

void CPCMMixer::SetMetronome(bool on, bool recordingOn, CPCMSound* accent, CPCMSound* normal, double volume,
                             bool replaceSounds)
{
    Lock();
    mMetronomeVolume = volume;
    mMetronomeOn = on ? 1 : 0;
    mRecordingMetronomeOn = recordingOn ? 1 : 0;
    if (replaceSounds)
    {
        for (CPCMSound** held : {&mMetronomeAccent, &mMetronomeNormal})
            if (*held != nullptr)
            {
                CAudioAtom* atom = *held;
                *held = nullptr;
                DeleteAtom(&atom);
            }
        const int preview = static_cast<int>(PreviewTrackID());
        for (auto [held, sound] : {std::pair{&mMetronomeAccent, accent}, std::pair{&mMetronomeNormal, normal}})
            if (sound != nullptr)
            {
                sound->SetTrackID(preview);
                sound->AddReference();
                *held = sound;
            }
    }
    Unlock();
}

void CPCMMixer::StartClick(CPCMSound* sound, double limit, double delay)
{
    auto* click = new CPCMSound(*sound);
    click->SetSoundSource(static_cast<TSoundSource>(2));
    click->SetTrackIDWithoutLocking(static_cast<int>(PreviewTrackID()));
    if (click->Length(0, 0.0, 0) > limit)
        click->SetVirtualLength(limit, 1, 1);
    if (auto* clip = dynamic_cast<CClipAudioBuffer*>(click->GetClipBuffer()))
        if (CEnvelope* volume = clip->GetVolumeEnv())
            volume->Multiply(mMetronomeVolume);
    PlayAtom(click, 0.0, delay);
    // The preview track's playing list keeps the click until it has played.
    CAudioAtom* atom = click;
    DeleteAtom(&atom);
}

void CPCMMixer::GenerateMetronome(double start, double length)
{
    double r = mTempoMap.GetRealTime(start);
    const double e = mTempoMap.GetRealTime(start + length);
    if (r < 0.0)
        r -= 0.005;

    TempoEvent event = signatureAt(mTempoMap, r);
    double b = 2000.0 / event.Denominator;
    double g = event.Time + std::floor((r - event.Time) / b) * b;
    double h = 120.0 / event.Tempo * b;
    int p = barPosition(mTempoMap, g);

    while (g < e)
    {
        if (g >= r)
        {
            CPCMSound* sound = nullptr;
            if (p == 0 && mMetronomeAccent != nullptr)
                sound = mMetronomeAccent;
            else if (p % event.TimeSigExtra == 0 && mMetronomeNormal != nullptr)
                sound = mMetronomeNormal;
            if (sound != nullptr)
                StartClick(sound, h, std::trunc(mTempoMap.GetTempoAdjustedTime(g) - start));
        }
        const double n = g + b;
        if (mNextTempoChangeTime <= n)
        {
            g = n;
            event = signatureAt(mTempoMap, n);
            b = 2000.0 / event.Denominator;
            h = 120.0 / event.Tempo * b;
            double next = 0.0;
            mNextTempoChangeTime = mTempoMap.GetNextTempoTime(g, &next, TimeSigChange) ? next : kNoTempoChange;
            p = barPosition(mTempoMap, g);
        }
        else
        {
            p = (p + 1) % event.Numerator;
            g = n;
        }
    }
}
