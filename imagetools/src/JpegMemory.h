// The library's process-wide JPEG memory destination: blocks of 16384 bytes and
// the lock held from the start of an encode into memory until its release.
#pragma once

#include "platform/winsync.h"
#include "utilities/CDynArray.h"

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

struct JpegMemoryDestination
{
    static constexpr size_t kBlockSize = 16384;
    jpeg_destination_mgr mgr{};
    CDynArray<unsigned char*> blocks{8};
    CRITICAL_SECTION lock;
    size_t used = 0;
    bool held = false;

    JpegMemoryDestination() { InitializeCriticalSection(&lock); }
    // Frees blocks from the front until at most one is left.
    void TrimToOne();
    // Frees every block but one, clears the used count and leaves the lock.
    void Release();
};

JpegMemoryDestination& JpegDestination();
