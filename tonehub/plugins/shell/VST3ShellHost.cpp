#include "tonehub/plugins/shell/VST3ShellHost.h"

#include "fileutil/Log.h"
#include "ShellGuid.h"
#include "protocol/ShellChannel.h"
#include "protocol/Vst3ShellProtocol.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/plugins/CVstPlugInInventory.h"
#include "tonehub/plugins/PluginDataRecords.h"

#include <chrono>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

using namespace vst3shell;

std::atomic<int> VST3ShellHost::nextPipeNumber{0};

namespace
{
constexpr int kNoticePresetChanged = 27;
constexpr int kNoticeHostDied = 61;
constexpr int kNoticeEditorFocus = 62;

void SendMixerNotice(int code, void* data)
{
    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->SendNotification(code, data);
}

std::string Utf8(const juce::String& s) { return s.toStdString(); }
juce::String FromUtf8(const std::string& s) { return juce::String::fromUTF8(s.c_str()); }


void FillDescription(juce::PluginDescription& out, const Description& d)
{
    out.name = FromUtf8(d.name);
    out.descriptiveName = FromUtf8(d.descriptiveName);
    out.pluginFormatName = FromUtf8(d.formatName);
    out.category = FromUtf8(d.category);
    out.manufacturerName = FromUtf8(d.manufacturer);
    out.version = FromUtf8(d.version);
    out.fileOrIdentifier = FromUtf8(d.fileOrIdentifier);
    out.lastFileModTime = juce::Time::fromISO8601(FromUtf8(d.lastFileModTime));
    out.lastInfoUpdateTime = juce::Time::fromISO8601(FromUtf8(d.lastInfoUpdateTime));
    out.deprecatedUid = d.deprecatedUid;
    out.uniqueId = d.uniqueId;
    out.isInstrument = d.isInstrument != 0;
    out.numInputChannels = d.numInputs;
    out.numOutputChannels = d.numOutputs;
    out.hasSharedContainer = d.hasSharedContainer != 0;
}
} // namespace

VST3ShellHost::VST3ShellHost(bool forScanning, GUID uid, const juce::String& pluginPath,
                             juce::PluginDescription* description, double sampleRate)
    : mForScanning(forScanning), mUid(uid), mPluginPath(pluginPath)
{
    EffectsFactory* factory = EffectsFactory::GetInstance();
    if (factory)
    {
        const juce::Uuid id = UuidOfGuid(uid);
        const juce::String file = juce::File(pluginPath).getFileName();
        for (const auto& rule : factory->GetVSTPlugInInventory()->GetPluginCustomComModels())
        {
            const bool match = forScanning ? (file.isNotEmpty() && rule.fileName.equalsIgnoreCase(file))
                                           : (!id.isNull() && rule.guid == id);
            if (match)
            {
                mComModel = rule.comModel;
                break;
            }
        }
    }
    LaunchShellApp(description, sampleRate, pluginPath);
}

VST3ShellHost::~VST3ShellHost()
{
    mAbort = true;
    if (mMain >= 0 && IsShellProcessRunning())
    {
        Frame close;
        close.Begin(vst3shell::Close);
        std::lock_guard<std::recursive_mutex> g(mRequestLock);
        if (close.Send(mMain, 1000))
        {
            Frame any;
            any.Receive(mMain, 10000, nullptr, mHostPid);
        }
    }
    CloseChannels();
    shellipc::EndChild(mHostPid);
}

void VST3ShellHost::RequestDeletion(VST3ShellHost* host)
{
    if (host == nullptr)
        return;
    if (std::this_thread::get_id() == host->mNotifications.get_id())
    {
        // The thread cannot wait for itself: its loop ends within one receive and it deletes the host.
        host->mDeleteFromNotifications = true;
        host->mAbort = true;
        return;
    }
    delete host;
}

void VST3ShellHost::CloseChannels()
{
    for (int* fd : {&mMain, &mAudio, &mNotify})
        if (*fd >= 0)
            ::shutdown(*fd, SHUT_RDWR);
    if (mNotifications.joinable())
        mNotifications.join();
    for (int* fd : {&mMain, &mAudio, &mNotify})
    {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

bool VST3ShellHost::LaunchShellApp(juce::PluginDescription* description, double sampleRate,
                                   const juce::String& pluginPath)
{
    mLaunched = false;
    int pairs[3][2];
    int made = 0;
    for (; made < 3; ++made)
    {
        ++nextPipeNumber;
        if (!shellipc::MakeChannelPair(pairs[made]))
            break;
    }
    if (made < 3)
    {
        for (int i = 0; i < made; ++i)
        {
            ::close(pairs[i][0]);
            ::close(pairs[i][1]);
        }
        Log("VST3ShellHost: could not create the host program's channels.");
        return false;
    }
    CommandLine args;
    args.mainChannel = "3";
    args.audioChannel = "4";
    args.notificationChannel = "5";
    EffectsFactory* factory = EffectsFactory::GetInstance();
    if (factory && factory->ShouldEnableLoggingInVSTShellApps())
    {
        std::string folder = GetLogFilePath() ? GetLogFilePath() : "";
        const auto slash = folder.rfind('/');
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1) + "Plugins/";
        args.loggingRequested = !folder.empty();
        args.logPath = folder;
        args.fileNameOnly = shellipc::SanitisedLogName(Utf8(pluginPath));
    }
    args.codePage = 0;
    SetProtocolCodePage(0);
    args.comModel = mComModel;
    if (description)
    {
        mDescription = *description;
        args.file = Utf8(description->fileOrIdentifier);
        args.name = Utf8(description->name);
        args.id = std::to_string(description->deprecatedUid);
        args.instrument = description->isInstrument ? "1" : "0";
        args.sampleRate = Utf8(juce::String(sampleRate));
    }
    const std::string program = shellipc::ExecutableFolder() + "PalaveenVST3";
    const pid_t pid = ::access(program.c_str(), X_OK) == 0
                          ? shellipc::StartHostProgram(program, args.ToArguments(),
                                                       {pairs[0][1], pairs[1][1], pairs[2][1]})
                          : -1;
    for (auto& p : pairs)
        ::close(p[1]);
    if (pid <= 0)
    {
        LogFmtA("VST3ShellHost: could not start %s.", program.c_str());
        for (auto& p : pairs)
            ::close(p[0]);
        return false;
    }
    mHostPid = pid;
    mMain = pairs[0][0];
    mAudio = pairs[1][0];
    mNotify = pairs[2][0];
    mAbort = false;
    mCrashReported = false;
    // Notifications are served before Open goes out: the program asks for the reset details while opening.
    mNotifications = std::thread([this] {
        NotificationsLoop();
        if (mDeleteFromNotifications)
        {
            mNotifications.detach();
            delete this;
        }
    });
    mLaunched = Handshake();
    if (!mLaunched)
    {
        mAbort = true;
        CloseChannels();
        shellipc::EndChild(mHostPid);
        mHostPid = 0;
    }
    return mLaunched;
}

bool VST3ShellHost::Handshake()
{
    std::lock_guard<std::recursive_mutex> g(mRequestLock);
    Frame hello;
    bool ok = hello.Receive(mMain, 60000, nullptr, mHostPid) == Frame::ReceiveResult::Ok &&
              hello.GetCode() == ProcessID;
    std::int64_t pid = 0, thread = 0;
    ok = ok && hello.ReadInt64(pid) && hello.ReadInt64(thread);
    // The program must be the one we started.
    if (ok && pid != mHostPid)
    {
        LogFmtA("VST3ShellHost: handshake from process %lld refused; started %d.", static_cast<long long>(pid),
                static_cast<int>(mHostPid));
        ok = false;
    }
    mHostThread = thread;
    Frame answer;
    answer.Begin(ProcessID, 8);
    answer.AppendInt64(::getpid());
    answer.Send(mMain, 1000);
    return ok;
}

bool VST3ShellHost::RestartShellAppIfNeeded()
{
    if (IsShellProcessRunning())
        return true;
    mAbort = true;
    CloseChannels();
    shellipc::EndChild(mHostPid);
    mHostPid = 0;
    return LaunchShellApp(nullptr, 0, juce::String());
}

bool VST3ShellHost::IsShellProcessRunning() const
{
    return mHostPid > 0 && shellipc::IsProcessAlive(mHostPid);
}

void VST3ShellHost::SetEffect(int effectId, void* effect)
{
    mEffectId = effectId;
    mEffect = effect;
}

void VST3ShellHost::ReportCrash()
{
    if (mAbort || mCrashReported.exchange(true))
        return;
    LogFmtA("The VST3 host program of effect %d has ended.", mEffectId.load());
    SendMixerNotice(kNoticeHostDied, reinterpret_cast<void*>(static_cast<std::intptr_t>(mEffectId.load())));
}

// --- requests -------------------------------------------------------------------------------

bool VST3ShellHost::Request(Frame& request, int expected, Frame& reply, int timeoutMs)
{
    std::lock_guard<std::recursive_mutex> g(mRequestLock);
    if (mMain < 0 || mCrashReported)
        return false;
    if (!request.Send(mMain, 1000))
    {
        ReportCrash(); // the channel is closed: the program is gone
        return false;
    }
    const auto r = reply.Receive(mMain, timeoutMs, &mAbort, mHostPid);
    if (r != Frame::ReceiveResult::Ok)
    {
        if (r == Frame::ReceiveResult::Broken || !IsShellProcessRunning())
            ReportCrash();
        return false;
    }
    return expected < 0 || reply.GetCode() == expected;
}

bool VST3ShellHost::LongRequest(Frame& request, Frame& reply)
{
    std::lock_guard<std::recursive_mutex> g(mRequestLock);
    if (mMain < 0 || mCrashReported || !request.Send(mMain, 1000))
        return false;
    bool broken = false;
    for (int attempt = 0; attempt < 60; ++attempt)
    {
        const auto r = reply.Receive(mMain, 1000, &mAbort, mHostPid);
        if (r == Frame::ReceiveResult::Ok)
            return true;
        broken = r == Frame::ReceiveResult::Broken;
        if (broken || mAbort || !IsShellProcessRunning())
            break;
    }
    if (broken || !IsShellProcessRunning())
        ReportCrash();
    return false;
}

void VST3ShellHost::Command(Frame& request)
{
    std::lock_guard<std::recursive_mutex> g(mRequestLock);
    if (mMain >= 0 && !mCrashReported)
        request.Send(mMain, 1000);
}

int VST3ShellHost::IntRequest(std::int32_t code, int expected)
{
    Frame f, reply;
    f.Begin(code);
    std::int32_t v = 0;
    return Request(f, expected, reply) && reply.ReadInt32(v) ? v : 0;
}

bool VST3ShellHost::OpenPlugin(const juce::PluginDescription& description)
{
    double rate = 0;
    if (CPCMMixer* mixer = GetCurrentMixer())
        rate = mixer->GetFormat().nSamplesPerSec;
    Frame f, reply;
    f.Begin(vst3shell::Open);
    f.AppendString(Utf8(description.fileOrIdentifier));
    f.AppendString(Utf8(description.name));
    f.AppendInt32(description.deprecatedUid);
    f.AppendInt32(description.isInstrument ? 1 : 0);
    f.AppendDouble(rate);
    if (!LongRequest(f, reply))
        return false;
    if (reply.GetCode() == OpenPluginDescription)
    {
        Description d;
        if (ReadDescription(reply, d))
            FillDescription(mDescription, d);
        return true;
    }
    if (reply.GetCode() == OpenPluginSucceeded)
    {
        mDescription = description;
        return true;
    }
    if (reply.GetCode() == OpenPluginFailed)
        LogFmtA("VST3ShellHost::OpenPlugin failed: %s", reply.ReadString().c_str());
    return false;
}

bool VST3ShellHost::ScanPlugin(juce::OwnedArray<juce::PluginDescription>& results, const juce::String& pluginPath)
{
    if (!RestartShellAppIfNeeded())
        return false;
    Frame f, reply;
    f.Begin(vst3shell::ScanPlugin);
    f.AppendString(Utf8(pluginPath));
    f.AppendInt32(mComModel);
    if (!LongRequest(f, reply) || reply.GetCode() != vst3shell::ScanPlugin)
        return false;
    const auto list = ReadScanReply(reply);
    for (const auto& d : list)
    {
        auto* out = new juce::PluginDescription();
        FillDescription(*out, d);
        results.add(out);
    }
    return !list.empty();
}

void VST3ShellHost::ResetPlugin(double sampleRate, int blockSize)
{
    Frame f, reply;
    f.Begin(vst3shell::Reset, 12);
    f.AppendDouble(sampleRate);
    f.AppendInt32(blockSize);
    if (!Request(f, -1, reply) && reply.GetCode() != -1)
        return;
    if (reply.GetCode() != ResetAck && reply.GetCode() != -1)
        LogFmtA("Expecting resetAck msg, got %d instead", reply.GetCode());
}

void VST3ShellHost::ResetVST3()
{
    Frame f, reply;
    f.Begin(vst3shell::ResetPlugin);
    Request(f, -1, reply);
}

void* VST3ShellHost::RetrieveCurrentSettings(int& size)
{
    if (mCrashReported || !IsShellProcessRunning())
    {
        // Gone: the project keeps the last state the plug-in gave.
        size = static_cast<int>(mSettings.getSize());
        return mSettings.getSize() ? mSettings.getData() : nullptr;
    }
    size = 0;
    Frame f, reply;
    f.Begin(vst3shell::RetrieveCurrentSettings);
    std::int64_t n = 0;
    if (!Request(f, vst3shell::RetrieveCurrentSettings, reply) || !reply.ReadInt64(n) || n < 1 ||
        std::uint64_t(n) > reply.Remaining())
    {
        if (mCrashReported)
        {
            size = static_cast<int>(mSettings.getSize());
            return mSettings.getSize() ? mSettings.getData() : nullptr;
        }
        return nullptr;
    }
    mSettings.setSize(std::size_t(n));
    reply.ReadBytes(mSettings.getData(), std::size_t(n));
    size = static_cast<int>(n);
    return mSettings.getData();
}

bool VST3ShellHost::RestoreSettings(const void* data, std::int64_t size)
{
    if (!data || size < 1)
        return false;
    LogFmtA("VST3ShellHost::RestoreSettings: sending %d bytes to shell", static_cast<int>(size));
    Frame f, reply;
    f.Begin(vst3shell::RestoreSettings, std::size_t(size) + 12);
    f.AppendInt32(1);
    f.AppendInt64(size);
    f.AppendBytes(data, size);
    const bool ok = Request(f, RestoreSettingsSucceeded, reply);
    if (ok)
        mSettings.replaceAll(data, std::size_t(size));
    return ok;
}

int VST3ShellHost::GetNumAutoParameters()
{
    return IsShellProcessRunning() ? IntRequest(vst3shell::GetNumAutoParameters, vst3shell::GetNumAutoParameters) : 0;
}

juce::String VST3ShellHost::GetAutoParameterName(int index)
{
    Frame f, reply;
    f.Begin(vst3shell::GetAutoParameterName, 4);
    f.AppendInt32(index);
    std::int32_t echoed = -1;
    if (!Request(f, vst3shell::GetAutoParameterName, reply) || !reply.ReadInt32(echoed) || echoed != index)
        return {};
    return FromUtf8(reply.ReadString());
}

float VST3ShellHost::GetAutoParameterValue(int index)
{
    Frame f, reply;
    f.Begin(vst3shell::GetAutoParameterValue, 4);
    f.AppendInt32(index);
    std::int32_t echoed = -1;
    float v = 0;
    if (!Request(f, vst3shell::GetAutoParameterValue, reply) || !reply.ReadInt32(echoed) || echoed != index ||
        !reply.ReadFloat(v))
        return 0.0f;
    return v;
}

void VST3ShellHost::SetAutoParameter(int index, float value)
{
    Frame f;
    f.Begin(vst3shell::SetAutoParameter, 8);
    f.AppendInt32(index);
    f.AppendFloat(value);
    Command(f);
}

int VST3ShellHost::GetLatencySamples() { return IntRequest(LatencySamples, LatencySamples); }
int VST3ShellHost::GetNumInputBuses() { return IntRequest(NumInputBuses, NumInputBuses); }
int VST3ShellHost::GetNumOutputBuses() { return IntRequest(NumOutputBuses, NumOutputBuses); }
int VST3ShellHost::GetNumOutputChannels() { return IntRequest(NumOutputChannels, NumOutputChannels); }
int VST3ShellHost::GetTotalNumInputChannels() { return IntRequest(TotalNumInputChannels, TotalNumInputChannels); }
int VST3ShellHost::GetTotalNumOutputChannels() { return IntRequest(TotalNumOutputChannels, TotalNumOutputChannels); }
bool VST3ShellHost::HasGUI()
{
    mHasEditor = IntRequest(HasGui, HasGui) != 0;
    return mHasEditor;
}

// --- the editor in the host program -----------------------------------------------------------

void VST3ShellHost::IntCommand(std::int32_t code, std::initializer_list<std::int32_t> values)
{
    Frame f;
    f.Begin(code, 4 * values.size());
    for (std::int32_t v : values)
        f.AppendInt32(v);
    Command(f);
}

void VST3ShellHost::FloatCommand(std::int32_t code, float value)
{
    Frame f;
    f.Begin(code, 4);
    f.AppendFloat(value);
    Command(f);
}

juce::Rectangle<int> VST3ShellHost::RectRequest(std::int32_t code)
{
    Frame f, reply;
    f.Begin(code);
    std::int32_t v[4] = {};
    if (!Request(f, code, reply) || !reply.ReadInt32(v[0]) || !reply.ReadInt32(v[1]) || !reply.ReadInt32(v[2]) ||
        !reply.ReadInt32(v[3]))
        return {};
    return {v[0], v[1], std::max(0, v[2]), std::max(0, v[3])};
}

bool VST3ShellHost::ShowGUI(std::uint64_t parent, std::uint64_t anchor, int overlayMode, std::uint64_t& container,
                            std::uint64_t& editor)
{
    container = editor = 0;
    Frame f, reply;
    f.Begin(ShowGui, 28);
    f.AppendInt64(static_cast<std::int64_t>(parent));
    f.AppendInt64(static_cast<std::int64_t>(anchor));
    f.AppendInt32(overlayMode);
    f.AppendInt64(0);
    std::int64_t c = 0, e = 0;
    if (!LongRequest(f, reply) || reply.GetCode() != ShowGui || !reply.ReadInt64(c) || !reply.ReadInt64(e))
        return false;
    mContainerWindow = container = static_cast<std::uint64_t>(c);
    mEditorWindow = editor = static_cast<std::uint64_t>(e);
    mHasEditor = true;
    return true;
}

bool VST3ShellHost::CreateEditor(std::uint64_t* editorWindow)
{
    Frame f, reply;
    f.Begin(vst3shell::CreateEditor);
    if (!LongRequest(f, reply) || reply.GetCode() != CreateEditorSucceeded)
        return false;
    std::int64_t handle = 0;
    reply.ReadInt64(handle);
    if (editorWindow)
        *editorWindow = static_cast<std::uint64_t>(handle);
    return true;
}

void VST3ShellHost::DeleteAudioProcessorEditor()
{
    if (!IsShellProcessRunning())
        return;
    Frame f, reply;
    f.Begin(vst3shell::DeleteAudioProcessorEditor);
    Request(f, vst3shell::DeleteAudioProcessorEditor, reply);
    mEditorWindow = 0;
}

bool VST3ShellHost::BringToFront(bool withFocus)
{
    Frame f, reply;
    f.Begin(vst3shell::BringToFront, 4);
    f.AppendInt32(withFocus ? 1 : 0);
    std::int32_t v = 0;
    return Request(f, vst3shell::BringToFront, reply) && reply.ReadInt32(v) && v != 0;
}

void VST3ShellHost::TakeFocus() { IntCommand(vst3shell::TakeFocus, {}); }
void VST3ShellHost::SetVisible(bool visible) { IntCommand(vst3shell::SetVisible, {visible ? 1 : 0}); }
void VST3ShellHost::HideEffectGUI() { IntCommand(HideGui, {}); }
void VST3ShellHost::UnhideEffectGUI() { IntCommand(UnhideGui, {}); }
void VST3ShellHost::DisablePluginDialog() { IntCommand(Disable, {}); }
void VST3ShellHost::EnablePluginDialog() { IntCommand(Enable, {}); }
void VST3ShellHost::OnEffectDialogClosing() { IntCommand(EffectDialogClosing, {}); }
void VST3ShellHost::OnParentDialogMoved(int x, int y) { IntCommand(ParentDlgMoved, {x, y}); }
void VST3ShellHost::UpdatePosition() { IntCommand(vst3shell::UpdatePosition, {}); }

void VST3ShellHost::UpdatePluginWindowZOrder(bool capture, bool foreground, std::uint64_t window)
{
    Frame f;
    f.Begin(UpdateZOrder, 16);
    f.AppendInt32(capture ? 1 : 0);
    f.AppendInt32(foreground ? 1 : 0);
    f.AppendInt64(static_cast<std::int64_t>(window));
    Command(f);
}

juce::Rectangle<int> VST3ShellHost::GetEditorWdoBounds() { return RectRequest(vst3shell::GetEditorWdoBounds); }
juce::Rectangle<int> VST3ShellHost::GetContainerWdoBounds() { return RectRequest(vst3shell::GetContainerWdoBounds); }
int VST3ShellHost::GetEditorWdoX() { return IntRequest(GetX, GetX); }
int VST3ShellHost::GetEditorWdoY() { return IntRequest(GetY, GetY); }
int VST3ShellHost::GetEditorWdoWidth() { return IntRequest(GetWidth, GetWidth); }
int VST3ShellHost::GetEditorWdoHeight() { return IntRequest(GetHeight, GetHeight); }

void VST3ShellHost::SetTopLeftPosition(int x, int y)
{
    Frame f, reply;
    f.Begin(vst3shell::SetTopLeftPosition, 8);
    f.AppendInt32(x);
    f.AppendInt32(y);
    Request(f, vst3shell::SetTopLeftPosition, reply);
}

void VST3ShellHost::SetEditorSize(int w, int h) { IntCommand(vst3shell::SetEditorSize, {w, h}); }

void VST3ShellHost::SendSizeNotification(const juce::Rectangle<int>& b)
{
    IntCommand(vst3shell::SendSizeNotification, {b.getX(), b.getY(), b.getWidth(), b.getHeight()});
}

void VST3ShellHost::SetEditorScaleFactor(float scale) { FloatCommand(vst3shell::SetEditorScaleFactor, scale); }
void VST3ShellHost::SetHostScaleFactor(float scale) { FloatCommand(vst3shell::SetHostScaleFactor, scale); }

void VST3ShellHost::SetEditorListener(std::function<void(int, int, int)> listener)
{
    std::lock_guard<std::mutex> g(mEditorListenerLock);
    mEditorListener = std::move(listener);
}

int VST3ShellHost::GetChannelCountOfBus(bool isInput, int bus)
{
    Frame f, reply;
    f.Begin(GetChannelCount, 8);
    f.AppendInt32(isInput ? 1 : 0);
    f.AppendInt32(bus);
    std::int32_t v = 0;
    return Request(f, GetChannelCount, reply) && reply.ReadInt32(v) ? v : 0;
}

int VST3ShellHost::GetChannelIndexInProcessBlockBuffer(bool isInput, int bus, int channel)
{
    const std::int32_t code = isInput ? GetInputChannelIndex : GetOutputChannelIndex;
    Frame f, reply;
    f.Begin(code, 8);
    f.AppendInt32(bus);
    f.AppendInt32(channel);
    std::int32_t v = 0;
    return Request(f, code, reply) && reply.ReadInt32(v) ? v : 0;
}

bool VST3ShellHost::QueryOutputBus(int bus, juce::String& name, bool& isStereo)
{
    Frame f, reply;
    f.Begin(vst3shell::QueryOutputBus, 4);
    f.AppendInt32(bus);
    std::int32_t found = 0, stereo = 0;
    if (!Request(f, vst3shell::QueryOutputBus, reply) || !reply.ReadInt32(found) || !found || !reply.ReadInt32(stereo))
        return false;
    isStereo = stereo != 0;
    name = FromUtf8(reply.ReadString());
    return true;
}

void VST3ShellHost::QuerySubTrackChannelInfo()
{
    Frame f, reply;
    f.Begin(vst3shell::QuerySubTrackChannelInfo);
    std::int32_t n = 0;
    if (!Request(f, vst3shell::QuerySubTrackChannelInfo, reply) || !reply.ReadInt32(n))
        return;
    mChannelIndices.clearQuick();
    mChannelCounts.clearQuick();
    for (std::int32_t i = 0; i < n; ++i)
    {
        std::int32_t index = 0, count = 0;
        if (!reply.ReadInt32(index) || !reply.ReadInt32(count))
            break;
        mChannelIndices.add(index);
        mChannelCounts.add(count);
    }
}

juce::StringArray VST3ShellHost::GetFactoryPresetsList()
{
    juce::StringArray names;
    if (!IsShellProcessRunning())
        return names;
    Frame f, reply;
    f.Begin(vst3shell::GetFactoryPresetsList);
    std::int32_t n = 0;
    if (!Request(f, vst3shell::GetFactoryPresetsList, reply) || !reply.ReadInt32(n))
        return names;
    for (std::int32_t i = 0; i < n && reply.Remaining() > 0; ++i)
        names.add(FromUtf8(reply.ReadString()));
    return names;
}

bool VST3ShellHost::LoadFactoryPreset(int index)
{
    if (!IsShellProcessRunning())
        return false;
    Frame f, reply;
    f.Begin(vst3shell::LoadFactoryPreset, 4);
    f.AppendInt32(index);
    return Request(f, LoadFactoryPresetSucceeded, reply);
}

bool VST3ShellHost::LoadEffectsBank(const char* path)
{
    if (!path)
        return false;
    Frame f, reply;
    f.Begin(vst3shell::LoadEffectsBank);
    if (!f.AppendString(path))
        return false;
    if (!LongRequest(f, reply))
        return false;
    if (reply.GetCode() == OpenPluginFailed)
        LogFmtA("LoadEffectsBank in safe mode failed for file <%s>", path);
    return reply.GetCode() == LoadEffectsBankSucceeded;
}

void VST3ShellHost::SetShouldReleaseOnReset(bool on)
{
    Frame f;
    f.Begin(ShouldReleaseOnReset, 4);
    f.AppendInt32(on ? 1 : 0);
    Command(f);
}

void VST3ShellHost::SetTrackProperties(const juce::String& name, juce::uint32 argb)
{
    if (!IsShellProcessRunning())
    {
        Log("SetTrackProperties: SendMessage failed");
        return;
    }
    Frame f;
    f.Begin(vst3shell::SetTrackProperties);
    f.AppendString(Utf8(name));
    f.AppendInt32(static_cast<std::int32_t>(argb));
    Command(f);
}

// --- audio (processing thread) ------------------------------------------------------------------

bool VST3ShellHost::ProcessData(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (mAudio < 0 || mCrashReported)
        return false;
    std::vector<vst3shell::MidiEvent> events;
    for (const auto m : midi)
    {
        vst3shell::MidiEvent e;
        e.position = m.samplePosition;
        e.bytes.assign(m.data, m.data + m.numBytes);
        events.push_back(std::move(e));
    }
    const int channels = buffer.getNumChannels(), samples = buffer.getNumSamples();
    std::vector<const float*> pointers;
    for (int c = 0; c < channels; ++c)
        pointers.push_back(buffer.getReadPointer(c));
    BuildAudioBlock(mAudioRequest, pointers.data(), channels, samples, events);
    const std::size_t size = AudioBlockSize(channels, samples, events);
    bool failed = !shellipc::WriteAll(mAudio, mAudioRequest.data(), size, 2000);
    // A closed channel means the program is gone, even before the system says so.
    bool closed = failed;
    std::int32_t length = 0;
    if (!failed)
    {
        shellipc::ReadOutcome head;
        for (int i = 0; i < 5 && head.bytes == 0 && !head.closed && !mAbort; ++i)
            head = shellipc::ReadExact(mAudio, &length, 4, 500, &mAbort, 0);
        failed = head.bytes != 4;
        closed = head.closed;
    }
    if (!failed && length <= 0)
        return true;
    if (!failed && length > kMaxAudioBlock)
        failed = true;
    if (!failed)
    {
        mAudioReply.assign(std::size_t(length), 0);
        const auto body = shellipc::ReadExact(mAudio, mAudioReply.data(), std::size_t(length), 10000, &mAbort, mHostPid);
        failed = body.bytes != std::size_t(length);
        closed = body.closed;
    }
    if (failed)
    {
        if ((closed || !IsShellProcessRunning()) && !mAbort)
            ReportCrash();
        return false;
    }
    AudioBlockView view;
    if (!ParseAudioBlock(mAudioReply.data(), mAudioReply.size(), view))
        return true;
    if (view.samples != 0)
    {
        for (int c = 0; c < std::min(view.channels, channels); ++c)
        {
            if (!view.ChannelFits(c))
                return true;
            buffer.copyFrom(c, 0, view.Channel(c), std::min(view.samples, samples));
        }
        midi.clear();
        for (const auto& e : view.Events())
            midi.addEvent(e.bytes.data(), int(e.bytes.size()), e.position);
    }
    return true;
}

// --- notifications thread -----------------------------------------------------------------------

void VST3ShellHost::NotificationsLoop()
{
    mNotificationsRunning = true;
    Frame f;
    while (!mAbort)
    {
        const auto r = f.Receive(mNotify, 100, &mAbort, 0);
        if (r == Frame::ReceiveResult::Broken)
            break;
        if (r != Frame::ReceiveResult::Ok)
            continue;
        switch (f.GetCode())
        {
        case AudioProcessorParameterChanged:
        {
            std::int32_t index = 0;
            float value = 0;
            if (f.ReadInt32(index) && f.ReadFloat(value))
                if (CPCMMixer* mixer = GetCurrentMixer())
                    if (FXCallbackClass* fx = mixer->GetFXCallback())
                    {
                        FXAutomationEvent e{static_cast<CAudioEffect*>(mEffect.load()), index, value};
                        fx->ParameterAutomated(&e);
                    }
            break;
        }
        case GetCurrentPosition:
        {
            // The engine has no transport record for a host without its effect's play head.
            Frame answer;
            answer.Begin(GetCurrentPosition, 4);
            answer.AppendInt32(0);
            answer.Send(mNotify, 1000);
            break;
        }
        case GetResetDetails:
        {
            Frame answer;
            answer.Begin(GetResetDetails, 20);
            CPCMMixer* mixer = GetCurrentMixer();
            if (mixer && mixer->GetFormat().nBlockAlign != 0)
            {
                EffectsFactory* factory = EffectsFactory::GetInstance();
                answer.AppendInt32(1);
                answer.AppendDouble(mixer->GetFormat().nSamplesPerSec);
                answer.AppendInt32(mixer->GetCurrentBufferSize() / mixer->GetFormat().nBlockAlign);
                answer.AppendInt32(factory && factory->ShouldReleaseOnReset(mUid) ? 1 : 0);
            }
            else
                answer.AppendInt32(0);
            answer.Send(mNotify, 1000);
            break;
        }
        case PluginGainedFocus:
            SendMixerNotice(kNoticeEditorFocus, reinterpret_cast<void*>(static_cast<std::intptr_t>(mEffectId.load())));
            break;
        case PluginSizeChanged:
        case PluginLostFocus:
        {
            std::int32_t w = 0, h = 0;
            if (f.GetCode() == PluginSizeChanged && (!f.ReadInt32(w) || !f.ReadInt32(h)))
                break;
            std::lock_guard<std::mutex> g(mEditorListenerLock);
            if (mEditorListener)
                mEditorListener(f.GetCode(), w, h);
            break;
        }
        case UpdatePresetEffect:
            if (void* effect = mEffect.load())
                SendMixerNotice(kNoticePresetChanged, effect);
            break;
        default: break;
        }
    }
    mNotificationsRunning = false;
}
