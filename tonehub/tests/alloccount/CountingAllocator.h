// Per-thread heap allocation counting for test programs. Linking
// CountingAllocator.cpp into a program replaces its global operator new and
// delete (every form) and, where no sanitizer owns the allocator, the C
// allocator (malloc and friends) with versions that count the allocations
// of the calling thread while counting is on.
#pragma once

#include <functional>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ALLOCCOUNT_COUNTS_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ALLOCCOUNT_COUNTS_MALLOC 0
#endif
#endif
#ifndef ALLOCCOUNT_COUNTS_MALLOC
#define ALLOCCOUNT_COUNTS_MALLOC 1
#endif

namespace alloccount
{
// Allocations made by `work` on the calling thread.
long allocationsDuring(const std::function<void()>& work);
} // namespace alloccount
