// The process-wide lender of time-stretch instances for the clip buffers:
// eight are made ahead at the mixer's rate, more when all are lent out, and
// all follow the mixer's rate when its format changes (notification 7).
#pragma once

#include "utilities/CLock.h"
#include "utilities/CMyList.h"
#include "utilities/Observer.h"

#include <atomic>

class CopulaTimeStretch;
class CPCMMixer;

class ElastiquePool : public CLock, public Observer
{
public:
    static constexpr int kPrepared = 8;

    ElastiquePool();
    virtual ~ElastiquePool();
    ElastiquePool(const ElastiquePool&) = delete;
    ElastiquePool& operator=(const ElastiquePool&) = delete;

    // Format change (7): every instance takes the mixer's new rate.
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    // A free instance marked in use; a new one when none is free (null only
    // when memory runs out).
    CopulaTimeStretch* Acquire();
    // An instance that has processed is reset at its own rate, then freed.
    // Null and instances of another pool are ignored.
    void Release(CopulaTimeStretch* instance);
    // Fills the pool and registers with the current mixer.
    void Prepare();

    int NumInstances() const { return mEntries.NumNodes(); }
    int NumInUse();
    bool IsPrepared() const { return mPrepared.load(); }

private:
    struct Entry;
    void Fill();
    Entry* NewEntry(bool inUse);
    void Register();

    std::atomic<bool> mPrepared{false};
    CMyList mEntries; // Entry*, newest first
    CLock mRegisterLock;
    CPCMMixer* mObserved = nullptr;
};
