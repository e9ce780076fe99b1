#include "tonehub/sounds/CVBitRate.h"

int CVBitRate::loadHeader(const unsigned char bytes[12])
{
    if (bytes[0] != 'X' || bytes[1] != 'i' || bytes[2] != 'n' || bytes[3] != 'g')
    {
        mFrames = -1;
        return 0;
    }
    if ((bytes[7] & 1) != 0)
        mFrames = static_cast<std::int32_t>((static_cast<std::uint32_t>(bytes[8]) << 24) |
                                            (static_cast<std::uint32_t>(bytes[9]) << 16) |
                                            (static_cast<std::uint32_t>(bytes[10]) << 8) |
                                            static_cast<std::uint32_t>(bytes[11]));
    else
        mFrames = -1;
    return 1;
}
