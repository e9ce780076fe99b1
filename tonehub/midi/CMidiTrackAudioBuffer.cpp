#include "tonehub/midi/CMidiTrackAudioBuffer.h"

#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "utilities/CMyList.h"

#include <algorithm>
#include <cstring>

namespace
{
void LockChain(CEffectChain* chain)
{
    static_cast<CEffectChainLock*>(chain)->Lock();
}

void UnlockChain(CEffectChain* chain)
{
    static_cast<CEffectChainLock*>(chain)->Unlock();
}
} // namespace

CMidiTrackAudioBuffer::CMidiTrackAudioBuffer(int size, BufferSizeType type)
    : CTrackAudioBuffer(size, type), mInstrumentChain(new CEffectChain(kChainInstruments)),
      mInstrumentEffectsChain(new CEffectChain(kChainInstrumentEffects))
{
    mBufferType = kAudioBufferMidiTrack;
    mVolumeRamp.SetRampTime(5.0, 1.0);
    mVolumeRamp.SetSampleRate(MixerRate());
    // The base classes registered already; ask again for this class's numbers.
    if (CPCMMixer* mixer = GetCurrentMixer())
    {
        mixer->RemoveObserver(this);
        mixer->AddObserver(this);
    }
}

CMidiTrackAudioBuffer::~CMidiTrackAudioBuffer()
{
    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->RemoveObserver(this);
    delete mInstrumentChain;
    delete mInstrumentEffectsChain;
    FreeSnapshots(mQueueHead);
    mQueueTail = nullptr;
    FreeSnapshots(mSpare);
    FreeMidiEnvelopeValues(mEnvelopeValues);
}

double CMidiTrackAudioBuffer::MixerRate() const
{
    CPCMMixer* mixer = GetCurrentMixer();
    const double rate = mixer ? mixer->GetFormat().nSamplesPerSec : 0.0;
    return rate > 0.0 ? rate : 44100.0;
}

void CMidiTrackAudioBuffer::FreeSnapshots(Snapshot*& head)
{
    while (head)
    {
        Snapshot* next = head->next;
        FreeMidiEnvelopeValues(head->values);
        delete head;
        head = next;
    }
}

int CMidiTrackAudioBuffer::NumQueuedSnapshots() const
{
    int n = 0;
    for (const Snapshot* s = mQueueHead; s; s = s->next)
        ++n;
    return n;
}

void CMidiTrackAudioBuffer::Reset(int)
{
    ResetMidiEnvelopeValues(mEnvelopeValues);
    mVolumeRamp.SetSampleRate(MixerRate());
    mVolumeRamp.RequestReset();
    mLowPass.Reset(true);
    mHighPass.Reset(true);
    if (mRing)
        mClearOnNextMix = 1;
    mReadPosition = mWritePosition = 0;
    mReadable = 0;
    mFramesProcessed = 0;
    mWorkBuffer.Reset();
    mOutputBuffer.Reset();
    mFXSends = nullptr;
    mHasBeenMixedTo = false;
}

void CMidiTrackAudioBuffer::OnUnmute()
{
    Reset(0);
    SetMIDIReset();
    for (CEffectChain* chain : {mEffectsChain, mInstrumentChain, mInstrumentEffectsChain})
        for (int i = 0; chain && i < chain->NumEffects(); ++i)
            if (CAudioEffect* effect = chain->GetEffect(i, true))
                effect->Reset(true);
}

void CMidiTrackAudioBuffer::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kMixerStopped, kMixerResetAllEffects, kMixerFormatChanged, kMixerStopped, -1);
}

void CMidiTrackAudioBuffer::Notify(int message, void* data, Observable* from)
{
    CTrackAudioBuffer::Notify(message, data, from);
    if (message == kMixerFormatChanged)
    {
        mMidiReset = true;
    }
    else if (message == kMixerStopped)
    {
        mMidiReset = true;
        mLiveEvents = mPlayEvents = mFXEvents = nullptr;
        ResetMidiEnvelopeValues(mEnvelopeValues);
        FreeSnapshots(mQueueHead);
        mQueueTail = nullptr;
        FreeSnapshots(mSpare);
        mLowPass.ResetState();
        mHighPass.ResetState();
        mLowPassActive = mHighPassActive = false;
    }
}

void CMidiTrackAudioBuffer::ResetNode()
{
    mReadPosition = mWritePosition = 0;
    mReadable = 0;
    mFramesProcessed = 0;
    if (mRing)
        ZeroFrames(0, mCapacity);
    mGainRamp.SetSampleRate(MixerRate());
    mGainRamp.RequestReset();
}

int CMidiTrackAudioBuffer::MixBufferTo(InterlacedAudioBuffer* source, int start, int end, int threadIndex)
{
    if (source == nullptr || source->GetInternalBuffer() == nullptr)
        return 0;
    return MixTo(source->GetInternalBuffer(), source->GetNumSamples(), start, end, threadIndex, nullptr, nullptr);
}

// --- Audio thread ------------------------------------------------------------------------------

TAudioBufferSet* CMidiTrackAudioBuffer::ReadDry(int frames, int threadIndex)
{
    if (mAudioTrackMode)
        return CAudioBuffer::Read(frames, threadIndex);
    CPCMMixer* mixer = GetCurrentMixer();
    CMyList* live = mixer && mixer->IsRenderingToFile() ? nullptr : mLiveEvents;
    TAudioBufferSet* set = ReadDry(frames, threadIndex, mPlayEvents, live);
    mPlayEvents = nullptr;
    mFXEvents = nullptr;
    if (mGeneratedEvents.NumNodes() > 0)
        mGeneratedEvents.RemoveAll();
    return set;
}

TAudioBufferSet* CMidiTrackAudioBuffer::ReadDry(int frames, int threadIndex, CMyList* play, CMyList* live)
{
    CPCMMixer* mixer = GetCurrentMixer();
    const bool rendering = mixer && mixer->IsRenderingToFile();
    LockChain(mInstrumentChain);
    ResetNode();
    if (mInstrumentChain->NumEffects() > 0)
    {
        mInstrumentChain->ProcessEffectAudioControl(frames, threadIndex);
        if (mMidiReset)
        {
            GenerateNoteOffs(true, true);
            mMidiReset = mLiveReset = false;
        }
        else if (mLiveReset)
        {
            GenerateNoteOffs(false, true);
            mLiveReset = false;
        }
    }
    if (play)
        StoreNoteData(play, false);
    if (live)
        StoreNoteData(live, true);

    CMyList* pending = nullptr;
    bool anyRan = false;
    for (int i = 0; i < mInstrumentChain->NumEffects(); ++i)
    {
        CAudioEffect* effect = mInstrumentChain->GetEffect(i, false);
        if (effect == nullptr || effect->GetEffectMajorVersion() < 2)
            continue;
        auto* v2 = dynamic_cast<CAudioEffectV2*>(effect);
        if (v2 == nullptr || !v2->IsVirtualInstrument() || (rendering && !v2->CanBeRendered()))
            continue;
        mInstrumentBuffer.Reset();
        mInstrumentBuffer.AddSilence(frames);
        if (pending)
        {
            v2->SetMidiEvents(pending);
        }
        else
        {
            if (mGeneratedEvents.NumNodes() > 0)
                v2->SetMidiEvents(&mGeneratedEvents);
            if (play)
                v2->SetMidiEvents(play);
            if (live)
                v2->SetLiveEvents(live);
        }
        auto* v3 = effect->GetEffectMajorVersion() >= 3 ? dynamic_cast<CAudioEffectV3*>(effect) : nullptr;
        if (v3)
        {
            v3->SetProcessor(threadIndex);
            if (v3->isActive() && v3->UsingMIDIOutput())
            {
                v3->ProcessV2(&mInstrumentBuffer);
                // The instrument consumed the block's MIDI; later ones get what it returns.
                if (play)
                    play->RemoveAll();
                if (live)
                    live->RemoveAll();
                pending = nullptr;
            }
            else
            {
                v3->ProcessV2(&mInstrumentBuffer);
            }
        }
        else
        {
            v2->ProcessV2(&mInstrumentBuffer);
        }
        MixBufferTo(&mInstrumentBuffer, 0, frames, threadIndex);
        anyRan = true;
        if (v3 && v3->NumReturnedMidiEvents() > 0)
            pending = v3->ReturnedMidiEvents();
    }
    if (!anyRan)
        Wipe(frames);
    if (!mDisabled)
        EndMixTo(frames);

    Snapshot* snapshot = mSpare;
    if (snapshot)
        mSpare = snapshot->next;
    else
        snapshot = new Snapshot();
    snapshot->next = nullptr;
    CopyMidiEnvelopeValues(&snapshot->values, &mEnvelopeValues);
    if (mQueueTail)
        mQueueTail->next = snapshot;
    else
        mQueueHead = snapshot;
    mQueueTail = snapshot;
    mEnvelopeValues.count = 0;
    UnlockChain(mInstrumentChain);

    // The block just rendered is what the caller gets.
    int readable = GetNumReadableSamples();
    if (readable < frames)
        AddSilence(frames - readable);
    readable = GetNumReadableSamples();
    if (readable == 0)
        return nullptr;
    TAudioBufferSet* set = Read(readable, threadIndex);
    mFXSends = nullptr;
    for (int i = 0; set && i < set->count; ++i)
        if (set->buffers[i])
            mInstrumentChain->ProcessMeteringInterlacedBuffer(set->buffers[i]->data, set->buffers[i]->frames,
                                                              MixerRate());
    return set;
}

int CMidiTrackAudioBuffer::ProcessInstrumentEffects(float* in, float* out, int frames, double blockMs, int threadIndex)
{
    CEffectChain* chain = mInstrumentEffectsChain;
    LockChain(chain);
    if (chain->NumEffects() == 0)
    {
        if (in != out && in && out)
            std::memcpy(out, in, sizeof(float) * 2 * static_cast<size_t>(frames));
        UnlockChain(chain);
        chain->ProcessMeteringInterlacedBuffer(out, frames, MixerRate());
        return 1;
    }
    chain->ProcessEffectAudioControl(frames, threadIndex);
    mWorkBuffer.Reset();
    mWorkBuffer.AddSamples(in, frames);
    if (chain->IsActive())
    {
        for (int i = 0; i < chain->NumEffects(); ++i)
            if (!RunEffect(chain->GetEffect(i, false), threadIndex, false))
            {
                UnlockChain(chain);
                return 0;
            }
    }
    else
    {
        chain->SkipBuffer(frames, blockMs, threadIndex);
    }
    mInstrumentEffectsOutput.AddSamples(mWorkBuffer.GetInternalBuffer(), mWorkBuffer.GetNumSamples());
    UnlockChain(chain);
    if (mInstrumentEffectsOutput.GetNumSamples() < frames)
        return 0;
    mInstrumentEffectsOutput.ReadSamples(out, frames);
    chain->ProcessMeteringInterlacedBuffer(out, frames, MixerRate());
    return 1;
}

int CMidiTrackAudioBuffer::ProcessInstrumentEnvelopes(float* frames, int count, bool skip)
{
    Snapshot* s = mQueueHead;
    if (s == nullptr)
        return 0;
    mQueueHead = s->next;
    if (mQueueHead == nullptr)
        mQueueTail = nullptr;
    s->next = mSpare;
    mSpare = s;
    if (frames == nullptr)
        return 0;
    CPCMMixer* mixer = GetCurrentMixer();
    if (skip || (mixer && mixer->GetMixdownFlag(kMixdownIgnoreClipAutomation)))
        return 1;

    const MidiEnvelopeValues& v = s->values;
    const bool enough = v.count >= count;
    auto value = [&](int parameter, int frame) {
        return v.active[parameter] && v.values[parameter] ? v.values[parameter][frame] : v.current[parameter];
    };
    // Volume and pan, smoothed by the ramp.
    if (enough && (v.active[kMidiEnvVolume] || v.active[kMidiEnvPan]))
    {
        for (int k = 0; k < count; ++k)
        {
            mVolumeRamp.SetTarget(value(kMidiEnvVolume, k));
            mVolumeRamp.Step();
            const float gain = static_cast<float>(mVolumeRamp.GetCurrent());
            const float pan = value(kMidiEnvPan, k);
            if (gain != 1.0f || pan != 0.0f)
                DoVolumePanOneSample(&frames[2 * k], &frames[2 * k + 1], gain, pan);
        }
    }
    else if (mVolumeRamp.GetCurrent() != 1.0 || v.current[kMidiEnvPan] != 0.0f)
    {
        mVolumeRamp.SetTarget(v.current[kMidiEnvVolume]);
        for (int k = 0; k < count; ++k)
        {
            mVolumeRamp.Step();
            DoVolumePanOneSample(&frames[2 * k], &frames[2 * k + 1], static_cast<float>(mVolumeRamp.GetCurrent()),
                                 v.current[kMidiEnvPan]);
        }
    }

    // The filters run where they are away from their neutral settings.
    auto runFilter = [&](auto& filter, int cutoff, int resonance, float neutral, bool& active) {
        if (enough && (v.active[cutoff] || v.active[resonance]))
        {
            for (int k = 0; k < count; ++k)
            {
                const float c = value(cutoff, k), q = value(resonance, k);
                if (c != neutral || q != 0.0f)
                {
                    filter.ProcessSample(&frames[2 * k], &frames[2 * k + 1], c, q);
                    active = true;
                }
                else if (active)
                {
                    filter.ResetState();
                    active = false;
                }
            }
            return;
        }
        const float c = v.current[cutoff], q = v.current[resonance];
        if (c != neutral || q != 0.0f)
        {
            for (int k = 0; k < count; ++k)
                filter.ProcessSample(&frames[2 * k], &frames[2 * k + 1], c, q);
            active = true;
        }
        else if (active)
        {
            filter.ResetState();
            active = false;
        }
    };
    runFilter(mLowPass, kMidiEnvLowPassCutoff, kMidiEnvLowPassResonance, 100.0f, mLowPassActive);
    runFilter(mHighPass, kMidiEnvHighPassCutoff, kMidiEnvHighPassResonance, 0.0f, mHighPassActive);
    return 1;
}
