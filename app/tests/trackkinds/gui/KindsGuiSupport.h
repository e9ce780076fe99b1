// The track kinds' window tests: the default skin and English texts, and PNG
// screenshots under test-output/trackkinds/.
#pragma once

#include "../../toolkit/controls/ControlsTestSupport.h"

#include "utilities/LanguageStrings.h"

#include <gtest/gtest.h>

namespace kindsgui
{
inline void SetUpTexts()
{
    SetLanguageFile(PV_ENGLISH_TEXTS);
    ASSERT_TRUE(ctltest::UseDefaultSkin());
}

inline void SavePng(juce::Component& component, const char* name)
{
    const juce::Image image = component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
    juce::File file = ctltest::OutputFolder().getChildFile(name);
    file.deleteFile();
    juce::FileOutputStream out(file);
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out)) << name;
}

inline const juce::MouseEvent& NoEvent()
{
    static juce::Component dummy;
    static const juce::MouseEvent event = ctltest::MouseAt(dummy, 0, 0);
    return event;
}
} // namespace kindsgui
