#include "tonehub/plugins/shell/VSTShellHost.h"

#include "fileutil/Log.h"
#include "ShellGuid.h"
#include "protocol/ShellChannel.h"
#include "protocol/Vst2BridgeProtocol.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/plugins/CVstPlugInInventory.h"
#include "tonehub/plugins/PluginDataRecords.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vst2bridge;

std::atomic<int> VSTShellHost::SHELL_ID{0};
std::atomic<int> VSTShellHost::messageNumber{0};

struct VSTShellHost::Mapping
{
    shellipc::SharedView view;
    std::uint32_t id = 0;
};

namespace
{
// Mixer notifications of the bridge's life.
constexpr int kNoticeBridgeStarted = 53;
constexpr int kNoticeBridgeGone = 54;
constexpr int kNoticeHostDied = 61;

void SendMixerNotice(int code, std::intptr_t data)
{
    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->SendNotification(code, reinterpret_cast<void*>(data));
}


// Opcodes whose answer is a text in the payload's text field.
bool AnswersInText(std::int32_t opcode)
{
    switch (opcode)
    {
    case vst2::effGetProgramName:
    case vst2::effGetParamLabel:
    case vst2::effGetParamDisplay:
    case vst2::effGetParamName:
    case vst2::effGetProgramNameIndexed:
    case vst2::effGetEffectName:
    case vst2::effGetVendorString:
    case vst2::effGetProductString:
    case vst2::effShellGetNextPlugin: return true;
    default: return false;
    }
}

VSTShellHost* ShellOf(vst2::AEffect* e) { return e ? static_cast<VSTShellHost*>(e->object) : nullptr; }

std::string BaseName(const char* path)
{
    std::string s = path ? path : "";
    const auto slash = s.find_last_of("/\\");
    return slash == std::string::npos ? s : s.substr(slash + 1);
}
} // namespace

VSTShellHost::VSTShellHost(bool is32Bit, bool scanning, const char* pluginPath, const GUID* pluginId)
    : mIs32Bit(is32Bit)
{
    Log("VSTShellHost::VSTShellHost() enter");
    mFace.magic = vst2::kEffectMagic;
    mFace.dispatcher = &ShellDispatcher;
    mFace.process = &ShellProcess;
    mFace.processReplacing = &ShellProcessReplacing;
    mFace.setParameter = &ShellSetParameter;
    mFace.getParameter = &ShellGetParameter;
    mFace.object = this;
    mAudio = new shellipc::SharedView();
    const int shellId = ++SHELL_ID;
    LogFmtA("VST Shell ID: %i", shellId);
    mLogName = shellipc::SanitisedLogName(pluginPath ? pluginPath : "");
    if (pluginPath)
        std::strncpy(mPluginPath, pluginPath, sizeof(mPluginPath) - 1);

    // COM rule of this plug-in: by GUID, or by file name while scanning.
    EffectsFactory* factory = EffectsFactory::GetInstance();
    if (factory)
    {
        const juce::Uuid uid = pluginId ? UuidOfGuid(*pluginId) : juce::Uuid::null();
        const juce::String file(BaseName(pluginPath).c_str());
        for (const auto& rule : factory->GetVSTPlugInInventory()->GetPluginCustomComModels())
        {
            const bool match = scanning ? (file.isNotEmpty() && rule.fileName.equalsIgnoreCase(file))
                                        : (!uid.isNull() && rule.guid == uid);
            if (match)
            {
                mComModel = rule.comModel;
                break;
            }
        }
    }
    if (!Start(scanning))
        mNotAnswering = true;
    Log("VSTShellHost::VSTShellHost() exit");
}

bool VSTShellHost::Start(bool scanning)
{
    int engineRequests[2] = {-1, -1}, bridgeRequests[2] = {-1, -1};
    if (!shellipc::MakeChannelPair(bridgeRequests))
    {
        LogFmtA("VSTShellHost: Could not create input pipe. Error = %d", errno);
        return false;
    }
    if (!shellipc::MakeChannelPair(engineRequests))
    {
        LogFmtA("VSTShellHost: Could not create outputPipe pipe. Error = %d", errno);
        ::close(bridgeRequests[0]);
        ::close(bridgeRequests[1]);
        return false;
    }
    const std::string program =
        shellipc::ExecutableFolder() + (mIs32Bit ? "Palaveen32BitVST" : "Palaveen64BitVST");
    if (::access(program.c_str(), X_OK) != 0)
        LogFmtA("VSTShellHost: the %i-bit bridge program %s is not available.", mIs32Bit ? 32 : 64, program.c_str());
    CommandLine args;
    args.shellId = static_cast<unsigned long long>(SHELL_ID.load());
    args.enginePid = ::getpid();
    args.scanFlag = scanning ? 1 : 0;
    EffectsFactory* factory = EffectsFactory::GetInstance();
    if (factory && factory->ShouldEnableLoggingInVSTShellApps() && !scanning)
    {
        args.logging = 1;
        args.logName = mLogName.empty() ? "ShellID" : mLogName;
        std::string folder = GetLogFilePath() ? GetLogFilePath() : "";
        const auto slash = folder.rfind('/');
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
        if (folder.empty())
            args.logging = 0;
        else
            args.logFolder = folder + "Plugins/";
    }
    args.comModel = mComModel;
    pid_t pid = -1;
    if (::access(program.c_str(), X_OK) == 0)
        pid = shellipc::StartHostProgram(program, args.ToArguments(), {engineRequests[1], bridgeRequests[1]});
    ::close(engineRequests[1]);
    ::close(bridgeRequests[1]);
    if (pid <= 0)
    {
        ::close(engineRequests[0]);
        ::close(bridgeRequests[0]);
        return false;
    }
    mBridgePid = pid;
    mEngineChannel = engineRequests[0];
    mBridgeChannel = bridgeRequests[0];
    mWorker = std::thread([this] { ThreadWorker(); });
    while (!mWorkerStarted)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    SendMixerNotice(kNoticeBridgeStarted, pid);
    for (int waited = 0; waited < 15000 && mBridgeWindow == 0 && !mExited; ++waited)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (waited % 100 == 0 && !shellipc::IsProcessAlive(pid))
            break;
    }
    if (mBridgeWindow == 0)
    {
        Log("ERROR:  Failed to open output pipe.");
        BridgeGone();
        return false;
    }
    return true;
}

VSTShellHost::~VSTShellHost()
{
    mClosing = true;
    if (mBridgePid > 0 && !mExited)
    {
        std::int32_t reply = 0;
        SendPipeMessage(WM_VSTSHELL_EXITNOW, 0, 0, -1, true, &reply);
    }
    if (mBridgeChannel >= 0)
        ::shutdown(mBridgeChannel, SHUT_RDWR);
    if (mWorker.joinable())
    {
        if (std::this_thread::get_id() == mWorkerId)
            mWorker.detach();
        else
            mWorker.join();
    }
    if (mEngineChannel >= 0)
        ::close(mEngineChannel);
    if (mBridgeChannel >= 0)
        ::close(mBridgeChannel);
    if (mBridgePid > 0 && !mReaped)
    {
        // Give the bridge a moment to end by itself, then end it.
        for (int i = 0; i < 100 && shellipc::IsProcessAlive(mBridgePid); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        shellipc::EndChild(mBridgePid);
        if (!mExited)
            SendMixerNotice(kNoticeBridgeGone, mBridgePid);
    }
    delete mAudio;
    for (auto& m : mMappings)
        delete m.second;
}

void VSTShellHost::RequestDeletion()
{
    if (mWorkerRunning && std::this_thread::get_id() == mWorkerId)
    {
        mStopRequested = true;
        mDeleteOnWorkerExit = true;
        if (mBridgeChannel >= 0)
            ::shutdown(mBridgeChannel, SHUT_RDWR);
        return;
    }
    delete this;
}

void VSTShellHost::SetCreationFailed(bool failed)
{
    if (failed)
        mNotAnswering = true;
}

void VSTShellHost::MakeThreadMultimediaPriority()
{
    sched_param p{};
    p.sched_priority = sched_get_priority_max(SCHED_FIFO);
    // Real-time scheduling needs a permission the user may not have; then stay as we are.
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &p);
}

std::vector<char> VSTShellHost::LastChunk() const
{
    std::lock_guard<std::recursive_mutex> g(mPipeLock);
    return mChunk;
}

bool VSTShellHost::HasShellAppTerminated() const { return mExited || mBridgeWindow == 0; }

// --- requests to the bridge ---------------------------------------------------------------

bool VSTShellHost::SendPipeMessage(std::uint32_t message, std::uint32_t wparam, std::int32_t lparam, int payloadFd,
                                   bool wantReply, std::int32_t* reply)
{
    std::lock_guard<std::recursive_mutex> g(mPipeLock);
    if (mExited || mEngineChannel < 0)
        return false;
    Request r{message, wparam, lparam, static_cast<std::uint8_t>(wantReply ? 1 : 0), {0, 0, 0}};
    bool ok = shellipc::SendWithDescriptor(mEngineChannel, &r, sizeof(r), payloadFd, 30000);
    if (ok && wantReply)
    {
        std::int32_t answer = 0;
        const auto got = shellipc::ReadExact(mEngineChannel, &answer, 4, 30000, nullptr, 0);
        ok = got.bytes == 4;
        if (ok && reply)
            *reply = answer;
    }
    if (!ok && !mClosing)
        BridgeGone();
    return ok;
}

void VSTShellHost::BridgeGone()
{
    std::lock_guard<std::recursive_mutex> g(mPipeLock);
    if (mExited)
        return;
    mNotAnswering = true;
    LogPrematureExit();
    mExited = true;
    mBridgeWindow = 0;
    // A bridge that stopped answering without ending is ended here: the
    // channel can no longer be trusted to pair requests and answers.
    shellipc::EndChild(mBridgePid);
    mReaped = true;
    SendMixerNotice(kNoticeBridgeGone, mBridgePid);
    SendShellCrashedNotification();
}

void VSTShellHost::LogPrematureExit()
{
    if (mPrematureLogged)
        return;
    mPrematureLogged = true;
    const int bits = mIs32Bit ? 32 : 64;
    if (mPluginPath[0])
        LogFmtA("The %i-bit Shell Exited Prematurely for plugin file %s", bits, mPluginPath);
    else
        LogFmtA("The %i-bit Shell Exited Prematurely.", bits);
}

void VSTShellHost::SendShellCrashedNotification()
{
    if (mCrashNotified.exchange(true))
        return;
    SendMixerNotice(kNoticeHostDied, mEffectID);
}

std::int32_t VSTShellHost::SendMessageIntReturn(std::uint32_t message, std::uint32_t wparam, std::int32_t lparam)
{
    if (HasShellAppTerminated())
    {
        SendShellCrashedNotification();
        return 0;
    }
    std::int32_t reply = 0;
    return SendPipeMessage(message, wparam, lparam, -1, true, &reply) ? reply : 0;
}

float VSTShellHost::SendMessageFloatReturn(std::uint32_t message, std::uint32_t wparam, std::int32_t lparam)
{
    const std::int32_t bits = SendMessageIntReturn(message, wparam, lparam);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

void VSTShellHost::SendMessageNoReturn(std::uint32_t message, std::uint32_t wparam, std::int32_t lparam)
{
    if (HasShellAppTerminated())
    {
        SendShellCrashedNotification();
        return;
    }
    SendPipeMessage(message, wparam, lparam, -1, false, nullptr);
}

VSTShellHost::Mapping& VSTShellHost::ThreadMapping(std::size_t size)
{
    std::lock_guard<std::recursive_mutex> g(mPipeLock);
    Mapping*& m = mMappings[std::this_thread::get_id()];
    if (!m)
        m = new Mapping();
    if (m->view.Size() < size)
    {
        m->view.Create(size, "vst2-payload");
        m->id = mNextMappingId++;
    }
    return *m;
}

std::int32_t VSTShellHost::SendPayloadIntReturn(std::uint32_t message, void* payload, int size, bool readBack)
{
    if (HasShellAppTerminated())
    {
        SendShellCrashedNotification();
        return 0;
    }
    std::lock_guard<std::recursive_mutex> g(mPipeLock);
    Mapping& m = ThreadMapping(std::size_t(std::max(size, 1)));
    if (!m.view.Valid())
        return 0;
    std::memcpy(m.view.Data(), payload, std::size_t(size));
    std::int32_t reply = 0;
    if (!SendPipeMessage(message, m.id, size, m.view.Descriptor(), true, &reply))
        return 0;
    if (readBack)
        std::memcpy(payload, m.view.Data(), std::size_t(size));
    return reply;
}

float VSTShellHost::SendPayloadFloatReturn(std::uint32_t message, void* payload, int size, bool readBack)
{
    const std::int32_t bits = SendPayloadIntReturn(message, payload, size, readBack);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

int VSTShellHost::OpenPlugin(const char* path, vst2::HostCallback callback)
{
    mCallback = callback;
    if (!path)
        return 0;
    const std::size_t len = std::strlen(path);
    if (len + 1 > kMaxPluginPath)
        return 0;
    std::vector<char> payload(path, path + len + 1);
    const int r = SendPayloadIntReturn(WM_VSTSHELL_OPENPLUGIN, payload.data(), static_cast<int>(payload.size()), false);
    if (r != 0)
    {
        std::strncpy(mPluginPath, path, sizeof(mPluginPath) - 1);
        UpdateEffectValues();
    }
    return r;
}

void VSTShellHost::UpdateEffectValues()
{
    mFace.magic = SendMessageIntReturn(WM_VSTSHELL_GETMAGIC, 0, 0);
    mFace.numPrograms = SendMessageIntReturn(WM_VSTSHELL_GETNUMPROGRAMS, 0, 0);
    mFace.numParams = SendMessageIntReturn(WM_VSTSHELL_GETNUMPARAMS, 0, 0);
    mFace.numInputs = std::clamp(SendMessageIntReturn(WM_VSTSHELL_GETNUMINPUTS, 0, 0), 0, kMaxChannels);
    mFace.numOutputs = std::clamp(SendMessageIntReturn(WM_VSTSHELL_GETNUMOUTPUTS, 0, 0), 0, kMaxChannels);
    mFace.flags = SendMessageIntReturn(WM_VSTSHELL_GETFLAGS, 0, 0);
    mFace.initialDelay = SendMessageIntReturn(WM_VSTSHELL_GETINITIALDELAY, 0, 0);
    mFace.realQualities = SendMessageIntReturn(WM_VSTSHELL_GETREALQUALITIES, 0, 0);
    mFace.offQualities = SendMessageIntReturn(WM_VSTSHELL_GETOFFQUALITIES, 0, 0);
    mFace.ioRatio = SendMessageFloatReturn(WM_VSTSHELL_GETIORATIO, 0, 0);
    mFace.uniqueID = SendMessageIntReturn(WM_VSTSHELL_GETUNIQUEID, 0, 0);
    mFace.version = SendMessageIntReturn(WM_VSTSHELL_GETVERSION, 0, 0);
}

int VSTShellHost::GetVstPath(char* out, int size)
{
    char payload[kPathPayload] = {};
    const int r = SendPayloadIntReturn(WM_VSTSHELL_GETVSTPATH, payload, sizeof(payload), true);
    if (r == 0 || !out || size < 1)
        return 0;
    payload[sizeof(payload) - 1] = 0;
    std::strncpy(out, payload, std::size_t(size) - 1);
    out[size - 1] = 0;
    return 1;
}

// --- the plug-in face -------------------------------------------------------------------

std::intptr_t VSTShellHost::ShellDispatcher(vst2::AEffect* e, std::int32_t opcode, std::int32_t index,
                                            std::intptr_t value, void* ptr, float opt)
{
    VSTShellHost* s = ShellOf(e);
    return s ? s->Dispatcher(opcode, index, value, ptr, opt) : 0;
}

void VSTShellHost::ShellProcess(vst2::AEffect* e, float** in, float** out, std::int32_t frames)
{
    if (VSTShellHost* s = ShellOf(e))
        s->Process(in, out, frames, 0);
}

void VSTShellHost::ShellProcessReplacing(vst2::AEffect* e, float** in, float** out, std::int32_t frames)
{
    if (VSTShellHost* s = ShellOf(e))
        s->Process(in, out, frames, 1);
}

float VSTShellHost::ShellGetParameter(vst2::AEffect* e, std::int32_t index)
{
    VSTShellHost* s = ShellOf(e);
    return s ? s->GetParameter(index) : 0.0f;
}

void VSTShellHost::ShellSetParameter(vst2::AEffect* e, std::int32_t index, float value)
{
    if (VSTShellHost* s = ShellOf(e))
        s->SetParameter(index, value);
}

float VSTShellHost::GetParameter(int index)
{
    return SendMessageFloatReturn(WM_VSTSHELL_GETPARAMETER, static_cast<std::uint32_t>(index), 0);
}

void VSTShellHost::SetParameter(int index, float value)
{
    char payload[8];
    std::memcpy(payload, &index, 4);
    std::memcpy(payload + 4, &value, 4);
    SendPayloadIntReturn(WM_VSTSHELL_SETPARAMETER, payload, sizeof(payload), false);
}

std::intptr_t VSTShellHost::Dispatcher(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                       float opt)
{
    using namespace dispatch;
    std::intptr_t result = 0;
    if (opcode == vst2::effClose)
        mClosing = true; // the bridge ends after this answer
    if (ptr == nullptr && opcode == vst2::effIdle)
        result = SendMessageIntReturn(WM_VSTSHELL_IDLE, 0, 0);
    else if (ptr == nullptr && opcode == vst2::effEditIdle)
        SendMessageIntReturn(WM_VSTSHELL_EDITIDLE, 0, 0);
    else
    {
        std::vector<char> block(kHeaderSize, 0);
        const std::int32_t v32 = static_cast<std::int32_t>(value);
        std::memcpy(block.data() + kOpcode, &opcode, 4);
        std::memcpy(block.data() + kIndex, &index, 4);
        std::memcpy(block.data() + kValue, &v32, 4);
        std::memcpy(block.data() + kOpt, &opt, 4);
        const bool textAnswer = AnswersInText(opcode);
        bool send = true, readBack = textAnswer;
        switch (opcode)
        {
        case vst2::effEditGetRect:
            readBack = true;
            break;
        case vst2::effEditOpen:
        {
            // The engine's editor window (an X11 window id) that the bridge's window goes into.
            const auto window = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(ptr));
            std::memcpy(block.data() + kWindow, &window, 4);
            send = window != 0;
            break;
        }
        case vst2::effGetChunk:
        {
            if (!ptr)
            {
                send = false;
                break;
            }
            const std::int32_t n = SendMessageIntReturn(WM_VSTSHELL_GETCHUNKSIZE, 0, 0);
            if (n < 1 || n > kMaxPayload - static_cast<std::int32_t>(kHeaderSize))
            {
                if (mExited)
                {
                    // Gone: the project keeps the last state the plug-in gave.
                    std::lock_guard<std::recursive_mutex> g(mPipeLock);
                    *static_cast<void**>(ptr) = mChunk.empty() ? nullptr : mChunk.data();
                    return static_cast<std::intptr_t>(mChunk.size());
                }
                *static_cast<void**>(ptr) = nullptr;
                return 0;
            }
            block.resize(kHeaderSize + std::size_t(n), 0);
            std::memcpy(block.data() + kDataLength, &n, 4);
            readBack = true;
            break;
        }
        case vst2::effSetChunk:
        {
            const std::int32_t n = static_cast<std::int32_t>(value);
            if (!ptr || n < 0 || n > kMaxPayload - static_cast<std::int32_t>(kHeaderSize))
            {
                send = false;
                break;
            }
            block.resize(kHeaderSize + std::size_t(n), 0);
            std::memcpy(block.data() + kDataLength, &n, 4);
            std::memcpy(block.data() + kData, ptr, std::size_t(n));
            break;
        }
        case vst2::effProcessEvents:
        {
            const auto* events = static_cast<const vst2::VstEvents*>(ptr);
            const std::int32_t n = events ? std::clamp<std::int32_t>(events->numEvents, 0, kMaxEvents) : 0;
            if (n > 0)
            {
                block.resize(kHeaderSize + std::size_t(n) * kEventSize, 0);
                for (std::int32_t i = 0; i < n; ++i)
                    std::memcpy(block.data() + kData + std::size_t(i) * kEventSize, events->events[i], kEventSize);
            }
            std::memcpy(block.data() + kDataLength, &n, 4);
            break;
        }
        case vst2::effGetInputProperties:
        case vst2::effGetOutputProperties:
            readBack = true;
            break;
        case vst2::effCanDo:
            if (ptr)
                std::strncpy(block.data() + kText, static_cast<const char*>(ptr), kTextSize - 1);
            break;
        case vst2::effGetPlugCategory:
            break;
        default:
            if (ptr != nullptr && !textAnswer)
            {
                LogFmtA("VSTShell: opcode %i not handled properly.", opcode);
                send = false;
            }
            break;
        }
        if (send)
        {
            result = SendPayloadIntReturn(WM_VSTSHELL_DISPATCHER, block.data(), static_cast<int>(block.size()),
                                          readBack);
            if (textAnswer && ptr)
            {
                // At most 64 characters reach the caller's buffer.
                char text[kStringLimit + 1] = {};
                std::memcpy(text, block.data() + kText, kStringLimit);
                std::strcpy(static_cast<char*>(ptr), text);
            }
            switch (opcode)
            {
            case vst2::effEditGetRect:
                if (ptr)
                {
                    std::memcpy(&mEditorRect, block.data() + kRect, 8);
                    *static_cast<vst2::ERect**>(ptr) = result ? &mEditorRect : nullptr;
                }
                break;
            case vst2::effGetChunk:
            {
                std::lock_guard<std::recursive_mutex> g(mPipeLock);
                const std::int32_t n = static_cast<std::int32_t>(block.size() - kHeaderSize);
                if (result > 0 && !mExited)
                {
                    mChunk.assign(block.data() + kData, block.data() + kData + std::min<std::intptr_t>(result, n));
                    *static_cast<void**>(ptr) = mChunk.data();
                    result = static_cast<std::intptr_t>(mChunk.size());
                }
                else if (mExited && !mChunk.empty())
                {
                    *static_cast<void**>(ptr) = mChunk.data();
                    result = static_cast<std::intptr_t>(mChunk.size());
                }
                else
                {
                    *static_cast<void**>(ptr) = nullptr;
                    result = 0;
                }
                break;
            }
            case vst2::effGetInputProperties:
            case vst2::effGetOutputProperties:
                if (ptr)
                    std::memcpy(ptr, block.data() + kPins, kPinsSize);
                break;
            default:
                break;
            }
        }
    }
    if (opcode == vst2::effMainsChanged && value == 1 && !mExited)
        UpdateEffectValues();
    if (opcode == vst2::effClose)
    {
        mBridgeWindow = 0;
        mClosing = true;
        if (mDeleteOnClose)
        {
            RequestDeletion();
            return static_cast<std::int32_t>(result);
        }
    }
    return static_cast<std::intptr_t>(static_cast<std::int32_t>(result));
}

// --- audio (processing thread) ------------------------------------------------------------

void VSTShellHost::Process(float** in, float** out, int frames, int replacing)
{
    if (mExited || HasShellAppTerminated() || frames <= 0)
    {
        if (mExited)
            SendShellCrashedNotification();
        return; // the output buffers keep what they held
    }
    const int ins = mFace.numInputs, outs = mFace.numOutputs;
    const std::size_t size = AudioBlockSize(ins, outs, frames);
    if (size > std::size_t(kMaxPayload))
        return;
    if (mAudio->Size() < size)
    {
        shellipc::SharedView grown;
        if (!grown.Create(size, "vst2-audio"))
            return;
        *mAudio = std::move(grown);
        mAudioId = mNextMappingId++;
        mAudioAnnounced = false;
    }
    char* b = static_cast<char*>(mAudio->Data());
    std::memcpy(b, &frames, 4);
    char* p = b + 4;
    const std::size_t bytes = std::size_t(frames) * 4;
    for (int c = 0; c < ins; ++c, p += bytes)
    {
        if (in && in[c])
            std::memcpy(p, in[c], bytes);
        else
            std::memset(p, 0, bytes);
    }
    char* outStart = p;
    for (int c = 0; c < outs; ++c, p += bytes)
    {
        if (out && out[c])
            std::memcpy(p, out[c], bytes);
        else
            std::memset(p, 0, bytes);
    }
    std::int32_t reply = 0;
    const int fd = mAudioAnnounced ? -1 : mAudio->Descriptor();
    if (!SendPipeMessage(replacing ? WM_VSTSHELL_PROCESSREPLACING : WM_VSTSHELL_PROCESS, mAudioId,
                         static_cast<std::int32_t>(size), fd, true, &reply))
        return;
    mAudioAnnounced = true;
    if (reply == 0)
        return;
    p = outStart;
    for (int c = 0; c < outs; ++c, p += bytes)
        if (out && out[c])
            std::memcpy(out[c], p, bytes);
}

// --- the bridge's requests (worker thread) ---------------------------------------------------

void VSTShellHost::ThreadWorker()
{
    mWorkerId = std::this_thread::get_id();
    mWorkerRunning = true;
    mWorkerStarted = true;
    try
    {
        while (!mStopRequested)
        {
            Request r{};
            int fd = -1;
            const int got = shellipc::ReceiveWithDescriptor(mBridgeChannel, &r, sizeof(r), &fd, 200);
            if (got < 0)
            {
                if (!mClosing && !mStopRequested)
                    BridgeGone();
                break;
            }
            if (got == 0)
                continue;
            const std::int32_t answer = PipeProc(r.message, r.wparam, r.lparam, fd);
            if (r.wantReply && !shellipc::WriteAll(mBridgeChannel, &answer, 4, 30000))
            {
                if (!mClosing && !mStopRequested)
                    BridgeGone();
                break;
            }
        }
    }
    catch (const std::exception& e)
    {
        LogFmtA("*** ShellHostThread() Fatal Exception {%s} caught.", e.what());
    }
    catch (...)
    {
        Log("*** ShellHostThread() Fatal Exception caught.");
    }
    mBridgeWindow = 0;
    LogFmtA("VSTShell Thread 0x%x Exiting.", static_cast<unsigned>(mBridgePid));
    mWorkerRunning = false;
    if (mDeleteOnWorkerExit)
        delete this;
}

std::int32_t VSTShellHost::PipeProc(std::uint32_t message, std::uint32_t wparam, std::int32_t lparam, int fd)
{
    switch (message)
    {
    case WM_VSTSHELL_DEBUGSTRING:
    {
        shellipc::SharedView view;
        if (fd >= 0 && (lparam <= 0 || lparam > 65536))
            ::close(fd); // a text of a size we do not read
        else if (fd >= 0 && view.Adopt(fd, std::size_t(lparam)))
        {
            const char* text = static_cast<const char*>(view.Data());
            LogFmtA("Debug Statement: %.*s", static_cast<int>(strnlen(text, std::size_t(lparam))), text);
        }
        return kDebugStringAnswer;
    }
    case WM_VSTSHELL_SETWINDOW:
        if (fd >= 0)
            ::close(fd);
        // The announcement must come from the process we started.
        if (static_cast<pid_t>(wparam) == mBridgePid)
            mBridgeWindow = mBridgePid;
        else
            LogFmtA("VSTShellHost: announcement from process %u refused.", wparam);
        return 0;
    case WM_VSTSHELL_AUDIOMASTER:
        return HostCallbackRequest(fd, lparam);
    default:
        if (fd >= 0)
            ::close(fd);
        return 0;
    }
}

std::int32_t VSTShellHost::HostCallbackRequest(int fd, std::int32_t size)
{
    const CallbackLayout& L = mIs32Bit ? kCallback32 : kCallback64;
    shellipc::SharedView view;
    if (fd < 0)
        return 0;
    if (size < static_cast<std::int32_t>(L.baseSize) || size > kMaxPayload)
    {
        ::close(fd);
        return 0;
    }
    if (!view.Adopt(fd, std::size_t(size)))
        return 0;
    char* b = static_cast<char*>(view.Data());
    std::int32_t opcode, index, value;
    float opt;
    std::uint64_t ptr = 0;
    std::memcpy(&opcode, b, 4);
    std::memcpy(&index, b + 4, 4);
    std::memcpy(&value, b + 8, 4);
    std::memcpy(&ptr, b + L.ptr, L.ptrSize);
    std::memcpy(&opt, b + L.opt, 4);
    vst2::HostCallback cb = mCallback;
    if (!cb)
        return 0;
    switch (opcode)
    {
    case vst2::audioMasterAutomate:
    case vst2::audioMasterNeedIdle:
    case vst2::audioMasterUpdateDisplay:
    {
        {
            std::lock_guard<std::mutex> g(mCommandLock);
            mCommands.push_back({opcode, index, value, opt});
        }
        if (CPCMMixer* mixer = GetCurrentMixer())
            if (FXCallbackClass* fx = mixer->GetFXCallback())
                fx->ShellNotice(mEffectID);
        return 1;
    }
    case vst2::audioMasterGetTime:
    {
        const auto* info = reinterpret_cast<const vst2::VstTimeInfo*>(cb(&mFace, opcode, index, value, nullptr, opt));
        if (info)
            std::memcpy(b + L.timeInfo, info, sizeof(vst2::VstTimeInfo));
        return 0;
    }
    case vst2::audioMasterProcessEvents:
    {
        std::int32_t count = 0;
        std::memcpy(&count, b + L.eventCount, 4);
        if (count < 0 || count > kMaxEvents || L.events + std::size_t(count) * 32 > std::size_t(size))
            return 0;
        std::vector<char> list(sizeof(vst2::VstEvents) + sizeof(void*) * std::size_t(count), 0);
        auto* events = reinterpret_cast<vst2::VstEvents*>(list.data());
        events->numEvents = count;
        for (std::int32_t i = 0; i < count; ++i)
            events->events[i] = reinterpret_cast<vst2::VstEvent*>(b + L.events + std::size_t(i) * 32);
        return static_cast<std::int32_t>(cb(&mFace, opcode, index, value, events, opt));
    }
    case vst2::audioMasterGetOutputLatency:
        return static_cast<std::int32_t>(cb(&mFace, opcode, index, value, nullptr, opt));
    case vst2::audioMasterGetVendorString:
    case vst2::audioMasterGetProductString:
    case vst2::audioMasterCanDo:
    {
        char* text = b + L.text;
        text[kCallbackTextSize - 1] = 0;
        const auto r = static_cast<std::int32_t>(cb(&mFace, opcode, index, value, text, opt));
        text[kCallbackTextSize - 1] = 0;
        return opcode == vst2::audioMasterCanDo ? r : 0;
    }
    default:
        if (ptr != 0)
            return 0;
        return static_cast<std::int32_t>(cb(&mFace, opcode, index, value, nullptr, opt));
    }
}

void VSTShellHost::ProcessStackCommands()
{
    for (;;)
    {
        Command c;
        {
            std::lock_guard<std::mutex> g(mCommandLock);
            if (mCommands.empty())
                return;
            c = mCommands.front();
            mCommands.pop_front();
        }
        if (mCallback)
            mCallback(&mFace, c.opcode, c.index, c.value, nullptr, c.opt);
    }
}
