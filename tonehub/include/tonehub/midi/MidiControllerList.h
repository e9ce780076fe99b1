// The controllers of one controller number of a MIDI sound, in time order
// (sort value = time). Numbers 0-127 are continuous controllers, 128
// polyphonic pressure, 129 program change, 130 channel pressure, 131 pitch
// bend. The list owns its controllers.
#pragma once

#include "utilities/CMegaArrayList.h"

#include <cstdint>

class CMidiSound;
class MidiController;

constexpr std::int32_t kMidiControllerPolyPressure = 128;
constexpr std::int32_t kMidiControllerProgram = 129;
constexpr std::int32_t kMidiControllerChannelPressure = 130;
constexpr std::int32_t kMidiControllerPitchBend = 131;
constexpr std::int32_t kMidiControllerLists = 132;

class MidiControllerList : public CMegaArrayList
{
public:
    MidiControllerList(std::int32_t minimum, std::int32_t maximum, std::int32_t defaultValue, bool hasNote,
                       std::int32_t controllerNumber, CMidiSound* sound);
    virtual ~MidiControllerList();
    MidiControllerList(const MidiControllerList&) = delete;
    MidiControllerList& operator=(const MidiControllerList&) = delete;

    CMidiSound* GetOwnerSound() const { return mSound; }
    std::int32_t GetControllerNumber() const { return mNumber; }
    std::int32_t GetMinValue() const { return mMinimum; }
    std::int32_t GetMaxValue() const { return mMaximum; }
    std::int32_t GetDefaultValue() const { return mDefault; }
    bool HasNote() const { return mHasNote; }

    MidiController* GetController(int index) const { return static_cast<MidiController*>(Index(index)); }
    MidiController* ControllerFromID(std::uint32_t id) const;
    // Re-reads every controller's time from its event.
    void ScaleControllers(double factor);
    void Reset();

private:
    CMidiSound* mSound;
    std::int32_t mNumber;
    std::int32_t mMinimum;
    std::int32_t mMaximum;
    std::int32_t mDefault;
    bool mHasNote;
};
