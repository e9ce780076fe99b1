// MIDI recording: writes the MIDI of each mix cycle into the queued MIDI
// sounds along the lead-in, length and lead-out counters, chasing the notes
// and the sustain pedal already held when a sound starts. Runs inside the
// mix pass under the engine lock.
#include "tonehub/mixer/CPCMMixer.h"

#include "RecordingNotifications.h"
#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffect.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/midi/CMidiSound.h"
#include "tonehub/midi/MidiEvent.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CRecordableSource.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"
#include "tonehub/mixer/RecordingList.h"

#include <algorithm>

namespace
{
constexpr std::uint32_t kUnlimited = 0xFFFFFFFFu;

int SourceOf(std::uint32_t message)
{
    return static_cast<std::int8_t>(message >> 24);
}

int ChannelOf(std::uint32_t message)
{
    return static_cast<int>(message & 0x0F);
}

bool PassesTrackFilter(std::uint32_t message, CPCMTrack* track)
{
    const int source = SourceOf(message);
    const int trackChannel = track->GetInputChannels();
    if (ChannelOf(message) == trackChannel || trackChannel == -1)
        return source == track->GetInputDevice() || track->GetInputDevice() == -1 || source < 0;
    return source < 0;
}

bool PassesEntryFilter(std::uint32_t message, const RecordingEntry& entry, ArmedSourceType sourceType)
{
    const int channel = ChannelOf(message);
    if (sourceType == ArmedSourceEffect)
        return entry.channels == -1 || entry.channels == channel;
    const int source = SourceOf(message);
    const bool channelOk = entry.channels == channel || entry.channels == -1 || source == -2;
    const bool deviceOk =
        entry.recordingDevice == source || (entry.recordingDevice == -1 && source != -3) || source == -2;
    return channelOk && deviceOk;
}

std::uint32_t MessageAt(CMyList* events, int index, std::int64_t* offset)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(events->Index(index, offset)));
}

bool Takes(const RecordingEntry* entry, ArmedSourceType sourceType, int effectID)
{
    if (entry == nullptr || entry->sourceType != sourceType)
        return false;
    return sourceType != ArmedSourceEffect || entry->recordingDevice == effectID;
}
} // namespace

int CPCMMixer::WriteIncomingMidi(int frames)
{
    return RecordMidiCycle(frames, &mBufferMidi, 0, ArmedSourceInputDevice);
}

int CPCMMixer::WriteIncomingMidi(int frames, CMyList* events, int effectID, ArmedSourceType sourceType)
{
    if (sourceType != ArmedSourceEffect || events == nullptr)
        return mMidiRecordingList->NumRecordingEvents() > 0 ? 0 : 1;
    return RecordMidiCycle(frames, events, effectID, sourceType);
}

int CPCMMixer::RecordMidiCycle(int frames, CMyList* events, int effectID, ArmedSourceType sourceType)
{
    RecordingList* queue = mMidiRecordingList;
    if (queue == nullptr || queue->NumRecordingEvents() == 0 || frames <= 0)
        return 1;
    if (mStartNotification)
    {
        mStartNotification = false;
        SendNotification(recnotify::kFirstIncoming, nullptr);
    }
    const double rate = mSetup.format.nSamplesPerSec > 0 ? mSetup.format.nSamplesPerSec : 44100.0;
    const double msPerFrame = 1000.0 / rate;

    CRecordableSource* source = nullptr;
    std::uint32_t leadIn = 0;
    std::uint32_t length = 0;
    std::uint32_t leadOut = 0;
    auto loadCounters = [&]() {
        if (sourceType == ArmedSourceEffect)
        {
            EffectsFactory* factory = EffectsFactory::GetInstance();
            source = dynamic_cast<CRecordableSource*>(factory ? factory->FindByID(effectID) : nullptr);
            leadIn = length = leadOut = 0;
            if (source)
                source->GetMidiRecordingCounters(leadIn, length, leadOut);
        }
        else
            GetMIDIRecordingCounters(leadIn, length, leadOut);
    };
    loadCounters();

    const int eventCount = events->NumNodes();
    std::uint32_t remaining = static_cast<std::uint32_t>(frames);
    std::uint32_t consumed = 0;
    int next = 0;
    auto belongs = [&](int index, std::uint32_t segment) {
        std::int64_t offset = 0;
        MessageAt(events, index, &offset);
        return offset - static_cast<std::int64_t>(consumed) <= static_cast<std::int64_t>(segment);
    };
    // Passes over up to `limit` frames and the events within them; returns the frames passed.
    auto skipFrames = [&](std::uint32_t limit) {
        const std::uint32_t segment = std::min(remaining, limit);
        while (next < eventCount && belongs(next, segment))
            ++next;
        consumed += segment;
        remaining -= segment;
        return segment;
    };
    for (;;)
    {
        std::uint32_t skipped = 0;
        std::uint32_t recorded = 0;
        std::uint32_t trailing = 0;
        if (remaining > 0 && leadIn > 0)
            skipped = skipFrames(leadIn);
        if (remaining > 0 && length > 0)
        {
            recorded = std::min(remaining, length);
            for (int i = 0; i < queue->NumRecordingEvents(); ++i)
            {
                RecordingEntry* entry = queue->GetRecordingEvent(i);
                auto* sound = entry && Takes(entry, sourceType, effectID) ? dynamic_cast<CMidiSound*>(entry->sound)
                                                                          : nullptr;
                if (sound == nullptr)
                    continue;
                const double offset = sound->AbsoluteOffset();
                if (sound->Length(0, 0.0, 0) <= 0.0)
                {
                    // Chase the notes and the pedal already held on the sound's track.
                    if (CPCMTrack* track = GetTrackByID(static_cast<std::uint32_t>(sound->GetTrackID())))
                    {
                        bool appended = false;
                        for (int channel = 0; channel < 16; ++channel)
                        {
                            std::uint8_t velocities[128];
                            for (int note = 0; note < 128; ++note)
                                velocities[note] = track->GetNoteVelocity(channel, note);
                            CTrackAudioBuffer* buffer = track->GetTrackBuffer();
                            bool sustain = buffer && buffer->GetLiveSustain(channel);
                            for (int e = 0; e < next; ++e)
                            {
                                const std::uint32_t message = MessageAt(events, e, nullptr);
                                if (ChannelOf(message) != channel || !PassesTrackFilter(message, track))
                                    continue;
                                const int data1 = (message >> 8) & 0x7F;
                                const int data2 = (message >> 16) & 0x7F;
                                switch (GetMidiShortMessageType(message))
                                {
                                case 1:
                                    velocities[data1] = static_cast<std::uint8_t>(data2);
                                    break;
                                case 0:
                                    velocities[data1] = 0;
                                    break;
                                case 3:
                                    if (data1 == 64)
                                        sustain = data2 > 63;
                                    break;
                                default:
                                    break;
                                }
                            }
                            if (sustain)
                            {
                                sound->AppendMidiEvent(0xB0u | static_cast<std::uint32_t>(channel) | (64u << 8) |
                                                           (127u << 16),
                                                       0.0, nullptr);
                                appended = true;
                            }
                            for (int note = 0; note < 128; ++note)
                                if (velocities[note] != 0)
                                {
                                    sound->AppendMidiEvent(0x90u | static_cast<std::uint32_t>(channel) |
                                                               (static_cast<std::uint32_t>(note) << 8) |
                                                               (static_cast<std::uint32_t>(velocities[note]) << 16),
                                                           0.0, nullptr);
                                    appended = true;
                                }
                        }
                        if (appended)
                            sound->SortAllEvents(false);
                    }
                }
                const double adjustedOffset = mTempoMap.GetTempoAdjustedTime(offset);
                double end = mTempoMap.GetTempoAdjustedTime(offset + sound->Length(0, 0.0, 0)) + recorded * msPerFrame;
                if (mRecordingLength >= 0.0 && mRecordingLength < end - adjustedOffset)
                    end = adjustedOffset + mRecordingLength;
                double newLength = mTempoMap.GetRealTime(end) - offset;
                const double maximum = sound->GetTotalTimeToRecord();
                if (maximum >= 0.0)
                    newLength = std::min(newLength, maximum);
                sound->SetVirtualLength(newLength, 1, 1);
            }
            bool appendedAny[256] = {};
            while (next < eventCount && belongs(next, recorded))
            {
                std::int64_t eventOffset = 0;
                const std::uint32_t message = MessageAt(events, next, &eventOffset);
                const double t = static_cast<double>(eventOffset - consumed) * msPerFrame;
                for (int i = 0; i < queue->NumRecordingEvents(); ++i)
                {
                    RecordingEntry* entry = queue->GetRecordingEvent(i);
                    auto* sound = entry && Takes(entry, sourceType, effectID) ? dynamic_cast<CMidiSound*>(entry->sound)
                                                                              : nullptr;
                    if (sound == nullptr || !PassesEntryFilter(message, *entry, sourceType))
                        continue;
                    const double offset = sound->AbsoluteOffset();
                    const double skip = sound->GetSkipStartRecordingTime();
                    const double unskipped =
                        mTempoMap.GetRealTime(t + mTempoMap.GetTempoAdjustedTime(offset) +
                                              sound->GetTotalSamplesRecorded() * msPerFrame) -
                        offset;
                    const double time = unskipped - skip;
                    if (time < 0.0)
                    {
                        LogFmtA("Object 0x%x: Skipping MIDI event at time %f (adjusted to %f) -- skiptime is %f",
                                static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(sound)), unskipped, time,
                                skip);
                        continue;
                    }
                    const double maximum = sound->GetTotalTimeToRecord();
                    if (maximum >= 0.0 && time >= maximum)
                        continue;
                    sound->AppendMidiEvent(message & 0x00FFFFFFu, time, nullptr);
                    if (i < 256)
                        appendedAny[i] = true;
                }
                ++next;
            }
            consumed += recorded;
            remaining -= recorded;
            for (int i = 0; i < queue->NumRecordingEvents(); ++i)
            {
                RecordingEntry* entry = queue->GetRecordingEvent(i);
                auto* sound = entry && Takes(entry, sourceType, effectID) ? dynamic_cast<CMidiSound*>(entry->sound)
                                                                          : nullptr;
                if (sound == nullptr)
                    continue;
                sound->IncrementTotalSamplesRecorded(recorded);
                if (i < 256 && appendedAny[i])
                    sound->SortAllEvents(false);
            }
        }
        if (remaining > 0 && leadOut > 0)
            trailing = skipFrames(leadOut);
        leadIn -= skipped;
        if (length != kUnlimited)
            length -= recorded;
        leadOut -= trailing;
        if (sourceType == ArmedSourceEffect)
        {
            if (source)
                source->SetMidiRecordingCounters(leadIn, length, leadOut);
        }
        else
            SetMIDIRecordingCounters(leadIn, length, leadOut);
        if (!mLoopPlaybackMode || leadIn != 0 || length != 0 || leadOut != 0)
            break;
        if (sourceType == ArmedSourceEffect)
            SendNotification(recnotify::kSourceLoopPass, reinterpret_cast<void*>(static_cast<std::intptr_t>(effectID)));
        else
            SendNotification(recnotify::kMidiLoopPass, nullptr);
        if (remaining == 0)
            break;
        loadCounters();
        if (length == 0)
            break;
    }
    return 1;
}

void CPCMMixer::WriteMidiFromInstrument(void*, MidiEvent* event)
{
    if (!mRecording || event == nullptr || mMidiRecordingList == nullptr)
        return;
    const double rate = mSetup.format.nSamplesPerSec > 0 ? mSetup.format.nSamplesPerSec : 44100.0;
    const double msPerFrame = 1000.0 / rate;
    const std::uint32_t message = static_cast<std::uint32_t>(event->midiData[0]) |
                                  (static_cast<std::uint32_t>(event->midiData[1]) << 8) |
                                  (static_cast<std::uint32_t>(event->midiData[2]) << 16) |
                                  (static_cast<std::uint32_t>(event->midiData[3]) << 24);
    for (int i = 0; i < mMidiRecordingList->NumRecordingEvents(); ++i)
    {
        RecordingEntry* entry = mMidiRecordingList->GetRecordingEvent(i);
        auto* sound = entry ? dynamic_cast<CMidiSound*>(entry->sound) : nullptr;
        if (sound == nullptr)
            continue;
        const double time = mTempoMap.GetRealTime(event->deltaFrames * msPerFrame + mTickCount) - sound->AbsoluteOffset();
        sound->AddMidiEvent(message, time, false, nullptr);
    }
}

void CPCMMixer::WriteMidiFromInstrument(void* plugin, MidiEvents* events)
{
    if (!mRecording || events == nullptr)
        return;
    for (int i = 0; i < events->numEvents; ++i)
        WriteMidiFromInstrument(plugin, events->events[i]);
}
