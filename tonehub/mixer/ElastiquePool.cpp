#include "tonehub/mixer/ElastiquePool.h"

#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CopulaTimeStretch.h"
#include "utilities/CSmartLock.h"

#include <new>

struct ElastiquePool::Entry
{
    CopulaTimeStretch* instance;
    int inUse;
};

namespace
{
constexpr int kPoolFormatChanged = 7;

int poolMixerRate()
{
    CPCMMixer* mixer = GetCurrentMixer();
    const DWORD rate = mixer ? mixer->GetFormat().nSamplesPerSec : 0;
    return rate > 0 ? static_cast<int>(rate) : 44100;
}
} // namespace

ElastiquePool::ElastiquePool() = default;

ElastiquePool::~ElastiquePool()
{
    {
        CSmartLock guard(&mRegisterLock);
        if (mObserved && mObserved == GetCurrentMixer())
            mObserved->RemoveObserver(this);
    }
    CSmartLock guard(this);
    for (int i = 0; i < mEntries.NumNodes(); ++i)
    {
        auto* entry = static_cast<Entry*>(mEntries.Index(i));
        delete entry->instance;
        delete entry;
    }
    mEntries.RemoveAll();
}

// Called without the pool's lock: the mixer sends notifications under its own
// lock and the pool takes its lock inside Notify.
void ElastiquePool::Register()
{
    CSmartLock guard(&mRegisterLock);
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer)
    {
        // Registered each time (registration is idempotent): a new mixer may
        // sit where a deleted one was.
        mixer->AddObserver(this);
        mObserved = mixer;
    }
}

ElastiquePool::Entry* ElastiquePool::NewEntry(bool inUse)
{
    auto* instance = new (std::nothrow) CopulaTimeStretch(poolMixerRate());
    if (instance == nullptr)
        return nullptr;
    auto* entry = new (std::nothrow) Entry{instance, inUse ? 1 : 0};
    if (entry == nullptr)
    {
        delete instance;
        return nullptr;
    }
    if (mEntries.InsertNewHead(entry, 0) < 0)
    {
        delete instance;
        delete entry;
        return nullptr;
    }
    return entry;
}

void ElastiquePool::Fill()
{
    CSmartLock guard(this);
    for (int i = mEntries.NumNodes() - 1; i >= 0; --i)
    {
        auto* entry = static_cast<Entry*>(mEntries.Index(i));
        if (entry->inUse)
            continue;
        mEntries.RemoveByIndex(i);
        delete entry->instance;
        delete entry;
    }
    for (int i = 0; i < kPrepared; ++i)
        NewEntry(false);
}

void ElastiquePool::Prepare()
{
    Register();
    CSmartLock guard(this);
    Fill();
    mPrepared = true;
}

CopulaTimeStretch* ElastiquePool::Acquire()
{
    if (!mPrepared)
        Register();
    CSmartLock guard(this);
    if (!mPrepared)
    {
        Fill();
        mPrepared = true;
    }
    for (int i = 0; i < mEntries.NumNodes(); ++i)
    {
        auto* entry = static_cast<Entry*>(mEntries.Index(i));
        if (!entry->inUse)
        {
            entry->inUse = 1;
            return entry->instance;
        }
    }
    Entry* entry = NewEntry(true);
    return entry ? entry->instance : nullptr;
}

void ElastiquePool::Release(CopulaTimeStretch* instance)
{
    if (instance == nullptr)
        return;
    CSmartLock guard(this);
    for (int i = 0; i < mEntries.NumNodes(); ++i)
    {
        auto* entry = static_cast<Entry*>(mEntries.Index(i));
        if (entry->instance != instance)
            continue;
        if (instance->HasProcessed())
            instance->Reset(instance->GetSampleRate());
        entry->inUse = 0;
        return;
    }
}

int ElastiquePool::NumInUse()
{
    CSmartLock guard(this);
    int n = 0;
    for (int i = 0; i < mEntries.NumNodes(); ++i)
        n += static_cast<Entry*>(mEntries.Index(i))->inUse ? 1 : 0;
    return n;
}

void ElastiquePool::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kPoolFormatChanged, -1);
}

void ElastiquePool::Notify(int message, void*, Observable*)
{
    if (message != kPoolFormatChanged)
        return;
    CSmartLock guard(this);
    const int rate = poolMixerRate();
    for (int i = 0; i < mEntries.NumNodes(); ++i)
        static_cast<Entry*>(mEntries.Index(i))->instance->Reset(rate);
}
