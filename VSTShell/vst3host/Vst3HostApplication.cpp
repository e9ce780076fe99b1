#include "Vst3HostApplication.h"
#include "Vst3HostEditorWindow.h"

#include "ShellChannel.h"

#include <cstring>
#include <unistd.h>
#include <xmmintrin.h>

using namespace vst3shell;

namespace
{
void DisableDenormals() { _mm_setcsr(_mm_getcsr() | 0x8040); }

juce::String FromUtf8(const std::string& s) { return juce::String::fromUTF8(s.c_str()); }
std::string ToUtf8(const juce::String& s) { return s.toStdString(); }

Description DescriptionOf(const juce::PluginDescription& d, bool dividers)
{
    Description out;
    out.name = ToUtf8(d.name);
    out.descriptiveName = ToUtf8(d.descriptiveName);
    out.formatName = ToUtf8(d.pluginFormatName);
    out.category = ToUtf8(d.category);
    out.manufacturer = ToUtf8(d.manufacturerName);
    out.version = ToUtf8(d.version);
    out.fileOrIdentifier = ToUtf8(d.fileOrIdentifier);
    out.lastFileModTime = ToUtf8(d.lastFileModTime.toISO8601(dividers));
    out.lastInfoUpdateTime = ToUtf8(d.lastInfoUpdateTime.toISO8601(dividers));
    out.deprecatedUid = d.deprecatedUid;
    out.uniqueId = d.uniqueId;
    out.isInstrument = d.isInstrument ? 1 : 0;
    out.numInputs = d.numInputChannels;
    out.numOutputs = d.numOutputChannels;
    out.hasSharedContainer = d.hasSharedContainer ? 1 : 0;
    return out;
}

template <typename T>
T At(const char* p, std::size_t offset)
{
    T v;
    std::memcpy(&v, p + offset, sizeof(T));
    return v;
}
} // namespace

// The plug-in's transport: asked from the engine for every block.
class Vst3HostApplication::PlayHead : public juce::AudioPlayHead
{
public:
    explicit PlayHead(Vst3HostApplication& app) : mApp(app) {}
    juce::Optional<PositionInfo> getPosition() const override
    {
        Frame request, reply;
        request.Begin(GetCurrentPosition);
        if (!mApp.AskEngine(request, reply) || reply.GetCode() != GetCurrentPosition)
            return {};
        std::int32_t status = 0;
        char record[96];
        if (!reply.ReadInt32(status) || status != 1 || !reply.ReadBytes(record, sizeof(record)))
            return {};
        PositionInfo info;
        info.setBpm(At<double>(record, 0));
        info.setTimeSignature(TimeSignature{At<std::int32_t>(record, 8), At<std::int32_t>(record, 12)});
        info.setTimeInSamples(At<std::int64_t>(record, 16));
        info.setTimeInSeconds(At<double>(record, 24));
        info.setEditOriginTime(At<double>(record, 32));
        info.setPpqPosition(At<double>(record, 40));
        info.setPpqPositionOfLastBarStart(At<double>(record, 48));
        info.setIsPlaying(record[64] != 0);
        info.setIsRecording(record[65] != 0);
        info.setLoopPoints(LoopPoints{At<double>(record, 72), At<double>(record, 80)});
        info.setIsLooping(record[88] != 0);
        return info;
    }

private:
    Vst3HostApplication& mApp;
};

// Forwards parameter and state changes of the plug-in to the engine.
class Vst3HostApplication::Listener : public juce::AudioProcessorListener
{
public:
    explicit Listener(Vst3HostApplication& app) : mApp(app) {}
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        if (muted)
            return;
        Frame f;
        f.Begin(AudioProcessorParameterChanged, 8);
        f.AppendInt32(index);
        f.AppendFloat(value);
        mApp.SendNotification(f);
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override
    {
        if (muted)
            return;
        Frame f;
        f.Begin(UpdatePresetEffect);
        mApp.SendNotification(f);
    }

    bool muted = false;

private:
    Vst3HostApplication& mApp;
};

Vst3HostApplication::Vst3HostApplication(const CommandLine& args) : mArgs(args)
{
    mListener = std::make_unique<Listener>(*this);
}

Vst3HostApplication::~Vst3HostApplication()
{
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        mPluginWindow.reset();
        mEditor.reset();
    }
    mPipeThreadStop = true;
    if (mMainThread.joinable())
        mMainThread.join();
    if (mAudioThread.joinable())
        mAudioThread.join();
    if (mVST3)
        mVST3->removeListener(mListener.get());
}

bool Vst3HostApplication::Start()
{
    auto number = [](const std::string& s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos && s.size() < 6
                   ? std::atoi(s.c_str())
                   : -1;
    };
    mMain = number(mArgs.mainChannel);
    mAudio = number(mArgs.audioChannel);
    mNotify = number(mArgs.notificationChannel);
    mParent = ::getppid();
    // Every channel must be a socket made by the engine that started us.
    for (int fd : {mMain, mAudio, mNotify})
        if (fd < 3 || !shellipc::VerifyParentChannel(fd, mParent))
            return false;
    SetProtocolCodePage(mArgs.codePage);
    mMainThread = std::thread([this] { MainPipeThread(); });
    mAudioThread = std::thread([this] { AudioThread(); });
    Frame hello;
    hello.Begin(ProcessID, 16);
    hello.AppendInt64(::getpid());
    hello.AppendInt64(static_cast<std::int64_t>(::gettid()));
    if (!Reply(hello))
        return false;
    DisableDenormals();
    if (mArgs.HasPluginToOpen())
    {
        juce::PluginDescription d;
        d.fileOrIdentifier = FromUtf8(mArgs.file);
        d.name = FromUtf8(mArgs.name);
        d.deprecatedUid = std::atoi(mArgs.id.c_str());
        d.isInstrument = std::atoi(mArgs.instrument.c_str()) != 0;
        d.pluginFormatName = "VST3";
        const double rate = juce::String(mArgs.sampleRate).getDoubleValue();
        std::lock_guard<std::recursive_mutex> g(mPluginLock);
        OpenPlugin(d, rate);
        ResetPlugin(rate > 0 ? rate : 48000.0, 256, false);
    }
    return true;
}

void Vst3HostApplication::Run()
{
    juce::MessageManager::getInstance()->runDispatchLoop();
}

void Vst3HostApplication::Quit()
{
    if (mQuitting.exchange(true))
        return;
    mPipeThreadStop = true;
    juce::MessageManager::getInstance()->stopDispatchLoop();
}

void Vst3HostApplication::RunOnMessageThread(std::function<void()> work)
{
    juce::WaitableEvent done;
    const bool posted = juce::MessageManager::callAsync([&work, &done] {
        try
        {
            work();
        }
        catch (...)
        {
        }
        done.signal();
    });
    // The message loop ends only with the program; do not wait past that.
    while (posted && !done.wait(100))
        if (mQuitting)
            return;
}

// The plug-in's answer without its listener hearing the plug-in's reaction.
bool Vst3HostApplication::HasEditorMuted()
{
    if (!mVST3)
        return false;
    mListener->muted = true;
    const bool has = mVST3->hasEditor();
    mListener->muted = false;
    return has;
}

// --- channels -----------------------------------------------------------------------------

bool Vst3HostApplication::Reply(Frame& f)
{
    std::lock_guard<std::mutex> g(mMainWrite);
    return f.Send(mMain, 1000);
}

bool Vst3HostApplication::ReplyCode(std::int32_t code)
{
    Frame f;
    f.Begin(code);
    return Reply(f);
}

bool Vst3HostApplication::ReplyInt(std::int32_t code, std::int32_t value)
{
    Frame f;
    f.Begin(code, 4);
    f.AppendInt32(value);
    return Reply(f);
}

bool Vst3HostApplication::SendNotification(Frame& f)
{
    std::lock_guard<std::mutex> g(mNotifyWrite);
    return f.Send(mNotify, 1000);
}

bool Vst3HostApplication::AskEngine(Frame& request, Frame& reply)
{
    std::lock_guard<std::mutex> g(mNotifyExchange);
    if (!SendNotification(request))
        return false;
    return reply.Receive(mNotify, 60000, &mPipeThreadStop, mParent) == Frame::ReceiveResult::Ok;
}

void Vst3HostApplication::MainPipeThread()
{
    Frame f;
    while (!mPipeThreadStop)
    {
        const auto r = f.Receive(mMain, 60000, &mPipeThreadStop, mParent);
        if (r == Frame::ReceiveResult::Ok)
        {
            DisableDenormals();
            HandleMessage(f);
            continue;
        }
        // A lost channel or a vanished engine ends the program.
        if (r == Frame::ReceiveResult::Broken || !shellipc::IsProcessAlive(mParent) || ::getppid() != mParent)
            break;
    }
    mPipeThreadStop = true;
    juce::MessageManager::callAsync([this] { Quit(); });
}

void Vst3HostApplication::AudioThread()
{
    std::vector<char> block;
    while (!mPipeThreadStop)
    {
        std::int32_t length = 0;
        const auto head = shellipc::ReadExact(mAudio, &length, 4, 1000, &mPipeThreadStop, mParent);
        if (head.closed || (head.bytes > 0 && head.bytes != 4))
            break;
        if (head.bytes == 0)
        {
            if (!shellipc::IsProcessAlive(mParent))
                break;
            continue;
        }
        if (length <= 0 || length > kMaxAudioBlock)
            break; // the stream can no longer be trusted
        if (block.size() < std::size_t(length) || block.size() > 3 * std::size_t(length))
            block.assign(std::size_t(length), 0);
        const auto body = shellipc::ReadExact(mAudio, block.data(), std::size_t(length), 10000, &mPipeThreadStop,
                                              mParent);
        if (body.bytes != std::size_t(length))
            break;
        DisableDenormals();
        ProcessData(block.data(), std::size_t(length));
    }
    mPipeThreadStop = true;
    juce::MessageManager::callAsync([this] { Quit(); });
}

// --- dispatch -----------------------------------------------------------------------------

void Vst3HostApplication::HandleMessage(Frame& f)
{
    const std::int32_t code = f.GetCode();
    std::int32_t a = 0, b = 0;
    switch (code)
    {
    case Close:
        ReplyCode(Close);
        mPipeThreadStop = true;
        juce::MessageManager::callAsync([this] { Quit(); });
        return;
    case ProcessID:
    {
        std::int64_t pid = 0;
        // Only the engine that started us is watched.
        if (f.ReadInt64(pid) && pid != mParent)
            std::fprintf(stderr, "PalaveenVST3: process id %lld is not our engine.\n", static_cast<long long>(pid));
        return;
    }
    case Open:
    {
        std::unique_lock<std::recursive_mutex> g(mPluginLock);
        juce::PluginDescription d;
        d.fileOrIdentifier = FromUtf8(f.ReadString());
        d.name = FromUtf8(f.ReadString());
        std::int32_t uid = 0, instrument = 0;
        double rate = 0;
        if (!f.ReadInt32(uid) || !f.ReadInt32(instrument) || !f.ReadDouble(rate))
            return;
        d.deprecatedUid = uid;
        d.isInstrument = instrument != 0;
        d.pluginFormatName = "VST3";
        g.unlock();
        RunOnMessageThread([&] {
            std::lock_guard<std::recursive_mutex> g2(mPluginLock);
            OpenPlugin(d, double(juce::roundToInt(rate)));
        });
        return;
    }
    case Reset:
    {
        double rate = 0;
        if (!f.ReadDouble(rate) || !f.ReadInt32(a))
            return;
        RunOnMessageThread([&] { ResetPlugin(rate, a, true); });
        return;
    }
    case ShouldReleaseOnReset:
        if (f.ReadInt32(a))
            mReleaseOnReset = a != 0;
        return;
    case vst3shell::RestoreSettings:
    {
        std::unique_lock<std::recursive_mutex> g(mPluginLock);
        std::int64_t size = 0;
        if (!f.ReadInt32(a) || !f.ReadInt64(size) || size < 1 || std::uint64_t(size) > f.Remaining())
        {
            ReplyCode(RestoreSettingsFailed);
            return;
        }
        std::vector<char> blob(static_cast<std::size_t>(size), 0);
        f.ReadBytes(blob.data(), blob.size());
        const bool ack = a != 0;
        g.unlock();
        RunOnMessageThread([&] { this->RestoreSettings(blob, ack); });
        return;
    }
    case vst3shell::RetrieveCurrentSettings:
        RunOnMessageThread([&] { this->RetrieveCurrentSettings(); });
        return;
    case vst3shell::GetAutoParameterName:
        if (!f.ReadInt32(a))
        {
            ReplyCode(vst3shell::GetAutoParameterName);
            return;
        }
        RunOnMessageThread([&] { this->GetAutoParameterName(a); });
        return;
    case vst3shell::GetAutoParameterValue:
        if (!f.ReadInt32(a))
        {
            ReplyCode(vst3shell::GetAutoParameterValue);
            return;
        }
        RunOnMessageThread([&] { this->GetAutoParameterValue(a); });
        return;
    case SetAutoParameter:
    {
        float v = 0;
        if (!f.ReadInt32(a) || !f.ReadFloat(v))
            return;
        RunOnMessageThread([&] {
            if (auto* p = ParameterAt(a))
                p->setValue(v);
        });
        return;
    }
    case vst3shell::ScanPlugin:
    {
        const juce::String path = FromUtf8(f.ReadString());
        ScanPlugin(path);
        return;
    }
    case vst3shell::LoadEffectsBank:
    {
        const juce::String path = FromUtf8(f.ReadString());
        if (!juce::File(path).existsAsFile())
        {
            ReplyCode(LoadEffectsBankFailed);
            return;
        }
        RunOnMessageThread([&] { this->LoadEffectsBank(path); });
        return;
    }
    case SetTrackProperties:
    {
        const juce::String name = FromUtf8(f.ReadString());
        if (!f.ReadInt32(a))
            return;
        RunOnMessageThread([&] {
            if (mVST3)
            {
                juce::AudioProcessor::TrackProperties t;
                t.name = name;
                t.colour = juce::Colour(static_cast<juce::uint32>(a));
                mVST3->updateTrackProperties(t);
            }
        });
        return;
    }
    default:
        if (HandleEditorMessage(f))
            return;
        break;
    }
    // Queries answered from the instance on the message thread.
    f.ReadInt32(a);
    f.ReadInt32(b);
    RunOnMessageThread([&] {
        juce::AudioPluginInstance* p = mVST3.get();
        switch (code)
        {
        case LatencySamples: ReplyInt(code, p ? p->getLatencySamples() : 0); break;
        case NumInputBuses: ReplyInt(code, p ? p->getBusCount(true) : 0); break;
        case NumOutputBuses: ReplyInt(code, p ? p->getBusCount(false) : 0); break;
        case NumOutputChannels:
        case TotalNumOutputChannels: ReplyInt(code, p ? p->getTotalNumOutputChannels() : 0); break;
        case TotalNumInputChannels: ReplyInt(code, p ? p->getTotalNumInputChannels() : 0); break;
        case GetChannelCount: ReplyInt(code, p ? p->getChannelCountOfBus(a != 0, b) : 0); break;
        case GetInputChannelIndex:
            ReplyInt(code, p ? p->getChannelIndexInProcessBlockBuffer(true, a, b) : 0);
            break;
        case GetOutputChannelIndex:
            ReplyInt(code, p ? p->getChannelIndexInProcessBlockBuffer(false, a, b) : 0);
            break;
        case GetNumAutoParameters: ReplyInt(code, p ? p->getParameters().size() : 0); break;
        case QueryOutputBus:
        {
            Frame r;
            r.Begin(QueryOutputBus);
            auto* bus = p && a >= 0 && a < p->getBusCount(false) ? p->getBus(false, a) : nullptr;
            r.AppendInt32(bus ? 1 : 0);
            r.AppendInt32(bus && bus->getNumberOfChannels() >= 2 ? 1 : 0);
            r.AppendString(bus ? ToUtf8(bus->getName()) : std::string());
            Reply(r);
            break;
        }
        case QuerySubTrackChannelInfo:
        {
            Frame r;
            r.Begin(QuerySubTrackChannelInfo);
            const int n = p ? p->getBusCount(false) : 0;
            r.AppendInt32(n);
            for (int i = 0; i < n; ++i)
            {
                r.AppendInt32(p->getChannelIndexInProcessBlockBuffer(false, i, 0));
                r.AppendInt32(p->getChannelCountOfBus(false, i));
            }
            Reply(r);
            break;
        }
        case GetFactoryPresetsList:
        {
            Frame r;
            r.Begin(GetFactoryPresetsList);
            const int n = p ? p->getNumPrograms() : 0;
            r.AppendInt32(n);
            for (int i = 0; i < n; ++i)
                r.AppendString(ToUtf8(p->getProgramName(i)));
            Reply(r);
            break;
        }
        case LoadFactoryPreset:
            if (p)
                p->setCurrentProgram(a);
            ReplyCode(p && p->getCurrentProgram() == a ? LoadFactoryPresetSucceeded : LoadFactoryPresetFailed);
            break;
        case vst3shell::ResetPlugin:
            if (p)
                p->reset();
            ReplyCode(vst3shell::ResetPlugin);
            break;
        default: break; // commands without a reply, and unknown codes
        }
    });
}

juce::AudioProcessorParameter* Vst3HostApplication::ParameterAt(int index) const
{
    if (!mVST3 || index < 0 || index >= mVST3->getParameters().size())
        return nullptr;
    return mVST3->getParameters()[index];
}

// --- plug-in operations -------------------------------------------------------------------

void Vst3HostApplication::OpenPlugin(const juce::PluginDescription& description, double rate)
{
    if (!mFormatManager)
    {
        mFormatManager = std::make_unique<juce::AudioPluginFormatManager>();
        mFormatManager->addFormat(new juce::VST3PluginFormat());
    }
    if (rate > 0)
        mSampleRate = rate;
    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    try
    {
        instance = mFormatManager->createPluginInstance(description, rate > 0 ? rate : 48000.0, 512, error);
    }
    catch (...)
    {
        error = "exception while creating the plug-in";
    }
    if (mVST3)
        mVST3->removeListener(mListener.get());
    mVST3 = std::move(instance);
    if (!mVST3)
    {
        Frame r;
        r.Begin(OpenPluginFailed);
        r.AppendString(ToUtf8(error));
        Reply(r);
        return;
    }
    mDescription = std::make_unique<juce::PluginDescription>();
    mVST3->fillInPluginDescription(*mDescription);
    mVST3->addListener(mListener.get());
    mPlayHead = std::make_unique<PlayHead>(*this);
    mVST3->setPlayHead(mPlayHead.get());

    Frame ask, answer;
    ask.Begin(GetResetDetails);
    if (AskEngine(ask, answer) && answer.GetCode() == GetResetDetails)
    {
        std::int32_t status = 0, block = 0, release = 0;
        double engineRate = 0;
        if (answer.ReadInt32(status) && status == 1 && answer.ReadDouble(engineRate) && answer.ReadInt32(block) &&
            answer.ReadInt32(release))
        {
            mSampleRate = engineRate;
            mBlockSize = block;
            mReleaseOnReset = release != 0;
        }
    }
    mVST3->enableAllBuses();
    const ResetSettings s = EffectiveResetSettings(rate, mSampleRate, mBlockSize);
    ResetPlugin(s.sampleRate, s.blockSize, false);
    mVST3->reset();
    Frame r;
    r.Begin(OpenPluginDescription);
    AppendDescription(r, DescriptionOf(*mDescription, false));
    Reply(r);
}

void Vst3HostApplication::ResetPlugin(double rate, int block, bool sendAck)
{
    if (mVST3)
    {
        std::lock_guard<std::recursive_mutex> g(mPluginLock);
        if (mReleaseOnReset)
            mVST3->releaseResources();
        mSampleRate = rate;
        mBlockSize = block;
        mVST3->prepareToPlay(rate, block);
    }
    if (sendAck || !mVST3)
        ReplyCode(ResetAck);
}

void Vst3HostApplication::ProcessData(const char* body, std::size_t size)
{
    AudioBlockView view;
    if (!mVST3 || !ParseAudioBlock(body, size, view) || view.channels > 256)
        return;
    if (mProcessBuffer.getNumChannels() != view.channels || mProcessBuffer.getNumSamples() != view.samples)
        mProcessBuffer.setSize(view.channels, view.samples, false, false, true);
    for (int c = 0; c < view.channels; ++c)
    {
        if (!view.ChannelFits(c))
            return;
        mProcessBuffer.copyFrom(c, 0, view.Channel(c), view.samples);
    }
    if (16ull + (unsigned long long)view.channels * view.samples * 4ull > size)
        return;
    mProcessMidi.clear();
    const auto events = view.Events();
    if (int(events.size()) != view.events)
        return;
    for (const auto& e : events)
        mProcessMidi.addEvent(e.bytes.data(), int(e.bytes.size()), e.position);
    {
        std::lock_guard<std::recursive_mutex> g(mPluginLock);
        try
        {
            mVST3->processBlock(mProcessBuffer, mProcessMidi);
        }
        catch (...)
        {
        }
    }
    std::vector<vst3shell::MidiEvent> out;
    for (const auto m : mProcessMidi)
    {
        vst3shell::MidiEvent e;
        e.position = m.samplePosition;
        e.bytes.assign(m.data, m.data + m.numBytes);
        out.push_back(std::move(e));
    }
    std::vector<const float*> channels;
    for (int c = 0; c < mProcessBuffer.getNumChannels(); ++c)
        channels.push_back(mProcessBuffer.getReadPointer(c));
    BuildAudioBlock(mReplyBuffer, channels.data(), mProcessBuffer.getNumChannels(), mProcessBuffer.getNumSamples(),
                    out);
    shellipc::WriteAll(mAudio, mReplyBuffer.data(), AudioBlockSize(mProcessBuffer.getNumChannels(),
                                                                   mProcessBuffer.getNumSamples(), out),
                       2000);
}

void Vst3HostApplication::RetrieveCurrentSettings()
{
    if (!mVST3)
    {
        ReplyCode(RetrieveCurrentSettingsFailed);
        return;
    }
    juce::MemoryBlock state;
    SettingsBlob blob;
    {
        std::lock_guard<std::recursive_mutex> g(mPluginLock);
        try
        {
            mVST3->getCurrentProgramStateInformation(state);
            if (state.getSize() > 0)
            {
                blob.isProgramData = true;
                blob.programIndex = mVST3->getCurrentProgram();
            }
            else
            {
                mVST3->getStateInformation(state);
                blob.isProgramData = false;
                blob.programIndex = -1;
            }
        }
        catch (...)
        {
            Frame r;
            r.Begin(vst3shell::RetrieveCurrentSettings, 8);
            r.AppendInt64(0);
            Reply(r);
            return;
        }
    }
    if (state.getSize() == 0)
    {
        ReplyCode(RetrieveCurrentSettingsFailed);
        return;
    }
    blob.data.assign(static_cast<const char*>(state.getData()),
                     static_cast<const char*>(state.getData()) + state.getSize());
    const auto bytes = BuildSettingsBlob(blob);
    Frame r;
    r.Begin(vst3shell::RetrieveCurrentSettings, bytes.size() + 8);
    r.AppendInt64(static_cast<std::int64_t>(bytes.size()));
    r.AppendBytes(bytes.data(), static_cast<long long>(bytes.size()));
    Reply(r);
}

void Vst3HostApplication::RestoreSettings(const std::vector<char>& bytes, bool returnAck)
{
    SettingsBlob blob;
    // A blob whose data size runs past its end is refused, not read.
    if (!mVST3 || !ParseSettingsBlob(bytes.data(), bytes.size(), blob))
    {
        if (returnAck)
            ReplyCode(RestoreSettingsFailed);
        return;
    }
    if (blob.version == 1.0)
    {
        std::lock_guard<std::recursive_mutex> g(mPluginLock);
        try
        {
            if (blob.isProgramData)
            {
                mVST3->setCurrentProgram(blob.programIndex);
                mVST3->setCurrentProgramStateInformation(blob.data.data(), int(blob.data.size()));
            }
            else
                mVST3->setStateInformation(blob.data.data(), int(blob.data.size()));
        }
        catch (...)
        {
        }
    }
    if (returnAck)
        ReplyCode(RestoreSettingsSucceeded);
}

void Vst3HostApplication::LoadEffectsBank(const juce::String& path)
{
    juce::MemoryBlock data;
    bool ok = mVST3 && juce::File(path).loadFileAsData(data);
    if (ok)
    {
        std::lock_guard<std::recursive_mutex> g(mPluginLock);
        ok = juce::VST3PluginFormat::setStateFromVSTPresetFile(mVST3.get(), data);
    }
    ReplyCode(ok ? LoadEffectsBankSucceeded : LoadEffectsBankFailed);
}

void Vst3HostApplication::ScanPlugin(const juce::String& path)
{
    if (path.isEmpty())
    {
        ReplyCode(ScanPluginFail);
        return;
    }
    juce::OwnedArray<juce::PluginDescription> found;
    RunOnMessageThread([&] {
        juce::VST3PluginFormat format;
        try
        {
            format.findAllTypesForFile(found, path);
        }
        catch (...)
        {
        }
    });
    if (found.isEmpty())
    {
        ReplyCode(ScanPluginFail);
        return;
    }
    Frame r;
    r.Begin(vst3shell::ScanPlugin);
    r.AppendInt32(found.size());
    for (auto* d : found)
    {
        if (d)
            AppendDescription(r, DescriptionOf(*d, true));
        else
            r.AppendString("INVALID_DESCR");
    }
    Reply(r);
}

void Vst3HostApplication::GetAutoParameterName(int index)
{
    juce::String name;
    if (auto* p = ParameterAt(index))
        name = p->getName(1024);
    if (name.isEmpty())
        name = juce::String(index);
    Frame r;
    r.Begin(vst3shell::GetAutoParameterName);
    r.AppendInt32(index);
    r.AppendString(ToUtf8(name));
    Reply(r);
}

void Vst3HostApplication::GetAutoParameterValue(int index)
{
    auto* p = ParameterAt(index);
    Frame r;
    r.Begin(vst3shell::GetAutoParameterValue, 8);
    r.AppendInt32(index);
    r.AppendFloat(p ? p->getValue() : 0.0f);
    Reply(r);
}
