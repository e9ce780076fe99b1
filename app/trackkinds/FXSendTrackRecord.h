// The mix record that the send, sub-mix, ReWire, output and instrument-output
// track chunks share: the same fields (name, fader, strip, lanes, envelopes)
// at offsets of each kind's own layout, little-endian, unlisted bytes zero.
// A record is read into a zeroed buffer at least as long as the layout, so a
// shorter (older) record reads as zeros past its end. Also the sub-chunks
// that follow such a record: sends ("SenI"), envelopes ("TEnv"), the effect
// chain and the automation lanes.
#pragma once

#include "ProjectFile.h"
#include "TrackChunkRecord.h"

#include "fileutil/CRIFF.h"

#include "TrackServices.h"
#include "UndoSets.h"
#include "utilities/CUndoMgr.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CPCMAudTrack;
class CTrack;
class CPCMTrack;

constexpr DWORD FOURCC_FXSEND_TRACK = MakeChunkID('F', 'X', 'S', 'D');
constexpr DWORD FOURCC_INSTRUMENT_OUTPUT_TRACK = MakeChunkID('F', 'I', 'O', 'T');
constexpr DWORD FOURCC_OUTPUT_TRACK = MakeChunkID('O', 'P', 'T', 'A');
constexpr DWORD FOURCC_SUBMIX_TRACK = MakeChunkID('F', 'S', 'M', 'D');
constexpr DWORD FOURCC_REWIRE_TRACK = MakeChunkID('R', 'E', 'W', 'I');
constexpr DWORD FOURCC_SEND_INFO = MakeChunkID('S', 'e', 'n', 'I');
constexpr DWORD FOURCC_TRACK_ENVELOPE = FOURCC_ENVELOPE;

// Where each field lies in one kind's record; -1 where the kind has none.
struct TMixRecordLayout
{
    int size = 0;
    int volume = -1, pan = -1, muted = -1, soloed = -1, colour = -1, selected = -1, height = -1;
    int volumeEnvelope = -1, panEnvelope = -1, muteEnvelope = -1, soloEnvelope = -1;
    int laneKind = -1; // effect index at +4, target id at +8
    int effectCount = -1;
    int simpleEQ = -1; // low, mid, high doubles
    int dialogOpen = -1, dialogBounds = -1;
    bool boundsAreSize = true; // x, y, width, height; else left, top, right, bottom
    int midiSourceFlag = -1, midiSourceIndex = -1, hiddenInMixer = -1, trackID = -1;
    int laneCount = -1, lanesHeight = -1, volumeLock = -1, panLock = -1, groupID = -1, engineTrackID = -1;
    int preampDrive = -1, compressor = -1;
    int parametricEQ = -1; // the block of 13 values, switches and gain (108 bytes)
    int channels = -1;     // four switch bytes, four zero, the width
    int sendEnvelopeCount = -1, sendRecordCount = -1;
};

extern const TMixRecordLayout kFXSendLayout;
extern const TMixRecordLayout kInstrumentOutputLayout;
extern const TMixRecordLayout kMasterLayout;
extern const TMixRecordLayout kOutputLayout;
extern const TMixRecordLayout kSubMixLayout;
extern const TMixRecordLayout kReWireLayout;

// The fields of a mix record as values.
struct TMixRecord
{
    double version = 0.0;
    std::string name, icon;
    double volume = 1.0, pan = 0.0;
    bool muted = false, soloed = false, selected = false;
    std::uint32_t colour = 0; // 0x00BBGGRR
    std::int32_t height = 0;
    bool volumeEnvelope = false, panEnvelope = false, muteEnvelope = false, soloEnvelope = false;
    std::int32_t laneKind = 0, laneEffect = 0, laneTarget = 0;
    std::int32_t effectCount = 0;
    double eqLow = 0.0, eqMid = 0.0, eqHigh = 0.0;
    bool dialogOpen = false;
    std::int32_t bounds[4] = {};
    bool midiSource = false;
    std::int32_t midiSourceIndex = 0;
    bool hiddenInMixer = false;
    std::int32_t trackID = 0, laneCount = 0, lanesHeight = 0;
    bool volumeLock = false, panLock = false;
    std::uint64_t groupID = 0;
    std::int32_t engineTrackID = 0;
    double preampDrive = 0.0, compressor = 0.0;
    // The parametric EQ knobs in strip order: low gain, low frequency, mid 1
    // gain, frequency, Q, mid 2 gain, frequency, Q, high gain, high frequency.
    double peq[10] = {};
    bool lowShelf = false, highShelf = false, compressorOn = false, preampOn = false, eqOn = false;
    double gainDb = 0.0;
    bool swap = false, invertLeft = false, invertRight = false, mono = false;
    double width = 1.0;
    std::int32_t sendEnvelopeCount = 0, sendRecordCount = 0;
};

// Writes the record's fields into a record being written (its size is the layout's).
void EncodeMixRecord(const TMixRecordLayout& layout, const TMixRecord& record, TrackChunkWriter& out);
// The fields of a record that was read (at least the layout's size).
TMixRecord DecodeMixRecord(const TMixRecordLayout& layout, const TrackChunkRecord& in);
// Reads the kind's record at the reader (TrackChunkRecord::Read) and moves past
// it. The log line names the class: "<owner>::Load failed ..." by the result.
bool ReadMixRecord(CRIFF* riff, DWORD id, const TMixRecordLayout& layout, TrackChunkRecord& out, const char* owner,
                   const char* chunkName);

// ---- the mix part of a track and its sub-chunks ----

// The record's mix fields from the track (state, lanes, envelopes, strip).
void CaptureMixRecord(CPCMAudTrack& track, TMixRecord& record);
// The track takes the record's mix fields, by the version gates the kind
// gives: strip block from stripVersion, channels from channelsVersion, exact
// colour from exactColourVersion (older colours snap to the palette).
void ApplyMixRecord(CPCMAudTrack& track, const TMixRecord& record, double stripVersion, double channelsVersion,
                    double exactColourVersion);
// The first lane takes the record's target (kind 5: a send number).
void ApplyFirstLane(CPCMAudTrack& track, const TMixRecord& record);

// Send records of an engine track: one 48-byte "SenI" each; failures are returned.
int CountSendRecords(CPCMTrack* engine);
bool WriteSendRecords(CRIFF* riff, CPCMTrack* engine);
void ReadSendRecords(CRIFF* riff, CPCMTrack* engine, int count);
// The envelopes of the flags in the order volume, pan (then sends), mute, solo.
// which: 0 volume, 1 pan, 2 mute, 3 solo. False on the first failure.
bool WriteEnvelope(CRIFF* riff, CPCMTrack* engine, int which);
bool ReadEnvelope(CRIFF* riff, CPCMTrack* engine, int which);
int CountSendEnvelopes(CPCMTrack* engine);
bool WriteSendEnvelopes(CRIFF* riff, CPCMTrack* engine);
// logPrefix names the class in the warning of an invalid send number.
bool ReadSendEnvelopes(CRIFF* riff, CPCMTrack* engine, int count);
// The effect chain of the engine track as "EfxL".
bool WriteTrackEffects(CRIFF* riff, CPCMTrack* engine);
bool ReadTrackEffects(CRIFF* riff, CPCMTrack* engine);

// A track's chunks as read: its record and the sub-chunks after it, kept
// whole when this build cannot bind the track, and written back unchanged.
struct TKeptChunk
{
    DWORD id = 0;
    std::vector<std::uint8_t> data;
};
// From the chunk at the reader (which must have the id) up to the next track
// chunk or the level's end; the reader stands after the run. False, with the
// run empty, for another id, a record under 8 bytes or a chunk past the stream.
bool ReadChunkRun(CRIFF* riff, DWORD id, std::vector<TKeptChunk>& run);
bool WriteChunkRun(CRIFF* riff, const std::vector<TKeptChunk>& run);

// ---- steps every kind here shares ----

// The track observes the project's notifications (or stops).
void ObserveProject(CTrack& track, bool observe);
// The track's engine bus, observed by its fader (none: nothing bound).
void BindEngineBus(CPCMAudTrack& track, CPCMTrack* bus);
// The owned engine bus goes: under the engine lock notifyUnderLock runs (the
// kind's notification), the lanes drop their envelopes, the fader stops
// observing and the mixer deletes the bus.
void DeleteEngineBus(CPCMAudTrack& track, const std::function<void()>& notifyUnderLock);
// A new engine bus after undelete takes the kept engine id; false without one.
bool RebindEngineBus(CPCMAudTrack& track, CPCMTrack* fresh);
// The log line and the cancel test that begin every Save; false when cancelled.
bool BeginTrackSave(CRIFF* riff, const char* owner, const CTrack& track);
// The record's track id from fromVersion on, the id counter raised past it.
void TakeTrackID(CTrack& track, const TMixRecord& record, double fromVersion);
// The flagged envelopes of which in [from, to) (0 volume, 1 pan, 2 mute, 3 solo).
bool WriteFlaggedEnvelopes(CRIFF* riff, CPCMTrack* engine, const TMixRecord& record, int from, int to,
                           const char* owner);
bool ReadFlaggedEnvelopes(CRIFF* riff, CPCMTrack* engine, const TMixRecord& record, int from, int to,
                          const char* owner);
// The effect chain and the automation lanes that end a Save.
bool WriteChainAndLanes(CPCMAudTrack& track, CRIFF* riff, const char* owner);
// The lanes that end a Load, the first lane re-targeted to the defaults when
// the chain's effect count differs from the stored one, then the snapshot.
void FinishTrackLoad(CPCMAudTrack& track, CRIFF* riff, const TMixRecord& record);
// A new bus-owning track once named: its icon (language key), default colour,
// views, the engine bus (none for the loader's track), re-targeted lanes, its
// height, the project's observation and, with a bus, the snapshot.
void SetUpBusTrack(CPCMAudTrack& track, const char* iconKey, CPCMTrack* bus, int height);
// A copy of a bus-owning track on its own new engine bus: the source's engine
// state and locks, re-targeted lanes, the project's observation.
void SetUpBusTrackCopy(CPCMAudTrack& track, const CPCMAudTrack& source, CPCMTrack* bus);

// One undo step of a kind's own state record, from the state saved before to
// the state now; none when unchanged unless forced. before becomes now.
template <class Undo, class State>
bool PushTrackStateUndo(std::uint32_t trackID, State& before, const State& now, bool newSet, const char* undoKey,
                        int force)
{
    if (force == 0 && now == before)
        return false;
    CUndoMgr& undo = TrackUndoManager();
    if (newSet)
        NewUndoSet(undo, undoKey);
    const bool added = undo.AddUndoNode(new Undo(trackID, before, now)) >= 0;
    before = now;
    return added;
}
