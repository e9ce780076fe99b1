// CMidiSound playback: positioning, the per-block read of (message, frame)
// pairs with chase, loop wrap and key following, the notes-off at ends, and
// the block's envelope values. Read and its helpers run on a mixing thread
// under the sound's lock.
#include "tonehub/midi/CMidiSound.h"

#include "tonehub/midi/MidiController.h"
#include "tonehub/midi/MidiControllerList.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/sounds/SoundMixerLinks.h"
#include "tonehub/tempo/CEnvelope.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CMyList.h"
#include "utilities/CSmartLock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
void* AsItem(std::uint32_t message)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(message));
}

std::uint32_t AsMessage(void* item)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(item));
}

std::uint32_t WithNote(std::uint32_t message, int note)
{
    return MidiPack(MidiStatus(message), static_cast<std::uint32_t>(std::clamp(note, 0, 127)), MidiData2(message));
}

double SampleRate()
{
    CPCMMixer* mixer = GetCurrentMixer();
    const double rate = mixer ? mixer->GetFormat().nSamplesPerSec : 0.0;
    return rate > 0.0 ? rate : 44100.0;
}
} // namespace

int CMidiSound::TransposeForKey(int key) const
{
    int o = key - mRootNote;
    if (mRootNote < key)
        o -= 12;
    return std::abs(o) < o + 12 ? o : o + 12;
}

void CMidiSound::SetCurrentEvent()
{
    const double position = mReadPosition - mLoopOffset;
    mCurrentEvent = nullptr;
    mCurrentEventIndex = -1;
    for (int i = 0; i < mEvents.NumNodes(); ++i)
    {
        auto* event = static_cast<_tMIDIEvent*>(mEvents.FastIndex(i));
        if (event->time >= position)
        {
            mCurrentEvent = event;
            mCurrentEventIndex = i;
            return;
        }
    }
}

int CMidiSound::Play(LONG from)
{
    mFirstReadPending = true;
    if (static_cast<double>(from) > Length(1, 0.0, 0) || Playing())
        return 0;
    // The mixer starts the sound (CPCMMixer::Play) and calls Load(start).
    const SoundMixerLinks& links = GetSoundMixerLinks();
    if (links.play == nullptr)
        return 0;
    return links.play(this, from, 0.0, 0.0, 0);
}

int CMidiSound::Stop()
{
    mAllNotesOffPending = true;
    mRestarting = false;
    CSmartLock guard(&mItemLock);
    if (Playing())
        SetMixerFlag(kMixerFlagStopRequested);
    return 1;
}

int CMidiSound::Load(double start)
{
    CSmartLock guard(&mItemLock);
    const double d = mObeyTempoMap ? 1.0 : mRate;
    mReadPosition = start / d + mVirtualTimeStart / d;
    mLoopOffset = 0.0;
    if (mLoopEnd == 0.0)
        mLoopEnd = mVirtualLength;
    const double loop = mLoopEnd - mLoopStart;
    if (mLoopEnd != 0.0 && mReadPosition >= mLoopEnd && loop > 0.0)
        mLoopOffset = (std::floor((mReadPosition - mLoopEnd) / loop) + 1.0) * loop;
    SetCurrentEvent();
    mFirstReadPending = true;
    std::memset(mNoteTranspose, 0, sizeof(mNoteTranspose));
    std::memset(mSounding, 0, sizeof(mSounding));
    mKeyChangePending = false;
    mNextKeyChangeTime = 0.0;
    for (double& t : mEnvelopeNextTime)
        t = -1.0e300;
    CPCMMixer* mixer = GetCurrentMixer();
    TempoMap* map = mixer ? mixer->GetTempoMap() : nullptr;
    if (mObeyKeyMap && map)
    {
        const double at = std::trunc(mAbsoluteOffset + mRate * mReadPosition - mVirtualTimeStart);
        int key = 0;
        _pal_Scales scale = palScaleChromatic;
        if (map->GetKeyAtTime(at, &key, &scale))
            mTranspose = TransposeForKey(key);
        mKeyChangePending = map->GetNextTempoTime(at, &mNextKeyChangeTime, KeyChange);
    }
    mMsPerFrame = 1000.0 / SampleRate();
    if (mObeyTempoMap && map)
        mTempoChangePending = map->GetNextTempoTime(mAbsoluteOffset - mVirtualTimeStart + mReadPosition,
                                                    &mNextTempoChangeTime, TempoOrKeyChange);
    return 1;
}

int CMidiSound::FrameOf(double ms) const
{
    return static_cast<int>(ms * SampleRate() * 0.001 + 0.5);
}

TRenderResult CMidiSound::Read(double offset, double duration, int frames, CMyList* output,
                               MidiEnvelopeValues* values)
{
    if (output == nullptr || frames <= 0)
        return kRenderFailed;
    CPCMMixer* mixer = GetCurrentMixer();
    TempoMap* map = mixer ? mixer->GetTempoMap() : nullptr;
    CSmartLock guard(&mItemLock);
    CMyList collected;
    TRenderResult result = kRenderDone;
    const double rate = SampleRate();

    const double d = mObeyTempoMap ? 1.0 : mRate;
    const double e = mObeyTempoMap ? mVirtualTimeStart : mVirtualTimeStart / mRate;
    const double f = 1.0 / d;
    bool inside = mReadPosition <= (mVirtualTimeStart + mVirtualLength) * f;
    const bool tempoCase = mObeyTempoMap && map != nullptr;
    const double adjusted =
        map ? map->GetTempoAdjustedTime(mAbsoluteOffset + mReadPosition - mVirtualTimeStart) : mReadPosition;
    const double m =
        tempoCase ? map->GetRealTime(adjusted + duration) - mAbsoluteOffset + e : f * duration + mReadPosition;
    double t = std::min(f * mVirtualLength + e, m);
    const double startPosition = mReadPosition;

    auto frameOf = [&](double G) {
        const double H = tempoCase ? map->GetTempoAdjustedTime(mAbsoluteOffset + G - e) - adjusted
                                   : (G - startPosition) * d;
        const int frame = static_cast<int>((H + offset) * rate * 0.001 + 0.5);
        return std::clamp(frame, 0, frames - 1);
    };

    bool firstRan = false;
    if (mFirstReadPending)
    {
        FirstRead(offset, &collected, 0);
        firstRan = true;
        mFirstReadPending = false;
        mAllNotesOffPending = false;
    }
    if (mAllNotesOffPending)
    {
        collected.InsertNewHead(AsItem(0x7BB0), 0);
        mAllNotesOffPending = false;
    }
    bool restarting = false;
    if (mRestarting)
    {
        SetMixerFlag(kMixerFlagRestart);
        mRestarting = false;
        restarting = true;
        inside = false;
    }
    else if (inside)
    {
        for (;;)
        {
            while (mCurrentEvent && mCurrentEvent->time < mLoopEnd)
            {
                if (mKeyChangePending && map &&
                    mNextKeyChangeTime <= mAbsoluteOffset + mCurrentEvent->time + mLoopOffset - mVirtualTimeStart)
                {
                    int key = 0;
                    _pal_Scales scale = palScaleChromatic;
                    if (map->GetKeyAtTime(mNextKeyChangeTime, &key, &scale))
                        mTranspose = TransposeForKey(key);
                    mKeyChangePending = map->GetNextTempoTime(mNextKeyChangeTime, &mNextKeyChangeTime, KeyChange);
                }
                const double G = mCurrentEvent->time + mLoopOffset;
                if (t - G > 0.0 && t - G < 0.001)
                    t = G;
                if (!(G < t))
                    break; // stays for the next block
                std::uint32_t message = mCurrentEvent->message;
                const int channel = static_cast<int>(message & 0x0F);
                const int note = static_cast<int>(MidiData1(message));
                const int type = GetMidiShortMessageType(message);
                if (type == kMidiNoteOn)
                {
                    // The transposition is kept per note so that its note-off follows it.
                    if (mObeyKeyMap)
                        mNoteTranspose[channel][note] = static_cast<std::int16_t>(mTranspose);
                    message = WithNote(message, note + mTranspose);
                    ++mSounding[channel][MidiData1(message)];
                }
                else if (type == kMidiNoteOff)
                {
                    const int recorded = mNoteTranspose[channel][note];
                    const int transpose = mObeyKeyMap && recorded != mTranspose ? recorded : mTranspose;
                    message = WithNote(message, note + transpose);
                    std::int16_t& sounding = mSounding[channel][MidiData1(message)];
                    if (sounding > 0)
                        --sounding;
                }
                collected.AddSorted(AsItem(message), frameOf(G), true);
                ++mCurrentEventIndex;
                mCurrentEvent = static_cast<_tMIDIEvent*>(mEvents.Index(mCurrentEventIndex));
                if (mCurrentEvent == nullptr)
                    mCurrentEventIndex = -1;
            }
            // The loop wraps when the block reaches past the end of this pass.
            const double passEnd = mLoopEnd + mLoopOffset;
            const double loop = mLoopEnd - mLoopStart;
            if (t <= passEnd || (mCurrentEvent == nullptr && mReadPosition > passEnd) || !(loop > 0.0))
                break;
            const int frame = frameOf(passEnd);
            const double wrapOffset = std::max(0.0, frame * 1000.0 / rate);
            mReadPosition = passEnd;
            FinalReadEasy(mLoopEnd, frame, &collected);
            mLoopOffset += loop;
            FirstRead(wrapOffset, &collected, frame);
            SetCurrentEvent();
        }
    }

    if (m > mVirtualLength / d + e || restarting || !inside)
    {
        double end = 0.0;
        if (tempoCase)
            end = map->GetTempoAdjustedTime(mAbsoluteOffset + mVirtualLength) - adjusted;
        else
            end = mVirtualLength - (startPosition * d - mVirtualTimeStart);
        const int frame = std::clamp(static_cast<int>((end + offset) * rate * 0.001 + 0.5), 0, frames - 1);
        FinalReadEasy(t - mLoopOffset, frame, &collected);
        result = mixer && mixer->GetPlayedAtom() == this ? kRenderDone : kRenderSourceFinished;
    }

    if (values)
    {
        const double position = mObeyTempoMap ? mReadPosition : mReadPosition * d;
        ProcessEnvelopes(position, mMsPerFrame, static_cast<int>(offset / mMsPerFrame), frames, values, firstRan);
    }
    mReadPosition = m;

    // Into the caller's list: a note that starts and ends on one frame is dropped.
    for (int i = 0; i < collected.NumNodes(); ++i)
    {
        std::int64_t frame = 0;
        std::uint32_t message = AsMessage(collected.Index(i, &frame));
        const int type = GetMidiShortMessageType(message);
        if (type == kMidiNoteOn)
        {
            bool dropped = false;
            for (int j = i + 1; j < collected.NumNodes(); ++j)
            {
                std::int64_t other = 0;
                const std::uint32_t later = AsMessage(collected.Index(j, &other));
                if (other == frame && GetMidiShortMessageType(later) == kMidiNoteOff &&
                    MidiData1(later) == MidiData1(message) && (later & 0x0F) == (message & 0x0F))
                {
                    collected.RemoveByIndex(j);
                    dropped = true;
                    break;
                }
            }
            if (dropped)
                continue;
        }
        if (mMidiChannel >= 0 && mMidiChannel <= 15)
            message = (message & ~0x0Fu) | static_cast<std::uint32_t>(mMidiChannel);
        if (GetMidiShortMessageType(message) == kMidiController && MidiData1(message) == 64)
            mSustain[message & 0x0F] = MidiData2(message) != 0;
        output->AddSorted(AsItem(message), frame, GetMidiShortMessageType(message) != kMidiNoteOff);
    }
    return result;
}

void CMidiSound::FirstRead(double offset, CMyList* output, int frame)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (output == nullptr || mixer == nullptr)
        return;
    CSmartLock guard(&mItemLock);
    if (frame == 0)
        frame = static_cast<int>(SampleRate() * 0.001 * offset);
    frame = std::max(frame, 0);
    std::memset(mSustain, 0, sizeof(mSustain));
    for (MidiControllerList* list : mControllers)
    {
        MidiController* last = nullptr;
        for (int i = 0; list && i < list->NumNodes(); ++i)
        {
            MidiController* c = list->GetController(i);
            if (c->GetControllerTime() + mLoopOffset < mReadPosition)
                last = c;
            else
                break;
        }
        if (last == nullptr)
            continue;
        for (_tMIDIEvent* event : {last->GetMidiEvent(), last->GetMidiEventFine()})
        {
            if (event == nullptr)
                continue;
            output->AddSorted(AsItem(event->message), frame, true);
            if (GetMidiShortMessageType(event->message) == kMidiController && MidiData1(event->message) == 64)
                mSustain[event->message & 0x0F] = MidiData2(event->message) != 0;
        }
    }
    if (!mixer->GetMidiChase())
        return;
    for (int i = 0; i < mNotes.NumNodes(); ++i)
    {
        MidiNote* n = mNotes.Index(i);
        if (!(n->GetNoteStartTime() + mLoopOffset < mReadPosition && n->GetNoteEndTime() + mLoopOffset > mReadPosition))
            continue;
        const int channel = n->GetMidiChannel() & 0x0F;
        const int note = n->GetNoteValue() & 0x7F;
        mNoteTranspose[channel][note] = static_cast<std::int16_t>(mTranspose);
        const int out = std::clamp(note + mTranspose, 0, 127);
        output->AddSorted(AsItem(MidiPack(0x90u | static_cast<std::uint32_t>(channel), static_cast<std::uint32_t>(out),
                                          static_cast<std::uint32_t>(n->GetNoteOnVelocity()))),
                          frame, true);
        ++mSounding[channel][out];
    }
}

void CMidiSound::FinalReadEasy(double, int frame, CMyList* output)
{
    if (output == nullptr)
        return;
    CSmartLock guard(&mItemLock);
    for (int i = output->NumNodes() - 1; i >= 0; --i)
    {
        std::int64_t at = 0;
        const std::uint32_t message = AsMessage(output->Index(i, &at));
        if (at >= frame && GetMidiShortMessageType(message) == kMidiNoteOn)
            output->RemoveByIndex(i);
    }
    for (int channel = 0; channel < 16; ++channel)
        for (int note = 0; note < 128; ++note)
        {
            for (int n = 0; n < mSounding[channel][note]; ++n)
                output->AddSorted(AsItem(MidiPack(0x80u | static_cast<std::uint32_t>(channel),
                                                  static_cast<std::uint32_t>(note), 0)),
                                  frame, true);
            mSounding[channel][note] = 0;
        }
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer && mixer->GetMidiClipEndSustain())
        for (int channel = 0; channel < 16; ++channel)
            if (mSustain[channel])
            {
                output->AddSorted(AsItem(MidiPack(0xB0u | static_cast<std::uint32_t>(channel), 64, 0)), frame, true);
                mSustain[channel] = false;
            }
}

void CMidiSound::FinalReadNow(int frame, CMyList* output)
{
    FinalReadEasy(mReadPosition - mLoopOffset, frame, output);
}

void CMidiSound::FinalRead(double offset, double span, int frames, CMyList* output)
{
    if (output == nullptr)
        return;
    CSmartLock guard(&mItemLock);
    CPCMMixer* mixer = GetCurrentMixer();
    TempoMap* map = mixer ? mixer->GetTempoMap() : nullptr;
    const double d = mObeyTempoMap ? 1.0 : mRate;
    const double e = mObeyTempoMap ? mVirtualTimeStart : mVirtualTimeStart / mRate;
    double end = 0.0;
    if (mObeyTempoMap && map)
        end = map->GetRealTime(map->GetTempoAdjustedTime(mAbsoluteOffset + mReadPosition - mVirtualTimeStart) + span) -
              mAbsoluteOffset + e;
    else
        end = span / d + mReadPosition;
    const int frame = std::clamp(static_cast<int>(SampleRate() * 0.001 * (offset + span)), 0, std::max(frames - 1, 0));
    for (int i = 0; i < mNotes.NumNodes(); ++i)
    {
        MidiNote* n = mNotes.Index(i);
        if (!(n->GetNoteStartTime() + mLoopOffset < end && n->GetNoteEndTime() + mLoopOffset >= end))
            continue;
        const int channel = n->GetMidiChannel() & 0x0F;
        const int note = n->GetNoteValue() & 0x7F;
        const int transpose = mObeyKeyMap ? mNoteTranspose[channel][note] : mTranspose;
        output->AddSorted(AsItem(MidiPack(0x80u | static_cast<std::uint32_t>(channel),
                                          static_cast<std::uint32_t>(std::clamp(note + transpose, 0, 127)),
                                          static_cast<std::uint32_t>(n->GetNoteOffVelocity() & 0x7F))),
                          frame, false);
    }
    if (mixer && mixer->GetMidiClipEndSustain())
        for (int channel = 0; channel < 16; ++channel)
            output->AppendToTail(AsItem(MidiPack(0xB0u | static_cast<std::uint32_t>(channel), 64, 0)), frame);
}

void CMidiSound::ProcessEnvelopes(double start, double step, int leadFrames, int frames, MidiEnvelopeValues* values,
                                  bool force)
{
    if (values == nullptr || frames <= 0)
        return;
    if (values->capacity < frames)
    {
        for (float*& array : values->values)
        {
            delete[] array;
            array = new float[static_cast<size_t>(frames)]();
        }
        values->capacity = frames;
    }
    const int lead = std::clamp(leadFrames, 0, frames);
    CPCMMixer* mixer = GetCurrentMixer();
    TempoMap* map = mixer ? mixer->GetTempoMap() : nullptr;
    double h = 1.0;
    if (mObeyTempoMap && map)
    {
        double tempo = 120.0;
        if (map->GetTempoAtTime(start + mAbsoluteOffset - mVirtualTimeStart, &tempo) && tempo > 0.0)
            h = tempo / 120.0;
    }
    const double volumeEnd = mEnvelopes[kMidiEnvVolume]->GetEnvelopeEndMs();
    for (int i = 0; i < kMidiEnvCount; ++i)
    {
        CEnvelope* envelope = mEnvelopes[i];
        values->active[i] = force || !(envelope->GetNumPoints() == 2 &&
                                       envelope->GetPointAtIndex(0)->Value == envelope->GetStartValue() &&
                                       envelope->GetPointAtIndex(1)->Value == envelope->GetStartValue());
        if (!values->active[i])
            continue;
        float* out = values->values[i];
        for (int k = 0; k < lead; ++k)
            out[k] = values->current[i];
        double x = start;
        float value = values->current[i];
        double factor = h;
        // Each block begins with a fresh evaluation: the read position may have jumped.
        mEnvelopeNextTime[i] = -1.0e300;
        for (int k = lead; k < frames; ++k, x += step)
        {
            if (x > volumeEnd)
            {
                out[k] = value;
                continue;
            }
            if (mTempoChangePending && map && mNextTempoChangeTime <= x + (mAbsoluteOffset - mVirtualTimeStart))
            {
                double tempo = 120.0;
                if (map->GetTempoAtTime(mNextTempoChangeTime, &tempo) && tempo > 0.0)
                    factor = tempo / 120.0;
                mTempoChangePending = map->GetNextTempoTime(mNextTempoChangeTime, &mNextTempoChangeTime,
                                                            TempoOrKeyChange);
            }
            if (x >= mEnvelopeNextTime[i])
            {
                double slope = 0.0, next = 0.0;
                value = envelope->GetValueAndSlopeAtTimeOffset(x, step, frames - k, &slope, &next);
                mEnvelopeSlope[i] = slope * factor;
                mEnvelopeNextTime[i] = next;
            }
            else
            {
                value = static_cast<float>(value + mEnvelopeSlope[i]);
            }
            out[k] = value;
        }
        values->current[i] = out[frames - 1];
    }
    values->count = frames;
}
