// The short MIDI messages sent to a hosted plug-in of either kind: kept in a
// list as pointer-sized words, with the virtual instrument settings applied.
#pragma once

#include "tonehub/effects/EffectTypes.h"
#include "utilities/CMyList.h"

#include <algorithm>
#include <cstdint>

inline std::uint32_t MidiWordOf(void* item)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(item));
}

inline void* MidiItemOf(std::uint32_t message)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(message));
}

// False when the message is dropped: a note outside the key range, or a
// note-on outside the velocity range. A kept note is moved by the transposition.
inline bool FilterInstrumentNote(const VirtualInstrumentSettings& s, std::uint32_t& m)
{
    const int kind = static_cast<int>(m & 0xF0);
    if (kind != 0x80 && kind != 0x90)
        return true;
    const int key = static_cast<int>((m >> 8) & 0x7F);
    const int velocity = static_cast<int>((m >> 16) & 0x7F);
    const bool on = kind == 0x90 && velocity != 0;
    if (key < s.lowNote || key > s.highNote || (on && (velocity < s.lowVelocity || velocity > s.highVelocity)))
        return false;
    if (s.transposition != 0)
        m = (m & 0xFFFF00FFu) | (static_cast<std::uint32_t>(std::clamp(key + s.transposition, 0, 127)) << 8);
    return true;
}

// Sounding notes must be stopped when the transposition changes or the key range narrows.
inline bool InstrumentChangeStopsNotes(const VirtualInstrumentSettings& old, const VirtualInstrumentSettings& now)
{
    return now.transposition != old.transposition || now.highNote < old.highNote || now.lowNote > old.lowNote;
}

// Adds the messages of events to pending in time order (a negative time
// counts as 0), through the settings.
inline void QueueInstrumentEvents(CMyList& events, const VirtualInstrumentSettings& settings, CMyList& pending)
{
    for (int i = 0; i < events.NumNodes(); ++i)
    {
        std::int64_t frame = 0;
        std::uint32_t m = MidiWordOf(events.Index(i, &frame));
        frame = std::max<std::int64_t>(frame, 0);
        if (FilterInstrumentNote(settings, m))
            pending.AddSorted(MidiItemOf(m), frame, true);
    }
}

// An instrument's pan on interleaved stereo frames: the far side's signal
// moves over to the near side.
inline void ApplyInstrumentPan(float* frames, int count, float pan)
{
    if (pan == 0.0f)
        return;
    for (int i = 0; i < count; ++i)
    {
        float& l = frames[2 * i];
        float& r = frames[2 * i + 1];
        if (pan > 0.0f)
        {
            r += l * pan;
            l *= 1.0f - pan;
        }
        else
        {
            l -= r * pan;
            r *= 1.0f + pan;
        }
    }
}
