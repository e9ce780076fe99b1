#include "tonehub/mixer/RecordWriteThread.h"

#include "fileutil/CRIFF.h"
#include "fileutil/Log.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CrashHandler.h"
#include "tonehub/sounds/CConv2FileObj.h"
#include "tonehub/sounds/NewPeaks.h"

#include <algorithm>
#include <cstring>
#include <new>

RecordWriteThread::RecordWriteThread()
{
    mWake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    try
    {
        mThread = std::thread([this] { ThreadProc(); });
    }
    catch (...)
    {
        Log("RecordWriteThread: the worker thread could not be started");
        mFinished = true;
    }
}

RecordWriteThread::~RecordWriteThread()
{
    CloseWriteEvents();
    if (mThread.joinable())
        mThread.join();
    // Nodes left behind by a worker that died are dropped (their done events signalled).
    while (RecordWriteNode* node = Pop())
    {
        if (node->done)
            SetEvent(node->done);
        FreeNode(node);
    }
    CloseHandle(mWake);
}

void RecordWriteThread::FreeNode(RecordWriteNode* node)
{
    delete[] node->data;
    delete node;
}

bool RecordWriteThread::AddWriteEvent(CRIFF* riff, CConv2FileObj* encoder, const unsigned char* data, int length,
                                      NewPeaks* peaks, HANDLE done, const void* context)
{
    if (mFinished.load() || mClosing.load())
    {
        if (!mDeadReported.exchange(true))
            Log("RecordWriteThread::AddWriteEvent - the write thread has ended; recorded data is not written");
        return false;
    }
    auto* node = new (std::nothrow) RecordWriteNode;
    if (node == nullptr)
        return false;
    node->riff = riff;
    node->encoder = encoder;
    node->peaks = peaks;
    node->done = done;
    node->context = context;
    if (length > 0 && data != nullptr)
    {
        node->data = new (std::nothrow) unsigned char[static_cast<size_t>(length)];
        if (node->data == nullptr)
        {
            delete node;
            return false;
        }
        std::memcpy(node->data, data, static_cast<size_t>(length));
        node->length = length;
    }
    Push(node);
    SetEvent(mWake);
    return true;
}

void RecordWriteThread::Push(RecordWriteNode* node)
{
    mLock.Lock();
    node->next = nullptr;
    if (mTail)
        mTail->next = node;
    else
        mHead = node;
    mTail = node;
    mIdle = false;
    mLock.Unlock();
}

RecordWriteThread::RecordWriteNode* RecordWriteThread::Pop()
{
    mLock.Lock();
    RecordWriteNode* node = mHead;
    if (node)
    {
        mHead = node->next;
        if (mHead == nullptr)
            mTail = nullptr;
    }
    else
        mIdle = true;
    mLock.Unlock();
    return node;
}

void RecordWriteThread::WriteNode(RecordWriteNode* node)
{
    bool failed = false;
    if (node->peaks && node->data)
        node->peaks->WritePeakData(node->data, static_cast<DWORD>(node->length));
    if (node->data && node->length > 0)
    {
        if (node->riff)
            failed = node->riff->WriteStreamData(node->data, node->length) != node->length;
        else if (node->encoder)
        {
            DWORD consumed = 0;
            failed = node->encoder->WriteStreamData(node->data, static_cast<DWORD>(node->length), &consumed) < 0;
        }
    }
    if (failed)
    {
        const int count = ++mFailedWrites;
        mLock.Lock();
        const bool known =
            std::find(mFailedContexts.begin(), mFailedContexts.end(), node->context) != mFailedContexts.end();
        if (!known)
            mFailedContexts.push_back(node->context);
        mLock.Unlock();
        if (!known || count % 100 == 1)
            LogFmtA("RecordWriteThread: writing %d recorded bytes failed (%d failed writes so far)", node->length,
                    count);
    }
}

unsigned long RecordWriteThread::RecordWriteWorker()
{
    for (;;)
    {
        mLock.Lock();
        if (mClosing.load() && mIdle && mHead == nullptr)
        {
            mLock.Unlock();
            break;
        }
        RecordWriteNode* node = mHead;
        if (node)
        {
            mHead = node->next;
            if (mHead == nullptr)
                mTail = nullptr;
            mLock.Unlock();
            WriteNode(node);
            if (node->done)
                SetEvent(node->done);
            FreeNode(node);
            continue;
        }
        mIdle = true;
        const bool closing = mClosing.load();
        mLock.Unlock();
        if (!closing)
            WaitForSingleObject(mWake, 1000);
    }
    return 1;
}

void RecordWriteThread::ThreadProc()
{
    try
    {
        InstallEngineSETranslator();
        RecordWriteWorker();
    }
    catch (...)
    {
        ReportEngineThreadException("_RecordWriteThreadWorker");
    }
    mFinished = true;
}

void RecordWriteThread::FlushEvents()
{
    HANDLE done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (done == nullptr)
        return;
    if (!AddWriteEvent(nullptr, nullptr, nullptr, 0, nullptr, done))
    {
        CloseHandle(done);
        return;
    }
    if (WaitForSingleObject(done, 30000) == WAIT_OBJECT_0)
        CloseHandle(done);
    else
        Log("RecordWriteThread::FlushEvents - the queue was not written within 30 seconds");
    // After a time-out the event stays open: the worker may still signal it.
}

void RecordWriteThread::CloseWriteEvents()
{
    mClosing = true;
    SetEvent(mWake);
    // The queue is written completely, however long the disk takes.
    int waited = 0;
    while (!mFinished.load())
    {
        Sleep(5);
        if (++waited % 1000 == 0)
            LogFmtA("RecordWriteThread::CloseWriteEvents - still writing recorded data after %d seconds",
                    waited / 200);
    }
}

std::vector<const void*> RecordWriteThread::GetFailedContexts()
{
    mLock.Lock();
    std::vector<const void*> copy = mFailedContexts;
    mLock.Unlock();
    return copy;
}

bool RecordWriteThread::HasWriteFailed(const void* context)
{
    mLock.Lock();
    const bool found =
        std::find(mFailedContexts.begin(), mFailedContexts.end(), context) != mFailedContexts.end();
    mLock.Unlock();
    return found;
}

bool RecordWriteThread::QueueForCurrentMixer(CRIFF* riff, CConv2FileObj* encoder, const void* data, DWORD bytes,
                                             NewPeaks* peaks, void* context)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
        return false;
    mixer->Lock();
    RecordWriteThread* thread = mixer->GetRecordWriteThread();
    const bool queued = thread != nullptr &&
                        thread->AddWriteEvent(riff, encoder, static_cast<const unsigned char*>(data),
                                              static_cast<int>(bytes), peaks, nullptr, context);
    mixer->Unlock();
    return queued;
}

bool RecordWriteThread::CurrentMixerHasThread()
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr && mixer->GetRecordWriteThread() != nullptr;
}
