// Screenshots of the transport GUI tests, as PNG under test-output/transport/.
#pragma once

#include "../../toolkit/controls/ControlsTestSupport.h"

#include "controls/ToolkitControlFactory.h"
#include "utilities/LanguageStrings.h"

#include <gtest/gtest.h>

#include <string>

namespace transportgui
{
// The default skin, the toolkit's controls and the English texts, for a
// fixture's set-up; false when the skin cannot be loaded.
inline bool PrepareToolkit()
{
    if (!ctltest::UseDefaultSkin())
        return false;
    RegisterToolkitControls();
    std::string texts = PV_ENGLISH_TEXTS;
    SetStringFile(texts.data());
    return true;
}

inline void SavePng(const juce::Image& image, const char* name)
{
    juce::File file = ctltest::OutputFolder().getChildFile(name);
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    EXPECT_TRUE(png.writeImageToStream(image, out)) << name;
}
} // namespace transportgui
