// Musical time of an audio-file sound: effective tempo and key, sound time
// against timeline time, virtual start and length, and the rate and pitch
// changes that playback turns into tempo events.
#include "tonehub/sounds/CPCMSound.h"

#include "fileutil/CRefObj.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/sounds/ACMObject.h"
#include "tonehub/sounds/CPCMBuffer.h"
#include "tonehub/sounds/IBeatMap.h"
#include "tonehub/sounds/IClipAudioBuffer.h"
#include "tonehub/sounds/SampleFormat.h"
#include "tonehub/tempo/CEnvelope.h"
#include "tonehub/tempo/TempoMap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace
{
// Semitones from key to target by the shorter way round the octave (+6 for a tritone).
int shorterInterval(int key, int target)
{
    const int d = target - key;
    int first = 0;
    int second = 0;
    if (target > key)
    {
        first = d;
        second = d - 12;
    }
    else
    {
        first = d + 12;
        second = d;
    }
    return first <= std::abs(second) ? first : second;
}

double clampPitch(double pitch)
{
    if (!(pitch >= 0.25))
        return 0.25;
    return pitch > 4.0 ? 4.0 : pitch;
}

double finiteOrZero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}
}

double CPCMSound::GetSoundTempo(bool normalise, bool zeroIfNone)
{
    if (mForceTempo && mForcedTempo > 0.0)
        return mForcedTempo;
    if (mFileTempo > 0.0)
    {
        if (!normalise)
            return mFileTempo;
        const int denominator = mMeterDenominator != 0 ? mMeterDenominator : 4;
        return mFileTempo * 4.0 / denominator;
    }
    if (mBeatMap != nullptr && mBeatMap->GetTempo() > 0.0)
        return mBeatMap->GetTempo();
    return zeroIfNone ? 0.0 : 120.0;
}

double CPCMSound::Rate()
{
    IClipAudioBuffer* clip = GetClipBuffer();
    return clip != nullptr ? clip->GetRate() : 1.0;
}

void CPCMSound::Rate(double rate)
{
    if (rate == 0.0)
        return;
    if (IClipAudioBuffer* clip = GetClipBuffer())
        clip->SetRate(rate);
}

double CPCMSound::PitchShift()
{
    IClipAudioBuffer* clip = GetClipBuffer();
    return clip != nullptr ? clip->GetPitchShift() : 1.0;
}

void CPCMSound::SetPitchShift(double semitones, bool rateCorrect)
{
    if (IClipAudioBuffer* clip = GetClipBuffer())
    {
        clip->SetPitchShift(semitones);
        clip->SetRatePitchCorrect(rateCorrect);
    }
    RecalculateRateChangeList();
}

bool CPCMSound::PitchRateCorrect()
{
    IClipAudioBuffer* clip = GetClipBuffer();
    return clip != nullptr ? clip->GetRatePitchCorrect() : true;
}

double CPCMSound::SoundTimeToRealTime(double t)
{
    if (mObeyTempoMap)
        return t * GetSoundTempo(true, false) / 120.0;
    return t * Rate();
}

double CPCMSound::RealTimeToSoundTime(double t)
{
    if (mObeyTempoMap)
    {
        const double tempo = GetSoundTempo(true, false);
        return tempo != 0.0 ? t * 120.0 / tempo : t;
    }
    const double rate = Rate();
    return rate != 0.0 ? t / rate : t;
}

double CPCMSound::GetAdjustedLoopLength()
{
    return SoundTimeToRealTime(GetLoopEnd() - GetLoopStart());
}

double CPCMSound::RelativeRealTime(LONG t)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
        return 0.0;
    TempoMap* map = mixer->GetTempoMap();
    const double a = AbsoluteOffset();
    return map->GetRealTime(t + map->GetTempoAdjustedTime(a)) - a;
}

int CPCMSound::GetNumLoopPoints()
{
    const double s = GetLoopStart();
    const double n = GetLoopEnd() - s;
    if (!(n > 0.0))
        return 0;
    double f = 1.0;
    if (mObeyTempoMap)
    {
        const double tempo = GetSoundTempo(true, false);
        f = tempo > 0.0 ? 120.0 / tempo : 1.0;
    }
    else
    {
        const double rate = Rate();
        f = rate != 0.0 ? 1.0 / rate : 1.0;
    }
    double g = (GetVirtualTimeStart() - s / f + mVirtualLength) * f / n;
    if (!(g > 0.0))
        g = 0.0;
    auto h = static_cast<std::int64_t>(std::trunc(g));
    if (g - static_cast<double>(h) < 0.0001 && g > 1.0)
        --h;
    return h > 0 ? static_cast<int>(h < 0x7FFFFFFF ? h : 0x7FFFFFFF) : 0;
}

double CPCMSound::GetLoopPointReal(int index, bool tempoMapped)
{
    const double s = GetLoopStart();
    const double n = GetLoopEnd() - s;
    double scaledLength = n * Rate();
    double scaledStart = s * Rate();
    if (tempoMapped && mObeyTempoMap)
    {
        const double tempo = GetSoundTempo(true, false);
        scaledLength = n * tempo / 120.0;
        scaledStart = s * tempo / 120.0;
    }
    return (index + 1) * scaledLength - (GetVirtualTimeStart() - scaledStart);
}

double CPCMSound::GetLoopPoint(int index, bool tempoMapped)
{
    const double a = AbsoluteOffset();
    const double p = a + GetLoopPointReal(index, tempoMapped);
    if (tempoMapped && mObeyTempoMap)
    {
        if (CPCMMixer* mixer = GetCurrentMixer())
        {
            TempoMap* map = mixer->GetTempoMap();
            return map->GetTempoAdjustedTime(p) - map->GetTempoAdjustedTime(a);
        }
    }
    return p - a;
}

double CPCMSound::Length(int tempoAdjusted, double from, int)
{
    if (tempoAdjusted != 0 && mObeyTempoMap && ((mForceTempo && mForcedTempo > 0.0) || mFileTempo > 0.0))
    {
        if (CPCMMixer* mixer = GetCurrentMixer())
        {
            TempoMap* map = mixer->GetTempoMap();
            const double a = AbsoluteOffset();
            return map->GetTempoAdjustedTime(a + mVirtualLength) - map->GetTempoAdjustedTime(a + from);
        }
    }
    return mVirtualLength - from;
}

double CPCMSound::GetVirtualTimeStart()
{
    return mVirtualTimeStart;
}

namespace
{
// The byte offset of a time at a rate; a far time (from a damaged file) stops
// at +-limit instead of overflowing.
std::int64_t BytesAt(double bytesPerSec, double ms, std::int64_t limit)
{
    const double far = static_cast<double>(limit);
    return static_cast<std::int64_t>(std::clamp(bytesPerSec * ms * 0.001, -far, far));
}
}

void CPCMSound::SetVirtualTimeStart(double start, int setEnd, int flag)
{
    start = finiteOrZero(start);
    tWAVEFORMATEX* decoded = Format();
    if (decoded != nullptr)
    {
        std::int64_t dataStart = BytesAt(decoded->nAvgBytesPerSec, start, std::numeric_limits<LONG>::max());
        if (decoded->nBlockAlign > 0)
            dataStart -= dataStart % decoded->nBlockAlign;
        SetVirtualDataStart(static_cast<LONG>(dataStart));
    }
    if (mBuffer != nullptr)
    {
        mBuffer->SetVirtualStart(static_cast<DWORD>(GetVirtualDataStart()));
        mVirtualTimeStart = start;
        if (IClipAudioBuffer* clip = GetClipBuffer())
        {
            clip->SetEnvelopeStart(static_cast<float>(start), setEnd, flag);
            if (setEnd != 0)
                clip->SetEnvelopeEnd(static_cast<float>(start + mVirtualLength), flag);
        }
    }
    if (IsPCMOrACM(mDecoder) != 0 && mFile != nullptr && mFile->IsOpen() != 0 && mFileFormat != nullptr)
    {
        const LONG block = BlockSize(mFileFormat, mDecoder);
        std::int64_t position = BytesAt(mFileFormat->nAvgBytesPerSec, start, std::int64_t{1} << 62);
        if (block > 0)
            position -= position % block;
        const std::int64_t size = mFile->DataSize();
        if (position >= size)
            position = size - block;
        if (position < 0)
            position = 0;
        mFile->SetVirtualStart(position);
    }
}

void CPCMSound::SetVirtualLength(double length, int force, int flag)
{
    length = finiteOrZero(length);
    if (length == mVirtualLength && force == 0)
        return;
    mVirtualLength = length;
    LengthInputsChanged();
    NotifyOfNewLength();
    if (force != 0)
    {
        if (IClipAudioBuffer* clip = GetClipBuffer())
        {
            clip->SetEnvelopeEnd(static_cast<float>(GetVirtualTimeStart() + length), flag);
            RecalculateRateChangeList();
        }
    }
}

bool CPCMSound::GetSoundHasRootNote()
{
    return mFileHasRootNote || mForcedKey >= 0 || (mBeatMap != nullptr && mBeatMap->GetPercentKeyAccuracy() > 0.0f);
}

int CPCMSound::GetSoundRootNote()
{
    if (mForceKey)
        return mForcedKey;
    if (mFileHasRootNote)
        return mFileRootNote;
    if (mBeatMap != nullptr && mBeatMap->GetPercentKeyAccuracy() > 0.0f)
        return mBeatMap->GetKey();
    return 0;
}

double CPCMSound::KeyToPitchChange(int key, double target)
{
    return std::pow(2.0, shorterInterval(key, static_cast<int>(target)) / 12.0);
}

CMyArrayList* CPCMSound::GetRateChanges()
{
    if (mRateChanges.NumNodes() == 0)
        RecalculateRateChangeList();
    return &mRateChanges;
}

CMyArrayList* CPCMSound::GetPitchChanges()
{
    if (mPitchChanges.NumNodes() == 0)
        RecalculateRateChangeList();
    return &mPitchChanges;
}

void CPCMSound::RecalculateRateChangeList()
{
    Lock();
    FreeChangeLists();

    IClipAudioBuffer* clip = GetClipBuffer();
    const bool tempoDriven = mObeyTempoMap;
    if (!tempoDriven)
    {
        double rate = mBuffer != nullptr && clip != nullptr ? clip->GetRate() : 1.0;
        if (rate == 0.0)
            rate = 1.0;
        mRateChanges.AppendToTail(new RateChangeEntry{0.0, 0.0, rate, 120.0}, 0);
    }
    CEnvelope* envelope = clip != nullptr ? clip->GetPitchEnvelope(false) : nullptr;
    const bool envelopeCounts = envelope != nullptr && !envelope->IsDefault();
    const double envelopeAtStart = envelopeCounts ? envelope->GetValueAtTimeOffset(0.0) : 0.0;
    bool pitchDriven = mObeyKeyMap;
    if (!mObeyKeyMap)
    {
        const double pitch =
            mBuffer != nullptr ? std::pow(2.0, (PitchShift() + envelopeAtStart) / 12.0) : 1.0;
        mPitchChanges.AddSorted(new PitchChangeEntry{0.0, 0.0, pitch}, 0);
        pitchDriven = envelopeCounts;
    }
    CPCMMixer* mixer = GetCurrentMixer();
    if ((!tempoDriven && !pitchDriven) || mixer == nullptr)
    {
        Unlock();
        return;
    }

    TempoMap* map = mixer->GetTempoMap();
    const double a = AbsoluteOffset();
    const double e = a + Length(0, 0.0, 0);
    const double a0 = map->GetTempoAdjustedTime(a);
    map->Lock();
    const double tempo = GetSoundTempo(true, false);
    const int root = GetSoundRootNote();
    TempoEvent event{};
    const bool hasEvent = map->GetTempoEventAtTime(a, event, AnyTempoEvent);
    double tempoAtA = 0.0;
    map->GetTempoAtTime(a, &tempoAtA);

    if (mObeyKeyMap && hasEvent)
    {
        const double semitones = shorterInterval(root, event.Key) + envelopeAtStart;
        mPitchChanges.AddSorted(new PitchChangeEntry{0.0, 0.0, clampPitch(std::pow(2.0, semitones / 12.0))}, 0);
        double t = a;
        while (map->GetNextTempoTime(t, &t, KeyChange) && t < e)
        {
            TempoEvent keyEvent{};
            if (!map->GetTempoEventAtTime(t, keyEvent, AnyTempoEvent))
                break;
            if (!keyEvent.IsKeyChange)
                continue;
            const double keySemitones = shorterInterval(root, keyEvent.Key) + envelopeAtStart;
            const double offset = t - a;
            mPitchChanges.AddSorted(new PitchChangeEntry{map->GetTempoAdjustedTime(t) - a0, offset,
                                                         clampPitch(std::pow(2.0, keySemitones / 12.0))},
                                    static_cast<std::int64_t>(offset));
        }
    }

    if (tempoDriven)
    {
        const int count = map->GetNumTempoEventsIncludingHiddenOnes();
        double previous = -1.0;
        for (int i = 0; i < count; ++i)
        {
            double eventTempo = 0.0;
            double t = map->GetTempoEventTimeIncludingHiddenOnes(i, eventTempo);
            if (!(eventTempo > 0.0) || !(t >= a || i == 0 || i == count - 1) || eventTempo == previous)
                continue;
            if (t < a)
                t = a;
            double rate = tempo / eventTempo;
            if (rate == 0.0)
                rate = 1.0;
            RateChangeEntry* entry = nullptr;
            if (mRateChanges.NumNodes() == 0)
            {
                entry = new RateChangeEntry{0.0, 0.0, rate, tempoAtA};
            }
            else if (t <= e)
            {
                entry = new RateChangeEntry{map->GetTempoAdjustedTime(t) - a0, t - a, rate, eventTempo};
            }
            else
            {
                double tempoAtE = 0.0;
                map->GetTempoAtTime(e, &tempoAtE);
                entry = new RateChangeEntry{map->GetTempoAdjustedTime(t) - a0, e - a, rate, tempoAtE};
            }
            mRateChanges.AppendToTail(entry, 0);
            if (t > e)
                break;
            previous = eventTempo;
        }
    }

    if (envelopeCounts)
    {
        const double v = GetVirtualTimeStart();
        for (int i = 0; i + 1 < envelope->GetNumPoints(); ++i)
        {
            CEnvelopePoint* p1 = envelope->GetPointAtIndex(i);
            CEnvelopePoint* p2 = envelope->GetPointAtIndex(i + 1);
            if (p1 == nullptr || p2 == nullptr)
                continue;
            const double s = std::max(p1->Time - v, 0.0);
            const double f = std::max(p2->Time - v, 1.0);
            if (s > f)
                continue;
            double lastPitch = -100000.0;
            for (double x = s; x <= f; x += 25.0)
            {
                int key = 0;
                _pal_Scales scale = palScaleChromatic;
                map->GetKeyAtTime(a + x, &key, &scale);
                double semitones = envelope->GetValueAtTimeOffset(x + v);
                semitones += mObeyKeyMap ? shorterInterval(root, key) : (clip != nullptr ? clip->GetPitchShift() : 1.0);
                const double pitch = clampPitch(std::pow(2.0, semitones / 12.0));
                int index = -1;
                auto* existing = static_cast<PitchChangeEntry*>(
                    mPitchChanges.ElemBySortValue(static_cast<std::int64_t>(x), &index, scanExact));
                if (existing != nullptr)
                {
                    existing->pitch = pitch;
                    continue;
                }
                if (lastPitch < -1000.0 || std::fabs(pitch - lastPitch) > 0.001)
                {
                    mPitchChanges.AddSorted(
                        new PitchChangeEntry{map->GetTempoAdjustedTime(a + x) - a0, x, pitch},
                        static_cast<std::int64_t>(x));
                    lastPitch = pitch;
                    if (p1->Value == p2->Value)
                        break;
                }
            }
        }
    }
    map->Unlock();
    Unlock();
}

void CPCMSound::ObeyTempoMap(bool on)
{
    if (on == mObeyTempoMap)
        return;
    mObeyTempoMap = on;
    LengthInputsChanged();
    RecalculateRateChangeList();
}

void CPCMSound::ObeyKeyMap(bool on)
{
    if (on == mObeyKeyMap)
        return;
    mObeyKeyMap = on;
    RecalculateRateChangeList();
}

void CPCMSound::ForceSoundTempo(bool on, double tempo)
{
    tempo = finiteOrZero(tempo);
    mForceTempo = on && tempo > 0.0;
    mForcedTempo = mForceTempo ? tempo : 0.0;
    LengthInputsChanged();
    RecalculateRateChangeList();
}

void CPCMSound::ForceKey(bool on, int key)
{
    mForceKey = on && key >= 0 && key <= 11;
    mForcedKey = mForceKey ? key : -1;
    RecalculateRateChangeList();
}

void CPCMSound::ForceTimeSig(int numerator, int denominator)
{
    mMeterNumerator = numerator;
    mMeterDenominator = denominator;
    LengthInputsChanged();
}
