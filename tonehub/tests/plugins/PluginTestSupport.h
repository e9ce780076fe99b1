// Shared set-up of the plug-in hosting tests: a private per-user folder, the
// effects factory pointed at temporary folders, and paths of the fixtures.
#pragma once

#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/plugins/CVstPlugInInventory.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <string>

namespace plugintest
{
std::string FixturePath(const char* name);
std::string TestGainVST3();

// A fresh temporary folder tree for one test, the factory re-made over it.
class PluginTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    CVstPlugInInventory& Inventory();
    juce::File root;
    std::string ignoreFolder;
};
} // namespace plugintest
