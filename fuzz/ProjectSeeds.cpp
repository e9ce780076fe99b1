// Writes seed files for the project-side targets with our own writers: a
// project file with tracks of every kind, each kind's track chunks, audio and
// MIDI clips, clip envelopes, MIDI-learn mappings and ruler markers.
// Usage: make_project_seeds OUTDIR SOUND.wav
#include "AppWorld.h"
#include "ThumbnailWorld.h"

#include "../app/tests/arrangement/RulerMarkerTestSupport.h"
#include "../app/tests/trackkinds/MixTrackTestSupport.h"

#include "ByteStreams.h"
#include "CAudioClip.h"
#include "CAudioTrack.h"
#include "CMIDIClip.h"
#include "CMIDITrack.h"
#include "ClipEnvelopeChunks.h"
#include "ClipEnvelopeEditorStore.h"
#include "FXSendTrack.h"
#include "MasterTrack.h"
#include "OutputTrack.h"
#include "ProjectFile.h"
#include "ProjectFileIO.h"
#include "PluginLoadCrash.h"
#include "ProjectEffectChain.h"
#include "ReWireTrack.h"
#include "SubMixTrack.h"
#include "TrackChunkRecord.h"

#include "tonehub/effects/CEffectChain.h"
#include "tonehub/midi/CMidiSound.h"
#include "tonehub/tempo/CTrackEnvelope.h"
#include "tonehub/tempo/CEnvelope.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
void writeSeed(const fs::path& path, int kind, const std::vector<std::uint8_t>& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    if (kind >= 0)
        out.put(static_cast<char>(kind));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> riffBytes(const std::function<void(CRIFF&)>& save)
{
    return mixkinds::MemoryRiff::Write(save);
}

template <class Clip>
struct HeldClip
{
    HeldClip() : clip(new Clip()) { clip->IncrementRefCount(); }
    ~HeldClip() { DeleteMyObject(clip); }
    HeldClip(const HeldClip&) = delete;
    HeldClip& operator=(const HeldClip&) = delete;
    Clip* clip;
};

// A track of a kind, owned by the project's entry, listed with a strip.
template <typename T>
T& addTrack(mixkinds::MixWorld& w, CProjectFileData& project, DWORD id, const char* name)
{
    auto* track = new T();
    track->SetMixerTrack(std::make_unique<mixkinds::EngineStrip>(*track));
    w.project.list.AddTrack(track, false);
    if (name != nullptr)
        track->SetName(name, false);
    CProjectTrackEntry entry;
    entry.chunkID = id;
    entry.track.reset(track);
    project.tracks.push_back(std::move(entry));
    return *track;
}

// Every kind the track target reads, in its kind-byte order, and a project file holding them.
void trackSeeds(const fs::path& out)
{
    mixkinds::MixWorld w;
    w.mixer->AddFXSend();
    CProjectFileData project;
    project.settings.title = "Seed";
    project.notes = "notes";
    project.markers = MakeDefaultMarkerChunk();
    project.performancePanel = MakeDefaultPerformancePanel();
    CEffectRecordInfo effect;
    effect.name = "Far Away";
    effect.engineId = 42;
    project.masterChain.push_back({MakeChunkID('E', 'f', 'x', 'D'), MakeEffectRecord(effect, {1, 2, 3, 4, 5})});
    auto& audio = addTrack<CAudioTrack>(w, project, MakeChunkID('T', 'r', 'k', 'A'), "Guitar");
    audio.ToggleMute();
    audio.SetGain(0.8, false);
    addTrack<CMIDITrack>(w, project, MakeChunkID('T', 'r', 'k', 'M'), "Keys");
    addTrack<CFXSendTrack>(w, project, FOURCC_FXSEND_TRACK, "Hall");
    addTrack<CSubMixTrack>(w, project, FOURCC_SUBMIX_TRACK, "Drums");
    addTrack<COutputTrack>(w, project, FOURCC_OUTPUT_TRACK, nullptr);
    // A ReWire track writes back what it read: it reads a record first.
    auto& rewire = addTrack<CReWireTrack>(w, project, FOURCC_REWIRE_TRACK, nullptr);
    {
        TMixRecord record;
        record.version = 1.3;
        record.name = "Rack";
        record.trackID = 7171;
        TrackChunkWriter chunk(FOURCC_REWIRE_TRACK, static_cast<std::size_t>(kReWireLayout.size), record.version);
        EncodeMixRecord(kReWireLayout, record, chunk);
        chunk.PutText(644, 64, "Rack Device");
        mixkinds::MemoryRiff riff(riffBytes([&](CRIFF& writer) { chunk.Write(&writer); }));
        if (!riff.opened || !rewire.Load(&riff.reader))
            std::fprintf(stderr, "the rewire track did not read its record\n");
    }
    addTrack<CMasterTrack>(w, project, FOURCC_MASTER_TRACK, nullptr);
    // The kind byte of each (the instrument output track, 4, needs an instrument).
    const struct
    {
        const char* name;
        int kind;
    } names[] = {{"audio", 0}, {"midi", 1}, {"send", 2}, {"submix", 3}, {"output", 5}, {"rewire", 6}, {"master", 7}};
    for (std::size_t i = 0; i < project.tracks.size(); ++i)
    {
        bool saved = false;
        SaveLoad* track = project.tracks[i].track.get();
        const auto bytes = riffBytes([&](CRIFF& writer) { saved = track->Save(&writer); });
        if (saved)
            writeSeed(out / "track_chunks" / names[i].name, names[i].kind, bytes);
        else
            std::fprintf(stderr, "the %s track did not save\n", names[i].name);
    }
    std::vector<BYTE> bytes;
    std::string error;
    if (SerializeProject(project, bytes, error))
        writeSeed(out / "project_file" / "tracks.plv10", -1, bytes);
    else
        std::fprintf(stderr, "project: %s\n", error.c_str());
    for (const CProjectTrackEntry& e : project.tracks)
        std::erase(w.project.list.tracks, dynamic_cast<CTrack*>(e.track.get()));
}

void clipSeeds(const fs::path& out, const std::string& wav)
{
    fuzz::StartClips();
    {
        HeldClip<CAudioClip> audio;
        if (audio.clip->LoadFromFile(wav.c_str(), false, false, true))
        {
            bool saved = false;
            const auto bytes = riffBytes([&](CRIFF& writer) { saved = audio.clip->Save(&writer); });
            if (saved)
                writeSeed(out / "clip_chunks" / "audio", 0, bytes);
        }
        CClipEnvelopeHost host(*audio.clip);
        if (CEnvelope* volume = host.GetClipEnvelope(kClipEnvVolume))
            volume->Insert(250.0, 0.4, -1, EnvLineCurve, 0.2, 0.9, true);
        if (CEnvelope* pitch = host.GetClipEnvelope(kClipEnvPitch))
            pitch->Insert(500.0, 1.5, -1, EnvLineLinear, 0.5, 0.5, true);
        bool saved = false;
        const auto bytes = riffBytes([&](CRIFF& writer) { saved = SaveClipEnvelopes(&writer, host, false); });
        if (saved)
            writeSeed(out / "automation_chunks" / "envelopes", 0, bytes);
    }
    {
        HeldClip<CMIDIClip> midi;
        midi.clip->GetSound()->SetMediaLength(4000.0);
        midi.clip->GetSound()->SetLoopEnd(4000.0);
        midi.clip->GetSound()->SetVirtualLength(4000.0, 1, 0);
        midi.clip->GetSound()->AddMidiNote(60, 0, 100, 64, 0.0, 500.0, -1);
        midi.clip->GetSound()->AddMidiNote(64, 0, 90, 64, 500.0, 250.0, -1);
        midi.clip->SetName("Bass line", false);
        midi.clip->GetVoices()->AddVoice(42, -1, false);
        bool saved = false;
        const auto bytes = riffBytes([&](CRIFF& writer) { saved = midi.clip->Save(&writer); });
        if (saved)
            writeSeed(out / "clip_chunks" / "midi", 2, bytes);
    }
}

void mappingSeeds(const fs::path& out)
{
    const auto bytes = fuzz::MappingSeedBytes();
    if (!bytes.empty())
        writeSeed(out / "automation_chunks" / "mappings", 1, bytes);
}

void markerSeeds(const fs::path& out)
{
    rulertest::MarkerEnvironment env;
    env.markers.AddStartMarker();
    TRulerMarkerRecord verse = rulertest::MarkerEnvironment::Record(4000.75, "Verse");
    verse.event.IsTempoChange = true;
    verse.event.Tempo = 96.5;
    verse.event.IsKeyChange = true;
    verse.event.Key = 9;
    verse.data.cdTrack = 1;
    std::snprintf(verse.data.isrc, sizeof verse.data.isrc, "%s", "GBAYE0601498");
    env.markers.AddTempoMarker(verse, false, true, false, false, true);
    TMarkerMapping mapping{};
    const std::int32_t fields[] = {1, -1};
    std::memcpy(mapping.data(), fields, sizeof fields);
    env.markers.SetMapping(verse.event.ID, mapping);
    TRulerMarkerRecord bridge = rulertest::MarkerEnvironment::Record(9000.0, "Bridge");
    bridge.event.IsTimeSigChange = true;
    bridge.event.Numerator = 3;
    env.markers.AddTempoMarker(bridge, false, true, false, false, true);
    bool saved = false;
    const auto bytes = riffBytes([&](CRIFF& writer) { saved = env.markers.Save(&writer); });
    if (saved)
        writeSeed(out / "ruler_markers" / "markers", -1, bytes);
}
}

namespace
{
// A chain whose effects are not installed here: a current record with its
// envelope, an old record with an inline MIDI-learn binding; the binding
// alone; a plug-in crash record.
void effectChainSeeds(const fs::path& out)
{
    auto binding = std::vector<BYTE>(64, 0);
    const double bindingVersion = 1.2;
    const std::int32_t fields[] = {3, 7, 0, 1};
    std::memcpy(binding.data(), &bindingVersion, sizeof bindingVersion);
    std::memcpy(binding.data() + 8, fields, sizeof fields);
    const double range[] = {0.25, 0.75};
    std::memcpy(binding.data() + 24, range, sizeof range);
    binding[40] = 1;

    CTrackEnvelope envelope(0.0, 1.0, 0.5);
    envelope.Insert(100.0, 0.2, TrackEnvLineLinear, 0.5, 0.5, -1);
    envelope.Insert(900.0, 0.8, TrackEnvLineLinear, 0.5, 0.5, -1);
    std::vector<BYTE> envelopeChunk;
    {
        const auto bytes = riffBytes([&](CRIFF& writer) { envelope.Save(&writer, 3, FOURCC_ENVELOPE); });
        // The form's first chunk (after the 12-byte RIFF header and its own 8).
        if (bytes.size() > 20)
            envelopeChunk.assign(bytes.begin() + 20, bytes.end());
    }

    CKeptEffects kept;
    CEffectRecordInfo current;
    current.name = "Far Away";
    current.guid[0] = 2;
    current.envelopeCount = 1;
    CKeptEffects::Record first;
    first.chunks.push_back({FOURCC_EFFECT_DATA, MakeEffectRecord(current, {1, 2, 3, 4})});
    first.chunks.push_back({FOURCC_ENVELOPE, envelopeChunk});
    kept.records.push_back(first);
    std::vector<BYTE> old(208 + 4, 0);
    const double oldVersion = 6.0;
    const std::int32_t one = 1, four = 4;
    std::memcpy(old.data(), &oldVersion, sizeof oldVersion);
    old[8] = 4;
    std::memcpy(old.data() + 24, &one, sizeof one);
    std::memcpy(old.data() + 152, &one, sizeof one);
    std::memcpy(old.data() + 200, &four, sizeof four);
    CKeptEffects::Record second;
    second.position = 0;
    second.chunks.push_back({FOURCC_EFFECT_DATA, old});
    second.chunks.push_back({FOURCC_PARAM_MAPPING, binding});
    kept.records.push_back(second);

    CEffectChain chain(0);
    bool saved = false;
    const auto bytes = riffBytes([&](CRIFF& writer) {
        saved = SaveEffectChain(&writer, &chain, nullptr, nullptr, FOURCC_EFFECT_LIST, &kept);
    });
    if (saved)
        writeSeed(out / "effect_chain" / "kept", 0, bytes);
    else
        std::fprintf(stderr, "the effect chain did not save\n");
    writeSeed(out / "effect_chain" / "binding", 1, binding);
    GUID id{};
    id.Data1 = 0x6a3c1f20;
    const std::string record = PluginIdText(id) + "\r\nTest Gain\r\n";
    writeSeed(out / "effect_chain" / "crash-record", 2, std::vector<std::uint8_t>(record.begin(), record.end()));
}

// Each of the thumbnail cache's files as the cache writes it.
void thumbnailSeeds(const fs::path& out)
{
    const std::string folder = fuzz::Scratch() + "/thumbs-seed";
    const auto names = fuzz::MakeThumbnailCache(folder, fuzz::ThumbnailPictures(fuzz::Scratch() + "/pictures"));
    if (names.empty())
        std::fprintf(stderr, "the thumbnail cache was not made\n");
    for (std::size_t kind = 0; kind < names.size(); ++kind)
    {
        std::ifstream in(folder + "/" + names[kind], std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        writeSeed(out / "thumbnail_cache" / ("file" + std::to_string(kind)), static_cast<int>(kind), bytes);
    }
}
}

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s OUTDIR SOUND.wav\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    fuzz::Scratch();
    trackSeeds(out);
    clipSeeds(out, argv[2]);
    mappingSeeds(out);
    markerSeeds(out);
    effectChainSeeds(out);
    thumbnailSeeds(out);
    return 0;
}
