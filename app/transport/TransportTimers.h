// The transport bar's own timers beside the recording timer: the device watch
// (558, every five seconds), the one-second housekeeping tick (559) and the
// play-mark animation (562, every 50 ms while the engine plays); and opening
// and closing the audio devices for the whole program. Message thread only.
#pragma once

#include "DeviceWatch.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CPCMMixer;
class KYRGuiObject;
struct _tInitMixer;

namespace transport
{
// An object that draws a moving play mark while the engine plays.
class IPlayMarkAnimated
{
public:
    virtual ~IPlayMarkAnimated() = default;
    virtual bool WantsPlayMark() = 0;
    // Width of the strip the mark runs over, and how far playback is (0..1).
    virtual int GetPlayMarkWidth() = 0;
    virtual double GetPlayFraction() = 0;
    // Repaints the column at previousX (-1 none) and draws the mark at x.
    virtual void MovePlayMark(int previousX, int x) = 0;
    virtual void ResetPlayMark() = 0;
};

// The program side of the housekeeping tick and of opening the devices.
class ITransportTimersHost
{
public:
    virtual ~ITransportTimersHost() = default;
    // Every second: mixer notification 34, the ReWire idle call when it is
    // open, and the status bar's meter.
    virtual void Housekeeping() = 0;
    // A message box by string-table keys (error icon).
    virtual void ShowError(const char* bodyKey, const char* titleKey) = 0;
};

class TransportTimers
{
public:
    static constexpr int kRecordingTimer = 557;
    static constexpr int kDeviceWatchTimer = 558;
    static constexpr int kHousekeepingTimer = 559;
    static constexpr int kPlayMarkTimer = 562;
    static constexpr int kHousekeepingMs = 1000;
    static constexpr int kPlayMarkMs = 50;

    // owner runs the numbered timers; host may be null (no housekeeping).
    TransportTimers(KYRGuiObject& owner, ITransportTimersHost* host);
    ~TransportTimers();
    TransportTimers(const TransportTimers&) = delete;
    TransportTimers& operator=(const TransportTimers&) = delete;

    // The device watch runs on timer 558 once it has a host.
    void SetDeviceWatchHost(IDeviceWatchHost* host);
    DeviceWatch* GetDeviceWatch() const { return m_watch.get(); }
    // Starts 558 (when watched) and 559; Stop ends every timer of this set.
    void Start();
    void Stop();
    // Playback started: the play-mark animation runs (562).
    void PlaybackStarted();

    void AddAnimated(IPlayMarkAnimated* object);
    void RemoveAnimated(IPlayMarkAnimated* object);
    int GetAnimatedCount() const { return static_cast<int>(m_animated.size()); }

    // The owner's OnTimer hands its ids here; false for ids of other timers.
    // playing: the engine plays now.
    bool OnTimer(int id, bool playing);

    // One play-mark step (timer 562's work).
    void AnimatePlayMarks(bool playing);

private:
    struct Animated
    {
        IPlayMarkAnimated* object;
        int lastX;
    };

    KYRGuiObject& m_owner;
    ITransportTimersHost* m_host;
    std::unique_ptr<DeviceWatch> m_watch;
    std::vector<Animated> m_animated;
    bool m_resourceNoteLogged = false;
};

// What the device watch asks of the program beside the mixer.
class IDeviceWatchProgram
{
public:
    virtual ~IDeviceWatchProgram() = default;
    virtual bool WarnOnDeviceChange() = 0;
    // The warning with its "do not show again" box (information icon); the
    // program turns the warning preference off when it was ticked.
    virtual bool ShowDeviceWarning(const char* bodyKey, const char* titleKey) = 0;
    virtual bool IsRecording() = 0;
    virtual void EndRecording() = 0;
    // Every track with open recording inputs closes them; true when any did.
    virtual bool CloseTrackInputs() = 0;
    // The saved devices by name (preferences), and their indices once found again.
    virtual std::string SavedRecordingDevice() = 0;
    virtual std::string SavedPlaybackDevice() = 0;
    // -1 for a device not found again (its index stays as it was).
    virtual void SetSavedDeviceIndices(int recording, int playback) = 0;
    virtual std::string SavedMidiInput() = 0;
    virtual void RefreshControlSurfaces() = 0;
    // Output busses with the playback device each is set to ("" none).
    virtual std::vector<std::string> OutputBusDevices() = 0;
    virtual void ResetOutputBusDevice(int bus) = 0;
};

// The device watch's host over the mixer: counts, names and reopening from
// the engine, the rest from the program.
class MixerDeviceWatchHost : public IDeviceWatchHost
{
public:
    MixerDeviceWatchHost(CPCMMixer& mixer, IDeviceWatchProgram& program) : m_mixer(mixer), m_program(program) {}
    DeviceCounts QueryDeviceCounts() override;
    bool WarnOnDeviceChange() override { return m_program.WarnOnDeviceChange(); }
    bool ShowDeviceWarning(const char* bodyKey, const char* titleKey) override
    {
        return m_program.ShowDeviceWarning(bodyKey, titleKey);
    }
    bool IsRecording() override { return m_program.IsRecording(); }
    void EndRecording() override { m_program.EndRecording(); }
    bool CloseArmedInputs() override { return m_program.CloseTrackInputs(); }
    // Reopens with the mixer's format (the default format on driver type 0).
    void ReopenArmedInputs() override;
    void RefindSavedAudioDevices() override;
    bool SavedMidiInputPresent() override;
    void ReopenMidiDevices() override;
    void RefreshControlSurfaces() override { m_program.RefreshControlSurfaces(); }
    std::vector<std::string> OutputBusDevices() override { return m_program.OutputBusDevices(); }
    std::vector<std::string> PlaybackDeviceNames() override;
    void ResetOutputBusDevice(int bus) override { m_program.ResetOutputBusDevice(bus); }

private:
    CPCMMixer& m_mixer;
    IDeviceWatchProgram& m_program;
};

// Opens the mixer for playback and recording with the settings record of the
// driver type the preference mixDeviceType names (0 MME, 1 ASIO, 2 WaveRT; any
// other type is refused), then the MIDI devices; "Err_NoOpenPlaybackDevice" through the host when it
// fails (host may be null). True when the mixer is open.
bool OpenAudioDevices(CPCMMixer& mixer, int mixDeviceType, _tInitMixer& settings,
                      ITransportTimersHost* host);
// Ends a running recording (through endRecording when given), closes the
// mixer and its MIDI devices.
void CloseAudioDevices(CPCMMixer& mixer, const std::function<void()>& endRecording);
} // namespace transport
