#include "tonehub/midi/MidiController.h"

#include "tonehub/midi/CMidiSound.h"
#include "tonehub/midi/MidiControllerList.h"

namespace
{
std::uint32_t controllerValueOf(std::uint32_t message)
{
    switch (GetMidiShortMessageType(message))
    {
    case kMidiProgramChange:
    case kMidiChannelPressure: return MidiData1(message);
    case kMidiPitchBend: return MidiData1(message) | (MidiData2(message) << 7);
    default: return MidiData2(message);
    }
}
} // namespace

MidiController::MidiController(MidiControllerList* list, _tMIDIEvent* event) : mList(list), mEvent(event)
{
    if (event == nullptr)
        return;
    mChannel = static_cast<std::uint8_t>(MidiStatus(event->message) & 0x0Fu);
    mTime = event->time;
    mValue = controllerValueOf(event->message);
    mNote = GetMidiShortMessageType(event->message) == kMidiPolyPressure
                ? static_cast<std::uint8_t>(MidiData1(event->message))
                : 0;
}

void MidiController::GetInfo(_TMidiControllerInfo& info) const
{
    info.time = mTime;
    info.value = mValue;
    info.channel = mChannel;
    info.note = mNote;
}

std::int32_t MidiController::GetControllerNum() const
{
    return mList ? mList->GetControllerNumber() : -1;
}

std::int32_t MidiController::IndexInList() const
{
    if (mList == nullptr)
        return -1;
    for (int i = 0; i < mList->NumNodes(); ++i)
        if (mList->FastIndex(i) == this)
            return i;
    return -1;
}

void MidiController::UpdateControllerTime()
{
    if (mEvent)
        mTime = mEvent->time;
}

std::int32_t MidiController::SetControllerValue(std::uint32_t value)
{
    CMidiSound* sound = mList ? mList->GetOwnerSound() : nullptr;
    if (mEvent == nullptr || sound == nullptr)
        return 0;
    sound->Lock();
    mValue = value;
    std::uint32_t m = mEvent->message;
    switch (GetMidiShortMessageType(m))
    {
    case kMidiPitchBend: m = MidiPack(MidiStatus(m), value & 0x7Fu, (value >> 7) & 0xFFu); break;
    case kMidiProgramChange:
    case kMidiChannelPressure: m = MidiPack(MidiStatus(m), value, MidiData2(m)); break;
    default: m = MidiPack(MidiStatus(m), MidiData1(m), value); break;
    }
    mEvent->message = m;
    sound->Unlock();
    return 1;
}

std::int32_t MidiController::SetMidiChannel(std::uint8_t channel)
{
    CMidiSound* sound = mList ? mList->GetOwnerSound() : nullptr;
    if (mEvent == nullptr || sound == nullptr)
        return 0;
    sound->Lock();
    mChannel = static_cast<std::uint8_t>(channel & 0x0F);
    mEvent->message = (mEvent->message & ~0x0Fu) | mChannel;
    sound->Unlock();
    return 1;
}

std::int32_t MidiController::SetMidiNote(std::uint8_t note)
{
    CMidiSound* sound = mList ? mList->GetOwnerSound() : nullptr;
    if (mEvent == nullptr || sound == nullptr || !mList->HasNote())
        return 0;
    sound->Lock();
    mEvent->message = MidiPack(MidiStatus(mEvent->message), note, MidiData2(mEvent->message));
    // The note the lanes show follows the event.
    mNote = note;
    sound->Unlock();
    return 1;
}

std::int32_t MidiController::SetControllerTime(double time)
{
    CMidiSound* sound = mList ? mList->GetOwnerSound() : nullptr;
    if (mEvent == nullptr || sound == nullptr)
        return 0;
    sound->Lock();
    const std::uint32_t message = mEvent->message;
    sound->RemoveMidiEvent(mEvent);
    mEvent = nullptr;
    sound->AddMidiEvent(message, time, true, &mEvent);
    const int at = IndexInList();
    if (at >= 0)
        mList->RemoveByIndex(at);
    mList->AddSorted(this, time);
    mTime = mEvent ? mEvent->time : time;
    sound->Unlock();
    return 1;
}
