// The parts of the engine track that follow MIDI and routing: scale snapping,
// the feedback tests and the printed routing tree.
#include "tonehub/mixer/CPCMTrack.h"

#include "EngineLockGuard.h"
#include "TrackGraph.h"

#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/midi/MidiEvent.h"
#include "tonehub/midi/MidiScales.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"
#include "tonehub/mixer/FXSend.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
constexpr std::uint32_t kUnsnappedTag = 0xFD;
} // namespace

// The tracks (and taps) a feedback walk has already examined: a project may
// hold a cyclic routing, which must end the walk instead of the stack.
struct CPCMTrack::FeedbackVisit
{
    std::vector<std::pair<const CPCMTrack*, int>> audio;
    std::vector<const CPCMTrack*> midi;

    bool FirstAudioVisit(const CPCMTrack* track, int type)
    {
        // The dry tap is contained in every other tap's walk.
        const int key = type == kReaderDry ? 1 : 3;
        for (const auto& v : audio)
            if (v.first == track && (v.second == key || v.second == 3))
                return false;
        audio.emplace_back(track, key);
        return true;
    }
    bool FirstMidiVisit(const CPCMTrack* track)
    {
        for (const CPCMTrack* t : midi)
            if (t == track)
                return false;
        midi.push_back(track);
        return true;
    }
};

// --- Scale snap --------------------------------------------------------------------------

void CPCMTrack::EnsureScaleSnapOutput()
{
    if (mScaleSnapOutput == nullptr)
        mScaleSnapOutput = new CMyList;
}

void CPCMTrack::SetMidiScaleSnapOn(bool on)
{
    if (on == mScaleSnapOn)
        return;
    Lock();
    mScaleSnapOn = on;
    if (on)
    {
        EnsureScaleSnapOutput();
        ResetMidiScaleSnap();
    }
    else if (!mForceScaleSnap && mScaleSnapOutput)
    {
        mScaleSnapOutput->RemoveAll();
        delete mScaleSnapOutput;
        mScaleSnapOutput = nullptr;
    }
    Unlock();
}

void CPCMTrack::ForceScaleSnapScale(bool on, _pal_Scales scale, int key)
{
    if (on == mForceScaleSnap)
        return;
    Lock();
    mForceScaleSnap = on;
    mScale = scale;
    mKeyRoot = key;
    mKeyLookupTime = -1.0;
    if (on)
    {
        EnsureScaleSnapOutput();
        ResetMidiScaleSnap();
    }
    else if (!mScaleSnapOn && mScaleSnapOutput)
    {
        mScaleSnapOutput->RemoveAll();
        delete mScaleSnapOutput;
        mScaleSnapOutput = nullptr;
    }
    Unlock();
}

void CPCMTrack::SetMidiScale(int key, _pal_Scales scale)
{
    mScale = scale;
    mKeyRoot = key;
}

void CPCMTrack::ResetMidiScaleSnap()
{
    Lock();
    std::memset(mSoundingCount, 0, sizeof(mSoundingCount));
    std::memset(mNoteMap, 0xFF, sizeof(mNoteMap));
    Unlock();
}

// Mixing thread (the one that mixes this track).
CMyList* CPCMTrack::ProcessMidiScaleSnap(CMyList* messages)
{
    if ((!mScaleSnapOn && !mForceScaleSnap) || messages == nullptr || mScaleSnapOutput == nullptr)
        return nullptr;
    CMyList* out = mScaleSnapOutput;
    out->RemoveAll();
    CPCMMixer* mixer = GetCurrentMixer();
    const bool playing = mixer && mixer->Playing();
    for (int i = 0; i < messages->NumNodes(); ++i)
    {
        std::int64_t when = 0;
        const auto message = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(messages->Index(i, &when)));
        const std::uint32_t tag = message >> 24;
        const std::int32_t type = GetMidiShortMessageType(message & 0x00FFFFFFu);
        if (tag == kUnsnappedTag || (type != kMidiNoteOff && type != kMidiNoteOn))
        {
            out->AppendToTail(reinterpret_cast<void*>(static_cast<std::uintptr_t>(message)), when);
            continue;
        }
        const int channel = static_cast<int>(message & 0x0Fu);
        const int note = static_cast<int>(MidiData1(message));
        const double t = playing ? mTickTime : (mixer ? mixer->GetPlaybackIndicatorTime() : 0.0);

        bool lookup;
        if (!playing)
            lookup = !mForceScaleSnap;
        else
            lookup = t < mKeyLookupTime || (mNextTempoChangeTime > 0.0 && t >= mNextTempoChangeTime);
        if (lookup && mixer)
        {
            int key = mKeyRoot;
            _pal_Scales scale = mScale;
            if (mixer->GetTempoMap()->GetKeyAtTime(t, &key, &scale))
            {
                mKeyRoot = key;
                mScale = scale;
            }
            mKeyLookupTime = t;
        }
        const int snapped = ScaleSnapNote(note, mScale, mKeyRoot);
        const std::uint32_t rest = message & 0xFFFF0000u; // second data byte and tag
        auto emit = [&](std::uint32_t status, int data1) {
            const std::uint32_t m = (status & 0xFFu) | (static_cast<std::uint32_t>(data1 & 0xFF) << 8) | rest;
            out->AppendToTail(reinterpret_cast<void*>(static_cast<std::uintptr_t>(m)), when);
        };
        if (type == kMidiNoteOn)
        {
            mNoteMap[channel][note] = snapped;
            if (++mSoundingCount[channel][snapped] > 1)
            {
                // The output note sounds already: end it before it starts again.
                const std::uint32_t off = (0x80u | static_cast<std::uint32_t>(channel)) |
                                          (static_cast<std::uint32_t>(snapped) << 8) | rest;
                out->AppendToTail(reinterpret_cast<void*>(static_cast<std::uintptr_t>(off)), when);
                emit(0x90u | static_cast<std::uint32_t>(channel), snapped);
            }
            else
                emit(message & 0xFFu, snapped);
        }
        else
        {
            const int mapped = mNoteMap[channel][note];
            if (mapped >= 0)
            {
                if (mSoundingCount[channel][mapped] > 0)
                    --mSoundingCount[channel][mapped];
                mNoteMap[channel][note] = -1;
                if (mSoundingCount[channel][mapped] == 0)
                    emit(message & 0xFFu, mapped);
            }
            else
                emit(message & 0xFFu, snapped);
        }
    }
    return out;
}

// --- Feedback tests ------------------------------------------------------------------------

bool CPCMTrack::TestForFeedback(CPCMTrack* candidate, TAudioReaderType type)
{
    if (candidate == nullptr)
        return false;
    EngineLockGuard lock;
    FeedbackVisit visited;
    return TestForFeedbackRecursive(candidate, type, this, visited);
}

bool CPCMTrack::TestForFeedbackRecursive(CPCMTrack* track, TAudioReaderType type, CPCMTrack* origin,
                                         FeedbackVisit& visited)
{
    if (track == nullptr || !visited.FirstAudioVisit(track, type))
        return false;
    if (type != kReaderDry && track->mTrackBuffer)
    {
        CTrackAudioBuffer* buffer = track->mTrackBuffer;
        if (TestEffectChainForFeedbackRecursive(buffer->GetEffectsChain(), origin, visited))
            return true;
        if (buffer->GetBufferType() == kAudioBufferMidiTrack)
            for (CEffectChain* chain : trackgraph::InstrumentChainsOf(buffer))
                if (TestEffectChainForFeedbackRecursive(chain, origin, visited))
                    return true;
    }
    for (int i = 0; i < track->mSources.NumNodes(); ++i)
    {
        auto* source = static_cast<CPCMTrack*>(track->mSources.Index(i));
        if (source == nullptr)
            continue;
        if (source == origin)
            return true;
        if (!source->mIsMidiOutputTrack && TestForFeedbackRecursive(source, kReaderPostFader, origin, visited))
            return true;
    }
    if (track->mIsSendTrack)
        for (int i = 0; i < track->mSendsIn.NumNodes(); ++i)
        {
            auto* send = static_cast<FXSend*>(track->mSendsIn.Index(i));
            if (send == nullptr || send->source == nullptr)
                continue;
            if (send->source == origin)
                return true;
            if (TestForFeedbackRecursive(send->source, kReaderPostFader, origin, visited))
                return true;
        }
    return false;
}

bool CPCMTrack::TestEffectChainForFeedbackRecursive(CEffectChain* chain, CPCMTrack* origin, FeedbackVisit& visited)
{
    if (chain == nullptr)
        return false;
    for (int i = 0; i < chain->NumEffects(); ++i)
    {
        CAudioEffect* effect = chain->GetEffect(i, true);
        if (effect == nullptr || effect->GetEffectMajorVersion() < 2)
            continue;
        if (auto* v2 = dynamic_cast<CAudioEffectV2*>(effect))
        {
            std::vector<std::pair<std::uint32_t, TAudioReaderType>> followed;
            trackgraph::FollowedTracksOf(v2, followed);
            CPCMMixer* mixer = GetCurrentMixer();
            for (const auto& f : followed)
            {
                CPCMTrack* track = mixer ? mixer->GetTrackByID(f.first) : nullptr;
                if (track == nullptr)
                    continue;
                if (track == origin || TestForFeedbackRecursive(track, f.second, origin, visited))
                    return true;
            }
        }
        if (effect->GetEffectMajorVersion() < 3)
            continue;
        auto* v3 = dynamic_cast<CAudioEffectV3*>(effect);
        if (v3 == nullptr || !v3->AcceptsSideChainAudio())
            continue;
        CPCMTrack* side = v3->GetSideChainTrack();
        if (side == nullptr)
            continue;
        if (side == origin || TestForFeedbackRecursive(side, v3->GetSideChainType(), origin, visited))
            return true;
    }
    return false;
}

bool CPCMTrack::TestForMIDIFeedback(CPCMTrack* candidate)
{
    if (candidate == nullptr)
        return false;
    EngineLockGuard lock;
    FeedbackVisit visited;
    return TestForMidiFeedbackRecursive(candidate, this, visited);
}

bool CPCMTrack::TestForMidiFeedbackRecursive(CPCMTrack* track, CPCMTrack* origin, FeedbackVisit& visited)
{
    if (track == nullptr || !track->mIsMidiTrack || track->mTrackBuffer == nullptr ||
        !visited.FirstMidiVisit(track))
        return false;
    std::vector<std::uint32_t> destinations;
    trackgraph::RouterDestinationsOf(track->mTrackBuffer, destinations);
    CPCMMixer* mixer = GetCurrentMixer();
    for (std::uint32_t id : destinations)
    {
        if (id == origin->mTrackID)
            return true;
        CPCMTrack* next = mixer ? mixer->GetTrackByID(id) : nullptr;
        if (next && TestForMidiFeedbackRecursive(next, origin, visited))
            return true;
    }
    return false;
}

// --- Routing tree ------------------------------------------------------------------------------

namespace
{
void printConnections(CPCMTrack* track, int depth, std::vector<CPCMTrack*>& path)
{
    for (int i = 0; i < depth; ++i)
        std::fputs("\t", stderr);
    char line[1024];
    std::snprintf(line, sizeof(line),
                  "Track 0x%x ID #%i Number %i, MIDI(%i) Send/Output(%i) Submix(%i) ReWire(%i) Midi Output (%i) "
                  "Output (%i)\n",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(track)), static_cast<int>(track->GetTrackID()),
                  track->GetTrackNumber(), track->IsMidiTrack() ? 1 : 0, track->IsSendTrack() ? 1 : 0,
                  track->IsSubmixTrack() ? 1 : 0, track->IsReWireTrack() ? 1 : 0, track->IsMidiOutputTrack() ? 1 : 0,
                  track->IsOutputBus() ? 1 : 0);
    std::fputs(line, stderr);
    if (track->IsMidiOutputTrack())
        return;
    // A track already on the path would print forever: a cyclic routing.
    for (CPCMTrack* t : path)
        if (t == track)
            return;
    path.push_back(track);
    CMyList* sources = track->GetSourceList();
    for (int i = 0; i < sources->NumNodes(); ++i)
        if (auto* source = static_cast<CPCMTrack*>(sources->Index(i)))
            printConnections(source, depth + 1, path);
    path.pop_back();
}
} // namespace

void CPCMTrack::DebugPrintConnections(int depth)
{
    std::vector<CPCMTrack*> path;
    printConnections(this, depth, path);
}
