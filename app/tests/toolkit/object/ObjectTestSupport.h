// Helpers of the toolkit core tests.
#pragma once

#include "object/KYRGuiObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

namespace objtest
{
// Whether an X display is there (the GUI tests run under xvfb).
bool HaveDisplay();
// Runs the message loop for a while, or until done() holds.
void RunMessageLoop(int milliseconds, const std::function<bool()>& done = {});
// The children of an object in list order, as names.
std::vector<std::string> ChildNames(const KYRGuiObject& parent);
// The JUCE z-order of the components in a component, as names (lowest first).
std::vector<std::string> JuceOrder(const juce::Component& holder);
// The folder the program's data files are copied to (beside the test program).
juce::File DataFolder();
// Where screenshots go.
juce::File OutputFolder();
// A snapshot of the component as PNG in OutputFolder(); false when it was not written.
bool SaveComponentPng(juce::Component& component, const char* name);
}

// A named object for tree tests.
class TestObject : public KYRGuiObject
{
public:
    explicit TestObject(const char* name, int w = 10, int h = 10) : KYRGuiObject(w, h)
    {
        setName(name);
        SetName(name);
    }
};
