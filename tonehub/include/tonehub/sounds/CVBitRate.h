// The frame count of a "Xing" VBR header in the first frame of an MP3 stream.
#pragma once

#include <cstdint>

class CVBitRate
{
public:
    // 1 when the 12 bytes begin with "Xing" (the count is taken when its flag
    // is set, else -1); 0 and a count of -1 otherwise.
    int loadHeader(const unsigned char bytes[12]);
    int getNumberOfFrames() const { return mFrames; }

private:
    std::int32_t mFrames = -1;
};
