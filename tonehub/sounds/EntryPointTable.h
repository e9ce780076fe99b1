// Lookup of a library's entry points by name, for the in-process stand-ins of
// libraries that the engine loads at run time.
#pragma once

#include <cstring>

namespace entrypoints
{
struct NamedEntryPoint
{
    const char* name;
    void* function;
};

// The function of that name in the table; null for a null or unknown name.
template <int N>
void* Find(const NamedEntryPoint (&table)[N], const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const auto& row : table)
        if (std::strcmp(row.name, name) == 0)
            return row.function;
    return nullptr;
}
} // namespace entrypoints
