// Effect chains in the project file: a LIST of the caller's type ("EfxL",
// "EisL", "Eifx") holding the chain's "EfxI" header, then per effect one
// "EfxD" record and its "TEnv" envelopes. An effect whose plug-in is
// disabled or missing here is left out of the engine chain, reported, and its
// chunks are kept as read so that the next save writes them back unchanged.
#pragma once

#include "ProjectFile.h"

#include "platform/wintypes.h"

#include <string>
#include <vector>

class CAudioEffect;
class CEffectChain;
class IEffectMappingManager;
class CMegaList;
class CMyArrayList;
class CMyList;
class CPCMTrack;
class Observable;

constexpr DWORD FOURCC_INSTRUMENT_LIST = MakeChunkID('E', 'i', 's', 'L');
constexpr DWORD FOURCC_INSTRUMENT_EFFECT_LIST = MakeChunkID('E', 'i', 'f', 'x');
// One MIDI-learn binding of an effect parameter (stored inline after records below version 7).
constexpr DWORD FOURCC_PARAM_MAPPING = MakeChunkID('A', 'u', 'M', 'a');

// Sent to the project's observers with the stored effect name (or null) when an effect could not be made.
constexpr int kNotifyEffectMissing = 1122;
constexpr int kNotifyInstrumentMissing = 1123;
// Sent for each effect of a chain before it is saved: an open window of the
// effect answers by adding its handle to windows under the effect's address.
constexpr int kNotifyCollectEffectWindow = 1103;
struct TEffectWindowQuery
{
    CAudioEffect* effect;
    CMyList* windows;
};

// What the plug-in manager knows of a plug-in.
class IPluginAvailability
{
public:
    virtual ~IPluginAvailability() = default;
    virtual bool IsEnabled(const GUID& id) = 0;
    // The name the user gave it in the inventory, else its own; empty when unknown.
    virtual std::string NameOf(const GUID& id) = 0;
    // Plug-ins whose loads need no crash record.
    virtual bool IsCrashRecordExempt(const GUID& id) = 0;
    // Plug-ins run in a separate host process, whose crash cannot end the program.
    virtual bool RunsInSafeMode(const GUID& id) = 0;
};

// The chunks of effects that could not be made here, by their place in the chain.
struct CKeptEffects
{
    struct Record
    {
        // The number of effects of the chain before it.
        int position = 0;
        // "EfxD" and its "TEnv" chunks, as read.
        std::vector<CRawChunk> chunks;
    };
    std::vector<Record> records;
};

struct EffectChainLoad
{
    // The engine track that owns the chain (side chains, instruments); null for the master.
    CPCMTrack* track = nullptr;
    CMyArrayList* automation = nullptr;
    // 0 track chain, 1 instrument chain, 2 instrument effects chain.
    int chainKind = 0;
    // Effects whose window was open at save time, with the window's position.
    CMegaList* openWindows = nullptr;
    bool instrument = false;
    // Receives each effect's engine id in order (-1 for one that was left out).
    std::vector<int>* effectIds = nullptr;
    // The project's error log (each text once).
    std::vector<std::string>* errorLog = nullptr;
    // Receives notification 1122/1123 for a missing effect.
    Observable* observers = nullptr;
    IPluginAvailability* plugins = nullptr;
    bool recordPluginLoads = false;
    CKeptEffects* kept = nullptr;
    // Receives the MIDI-learn bindings that old records carry inline, for the
    // effect on the track with this id (none: they are dropped with a log line).
    IEffectMappingManager* mappings = nullptr;
    int mappingTrackId = 0;
};

struct TEffectMappingState;
namespace juce
{
class Uuid;
}
// Reads an "AuMa" binding: a controller message on every device and channel.
// False for a version this build does not know (above 1.2).
bool ReadParamMappingChunk(const std::vector<BYTE>& data, TEffectMappingState& state, juce::Uuid& id);

// Asks the project's observers for the open windows of the chain's effects (1103).
void CollectEffectWindows(Observable* project, CEffectChain* chain, CMyList* windows);

// Writes the chain as a LIST of listType. openWindows maps an effect (its
// address as sort value) to its open window. False when a write failed.
bool SaveEffectChain(CRIFF* riff, CEffectChain* chain, CMyArrayList* automation, CMyList* openWindows,
                     DWORD listType, const CKeptEffects* kept);
// Reads the children of a LIST of listType into the chain (emptied first),
// under the engine's lock. False when the list is of another type.
bool LoadEffectChainChunks(DWORD listType, const std::vector<CRawChunk>& children, CEffectChain* chain,
                           EffectChainLoad& load);
// Reads the next LIST at the reader's level (bounded by the stream).
bool LoadEffectChain(CRIFF* riff, CEffectChain* chain, DWORD listType, EffectChainLoad& load);

// The chain written into chunks (the children of its LIST), for the project's master chain.
bool EffectChainToChunks(CEffectChain* chain, CMyArrayList* automation, CMyList* openWindows, DWORD listType,
                         const CKeptEffects* kept, std::vector<CRawChunk>& children);
