// One shared lock per plug-in GUID for plug-ins whose instances must not run
// at the same time, counted by its holders.
#pragma once

#include "platform/wintypes.h"
#include "utilities/CMyArrayList.h"

class CLock;

class InstrumentLockManager
{
public:
    InstrumentLockManager();
    // Entries still held at this point stay allocated (their holders may run on).
    ~InstrumentLockManager();
    // Entries own their locks: a copy would free them twice.
    InstrumentLockManager(const InstrumentLockManager&) = delete;
    InstrumentLockManager& operator=(const InstrumentLockManager&) = delete;

    // The plug-in's lock, counted once more; null for the reserved built-in instruments.
    CLock* GetInstrumentLock(GUID plugin);
    // The plug-in's lock when one is held, without counting.
    CLock* HasInstrumentLock(GUID plugin);
    // One holder less; the last one frees the lock.
    void ReleaseInstrumentLock(GUID plugin);

private:
    struct InstrumentLockEntry;
    InstrumentLockEntry* Find(const GUID& plugin, int* index) const;

    CMyArrayList mEntries{10};
};
