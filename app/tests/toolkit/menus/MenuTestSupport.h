// Helpers of the menu tests: the default skin, a small command table that
// fills the toolkit's command manager, and a way to act inside a modal loop.
#pragma once

#include "../controls/ControlsTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace menutest
{
using ctltest::HaveDisplay;
using ctltest::OutputFolder;
using ctltest::RunMessageLoop;
using ctltest::UseDefaultSkin;

// Commands 501 "Cut Clip" (enabled), 502 "Mute Track" (ticked), 503 "Freeze" (disabled).
class TestCommands : public juce::ApplicationCommandTarget
{
public:
    TestCommands();
    ~TestCommands() override;
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool perform(const InvocationInfo&) override { return true; }

    juce::ApplicationCommandManager manager;
};

// Runs action on the message loop once a modal component is up (after a short wait), polling each 20 ms.
void WhenModal(std::function<void()> action, int timeoutMs = 3000);
}
