// Small members the engine exports for the main program and the effect
// modules: the built-in analysers' constant answers and the other defaults.
#include "support/EngineTestSupport.h"

#include "tonehub/effects/CFFTAnalyzer.h"
#include "tonehub/effects/COscilloscope.h"
#include "tonehub/plugins/CVstPlugInInventory.h"
#include "tonehub/midi/CMidiSound.h"
#include "tonehub/mixer/CPCMMixer.h"

#include <gtest/gtest.h>

TEST(ExportedMembers, BuiltInAnalysersAnswerAsBuiltInEffects)
{
    CFFTAnalyzer fft(10);
    COscilloscope scope;
    CAudioEffect* effects[] = {&fft, &scope};
    for (CAudioEffect* effect : effects)
    {
        EXPECT_TRUE(effect->IsBuiltInEffect()) << effect->GetEffectName();
        EXPECT_TRUE(effect->IsDone());
        EXPECT_EQ(effect->MinParamValue(0), 0.0f);
        EXPECT_EQ(effect->MaxParamValue(0), 1.0f);
        auto* v2 = static_cast<CAudioEffectV2*>(effect);
        EXPECT_EQ(v2->GetAutoParameterMin(0), 0.0f);
        EXPECT_EQ(v2->GetAutoParameterMax(0), 1.0f);
        EXPECT_EQ(v2->GetAutoParameterValue(0), 0.0f);
    }
    EXPECT_EQ(fft.GetEffectTailLength(), 0.0f);
}

TEST(ExportedMembers, ConstantDefaults)
{
    CMidiSound midi;
    EXPECT_TRUE(midi.GetSoundHasRootNote());
    CVstPlugInInventory inventory;
    EXPECT_TRUE(inventory.ShouldScanVST3sInSafeModeByDefault());
    auto mixer = enginetest::makeMixer();
    EXPECT_EQ(mixer->GetDefaultRelativePanAutomationValue(), 0.0);
}
