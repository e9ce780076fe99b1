// The common body of every track that carries sound: a track joined to one
// engine track, with the document-side values of its strip controls, the
// records that merge a drag into one undo step, its mixer strip, effects-chain
// view and recording-source choice.
#pragma once

#include "CTrack.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <utility>
#include <vector>

class CPCMTrack;
class CMixerTrack;
class GuiEffectsChain;

// Joins the steps of one drag or controller gesture into one undo step.
struct TrackEditMerge
{
    std::int64_t undoSetCounter = 0;
    std::int64_t undoRecordID = 0;
    // Send track id, EQ band or value index (send, EQ and parametric EQ).
    std::int32_t index = 0;
    std::int64_t gestureStamp = 0;
};

class CPCMAudTrack : public CTrack, public juce::AsyncUpdater
{
public:
    CPCMAudTrack(int trackKind, bool makeDefaultLane);
    CPCMAudTrack(const CPCMAudTrack& source);
    ~CPCMAudTrack() override;

    void handleAsyncUpdate() override;

    CPCMTrack* engineTrack = nullptr;
    std::int32_t engineTrackID = 0;
    CMixerTrack* mixerStrip = nullptr;
    std::vector<std::pair<std::int32_t, std::int32_t>> controlSurfaceChannelCache;
    double sendLevelAtGestureStart = 0.0;
    bool firstRecordPass = false;
    bool freezeAfterLoad = false;
    CPCMAudTrack* midiInputTrack = nullptr;
    std::int32_t midiInputTrackIndex = -1;
    double volumeAtGestureStart = 0.0;
    double panAtGestureStart = 0.0;
    double sendLevelAtDragStart = 0.0;
    double eqBandValues[3] = {};
    double parametricEQValues[13] = {};
    double gainAtGestureStart = 0.0;
    double preampDriveAtGestureStart = 0.0;
    double preampActiveAtGestureStart = 0.0;
    double compressorPeakReductionAtGestureStart = 0.0;
    double compressorActiveAtGestureStart = 0.0;
    double handVolume = 1.0;
    double handPan = 0.0;
    bool armedForPerformance = false;
    TrackEditMerge volumeMerge;
    TrackEditMerge panMerge;
    TrackEditMerge sendMerge;
    TrackEditMerge eqMerge;
    TrackEditMerge parametricEQMerge;
    TrackEditMerge gainMerge;
    TrackEditMerge preampDriveMerge;
    TrackEditMerge compressorPeakReductionMerge;
    GuiEffectsChain* effectsChainView = nullptr;
    bool recordFromEffect = false;
    std::int32_t recordEffectID = 0;
    bool pendingRearm = false;
    std::int32_t pendingRearmChannels = 0;
};
