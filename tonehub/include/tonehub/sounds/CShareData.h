// A reference-counted block of bytes that holds a whole decoded sound, shared
// by a sample buffer and every copy made of it.
#pragma once

#include "platform/wintypes.h"

class CShareData
{
public:
    // Reference count 1; the block is empty (Data() null) when it cannot be allocated.
    explicit CShareData(DWORD size);
    CShareData(const CShareData&) = delete;
    CShareData& operator=(const CShareData&) = delete;

    void AddRef() { ++mReferences; }
    // Drops one reference; the last one deletes the object and its block.
    void Release();

    int References() const { return mReferences; }
    BYTE* Data() const { return mData; }
    DWORD Size() const { return mSize; }

protected:
    virtual ~CShareData();

private:
    int mReferences = 1;
    BYTE* mData = nullptr;
    DWORD mSize = 0;
};
