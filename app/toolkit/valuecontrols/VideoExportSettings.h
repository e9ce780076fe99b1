// The records of the video export: general settings (WMV and AVI), MP4
// settings, and the bundle of one general and two MP4 records. They own
// their text styles, overlay item lists and audio buffer; copies are deep.
// Fields without a known use keep their place and default as reserved values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct VideoTextStyle
{
    std::string text;   // at most 511 bytes
    std::int32_t values[6] = {0, 80, 100, 100, 0, 100};
    std::uint32_t colour = 0xFFFFFF;
    std::u16string fontName = u"Arial";   // at most 255 characters
    std::int32_t fontSize = 16;
    std::int16_t shorts[2] = {0, 0};
    std::int32_t reserved1 = 1;
    std::int64_t reserved2 = 1;
    std::int32_t reserved3 = -1;
    std::int32_t reserved4 = 0;
};

struct VideoOverlayEntry
{
    std::vector<std::int32_t> items;   // grows in steps of 8
    std::int32_t value = 0;
    std::int32_t colour = 0x808080;
};

constexpr int kVideoOverlayEntries = 42;
constexpr int kVideoPathChars = 4096;

struct VideoAudioEncoding
{
    std::uint32_t format = 0x00100002;   // 16 bits per sample, 2 channels
    std::int32_t sampleRate = 44100;
    std::int32_t bitRate = 128000;
    std::vector<std::uint8_t> buffer;
};

struct VideoExportSettings
{
    VideoExportSettings();

    void* pointers[3] = {nullptr, nullptr, nullptr};
    std::int32_t reserved1 = 1;
    std::int32_t width = 0;    // 0: the source's size, or 720 x 480 without one
    std::int32_t height = 0;
    double frameRate = 0.0;    // 0: the source's rate, or 24 without one
    double reserved2 = -1.0;
    std::int32_t qualityIndex = 4;   // 0..4
    bool customSettings = false;
    std::int32_t bitRate = 0;        // 0: computed from the quality by the renderer
    std::int32_t reserved3[6] = {1, 0, 0, 1, 100, 1};
    VideoAudioEncoding audio;
    std::int32_t reserved4 = 8;
    std::int32_t reserved5 = -1;
    bool flag = true;
    std::array<VideoOverlayEntry, kVideoOverlayEntries> overlays;
    std::u16string paths[2];   // at most kVideoPathChars characters each
    std::int32_t reserved6 = 0;
    double reserved7 = -1.0;
    std::vector<VideoTextStyle> textStyles;
};

struct Mp4ExportSettings
{
    Mp4ExportSettings();

    void* pointer = nullptr;
    std::u16string paths[2];
    std::int32_t width = 1920;
    std::int32_t height = 1080;
    std::int32_t reserved1 = 2;
    std::int32_t meanBitRate = 800000;
    std::int32_t peakBitRate = 800000;
    std::int32_t quality = 100;   // 1..100
    double frameRate = 30.0;
    std::int32_t reserved2 = 1;
    std::int32_t reserved3 = 0;
    void* pointers[2] = {nullptr, nullptr};
    std::array<VideoOverlayEntry, kVideoOverlayEntries> overlays;
    std::int32_t reserved4 = 0;
    std::int32_t reserved5 = 100;
    std::uint8_t bytes[2] = {0, 1};
    std::int32_t reserved6[3] = {0, 0, 0};
    std::int32_t reserved7 = 2;
    std::vector<VideoTextStyle> textStyles;
    double reserved8 = -1.0;
};

struct VideoExportBundle
{
    std::int32_t reserved1 = 2;
    VideoExportSettings general;
    Mp4ExportSettings mp4[2];
    std::int32_t reserved2 = 4;
    std::uint8_t bytes[2] = {1, 1};
    std::int16_t reserved3 = 0;
    std::int32_t reserved4 = 100;
};
