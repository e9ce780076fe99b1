// Screenshots of the transport GUI tests, as PNG under test-output/transport/.
#pragma once

#include "../../toolkit/controls/ControlsTestSupport.h"

#include <gtest/gtest.h>

namespace transportgui
{
inline void SavePng(const juce::Image& image, const char* name)
{
    juce::File file = ctltest::OutputFolder().getChildFile(name);
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    EXPECT_TRUE(png.writeImageToStream(image, out)) << name;
}
} // namespace transportgui
