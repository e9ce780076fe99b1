// The processor's spin-wait hint.
#pragma once

// Tells the processor the thread is spinning on a lock or flag.
inline void YieldProcessor()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
