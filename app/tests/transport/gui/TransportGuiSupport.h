// Screenshots of the transport GUI tests, as PNG under test-output/transport/.
#pragma once

#include "../../toolkit/controls/ControlsTestSupport.h"

#include "CPlaybackIndicator.h"
#include "controls/ToolkitControlFactory.h"
#include "tonehub/tempo/TempoMap.h"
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

// An engine as the playback indicator reads it: the test sets what it plays
// and sees the indicator time written back. Its tempo map, or another one.
struct IndicatorEngine : transport::IIndicatorEngine
{
    bool playing = true, loop = false;
    double played = 0, loopStart = 0, loopEnd = 0, latency = 0, written = -1;
    TempoMap tempo;
    TempoMap* map = nullptr;
    bool IsPlaying() override { return playing; }
    double GetMillisecondsPlayedSoFar() override { return played; }
    bool InLoopPlaybackMode() override { return loop; }
    double GetLoopStart() override { return loopStart; }
    double GetLoopEnd() override { return loopEnd; }
    double GetOutputLatencyOffset() override { return latency; }
    void SetPlaybackIndicatorTime(double ms) override { written = ms; }
    TempoMap& GetTempoMap() override { return map ? *map : tempo; }
};

inline void SavePng(const juce::Image& image, const char* name)
{
    juce::File file = ctltest::OutputFolder().getChildFile(name);
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    EXPECT_TRUE(png.writeImageToStream(image, out)) << name;
}
} // namespace transportgui
