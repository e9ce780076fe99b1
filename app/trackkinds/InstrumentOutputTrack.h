// The instrument output track: one extra output pair of a multi-output
// instrument, shown as a child of the instrument's MIDI track. Its engine
// track is the instrument's output bus (not owned). It cannot be duplicated,
// frozen or bounced. A copy is never bound to its source's bus. Its chunk is
// "FIOT"; a record whose instrument or bus is not found here loads unbound
// and keeps its chunks, so that saving writes them back unchanged.
#pragma once

#include "CPCMAudTrack.h"
#include "FXSendTrackRecord.h"

#include "utilities/CUndoAtom.h"

#include <string>
#include <vector>

class CAudioEffectV3;

struct TInstrumentOutputState
{
    TrackSettings settings;
    std::int32_t parentID = 0;
    std::int32_t effectID = 0;
    std::int32_t busIndex = -1;
    bool operator==(const TInstrumentOutputState&) const = default;
};

class CInstrumentOutputTrack : public CPCMAudTrack
{
public:
    CInstrumentOutputTrack(CPCMTrack* bus, CAudioEffectV3* instrument, CPCMAudTrack* parent, int busIndex);
    struct LoadingTag
    {
    };
    explicit CInstrumentOutputTrack(LoadingTag);
    CInstrumentOutputTrack(const CInstrumentOutputTrack& source);
    ~CInstrumentOutputTrack() override;

    CTrack* Clone() const override { return new CInstrumentOutputTrack(*this); }
    // An added-effect undo record per effect of the chain (a duplicate's undo).
    void AddEffectsUndo() override;
    void CreateTrackGui() override;
    // The header's controls as this kind shows them (after the header is built).
    void ArrangeHeader();
    void Notify(int message, void* data, Observable* from) override;
    bool IsCommandAvailable(int commandID) override;
    bool HasClipBody() const override { return false; }
    bool AutomationInBody() const override { return false; }
    int GetBodyHeight() const override { return GetAutomationLanesHeight(); }
    bool Chill(bool) override { return false; }
    bool ThawOut(bool, bool) override { return false; }
    int Bounce(int) override { return 0; }
    void SnapshotState() override;
    bool AddStateUndo(bool newSet, const char* undoKey, int force) override;
    void OnDelete(bool withUndo) override;
    void OnUnDelete() override;
    std::string GetMenuHelpTopic() const override { return "track-right-click-commands-output-bus-track"; }
    std::string GetHelpTopic() const override { return "multi-out-instrument-child-tracks"; }
    std::string GetHelpLinkKey() const override { return "help.instOutputTracks"; }

    bool Save(CRIFF* riff) override;
    bool Load(CRIFF* riff) override;

    static bool SupportsCommand(bool baseAnswer, int commandID);
    void CaptureOutputState(TInstrumentOutputState& state) const;
    bool IsBound() const { return engineTrack != nullptr && instrument != nullptr; }
    CAudioEffectV3* GetInstrument() const { return instrument; }
    CPCMAudTrack* GetParent() const { return parent; }
    int GetBusIndex() const { return busIndex; }
    // The position of a bus in an instrument's bus array (-1 when not there).
    static int FindBus(CAudioEffectV3* instrument, CPCMTrack* bus);
    // Whether a loaded or constructed track holds that bus.
    static bool IsBusInUse(CPCMTrack* bus);

private:
    void Bind(CPCMTrack* bus, CAudioEffectV3* effect, CPCMAudTrack* owner, int index);
    void Unbind();
    CPCMAudTrack* parent = nullptr;
    CAudioEffectV3* instrument = nullptr;
    int busIndex = -1;
    TInstrumentOutputState before;
    std::vector<TKeptChunk> kept;
};

class CInstrumentOutputTrackUndo : public CAudioTrackStateUndo
{
public:
    CInstrumentOutputTrackUndo(std::uint32_t trackID, const TInstrumentOutputState& before,
                               const TInstrumentOutputState& after)
        : CAudioTrackStateUndo(trackID, before.settings, after.settings)
    {
    }
    CUndoAtom* Clone() override { return new CInstrumentOutputTrackUndo(*this); }
};
