#include "tonehub/plugins/VST3HostWrapper.h"

#include "PluginMidiEvents.h"
#include "InventoryStore.h"
#include "PluginPresetStore.h"
#include "Vst3ViewCapabilities.h"
#include "fileutil/Log.h"
#include "platform/win32/juce_bridge.h"
#include "tonehub/effects/CEffectPresetPersistance.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/mixer/AudioTrackReader.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"
#include "tonehub/plugins/VSTHostWrapper.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CSmartLock.h"

#include <cmath>
#include <cstring>

using namespace pluginhost;

namespace
{
constexpr int kVst3MinCapacityFrames = 4096;

double Vst3EngineRate()
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer && mixer->GetFormat().nSamplesPerSec ? mixer->GetFormat().nSamplesPerSec : 44100.0;
}

int Vst3EngineFrames()
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
        return 512;
    const int frames = mixer->GetCurrentBufferSize() / std::max<int>(1, mixer->GetFormat().nBlockAlign);
    return frames > 0 ? frames : 512;
}
} // namespace

// --- Helpers owned by the wrapper ------------------------------------------------------------

class VST3PlayHead : public juce::AudioPlayHead
{
public:
    explicit VST3PlayHead(VST3HostWrapper* owner) : mOwner(owner) {}
    juce::Optional<PositionInfo> getPosition() const override
    {
        CurrentPositionInfo info;
        if (mOwner == nullptr || !mOwner->GetCurrentPosition(&info))
            return {};
        PositionInfo p;
        p.setBpm(info.bpm);
        p.setTimeSignature(TimeSignature{info.timeSigNumerator, info.timeSigDenominator});
        p.setTimeInSamples(info.timeInSamples);
        p.setTimeInSeconds(info.timeInSeconds);
        p.setPpqPosition(info.ppqPosition);
        p.setPpqPositionOfLastBarStart(info.ppqPositionOfLastBarStart);
        p.setIsPlaying(info.isPlaying);
        p.setIsRecording(info.isRecording);
        p.setIsLooping(info.isLooping);
        if (info.isLooping)
            p.setLoopPoints(LoopPoints{info.ppqLoopStart, info.ppqLoopEnd});
        return p;
    }

private:
    VST3HostWrapper* mOwner;
};

class VST3Listener : public juce::AudioProcessorListener, public juce::AsyncUpdater
{
public:
    explicit VST3Listener(VST3HostWrapper* owner) : mOwner(owner) {}
    ~VST3Listener() override { cancelPendingUpdate(); }
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        if (enabled)
            mOwner->HandleParameterChanged(index, value);
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override
    {
        if (enabled)
            triggerAsyncUpdate();
    }
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override {}
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override {}
    void handleAsyncUpdate() override { mOwner->HandleProcessorChanged(); }
    bool enabled = true;

private:
    VST3HostWrapper* mOwner;
};

class PluginWindow : public juce::ResizableWindow
{
public:
    PluginWindow(const juce::String& name, VST3HostWrapper* owner) : juce::ResizableWindow(name, false), mOwner(owner)
    {
        setDropShadowEnabled(false);
        setResizable(false, false);
    }
    ~PluginWindow() override { removeFromDesktop(); }
    float getDesktopScaleFactor() const override { return 1.0f; }
    int getDesktopWindowStyleFlags() const override { return mFlags; }
    juce::BorderSize<int> getBorderThickness() override { return {}; }
    void AddAsChildOf(void* parentNative)
    {
        mFlags = juce::ComponentPeer::windowIgnoresKeyPresses;
        mParentNative = parentNative;
        addToDesktop(mFlags, parentNative);
    }
    void* ParentNative() const { return mParentNative; }
    // The editor changed its size.
    void childBoundsChanged(juce::Component* child) override
    {
        mInChildBoundsChange = true;
        if (mOwner == nullptr || !mOwner->ProhibitShellWindowSizeChangesWhenGuiChanges())
        {
            juce::ResizableWindow::childBoundsChanged(child);
            SizeChanged();
        }
        mInChildBoundsChange = false;
    }
    void resized() override
    {
        juce::ResizableWindow::resized();
        if (!manuallyScaled && mInChildBoundsChange && (getWidth() != lastWidth || getHeight() != lastHeight))
            SizeChanged();
    }
    void parentSizeChanged() override
    {
        prevWidth = getWidth();
        prevHeight = getHeight();
        juce::ResizableWindow::parentSizeChanged();
        scale = static_cast<float>(juce::Desktop::getInstance().getGlobalScaleFactor());
    }

    int lastWidth = 400;
    int lastHeight = 300;
    bool manuallyScaled = false;
    float scale = 1.0f;
    int prevWidth = 0;
    int prevHeight = 0;

private:
    void SizeChanged()
    {
        lastWidth = getWidth();
        lastHeight = getHeight();
        scale = static_cast<float>(juce::Desktop::getInstance().getGlobalScaleFactor());
        if (mOwner && mOwner->WindowIsInitialized())
            mOwner->ReportEditorResize(lastWidth, lastHeight);
    }

    VST3HostWrapper* mOwner;
    int mFlags = juce::ComponentPeer::windowIgnoresKeyPresses;
    bool mInChildBoundsChange = false;
    void* mParentNative = nullptr;
};

// --- Construction -------------------------------------------------------------------------------

VST3HostWrapper::VST3HostWrapper(juce::AudioPluginInstance* instance) : mInstance(instance)
{
    mSampleRate = Vst3EngineRate();
    if (mInstance)
    {
        mDescription = std::make_unique<juce::PluginDescription>(mInstance->getPluginDescription());
        CopyText(mName, sizeof(mName), mDescription->name);
        CopyText(mDescriptiveName, sizeof(mDescriptiveName), mDescription->descriptiveName);
        CopyText(mManufacturer, sizeof(mManufacturer), mDescription->manufacturerName);
        mVirtualInstrument = mDescription->isInstrument;
        LogFmtA("Effect UUID: %i", mDescription->deprecatedUid);
    }
    mValueTree = std::make_unique<juce::ValueTree>("VST3HostWrapper");
    mPresetPersistance = std::make_unique<CEffectPresetPersistance>(this, 1.0f);
    mPresets = std::make_unique<PluginPresetStore>(*this, *mPresetPersistance, "dataVST3:");
    if (mInstance)
    {
        mWantMIDI = mInstance->acceptsMidi();
        mInstance->enableAllBuses();
        LogFmtA("Effect Num Inputs: %i", mInstance->getTotalNumInputChannels());
        LogFmtA("Effect Num Outputs: %i", mInstance->getTotalNumOutputChannels());
        LogFmtA("Effect Main Bus Num Inputs: %i", mInstance->getMainBusNumInputChannels());
        LogFmtA("Effect Main Bus Num Outputs: %i", mInstance->getMainBusNumOutputChannels());
        LogFmtA("Effect Num Input Buses: %i", mInstance->getBusCount(true));
        LogFmtA("Effect Num Output Buses: %i", mInstance->getBusCount(false));
        for (int i = 0; i < mInstance->getBusCount(true); ++i)
            LogFmtA("Input Bus: %i Name: %s # of channels: %i", i, mInstance->getBus(true, i)->getName().toRawUTF8(),
                    mInstance->getChannelCountOfBus(true, i));
        for (int i = 0; i < mInstance->getBusCount(false); ++i)
            LogFmtA("Output Bus: %i Name: %s # of channels: %i", i, mInstance->getBus(false, i)->getName().toRawUTF8(),
                    mInstance->getChannelCountOfBus(false, i));
        const int ins = mInstance->getTotalNumInputChannels();
        const int outs = mInstance->getTotalNumOutputChannels();
        mInputCount = ins;
        mOutputCount = outs;
        mMaxChannels = std::max(ins, outs);
        if (mInstance->getBusCount(true) >= 1)
            mInputCount = mInstance->getBusCount(true);
        if (mInstance->getBusCount(true) >= 2)
        {
            mAcceptsSideChainAudio = true;
            mSideChainChannels = mInstance->getChannelCountOfBus(true, 1) < 2 ? 1 : 2;
            mSideChainFirstChannel = mInstance->getChannelCountOfBus(true, 0);
        }
        CreateSubTracks(mInstance->getBusCount(false));
        if (mInstance->getBusCount(false) <= 0 && !mVirtualInstrument)
        {
            mAlwaysInactive = true;
            mActive = false;
        }
    }
    mPlayHead = std::make_unique<VST3PlayHead>(this);
    mAudioBuffer = std::make_unique<juce::AudioBuffer<float>>();
    mMidiBuffer = std::make_unique<juce::MidiBuffer>();
    mMidiBuffer->ensureSize(8192);
    if (mInstance)
    {
        mInstance->setPlayHead(mPlayHead.get());
        mListener = std::make_unique<VST3Listener>(this);
        mInstance->addListener(mListener.get());
    }
    mBlockSize = Vst3EngineFrames();
    PrepareBuffers(std::max(mBlockSize, kVst3MinCapacityFrames));
    ResetPlugin();
    Reset(false);
    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->AddObserver(this);
}

VST3HostWrapper::~VST3HostWrapper()
{
    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->RemoveObserver(this);
    ReleaseSideChain();
    if (mInstance && mListener)
        mInstance->removeListener(mListener.get());
    mListener.reset();
    DeleteAudioProcessorEditor();
    delete mWindow;
    mWindow = nullptr;
    if (mInstance)
    {
        try
        {
            mInstance->releaseResources();
            delete mInstance;
        }
        catch (const std::exception& e)
        {
            LogFmtA("VST3 Exception {%s} caught in call to ~VST3HostWrapper() deleting VST3.", e.what());
        }
        catch (...)
        {
            Log("VST3 Unknown Exception caught in call to ~VST3HostWrapper() deleting VST3.");
        }
        mInstance = nullptr;
    }
}

// Sizes the process buffer for up to frames (outside the audio path).
void VST3HostWrapper::PrepareBuffers(int frames)
{
    CSmartLock lock(&mLock);
    mAudioBuffer->setSize(std::max(1, mMaxChannels), frames, false, true, false);
    mLastBlockFrames = frames;
    mScratch.assign(static_cast<size_t>(frames) * 2, 0.0f);
    mBusSum.assign(static_cast<size_t>(frames) * 2, 0.0f);
    mSilence.assign(static_cast<size_t>(frames), 0.0f);
}

bool VST3HostWrapper::LetShellProcessData(juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    return false;
}

juce::String VST3HostWrapper::GetSavedPresetDataBlockName() const
{
    return mPresets->DataPropertyName();
}

GUID VST3HostWrapper::GetEffectGUID()
{
    return mDescription ? GuidFromUniqueID(mDescription->deprecatedUid) : GUID{};
}

const char* VST3HostWrapper::GetEffectName() { return mName; }
const char* VST3HostWrapper::GetEffectTipName() { return mName; }
const char* VST3HostWrapper::GetEffectDescription() { return mDescriptiveName; }
const char* VST3HostWrapper::GetEffectManufacturer() { return mManufacturer; }

// --- Reset --------------------------------------------------------------------------------------

void VST3HostWrapper::Reset(bool clearBuffers)
{
    LogFmtA("VSTHostWrapper3::Reset(clearbuffers=%d) mHasProcessedAudio=%d - Resetting VST3 %s to sample rate: %d and "
            "sampleSize:%i",
            clearBuffers ? 1 : 0, mHasProcessedAudio ? 1 : 0, mName, static_cast<int>(Vst3EngineRate()), Vst3EngineFrames());
    if (mHasProcessedAudio && clearBuffers && mInstance)
    {
        CSmartLock lock(&mLock);
        ResetVST3();
        mHasProcessedAudio = false;
    }
    mBlockSize = Vst3EngineFrames();
    mSampleRate = Vst3EngineRate();
    mLatencyToSkip = std::max(0, GetLatencySamples());
    mPendingMidi.RemoveAll();
    if (mNotesSounding)
        mAllNotesOffPending = true;
    ResetRecordableSource();
}

void VST3HostWrapper::ResetVST3()
{
    if (mInstance)
        mInstance->reset();
}

void VST3HostWrapper::ResetPlugin()
{
    if (mInstance)
    {
        CSmartLock lock(&mLock);
        if (EffectsFactory::GetInstance()->ShouldReleaseOnReset(GetEffectGUID()))
            mInstance->releaseResources();
        mInstance->prepareToPlay(mSampleRate, std::max(mBlockSize, mLastBlockFrames));
    }
    mHasProcessedAudio = false;
}

bool VST3HostWrapper::IsDone()
{
    return mDone && !mAllNotesOffPending;
}

int VST3HostWrapper::GetLatencySamples()
{
    return mInstance ? mInstance->getLatencySamples() : 0;
}

void VST3HostWrapper::ResetDelayCompensation()
{
    if (mInstance)
        mLatencyToSkip = std::max(0, GetLatencySamples());
}

void VST3HostWrapper::SetActive(bool active)
{
    if (mAlwaysInactive)
        return;
    if (mVirtualInstrument && active && !mActive)
        AllNotesOff();
    CAudioEffectV3::SetActive(active);
}

// --- Processing (mixing threads): no allocation below ----------------------------------------------

void VST3HostWrapper::ProcessV2(InterlacedAudioBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    const int f = buffer->GetNumSamples();
    const double ms = f * 1000.0 / mSampleRate;
    if (!isActive() || mInstance == nullptr)
    {
        mSideChain.Advance(f, ms, mProcessor);
        SkipSubTrackBuffers(f, ms);
        ZeroMetering();
        return;
    }
    mHasProcessedAudio = true;
    if (GetWantMIDI())
    {
        mMidiBuffer->clear();
        if (mReturnedMidiEvents.NumNodes() > 0)
            mReturnedMidiEvents.RemoveAll();
        if (mAllNotesOffPending)
        {
            AllNotesOff();
            mAllNotesOffPending = false;
        }
    }
    // Longer blocks than the buffers hold are processed in parts, in place.
    const int capacity = std::max(1, mLastBlockFrames);
    float pl = 0.0f, pr = 0.0f;
    bool failed = false;
    int done = 0;
    do
    {
        const int n = std::min(capacity, f - done);
        failed |= !ProcessPart(buffer, n, done, done + n >= f, pl, pr);
        done += n;
    } while (done < f);
    if (GetNumSubTracks() > 0)
        ProcessMeteringValues(pl, pr, f, static_cast<int>(mSampleRate));
    if (GetWantMIDI())
        mPendingMidi.RemoveAll();
    if (failed)
    {
        mActive = false;
        SendMixerNotification(52, this);
    }
}

bool VST3HostWrapper::ProcessPart(InterlacedAudioBuffer* buffer, int f, int midiFrom, bool last, float& pl, float& pr)
{
    const double ms = f * 1000.0 / mSampleRate;
    juce::AudioBuffer<float> block(mAudioBuffer->getArrayOfWritePointers(), mAudioBuffer->getNumChannels(), f);
    block.clear();
    const int inputs = mInstance->getTotalNumInputChannels();
    const int outputs = mInstance->getTotalNumOutputChannels();
    if (inputs == 1)
        buffer->ReadMonoSamples(block.getWritePointer(0), f);
    else if (inputs >= 2)
        buffer->ReadNonInterlacedSamples(block.getWritePointer(0), block.getWritePointer(1), f);
    else
        buffer->RemoveSamples(f);
    if (inputs > 2 && mSideChainChannels > 0 && mSideChainFirstChannel < block.getNumChannels())
    {
        float* sc0 = block.getWritePointer(mSideChainFirstChannel);
        float* sc1 = mSideChainChannels == 2 && mSideChainFirstChannel + 1 < block.getNumChannels()
                         ? block.getWritePointer(mSideChainFirstChannel + 1)
                         : nullptr;
        mSideChain.ReadInto(sc0, sc1, f, ms, mProcessor);
    }
    if (GetWantMIDI())
    {
        mMidiBuffer->clear();
        for (int i = 0; i < mPendingMidi.NumNodes(); ++i)
        {
            std::int64_t frame = 0;
            const std::uint32_t m = MidiWordOf(mPendingMidi.Index(i, &frame));
            std::int64_t offset = frame - midiFrom;
            if (frame < midiFrom && midiFrom > 0)
                continue;
            if (offset >= f)
            {
                if (!last)
                    continue;
                Log("VST3HostWrapper::ProcessV2(): Sample time too large!");
                offset = f - 1;
            }
            if (offset < 0)
            {
                Log("VST3HostWrapper::ProcessV2(): Negative sample time!");
                offset = 0;
            }
            const juce::uint8 bytes[3] = {static_cast<juce::uint8>(m), static_cast<juce::uint8>(m >> 8),
                                          static_cast<juce::uint8>(m >> 16)};
            const int kind = bytes[0] & 0xF0;
            const int size = kind == 0xC0 || kind == 0xD0 ? 2 : 3;
            mMidiBuffer->addEvent(bytes, size, static_cast<int>(offset));
            const int channel = bytes[0] & 0x0F, key = bytes[1] & 0x7F;
            if (kind == 0x90 && bytes[2] != 0)
            {
                ++mNoteCounts[channel][key];
                mNotesSounding = true;
            }
            else if ((kind == 0x80 || kind == 0x90) && mNoteCounts[channel][key] > 0)
                --mNoteCounts[channel][key];
        }
    }
    bool failed = false;
    {
        CSmartLock lock(&mLock);
        try
        {
            if (!LetShellProcessData(block, *mMidiBuffer))
                mInstance->processBlock(block, *mMidiBuffer);
        }
        catch (const std::exception& e)
        {
            LogFmtA("VST3 Exception {%s} caught in call to processBlock().", e.what());
        }
        catch (...)
        {
            Log("VST3 Unknown Exception caught in call to processBlock().");
        }
        for (const auto metadata : *mMidiBuffer)
        {
            if (metadata.numBytes > 3 || metadata.data[0] == 0xF0)
                continue;
            std::uint32_t word = 0;
            for (int b = 0; b < metadata.numBytes; ++b)
                word |= static_cast<std::uint32_t>(metadata.data[b]) << (8 * b);
            if (word != 0)
                mReturnedMidiEvents.AppendToTail(MidiItemOf(word), metadata.samplePosition);
        }
        CPCMMixer* mixer = GetCurrentMixer();
        const bool all = mixer && mixer->GetCheckAllSamplesForNaN();
        for (int c = 0; c < outputs && c < block.getNumChannels(); ++c)
        {
            const float* data = block.getReadPointer(c);
            if (all)
            {
                for (int i = 0; i < f; ++i)
                    if (std::isnan(data[i]))
                    {
                        LogFmtA("WARNING - NotANumber discovered in VST effect %s", mName);
                        failed = true;
                        break;
                    }
            }
            else if (c < 2 && f > 0 && std::isnan(data[0]))
                failed = true;
        }
        if (failed)
        {
            if (!all)
                LogFmtA("WARNING - NotANumber discovered in VST effect %s", mName);
            for (int c = 0; c < outputs && c < block.getNumChannels(); ++c)
                block.clear(c, 0, f);
        }
    }
    const bool monitor = ArmedForRecording() && GetCurrentMixer() && GetCurrentMixer()->ShouldMIDIMonitorAllArmedEffects();
    const float pan = mVirtualInstrument ? static_cast<float>(mInstrumentSettings.pan) : 0.0f;
    if (GetNumSubTracks() > 0)
    {
        // Busses with a track go to their tracks; the others are summed into the block.
        const float volume = static_cast<float>(mInstrumentSettings.volume);
        float* sum = mBusSum.data();
        if (mSomeBusWithoutTrack)
            std::fill(sum, sum + 2 * f, 0.0f);
        for (int b = 0; b < GetNumSubTracks() && b < mInstance->getBusCount(false); ++b)
        {
            const int c = mInstance->getChannelIndexInProcessBlockBuffer(false, b, 0);
            const int width = mInstance->getChannelCountOfBus(false, b);
            if (width <= 0 || c < 0 || c >= block.getNumChannels())
                continue;
            float* bl = block.getWritePointer(c);
            float* br = width > 1 && c + 1 < block.getNumChannels() ? block.getWritePointer(c + 1) : bl;
            if (b == 0)
                AddRecordableBuffer(bl, br, &mReturnedMidiEvents, static_cast<unsigned>(f), ID(), monitor);
            CPCMTrack* track = mSubTracks[b];
            if (track && (track->IsMute() || track->IsEffectivelyMuted()) && !track->IsSolo())
                continue;
            float* s = mScratch.data();
            for (int i = 0; i < f; ++i)
            {
                s[2 * i] = volume != 1.0f ? bl[i] * volume : bl[i];
                s[2 * i + 1] = volume != 1.0f ? br[i] * volume : br[i];
                pl = std::max(pl, s[2 * i]);
                pr = std::max(pr, s[2 * i + 1]);
            }
            if (pan != 0.0f)
                ApplyInstrumentPan(s, f, pan);
            if (track)
            {
                if (AudioTrackReader* reader = track->GetAudioTrackReader(kReaderDry))
                    reader->CopyAndAppendBuffer(s, f, ms);
            }
            else
                for (int i = 0; i < 2 * f; ++i)
                    sum[i] += s[i];
        }
        if (mSomeBusWithoutTrack)
            buffer->AddSamples(sum, f);
    }
    else
    {
        const float* l = outputs >= 1 ? block.getReadPointer(0) : mSilence.data();
        const float* r = outputs >= 2 ? block.getReadPointer(1) : l;
        AddRecordableBuffer(const_cast<float*>(l), const_cast<float*>(r), &mReturnedMidiEvents, static_cast<unsigned>(f),
                            ID(), monitor);
        if (mVirtualInstrument && mInstrumentSettings.volume != 1.0 && outputs >= 1)
        {
            block.applyGain(0, 0, f, static_cast<float>(mInstrumentSettings.volume));
            if (outputs >= 2)
                block.applyGain(1, 0, f, static_cast<float>(mInstrumentSettings.volume));
        }
        if (outputs >= 1)
        {
            int from = 0;
            if (mLatencyToSkip > 0)
            {
                from = std::min(mLatencyToSkip, f);
                mLatencyToSkip -= from;
            }
            if (from < f)
            {
                if (pan != 0.0f)
                {
                    float* s = mScratch.data();
                    for (int i = from; i < f; ++i)
                    {
                        s[2 * (i - from)] = l[i];
                        s[2 * (i - from) + 1] = r[i];
                    }
                    ApplyInstrumentPan(s, f - from, pan);
                    buffer->AddSamples(s, f - from);
                }
                else
                    buffer->AddNonInterlacedSamples(l + from, r + from, f - from);
            }
            if (outputs == 1)
                ProcessMeteringMonoBuffer(l, f, static_cast<int>(mSampleRate));
            else
                ProcessMeteringMonoBuffers(l, r, f, static_cast<int>(mSampleRate));
        }
        else
            ZeroMetering();
    }
    // Silence counting by magnitude: output below zero is sound too.
    bool audible = false;
    const int tested = GetNumSubTracks() > 0 ? outputs : std::min(outputs, 2);
    for (int c = 0; c < tested && c < block.getNumChannels() && !audible; ++c)
        audible = block.getMagnitude(c, 0, f) > 0.001f;
    if (audible)
    {
        mDone = false;
        mSilentFrames = 0;
    }
    else if (!mDone)
    {
        mSilentFrames += f;
        mDone = mSilentFrames >= 2 * mSampleRate;
    }
    return !failed;
}

void VST3HostWrapper::SkipBuffer(int frames, double milliseconds)
{
    CSmartLock lock(&mLock);
    mSideChain.Advance(frames, milliseconds, mProcessor);
    SkipSubTrackBuffers(frames, milliseconds);
    // Recordings of this effect stay in step with the timeline.
    if (IsRecordableSourceArmed())
        for (int left = frames; left > 0 && !mSilence.empty();)
        {
            const int n = std::min(left, static_cast<int>(mSilence.size()));
            AddRecordableBuffer(mSilence.data(), mSilence.data(), nullptr, static_cast<unsigned>(n), ID(), false);
            left -= n;
        }
}

// --- MIDI ---------------------------------------------------------------------------------------------

bool VST3HostWrapper::SetMidiEvents(CMyList* events)
{
    if (!isActive())
        return true;
    if (events == nullptr)
        return false;
    QueueInstrumentEvents(*events, mInstrumentSettings, mPendingMidi);
    return true;
}

bool VST3HostWrapper::SetInstrumentSettings(VirtualInstrumentSettings settings)
{
    CSmartLock lock(&mLock);
    const VirtualInstrumentSettings old = mInstrumentSettings;
    mInstrumentSettings = settings;
    if (mNotesSounding && InstrumentChangeStopsNotes(old, settings))
        mAllNotesOffPending = true;
    return true;
}

void VST3HostWrapper::AllNotesOff()
{
    if (!mVirtualInstrument || !mNotesSounding)
        return;
    for (int c = 0; c < 16; ++c)
        for (int n = 0; n < 128; ++n)
            while (mNoteCounts[c][n] > 0)
            {
                --mNoteCounts[c][n];
                mPendingMidi.InsertNewHead(MidiItemOf(static_cast<std::uint32_t>(0x80 + c) | (static_cast<std::uint32_t>(n) << 8)), 0);
            }
    mNotesSounding = false;
}

// --- Parameters ----------------------------------------------------------------------------------------

int VST3HostWrapper::GetNumAutoParameters()
{
    return mInstance ? mInstance->getParameters().size() : 0;
}

char* VST3HostWrapper::GetAutoParameterName(int index)
{
    if (mInstance == nullptr || index < 0 || index >= mInstance->getParameters().size())
        return nullptr;
    juce::String name = mInstance->getParameters()[index]->getName(1024);
    if (name.isEmpty())
        name = juce::String(index);
    CopyText(mParameterName, sizeof(mParameterName), name);
    return mParameterName;
}

float VST3HostWrapper::GetAutoParameterValue(int index)
{
    if (mInstance == nullptr || index < 0 || index >= mInstance->getParameters().size())
        return 0.0f;
    return mInstance->getParameters()[index]->getValue();
}

void VST3HostWrapper::SetAutoParameter(int index, float value)
{
    if (mInstance && index >= 0 && index < mInstance->getParameters().size())
        mInstance->getParameters()[index]->setValue(value);
}

int VST3HostWrapper::GetNumAudioOutputs()
{
    return mDescription && mInstance ? mInstance->getTotalNumOutputChannels() : 0;
}

bool VST3HostWrapper::QueryOutputBus(int bus, char* name, bool& stereo, bool& inUse)
{
    if (mInstance == nullptr || bus < 0 || bus >= GetNumSubTracks())
        return false;
    const auto* b = mInstance->getBus(false, bus);
    if (b == nullptr)
        return false;
    CopyText(name, 64, b->getName());
    stereo = b->getNumberOfChannels() > 1;
    inUse = GetSubTrack(bus) != nullptr;
    return true;
}

void VST3HostWrapper::SetPCMTrack(CPCMTrack* track)
{
    CAudioEffectV3::SetPCMTrack(track);
    RouteSubTracksTo(track);
}

CPCMTrack* VST3HostWrapper::AddOutputBus(int bus)
{
    CSmartLock lock(&mLock);
    return AttachOutputBus(bus);
}

bool VST3HostWrapper::DeleteOutputBus(int bus, bool deleteTrack)
{
    CSmartLock lock(&mLock);
    return DetachOutputBus(bus, deleteTrack);
}

bool VST3HostWrapper::SetSideChain(CPCMTrack* track, TAudioReaderType type, double milliseconds)
{
    return mSideChain.Connect(track, type, milliseconds, mLock, mSideChainTrack, mSideChainType);
}

bool VST3HostWrapper::ReleaseSideChain()
{
    return mSideChain.Disconnect(mLock, mSideChainTrack);
}

// --- Settings -----------------------------------------------------------------------------------------

void* VST3HostWrapper::RetrieveCurrentSettings(int& size)
{
    size = 0;
    mSettingsBlob.clear();
    if (mInstance == nullptr)
        return nullptr;
    try
    {
        juce::MemoryBlock data;
        int kind = 1, program = -1;
        {
            CSmartLock lock(&mLock);
            mInstance->getCurrentProgramStateInformation(data);
        }
        if (data.getSize() > 0)
            program = mInstance->getCurrentProgram();
        else
        {
            CSmartLock lock(&mLock);
            mInstance->getStateInformation(data);
            kind = 0;
        }
        if (data.getSize() == 0 || data.getSize() > 0x7FFFFFF0u)
            return nullptr;
        const auto n = static_cast<std::int32_t>(data.getSize());
        mSettingsBlob.assign(static_cast<size_t>(n) + 24, 0);
        const double version = 1.0;
        std::memcpy(mSettingsBlob.data(), &version, 8);
        mSettingsBlob[8] = static_cast<unsigned char>(kind);
        const std::int32_t fields[2] = {kind == 1 ? program : -1, n};
        for (int k = 0; k < 2; ++k)
            for (int b = 0; b < 4; ++b)
                mSettingsBlob[static_cast<size_t>(12 + 4 * k + b)] =
                    static_cast<unsigned char>(static_cast<std::uint32_t>(fields[k]) >> (8 * b));
        std::memcpy(mSettingsBlob.data() + 20, data.getData(), static_cast<size_t>(n));
        size = n + 24;
        return mSettingsBlob.data();
    }
    catch (const std::exception& e)
    {
        LogFmtA("VST3 Exception {%s} caught in call to RetrieveCurrentSettings().", e.what());
    }
    catch (...)
    {
        Log("VST3 Unknown Exception caught in call to RetrieveCurrentSettings().");
    }
    mSettingsBlob.clear();
    size = 0;
    return nullptr;
}

bool VST3HostWrapper::RestoreSettings(void* blob, int size)
{
    if (mInstance == nullptr || blob == nullptr || size < 24)
        return false;
    const auto* p = static_cast<const unsigned char*>(blob);
    double version = 0.0;
    std::memcpy(&version, p, 8);
    if (version != 1.0)
        return false;
    const int kind = p[8];
    const auto program = static_cast<std::int32_t>(juce::ByteOrder::littleEndianInt(p + 12));
    const auto n = static_cast<std::int32_t>(juce::ByteOrder::littleEndianInt(p + 16));
    // The stated size must lie inside the blob.
    if (n < 0 || n > size - 24)
        return false;
    try
    {
        if (kind == 1)
        {
            mInstance->setCurrentProgram(program);
            mInstance->setCurrentProgramStateInformation(p + 20, n);
        }
        else
            mInstance->setStateInformation(p + 20, n);
        return true;
    }
    catch (const std::exception& e)
    {
        LogFmtA("VST3 Exception {%s} caught in call to RestoreSettings() in VST3 effect %s", e.what(), mName);
    }
    catch (...)
    {
        LogFmtA("VST3 Unknown Exception caught in call to RestoreSettings() in VST3 effect %s", mName);
    }
    return false;
}

// --- Editor --------------------------------------------------------------------------------------------

bool VST3HostWrapper::HasGUI()
{
    if (!mHasEditorCached && mInstance)
    {
        CSmartLock lock(&mLock);
        if (mListener)
            mListener->enabled = false;
        mHasEditor = mInstance->hasEditor();
        if (mListener)
            mListener->enabled = true;
        mHasEditorCached = true;
    }
    return mHasEditor;
}

juce::AudioProcessorEditor* VST3HostWrapper::CreateEditor()
{
    DeleteAudioProcessorEditor();
    if (mInstance == nullptr || !HasGUI())
        return nullptr;
    try
    {
        mEditor = mInstance->createEditorIfNeeded();
    }
    catch (const std::exception& e)
    {
        LogFmtA("VST3 Exception {%s} caught in call to createEditor in VST3 effect %s", e.what(), mName);
        mEditor = nullptr;
    }
    catch (...)
    {
        LogFmtA("VST3 Unknown Exception caught in call to createEditor in VST3 effect %s", mName);
        mEditor = nullptr;
    }
    if (mEditor == nullptr)
    {
        mActive = false;
        SendMixerNotification(52, this);
    }
    else
        mEditor->setResizable(mResizableByHost, false);
    return mEditor;
}

void VST3HostWrapper::DeleteAudioProcessorEditor()
{
    if (mEditor == nullptr)
        return;
    if (mWindow)
        mWindow->clearContentComponent();
    mEditor->removeFromDesktop();
    if (mInstance)
        mInstance->editorBeingDeleted(mEditor);
    delete mEditor;
    mEditor = nullptr;
}

HWND VST3HostWrapper::ShowGUI(HWND parent)
{
    if (mWindow && mEditor)
        return pv::win32::WrapComponent(*mWindow, nullptr, parent, 0);
    if (!HasGUI() || CreateEditor() == nullptr)
        return nullptr;
    juce::Component* parentComponent = parent ? pv::win32::ComponentOfWindow(parent) : nullptr;
    if (mWindow == nullptr)
    {
        mWindow = new PluginWindow(mEditor->getName(), this);
        mWindow->setSize(400, 300);
        mWindow->AddAsChildOf(parentComponent ? parentComponent->getWindowHandle() : nullptr);
    }
    mWindow->setContentNonOwned(mEditor, true);
    mWindow->setVisible(true);
    mWindowInitialized = true;
    return pv::win32::WrapComponent(*mWindow, nullptr, parent, 0);
}

PluginWindow* VST3HostWrapper::PlaceWindowIn(HWND parent)
{
    juce::Component* parentComponent = parent ? pv::win32::ComponentOfWindow(parent) : nullptr;
    void* parentNative = parentComponent ? parentComponent->getWindowHandle() : nullptr;
    if (mWindow == nullptr)
    {
        mWindow = new PluginWindow(GetEffectName(), this);
        mWindow->setSize(400, 300);
    }
    else if (mWindow->isOnDesktop() && mWindow->ParentNative() == parentNative)
    {
        // Taking it off the desktop would destroy the windows that other
        // processes placed inside it (the host program's editor).
        mWindow->setVisible(true);
        return mWindow;
    }
    else
        mWindow->removeFromDesktop();
    mWindow->AddAsChildOf(parentNative);
    mWindow->setVisible(true);
    return mWindow;
}

HWND VST3HostWrapper::ContainerHandle(HWND parent)
{
    return mWindow ? pv::win32::WrapComponent(*mWindow, nullptr, parent, 0) : nullptr;
}

void VST3HostWrapper::SetContainerVisible(bool visible)
{
    if (mWindow)
        mWindow->setVisible(visible);
}

void* VST3HostWrapper::NativeWindowOf(PluginWindow* window) const
{
    return window ? window->getWindowHandle() : nullptr;
}

bool VST3HostWrapper::GetEditorSize(int& w, int& h) const
{
    if (mWindow)
    {
        w = mWindow->getWidth();
        h = mWindow->getHeight();
    }
    else
    {
        w = mEditorWidth;
        h = mEditorHeight;
    }
    return true;
}

void VST3HostWrapper::SetEditorSize(int w, int h)
{
    mEditorWidth = w;
    mEditorHeight = h;
    if (mWindow)
    {
        mWindow->lastWidth = w;
        mWindow->lastHeight = h;
        if (mEditor)
        {
            mWindow->scale = static_cast<float>(juce::Desktop::getInstance().getGlobalScaleFactor());
            mEditor->setSize(w, h);
        }
    }
}

HWND VST3HostWrapper::GetVSTContainerHWND() const
{
    return mWindow ? pv::win32::WindowOfComponent(mWindow) : nullptr;
}

HWND VST3HostWrapper::GetVSTGuiHWND()
{
    if (mEditor == nullptr)
        return nullptr;
    if (HWND editor = pv::win32::WindowOfComponent(mEditor))
        return editor;
    return pv::win32::WrapComponent(*mEditor, nullptr, GetVSTContainerHWND(), 0);
}

bool VST3HostWrapper::GetVSTGuiHWNDSize(int& w, int& h)
{
    w = h = 0;
    if (GetVSTGuiHWND() == nullptr)
        return false;
    w = mEditor->getWidth();
    h = mEditor->getHeight();
    return true;
}

bool VST3HostWrapper::GetContainerWindowSize(int& w, int& h) const
{
    w = mWindow ? mWindow->getWidth() : 0;
    h = mWindow ? mWindow->getHeight() : 0;
    return mWindow != nullptr;
}

int VST3HostWrapper::GetShellWindowWidth() const { return mWindow ? mWindow->getWidth() : 0; }
int VST3HostWrapper::GetShellWindowHeight() const { return mWindow ? mWindow->getHeight() : 0; }
float VST3HostWrapper::GetEditorScale() const { return mWindow ? mWindow->scale : 1.0f; }
int VST3HostWrapper::GetPrevScaleEditorWidth() const { return mWindow ? mWindow->prevWidth : 0; }
int VST3HostWrapper::GetPrevScaleEditorHeight() const { return mWindow ? mWindow->prevHeight : 0; }

juce::Component* VST3HostWrapper::GetVST3GuiComponent() const
{
    return mWindow ? mWindow->getContentComponent() : nullptr;
}

void VST3HostWrapper::SetEditorBounds(int x, int y, int w, int h)
{
    if (mEditor)
        mEditor->setBounds(x, y, w, h);
}

void VST3HostWrapper::SetContainerWindowBounds(int x, int y, int w, int h)
{
    if (mWindow)
        mWindow->setBounds(x, y, w, h);
}

void VST3HostWrapper::SetEditorPosition(int x, int y)
{
    if (mWindow)
        mWindow->setTopLeftPosition(x, y);
}

void VST3HostWrapper::ResizeEditor(int w, int h)
{
    if (mEditor && mWindow)
        mWindow->setSize(w, h);
}

void VST3HostWrapper::ResizeShellWindow(int w, int h, bool alsoEditor)
{
    if (mWindow && w > 0 && h > 0)
        mWindow->setSize(w, h);
    if (alsoEditor && mEditor)
        mEditor->setSize(w, h);
}

void VST3HostWrapper::SendSizeNotification(const juce::Rectangle<int>& bounds)
{
    if (mEditor)
        mEditor->setBoundsConstrained(bounds);
}

void VST3HostWrapper::SetHostScaleFactor(float scale)
{
    if (mEditor)
        mEditor->setScaleFactor(scale);
}

void VST3HostWrapper::SetPluginWindowManuallyScaled(bool manual)
{
    if (mWindow)
        mWindow->manuallyScaled = manual;
}

void VST3HostWrapper::SetVST3GuiComponentAutomaticallyResizesShellComponent(bool resizes)
{
    if (mWindow && mEditor)
        mWindow->setContentNonOwned(mEditor, resizes);
}

void VST3HostWrapper::ReportEditorResize(int w, int h)
{
    LogFmtA("VST3 Resize: %i by %i", w, h);
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer && mixer->GetFXCallback())
        mixer->GetFXCallback()->EffectChanged(this, w, h);
}

void VST3HostWrapper::QueryViewCapabilities()
{
    if (mInstance == nullptr || EffectsFactory::GetInstance()->ShouldSkipQueryViewCapabilities(GetEffectGUID()))
        return;
    ViewCapabilities caps;
    if (!QueryVst3ViewCapabilities(*mInstance, mDescription ? mDescription->fileOrIdentifier : juce::String(), caps))
        return;
    mScalable = caps.scalable;
    mResizableByHost = caps.resizable;
    mMinResizableWidth = caps.minWidth;
    mMinResizableHeight = caps.minHeight;
}

juce::ValueTree& VST3HostWrapper::GetValueTree()
{
    return *mValueTree;
}

void VST3HostWrapper::SetTrackProperties(void* name, void* colour)
{
    if (mInstance == nullptr || name == nullptr || colour == nullptr)
        return;
    juce::AudioProcessor::TrackProperties properties;
    properties.name = *static_cast<juce::String*>(name);
    properties.colour = *static_cast<juce::Colour*>(colour);
    mInstance->updateTrackProperties(properties);
}

// --- Play head and listener --------------------------------------------------------------------------

bool VST3HostWrapper::GetCurrentPosition(void* positionInfo)
{
    auto& info = *static_cast<juce::AudioPlayHead::CurrentPositionInfo*>(positionInfo);
    info.resetToDefault();
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
    {
        info.bpm = 120.0;
        return true;
    }
    info.isPlaying = mixer->Playing() && mixer->IsPlayingGroup();
    info.isLooping = mixer->InLoopPlaybackMode() != 0;
    info.isRecording = mixer->Recording() != 0;
    double t = mTrack ? mTrack->GetMixTime() : mixer->GetAdjustedMixingMilliseconds();
    t -= mixer->GetLeadInTime();
    info.timeInSeconds = t * 0.001;
    info.timeInSamples = static_cast<juce::int64>(mSampleRate * info.timeInSeconds);
    const double tempo = mixer->GetMixingTempo();
    info.bpm = tempo == 0.0 ? 120.0 : tempo;
    TempoMap* map = mixer->GetTempoMap();
    const double r = map->GetRealTime(t);
    int measure = 1, beat = 1, numerator = 4, denominator = 4, n2 = 4, d2 = 4;
    double fraction = 0.0;
    map->GetMeasureAndBeat(r, &measure, &beat, &fraction, &numerator, &denominator);
    info.timeSigNumerator = numerator;
    info.timeSigDenominator = denominator;
    info.ppqPosition = r * 0.002;
    info.ppqPositionOfLastBarStart = map->GetTimeAtMeasureAndBeat(measure, 1, 0.0, &n2, &d2) * 0.002;
    if (info.isLooping)
    {
        info.ppqLoopStart = mixer->GetLoopPlaybackModeRealStartTime() * 0.002;
        info.ppqLoopEnd = mixer->GetLoopPlaybackModeRealEndTime() * 0.002;
    }
    info.frameRate = juce::AudioPlayHead::fpsUnknown;
    return true;
}

void VST3HostWrapper::HandleParameterChanged(int index, float value)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer && mixer->GetFXCallback())
    {
        FXAutomationEvent event{this, index, value};
        mixer->GetFXCallback()->ParameterAutomated(&event);
    }
}

void VST3HostWrapper::HandleProcessorChanged()
{
    SendMixerNotification(27, this);
}

void VST3HostWrapper::NotificationsWanted(Observable* from)
{
    if (from)
        from->RegisterObservations(this, 6, 4, 56, 57, 58, -1);
}

void VST3HostWrapper::Notify(int code, void*, Observable*)
{
    switch (code)
    {
    case 6:
        mSampleRate = Vst3EngineRate();
        mBlockSize = Vst3EngineFrames();
        if (mBlockSize > mLastBlockFrames)
            PrepareBuffers(mBlockSize);
        Reset(true);
        ResetPlugin();
        break;
    case 4:
        if (!mVirtualInstrument && GetWantMIDI() && mNotesSounding)
            mAllNotesOffPending = true;
        break;
    case 56:
        ReattachSideChain();
        break;
    case 57:
        if (mInstance)
            mInstance->setNonRealtime(true);
        break;
    case 58:
        if (mInstance)
            mInstance->setNonRealtime(false);
        break;
    default:
        break;
    }
}

// --- Presets -------------------------------------------------------------------------------------------

std::vector<PresetDescription>* VST3HostWrapper::GetPresetDescriptions()
{
    auto* list = new std::vector<PresetDescription>();
    if (mInstance)
    {
        const int programs = mInstance->getNumPrograms();
        LogFmtA("VST3HostWrapper::GetPresetList: num programs %d", programs);
        for (int i = 0; i < programs; ++i)
        {
            PresetDescription p{};
            CopyText(p.name, sizeof(p.name), mInstance->getProgramName(i));
            p.guid = VSTHostWrapper::FactoryPresetGUID(i);
            list->push_back(p);
        }
    }
    for (const auto& p : mPresets->UserPresets())
        list->push_back(p);
    return list;
}

PresetDescription* VST3HostWrapper::GetPresetList(int& count)
{
    std::unique_ptr<std::vector<PresetDescription>> all(GetPresetDescriptions());
    count = static_cast<int>(all->size());
    auto* array = new PresetDescription[all->size() + 1];
    std::copy(all->begin(), all->end(), array);
    return array;
}

bool VST3HostWrapper::LoadFactoryPreset(int program)
{
    if (mInstance == nullptr)
        return false;
    mInstance->setCurrentProgram(program);
    return mInstance->getCurrentProgram() == program;
}

bool VST3HostWrapper::LoadPreset(GUID preset)
{
    int program = 0;
    if (VSTHostWrapper::IsFactoryPresetGUID(preset, &program))
        return LoadFactoryPreset(program);
    return LoadVersion1PresetVST3(preset) || LoadPresetVST3(preset);
}

bool VST3HostWrapper::LoadVersion1PresetVST3(GUID preset)
{
    std::vector<unsigned char> bytes;
    if (!mPresets->ReadV1(preset, bytes))
        return false;
    LoadFactoryPreset(0);
    return RestoreSettings(bytes.data(), static_cast<int>(bytes.size()));
}

bool VST3HostWrapper::LoadPresetVST3(GUID preset)
{
    juce::MemoryBlock blob;
    juce::ValueTree controllers;
    if (!mPresets->ReadV2(preset, blob, controllers))
        return false;
    LoadFactoryPreset(0);
    const bool ok = RestoreSettings(blob.getData(), static_cast<int>(blob.getSize()));
    if (controllers.isValid() && mLoadControllersCallback)
    {
        using Callback = void (*)(void*, void*, void*);
        reinterpret_cast<Callback>(mLoadControllersCallback)(this, GetPCMTrack(), &controllers);
    }
    return ok;
}

GUID VST3HostWrapper::SavePreset(const char* name)
{
    return SavePresetWithControllers(name, nullptr);
}

GUID VST3HostWrapper::SavePresetWithControllers(const char* name, void* controllers)
{
    const GUID preset = NewPresetGUID();
    if (!SavePresetVST3(preset, name, controllers))
        return GUID{};
    mPresets->AddPresetToPresetsPersistance(preset, name);
    return preset;
}

bool VST3HostWrapper::SavePresetVST3(GUID preset, const char* name, void* controllers)
{
    int size = 0;
    void* blob = RetrieveCurrentSettings(size);
    return blob && mPresets->WriteV2(preset, name, blob, size, controllers);
}

bool VST3HostWrapper::SaveVersion1PresetVST3(GUID preset)
{
    int size = 0;
    void* blob = RetrieveCurrentSettings(size);
    return blob && mPresets->WriteV1(preset, blob, size);
}

bool VST3HostWrapper::DeletePreset(GUID preset)
{
    if (VSTHostWrapper::IsFactoryPresetGUID(preset, nullptr))
        return false;
    return mPresets->DeleteV1Preset(preset) || mPresets->DeleteV2Preset(preset);
}

int VST3HostWrapper::GetNumControllersInPreset(GUID preset)
{
    return mPresets->GetNumControllersInPreset(preset, false);
}

bool VST3HostWrapper::LoadEffectsBank(char* path)
{
    if (mInstance == nullptr || path == nullptr)
        return false;
    juce::MemoryBlock data;
    if (!juce::File(FromNarrow(path)).loadFileAsData(data) || data.getSize() < 48)
        return false;
    try
    {
        return juce::VST3PluginFormat::setStateFromVSTPresetFile(mInstance, data);
    }
    catch (...)
    {
        Log("VST3 Unknown Exception caught in LoadEffectsBank.");
    }
    return false;
}
