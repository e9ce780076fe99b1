#include "alloccount/CountingAllocator.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{
thread_local long tAllocations = 0;
thread_local bool tCounting = false;

inline void count()
{
    if (tCounting)
        ++tAllocations;
}
} // namespace

#if ALLOCCOUNT_COUNTS_MALLOC
// The C allocator too (the engine takes aligned blocks from it).
extern "C"
{
void* __libc_malloc(size_t);
void __libc_free(void*);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* __libc_valloc(size_t);
void* __libc_pvalloc(size_t);

void* malloc(size_t n)
{
    count();
    return __libc_malloc(n);
}
void free(void* p)
{
    __libc_free(p);
}
void* calloc(size_t n, size_t size)
{
    count();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n)
{
    count();
    return __libc_realloc(p, n);
}
void* memalign(size_t alignment, size_t n)
{
    count();
    return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n)
{
    count();
    return __libc_memalign(alignment, n);
}
void* valloc(size_t n)
{
    count();
    return __libc_valloc(n);
}
void* pvalloc(size_t n)
{
    count();
    return __libc_pvalloc(n);
}
int posix_memalign(void** out, size_t alignment, size_t n)
{
    if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment % sizeof(void*) != 0)
        return EINVAL;
    count();
    void* p = __libc_memalign(alignment, n);
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}
}
#define ALLOCCOUNT_RAW_MALLOC __libc_malloc
#define ALLOCCOUNT_RAW_FREE __libc_free
#define ALLOCCOUNT_RAW_MEMALIGN __libc_memalign
#else
#define ALLOCCOUNT_RAW_MALLOC std::malloc
#define ALLOCCOUNT_RAW_FREE std::free
#define ALLOCCOUNT_RAW_MEMALIGN std::aligned_alloc
#endif

namespace
{
// Counts and allocates; null when out of memory.
void* rawCounted(size_t n, size_t alignment) noexcept
{
    count();
    if (alignment > alignof(std::max_align_t))
        return ALLOCCOUNT_RAW_MEMALIGN(alignment, ((n ? n : 1) + alignment - 1) / alignment * alignment);
    return ALLOCCOUNT_RAW_MALLOC(n ? n : 1);
}

void* counted(size_t n, size_t alignment)
{
    void* p = rawCounted(n, alignment);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
} // namespace

long alloccount::allocationsDuring(const std::function<void()>& work)
{
    tAllocations = 0;
    tCounting = true;
    work();
    tCounting = false;
    return tAllocations;
}

void* operator new(size_t n)
{
    return counted(n, 0);
}
void* operator new[](size_t n)
{
    return counted(n, 0);
}
void* operator new(size_t n, std::align_val_t a)
{
    return counted(n, static_cast<size_t>(a));
}
void* operator new[](size_t n, std::align_val_t a)
{
    return counted(n, static_cast<size_t>(a));
}
void* operator new(size_t n, const std::nothrow_t&) noexcept
{
    return rawCounted(n, 0);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept
{
    return rawCounted(n, 0);
}
void* operator new(size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return rawCounted(n, static_cast<size_t>(a));
}
void* operator new[](size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return rawCounted(n, static_cast<size_t>(a));
}

void operator delete(void* p) noexcept
{
    ALLOCCOUNT_RAW_FREE(p);
}
void operator delete[](void* p) noexcept
{
    ALLOCCOUNT_RAW_FREE(p);
}
void operator delete(void* p, size_t) noexcept
{
    ALLOCCOUNT_RAW_FREE(p);
}
void operator delete[](void* p, size_t) noexcept
{
    ALLOCCOUNT_RAW_FREE(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    ALLOCCOUNT_RAW_FREE(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    ALLOCCOUNT_RAW_FREE(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept
{
    ALLOCCOUNT_RAW_FREE(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
    ALLOCCOUNT_RAW_FREE(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    ALLOCCOUNT_RAW_FREE(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    ALLOCCOUNT_RAW_FREE(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    ALLOCCOUNT_RAW_FREE(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    ALLOCCOUNT_RAW_FREE(p);
}
