#include "tonehub/plugins/VstAbi.h"

#include <gtest/gtest.h>

// Layouts real plug-in binaries rely on.
TEST(Vst2Abi, RecordLayouts)
{
    EXPECT_EQ(sizeof(vst2::AEffect), 192u);
    EXPECT_EQ(offsetof(vst2::AEffect, numPrograms), 40u);
    EXPECT_EQ(offsetof(vst2::AEffect, flags), 56u);
    EXPECT_EQ(offsetof(vst2::AEffect, initialDelay), 80u);
    EXPECT_EQ(offsetof(vst2::AEffect, object), 96u);
    EXPECT_EQ(offsetof(vst2::AEffect, processReplacing), 120u);
    EXPECT_EQ(sizeof(vst2::VstTimeInfo), 88u);
    EXPECT_EQ(offsetof(vst2::VstTimeInfo, timeSigNumerator), 64u);
    EXPECT_EQ(sizeof(vst2::VstMidiEvent), 32u);
    EXPECT_EQ(offsetof(vst2::VstMidiEvent, midiData), 24u);
    EXPECT_EQ(offsetof(vst2::VstEvents, events), 16u);
    EXPECT_EQ(sizeof(vst2::VstPinProperties), 128u);
    EXPECT_EQ(vst2::kEffectMagic, 0x56737450);
}
