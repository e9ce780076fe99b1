#include "MenuTestSupport.h"

#include "skin/ToolkitSettings.h"

namespace menutest
{
TestCommands::TestCommands()
{
    manager.registerAllCommandsForTarget(this);
    manager.setFirstCommandTarget(this);
    gGuiToolkit.commandManager = &manager;
}

TestCommands::~TestCommands()
{
    gGuiToolkit.commandManager = nullptr;
    manager.setFirstCommandTarget(nullptr);
}

void TestCommands::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    commands.addArray({501, 502, 503});
}

void TestCommands::getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    switch (id)
    {
    case 501:
        info.setInfo("Cut Clip", "Cuts the clip", "Edit", 0);
        info.addDefaultKeypress('x', juce::ModifierKeys::commandModifier);
        break;
    case 502:
        info.setInfo("Mute Track", "Mutes the track", "Track", 0);
        info.setTicked(true);
        break;
    case 503:
        info.setInfo("Freeze", "Freezes the track", "Track", 0);
        info.setActive(false);
        break;
    default:
        break;
    }
}

namespace
{
struct Poller : juce::Timer
{
    std::function<void()> action;
    int left;
    void timerCallback() override
    {
        left -= 20;
        if (juce::Component::getCurrentlyModalComponent() != nullptr || left <= 0)
        {
            stopTimer();
            auto run = std::move(action);
            delete this;
            if (run)
                run();
        }
    }
};
}

void WhenModal(std::function<void()> action, int timeoutMs)
{
    auto* poller = new Poller();
    poller->action = std::move(action);
    poller->left = timeoutMs;
    poller->startTimer(20);
}
}
