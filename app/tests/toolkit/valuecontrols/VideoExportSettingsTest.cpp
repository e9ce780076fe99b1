#include "valuecontrols/VideoExportSettings.h"

#include <gtest/gtest.h>

TEST(VideoExportSettings, Defaults)
{
    VideoExportBundle b;
    EXPECT_EQ(b.general.width, 0);
    EXPECT_EQ(b.general.frameRate, 0.0);
    EXPECT_EQ(b.general.qualityIndex, 4);
    EXPECT_EQ(b.general.audio.format, 0x00100002u);
    EXPECT_EQ(b.general.audio.sampleRate, 44100);
    EXPECT_EQ(b.general.overlays[41].colour, 0x808080);
    EXPECT_EQ(b.mp4[1].width, 1920);
    EXPECT_EQ(b.mp4[1].height, 1080);
    EXPECT_EQ(b.mp4[0].meanBitRate, 800000);
    EXPECT_EQ(b.mp4[0].frameRate, 30.0);
    EXPECT_EQ(b.reserved4, 100);
    VideoTextStyle s;
    EXPECT_EQ(s.fontName, u"Arial");
    EXPECT_EQ(s.fontSize, 16);
    EXPECT_EQ(s.colour, 0xFFFFFFu);
}

TEST(VideoExportSettings, CopiesOwnTheirStylesItemsAndBuffer)
{
    VideoExportBundle source;
    VideoTextStyle style;
    style.text = "Title";
    source.general.textStyles.push_back(style);
    source.mp4[0].textStyles.push_back(style);
    source.general.overlays[3].items = {1, 2, 3};
    source.general.audio.buffer = {9, 8, 7};
    source.general.paths[0] = u"/videos/out.avi";

    VideoExportBundle copy = source;
    copy.general.textStyles[0].text = "Changed";
    copy.mp4[0].textStyles[0].fontSize = 30;
    copy.general.overlays[3].items.push_back(4);
    copy.general.audio.buffer[0] = 0;
    EXPECT_EQ(source.general.textStyles[0].text, "Title");
    EXPECT_EQ(source.mp4[0].textStyles[0].fontSize, 16);
    EXPECT_EQ(source.general.overlays[3].items.size(), 3u);
    EXPECT_EQ(source.general.audio.buffer[0], 9);
    EXPECT_EQ(copy.general.paths[0], u"/videos/out.avi");

    // Assigning over a record with styles of its own replaces them.
    VideoExportSettings target;
    target.textStyles.resize(5);
    target = source.general;
    EXPECT_EQ(target.textStyles.size(), 1u);
    VideoExportSettings& self = target;
    target = self;
    EXPECT_EQ(target.textStyles.size(), 1u);
}
