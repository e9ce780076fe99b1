#include "tonehub/plugins/VSTHostWrapper.h"

#include "PluginMidiEvents.h"
#include "InventoryStore.h"
#include "PluginPresetStore.h"
#include "VSTHostEditor.h"
#include "fileutil/Log.h"
#include "tonehub/effects/CEffectPresetPersistance.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/effects/InstrumentLockManager.h"
#include "tonehub/mixer/AudioTrackReader.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"
#include "tonehub/mixer/OstraResampler.h"
#include "utilities/CSmartLock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace pluginhost;

int VSTHostWrapper::mForceSingleCPUCount = 0;
CLock VSTHostWrapper::mSingleCPULock;

namespace
{
CVstPlugInInventory* PluginInventory()
{
    return EffectsFactory::GetInstance()->GetVSTPlugInInventory();
}

int Vst2EngineRate()
{
    CPCMMixer* mixer = GetCurrentMixer();
    const int rate = mixer ? static_cast<int>(mixer->GetFormat().nSamplesPerSec) : 0;
    return rate > 0 ? rate : 44100;
}

int Vst2EngineFrames()
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
        return 512;
    const int align = std::max<int>(1, mixer->GetFormat().nBlockAlign);
    const int frames = mixer->GetCurrentBufferSize() / align;
    return frames > 0 ? frames : 512;
}

int MaxOutputsForPlugins()
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer ? mixer->MaxOutputsForPlugins() : -1;
}

// Channel buffers are pre-sized at least this large outside the audio path,
// so that longer blocks than the device's are still processed in place.
constexpr int kVst2MinAllocatedFrames = 4096;

float* NewChannelBuffer(int frames)
{
    auto* p = new float[static_cast<size_t>(std::max(frames, 1))];
    std::memset(p, 0, sizeof(float) * static_cast<size_t>(std::max(frames, 1)));
    return p;
}

void ReleaseChannels(std::vector<float*>& channels)
{
    for (float* p : channels)
        delete[] p;
    channels.clear();
}

// Process-wide result buffers (the interface hands out pointers into them).
float gParameterValue = 0.0f;
char gParameterName[64];
char gAutoParameterName[64];

bool IsVst2NoteOn(std::uint32_t m)
{
    return (m & 0xF0) == 0x90 && ((m >> 16) & 0x7F) != 0;
}

bool IsVst2NoteOff(std::uint32_t m)
{
    return (m & 0xF0) == 0x80 || ((m & 0xF0) == 0x90 && ((m >> 16) & 0x7F) == 0);
}
} // namespace

std::intptr_t VSTHostWrapper::Dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                       float opt)
{
    if (aEffect == nullptr || aEffect->dispatcher == nullptr)
        return 0;
    try
    {
        return aEffect->dispatcher(aEffect, opcode, index, value, ptr, opt);
    }
    catch (const std::exception& e)
    {
        LogFmtA("VST Exception {%s} caught in dispatcher (opcode %d) of VST effect %s.", e.what(), opcode, mName);
    }
    catch (...)
    {
        LogFmtA("VST Unknown Exception caught in dispatcher (opcode %d) of VST effect %s.", opcode, mName);
    }
    return 0;
}

// --- Construction ----------------------------------------------------------------------------

VSTHostWrapper::VSTHostWrapper(vst2::AEffect* plugin, const char* name, bool runningInShell)
    : aEffect(plugin), mRunningInShell(runningInShell)
{
    CopyText(mName, sizeof(mName), name && *name ? name : "VST Host");
    mPresetPersistance = std::make_unique<CEffectPresetPersistance>(this, 1.0f);
    mPresets = std::make_unique<PluginPresetStore>(*this, *mPresetPersistance, "dataVST2:");
    SetLastPreset(FactoryPresetGUID(0));
    LogFmtA("aEffect is 0x%p", static_cast<void*>(plugin));
    mEventCapacity = 25;
    mMidiEvents.assign(25, vst2::VstMidiEvent{});
    mVstEventsBlock.assign(sizeof(vst2::VstEvents) + sizeof(void*) * 25, 0);
    if (aEffect == nullptr)
        return;

    mVirtualInstrument = (aEffect->flags & vst2::effFlagsIsSynth) != 0;
    PluginInventory()->AddEffectID(this, ID());
    PluginInventory()->AddEffect(this, aEffect);

    Dispatch(vst2::effOpen);
    char id[5] = {};
    for (int i = 0; i < 4; ++i)
        id[i] = static_cast<char>((aEffect->uniqueID >> (24 - 8 * i)) & 0xFF);
    LogFmtA("Effect ID: %s  Internal Palaveen ID:%d", id, ID());

    const int maxRate = PluginInventory()->GetMaxSampleRate(aEffect->uniqueID);
    if (maxRate == -1)
    {
        mFixedSampleRate = Vst2EngineRate();
        mMaxSampleRate = 0;
    }
    else
        mMaxSampleRate = maxRate;
    ChangeSampleRate(static_cast<float>(Vst2EngineRate()));

    mBlockSize = Vst2EngineFrames();
    Dispatch(vst2::effSetBlockSize, 0, CalculateAdjustedNumSamplesForResampling(mBlockSize));
    LogFmtA("Effect Num Inputs: %i", aEffect->numInputs);
    LogFmtA("Effect Num Outputs: %i", aEffect->numOutputs);
    LogFmtA("Effect Can Mono: %i", (aEffect->flags & vst2::effFlagsCanMono) ? 1 : 0);

    char canDo[] = "receiveVstMidiEvent";
    mWantMIDI = Dispatch(vst2::effCanDo, 0, 0, canDo) != 0;

    ReadPins();
    ChangeBufferSize(std::max(mBlockSize, kVst2MinAllocatedFrames));

    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->AddObserver(this);
    Dispatch(vst2::effMainsChanged, 0, 1);

    {
        CSmartLock lock(&mLock);
        mLatencyToSkip = std::max(0, aEffect->initialDelay);
        mPendingMidi.RemoveAll();
        if (mNeedsIdle)
            Dispatch(vst2::effIdle);
        ResetRecordableSource();
    }
    Dispatch(vst2::effMainsChanged, 0, 0);
    Dispatch(vst2::effMainsChanged, 0, 1);
    mProcessedSinceReset = false;

    mVstVersion = static_cast<std::int32_t>(Dispatch(vst2::effGetVstVersion));
    mIsVst2 = mVstVersion > 1;
    TakeSnapshot(0);
    mSnapshotProgram = 0;
    DeletePresetDescriptions(GetPresetDescriptions());
    if (Dispatch(vst2::effIdle) == 0)
        mNeedsIdle = 0;
}

void VSTHostWrapper::ReadPins()
{
    const int inputs = std::max(0, aEffect->numInputs);
    mInputPins.assign(static_cast<size_t>(inputs), vst2::VstPinProperties{});
    double count = 0.0;
    bool secondOfPair = false;
    for (int pin = 0; pin < inputs; ++pin)
    {
        auto& props = mInputPins[static_cast<size_t>(pin)];
        const bool described = Dispatch(vst2::effGetInputProperties, pin, 0, &props) != 0;
        bool loneMono = false;
        if (secondOfPair)
        {
            count += 0.5;
            secondOfPair = false;
        }
        else if (!described || (props.flags & vst2::kVstPinIsStereo))
        {
            count += 0.5;
            secondOfPair = true;
        }
        else
        {
            count += 1.0;
            loneMono = true;
        }
        if (count == 2.0 && mSideChainPin < 0)
        {
            if (loneMono)
            {
                mSideChainPin = pin;
                mSideChainChannels = 1;
            }
            else
            {
                mSideChainPin = pin - 1;
                mSideChainChannels = 2;
            }
        }
    }
    mAcceptsSideChainAudio = count >= 2.0 && mSideChainPin >= 0;
    if (!mAcceptsSideChainAudio)
        mSideChainPin = -1;
    mInputCount = static_cast<int>(count);

    const int outputs = aEffect->numOutputs;
    if (outputs <= 0)
    {
        mOutputCount = 0;
        if (!mVirtualInstrument)
        {
            mNoOutputs = true;
            mActive = false;
        }
        return;
    }
    mOutputPins.assign(static_cast<size_t>(outputs), vst2::VstPinProperties{});
    mOutputPinKnown.assign(static_cast<size_t>(outputs), false);
    for (int pin = 0; pin < outputs; ++pin)
        mOutputPinKnown[static_cast<size_t>(pin)] =
            Dispatch(vst2::effGetOutputProperties, pin, 0, &mOutputPins[static_cast<size_t>(pin)]) != 0;
    int busses = 1;
    if (outputs > 2)
    {
        busses = 0;
        for (int pin = 0; pin < outputs; ++pin)
        {
            const auto& p = mOutputPins[static_cast<size_t>(pin)];
            const bool stereo = (p.flags & vst2::kVstPinIsStereo) != 0;
            LogFmtA("Output Pin %i: %s (%s), Stereo? %s", pin, p.label, p.shortLabel, stereo ? "Yes" : "No");
            ++busses;
            if (stereo)
                ++pin;
        }
        const int cap = MaxOutputsForPlugins();
        if (cap >= 0 && busses > cap)
            busses = cap;
    }
    mOutputCount = busses;
    CreateSubTracks(busses);
}

VSTHostWrapper::~VSTHostWrapper()
{
    ReleaseSideChain();
    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->RemoveObserver(this);
    PluginInventory()->RemoveEffectID(this);
    PluginInventory()->RemoveEffect(this);
    DestroyGuiWindow();
    mGenericDialog.reset();
    mInputResamplers.clear();
    mOutputResamplers.clear();
    if (aEffect)
    {
        try
        {
            aEffect->dispatcher(aEffect, vst2::effMainsChanged, 0, 0, nullptr, 0.0f);
            aEffect->dispatcher(aEffect, vst2::effClose, 0, 0, nullptr, 0.0f);
        }
        catch (const std::exception& e)
        {
            LogFmtA("VST Exception {%s} caught in call to ~VSTHostWrapper() aEffect->dispatcher(effClose).", e.what());
        }
        catch (...)
        {
            Log("VST Unknown Exception caught in call to ~VSTHostWrapper() dispatcher(effClose).");
        }
        aEffect = nullptr;
    }
    if (mNeedsSingleCPULock)
        --mForceSingleCPUCount;
    FreeChannelBuffers();
    delete[] mSubTracks;
    mSubTracks = nullptr;
    mSubTrackCount = 0;
}

void VSTHostWrapper::FreeChannelBuffers()
{
    ReleaseChannels(mInputs);
    ReleaseChannels(mOutputs);
    ReleaseChannels(mResampledInputs);
    ReleaseChannels(mResampledOutputs);
    mAllocatedFrames = 0;
    mResampledFrames = 0;
}

// --- Identity --------------------------------------------------------------------------------

GUID VSTHostWrapper::GetEffectGUID()
{
    return aEffect ? GuidFromUniqueID(aEffect->uniqueID) : GUID{};
}

const char* VSTHostWrapper::GetEffectName() { return mName; }
const char* VSTHostWrapper::GetEffectTipName() { return mName; }
const char* VSTHostWrapper::GetEffectDescription() { return "Shell/Wrapper for VST Effects Plugins"; }
const char* VSTHostWrapper::GetEffectManufacturer() { return "3rd Party FX Developer"; }
EffectType VSTHostWrapper::GetEffectType() { return static_cast<EffectType>(2); }

void VSTHostWrapper::SetFriendlyName(const char* name)
{
    CopyText(mName, sizeof(mName), name);
}

void VSTHostWrapper::SetHMODULE(HMODULE module)
{
    CAudioEffectV3::SetHMODULE(module);
    // Single-CPU locking is for modules built with an old Windows tool kit,
    // recognised by a Windows resource: shared objects never carry one.
}

void VSTHostWrapper::ForceID(int id, bool updateCounter)
{
    CAudioEffectV3::ForceID(id, updateCounter);
    if (mShellHost)
        if (PluginHostProcesses* hosts = PluginInventory()->GetPluginHostProcesses())
            hosts->AttachVST2Wrapper(mShellHost, this);
}

bool VSTHostWrapper::Is32Bit() const
{
    return mShellHost != nullptr && mShellIs32Bit;
}

std::intptr_t VSTHostWrapper::VendorSpecific(int index, std::intptr_t value, void* ptr, float opt)
{
    return aEffect ? Dispatch(vst2::effVendorSpecific, index, value, ptr, opt) : 0;
}

// --- Sample rate and buffers ------------------------------------------------------------------

int VSTHostWrapper::GetPluginSampleRate() const
{
    if (mMaxSampleRate < 1 && mFixedSampleRate > 0)
        return mFixedSampleRate;
    if (mMaxSampleRate > 0)
        return std::min(mMaxSampleRate, mSampleRate);
    return mSampleRate;
}

void VSTHostWrapper::ChangeSampleRate(float rate)
{
    if (aEffect == nullptr)
        return;
    const int r = static_cast<int>(rate);
    float pluginRate = rate;
    bool needed = false;
    if (mMaxSampleRate > 0 || mFixedSampleRate > 0)
    {
        needed = (r > mMaxSampleRate || mFixedSampleRate != 0) && (mFixedSampleRate < 1 || mFixedSampleRate != r);
        if (mMaxSampleRate < 1)
        {
            pluginRate = static_cast<float>(mFixedSampleRate);
            if (mFixedSampleRate != r)
                LogFmtA("Sample Rate maintained at %f due to fixed sample rate setting.", pluginRate);
        }
        else if (mMaxSampleRate < r)
        {
            pluginRate = static_cast<float>(mMaxSampleRate);
            LogFmtA("Sample Rate lowered to %f due to maximum sample rate setting.", pluginRate);
        }
    }
    if (needed)
    {
        if (mInputResamplers.empty() && mOutputResamplers.empty())
        {
            for (int i = 0; i < std::max(0, aEffect->numInputs); ++i)
                mInputResamplers.push_back(std::make_unique<OstraResampler>());
            for (int i = 0; i < std::max(0, aEffect->numOutputs); ++i)
                mOutputResamplers.push_back(std::make_unique<OstraResampler>());
        }
        else
        {
            for (auto& rs : mInputResamplers)
                rs->Reset();
            for (auto& rs : mOutputResamplers)
                rs->Reset();
        }
    }
    else
    {
        mInputResamplers.clear();
        mOutputResamplers.clear();
    }
    mResampling = needed;
    Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, pluginRate);
    mSampleRate = r;
}

int VSTHostWrapper::CalculateAdjustedNumSamplesForResampling(int n) const
{
    double result = n;
    if (mMaxSampleRate > 0 && mMaxSampleRate < mSampleRate)
        result = static_cast<double>(n) * mMaxSampleRate / mSampleRate;
    else if (mFixedSampleRate > 0 && mFixedSampleRate != mSampleRate && mSampleRate > 0)
        result = static_cast<double>(n) * mFixedSampleRate / mSampleRate;
    else
        return n;
    const int r = static_cast<int>(result);
    return r < 2 ? 1 : r;
}

void VSTHostWrapper::ChangeBufferSize(int frames)
{
    if (aEffect == nullptr || frames <= 0)
        return;
    const int b = CalculateAdjustedNumSamplesForResampling(frames);
    if (b != mBlockSize)
    {
        LogFmtA("VSTHostWrapper::ChangeBufferSize: Resetting block size of VST %s to %i.", mName, b);
        CSmartLock lock(&mLock);
        Dispatch(vst2::effSetBlockSize, 0, b);
        mBlockSize = b;
        Log("VSTHostWrapper::ChangeBufferSize: Finished lock size reset.");
    }
    EnsureCapacity(frames);
}

// Grows every channel buffer to hold frames (never on the audio path: the
// process path splits longer blocks instead).
void VSTHostWrapper::EnsureCapacity(int frames)
{
    CSmartLock lock(&mLock);
    if (mAllocatedFrames < frames)
    {
        ReleaseChannels(mInputs);
        ReleaseChannels(mOutputs);
        const int ins = std::max(2, aEffect ? aEffect->numInputs : 0);
        for (int i = 0; i < ins; ++i)
            mInputs.push_back(NewChannelBuffer(frames));
        mNumInputChannels = aEffect ? std::max(0, aEffect->numInputs) : 0;
        const int outs = std::max(2, aEffect ? aEffect->numOutputs : 0);
        for (int i = 0; i < outs; ++i)
            mOutputs.push_back(NewChannelBuffer(frames));
        mNumOutputChannels = aEffect ? std::max(0, aEffect->numOutputs) : 0;
        const int cap = MaxOutputsForPlugins();
        if (cap >= 0 && mNumOutputChannels > 2 * cap)
            mNumOutputChannels = 2 * cap;
        mAllocatedFrames = frames;
        mBusScratch.assign(static_cast<size_t>(frames) * 2, 0.0f);
        mBusScratch2.assign(static_cast<size_t>(frames) * 2, 0.0f);
        mSilence.assign(static_cast<size_t>(frames), 0.0f);
    }
    const int b = CalculateAdjustedNumSamplesForResampling(frames);
    if (mResampling && mResampledFrames < b + 2)
    {
        ReleaseChannels(mResampledInputs);
        ReleaseChannels(mResampledOutputs);
        for (int i = 0; i < std::max(2, aEffect ? aEffect->numInputs : 0); ++i)
            mResampledInputs.push_back(NewChannelBuffer(b + 2));
        for (int i = 0; i < std::max(2, aEffect ? aEffect->numOutputs : 0); ++i)
            mResampledOutputs.push_back(NewChannelBuffer(b + 2));
        mResampledFrames = b + 2;
    }
}

void VSTHostWrapper::AllocateHandOffBuffer(int frames)
{
    ReleaseChannels(mInputs);
    mInputs.push_back(NewChannelBuffer(frames));
    mInputs.push_back(NewChannelBuffer(frames));
}

void VSTHostWrapper::AllocateResamplerHandOffBuffer(int count, int frames)
{
    ReleaseChannels(mResampledInputs);
    if (count >= 1 && aEffect)
        for (int i = 0; i < std::max(2, aEffect->numInputs); ++i)
            mResampledInputs.push_back(NewChannelBuffer(CalculateAdjustedNumSamplesForResampling(frames) + 2));
}

// --- Processing (mixing threads) -----------------------------------------------------------
// Everything below up to SkipBuffer runs on the audio path: no allocation, no I/O.

void VSTHostWrapper::ProcessV2(InterlacedAudioBuffer* buffer)
{
    if (buffer == nullptr || aEffect == nullptr)
        return;
    const int u = buffer->GetNumSamples();
    const int rate = mSampleRate > 0 ? mSampleRate : Vst2EngineRate();
    if (!isActive())
    {
        const double ms = u * 1000.0 / rate;
        mSideChain.Advance(u, ms, mProcessor);
        SkipSubTrackBuffers(u, ms);
        ZeroMetering();
        return;
    }
    mProcessedSinceReset = true;
    if (mNeedsSingleCPULock && mInstrumentLock)
    {
        CSmartLock single(mInstrumentLock);
        ProcessBlock(buffer, u);
    }
    else
        ProcessBlock(buffer, u);
    if (mNumOutputChannels <= 0)
        ZeroMetering();
}

void VSTHostWrapper::ProcessBlock(InterlacedAudioBuffer* buffer, int u)
{
    // A block longer than the buffers is processed in parts in place: each
    // part's input is taken from the front of the block and its output
    // appended behind the rest, so the block ends holding only output.
    const int part = std::max(1, mAllocatedFrames);
    int done = 0;
    do
    {
        const int n = std::min(part, u - done);
        ProcessChunk(buffer, n, done, done + n >= u);
        done += n;
    } while (done < u);
    if (GetWantMIDI())
        mPendingMidi.RemoveAll();
}

void VSTHostWrapper::DeliverMidi(int u, int midiFrom, bool lastChunk)
{
    auto* events = reinterpret_cast<vst2::VstEvents*>(mVstEventsBlock.data());
    events->numEvents = 0;
    int count = 0;
    const double scale = mResampling && mSampleRate > 0 ? static_cast<double>(GetPluginSampleRate()) / mSampleRate
                                                         : 1.0;
    for (int i = 0; i < mPendingMidi.NumNodes() && count < mEventCapacity; ++i)
    {
        std::int64_t frame = 0;
        const std::uint32_t message = MidiWordOf(mPendingMidi.Index(i, &frame));
        std::int64_t offset = frame - midiFrom;
        if (frame < midiFrom && midiFrom > 0)
            continue; // delivered with an earlier part
        if (offset < 0)
        {
            Log("VSTHostWrapper::ProcessV2(): Negative sample time!");
            offset = 0;
        }
        if (offset >= u)
        {
            if (!lastChunk)
                continue;
            Log("VSTHostWrapper::ProcessV2(): Sample time too large!");
            offset = std::max(0, u - 1);
        }
        auto& e = mMidiEvents[static_cast<size_t>(count)];
        std::memset(&e, 0, sizeof(e));
        e.type = vst2::kVstMidiType;
        e.byteSize = sizeof(vst2::VstMidiEvent);
        e.deltaFrames = static_cast<std::int32_t>(offset * scale);
        e.midiData[0] = static_cast<char>(message & 0xFF);
        e.midiData[1] = static_cast<char>((message >> 8) & 0xFF);
        e.midiData[2] = static_cast<char>((message >> 16) & 0xFF);
        const int channel = static_cast<int>(message & 0x0F);
        const int key = static_cast<int>((message >> 8) & 0x7F);
        if (IsVst2NoteOn(message))
        {
            if (mNoteCounts[channel][key] < 32767)
                ++mNoteCounts[channel][key];
            mNotesOn = true;
        }
        else if (IsVst2NoteOff(message) && mNoteCounts[channel][key] > 0)
            --mNoteCounts[channel][key];
        events->events[count] = reinterpret_cast<vst2::VstEvent*>(&e);
        ++count;
    }
    events->numEvents = count;
    CSmartLock lock(&mLock);
    Dispatch(vst2::effProcessEvents, 0, 0, events);
}

void VSTHostWrapper::ProcessChunk(InterlacedAudioBuffer* buffer, int u, int midiFrom, bool lastChunk)
{
    const int rate = mSampleRate > 0 ? mSampleRate : Vst2EngineRate();
    const double ms = u * 1000.0 / rate;
    const int inputs = std::max(0, aEffect->numInputs);

    // Input.
    if (inputs >= 2)
        buffer->ReadNonInterlacedSamples(mInputs[0], mInputs[1], u);
    else if (inputs == 1)
        buffer->ReadMonoSamples(mInputs[0], u);
    else
        buffer->RemoveSamples(u);

    // Side chain.
    if (inputs >= 3 && mSideChainPin >= 0 && mSideChainPin < inputs)
    {
        float* sc0 = mInputs[static_cast<size_t>(mSideChainPin)];
        float* sc1 = mSideChainChannels == 2 && mSideChainPin + 1 < inputs
                         ? mInputs[static_cast<size_t>(mSideChainPin + 1)]
                         : nullptr;
        mSideChain.ReadInto(sc0, sc1, u, ms, mProcessor);
    }

    // MIDI.
    if (GetWantMIDI())
    {
        if (midiFrom == 0)
        {
            if (mReturnedMidiEvents.NumNodes() > 0)
                mReturnedMidiEvents.RemoveAll();
            if (mAllNotesOffPending)
            {
                AllNotesOff();
                mAllNotesOffPending = false;
            }
        }
        DeliverMidi(u, midiFrom, lastChunk);
    }

    const int outs = std::max(0, aEffect->numOutputs);
    for (int c = 0; c < outs; ++c)
        std::memset(mOutputs[static_cast<size_t>(c)], 0, sizeof(float) * static_cast<size_t>(u));

    int n = u;
    float** in = mInputs.data();
    float** out = mOutputs.data();
    if (mResampling)
    {
        n = std::max(1, static_cast<int>(static_cast<double>(u) * GetPluginSampleRate() / rate));
        n = std::min(n, mResampledFrames);
        for (int c = 0; c < inputs && c < static_cast<int>(mInputResamplers.size()); ++c)
            mInputResamplers[static_cast<size_t>(c)]->ResampleENGINE_TYPEMono(mInputs[static_cast<size_t>(c)], u,
                                                                            mResampledInputs[static_cast<size_t>(c)], n);
        for (int c = 0; c < outs; ++c)
            std::memset(mResampledOutputs[static_cast<size_t>(c)], 0, sizeof(float) * static_cast<size_t>(n));
        in = mResampledInputs.data();
        out = mResampledOutputs.data();
    }

    bool failed = false;
    {
        CSmartLock lock(&mLock);
        try
        {
            if ((aEffect->flags & vst2::effFlagsCanReplacing) && aEffect->processReplacing)
                aEffect->processReplacing(aEffect, in, out, n);
            else if (aEffect->process)
                aEffect->process(aEffect, in, out, n);
        }
        catch (const std::exception& e)
        {
            LogFmtA("VST Exception {%s} caught in call to processReplacing().", e.what());
        }
        catch (...)
        {
            Log("VST Unknown Exception caught in call to processReplacing().");
        }
        // NaN check.
        CPCMMixer* mixer = GetCurrentMixer();
        const int used = std::min(outs, std::max(mNumOutputChannels, 0));
        if (mixer && mixer->GetCheckAllSamplesForNaN())
        {
            for (int c = 0; c < used && !failed; ++c)
                for (int i = 0; i < n; ++i)
                    if (std::isnan(out[c][i]))
                    {
                        failed = true;
                        break;
                    }
        }
        else if (used > 0)
            failed = std::isnan(out[0][0]) || (used >= 2 && std::isnan(out[1][0]));
        if (failed)
        {
            LogFmtA("WARNING - NotANumber discovered in VST effect %s", mName);
            for (int c = 0; c < outs; ++c)
                std::memset(out[c], 0, sizeof(float) * static_cast<size_t>(n));
        }
    }
    if (failed)
    {
        mActive = false;
        SendMixerNotification(52, this);
    }
    if (mResampling)
        for (int c = 0; c < outs && c < static_cast<int>(mOutputResamplers.size()); ++c)
            mOutputResamplers[static_cast<size_t>(c)]->ResampleENGINE_TYPEMono(
                mResampledOutputs[static_cast<size_t>(c)], n, mOutputs[static_cast<size_t>(c)], u);

    const VirtualInstrumentSettings& s = mInstrumentSettings;
    const bool monitor = ArmedForRecording() && GetCurrentMixer() && GetCurrentMixer()->ShouldMIDIMonitorAllArmedEffects();
    const int used = std::min(outs, std::max(mNumOutputChannels, 0));
    float pl = 0.0f, pr = 0.0f;
    auto applyPan = [&](float* frames, int count) {
        if (mVirtualInstrument)
            ApplyInstrumentPan(frames, count, static_cast<float>(s.pan));
    };

    if (mSubTrackCount > 0)
    {
        // Multi-output: busses with a track go to their tracks, the others are
        // summed into the block.
        float* sum = mBusScratch2.data();
        std::memset(sum, 0, sizeof(float) * 2 * static_cast<size_t>(u));
        int pin = 0;
        for (int b = 0; b < mSubTrackCount && pin < used; ++b)
        {
            const bool stereo = pin + 1 < used && (mOutputPins[static_cast<size_t>(pin)].flags & vst2::kVstPinIsStereo);
            float* l = mOutputs[static_cast<size_t>(pin)];
            float* r = stereo ? mOutputs[static_cast<size_t>(pin + 1)] : l;
            pin += stereo ? 2 : 1;
            if (b == 0)
                AddRecordableBuffer(l, r, &mReturnedMidiEvents, static_cast<unsigned>(u), ID(), monitor);
            CPCMTrack* track = mSubTracks[b];
            if (track && (track->IsEffectivelyMuted() || track->SafeToSkipMixing()) && !track->IsSolo())
                continue;
            float* scratch = mBusScratch.data();
            const float volume = static_cast<float>(s.volume);
            for (int i = 0; i < u; ++i)
            {
                scratch[2 * i] = volume != 1.0f ? l[i] * volume : l[i];
                scratch[2 * i + 1] = volume != 1.0f ? r[i] * volume : r[i];
                pl = std::max(pl, std::fabs(scratch[2 * i]));
                pr = std::max(pr, std::fabs(scratch[2 * i + 1]));
            }
            applyPan(scratch, u);
            if (track)
            {
                if (AudioTrackReader* reader = track->GetAudioTrackReader(kReaderDry))
                    reader->CopyAndAppendBuffer(scratch, u, ms);
            }
            else
                for (int i = 0; i < 2 * u; ++i)
                    sum[i] += scratch[i];
        }
        if (mSomeBusWithoutTrack)
            buffer->AddSamples(sum, u);
        ProcessMeteringValues(pl, pr, u, rate);
    }
    else
    {
        float* l = used >= 1 ? mOutputs[0] : mSilence.data();
        float* r = used >= 2 ? mOutputs[1] : l;
        AddRecordableBuffer(l, r, &mReturnedMidiEvents, static_cast<unsigned>(u), ID(), monitor);
        if (mVirtualInstrument && s.volume != 1.0 && used >= 1)
        {
            const float v = static_cast<float>(s.volume);
            for (int i = 0; i < u; ++i)
                mOutputs[0][i] *= v;
            if (used >= 2)
                for (int i = 0; i < u; ++i)
                    mOutputs[1][i] *= v;
        }
        if (used >= 1)
        {
            int from = 0;
            if (mLatencyToSkip > 0)
            {
                from = std::min(mLatencyToSkip, u);
                mLatencyToSkip -= from;
            }
            if (from < u)
            {
                if (mVirtualInstrument && s.pan != 0.0)
                {
                    float* scratch = mBusScratch.data();
                    for (int i = from; i < u; ++i)
                    {
                        scratch[2 * (i - from)] = l[i];
                        scratch[2 * (i - from) + 1] = r[i];
                    }
                    applyPan(scratch, u - from);
                    buffer->AddSamples(scratch, u - from);
                }
                else
                    buffer->AddNonInterlacedSamples(l + from, r + from, u - from);
            }
            if (used == 1)
                ProcessMeteringMonoBuffer(l, u, rate);
            else
                ProcessMeteringMonoBuffers(l, r, u, rate);
        }
    }

    // Silence bookkeeping (magnitudes: a signal below zero is still sound).
    bool audible = false;
    for (int c = 0; c < used && !audible; ++c)
        for (int i = 0; i < u; ++i)
            if (std::fabs(mOutputs[static_cast<size_t>(c)][i]) > 0.001f)
            {
                audible = true;
                break;
            }
    if (audible)
    {
        mSilent = false;
        mSilentFrames = 0;
    }
    else if (!mSilent)
    {
        mSilentFrames += u;
        if (mSilentFrames >= 2 * rate)
            mSilent = true;
    }
}

void VSTHostWrapper::Process(std::vector<_tabuffer*>& buffers)
{
    // The older path: one or two interleaved stereo runs processed in place as
    // one stream, in parts of the allocated size (no allocation here).
    if (!isActive() || aEffect == nullptr || buffers.empty() || mAllocatedFrames <= 0)
        return;
    const int ins = std::max(0, aEffect->numInputs), outs = std::max(0, aEffect->numOutputs);
    bool loud = false;
    for (size_t b = 0; b < buffers.size() && b < 2; ++b)
    {
        _tabuffer* run = buffers[b];
        if (run == nullptr || run->data == nullptr)
            continue;
        for (int at = 0; at < run->frames; at += mAllocatedFrames)
        {
            const int n = std::min(mAllocatedFrames, run->frames - at);
            float* frames = run->data + 2 * at;
            for (int i = 0; i < n; ++i)
            {
                mInputs[0][i] = frames[2 * i];
                mInputs[1][i] = frames[2 * i + 1];
            }
            for (int c = 0; c < std::max(2, outs); ++c)
                std::memset(mOutputs[static_cast<size_t>(c)], 0, sizeof(float) * static_cast<size_t>(n));
            {
                CSmartLock lock(&mLock);
                try
                {
                    if ((aEffect->flags & vst2::effFlagsCanReplacing) && aEffect->processReplacing)
                        aEffect->processReplacing(aEffect, mInputs.data(), mOutputs.data(), n);
                    else if (aEffect->process)
                        aEffect->process(aEffect, mInputs.data(), mOutputs.data(), n);
                }
                catch (const std::exception& e)
                {
                    LogFmtA("VST Exception {%s} caught in call to processReplacing().", e.what());
                }
                catch (...)
                {
                    Log("VST Unknown Exception caught in call to processReplacing().");
                }
            }
            const int skip = std::min(std::max(mLatencyToSkip, 0), n);
            mLatencyToSkip -= skip;
            const float* l = mOutputs[0];
            const float* r = outs >= 2 ? mOutputs[1] : mOutputs[0];
            for (int i = 0; i < n; ++i)
            {
                frames[2 * i] = i < skip ? 0.0f : l[i];
                frames[2 * i + 1] = i < skip ? 0.0f : r[i];
                loud = loud || std::fabs(frames[2 * i]) > 0.001f || std::fabs(frames[2 * i + 1]) > 0.001f;
            }
        }
    }
    (void)ins;
    mSilent = !loud;
}

void VSTHostWrapper::SkipBuffer(int frames, double milliseconds)
{
    CSmartLock lock(&mLock);
    mSideChain.Advance(frames, milliseconds, mProcessor);
    SkipSubTrackBuffers(frames, milliseconds);
    if (IsRecordableSourceArmed())
    {
        int left = frames;
        while (left > 0 && !mSilence.empty())
        {
            const int n = std::min(left, static_cast<int>(mSilence.size()));
            AddRecordableBuffer(mSilence.data(), mSilence.data(), nullptr, static_cast<unsigned>(n), ID(), false);
            left -= n;
        }
    }
}

// --- Reset ------------------------------------------------------------------------------------

void VSTHostWrapper::RunSilence(int blocks)
{
    InterlacedAudioBuffer silence;
    for (int i = 0; i < blocks; ++i)
    {
        silence.Reset();
        silence.AddSilence(mBlockSize > 0 ? mBlockSize : 512);
        ProcessV2(&silence);
    }
}

void VSTHostWrapper::Reset(bool full)
{
    if (aEffect == nullptr)
        return;
    std::unique_ptr<CSmartLock> single;
    if (mInstrumentLock)
        single = std::make_unique<CSmartLock>(mInstrumentLock);
    CSmartLock lock(&mLock);
    if (mProcessedSinceReset && full && mLatencyToSkip > 0 && mBlockSize > 0)
        RunSilence((mLatencyToSkip + mBlockSize - 1) / mBlockSize);
    const int rate = Vst2EngineRate();
    if (rate != mSampleRate)
    {
        LogFmtA("VST (%s): Changing sample rate to %i", mName, rate);
        ChangeSampleRate(static_cast<float>(rate));
        Log("VST: Sample rate changed.");
    }
    else if (mProcessedSinceReset)
    {
        if (full)
        {
            Dispatch(vst2::effMainsChanged, 0, 0);
            Dispatch(vst2::effMainsChanged, 0, 1);
            mProcessedSinceReset = false;
        }
        for (auto& r : mInputResamplers)
            r->Reset();
        for (auto& r : mOutputResamplers)
            r->Reset();
    }
    mLatencyToSkip = std::max(0, aEffect->initialDelay);
    mPendingMidi.RemoveAll();
    if (mNotesOn)
        mAllNotesOffPending = true;
    if (full)
        mProcessedSinceReset = false;
    if (mNeedsIdle)
        Dispatch(vst2::effIdle);
    ResetRecordableSource();
}

void VSTHostWrapper::ResetPlugin(bool flush)
{
    Dispatch(vst2::effMainsChanged, 0, 0);
    Dispatch(vst2::effMainsChanged, 0, 1);
    if (flush && !mVirtualInstrument && !mSilent && mBlockSize > 0)
    {
        const int rate = mSampleRate > 0 ? mSampleRate : Vst2EngineRate();
        const int most = (15 * rate + mBlockSize - 1) / mBlockSize;
        int quiet = 0;
        InterlacedAudioBuffer silence;
        for (int i = 0; i < most && quiet < 5; ++i)
        {
            silence.Reset();
            silence.AddSilence(mBlockSize);
            ProcessV2(&silence);
            bool loud = false;
            const int frames = silence.GetNumSamples();
            const float* f = silence.GetInternalBuffer();
            for (int k = 0; f && k < 2 * frames && !loud; ++k)
                loud = std::fabs(f[k]) >= 0.001f;
            quiet = loud ? 0 : quiet + 1;
        }
        Dispatch(vst2::effMainsChanged, 0, 0);
        Dispatch(vst2::effMainsChanged, 0, 1);
    }
    mProcessedSinceReset = false;
}

void VSTHostWrapper::ResetDelayCompensation()
{
    if (aEffect)
        mLatencyToSkip = std::max(0, aEffect->initialDelay);
}

bool VSTHostWrapper::IsDone()
{
    return mSilent && !mAllNotesOffPending;
}

int VSTHostWrapper::GetLatencySamples()
{
    return aEffect ? aEffect->initialDelay : 0;
}

void VSTHostWrapper::SetActive(bool active)
{
    if (mNoOutputs)
        return;
    if (active && !mActive && mVirtualInstrument)
        AllNotesOff();
    CAudioEffectV3::SetActive(active);
}

// --- MIDI -------------------------------------------------------------------------------------

bool VSTHostWrapper::SetMidiEvents(CMyList* events)
{
    if (!isActive())
        return true;
    if (events == nullptr)
        return false;
    QueueInstrumentEvents(*events, mInstrumentSettings, mPendingMidi);
    // Room for every pending event (grown in steps of 25, here on the caller's thread).
    const int count = mPendingMidi.NumNodes();
    if (mEventCapacity < count)
    {
        CSmartLock lock(&mLock);
        mEventCapacity = count / 25 * 25 + 25;
        mMidiEvents.assign(static_cast<size_t>(mEventCapacity), vst2::VstMidiEvent{});
        mVstEventsBlock.assign(sizeof(vst2::VstEvents) + sizeof(void*) * static_cast<size_t>(mEventCapacity), 0);
    }
    return true;
}

bool VSTHostWrapper::SetLiveEvents(CMyList* events)
{
    return SetMidiEvents(events);
}

bool VSTHostWrapper::SetInstrumentSettings(VirtualInstrumentSettings settings)
{
    CSmartLock lock(&mLock);
    const VirtualInstrumentSettings old = mInstrumentSettings;
    mInstrumentSettings = settings;
    if (mNotesOn && InstrumentChangeStopsNotes(old, settings))
        mAllNotesOffPending = true;
    return true;
}

void VSTHostWrapper::ProcessReturnedMIDIEvents(vst2::VstEvents* events)
{
    if (events == nullptr)
        return;
    for (int i = 0; i < events->numEvents; ++i)
    {
        const vst2::VstEvent* e = events->events[i];
        if (e == nullptr || e->type != vst2::kVstMidiType)
            continue;
        const auto* m = reinterpret_cast<const vst2::VstMidiEvent*>(e);
        std::uint32_t word = 0;
        std::memcpy(&word, m->midiData, 4);
        if (word != 0)
            mReturnedMidiEvents.AppendToTail(MidiItemOf(word), m->deltaFrames);
    }
}

void VSTHostWrapper::AllNotesOff()
{
    if (!mNotesOn)
        return;
    for (int channel = 0; channel < 16; ++channel)
        for (int key = 0; key < 128; ++key)
            while (mNoteCounts[channel][key] > 0)
            {
                --mNoteCounts[channel][key];
                mPendingMidi.InsertNewHead(MidiItemOf(static_cast<std::uint32_t>(0x80 + channel) |
                                                      (static_cast<std::uint32_t>(key) << 8)),
                                           0);
            }
    mNotesOn = false;
    const int count = mPendingMidi.NumNodes();
    if (mEventCapacity < count)
    {
        mEventCapacity = count / 25 * 25 + 25;
        mMidiEvents.assign(static_cast<size_t>(mEventCapacity), vst2::VstMidiEvent{});
        mVstEventsBlock.assign(sizeof(vst2::VstEvents) + sizeof(void*) * static_cast<size_t>(mEventCapacity), 0);
    }
}

void VSTHostWrapper::TurnAllNotesOff()
{
    mAllNotesOffPending = true;
}

// --- Parameters --------------------------------------------------------------------------------

int VSTHostWrapper::GetNumParameters()
{
    return aEffect ? aEffect->numParams : 0;
}

int VSTHostWrapper::GetNumAutoParameters()
{
    return aEffect ? aEffect->numParams : 0;
}

float* VSTHostWrapper::GetParameter(int index)
{
    if (aEffect == nullptr || index < 0 || index >= aEffect->numParams)
        return nullptr;
    gParameterValue = aEffect->getParameter(aEffect, index);
    return &gParameterValue;
}

namespace
{
char* ParameterNameInto(char* out, VSTHostWrapper& wrapper, vst2::AEffect* effect, int index, CLock* lock)
{
    if (effect == nullptr || index < 0 || index >= effect->numParams)
        return nullptr;
    char name[256] = {};
    {
        CSmartLock guard(lock);
        effect->dispatcher(effect, vst2::effGetParamName, index, 0, name, 0.0f);
    }
    name[sizeof(name) - 1] = 0;
    if (name[0] == 0)
        std::snprintf(name, sizeof(name), "%d", index);
    (void)wrapper;
    CopyText(out, 64, name);
    return out;
}
} // namespace

char* VSTHostWrapper::GetParameterName(int index)
{
    return ParameterNameInto(gParameterName, *this, aEffect, index, &mLock);
}

char* VSTHostWrapper::GetAutoParameterName(int index)
{
    return ParameterNameInto(gAutoParameterName, *this, aEffect, index, &mLock);
}

float VSTHostWrapper::GetAutoParameterValue(int index)
{
    if (aEffect == nullptr || index < 0 || index >= aEffect->numParams)
        return 0.0f;
    return aEffect->getParameter(aEffect, index);
}

void VSTHostWrapper::SetAutoParameter(int index, float value)
{
    if (aEffect && index >= 0 && index < aEffect->numParams)
        aEffect->setParameter(aEffect, index, value);
}

// --- Outputs and side chain ------------------------------------------------------------------------

int VSTHostWrapper::GetNumAudioOutputs()
{
    return aEffect ? aEffect->numOutputs : 0;
}

bool VSTHostWrapper::QueryOutputBus(int bus, char* name, bool& stereo, bool& hasTrack)
{
    if (aEffect == nullptr || bus < 0 || bus >= GetNumSubTracks())
        return false;
    int current = 0;
    for (int pin = 0; pin < aEffect->numOutputs; ++pin)
    {
        vst2::VstPinProperties p{};
        if (pin < static_cast<int>(mOutputPins.size()) && mOutputPinKnown[static_cast<size_t>(pin)])
            p = mOutputPins[static_cast<size_t>(pin)];
        else if (Dispatch(vst2::effGetOutputProperties, pin, 0, &p) == 0)
            continue;
        const bool isStereo = (p.flags & vst2::kVstPinIsStereo) != 0 && pin + 1 < aEffect->numOutputs;
        if (current == bus)
        {
            p.label[63] = 0;
            if (isStereo)
            {
                vst2::VstPinProperties next = mOutputPins[static_cast<size_t>(pin + 1)];
                next.label[63] = 0;
                std::snprintf(name, 64, "%s/%s", p.label, next.label);
            }
            else
                CopyText(name, 64, p.label);
            stereo = isStereo;
            hasTrack = mSubTracks[bus] != nullptr;
            return true;
        }
        ++current;
        if (isStereo)
            ++pin;
    }
    return false;
}

CPCMTrack* VSTHostWrapper::AddOutputBus(int bus)
{
    CSmartLock lock(&mLock);
    return AttachOutputBus(bus);
}

bool VSTHostWrapper::DeleteOutputBus(int bus, bool deleteTrack)
{
    CSmartLock lock(&mLock);
    return DetachOutputBus(bus, deleteTrack);
}

bool VSTHostWrapper::IsPinConnected(int pin)
{
    if (mSubTrackCount <= 0)
        return pin == 0 || pin == 1;
    int bus = 0;
    for (int p = 0; p < pin && p < static_cast<int>(mOutputPins.size()); ++p)
        if (!(mOutputPins[static_cast<size_t>(p)].flags & vst2::kVstPinIsStereo))
            ++bus;
    return bus < mSubTrackCount && mSubTracks[bus] != nullptr;
}

void VSTHostWrapper::SetPCMTrack(CPCMTrack* track)
{
    CAudioEffectV3::SetPCMTrack(track);
}

bool VSTHostWrapper::SetSideChain(CPCMTrack* track, TAudioReaderType type, double milliseconds)
{
    return mSideChain.Connect(track, type, milliseconds, mLock, mSideChainTrack, mSideChainType);
}

bool VSTHostWrapper::ReleaseSideChain()
{
    return mSideChain.Disconnect(mLock, mSideChainTrack);
}

// --- Keys ----------------------------------------------------------------------------------------

void VSTHostWrapper::ConvertToVstKeyCode(unsigned key, vst2::VstKeyCode& code)
{
    // Windows virtual keys paired with the plug-in interface's virtual keys.
    static const unsigned char table[][2] = {
        {0x08, vst2::VKEY_BACK},     {0x09, vst2::VKEY_TAB},      {0x0C, vst2::VKEY_CLEAR},
        {0x0D, vst2::VKEY_RETURN},   {0x13, vst2::VKEY_PAUSE},    {0x1B, vst2::VKEY_ESCAPE},
        {0x20, vst2::VKEY_SPACE},    {0x23, vst2::VKEY_END},      {0x24, vst2::VKEY_HOME},
        {0x25, vst2::VKEY_LEFT},     {0x26, vst2::VKEY_UP},       {0x27, vst2::VKEY_RIGHT},
        {0x28, vst2::VKEY_DOWN},     {0x21, vst2::VKEY_PAGEUP},   {0x22, vst2::VKEY_PAGEDOWN},
        {0x29, vst2::VKEY_SELECT},   {0x2A, vst2::VKEY_PRINT},    {0x2B, vst2::VKEY_ENTER},
        {0x2C, vst2::VKEY_SNAPSHOT}, {0x2D, vst2::VKEY_INSERT},   {0x2E, vst2::VKEY_DELETE},
        {0x2F, vst2::VKEY_HELP},     {0x60, vst2::VKEY_NUMPAD0},  {0x61, vst2::VKEY_NUMPAD1},
        {0x62, vst2::VKEY_NUMPAD2},  {0x63, vst2::VKEY_NUMPAD3},  {0x64, vst2::VKEY_NUMPAD4},
        {0x65, vst2::VKEY_NUMPAD5},  {0x66, vst2::VKEY_NUMPAD6},  {0x67, vst2::VKEY_NUMPAD7},
        {0x68, vst2::VKEY_NUMPAD8},  {0x69, vst2::VKEY_NUMPAD9},  {0x6A, vst2::VKEY_MULTIPLY},
        {0x6B, vst2::VKEY_ADD},      {0x6C, vst2::VKEY_SEPARATOR}, {0x6D, vst2::VKEY_SUBTRACT},
        {0x6E, vst2::VKEY_DECIMAL},  {0x6F, vst2::VKEY_DIVIDE},   {0x70, vst2::VKEY_F1},
        {0x71, vst2::VKEY_F2},       {0x72, vst2::VKEY_F3},       {0x73, vst2::VKEY_F4},
        {0x74, vst2::VKEY_F5},       {0x75, vst2::VKEY_F6},       {0x76, vst2::VKEY_F7},
        {0x77, vst2::VKEY_F8},       {0x78, vst2::VKEY_F9},       {0x79, vst2::VKEY_F10},
        {0x7A, vst2::VKEY_F11},      {0x7B, vst2::VKEY_F12},      {0x90, vst2::VKEY_NUMLOCK},
        {0x91, vst2::VKEY_SCROLL},   {0x10, vst2::VKEY_SHIFT},    {0x11, vst2::VKEY_CONTROL},
        {0x12, vst2::VKEY_ALT},
    };
    code.character = static_cast<std::int32_t>(key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key);
    code.virt = 0;
    for (const auto& pair : table)
        if (pair[0] == key)
            code.virt = pair[1];
    code.modifier = VSTEditorModifiers();
}

bool VSTHostWrapper::ProcessKey(bool down, int virtualKey)
{
    if (aEffect == nullptr || mVstVersion < 2100)
        return false;
    vst2::VstKeyCode code{};
    ConvertToVstKeyCode(static_cast<unsigned>(virtualKey), code);
    try
    {
        return aEffect->dispatcher(aEffect, down ? vst2::effEditKeyDown : vst2::effEditKeyUp, code.character,
                                   code.virt, nullptr, static_cast<float>(code.modifier)) == 1;
    }
    catch (const std::exception& e)
    {
        LogFmtA("VST Exception {%s} caught in call to ProcessKey() in VST effect %s", e.what(), mName);
    }
    catch (...)
    {
        LogFmtA("VST Unknown Exception caught in call to ProcessKey() in VST effect %s", mName);
    }
    return false;
}

// --- Notifications ---------------------------------------------------------------------------------

void VSTHostWrapper::NotificationsWanted(Observable* from)
{
    if (from)
        from->RegisterObservations(this, 34, 6, 4, 29, 30, 56, -1);
}

void VSTHostWrapper::Notify(int code, void* data, Observable*)
{
    switch (code)
    {
    case 34:
        if (mNeedsIdle)
            mNeedsIdle = Dispatch(vst2::effIdle) != 0 ? 1 : 0;
        break;
    case 6:
        if (Vst2EngineRate() != mSampleRate)
            ChangeSampleRate(static_cast<float>(Vst2EngineRate()));
        ChangeBufferSize(std::max(Vst2EngineFrames(), kVst2MinAllocatedFrames));
        Reset(false);
        ResetPlugin(true);
        break;
    case 4:
        if (!mVirtualInstrument && GetWantMIDI() && mNotesOn)
            mAllNotesOffPending = true;
        break;
    case 29:
        if (data == aEffect && aEffect)
        {
            SetLastPreset(FactoryPresetGUID(static_cast<int>(Dispatch(vst2::effGetProgram))));
            SendMixerNotification(27, this);
        }
        break;
    case 30:
        if (data == aEffect)
            mNeedsIdle = 1;
        break;
    case 56:
        ReattachSideChain();
        break;
    default:
        break;
    }
}

// --- Settings ----------------------------------------------------------------------------------------

namespace
{
void BlobPutDouble(unsigned char* p, double v)
{
    std::memcpy(p, &v, 8);
}

void BlobPutInt(unsigned char* p, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    p[0] = static_cast<unsigned char>(u);
    p[1] = static_cast<unsigned char>(u >> 8);
    p[2] = static_cast<unsigned char>(u >> 16);
    p[3] = static_cast<unsigned char>(u >> 24);
}

std::int32_t BlobGetInt(const unsigned char* p)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}

double BlobGetDouble(const unsigned char* p)
{
    double v;
    std::memcpy(&v, p, 8);
    return v;
}
} // namespace

bool VSTHostWrapper::GetSaveData(unsigned char** data, int* length)
{
    if (data)
        *data = nullptr;
    if (length)
        *length = 0;
    if (aEffect == nullptr)
        return false;
    try
    {
        if (aEffect->flags & vst2::effFlagsProgramChunks)
        {
            void* chunk = nullptr;
            std::intptr_t size = 0;
            {
                CSmartLock lock(&mLock);
                size = aEffect->dispatcher(aEffect, vst2::effGetChunk, 0, 0, &chunk, 0.0f);
            }
            if (chunk == nullptr || size < 1 || size > 0x7FFFFFFF - 24)
                return false;
            mSaveData.assign(static_cast<size_t>(size) + 24, 0);
            BlobPutDouble(mSaveData.data(), 1.1);
            mSaveData[8] = 1;
            BlobPutInt(mSaveData.data() + 12, static_cast<std::int32_t>(Dispatch(vst2::effGetProgram)));
            BlobPutInt(mSaveData.data() + 16, static_cast<std::int32_t>(size));
            std::memcpy(mSaveData.data() + 20, chunk, static_cast<size_t>(size));
        }
        else
        {
            if (aEffect->numParams <= 0)
                return false;
            const int n = 4 * aEffect->numParams;
            mSaveData.assign(static_cast<size_t>(n) + 24, 0);
            BlobPutDouble(mSaveData.data(), 1.1);
            mSaveData[8] = 0;
            BlobPutInt(mSaveData.data() + 12, static_cast<std::int32_t>(Dispatch(vst2::effGetProgram)));
            BlobPutInt(mSaveData.data() + 16, n);
            CSmartLock lock(&mLock);
            for (int i = 0; i < aEffect->numParams; ++i)
            {
                const float v = aEffect->getParameter(aEffect, i);
                std::memcpy(mSaveData.data() + 20 + 4 * i, &v, 4);
            }
        }
    }
    catch (const std::exception& e)
    {
        LogFmtA("VST Exception {%s} caught in call to GetSaveData().", e.what());
        return false;
    }
    catch (...)
    {
        Log("VST Unknown Exception caught in call to GetSaveData().");
        return false;
    }
    if (data)
        *data = mSaveData.data();
    if (length)
        *length = static_cast<int>(mSaveData.size());
    return true;
}

bool VSTHostWrapper::RestoreSaveData(const unsigned char* data, int length)
{
    if (aEffect == nullptr || data == nullptr || length < 4)
        return false;
    bool chunk = false;
    int program = -1;
    std::int32_t n = 0;
    const unsigned char* payload = nullptr;
    const double version = length >= 8 ? BlobGetDouble(data) : 0.0;
    if (length >= 8 && version == 1.1)
    {
        if (length < 20)
            return false;
        chunk = data[8] == 1;
        program = BlobGetInt(data + 12);
        n = BlobGetInt(data + 16);
        payload = data + 20;
        if (n < 0 || n > length - 20)
            return false;
    }
    else if (length >= 8 && version == 1.0)
    {
        if (length < 16)
            return false;
        chunk = data[8] == 1;
        n = BlobGetInt(data + 12);
        payload = data + 16;
        if (n < 0 || n > length - 16)
            return false;
        if (!chunk)
            program = 0;
    }
    else
    {
        n = BlobGetInt(data);
        payload = data + 4;
        if (n < 0 || n > length - 4)
            return false;
    }
    if (program >= 0)
        Dispatch(vst2::effSetProgram, 0, program);
    const bool pluginChunks = (aEffect->flags & vst2::effFlagsProgramChunks) != 0;
    if (chunk != pluginChunks)
    {
        Log("ERROR: VST program chunk style & save data do not match up.");
        return false;
    }
    if (chunk)
    {
        if (n < 1)
            return true;
        // The plug-in may keep the pointer: it gets a copy that lives on.
        mChunkScratch.assign(payload, payload + n);
        try
        {
            CSmartLock lock(&mLock);
            aEffect->dispatcher(aEffect, vst2::effSetChunk, 0, n, mChunkScratch.data(), 0.0f);
        }
        catch (const std::exception& e)
        {
            LogFmtA("VST Exception {%s} caught in call to effSetChunk().", e.what());
            return false;
        }
        catch (...)
        {
            Log("VST Exception caught in call to effSetChunk().");
            return false;
        }
        return true;
    }
    if (n / 4 != aEffect->numParams)
        return true; // a different parameter count is ignored
    bool ok = true;
    CSmartLock lock(&mLock);
    for (int i = 0; i < aEffect->numParams; ++i)
    {
        float v;
        std::memcpy(&v, payload + 4 * i, 4);
        try
        {
            aEffect->setParameter(aEffect, i, v);
        }
        catch (const std::exception& e)
        {
            LogFmtA("VST Exception {%s} caught in call to setParameter().", e.what());
            ok = false;
        }
        catch (...)
        {
            Log("VST Exception caught in call to setParameter().");
            ok = false;
        }
    }
    return ok;
}

void* VSTHostWrapper::RetrieveCurrentSettings(int& length)
{
    CSmartLock lock(&mLock);
    unsigned char* data = nullptr;
    if (!GetSaveData(&data, &length))
    {
        length = 0;
        return nullptr;
    }
    return data;
}

void VSTHostWrapper::TakeSnapshot(int program)
{
    unsigned char* data = nullptr;
    int length = 0;
    if (GetSaveData(&data, &length) && data)
        mSettingsSnapshot.assign(data, data + length);
    else
        mSettingsSnapshot.clear();
    mSnapshotProgram = program;
}

void VSTHostWrapper::RestorePendingSnapshot()
{
    if (mSnapshotProgram >= 0 && !mSettingsSnapshot.empty())
    {
        unsigned char* data = nullptr;
        int length = 0;
        const bool have = GetSaveData(&data, &length);
        if (!have || static_cast<size_t>(length) != mSettingsSnapshot.size() ||
            std::memcmp(data, mSettingsSnapshot.data(), mSettingsSnapshot.size()) != 0)
            RestoreSaveData(mSettingsSnapshot.data(), static_cast<int>(mSettingsSnapshot.size()));
    }
    mSnapshotProgram = -1;
    mSettingsSnapshot.clear();
}

bool VSTHostWrapper::RestoreSettings(void* data, int length)
{
    RestorePendingSnapshot();
    CSmartLock lock(&mLock);
    TakeSnapshot(static_cast<int>(Dispatch(vst2::effGetProgram)));
    return RestoreSaveData(static_cast<const unsigned char*>(data), length);
}
