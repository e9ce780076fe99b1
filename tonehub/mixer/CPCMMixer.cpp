#include "tonehub/mixer/CPCMMixer.h"

#include "TrackGraph.h"
#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffectV2.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/midi/CMidiTrackAudioBuffer.h"
#include "tonehub/midi/MidiTrackReader.h"
#include "tonehub/mixer/AudioBufferPool.h"
#include "tonehub/mixer/AudioTrackReader.h"
#include "tonehub/mixer/CAudioBuffer.h"
#include "tonehub/mixer/CAutomation.h"
#include "tonehub/mixer/CAuxTrackAudioBuffer.h"
#include "tonehub/mixer/CClipAudioBuffer.h"
#include "tonehub/mixer/COutputAudioBuffer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"
#include "tonehub/mixer/FXSend.h"
#include "tonehub/mixer/ElastiquePool.h"
#include "tonehub/mixer/SoundEngine.h"
#include "tonehub/sounds/CAudioAtom.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/tempo/CTrackEnvelope.h"
#include "tonehub/tempo/TempoEnvelope.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

CMyList CPCMMixer::mMidiMixingLists[64];

namespace
{
std::atomic<int> gBuildNumber{0};

bool sameInterfaceGuid(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
} // namespace

CPCMMixer::CPCMMixer(_tInitMixer* setup, bool singleProcessor)
    : mTimeToMix(this, 2), mTracks(10), mSubmixTracks(10), mInstrumentOutputTracks(10), mReWireTracks(10),
      mFXSends(10), mOutputBusses(10), mInputMeters(10)
{
    mSetup = setup ? *setup : _tInitMixer{};
    mOutputSetup = mSetup;
    mTempoAutomation = new TempoEnvelope(&mTempoMap);
    SetCurrentMixer(this);
    if (GetClipAudioBufferFactory() == nullptr)
        SetClipAudioBufferFactory(&CClipAudioBuffer::Create);
    if (setup != nullptr)
        InitPlayback(setup);
    InitRecordingState();

    auto* preview = new CPCMTrack;
    preview->SetTrackNumber(-1);
    preview->SetTrackBuffer(new CTrackAudioBuffer(2000, kBufferSizeMilliseconds));
    preview->SetDestination(nullptr, false);
    mPreviewTrack = preview;

    if (singleProcessor)
        mProcessorCount = 1;
    else
        mProcessorCount = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    LogFmtA("Number of logical processors: %i", mProcessorCount);
    if (mProcessorCount > 1)
    {
        mProcessorCount = std::min(mProcessorCount, 64);
        CreateMixingPools(mProcessorCount);
    }
    LogFmtA("SSE optimizations available? %s", SoundEngineHasSSE() ? "Yes" : "No");
    AddObserver(&GetGraphBufferPool());
    mPlaybackSoundSource = static_cast<TSoundSource>(2);
    // Without a running engine the pool prepares itself on first use.
    if (CClipAudioBuffer::mCopulaPool != nullptr && IsSoundEngineRunning())
        CClipAudioBuffer::mCopulaPool->Prepare();
}

CPCMMixer::~CPCMMixer()
{
    Lock();
    // The mixing thread leaves this mixer alone from here on.
    if (GetCurrentMixer() == this)
        SetCurrentMixer(nullptr);
    ShutDownDevices();
    Unlock();
    FreeRecordingState();
    DestroyMixingPools();
    // Tracks go before the buffer pools and the tempo map they use.
    Lock();
    for (CPCMSound** sound : {&mMetronomeAccent, &mMetronomeNormal})
        if (*sound != nullptr)
        {
            auto* atom = static_cast<CAudioAtom*>(*sound);
            *sound = nullptr;
            DeleteAtom(&atom);
        }
    // Sounds still playing give back the references the mixer took.
    if (mPlayedAtom != nullptr)
        StopAtom(mPlayedAtom, 1);
    CleanUpPlayingSounds(1);
    for (CMyArrayList* list : {&mTracks, &mSubmixTracks, &mReWireTracks, &mFXSends, &mOutputBusses,
                               &mInstrumentOutputTracks})
        while (list->NumNodes() > 0)
        {
            auto* track = static_cast<CPCMTrack*>(list->Index(0));
            list->RemoveByIndex(0);
            if (track)
                track->Destroy();
        }
    if (mPreviewTrack)
    {
        CPCMTrack* preview = mPreviewTrack;
        mPreviewTrack = nullptr;
        preview->Destroy();
    }
    if (mOutputTrack)
    {
        CPCMTrack* output = mOutputTrack;
        mOutputTrack = nullptr;
        mOutputAudioBuffer = nullptr;
        output->Destroy();
    }
    delete mDeviceBuffer;
    mDeviceBuffer = nullptr;
    Unlock();
    std::free(mSilence);
    // Kept between passes when ASIO was never stopped through AsioMixingStop.
    std::free(mAsioScratch);
    mAsioScratch = nullptr;
    delete mTempoAutomation;
    mTempoAutomation = nullptr;
    RemoveObserver(&GetGraphBufferPool());
    Lock();
    if (GetCurrentMixer() == this)
        SetCurrentMixer(nullptr);
    Unlock();
    // The effect modules are unloaded with the mixer.
    EffectsFactory::DestroyInstance();
}

int CPCMMixer::InitPlayback(_tInitMixer* setup)
{
    if (setup == nullptr)
        return 0;
    if (IsOpen() != 0)
        return 1;
    Log("CPCMMixer::InitPlayback() - enter");
    if (setup->bufferSize >= 100001)
    {
        LogFmtA("CPCMMixer::InitPlayback Buffer size too big @ %d bytes", static_cast<int>(setup->bufferSize));
        return 0;
    }
    if (setup->bufferSize <= 15)
    {
        LogFmtA("CPCMMixer::InitPlayback Buffer size too small @ %d bytes", static_cast<int>(setup->bufferSize));
        return 0;
    }
    if (setup->bufferCount >= 501)
    {
        LogFmtA("CPCMMixer::InitPlayback Num buffers too big @ %d", static_cast<int>(setup->bufferCount));
        return 0;
    }
    if (setup->bufferCount == 0)
    {
        LogFmtA("CPCMMixer::InitPlayback Num buffers too small @ %d", static_cast<int>(setup->bufferCount));
        return 0;
    }
    mSetup = *setup;
    mOutputSetup = *setup;
    WAVEFORMATEX& f = mSetup.format;
    if (f.nSamplesPerSec > 0 && f.nSamplesPerSec < 44100 && f.nBlockAlign > 0)
    {
        const DWORD outFrames = mOutputSetup.bufferSize / f.nBlockAlign;
        const auto frames = static_cast<DWORD>(44100.0 / f.nSamplesPerSec * outFrames);
        mSetup.bufferSize = f.nBlockAlign * frames;
        f.nSamplesPerSec = 44100;
        f.nAvgBytesPerSec = f.nBlockAlign * 44100u;
    }
    SetFormat(&mSetup.format);
    if (f.nAvgBytesPerSec > 0)
        mBufferDuration = mSetup.bufferSize * 1000.0 / f.nAvgBytesPerSec;
    LogFmtA("Audio buffer size = %d, Num buffers = %d", static_cast<int>(mSetup.bufferSize),
            static_cast<int>(mSetup.bufferCount));
    if (f.nBlockAlign > 0)
    {
        mSetup.bufferSize -= mSetup.bufferSize % f.nBlockAlign;
        mFramesPerBuffer = static_cast<int>(mSetup.bufferSize / f.nBlockAlign);
    }
    Lock();
    if (mOutputTrack == nullptr)
    {
        auto* master = new CPCMTrack;
        master->SetIsOutputBus(true);
        mOutputAudioBuffer = new CAuxTrackAudioBuffer(2000, kBufferSizeMilliseconds, kAudioBufferOutputBus);
        master->SetTrackBuffer(mOutputAudioBuffer);
        mOutputTrack = master;
    }
    if (mDeviceBuffer == nullptr)
        mDeviceBuffer = new COutputAudioBuffer(2000, kBufferSizeMilliseconds);
    Unlock();
    Log("CPCMMixer::InitPlayback() - exit");
    return 1;
}

int CPCMMixer::SetFormat(WAVEFORMATEX* format)
{
    if (format == nullptr)
        return 0;
    if (format->nSamplesPerSec == 0)
    {
        LogFmtA("SetFormat: ERROR: Invalid Sample Rate: %d hz", static_cast<int>(format->nSamplesPerSec));
        return 0;
    }
    const WORD bits = format->wBitsPerSample;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32 && bits != 64)
    {
        LogFmtA("SetFormat: ERROR: Invalid Bit Depth: %d bits", bits);
        return 0;
    }
    if (format->nChannels != 1 && format->nChannels != 2)
    {
        LogFmtA("SetFormat: ERROR: Invalid Number of Channels: %d channels", format->nChannels);
        return 0;
    }
    Lock();
    mSetup.format = *format;
    SendNotification(kMixerFormatChanged, &mSetup.format);
    Unlock();
    LogFmtA("Sound Engine Format: %d hz, %d bits, %d channels", static_cast<int>(format->nSamplesPerSec), bits,
            format->nChannels);
    return 1;
}

int CPCMMixer::GetFramesPerBuffer() const
{
    const int frameBytes = mSetup.format.nBlockAlign;
    return frameBytes > 0 ? static_cast<int>(mSetup.bufferSize) / frameBytes : 0;
}

// --- Track graph -------------------------------------------------------------------------

CPCMTrack* CPCMMixer::TrackIn(const CMyArrayList& list, int index)
{
    return static_cast<CPCMTrack*>(list.Index(index));
}

CPCMTrack* CPCMMixer::GetTrack(int index)
{
    if (index == -1)
        return mPreviewTrack;
    return TrackIn(mTracks, index);
}

CPCMTrack* CPCMMixer::GetFXSend(int index) const
{
    return TrackIn(mFXSends, index);
}

CPCMTrack* CPCMMixer::GetSubMixTrack(int index) const
{
    return TrackIn(mSubmixTracks, index);
}

CPCMTrack* CPCMMixer::GetOutputBus(int index) const
{
    return TrackIn(mOutputBusses, index);
}

CPCMTrack* CPCMMixer::GetReWireTrack(int index) const
{
    return TrackIn(mReWireTracks, index);
}

CPCMTrack* CPCMMixer::GetInstrumentOutputTrack(int index) const
{
    return TrackIn(mInstrumentOutputTracks, index);
}

CPCMTrack* CPCMMixer::NewTrack(CAudioBufferType bufferType)
{
    auto* track = new CPCMTrack;
    if (bufferType == kAudioBufferTrack)
        track->SetTrackBuffer(new CTrackAudioBuffer(2000, kBufferSizeMilliseconds));
    else
        track->SetTrackBuffer(new CAuxTrackAudioBuffer(2000, kBufferSizeMilliseconds, bufferType));
    return track;
}

CPCMTrack* CPCMMixer::AddTrack()
{
    Lock();
    CPCMTrack* track = NewTrack(kAudioBufferTrack);
    mTracks.AppendToTail(track, 0);
    track->SyncTimeWithProject();
    ReNumberTracks();
    ReScanForSolo();
    Unlock();
    return track;
}

void CPCMMixer::AddTrack(CPCMTrack* track, int index)
{
    if (track == nullptr)
        return;
    Lock();
    if (index == -1 || index >= mTracks.NumNodes())
        mTracks.AppendToTail(track, 0);
    else
        mTracks.InsertToIndex(std::max(index, 0), track, 0);
    track->SyncTimeWithProject();
    ReNumberTracks();
    ReScanForSolo();
    Unlock();
}

CPCMTrack* CPCMMixer::AddMidiTrack()
{
    Lock();
    auto* track = new CPCMTrack;
    track->SetToMidiTrack();
    track->SetTrackBuffer(new CMidiTrackAudioBuffer(2000, kBufferSizeMilliseconds));
    track->SetMidiTrackReader(new MidiTrackReader(track));
    mTracks.AppendToTail(track, 0);
    track->SyncTimeWithProject();
    ReNumberTracks();
    ReScanForSolo();
    Unlock();
    return track;
}

CPCMTrack* CPCMMixer::AddFXSend()
{
    Lock();
    CPCMTrack* track = NewTrack(kAudioBufferAuxTrack);
    track->SetIsSendTrack(true);
    mFXSends.AppendToTail(track, 0);
    track->SyncTimeWithProject();
    ReNumberFXSends();
    Unlock();
    return track;
}

CPCMTrack* CPCMMixer::AddSubMixTrack()
{
    Lock();
    CPCMTrack* track = NewTrack(kAudioBufferAuxTrack);
    track->SetIsSubmixTrack(true);
    mSubmixTracks.AppendToTail(track, 0);
    track->SyncTimeWithProject();
    ReNumberTracks();
    // The new submix gets its number at once, not at the next deletion.
    ReNumberSubMixTracks();
    ReScanForSolo();
    Unlock();
    return track;
}

CPCMTrack* CPCMMixer::AddOutputBus()
{
    Lock();
    CPCMTrack* track = NewTrack(kAudioBufferOutputBus);
    track->SetIsOutputBus(true);
    mOutputBusses.AppendToTail(track, 0);
    track->SyncTimeWithProject();
    ReNumberOutputBusses();
    Unlock();
    return track;
}

CPCMTrack* CPCMMixer::GetTrackByID(std::uint32_t id)
{
    if (mOutputTrack && mOutputTrack->GetTrackID() == id)
        return mOutputTrack;
    if (mPreviewTrack && mPreviewTrack->GetTrackID() == id)
        return mPreviewTrack;
    for (CMyArrayList* list : {&mTracks, &mSubmixTracks, &mReWireTracks, &mFXSends, &mOutputBusses,
                               &mInstrumentOutputTracks})
        for (int i = 0; i < list->NumNodes(); ++i)
            if (auto* track = static_cast<CPCMTrack*>(list->FastIndex(i)); track && track->GetTrackID() == id)
                return track;
    return nullptr;
}

void CPCMMixer::ReNumber(CMyArrayList& list)
{
    for (int i = 0; i < list.NumNodes(); ++i)
        if (auto* track = static_cast<CPCMTrack*>(list.FastIndex(i)))
            track->SetTrackNumber(i);
}

void CPCMMixer::ReNumberTracks()
{
    mTrackLock.Lock();
    ReNumber(mTracks);
    mTrackLock.Unlock();
}

void CPCMMixer::ReNumberSubMixTracks()
{
    Lock();
    ReNumber(mSubmixTracks);
    Unlock();
}

void CPCMMixer::ReNumberFXSends()
{
    Lock();
    ReNumber(mFXSends);
    Unlock();
}

void CPCMMixer::ReNumberOutputBusses()
{
    Lock();
    ReNumber(mOutputBusses);
    Unlock();
}

void CPCMMixer::RemoveFromList(CMyArrayList& list, CPCMTrack* track)
{
    while (list.Remove(track, -1))
    {
    }
}

void CPCMMixer::DeleteTrack(CPCMTrack* track)
{
    if (track == nullptr)
        return;
    Lock();
    // No track keeps reading the MIDI of a track that goes, nor does it read another's.
    for (int i = 0; i < mTracks.NumNodes(); ++i)
        if (auto* other = static_cast<CPCMTrack*>(mTracks.FastIndex(i)); other && other->GetMidiInputTrack() == track)
            other->SetMidiInputTrack(nullptr);
    track->SetMidiInputTrack(nullptr);
    bool listed = false;
    for (CMyArrayList* list : {&mTracks, &mSubmixTracks, &mReWireTracks, &mFXSends, &mOutputBusses,
                               &mInstrumentOutputTracks})
        if (list->Member(track, -1))
        {
            listed = true;
            RemoveFromList(*list, track);
        }
    // Only the list entry holds the mixer's reference: a track that is not
    // listed (deleted twice, or never added) is not released again.
    if (listed)
        DecRefTrack(track);
    ReNumberTracks();
    ReNumberSubMixTracks();
    ReNumberFXSends();
    ReNumberOutputBusses();
    ReScanForSolo();
    Unlock();
}

void CPCMMixer::DecRefTrack(CPCMTrack* track)
{
    if (track)
        track->Destroy();
}

CPCMTrack* CPCMMixer::AddInstrumentOutputTrack(CPCMTrack* instrumentTrack)
{
    Lock();
    CPCMTrack* track = NewTrack(kAudioBufferAuxTrack);
    track->SetIsMidiOutputTrack(true);
    mInstrumentOutputTracks.AppendToTail(track, 0);
    if (instrumentTrack != nullptr)
    {
        track->AddSource(instrumentTrack);
        track->SetTime(instrumentTrack->GetTickTime());
    }
    else
    {
        track->SyncTimeWithProject();
    }
    track->SetDestination(nullptr, true);
    ReScanForSolo();
    Unlock();
    return track;
}

namespace
{
unsigned indexOfBuffer(const CMyArrayList& list, CAuxTrackAudioBuffer* buffer)
{
    if (buffer == nullptr)
        return 0xFFFFFFFFu;
    for (int i = 0; i < list.NumNodes(); ++i)
        if (auto* track = static_cast<CPCMTrack*>(list.FastIndex(i));
            track && static_cast<CAudioBuffer*>(track->GetTrackBuffer()) == static_cast<CAudioBuffer*>(buffer))
            return static_cast<unsigned>(i);
    return 0xFFFFFFFFu;
}
} // namespace

unsigned CPCMMixer::GetSubMixTrackNumber(CAuxTrackAudioBuffer* buffer) const
{
    return indexOfBuffer(mSubmixTracks, buffer);
}

unsigned CPCMMixer::GetInstrumentOutputTrackNumber(CAuxTrackAudioBuffer* buffer) const
{
    return indexOfBuffer(mInstrumentOutputTracks, buffer);
}

unsigned CPCMMixer::GetFXSendNumber(CAuxTrackAudioBuffer* buffer) const
{
    return indexOfBuffer(mFXSends, buffer);
}

unsigned CPCMMixer::GetOutputBusNumber(CAuxTrackAudioBuffer* buffer) const
{
    return indexOfBuffer(mOutputBusses, buffer);
}

bool CPCMMixer::IsTrackRoutedToOutput(CPCMTrack* track) const
{
    return track != nullptr && track->GetDestination() != nullptr && track->GetDestination()->IsOutputBus();
}

bool CPCMMixer::IsTrackRoutedToSubMix(CPCMTrack* track) const
{
    return track != nullptr && track->GetDestination() != nullptr && track->GetDestination()->IsSubmixTrack();
}

void CPCMMixer::DeleteAllTracks()
{
    for (CMyArrayList* list : {&mTracks, &mSubmixTracks, &mReWireTracks, &mFXSends, &mOutputBusses,
                               &mInstrumentOutputTracks})
        while (list->NumNodes() > 0)
        {
            auto* track = static_cast<CPCMTrack*>(list->Index(0));
            list->RemoveByIndex(0);
            if (track == nullptr)
                continue;
            if (list == &mInstrumentOutputTracks)
                track->SetDestination(nullptr, false);
            DecRefTrack(track);
        }
}

void CPCMMixer::DeleteAutomationObject(CAutomation* automation)
{
    if (automation == nullptr)
        return;
    delete automation->envelope;
    delete automation;
}

double CPCMMixer::GetOutputVolume() const
{
    return mOutputTrack ? mOutputTrack->GetVolume() : 1.0;
}

std::uint32_t CPCMMixer::PreviewTrackID() const
{
    return mPreviewTrack ? mPreviewTrack->GetTrackID() : 0;
}

CMyArrayList* CPCMMixer::GetAutomationList()
{
    return mOutputTrack ? mOutputTrack->GetAutomationList() : nullptr;
}

// --- Monitoring ------------------------------------------------------------------------------------------

void CPCMMixer::CheckIfMonitoring()
{
    Lock();
    int monitoring = 0;
    std::vector<CPCMTrack*> tracks;
    trackgraph::CollectAllTracks(this, tracks);
    for (CPCMTrack* track : tracks)
    {
        if (track->IsMidiTrack() ? (track->IsMonitoring() || track->IsArmed()) : track->IsMonitoring() != 0)
        {
            monitoring = 1;
            break;
        }
    }
    mMonitoringInputs = monitoring;
    Unlock();
}

// Sends, solo, the dry mixes and the effect steps of a track: CPCMMixerMix.cpp and CPCMMixerAutomation.cpp.

void CPCMMixer::OnTimeToMix(IRtwqAsyncResult*)
{
}

// --- State ---------------------------------------------------------------------------------------------

bool CPCMMixer::GetMixdownFlag(int flag) const
{
    return flag >= 0 && flag < 4 ? mMixdown[flag] : false;
}

void CPCMMixer::SetMixdownFlag(int flag, bool on)
{
    if (flag >= 0 && flag < 4)
        mMixdown[flag] = on;
}

void CPCMMixer::SetBuildNumber(int build)
{
    gBuildNumber = build;
}

int CPCMMixer::GetBuildNumber()
{
    return gBuildNumber;
}

void CPCMMixer::OnMidiOut()
{
    if (mMixCallback)
        GetMixCallback()->MidiOutActivity();
}

double CPCMMixer::GetDefaultAutomationValue(CAudioEffectV2* effect, unsigned parameter)
{
    if (effect == nullptr || parameter >= static_cast<unsigned>(effect->GetNumAutoParameters()))
        return 0.0;
    return effect->GetAutoParameterValue(static_cast<int>(parameter));
}

// --- Work-queue callback ----------------------------------------------------------------------------------

HRESULT CPCMMixer::CallbackTimeToMix::QueryInterface(const GUID& iid, void** object)
{
    if (object == nullptr)
        return E_NOINTERFACE;
    if (sameInterfaceGuid(iid, IID_IRtwqAsyncCallback) || sameInterfaceGuid(iid, IID_IUnknownLite))
    {
        *object = this;
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT CPCMMixer::CallbackTimeToMix::GetParameters(DWORD* flags, DWORD* queue)
{
    if (flags)
        *flags = 0;
    if (queue)
        *queue = mQueue;
    return S_OK;
}

HRESULT CPCMMixer::CallbackTimeToMix::Invoke(IRtwqAsyncResult* result)
{
    if (mMixer)
        mMixer->OnTimeToMix(result);
    return S_OK;
}
