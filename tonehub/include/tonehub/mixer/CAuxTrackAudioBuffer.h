// The track buffer of tracks fed by other tracks rather than by clips: send
// (effects return), instrument output, ReWire and submix tracks (type 5) and
// output busses (type 6, four mixer buffers deep). Sources may also write
// audio straight into it.
#pragma once

#include "tonehub/mixer/CTrackAudioBuffer.h"

class CAuxTrackAudioBuffer : public CTrackAudioBuffer
{
public:
    CAuxTrackAudioBuffer(int size, BufferSizeType sizeType, CAudioBufferType type);
    ~CAuxTrackAudioBuffer() override;

    // Mixes the frames in at the write position (first write copies, later
    // writes add); they become readable at the next EndMixTo. Always true.
    virtual bool Write(float* frames, int count, int unused);
    virtual bool WriteNonInterlaced(float* left, float* right, int count, int unused);

    TAudioBufferSet* GetLastOutputBuffer() { return &mCurrentSet; }

private:
    template <typename FrameAt>
    void WriteFrames(int count, FrameAt frameAt);
};
