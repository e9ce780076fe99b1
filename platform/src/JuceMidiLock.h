// JUCE's ALSA MIDI layer shares one client behind a plain static pointer that
// listing, opening and closing a port read and write: two threads doing any
// of these at once race on it. Every such call of ours holds this lock.
#pragma once

#include <mutex>

namespace pv
{
std::recursive_mutex& JuceMidiPortLock();
}
