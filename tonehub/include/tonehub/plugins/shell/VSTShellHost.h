// The engine's end of one VST 2 bridge process: starts the bridge program,
// owns its two channels, the shared memory and a worker thread, and presents
// the plug-in in the bridge as an ordinary AEffect whose entry points carry
// each call across. When the bridge dies the shell reports it once and
// answers every later call with a neutral result.
#pragma once

#include "platform/wintypes.h"
#include "tonehub/plugins/VstAbi.h"

#include <sys/types.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace shellipc
{
class SharedView;
}

class VSTShellHost
{
public:
    VSTShellHost(bool is32Bit, bool scanning, const char* pluginPath, const GUID* pluginId);
    virtual ~VSTShellHost();
    VSTShellHost(const VSTShellHost&) = delete;
    VSTShellHost& operator=(const VSTShellHost&) = delete;

    // Loads the plug-in in the bridge; non-zero on success.
    int OpenPlugin(const char* path, vst2::HostCallback callback);
    // The bridge's VST folder setting copied into out (size bytes); 0 when none.
    int GetVstPath(char* out, int size);
    // Deletes the shell now, or when its worker thread ends when called on it.
    void RequestDeletion();
    // Runs the queued host-callback commands (on the application thread).
    void ProcessStackCommands();
    void MakeThreadMultimediaPriority();
    bool Is32Bit() const { return mIs32Bit; }
    void SetAudioMasterFunction(vst2::HostCallback callback) { mCallback = callback; }
    void SetCreationFailed(bool failed);
    void SetID(long id) { mEffectID = static_cast<int>(id); }
    int GetID() const { return mEffectID; }
    // effClose deletes the shell (set once a wrapper owns the plug-in face).
    void SetDeleteOnClose(bool on) { mDeleteOnClose = on; }

    vst2::AEffect* GetEffect() { return &mFace; }
    pid_t GetBridgeProcessId() const { return mBridgePid; }
    bool HasExited() const { return mExited; }
    bool CrashNotified() const { return mCrashNotified; }
    // The last chunk the plug-in gave: a project keeps it after the bridge died.
    std::vector<char> LastChunk() const;

    static std::atomic<int> SHELL_ID;
    static std::atomic<int> messageNumber;
    static int GetNextMessageNumber() { return ++messageNumber; }

protected:
    bool HasShellAppTerminated() const;
    std::intptr_t Dispatcher(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt);
    void Process(float** in, float** out, int frames, int replacing);
    float GetParameter(int index);
    void SetParameter(int index, float value);
    bool SendPipeMessage(std::uint32_t message, std::uint32_t wparam, std::int32_t lparam, int payloadFd,
                         bool wantReply, std::int32_t* reply);
    std::int32_t SendMessageIntReturn(std::uint32_t message, std::uint32_t wparam, std::int32_t lparam);
    float SendMessageFloatReturn(std::uint32_t message, std::uint32_t wparam, std::int32_t lparam);
    void SendMessageNoReturn(std::uint32_t message, std::uint32_t wparam, std::int32_t lparam);
    std::int32_t SendPayloadIntReturn(std::uint32_t message, void* payload, int size, bool readBack);
    float SendPayloadFloatReturn(std::uint32_t message, void* payload, int size, bool readBack);
    void UpdateEffectValues();
    void LogPrematureExit();
    void SendShellCrashedNotification();
    void BridgeGone();
    std::int32_t PipeProc(std::uint32_t message, std::uint32_t wparam, std::int32_t lparam, int fd);
    std::int32_t HostCallbackRequest(int fd, std::int32_t size);
    void ThreadWorker();

    static std::intptr_t ShellDispatcher(vst2::AEffect* e, std::int32_t opcode, std::int32_t index,
                                         std::intptr_t value, void* ptr, float opt);
    static void ShellProcess(vst2::AEffect* e, float** in, float** out, std::int32_t frames);
    static void ShellProcessReplacing(vst2::AEffect* e, float** in, float** out, std::int32_t frames);
    static float ShellGetParameter(vst2::AEffect* e, std::int32_t index);
    static void ShellSetParameter(vst2::AEffect* e, std::int32_t index, float value);

private:
    struct Command
    {
        std::int32_t opcode, index;
        std::intptr_t value;
        float opt;
    };
    struct Mapping;
    bool Start(bool scanning);
    Mapping& ThreadMapping(std::size_t size);

    vst2::AEffect mFace{};
    mutable std::recursive_mutex mPipeLock;
    pid_t mBridgePid = 0;
    std::thread mWorker;
    std::thread::id mWorkerId;
    int mEffectID = 0;
    char mPluginPath[1040] = {};
    vst2::HostCallback mCallback = nullptr;
    std::atomic<pid_t> mBridgeWindow{0}; // the bridge's announcement (its process id)
    std::atomic<bool> mWorkerStarted{false};
    int mEngineChannel = -1; // our requests
    int mBridgeChannel = -1; // the bridge's requests
    std::map<std::thread::id, Mapping*> mMappings;
    vst2::ERect mEditorRect{};
    std::vector<char> mChunk;
    std::mutex mCommandLock;
    std::deque<Command> mCommands;
    shellipc::SharedView* mAudio = nullptr;
    std::uint32_t mAudioId = 0;
    bool mAudioAnnounced = false;
    bool mIs32Bit = false;
    std::atomic<bool> mNotAnswering{false};
    std::atomic<bool> mExited{false};
    std::atomic<bool> mCrashNotified{false};
    std::atomic<bool> mWorkerRunning{false};
    std::atomic<bool> mStopRequested{false};
    std::atomic<bool> mDeleteOnWorkerExit{false};
    std::atomic<bool> mClosing{false};
    bool mDeleteOnClose = false;
    bool mPrematureLogged = false;
    bool mReaped = false;
    std::uint32_t mNextMappingId = 1;
    std::string mLogName;
    int mComModel = -1;
};
