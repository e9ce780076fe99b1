// The output bus track: the arrangement's view of one output bus of the
// engine. Its "device" is a channel pair of the open audio device (the
// engine opens one device; a bus plays on one of its pairs, on both channels
// or on the left or right alone). Volume, effects, lanes, no clips, input,
// mute or solo. Its chunk is "OPTA". Message thread only.
#pragma once

#include "CPCMAudTrack.h"

#include "utilities/CUndoAtom.h"

#include <string>
#include <vector>

class VyoPopupMenu;

// The output state: the track's settings, the driver model and the device.
struct TOutputState
{
    TrackSettings settings;
    std::int32_t driverModel = 0;
    std::int32_t deviceIndex = 0;
    bool operator==(const TOutputState&) const = default;
};

// One entry of the device menu (a device has three channel items).
struct TOutputMenuItem
{
    int id = 0; // 0 for a device's heading (a sub-menu)
    std::string text;
    bool ticked = false;
    std::vector<TOutputMenuItem> items;
};

class COutputTrack : public CPCMAudTrack
{
public:
    COutputTrack();
    struct LoadingTag
    {
    };
    explicit COutputTrack(LoadingTag);
    COutputTrack(const COutputTrack& source);
    ~COutputTrack() override;

    CTrack* Clone() const override { return new COutputTrack(*this); }
    // An added-effect undo record per effect of the chain (a duplicate's undo).
    void AddEffectsUndo() override;
    void CreateTrackGui() override;
    // The header's controls as this kind shows them (after the header is built).
    void ArrangeHeader();
    void Notify(int message, void* data, Observable* from) override;
    bool IsCommandAvailable(int commandID) override;
    bool HasClipBody() const override { return false; }
    bool AutomationInBody() const override { return false; }
    bool HasPanControl() const override { return false; }
    bool CanHaveSends() const override { return false; }
    bool SupportsMuteSoloAutomation() const override { return false; }
    int GetBodyHeight() const override { return GetAutomationLanesHeight(); }
    void SnapshotState() override;
    bool AddStateUndo(bool newSet, const char* undoKey, int force) override;
    void SetPan(double pan, bool withUndo) override;
    double GetPan() const override;
    void SetSolo(bool, bool, bool) override {}
    void SetMute(bool) override {}
    void OnDelete(bool withUndo) override;
    void OnUnDelete() override;
    std::string GetMenuHelpTopic() const override { return "track-right-click-commands-output-bus-track"; }
    std::string GetHelpTopic() const override { return "output-bus-track"; }
    std::string GetHelpLinkKey() const override { return "help.outputTracks"; }

    bool Save(CRIFF* riff) override;
    bool Load(CRIFF* riff) override;

    static bool SupportsCommand(bool baseAnswer, int commandID);
    // The menu ids: 1 the default device (stereo); 10 + 10 * device + 0 stereo, 1 left, 2 right.
    static bool DecodeMenuId(int id, int& device, double& pan);

    // The devices a bus can play on: the open device's channel pairs.
    static int GetDeviceCount();
    static std::string GetDeviceName(int device);
    // The menu as entries; empty when there is no device to offer.
    std::vector<TOutputMenuItem> BuildDeviceMenu() const;
    bool FillDeviceMenu(VyoPopupMenu& menu);
    void ChooseDeviceFromMenu(int id);
    // The chooser's caption: the default device's text, or the pair's name
    // with "(L)" or "(R)" for one channel.
    std::string GetDeviceCaption() const;
    void UpdateDeviceCaption();

    int GetDeviceIndex() const;
    void CaptureOutputState(TOutputState& state) const;
    void ApplyOutputState(const TOutputState& state);
    // Nothing under another driver model; the pair is set under the engine lock.
    void SetOutputDevice(int driverModel, int device, double pan);

private:
    TOutputState before;
    std::string caption;
};

// The state record of the base with the device on each side.
class COutputTrackUndo : public CAudioTrackStateUndo
{
public:
    COutputTrackUndo(std::uint32_t trackID, const TOutputState& before, const TOutputState& after)
        : CAudioTrackStateUndo(trackID, before.settings, after.settings), m_before(before), m_after(after)
    {
    }
    CUndoAtom* Clone() override { return new COutputTrackUndo(*this); }
    void Apply(bool redo) override;

private:
    TOutputState m_before;
    TOutputState m_after;
};
