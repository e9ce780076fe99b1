// The instrument that stands for an external MIDI device: an engine effect on
// a MIDI track that queues the MIDI it is handed with due times and sends each
// message to a MIDI output port from a thread of its own when it falls due. It
// also passes live MIDI straight through, sends bank and program selections,
// and follows the transport with MIDI clock, song position, start, continue
// and stop.
#pragma once

#include "platform/midiout.h"
#include "tonehub/effects/CAudioEffectV3.h"
#include "utilities/CLock.h"
#include "utilities/CMyList.h"
#include "utilities/Observer.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// The settings record kept by the effect chain.
constexpr int kMidiPlayerSettingsSize = 96;

class MIDIPlayer : public CAudioEffectV3, public Observer
{
public:
    explicit MIDIPlayer(int device);
    ~MIDIPlayer() override;

    // 0 transport started: song position and start or continue; 4 stopped.
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    GUID GetEffectGUID() override;
    const char* GetEffectName() override { return mName; }
    const char* GetEffectTipName() override { return mName; }
    const char* GetEffectDescription() override { return "MIDI Player for External MIDI Devices"; }
    const char* GetEffectManufacturer() override { return "Orvendale Inc."; }
    int GetEffectMajorVersion() override { return 3; }
    int GetEffectMinorVersion() override { return 1; }
    bool HasGUI() override { return true; }
    bool AcceptsLiveMessages() override { return true; }
    bool CanSavePresets() override { return false; }
    // The modeless settings dialog, made once; null without a display or
    // without the library's resources.
    HWND ShowGUI(HWND parent) override;

    bool SetMidiEvents(CMyList* events) override;
    void ProcessV2(InterlacedAudioBuffer* buffer) override;
    bool ProcessLiveMidiMessage(unsigned int message) override;
    void SetActive(bool active) override;
    bool SetInstrumentSettings(VirtualInstrumentSettings settings) override;
    void OnMute() override;
    void Reset(bool hard) override;
    void Reset() { Reset(true); }

    bool LoadPreset(GUID preset) override;
    std::vector<PresetDescription>* GetPresetDescriptions() override;
    PresetDescription* GetPresetList(int& count) override;
    void DeletePresetList(PresetDescription* list) override;
    void* RetrieveCurrentSettings(int& size) override;
    bool RestoreSettings(void* data, int size) override;

    // Sending: every send tells the main program (the mix callback) and goes
    // under the mixer's MIDI output lock.
    static void SendMidiOutShortMsg(HMIDIOUT handle, DWORD message);
    static void SendMidiOutLongMsg(HMIDIOUT handle, MIDIHDR* header, UINT size);
    static void SendMidiOutReset(HMIDIOUT handle);
    void SendMidiStatusMessage(int status, int data1, int data2);
    void SendSysex(const unsigned char* bytes, int length);
    // MIDI Machine Control to all devices: F0 7F 7F 06 command F7.
    void SendMidiMachineCode(int command);
    void SendProgramAndBank();

    // Only one player per output port sends clock.
    void NotifyPlayersClockState(bool on);
    void UpdateClockState(bool on);

    // The settings the dialog edits.
    int GetDeviceIndex() const { return mDevice; }
    int GetChannel() const { return mChannel; }
    void SetChannel(int channel);
    void SetProgramChange(bool send, int program);
    void SetBankChange(bool send, int msb, int lsb);
    bool GetSendClock() const { return mSendClock; }
    void SetSendClock(bool on);
    bool IsClockCheckBoxEnabled() const { return mClockCheckBoxEnabled; }
    bool IsPlaying() const { return mPlaying; }

    // The settings dialog's procedure and its refresh from the settings.
    static INT_PTR GUIDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog(HWND window);
    void ShowControls(HWND window);
    HWND GetDialog() const { return mDialog; }

    static std::int32_t numInstances;
    static std::vector<PresetDescription> presetDescriptions;
    static CMyList mMIDIPlayerList;

private:
    static unsigned long MidiPlayerThread(MIDIPlayer* player);
    void Wake();
    void OpenDevice(int device);
    void CloseDevice();
    void ResetOutput();
    // One message to the port, with the channel forced when one is chosen.
    void Send(DWORD message);

    CLock mLock;
    std::mutex mWakeLock;
    std::condition_variable mWakeEvent;
    bool mWoken = false;
    char mName[256] = {};
    double mSampleRate = 44100.0;
    bool mPlaying = false;
    std::int32_t mDevice = 0;
    HMIDIOUT mOutput = nullptr;
    CMyList mQueue; // messages, sort value: due time in ms
    std::thread mThread;
    bool mStopRequested = false;
    bool mThreadEnded = false;
    double mElapsed = 0.0;
    std::int32_t mDue = -1;
    std::int32_t mStartTick = 0;
    bool mStarted = false;
    bool mResetPending = false;
    std::int16_t mChannel = 0;
    bool mSendProgram = false;
    std::uint16_t mProgram = 0;
    bool mSendBank = false;
    std::uint16_t mBankLSB = 0;
    std::uint16_t mBankMSB = 0;
    double mClockTicksSent = 0.0;
    double mPlayStartPosition = 0.0;
    bool mSendClock = false;
    bool mClockCheckBoxEnabled = true;
    bool mChannelUsed[16] = {};
    unsigned char mSettings[kMidiPlayerSettingsSize] = {};
    HWND mDialog = nullptr;
};
