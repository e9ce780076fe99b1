#include "tonehub/midi/MIDIPlayer.h"

#include "MidiEffectHelpers.h"
#include "fileutil/Log.h"
#include "platform/win32/winuser.h"
#include "platform/winsync.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/midi/MidiEvent.h"
#include "tonehub/midi/MidiOutPorts.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CSmartLock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>

using midieffects::PairItem;
using midieffects::PairMessage;

std::int32_t MIDIPlayer::numInstances = 0;
std::vector<PresetDescription> MIDIPlayer::presetDescriptions;
CMyList MIDIPlayer::mMIDIPlayerList;

namespace
{
constexpr int kDefaultWait = 50;
constexpr DWORD kClock = 0xF8;
constexpr DWORD kStart = 0xFA;
constexpr DWORD kContinue = 0xFB;
constexpr DWORD kStop = 0xFC;
constexpr DWORD kAllNotesOff = 0x7BB0;
constexpr DWORD kSustainOff = 0x40B0;
constexpr int kClockCheckBoxId = 1059; // the settings dialog's clock check box

double MixerRate()
{
    CPCMMixer* mixer = GetCurrentMixer();
    const double rate = mixer ? mixer->GetFormat().nSamplesPerSec : 0.0;
    return rate > 0.0 ? rate : 44100.0;
}

// Runs a send under the mixer's MIDI output lock (when there is a mixer).
template <typename F>
void UnderOutputLock(F send)
{
    CPCMMixer* mixer = GetCurrentMixer();
    CLock* lock = mixer ? mixer->GetMidiOutLock() : nullptr;
    if (lock)
        lock->Lock();
    send();
    if (lock)
        lock->Unlock();
}
} // namespace

MIDIPlayer::MIDIPlayer(int device)
{
    ++numInstances;
    if (presetDescriptions.empty())
        midieffects::BuildChannelPresets(presetDescriptions);
    const int count = MidiOutPorts::NumDevices();
    for (int i = 0; i < count; ++i)
    {
        char name[32] = {};
        MidiOutPorts::QueryMidiOutDeviceInfo(i, name, sizeof(name));
        LogFmtA("MIDI device %i = %s", i, name);
    }
    mVirtualInstrument = true;
    if (device < 0 || device >= count)
        device = 0;
    OpenDevice(device);
    mElapsed = 0.0;
    mDue = -1;
    mSampleRate = MixerRate();
    mThread = std::thread([this] { MidiPlayerThread(this); });
    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->AddObserver(this);
    SetLastPreset(midieffects::ChannelPresetGUID(0));
    mMIDIPlayerList.AppendToTail(this, 0);
}

MIDIPlayer::~MIDIPlayer()
{
    if (mSendClock && mOutput)
        NotifyPlayersClockState(false);
    --numInstances;
    mMIDIPlayerList.Remove(this);
    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->RemoveObserver(this);
    {
        std::lock_guard<std::mutex> guard(mWakeLock);
        mStopRequested = true;
        mWoken = true;
    }
    mWakeEvent.notify_all();
    // The thread uses this object: wait until it has really ended.
    if (mThread.joinable())
        mThread.join();
    CloseDevice();
    if (mDialog != nullptr)
    {
        DestroyWindow(mDialog);
        mDialog = nullptr;
    }
}

void MIDIPlayer::OpenDevice(int device)
{
    mDevice = device;
    mOutput = MidiOutPorts::GetMidiOutHandle(device);
    mName[0] = 0;
    MidiOutPorts::QueryMidiOutDeviceInfo(device, mName, 64);
}

void MIDIPlayer::CloseDevice()
{
    if (mOutput)
    {
        SendMidiOutReset(mOutput);
        MidiOutPorts::FreeMidiOutHandle(mOutput, false);
    }
    mOutput = nullptr;
}

void MIDIPlayer::ResetOutput()
{
    if (mOutput)
        SendMidiOutReset(mOutput);
}

void MIDIPlayer::Wake()
{
    {
        std::lock_guard<std::mutex> guard(mWakeLock);
        mWoken = true;
    }
    mWakeEvent.notify_one();
}

GUID MIDIPlayer::GetEffectGUID()
{
    return kMidiPlayerGUID;
}

// --- Sending -----------------------------------------------------------------------------------

void MIDIPlayer::SendMidiOutShortMsg(HMIDIOUT handle, DWORD message)
{
    if (handle == nullptr)
        return;
    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->OnMidiOut();
    UnderOutputLock([&] { midiOutShortMsg(handle, message); });
}

void MIDIPlayer::SendMidiOutLongMsg(HMIDIOUT handle, MIDIHDR* header, UINT size)
{
    if (handle == nullptr)
        return;
    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->OnMidiOut();
    UnderOutputLock([&] { midiOutLongMsg(handle, header, size); });
}

void MIDIPlayer::SendMidiOutReset(HMIDIOUT handle)
{
    if (handle == nullptr)
        return;
    UnderOutputLock([&] { midiOutReset(handle); });
}

void MIDIPlayer::Send(DWORD message)
{
    message = midieffects::ForceChannel(message, mChannel);
    const std::uint32_t status = MidiStatus(message);
    if (status >= 0x80 && status < 0xF0)
        mChannelUsed[status & 0x0F] = true;
    SendMidiOutShortMsg(mOutput, message);
}

void MIDIPlayer::SendMidiStatusMessage(int status, int data1, int data2)
{
    CSmartLock guard(&mLock);
    SendMidiOutShortMsg(mOutput, MidiPack(static_cast<std::uint32_t>(status), static_cast<std::uint32_t>(data1),
                                          static_cast<std::uint32_t>(data2)));
}

void MIDIPlayer::SendSysex(const unsigned char* bytes, int length)
{
    if (bytes == nullptr || length <= 0 || mOutput == nullptr)
        return;
    CSmartLock guard(&mLock);
    std::vector<char> data(bytes, bytes + length);
    MIDIHDR header{};
    header.lpData = data.data();
    header.dwBufferLength = static_cast<DWORD>(length);
    header.dwBytesRecorded = static_cast<DWORD>(length);
    UnderOutputLock([&] { midiOutPrepareHeader(mOutput, &header, sizeof(header)); });
    SendMidiOutLongMsg(mOutput, &header, sizeof(header));
    UnderOutputLock([&] { midiOutUnprepareHeader(mOutput, &header, sizeof(header)); });
}

void MIDIPlayer::SendMidiMachineCode(int command)
{
    const unsigned char message[6] = {0xF0, 0x7F, 0x7F, 0x06, static_cast<unsigned char>(command & 0x7F), 0xF7};
    SendSysex(message, sizeof(message));
}

void MIDIPlayer::SendProgramAndBank()
{
    CSmartLock guard(&mLock);
    const std::uint32_t channel = mChannel >= 1 && mChannel <= 16 ? static_cast<std::uint32_t>(mChannel - 1) : 0u;
    if (mSendBank)
    {
        SendMidiOutShortMsg(mOutput, MidiPack(0xB0u | channel, 0, mBankMSB & 0x7Fu));
        SendMidiOutShortMsg(mOutput, MidiPack(0xB0u | channel, 32, mBankLSB & 0x7Fu));
    }
    if (mSendProgram)
        SendMidiOutShortMsg(mOutput, MidiPack(0xC0u | channel, mProgram & 0x7Fu, 0));
}

// --- The block's MIDI ----------------------------------------------------------------------------

bool MIDIPlayer::SetMidiEvents(CMyList* events)
{
    if (!isActive())
    {
        if (events)
            events->RemoveAll();
        return true;
    }
    if (events == nullptr || events->NumNodes() == 0)
        return false;
    CSmartLock guard(&mLock);
    for (int i = 0; i < events->NumNodes(); ++i)
    {
        std::int64_t frame = 0;
        std::uint32_t message = PairMessage(events->Index(i, &frame));
        if (!midieffects::FilterNoteMessage(message, mInstrumentSettings))
            continue;
        const double due = std::trunc(static_cast<double>(frame) * 1000.0 / mSampleRate) + mElapsed;
        mQueue.AppendToTail(PairItem(message), static_cast<std::int64_t>(due));
    }
    return true;
}

// Audio thread: time moves on by the block; the sending thread is woken.
void MIDIPlayer::ProcessV2(InterlacedAudioBuffer* buffer)
{
    bool wake = false;
    {
        CSmartLock guard(&mLock);
        const int frames = buffer ? buffer->GetNumSamples() : 0;
        mElapsed += frames / mSampleRate * 1000.0;
        if (mDue == -1 && mQueue.NumNodes() > 0)
        {
            std::int64_t due = 0;
            mQueue.Index(0, &due);
            mDue = static_cast<std::int32_t>(due);
            wake = true;
        }
        if (!mStarted)
        {
            mStarted = true;
            mStartTick = static_cast<std::int32_t>(GetTickCount() - static_cast<DWORD>(mElapsed));
            wake = true;
        }
    }
    if (wake)
        Wake();
}

bool MIDIPlayer::ProcessLiveMidiMessage(unsigned int message)
{
    if (!isActive())
        return true;
    CSmartLock guard(&mLock);
    std::uint32_t m = midieffects::ForceChannel(message, mChannel);
    if (midieffects::FilterNoteMessage(m, mInstrumentSettings))
    {
        const std::uint32_t status = MidiStatus(m);
        if (status >= 0x80 && status < 0xF0)
            mChannelUsed[status & 0x0F] = true;
        SendMidiOutShortMsg(mOutput, m);
    }
    return true;
}

void MIDIPlayer::SetActive(bool active)
{
    CSmartLock guard(&mLock);
    CAudioEffectV2::SetActive(active);
    if (!active)
        ResetOutput();
}

bool MIDIPlayer::SetInstrumentSettings(VirtualInstrumentSettings settings)
{
    CSmartLock guard(&mLock);
    mInstrumentSettings = settings;
    ResetOutput();
    return true;
}

void MIDIPlayer::OnMute()
{
    CSmartLock guard(&mLock);
    // Every channel the device was sent, not only the first.
    for (int channel = 0; channel < 16; ++channel)
        if (channel == 0 || mChannelUsed[channel])
        {
            SendMidiOutShortMsg(mOutput, kAllNotesOff | static_cast<DWORD>(channel));
            SendMidiOutShortMsg(mOutput, kSustainOff | static_cast<DWORD>(channel));
        }
}

void MIDIPlayer::Reset(bool)
{
    {
        CSmartLock guard(&mLock);
        mResetPending = true;
        mStarted = false;
        mSampleRate = MixerRate();
        mQueue.RemoveAll();
        mDue = -1;
        mElapsed = 0.0;
    }
    Wake();
}

// --- Transport -----------------------------------------------------------------------------------

void MIDIPlayer::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kMixerPlaybackStarted, kMixerStopped, -1);
}

void MIDIPlayer::Notify(int message, void*, Observable*)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (message == kMixerPlaybackStarted && mixer && mixer->IsPlayingGroup())
    {
        {
            CSmartLock guard(&mLock);
            mPlayStartPosition = mixer->GetPlaybackIndicatorTime();
            const double ticks = mixer->GetTempoMap()->GetNumberOfTicksAtTime(mPlayStartPosition);
            mClockTicksSent = std::floor(ticks + 0.5);
            if (mSendClock)
            {
                mPlaying = true;
                // Song position counts sixteenth notes (6 clocks) in 14 bits.
                const auto position = static_cast<std::uint32_t>(ticks / 6.0) & 0x3FFFu;
                SendMidiOutShortMsg(mOutput, MidiPack(0xF2, position & 0x7F, (position >> 7) & 0x7F));
                SendMidiOutShortMsg(mOutput, position != 0 ? kContinue : kStart);
                SendMidiOutShortMsg(mOutput, kClock);
            }
        }
        Wake();
    }
    else if (message == kMixerStopped)
    {
        {
            CSmartLock guard(&mLock);
            if (mPlaying && mSendClock)
                SendMidiOutShortMsg(mOutput, kStop);
            mPlaying = false;
        }
        Reset(true);
    }
}

unsigned long MIDIPlayer::MidiPlayerThread(MIDIPlayer* player)
{
    try
    {
        for (;;)
        {
            int wait = kDefaultWait;
            {
                std::lock_guard<std::mutex> guard(player->mWakeLock);
                if (player->mStopRequested)
                    break;
            }
            CPCMMixer* mixer = GetCurrentMixer();
            {
                CSmartLock guard(&player->mLock);
                if (mixer && player->mPlaying)
                {
                    const double t = mixer->GetMixingMilliseconds();
                    const double ticks = mixer->GetTempoMap()->GetNumberOfTicksAtTime(t + player->mPlayStartPosition);
                    const long n = static_cast<long>(ticks) - static_cast<long>(player->mClockTicksSent);
                    // A jump of five or more clocks sends none.
                    if (player->mSendClock && n > 0 && n < 5)
                        for (long i = 0; i < n; ++i)
                            SendMidiOutShortMsg(player->mOutput, kClock);
                    player->mClockTicksSent = ticks;
                }
                if (player->mResetPending)
                {
                    player->ResetOutput();
                    player->mResetPending = false;
                }
                if (player->mStarted)
                {
                    const auto now = static_cast<std::int32_t>(GetTickCount());
                    const std::int32_t since = now - player->mStartTick;
                    if (player->mDue == -1)
                    {
                        if (since > player->mElapsed)
                            player->mStarted = false;
                    }
                    else
                    {
                        while (player->mDue != -1 && since >= player->mDue)
                        {
                            player->Send(PairMessage(player->mQueue.Index(0)));
                            player->mQueue.RemoveByIndex(0);
                            std::int64_t next = -1;
                            if (player->mQueue.NumNodes() > 0)
                                player->mQueue.Index(0, &next);
                            player->mDue = static_cast<std::int32_t>(next);
                        }
                        if (player->mDue != -1 && player->mDue - since <= kDefaultWait)
                            wait = std::max(player->mDue - since, 0);
                    }
                }
                if (player->mPlaying && player->mSendClock)
                    wait = 1;
            }
            std::unique_lock<std::mutex> sleep(player->mWakeLock);
            player->mWakeEvent.wait_for(sleep, std::chrono::milliseconds(wait), [player] { return player->mWoken; });
            player->mWoken = false;
        }
    }
    catch (const std::exception& e)
    {
        LogFmtA("*** MIDIPlayer::MidiPlayerThread() Fatal Exception {%s} caught.", e.what());
    }
    catch (...)
    {
        Log("*** MIDIPlayer::MidiPlayerThread() Fatal Exception caught.");
    }
    player->mThreadEnded = true;
    return 0;
}

// --- Presets and settings ------------------------------------------------------------------------

bool MIDIPlayer::LoadPreset(GUID preset)
{
    int channel = 0;
    if (!midieffects::ChannelFromPreset(preset, &channel))
        return false;
    {
        CSmartLock guard(&mLock);
        mSendProgram = false;
        mSendBank = false;
        mProgram = mBankLSB = mBankMSB = 0;
        mChannel = static_cast<std::int16_t>(channel);
        ResetOutput();
    }
    if (mDialog != nullptr)
        OnInitDialog(mDialog);
    SendProgramAndBank();
    return true;
}

std::vector<PresetDescription>* MIDIPlayer::GetPresetDescriptions()
{
    return &presetDescriptions;
}

PresetDescription* MIDIPlayer::GetPresetList(int& count)
{
    count = static_cast<int>(presetDescriptions.size());
    auto* list = new PresetDescription[presetDescriptions.size()];
    std::copy(presetDescriptions.begin(), presetDescriptions.end(), list);
    return list;
}

void MIDIPlayer::DeletePresetList(PresetDescription* list)
{
    delete[] list;
}

void* MIDIPlayer::RetrieveCurrentSettings(int& size)
{
    CSmartLock guard(&mLock);
    std::memset(mSettings, 0, sizeof(mSettings));
    const double version = 2.2;
    const std::int32_t device = mDevice;
    const std::int32_t channel = mChannel;
    std::memcpy(mSettings, &version, 8);
    std::memcpy(mSettings + 8, &device, 4);
    std::memcpy(mSettings + 12, &channel, 4);
    mSettings[16] = mSendProgram ? 1 : 0;
    std::memcpy(mSettings + 18, &mProgram, 2);
    mSettings[20] = mSendBank ? 1 : 0;
    std::memcpy(mSettings + 22, &mBankLSB, 2);
    std::memcpy(mSettings + 24, &mBankMSB, 2);
    char name[64] = {};
    MidiOutPorts::QueryMidiOutDeviceInfo(mDevice, name, sizeof(name));
    std::memcpy(mSettings + 26, name, sizeof(name));
    mSettings[90] = mSendClock ? 1 : 0;
    size = kMidiPlayerSettingsSize;
    return mSettings;
}

bool MIDIPlayer::RestoreSettings(void* data, int size)
{
    if (data == nullptr || size < 16)
        return false;
    const auto* record = static_cast<const unsigned char*>(data);
    double version = 0.0;
    std::int32_t device = 0, channel = 0;
    std::memcpy(&version, record, 8);
    std::memcpy(&device, record + 8, 4);
    std::memcpy(&channel, record + 12, 4);
    // Each version needs its fields: a shorter record is refused whole.
    if ((version >= 2.0 && size < 26) || (version >= 2.1 && size < 90) || (version >= 2.2 && size < 91))
        return false;
    {
        CSmartLock guard(&mLock);
        if (device < 0 || device >= MidiOutPorts::NumDevices())
            device = 0;
        if (version == 1.0)
        {
            if (device != mDevice || mDevice == 0)
            {
                CloseDevice();
                OpenDevice(device);
            }
            mChannel = static_cast<std::int16_t>(channel);
            mSendProgram = mSendBank = false;
            mProgram = mBankLSB = mBankMSB = 0;
            mSendClock = false;
        }
        else if (version >= 2.0)
        {
            if (device != mDevice || mDevice == 0)
            {
                CloseDevice();
                if (version >= 2.1)
                {
                    char name[65] = {};
                    std::memcpy(name, record + 26, 64); // the stored name may lack its terminator
                    if (name[0])
                    {
                        const int found = MidiOutPorts::FindMidiOutDevice(name, device);
                        if (found < 0)
                        {
                            LogFmtA("MIDI Output Device %s Not Found.", name);
                            device = 0;
                        }
                        else
                        {
                            device = found;
                        }
                    }
                }
                OpenDevice(device);
            }
            mSendClock = version >= 2.2 && record[90] != 0;
            mChannel = static_cast<std::int16_t>(channel);
            mSendProgram = record[16] != 0;
            std::memcpy(&mProgram, record + 18, 2);
            mSendBank = record[20] != 0;
            std::memcpy(&mBankLSB, record + 22, 2);
            std::memcpy(&mBankMSB, record + 24, 2);
        }
    }
    if (mDialog != nullptr)
        OnInitDialog(mDialog);
    SendProgramAndBank();
    Reset(true);
    return true;
}

// --- Clock owners and the dialog's settings ------------------------------------------------------

void MIDIPlayer::NotifyPlayersClockState(bool on)
{
    for (int i = 0; i < mMIDIPlayerList.NumNodes(); ++i)
    {
        auto* other = static_cast<MIDIPlayer*>(mMIDIPlayerList.Index(i));
        if (other && other != this && other->mOutput == mOutput)
            other->UpdateClockState(on);
    }
}

void MIDIPlayer::UpdateClockState(bool on)
{
    {
        CSmartLock guard(&mLock);
        if (on)
        {
            mSendClock = false;
            mClockCheckBoxEnabled = false;
        }
        else
        {
            mClockCheckBoxEnabled = true;
        }
    }
    if (mDialog != nullptr)
    {
        CheckDlgButton(mDialog, kClockCheckBoxId, mSendClock ? BST_CHECKED : BST_UNCHECKED);
        EnableWindow(GetDlgItem(mDialog, kClockCheckBoxId), mClockCheckBoxEnabled ? TRUE : FALSE);
    }
}

void MIDIPlayer::SetSendClock(bool on)
{
    {
        CSmartLock guard(&mLock);
        mSendClock = on;
    }
    NotifyPlayersClockState(on);
}

void MIDIPlayer::SetChannel(int channel)
{
    {
        CSmartLock guard(&mLock);
        mChannel = static_cast<std::int16_t>(std::clamp(channel, 0, 16));
    }
    SendProgramAndBank();
}

void MIDIPlayer::SetProgramChange(bool send, int program)
{
    {
        CSmartLock guard(&mLock);
        mSendProgram = send;
        mProgram = static_cast<std::uint16_t>(std::clamp(program, 0, 127));
    }
    SendProgramAndBank();
}

void MIDIPlayer::SetBankChange(bool send, int msb, int lsb)
{
    {
        CSmartLock guard(&mLock);
        mSendBank = send;
        mBankMSB = static_cast<std::uint16_t>(std::clamp(msb, 0, 127));
        mBankLSB = static_cast<std::uint16_t>(std::clamp(lsb, 0, 127));
    }
    SendProgramAndBank();
}
