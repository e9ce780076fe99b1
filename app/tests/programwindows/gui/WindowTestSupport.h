// Helpers of the main window's window tests: screenshots into the test
// output and a bounded wait on the message loop.
#pragma once

#include "../../toolkit/controls/ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace wintest
{
inline void SavePng(juce::Component& component, const char* name)
{
    const juce::Image image = component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
    juce::File file = ctltest::OutputFolder().getChildFile(name);
    file.deleteFile();
    juce::FileOutputStream out(file);
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out)) << name;
}

// Runs the message loop until done() holds, at most about two seconds.
inline bool WaitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 100 && !done(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    return done();
}
}
