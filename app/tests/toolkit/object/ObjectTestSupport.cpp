#include "ObjectTestSupport.h"

#include "skin/DataPaths.h"

#include <cstdlib>

namespace objtest
{
bool HaveDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

void RunMessageLoop(int milliseconds, const std::function<bool()>& done)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        if (done && done())
            return;
    }
}

std::vector<std::string> ChildNames(const KYRGuiObject& parent)
{
    std::vector<std::string> names;
    for (int i = 0; i < parent.NumChildren(); ++i)
        names.push_back(parent.ChildAt(i)->getName().toStdString());
    return names;
}

std::vector<std::string> JuceOrder(const juce::Component& holder)
{
    std::vector<std::string> names;
    for (auto* child : holder.getChildren())
        names.push_back(child->getName().toStdString());
    return names;
}

juce::File DataFolder()
{
    return juce::File(GetProgramFolder());
}

juce::File OutputFolder()
{
    juce::File folder(PV_TOOLKIT_TEST_OUTPUT);
    folder.createDirectory();
    return folder;
}

bool SaveComponentPng(juce::Component& component, const char* name)
{
    const juce::Image image = component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
    juce::File file = OutputFolder().getChildFile(name);
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}
}
