// The undoable settings of a track with an audio path, as one record: the
// track kinds' state undo records keep one before and one after an edit and
// hand one back on undo or redo.
#pragma once

#include <cstdint>

// The channels section of the strip.
struct ChannelsState
{
    bool swap = false;
    bool invertLeft = false;
    bool invertRight = false;
    bool mono = false;
    double width = 1.0;

    bool operator==(const ChannelsState&) const = default;
};

// Where a track's output goes.
enum TrackDestinationKind : std::int32_t
{
    kDestinationMaster = 0,
    kDestinationSubMix = 2,
    kDestinationOutput = 3,
    kDestinationInstrumentBus = 4,
};

struct TrackSettings
{
    char name[256] = {};
    char imageName[260] = {};
    bool nameChanged = false;
    bool imageSetByUser = false;
    double volume = 1.0;
    double pan = 0.0;
    bool muted = false;
    bool soloed = false;
    bool armed = false;
    std::int32_t takeLaneValue = -1;
    std::int32_t inputDevice = 0;
    std::int32_t inputChannels = 2;
    bool recordFromEffect = false;
    std::int32_t recordEffectID = 0;
    std::uint32_t colour = 0; // 0x00BBGGRR
    bool frozen = false;
    bool selected = false;
    bool automationShown = false;
    double automationShare = 0.5;
    double eqLow = 0.0; // -1..1
    double eqMid = 0.0;
    double eqHigh = 0.0;
    bool peqActive = false;
    double peqLowGain = 0.0;
    double peqLowFrequency = 0.0;
    bool peqLowShelf = false;
    double peqMid1Gain = 0.0;
    double peqMid1Frequency = 0.0;
    double peqMid1Q = 0.0;
    double peqMid2Gain = 0.0;
    double peqMid2Frequency = 0.0;
    double peqMid2Q = 0.0;
    double peqHighGain = 0.0;
    double peqHighFrequency = 0.0;
    bool peqHighShelf = false;
    double gain = 0.0;
    bool preampActive = false;
    double preampDrive = 0.0;
    bool compressorActive = false;
    double compressorPeakReduction = 0.0;
    ChannelsState channels;
    std::int32_t destinationKind = kDestinationMaster;
    // Tracks are named by their trackID (0: none), never by address: a record
    // outlives the tracks it names.
    std::uint32_t destinationTrackID = 0;
    std::uint32_t midiInputTrackID = 0;
    bool hiddenInMixer = false;
    bool panLocked = false;
    bool volumeLocked = false;
    bool effectsChainActive = true;
    std::uint64_t groupID = 0;
    bool armedForPerformance = false;

    bool operator==(const TrackSettings&) const = default;
};
