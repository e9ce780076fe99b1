// The record write thread: takes the disk writes of a running recording off
// the audio threads. Blocks are copied into a queue and written in order by
// one worker (peaks first, then the sound's RIFF file or encoder).
#pragma once

#include "platform/winsync.h"
#include "utilities/CLock.h"

#include <atomic>
#include <thread>
#include <vector>

class CConv2FileObj;
class CRIFF;
class NewPeaks;

class RecordWriteThread
{
public:
    // Starts the worker at once.
    RecordWriteThread();
    // Lets the worker write everything queued and waits for it to end.
    virtual ~RecordWriteThread();
    RecordWriteThread(const RecordWriteThread&) = delete;
    RecordWriteThread& operator=(const RecordWriteThread&) = delete;

    // Copies the data (when both are non-zero) and queues it; `done` is
    // signalled once the node is written. `context` names the recording for
    // the failure report (the sound). False when the worker has ended or is
    // closing: nothing was queued.
    bool AddWriteEvent(CRIFF* riff, CConv2FileObj* encoder, const unsigned char* data, int length, NewPeaks* peaks,
                       HANDLE done, const void* context = nullptr);
    // Waits (at most 30 s) until everything queued before the call is written.
    void FlushEvents();
    // Asks the worker to end once the queue is empty and waits until it has.
    void CloseWriteEvents();
    // The worker's loop; returns 1.
    unsigned long RecordWriteWorker();

    bool IsFinished() const { return mFinished.load(); }
    // Writes that failed (short or refused) since the start.
    int GetFailedWriteCount() const { return mFailedWrites.load(); }
    // The recordings (contexts) that lost data.
    std::vector<const void*> GetFailedContexts();
    bool HasWriteFailed(const void* context);

    // The links the sounds call (SoundMixerLinks::queueRecordWrite and
    // hasRecordWriteThread): the current mixer's thread, under the engine lock.
    static bool QueueForCurrentMixer(CRIFF* riff, CConv2FileObj* encoder, const void* data, DWORD bytes,
                                     NewPeaks* peaks, void* context);
    static bool CurrentMixerHasThread();

private:
    struct RecordWriteNode
    {
        CRIFF* riff = nullptr;
        CConv2FileObj* encoder = nullptr;
        int length = 0;
        unsigned char* data = nullptr;
        NewPeaks* peaks = nullptr;
        HANDLE done = nullptr;
        const void* context = nullptr;
        RecordWriteNode* next = nullptr;
    };

    void Push(RecordWriteNode* node);
    RecordWriteNode* Pop();
    void WriteNode(RecordWriteNode* node);
    void ThreadProc();
    static void FreeNode(RecordWriteNode* node);

    CLock mLock;
    std::thread mThread;
    HANDLE mWake = nullptr;
    RecordWriteNode* mHead = nullptr;
    RecordWriteNode* mTail = nullptr;
    bool mIdle = true;
    std::atomic<bool> mClosing{false};
    std::atomic<bool> mFinished{false};
    std::atomic<bool> mDeadReported{false};
    std::atomic<int> mFailedWrites{0};
    std::vector<const void*> mFailedContexts; // under mLock
};
