#include "tonehub/effects/InstrumentLockManager.h"

#include "utilities/CLock.h"

#include <cstdint>
#include <cstring>

struct InstrumentLockManager::InstrumentLockEntry
{
    GUID plugin;
    CLock* lock;
    std::int32_t references;
};

namespace
{
constexpr std::uint32_t FourCC(const char (&code)[5])
{
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}

// Built-in instruments whose identifiers are codes rather than plug-ins.
bool IsReservedForGet(std::uint32_t first)
{
    return first == FourCC("KyCP") || first == FourCC("KyGM") || first == FourCC("KyGP") ||
           first == FourCC("KySD") || first == FourCC("KyX1");
}

bool IsReservedForHas(std::uint32_t first)
{
    return first == FourCC("KyCP") || first == FourCC("KyGM") || first == FourCC("KyGP");
}
} // namespace

InstrumentLockManager::InstrumentLockManager() = default;

InstrumentLockManager::~InstrumentLockManager() = default;

InstrumentLockManager::InstrumentLockEntry* InstrumentLockManager::Find(const GUID& plugin, int* index) const
{
    for (int i = 0; i < mEntries.NumNodes(); ++i)
    {
        auto* entry = static_cast<InstrumentLockEntry*>(mEntries.Index(i));
        if (std::memcmp(&entry->plugin, &plugin, sizeof(GUID)) == 0)
        {
            if (index)
                *index = i;
            return entry;
        }
    }
    return nullptr;
}

CLock* InstrumentLockManager::GetInstrumentLock(GUID plugin)
{
    if (IsReservedForGet(plugin.Data1))
        return nullptr;
    if (InstrumentLockEntry* entry = Find(plugin, nullptr))
    {
        ++entry->references;
        return entry->lock;
    }
    auto* entry = new InstrumentLockEntry{plugin, new CLock(), 1};
    mEntries.AppendToTail(entry, 0);
    return entry->lock;
}

CLock* InstrumentLockManager::HasInstrumentLock(GUID plugin)
{
    if (IsReservedForHas(plugin.Data1))
        return nullptr;
    InstrumentLockEntry* entry = Find(plugin, nullptr);
    return entry ? entry->lock : nullptr;
}

void InstrumentLockManager::ReleaseInstrumentLock(GUID plugin)
{
    int index = -1;
    InstrumentLockEntry* entry = Find(plugin, &index);
    if (entry == nullptr)
        return;
    if (--entry->references > 0)
        return;
    delete entry->lock;
    mEntries.RemoveByIndex(index);
    delete entry;
}
