// Shared by the engine's MIDI effects (router and player): the channel
// presets, the instrument-settings filter of note messages, the engine's
// localised texts, and (message, frame) pairs in CMyLists.
#pragma once

#include "platform/wintypes.h"
#include "tonehub/effects/EffectTypes.h"

#include <cstdint>
#include <vector>

class CMyList;

namespace midieffects
{
// Data1 of the channel presets' GUIDs.
constexpr DWORD kChannelPresetTag = 0x58465844;

// 17 presets: all channels, then channels 1-16.
void BuildChannelPresets(std::vector<PresetDescription>& list);
GUID ChannelPresetGUID(int channel);
// False for the zero GUID and other tags; channel receives the preset's number.
bool ChannelFromPreset(const GUID& preset, int* channel);

// The note filter of an instrument's settings: note messages outside the key
// range (note-ons also outside the velocity range) are dropped, the others
// transposed. False when the message is dropped.
bool FilterNoteMessage(std::uint32_t& message, const VirtualInstrumentSettings& settings);
// Channel 1-16 forces a channel message onto channel - 1; 0 keeps it.
std::uint32_t ForceChannel(std::uint32_t message, int channel);

// The engine's localised text of a key (the key itself when the table lacks it).
void LoadEngineString(const char* key, char* out, int size);

inline void* PairItem(std::uint32_t message)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(message));
}
inline std::uint32_t PairMessage(void* item)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(item));
}
} // namespace midieffects
