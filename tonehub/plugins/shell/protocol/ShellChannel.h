// Channels between the engine and its plug-in host programs: connected
// Unix-domain socket pairs inherited by the child, shared memory as memfd
// descriptors passed over them, timed reads and writes, peer checks and the
// start of a host program with its descriptors in fixed places.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace shellipc
{
// Reads up to len bytes, waiting at most timeoutMs. Returns the count read,
// 0 on time-out, -1 when the channel is closed or failed.
long ReadSome(int fd, void* data, std::size_t len, int timeoutMs);
// Writes all bytes within timeoutMs; false on failure or a closed channel.
bool WriteAll(int fd, const void* data, std::size_t len, int timeoutMs);

struct ReadOutcome
{
    std::size_t bytes = 0;
    bool closed = false; // the peer closed the channel or it failed
};
// Reads exactly len bytes in waits of 100 ms, for at most totalMs; stops early
// when abort is set or peer (when above 0) no longer runs.
ReadOutcome ReadExact(int fd, void* data, std::size_t len, int totalMs, const std::atomic<bool>* abort, pid_t peer);

// One message with an optional descriptor attached (passFd < 0: none).
bool SendWithDescriptor(int fd, const void* data, std::size_t len, int passFd, int timeoutMs);
// Receives exactly len bytes; a descriptor that came with them is returned in
// *received (else -1). Returns 1 on success, 0 on time-out before any byte,
// -1 on a closed or broken channel (a partial message counts as broken).
int ReceiveWithDescriptor(int fd, void* data, std::size_t len, int* received, int timeoutMs,
                          const std::atomic<bool>* abort = nullptr);

// The process that created the peer end of a connected socket; 0 when unknown.
pid_t PeerProcessId(int fd);
bool IsSocket(int fd);
bool IsProcessAlive(pid_t pid);

// A connected stream socket pair, both ends close-on-exec.
bool MakeChannelPair(int fds[2]);

// Anonymous shared memory of size bytes; -1 on failure.
int CreateSharedMemory(std::size_t size, const char* name);
// Size of a shared-memory descriptor; -1 when it is not one we can use.
long long SharedMemorySize(int fd);

// A mapped view of shared memory. Owns the mapping and the descriptor.
class SharedView
{
public:
    SharedView() = default;
    ~SharedView() { Reset(); }
    SharedView(const SharedView&) = delete;
    SharedView& operator=(const SharedView&) = delete;
    SharedView(SharedView&& other) noexcept { *this = static_cast<SharedView&&>(other); }
    SharedView& operator=(SharedView&& other) noexcept;

    // Creates new memory of size bytes.
    bool Create(std::size_t size, const char* name);
    // Maps a received descriptor (taken over) when it holds at least size bytes;
    // the descriptor is closed on failure.
    bool Adopt(int fd, std::size_t size);
    void Reset();
    void* Data() const { return mData; }
    std::size_t Size() const { return mSize; }
    int Descriptor() const { return mFd; }
    bool Valid() const { return mData != nullptr; }

private:
    void* mData = nullptr;
    std::size_t mSize = 0;
    int mFd = -1;
};

// Starts program with argv (argv[0] is the program path) and the given
// descriptors placed at 3, 4, ... in the child, nothing else inherited.
// Returns the child's process id, or -1.
pid_t StartHostProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<int>& channels);
// Reaps a child that has ended (no wait when it still runs).
void ReapIfEnded(pid_t pid);
// Ends a child of ours and reaps it.
void EndChild(pid_t pid);

// The folder of the running executable, with a trailing '/'.
std::string ExecutableFolder();

// A plug-in name made safe for a log file name: the file's name without
// folder and extension, trimmed, blanks as '_', anything but letters, digits,
// '_', '-' and '.' as '_', no leading '.'. Empty when nothing is left.
std::string SanitisedLogName(const std::string& pluginPath);

// Checks a descriptor inherited from the parent: a socket whose peer was
// created by the process expectedPid, which must also be our parent.
bool VerifyParentChannel(int fd, pid_t expectedPid);
} // namespace shellipc
