#include "AutomationLaneRecord.h"

#include <cstring>

namespace
{
void PutInt(BYTE* at, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    at[0] = static_cast<BYTE>(u);
    at[1] = static_cast<BYTE>(u >> 8);
    at[2] = static_cast<BYTE>(u >> 16);
    at[3] = static_cast<BYTE>(u >> 24);
}

std::int32_t GetInt(const BYTE* at)
{
    const std::uint32_t u = static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
                            (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
    return static_cast<std::int32_t>(u);
}
} // namespace

void TAutomationLaneRecord::Encode(BYTE out[kLaneRecordSize]) const
{
    std::memset(out, 0, kLaneRecordSize);
    PutInt(out + 0, position);
    PutInt(out + 4, type);
    PutInt(out + 8, effectIndex);
    PutInt(out + 12, parameter);
    out[16] = armed ? 1 : 0;
    PutInt(out + 20, hasEffectId ? 1 : 0);
    PutInt(out + 24, hasEffectId ? effectId : 0);
}

TAutomationLaneRecord TAutomationLaneRecord::Decode(const BYTE* data, int size)
{
    BYTE block[kLaneRecordSize] = {};
    if (data != nullptr && size > 0)
        std::memcpy(block, data, static_cast<size_t>(size < kLaneRecordSize ? size : kLaneRecordSize));
    TAutomationLaneRecord record;
    record.position = GetInt(block + 0);
    record.type = GetInt(block + 4);
    record.effectIndex = GetInt(block + 8);
    record.parameter = GetInt(block + 12);
    record.armed = block[16] != 0;
    record.hasEffectId = GetInt(block + 20) != 0;
    record.effectId = GetInt(block + 24);
    return record;
}

std::int32_t MapStoredEffectIndex(const TAutomationLaneRecord& record, const TLaneEffectMap* map)
{
    if (map == nullptr || record.type < 2 || record.type > 4)
        return record.effectIndex;
    const auto& table = map->chains[static_cast<size_t>(record.type - 2)];
    if (record.effectIndex >= 0 && static_cast<size_t>(record.effectIndex) < table.size() &&
        table[static_cast<size_t>(record.effectIndex)] < 0)
        return -1;
    return record.effectIndex;
}
