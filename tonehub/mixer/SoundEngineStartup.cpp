// The engine's process-wide life: start-up, the mixing thread, the engine
// lock, shut-down (also at library unload) and the crash-module globals.
#include "tonehub/mixer/SoundEngine.h"

#include "fileutil/Log.h"
#include "platform/folders.h"
#include "platform/win32/winuser.h"
#include "platform/winsync.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/mixer/CClipAudioBuffer.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CrashHandler.h"
#include "tonehub/mixer/EngineGlobals.h"
#include "tonehub/mixer/ElastiquePool.h"
#include "tonehub/mixer/EngineStringFile.h"
#include "tonehub/sounds/CSoundLoaded.h"
#include "tonehub/sounds/ConverterAvailability.h"
#include "tonehub/sounds/EngineTempFolder.h"
#include "tonehub/sounds/SoundMixerLinks.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace
{
std::atomic<HINSTANCE> gModule{nullptr};
std::atomic<bool> gHighPriority{false};
std::atomic<bool> gHasSSE{false};
std::atomic<int> gRun{1};
std::atomic<CPCMMixer*> gCurrentMixer{nullptr};
std::string gEffectsStringFile;

// The mixing thread; `gThreadEnded` stands for its exit status.
std::thread gMixThread;
std::atomic<bool> gThreadEnded{true};

// The wake event; while it exists the engine lock is live.
std::atomic<HANDLE> gWakeEvent{nullptr};
std::recursive_mutex gEngineLock;
// Real acquisitions of the engine lock by this thread, so that an Unlock
// without a matching live Lock (start-up or shut-down in between) is harmless.
thread_local int tEngineLockDepth = 0;

std::mutex gCrashLock;
char gCrashModule[MAX_PATH] = {};
char gCrashModulePath[MAX_PATH] = {};
std::atomic<bool> gCrashDumpWritten{false};

void copyCut(char* to, const char* from)
{
    std::lock_guard<std::mutex> guard(gCrashLock);
    if (from == nullptr)
        from = "";
    std::strncpy(to, from, MAX_PATH - 1);
    to[MAX_PATH - 1] = 0;
}

void copyOut(char* out, std::size_t size, const char* from)
{
    if (out == nullptr || size == 0)
        return;
    std::lock_guard<std::mutex> guard(gCrashLock);
    std::strncpy(out, from, size - 1);
    out[size - 1] = 0;
}

void enterEngineLock()
{
    if (gWakeEvent.load(std::memory_order_acquire) == nullptr)
        return;
    gEngineLock.lock();
    ++tEngineLockDepth;
}

void leaveEngineLock()
{
    if (tEngineLockDepth == 0)
        return;
    --tEngineLockDepth;
    gEngineLock.unlock();
}

int mixRoutine()
{
    InstallEngineSETranslator();
    MakeThreadMultimediaPriority(false);
    DWORD wait = 20;
    bool reported = false;
    while (gRun.load(std::memory_order_acquire) != 0)
    {
        if (wait != 0)
            WaitForSingleObject(gWakeEvent.load(), wait);
        enterEngineLock();
        wait = 20;
        if (CPCMMixer* mixer = GetCurrentMixer())
        {
            try
            {
                wait = static_cast<DWORD>(mixer->MixThreadCycle());
            }
            catch (...)
            {
                // The first is logged and reported; the thread goes on.
                if (!reported)
                    ReportEngineThreadException("MixRoutine");
                else
                    Log("*** MixRoutine() Fatal Exception caught.");
                reported = true;
            }
        }
        leaveEngineLock();
    }
    Log("MixRoutine exiting.");
    gThreadEnded.store(true, std::memory_order_release);
    return 1;
}

int createMixThread()
{
    InstallEngineSETranslator();
    try
    {
        // The system timer needs no raising here: waits are honoured to the millisecond.
        HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        if (event == nullptr)
            return 0;
        gWakeEvent.store(event, std::memory_order_release);
        gThreadEnded.store(false);
        gMixThread = std::thread(mixRoutine);
        return 1;
    }
    catch (...)
    {
        ReportEngineThreadException("CreateMixThread");
    }
    // A thread that could not be started leaves the engine without its mixer thread.
    gThreadEnded.store(true);
    if (HANDLE event = gWakeEvent.exchange(nullptr))
        CloseHandle(event);
    return 0;
}

void stopMixThread()
{
    gRun.store(0, std::memory_order_release);
    if (HANDLE event = gWakeEvent.load())
        SetEvent(event);
    while (!gThreadEnded.load(std::memory_order_acquire))
        Sleep(10);
    if (gMixThread.joinable())
        gMixThread.join();
    if (HANDLE event = gWakeEvent.exchange(nullptr))
        CloseHandle(event);
}

bool detectSSE()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse") != 0;
#else
    return false;
#endif
}

// The shut-down steps after the registry check.
void shutDownEngine()
{
    stopMixThread();
    DestroySoundRegistry();
    EffectsFactory::DestroyInstance();
    if (ElastiquePool* pool = CClipAudioBuffer::mCopulaPool)
    {
        // Instances still lent to clip buffers would be returned to a freed pool.
        if (pool->NumInUse() == 0)
        {
            CClipAudioBuffer::mCopulaPool = nullptr;
            delete pool;
        }
        else
        {
            LogFmtA("SoundEngineShutdown: %i time-stretch instances still in use; pool kept.", pool->NumInUse());
        }
    }
}

int engineStartedLink()
{
    return IsSoundEngineRunning() ? 1 : 0;
}

int windowsMediaLink()
{
    return WMADecoderAvailable();
}

// Runs the shut-down when the library is unloaded without SoundEngineShutdown.
struct EngineUnload
{
    ~EngineUnload()
    {
        if (gModule.load() != nullptr && (GetSoundRegistry() != nullptr || IsSoundEngineRunning()))
            shutDownEngine();
    }
} gEngineUnload;
} // namespace

// --- Current mixer and engine lock ------------------------------------------------------------

CPCMMixer* GetCurrentMixer()
{
    return gCurrentMixer.load(std::memory_order_acquire);
}

void SetCurrentMixer(CPCMMixer* mixer)
{
    enterEngineLock();
    gCurrentMixer.store(mixer, std::memory_order_release);
    leaveEngineLock();
}

void CPCMMixer::Lock()
{
    enterEngineLock();
}

void CPCMMixer::Unlock()
{
    leaveEngineLock();
}

// --- The mixing thread's work, under the engine lock ----------------------------------------------

int CPCMMixer::MixThreadCycle()
{
    int wait = 20;
    if (Playing() != 0)
    {
        Idle();
        PreMix();
    }
    const bool mme = mDriverType != kMixerDriverASIO && mDriverType != kMixerDriverWaveRT;
    if (!mme && IsRenderingToFile() == 0)
        return wait;
    if (Recording() == 0 && Armed() != 0)
        ContinueRecording();
    if (Playing() != 0)
    {
        if (Recording() != 0 || Armed() != 0)
            ContinueRecording();
        if (IsRenderingToFile() != 0)
        {
            MixRequest request{};
            request.device = -1;
            Mix(&request, false);
            wait = 0;
        }
        else
        {
            MixWaveBuffers();
            wait = 1;
        }
    }
    else if (Recording() != 0)
    {
        ContinueRecording();
        wait = 1;
    }
    else if (Primed() != 0)
    {
        wait = 1;
    }
    else if (IsOpen() != 0)
    {
        MixWaveBuffers();
        wait = 1;
    }
    return wait;
}

void CPCMMixer::SignalMixingThread()
{
    SignalEngineWakeEvent();
}

bool CPCMMixer::MixingThreadRuns()
{
    return IsSoundEngineRunning();
}

// --- Start-up and shut-down ---------------------------------------------------------------------

int SoundEngineStartup(HINSTANCE module, bool highPriorityThreads, const char* engineStringFile,
                       const char* effectsStringFile)
{
    // Started once per process: the run flag is never set back. A sound
    // registry made by someone else is not a started engine: the mixing
    // thread and the links are still to come.
    if (gRun.load() == 0)
    {
        Log("SoundEngineStartup: the engine has been shut down.");
        return 0;
    }
    if (IsSoundEngineRunning())
    {
        Log("SoundEngineStartup: the engine has already been started.");
        return 1;
    }
    gModule.store(module != nullptr ? module : reinterpret_cast<HINSTANCE>(&gModule));
    SetWaveCDBlockAlign(0);
    SetSilenceThreshold(0);
    SetPartialSongThreshold(12);
    gHighPriority.store(highPriorityThreads);
    CreateSoundRegistry();
    if (createMixThread() == 0)
    {
        Log("Cannot Create necessary thread!");
        if (EngineCanShowWindows())
            MessageBoxA(nullptr, "Cannot Create necessary thread!", "Sound Engine", MB_OK | MB_ICONSTOP);
        return 0;
    }
    ResetConverterAvailability();
    SetTempSndPath(nullptr);
    if (engineStringFile != nullptr && engineStringFile[0] != 0)
        SetEngineStringFilePath(engineStringFile);
    else
    {
        const std::string folder = pv::ExecutableFolder();
        SetEngineStringFilePath(folder.empty() ? "" : (folder + "/tonehub-strings.ini").c_str());
    }
    gEffectsStringFile = effectsStringFile != nullptr ? effectsStringFile : "";
    LoadSoundFormatLabels();
    gHasSSE.store(detectSSE());

    SoundMixerLinks links = GetSoundMixerLinks();
    links.engineStarted = &engineStartedLink;
    links.windowsMediaAvailable = &windowsMediaLink;
    CPCMMixer::InstallSoundLinks(links);
    SetSoundMixerLinks(links);
    return 1;
}

void SoundEngineShutdown()
{
    if (GetSoundRegistry() == nullptr && !IsSoundEngineRunning())
        return;
    shutDownEngine();
}

bool IsSoundEngineRunning()
{
    return gWakeEvent.load(std::memory_order_acquire) != nullptr;
}

HINSTANCE GetSoundEngineModule()
{
    return gModule.load();
}

bool SoundEngineHasSSE()
{
    return gHasSSE.load();
}

bool SoundEngineWantsHighPriorityThreads()
{
    return gHighPriority.load();
}

const char* GetEffectsStringFilePath()
{
    return gEffectsStringFile.c_str();
}

void SignalEngineWakeEvent()
{
    if (HANDLE event = gWakeEvent.load(std::memory_order_acquire))
        SetEvent(event);
}

void MakeThreadMultimediaPriority(bool force)
{
    if (!force && !gHighPriority.load())
        return;
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO) + 10;
    const int error = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    if (error == EPERM)
        Log("WaveRT Output: Error ERROR_PRIVILEGE_NOT_HELD");
    else if (error == EINVAL)
        Log("WaveRT Output: Error ERROR_INVALID_TASK_INDEX");
}

// --- Crash-module globals ------------------------------------------------------------------------

void SetCrashModule(const char* name)
{
    copyCut(gCrashModule, name);
}

void GetCrashModule(char* out, std::size_t size)
{
    copyOut(out, size, gCrashModule);
}

void SetCrashModuleFullPath(const char* path)
{
    copyCut(gCrashModulePath, path);
}

void GetCrashModuleFullPath(char* out, std::size_t size)
{
    copyOut(out, size, gCrashModulePath);
}

void SetCrashDumpFileWritten()
{
    gCrashDumpWritten.store(true);
}

bool HasCrashDumpFileBeenWritten()
{
    return gCrashDumpWritten.load();
}
