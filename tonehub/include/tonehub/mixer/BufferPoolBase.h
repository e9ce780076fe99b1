// The shared machinery of AudioBufferPool and CharBufferPool: reusable
// 16-byte-aligned blocks handed out and given back instead of allocated per block.
#pragma once

#include "utilities/CLock.h"
#include "utilities/CMyArrayList.h"
#include "utilities/Observer.h"

#include <cstddef>
#include <vector>

class BufferPoolBase : public CLock, public Observer
{
public:
    BufferPoolBase(const BufferPoolBase&) = delete;
    BufferPoolBase& operator=(const BufferPoolBase&) = delete;
    virtual ~BufferPoolBase();

    // Format change (7): frees every block not in use.
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    // Null and memory the pool did not hand out are ignored.
    void ReleaseBuffer(const void* memory);

    int NumBuffers() const { return mAll.NumNodes(); }
    int NumBuffersInUse() const { return static_cast<int>(mInUse.size()); }
    int NumFreeBuffers() const { return static_cast<int>(mFree.size()); }
    // Capacity (in the pool's units) of a block handed out; 0 when unknown.
    int GetCapacity(const void* memory);

protected:
    // elementSize: bytes of one unit; roundTo: units a request is rounded up to.
    BufferPoolBase(size_t elementSize, int roundTo);
    void* GetRawBuffer(int count);

private:
    struct Record;
    void* Allocate(int count) const;
    void FreeRecord(Record* record);

    CMyArrayList mAll;
    // Blocks change lists on the audio threads: these keep their storage, so
    // that handing a block out or back never allocates.
    std::vector<Record*> mInUse;
    std::vector<Record*> mFree;
    size_t mElementSize;
    int mRoundTo;
};
