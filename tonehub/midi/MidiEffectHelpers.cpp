#include "MidiEffectHelpers.h"

#include "tonehub/midi/MidiEvent.h"
#include "tonehub/mixer/EngineStringFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace midieffects
{
GUID ChannelPresetGUID(int channel)
{
    GUID guid{};
    guid.Data1 = kChannelPresetTag;
    guid.Data2 = 1;
    guid.Data3 = 0;
    const std::int32_t n = channel;
    std::memcpy(guid.Data4 + 4, &n, 4);
    return guid;
}

bool ChannelFromPreset(const GUID& preset, int* channel)
{
    if (IsNullGUID(preset) || preset.Data1 != kChannelPresetTag)
        return false;
    std::int32_t n = 0;
    std::memcpy(&n, preset.Data4 + 4, 4);
    if (channel)
        *channel = n;
    return true;
}

void BuildChannelPresets(std::vector<PresetDescription>& list)
{
    list.clear();
    for (int n = 0; n <= 16; ++n)
    {
        PresetDescription d{};
        if (n == 0)
        {
            LoadEngineString("MIDI_AllChannels", d.name, 65);
        }
        else
        {
            char format[65] = {};
            LoadEngineString("MIDI_OneChannel", format, sizeof(format));
            // The table's text is a format with one number; a text without
            // a conversion is used as it stands.
            const char* conversion = std::strchr(format, '%');
            const bool usable = conversion && (conversion[1] == 'i' || conversion[1] == 'd') &&
                                std::strchr(conversion + 2, '%') == nullptr;
            if (usable)
                std::snprintf(d.name, 65, format, n);
            else
                std::snprintf(d.name, 65, "%s", format);
        }
        d.guid = ChannelPresetGUID(n);
        list.push_back(d);
    }
}

bool FilterNoteMessage(std::uint32_t& message, const VirtualInstrumentSettings& settings)
{
    const int type = GetMidiShortMessageType(message);
    if (type != kMidiNoteOn && type != kMidiNoteOff)
        return true;
    const int note = static_cast<int>(MidiData1(message));
    if (note < settings.lowNote || note > settings.highNote)
        return false;
    const int velocity = static_cast<int>(MidiData2(message));
    if (type == kMidiNoteOn && (velocity < settings.lowVelocity || velocity > settings.highVelocity))
        return false;
    if (settings.transposition != 0)
    {
        const int transposed = std::clamp(note + settings.transposition, 0, 127);
        message = MidiPack(MidiStatus(message), static_cast<std::uint32_t>(transposed), MidiData2(message));
    }
    return true;
}

std::uint32_t ForceChannel(std::uint32_t message, int channel)
{
    const std::uint32_t status = MidiStatus(message);
    if (channel < 1 || channel > 16 || status < 0x80 || status >= 0xF0)
        return message;
    return (message & ~0xFFu) | ((status & 0xF0u) + static_cast<std::uint32_t>(channel - 1));
}

void LoadEngineString(const char* key, char* out, int size)
{
    if (out == nullptr || size <= 0)
        return;
    SndEngLoadString(key, out, size);
}
} // namespace midieffects
