// The loop and punch ranges as the project file keeps them: the sections
// hold real times, the file tempo-adjusted whole milliseconds.
#pragma once

#include <cstdint>

class TempoMap;

namespace transport
{
class SectionRange;

struct StoredSectionRange
{
    bool on = false;
    std::int32_t start = 0; // tempo-adjusted milliseconds
    std::int32_t end = 0;
};

// Shows a stored range on a section in real times (no tempo map: as stored).
// An empty stored range leaves the section unset.
void ReadStoredSectionRange(const StoredSectionRange& stored, TempoMap* tempo, SectionRange& section);

// The section's range as the file keeps it (truncated to whole milliseconds).
// `current` is what the file holds now: a time that still comes to it within a
// millisecond keeps it, so a project saved unchanged keeps its bytes, and an
// unset section keeps both times.
StoredSectionRange StoreSectionRange(const SectionRange& section, TempoMap* tempo, const StoredSectionRange& current);
} // namespace transport
