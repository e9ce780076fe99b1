#include "tonehub/midi/MidiTrackReader.h"

#include "tonehub/midi/CMidiSound.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/CSmartLock.h"

#include <algorithm>
#include <cmath>

namespace
{
void CopyPairs(CMyList& from, CMyList* to)
{
    for (int i = 0; i < from.NumNodes(); ++i)
    {
        std::int64_t frame = 0;
        void* item = from.Index(i, &frame);
        to->AppendToTail(item, frame);
    }
}

// The MIDI sounds playing on the track now.
template <typename F>
void ForEachPlayingMidiSound(CPCMTrack* track, F f)
{
    CMyList* entries = track->GetPlayingSounds();
    for (int i = 0; i < entries->NumNodes(); ++i)
    {
        auto* entry = static_cast<PlayingSoundEntry*>(entries->Index(i));
        if (entry && entry->sound && (entry->sound->Type() & kAtomTypeMidiSound))
            f(static_cast<CMidiSound*>(entry->sound));
    }
}
} // namespace

MidiTrackReader::MidiTrackReader(CPCMTrack* track) : mTrack(track)
{
    const double time = track ? track->GetTickTime() : 0.0;
    mStartTime = mRenderedTo = time;
    mPrimary = GetMidiReader(time);
}

MidiTrackReader::~MidiTrackReader()
{
    FreeBlocks();
    // Every reader once, the primary among them.
    for (int i = 0; i < mReaders.NumNodes(); ++i)
        delete static_cast<MidiReader*>(mReaders.Index(i));
    mReaders.RemoveAll();
    mPrimary = nullptr;
}

void MidiTrackReader::TrackLock()
{
    if (mTrack)
        mTrack->Lock();
}

void MidiTrackReader::TrackUnlock()
{
    if (mTrack)
        mTrack->Unlock();
}

MidiReader* MidiTrackReader::GetMidiReader(double time)
{
    TrackLock();
    auto* reader = new MidiReader{time, 1};
    mReaders.AppendToTail(reader, 0);
    TrackUnlock();
    return reader;
}

void MidiTrackReader::FreeMidiReader(MidiReader* reader)
{
    if (reader == nullptr)
        return;
    TrackLock();
    if (mReaders.Remove(reader))
    {
        if (reader == mPrimary)
            mPrimary = nullptr;
        delete reader;
    }
    TrackUnlock();
}

int MidiTrackReader::NumBlocks() const
{
    int n = 0;
    for (const MidiReaderBlock* b = mHead; b; b = b->next)
        ++n;
    return n;
}

void MidiTrackReader::FreeBlocks()
{
    while (mHead)
    {
        MidiReaderBlock* next = mHead->next;
        FreeMidiEnvelopeValues(mHead->values);
        delete mHead;
        mHead = next;
    }
    mTail = nullptr;
}

void MidiTrackReader::Append(MidiReaderBlock* block)
{
    if (mTail)
        mTail->next = block;
    else
        mHead = block;
    mTail = block;
}

void MidiTrackReader::Reset(double time)
{
    TrackLock();
    mStartTime = mRenderedTo = time;
    for (int i = 0; i < mReaders.NumNodes(); ++i)
        static_cast<MidiReader*>(mReaders.Index(i))->position = time;
    FreeBlocks();
    TrackUnlock();
}

void MidiTrackReader::AddMidiData(CMyList* list, float, double duration)
{
    auto* block = new MidiReaderBlock();
    block->time = mRenderedTo;
    if (list)
        CopyPairs(*list, &block->events);
    Append(block);
    mRenderedTo += duration;
}

void MidiTrackReader::CleanUp()
{
    if (mHead == nullptr)
        return;
    double release = 0.0;
    bool first = true;
    for (int i = 0; i < mReaders.NumNodes(); ++i)
    {
        auto* reader = static_cast<MidiReader*>(mReaders.Index(i));
        if (!reader->active)
            continue;
        if (first || reader->position < release)
            release = reader->position;
        first = false;
    }
    while (mHead && mHead->time < release)
    {
        MidiReaderBlock* next = mHead->next;
        FreeMidiEnvelopeValues(mHead->values);
        delete mHead;
        mHead = next;
    }
    if (mHead == nullptr)
        mTail = nullptr;
}

// Mixing thread, under the track's lock.
void MidiTrackReader::Read(MidiReader* reader, double duration, int frames, CMyList* output, MidiEnvelopeValues* values)
{
    if (reader == nullptr || mTrack == nullptr || !mTrack->IsMidiTrack())
        return;
    CSmartLock guard(mTrack);
    if (mReaders.NumNodes() == 1)
    {
        MixData(frames, output, values);
        mRenderedTo += duration;
        if (mPrimary)
            mPrimary->position += duration;
        return;
    }
    while (reader->position >= mRenderedTo)
    {
        auto* block = new MidiReaderBlock();
        block->time = mRenderedTo;
        MixData(frames, &block->events, &block->values);
        Append(block);
        mRenderedTo += duration;
    }
    for (MidiReaderBlock* block = mHead; block; block = block->next)
        if (block->time == reader->position)
        {
            if (output)
                CopyPairs(block->events, output);
            if (values)
                CopyMidiEnvelopeValues(values, &block->values);
            break;
        }
    reader->position += duration;
    CleanUp();
}

// Renders one block of the track: the playing MIDI sounds, split where the
// mixer's loop ends. The mixer's playing-sound bookkeeping (start delays and
// states, finished sounds, the loop callback) is not part of this engine yet:
// every playing MIDI sound of the track is read from the block's start.
void MidiTrackReader::MixData(int frames, CMyList* output, MidiEnvelopeValues* values)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr || frames <= 0)
        return;
    const double rate = mixer->GetFormat().nSamplesPerSec > 0 ? mixer->GetFormat().nSamplesPerSec : 44100.0;
    int remaining = frames;
    double sum = 0.0;
    for (int guard = 0; guard < 64; ++guard)
    {
        double span = remaining * 1000.0 / rate;
        if (!(span > 0.0))
            return;
        bool wrap = false;
        const double leadIn = mixer->GetLeadInTime();
        const double loopStart = mixer->GetLoopPlaybackModeStartTime();
        const double loopEnd = mixer->GetLoopPlaybackModeEndTime();
        if (mixer->InLoopPlaybackMode() && !mixer->IsRenderingToFile() && loopEnd > loopStart)
        {
            const double t = mTrack->GetTickTime() - leadIn;
            if (t + span >= loopEnd)
            {
                span = loopEnd - t;
                if (!(span > 0.0))
                {
                    mTrack->SetTime(leadIn + loopStart);
                    continue;
                }
                remaining -= static_cast<int>(span * rate / 1000.0);
                wrap = true;
            }
        }
        mixer->IncrementTrackTime(mTrack, span);
        ForEachPlayingMidiSound(mTrack, [&](CMidiSound* sound) { sound->Read(sum, span, frames, output, values); });
        if (!wrap)
            return;
        const int frame = std::max(frames - remaining - 1, 0);
        ForEachPlayingMidiSound(mTrack, [&](CMidiSound* sound) { sound->FinalReadNow(frame, output); });
        mTrack->SetTime(leadIn + loopStart);
        sum += span;
    }
}
