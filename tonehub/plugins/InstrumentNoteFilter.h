// The virtual instrument settings applied to the short MIDI messages sent to
// a hosted plug-in of either kind.
#pragma once

#include "tonehub/effects/EffectTypes.h"

#include <algorithm>
#include <cstdint>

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
