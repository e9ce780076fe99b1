// The headers of the mix track kinds (send, submix, instrument output,
// master, output bus, ReWire): which of the header's controls they hide and
// where the effects, solo and mute buttons and the link indicator stand. Each
// kind arranges its header right after the header is built.
#pragma once

class CTrack;

namespace mixheader
{
// The right end of the effects, solo and mute row.
constexpr int kRowRight = 297;

// Hides the show-automation, arm and input-choice buttons, and the body when asked.
void HideRecordingControls(CTrack& track, bool hideBody);
// Hides the pan slider and the mute and solo buttons (master, output bus).
void HidePanMuteSolo(CTrack& track);
// The effects button ends at kRowRight, the solo button left of it, the mute
// button left of that (each keeping its y); the link indicator 2 pixels left
// of the mute button, centred on it.
void RightAlignEffectsRow(CTrack& track);
// The effects button 3 pixels left of the volume fader, level with its top;
// the link indicator 2 pixels left of the effects button, centred on it.
void EffectsBesideFader(CTrack& track);
// The name field takes no mouse clicks (the name cannot be edited there).
void LockName(CTrack& track);
// The effects button shows the chain, the header repaints.
void RefreshHeader(CTrack& track);
} // namespace mixheader
