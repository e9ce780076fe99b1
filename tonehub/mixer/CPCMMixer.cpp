#include "tonehub/mixer/CPCMMixer.h"

#include "TrackGraph.h"
#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffectV2.h"
#include "tonehub/effects/CEffectChain.h"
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
#include "tonehub/tempo/CTrackEnvelope.h"
#include "tonehub/tempo/TempoEnvelope.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

CMyList CPCMMixer::mMidiMixingLists[64];

namespace
{
std::recursive_mutex& engineLock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::atomic<CPCMMixer*> gCurrentMixer{nullptr};
std::atomic<int> gBuildNumber{0};

bool sameInterfaceGuid(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
} // namespace

CPCMMixer* GetCurrentMixer()
{
    return gCurrentMixer.load(std::memory_order_acquire);
}

void SetCurrentMixer(CPCMMixer* mixer)
{
    std::lock_guard<std::recursive_mutex> guard(engineLock());
    gCurrentMixer.store(mixer, std::memory_order_release);
}

CPCMMixer::CPCMMixer(_tInitMixer* setup, bool)
    : mTimeToMix(this, 2), mTracks(10), mSubmixTracks(10), mInstrumentOutputTracks(10), mReWireTracks(10),
      mFXSends(10), mOutputBusses(10), mInputMeters(10)
{
    mSetup = setup ? *setup : _tInitMixer{};
    mOutputSetup = mSetup;
    SetCurrentMixer(this);
    mTempoAutomation = new TempoEnvelope(&mTempoMap);
    AddObserver(&GetGraphBufferPool());
    if (GetClipAudioBufferFactory() == nullptr)
        SetClipAudioBufferFactory(&CClipAudioBuffer::Create);
}

CPCMMixer::~CPCMMixer()
{
    // Tracks go before the buffer pools and the tempo map they use.
    Lock();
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
    delete mTempoAutomation;
    mTempoAutomation = nullptr;
    RemoveObserver(&GetGraphBufferPool());
    std::lock_guard<std::recursive_mutex> guard(engineLock());
    if (GetCurrentMixer() == this)
        SetCurrentMixer(nullptr);
}

void CPCMMixer::Lock()
{
    engineLock().lock();
}

void CPCMMixer::Unlock()
{
    engineLock().unlock();
}

int CPCMMixer::InitPlayback(_tInitMixer* setup)
{
    if (setup == nullptr)
        return 0;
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
    if (mPreviewTrack == nullptr)
    {
        auto* preview = new CPCMTrack;
        preview->SetTrackNumber(-1);
        preview->SetTrackBuffer(new CTrackAudioBuffer(2000, kBufferSizeMilliseconds));
        preview->SetDestination(nullptr, false);
        mPreviewTrack = preview;
    }
    Unlock();
    Log("CPCMMixer::InitPlayback() - exit");
    return 1;
}

int CPCMMixer::SetFormat(WAVEFORMATEX* format)
{
    if (format == nullptr || format->nSamplesPerSec == 0 || format->nChannels == 0 || format->nBlockAlign == 0)
        return 0;
    mSetup.format = *format;
    SendNotification(kMixerFormatChanged, &mSetup.format);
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
    for (CMyArrayList* list : {&mTracks, &mSubmixTracks, &mReWireTracks, &mFXSends, &mOutputBusses,
                               &mInstrumentOutputTracks})
        RemoveFromList(*list, track);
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

// --- Sends --------------------------------------------------------------------------------------

FXSend* CPCMMixer::CreateSendInfo(CPCMTrack* source, CPCMTrack* destination, TAudioReaderType type)
{
    if (source == nullptr || destination == nullptr || source == destination)
        return nullptr;
    Lock();
    FXSend* existing = nullptr;
    source->Lock();
    CMyList* sends = source->GetSendsOut();
    for (int i = 0; i < sends->NumNodes(); ++i)
    {
        auto* send = static_cast<FXSend*>(sends->Index(i));
        if (send && send->destination == destination)
        {
            existing = send;
            break;
        }
    }
    source->Unlock();
    if (existing)
    {
        if (existing->type == type)
        {
            Unlock();
            return existing;
        }
        DeleteSendInfo(source, existing);
    }
    AudioTrackReader* reader = source->GetAudioTrackReader(type);
    if (reader == nullptr)
    {
        Unlock();
        return nullptr;
    }
    auto* send = new FXSend;
    send->source = source;
    send->destination = destination;
    LogFmtA("** Creating send info from track 0x%x (%i) to 0x%x (%i), SendInfo = 0x%x, type is %i",
            static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(source)), static_cast<int>(source->GetTrackID()),
            static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(destination)),
            static_cast<int>(destination->GetTrackID()), static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(send)),
            static_cast<int>(type));
    send->destinationBuffer = destination->GetTrackBuffer();
    send->level = 0.0;
    source->Lock();
    source->GetSendsOut()->AppendToTail(send, 0);
    source->Unlock();
    destination->GetSendsIn()->AppendToTail(send, 0);
    send->type = type;
    send->token = reader->GetAudioReaderToken(destination->GetMixTime(), "FX Send", false);
    Unlock();
    return send;
}

bool CPCMMixer::DeleteSendInfo(CPCMTrack* source, FXSend* send)
{
    if (send == nullptr)
        return false;
    Lock();
    if (source && send->source != source)
        send->source = source;
    const bool both = trackgraph::DeleteSend(send);
    Unlock();
    return both;
}

// --- Time, solo and monitoring ---------------------------------------------------------------------

void CPCMMixer::IncrementTrackTime(CPCMTrack* track, double amount)
{
    if (track == nullptr)
        return;
    const double previous = track->GetTickTime();
    double tick = previous + amount;
    const double mix = track->GetMixTime() + amount;
    const double loopLength = mLoopEnd - mLoopStart;
    if (mPlaying && mLoopPlaybackMode && !mRenderingToFile && loopLength > 0.0)
        while (tick >= mLoopEnd)
            tick -= loopLength;
    track->SetTimes(previous, tick, mix);
}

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

void CPCMMixer::ReScanForSolo()
{
    // The solo rules come with the mix pass.
}

// --- Dry mixes (provided by the mix pass) ------------------------------------------------------------

int CPCMMixer::MixDryAudio(CPCMTrack*, float*, int, int)
{
    return 0;
}

int CPCMMixer::MixDryMidiAudio(CPCMTrack*, float*, int, int)
{
    return 0;
}

int CPCMMixer::MixDrySubmixAudio(CPCMTrack*, float*, int, int)
{
    return 0;
}

int CPCMMixer::MixDrySendAudio(CPCMTrack*, float*, int, int)
{
    return 0;
}

int CPCMMixer::MixDryOutputAudio(CPCMTrack*, float*, int, int)
{
    return 0;
}

int CPCMMixer::MixDryPreviewTrack(CPCMTrack*, float*, int, int)
{
    return 0;
}

int CPCMMixer::MixDryRewireTrack(CPCMTrack*, float*, int, int)
{
    return 0;
}

void CPCMMixer::OnTimeToMix(IRtwqAsyncResult*)
{
}

// --- Effects and fader of one track (audio thread) -------------------------------------------------

bool CPCMMixer::IsTrackAudible(CPCMTrack* track)
{
    if (track == nullptr)
        return false;
    if (track->IsMute() != 0 && track->IsSolo() == 0)
        return false;
    return !track->SafeToSkipMixing();
}

const float* CPCMMixer::GetSilenceBuffer(int frames)
{
    const int wanted = std::max({frames, GetFramesPerBuffer(), 1});
    if (mSilence == nullptr || mSilenceFrames < wanted)
    {
        std::free(mSilence);
        mSilence = static_cast<float*>(std::calloc(static_cast<size_t>(wanted) * 2, sizeof(float)));
        mSilenceFrames = mSilence ? wanted : 0;
    }
    return mSilence;
}

bool CPCMMixer::SkipTrackEffects(CPCMTrack* track, int frames, double ms, int thread)
{
    CTrackAudioBuffer* buffer = track ? track->GetTrackBuffer() : nullptr;
    if (buffer == nullptr)
        return false;
    buffer->SetVolume(track->GetVolume());
    buffer->SetPan(static_cast<float>(track->GetPan()));
    if (CEffectChain* chain = buffer->GetEffectsChain())
    {
        chain->SkipBuffer(frames, ms, thread);
        chain->ZeroAllMetering();
    }
    return false;
}

int CPCMMixer::ProcessTrackEffects(CPCMTrack* track, float* in, float* out, int frames, double ms, int thread)
{
    CTrackAudioBuffer* buffer = track ? track->GetTrackBuffer() : nullptr;
    if (buffer == nullptr || !IsTrackAudible(track))
    {
        SkipTrackEffects(track, frames, ms, thread);
        return -1;
    }
    if (GetMixdownFlag(kMixdownMuteTrackEffects))
    {
        SkipTrackEffects(track, frames, ms, thread);
        if (in != out && in && out)
            std::memcpy(out, in, sizeof(float) * 2 * static_cast<size_t>(frames));
        return frames;
    }
    buffer->SetVolume(track->GetVolume());
    buffer->SetPan(static_cast<float>(track->GetPan()));
    return buffer->ProcessEffects(in, out, frames, ms, thread) ? frames : 0;
}

int CPCMMixer::ProcessInstrumentEffects(CPCMTrack* track, float* in, float* out, int frames, double ms, int thread)
{
    auto* buffer = track && track->IsMidiTrack() ? dynamic_cast<CMidiTrackAudioBuffer*>(track->GetTrackBuffer())
                                                 : nullptr;
    if (buffer == nullptr)
        return 0;
    if (!IsTrackAudible(track))
    {
        if (CEffectChain* chain = buffer->GetInstrumentEffectsChain())
        {
            chain->SkipBuffer(frames, ms, thread);
            chain->ZeroAllMetering();
        }
        return -1;
    }
    return buffer->ProcessInstrumentEffects(in, out, frames, ms, thread) ? frames : 0;
}

int CPCMMixer::ProcessInstrumentEnvelopes(CPCMTrack* track, float* frames, int count, bool skip)
{
    auto* buffer = track && track->IsMidiTrack() ? dynamic_cast<CMidiTrackAudioBuffer*>(track->GetTrackBuffer())
                                                 : nullptr;
    if (buffer == nullptr)
        return 0;
    if (IsTrackAudible(track) && !skip)
        return buffer->ProcessInstrumentEnvelopes(frames, count, false);
    buffer->ProcessInstrumentEnvelopes(frames, count, true);
    return 1;
}

int CPCMMixer::ProcessVolumePan(CPCMTrack* track, float* stereo, int frames)
{
    CTrackAudioBuffer* buffer = track ? track->GetTrackBuffer() : nullptr;
    if (buffer == nullptr || !IsTrackAudible(track))
        return 0;
    buffer->ProcessVolumePan(stereo, frames);
    return 1;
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
        mMixCallback->MidiOutActivity();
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
