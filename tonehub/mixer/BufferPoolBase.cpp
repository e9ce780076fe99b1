#include "tonehub/mixer/BufferPoolBase.h"

#include "tonehub/mixer/AudioBufferPool.h"
#include "tonehub/mixer/CharBufferPool.h"
#include "utilities/Observable.h"

#include <cstdint>
#include <cstdlib>

struct BufferPoolBase::Record
{
    void* memory;
    std::int32_t capacity; // in the pool's units
    std::int32_t inUse;
};

namespace
{
constexpr int kFormatChanged = 7;
}

BufferPoolBase::BufferPoolBase(size_t elementSize, int roundTo)
    : mAll(10), mElementSize(elementSize), mRoundTo(roundTo)
{
    mInUse.reserve(64);
    mFree.reserve(64);
}

BufferPoolBase::~BufferPoolBase()
{
    Lock();
    for (int i = 0; i < mAll.NumNodes(); ++i)
        FreeRecord(static_cast<Record*>(mAll.Index(i)));
    mAll.RemoveAll();
    mInUse.clear();
    mFree.clear();
    Unlock();
}

void* BufferPoolBase::Allocate(int count) const
{
    const size_t bytes = static_cast<size_t>(count) * mElementSize;
    return std::aligned_alloc(16, bytes);
}

void BufferPoolBase::FreeRecord(Record* record)
{
    if (!record)
        return;
    std::free(record->memory);
    delete record;
}

void* BufferPoolBase::GetRawBuffer(int count)
{
    if (count < mRoundTo)
        count = mRoundTo;
    count = (count + mRoundTo - 1) / mRoundTo * mRoundTo;

    Lock();
    Record* lastLooked = nullptr;
    int lastIndex = -1;
    for (int i = 0; i < static_cast<int>(mFree.size()); ++i)
    {
        Record* r = mFree[static_cast<size_t>(i)];
        if (r->inUse)
            continue;
        if (r->capacity >= count)
        {
            r->inUse = 1;
            mFree.erase(mFree.begin() + i);
            mInUse.push_back(r);
            Unlock();
            return r->memory;
        }
        lastLooked = r;
        lastIndex = i;
    }

    if (lastLooked)
    {
        // Too small: the record is reused with a block of the new size.
        lastLooked->inUse = 1;
        mFree.erase(mFree.begin() + lastIndex);
        mInUse.push_back(lastLooked);
        std::free(lastLooked->memory);
        lastLooked->memory = Allocate(count);
        lastLooked->capacity = count;
        void* memory = lastLooked->memory;
        Unlock();
        return memory;
    }

    auto* r = new Record{Allocate(count), count, 1};
    mAll.AppendToTail(r, 0);
    mInUse.push_back(r);
    Unlock();
    return r->memory;
}

void BufferPoolBase::ReleaseBuffer(const void* memory)
{
    if (memory == nullptr)
        return;
    Lock();
    for (size_t i = 0; i < mInUse.size(); ++i)
    {
        Record* r = mInUse[i];
        if (r->memory == memory)
        {
            r->inUse = 0;
            mInUse.erase(mInUse.begin() + static_cast<long>(i));
            mFree.push_back(r);
            break;
        }
    }
    Unlock();
}

int BufferPoolBase::GetCapacity(const void* memory)
{
    int capacity = 0;
    Lock();
    for (int i = 0; i < mAll.NumNodes(); ++i)
    {
        auto* r = static_cast<Record*>(mAll.Index(i));
        if (r->memory == memory)
        {
            capacity = r->capacity;
            break;
        }
    }
    Unlock();
    return capacity;
}

void BufferPoolBase::NotificationsWanted(Observable* from)
{
    if (from)
        from->RegisterObservations(this, kFormatChanged, -1);
}

void BufferPoolBase::Notify(int message, void*, Observable*)
{
    if (message != kFormatChanged)
        return;
    Lock();
    for (int i = mAll.NumNodes() - 1; i >= 0; --i)
    {
        auto* r = static_cast<Record*>(mAll.Index(i));
        if (r->inUse)
            continue;
        mAll.RemoveByIndex(i);
        FreeRecord(r);
    }
    mFree.clear();
    Unlock();
}

AudioBufferPool::AudioBufferPool() : BufferPoolBase(sizeof(float), 4)
{
}

AudioBufferPool::~AudioBufferPool() = default;

float* AudioBufferPool::GetBuffer(int floats)
{
    return static_cast<float*>(GetRawBuffer(floats));
}

CharBufferPool::CharBufferPool() : BufferPoolBase(1, 16)
{
}

CharBufferPool::~CharBufferPool() = default;

char* CharBufferPool::GetBuffer(int bytes)
{
    return static_cast<char*>(GetRawBuffer(bytes));
}
