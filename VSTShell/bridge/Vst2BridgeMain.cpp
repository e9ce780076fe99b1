// The VST 2 bridge: runs one VST 2 plug-in in a process of its own for the
// engine. Requests come on the inherited engine channel, the plug-in's host
// callbacks go back on the bridge channel; payloads travel in shared memory.
#include "BridgeEditorWindow.h"
#include "ShellChannel.h"
#include "Vst2BridgeProtocol.h"
#include "tonehub/plugins/VstAbi.h"

#include <platform/registry.h>

#include <atomic>
#include <cfenv>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xmmintrin.h>

using namespace vst2bridge;

namespace
{
struct BridgeState
{
    CommandLine args;
    FILE* log = nullptr;
    std::mutex logLock;
    std::mutex outputLock; // one request and its answer on the bridge channel at a time
    std::atomic<bool> running{true};
    std::atomic<bool> threadEnded{false};
    std::atomic<bool> quit{false};

    void* library = nullptr;
    char pluginPath[kMaxPluginPath] = {};
    vst2::AEffect* effect = nullptr;
    char* chunkPointer = nullptr;
    std::vector<std::unique_ptr<unsigned char[]>> events;
    std::vector<char> eventList;

    shellipc::SharedView audio;
    std::uint32_t audioId = 0;
    std::vector<float*> inputPointers, outputPointers;
    vst2::VstTimeInfo hostTimeInfo{};
    std::uint32_t nextMappingId = 1;
};

BridgeState gState;

void WriteLogLine(const char* fmt, ...)
{
    if (!gState.log)
        return;
    char text[2048];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof(text), fmt, ap);
    va_end(ap);
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    std::lock_guard<std::mutex> g(gState.logLock);
    std::fprintf(gState.log, "%02d:%02d:%02d [%3d mils] : %s\r\n", tm.tm_hour, tm.tm_min, tm.tm_sec, ms, text);
    std::fflush(gState.log);
}

void OpenLog()
{
    const CommandLine& a = gState.args;
    if (!a.LoggingOn() || a.logName.find('/') != std::string::npos || a.logName[0] == '.')
        return;
    std::string folder = a.logFolder;
    if (folder.back() != '/')
        folder += '/';
    ::mkdir(folder.c_str(), 0700);
    gState.log = std::fopen(a.LogFilePath().c_str(), "w");
    WriteLogLine("Starting Log File");
}

// A request to the engine on the bridge channel, with an optional payload.
bool SendPipeMessage(std::uint32_t message, std::uint32_t wparam, std::int32_t lparam, int payloadFd,
                     std::int32_t& answer)
{
    WriteLogLine("SendPipeMessage uMsg=%u wParam=%u, lParam=%d, bWantReturn=1", message, wparam, lparam);
    std::lock_guard<std::mutex> g(gState.outputLock);
    Request r{message, wparam, lparam, 1, {0, 0, 0}};
    if (!shellipc::SendWithDescriptor(kBridgeRequestChannel, &r, sizeof(r), payloadFd, 30000))
    {
        WriteLogLine("Failed to write pipe file!");
        return false;
    }
    const auto got = shellipc::ReadExact(kBridgeRequestChannel, &answer, 4, 30000, nullptr, 0);
    if (got.bytes != 4)
    {
        WriteLogLine("Failed to read pipe file!");
        return false;
    }
    WriteLogLine("SendPipeMessage- exit");
    return true;
}

// --- host callback -----------------------------------------------------------------------

std::intptr_t Forward(std::vector<char>& record, bool readBack)
{
    shellipc::SharedView view;
    if (!view.Create(record.size(), "vst2-callback"))
        return 0;
    std::memcpy(view.Data(), record.data(), record.size());
    std::int32_t answer = 0;
    if (!SendPipeMessage(WM_VSTSHELL_AUDIOMASTER, gState.nextMappingId++, static_cast<std::int32_t>(record.size()),
                         view.Descriptor(), answer))
        return 0;
    if (readBack)
        std::memcpy(record.data(), view.Data(), record.size());
    return answer;
}

std::intptr_t HostCallback(vst2::AEffect*, std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                           float opt)
{
    // The record carries the plug-in's pointer at this program's own width.
    const CallbackLayout& L = sizeof(void*) == 8 ? kCallback64 : kCallback32;
    if (opcode == vst2::audioMasterVersion)
        return 2300;
    std::size_t size = L.baseSize;
    const vst2::VstEvents* events = nullptr;
    if (opcode == vst2::audioMasterProcessEvents && ptr)
    {
        events = static_cast<const vst2::VstEvents*>(ptr);
        const int n = std::max(0, std::min<int>(events->numEvents, kMaxEvents));
        size += std::size_t(n) * 32;
    }
    std::vector<char> record(size, 0);
    const std::int32_t v32 = static_cast<std::int32_t>(value);
    std::memcpy(record.data(), &opcode, 4);
    std::memcpy(record.data() + 4, &index, 4);
    std::memcpy(record.data() + 8, &v32, 4);
    const std::uint64_t p = opcode == vst2::audioMasterAutomate ? 0 : reinterpret_cast<std::uintptr_t>(ptr);
    std::memcpy(record.data() + L.ptr, &p, L.ptrSize); // little-endian: the low bytes
    std::memcpy(record.data() + L.opt, &opt, 4);
    switch (opcode)
    {
    case vst2::audioMasterSizeWindow:
        bridge::ResizeEditorWindow(index, static_cast<int>(value));
        return Forward(record, false);
    case vst2::audioMasterGetTime:
    {
        Forward(record, true);
        std::memcpy(&gState.hostTimeInfo, record.data() + L.timeInfo, sizeof(vst2::VstTimeInfo));
        return reinterpret_cast<std::intptr_t>(&gState.hostTimeInfo);
    }
    case vst2::audioMasterProcessEvents:
    {
        if (events)
        {
            const std::int32_t n = static_cast<std::int32_t>((size - L.baseSize) / 32);
            std::memcpy(record.data() + L.eventCount, &n, 4);
            for (std::int32_t i = 0; i < n; ++i)
                std::memcpy(record.data() + L.events + std::size_t(i) * 32, events->events[i], 32);
        }
        return Forward(record, false);
    }
    case vst2::audioMasterGetVendorString:
    case vst2::audioMasterGetProductString:
    {
        Forward(record, true);
        if (ptr)
        {
            char text[kStringLimit + 1] = {};
            std::memcpy(text, record.data() + L.text, kStringLimit);
            std::strcpy(static_cast<char*>(ptr), text);
        }
        return 1;
    }
    case vst2::audioMasterCanDo:
        if (ptr)
            std::strncpy(record.data() + L.text, static_cast<const char*>(ptr), kStringLimit - 1);
        return Forward(record, false);
    default:
        return Forward(record, false);
    }
}

// --- requests ---------------------------------------------------------------------------

// Maps a payload the engine sent when its size lies within [least, most]; the
// descriptor is always taken over (closed when it is not used).
bool MapPayload(int fd, std::int32_t size, std::size_t least, std::size_t most, shellipc::SharedView& view)
{
    if (fd < 0)
        return false;
    if (size < 0 || std::size_t(size) < least || std::size_t(size) > most)
    {
        ::close(fd);
        return false;
    }
    return view.Adopt(fd, std::size_t(size));
}

std::int32_t LoadPlugin(int fd, std::int32_t size)
{
    shellipc::SharedView view;
    if (!MapPayload(fd, size, 1, kMaxPluginPath, view))
        return 0;
    const char* path = static_cast<const char*>(view.Data());
    const std::size_t len = strnlen(path, std::size_t(size));
    if (len == 0 || len >= kMaxPluginPath || len >= std::size_t(size))
        return 0;
    std::memcpy(gState.pluginPath, path, len);
    gState.pluginPath[len] = 0;
    std::fesetenv(FE_DFL_ENV);
    gState.library = ::dlopen(gState.pluginPath, RTLD_NOW | RTLD_LOCAL);
    if (!gState.library)
    {
        WriteLogLine("Could not load %s: %s", gState.pluginPath, ::dlerror());
        return 0;
    }
    vst2::EntryProc entry = nullptr;
    for (const char* name : {"VSTPluginMain", "VstPluginMain()", "VstPluginMain", "main"})
        if (!entry)
            entry = reinterpret_cast<vst2::EntryProc>(::dlsym(gState.library, name));
    if (entry)
    {
        try
        {
            gState.effect = entry(&HostCallback);
        }
        catch (...)
        {
            WriteLogLine("Exception in the plug-in's entry point.");
        }
    }
    if (gState.effect && gState.effect->magic == vst2::kEffectMagic)
        return 1;
    gState.effect = nullptr;
    ::dlclose(gState.library);
    gState.library = nullptr;
    return 0;
}

std::int32_t Dispatch(int fd, std::int32_t size)
{
    using namespace dispatch;
    shellipc::SharedView view;
    if (!MapPayload(fd, size, kHeaderSize, kMaxPayload, view) || !gState.effect)
        return 0;
    char* b = static_cast<char*>(view.Data());
    std::int32_t opcode, index, value, n;
    float opt;
    std::memcpy(&opcode, b + kOpcode, 4);
    std::memcpy(&index, b + kIndex, 4);
    std::memcpy(&value, b + kValue, 4);
    std::memcpy(&opt, b + kOpt, 4);
    std::memcpy(&n, b + kDataLength, 4);
    vst2::AEffect* e = gState.effect;
    void* ptr = nullptr;
    switch (opcode)
    {
    case vst2::effGetProgramName:
    case vst2::effGetParamLabel:
    case vst2::effGetParamDisplay:
    case vst2::effGetParamName:
    case vst2::effGetProgramNameIndexed:
    case vst2::effGetPlugCategory:
    case vst2::effGetEffectName:
    case vst2::effGetVendorString:
    case vst2::effGetProductString:
    case vst2::effCanDo:
    case vst2::effShellGetNextPlugin:
        b[kText + kTextSize - 1] = 0;
        ptr = b + kText;
        break;
    case vst2::effEditGetRect:
    {
        vst2::ERect* rect = nullptr;
        const std::intptr_t r = e->dispatcher(e, opcode, index, value, &rect, opt);
        if (rect)
            std::memcpy(b + kRect, rect, 8);
        return static_cast<std::int32_t>(r);
    }
    case vst2::effEditOpen:
    {
        std::uint32_t engineWindow = 0;
        std::memcpy(&engineWindow, b + kWindow, 4);
        return static_cast<std::int32_t>(bridge::OpenEditorWindow(e, index, value, opt, engineWindow));
    }
    case vst2::effEditClose:
    {
        const std::intptr_t r = e->dispatcher(e, opcode, index, value, nullptr, opt);
        bridge::CloseEditorWindow();
        return static_cast<std::int32_t>(r);
    }
    case vst2::effGetChunk:
        if (n < 0 || std::size_t(n) > std::size_t(size) - kData)
            return 0;
        if (gState.chunkPointer && n > 0)
            std::memcpy(b + kData, gState.chunkPointer, std::size_t(n));
        return n;
    case vst2::effSetChunk:
        if (n < 0 || std::size_t(n) > std::size_t(size) - kData)
            return 0;
        ptr = b + kData;
        value = n;
        break;
    case vst2::effProcessEvents:
    {
        if (n < 0 || n > kMaxEvents || std::size_t(n) * kEventSize > std::size_t(size) - kData)
            return 0;
        gState.events.clear();
        gState.eventList.assign(sizeof(vst2::VstEvents) + sizeof(void*) * std::size_t(n), 0);
        auto* list = reinterpret_cast<vst2::VstEvents*>(gState.eventList.data());
        list->numEvents = n;
        for (std::int32_t i = 0; i < n; ++i)
        {
            gState.events.emplace_back(new unsigned char[kEventSize]);
            std::memcpy(gState.events.back().get(), b + kData + std::size_t(i) * kEventSize, kEventSize);
            list->events[i] = reinterpret_cast<vst2::VstEvent*>(gState.events.back().get());
        }
        ptr = list;
        break;
    }
    case vst2::effGetInputProperties:
    case vst2::effGetOutputProperties:
        ptr = b + kPins;
        break;
    default:
        ptr = nullptr;
        break;
    }
    const std::intptr_t r = e->dispatcher(e, opcode, index, value, ptr, opt);
    if (opcode == vst2::effClose)
    {
        gState.effect = nullptr;
        gState.quit = true;
    }
    return static_cast<std::int32_t>(r);
}

std::int32_t ProcessAudio(std::uint32_t id, int fd, std::int32_t size, bool replacing)
{
    if (!gState.effect)
    {
        if (fd >= 0)
            ::close(fd);
        return 0;
    }
    if (fd >= 0)
    {
        gState.audio.Reset();
        gState.audioId = 0;
        if (!MapPayload(fd, size, 4, kMaxPayload, gState.audio))
            return 0;
        gState.audioId = id;
    }
    else if (id != gState.audioId || !gState.audio.Valid() || std::size_t(size) > gState.audio.Size())
        return 0;
    char* b = static_cast<char*>(gState.audio.Data());
    std::int32_t frames;
    std::memcpy(&frames, b, 4);
    vst2::AEffect* e = gState.effect;
    const int ins = std::max(0, std::min(e->numInputs, kMaxChannels));
    const int outs = std::max(0, std::min(e->numOutputs, kMaxChannels));
    if (frames < 0 || AudioBlockSize(ins, outs, frames) > std::size_t(size))
        return 0;
    gState.inputPointers.resize(std::size_t(ins));
    gState.outputPointers.resize(std::size_t(outs));
    float* p = reinterpret_cast<float*>(b + 4);
    for (int c = 0; c < ins; ++c, p += frames)
        gState.inputPointers[std::size_t(c)] = p;
    for (int c = 0; c < outs; ++c, p += frames)
        gState.outputPointers[std::size_t(c)] = p;
    if (replacing && e->processReplacing)
        e->processReplacing(e, gState.inputPointers.data(), gState.outputPointers.data(), frames);
    else if (!replacing && e->process)
        e->process(e, gState.inputPointers.data(), gState.outputPointers.data(), frames);
    return 1;
}

std::int32_t FieldAnswer(std::uint32_t message)
{
    const vst2::AEffect* e = gState.effect;
    if (!e)
        return 0;
    switch (message)
    {
    case WM_VSTSHELL_GETMAGIC: return e->magic;
    case WM_VSTSHELL_GETNUMPROGRAMS: return e->numPrograms;
    case WM_VSTSHELL_GETNUMPARAMS: return e->numParams;
    case WM_VSTSHELL_GETNUMINPUTS: return e->numInputs;
    case WM_VSTSHELL_GETNUMOUTPUTS: return e->numOutputs;
    case WM_VSTSHELL_GETFLAGS: return e->flags;
    case WM_VSTSHELL_GETINITIALDELAY: return e->initialDelay;
    case WM_VSTSHELL_GETREALQUALITIES: return e->realQualities;
    case WM_VSTSHELL_GETOFFQUALITIES: return e->offQualities;
    case WM_VSTSHELL_GETIORATIO:
    {
        std::int32_t bits;
        std::memcpy(&bits, &e->ioRatio, 4);
        return bits;
    }
    case WM_VSTSHELL_GETUNIQUEID: return e->uniqueID;
    case WM_VSTSHELL_GETVERSION: return e->version;
    default: return 0;
    }
}

std::int32_t VstPath(int fd, std::int32_t size)
{
    shellipc::SharedView view;
    if (!MapPayload(fd, size, kPathPayload, kMaxPayload, view))
        return 0;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\VST", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    char value[kPathPayload] = {};
    DWORD type = 0, bytes = sizeof(value) - 1;
    const LONG r = RegQueryValueExA(key, "VSTPluginsPath", nullptr, &type,
                                    reinterpret_cast<LPBYTE>(value), &bytes);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS)
        return 0;
    const std::size_t len = strnlen(value, sizeof(value) - 1);
    std::memcpy(view.Data(), value, len + 1);
    return static_cast<std::int32_t>(len);
}

std::int32_t HandleRequest(const Request& r, int fd)
{
    switch (r.message)
    {
    case WM_VSTSHELL_EXITNOW:
        WriteLogLine("WM_VSTSHELL_EXITNOW");
        gState.running = false;
        gState.quit = true;
        break;
    case WM_VSTSHELL_OPENPLUGIN: return LoadPlugin(fd, r.lparam);
    case WM_VSTSHELL_DISPATCHER: return Dispatch(fd, r.lparam);
    case WM_VSTSHELL_PROCESSREPLACING: return ProcessAudio(r.wparam, fd, r.lparam, true);
    case WM_VSTSHELL_PROCESS: return ProcessAudio(r.wparam, fd, r.lparam, false);
    case WM_VSTSHELL_SETPARAMETER:
    {
        shellipc::SharedView view;
        if (MapPayload(fd, r.lparam, 8, kMaxPayload, view) && gState.effect)
        {
            std::int32_t index;
            float value;
            std::memcpy(&index, view.Data(), 4);
            std::memcpy(&value, static_cast<char*>(view.Data()) + 4, 4);
            gState.effect->setParameter(gState.effect, index, value);
        }
        return 1;
    }
    case WM_VSTSHELL_GETPARAMETER:
    {
        if (!gState.effect)
            return 0;
        const float v = gState.effect->getParameter(gState.effect, static_cast<std::int32_t>(r.wparam));
        std::int32_t bits;
        std::memcpy(&bits, &v, 4);
        return bits;
    }
    case WM_VSTSHELL_GETCHUNKSIZE:
    {
        if (!gState.effect)
            return 0;
        void* chunk = nullptr;
        const auto n = gState.effect->dispatcher(gState.effect, vst2::effGetChunk, 0, 0, &chunk, 0.0f);
        gState.chunkPointer = static_cast<char*>(chunk);
        return chunk ? static_cast<std::int32_t>(n) : 0;
    }
    case WM_VSTSHELL_GETVSTPATH: return VstPath(fd, r.lparam);
    case WM_VSTSHELL_IDLE:
        return gState.effect ? static_cast<std::int32_t>(
                                   gState.effect->dispatcher(gState.effect, vst2::effIdle, 0, 0, nullptr, 0.0f))
                             : 0;
    case WM_VSTSHELL_EDITIDLE:
        if (gState.effect)
            gState.effect->dispatcher(gState.effect, vst2::effEditIdle, 0, 0, nullptr, 0.0f);
        return 0;
    default:
        if (r.message >= WM_VSTSHELL_GETMAGIC && r.message <= WM_VSTSHELL_GETVERSION)
            return FieldAnswer(r.message);
        break;
    }
    if (fd >= 0)
        ::close(fd);
    return 0;
}

void ShellThread()
{
    WriteLogLine("VSTShellThread 1");
    while (gState.running)
    {
        Request r{};
        int fd = -1;
        const int got = shellipc::ReceiveWithDescriptor(kEngineRequestChannel, &r, sizeof(r), &fd, 200);
        if (got < 0)
            break;
        if (got == 0)
            continue;
        _mm_setcsr(_mm_getcsr() | 0x8040); // flush denormals
        std::int32_t answer = 0;
        try
        {
            answer = HandleRequest(r, fd);
        }
        catch (...)
        {
            WriteLogLine("Exception while handling message %u.", r.message);
        }
        if (r.wantReply && !shellipc::WriteAll(kEngineRequestChannel, &answer, 4, 30000))
            break;
        if (gState.quit)
            break;
    }
    gState.threadEnded = true;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 4)
    {
        std::fprintf(stderr, "This application is designed for internal use by Palaveen only.\n");
        return 2;
    }
    if (!CommandLine::Parse(args, gState.args) || gState.args.shellId == 0)
    {
        std::fprintf(stderr, "%llu is not a valid Shell ID.\n", gState.args.shellId);
        return 2;
    }
    const pid_t engine = static_cast<pid_t>(gState.args.enginePid);
    if (!shellipc::IsProcessAlive(engine))
    {
        std::fprintf(stderr, "%lld is not a valid Palaveen process ID.\n", gState.args.enginePid);
        return 2;
    }
    // The channels must be sockets made by the engine that started us.
    if (!shellipc::VerifyParentChannel(kEngineRequestChannel, engine) ||
        !shellipc::VerifyParentChannel(kBridgeRequestChannel, engine))
    {
        std::fprintf(stderr, "Could not open the channels of process %lld.\n", gState.args.enginePid);
        return 3;
    }
    OpenLog();
    std::int32_t answer = 0;
    if (!SendPipeMessage(WM_VSTSHELL_SETWINDOW, static_cast<std::uint32_t>(::getpid()), 0, -1, answer))
        return 4;
    std::thread worker(ShellThread);
    // Watch the engine once a second; the channel closing ends the thread at once.
    while (!gState.threadEnded)
    {
        for (int i = 0; i < 10 && !gState.threadEnded; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (::getppid() != engine || !shellipc::IsProcessAlive(engine))
        {
            WriteLogLine("The engine process has ended.");
            std::fflush(nullptr);
            ::_exit(0);
        }
    }
    worker.join();
    WriteLogLine("A");
    gState.audio.Reset();
    if (gState.library && !gState.effect)
        ::dlclose(gState.library);
    WriteLogLine("F");
    if (gState.log)
        std::fclose(gState.log);
    // Plug-ins may leave threads behind: end without running their destructors.
    ::_exit(0);
}
