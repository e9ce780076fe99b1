#include "tonehub/midi/MidiControllerList.h"

#include "tonehub/midi/MidiController.h"

MidiControllerList::MidiControllerList(std::int32_t minimum, std::int32_t maximum, std::int32_t defaultValue,
                                       bool hasNote, std::int32_t controllerNumber, CMidiSound* sound)
    : mSound(sound), mNumber(controllerNumber), mMinimum(minimum), mMaximum(maximum), mDefault(defaultValue),
      mHasNote(hasNote)
{
}

MidiControllerList::~MidiControllerList()
{
    Reset();
}

MidiController* MidiControllerList::ControllerFromID(std::uint32_t id) const
{
    for (int i = 0; i < NumNodes(); ++i)
    {
        auto* controller = static_cast<MidiController*>(FastIndex(i));
        if (controller && controller->GetID() == id)
            return controller;
    }
    return nullptr;
}

void MidiControllerList::ScaleControllers(double)
{
    for (int i = 0; i < NumNodes(); ++i)
    {
        auto* controller = static_cast<MidiController*>(FastIndex(i));
        if (controller == nullptr)
            continue;
        controller->UpdateControllerTime();
        SetSortValueByIndex(i, controller->GetControllerTime());
    }
}

void MidiControllerList::Reset()
{
    for (int i = 0; i < NumNodes(); ++i)
        delete static_cast<MidiController*>(FastIndex(i));
    RemoveAll();
}
