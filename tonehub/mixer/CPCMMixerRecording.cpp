// Recording in the mixer: arming, opening the inputs that armed and
// monitoring tracks need, the audio and MIDI recording queues with their
// frame counters, starting and ending recordings.
#include "tonehub/mixer/CPCMMixer.h"

#include "TrackGraph.h"
#include "RecordingNotifications.h"
#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/midi/CMidiSound.h"
#include "tonehub/midi/CMidiTrackAudioBuffer.h"
#include "tonehub/mixer/ASIOHost.h"
#include "tonehub/mixer/AudioMetering.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CRecordableSource.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"
#include "tonehub/mixer/RecordWriteThread.h"
#include "tonehub/mixer/RecordingList.h"
#include "tonehub/mixer/WaveRTRecordingFormat.h"
#include "tonehub/sounds/CPCMSound.h"

#include <algorithm>
#include <cstring>

namespace
{

void* NotificationValue(int value)
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(value));
}

// A 24-bit format as the extensible wave format (PCM sub-format, front left and right).
#pragma pack(push, 1)
struct ExtensibleFormat
{
    WAVEFORMATEX format;
    WORD validBits;
    DWORD channelMask;
    GUID subFormat;
};
#pragma pack(pop)
static_assert(sizeof(ExtensibleFormat) == 40);

constexpr GUID kSubtypePCM = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

ExtensibleFormat InputFormatCopy(const WAVEFORMATEX& format)
{
    ExtensibleFormat copy{};
    copy.format = format;
    copy.format.cbSize = 0;
    if (format.wBitsPerSample == 24)
    {
        copy.format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
        copy.format.cbSize = 22;
        copy.format.nBlockAlign = static_cast<WORD>(format.nChannels * 3);
        copy.format.nAvgBytesPerSec = format.nSamplesPerSec * copy.format.nBlockAlign;
        copy.validBits = 24;
        copy.channelMask = 3;
        copy.subFormat = kSubtypePCM;
    }
    return copy;
}

std::uint32_t FramesOf(double ms, double rate)
{
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(ms * 0.001 * rate));
}
} // namespace

void CPCMMixer::InitRecordingState()
{
    if (mRecordingList == nullptr)
        mRecordingList = new RecordingList;
    if (mMidiRecordingList == nullptr)
        mMidiRecordingList = new RecordingList;
    mRecordingSetup[0] = mSetup;
    mRecordingSetup[1] = mSetup;
}

void CPCMMixer::FreeRecordingState()
{
    Lock();
    RecordWriteThread* thread = mRecordWriteThread;
    mRecordWriteThread = nullptr;
    for (std::uint32_t*& counters : mDeviceCounters)
    {
        delete[] counters;
        counters = nullptr;
    }
    mDeviceCounterCount = 0;
    for (int i = 0; i < mInputMeters.NumNodes(); ++i)
        if (auto* record = static_cast<_AudioInputMetering*>(mInputMeters.Index(i)))
        {
            delete record->meter;
            delete record;
        }
    mInputMeters.RemoveAll();
    if (mRecordingInputs)
        CPCMMixer::CloseRecordingInputs();
    Unlock();
    delete thread; // ends its worker first
    delete mRecordingList;
    mRecordingList = nullptr;
    delete mMidiRecordingList;
    mMidiRecordingList = nullptr;
}

// --- Queues -----------------------------------------------------------------------------------

int CPCMMixer::InitRecording(_tInitMixer* setup)
{
    if (setup)
    {
        mRecordingSetup[0] = *setup;
        mRecordingSetup[1] = *setup;
    }
    return 1;
}

int CPCMMixer::Record(CPCMSound* sound, WAVEFORMATEX* format, int deviceCount)
{
    Lock();
    if (mRecording)
        EndRecording();
    mRecordingList->AddRecordingEvent(sound, static_cast<int>(mRecordingSetup[0].device), ArmedSourceInputDevice, 2);
    const int result = StartQueueRecording(format, deviceCount, false, true);
    Unlock();
    return result;
}

int CPCMMixer::RecordQueue(CPCMSound* sound, WAVEFORMATEX*, int device, int sourceType, int channels,
                           bool endRunning)
{
    Lock();
    if (endRunning && mRecording)
        EndRecording();
    if (device == -2)
        device = static_cast<int>(mRecordingSetup[0].device);
    mRecordingList->AddRecordingEvent(sound, device, sourceType, channels);
    Unlock();
    return 1;
}

int CPCMMixer::RecordMidiQueue(CMidiSound* sound, int device, int sourceType, int channel, bool endRunning)
{
    Lock();
    if (endRunning && mRecording)
        EndRecording();
    mMidiRecordingList->AddRecordingEvent(sound, device, sourceType, channel);
    Unlock();
    return 1;
}

// The input threads read the queues under the engine lock: swaps take it too.
int CPCMMixer::SwapRecordQueueEntry(CAudioAtom* oldSound, CAudioAtom* newSound)
{
    Lock();
    const bool found = mRecordingList->SwapSound(oldSound, newSound);
    Unlock();
    return found ? 1 : 0;
}

int CPCMMixer::SwapRecordMidiQueueEntry(CAudioAtom* oldSound, CAudioAtom* newSound)
{
    Lock();
    const bool found = mMidiRecordingList->SwapSound(oldSound, newSound);
    Unlock();
    return found ? 1 : 0;
}

void CPCMMixer::CancelRecordingQueue()
{
    Lock();
    mRecordingList->ClearRecordingList();
    mMidiRecordingList->ClearRecordingList();
    mRecording = 0;
    mRecordingAudio = 0;
    mSyncRecording = false;
    Unlock();
}

CPCMSound* CPCMMixer::GetRecordingSound(int index)
{
    RecordingEntry* entry = mRecordingList->GetRecordingEvent(index);
    return entry ? dynamic_cast<CPCMSound*>(entry->sound) : nullptr;
}

// --- Counters -------------------------------------------------------------------------------------

bool CPCMMixer::GetDeviceRecordingCounters(int device, std::uint32_t& leadIn, std::uint32_t& length,
                                           std::uint32_t& leadOut) const
{
    if (device < 0 || device >= mDeviceCounterCount || mDeviceCounters[0] == nullptr)
        return false;
    leadIn = mDeviceCounters[0][device];
    length = mDeviceCounters[1][device];
    leadOut = mDeviceCounters[2][device];
    return true;
}

void CPCMMixer::SetDeviceRecordingCounters(int device, std::uint32_t leadIn, std::uint32_t length,
                                           std::uint32_t leadOut)
{
    if (device < 0 || device >= mDeviceCounterCount || mDeviceCounters[0] == nullptr)
        return;
    mDeviceCounters[0][device] = leadIn;
    mDeviceCounters[1][device] = length;
    mDeviceCounters[2][device] = leadOut;
}

void CPCMMixer::GetMIDIRecordingCounters(std::uint32_t& leadIn, std::uint32_t& length, std::uint32_t& leadOut) const
{
    leadIn = mMidiRecordingLeadIn;
    length = mMidiRecordingSamplesRemaining;
    leadOut = mMidiRecordingLeadOut;
}

void CPCMMixer::SetMIDIRecordingCounters(std::uint32_t leadIn, std::uint32_t length, std::uint32_t leadOut)
{
    mMidiRecordingLeadIn = leadIn;
    mMidiRecordingSamplesRemaining = length;
    mMidiRecordingLeadOut = leadOut;
}

void CPCMMixer::InitLeadInRecordingLengthSamples(int device, int sampleRate, bool addLeadIn)
{
    const double rate = sampleRate;
    const std::uint32_t leadIn = FramesOf(mRecordingDelay + (addLeadIn ? mLeadInTime : 0.0), rate);
    const std::uint32_t length = mRecordingLength < 0.0 ? 0xFFFFFFFFu : FramesOf(mRecordingLength, rate);
    SetDeviceRecordingCounters(device, leadIn, length, FramesOf(mRecordingLeadOut, rate));
}

void CPCMMixer::InitMIDILeadInRecordingLengthSamples(bool addLeadIn)
{
    const double rate = mSetup.format.nSamplesPerSec;
    mMidiRecordingLeadIn = FramesOf(mRecordingDelay + (addLeadIn ? mLeadInTime : 0.0), rate);
    mMidiRecordingSamplesRemaining = mRecordingLength < 0.0 ? 0xFFFFFFFFu : FramesOf(mRecordingLength, rate);
    mMidiRecordingLeadOut = FramesOf(mRecordingLeadOut, rate);
}

void CPCMMixer::InitRecordableSourceLeadInRecordingLengthSamples(bool addLeadIn, int effectID)
{
    const double rate = mSetup.format.nSamplesPerSec;
    const std::uint32_t leadIn = FramesOf(mRecordingDelay + (addLeadIn ? mLeadInTime : 0.0), rate);
    const std::uint32_t length = mRecordingLength < 0.0 ? 0xFFFFFFFFu : FramesOf(mRecordingLength, rate);
    const std::uint32_t leadOut = FramesOf(mRecordingLeadOut, rate);
    Lock();
    for (int i = 0; i < mArmedRecordableSources.NumNodes(); ++i)
    {
        auto* source = static_cast<CRecordableSource*>(mArmedRecordableSources.Index(i));
        if (source == nullptr || (effectID >= 0 && source->GetRecordableSourceDeviceID() != effectID))
            continue;
        source->SetAudioRecordingCounters(leadIn, length, leadOut);
        source->SetMidiRecordingCounters(leadIn, length, leadOut);
    }
    Unlock();
}

// --- Arming ---------------------------------------------------------------------------------------

bool CPCMMixer::ArmTrack(int trackNumber, int device, int channels)
{
    CPCMTrack* track = GetTrack(trackNumber);
    if (track == nullptr)
        return false;
    if (CTrackAudioBuffer* buffer = track->GetTrackBuffer())
        buffer->SetLiveReset();
    Lock();
    track->SetArmed(1, device, channels);
    track->SetInputSourceType(ArmedSourceInputDevice);
    Unlock();
    LogFmtA("CPCMMixer::ArmTrack ID: %d device=%d, channels=%d (if 2, that means stereo)",
            static_cast<int>(track->GetTrackID()), device, channels);
    CheckIfMonitoring();
    return true;
}

bool CPCMMixer::SetTrackUpForRecordingEffect(CPCMTrack* track, CAudioEffectV3* effect, int channels)
{
    if (track == nullptr || effect == nullptr)
        return false;
    if (CTrackAudioBuffer* buffer = track->GetTrackBuffer())
        buffer->SetLiveReset();
    Lock();
    track->SetArmed(1, effect->ID(), channels);
    track->SetInputSourceType(ArmedSourceEffect);
    Unlock();
    auto* source = static_cast<CRecordableSource*>(effect);
    source->ArmRecordableSource(track);
    if (!track->IsAudioTrack())
    {
        Lock();
        track->SetMidiInputStream(source->GetMidiStream(track));
        Unlock();
    }
    CheckIfMonitoring();
    return true;
}

bool CPCMMixer::DisarmTrack(int trackNumber)
{
    CPCMTrack* track = GetTrack(trackNumber);
    if (track == nullptr)
        return false;
    if (track->IsArmed() && track->GetInputSourceType() == ArmedSourceEffect)
    {
        EffectsFactory* factory = EffectsFactory::GetInstance();
        CAudioEffect* effect = factory ? factory->FindByID(track->GetInputDevice()) : nullptr;
        if (auto* source = dynamic_cast<CRecordableSource*>(effect))
        {
            Lock();
            if (!track->IsAudioTrack())
                track->SetMidiInputStream(nullptr);
            source->DisarmRecordableSource(track);
            Unlock();
        }
    }
    Lock();
    track->SetArmed(0, track->GetInputDevice(), track->GetInputChannels());
    Unlock();
    CheckIfMonitoring();
    LogFmtA("CPCMMixer::DisarmTrack ID:%d", static_cast<int>(track->GetTrackID()));
    return true;
}

bool CPCMMixer::IsTrackArmed(int trackNumber, int* device, int* channels)
{
    CPCMTrack* track = GetTrack(trackNumber);
    if (track == nullptr)
        return false;
    if (device)
        *device = track->GetInputDevice();
    if (channels)
        *channels = track->GetInputChannels();
    return track->IsArmed() != 0;
}

bool CPCMMixer::IsEffectSetToRecordOnAnyTrack(CAudioEffectV3* effect)
{
    if (effect == nullptr)
        return false;
    Lock();
    std::vector<CPCMTrack*> tracks;
    trackgraph::CollectAllTracks(this, tracks);
    bool found = false;
    for (CPCMTrack* track : tracks)
        if (track->GetTrackBuffer() && track->IsArmed() && track->GetInputSourceType() == ArmedSourceEffect &&
            track->GetInputDevice() == effect->ID())
        {
            found = true;
            break;
        }
    Unlock();
    return found;
}

CMyArrayList CPCMMixer::GetEffectListForRecording(CPCMTrack* exclude)
{
    CMyArrayList list(10);
    auto addChain = [&list](CEffectChain* chain) {
        if (chain == nullptr)
            return;
        for (int i = 0; i < chain->NumEffects(); ++i)
            if (CAudioEffect* effect = chain->GetEffect(i))
                list.AppendToTail(effect, 0);
    };
    Lock();
    for (int i = 0; i < mTracks.NumNodes(); ++i)
    {
        auto* track = static_cast<CPCMTrack*>(mTracks.Index(i));
        if (track == nullptr || track == exclude || track->GetTrackBuffer() == nullptr)
            continue;
        addChain(track->GetTrackBuffer()->GetEffectsChain());
        if (auto* midi = dynamic_cast<CMidiTrackAudioBuffer*>(track->GetTrackBuffer()))
        {
            addChain(midi->GetInstrumentChain());
            addChain(midi->GetInstrumentEffectsChain());
        }
    }
    for (CMyArrayList* others : {&mSubmixTracks, &mFXSends, &mOutputBusses, &mReWireTracks})
        for (int i = 0; i < others->NumNodes(); ++i)
        {
            auto* track = static_cast<CPCMTrack*>(others->Index(i));
            if (track && track != exclude && track->GetTrackBuffer())
                addChain(track->GetTrackBuffer()->GetEffectsChain());
        }
    if (mOutputTrack && mOutputTrack != exclude && mOutputTrack->GetTrackBuffer())
        addChain(mOutputTrack->GetTrackBuffer()->GetEffectsChain());
    Unlock();
    return list;
}

// --- Opening the inputs ---------------------------------------------------------------------------

bool CPCMMixer::EnsureInputTable()
{
    if (!mInputTableExists)
    {
        const int count = std::max(RecordingInputCount(), 0);
        mInputOpen.assign(static_cast<size_t>(count), 0);
        mInputTableExists = true;
    }
    return true;
}

bool CPCMMixer::OpenArmedTracks(WAVEFORMATEX* format, int bufferCount, unsigned bufferSize)
{
    Lock();
    const bool asio = mDriverType == kMixerDriverASIO;
    if (asio)
    {
        if (mPlaying)
            SetAsioSampleOffset(
                std::max<std::int64_t>(0, GetAsioSampleOffset() + GetAsioStartPosition() - ASIOHost::GetSamplePosition()));
        if (mAsioOpen)
        {
            Unlock();
            try
            {
                RestartAsioForRecording();
            }
            catch (...)
            {
                Log("Error!! Exception in AsioMixingClose()/AsioMixingOpen()");
            }
            Lock();
        }
    }
    else if (mInputTableExists)
    {
        ResetRecordingDevices();
        if (!mPlaying)
            SendNotification(recnotify::kStopped, nullptr);
    }

    bool needed = mMonitoringAllInputs;
    for (int i = 0; i < mTracks.NumNodes() && !needed; ++i)
        if (auto* track = static_cast<CPCMTrack*>(mTracks.Index(i)); track && !track->IsMidiTrack())
            needed = track->IsMonitoring() || track->IsPrimed() || track->IsArmed();
    if (!needed)
    {
        mArmed = 0;
        Unlock();
        return false;
    }
    if (asio)
    {
        mArmed = 1;
        Unlock();
        return true;
    }

    EnsureInputTable();
    std::vector<int> opened;
    const bool waveRT = mDriverType == kMixerDriverWaveRT;
    for (int i = 0; i < mTracks.NumNodes(); ++i)
    {
        auto* track = static_cast<CPCMTrack*>(mTracks.Index(i));
        if (track == nullptr || track->IsMidiTrack())
            continue;
        const bool armedOrMonitoring = track->IsArmed() || track->IsMonitoring();
        if (!armedOrMonitoring && !track->IsPrimed())
            continue;
        int device = track->GetInputDevice();
        if (device == -1)
        {
            device = 0;
            track->SetArmed(track->IsArmed(), 0, track->GetInputChannels());
        }
        if (armedOrMonitoring && track->GetInputSourceType() == ArmedSourceEffect)
        {
            mArmed = 1;
            opened.push_back(device);
            continue;
        }
        if (track->GetInputSourceType() != ArmedSourceInputDevice || device < 0 ||
            device >= static_cast<int>(mInputOpen.size()) || mInputOpen[static_cast<size_t>(device)])
            continue;
        if (!waveRT && !armedOrMonitoring)
            continue;
        if (OpenWaveDeviceForInput(device, format, bufferCount, bufferSize))
        {
            mArmed = 1;
            opened.push_back(device);
        }
    }
    if (mMonitoringAllInputs)
    {
        mArmed = 1;
        for (int i = 0; i < mInputMeters.NumNodes(); ++i)
        {
            auto* record = static_cast<_AudioInputMetering*>(mInputMeters.Index(i));
            if (record == nullptr || record->armedTrack ||
                std::find(opened.begin(), opened.end(), record->device) != opened.end())
                continue;
            if (record->device >= 0 && record->device < static_cast<int>(mInputOpen.size()) &&
                !mInputOpen[static_cast<size_t>(record->device)] &&
                OpenWaveDeviceForInput(record->device, format, bufferCount, bufferSize))
                opened.push_back(record->device);
        }
    }
    const bool armed = mArmed != 0;
    Unlock();
    ASIOHost::SetLogOnce(false);
    return armed;
}

void CPCMMixer::CloseArmedTracks()
{
    ResetRecordingDevices();
    mArmed = 0;
}

bool CPCMMixer::OpenWaveDeviceForInput(int device, WAVEFORMATEX* format, int bufferCount, unsigned bufferSize)
{
    if (format == nullptr || device < 0)
        return false;
    EnsureInputTable();
    if (device >= static_cast<int>(mInputOpen.size()))
        return false;
    if (mDriverType == kMixerDriverWaveRT)
    {
        LogFmtA("Opening WaveRT In device %i", device);
        if (mInputOpen[static_cast<size_t>(device)])
        {
            LogFmtA("Error: WaveRT In device %i already open.", device);
            return false;
        }
        WAVEFORMATEX desired = waverec::RequestedFormat(mSetup.format);
        LogFmtA("WAVERT: Desired format is %i sample rate, %i bit depth, %i channels, exclusive mode %i",
                static_cast<int>(desired.nSamplesPerSec), static_cast<int>(desired.wBitsPerSample),
                static_cast<int>(desired.nChannels), 0);
        if (!OpenRecordingInput(device, &desired, 0, 0, true))
            return false;
        mInputOpen[static_cast<size_t>(device)] = 1;
        return true;
    }
    if (mDriverType != kMixerDriverMME)
        return false;
    ExtensibleFormat copy = InputFormatCopy(*format);
    LogFmtA("Opening Wave In: %i sample rate, %i bit rate", static_cast<int>(copy.format.nSamplesPerSec),
            static_cast<int>(copy.format.wBitsPerSample));
    if (mInputOpen[static_cast<size_t>(device)])
    {
        LogFmtA("Error: Wave In device %i already open.", device);
        return false;
    }
    const bool ok = OpenRecordingInput(device, &copy.format, bufferCount ? bufferCount : static_cast<int>(mRecordingSetup[0].bufferCount),
                                       bufferCount ? bufferSize : mRecordingSetup[0].bufferSize, true);
    LogFmtA("WaveIn returned: %i", ok ? 0 : 1);
    if (!ok)
        return false;
    mRecordingSetup[1] = mRecordingSetup[0];
    if (bufferCount != 0)
    {
        mRecordingSetup[1].bufferCount = static_cast<DWORD>(bufferCount);
        mRecordingSetup[1].bufferSize = bufferSize;
    }
    if (mRecordingSetup[1].format.nBlockAlign > 0)
        mRecordingSetup[1].bufferSize -= mRecordingSetup[1].bufferSize % mRecordingSetup[1].format.nBlockAlign;
    mRecordingSetup[1].format = *format;
    mInputOpen[static_cast<size_t>(device)] = 1;
    return true;
}

void CPCMMixer::ResetRecordingDevices()
{
    if (mDriverType == kMixerDriverASIO)
    {
        mRecording = 0;
        mRecordingAudio = 0;
        return;
    }
    if (!mInputTableExists)
        return;
    Lock();
    CloseRecordingInputs();
    mRecording = 0;
    mRecordingAudio = 0;
    mPrimedState = 0;
    mInputOpen.clear();
    mInputTableExists = false;
    Unlock();
}

// --- Starting -------------------------------------------------------------------------------------

int CPCMMixer::StartQueueRecording(WAVEFORMATEX* format, int deviceCount, bool startEvenIfEmpty, bool addLeadIn)
{
    Lock();
    Log("StartQRecording::Enter");
    if (mRecording && mRecordingAudio)
        EndRecording();
    mFailedRecordings.clear();
    int result = 0;
    if (mRecordingList->NumRecordingEvents() > 0)
    {
        // Room for every queued device, even when the caller counted fewer.
        int counterCount = std::max(deviceCount, 1);
        for (int i = 0; i < mRecordingList->NumRecordingEvents(); ++i)
            if (RecordingEntry* entry = mRecordingList->GetRecordingEvent(i);
                entry && entry->sourceType == ArmedSourceInputDevice && entry->recordingDevice < 4096)
                counterCount = std::max(counterCount, entry->recordingDevice + 1);
        for (std::uint32_t*& counters : mDeviceCounters)
        {
            delete[] counters;
            counters = new std::uint32_t[static_cast<size_t>(counterCount)]();
        }
        mDeviceCounterCount = counterCount;
        SetMIDIRecordingCounters(0, 0, 0);
        if (mDriverType == kMixerDriverWaveRT)
            result = StartWaveRTRecording(addLeadIn);
        else if (mDriverType == kMixerDriverASIO)
        {
            if (HasAsioDriverList())
            {
                if (mSyncRecording)
                    mPrimedState = 1;
                else
                    mRecording = 1;
                for (int d = 0; d < deviceCount; ++d)
                    InitLeadInRecordingLengthSamples(d, static_cast<int>(mSetup.format.nSamplesPerSec), addLeadIn);
                result = 1;
            }
        }
        else
            result = StartWaveRecording(format, static_cast<int>(mRecordingSetup[0].bufferCount),
                                        mRecordingSetup[0].bufferSize, addLeadIn);
        if (result)
            mRecordingAudio = 1;
    }
    const bool audioStarted = mRecordingAudio != 0;
    if (mMidiRecordingList->NumRecordingEvents() > 0)
    {
        InitMIDILeadInRecordingLengthSamples(addLeadIn);
        if (result == 0)
        {
            mPrimedState = 1;
            result = 1;
        }
    }
    if (mArmedRecordableSources.NumNodes() > 0)
    {
        InitRecordableSourceLeadInRecordingLengthSamples(addLeadIn, -1);
        mStartNotification = true;
        if (result == 0)
        {
            mPrimedState = 1;
            result = 1;
        }
    }
    else if (result)
        mStartNotification = true;
    else if (startEvenIfEmpty)
    {
        mPrimedState = 1;
        mStartNotification = true;
        result = 1;
    }
    else
    {
        mRecordingList->ClearRecordingList();
        mMidiRecordingList->ClearRecordingList();
    }
    // Takes of recordable sources are written on the thread too, never on the audio thread.
    bool effectEntries = false;
    for (int i = 0; i < mRecordingList->NumRecordingEvents() && !effectEntries; ++i)
        if (RecordingEntry* entry = mRecordingList->GetRecordingEvent(i))
            effectEntries = entry->sourceType == ArmedSourceEffect && entry->sound != nullptr;
    if ((audioStarted || effectEntries) && mRecordWriteThread == nullptr)
        mRecordWriteThread = new RecordWriteThread;
    Unlock();
    Log("StartQRecording::Exit");
    return result;
}

int CPCMMixer::StartWaveRecording(WAVEFORMATEX* format, int bufferCount, unsigned bufferSize, bool addLeadIn)
{
    if (format == nullptr)
        return 0;
    Lock();
    Log("StartWaveRecording() entered.");
    if (mInputTableExists)
        ResetRecordingDevices();
    ExtensibleFormat copy = InputFormatCopy(*format);
    EnsureInputTable();
    if (mRecordingList->NumRecordingEvents() == 0)
        mRecordingList->AddRecordingEvent(nullptr, static_cast<int>(mRecordingSetup[0].device),
                                          ArmedSourceInputDevice, format->nChannels);
    // Every device must open: a take that silently misses a track is worse than a refused start.
    bool allOpened = true;
    bool handledAny = false;
    for (int i = 0; i < mRecordingList->NumRecordingEvents(); ++i)
    {
        RecordingEntry* entry = mRecordingList->GetRecordingEvent(i);
        if (entry == nullptr || entry->sourceType != ArmedSourceInputDevice)
            continue;
        if (entry->recordingDevice == -1)
            entry->recordingDevice = 0;
        handledAny = true;
        const int device = entry->recordingDevice;
        if (device < 0 || device >= static_cast<int>(mInputOpen.size()) || mInputOpen[static_cast<size_t>(device)])
        {
            LogFmtA("Recording Device %i already open for another track.", device);
            continue;
        }
        LogFmtA("Opening Wave In: %i sample rate, %i bit rate", static_cast<int>(copy.format.nSamplesPerSec),
                static_cast<int>(copy.format.wBitsPerSample));
        bool ok = OpenRecordingInput(device, &copy.format, bufferCount, bufferSize, false);
        LogFmtA("WaveIn returned: %i", ok ? 0 : 1);
        if (!ok && copy.format.wFormatTag == WAVE_FORMAT_EXTENSIBLE)
        {
            ok = OpenRecordingInput(device, format, bufferCount, bufferSize, false);
            LogFmtA("Attempt #2: WaveIn returned: %i", ok ? 0 : 1);
        }
        if (!ok)
        {
            allOpened = false;
            continue;
        }
        mRecordingSetup[1] = mRecordingSetup[0];
        if (bufferCount != 0)
        {
            mRecordingSetup[1].bufferCount = static_cast<DWORD>(bufferCount);
            mRecordingSetup[1].bufferSize = bufferSize;
        }
        mRecordingSetup[1].format = *format;
        mInputOpen[static_cast<size_t>(device)] = 1;
        InitLeadInRecordingLengthSamples(device, static_cast<int>(format->nSamplesPerSec), addLeadIn);
    }
    int result = allOpened && handledAny ? 1 : 0;
    if (!allOpened)
    {
        Log("StartWaveRecording() - an input device could not be opened; the recording does not start.");
        ResetRecordingDevices();
    }
    else if (mSyncRecording)
    {
        if (std::any_of(mInputOpen.begin(), mInputOpen.end(), [](char open) { return open != 0; }))
            mPrimedState = 1;
    }
    else if (!StartOpenRecordingInputs(false, "No synchronized recording requested.  Starting wave in."))
        result = 0;
    Unlock();
    Log("StartWaveRecording() leaving.");
    return result;
}

int CPCMMixer::StartWaveRTRecording(bool addLeadIn)
{
    Lock();
    Log("StartWaveRTRecording() entered.");
    EnsureInputTable();
    if (mRecordingList->NumRecordingEvents() == 0)
        mRecordingList->AddRecordingEvent(nullptr, static_cast<int>(mRecordingSetup[0].device),
                                          ArmedSourceInputDevice, 2);
    const int maxDevices = static_cast<int>(mInputOpen.size());
    bool allOpened = true;
    bool handledAny = false;
    for (int i = 0; i < mRecordingList->NumRecordingEvents(); ++i)
    {
        RecordingEntry* entry = mRecordingList->GetRecordingEvent(i);
        if (entry == nullptr || entry->sourceType != ArmedSourceInputDevice)
            continue;
        if (entry->recordingDevice == -1)
            entry->recordingDevice = 0;
        handledAny = true;
        const int device = entry->recordingDevice;
        if (device < 0 || device >= maxDevices)
        {
            LogFmtA("Recording Device %i out of range. Max devices=%d", device, maxDevices);
            continue;
        }
        WAVEFORMATEX actual{};
        if (mInputOpen[static_cast<size_t>(device)])
        {
            LogFmtA("Recording Device %i already open for another track. Max devices=%d "
                    "mWaveRTInputArray[thisRecordingEntry->recordingDevice] = %x",
                    device, maxDevices, device);
            if (GetRecordingInputFormat(device, &actual))
                InitLeadInRecordingLengthSamples(device, static_cast<int>(actual.nSamplesPerSec), addLeadIn);
            PauseRecordingInput(device);
            continue;
        }
        WAVEFORMATEX desired = waverec::RequestedFormat(mSetup.format);
        LogFmtA("Opening WaveRT In device %i", device);
        if (!OpenRecordingInput(device, &desired, 0, 0, false))
        {
            allOpened = false;
            continue;
        }
        mInputOpen[static_cast<size_t>(device)] = 1;
        if (!GetRecordingInputFormat(device, &actual))
            actual = desired;
        InitLeadInRecordingLengthSamples(device, static_cast<int>(actual.nSamplesPerSec), addLeadIn);
    }
    int result = allOpened && handledAny ? 1 : 0;
    if (!allOpened)
    {
        Log("StartWaveRTRecording() - an input device could not be opened; the recording does not start.");
        ResetRecordingDevices();
    }
    else if (mSyncRecording)
    {
        if (std::any_of(mInputOpen.begin(), mInputOpen.end(), [](char open) { return open != 0; }))
            mPrimedState = 1;
    }
    else if (!StartOpenRecordingInputs(true, "No synchronized recording requested.  Starting WaveRT input."))
        result = 0;
    Unlock();
    Log("StartWaveRTRecording() leaving.");
    return result;
}

int CPCMMixer::UpdateQueueRecording(WAVEFORMATEX* format)
{
    Log("UpdateQueueRecording::Enter");
    if (!mRecording)
        return 0;
    Lock();
    if (mRecordingList->NumRecordingEvents() > 0)
    {
        if (mDriverType == kMixerDriverWaveRT)
            StartWaveRTRecording(false);
        else if (mDriverType == kMixerDriverMME)
            StartWaveRecording(format, static_cast<int>(mRecordingSetup[0].bufferCount),
                               mRecordingSetup[0].bufferSize, false);
    }
    if (mMidiRecordingList->NumRecordingEvents() > 0 && mMidiRecordingSamplesRemaining == 0)
        InitMIDILeadInRecordingLengthSamples(false);
    Unlock();
    Log("UpdateQueueRecording::Exit");
    return 1;
}

void CPCMMixer::ContinueRecording()
{
    Lock();
    if (mInputTableExists && mDriverType == kMixerDriverMME)
        CollectRecordingInputs();
    Unlock();
}

void CPCMMixer::ProcessIncomingAudio(bufferType*)
{
}

// --- Ending ---------------------------------------------------------------------------------------

void CPCMMixer::EndRecordingLocked(int notificationData, bool stoppedNotification)
{
    if (stoppedNotification && !mPlaying)
        SendNotification(recnotify::kStopped, nullptr);
    SendNotification(recnotify::kRecordingEnded, NotificationValue(notificationData));
    mRecordingList->ClearRecordingList();
    mMidiRecordingList->ClearRecordingList();
    for (std::uint32_t*& counters : mDeviceCounters)
    {
        delete[] counters;
        counters = nullptr;
    }
    mDeviceCounterCount = 0;
    mRecording = 0;
    mRecordingAudio = 0;
    mSyncRecording = false;
}

void CPCMMixer::FinishRecordWriteThread(RecordWriteThread* thread)
{
    if (thread == nullptr)
        return;
    thread->CloseWriteEvents();
    const std::vector<const void*> failed = thread->GetFailedContexts();
    if (!failed.empty())
        LogFmtA("EndRecording: %d recorded blocks could not be written; %d takes are incomplete",
                thread->GetFailedWriteCount(), static_cast<int>(failed.size()));
    delete thread;
    Lock();
    mFailedRecordings.insert(mFailedRecordings.end(), failed.begin(), failed.end());
    Unlock();
}

void CPCMMixer::EndRecording()
{
    Log("EndRecording entered.");
    Lock();
    EndRecordingLocked(0, true);
    RecordWriteThread* thread = mRecordWriteThread;
    mRecordWriteThread = nullptr;
    Unlock();
    // After the lock, so that the pending writes can complete.
    FinishRecordWriteThread(thread);
    Log("EndRecording leaving.");
}

int CPCMMixer::EndSingleRecording(CAudioAtom* sound, bool endAllWhenEmpty)
{
    Lock();
    int index = mRecordingList->FindRecordingEventIndex(sound);
    RecordingList* list = mRecordingList;
    if (index < 0)
    {
        index = mMidiRecordingList->FindRecordingEventIndex(sound);
        list = mMidiRecordingList;
    }
    if (index < 0)
    {
        Unlock();
        return 0;
    }
    list->RemoveRecordingEvent(index);
    RecordWriteThread* thread = nullptr;
    if (endAllWhenEmpty && mRecordingList->NumRecordingEvents() == 0 && mMidiRecordingList->NumRecordingEvents() == 0)
    {
        EndRecordingLocked(1, false);
        thread = mRecordWriteThread;
        mRecordWriteThread = nullptr;
    }
    Unlock();
    FinishRecordWriteThread(thread);
    return 1;
}

bool CPCMMixer::RecordingWriteFailed(CAudioAtom* sound)
{
    Lock();
    bool failed = std::find(mFailedRecordings.begin(), mFailedRecordings.end(), sound) != mFailedRecordings.end();
    if (!failed && mRecordWriteThread)
        failed = mRecordWriteThread->HasWriteFailed(sound);
    Unlock();
    return failed;
}

