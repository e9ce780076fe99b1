// The one owner of every MIDI-learn mapping: learn mode and its target, the
// learnable controls, and the queue that carries matched MIDI input from the
// MIDI thread to the message thread, where the mappings act. It writes and
// reads the mappings as "MLSH"/"MLSD" chunks of the project file.
#pragma once

#include "MidiMappings.h"

#include "EffectMappingUndo.h"
#include "EffectMidiMappings.h"

#include "fileutil/CRIFF.h"
#include "utilities/CLock.h"
#include "valuecontrols/ValueControlSupport.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <memory>
#include <vector>

constexpr DWORD kMappingHeaderChunkID = MakeChunkID('M', 'L', 'S', 'H');
constexpr DWORD kMappingChunkID = MakeChunkID('M', 'L', 'S', 'D');
constexpr double kMappingChunkVersion = 1.1;
constexpr int kMappingHeaderSize = 16;
constexpr int kMappingRecordSize = 24;
// Queued messages beyond this are dropped (with one log line per burst).
constexpr std::size_t kMappingQueueLimit = 4096;

class MIDIMappingManager : public IMidiMappingService,
                           public IEffectMappingManager,
                           public IEffectMidiMappings,
                           private juce::AsyncUpdater
{
public:
    explicit MIDIMappingManager(IMidiMappingProvider* provider);
    ~MIDIMappingManager() override;
    MIDIMappingManager(const MIDIMappingManager&) = delete;
    MIDIMappingManager& operator=(const MIDIMappingManager&) = delete;

    // The process-wide manager (none before start-up makes it); Install makes
    // it the controls' mapping service as well.
    static MIDIMappingManager* GetInstance();
    static void Install(MIDIMappingManager* manager);

    bool IsLearnMode() override { return learnMode; }
    void SetLearnMode(bool on, bool silently);
    IMappedMIDIControl* GetLearnTarget() const { return learnTarget; }
    void SetLearnTarget(IMappedMIDIControl* mapping);

    // MIDI input thread: matches and queues; true when the message is taken.
    bool OnMIDIInput(std::uint32_t message, int device);
    // Message thread: acts on the queued messages.
    void ProcessPendingMessages() { handleAsyncUpdate(); }
    bool ProcessQueuedMessage(std::uint32_t message, int device);
    // Offers the message to every mapping; true when one took it.
    bool ProcessMIDIMessage(int kind, int device, int channel, int data1, int data2);
    // Computer-keyboard keys (modifiers: 4 Shift, 8 Ctrl, 16 Alt).
    bool MatchesKey(int key, bool down, bool repeat, int modifiers);

    IMappedMIDIControl* FindOrCreateEffectMapping(CAudioEffect* effect, CTrack* track, bool create);
    // The MIDI-learn surface, made and added on first use.
    IMappedMIDIControl* GetMIDILearnSurface();
    // Takes ownership.
    void AddControl(IMappedMIDIControl* mapping);
    void RemoveAllControls();
    int GetControlCount() const;
    IMappedMIDIControl* GetControl(int index) const;
    std::size_t GetQueuedCount() const;

    // False when a chunk could not be written (the project save then fails).
    bool Save(CRIFF* riff);
    bool Load(CRIFF* riff);

    // IMidiMappingService (controls).
    void SelectMapping(MidiLearnControl* control) override;
    void ShowUnlearnMenu(MidiLearnControl* control) override;
    void PaintMappingOverlay(MidiLearnControl* control, juce::Graphics& g, juce::Rectangle<int> area) override;
    void RegisterControl(MidiLearnControl* control, int kind, int target) override;
    void UnregisterControl(MidiLearnControl* control) override;
    int GetRegisteredControlCount() const;

    // IEffectMappingManager (undo records of effect parameter mappings).
    void* FindEffect(int effectId) override;
    void Lock() override { lock.Lock(); }
    void Unlock() override { lock.Unlock(); }
    void RemoveParamControl(void* effect, int trackId, int parameterIndex) override;
    void RemoveControlWithID(void* effect, int trackId, const juce::Uuid& id) override;
    void* AddParamControl(void* effect, int trackId, const TEffectMappingState& state, const juce::Uuid& id) override;

    // IEffectMidiMappings (the tracks' side of effect mappings).
    int CountEffectParameterMappings(CAudioEffect* effect, CTrack* track) override;
    void RemoveEffectParameterMapping(CAudioEffect* effect, CTrack* track, int index, bool withUndo) override;
    void RemoveEffectMapping(CAudioEffect* effect, CTrack* track) override;

private:
    void handleAsyncUpdate() override;
    void TellControlsMappingChanged();
    bool WriteMappingHeader(CRIFF* riff, int kind, std::int32_t effectID, std::int32_t trackID);
    bool LoadOneMapping(CRIFF* riff, const BYTE* record, bool& result);

    struct TRegisteredControl
    {
        MidiLearnControl* control;
        int kind;
        int target;
    };

    mutable CLock lock;
    IMidiMappingProvider* provider;
    std::vector<std::unique_ptr<IMappedMIDIControl>> children;
    bool learnMode = false;
    IMappedMIDIControl* learnTarget = nullptr;
    std::vector<TRegisteredControl> learnableControls;
    bool pending = false;
    bool overflowLogged = false;
    std::vector<std::uint64_t> queue;
};
