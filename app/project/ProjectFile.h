// The chunk tree of a project file: the 'PROJ' header, the notes, the master
// effects chain, the time grid's markers, the performance panel records, one
// chunk per track, the master track and the trailing chunks (MIDI-learn
// mappings, parameter controllers, pitch-editor data). Tracks store themselves
// through SaveLoad; every chunk this build cannot interpret is kept byte for
// byte and written back in its place.
#pragma once

#include "ProjectHeader.h"
#include "SaveLoad.h"

#include "fileutil/CRIFF.h"

#include <memory>
#include <string>
#include <vector>

constexpr DWORD FOURCC_PLC3 = MakeChunkID('P', 'L', 'C', '3');
constexpr DWORD FOURCC_PLLE = MakeChunkID('P', 'L', 'L', 'E');
constexpr DWORD FOURCC_SESS = MakeChunkID('s', 'e', 's', 's');
constexpr DWORD FOURCC_PROJECT = MakeChunkID('P', 'R', 'O', 'J');
constexpr DWORD FOURCC_NOTES = MakeChunkID('P', 'n', 'o', 't');
constexpr DWORD FOURCC_EFFECT_LIST = MakeChunkID('E', 'f', 'x', 'L');
constexpr DWORD FOURCC_EFFECT_INFO = MakeChunkID('E', 'f', 'x', 'I');
constexpr DWORD FOURCC_EFFECT_DATA = MakeChunkID('E', 'f', 'x', 'D');
constexpr DWORD FOURCC_ENVELOPE = MakeChunkID('T', 'E', 'n', 'v');
constexpr DWORD FOURCC_MARKERS = MakeChunkID('M', 'a', 'r', 'k');
constexpr DWORD FOURCC_PERF_PANEL = MakeChunkID('p', 'p', 'd', 'A');
constexpr DWORD FOURCC_PERF_SET = MakeChunkID('S', 's', 'd', 'A');
constexpr DWORD FOURCC_MASTER_TRACK = MakeChunkID('M', 'S', 'T', 'A');
constexpr DWORD FOURCC_TEXT_TRACK = MakeChunkID('T', 'r', 'k', 'T');
constexpr DWORD FOURCC_PITCH_EDITOR = MakeChunkID('M', 'd', 'y', 'n');

// One chunk as stored: for a LIST the data begins with the list type.
struct CRawChunk
{
    DWORD id = 0;
    std::vector<BYTE> data;
};

// The parsed head of an 'EfxD' record of any version.
struct CEffectRecordInfo
{
    double version = 10.0;
    BYTE guid[16] = {};
    bool active = true;
    std::string name;
    std::int32_t envelopeCount = 0;
    std::int32_t engineId = 0;
    std::uint32_t settingsOffset = 0;
    std::uint32_t settingsLength = 0;
};
// False with a reason when the record is shorter than its layout or its
// settings length points past the chunk.
bool ParseEffectRecord(const std::vector<BYTE>& record, CEffectRecordInfo& info, std::string& error);
// A record of the current version (10.0) for an effect and its settings.
std::vector<BYTE> MakeEffectRecord(const CEffectRecordInfo& info, const std::vector<BYTE>& settings);
// The 32-byte chain record (version 1.1).
std::vector<BYTE> MakeEffectChainInfo(bool bypassed, const BYTE chainId[16]);

struct CMarkerRecordInfo
{
    std::string title;
    double timeMs = 0.0;
    double tempo = 120.0;
    std::int32_t key = 0;
    std::int32_t numerator = 4;
    std::int32_t denominator = 4;
};
// Reads a 'Mark' chunk (versions 1.0 to 3.0): tempo clamped to 20..400, key to 0..11.
bool ParseMarkers(const std::vector<BYTE>& chunk, std::vector<CMarkerRecordInfo>& markers, std::string& error);
// The chunk of a ruler that holds only its start marker (120 bpm, 4/4).
std::vector<BYTE> MakeDefaultMarkerChunk();
// The performance panel header of a panel without sets.
std::vector<BYTE> MakeDefaultPerformancePanel();

// The track kinds by chunk identifier: the header's count field, or -1 for
// an identifier that is not a track chunk.
int TrackCountFieldOfChunk(DWORD id);
// The log name of a track chunk's kind ("Audio", "MIDI", ...).
const char* TrackKindName(DWORD id);

struct CProjectTrackEntry
{
    DWORD chunkID = 0;
    // The track that saves itself; null when the chunk is kept as bytes.
    std::unique_ptr<SaveLoad> track;
    CRawChunk raw;
    // False for a chunk of unknown kind between the tracks (kept, not counted).
    bool isTrack = true;
};

// What an old ("sess") project holds.
struct CLegacyTrack
{
    std::string name;
    bool mute = false, solo = false;
    std::int32_t display = 0, volume = 100, pan = 0;
};
struct CLegacyMarker
{
    std::int32_t timeMs = 0;
    std::string title, isrc;
    bool cdTrack = false;
    std::int32_t colour = 0;
};
struct CLegacyEffect
{
    std::int32_t trackIndex = -1;
    BYTE guid[16] = {};
    bool active = true;
    std::vector<BYTE> settings;
};
struct CLegacyProject
{
    std::int32_t masterVolume = 100;
    std::vector<CLegacyTrack> tracks;
    std::vector<CLegacyEffect> effects;
    std::vector<CLegacyMarker> markers;
    bool markersWithIsrc = false;
    std::string comments;
    std::vector<CRawChunk> sounds;
};

class CProjectFileData
{
public:
    CProjectFileData();
    ~CProjectFileData();
    CProjectFileData(const CProjectFileData&) = delete;
    CProjectFileData& operator=(const CProjectFileData&) = delete;

    // Writes the chunk sequence at the writer's current level. False, with
    // the reason in error, at the first chunk that cannot be written.
    bool Save(CRIFF* riff, std::string& error);
    // Reads a "PLC3"/"PLLE" form into this (empty) object. fileSize bounds
    // every length. False with the damaged part named in error.
    bool Load(CRIFF* riff, std::int64_t fileSize, IProjectTrackFactory* factory, std::string& error);
    // Reads a "sess" form.
    bool LegacyLoad(CRIFF* riff, std::int64_t fileSize, std::string& error);

    ProjectHeader header;
    ProjectSettings settings;
    std::string notes;
    // The master-volume envelope older writers stored after the notes.
    std::vector<BYTE> globalVolumeEnvelope;
    bool hasGlobalVolumeEnvelope = false;
    // The children of the master chain list, in order ('EfxI', 'EfxD', 'TEnv' ...).
    std::vector<CRawChunk> masterChain;
    std::vector<BYTE> markers;
    std::vector<BYTE> performancePanel;
    std::vector<CRawChunk> performanceSets;
    std::vector<CProjectTrackEntry> tracks;
    std::vector<CRawChunk> trailing;
    // Texts for the load error log.
    std::vector<std::string> loadErrors;
    bool partialLoad = false;
    std::unique_ptr<CLegacyProject> legacy;

private:
    void AddLoadError(const std::string& text);
};
