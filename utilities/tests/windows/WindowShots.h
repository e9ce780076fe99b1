// Snapshots of test windows, saved as PNG files in the test output folder.
#pragma once

#include "Win32TestSupport.h"

#include "platform/win32/juce_bridge.h"

#include <gtest/gtest.h>

namespace utiltest
{
// Draws the window as it stands and writes it to the output folder as name.
inline void SaveShot(HWND window, const char* name)
{
    const juce::Image shot = pv::win32::SnapshotWindow(window);
    ASSERT_TRUE(shot.isValid());
    const juce::File file = juce::File(w32test::OutputFolder()).getChildFile(name);
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    juce::PNGImageFormat().writeImageToStream(shot, out);
}
} // namespace utiltest
