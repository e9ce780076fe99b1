// The sound engine's process-wide life: start-up and shut-down, the mixing
// thread (MixRoutine) and its wake event, the engine lock's state, the
// multimedia priority of engine threads and the crash-module globals that the
// crash handlers share.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>

// Starts the engine once per process: 1 started, 0 when the mixing thread
// could not be made. Either string file may be null.
int SoundEngineStartup(HINSTANCE module, bool highPriorityThreads, const char* engineStringFile,
                       const char* effectsStringFile);
// Stops the mixing thread and frees the engine's globals; a second call, or a
// call without start-up, returns at once. Also runs when the library unloads.
void SoundEngineShutdown();

// True from start-up to shut-down (the engine lock is usable then).
bool IsSoundEngineRunning();
// The module handle given to start-up (null before).
HINSTANCE GetSoundEngineModule();
// Whether the processor runs SSE instructions (decided at start-up).
bool SoundEngineHasSSE();
// The start-up's preference for high-priority engine threads.
bool SoundEngineWantsHighPriorityThreads();
// The string file of the built-in effects given to start-up ("" when none).
const char* GetEffectsStringFilePath();

// Wakes the mixing thread before its wait ends (nothing before start-up).
void SignalEngineWakeEvent();

// Raises the calling thread to real-time scheduling when force is true or
// high-priority threads are wanted; a refusal is logged.
void MakeThreadMultimediaPriority(bool force);

// Crash-module globals: texts are cut to 259 characters.
void SetCrashModule(const char* name);
void GetCrashModule(char* out, std::size_t size = MAX_PATH);
void SetCrashModuleFullPath(const char* path);
void GetCrashModuleFullPath(char* out, std::size_t size = MAX_PATH);
void SetCrashDumpFileWritten();
bool HasCrashDumpFileBeenWritten();
