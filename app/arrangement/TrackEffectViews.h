// The header's effects strip and the effects dialog of audio-path tracks,
// made by the track kinds' effect chain views.
#pragma once

class CTrackViews;

// Makes the track views build their effects strips and effects dialogs.
void InstallEffectChainViews(CTrackViews& views);
