#include "tonehub/midi/MidiTrackReader.h"

#include "tonehub/midi/CMidiSound.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/sounds/CAudioAtom.h"
#include "utilities/CSmartLock.h"

// The mixing pool's stage flag (private to the engine library).
#include "../mixer/MixPoolThread.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

bool IsMidiSound(CAudioAtom* atom)
{
    return atom != nullptr && (atom->Type() & kAtomTypeMidiSound) != 0;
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

// --- Mixing thread: rendering one block of the track -------------------------------------------

// Orders the track's playing-sound records by start delay, in place (no allocation).
void MidiTrackReader::SortPlayingSoundsByDelay()
{
    CMyList* playing = mTrack->GetPlayingSounds();
    const int n = playing->NumNodes();
    for (int i = 1; i < n; ++i)
        for (int k = i; k > 0; --k)
        {
            _tNode_t* before = playing->NodeByIndex(k - 1);
            _tNode_t* node = playing->NodeByIndex(k);
            const auto* a = static_cast<PlayingSoundEntry*>(before ? before->item : nullptr);
            const auto* b = static_cast<PlayingSoundEntry*>(node ? node->item : nullptr);
            if (a == nullptr || b == nullptr || !(b->delay < a->delay))
                break;
            std::swap(before->item, node->item);
        }
}

// Reads every playing MIDI sound whose start falls inside this span of span ms
// that begins sum ms into the block; later starts come closer by the span.
void MidiTrackReader::ReadPlayingSounds(double sum, double span, int frames, CMyList* output, MidiEnvelopeValues* values)
{
    SortPlayingSoundsByDelay();
    CMyList* playing = mTrack->GetPlayingSounds();
    for (int i = 0; i < playing->NumNodes(); ++i)
    {
        auto* entry = static_cast<PlayingSoundEntry*>(playing->Index(i));
        if (entry == nullptr || entry->kind != 1 || !IsMidiSound(entry->sound))
            continue;
        if (entry->delay >= span)
        {
            entry->delay -= span;
            continue;
        }
        const double delay = std::max(entry->delay, 0.0);
        auto* sound = static_cast<CMidiSound*>(entry->sound);
        entry->kind = sound->Read(delay + sum, span - delay, frames, output, values);
        entry->delay = 0.0;
    }
}

// The loop's end: the sounds that have started end their notes on `frame` and stop.
void MidiTrackReader::StopSoundsAtLoopEnd(CPCMMixer* mixer, int frame, CMyList* output)
{
    CMyList* playing = mTrack->GetPlayingSounds();
    const bool inPoolStage = mixpool::InPoolStage();
    for (int i = playing->NumNodes() - 1; i >= 0; --i)
    {
        if (i >= playing->NumNodes())
            continue;
        auto* entry = static_cast<PlayingSoundEntry*>(playing->Index(i));
        if (entry == nullptr || entry->kind != 1 || entry->delay > 0.0 || !IsMidiSound(entry->sound))
            continue;
        auto* sound = static_cast<CMidiSound*>(entry->sound);
        sound->FinalReadNow(frame, output);
        if (inPoolStage)
        {
            // A pool thread may not take the engine lock: the clean-up after the stage stops it.
            entry->kind = 2;
            entry->delay = 0.0;
        }
        else
        {
            mixer->StopAtom(sound, 1);
        }
    }
}

// Renders one block of the track: the playing MIDI sounds with their start
// delays, split where the mixer's loop ends.
void MidiTrackReader::MixData(int frames, CMyList* output, MidiEnvelopeValues* values)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr || mTrack == nullptr || frames <= 0)
        return;
    const double rate = mixer->GetFormat().nSamplesPerSec > 0 ? mixer->GetFormat().nSamplesPerSec : 44100.0;
    int remaining = frames;
    double sum = 0.0;
    // Each turn either ends the block or wraps once; a bound keeps a degenerate loop from spinning.
    for (int turn = 0; turn < 64 && remaining > 0; ++turn)
    {
        int spanFrames = remaining;
        bool wrap = false;
        const double leadIn = mixer->GetLeadInTime();
        const double loopStart = mixer->GetLoopPlaybackModeStartTime();
        const double loopEnd = mixer->GetLoopPlaybackModeEndTime();
        // As on the audio tracks, the loop applies to the project, not to a sound played alone.
        if (mixer->InLoopPlaybackMode() && mixer->IsPlayingGroup() && loopEnd > loopStart)
        {
            const double t = mTrack->GetTickTime() - leadIn;
            if (t + spanFrames * 1000.0 / rate >= loopEnd)
            {
                // Whole frames up to the loop end, as the audio tracks cut them.
                const int cut = std::max(0, static_cast<int>((loopEnd - t) * rate / 1000.0 + 1e-6));
                if (cut == 0)
                {
                    mTrack->SetTimes(mTrack->GetTickTime(), leadIn + loopStart, mTrack->GetMixTime());
                    continue;
                }
                spanFrames = std::min(cut, spanFrames);
                remaining -= spanFrames;
                wrap = true;
            }
        }
        if (!wrap)
            remaining = 0;
        const double span = spanFrames * 1000.0 / rate;

        mixer->IncrementTimeWindow(span, mTrack);
        if (!mixpool::InPoolStage())
            mixer->CleanUpPlayingSounds(mTrack, span, 0);
        // The queue of atoms starting on the track is also their play-mode
        // membership, which the mixer's stop clears: it stays.
        CMyList* queued = mTrack->GetQueuedAtoms();
        for (int i = 0; i < queued->NumNodes(); ++i)
        {
            std::int64_t offset = 0;
            if (auto* atom = static_cast<CAudioAtom*>(queued->Index(i, &offset)); atom && !atom->Playing())
                atom->SetPlayMode(1, static_cast<LONG>(offset));
        }

        ReadPlayingSounds(sum, span, frames, output, values);
        if (!wrap)
            return;

        StopSoundsAtLoopEnd(mixer, std::max(frames - remaining - 1, 0), output);
        mTrack->SetTimes(mTrack->GetTickTime(), leadIn + loopStart, mTrack->GetMixTime());
        if (MixCallbackClass* callback = mixer->GetMixCallback())
            callback->TrackActivity(mTrack);
        sum += span;
    }
}
