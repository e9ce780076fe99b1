// The master track: the arrangement's view of the engine's master output.
// Its fader is the master volume, its lanes carry the master volume and the
// project tempo envelopes. No clips, input, pan, mute or solo. The project
// hides it rather than deleting it. Its chunk is "MSTA". Message thread only.
#pragma once

#include "CPCMAudTrack.h"

#include "utilities/CUndoAtom.h"

#include <functional>
#include <string>

class TempoEnvelope;
class TempoMap;

class CMasterTrack : public CPCMAudTrack
{
public:
    CMasterTrack();
    CMasterTrack(const CMasterTrack& source);
    ~CMasterTrack() override;

    CTrack* Clone() const override { return new CMasterTrack(*this); }
    // An added-effect undo record per effect of the chain (a duplicate's undo).
    void AddEffectsUndo() override;
    void CreateTrackGui() override;
    // The header's controls as this kind shows them (after the header is built).
    void ArrangeHeader();
    void Notify(int message, void* data, Observable* from) override;
    bool IsCommandAvailable(int commandID) override;
    bool HasClipBody() const override { return false; }
    bool AutomationInBody() const override { return false; }
    bool IsMasterTrack() const override { return true; }
    bool HasPanControl() const override { return false; }
    bool CanHaveSends() const override { return false; }
    bool SupportsMuteSoloAutomation() const override { return false; }
    int GetBodyHeight() const override { return GetAutomationLanesHeight(); }
    void SetVolume(double volume, bool withUndo) override;
    double GetVolume() const override;
    void SetPan(double, bool) override {}
    double GetPan() const override { return 0.0; }
    void SetSolo(bool, bool, bool) override {}
    void SetMute(bool) override {}
    void OnDelete(bool withUndo) override;
    void OnUnDelete() override;
    std::string GetMenuHelpTopic() const override { return "track-right-click-commands-master-track"; }
    std::string GetHelpTopic() const override { return "master-track"; }
    std::string GetHelpLinkKey() const override { return "help.masterTrack"; }

    bool Save(CRIFF* riff) override;
    bool Load(CRIFF* riff) override;

    static bool SupportsCommand(bool baseAnswer, int commandID);
    // Clears the references of tempo envelope points to tempo events that
    // are gone or are no tempo change; a point without a reference has both
    // link flags clear. The number of points repaired.
    static int RepairTempoEnvelopeLinks(TempoEnvelope* envelope, TempoMap* map);
    int RepairTempoEnvelopeLinks();
    // Kind 0 (volume) only while the volume is locked to automation or the
    // engine records; other kinds are refused here.
    bool WriteAutomationValue(double value, int kind);
    double GetDragStartVolume() const { return dragStartVolume; }

private:
    void BindMasterOutput();
    double dragStartVolume = 1.0;
};

// The undo record of a master volume change: the old and the new volume.
class CMasterVolUndo : public CUndoAtom
{
public:
    CMasterVolUndo(double oldVolume, double newVolume) : m_old(oldVolume), m_new(newVolume) {}
    CUndoAtom* Clone() override { return new CMasterVolUndo(*this); }
    void Apply(bool redo) override;
    double OldVolume() const { return m_old; }
    double NewVolume() const { return m_new; }

private:
    double m_old;
    double m_new;
};

// A fader drag (notification 1007) on a track whose volume has an undo record
// of its own: phase 1 takes the start, phase 3 records one step from the start
// to the end, none when the drag ends where it began or a volume lane records.
void FollowVolumeDrag(CPCMAudTrack& track, int phase, double value, double& dragStart, bool laneRecording,
                      const char* undoKey, const std::function<double()>& volume,
                      const std::function<CUndoAtom*(double, double)>& makeRecord);

// The record of notification 1135: the master volume changed.
struct MasterVolumeNotice
{
    double volume;
    double shownValue;
    std::int32_t source;
};
