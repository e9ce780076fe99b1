#include "StoredSectionRange.h"

#include "TransportServices.h"

#include "tonehub/tempo/TempoMap.h"

#include <cmath>
#include <limits>

namespace transport
{
namespace
{
std::int32_t Stored(double adjusted, std::int32_t current)
{
    if (std::fabs(adjusted - current) < 1.0)
        return current;
    // Truncated, with room for the rounding of the conversions.
    const double whole = std::floor(adjusted + 1e-6);
    if (!(whole > std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (!(whole < std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(whole);
}
} // namespace

void ReadStoredSectionRange(const StoredSectionRange& stored, TempoMap* tempo, SectionRange& section)
{
    section.ClearSet();
    if (stored.end > stored.start)
    {
        const double start = tempo ? tempo->GetRealTime(stored.start) : stored.start;
        const double end = tempo ? tempo->GetRealTime(stored.end) : stored.end;
        section.SetRange(start, end);
    }
    section.Show(stored.on);
}

StoredSectionRange StoreSectionRange(const SectionRange& section, TempoMap* tempo, const StoredSectionRange& current)
{
    StoredSectionRange stored = current;
    stored.on = section.IsShown();
    if (!section.IsSet())
        return stored;
    const double start = tempo ? tempo->GetTempoAdjustedTime(section.GetStart()) : section.GetStart();
    const double end = tempo ? tempo->GetTempoAdjustedTime(section.GetEnd()) : section.GetEnd();
    stored.start = Stored(start, current.start);
    stored.end = Stored(end, current.end);
    return stored;
}
} // namespace transport
