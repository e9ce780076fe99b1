// Plain types shared by the track objects: kinds, automation targets, the
// point record of automation undo, and the kind names.
#pragma once

#include <cstdint>

class CTrack;
class CTrackEnvelopePoint;

// The track kinds (CTrack::kind).
enum TTrackKind : std::int32_t
{
    kTrackAudio = 0,
    kTrackMIDI = 1,
    kTrackVideo = 2,
    kTrackSubmix = 3,
    kTrackInstrumentOutput = 4,
    kTrackSend = 5,
    kTrackRewire = 6,
    kTrackMaster = 7,
    kTrackOutput = 8,
    kTrackText = 9,
    kTrackPreview = 10,
};

// "Audio", "MIDI", ... "Preview"; "Unknown" outside 0..10.
const char* GetTrackKindName(int kind);

// Automation target types.
enum TAutomationType : std::int32_t
{
    kAutoVolume = 0,
    kAutoPan = 1,
    kAutoEffect = 2,
    kAutoInstrument = 3,
    kAutoInstrumentEffect = 4,
    kAutoSend = 5,
    kAutoVideoDefault = 6,
    kAutoMute = 7,
    kAutoSolo = 8,
    kAutoTempo = 9,
    kAutoNone = 10,
};

struct TAutomationTarget
{
    std::int32_t type = 0;
    std::int32_t effectIndex = 0;
    std::int32_t parameter = 0;
    bool operator==(const TAutomationTarget&) const = default;
};

// Send tap points.
enum TSendTapPoint : std::int32_t
{
    kSendDry = 1,
    kSendWet = 2,
    kSendPostFader = 3,
    kSendNone = 5,
};

// Record modes.
enum TRecordMode : std::int32_t
{
    kRecordTakes = 0,
    kRecordOverdub = 1,
    kRecordReplace = 2,
};

// One envelope point of one lane, as automation undo records carry it. The
// record owns its point copy. The owner is named by its trackID, so a record
// never reaches a track that has gone.
struct TEnvPointInfo
{
    TEnvPointInfo() = default;
    TEnvPointInfo(const TEnvPointInfo& other);
    TEnvPointInfo& operator=(const TEnvPointInfo& other);
    TEnvPointInfo(TEnvPointInfo&& other) noexcept;
    TEnvPointInfo& operator=(TEnvPointInfo&& other) noexcept;
    ~TEnvPointInfo();

    // Replaces the point copy (null clears it).
    void SetPoint(const CTrackEnvelopePoint* source);

    std::uint32_t ownerTrackID = 0;
    std::int32_t type = 0;
    std::int32_t effectIndex = 0;
    std::int32_t parameter = 0;
    std::int32_t sendReaderType = 0; // send tap point of a send lane
    CTrackEnvelopePoint* point = nullptr;
    std::int32_t laneIndex = -1;
    std::int32_t laneID = -1;
    bool armed = false;
    bool edited = false;
    // Kind 9: the record-all flag to set; kind 10: delete the envelope.
    bool flag = false;
};
