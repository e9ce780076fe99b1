#include "tonehub/effects/CEffectAudioControl.h"
#include "tonehub/effects/CGain.h"

#include <gtest/gtest.h>

TEST(AudioControllerOwnership, CreatedOnRequestOnceAndOwnedByTheEffect)
{
    auto* gain = new CGain();
    EXPECT_EQ(gain->GetEffectAudioController(false), nullptr);
    CEffectAudioControl* control = gain->GetEffectAudioController(true);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(gain->GetEffectAudioController(true), control);
    EXPECT_EQ(gain->GetEffectAudioController(false), control);
    delete gain; // frees the controller too (checked by the sanitizer build)
}
