// The descriptive information of a sound file as the file readers fill it and
// the file writers take it.
#pragma once

#include <cstdint>

// Kind of tag the information came from.
enum _tTagTypedef : std::int32_t
{
    kTagNone = 0,
    kTagID3v1 = 1,
    kTagID3v2 = 2,
    kTagRiffInfo = 4,
};

struct TMusicInfo
{
    // Cleared, with genre index 255 and track and total tracks -1.
    TMusicInfo() = default;

    char title[1024] = {};
    char artist[1024] = {};
    char album[1024] = {};
    char genreText[1024] = {};
    char comment[1024] = {};
    char encoder[1024] = {};
    char copyright[1024] = {};
    std::uint8_t cdIdentifier[804] = {};
    std::int32_t cdIdentifierLength = 0;
    std::int32_t year = 0;
    std::int32_t privateBit = 0;
    std::int32_t copyrighted = 0;
    std::int32_t original = 0;
    std::int32_t genreIndex = 255;
    std::int32_t track = -1;
    std::int32_t totalTracks = -1;
    std::int32_t tagSize = 0;
    std::int32_t tagType = 0;
};
static_assert(sizeof(TMusicInfo) == 8012);
